#pragma once
#include <QMimeData>
#include <QPoint>
#include <QPointer>
#include <QRect>

#include <functional>
#include <string>
#include <vector>

#include "app/ui/dbclient/ServerDrivers.h"

class QWidget;
namespace qx {
class IFileManager;
}

// Dragging database objects out of the file manager's tree as files. The data source
// offers the dragged objects as a list of files ("text/uri-list"), made only when the drop
// goes ahead: the objects are exported into the program's temporary folder at that moment
// and only when the cursor has left the tree the drag started in. The file manager sets
// the items and controls, starts the drag through the drop source, and gives the data
// source to the drag (which owns it from then on).
class CQuorvantixOleDataSource : public QMimeData {
public:
    // The dragged items: parallel arrays of categories ("Job", "Logo", "PSet", "Product",
    // "Font", or empty for a group node) and names (empty: not yet known).
    struct Items {
        std::vector<std::string> categories;
        std::vector<std::string> names;
    };
    // The file manager writes job's template into the file (the template export).
    using TemplateExport = std::function<void(const std::string& job, const std::string& path)>;

    static constexpr const char* kUriList = "text/uri-list";

    CQuorvantixOleDataSource();
    ~CQuorvantixOleDataSource() override;

    void SetItems(Items* items) { m_pItems = items; }
    void SetDatabaseControl(qx::DispatchPtr control) { m_pDatabaseControl.AttachDispatch(std::move(control)); }
    void SetTemplateDatabaseControl(qx::DispatchPtr control) { m_pTemplateDatabaseControl.AttachDispatch(std::move(control)); }
    void SetDbObject(qx::DispatchPtr object) { m_pDbObject.AttachDispatch(std::move(object)); }
    void SetFileManager(qx::IFileManager* fileManager) { m_pFileManager = fileManager; }
    void SetTemplateObject(qx::DispatchPtr object) { m_pTemplateObject.AttachDispatch(std::move(object)); }
    void SetTemplateExport(TemplateExport exportFn) { m_TemplateExport = std::move(exportFn); }
    // The screen rectangle of the tree the drag started in.
    void SetSourceRect(const QRect& rect) { m_rcSource = rect; }
    // Where the cursor is (tests put a fixed point in); the screen's cursor by default.
    void SetCursorSource(std::function<QPoint()> cursor) { m_CursorPos = std::move(cursor); }

    // The file of item index: the temporary folder, the name and the category's
    // extension; false for a group node. Throws std::invalid_argument for an index outside
    // the items.
    bool GetItemPath(int index, std::string& path) const;
    // Exports the items into their files; true when the drop may go ahead.
    bool PrepareFiles();
    // The file list as the drop target receives it; empty when a path is missing.
    QList<QUrl> RenderFileList() const;
    // The extension of a category (".tpl", ".lgo", ".par", ".prd", ".fn"; else none).
    static std::string ExtensionOf(const std::string& category);

    const std::string& GetFolder() const { return m_strFolder; }
    // Set once PrepareFiles allowed the drop.
    bool IsPrepared() const { return m_bPrepared; }
    // Asked by the rendering when the drop is not yet decided (the drop source's answer).
    void SetDropDecision(std::function<bool()> decide) { m_DropDecision = std::move(decide); }

    QStringList formats() const override;
    bool hasFormat(const QString& mimeType) const override;

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    bool ExportObject(std::size_t index, const std::string& name, const std::string& fileName);
    bool LookUpName(std::size_t index, std::string& name);

    Items* m_pItems = nullptr;
    qx::dbclient::DatabaseControlDriver m_pDatabaseControl;
    qx::DispatchDriver m_pTemplateDatabaseControl;
    qx::DispatchDriver m_pDbObject;
    qx::IFileManager* m_pFileManager = nullptr;
    qx::DispatchDriver m_pTemplateObject;
    QRect m_rcSource;
    std::string m_strFolder;
    TemplateExport m_TemplateExport;
    std::function<QPoint()> m_CursorPos;
    std::function<bool()> m_DropDecision;
    mutable bool m_bPrepared = false;
};

// Decides at the release of the mouse button whether the drag drops: only when the data
// source's files could be made. Qt's drag loop answers Escape and the buttons itself; the
// drop source gives the same answers to the rendering, which runs when the target drops.
class CQuorvantixOleDropSource {
public:
    enum class DragAnswer { Continue, Drop, Cancel };
    static constexpr int kUseDefaultCursors = 0x00040102;
    static constexpr int kOk = 0;

    explicit CQuorvantixOleDropSource(CQuorvantixOleDataSource* dataSource = nullptr);
    ~CQuorvantixOleDropSource();
    CQuorvantixOleDropSource(const CQuorvantixOleDropSource&) = delete;
    CQuorvantixOleDropSource& operator=(const CQuorvantixOleDropSource&) = delete;

    void SetDataSource(CQuorvantixOleDataSource* dataSource);
    // Escape or the cancel button (the right one) cancels; the left button held continues;
    // released, the files are made and the drag drops when they could be.
    DragAnswer QueryContinueDrag(bool escapePressed, Qt::MouseButtons buttons);
    // The cursor feedback: the system's cursors while a drag is started.
    int GiveFeedback(Qt::DropAction effect) const;
    bool IsDragStarted() const { return m_bDragStarted; }
    // Runs the drag from source with the data source (handed to the drag, which deletes
    // it); the action the target took.
    Qt::DropAction StartDrag(QWidget* source);

private:
    // The drag deletes the data source; the guard sees that.
    QPointer<CQuorvantixOleDataSource> m_pDataSource;
    bool m_bDragStarted = false;
};
