// The controller word table: each row named, on a channel, with a text of its own; each text
// written once in server/ (in the table); one field cutter and no local prefix helpers.
#include "server/controller/ControllerWords.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace qx::test {
namespace {

// The path is relative to the checkout and uses forward slashes, the same form as the keys of
// ServerCode(), so it serves both to read the header and to look it up in that map.
constexpr const char* kTableFile = "server/controller/ControllerWords.h";

// The text without its comments; string and character literals are kept whole.
std::string WithoutComments(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        // A literal is copied whole before the comment tests run, so the two slashes inside "a//b"
        // do not cut the line short.
        if (c == '"' || c == '\'') {
            const std::size_t start = i++;
            // A backslash skips two characters, so an escaped quote does not close the literal. A
            // line end does, which keeps a lone apostrophe, as in 1'000, from swallowing the lines
            // after it.
            while (i < text.size() && text[i] != c && text[i] != '\n')
                i += text[i] == '\\' ? 2 : 1;
            // After a backslash at the very end, i stands one past the text; the clamp keeps the
            // length given to append right.
            i = std::min(i + 1, text.size());
            out.append(text, start, i - start);
        } else if (text.compare(i, 2, "//") == 0) {
            // The line end itself stays in the text, so the next line does not join this one.
            i = text.find('\n', i);
            if (i == std::string::npos)
                i = text.size();
        } else if (text.compare(i, 2, "/*") == 0) {
            const std::size_t end = text.find("*/", i + 2);
            i = end == std::string::npos ? text.size() : end + 2;
            out += ' ';
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

// The contents of the string literals of a text without comments.
std::vector<std::string> Literals(const std::string& code)
{
    std::vector<std::string> literals;
    for (std::size_t i = 0; i < code.size(); ++i) {
        if (code[i] == '\'') {
            // Character literals are stepped over so that '"' does not open a string.
            for (++i; i < code.size() && code[i] != '\'' && code[i] != '\n'; i += code[i] == '\\' ? 2 : 1) {}
        } else if (code[i] == '"') {
            std::string literal;
            for (++i; i < code.size() && code[i] != '"' && code[i] != '\n'; ++i) {
                // Escapes stay as they are spelled in the source: the backslash and the character
                // after it both go in, and an escaped quote does not end the literal.
                if (code[i] == '\\' && i + 1 < code.size())
                    literal += code[i++];
                literal += code[i];
            }
            literals.push_back(std::move(literal));
        }
    }
    return literals;
}

// Every C++ file of server/, relative to the checkout, with its code (comments left out).
std::map<std::string, std::string> ServerCode()
{
    std::map<std::string, std::string> files;
    const std::filesystem::path root = SourcePath("");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / "server")) {
        const auto extension = entry.path().extension();
        if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp"))
            continue;
        files[entry.path().lexically_relative(root).generic_string()] = WithoutComments(ReadAll(entry.path().string()));
    }
    return files;
}

TEST(ControllerWords, EachRowNamedOnAChannelWithATextOfItsOwn)
{
    std::set<std::string_view> names, texts;
    for (const ctrl::Word* word : ctrl::kWords) {
        SCOPED_TRACE(std::string(word->name));
        EXPECT_FALSE(word->name.empty());
        EXPECT_FALSE(word->text.empty());
        EXPECT_TRUE(word->channel == ctrl::Channel::Command || word->channel == ctrl::Channel::Event ||
                    word->channel == ctrl::Channel::Either);
        // insert gives false in second when the value is already there, which is how a repeated
        // name or text shows up.
        EXPECT_TRUE(names.insert(word->name).second) << "a second row of that name";
        EXPECT_TRUE(texts.insert(word->text).second) << "a second row with the text \"" << word->text << '"';
    }
}

// A word defined beside the table but left out of it would escape the checks below.
TEST(ControllerWords, EveryNamedWordIsARowOfTheTable)
{
    // Comments go first, so a row that is commented out counts neither as defined nor as listed.
    const std::string header = WithoutComments(ReadAll(SourcePath(kTableFile)));
    // The match depends on this exact spelling of a definition; "inline constexpr Word kFoo{"
    // yields kFoo.
    const std::regex definition(R"(inline constexpr Word (k\w+)\{)");
    std::set<std::string> defined, listed;
    for (auto it = std::sregex_iterator(header.begin(), header.end(), definition); it != std::sregex_iterator(); ++it)
        defined.insert((*it)[1]);
    // The table holds pointers, so a listed word is found by the & in front of its name.
    const std::regex entry(R"(&(k\w+))");
    for (auto it = std::sregex_iterator(header.begin(), header.end(), entry); it != std::sregex_iterator(); ++it)
        listed.insert((*it)[1]);
    EXPECT_EQ(defined, listed);
    // The sets swallow repeats. A word listed twice leaves them equal, but makes kWords one longer
    // than defined.
    EXPECT_EQ(defined.size(), std::size(ctrl::kWords));
}

TEST(ControllerWords, EachTextIsWrittenOnlyInTheTable)
{
    const auto files = ServerCode();
    ASSERT_TRUE(files.contains(kTableFile));
    std::map<std::string, std::set<std::string>> where;  // text -> files
    for (const auto& [file, code] : files)
        for (const std::string& literal : Literals(code))
            where[literal].insert(file);
    for (const ctrl::Word* word : ctrl::kWords) {
        SCOPED_TRACE(std::string(word->name));
        // Equality fails both ways: when another file has the text too, and when no literal
        // matches, since operator[] then gives an empty set.
        EXPECT_EQ(where[std::string(word->text)], std::set<std::string>{kTableFile})
            << "\"" << word->text << "\" is written outside the table";
    }
}

TEST(ControllerWords, OneFieldCutterAndNoLocalPrefixHelpers)
{
    // Only a definition matches, because a brace must follow the parameter list; a call such as
    // "NextField(rest);" does not.
    const std::regex definition(R"((^|[\s*&>])(NextField\w*|StartsWith)\s*\([^;)]*\)\s*(const\s*)?\{)");
    for (const auto& [file, code] : ServerCode()) {
        // The dot at the end lets both the header and the source of ProtocolText through, and
        // nothing else.
        if (file.starts_with("server/controller/ProtocolText."))
            continue;
        SCOPED_TRACE(file);
        EXPECT_FALSE(std::regex_search(code, definition)) << "a field cutter or prefix helper of its own";
        // This is stricter than the pattern above: even a call or a declaration of that name fails
        // here.
        EXPECT_EQ(code.find("StartsWith"), std::string::npos);
    }
}

TEST(ControllerWords, TheCheckSeesWordsInCodeNotInComments)
{
    const std::string code = WithoutComments("a(\"State:\"); // \"Alive:\"\n/* \"Init:\" */ b('\"', \"x\\\"y\");");
    // Both commented words are gone, the quote in the character literal opened no string, and the
    // second literal keeps its backslash.
    EXPECT_EQ(Literals(code), (std::vector<std::string>{"State:", "x\\\"y"}));
}

}  // namespace
}  // namespace qx::test
