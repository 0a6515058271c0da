/*
 * Edits the layers of a layout in a grid, working on a private clone of the layer list that
 * SetLayerList makes before the dialog opens. Grid rows carry the layer id, and LayerOfRow leads
 * from a row back to the layer in the clone; handlers change that layer and then rewrite its cells
 * or rebuild the grid. OnApply hands a further clone to the model as a command. Removing a layer
 * that holds components acts on the editor at once, after which cancelling is barred. While
 * m_bFilling is set, selection and column width notices are ignored.
 */
#include "app/editcmds/layout/CGraphLayersDlg.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

#include "app/editcmds/ILayoutEditor.h"
#include "app/editcmds/layout/CGraphLayerEditDlg.h"
#include "app/editcmds/layout/LayerGrid.h"
#include "app/editcmds/layout/LayoutBitmaps.h"
#include "app/editcmds/layout/LayoutServices.h"
#include "app/editor/CGraphController.h"
#include "app/editor/CGraphEditorCommands.h"
#include "app/editor/CGraphModel.h"
#include "app/editor/CLayerListCtrl.h"
#include "app/editor/CNewLayerDlg.h"
#include "app/editor/EditCommands.h"
#include "app/editorbase/CLayer.h"
#include "app/editorbase/CLayerList.h"
#include "app/screen/DeviceColours.h"
#include "app/ui/UiHooks.h"
#include "app/ui/controls/BitmapResources.h"
#include "app/ui/controls/CColorComboBox.h"
#include "app/ui/controls/ControlText.h"
#include "app/ui/controls/MessageBoxById.h"
#include "app/ui/controls/OwnerDraw.h"
#include "platform/sys/ProfileStore.h"
#include "platform/sys/Utf16.h"
#include "uikit/CommandMenu.h"
#include "uikit/GdiTypes.h"
#include "uikit/MessageBoxes.h"
#include "uikit/ModalHost.h"
#include "uikit/QtText.h"
#include "uikit/ScaleLayout.h"

using namespace qx::editcmds;  // the grid model and the bitmaps
using qx::appui::DialogItem;

