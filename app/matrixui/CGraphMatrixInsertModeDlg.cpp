#include "app/matrixui/CGraphMatrixInsertModeDlg.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <array>

#include "app/matrixui/MatrixBitmaps.h"
#include "app/matrixui/internal/MatrixPicture.h"
#include "app/ui/controls/CBackgroundButton.h"
#include "app/ui/controls/ControlText.h"
#include "uikit/MessageBoxes.h"

using qx::appui::DialogItem;
using qx::appui::kCheckBox;
using qx::appui::kGroupBox;
using qx::appui::kRadioButton;
using qx::appui::kStatic;
using qx::appui::MakeControl;
using qx::matrixui::CMatrixPicture;
using InsertDlg = CGraphMatrixInsertModeDlg;

namespace {

constexpr qx::ui::COLORREF kInsertButtonColour = qx::ui::RGB(227, 227, 227);
// The frame of the start-cell picture and its grid lines.
constexpr int kInsertCornerFrame = 15359;
constexpr std::array<int, 3> kInsertCornerLines{15360, 15361, 15363};
constexpr std::array<int, 4> kInsertCorners{InsertDlg::IDC_CORNER_1, InsertDlg::IDC_CORNER_2, InsertDlg::IDC_CORNER_3, InsertDlg::IDC_CORNER_4};

QWidget* MakeFrame(QWidget*)
{
    auto* frame = new QLabel;
    frame->setFrameShape(QFrame::Box);
    return frame;
}

constexpr DialogItem kInsertItems[] = {
    {InsertDlg::IDC_NAME, kStatic, 7, 6, 376, 10, 0},
    {15377, kGroupBox, 7, 19, 220, 80, 15377},
    {InsertDlg::IDC_IDENTICAL, kRadioButton, 14, 31, 176, 10, InsertDlg::IDC_IDENTICAL},
    {InsertDlg::IDC_RENAME, kCheckBox, 14, 45, 180, 10, InsertDlg::IDC_RENAME},
    {15326, kStatic, 26, 57, 160, 9, 15326},
    {InsertDlg::IDC_NAME_INDEX, kRadioButton, 26, 68, 165, 10, InsertDlg::IDC_NAME_INDEX},
    {InsertDlg::IDC_NAME_ROW_COLUMN, kRadioButton, 26, 81, 168, 10, InsertDlg::IDC_NAME_ROW_COLUMN},

    {InsertDlg::IDC_SERIAL_GROUP, kGroupBox, 7, 103, 220, 94, InsertDlg::IDC_SERIAL_GROUP},
    {InsertDlg::IDC_START, kCheckBox, 14, 115, 176, 10, InsertDlg::IDC_START},
    {InsertDlg::IDC_START_ROWS, kRadioButton, 18, 128, 64, 10, InsertDlg::IDC_START_ROWS},
    {InsertDlg::IDC_START_COLUMNS, kRadioButton, 84, 128, 68, 10, InsertDlg::IDC_START_COLUMNS},
    {InsertDlg::IDC_START_CELLS, kRadioButton, 154, 128, 66, 10, InsertDlg::IDC_START_CELLS},
    {InsertDlg::IDC_STEP, kCheckBox, 14, 143, 176, 10, InsertDlg::IDC_STEP},
    {InsertDlg::IDC_STEP_ROWS, kRadioButton, 18, 156, 64, 10, InsertDlg::IDC_STEP_ROWS},
    {InsertDlg::IDC_STEP_COLUMNS, kRadioButton, 84, 156, 68, 10, InsertDlg::IDC_STEP_COLUMNS},
    {InsertDlg::IDC_STEP_CELLS, kRadioButton, 154, 156, 66, 10, InsertDlg::IDC_STEP_CELLS},
    {InsertDlg::IDC_KEEP_FIRST, kCheckBox, 14, 176, 180, 10, InsertDlg::IDC_KEEP_FIRST},

    {InsertDlg::IDC_ORDER_GROUP, kGroupBox, 233, 19, 150, 80, InsertDlg::IDC_ORDER_GROUP},
    {InsertDlg::IDC_ORDER_ROWS, kRadioButton, 240, 31, 74, 10, InsertDlg::IDC_ORDER_ROWS},
    {InsertDlg::IDC_ORDER_COLUMNS, kRadioButton, 240, 44, 74, 10, InsertDlg::IDC_ORDER_COLUMNS},
    {InsertDlg::IDC_LINE_JUMP, kRadioButton, 312, 31, 66, 10, InsertDlg::IDC_LINE_JUMP},
    {InsertDlg::IDC_LINE_MEANDER, kRadioButton, 312, 44, 66, 10, InsertDlg::IDC_LINE_MEANDER},
    {InsertDlg::IDC_ORDER_PICTURE, MakeControl<CMatrixPicture>, 298, 60, 30, 32, 0},

    {InsertDlg::IDC_CORNER_GROUP, kGroupBox, 233, 103, 150, 94, InsertDlg::IDC_CORNER_GROUP},
    {InsertDlg::IDC_CORNER_TEXT, kStatic, 240, 115, 138, 9, InsertDlg::IDC_CORNER_TEXT},
    {kInsertCornerFrame, MakeFrame, 285, 137, 56, 44, 0},
    {kInsertCornerLines[0], MakeFrame, 285, 159, 56, 1, 0},
    {kInsertCornerLines[1], MakeFrame, 303, 137, 1, 44, 0},
    {kInsertCornerLines[2], MakeFrame, 322, 137, 1, 44, 0},
    {InsertDlg::IDC_CORNER_1, MakeControl<CMatrixPicture>, 275, 128, 9, 8, 0},
    {InsertDlg::IDC_CORNER_2, MakeControl<CMatrixPicture>, 342, 128, 9, 8, 0},
    {InsertDlg::IDC_CORNER_3, MakeControl<CMatrixPicture>, 342, 182, 9, 8, 0},
    {InsertDlg::IDC_CORNER_4, MakeControl<CMatrixPicture>, 275, 182, 9, 8, 0},

    {InsertDlg::IDC_APPLY_ALL, kCheckBox, 7, 202, 376, 10, InsertDlg::IDC_APPLY_ALL},
    {1, MakeControl<CBackgroundButton>, 271, 217, 55, 14, 1},
    {2, MakeControl<CBackgroundButton>, 328, 217, 55, 14, 2},
};
constexpr qx::appui::DialogTemplate kInsertTemplate{InsertDlg::kTemplateId, 390, 238, kInsertItems, "MS Shell Dlg", 8};

// The radio buttons that stand together; each button is a group of its own.
constexpr std::array<std::array<int, 3>, 5> kInsertRadioGroups{{
    {InsertDlg::IDC_NAME_INDEX, InsertDlg::IDC_NAME_ROW_COLUMN, 0},
    {InsertDlg::IDC_START_ROWS, InsertDlg::IDC_START_COLUMNS, InsertDlg::IDC_START_CELLS},
    {InsertDlg::IDC_STEP_ROWS, InsertDlg::IDC_STEP_COLUMNS, InsertDlg::IDC_STEP_CELLS},
    {InsertDlg::IDC_ORDER_ROWS, InsertDlg::IDC_ORDER_COLUMNS, 0},
    {InsertDlg::IDC_LINE_JUMP, InsertDlg::IDC_LINE_MEANDER, 0},
}};

int KindText(char kind)
{
    switch (kind) {
    case 'D':
        return 16148;
    case 'T':
        return 16149;
    case 'S':
        return 16151;
    default:
        return 16150;
    }
}

}  // namespace

