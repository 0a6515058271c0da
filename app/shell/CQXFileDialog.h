#pragma once
#include <string>
#include <string_view>

#include "uikit/FileChooser.h"

class QWidget;

// The program's open and save dialog on wide text: names, default extension and filter go
// in as UTF-16 and every result comes back as UTF-16, so file names may hold any
// character. Filters have the class library's form ("Text (*.txt)|*.txt|(*.*)|*.*|").
// While the dialog is shown its operations read the dialog itself; afterwards they read
// what it chose.
class CQXFileDialog : public qx::ui::FileChooser {
public:
    static constexpr unsigned OFN_OVERWRITEPROMPT = 0x00000002;
    static constexpr unsigned OFN_ALLOWMULTISELECT = 0x00000200;
    // The old name buffers: the initial name is cut to 259 characters.
    static constexpr std::size_t kFileNameSize = 260;
    static constexpr std::size_t kFileTitleSize = 64;
    // Controls of the dialog by their old ids (SetControlText, HideControl).
    static constexpr int IDOK = 1, IDCANCEL = 2, stc2 = 0x441, stc3 = 0x442, stc4 = 0x443, lst1 = 0x460,
                         cmb1 = 0x470, cmb2 = 0x471, edt1 = 0x480;

    // recordSize is the old dialog record's size; any value works the same here.
    CQXFileDialog(bool openFileDialog, std::u16string_view defaultExt = {}, std::u16string_view fileName = {},
                  unsigned flags = 0, std::u16string_view filter = {}, QWidget* parent = nullptr,
                  unsigned recordSize = 0);
    ~CQXFileDialog() override;

    // 1 (OK) with a name chosen, 2 (Cancel) otherwise.
    int DoModal();

    // The chosen file's full path; while shown, the folder and the name in the name field
    // (empty while that is empty).
    std::u16string GetPathName() const;
    // The chosen file's name with its extension; while shown, the name field.
    std::u16string GetFileName() const;
    // After the name's last dot; empty when it has none.
    std::u16string GetFileExt() const;
    // GetFileName without its extension.
    std::u16string GetFileTitle() const;
    // 1 when a file was chosen, else 0: the position of the first chosen path.
    int GetStartPosition() const;
    // The path chosen at position (1 the first); position then becomes the next one, or 0
    // after the last. Throws std::invalid_argument for a position outside 1 … count.
    std::u16string GetNextPathName(int& position) const;
    // The folder shown (while shown) or the chosen file's folder.
    std::u16string GetFolderPath() const;
    // While shown: the text of one of its controls, by its old id; false otherwise.
    bool SetControlText(int id, std::u16string_view text);
    // While shown: hides one of its controls, by its old id; false otherwise.
    bool HideControl(int id);
    // While shown: the extension given to a name typed without one; false otherwise.
    bool SetDefExt(std::u16string_view extension);
    // The filter with each "|" as a zero character.
    const std::u16string& GetFilter() const { return m_strFilter; }

    bool m_bOpenFileDialog;
    std::u16string m_szFileName;   // the initial name, after OK the chosen path
    std::u16string m_szFileTitle;  // after OK the chosen file's name
    std::u16string m_strFilter;

private:
    // The control of the shown dialog that an old id stands for, or null.
    QWidget* Control(int id) const;
};
