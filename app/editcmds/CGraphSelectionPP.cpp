/*
 * Drives the property strip beside a graph editor: it shows the current job's name and the common
 * index and layer of the selected nodes, and edits grid spacing, display switches and the
 * measuring tool. UpdateData funnels both directions through DoDataExchange: loading pulls state
 * out of the model, viewport and controller into members and controls, while saving validates the
 * two grid fields and pushes the display switches out. Grid handlers therefore save first and then
 * write the accepted spacing to viewport and model. Layer, index and fill changes bypass that
 * exchange and become commands on the selected nodes. Host, model, viewport and controller may
 * each be absent, so they are looked up on every use and checked.
 */
#include "app/editcmds/CGraphSelectionPP.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <algorithm>
#include <charconv>
#include <cmath>

#include "app/editcmds/CGraphFillParameterBaseDlg.h"
#include "app/editcmds/CGraphPropertyCommand.h"
#include "app/editcmds/EditorServices.h"
#include "app/editcmds/IPropertyHost.h"
#include "app/editcmds/PageControls.h"
#include "app/editcmds/layout/CGraphBitmapButtonToolbarDialog.h"
#include "app/editcmds/layout/EditorBarBitmaps.h"
#include "app/editor/CGraphController.h"
#include "app/editor/CGraphModel.h"
#include "app/editor/CGraphViewport.h"
#include "app/editor/CommonProperties.h"
#include "app/editor/CreationTools.h"
#include "app/editor/DisplaySwitches.h"
#include "app/editor/EditCommands.h"
#include "app/editor/MatrixCellEdit.h"
#include "app/editorbase/CGraphFillProperties.h"
#include "app/editorbase/CGraphTemplateComponent.h"
#include "app/editorbase/CGraphTextProperties.h"
#include "app/editorbase/CLayer.h"
#include "app/editorbase/CLayerList.h"
#include "app/editorbase/CUnitSettings.h"
#include "app/shell/AppServices.h"
#include "app/ui/controls/CBackgroundButton.h"
#include "app/ui/controls/CNumEdit.h"
#include "app/ui/controls/CUniComboBox.h"
#include "app/ui/controls/ControlText.h"
#include "app/ui/controls/MessageBoxById.h"
#include "app/ui/dbclient/ActualIndexCount.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/model/CParameterSet.h"
#include "core/orders/COrder.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/NumberText.h"
#include "core/persist/Rounding.h"
#include "platform/diagram/Node.h"
#include "uikit/FieldExchange.h"
#include "uikit/MessageBoxes.h"
#include "uikit/WaitCursor.h"

using qx::appui::DialogItem;
using qx::appui::kCheckBox;
using qx::appui::kComboBox;
using qx::appui::kStatic;
using qx::editcmds::CSpinButton;
using Page = CGraphSelectionPP;