InsertDlg::CGraphMatrixInsertModeDlg(QWidget* parent) : CUnicodeDialog(kInsertTemplate, parent, true)
{
    qx::matrixui::RegisterMatrixBitmaps();
    setObjectName(QString::number(kTemplateId));
    for (int id : {int(IDC_IDENTICAL), int(IDC_NAME_INDEX), int(IDC_NAME_ROW_COLUMN), int(IDC_START_ROWS),
                   int(IDC_START_COLUMNS), int(IDC_START_CELLS), int(IDC_STEP_ROWS), int(IDC_STEP_COLUMNS),
                   int(IDC_STEP_CELLS), int(IDC_ORDER_ROWS), int(IDC_ORDER_COLUMNS), int(IDC_LINE_JUMP),
                   int(IDC_LINE_MEANDER)})
        if (auto* radio = Item<QRadioButton>(id)) {
            radio->setAutoExclusive(false);
            connect(radio, &QRadioButton::clicked, this, [this, id] { id == IDC_IDENTICAL ? OnIdentical() : OnRadio(id); });
        }
    const auto box = [this](int id, void (InsertDlg::*handler)()) {
        if (auto* check = Item<QCheckBox>(id))
            connect(check, &QCheckBox::clicked, this, [this, handler] { (this->*handler)(); });
    };
    box(IDC_RENAME, &InsertDlg::OnRename);
    box(IDC_START, &InsertDlg::OnStartValue);
    box(IDC_STEP, &InsertDlg::OnStepValue);
    for (int i = 0; i < 4; ++i)
        if (auto* corner = Item<CMatrixPicture>(kInsertCorners[std::size_t(i)]))
            corner->onClick = [this, i] { OnCorner(i + 1); };
    for (int id : {int(IDC_SERIAL_GROUP), int(IDC_ORDER_GROUP), int(IDC_CORNER_GROUP), 15377})
        if (QWidget* group = GetDlgItem(id))
            group->lower();
}

