#pragma once
#include <string>
#include <string_view>
#include <vector>

class QWidget;

// Open and save file dialogs on UTF-8 paths. Filters come in the class library's form,
// "description|pattern|description|pattern|", patterns separated by ';'.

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

    void SetTitle(std::string title) { m_strTitle = std::move(title); }

    // 1 (OK) with a path chosen, 2 (Cancel) otherwise; through the ModalHost.
    int DoModal();

    std::string GetPathName() const { return m_strPath; }
    std::string GetFileName() const;   // name with extension
    std::string GetFileExt() const;    // after the last dot of the name; empty without one
    std::string GetFileTitle() const;  // name without extension
    const std::vector<FileFilter>& GetFilters() const { return m_filters; }

    // "desc|pattern|…" → entries; a trailing part without its pattern is dropped.
    static std::vector<FileFilter> ParseFilter(std::string_view filter);
    // One entry in Qt's form: "desc (*.a *.b)"; the pattern is added when the
    // description does not show it already.
    static std::string QtFilter(const FileFilter& filter);

private:
    bool m_bOpen;
    std::string m_strDefExt;
    std::string m_strPath;
    std::string m_strTitle;
    std::vector<FileFilter> m_filters;
    QWidget* m_pParent;
};

}  // namespace qx::ui