namespace {

using namespace qx::editcmds;

// Upper limit for the index list; IndexCount clamps the job's own count into 0 to 1024.
constexpr int kMaxSelectionIndexes = 1024;

QWidget* MakeSunkenText(QWidget*)
{
    auto* label = new QLabel;
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    return label;
}
QWidget* MakeValueText(QWidget* dialog) { return new QLabel(dialog); }

// Template 17110: a strip of 451 x 34 dialog units in two rows. The measurement texts
// share the second row's left part with the layer widgets: only one of them shows.
constexpr DialogItem kSelectionItems[] = {
    {Page::IDC_NAME_LABEL, kStatic, 4, 6, 58, 8, Page::IDC_NAME_LABEL},
    {Page::IDC_NAME, MakeSunkenText, 64, 4, 106, 12, 0},
    {Page::IDC_X_LABEL, kStatic, 174, 6, 10, 8, Page::IDC_X_LABEL},
    {Page::IDC_X, MakeValueText, 185, 6, 40, 8, 0},
    {Page::IDC_Y_LABEL, kStatic, 228, 6, 10, 8, Page::IDC_Y_LABEL},
    {Page::IDC_Y, MakeValueText, 239, 6, 40, 8, 0},
    {Page::IDC_GRID_X_LABEL, kStatic, 284, 6, 8, 8, Page::IDC_GRID_X_LABEL},
    {Page::IDC_GRID_X, MakeNumEdit, 293, 4, 38, 12, 0},
    {Page::IDC_SPIN_GRID_X, MakeSpin, 331, 4, 9, 12, 0},
    {Page::IDC_GRID_Y_LABEL, kStatic, 284, 21, 8, 8, Page::IDC_GRID_Y_LABEL},
    {Page::IDC_GRID_Y, MakeNumEdit, 293, 19, 38, 12, 0},
    {Page::IDC_SPIN_GRID_Y, MakeSpin, 331, 19, 9, 12, 0},
    {Page::IDC_LINK, kCheckBox, 343, 12, 10, 10, 0},
    {Page::IDC_LINK_PICTURE, MakePictureButton, 353, 9, 9, 16, 0},
    {Page::IDC_WAYPOINTS, MakePictureButton, 366, 9, 18, 16, 0},
    {Page::IDC_JUMPS, MakePictureButton, 386, 9, 18, 16, 0},
    {Page::IDC_GRID, MakePictureButton, 406, 9, 18, 16, 0},
    {Page::IDC_MEASURE, MakePictureButton, 426, 9, 18, 16, 0},
    {Page::IDC_B_LABEL, kStatic, 4, 21, 10, 8, Page::IDC_B_LABEL},
    {Page::IDC_B, MakeValueText, 15, 21, 50, 8, 0},
    {Page::IDC_H_LABEL, kStatic, 70, 21, 10, 8, Page::IDC_H_LABEL},
    {Page::IDC_H, MakeValueText, 81, 21, 50, 8, 0},
    {Page::IDC_W_LABEL, kStatic, 136, 21, 10, 8, Page::IDC_W_LABEL},
    {Page::IDC_W, MakeValueText, 147, 21, 50, 8, 0},
    {Page::IDC_D_LABEL, kStatic, 202, 21, 10, 8, Page::IDC_D_LABEL},
    {Page::IDC_D, MakeValueText, 213, 21, 60, 8, 0},
    {Page::IDC_LAYER_LABEL, kStatic, 4, 21, 24, 8, Page::IDC_LAYER_LABEL},
    {Page::IDC_LAYER, MakeUniCombo, 30, 19, 90, 12, 0},
    {Page::IDC_INDEX, kComboBox, 126, 19, 36, 12, 0},
    {Page::IDC_FILL, MakeFillButton, 168, 19, 52, 12, Page::IDC_FILL},
};
constexpr qx::appui::DialogTemplate kSelectionTemplate{0, 451, 34, kSelectionItems, "MS Shell Dlg", 8};

std::string Fixed5(double value) { return qx::FormatFixed(value, 5); }

// A whole number text in the C locale's form; false for anything else.
bool ReadNumber(const std::string& text, double& value)
{
    const char* begin = text.data();
    const char* end = begin + text.size();
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    // Both conditions are needed, because from_chars stops quietly at the first character it can't
    // use. For "2,5" it stores 2 and reports no error, but ptr stands on the comma, so the result
    // is false. Callers must not use the value after a false.
    return ec == std::errc() && ptr == end;
}

// An empty or unreadable text gives 0, which callers can't tell from a typed 0; OnGridXCommitted
// therefore treats 0 as "no value".
double NumberOr0(const std::string& text)
{
    double value = 0.0;
    return ReadNumber(text, value) ? value : 0.0;
}

// "%-8.1f" of a value (the measurement fields' reset text), with the given tail.
std::u16string Padded(double value, const char* tail)
{
    // The blanks go in before the tail, so the tail starts at the ninth character or later: 0.0
    // with a tail of three blanks gives "0.0", five blanks of padding and three more. Longer
    // numbers are not cut.
    std::string text = qx::FormatFixed(value, 1);
    if (text.size() < 8)
        text.append(8 - text.size(), ' ');
    return QString::fromStdString(text + tail).toStdU16String();
}

// Every template component a node stands for: itself, or a group's members.
std::vector<CGraphTemplateComponent*> TemplateComponents(Node* node)
{
    // The cast is tried first, so a template component yields exactly itself and the member search
    // is left to other nodes.
    if (auto* templ = dynamic_cast<CGraphTemplateComponent*>(node))
        return {templ};
    return qx::editor::MemberTemplateComponents(node);
}

// The parameter-set index count of the actual job: 1 without a database or job, or for
// an order not prepared yet; -1 when the job names a set that is missing (no items).
int IndexCount(const qx::shell::AppServices* services)
{
    // Without services a null database pointer is passed on, and the case comes back as "not
    // looked", which counts as one index.
    const qx::dbclient::ActualIndexCount read =
        qx::dbclient::ReadActualIndexCount(services != nullptr ? &services->database : nullptr);
    if (!read.looked)
        return 1;
    // A damaged value must not fill the list with millions of entries.
    return read.count ? std::clamp(*read.count, 0, kMaxSelectionIndexes) : -1;
}

}  // namespace

// Wires the controls to their handlers but loads no values; that is left to OnInitDialog. Each
// control is looked up and checked, so a missing one leaves its feature unwired instead of
// crashing.
Page::CGraphSelectionPP(QWidget* parent) : CUnicodeDialog(kSelectionTemplate, parent, true)
{
    qx::editcmds::EnsureEditorBarBitmaps();
    setObjectName(QStringLiteral("CGraphSelectionPP"));
    // Qt::Widget makes the page a plain child widget inside its parent rather than a window of its
    // own.
    setWindowFlags(Qt::Widget);
    setAutoFillBackground(true);
    // The free area of the page serves as a drag handle for the whole bar, see mousePressEvent,
    // and the cursor shows it.
    setCursor(Qt::SizeAllCursor);
    resize(DluX(kSelectionTemplate.cx), DluY(kSelectionTemplate.cy));
    SetEditorLock(false);
    for (int id : {IDC_GRID_X, IDC_GRID_Y}) {
        if (CNumEdit* edit = Edit(id)) {
            const bool x = id == IDC_GRID_X;
            // Qt sends editingFinished on Enter and on loss of focus, but not on setText, so the
            // texts written by SetGridTexts don't start another commit.
            QObject::connect(edit, &QLineEdit::editingFinished, this, [this, x] {
                if (x)
                    OnGridXCommitted();
                else
                    OnGridYCommitted();
            });
        }
    }
    for (int id : {IDC_SPIN_GRID_X, IDC_SPIN_GRID_Y}) {
        if (auto* spin = Item<CSpinButton>(id)) {
            // A spin step changes just the text in the field. The value is committed when the spin
            // reports kThumbPosition on release, so holding the button through many steps ends in
            // one commit.
            spin->onDelta = [this, id](int delta) { return OnGridSpin(id, delta); };
            spin->onReleased = [this, id](int code) {
                if (code == qx::editcmds::kThumbPosition)
                    id == IDC_SPIN_GRID_X ? OnGridXCommitted() : OnGridYCommitted();
            };
        }
    }
    const std::pair<int, void (Page::*)()> pictures[] = {
        {IDC_WAYPOINTS, &Page::OnWaypoints}, {IDC_JUMPS, &Page::OnJumps}, {IDC_GRID, &Page::OnGrid},
        {IDC_MEASURE, &Page::OnMeasure}};
    // The init capture copies the method pointer into the lambda. The pictures array is a local of
    // this constructor, so a reference into it would dangle by the time of the first click.
    for (const auto& [id, handler] : pictures)
        if (auto* picture = Item<CPictureButton>(id))
            picture->onClicked = [this, handler = handler] { (this->*handler)(); };
    if (auto* link = Item<QCheckBox>(IDC_LINK)) {
        // A box with a chain picture beside it, no text: named for screen readers.
        link->setAccessibleName(QStringLiteral("Raster X und Y koppeln"));
        // clicked comes from the user and not from setChecked, which is why the loading pass calls
        // OnLink itself after setting the box.
        QObject::connect(link, &QCheckBox::clicked, this, [this](bool on) { OnLink(on); });
    }
    // activated is sent for a choice by the user but not for setCurrentIndex, so showing the
    // selection's layer or index in these boxes creates no commands.
    if (auto* layer = Item<QComboBox>(IDC_LAYER))
        QObject::connect(layer, &QComboBox::activated, this, [this](int) { OnLayerChanged(); });
    if (auto* index = Item<QComboBox>(IDC_INDEX))
        QObject::connect(index, &QComboBox::activated, this, [this](int item) { OnIndexChanged(item); });
}