void InsertDlg::SetKind(char kind)
{
    m_cKind = kind;
    if (m_bInitialised) {
        Reset();
        ShowName();
    }
}

void InsertDlg::SetName(const std::string& name)
{
    m_strName = name;
    if (m_bInitialised)
        ShowName();
}

void InsertDlg::ShowName()
{
    const std::u16string text = qx::appui::LoadTextW(unsigned(KindText(m_cKind))) + u" - '" +
                                QString::fromStdString(m_strName).toStdU16String() + u"'";
    if (QWidget* name = GetDlgItem(IDC_NAME))
        qx::appui::SetWindowTextW(*name, text);
}

bool InsertDlg::IsChecked(int id) const
{
    auto* button = Item<QAbstractButton>(id);
    return button != nullptr && button->isChecked();
}

void InsertDlg::SetCheck(int id, bool on)
{
    if (auto* button = Item<QAbstractButton>(id))
        button->setChecked(on);
}

void InsertDlg::Enable(std::initializer_list<int> ids, bool on)
{
    for (int id : ids)
        if (QWidget* control = GetDlgItem(id))
            control->setEnabled(on);
}

void InsertDlg::EnableGroups(bool on)
{
    Enable({IDC_CORNER_GROUP, IDC_CORNER_TEXT, kInsertCornerFrame, kInsertCornerLines[0], kInsertCornerLines[1], kInsertCornerLines[2],
            IDC_CORNER_1, IDC_CORNER_2, IDC_CORNER_3, IDC_CORNER_4},
           on);
    Enable({IDC_ORDER_GROUP, IDC_ORDER_ROWS, IDC_ORDER_COLUMNS, IDC_LINE_JUMP, IDC_LINE_MEANDER, IDC_ORDER_PICTURE}, on);
    ShowOrderPicture();
}

void InsertDlg::ShowOrderPicture()
{
    auto* picture = Item<CMatrixPicture>(IDC_ORDER_PICTURE);
    if (picture == nullptr)
        return;
    picture->SetBitmap(qx::matrixui::MatrixOrderBitmap(IsChecked(IDC_ORDER_COLUMNS), IsChecked(IDC_LINE_MEANDER),
                                                       m_nCorner, !picture->isEnabled()));
}

bool InsertDlg::OnInitDialog()
{
    CUnicodeDialog::OnInitDialog();
    for (int id : {1, 2})
        if (auto* button = Item<CBackgroundButton>(id)) {
            button->SetBackgroundColor(kInsertButtonColour);
            button->setCursor(Qt::ArrowCursor);
        }
    OnCorner(1);
    SetCheck(IDC_ORDER_ROWS, true);
    SetCheck(IDC_ORDER_COLUMNS, false);
    SetCheck(IDC_LINE_JUMP, true);
    SetCheck(IDC_LINE_MEANDER, false);
    // The step of a serial number is not changed per cell here.
    Enable({IDC_STEP, IDC_STEP_ROWS, IDC_STEP_COLUMNS, IDC_STEP_CELLS}, false);
    ShowName();
    Reset();
    EnableGroups(false);
    m_bInitialised = true;
    return true;
}

void InsertDlg::Reset()
{
    SetCheck(IDC_IDENTICAL, true);
    SetCheck(IDC_RENAME, false);
    Enable({IDC_RENAME}, true);
    m_bUserRename = false;
    Enable({IDC_NAME_INDEX, IDC_NAME_ROW_COLUMN}, false);
    SetCheck(IDC_NAME_INDEX, true);
    SetCheck(IDC_NAME_ROW_COLUMN, false);
    const bool serial = m_cKind == 'S';
    Enable({IDC_START, IDC_SERIAL_GROUP}, serial);
    SetCheck(IDC_START, false);
    Enable({IDC_START_ROWS, IDC_START_COLUMNS, IDC_START_CELLS}, false);
    SetCheck(IDC_START_CELLS, true);
    SetCheck(IDC_START_ROWS, false);
    SetCheck(IDC_START_COLUMNS, false);
    SetCheck(IDC_KEEP_FIRST, true);
    Enable({IDC_KEEP_FIRST}, false);
    m_bApplyAll = false;
    SetCheck(IDC_APPLY_ALL, false);
    Enable({IDC_APPLY_ALL}, m_bAllowAll);
}

void InsertDlg::OnIdentical()
{
    SetCheck(IDC_IDENTICAL, true);
    Enable({IDC_NAME_INDEX, IDC_NAME_ROW_COLUMN, IDC_START_ROWS, IDC_START_COLUMNS, IDC_START_CELLS, IDC_KEEP_FIRST},
           false);
    Enable({IDC_RENAME}, true);
    SetCheck(IDC_RENAME, false);
    m_bUserRename = false;
    SetCheck(IDC_START, false);
    EnableGroups(false);
}

