/*
 * Wraps QFileDialog behind a UTF-8 interface. The constructor parses the filter text and shortens
 * the initial name, DoModal runs either the scripted answer or the real dialog, and the name
 * getters take apart whatever path is stored at that moment. Before DoModal succeeds that is the
 * initial name, afterwards the chosen path.
 */
#include "platform/ui/FileChooser.h"

#include <QFileDialog>

#include "platform/ui/ModalHost.h"
#include "platform/ui/QtText.h"

namespace qx::ui {

FileChooser::FileChooser(bool open, std::string defaultExt, std::string fileName, std::string filter,
                         QWidget* parent)
    : m_bOpen(open), m_strDefExt(std::move(defaultExt)), m_filters(ParseFilter(filter)), m_pParent(parent)
{
    QString name = ToQString(fileName);
    // The limit counts UTF-16 units of the QString, not UTF-8 bytes, so the stored text may be
    // longer than kMaxPath bytes.
    if (static_cast<std::size_t>(name.size()) > kMaxPath)
        name.truncate(static_cast<qsizetype>(kMaxPath));
    m_strPath = ToUtf8(name);
}

std::vector<FileFilter> FileChooser::ParseFilter(std::string_view filter)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start < filter.size()) {
        std::size_t bar = filter.find('|', start);
        if (bar == std::string_view::npos)
            bar = filter.size();
        // "Text|*.txt|" gives the parts "Text" and "*.txt"; the closing bar adds no empty part
        // because start then equals the size.
        parts.emplace_back(filter.substr(start, bar - start));
        start = bar + 1;
    }
    std::vector<FileFilter> filters;
    // Parts are taken in pairs; the bound i + 1 leaves out a last description that has no pattern.
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].empty() && parts[i + 1].empty())
            break;  // "||" ends the list
        filters.push_back({parts[i], parts[i + 1]});
    }
    return filters;
}

std::string FileChooser::QtFilter(const FileFilter& filter)
{
    // "Text" with "*.txt;*.csv" becomes "Text (*.txt *.csv)", since Qt separates patterns by
    // blanks.
    std::string patterns = filter.pattern;
    for (char& c : patterns)
        if (c == ';')
            c = ' ';
    // Qt reads the patterns from the last parentheses of the entry.
    return filter.description + " (" + patterns + ")";
}

int FileChooser::DoModal()
{
    ModalRequest request{ModalKind::FileChooser, m_strTitle, m_strPath};
    if (ModalHost::IsScripted()) {
        ModalAnswer answer;
        // A missing answer and any result other than 1 both count as Cancel, and the stored path
        // stays as it was.
        if (!ModalHost::TakeAnswer(request, &answer) || answer.result != 1)
            return 2;
        m_strPath = answer.path;
        return 1;
    }
    QFileDialog dialog(m_pParent, ToQString(m_strTitle));
    dialog.setAcceptMode(m_bOpen ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(m_bOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    QStringList filters;
    for (const FileFilter& f : m_filters)
        filters << ToQString(QtFilter(f));
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    if (!m_strDefExt.empty())
        dialog.setDefaultSuffix(ToQString(m_strDefExt));
    if (!m_strPath.empty())
        dialog.selectFile(ToQString(m_strPath));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return 2;
    m_strPath = ToUtf8(dialog.selectedFiles().front());
    return 1;
}

std::string FileChooser::GetFileName() const
{
    // Only '/' separates directories here, which is the form QFileDialog returns on every
    // platform.
    std::size_t slash = m_strPath.find_last_of('/');
    return slash == std::string::npos ? m_strPath : m_strPath.substr(slash + 1);
}

std::string FileChooser::GetFileExt() const
{
    // Starting from the bare name keeps a dot in a directory from counting: "a.d/readme" has no
    // extension, "a.tar.gz" has "gz".
    std::string name = GetFileName();
    std::size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

std::string FileChooser::GetFileTitle() const
{
    std::string name = GetFileName();
    std::size_t dot = name.find_last_of('.');
    // Only the last extension goes: "a.tar.gz" gives "a.tar", and ".rc" gives an empty title.
    return dot == std::string::npos ? name : name.substr(0, dot);
}

}  // namespace qx::ui