Page::~CGraphSelectionPP() = default;

// May be called repeatedly; the set-up runs once, guarded by m_bInitialised.
void Page::InitPage()
{
    if (!m_bInitialised)
        OnInitDialog();
}

bool Page::OnInitDialog()
{
    CUnicodeDialog::OnInitDialog();
    SetEditorLock(false);
    // A second call still goes through the base class and releases the editor lock, but leaves
    // limits, tips and loaded values alone.
    if (m_bInitialised)
        return true;
    m_bInitialised = true;
    for (int id : {IDC_GRID_X, IDC_GRID_Y}) {
        if (CNumEdit* e = Edit(id)) {
            e->SetNoNegative(true);
            e->SetDecimals(5);
            // Eight characters hold two digits, the point and five decimals, as in "12.50000".
            e->setMaxLength(8);
            // An empty field is legal: the saving pass then falls back on the last accepted text.
            e->SetAllowEmpty(true);
        }
    }
    for (int id : {IDC_SPIN_GRID_X, IDC_SPIN_GRID_Y})
        if (auto* spin = Item<CSpinButton>(id))
            spin->SetRange(0, 99);
    if (auto* fill = Item<CBackgroundButton>(IDC_FILL))
        fill->SetBackgroundColor(0xE3E3E3);
    // Only the three picture switches carry tips.
    const std::pair<int, unsigned> tips[] = {{IDC_WAYPOINTS, 16227}, {IDC_JUMPS, 16228}, {IDC_MEASURE, 16229}};
    for (const auto& [id, text] : tips)
        if (QWidget* w = GetDlgItem(id))
            w->setToolTip(QString::fromStdString(qx::appui::LoadText(static_cast<int>(text))));
    ShowMeasureWidgets(false);
    // First loading pass; it fills the lists and shows the current selection, grid and switches.
    UpdateData(false);
    return true;
}

// ---------------------------------------------------------------- lookups

CGraphController* Page::Controller() const { return m_pHost != nullptr ? m_pHost->GetController() : nullptr; }

// The host's own model has priority and the controller's is the fallback. The result is null when
// neither exists, and callers have to check it.
CGraphModel* Page::Model() const
{
    if (m_pHost != nullptr && m_pHost->GetModel() != nullptr)
        return m_pHost->GetModel();
    CGraphController* controller = Controller();
    return controller != nullptr ? &controller->GetModel() : nullptr;
}

CGraphViewport* Page::Viewport() const
{
    if (m_pHost != nullptr && m_pHost->GetViewport() != nullptr)
        return m_pHost->GetViewport();
    CGraphController* controller = Controller();
    return controller != nullptr ? &controller->GetViewport() : nullptr;
}

// Returns a list of its own, empty without a controller, so callers need to test just for empty.
std::vector<Node*> Page::Selection() const
{
    CGraphController* controller = Controller();
    return controller != nullptr ? controller->GetView().GetSelection() : std::vector<Node*>{};
}

// Ratio between the stored grid spacing and the one shown: LoadGrid divides by it and
// CommitGridValue multiplies. With a factor of 10, a stored 25 is shown as 2.5. Without a model it
// is 1, so values pass unchanged.
double Page::UnitFactor() const
{
    CGraphModel* model = Model();
    return model != nullptr ? model->GetUnitSettings().GetUnitFactor() : 1.0;
}

CNumEdit* Page::Edit(int id) const { return Item<CNumEdit>(id); }

// ---------------------------------------------------------------- loading

void Page::FillIndexList()
{
    auto* list = Item<QComboBox>(IDC_INDEX);
    if (list == nullptr)
        return;
    // Row 0 stands for index 1, row 1 for index 2 and so on; LoadSelection and OnIndexChanged rely
    // on that offset. Clearing also loses the current row, so LoadSelection has to run afterwards.
    // A count of 0 or -1 leaves the list empty.
    list->clear();
    const int count = IndexCount(qx::editcmds::ServicesOf(m_pHost));
    for (int i = 1; i <= count; ++i)
        list->addItem(QString::number(i));
}

void Page::FillLayerList()
{
    auto* list = Item<CUniComboBox>(IDC_LAYER);
    CGraphModel* model = Model();
    if (list != nullptr && model != nullptr && model->GetLayerList() != nullptr)
        model->GetLayerList()->FillListControl(list);
}

