/*
 * Lets the user pick a logo from the selected database and shows a live preview of it. FillList
 * loads the names and selects the first, and each change of row runs OnSelectionChanged, which
 * stores the name in m_strSelected and requests a repaint. The preview widget then finds its
 * dialog and calls PaintPreview, which builds a small template text around the name and draws it.
 * m_strSelected is thus both the preview's input and the dialog's result.
 */
#include "app/editcmds/layout/CGraphLayoutOpenLogoDlg.h"

#include <QPainter>

#include "app/editcmds/layout/LayoutServices.h"
#include "app/screen/TemplateDrawers.h"
#include "app/ui/controls/CBackgroundButton.h"
#include "app/ui/controls/CUniListBox.h"
#include "app/ui/controls/ControlText.h"
#include "core/persist/CDbMap.h"
#include "core/persist/CPerDatabase.h"
#include "core/templatetext/CTemplate.h"
#include "uikit/DeviceContext.h"
#include "uikit/MessageBoxes.h"

using qx::appui::DialogItem;

namespace {

// The preview surface asks its dialog to draw.
class LogoPreview : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The walk goes up the parent chain, so the preview still finds its dialog when a
        // container widget sits between them.
        for (QWidget* w = parentWidget(); w != nullptr; w = w->parentWidget())
            if (auto* dialog = dynamic_cast<CGraphLayoutOpenLogoDlg*>(w)) {
                dialog->PaintPreview(painter, rect());
                return;
            }
    }
};

using OL = CGraphLayoutOpenLogoDlg;
constexpr DialogItem kOpenLogoItems[] = {
    {OL::IDC_LOGOS, qx::appui::MakeControl<CUniListBox>, 7, 7, 100, 96, 0},
    {OL::IDC_PREVIEW, qx::appui::MakeControl<LogoPreview>, 115, 7, 50, 42, 0},
    {OL::IDC_OK, qx::appui::MakeControl<CBackgroundButton>, 115, 71, 50, 14, OL::IDC_OK},
    {OL::IDC_CANCEL, qx::appui::MakeControl<CBackgroundButton>, 115, 89, 50, 14, OL::IDC_CANCEL},
};
constexpr qx::appui::DialogTemplate kOpenLogoTemplate{OL::kTemplateId, 172, 130, kOpenLogoItems, "MS Shell Dlg", 8};

}  // namespace

CGraphLayoutOpenLogoDlg::CGraphLayoutOpenLogoDlg(QWidget* parent) : CUnicodeDialog(kOpenLogoTemplate, parent, true)
{
    // Connected before OnInitDialog fills the list, so the selection of the first row there
    // already passes through OnSelectionChanged.
    if (auto* list = Item<CUniListBox>(IDC_LOGOS))
        QObject::connect(list, &QListWidget::currentRowChanged, this, [this] { OnSelectionChanged(); });
}

CGraphLayoutOpenLogoDlg::~CGraphLayoutOpenLogoDlg() = default;

std::string CGraphLayoutOpenLogoDlg::PreviewText(const std::string& name)
{
    // A filling statement, then the logo (the text the preview has always drawn).
    static constexpr const char* kFill =
        "FillParam(SQUARE,NORMAL,YES,NO,100.000000, 1000.000000, 500.000000, 0.000000, 1, 45.000000, YES, YES, NO)Logo(";
    // The fill text ends with the opening parenthesis of the Logo call; the quoted name and the
    // final ")" complete it. Both pieces must be changed together.
    return kFill + qx::editcmds::QuotedTemplateName(name) + ")";
}

void CGraphLayoutOpenLogoDlg::FillList()
{
    auto* list = Item<CUniListBox>(IDC_LOGOS);
    if (list == nullptr)
        return;
    // Emptied before the checks, so a refill without a database or logos leaves no old names
    // behind.
    list->ResetContent();
    CPerDatabase* database = qx::editcmds::SelectedDatabase();
    const auto& services = qx::editcmds::GetLayoutServices();
    // entryCount is a replaceable service and may be unset, so it is tested before it is called.
    if (database == nullptr || !services.entryCount || services.entryCount("Logo") <= 0)
        return;
    if (CDbMap* logos = database->GetCategory("Logo"))
        for (const std::string& name : logos->GetKeys())
            list->AddText(name);
    if (list->GetCount() > 0) {
        list->setCurrentRow(0);
        // The name is also read directly from row 0, so m_strSelected does not depend on the row
        // signal having fired.
        list->GetItemText(m_strSelected, 0);
    }
}

bool CGraphLayoutOpenLogoDlg::OnInitDialog()
{
    CUnicodeDialog::OnInitDialog();
    SetUnicodeTitle(qx::appui::LoadTextW(kTemplateId));
    for (int id : {IDC_OK, IDC_CANCEL})
        if (auto* button = Item<CBackgroundButton>(id))
            button->SetBackgroundColor(0xE3E3E3);
    m_strSelected.clear();
    FillList();
    // Centred on the window two levels up (the panel holding the palette).
    if (const QWidget* owner = parentWidget(); owner != nullptr && owner->parentWidget() != nullptr) {
        const QWidget* outer = owner->parentWidget();
        const QPoint origin = outer->mapToGlobal(QPoint(0, 0));
        // Half of the size difference is added to the outer window's screen origin: origin x 100,
        // outer width 800 and dialog width 300 give 100 + 250 = 350. A dialog larger than the
        // window gets a negative offset.
        move(origin.x() + (outer->width() - width()) / 2, origin.y() + (outer->height() - height()) / 2);
    }
    return true;
}

void CGraphLayoutOpenLogoDlg::OnSelectionChanged()
{
    auto* list = Item<CUniListBox>(IDC_LOGOS);
    if (list == nullptr)
        return;
    // A non-zero result counts as no text to read; the name is then emptied, which blanks the
    // preview.
    if (list->GetItemText(m_strSelected, -1) != 0)
        m_strSelected.clear();
    if (QWidget* preview = GetDlgItem(IDC_PREVIEW))
        preview->update();
}

void CGraphLayoutOpenLogoDlg::PaintPreview(QPainter& painter, const QRect& area)
{
    // The background goes first, so the early return and a failed build both leave an empty area
    // instead of the previous logo.
    painter.fillRect(area, palette().color(QPalette::Window));
    CPerDatabase* database = qx::editcmds::SelectedDatabase();
    if (m_strSelected.empty() || database == nullptr)
        return;
    const std::string text = PreviewText(m_strSelected);
    // The template is built before anything of it is drawn. The exception has to be caught here
    // because Qt does not support exceptions leaving an event handler, and this runs inside
    // paintEvent.
    try {
        CTemplate logoTemplate(database, text.c_str(), static_cast<int>(text.size()));
        qx::ui::DeviceContext dc(painter);
        DrawTemplatePreview(dc, logoTemplate);
    } catch (const PPersistent::Exception&) {
        // A logo that does not build shows nothing.
    }
}

void CGraphLayoutOpenLogoDlg::OnOK()
{
    // Nothing is collected here, since m_strSelected follows the selection all the time.
    EndDialog(qx::ui::IDOK);
}

void CGraphLayoutOpenLogoDlg::OnCancel()
{
    // For the same reason Cancel has to empty the name; otherwise GetSelectedName would return the
    // row last looked at.
    m_strSelected.clear();
    EndDialog(qx::ui::IDCANCEL);
}
