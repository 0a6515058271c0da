// Files dragged onto the panel: local files are handed to the registered importer with the
// drop point in the panel's own coordinates.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include "app/filemanager/panel/CQuorvantixFileDialog.h"

using Dlg = CQuorvantixFileDialog;

namespace {

Dlg::DropHandler& RegisteredDropHandler()
{
    static Dlg::DropHandler handler;
    return handler;
}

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

void Dlg::SetDropHandler(DropHandler handler)
{
    RegisteredDropHandler() = std::move(handler);
}

void Dlg::dragEnterEvent(QDragEnterEvent* event)
{
    // The panel's own drags (entries leaving a tree) are not imported back.
    if (RegisteredDropHandler() && !m_bDragging && !DroppedFiles(event->mimeData()).empty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void Dlg::dragMoveEvent(QDragMoveEvent* event)
{
    if (RegisteredDropHandler() && !m_bDragging)
        event->acceptProposedAction();
    else
        event->ignore();
}

void Dlg::dropEvent(QDropEvent* event)
{
    const std::vector<std::string> files = DroppedFiles(event->mimeData());
    if (files.empty() || !RegisteredDropHandler()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // A copy: the import may run modal dialogs that register anew.
    const DropHandler handler = RegisteredDropHandler();
    handler(*this, event->position().toPoint(), files);
}