// Shows what the selected nodes have in common and enables the controls to match. Both lists must
// be filled beforehand, since it picks rows out of them.
void Page::LoadSelection()
{
    const std::vector<Node*> selection = Selection();
    auto* index = Item<QComboBox>(IDC_INDEX);
    auto* layer = Item<CUniComboBox>(IDC_LAYER);
    QWidget* fill = GetDlgItem(IDC_FILL);
    const bool any = !selection.empty();
    for (QWidget* w : {static_cast<QWidget*>(index), static_cast<QWidget*>(layer), fill})
        if (w != nullptr)
            w->setEnabled(any);
    m_bFreeScaling = 1;
    // With nothing selected the controls are already disabled and free scaling is set to 1, so no
    // common values are needed.
    if (!any)
        return;
    // The common index and layer of every template component, groups searched through.
    int commonIndex = 0, commonLayer = -2;
    bool sameIndex = true;
    for (Node* node : selection) {
        for (CGraphTemplateComponent* templ : TemplateComponents(node)) {
            const int i = templ->GetParameterIndex();
            if (commonIndex == 0)
                commonIndex = i;
            else if (commonIndex != i)
                sameIndex = false;
        }
        const int l = CGraphTemplateComponent::GetLayerIdRecursive(node);
        // Layer -1 stands for mixed and sticks once reached. Nodes on layers 3, 3 and 5 take
        // commonLayer from -2 to 3, 3 and then -1; a further node on layer 5 leaves it at -1.
        commonLayer = commonLayer == -2 || commonLayer == l ? l : -1;
    }
    bool freeScaling = true, fillable = false;
    CGraphModel::GetSelectionFillState(selection, freeScaling, fillable);
    // A common index of 3 selects row 2. Mixed indexes, or one beyond the list, select row -1,
    // which shows an empty box instead of a wrong number.
    if (index != nullptr)
        index->setCurrentIndex(sameIndex && commonIndex >= 1 && commonIndex <= index->count() ? commonIndex - 1 : -1);
    CGraphModel* model = Model();
    if (layer != nullptr) {
        // Mixed layers and an unknown layer number both end up as null here, and the box then
        // shows no layer.
        const CLayer* found = commonLayer >= 0 && model != nullptr && model->GetLayerList() != nullptr
                                  ? model->GetLayerList()->GetLayer(commonLayer)
                                  : nullptr;
        if (found != nullptr)
            layer->SelectText(found->m_strName);
        else
            layer->setCurrentIndex(-1);
    }
    m_bFreeScaling = freeScaling ? 1 : 0;
    if (fill != nullptr)
        fill->setEnabled(fillable);
}

// Returns the name unchanged if it fits, otherwise the longest start that leaves room for three
// dots. With a width of 50, dots of 6 and characters of 10 each, "ABCDEF" needs 60; four
// characters and the dots take 46, a fifth would make 56, so the result is "ABCD...". If not even
// one character fits, just the dots remain.
std::u16string Page::FitName(const std::u16string& name, int width, const QFontMetrics& metrics)
{
    const QString whole = QString::fromStdU16String(name);
    if (metrics.horizontalAdvance(whole) <= width)
        return name;
    const int dots = metrics.horizontalAdvance(QStringLiteral("..."));
    int used = 0;
    std::size_t keep = 0;
    // Character by character (a surrogate pair counts as one).
    for (std::size_t i = 0; i < name.size();) {
        // Cutting between the halves of a surrogate pair would leave an invalid character. A high
        // half at the very end has no partner and is taken alone, which keeps substr within the
        // text.
        const std::size_t step = QChar::isHighSurrogate(name[i]) && i + 1 < name.size() ? 2 : 1;
        const int advance = metrics.horizontalAdvance(QString::fromStdU16String(name.substr(i, step)));
        if (used + advance + dots > width)
            break;
        used += advance;
        i += step;
        keep = i;
    }
    return name.substr(0, keep) + u"...";
}

void Page::ShowTemplateName()
{
    const qx::shell::AppServices* services = qx::editcmds::ServicesOf(m_pHost);
    m_strTemplateName = services != nullptr ? services->database.GetActualJobName() : std::string();
    auto* label = Item<QLabel>(IDC_NAME);
    if (label == nullptr)
        return;
    const std::u16string wide = QString::fromStdString(m_strTemplateName).toStdU16String();
    // The usable width is what the frame and both margins leave, less four pixels of slack.
    const int room = label->contentsRect().width() - 2 * label->margin() - 4;
    label->setText(QString::fromStdU16String(FitName(wide, room, label->fontMetrics())));
}

// Keeps the stored texts, the fields and the spin positions in step. The stored texts are the last
// accepted spacing, which OnGridXCommitted compares with to find the old value. Spin positions are
// whole numbers, so 2.5 sets position 3 while the field shows "2.50000".
void Page::SetGridTexts(double x, double y)
{
    m_strGridX = Fixed5(x);
    m_strGridY = Fixed5(y);
    if (CNumEdit* e = Edit(IDC_GRID_X))
        e->setText(QString::fromStdString(m_strGridX));
    if (CNumEdit* e = Edit(IDC_GRID_Y))
        e->setText(QString::fromStdString(m_strGridY));
    if (auto* spin = Item<CSpinButton>(IDC_SPIN_GRID_X))
        spin->SetPos(static_cast<int>(::RoundHalfAway(x)));
    if (auto* spin = Item<CSpinButton>(IDC_SPIN_GRID_Y))
        spin->SetPos(static_cast<int>(::RoundHalfAway(y)));
}

