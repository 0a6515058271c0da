/*
 * Gives the dialogs for a 2-D code's details their common part: loading the settings into the
 * controls, checking content and size, and sending the result. SetTarget comes first, then
 * OnInitDialog copies the settings into members and controls, and hides or disables what the type
 * does not use. Derived dialogs can read the fields back, check a changed set and pass it to
 * Apply, which runs it as a command and closes with 1 on success. Rows and columns live in m_nRows
 * and m_nColumns and pass through their own methods, not through DoDataExchange.
 */
#include "app/componentpages/CGraphIDMatrixSpecBaseDlg.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <charconv>
#include <memory>

#include "app/components/CGraphBarcodeComponent.h"
#include "app/components/CGraphBarcodeProperties.h"
#include "app/editcmds/CGraphPropertyCommand.h"
#include "app/editor/CGraphController.h"
#include "app/editor/CGraphModel.h"
#include "app/editor/EditCommands.h"
#include "app/ui/controls/CBackgroundButton.h"
#include "app/ui/controls/ControlText.h"
#include "app/ui/controls/MessageBoxById.h"
#include "core/graphics/fields/CDynamicFieldRef.h"
#include "platform/diagram/Node.h"
#include "platform/sys/Utf16.h"
#include "uikit/FieldExchange.h"

using Base = CGraphIDMatrixSpecBaseDlg;

namespace {

constexpr int kButtonFace = 0xE3E3E3;

}  // namespace

CGraphIDMatrixSpecBaseDlg::CGraphIDMatrixSpecBaseDlg(const qx::appui::DialogTemplate& dialogTemplate, QWidget* parent)
    : CUnicodeDialog(dialogTemplate, parent, true)
{
    // Child controls without a cursor of their own take this one over. It goes with the mouse
    // handlers below, which feed m_drag.
    setCursor(Qt::SizeAllCursor);
    if (auto* sizes = Item<QComboBox>(IDC_SIZES)) {
        // The list is filled in table order, so a list index is also a table index; OnSizeChosen
        // and SelectSize rely on that.
        for (const auto& [rows, columns] : Ecc200Sizes())
            sizes->addItem(QString::number(rows) + QStringLiteral(" x ") + QString::number(columns));
        QObject::connect(sizes, &QComboBox::activated, this, [this](int) { OnSizeChosen(); });
    }
}

CGraphIDMatrixSpecBaseDlg::~CGraphIDMatrixSpecBaseDlg() = default;

// The sizes are pairs of rows and columns, first the 24 square ones and then the 6 rectangular
// ones. The table is built once and handed out by reference.
const std::vector<std::pair<int, int>>& CGraphIDMatrixSpecBaseDlg::Ecc200Sizes()
{
    static const std::vector<std::pair<int, int>> sizes = {
        {10, 10}, {12, 12}, {14, 14}, {16, 16}, {18, 18},   {20, 20},   {22, 22},   {24, 24},  {26, 26}, {32, 32},
        {36, 36}, {40, 40}, {44, 44}, {48, 48}, {52, 52},   {64, 64},   {72, 72},   {80, 80},  {88, 88}, {96, 96},
        {104, 104}, {120, 120}, {132, 132}, {144, 144}, {8, 18}, {8, 32}, {12, 26}, {12, 36}, {16, 36}, {16, 48},
    };
    return sizes;
}

