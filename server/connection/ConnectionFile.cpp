// The connection file operations of CActiveConnection: listing, lookup, adding and removing
// named connections. Every operation reads the file anew.
#include "server/connection/ConnectionFile.h"

#include "core/persist/GzFile.h"
#include "core/persist/PathHelpers.h"
#include "platform/sys/BoundedFile.h"
#include "server/connection/CActiveConnection.h"
#include "server/controller/ProtocolText.h"
#include "server/lists/CPropertyMapList.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

namespace qx::connection {

using qx::protocol::NextFieldOrRest;

namespace {

// count is what the first line claims and may differ from lines.size(), so users of the pair must
// bound their loops by both.
struct FileLines {
    long count = 0;
    std::vector<std::string> lines;  // every line after the count line
};

// The six characters std::isspace accepts in the "C" locale, without its undefined behaviour for
// negative char values.
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The count and the lines. No count: missingCount stands in for it (-1 rejects the file).
std::optional<FileLines> Split(std::string_view text, long missingCount)
{
    FileLines file;
    std::size_t pos = 0;
    // std::from_chars skips no white space itself, so blank lines and blanks before the count are
    // passed over here.
    while (pos < text.size() && IsSpace(text[pos]))
        ++pos;
    long count = 0;
    const auto [end, ec] = std::from_chars(text.data() + pos, text.data() + text.size(), count);
    // Digits too large for a long reject the text whatever missingCount is; only a text without a
    // number lets missingCount stand in.
    if (ec == std::errc::result_out_of_range)
        return std::nullopt;
    if (ec != std::errc())
        count = missingCount;
    else
        pos = static_cast<std::size_t>(end - text.data());
    // One test serves two cases: a negative count in the text, and the -1 a caller passes to
    // reject a text without a count. An empty text with missingCount 0 passes and gives a file
    // without entries.
    if (count < 0 || count > kMaxConnections)
        return std::nullopt;
    file.count = count;
    // Whatever follows the digits on the count line is ignored, so "3 abc" counts as 3.
    const std::size_t lineEnd = text.find('\n', pos);
    pos = lineEnd == std::string_view::npos ? text.size() : lineEnd + 1;
    while (pos < text.size()) {
        const std::size_t next = text.find('\n', pos);
        // A last line without '\n' runs to the end of the text; "a\nb" and "a\nb\n" both give two
        // lines.
        std::string_view line = text.substr(pos, next == std::string_view::npos ? std::string_view::npos : next - pos);
        pos = next == std::string_view::npos ? text.size() : next + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // Add and Remove write these lines back, so the cut also ends up in the file.
        file.lines.emplace_back(line.substr(0, kMaxEntryLine));
    }
    return file;
}

// line is a copy of the caller's view, so stepping past the first field here does not move the
// caller's position.
std::string_view FirstField(std::string_view line)
{
    return NextFieldOrRest(line);
}

// A port field as a number: its leading digits, 0 without any.
int PortNumber(std::string_view field)
{
    int port = 0;
    // std::from_chars leaves port untouched when it fails, so digits too large for an int give 0,
    // while "22x" gives 22.
    std::from_chars(field.data(), field.data() + field.size(), port);
    return port;
}

std::string Decimal(long value)
{
    // A 64-bit long needs at most 20 characters with its sign, so the conversion cannot run out of
    // room and ec needs no test.
    char digits[24];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
    return std::string(digits, end);
}

// Two lines give "2\n", then each line with its own '\n'. A file that had "\r\n" line ends comes
// out with "\n", since Split removed the '\r'.
std::string Join(std::size_t count, const std::vector<std::string>& lines)
{
    std::string out = Decimal(static_cast<long>(count)) + "\n";
    for (const std::string& line : lines)
        out += line + "\n";
    return out;
}

// A field the entry line can hold: no separator and no line end inside it.
bool IsPlainField(std::string_view text)
{
    return text.find_first_of(":\n\r") == std::string_view::npos;
}

ConnectionFileWriter& Writer()
{
    static ConnectionFileWriter writer;
    return writer;
}

}  // namespace

bool ListConnectionText(std::string_view text, CPropertyMapList& list)
{
    // Cleared before the text is judged, so a rejected text leaves an empty list and not the
    // entries of an earlier call.
    list.Clear();
    const auto file = Split(text, -1);
    if (!file)
        return false;
    // Both bounds are needed: the count may promise more lines than there are, and lines beyond
    // the count are not entries.
    for (std::size_t i = 0; i < file->lines.size() && i < static_cast<std::size_t>(file->count); ++i) {
        std::string_view rest = file->lines[i];
        const std::string_view name = NextFieldOrRest(rest);
        if (rest.empty())
            continue;
        const std::string_view type = NextFieldOrRest(rest);
        if (rest.empty())
            continue;
        // The map is added only after both checks, so a line that stops after its name or type
        // leaves no half-filled entry. An entry of another type is listed with Name and Type
        // alone.
        list.AddMap();
        list.SetValue("Name", name);
        list.SetValue("Type", type);
        if (type == "COM") {
            list.SetValue("Port", NextFieldOrRest(rest));
        } else if (type == "Ethernet") {
            list.SetValue("IP", NextFieldOrRest(rest));
            // The text form of kDefaultConnectionPort, which FindConnectionText uses for the same
            // case; the two must stay equal.
            list.SetValue("Port", rest.empty() ? std::string_view("2233") : NextFieldOrRest(rest));
        }
    }
    return true;
}

// The first line with the name decides. The outputs are set only as far as that line goes and the
// result is still true, so the caller must give them starting values: a line that ends after "COM"
// sets type and leaves port alone.
bool FindConnectionText(std::string_view text, std::string_view name, std::string& type, std::string& address,
                        int& port)
{
    const auto file = Split(text, -1);
    if (!file)
        return false;
    for (std::size_t i = 0; i < file->lines.size() && i < static_cast<std::size_t>(file->count); ++i) {
        std::string_view rest = file->lines[i];
        if (NextFieldOrRest(rest) != name)
            continue;
        if (rest.empty())
            return true;
        type = std::string(NextFieldOrRest(rest));
        if (rest.empty())
            return true;
        if (type == "COM") {
            port = PortNumber(NextFieldOrRest(rest));
        } else if (type == "Ethernet") {
            address = std::string(NextFieldOrRest(rest));
            // Set before the optional field is looked at: a line that ends after its address gives
            // 2233, but a port field without digits gives 0.
            port = kDefaultConnectionPort;
            if (!rest.empty())
                port = PortNumber(NextFieldOrRest(rest));
        }
        return true;
    }
    return false;
}

bool AddConnectionText(std::string_view text, std::string_view name, std::string_view type,
                       std::string_view address, int port, std::string& out)
{
    // The type needs no IsPlainField test because only these two exact words get through. The
    // address is ignored for "COM".
    const bool ethernet = type == "Ethernet";
    if (!ethernet && type != "COM")
        return false;
    // A separator or line end in a field would split the entry and spoil the file.
    if (!IsPlainField(name) || (ethernet && !IsPlainField(address)))
        return false;
    // Unlike the other operations, adding accepts a text without a count and starts from no
    // entries.
    const auto file = Split(text, 0);
    if (!file)
        return false;
    // Lines beyond the old count are cut off here; otherwise the new count, taken from
    // lines.size(), would turn them into entries.
    std::vector<std::string> lines(file->lines.begin(),
                                   file->lines.begin() + std::min<std::size_t>(file->lines.size(), file->count));
    // Gives "A:COM:3:" or "A:Ethernet:host:2233:". The closing ':' also ends the third field of a
    // COM entry, which the test below requires before it replaces a line.
    const std::string entry = std::string(name) + ":" + std::string(type) + ":" +
                              (ethernet ? std::string(address) + ":" : std::string()) + Decimal(port) + ":";
    // Searched from the end, so of several lines with the same name the last one is replaced.
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        if (FirstField(*it) != name)
            continue;
        // A line whose third field runs to its end without a ':' is left as it was.
        std::string_view rest = *it;
        // These two calls step over the name and the type, so rest starts at the third field.
        NextFieldOrRest(rest);
        NextFieldOrRest(rest);
        if (rest.find(':') != std::string_view::npos)
            *it = entry;
        out = Join(lines.size(), lines);
        return true;
    }
    // One more entry would make the count unreadable for every later operation.
    if (static_cast<long>(lines.size()) >= kMaxConnections)
        return false;
    lines.push_back(entry);
    out = Join(lines.size(), lines);
    return true;
}