// Shows the model's spacing and brings the viewport in line with it. The model itself is not
// changed, even when the default replaces its values.
void Page::LoadGrid()
{
    CGraphModel* model = Model();
    CGraphViewport* viewport = Viewport();
    double x = 2.0, y = 2.0;
    if (model != nullptr) {
        const CUnitSettings& units = model->GetUnitSettings();
        x = units.m_fGridSpacingX / UnitFactor();
        y = units.m_fGridSpacingY / UnitFactor();
    }
    if (viewport != nullptr && x > kGridMin && x < kGridMax && y > kGridMin && y < kGridMax)
        viewport->InvalidateAll();
    // One value below the minimum resets both axes: a spacing of 0 by 5 is shown as 2 by 2.
    if (x < kGridMin || y < kGridMin)
        x = y = 2.0;
    if (viewport != nullptr) {
        // The model keeps its spacing as float, so a divided value rarely equals the viewport's
        // bit for bit. The tolerance avoids setting and redrawing for mere rounding noise.
        const auto differs = [](double a, double b) { return std::fabs(a - b) > 1e-6; };
        if (differs(viewport->GetGridSpacingMeasure(true), x) || differs(viewport->GetGridSpacingMeasure(false), y)) {
            viewport->SetGridSpacingMeasure(x, y);
            viewport->InvalidateAll();
        }
    }
    SetGridTexts(x, y);
}

// Loading and saving in one method, chosen by IsSaving. Saving stops at the first bad grid field,
// so the stored texts and the display switches are touched after both fields have passed. It
// doesn't send the spacing to viewport or model; CommitGridValue does that.
void Page::DoDataExchange(qx::ui::FieldExchange& dx)
{
    CGraphModel* model = Model();
    CGraphViewport* viewport = Viewport();
    CGraphController* controller = Controller();
    if (!dx.IsSaving()) {
        // The lists come first because LoadSelection looks up its rows in them.
        FillIndexList();
        FillLayerList();
        LoadSelection();
        ShowTemplateName();
        LoadGrid();
        if (model != nullptr) {
            const CUnitSettings& units = model->GetUnitSettings();
            if (auto* link = Item<QCheckBox>(IDC_LINK))
                link->setChecked(units.m_bSecondSwitch != 0);
            // Needed after setChecked, which doesn't trigger the click handler: it sets m_bLinked,
            // the chain picture and the enabled state of the Y controls. The model gets back the
            // value just read.
            OnLink(units.m_bSecondSwitch != 0);
            m_nGridShown = units.m_bGrid != 0 ? 1 : 0;
            if (viewport != nullptr)
                viewport->SetGridVisible(m_nGridShown != 0);
        }
        if (controller != nullptr) {
            m_bShowWaypoints = controller->Display().IsShowingWaypoints() ? 1 : 0;
            m_bShowJumps = controller->Display().IsShowingJumps() ? 1 : 0;
            m_bMeasuring = controller->Tools().GetToolMode() == CGraphController::kToolMeasure ? 1 : 0;
        }
        UpdatePictures();
        return;
    }
    // Saving: the grid spacing within its range, then the switches.
    m_bExchangeFailed = false;
    double x = 0.0, y = 0.0;
    for (int id : {IDC_GRID_X, IDC_GRID_Y}) {
        double& value = id == IDC_GRID_X ? x : y;
        CNumEdit* edit = Edit(id);
        const std::string text = edit != nullptr ? edit->text().toStdString() : std::string();
        if (text.empty()) {
            // An empty field keeps the last accepted spacing of its axis, and SetGridTexts then
            // writes it back into the field.
            value = NumberOr0(id == IDC_GRID_X ? m_strGridX : m_strGridY);
            continue;
        }
        // The small margin lets a value typed exactly at a limit pass despite binary rounding.
        if (!ReadNumber(text, value) || value < kGridMin - 1e-9 || value > kGridMax + 1e-9) {
            const std::string message = qx::appui::FormatText(static_cast<int>(kGridRangeText), kGridMin, kGridMax);
            m_bExchangeFailed = true;
            UniMessageBox(QString::fromStdString(message).toStdU16String(), qx::ui::MB_OK | qx::ui::MB_ICONEXCLAMATION);
            if (edit != nullptr) {
                // Focus returns to the refused field with its text selected, so the next key typed
                // replaces it.
                edit->setFocus(Qt::OtherFocusReason);
                edit->selectAll();
            }
            return;
        }
    }
    SetGridTexts(x, y);
    if (viewport != nullptr) {
        // Has to be read before the next line makes the viewport agree with the flag; afterwards
        // no change could be detected.
        const bool gridChanged = viewport->IsGridVisible() != (m_nGridShown != 0);
        viewport->SetGridVisible(m_nGridShown != 0);
        if (controller != nullptr) {
            if (controller->Display().IsShowingJumps() != (m_bShowJumps != 0))
                controller->Display().SetShowJumps(m_bShowJumps != 0);
            if (controller->Display().IsShowingWaypoints() != (m_bShowWaypoints != 0)) {
                controller->Display().SetShowWaypoints(m_bShowWaypoints != 0);
                // Switching the waypoints redraws the whole viewport, which covers a changed grid
                // as well, so the grid needs its own redraw just in the other branch.
                viewport->InvalidateAll();
            } else if (gridChanged) {
                viewport->InvalidateAll();
            }
        }
    }
    UpdatePictures();
}

// ---------------------------------------------------------------- grid

bool Page::SavePage() { return UpdateData(true) && !m_bExchangeFailed; }

// Sends one axis from its field to the viewport and the model and enables the save button. Returns
// false without changing anything if the field is missing, empty or unreadable. The range is not
// tested here, so SavePage has to run first.
bool Page::CommitGridValue(bool x)
{
    CNumEdit* edit = Edit(x ? IDC_GRID_X : IDC_GRID_Y);
    CGraphModel* model = Model();
    CGraphViewport* viewport = Viewport();
    if (edit == nullptr || edit->text().isEmpty())
        return false;
    float value = 0.0f;
    bool ok = false;
    edit->GetValue(value, ok);
    if (!ok)
        return false;
    if (viewport != nullptr) {
        // The viewport takes both axes at once, so the other one is read back and passed through.
        // A new X of 5 beside a Y of 2 sets 5 by 2; a new Y of 5 beside an X of 2 sets 2 by 5.
        const double other = viewport->GetGridSpacingMeasure(!x);
        viewport->SetGridSpacingMeasure(x ? value : other, x ? other : value);
        viewport->InvalidateAll();
    }
    if (model != nullptr) {
        // The viewport got the value as shown; the model stores it multiplied by the unit factor.
        CUnitSettings& units = model->GetUnits();
        (x ? units.m_fGridSpacingX : units.m_fGridSpacingY) = static_cast<float>(value * UnitFactor());
    }
    EnableSaveButton();
    return true;
}

