/*
 * Turns dragged database objects into files in the temporary folder and hands their paths to the
 * drop target, leaving the export until the target asks for the data. That request reaches
 * retrieveData, which goes through the drop decision to QueryContinueDrag and PrepareFiles before
 * RenderFileList builds the paths. PrepareFiles writes encoded file names back into the shared
 * items, so the paths rendered afterwards match the files written. The items are held by a plain
 * pointer and must stay alive until the drag has ended.
 */
#include "app/shell/CQuorvantixOleDataSource.h"

#include <QCursor>
#include <QDrag>
#include <QGuiApplication>
#include <QUrl>
#include <QWidget>

#include <filesystem>
#include <stdexcept>

#include "app/ui/controls/MessageBoxById.h"
#include "core/persist/PathHelpers.h"
#include "core/persist/TextHelpers.h"
#include "uikit/MessageBoxes.h"
#include "server/databasecontrol/CActiveDatabaseControl.h"
#include "server/dbobject/CActiveDbObject.h"

using qx::Variant;

namespace {

constexpr unsigned kGroupSelected = 11355;
constexpr unsigned kDatabaseUnreadable = 16035;
// The template object's start of an export, the template database's final check.
constexpr qx::DispId kTemplateStart = 1;
constexpr qx::DispId kTemplateCheck = 3;

void RemoveFile(const std::string& path)
{
    std::error_code error;
    std::filesystem::remove(path, error);
}

}  // namespace

CQuorvantixOleDataSource::CQuorvantixOleDataSource() : m_CursorPos([] { return QCursor::pos(); }) {}

CQuorvantixOleDataSource::~CQuorvantixOleDataSource() = default;

std::string CQuorvantixOleDataSource::ExtensionOf(const std::string& category)
{
    if (category == "Job")
        return ".tpl";
    if (category == "Logo")
        return ".lgo";
    if (category == "PSet")
        return ".par";
    if (category == "Product")
        return ".prd";
    if (category == "Font")
        return ".fn";
    return {};
}

bool CQuorvantixOleDataSource::GetItemPath(int index, std::string& path) const
{
    // The index is signed, so a negative one is caught before the cast would make it a huge
    // position; both arrays are checked because they may differ in length.
    if (!m_pItems || index < 0 || static_cast<std::size_t>(index) >= m_pItems->categories.size() ||
        static_cast<std::size_t>(index) >= m_pItems->names.size())
        throw std::invalid_argument("drag item index outside the items");
    const std::string& category = m_pItems->categories[static_cast<std::size_t>(index)];
    if (category.empty())
        return false;
    std::string folder;
    GetTempDirectory(folder);
    // A Job named A1 becomes A1.tpl in the temporary folder. PrepareFiles joins the same parts
    // itself, so a change here must be made there too.
    path = folder + "/" + m_pItems->names[static_cast<std::size_t>(index)] + ExtensionOf(category);
    return true;
}

bool CQuorvantixOleDataSource::LookUpName(std::size_t index, std::string& name)
{
    qx::dbclient::ListDriver list;
    try {
        if (!list.CreateDispatch(qx::dbclient::ListDriver::kProgId))
            return false;
        m_pDatabaseControl.GetEntries(m_pItems->categories[index], list);
        list.StepFirst();
        for (std::size_t i = 0; i < index; ++i)
            list.Next();
        list.GetPropertyW("name", name);
    } catch (const qx::DispatchException&) {
        // A dispatch error counts as "name not found", so PrepareFiles passes over this item
        // instead of ending the whole export through its own catch.
        return false;
    }
    return true;
}

// Loads the entry into the object got from m_pDbObject, then has m_pDbObject write the file. The
// result is true even when nothing was exported; dispatch errors pass on to the catch in
// PrepareFiles.
bool CQuorvantixOleDataSource::ExportObject(std::size_t index, const std::string& name, const std::string& fileName)
{
    const std::string& category = m_pItems->categories[index];
    Variant result;
    qx::dbclient::DbObjectDriver object;
    if (m_pDbObject.InvokeHelper(IActiveDbObject::GetDispatch, {}, &result))
        object.AttachDispatch(result.GetDispatch());
    RemoveFile(fileName);
    if (!object.IsValid())
        return true;
    // Loaded by its name in the database; only the file's name is encoded. An entry that
    // cannot be loaded leaves no file behind holding another object's data.
    if (!m_pDatabaseControl.GetEntryW(category, name, object))
        return true;
    std::u16string wide = Utf8ToCStringW(fileName);
    m_pDbObject.InvokeHelper(IActiveDbObject::ExportW, {Variant::Ref(&wide)});
    return true;
}

