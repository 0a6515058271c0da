/*
 * Lays a text note over a preview widget and takes it away again. The note is a child label found
 * by its object name, so no pointer is kept: the first show creates it, and later calls reuse it,
 * hidden or not.
 */
#include "app/shell/internal/PreviewNote.h"

#include <QEvent>
#include <QLabel>
#include <QWidget>

#include "app/ui/controls/ControlText.h"
#include "platform/sys/TextFormat.h"

namespace qx::shell::internal {

namespace {

// Covers its parent and follows its size; clicks and the wheel go through to the view.
class NoteLabel : public QLabel {
public:
    explicit NoteLabel(QWidget* parent) : QLabel(parent)
    {
        setObjectName(kPreviewNoteName);
        setAlignment(Qt::AlignCenter);
        setWordWrap(true);
        setMargin(8);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(parent->rect());
        // A child is not resized along with its parent, so the label watches the parent's events.
        parent->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parentWidget() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        // False passes the event on, so the preview still handles its own resize.
        return false;
    }
};

QLabel* NoteOf(QWidget* preview)
{
    // Direct children only, so a note inside a nested widget is not mistaken for this one.
    return preview ? preview->findChild<QLabel*>(kPreviewNoteName, Qt::FindDirectChildrenOnly) : nullptr;
}

}  // namespace

void ShowPreviewNote(QWidget* preview, const std::string& text)
{
    if (!preview)
        return;
    QLabel* note = NoteOf(preview);
    if (!note)
        note = new NoteLabel(preview);
    note->setText(QString::fromStdString(text));
    note->setGeometry(preview->rect());
    // Siblings created after the note would otherwise cover it.
    note->raise();
    note->show();
}

void HidePreviewNote(QWidget* preview)
{
    if (QLabel* note = NoteOf(preview))
        note->hide();
}

std::string MissingConfigNote(const std::string& config)
{
    if (config.empty())
        return qx::appui::LoadText(int(kTextNoConfig));
    return qx::platform::FormatText(qx::appui::LoadText(int(kTextConfigMissing)), {config});
}

}  // namespace qx::shell::internal