namespace {

constexpr unsigned kBadName = 16173;
constexpr unsigned kActiveNotRemoved = 16188;
constexpr unsigned kBadIndex = 16191;
constexpr unsigned kMoreColours = 16187;
constexpr unsigned kCaption = 17145;
constexpr int kDefaultHeight = 381;
constexpr int kDefaultWidth = 1000;

// The search starts at the parent, not at the control, and ends with null when no layers dialog is
// among the ancestors, so callers have to test the result.
CGraphLayersDlg* OwnerDialog(QWidget* control)
{
    for (QWidget* w = control ? control->parentWidget() : nullptr; w != nullptr; w = w->parentWidget())
        if (auto* dialog = dynamic_cast<CGraphLayersDlg*>(w))
            return dialog;
    return nullptr;
}

// The colour box tells the dialog when it drops down and closes up.
class LayerColourBox : public CColorComboBox {
public:
    void showPopup() override
    {
        // The dialog refills the list before the popup opens, so the popup shows the fresh
        // entries.
        if (CGraphLayersDlg* dialog = OwnerDialog(this))
            dialog->OnColourDropDown();
        CColorComboBox::showPopup();
    }
    void hidePopup() override
    {
        // The popup is closed first; then the dialog puts the selected layer's colour back into
        // the box, which also covers a popup closed without a choice.
        CColorComboBox::hidePopup();
        if (CGraphLayersDlg* dialog = OwnerDialog(this))
            dialog->OnColourClosed();
    }
};

QWidget* MakeGrid(QWidget* dialog) { return new CLayerListCtrl(dialog, CGraphLayersDlg::IDC_GRID); }
QWidget* MakeColourBox(QWidget*) { return new LayerColourBox; }
QWidget* MakeSlider(QWidget*)
{
    auto* slider = new QSlider(Qt::Horizontal);
    // The position is used directly as the transparency value: OnSliderMoved hands it to
    // SetLayerTransparency without scaling.
    slider->setRange(0, 100);
    return slider;
}
QWidget* MakeArrow(QWidget* dialog) { return new CBitmapButton(dialog); }

using LD = CGraphLayersDlg;
constexpr DialogItem kLayersItems[] = {
    {LD::IDC_GRID, MakeGrid, 7, 7, 452, 148, 0},
    {LD::IDC_NEW, qx::appui::kPushButton, 7, 161, 56, 14, LD::IDC_NEW},
    {LD::IDC_RENAME, qx::appui::kPushButton, 67, 161, 56, 14, LD::IDC_RENAME},
    {LD::IDC_REMOVE, qx::appui::kPushButton, 127, 161, 56, 14, LD::IDC_REMOVE},
    {LD::IDC_REMOVE_UNUSED, qx::appui::kCheckBox, 7, 181, 176, 10, LD::IDC_REMOVE_UNUSED},
    {LD::IDC_COLOUR_LABEL, qx::appui::kStatic, 196, 163, 56, 9, LD::IDC_COLOUR_LABEL},
    {LD::IDC_COLOUR, MakeColourBox, 254, 161, 80, 14, 0},
    {LD::IDC_TRANSPARENCY_LABEL, qx::appui::kStatic, 196, 181, 56, 9, LD::IDC_TRANSPARENCY_LABEL},
    {LD::IDC_SLIDER, MakeSlider, 252, 179, 110, 14, 0},
    {LD::IDC_TRANSPARENCY, qx::appui::kEdit, 366, 179, 32, 13, 0},
    {LD::IDC_UP, MakeArrow, 421, 161, 18, 14, 0},
    {LD::IDC_DOWN, MakeArrow, 441, 161, 18, 14, 0},
    {LD::IDC_OK, qx::appui::kPushButton, 301, 197, 50, 14, LD::IDC_OK},
    {LD::IDC_CANCEL, qx::appui::kPushButton, 355, 197, 50, 14, LD::IDC_CANCEL},
    {LD::IDC_APPLY, qx::appui::kPushButton, 409, 197, 50, 14, LD::IDC_APPLY},
};
constexpr qx::appui::DialogTemplate kLayersTemplate{kCaption, 466, 216, kLayersItems, "MS Shell Dlg", 8};

// Cuts one 16 pixel wide picture out of the header strip: image 2, for example, is the part from x
// 32 to 47. The grid uses 0 for descending, 1 for ascending and 2 for a column chosen by a cell
// click. A strip that fails to load gives an empty icon.
QIcon HeaderIcon(int image)
{
    const QImage strip = qx::appui::LoadBitmapResource(kHeaderImages);
    if (strip.isNull())
        return {};
    QImage piece = strip.copy(image * 16, 0, 16, strip.height());
    // White is the mask colour.
    piece = piece.convertToFormat(QImage::Format_ARGB32);
    // The piece must already be in a format with alpha here: writing 0 then makes the pixel fully
    // transparent, not black.
    for (int y = 0; y < piece.height(); ++y)
        for (int x = 0; x < piece.width(); ++x)
            if ((piece.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF)
                piece.setPixel(x, y, 0);
    return QIcon(QPixmap::fromImage(piece));
}

}  // namespace

// The signals are connected here, before OnInitDialog fills the controls. Later code that sets
// values itself therefore has to raise m_bFilling or block signals where a handler would take the
// change for the user's.
CGraphLayersDlg::CGraphLayersDlg(QWidget* parent)
    : CUnicodeDialog(kLayersTemplate, parent, true), m_pLayers(std::make_unique<CLayerList>())
{
    EnsureLayoutBitmaps();
    m_pGrid = Item<CLayerListCtrl>(IDC_GRID);
    m_pSlider = Item<QSlider>(IDC_SLIDER);
    m_pColour = Item<CColorComboBox>(IDC_COLOUR);
    m_pTransparency = Item<QLineEdit>(IDC_TRANSPARENCY);
    m_pUp = Item<CBitmapButton>(IDC_UP);
    m_pDown = Item<CBitmapButton>(IDC_DOWN);
    setSizeGripEnabled(true);

    m_pGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Qt's own edit triggers are off, so a cell opens for editing through BeginEdit in
    // OnCellClick, which first decides whether the column is editable.
    m_pGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pGrid->SetShowSelAlways(true);
    m_pGrid->verticalHeader()->hide();
    m_pGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    m_pGrid->SetEndEditHandler([this](const CLayerListCtrl::EndEditInfo& info) {
        OnEndEdit(info.row, info.column, info.text);
    });
    QObject::connect(m_pGrid, &QTableWidget::cellClicked, this, [this](int r, int c) { OnCellClick(r, c); });
    QObject::connect(m_pGrid, &QTableWidget::cellDoubleClicked, this,
                     [this](int r, int c) { OnCellDoubleClick(r, c); });
    QObject::connect(m_pGrid, &QTableWidget::itemSelectionChanged, this, [this] { OnSelectionChanged(); });
    QObject::connect(m_pGrid, &QWidget::customContextMenuRequested, this,
                     [this](const QPoint& p) { OnContextMenu(m_pGrid->viewport()->mapToGlobal(p)); });
    QHeaderView* header = m_pGrid->horizontalHeader();
    header->setSectionsClickable(true);
    QObject::connect(header, &QHeaderView::sectionClicked, this, [this](int c) { OnHeaderClick(c); });
    // Pressing a header commits an open cell edit before a resize or a sort starts.
    QObject::connect(header, &QHeaderView::sectionPressed, this, [this](int) { EndCellEdit(); });
    // Widths that OnInitDialog sets from the profile also arrive here; the flag keeps them from
    // being written straight back.
    QObject::connect(header, &QHeaderView::sectionResized, this, [this](int c, int, int width) {
        if (!m_bFilling)
            OnColumnResized(c, width);
    });
    // valueChanged fires for changes made by code as well, so code that sets the slider blocks its
    // signals. textEdited, used for the text field below, fires for the user's typing but not for
    // setText.
    QObject::connect(m_pSlider, &QSlider::valueChanged, this, [this](int value) { OnSliderMoved(value); });
    QObject::connect(m_pTransparency, &QLineEdit::textEdited, this, [this] { OnTransparencyChanged(); });
    QObject::connect(m_pTransparency, &QLineEdit::editingFinished, this, [this] { OnTransparencyLeft(); });
    QObject::connect(m_pColour, &QComboBox::activated, this, [this](int index) { OnColourChosen(index); });
    if (auto* check = Item<QCheckBox>(IDC_REMOVE_UNUSED))
        QObject::connect(check, &QCheckBox::toggled, this, [this](bool on) { m_bRemoveUnused = on; });
}

// The end-edit handler captures this dialog, while the grid is a child widget that lives until the
// base class destructor runs. Clearing the handler first keeps a late notice from reaching a half
// destroyed dialog.
CGraphLayersDlg::~CGraphLayersDlg()
{
    if (m_pGrid)
        m_pGrid->SetEndEditHandler(nullptr);
    if (m_pLayers)
        m_pLayers->RemoveAll();
}

// The clone keeps the caller's list untouched while the user edits. The grid is not refilled here,
// so the call belongs before OnInitDialog.
void CGraphLayersDlg::SetLayerList(const CLayerList& layers) { m_pLayers = layers.Clone(); }

bool CGraphLayersDlg::OnInitDialog()
{
    // The scaling layout takes the present template size as its reference, so it has to exist
    // before the resize to the stored size; the controls then follow that resize.
    m_pLayout = std::make_unique<qx::ui::ScaleLayout>(this, size(), size());
    m_pLayout->AddAll();
    const qx::platform::ProfileStore& profile = GetAppProfile();
    resize(profile.GetProfileInt(kDialogSection, "Width", kDefaultWidth),
           profile.GetProfileInt(kDialogSection, "Height", kDefaultHeight));
    m_pUp->LoadBitmaps(kArrowUpNormal, kArrowUpPressed, 0, kArrowUpDisabled);
    m_pDown->LoadBitmaps(kArrowDownNormal, kArrowDownPressed, 0, kArrowDownDisabled);
    CUnicodeDialog::OnInitDialog();
    SetUnicodeTitle(qx::appui::LoadTextW(kCaption));

    m_bFilling = true;
    m_pGrid->setShowGrid(true);
    for (int column = 0; column < kLayerColumnCount; ++column) {
        qx::appui::LvColumnW record;
        record.mask = qx::appui::LVCF_TEXT | qx::appui::LVCF_WIDTH;
        record.text = qx::platform::Utf8ToUtf16(LayerColumnHeader(column));
        record.cx = profile.GetProfileInt(kGridSection, GetLayerColumn(column).profileKey, LayerColumnDefaultWidth(column));
        m_pGrid->InsertColumn(column, record);
    }
    m_bFilling = false;
    FillGrid();

    {
        // Without the blocker the change would run into OnSliderMoved, which treats it as an edit
        // of the selected layer.
        const QSignalBlocker block(m_pSlider);
        m_pSlider->setValue(0);
    }
    m_pTransparency->setText(QString::fromUtf8(TransparencyText(0).c_str()));
    FillColourBox();

    // Selecting the first row runs OnSelectionChanged, which replaces the zero transparency set
    // above with the values of that layer. An empty list keeps the zero and no selection.
    if (m_pGrid->rowCount() > 0)
        SelectRow(0);
    UpdateButtons();
    if (QWidget* apply = GetDlgItem(IDC_APPLY))
        apply->setEnabled(false);

    // Each call starts from the row order the former one left, so the sequence matters; the lock
    // column is sorted last. OnCellClick ends with the same column after a lock change.
    if (m_bSorting) {
        SortByColumn(kColActive, false);
        SortByColumn(kColVisible, false);
        SortByColumn(kColLock, true);
    }
    return true;
}

// --- rows --------------------------------------------------------------------------------

int CGraphLayersDlg::ComponentCount(int layerId) const
{
    // Without a controller the components cannot be counted; -1 stands for that, so that it
    // differs from a layer with no components.
    return m_pController != nullptr ? m_pController->CountComponentsOnLayer(layerId) : -1;
}

// Gives null for a row outside the grid, so callers can pass the -1 of GetSelectedRow without a
// test of their own. The layer belongs to m_pLayers, and the pointer must not be used after that
// layer is removed.
CLayer* CGraphLayersDlg::LayerOfRow(int row) const
{
    if (row < 0 || row >= m_pGrid->rowCount())
        return nullptr;
    return m_pLayers->GetLayer(m_pGrid->GetLayerId(row));
}

// A table can have a current row that is not selected, so both are checked. As whole rows are
// selected, the item in column 0 speaks for its row.
int CGraphLayersDlg::GetSelectedRow() const
{
    const int row = m_pGrid->currentRow();
    if (row < 0 || row >= m_pGrid->rowCount())
        return -1;
    return m_pGrid->item(row, 0) != nullptr && m_pGrid->item(row, 0)->isSelected() ? row : -1;
}

// A row outside the grid leaves the selection alone. SelectLayer relies on this: for an unknown id
// RowOfLayer gives -1 and nothing happens.
void CGraphLayersDlg::SelectRow(int row)
{
    if (row < 0 || row >= m_pGrid->rowCount())
        return;
    m_pGrid->setCurrentCell(row, 0);
    m_pGrid->selectRow(row);
}

int CGraphLayersDlg::RowOfLayer(int layerId) const
{
    for (int row = 0; row < m_pGrid->rowCount(); ++row)
        if (m_pGrid->GetLayerId(row) == layerId)
            return row;
    return -1;
}

void CGraphLayersDlg::SelectLayer(int layerId) { SelectRow(RowOfLayer(layerId)); }

// The cells are filled at the row the grid reports back, not at the one asked for. A negative
// result means that no row was inserted.
int CGraphLayersDlg::InsertLayerRow(int row, const CLayer& layer)
{
    qx::appui::LvItemW item;
    item.mask = qx::appui::LVIF_TEXT | qx::appui::LVIF_PARAM;
    item.iItem = row;
    item.text = qx::platform::Utf8ToUtf16(layer.m_strName);
    item.lParam = layer.m_iNumber;
    const int inserted = m_pGrid->InsertRow(item);
    if (inserted >= 0)
        FillRow(inserted, layer);
    return inserted;
}

// Rewrites the cells of an existing row from the layer, without moving the row. The name is not
// among them: InsertLayerRow sets it, so a changed name needs FillGrid.
void CGraphLayersDlg::FillRow(int row, const CLayer& layer)
{
    m_pGrid->SetLayerId(row, layer.m_iNumber);
    const int count = ComponentCount(layer.m_iNumber);
    m_pGrid->SetCellText(row, kColCount, LayerCellText(layer, kColCount, count));
    // This loop needs the check mark columns from kColVisible to kColLock to stay next to each
    // other in the column numbering.
    for (int column = kColVisible; column <= kColLock; ++column)
        m_pGrid->SetCellValue(row, column, LayerCellCheck(layer, column), qx::ui::CLR_INVALID);
    for (int column : {kColMSeq, kColIndex, kColVSeq, kColDelay, kColMark}) {
        m_pGrid->SetCellText(row, column, LayerCellText(layer, column, count));
        m_pGrid->SetCellEditable(row, column, 1);
    }
    m_pGrid->SetCellText(row, kColScript, ScriptMark(layer));
    m_pGrid->SetCellEditable(row, kColScript, 0);
    m_pGrid->SetCellBackColor(row, kColColour, layer.m_uColour);
}

// Rebuilds the rows in the order of the list's ids, which drops a sort order the grid had. Row
// numbers change, so the selection is remembered by layer id.
void CGraphLayersDlg::FillGrid()
{
    const int selectedId = GetSelectedRow() >= 0 ? m_pGrid->GetLayerId(GetSelectedRow()) : -1;
    m_bFilling = true;
    m_pGrid->DeleteAllRows();
    for (int id : m_pLayers->GetIds())
        if (const CLayer* layer = m_pLayers->GetLayer(id))
            InsertLayerRow(m_pGrid->rowCount(), *layer);
    m_bFilling = false;
    // This runs after m_bFilling is cleared, so that OnSelectionChanged brings the slider, the
    // text and the colour box up to date with the layer.
    if (selectedId >= 0)
        SelectLayer(selectedId);
}

void CGraphLayersDlg::SortByColumn(int column, bool ascending)
{
    // The sort keys are collected before the rows are deleted, because LayerOfRow reads the layer
    // ids from the grid. Just the rows are put in order; the layer list keeps its own.
    std::vector<LayerGridRow> rows;
    for (int row = 0; row < m_pGrid->rowCount(); ++row) {
        const CLayer* layer = LayerOfRow(row);
        if (layer == nullptr)
            continue;
        rows.push_back({layer->m_iNumber, layer->m_strName, LayerSortKey(*layer, column, ComponentCount(layer->m_iNumber))});
    }
    SortLayerRows(rows, column, ascending);
    const int selectedId = GetSelectedRow() >= 0 ? m_pGrid->GetLayerId(GetSelectedRow()) : -1;
    m_bFilling = true;
    m_pGrid->DeleteAllRows();
    for (const LayerGridRow& row : rows)
        if (const CLayer* layer = m_pLayers->GetLayer(row.layerId))
            InsertLayerRow(m_pGrid->rowCount(), *layer);
    m_bFilling = false;
    if (selectedId >= 0)
        SelectLayer(selectedId);
}

// --- grid notices -------------------------------------------------------------------------

void CGraphLayersDlg::EndCellEdit()
{
    // An open edit is committed before other work goes on, so that its value reaches the layer
    // through OnEndEdit and the rebuilt grid shows it.
    if (m_pGrid->IsEditing())
        m_pGrid->CommitEdit();
}

void CGraphLayersDlg::ClearColumnImage(int column)
{
    if (column < 0 || column >= m_pGrid->columnCount())
        return;
    if (QTableWidgetItem* item = m_pGrid->horizontalHeaderItem(column))
        item->setIcon(QIcon());
}

void CGraphLayersDlg::ShowColumnImage(int column, int image)
{
    if (column < 0 || column >= m_pGrid->columnCount())
        return;
    if (m_pGrid->horizontalHeaderItem(column) == nullptr)
        m_pGrid->setHorizontalHeaderItem(column, new QTableWidgetItem(qx::ui::ToQString(LayerColumnHeader(column))));
    m_pGrid->horizontalHeaderItem(column)->setIcon(HeaderIcon(image));
}

// A click on the current column turns the direction round; a click on another column takes over
// the last direction. After a descending sort of one column, for example, a first click on the
// next one sorts that descending as well.
void CGraphLayersDlg::OnHeaderClick(int column)
{
    EndCellEdit();
    if (column == m_nCurrentColumn)
        m_bAscending = !m_bAscending;
    else
        ClearColumnImage(m_nCurrentColumn);
    m_nCurrentColumn = column;
    const int selected = GetSelectedRow();
    // The name is copied before the sort, since the selected row number may mean another layer
    // afterwards.
    const std::string name = selected >= 0 && LayerOfRow(selected) ? LayerOfRow(selected)->m_strName : std::string();
    // Colours have no sort order here, so a click on that header moves no rows and shows no arrow.
    if (column != kColColour) {
        SortByColumn(column, m_bAscending);
        ShowColumnImage(column, m_bAscending ? 1 : 0);
    }
    if (selected >= 0)
        SelectRowByName(name);
    UpdateButtons();
}

void CGraphLayersDlg::SelectRowByName(const std::string& name)
{
    for (int row = 0; row < m_pGrid->rowCount(); ++row)
        if (const CLayer* layer = LayerOfRow(row); layer != nullptr && layer->m_strName == name) {
            SelectRow(row);
            return;
        }
}

// The clicked column becomes the current one before UpdateButtons runs, because the arrow buttons
// are enabled for the two sequence columns only. The layer is looked up after the row is selected,
// so the change below goes to the clicked row.
void CGraphLayersDlg::OnCellClick(int row, int column)
{
    if (column == m_nCurrentColumn)
        m_bAscending = !m_bAscending;
    else
        ClearColumnImage(m_nCurrentColumn);
    m_nCurrentColumn = column;
    ShowColumnImage(column, 2);
    if (row >= 0 && row < m_pGrid->rowCount() && GetSelectedRow() != row)
        SelectRow(row);
    EnableApply();
    UpdateButtons();
    const int selected = GetSelectedRow();
    CLayer* layer = LayerOfRow(selected);
    if (layer == nullptr)
        return;
    switch (column) {
    case kColVisible:
        // A refused toggle changed nothing, so the row is neither rewritten nor sorted.
        if (!ToggleLayerVisible(*layer))
            return;
        FillRow(selected, *layer);
        if (m_bSorting)
            SortByColumn(kColVisible, false);
        break;
    case kColPrint:
        ToggleLayerPrint(*layer);
        FillRow(selected, *layer);
        break;
    case kColActive:
        // Activating one layer can change the state shown for others, so the cells of all rows are
        // rewritten. FillRow is used instead of FillGrid to keep the rows in their present order.
        if (MakeLayerActiveFromGrid(*m_pLayers, *layer)) {
            for (int r = 0; r < m_pGrid->rowCount(); ++r)
                if (const CLayer* other = LayerOfRow(r))
                    FillRow(r, *other);
        }
        break;
    case kColLock:
        if (!ToggleLayerLock(*layer))
            return;
        FillRow(selected, *layer);
        if (m_bSorting) {
            SortByColumn(kColVisible, false);
            SortByColumn(kColLock, true);
        }
        break;
    default:
        if (IsEditableLayerColumn(column))
            m_pGrid->BeginEdit(selected, column);
        break;
    }
}

// Opens the scripts of the clicked layer; the other columns do their work on the single click.
void CGraphLayersDlg::OnCellDoubleClick(int row, int column)
{
    if (column != kColScript)
        return;
    if (row >= 0 && row < m_pGrid->rowCount() && GetSelectedRow() != row)
        SelectRow(row);
    OnEditScripts();
}

// Any column other than kColMSeq is taken as the visible sequence, so callers must pass one of the
// two sequence columns.
bool CGraphLayersDlg::ChangeSequence(CLayer& layer, int column, int value)
{
    return column == kColMSeq ? m_pLayers->SetMarkingSequence(&layer, value)
                              : m_pLayers->SetVisibleSequence(&layer, value);
}

// Takes over a finished cell edit. The value goes to the selected layer, which is the row that
// OnCellClick opened for editing.
void CGraphLayersDlg::OnEndEdit(int row, int column, const std::string& text)
{
    (void)row;
    const int selected = GetSelectedRow();
    CLayer* layer = LayerOfRow(selected);
    if (layer == nullptr)
        return;
    const int value = LayerCellNumber(text);
    switch (column) {
    case kColMSeq:
    case kColVSeq:
        // The number is set through the list, not in the layer directly, and the whole grid is
        // then built again so that the rows show what the list made of it.
        ChangeSequence(*layer, column, value);
        FillGrid();
        break;
    case kColIndex: {
        const int levels = ActualIndexLevels();
        // With 4 index levels, a typed 4 is stored, while a typed 5 brings up the message with the
        // 4 in it and puts the layer's old value back into the cell.
        if (value > levels) {
            UniMessageBox(qx::platform::Utf8ToUtf16(qx::appui::FormatText(kBadIndex, levels)),
                          qx::ui::MB_OK | qx::ui::MB_ICONEXCLAMATION);
            m_pGrid->SetCellText(selected, column, LayerCellText(*layer, column, 0));
            return;
        }
        layer->m_iIndexLevel = value;
        m_pGrid->SetCellText(selected, column, text);
        break;
    }
    case kColDelay:
        layer->m_iDelay = value;
        m_pGrid->SetCellText(selected, column, text);
        break;
    case kColMark:
        layer->m_iRepeat = value;
        m_pGrid->SetCellText(selected, column, text);
        break;
    default:
        break;
    }
}

void CGraphLayersDlg::OnSelectionChanged()
{
    // While the grid is being rebuilt the selection passes through states that belong to no user
    // choice; the controls are refreshed after the rebuild.
    if (m_bFilling)
        return;
    if (const CLayer* layer = LayerOfRow(GetSelectedRow())) {
        ShowLayerTransparency(layer);
        m_pColour->SetColor(layer->m_uColour);
    }
    UpdateButtons();
}

void CGraphLayersDlg::ShowLayerTransparency(const CLayer* layer)
{
    const int transparency = layer != nullptr ? LayerTransparency(*layer) : 0;
    // Showing a value must not count as an edit: without the blocker OnSliderMoved would write to
    // the layer and enable the apply button.
    const QSignalBlocker block(m_pSlider);
    m_pSlider->setValue(transparency);
    m_pTransparency->setText(QString::fromUtf8(TransparencyText(transparency).c_str()));
}

// --- buttons ----------------------------------------------------------------------------------

void CGraphLayersDlg::EnableApply()
{
    QWidget* apply = GetDlgItem(IDC_APPLY);
    // The focus moves just at the change from disabled to enabled, so further edits do not pull it
    // away from the control in use.
    if (apply != nullptr && !apply->isEnabled()) {
        apply->setEnabled(true);
        apply->setFocus();
    }
}

void CGraphLayersDlg::UpdateButtons()
{
    const int selected = GetSelectedRow();
    const int rows = m_pGrid->rowCount();
    // Removing needs a second row, so the button cannot empty the list.
    if (QWidget* remove = GetDlgItem(IDC_REMOVE))
        remove->setEnabled(selected >= 0 && rows >= 2);
    for (int id : {IDC_RENAME, IDC_COLOUR, IDC_SLIDER, IDC_TRANSPARENCY})
        if (QWidget* control = GetDlgItem(id))
            control->setEnabled(selected >= 0);
    if (m_nCurrentColumn != kColMSeq && m_nCurrentColumn != kColVSeq) {
        m_pUp->setEnabled(false);
        m_pDown->setEnabled(false);
        return;
    }
    if (selected < 0 || rows < 2)
        return;
    // The first row cannot go up and the last cannot go down: with three rows, row 0 has only the
    // down arrow, row 1 both and row 2 only the up arrow.
    m_pUp->setEnabled(selected > 0);
    m_pDown->setEnabled(selected < rows - 1);
}

bool CGraphLayersDlg::OnCommand(int id)
{
    switch (id) {
    case IDC_NEW:
        OnNewLayer();
        return true;
    case IDC_RENAME:
        OnRename();
        return true;
    case IDC_REMOVE:
        OnRemove(true);
        return true;
    case IDC_APPLY:
        OnApply();
        return true;
    case IDC_UP:
        OnArrow(true);
        return true;
    case IDC_DOWN:
        OnArrow(false);
        return true;
    case IDC_REMOVE_UNUSED:
        if (auto* check = Item<QCheckBox>(IDC_REMOVE_UNUSED))
            m_bRemoveUnused = check->isChecked();
        return true;
    default:
        return CUnicodeDialog::OnCommand(id);
    }
}

bool CGraphLayersDlg::OnControlNotify(int id, int code) { return CUnicodeDialog::OnControlNotify(id, code); }

void CGraphLayersDlg::OnContextMenu(const QPoint& globalPos)
{
    qx::ui::CommandMenu menu;
    menu.Add(qx::appui::LoadText(kCmdNew), kCmdNew);
    menu.Add(qx::appui::LoadText(kCmdSetActive), kCmdSetActive);
    menu.Add(qx::appui::LoadText(kCmdRemove), kCmdRemove);
    // The chosen command is carried out after the menu has closed; a result that matches no case
    // of OnContextCommand does nothing.
    OnContextCommand(menu.Track(globalPos, this));
}

void CGraphLayersDlg::OnContextCommand(int command)
{
    switch (command) {
    case kCmdNew:
        OnNewLayer();
        break;
    case kCmdSetActive:
        if (CLayer* layer = LayerOfRow(GetSelectedRow()); layer != nullptr && m_pLayers->SetActiveLayer(layer))
            FillGrid();
        break;
    case kCmdRemove:
        OnRemove(false);
        break;
    case kCmdScripts:
        OnEditScripts();
        break;
    default:
        break;
    }
}

// Adds a layer at the end of both sequences. With three layers present the new one gets marking
// and visible sequence 4. A cancelled dialog or an invalid name leaves the list unchanged.
void CGraphLayersDlg::OnNewLayer()
{
    EndCellEdit();
    CNewLayerDlg dialog(this);
    dialog.m_strCaption = qx::appui::LoadTextW(CNewLayerDlg::kCaptionAdd);
    dialog.m_strLabel = qx::appui::LoadTextW(CNewLayerDlg::kLabel);
    if (dialog.DoModal() != qx::ui::IDOK)
        return;
    if (!IsValidLayerName(dialog.m_strName)) {
        UniMessageBoxId(kBadName, qx::ui::MB_OK);
        return;
    }
    const int before = m_pLayers->GetCount();
    auto layer = std::make_unique<CLayer>();
    layer->m_strName = dialog.m_strName;
    layer->GetTemplateText();  // makes the uid
    layer->m_iMSeq = before + 1;
    layer->m_iVSeq = before + 1;
    m_pLayers->AddLayer(std::move(layer));
    FillGrid();
    // The old count is the index of the last row, as FillGrid lists the layers in list order and
    // the new one was added to the end.
    SelectRow(before);
    EnableApply();
    UpdateButtons();
}

void CGraphLayersDlg::OnRename()
{
    EndCellEdit();
    CLayer* layer = LayerOfRow(GetSelectedRow());
    if (layer == nullptr)
        return;
    CNewLayerDlg dialog(this);
    dialog.m_strCaption = qx::appui::LoadTextW(CNewLayerDlg::kCaptionRename);
    dialog.m_strLabel = qx::appui::LoadTextW(CNewLayerDlg::kLabel);
    dialog.m_strName = layer->m_strName;
    if (dialog.DoModal() != qx::ui::IDOK)
        return;
    if (!IsValidLayerName(dialog.m_strName)) {
        UniMessageBoxId(kBadName, qx::ui::MB_OK);
        return;
    }
    EnableApply();
    if (dialog.m_strName != layer->m_strName) {
        layer->m_strName = dialog.m_strName;
        // The name cell is written when a row is inserted, so the grid has to be rebuilt to show
        // the new name.
        FillGrid();
    }
}

void CGraphLayersDlg::OnRemove(bool fromButton)
{
    if (fromButton) {
        EndCellEdit();
        EnableApply();
    }
    if (CLayer* layer = LayerOfRow(GetSelectedRow())) {
        // The active layer stays: the user gets a message and has to make another layer active
        // before removing this one.
        if (layer->m_bActive) {
            UniMessageBoxId(kActiveNotRemoved, qx::ui::MB_OK | qx::ui::MB_ICONEXCLAMATION);
        } else {
            // Results 1 and 2 both mean that the grid must be rebuilt; 2 also means that
            // components were taken out of the editor. The layer pointer is not used after this
            // call.
            const int result = m_pLayers->RemoveLayer(layer->m_iNumber, m_pController, false);
            if (result == 1 || result == 2)
                FillGrid();
            if (result == 2) {
                // The components went from the editor at once: cancelling cannot bring them back.
                if (QWidget* cancel = GetDlgItem(IDC_CANCEL))
                    cancel->setEnabled(false);
                // From here on OnCancel and closeEvent refuse to close, which leaves OK as the way
                // out.
                m_bCloseAllowed = false;
            }
            // The selected layer is the one that went, so FillGrid finds no row to select again
            // and the first one takes its place.
            if ((result == 1 || result == 2) && GetSelectedRow() < 0 && m_pGrid->rowCount() > 0)
                SelectRow(0);
        }
    }
    if (fromButton)
        UpdateButtons();
}

// Turns the edited copy into a command on the model. An open cell edit is committed first, so that
// its value is part of what is applied.
void CGraphLayersDlg::OnApply()
{
    EndCellEdit();
    UpdateData(true);
    // Without a controller nobody can tell which layers are unused, so none is removed. The active
    // layer is kept even when it is empty.
    if (m_bRemoveUnused && m_pController != nullptr) {
        bool removed = false;
        for (int id : m_pLayers->GetIds()) {
            const CLayer* layer = m_pLayers->GetLayer(id);
            if (layer != nullptr && !layer->m_bActive && m_pController->CountComponentsOnLayer(id) == 0)
                removed = m_pLayers->RemoveLayer(id, m_pController, true) != 0 || removed;
        }
        if (removed) {
            FillGrid();
            if (GetSelectedRow() < 0 && m_pGrid->rowCount() > 0)
                SelectRow(0);
        }
    }
    CGraphModel* model = LayoutModel();
    // With no model there is nothing to apply to, so the apply button and m_bApplied are left as
    // they were.
    if (model == nullptr)
        return;
    if (m_pController != nullptr && &m_pController->GetModel() == model) {
        // The command gets its own clone, so the user can go on editing in the dialog after
        // applying. The controller's command is used only if the controller works on this same
        // model.
        m_pController->Commands().CreateLayerCommand(m_pLayers->Clone());
    } else {
        auto command = std::make_unique<CGraphLayerCommand>(*model);
        // The list before the change is cloned while the model still holds it, that is, before the
        // command runs. A model without a list gets a command without a before list.
        if (model->GetLayerList() != nullptr)
            command->SetBeforeList(model->GetLayerList()->Clone());
        command->SetAfterList(m_pLayers->Clone());
        model->ExecuteCommand(std::move(command));
    }
    if (m_pEditor != nullptr)
        m_pEditor->EnableSaveButton();
    if (QWidget* apply = GetDlgItem(IDC_APPLY))
        apply->setEnabled(false);
    m_bApplied = true;
}

// Moves the selected layer by exchanging its sequence number with that of the neighbouring row.
// With the numbers 1, 2, 3 and the last row selected, "up" gives that layer 2 and the one above it
// 3.
void CGraphLayersDlg::OnArrow(bool up)
{
    if (m_nCurrentColumn != kColMSeq && m_nCurrentColumn != kColVSeq)
        return;
    // This must come before the rows are read: committing a sequence number rebuilds the grid, and
    // the selected row may have moved.
    EndCellEdit();
    const int row = GetSelectedRow();
    const int neighbour = up ? row - 1 : row + 1;
    CLayer* moved = LayerOfRow(row);
    CLayer* other = LayerOfRow(neighbour);
    // At either end of the grid the neighbour does not exist, and nothing is changed.
    if (moved == nullptr || other == nullptr)
        return;
    if (m_nCurrentColumn == kColMSeq)
        std::swap(moved->m_iMSeq, other->m_iMSeq);
    else
        std::swap(moved->m_iVSeq, other->m_iVSeq);
    m_bFilling = true;
    // Inserting at the neighbour's old index is right both ways, because the row was taken out
    // first: moving row 0 down removes it and inserts it at 1, behind the former row 1.
    m_pGrid->removeRow(row);
    InsertLayerRow(neighbour, *moved);
    m_bFilling = false;
    SortByColumn(m_nCurrentColumn, true);
    // The sort has built the rows again, so the layer is found by its id. The cell is coloured
    // after that, since a rebuild would lose the colour.
    const int at = RowOfLayer(moved->m_iNumber);
    SelectRow(at);
    m_pGrid->SetCellBackColor(at, m_nCurrentColumn, qx::appui::ToColorRef(m_pGrid->palette().color(QPalette::Button)));
    EnableApply();
    UpdateButtons();
}

// --- transparency and colour ------------------------------------------------------------------

void CGraphLayersDlg::RedrawColourCell(int row)
{
    if (row >= 0)
        m_pGrid->InvalidateCell(row, kColColour);
}

void CGraphLayersDlg::OnSliderMoved(int position)
{
    EndCellEdit();
    m_pTransparency->setText(QString::fromUtf8(TransparencyText(position).c_str()));
    const int row = GetSelectedRow();
    // Each slider step goes straight into the layer of the copy. With no row selected just the
    // text follows the slider.
    if (CLayer* layer = LayerOfRow(row)) {
        SetLayerTransparency(*layer, position);
        RedrawColourCell(row);
        EnableApply();
    }
}

// Checks the text at each change the user types. An accepted value is only remembered, and the
// layer gets it when the field is left; a rejected text is replaced by the last accepted value.
void CGraphLayersDlg::OnTransparencyChanged()
{
    const std::string text = m_pTransparency->text().toStdString();
    if (const auto value = ParseTypedTransparency(text)) {
        m_nLastTransparency = *value;
        return;
    }
    m_pTransparency->setText(QString::fromUtf8(TransparencyText(m_nLastTransparency).c_str()));
}

void CGraphLayersDlg::OnTransparencyLeft()
{
    const int row = GetSelectedRow();
    CLayer* layer = LayerOfRow(row);
    if (layer == nullptr)
        return;
    // The field is also left without a usable value; the layer then keeps its transparency.
    if (const auto value = ParseLeftTransparency(m_pTransparency->text().toStdString())) {
        SetLayerTransparency(*layer, *value);
        EnableApply();
    }
    // The slider and the text are set from the layer in both cases, so a rejected text does not
    // stay in the field.
    ShowLayerTransparency(layer);
    RedrawColourCell(row);
}

void CGraphLayersDlg::FillColourBox()
{
    // The position of the entries matters: OnColourChosen takes the last one as the entry that
    // opens the colour dialog, so a further colour has to go before it.
    const QSignalBlocker block(m_pColour);
    m_pColour->clear();
    for (std::uint32_t colour : LayerColourChoices())
        m_pColour->AddColor(colour);
    m_pColour->SetText(qx::appui::LoadText(kMoreColours));
}

void CGraphLayersDlg::OnColourDropDown() { FillColourBox(); }

void CGraphLayersDlg::OnColourClosed()
{
    if (const CLayer* layer = LayerOfRow(GetSelectedRow()))
        m_pColour->SetColor(layer->m_uColour);
}

void CGraphLayersDlg::OnColourChosen(int index)
{
    const int row = GetSelectedRow();
    CLayer* layer = LayerOfRow(row);
    if (layer == nullptr || index < 0 || index >= m_pColour->count())
        return;
    // The last entry stands for a free choice. If the colour dialog is cancelled, the box goes
    // back to the layer's colour and the layer stays unchanged.
    if (index == m_pColour->count() - 1) {
        std::uint32_t chosen = 0;
        if (!ChooseColour(this, layer->m_uColour, chosen)) {
            m_pColour->SetColor(layer->m_uColour);
            return;
        }
        layer->m_uColour = LayerColourFromDialog(chosen);
        m_pColour->SetColor(layer->m_uColour);
    } else {
        layer->m_uColour = m_pColour->GetItemColor(index);
        m_pColour->SetColor(layer->m_uColour);
    }
    // Setting the one cell is enough; no other column shows the colour, so the grid keeps its rows
    // and selection.
    m_pGrid->SetCellBackColor(row, kColColour, layer->m_uColour);
    EnableApply();
}

bool CGraphLayersDlg::ChooseColour(QWidget* parent, std::uint32_t initial, std::uint32_t& chosen)
{
    QColorDialog dialog(parent);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    // The colour value holds red in the lowest byte, then green, then blue: 0x0000FF is pure red
    // and becomes QColor(255, 0, 0).
    dialog.setCurrentColor(QColor(initial & 0xFF, (initial >> 8) & 0xFF, (initial >> 16) & 0xFF));
    const qx::ui::ModalRequest request{qx::ui::ModalKind::Dialog, "Farbe", "QColorDialog"};
    const int result = qx::ui::ModalHost::RunDialog(dialog, request, [&dialog](int id) {
        if (id == qx::ui::IDOK)
            dialog.accept();
        else
            dialog.reject();
    });
    // An OK from either the host or the Qt dialog is enough. When both say no, the function
    // returns false and leaves the output untouched.
    if (result != qx::ui::IDOK && dialog.result() != QDialog::Accepted)
        return false;
    const QColor colour = dialog.currentColor();
    chosen = qx::ui::RGB(colour.red(), colour.green(), colour.blue());
    return true;
}

// --- scripts, sizes, closing --------------------------------------------------------------------

void CGraphLayersDlg::OnEditScripts()
{
    CLayer* layer = LayerOfRow(GetSelectedRow());
    if (layer == nullptr)
        return;
    // The scripts are edited on the dialog's own copies, so the layer changes only after OK. The
    // grid is then rebuilt to bring the mark in the script column up to date.
    CGraphLayerEditDlg dialog(this);
    dialog.SetLayer(*layer);
    if (dialog.DoModal() == qx::ui::IDOK) {
        dialog.GetScripts(*layer);
        FillGrid();
    }
}

void CGraphLayersDlg::OnColumnResized(int column, int width)
{
    if (column < 0 || column >= kLayerColumnCount)
        return;
    // The key is the one OnInitDialog reads, so the width comes back the next time the dialog
    // opens.
    GetAppProfile().WriteProfileInt(kGridSection, GetLayerColumn(column).profileKey, width);
}

void CGraphLayersDlg::StoreWindowSize()
{
    // These are the section and keys that OnInitDialog reads for its first resize.
    qx::platform::ProfileStore& profile = GetAppProfile();
    profile.WriteProfileInt(kDialogSection, "Height", height());
    profile.WriteProfileInt(kDialogSection, "Width", width());
}

// Applies whether or not the apply button is enabled, and before the dialog ends, while the grid
// and its open edit still exist.
void CGraphLayersDlg::OnOK()
{
    OnApply();
    StoreWindowSize();
    EndDialog(qx::ui::IDOK);
}

// Cancelling gives up the edits since the last apply, as they exist only in the dialog's copy;
// what was applied stays in the model. The window size is kept either way.
void CGraphLayersDlg::OnCancel()
{
    // Escape and the close box come here as well; they end the dialog only while closing
    // is allowed ("Abbrechen" is disabled otherwise).
    StoreWindowSize();
    if (!m_bCloseAllowed)
        return;
    EndDialog(qx::ui::IDCANCEL);
}

void CGraphLayersDlg::closeEvent(QCloseEvent* event)
{
    StoreWindowSize();
    if (!m_bCloseAllowed) {
        // The event must be refused explicitly, or Qt would go on to close the window.
        event->ignore();
        return;
    }
    CUnicodeDialog::closeEvent(event);
}