bool CQuorvantixOleDataSource::PrepareFiles()
{
    if (!m_pItems)
        return false;
    // A release inside the tree where the drag began exports nothing, and this is settled before
    // any file or name is touched.
    if (m_rcSource.contains(m_CursorPos()))
        return false;
    GetTempDirectory(m_strFolder);
    m_strFolder += "/";
    const std::size_t count = std::min(m_pItems->categories.size(), m_pItems->names.size());
    try {
        for (std::size_t i = 0; i < count; ++i) {
            const std::string& category = m_pItems->categories[i];
            // A reference into the items, so that GetItemPath later sees the encoded name, while
            // original keeps the database spelling needed for the export.
            std::string& name = m_pItems->names[i];
            std::string original = name;
            std::string encoded = name;
            if (EncodeFileName(encoded))
                name = encoded;

            // Jobs go their own way: the template object is started with the file name, the
            // template export runs if one is set, and the check comes last. A failed check stops
            // the whole drop, not just this item.
            if (category == "Job") {
                const std::string file = m_strFolder + name + ".tpl";
                RemoveFile(file);
                std::u16string wide = Utf8ToCStringW(file);
                m_pTemplateObject.InvokeHelper(kTemplateStart, {Variant(std::u16string(u"Template")), Variant::Ref(&wide)});
                if (m_TemplateExport)
                    m_TemplateExport(original, file);
                if (!m_pTemplateDatabaseControl.CallBool(kTemplateCheck, {Variant::FromBool(true)})) {
                    UniMessageBoxId(kDatabaseUnreadable, qx::ui::MB_OK | qx::ui::MB_ICONEXCLAMATION);
                    return false;
                }
                continue;
            }
            // One group node refuses the whole drop. Files already made for the items before it
            // stay in the folder, but m_bPrepared is not set.
            if (category.empty()) {
                UniMessageBoxId(kGroupSelected, qx::ui::MB_OK | qx::ui::MB_ICONEXCLAMATION);
                return false;
            }
            if (name.empty()) {
                if (!LookUpName(i, original))
                    continue;
                // A looked-up name becomes a file name like a given one.
                encoded = original;
                EncodeFileName(encoded);
                name = encoded;
            }
            ExportObject(i, original, m_strFolder + name + ExtensionOf(category));
        }
    } catch (const qx::DispatchException&) {
        return false;
    }
    // Set only after the whole loop has run; retrieveData then skips the decision, so repeated
    // requests for the data do not export again.
    m_bPrepared = true;
    return true;
}

QList<QUrl> CQuorvantixOleDataSource::RenderFileList() const
{
    QList<QUrl> urls;
    if (!m_pItems)
        return urls;
    for (std::size_t i = 0; i < m_pItems->categories.size(); ++i) {
        std::string path;
        // One item without a path empties the whole list, so the target never gets part of a
        // selection.
        if (!GetItemPath(static_cast<int>(i), path))
            return {};
        urls.push_back(QUrl::fromLocalFile(QString::fromStdString(path)));
    }
    return urls;
}

QStringList CQuorvantixOleDataSource::formats() const
{
    return {QString::fromLatin1(kUriList)};
}

bool CQuorvantixOleDataSource::hasFormat(const QString& mimeType) const
{
    return mimeType == QLatin1String(kUriList);
}

QVariant CQuorvantixOleDataSource::retrieveData(const QString& mimeType, QMetaType type) const
{
    if (mimeType != QLatin1String(kUriList))
        return {};
    // The target drops: decide now, export once.
    if (!m_bPrepared) {
        // The Qt override is const, but preparing rewrites names and the folder. Without a drop
        // decision PrepareFiles is asked directly. A refusal leaves m_bPrepared false, so the next
        // request asks again.
        auto* self = const_cast<CQuorvantixOleDataSource*>(this);
        const bool go = m_DropDecision ? m_DropDecision() : self->PrepareFiles();
        if (!go)
            return {};
    }
    const QList<QUrl> urls = RenderFileList();
    if (urls.isEmpty())
        return {};
    QList<QVariant> list;
    for (const QUrl& url : urls)
        list.push_back(url);
    return list;
}

// --- the drop source ---------------------------------------------------------------------------------------------

CQuorvantixOleDropSource::CQuorvantixOleDropSource(CQuorvantixOleDataSource* dataSource)
{
    SetDataSource(dataSource);
}

CQuorvantixOleDropSource::~CQuorvantixOleDropSource()
{
    // The installed function captures this object, so it must be taken out of a data source that
    // lives on.
    if (m_pDataSource)
        m_pDataSource->SetDropDecision({});
}

void CQuorvantixOleDropSource::SetDataSource(CQuorvantixOleDataSource* dataSource)
{
    if (m_pDataSource && m_pDataSource != dataSource)
        m_pDataSource->SetDropDecision({});
    m_pDataSource = dataSource;
    if (m_pDataSource)
        m_pDataSource->SetDropDecision([this] {
            return QueryContinueDrag(false, QGuiApplication::mouseButtons()) == DragAnswer::Drop;
        });
}

CQuorvantixOleDropSource::DragAnswer CQuorvantixOleDropSource::QueryContinueDrag(bool escapePressed,
                                                                                 Qt::MouseButtons buttons)
{
    // Cancelling comes before the test of the left button, so pressing the right button while the
    // left is held ends the drag.
    if (escapePressed || (buttons & Qt::RightButton)) {
        m_bDragStarted = false;
        return DragAnswer::Cancel;
    }
    if (buttons & Qt::LeftButton)
        return DragAnswer::Continue;
    if (!m_pDataSource || !m_pDataSource->PrepareFiles())
        return DragAnswer::Cancel;
    return m_bDragStarted ? DragAnswer::Drop : DragAnswer::Cancel;
}

int CQuorvantixOleDropSource::GiveFeedback(Qt::DropAction) const
{
    return m_bDragStarted ? kUseDefaultCursors : kOk;
}

Qt::DropAction CQuorvantixOleDropSource::StartDrag(QWidget* source)
{
    if (!m_pDataSource || !source)
        return Qt::IgnoreAction;
    auto* drag = new QDrag(source);
    drag->setMimeData(m_pDataSource);
    // Must be set before exec, which returns only when the drag is over: the target's request for
    // data arrives during that call, and QueryContinueDrag answers Drop only while the flag is
    // set.
    m_bDragStarted = true;
    const Qt::DropAction action = drag->exec(Qt::CopyAction);
    m_bDragStarted = false;
    // The drag owns the data source now; it must not ask this object once it is gone.
    SetDataSource(nullptr);
    return action;
}
