#include "uikit/FileChooser.h"


#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QListView>
#include <QMimeDatabase>
#include <QScrollBar>
#include <QSplitter>
#include <QTreeView>
#include <algorithm>
#include <QLineEdit>

#include "uikit/ModalHost.h"
#include "uikit/QtText.h"

namespace qx::ui {

namespace {

// Types and icons judged by the name alone. Qt's own provider reads a file's first bytes to
// know its type, on the window's thread: a file whose read never ends (/proc/kmsg, a file
// on a hung mount) froze the dialog for good as soon as its folder was listed or typed.
class NameOnlyIconProvider : public QFileIconProvider {
public:
    using QFileIconProvider::icon;

    QIcon icon(const QFileInfo& info) const override
    {
        if (info.isRoot())
            return icon(Drive);
        if (info.isDir())
            return icon(Folder);
        return icon(File);
    }

    QString type(const QFileInfo& info) const override
    {
        if (!info.isFile())
            return QFileIconProvider::type(info);  // folders, drives, links: no file is read
        const QMimeType mime = m_mimes.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
        return mime.comment().isEmpty() ? mime.name() : mime.comment();
    }

private:
    QMimeDatabase m_mimes;
};

// One for every dialog: the file model's own thread asks it too, and may do so until the
// model is gone, so it outlives them all.
NameOnlyIconProvider& NameOnlyIcons()
{
    static auto* provider = new NameOnlyIconProvider;
    return *provider;
}

}  // namespace

// Qt's file dialog, asking its chooser before it accepts.
class FileChooser::Dialog : public QFileDialog {
public:
    Dialog(FileChooser& owner, QWidget* parent, const QString& title) : QFileDialog(parent, title), m_owner(owner) {}

    void accept() override
    {
        if (m_owner.OnFileNameOK())
            return;
        QFileDialog::accept();
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        QFileDialog::showEvent(event);
        WidenPlaces();
        FitDetailColumns();
        if (!m_bFitOnLoad) {
            m_bFitOnLoad = true;
            connect(this, &QFileDialog::directoryEntered, this, [this] { FitDetailColumns(); });
            if (auto* model = findChild<QFileSystemModel*>())
                connect(model, &QFileSystemModel::directoryLoaded, this, [this] { FitDetailColumns(); });
        }
    }

private:
    // Qt gives the list of places a fixed share of the window; it gets what its widest
    // entry needs, so that no place is cut.
    void WidenPlaces()
    {
        auto* places = findChild<QListView*>(QStringLiteral("sidebar"));
        auto* splitter = findChild<QSplitter*>(QStringLiteral("splitter"));
        if (!places || !splitter || splitter->count() != 2)
            return;
        const int needed = places->sizeHintForColumn(0) + 2 * places->frameWidth() +
                           places->verticalScrollBar()->sizeHint().width() + 4;
        QList<int> sizes = splitter->sizes();
        const int total = sizes[0] + sizes[1];
        if (sizes[0] >= needed || total <= 0)
            return;
        sizes[0] = std::min(needed, total / 2);
        sizes[1] = total - sizes[0];
        splitter->setSizes(sizes);
    }

    // The detail list's size, type and date columns as wide as what they show ("Verzeichnis",
    // a whole date); the name column keeps the rest, or what its names need.
    void FitDetailColumns()
    {
        auto* view = findChild<QTreeView*>(QStringLiteral("treeView"));
        if (!view || !view->header())
            return;
        QHeaderView* header = view->header();
        int others = 0;
        for (int column = 1; column < header->count(); ++column) {
            if (header->isSectionHidden(column))
                continue;
            view->resizeColumnToContents(column);
            others += header->sectionSize(column);
        }
        // (The item view's measure of a column is public as an item view's.)
        const int names = static_cast<const QAbstractItemView*>(view)->sizeHintForColumn(0);
        const int rest = view->viewport()->width() - others;
        header->resizeSection(0, std::max({rest, names, header->sectionSizeHint(0)}));
    }

    FileChooser& m_owner;
    bool m_bFitOnLoad = false;
};

namespace {

std::string FileNameOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return {};
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

}  // namespace

FileChooser::FileChooser(bool open, std::string defaultExt, std::string fileName, std::string filter,
                         QWidget* parent)
    : m_bOpen(open), m_strDefExt(std::move(defaultExt)), m_filters(ParseFilter(filter)), m_pParent(parent)
{
    QString name = ToQString(fileName);
    if (static_cast<std::size_t>(name.size()) > kMaxPath)
        name.truncate(static_cast<qsizetype>(kMaxPath));
    m_strPath = ToUtf8(name);
}

FileChooser::~FileChooser() = default;

std::vector<FileFilter> FileChooser::ParseFilter(std::string_view filter)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start < filter.size()) {
        std::size_t bar = filter.find('|', start);
        if (bar == std::string_view::npos)
            bar = filter.size();
        parts.emplace_back(filter.substr(start, bar - start));
        start = bar + 1;
    }
    std::vector<FileFilter> filters;
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].empty() && parts[i + 1].empty())
            break;  // "||" ends the list
        filters.push_back({parts[i], parts[i + 1]});
    }
    return filters;
}

std::string FileChooser::QtFilter(const FileFilter& filter)
{
    std::string patterns = filter.pattern;
    for (char& c : patterns)
        if (c == ';')
            c = ' ';
    return filter.description + " (" + patterns + ")";
}

std::string FileChooser::Describe() const
{
    std::string text = "name \"" + m_strPath + "\", default extension \"" + m_strDefExt + "\", filters \"";
    for (const FileFilter& f : m_filters)
        text += f.description + "|" + f.pattern + "|";
    return text + "\"";
}

