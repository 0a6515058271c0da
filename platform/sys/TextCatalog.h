#pragma once
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sys/TextFormat.h"

// The program's texts by number, in place of the old string tables and language
// libraries. The German texts are built in (platform/sys/data/texts_de.txt, compiled
// into the program). A language is chosen by the old library's name: "QXLG_ENU.dll"
// loads "QXLG_ENU.lang" from the language folder (the program's folder unless set);
// its texts then replace the built-in ones, all of them. Both files are UTF-8,
// one "<id><TAB><text>" per line (see docs/platform-sys.md).

namespace qx::platform {

class TextCatalog {
public:
    TextCatalog();  // the built-in texts
    ~TextCatalog();
    TextCatalog(const TextCatalog&) = delete;
    TextCatalog& operator=(const TextCatalog&) = delete;

    // The process-wide catalogue.
    static TextCatalog& Instance();

    // The text of id; none when the catalogue in use has none.
    std::optional<std::string> Find(int id) const;
    // The text of id, or an empty text.
    std::string GetText(int id) const;

    // The text of id with the arguments filled in (see TextFormat.h); empty without text.
    std::string Format(int id, std::initializer_list<FormatArg> args) const;
    template <class... Args>
    std::string Format(int id, const Args&... args) const
    {
        return Format(id, {FormatArg(args)...});
    }

    // Loads the language file for the library name. No such file: the built-in texts,
    // silently, and true. A file that cannot be read or is malformed: false with the
    // reason in *error; the texts in use stay.
    bool SelectLanguage(std::string_view libraryName, std::string* error = nullptr);
    // Back to the built-in texts.
    void UseBuiltIn();
    // Replaces the texts by those of a language file's content (tests, tools).
    bool LoadLanguageText(std::string_view text, std::string* error = nullptr);

    void SetLanguageFolder(std::string folder);
    std::string GetLanguageFolder() const;
    // The language file in use; empty for the built-in texts.
    std::string GetLanguageFile() const;

    // The texts of one catalogue: one block holding them all, the entries sorted by number.
    // A block and an array, not a node and a string per text: the built-in table is read at
    // every start, before the main window.
    struct Table {
        struct Entry {
            int id;
            std::size_t offset;
            std::size_t size;
        };
        std::string texts;
        std::vector<Entry> entries;

        std::optional<std::string_view> Find(int id) const;
    };

    // Parses a text file of the catalogue format; false with "line N: reason".
    static bool Parse(std::string_view text, Table& out, std::string* error);
    // The built-in data file.
    static std::string_view GetBuiltInText();

private:
    std::shared_ptr<const Table> Current() const;

    mutable std::mutex m_mutex;
    std::shared_ptr<const Table> m_pTable;
    std::string m_folder;
    std::string m_file;
};

}  // namespace qx::platform