// Fills the placeholders from left to right, treating %d and %s alike, since the values are
// already text. "%d x %d" with "10" and "12" gives "10 x 12"; with "10" alone the second %d stays
// in the text. Surplus values are dropped.
std::u16string CGraphIDMatrixSpecBaseDlg::FormatText(int textId, const std::vector<std::string>& values)
{
    const std::u16string text = qx::appui::LoadTextW(static_cast<unsigned>(textId));
    std::u16string out;
    std::size_t next = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'%' && i + 1 < text.size() && (text[i + 1] == u'd' || text[i + 1] == u's') &&
            next < values.size()) {
            out += qx::platform::Utf8ToUtf16(values[next++]);
            // Steps over the letter of the placeholder; the loop itself steps over the percent
            // sign.
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The three pointers are kept but not owned, so they must outlive the dialog. The controller may
// be null, as Apply tests it; component and model are required by OnInitDialog.
void CGraphIDMatrixSpecBaseDlg::SetTarget(CGraphBarcodeComponent* component, CGraphModel* model, CGraphController* controller)
{
    m_pComponent = component;
    m_pModel = model;
    m_pController = controller;
}

const CGraphBarcodeProperties* CGraphIDMatrixSpecBaseDlg::Symbology() const
{
    return m_pComponent != nullptr ? m_pComponent->GetSymbology() : nullptr;
}

// A control that a dialog's template lacks is passed over, here as in the other small helpers.
void CGraphIDMatrixSpecBaseDlg::Show(int id, bool show)
{
    if (QWidget* w = GetDlgItem(id))
        w->setVisible(show);
}

void CGraphIDMatrixSpecBaseDlg::Enable(int id, bool enable)
{
    if (QWidget* w = GetDlgItem(id))
        w->setEnabled(enable);
}

bool CGraphIDMatrixSpecBaseDlg::IsChecked(int id) const
{
    const auto* box = Item<QAbstractButton>(id);
    return box != nullptr && box->isChecked();
}

void CGraphIDMatrixSpecBaseDlg::SetChecked(int id, bool on)
{
    if (auto* box = Item<QAbstractButton>(id))
        box->setChecked(on);
}

void CGraphIDMatrixSpecBaseDlg::Message(int textId)
{
    UniMessageBoxId(static_cast<unsigned>(textId), qx::ui::MB_OK | qx::ui::MB_ICONINFORMATION);
}

void CGraphIDMatrixSpecBaseDlg::Message(const std::u16string& text)
{
    UniMessageBox(text, qx::ui::MB_OK | qx::ui::MB_ICONINFORMATION);
}

bool CGraphIDMatrixSpecBaseDlg::OnInitDialog()
{
    CUnicodeDialog::OnInitDialog();
    SetUnicodeTitle(qx::appui::LoadTextW(kCaptionText));
    for (int id : {14487, 15301, 15302, 15303, 2, 14483, 14485, 14486, 15394, 15510, 15393, 15512, 15392, 15511, 14994,
                   15395, 1})
        SetDlgItemTextFromId(this, static_cast<unsigned>(id));
    for (int id : {1, 2})
        if (auto* button = Item<CBackgroundButton>(id))
            button->SetBackgroundColor(kButtonFace);
    const CGraphBarcodeProperties* set = Symbology();
    // Apply uses the model without a test of its own, so the dialog ends as cancelled when there
    // is none.
    if (set == nullptr || m_pModel == nullptr) {
        EndDialog(2);
        return true;
    }
    const int t = m_nType = set->GetIdMatrixType();
    // QR keeps all its controls, microQR loses the version and the group, and the other types lose
    // the remaining QR controls as well.
    if (t != kQr) {
        Show(IDC_VERSION, false);
        Show(IDC_QR_GROUP, false);
    }
    if (t != kQr && t != kMicroQr)
        for (int id : {int(IDC_CASE), int(IDC_LABEL_VERSION), int(IDC_LABEL_MODE), int(IDC_MODE), int(IDC_LABEL_LEVEL),
                       int(IDC_LEVEL)})
            Show(id, false);
    if (t == kEcc200 || t == kEccPlain || t == kDotCode) {
        m_nRows = set->GetRows();
        m_nColumns = set->GetColumns();
    } else {
        // Types without rows and columns here get 0 x 0 and so take the optimal branch below.
        m_nRows = m_nColumns = 0;
    }
    m_nFixedRowsColumns = set->GetDotCodeRowColModeFixed();
    // 0 x 0 stands for an automatic size. ECC-plain has none: it starts with 20 x 20, open fields
    // and the optimal box off. The others start at kMinSize with the fields locked, and ECC200
    // goes on to AutoSizeContent with these values.
    if (m_nRows == 0 && m_nColumns == 0) {
        m_nOptimal = 1;
        if (t == kEccPlain) {
            Enable(IDC_ROWS, true);
            Enable(IDC_COLUMNS, true);
            m_nOptimal = 0;
            m_nRows = m_nColumns = 20;
        } else {
            Enable(IDC_ROWS, false);
            Enable(IDC_COLUMNS, false);
            m_nRows = m_nColumns = kMinSize;
            if (t == kEcc200)
                m_pComponent->AutoSizeContent(m_nRows, m_nColumns);
        }
    }
    m_nRendering = set->GetRepresentation();
    // Any value but 0 becomes 1, the form the check box exchange works with.
    m_nFillInverted = set->GetFillInverted() != 0 ? 1 : 0;
    const bool qr = t == kQr || t == kMicroQr;
    if (qr) {
        Enable(IDC_OPTIMAL, false);
        Enable(IDC_SIZES, false);
    }
    for (int id : {int(IDC_LEVEL), int(IDC_MODE), int(IDC_VERSION), int(IDC_CASE)})
        Enable(id, qr);
    m_nVersion = set->GetQrVersion();
    m_nCaseSensitive = set->GetQrCaseSensitive();
    // The list must be filled before the level is chosen, because the level is tested against the
    // number of entries. A level outside the list leaves the choice empty.
    FillLevelList();
    if (auto* levels = Item<QComboBox>(IDC_LEVEL))
        levels->setCurrentIndex(set->GetQrLevel() >= 0 && set->GetQrLevel() < levels->count() ? set->GetQrLevel() : -1);
    FillModeList();
    SelectMode(set->GetQrMode());
    // This comes last, when the members for the check boxes and the version have their final
    // values.
    UpdateData(false);
    return true;
}

void CGraphIDMatrixSpecBaseDlg::DoDataExchange(qx::ui::FieldExchange& dx)
{
    CUnicodeDialog::DoDataExchange(dx);
    dx.Check(IDC_OPTIMAL, m_nOptimal);
    dx.Check(IDC_INVERTED, m_nFillInverted);
    // isVisibleTo asks whether the field was hidden on purpose, not whether it is on the screen
    // now. It therefore gives the right answer while the dialog itself is not yet shown. For types
    // with the field hidden, m_nVersion and its range of 0 to 40 play no part.
    if (QWidget* version = GetDlgItem(IDC_VERSION); version != nullptr && version->isVisibleTo(this))
        dx.Int(IDC_VERSION, m_nVersion, 0, 40);
    dx.Check(IDC_CASE, m_nCaseSensitive);
}

void CGraphIDMatrixSpecBaseDlg::FillModeList()
{
    auto* modes = Item<QComboBox>(IDC_MODE);
    if (modes == nullptr)
        return;
    // Clearing prevents double entries on a second call but also drops the choice, so SelectMode
    // has to follow.
    modes->clear();
    modes->addItems({QStringLiteral("8-bit"), QStringLiteral("Mixed"), QStringLiteral("Kanji")});
}

// Maps the stored mode to the list: 2 to "8-bit", 3 to "Kanji" and other values to "Mixed".
void CGraphIDMatrixSpecBaseDlg::SelectMode(int mode)
{
    if (auto* modes = Item<QComboBox>(IDC_MODE))
        modes->setCurrentIndex(mode == 2 ? 0 : mode == 3 ? 2 : 1);
}

void CGraphIDMatrixSpecBaseDlg::FillLevelList()
{
    auto* levels = Item<QComboBox>(IDC_LEVEL);
    if (levels == nullptr)
        return;
    levels->clear();
    levels->addItems({QStringLiteral("L"), QStringLiteral("M"), QStringLiteral("Q"), QStringLiteral("H")});
}

// The reverse of SelectMode, except that "Mixed", an empty choice and a missing list all give -2.
// A stored mode other than 2 and 3 therefore comes back as -2.
int CGraphIDMatrixSpecBaseDlg::GetMode()
{
    const auto* modes = Item<QComboBox>(IDC_MODE);
    const int index = modes != nullptr ? modes->currentIndex() : -1;
    return index == 0 ? 2 : index == 2 ? 3 : -2;
}

// Chooses the entry that matches the members, or the first one when none does; the members stay as
// they are. Setting the index in code does not send activated, so OnSizeChosen does not run.
void CGraphIDMatrixSpecBaseDlg::SelectSize()
{
    auto* sizes = Item<QComboBox>(IDC_SIZES);
    if (sizes == nullptr)
        return;
    const auto& table = Ecc200Sizes();
    int entry = 0;
    for (std::size_t i = 0; i < table.size(); ++i)
        if (table[i].first == m_nRows && table[i].second == m_nColumns)
            entry = static_cast<int>(i);
    sizes->setCurrentIndex(entry);
}

void CGraphIDMatrixSpecBaseDlg::ShowRowsColumns()
{
    SetDlgItemText(IDC_ROWS, std::to_string(m_nRows));
    SetDlgItemText(IDC_COLUMNS, std::to_string(m_nColumns));
}

void CGraphIDMatrixSpecBaseDlg::OnSizeChosen()
{
    const auto* sizes = Item<QComboBox>(IDC_SIZES);
    const auto& table = Ecc200Sizes();
    // The index is tested against the table, since it is used directly to look up the size.
    if (sizes == nullptr || sizes->currentIndex() < 0 || sizes->currentIndex() >= static_cast<int>(table.size()))
        return;
    m_nRows = table[static_cast<std::size_t>(sizes->currentIndex())].first;
    m_nColumns = table[static_cast<std::size_t>(sizes->currentIndex())].second;
    ShowRowsColumns();
}

void CGraphIDMatrixSpecBaseDlg::OnOptimalClicked()
{
    // The click is read into m_nOptimal first, because the next line depends on the new state.
    UpdateData(true);
    Enable(IDC_SIZES, m_nOptimal == 0);
}

bool CGraphIDMatrixSpecBaseDlg::OnCommand(int id)
{
    if (id == IDC_OPTIMAL) {
        OnOptimalClicked();
        return true;
    }
    return CUnicodeDialog::OnCommand(id);
}

// Returns true when both fields hold a whole number and nothing else: an empty text, "12 " and
// "12x" fail. A minus sign is accepted, so the range is left to the caller. Both fields are read
// even if the first one fails.
bool CGraphIDMatrixSpecBaseDlg::ReadRowsColumns(int& rows, int& columns) const
{
    auto read = [this](int id, int& value) {
        const std::string text = GetDlgItemText(id);
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        return ec == std::errc() && end == text.data() + text.size();
    };
    rows = columns = 0;
    const bool rowsOk = read(IDC_ROWS, rows);
    const bool columnsOk = read(IDC_COLUMNS, columns);
    return rowsOk && columnsOk;
}

// Writes the code type and the matrix type into the set it is given, so callers should pass a copy
// they mean to change. The elements are cloned, and the clones live as long as the field pointers
// taken from them.
bool CGraphIDMatrixSpecBaseDlg::CheckContent(CGraphBarcodeProperties& set, int type) const
{
    set.SetCodeType(20);
    set.SetIdMatrixType(type);
    std::vector<std::unique_ptr<CDynamicFieldRef>> copies;
    std::vector<PDynamic*> fields;
    for (const auto& element : m_pComponent->GetDynamicElements()) {
        if (element == nullptr)
            continue;
        copies.push_back(element->Clone(false));
        fields.push_back(copies.back()->GetField());
    }
    int messageId = 0;
    if (CGraphBarcodeComponent::CheckElements(set, fields, messageId) == 0)
        return true;
    Message(messageId != 0 ? messageId : kTooMuchContent);
    return false;
}

// The capacity is tested for ECC200 alone; other types pass. After a refusal the list returns to
// the size in the members, not the one refused.
bool CGraphIDMatrixSpecBaseDlg::CheckCapacity(int rows, int columns)
{
    if (m_nType != kEcc200 || m_pComponent->FitsMatrixSize(rows, columns))
        return true;
    Message(kTooMuchContent);
    SelectSize();
    return false;
}

void CGraphIDMatrixSpecBaseDlg::Apply(const CGraphBarcodeProperties& set, std::uint32_t mask, int refusalText)
{
    // The command gets its own clone, so the caller's set may be a local variable. The mask tells
    // which settings the command is about.
    auto command = std::make_unique<CGraphPropertyCommand>(*m_pModel, std::shared_ptr<qx::diagram::Property>(set.Clone()), mask);
    // The marking rectangle is passed on just when the editor reports an elliptic field; otherwise
    // the command goes without one.
    if (m_pController != nullptr && m_pController->Commands().IsEllipticField()) {
        qx::diagram::IntRect r{};
        m_pController->Commands().GetMarkingRect(r);
        command->SetRect(r.left, r.top, r.right, r.bottom);
    }
    command->AddComponents({m_pComponent});
    // A refused change is not reported as done: the dialog stays open with the reason.
    if (m_pModel->ExecuteCommand(std::move(command)) == 0) {
        Message(refusalText);
        return;
    }
    // The result 1 tells the property page to load the changed settings again.
    EndDialog(1);
}

// The drag helper sees each mouse event before the base class does, and the event is passed on in
// either case.
void CGraphIDMatrixSpecBaseDlg::mousePressEvent(QMouseEvent* event)
{
    m_drag.Press(*this, *event);
    CUnicodeDialog::mousePressEvent(event);
}

void CGraphIDMatrixSpecBaseDlg::mouseMoveEvent(QMouseEvent* event)
{
    m_drag.Move(*this, *event);
    CUnicodeDialog::mouseMoveEvent(event);
}

void CGraphIDMatrixSpecBaseDlg::mouseReleaseEvent(QMouseEvent* event)
{
    m_drag.Release();
    CUnicodeDialog::mouseReleaseEvent(event);
}
