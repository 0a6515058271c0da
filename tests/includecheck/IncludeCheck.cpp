/*
 * Holds a source tree to a table of layers by reading its #include lines as plain text, without a
 * preprocessor. ReadLayerTable turns the table file into a LayerTable, whose order of layers is
 * their rank: a layer may include itself and those listed before it. CheckTree gathers the source
 * files under the scan folders and hands each one's text to CheckText, which returns the broken
 * rules as findings; Describe makes one line of a finding. NestedLayerFolders looks at the table
 * alone. Folders are compared as text prefixes with forward slashes, so the table has to write
 * them with the closing slash: "app" would also take in "apple/x.h".
 */
#include "tests/includecheck/IncludeCheck.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace qx::includecheck {
namespace {

bool StartsWith(const std::string& text, const std::string& prefix)
{
    // A text shorter than the prefix compares unequal; an empty prefix matches any text.
    return text.compare(0, prefix.size(), prefix) == 0;
}

std::vector<std::string> Words(const std::string& line)
{
    std::vector<std::string> words;
    std::istringstream in(line);
    // Two quote characters in the table stand for the empty word, which splitting at blanks could
    // not yield otherwise; as a folder it means the root.
    for (std::string word; in >> word;)
        words.push_back(word == "\"\"" ? std::string() : word);
    return words;
}

// Index of the layer holding path (longest matching folder), -1 for none.
int LayerOf(const LayerTable& table, const std::string& path)
{
    // With "app/" and "app/shell/" in the table, app/shell/x.cpp goes to the layer of the second.
    // The best < 0 test lets the root folder match, whose length 0 is not greater than bestLength;
    // between equal folders the first one listed stays.
    int best = -1;
    std::size_t bestLength = 0;
    for (std::size_t i = 0; i < table.layers.size(); ++i)
        for (const std::string& folder : table.layers[i].folders)
            if (StartsWith(path, folder) && (best < 0 || folder.size() > bestLength)) {
                best = static_cast<int>(i);
                bestLength = folder.size();
            }
    return best;
}

// Whether path lies below a folder that holds a layer's folder (app/ holds app/shell/), the
// root apart: there every file belongs to a layer.
bool BelowLayerParent(const LayerTable& table, const std::string& path)
{
    for (const auto& layer : table.layers)
        for (const std::string& folder : layer.folders) {
            // The search starts before the closing slash: "app/shell/" has 10 characters, so it
            // runs back from index 8, finds the slash at 3 and gives "app/". A top folder such as
            // "base/" has no slash left and so no parent to test.
            const std::size_t slash = folder.rfind('/', folder.size() - 2);
            if (slash != std::string::npos && StartsWith(path, folder.substr(0, slash + 1)))
                return true;
        }
    return false;
}

// Where a test, fuzz or benchmark file stands in for (the file itself otherwise),
// and whether it is such a program, which sits above every layer.
std::string Mirrored(const LayerTable& table, const std::string& path, bool& program)
{
    // The longest matching prefix wins and is swapped for its target: with a mirror from
    // "tests/io/" to "io/", tests/io/a.cpp becomes io/a.cpp.
    const LayerTable::Mirror* best = nullptr;
    for (const auto& mirror : table.mirrors)
        if (StartsWith(path, mirror.from) && (best == nullptr || mirror.from.size() > best->from.size()))
            best = &mirror;
    program = best != nullptr;
    return best != nullptr ? best->to + path.substr(best->from.size()) : path;
}

// The include's name when the line is #include "name", else empty.
std::string QuotedInclude(const std::string& line)
{
    std::size_t pos = line.find_first_not_of(" \t");
    if (pos == std::string::npos || line[pos] != '#')
        return {};
    pos = line.find_first_not_of(" \t", pos + 1);
    if (pos == std::string::npos || line.compare(pos, 7, "include") != 0)
        return {};
    // The 7 is the length of "include". A name in angle brackets, a macro or a longer directive
    // such as include_next has no quote here and gives the empty result.
    pos = line.find_first_not_of(" \t", pos + 7);
    if (pos == std::string::npos || line[pos] != '"')
        return {};
    const std::size_t end = line.find('"', pos + 1);
    return end == std::string::npos ? std::string() : line.substr(pos + 1, end - pos - 1);
}

bool IsSource(const std::filesystem::path& path)
{
    static const char* const kExtensions[] = {".h", ".hpp", ".c", ".cc", ".cpp", ".inc"};
    const std::string ext = path.extension().string();
    return std::any_of(std::begin(kExtensions), std::end(kExtensions), [&](const char* e) { return ext == e; });
}

}  // namespace

