#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "uikit/FileChooser.h"

class QFileDialog;
class QWidget;

// The program's open and save dialog for names in any script: the wide filter's texts
// are the entries the user sees, the 8-bit filter's patterns filter, the given name is
// in the name field from the start, and a save name is checked before the dialog takes
// it. Names are UTF-8 and use "/"; an absolute name stands for itself.
//
// A save name is the name of a database folder that will hold "<name>/<name>.gz": it
// may not hold | " < > / \ : ? *, and the folder, the name twice and ".gz" stay within
// 260 characters (UTF-16 units), the program's limit for a database path.
class CUnicodeFileDialog : public qx::ui::FileChooser {
public:
    // The dialog flags that change anything here.
    static constexpr unsigned OFN_OVERWRITEPROMPT = 0x00000002;
    static constexpr unsigned OFN_ALLOWMULTISELECT = 0x00000200;
    static constexpr std::size_t kMaxPathLength = 260;
    static constexpr unsigned kInvalidCharsText = 7391;
    static constexpr unsigned kNameTooLongText = 7426;

    CUnicodeFileDialog(bool openFileDialog, std::string defaultExt, std::string fileName, unsigned flags,
                       std::string filter, QWidget* parent, std::u16string wideFilter, unsigned recordSize = 0,
                       bool newStyle = true);
    ~CUnicodeFileDialog() override;

    // 1 (OK) or 2 (Cancel).
    int DoModal();

    // The chosen name with the extension ensured and doubled separators removed.
    std::string GetFileName() const;
    // The folder, one "/" and GetFileName; an absolute name alone.
    std::string GetPathName() const;
    // The extension of the file the dialog chose.
    std::string GetFileExt() const;
    // 1 when several names were chosen, else 0.
    int GetStartPosition() const;
    // The full path of the name chosen at position (1 the first chosen); position then
    // becomes the next one, or 0 after the last. Throws std::invalid_argument for a
    // position outside 1 … count.
    std::string GetNextPathName(int& position) const;
    // Names each in double quotes; exactly one becomes the file name.
    void SetSelectedFiles(std::string_view names);
    const std::vector<std::string>& GetSelectedFiles() const { return m_selectedFiles; }

    // True for the font preview dialog, which derives from this one.
    virtual bool IsPreviewDialog() const { return false; }

    // "a//b" → "a/b"; a pair at the very start (a network path) stays.
    static std::string RemoveDoubledSeparators(std::string name);

protected:
    // The preview variant's panel, placed beside the file list.
    virtual QWidget* CreatePreviewPanel(QWidget* parent) { return nullptr; }

    void OnInitDone(QFileDialog& dialog) override;
    bool OnFileNameOK() override;
    void OnFileNameChange() override;

private:
    std::string EnsureExtension(std::string name) const;
    // The file name or the selected files from a name field's text in a folder.
    void ReadChoice(const std::string& nameText, const std::string& folder);

    std::vector<std::string> m_selectedFiles;  // full paths, in the order chosen
    std::string m_strFileName;
    std::string m_strPendingName;  // for the name field once the dialog shows
    std::string m_strFolder;
    std::u16string m_wideFilter;
};
