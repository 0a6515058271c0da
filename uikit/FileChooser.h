#pragma once
#include <string>
#include <string_view>
#include <vector>

class QFileDialog;
class QLineEdit;
class QWidget;

// Open and save file dialogs on UTF-8 paths, shown as Qt's own (not the desktop's)
// file dialog. Filters come in the class library's form, "description|pattern|
// description|pattern|", patterns separated by ';'; the user sees each description as
// it is, and the patterns filter.

namespace qx::ui {

struct FileFilter {
    std::string description;
    std::string pattern;  // "*.txt;*.csv"
    bool operator==(const FileFilter&) const = default;
};

class FileChooser {
public:
    static constexpr std::size_t kMaxPath = 259;  // longer initial names are cut

    FileChooser(bool open, std::string defaultExt = {}, std::string fileName = {},
                std::string filter = {}, QWidget* parent = nullptr);
    virtual ~FileChooser();
    FileChooser(const FileChooser&) = delete;
    FileChooser& operator=(const FileChooser&) = delete;

    void SetTitle(std::string title) { m_strTitle = std::move(title); }
    // The folder shown first; without one, the folder of the initial name or the
    // working folder.
    void SetFolder(std::string folder) { m_strFolder = std::move(folder); }
    // Open dialogs: several files may be chosen.
    void SetMultiSelect(bool multi) { m_bMultiSelect = multi; }
    // Save dialogs: ask before replacing a file (on unless switched off).
    void SetConfirmOverwrite(bool confirm) { m_bConfirmOverwrite = confirm; }
    // The filter entry shown first, counted from 1; also what GetFilterIndex reports when
    // the choice comes without the dialog (a script).
    void SetFilterIndex(int index) { m_nFilterIndex = index > 0 ? index : 1; }
    // Entries in place of those of the filter given to the constructor.
    void SetFilters(std::vector<FileFilter> filters) { m_filters = std::move(filters); }

    // 1 (OK) with a path chosen, 2 (Cancel) otherwise; through the ModalHost.
    int DoModal();

    bool IsOpenDialog() const { return m_bOpen; }
    const std::string& GetDefaultExt() const { return m_strDefExt; }
    std::string GetPathName() const { return m_strPath; }
    std::string GetFileName() const;   // name with extension
    std::string GetFileExt() const;    // after the last dot of the name; empty without one
    std::string GetFileTitle() const;  // name without extension
    // Every path chosen, in the order chosen (one unless a multiple selection).
    const std::vector<std::string>& GetPathNames() const { return m_paths; }
    // The filter entry chosen, counted from 1 (1 when the dialog was not shown).
    int GetFilterIndex() const { return m_nFilterIndex; }
    // The folder the dialog showed when it ended.
    const std::string& GetFolder() const { return m_strFolder; }
    // The name field as the user left it (several names each in double quotes).
    const std::string& GetNameText() const { return m_strNameText; }
    const std::vector<FileFilter>& GetFilters() const { return m_filters; }

    // "desc|pattern|…" → entries; a trailing part without its pattern is dropped.
    static std::vector<FileFilter> ParseFilter(std::string_view filter);
    // One entry in Qt's form: "desc (*.a *.b)". Qt reads the patterns from the last
    // parentheses and shows the description alone.
    static std::string QtFilter(const FileFilter& filter);

protected:
    // While the dialog is shown (null otherwise).
    QFileDialog* GetDialog() const { return m_pDialog; }
    QLineEdit* GetNameField() const;
    std::string ReadNameField() const;
    void WriteNameField(std::string_view utf8);
    void FocusNameField();
    // The folder the dialog shows now.
    std::string ReadFolder() const;

    // Once the dialog is set up, before it shows.
    virtual void OnInitDone(QFileDialog& dialog);
    // When the user accepts: true keeps the dialog open (the name was refused).
    virtual bool OnFileNameOK();
    // When the name field or the current file changes.
    virtual void OnFileNameChange();

private:
    class Dialog;
    friend class Dialog;

    std::string Describe() const;
    void Setup(QFileDialog& dialog);
    void TakeScripted(const std::vector<std::string>& paths);
    void TakeResult(QFileDialog& dialog);

    bool m_bOpen;
    bool m_bMultiSelect = false;
    bool m_bConfirmOverwrite = true;
    std::string m_strDefExt;
    std::string m_strPath;
    std::string m_strTitle;
    std::string m_strFolder;
    std::string m_strNameText;
    std::vector<std::string> m_paths;
    std::vector<FileFilter> m_filters;
    int m_nFilterIndex = 1;
    QWidget* m_pParent;
    QFileDialog* m_pDialog = nullptr;
};

}  // namespace qx::ui
