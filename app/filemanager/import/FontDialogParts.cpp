/*
 * Supplies the parts that the import's font and logo dialogs have in common: a list that reports
 * its closing, a fallback database, size formatting and a preview widget. The preview keeps only a
 * text and a database pointer and builds its template anew at each paint. The database must
 * therefore outlive the preview's use of it.
 */
#include "app/filemanager/import/FontDialogParts.h"

#include <QAbstractItemView>
#include <QPaintEvent>
#include <QResizeEvent>

#include "app/screen/TemplateDrawers.h"
#include "core/persist/PPersistent.h"
#include "core/templatetext/CTemplate.h"
#include "uikit/DeviceContext.h"

#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/persist/Database.h"
#include "core/persist/NumberText.h"

namespace qx::filemanager {

void RangeList::hidePopup()
{
    // Visibility is read before the base class hides the list; read afterwards, it could no longer
    // tell a real close from a call on a closed list.
    const bool wasOpen = view() && view()->isVisible();
    CCheckComboBox::hidePopup();
    if (wasOpen && onCloseUp)
        onCloseUp();
}

QWidget* MakeRangeList(QWidget*)
{
    return new RangeList;
}

CPerDatabase* FontDatabase(CPerDatabase* database)
{
    return database ? database : &Database::GetDefault();
}

std::string FormatSize(double value)
{
    // 3.5 becomes "3.50" and gets one leading blank; 123.45 already has six characters and stays.
    std::string text = qx::FormatFixed(value, 2);
    if (text.size() < 5)
        text.insert(0, 5 - text.size(), ' ');
    return text;
}

TemplatePreviewArea::TemplatePreviewArea(QWidget* parent) : QWidget(parent)
{
    // Qt does not erase an opaque widget, so paintEvent has to fill the whole rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TemplatePreviewArea::SetTemplate(std::string text, CPerDatabase* database)
{
    m_strText = std::move(text);
    m_pDatabase = database;
    update();
}

void TemplatePreviewArea::paintEvent(QPaintEvent*)
{
    ++m_nPaints;
    qx::ui::DeviceContext dc(*this);
    dc.FillSolidRect(qx::ui::Rect{0, 0, width(), height()}, dc.GetBkColor());
    if (!m_pDatabase || m_strText.empty())
        return;
    try {
        CTemplate templ(m_pDatabase);
        templ.SetTemplateString(m_strText.data(), static_cast<int>(m_strText.size()));
        DrawTemplatePreview(dc, templ);
    } catch (const PPersistent::Exception&) {
        // A template that does not build shows nothing.
    }
}

void InsetFrame::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // With an inset of 10, a frame of 100 by 80 gives its child 80 by 60.
    if (auto* child = findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        child->setGeometry(rect().adjusted(m_nInset, m_nInset, -m_nInset, -m_nInset));
}

}  // namespace qx::filemanager