// Takes over a new X spacing and, when the axes are linked, scales Y by the same ratio. The old
// values must be read before SavePage, which overwrites the stored texts with the new ones.
void Page::OnGridXCommitted()
{
    // The previous spacing; a 0 keeps the older one.
    const double shownX = NumberOr0(m_strGridX), shownY = NumberOr0(m_strGridY);
    const double oldX = shownX != 0.0 ? shownX : m_fLastGridX;
    const double oldY = shownY != 0.0 ? shownY : m_fLastGridY;
    m_fLastGridX = static_cast<float>(oldX);
    m_fLastGridY = static_cast<float>(oldY);
    if (!SavePage()) {
        // After a refused entry both fields go back to the previous spacing.
        SetGridTexts(oldX, oldY);
        return;
    }
    const double newX = NumberOr0(m_strGridX), newY = NumberOr0(m_strGridY);
    // Leaving the field without a change also arrives here, and must not enable the save button.
    if (newX == oldX && newY == oldY)
        return;
    if (m_bLinked != 0 && oldX != 0.0) {
        // With a spacing of 2 by 4, a new X of 3 gives Y = 4 * (3 / 2) = 6, then limited to the
        // allowed range. The test for a nonzero oldX above protects this division.
        const double y = std::clamp(oldY * (newX / oldX), kGridMin, kGridMax);
        if (CNumEdit* e = Edit(IDC_GRID_Y))
            e->setText(QString::fromStdString(Fixed5(y)));
        // Y is committed first, through its own field and a full save. The X commit below then
        // reads the new Y back from the viewport and keeps it.
        OnGridYCommitted();
    }
    CommitGridValue(true);
}

// Has no ratio to apply: while the axes are linked the Y controls are disabled and Y follows X.
void Page::OnGridYCommitted()
{
    if (!SavePage())
        return;
    CommitGridValue(false);
}

// Steps the number in the field and returns 0, or 1 if there is no field or no readable number.
// The stored text is deliberately left alone, so the commit on release still finds the old spacing
// and can work out the ratio for a linked Y.
int Page::OnGridSpin(int spinId, int delta)
{
    CNumEdit* edit = Edit(spinId == IDC_SPIN_GRID_X ? IDC_GRID_X : IDC_GRID_Y);
    if (edit == nullptr)
        return 1;
    double value = 0.0;
    if (!ReadNumber(edit->text().toStdString(), value))
        return 1;
    // Steps are whole when shown and stored units are equal, otherwise tenths: one step up from 2
    // gives 3 or 2.1.
    const double step = UnitFactor() == 1.0 ? 1.0 : 0.1;
    value += delta > 0 ? step : (delta < 0 ? -step : 0.0);
    value = std::clamp(value, kGridMin, kGridMax);
    edit->setText(QString::fromStdString(Fixed5(value)));
    return 0;
}

// Applies the link state to the model, the flag, the Y controls and the picture. It serves loading
// as well as clicks, so it doesn't enable the save button.
void Page::OnLink(bool linked)
{
    if (CGraphModel* model = Model())
        model->GetUnits().m_bSecondSwitch = linked ? 1 : 0;
    m_bLinked = linked ? 1 : 0;
    for (int id : {IDC_GRID_Y, IDC_SPIN_GRID_Y})
        if (QWidget* w = GetDlgItem(id))
            w->setEnabled(!linked);
    SetPicture(IDC_LINK_PICTURE, linked ? kLinked : kUnlinked);
}

// ---------------------------------------------------------------- switches

void Page::SetPicture(int id, int bitmap)
{
    if (auto* picture = Item<CPictureButton>(id))
        picture->SetPicture(bitmap);
}

// Derives each picture from its flag, so it can be called after any change of a flag without
// further arguments.
void Page::UpdatePictures()
{
    SetPicture(IDC_WAYPOINTS, m_bShowWaypoints != 0 ? kWaypointsOn : kWaypointsOff);
    SetPicture(IDC_JUMPS, m_bShowJumps != 0 ? kJumpsOn : kJumpsOff);
    SetPicture(IDC_GRID, m_nGridShown != 0 ? kGridShown : kGridHidden);
    SetPicture(IDC_MEASURE, m_bMeasuring != 0 ? kMeasureOn : kMeasureOff);
    SetPicture(IDC_LINK_PICTURE, m_bLinked != 0 ? kLinked : kUnlinked);
}

void Page::EnableSaveButton()
{
    CGraphController* controller = Controller();
    QWidget* toolbar = controller != nullptr ? controller->GetToolbar() : nullptr;
    // The save button is found in the controller's toolbar by its object name, which is the
    // decimal text of kSaveButton. Without a toolbar or such a button nothing happens.
    if (QWidget* save = toolbar != nullptr ? toolbar->findChild<QWidget*>(QString::number(kSaveButton)) : nullptr)
        save->setEnabled(true);
}

// Flips just the page's flag; the saving pass then notices that it differs from the controller's
// display setting and applies it. OnJumps works the same way.
void Page::OnWaypoints()
{
    m_bShowWaypoints = m_bShowWaypoints != 0 ? 0 : 1;
    UpdatePictures();
    SavePage();
}

