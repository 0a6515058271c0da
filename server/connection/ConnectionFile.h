#pragma once
// The connection file: a count line, then entry lines "name:type:...:". The text is
// worked on here; CActiveConnection reads and writes the file (ConnectionFile.cpp).
#include <functional>
#include <string>
#include <string_view>

class CPropertyMapList;

namespace qx::connection {

inline constexpr int kDefaultConnectionPort = 2233;
inline constexpr long kMaxConnections = 1000;
// Characters of an entry line that are read; the rest of a longer line is dropped.
inline constexpr std::size_t kMaxEntryLine = 1022;

// The operations on the file's text; false when the text is unusable or the operation
// finds nothing to do. Add and Remove give the new text in out.
bool ListConnectionText(std::string_view text, CPropertyMapList& list);
bool FindConnectionText(std::string_view text, std::string_view name, std::string& type, std::string& address,
                        int& port);
bool AddConnectionText(std::string_view text, std::string_view name, std::string_view type,
                       std::string_view address, int port, std::string& out);
bool RemoveConnectionText(std::string_view text, std::string_view name, std::string& out);

// Writes a new connection file whole or not at all (tests put a failing writer here).
using ConnectionFileWriter = std::function<bool(const std::string& path, std::string_view bytes)>;
void SetConnectionFileWriter(ConnectionFileWriter writer);  // empty: the atomic writer

}  // namespace qx::connection
