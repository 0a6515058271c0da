/*
 * Copies a command known only by its base class. A table of copiers, one for each supported class,
 * is tried in order until one recognises the object.
 */
#include "app/datatree/internal/CopyTreeCommand.h"

#include "app/datatree/CXmlDeleteTreeCommand.h"
#include "app/datatree/CXmlInsertTreeAttrCommand.h"
#include "app/datatree/CXmlInsertTreeCommand.h"
#include "app/datatree/CXmlModifyTreeCommand.h"

namespace qx {

namespace {

template <class Command> std::unique_ptr<CXmlTreeCommand> CopyAs(const CXmlTreeCommand& command)
{
    // The cast also accepts classes derived from Command; such an object is copied as a plain
    // Command, and the first table entry that matches decides the copy's class.
    if (auto typed = dynamic_cast<const Command*>(&command))
        return std::unique_ptr<CXmlTreeCommand>(new Command(*typed));
    return nullptr;
}

}  // namespace

std::unique_ptr<CXmlTreeCommand> CopyTreeCommand(const CXmlTreeCommand& command)
{
    using Copier = std::unique_ptr<CXmlTreeCommand> (*)(const CXmlTreeCommand&);
    static constexpr Copier kCopiers[] = {
        CopyAs<CXmlModifyTreeCommand>, CopyAs<CXmlInsertTreeCommand>, CopyAs<CXmlInsertBeforeTreeCommand>,
        CopyAs<CXmlDeleteTreeCommand>, CopyAs<CXmlInsertTreeAttrCommand>,
    };
    for (Copier copier : kCopiers) {
        if (auto copy = copier(command))
            return copy;
    }
    return nullptr;
}

}  // namespace qx