void InsertDlg::OnRename()
{
    if (IsChecked(IDC_RENAME)) {
        m_bUserRename = true;
        SetCheck(IDC_IDENTICAL, false);
        Enable({IDC_NAME_INDEX, IDC_NAME_ROW_COLUMN}, true);
        EnableGroups(true);
        return;
    }
    m_bUserRename = false;
    if (IsChecked(IDC_START) || IsChecked(IDC_STEP))
        return;
    SetCheck(IDC_IDENTICAL, true);
    Enable({IDC_NAME_INDEX, IDC_NAME_ROW_COLUMN}, false);
    EnableGroups(false);
}

void InsertDlg::OnCounterBox(int box, std::initializer_list<int> radios, int otherBox)
{
    if (IsChecked(box)) {
        SetCheck(IDC_IDENTICAL, false);
        SetCheck(IDC_RENAME, true);
        Enable({IDC_RENAME}, false);
        Enable({IDC_NAME_INDEX, IDC_NAME_ROW_COLUMN, IDC_KEEP_FIRST}, true);
        Enable(radios, true);
        EnableGroups(true);
        return;
    }
    Enable(radios, false);
    if (IsChecked(otherBox))
        return;
    Enable({IDC_RENAME}, true);
    if (m_bUserRename)
        return;
    SetCheck(IDC_RENAME, false);
    SetCheck(IDC_IDENTICAL, true);
    Enable({IDC_NAME_INDEX, IDC_NAME_ROW_COLUMN, IDC_KEEP_FIRST}, false);
    EnableGroups(false);
}

void InsertDlg::OnStartValue() { OnCounterBox(IDC_START, {IDC_START_ROWS, IDC_START_COLUMNS, IDC_START_CELLS}, IDC_STEP); }

void InsertDlg::OnStepValue() { OnCounterBox(IDC_STEP, {IDC_STEP_ROWS, IDC_STEP_COLUMNS, IDC_STEP_CELLS}, IDC_START); }

void InsertDlg::OnRadio(int id)
{
    for (const auto& group : kInsertRadioGroups) {
        if (std::find(group.begin(), group.end(), id) == group.end())
            continue;
        for (int member : group)
            if (member != 0)
                SetCheck(member, member == id);
    }
    ShowOrderPicture();
}

void InsertDlg::OnCorner(int corner)
{
    m_nCorner = corner;
    for (int i = 0; i < 4; ++i)
        if (auto* picture = Item<CMatrixPicture>(kInsertCorners[std::size_t(i)]))
            picture->SetBitmap(i + 1 == corner ? qx::matrixui::kBitmapPointChosen : qx::matrixui::kBitmapPoint);
    ShowOrderPicture();
}

void InsertDlg::OnOK()
{
    m_nMode = 0;
    m_bApplyAll = IsChecked(IDC_APPLY_ALL);
    if (IsChecked(IDC_IDENTICAL)) {
        m_nMode = kIdentical;
    } else {
        if (IsChecked(IDC_RENAME))
            m_nMode |= IsChecked(IDC_NAME_ROW_COLUMN) ? kNameRowColumn : kNameIndex;
        if (IsChecked(IDC_START))
            m_nMode |= IsChecked(IDC_START_CELLS) ? kStartCells : IsChecked(IDC_START_COLUMNS) ? kStartColumns : kStartRows;
        if (IsChecked(IDC_STEP))
            m_nMode |= IsChecked(IDC_STEP_CELLS) ? kStepCells : IsChecked(IDC_STEP_COLUMNS) ? kStepColumns : kStepRows;
        m_nMode |= IsChecked(IDC_ORDER_COLUMNS) ? kOrderColumns : kOrderRows;
        m_nMode |= IsChecked(IDC_LINE_MEANDER) ? kLineMeander : kLineJump;
        if (!IsChecked(IDC_KEEP_FIRST))
            m_nMode |= kChangeFirst;
    }
    EndDialog(qx::ui::IDOK);
}

namespace qx::matrixui {

bool CMatrixInsertModeChooser::Choose(char type, const std::string& name, bool offerApplyToAll,
                                      MatrixInsertChoice& choice)
{
    CGraphMatrixInsertModeDlg dialog;
    dialog.SetKind(type);
    dialog.SetName(name);
    dialog.SetAllowApplyAll(offerApplyToAll);
    if (dialog.DoModal() != qx::ui::IDOK)
        return false;
    choice.mode = dialog.GetMode();
    choice.corner = dialog.GetCorner();
    choice.applyToAll = dialog.GetApplyAll();
    return true;
}

void RegisterMatrixWindows()
{
    static CMatrixInsertModeChooser chooser;
    qx::matrix::SetInsertModeChooser(&chooser);
}

}  // namespace qx::matrixui
