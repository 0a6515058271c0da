#pragma once
#include <memory>

class CXmlTreeCommand;

namespace qx {

// A copy of the command made by its class's copy constructor, the classes tried in
// the order modify, insert, insert-before, delete, insert-attribute; null for a
// command of none of them.
std::unique_ptr<CXmlTreeCommand> CopyTreeCommand(const CXmlTreeCommand& command);

}  // namespace qx