bool RemoveConnectionText(std::string_view text, std::string_view name, std::string& out)
{
    const auto file = Split(text, -1);
    if (!file)
        return false;
    std::vector<std::string> kept;
    bool dropped = false;
    for (const std::string& line : file->lines) {
        if (static_cast<long>(kept.size()) >= file->count)
            break;
        // Each line with the name goes, not just the first, and empty lines go with them.
        if (line.empty() || FirstField(line) == name)
            dropped = true;
        else
            kept.push_back(line);
    }
    // False here keeps RemoveConnection from rewriting a file in which nothing changed.
    if (!dropped)
        return false;
    out = Join(kept.size(), kept);
    return true;
}

void SetConnectionFileWriter(ConnectionFileWriter writer)
{
    Writer() = std::move(writer);
}

}  // namespace qx::connection

namespace {

using namespace qx::connection;

// A relative file lies in the configuration folder.
std::string ResolvePath(const std::string& configFile)
{
    return configFile.starts_with('/') ? configFile : qx::GetConfigRoot() + "/" + configFile;
}

// The file a client names: a regular file of a connection list's size, read without
// blocking (never a named pipe).
bool ReadText(const std::string& path, std::string& text)
{
    // 16 MiB, or 16,777,216 bytes; 1000 entries of 1022 characters need only about 1 MB.
    constexpr std::uint64_t kMaxBytes = std::uint64_t{16} << 20;
    return qx::ReadOutsideFile(path, kMaxBytes, text) == qx::OutsideFileError::None;
}

bool WriteText(const std::string& path, std::string_view bytes)
{
    if (const ConnectionFileWriter& writer = Writer(); writer)
        return writer(path, bytes);
    return qx::WriteBytesAtomically(path, false, bytes);
}

}  // namespace

bool CActiveConnection::ListConnections(CPropertyMapList& list)
{
    std::string text;
    if (!ReadText(ResolvePath(m_configFile), text)) {
        // ListConnectionText is not reached on this path, so the list is emptied here to make both
        // kinds of failure look alike.
        list.Clear();
        return false;
    }
    return ListConnectionText(text, list);
}

bool CActiveConnection::FindConnection(const std::string& name, std::string& type, std::string& address, int& port)
{
    std::string text;
    return ReadText(ResolvePath(m_configFile), text) && FindConnectionText(text, name, type, address, port);
}

bool CActiveConnection::AddConnection(const std::string& name, const std::string& type, const std::string& address,
                                      int port)
{
    const std::string path = ResolvePath(m_configFile);
    std::string text, out;
    // The order of the chain matters: the file is written only after out is complete, so a failed
    // read or a refused entry leaves it as it was.
    return ReadText(path, text) && AddConnectionText(text, name, type, address, port, out) && WriteText(path, out);
}

bool CActiveConnection::RemoveConnection(const std::string& name)
{
    const std::string path = ResolvePath(m_configFile);
    std::string text, out;
    return ReadText(path, text) && RemoveConnectionText(text, name, out) && WriteText(path, out);
}