LayerTable ReadLayerTable(const std::filesystem::path& path)
{
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error(path.string() + ": cannot be read");
    LayerTable table;
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        // A # starts a comment anywhere in the line; without one, find gives npos and substr keeps
        // the whole line.
        const std::vector<std::string> words = Words(line.substr(0, line.find('#')));
        if (words.empty())
            continue;
        const std::string& kind = words[0];
        if (kind == "layer" && words.size() >= 3)
            table.layers.push_back({words[1], {words.begin() + 2, words.end()}});
        else if (kind == "mirror" && words.size() == 3)
            table.mirrors.push_back({words[1], words[2]});
        else if (kind == "scan" && words.size() >= 2)
            table.scan.insert(table.scan.end(), words.begin() + 1, words.end());
        else if (kind == "skip" && words.size() >= 2)
            table.skip.insert(table.skip.end(), words.begin() + 1, words.end());
        else
            throw std::runtime_error(path.string() + ":" + std::to_string(number) + ": not a table line");
    }
    return table;
}

// Equal folders are not reported, even when two layers list the same one.
std::vector<std::string> NestedLayerFolders(const LayerTable& table)
{
    std::vector<std::string> lines;
    for (const auto& inner : table.layers)
        for (const std::string& folder : inner.folders)
            for (const auto& outer : table.layers)
                for (const std::string& around : outer.folders)
                    if (folder != around && StartsWith(folder, around))
                        lines.push_back("layer " + inner.name + " (" + folder + ") lies inside the folder of layer " +
                                        outer.name + " (" + around + ")");
    return lines;
}

std::vector<Finding> CheckText(const LayerTable& table, const std::string& file, const std::string& text)
{
    bool program = false;
    const std::string standsFor = Mirrored(table, file, program);
    // For a mirrored file, -1 switches off the layer rule below; the internal/ rule still applies,
    // judged by the place it stands for.
    const int own = program ? -1 : LayerOf(table, file);
    std::vector<Finding> findings;
    if (!program && own < 0 && BelowLayerParent(table, file))
        findings.push_back({file, 0, {}, "belongs to no layer: its folder needs a line in the layer table"});
    std::istringstream in(text);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        const std::string included = QuotedInclude(line);
        if (included.empty())
            continue;
        // "io/net/internal/x.h" gives the folder "io/net/", so files there and in its subfolders
        // may include it.
        const std::size_t internal = included.find("/internal/");
        if (internal != std::string::npos) {
            const std::string folder = included.substr(0, internal + 1);
            if (!StartsWith(standsFor, folder))
                findings.push_back({file, number, included,
                                    "the internal/ folder of " + folder + " is private to " + folder});
        }
        // An include that matches no layer's folder gives -1, which is never above own, and so
        // passes.
        const int target = LayerOf(table, included);
        if (own >= 0 && target > own)
            findings.push_back({file, number, included,
                                "layer " + table.layers[own].name + " includes layer " + table.layers[target].name +
                                    ", which lies above it"});
    }
    return findings;
}

std::vector<Finding> CheckTree(const LayerTable& table, const std::filesystem::path& root)
{
    std::vector<std::string> files;
    for (const std::string& top : table.scan) {
        if (!std::filesystem::is_directory(root / top))
            continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root / top)) {
            if (!entry.is_regular_file() || !IsSource(entry.path()))
                continue;
            const std::string relative = entry.path().lexically_relative(root).generic_string();
            if (std::none_of(table.skip.begin(), table.skip.end(), [&](const std::string& s) { return StartsWith(relative, s); }))
                files.push_back(relative);
        }
    }
    // Directory iteration has no set order; sorting keeps the findings in the same order from run
    // to run.
    std::sort(files.begin(), files.end());
    std::vector<Finding> findings;
    for (const std::string& file : files) {
        std::ifstream in(root / file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        for (Finding& finding : CheckText(table, file, text.str()))
            findings.push_back(std::move(finding));
    }
    return findings;
}

std::string Describe(const Finding& finding)
{
    if (finding.line == 0)
        return finding.file + ": " + finding.rule;
    return finding.file + ":" + std::to_string(finding.line) + ": #include \"" + finding.included + "\": " + finding.rule;
}

}  // namespace qx::includecheck
