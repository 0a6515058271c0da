// Files dragged onto the panel: local files go to the import with the drop point in the
// panel's own coordinates.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include "app/filemanager/import/CFileImporter.h"
#include "app/filemanager/panel/CQuorvantixFileDialog.h"

using Dlg = CQuorvantixFileDialog;

namespace {

// The local files of a drag; none for anything else (texts, remote addresses).
std::vector<std::string> DroppedFiles(const QMimeData* data)
{
    std::vector<std::string> files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            files.push_back(url.toLocalFile().toStdString());
    return files;
}

}  // namespace

void Dlg::dragEnterEvent(QDragEnterEvent* event)
{
    // The panel's own drags (entries leaving a tree) are not imported back.
    if (!m_bDragging && !DroppedFiles(event->mimeData()).empty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void Dlg::dragMoveEvent(QDragMoveEvent* event)
{
    if (!m_bDragging)
        event->acceptProposedAction();
    else
        event->ignore();
}

void Dlg::dropEvent(QDropEvent* event)
{
    const std::vector<std::string> files = DroppedFiles(event->mimeData());
    if (files.empty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    CFileImporter(*this).OnDropFiles(event->position().toPoint(), files);
}