void FileChooser::Setup(QFileDialog& dialog)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // Before a folder is set: no listing may judge a file by reading it.
    dialog.setIconProvider(&NameOnlyIcons());
    // The descriptions are shown as given, as the class library's dialog did.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !m_bConfirmOverwrite);
    dialog.setAcceptMode(m_bOpen ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    if (m_bOpen)
        dialog.setFileMode(m_bMultiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    else
        dialog.setFileMode(QFileDialog::AnyFile);
    QStringList filters;
    for (const FileFilter& f : m_filters)
        filters << ToQString(QtFilter(f));
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        if (m_nFilterIndex >= 1 && m_nFilterIndex <= filters.size())
            dialog.selectNameFilter(filters[m_nFilterIndex - 1]);
    }
    if (!m_strDefExt.empty())
        dialog.setDefaultSuffix(ToQString(m_strDefExt));
    if (!m_strFolder.empty())
        dialog.setDirectory(ToQString(m_strFolder));
    if (!m_strPath.empty())
        dialog.selectFile(ToQString(m_strPath));
    auto changed = [this] { OnFileNameChange(); };
    QObject::connect(&dialog, &QFileDialog::currentChanged, &dialog, changed);
    if (QLineEdit* field = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        QObject::connect(field, &QLineEdit::textChanged, &dialog, changed);
}

int FileChooser::DoModal()
{
    ModalRequest request{ModalKind::FileChooser, m_strTitle, Describe()};
    if (int unattended = 0; ModalHost::AnswerUnattended(request, &unattended))
        return 2;  // nobody names a path
    if (ModalHost::IsScripted()) {
        ModalAnswer answer;
        if (!ModalHost::TakeAnswer(request, &answer))
            return 2;
        if (!answer.drive) {
            if (answer.result != 1)
                return 2;
            TakeScripted(answer.paths.empty() ? std::vector<std::string>{answer.path} : answer.paths);
            return 1;
        }
        Dialog dialog(*this, m_pParent, ToQString(m_strTitle));
        Setup(dialog);
        m_pDialog = &dialog;
        OnInitDone(dialog);
        const int result = ModalHost::RunScriptedDialog(dialog, request, std::move(answer), [&dialog](int id) {
            if (id == 1)
                dialog.accept();
            else
                dialog.reject();
        });
        m_pDialog = nullptr;
        if (result != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return 2;
        TakeResult(dialog);
        return 1;
    }
    Dialog dialog(*this, m_pParent, ToQString(m_strTitle));
    Setup(dialog);
    m_pDialog = &dialog;
    OnInitDone(dialog);
    const int result = ModalHost::Exec(dialog);
    m_pDialog = nullptr;
    if (result != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return 2;
    TakeResult(dialog);
    return 1;
}

void FileChooser::TakeScripted(const std::vector<std::string>& paths)
{
    m_paths.clear();
    for (std::string path : paths) {
        // The dialog's own rule: a name without a dot gets the default extension.
        if (!m_strDefExt.empty() && !path.empty() && FileNameOf(path).find('.') == std::string::npos)
            path += "." + m_strDefExt;
        m_paths.push_back(std::move(path));
    }
    m_strPath = m_paths.front();
    m_strFolder = FolderOf(m_strPath);
    if (m_paths.size() == 1) {
        m_strNameText = FileNameOf(m_strPath);
        return;
    }
    m_strNameText.clear();
    for (const std::string& path : m_paths)
        m_strNameText += (m_strNameText.empty() ? "\"" : " \"") + FileNameOf(path) + "\"";
}

void FileChooser::TakeResult(QFileDialog& dialog)
{
    m_paths.clear();
    for (const QString& path : dialog.selectedFiles())
        m_paths.push_back(ToUtf8(path));
    m_strPath = m_paths.front();
    m_strFolder = ToUtf8(dialog.directory().absolutePath());
    // The chosen entry as the dialog shows it: without its pattern part when the details
    // are hidden.
    m_nFilterIndex = 1;
    const QStringList filters = dialog.nameFilters();
    const QString chosen = dialog.selectedNameFilter();
    for (qsizetype i = 0; i < filters.size(); ++i) {
        if (filters[i] == chosen || (!chosen.isEmpty() && filters[i].startsWith(chosen))) {
            m_nFilterIndex = static_cast<int>(i) + 1;
            break;
        }
    }
    if (const QLineEdit* field = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        m_strNameText = ToUtf8(field->text());
    else
        m_strNameText = FileNameOf(m_strPath);
}

QLineEdit* FileChooser::GetNameField() const
{
    return m_pDialog ? m_pDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
}

std::string FileChooser::ReadNameField() const
{
    const QLineEdit* field = GetNameField();
    return field ? ToUtf8(field->text()) : std::string();
}

void FileChooser::WriteNameField(std::string_view utf8)
{
    if (QLineEdit* field = GetNameField())
        field->setText(ToQString(utf8));
}

void FileChooser::FocusNameField()
{
    if (QLineEdit* field = GetNameField()) {
        field->setFocus(Qt::OtherFocusReason);
        field->selectAll();
    }
}

std::string FileChooser::ReadFolder() const
{
    return m_pDialog ? ToUtf8(m_pDialog->directory().absolutePath()) : m_strFolder;
}

void FileChooser::OnInitDone(QFileDialog&) {}

bool FileChooser::OnFileNameOK()
{
    return false;
}

void FileChooser::OnFileNameChange() {}

std::string FileChooser::GetFileName() const
{
    return FileNameOf(m_strPath);
}

std::string FileChooser::GetFileExt() const
{
    std::string name = GetFileName();
    std::size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

std::string FileChooser::GetFileTitle() const
{
    std::string name = GetFileName();
    std::size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

}  // namespace qx::ui