void Page::OnJumps()
{
    m_bShowJumps = m_bShowJumps != 0 ? 0 : 1;
    UpdatePictures();
    SavePage();
}

void Page::OnGrid()
{
    m_nGridShown = m_nGridShown != 0 ? 0 : 1;
    // Grid visibility is also a unit setting of the model, unlike waypoints and jumps, so it is
    // written here and the save button is enabled below.
    if (CGraphModel* model = Model())
        model->GetUnits().m_bGrid = m_nGridShown != 0 ? 1 : 0;
    SavePage();
    EnableSaveButton();
}

// The two groups of widgets overlap in the template, so they are switched together in one call and
// in opposite directions.
void Page::ShowMeasureWidgets(bool measuring)
{
    for (int id : {IDC_B_LABEL, IDC_B, IDC_H_LABEL, IDC_H, IDC_W_LABEL, IDC_W, IDC_D_LABEL, IDC_D})
        if (QWidget* w = GetDlgItem(id))
            w->setVisible(measuring);
    for (int id : {IDC_LAYER_LABEL, IDC_LAYER, IDC_INDEX, IDC_FILL})
        if (QWidget* w = GetDlgItem(id))
            w->setVisible(!measuring);
}

// Switches measuring on or off: resets the readings to zero, swaps the widget groups and tells the
// controller which tool to use. The loading pass later takes the flag from the controller's tool
// mode.
void Page::OnMeasure()
{
    m_bMeasuring = m_bMeasuring != 0 ? 0 : 1;
    const bool on = m_bMeasuring != 0;
    UpdatePictures();
    auto set = [this](int id, const std::u16string& text) {
        if (auto* label = Item<QLabel>(id))
            label->setText(QString::fromStdU16String(text));
    };
    set(IDC_X, Padded(0.0, ""));
    set(IDC_Y, Padded(0.0, ""));
    if (on) {
        set(IDC_B, Padded(0.0, "   "));
        set(IDC_H, Padded(0.0, "   "));
        set(IDC_D, Padded(0.0, "   "));
        // Put together by hand because Padded adds its blanks before the tail, which would push
        // the degree sign away from the number. Here the four characters are followed by four
        // blanks.
        std::u16string angle = u"0.0°";
        if (angle.size() < 8)
            angle.append(8 - angle.size(), u' ');
        set(IDC_W, angle);
    }
    ShowMeasureWidgets(on);
    if (CGraphController* controller = Controller())
        controller->OnCommand(on ? kCmdMeasureTool : kCmdSelectTool);
}

// ---------------------------------------------------------------- lists and fill

void Page::OnLayerChanged()
{
    auto* list = Item<CUniComboBox>(IDC_LAYER);
    CGraphController* controller = Controller();
    const std::vector<Node*> selection = Selection();
    if (list == nullptr || controller == nullptr || selection.empty() || list->currentIndex() < 0)
        return;
    // The item's pointer slot carries the layer number itself and not an address, so it is
    // converted back and must not be dereferenced.
    const int layer = static_cast<int>(reinterpret_cast<std::intptr_t>(list->GetItemPtr(list->currentIndex())));
    controller->Commands().CreateSetLayerCommand(selection, layer, true);
}

void Page::OnIndexChanged(int item)
{
    CGraphModel* model = Model();
    CGraphController* controller = Controller();
    const std::vector<Node*> selection = Selection();
    if (item < 0 || model == nullptr || selection.empty())
        return;
    qx::ui::WaitCursor wait;
    // Rows count from 0 and indexes from 1, so choosing row 2 sets index 3.
    auto command = std::make_unique<CGraphPropertyCommand>(
        *model, std::make_shared<CGraphTwoIntProperty>(CGraphTemplateComponent::kParameterProperty, item + 1, 0),
        CGraphTemplateComponent::kParameterProperty);
    // Inside an edited matrix cell the components must stay in the cell.
    if (controller != nullptr && controller->Cells().HasConfinementRect()) {
        const qx::diagram::IntRect& r = controller->Cells().GetConfinementRect();
        command->SetRect(r.left, r.top, r.right, r.bottom);
    }
    command->SetExpandGroups(true);
    command->AddComponents(selection);
    // A refused command comes back from the model and is freed there.
    model->ExecuteCommand(std::move(command));
}

