#pragma once
#include <functional>
#include <memory>
#include <string>

class CSVG2QXDBItem;
struct _xmlNode;

// Reads one SVG file and walks it through a converter (CSVG2QXLogo or CSVG2QXLang). Made on
// the caller's stack for one file; it may import the same file several times in a row.
//
// The file is parsed without network access, DTD loading or entity substitution, white
// space kept; the walk visits each element and text node once in document order and never
// enters entity references. Only a root named exactly "svg" with at least one child is
// read. Everything runs on the user-interface thread under the wait cursor.
class CSVGImporter {
public:
    // The string-table numbers of the failures.
    static constexpr int kNotWellFormed = 11387;  // "Import Fehler! Das XML Dokument ist nicht wohlgeformt."
    static constexpr int kNotSvg = 11388;         // "Import Fehler! Die Datei ist kein SVG Dokument."
    static constexpr int kEmpty = 11394;          // "Das Logo ist leer. Import abgebrochen!"
    static constexpr int kUnknown = 11320;        // "Unbekannter Fehler beim importieren. "

    // The wait cursor: a factory of a guard that shows it while it lives. The file manager
    // sets it to the window layer's wait cursor; none by default.
    using WaitCursorHook = std::function<std::shared_ptr<void>()>;
    // Returns the hook it replaced.
    static WaitCursorHook SetWaitCursorHook(WaitCursorHook hook);

    explicit CSVGImporter(std::string path);
    CSVGImporter(const CSVGImporter&) = delete;
    CSVGImporter& operator=(const CSVGImporter&) = delete;
    ~CSVGImporter();

    // Walks the file through the converter. When the converter holds something to store
    // afterwards, its Finish decides the result and error stays as it was; else false with
    // error set to one of the numbers above or the converter's EmptyError. Either way the
    // converter's GetUnread names what the file held that it could not read.
    bool Import(CSVG2QXDBItem& converter, int& error);

private:
    // 1: a handler took an element of the list or below it; -1: none did and a node of this
    // list was unknown to the converter; 0: neither.
    int Walk(_xmlNode* first, CSVG2QXDBItem& converter);

    std::string m_strPath;
};