// Lets the user edit fill and index for the whole selection in one dialog. The common values are
// gathered first, the dialog changes them in place, and the differences go to the model as a
// single command, so one undo takes back both.
void Page::OnFill()
{
    CGraphModel* model = Model();
    CGraphController* controller = Controller();
    const std::vector<Node*> selection = Selection();
    if (model == nullptr || selection.empty())
        return;
    // The common values of the selection: the first component's, "same" cleared when
    // another one's differ.
    auto fill = std::make_shared<CGraphFillProperties>(CGraphFillProperties::kPropertyId);
    // Just the two numbers of this object reach the command; a new property with the proper id is
    // made for it below.
    auto index = std::make_shared<CGraphTwoIntProperty>(static_cast<std::uint32_t>(-1), 1, 0);
    bool sameFill = true, firstFill = true, firstIndex = true;
    for (Node* node : selection) {
        CGraphFillProperties nodeFill(CGraphFillProperties::kPropertyId);
        bool nodeSame = true;
        // Nodes without a fill are skipped and don't count as different. nodeSame turns false when
        // the parts of one node, such as a group, disagree among themselves.
        if (qx::editor::GetCommonFillProperties(nodeFill, node, nodeSame)) {
            if (firstFill)
                fill = std::make_shared<CGraphFillProperties>(nodeFill);
            else if (!nodeFill.IsEqual(*fill))
                sameFill = false;
            firstFill = false;
            sameFill = sameFill && nodeSame;
        }
        CGraphTwoIntProperty nodeIndex(static_cast<std::uint32_t>(-1), 1, 0);
        nodeSame = true;
        if (qx::editor::GetCommonIndexProperty(nodeIndex, node, nodeSame)) {
            // Mixed indexes stay as they are unless the user changes the one shown.
            if (firstIndex)
                index = std::make_shared<CGraphTwoIntProperty>(nodeIndex);
            firstIndex = false;
        }
    }
    // The dialog writes straight into fill and index, so copies are taken now to tell afterwards
    // what was changed.
    const auto fillBefore = std::make_shared<CGraphFillProperties>(*fill);
    const int firstBefore = index->GetInt(), secondBefore = index->GetSecond();

    std::unique_ptr<CGraphFillParameterBaseDlg> dialog = MakeFillDialog();
    dialog->m_pHost = m_pHost;
    dialog->m_bExternalTarget = true;
    // Plain pointers into objects owned by this method; the shared pointers must stay alive for as
    // long as the dialog does.
    dialog->m_pTargetFillProperties = fill.get();
    dialog->m_pTargetIndexProperty = index.get();
    dialog->SetTarget(selection.front(), model, controller);
    if (dialog->DoModal() != 1)
        return;
    // The mask says which parts of the fill to apply and has to be fetched before the dialog is
    // destroyed on the next line.
    const std::uint32_t mask = static_cast<std::uint32_t>(dialog->m_nResult);
    dialog.reset();
    // Nothing changed and nothing mixed: no empty undo step.
    const bool fillChanged = !fill->IsEqual(*fillBefore) || !sameFill;
    // Mixed fills are applied on confirmation even if untouched, but mixed indexes are not. With
    // indexes 2 and 5 the dialog starts from 2; if it is still 2 afterwards, both components keep
    // their own.
    const bool indexChanged = index->GetInt() != firstBefore || index->GetSecond() != secondBefore;
    if (!fillChanged && !indexChanged)
        return;
    qx::ui::WaitCursor wait;
    auto command = std::make_unique<CGraphPropertyCommand>(*model);
    // The command gets a clone, so it shares no fill object with this method.
    if (fillChanged)
        command->AddProperty(fill->Clone(), mask);
    if (indexChanged)
        command->AddProperty(std::make_shared<CGraphTwoIntProperty>(CGraphTemplateComponent::kParameterProperty,
                                                                     index->GetInt(), index->GetSecond()),
                             CGraphTemplateComponent::kParameterProperty);
    if (controller != nullptr && controller->Cells().HasConfinementRect()) {
        const qx::diagram::IntRect& r = controller->Cells().GetConfinementRect();
        command->SetRect(r.left, r.top, r.right, r.bottom);
    }
    command->SetExpandGroups(true);
    command->AddComponents(Selection());
    // A refused command comes back from the model and is freed there.
    model->ExecuteCommand(std::move(command));
}

// ---------------------------------------------------------------- messages

void Page::UpdateSelection()
{
    FillLayerList();
    UpdateData(false);
}

// The base class is not called, so Enter doesn't close the page as it would an ordinary dialog.
void Page::OnOK()
{
    // Enter moves the focus on; the field left applies itself.
    focusNextChild();
}

bool Page::OnCommand(int id)
{
    switch (id) {
    case IDC_FILL:
        OnFill();
        return true;
    case IDC_LINK: {
        auto* box = Item<QCheckBox>(IDC_LINK);
        // Reads the state from the box and doesn't toggle it; a missing box counts as not linked.
        OnLink(box != nullptr && box->isChecked());
        return true;
    }
    case kCmdMeasureToggle:
        OnMeasure();
        return true;
    default:
        return CUnicodeDialog::OnCommand(id);
    }
}

// Handles the request to reload after a change of selection; other messages go to the base class.
std::intptr_t Page::OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam)
{
    if (msg == kUpdateSelection) {
        UpdateSelection();
        return 0;
    }
    return CUnicodeDialog::OnMessage(msg, wParam, lParam);
}

// ---------------------------------------------------------------- dragging the property bar

void Page::BeginDrag(QPoint global)
{
    m_bDragging = true;
    // The grab point is kept in page coordinates, so the spot under the mouse stays the same
    // throughout the drag.
    m_ptGrab = mapFromGlobal(global);
}

void Page::DragTo(QPoint global)
{
    if (!m_bDragging)
        return;
    // The host's window is what moves; without one, the top-level window containing this page is
    // used.
    QWidget* window = m_pHost != nullptr && m_pHost->GetWindow() != nullptr ? m_pHost->GetWindow() : this->window();
    QScreen* screen = window->screen() != nullptr ? window->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    // At least 20 pixels stay on the work area.
    const QPoint target = global - m_ptGrab;
    // Grabbed at (10, 5) with the mouse now at (300, 200), the target is (290, 195). A place that
    // is refused leaves the window where it was, and the drag goes on with the next mouse move.
    if (CGraphBitmapButtonToolbarDialog::IsPlaceAllowed(target, size(), screen->availableGeometry()))
        window->move(target);
}

void Page::EndDrag() { m_bDragging = false; }

void Page::mousePressEvent(QMouseEvent* event)
{
    // Just the left button starts a drag. The event is passed on to the base class in either case.
    if (event->button() == Qt::LeftButton)
        BeginDrag(event->globalPosition().toPoint());
    CUnicodeDialog::mousePressEvent(event);
}

void Page::mouseMoveEvent(QMouseEvent* event)
{
    // Global positions are used because the page moves along with its window, which would shift
    // local coordinates under the mouse.
    if (m_bDragging)
        DragTo(event->globalPosition().toPoint());
    CUnicodeDialog::mouseMoveEvent(event);
}

void Page::mouseReleaseEvent(QMouseEvent* event)
{
    EndDrag();
    CUnicodeDialog::mouseReleaseEvent(event);
}
