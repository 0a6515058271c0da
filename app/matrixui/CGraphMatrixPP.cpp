/*
 * Shows position, size, rotation, reference point, index and layer of the matrix the host
 * currently holds, and turns changes to them into editor commands. ShowValues copies the matrix
 * into the members and controls, while ApplyValues reads the controls back into the members. The
 * handlers that follow an edit remember the old members, call ApplyValues and send only the
 * difference as a move, rotate or scale command, so the members must mirror what was last shown.
 * Leaving a field and releasing its spin button run the same handler. Dragging the bar's free area
 * moves the host's window.
 */
#include "app/matrixui/CGraphMatrixPP.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <algorithm>
#include <charconv>
#include <cmath>

#include "app/componentpages/CGraphPropertyContainer.h"
#include "app/editcmds/CGraphPropertyCommand.h"
#include "app/editcmds/IPropertyHost.h"
#include "app/editor/CGraphController.h"
#include "app/editor/CGraphModel.h"
#include "app/editor/EditCommands.h"
#include "app/editor/MatrixCellEdit.h"
#include "app/editorbase/CGraphTextProperties.h"
#include "app/editorbase/CLayer.h"
#include "app/editorbase/CLayerList.h"
#include "app/matrix/CGraphMatrixComponent.h"
#include "app/matrixui/CGraphMatrixPropDlg.h"
#include "app/matrixui/MatrixBitmaps.h"
#include "app/matrixui/internal/MatrixPage.h"
#include "app/matrixui/internal/MatrixPicture.h"
#include "app/matrixui/internal/MatrixSpin.h"
#include "app/ui/controls/BitmapResources.h"
#include "app/ui/controls/CNumEdit.h"
#include "app/ui/controls/CUniComboBox.h"
#include "app/ui/dbclient/ActualIndexCount.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/model/CParameterSet.h"
#include "core/orders/COrder.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/NumberText.h"
#include "core/persist/Rounding.h"

using qx::appui::DialogItem;
using qx::appui::kCheckBox;
using qx::appui::kPushButton;
using qx::appui::kStatic;
using qx::appui::MakeControl;
using qx::matrixui::CMatrixPicture;
using qx::matrixui::CMatrixSpin;
using MatrixBar = CGraphMatrixPP;

namespace {

// Upper bound for the entries of the index list, whatever count the database reports.
constexpr int kBarMaxIndex = 1024;
// Limits in the display unit.
constexpr double kBarMinSize = 0.0001;
constexpr double kBarMaxWidth = 2250.0;
// The position limits below are half of the size limits: 1125 is half of 2250, 750 half of 1500.
constexpr double kBarMaxHeight = 1500.0;
constexpr double kBarMaxX = 1125.0;
constexpr double kBarMaxY = 750.0;

// The nine small pictures form a grid of three by three for the reference point. The mirror and
// close items measure 1 by 1 because the constructor hides them.
constexpr DialogItem kBarItems[] = {
    {15310, kStatic, 4, 5, 9, 9, 15310},
    {MatrixBar::IDC_X, MakeControl<CNumEdit>, 14, 3, 44, 12, 0},
    {MatrixBar::IDC_X_SPIN, MakeControl<CMatrixSpin>, 58, 3, 8, 12, 0},
    {15311, kStatic, 4, 21, 9, 9, 15311},
    {MatrixBar::IDC_Y, MakeControl<CNumEdit>, 14, 19, 44, 12, 0},
    {MatrixBar::IDC_Y_SPIN, MakeControl<CMatrixSpin>, 58, 19, 8, 12, 0},
    {14118, kStatic, 72, 5, 9, 9, 14118},
    {MatrixBar::IDC_WIDTH, MakeControl<CNumEdit>, 82, 3, 44, 12, 0},
    {MatrixBar::IDC_WIDTH_SPIN, MakeControl<CMatrixSpin>, 126, 3, 8, 12, 0},
    {14117, kStatic, 72, 21, 9, 9, 14117},
    {MatrixBar::IDC_HEIGHT, MakeControl<CNumEdit>, 82, 19, 44, 12, 0},
    {MatrixBar::IDC_HEIGHT_SPIN, MakeControl<CMatrixSpin>, 126, 19, 8, 12, 0},
    {MatrixBar::IDC_KEEP_ASPECT, kCheckBox, 139, 12, 10, 10, 0},
    {MatrixBar::IDC_KEEP_PICTURE, MakeControl<CMatrixPicture>, 149, 10, 12, 14, 0},
    {15312, kStatic, 163, 0, 58, 8, 15312},
    {14938, MakeControl<CMatrixPicture>, 176, 9, 9, 8, 0},
    {14936, MakeControl<CMatrixPicture>, 186, 9, 9, 8, 0},
    {14928, MakeControl<CMatrixPicture>, 196, 9, 9, 8, 0},
    {15068, MakeControl<CMatrixPicture>, 176, 18, 9, 8, 0},
    {14755, MakeControl<CMatrixPicture>, 186, 18, 9, 8, 0},
    {14932, MakeControl<CMatrixPicture>, 196, 18, 9, 8, 0},
    {14934, MakeControl<CMatrixPicture>, 176, 27, 9, 8, 0},
    {14918, MakeControl<CMatrixPicture>, 186, 27, 9, 8, 0},
    {14940, MakeControl<CMatrixPicture>, 196, 27, 9, 8, 0},
    {MatrixBar::IDC_ROTATION, MakeControl<CNumEdit>, 222, 3, 34, 12, 0},
    {MatrixBar::IDC_ROTATION_SPIN, MakeControl<CMatrixSpin>, 256, 3, 8, 12, 0},
    {MatrixBar::IDC_TURN_LEFT, kPushButton, 222, 19, 20, 14, 0},
    {MatrixBar::IDC_TURN_RIGHT, kPushButton, 244, 19, 20, 14, 0},
    {15309, kStatic, 272, 2, 50, 8, 15309},
    {MatrixBar::IDC_INDEX, MakeControl<CUniComboBox>, 272, 12, 46, 14, 0},
    {15313, kStatic, 326, 2, 80, 8, 15313},
    {MatrixBar::IDC_LAYER, MakeControl<CUniComboBox>, 326, 12, 82, 14, 0},
    {MatrixBar::IDC_MIRROR_X, kPushButton, 0, 0, 1, 1, 0},
    {MatrixBar::IDC_MIRROR_Y, kPushButton, 0, 0, 1, 1, 0},
    {MatrixBar::IDC_CLOSE, MakeControl<CMatrixPicture>, 0, 0, 1, 1, 0},
};
constexpr qx::appui::DialogTemplate kBarTemplate{0, 412, 38, kBarItems, "MS Shell Dlg", 8};

// Holds the bar constructed last, so that the static RefreshIfActive can reach it without an
// instance. It owns nothing.
CGraphMatrixPP*& ActiveBar()
{
    static CGraphMatrixPP* bar = nullptr;
    return bar;
}

// The rotation in tenths (0..3599) as the property container reads every component's.
int Tenths(const CGraphMatrixComponent& matrix)
{
    return matrix.GetTransform() ? CGraphPropertyContainer::GetRotationAngle(*matrix.GetTransform()) : 0;
}

}  // namespace

MatrixBar::CGraphMatrixPP(QWidget* parent) : CUnicodeDialog(kBarTemplate, parent, true)
{
    // Has to come before the pictures and button icons below ask for their bitmaps.
    qx::matrixui::RegisterMatrixBitmaps();
    // The view finds the bar's fields and reference point for its live values by this name.
    setObjectName(QStringLiteral("CGraphMatrixPP"));
    // Lets the bar sit inside its parent instead of opening as a window of its own.
    setWindowFlags(Qt::Widget);
    // Tells the user that the free area can be dragged. Child widgets would inherit this cursor,
    // which is why the buttons, the check box and the lists set the arrow again.
    setCursor(Qt::SizeAllCursor);
    SetEditorLock(false);
    m_fMinSize = float(kBarMinSize);
    m_fMaxSize = float(kBarMaxWidth);
    for (int id : {IDC_MIRROR_X, IDC_MIRROR_Y, IDC_CLOSE})
        if (QWidget* control = GetDlgItem(id))
            control->hide();
    // Ties a spin button to its field. Each step only goes to the base class's handler together
    // with the field; the command is sent by the done handler on release, so holding the button
    // down does not produce a command per step.
    const auto spin = [this](int id, int (CGraphBasePP::*step)(int, CNumEdit&) const, int editId, void (MatrixBar::*done)()) {
        auto* control = Item<CMatrixSpin>(id);
        control->SetRange(-32000, 32000);
        control->onStep = [this, step, editId](int delta) {
            CNumEdit* edit = Edit(editId);
            return edit == nullptr || (this->*step)(delta, *edit) != 0;
        };
        control->onRelease = [this, done](int) { (this->*done)(); };
    };
    spin(IDC_X_SPIN, &CGraphBasePP::OnPositionSpin, IDC_X, &MatrixBar::OnPositionDone);
    spin(IDC_Y_SPIN, &CGraphBasePP::OnPositionSpin, IDC_Y, &MatrixBar::OnPositionDone);
    spin(IDC_WIDTH_SPIN, &CGraphBasePP::OnSizeSpin, IDC_WIDTH, &MatrixBar::OnSizeDone);
    spin(IDC_HEIGHT_SPIN, &CGraphBasePP::OnSizeSpin, IDC_HEIGHT, &MatrixBar::OnSizeDone);
    spin(IDC_ROTATION_SPIN, &CGraphBasePP::OnRotationSpin, IDC_ROTATION, &MatrixBar::OnRotationDone);
    // Replaces the wide range set by the helper. This spin counts whole degrees, as ShowValues
    // sets it.
    Item<CMatrixSpin>(IDC_ROTATION_SPIN)->SetRange(-360, 360);
    // The lengths fit the widest values at four decimals: -1125.0000 has 10 characters, 2250.0000
    // has 9, and -359.9 has 6. The event filter is what notices that a field loses the focus.
    for (const auto& [id, chars] : {std::pair{IDC_X, 10}, std::pair{IDC_Y, 10}, std::pair{IDC_WIDTH, 9},
                                    std::pair{IDC_HEIGHT, 9}, std::pair{IDC_ROTATION, 6}}) {
        CNumEdit* edit = Edit(id);
        edit->setMaxLength(chars);
        edit->SetAllowEmpty(true);
        edit->installEventFilter(this);
    }
    Edit(IDC_WIDTH)->SetNoNegative(true);
    Edit(IDC_HEIGHT)->SetNoNegative(true);
    Edit(IDC_ROTATION)->SetDecimals(1);
    SetPrecision();
    for (int i = 0; i < int(kReferenceIds.size()); ++i) {
        auto* picture = Item<CMatrixPicture>(kReferenceIds[std::size_t(i)]);
        picture->SetBitmap(qx::matrixui::kBitmapPoint);
        // The index is captured by value, so each picture reports its own point after the loop has
        // ended.
        picture->onClick = [this, i] { OnReferencePoint(i); };
    }
    Item<CMatrixPicture>(IDC_KEEP_PICTURE)->SetBitmap(qx::matrixui::kBitmapLockOpen);
    // The quarter turns are commands (OnCommand).
    for (const auto& [id, bitmap] : {std::pair{IDC_TURN_LEFT, qx::matrixui::kBitmapTurnLeft},
                                     std::pair{IDC_TURN_RIGHT, qx::matrixui::kBitmapTurnRight}}) {
        auto* button = Item<QPushButton>(id);
        button->setAccessibleName(id == IDC_TURN_LEFT ? QStringLiteral("Um 90° nach links drehen")
                                                      : QStringLiteral("Um 90° nach rechts drehen"));
        button->setIcon(QPixmap::fromImage(qx::appui::LoadBitmapResource(bitmap)));
        button->setCursor(Qt::ArrowCursor);
        // A click must not take the focus from a field, since losing it would run that field's
        // handler and perhaps send another command before the turn.
        button->setFocusPolicy(Qt::NoFocus);
    }
    auto* keep = Item<QCheckBox>(IDC_KEEP_ASPECT);
    keep->setAccessibleName(QStringLiteral("Proportionen beibehalten"));
    keep->setCursor(Qt::ArrowCursor);
    // The clicked signal comes from the user only. The setChecked calls in ShowValues do not raise
    // it, so refreshing the bar never counts as the user's choice.
    connect(keep, &QCheckBox::clicked, this, [this] { OnKeepAspect(); });
    for (const auto& [id, handler] : {std::pair{IDC_INDEX, &MatrixBar::OnIndexChanged}, std::pair{IDC_LAYER, &MatrixBar::OnLayerChanged}}) {
        auto* combo = Item<CUniComboBox>(id);
        combo->setCursor(Qt::ArrowCursor);
        // The activated signal is likewise raised by the user's selection only, so refilling the
        // lists sends no command.
        connect(combo, &QComboBox::activated, this, [this, handler = handler](int) { (this->*handler)(); });
    }
    ActiveBar() = this;
}

MatrixBar::~CGraphMatrixPP()
{
    // A newer bar may have taken the place already; its entry must survive the end of this one.
    if (ActiveBar() == this)
        ActiveBar() = nullptr;
}

// Refreshes the bar only while it is the page its host shows. Without a bar, or without a host,
// nothing happens.
void MatrixBar::RefreshIfActive()
{
    CGraphMatrixPP* bar = ActiveBar();
    if (bar != nullptr && bar->m_pHost != nullptr && bar->m_pHost->GetActivePage() == bar)
        bar->ShowValues();
}

bool MatrixBar::OnCommand(int id)
{
    switch (id) {
    case IDC_TURN_LEFT:
        OnQuarterTurn(true);
        return true;
    case IDC_TURN_RIGHT:
        OnQuarterTurn(false);
        return true;
    default:
        return CUnicodeDialog::OnCommand(id);
    }
}

bool MatrixBar::OnInitDialog()
{
    CUnicodeDialog::OnInitDialog();
    SetEditorLock(false);
    return true;
}

// Looks the component up anew on each call, so no pointer outlives a change of selection. The
// result is null without a host or when the host holds something other than a matrix; callers have
// to check.
CGraphMatrixComponent* MatrixBar::Matrix() const
{
    return m_pHost != nullptr ? dynamic_cast<CGraphMatrixComponent*>(m_pHost->GetComponent()) : nullptr;
}

CGraphController* MatrixBar::Controller() const { return m_pHost != nullptr ? m_pHost->GetController() : nullptr; }

// Reads and clears the host's request to skip one apply. The flag works once: the handler that
// finds it returns without a command, and the next one runs normally.
bool MatrixBar::TakeSkipFlag()
{
    if (m_pHost == nullptr || m_pHost->GetSkipNextApply() == 0)
        return false;
    m_pHost->SetSkipNextApply(0);
    return true;
}

CNumEdit* MatrixBar::Edit(int id) const { return Item<CNumEdit>(id); }

// Converts a limit in the display unit to the whole numbers kept in the members. With a factor of
// 1, 2250 becomes 22500000 and 0.0001 becomes 1. Depends on m_fFactor, so SetPrecision must have
// run.
int MatrixBar::Limit(double displayValue) const
{
    return static_cast<int>(RoundHalfAway(displayValue * 10000.0 * static_cast<double>(m_fFactor)));
}

// Fetches decimals and factor together and gives both to the four length fields. The factor is
// kept because Limit and WriteLengths must convert with the same one as the fields.
void MatrixBar::SetPrecision()
{
    int decimals = 4;
    float scale = 1.0f;
    GetDisplayPrecision(decimals, scale);
    m_fFactor = scale;
    for (int id : {IDC_X, IDC_Y, IDC_WIDTH, IDC_HEIGHT}) {
        Edit(id)->SetDecimals(decimals);
        Edit(id)->SetScale(scale);
    }
}

void MatrixBar::showEvent(QShowEvent* event)
{
    SetPrecision();
    CUnicodeDialog::showEvent(event);
}

// Rebuilds the list and also keeps the matrix within it: if its parameter index exceeds the number
// of levels, it is lowered directly, without a command. With 3 levels an index of 5 becomes 3.
void MatrixBar::FillIndexList(CGraphMatrixComponent& matrix)
{
    auto* list = Item<CUniComboBox>(IDC_INDEX);
    list->ResetContent();
    // The index levels of the actual job, as the client of the host's editor reads them.
    const CGraphController* controller = Controller();
    const qx::dbclient::ActualIndexCount read =
        qx::dbclient::ReadActualIndexCount(controller != nullptr ? &controller->GetModel().GetServices()->database : nullptr);
    // Without a readable count the list still offers one entry, so n is never below 1.
    const int n = read.count ? std::clamp(*read.count, 1, kBarMaxIndex) : 1;
    // Entry i stands at position i - 1, which is why the index is the list position plus 1
    // everywhere else.
    for (int i = 1; i <= n; ++i)
        list->AddText(std::to_string(i));
    if (matrix.GetParameterIndex() > n)
        matrix.SetParameterIndex(n, matrix.GetSecondParameterIndex());
}

// Without a controller or layer list the box stays empty. The matrix's layer is selected by its
// name.
void MatrixBar::FillLayerList(CGraphMatrixComponent& matrix)
{
    auto* list = Item<CUniComboBox>(IDC_LAYER);
    list->ResetContent();
    CGraphController* controller = Controller();
    CLayerList* layers = controller != nullptr ? controller->GetModel().GetLayerList() : nullptr;
    if (layers == nullptr)
        return;
    layers->FillListControl(list);
    if (CLayer* layer = matrix.GetLayerRecord(layers))
        list->SelectText(layer->m_strName);
}

void MatrixBar::ShowKeepAspect()
{
    auto* keep = Item<QCheckBox>(IDC_KEEP_ASPECT);
    keep->setChecked(m_bKeepAspect);
    Item<CMatrixPicture>(IDC_KEEP_PICTURE)
        ->SetBitmap(keep->isChecked() ? qx::matrixui::kBitmapLockClosed : qx::matrixui::kBitmapLockOpen);
}

// Marks one point and publishes it for the view. It changes only the display; the matrix gets the
// point through OnReferencePoint.
void MatrixBar::ShowReference(int index)
{
    m_nReference = index;
    // For the view's live position during a drag; it numbers the points from the top row
    // down, the matrix from the bottom row up.
    setProperty("referencePoint", index >= 0 && index <= 8 ? (2 - index / 3) * 3 + index % 3 : index);
    for (int i = 0; i < int(kReferenceIds.size()); ++i)
        Item<CMatrixPicture>(kReferenceIds[std::size_t(i)])
            ->SetBitmap(i == index ? qx::matrixui::kBitmapPointChosen : qx::matrixui::kBitmapPoint);
}

// Writes the four members to their fields and moves the spins along, so that the next spin step
// starts from the value shown.
void MatrixBar::WriteLengths()
{
    const std::array<std::pair<int, int>, 4> values{
        {{IDC_X, m_nX}, {IDC_Y, m_nY}, {IDC_WIDTH, m_nWidth}, {IDC_HEIGHT, m_nHeight}}};
    const std::array<int, 4> spins{IDC_X_SPIN, IDC_Y_SPIN, IDC_WIDTH_SPIN, IDC_HEIGHT_SPIN};
    for (std::size_t i = 0; i < values.size(); ++i) {
        Edit(values[i].first)->SetScaledValue(values[i].second);
        Item<CMatrixSpin>(spins[i])->SetPos(qx::matrixui::SpinPosition(values[i].second, m_fFactor));
    }
}

// Brings the bar in line with the matrix. The edit handlers call it after their command, so the
// fields show what the matrix really accepted rather than what was typed.
void MatrixBar::ShowValues()
{
    CGraphMatrixComponent* matrix = Matrix();
    if (matrix == nullptr || m_bShowing)
        return;
    // Blocks a nested call while the lists and fields are being filled.
    m_bShowing = true;
    SetPrecision();
    FillIndexList(*matrix);
    FillLayerList(*matrix);
    auto* keep = Item<QCheckBox>(IDC_KEEP_ASPECT);
    if (CGraphTemplateComponent::CanScaleFreely(*matrix, false)) {
        keep->setEnabled(true);
        // Drops a lock that was forced by a matrix shown earlier, unless the user ticked the box.
        if (!m_bUserSetAspect)
            m_bKeepAspect = false;
        m_bMayChange = true;
    } else {
        keep->setEnabled(false);
        m_bKeepAspect = true;
        m_bMayChange = false;
    }
    ShowKeepAspect();
    m_nIndexPos = matrix->GetParameterIndex() - 1;
    const qx::diagram::IntRect bounds = matrix->GetBounds();
    // With empty bounds, rotation, position and size keep the values shown before.
    if (!bounds.IsEmpty()) {
        m_nRotation = Tenths(*matrix);
        Edit(IDC_ROTATION)->SetText(qx::FormatFixed(m_nRotation / 10.0, 1));
        // The field shows tenths of a degree, the spin whole degrees: 455 gives 45.5 in the field
        // and 46 in the spin.
        Item<CMatrixSpin>(IDC_ROTATION_SPIN)->SetPos(static_cast<int>(RoundHalfAway(m_nRotation / 10.0)));
        // True at quarter turns: 900 and 2700 pass, 450 does not. In between, the box shows a tick
        // without changing m_bKeepAspect, so the stored state is displayed again at the next
        // quarter turn.
        const bool square = m_nRotation % 900 == 0;
        keep->setEnabled(square);
        if (!square)
            keep->setChecked(true);
        else
            keep->setChecked(m_bKeepAspect);
        Item<CMatrixPicture>(IDC_KEEP_PICTURE)
            ->SetBitmap(keep->isChecked() ? qx::matrixui::kBitmapLockClosed : qx::matrixui::kBitmapLockOpen);
        const qx::diagram::IntPoint reference = matrix->Layout().GetReferencePosition();
        m_nX = reference.x;
        m_nY = reference.y;
        const CGraphMatrixProperties* settings = matrix->GetMatrixProperties();
        ShowReference(settings != nullptr ? settings->nReferencePoint : 0);
        const int totalWidth = static_cast<int>(matrix->GetTotalWidth() * 10000.0f);
        const int totalHeight = static_cast<int>(matrix->GetTotalHeight() * 10000.0f);
        // Width and height are meant as seen on the page. A matrix of 40 by 20 shows 400000 by
        // 200000 at 0 or 180 degrees and the two swapped at 90 or 270. At other angles the
        // bounding rectangle is shown.
        if (m_nRotation == 0 || m_nRotation == 1800) {
            m_nWidth = totalWidth;
            m_nHeight = totalHeight;
        } else if (m_nRotation == 900 || m_nRotation == 2700) {
            m_nWidth = totalHeight;
            m_nHeight = totalWidth;
        } else {
            m_nWidth = bounds.right - bounds.left;
            m_nHeight = bounds.bottom - bounds.top;
        }
        WriteLengths();
    }
    auto* index = Item<CUniComboBox>(IDC_INDEX);
    index->setCurrentIndex(std::clamp(m_nIndexPos, 0, std::max(0, index->count() - 1)));
    m_bShowing = false;
}

// Takes all fields into the members, whichever was edited, and writes the limited lengths back to
// the screen. It sends a command for the index only; callers compare the other members with their
// old values. Returns false only when there is no matrix.
bool MatrixBar::ApplyValues()
{
    CGraphMatrixComponent* matrix = Matrix();
    if (matrix == nullptr)
        return false;
    // Never below 1, whatever the factor, because OnSizeDone later divides by the size.
    const int minSize = std::max(1, Limit(kBarMinSize));
    const std::array<std::tuple<int, int*, int, int>, 4> fields{{
        {IDC_X, &m_nX, -Limit(kBarMaxX), Limit(kBarMaxX)},
        {IDC_Y, &m_nY, -Limit(kBarMaxY), Limit(kBarMaxY)},
        {IDC_WIDTH, &m_nWidth, minSize, Limit(kBarMaxWidth)},
        {IDC_HEIGHT, &m_nHeight, minSize, Limit(kBarMaxHeight)},
    }};
    for (const auto& [id, value, minimum, maximum] : fields) {
        int read = 0;
        bool ok = false;
        Edit(id)->GetScaledValue(read, ok);
        *value = std::clamp(read, minimum, maximum);
    }
    WriteLengths();
    float degrees = 0;
    bool ok = false;
    // Text that is no number leaves the former rotation in place. 45.5 is stored as 455.
    Edit(IDC_ROTATION)->GetValue(degrees, ok);
    if (ok)
        m_nRotation = static_cast<int>(RoundHalfAway(static_cast<double>(degrees) * 10.0));
    auto* index = Item<CUniComboBox>(IDC_INDEX);
    m_nIndexPos = index->currentIndex();
    CGraphController* controller = Controller();
    // Compared with the matrix itself, so repeated calls with an unchanged list send nothing. The
    // second parameter index travels along unchanged.
    if (m_nIndexPos >= 0 && m_nIndexPos + 1 != matrix->GetParameterIndex() && controller != nullptr) {
        auto property = std::make_shared<CGraphTwoIntProperty>(CGraphTwoIntProperty::kParameterId, m_nIndexPos + 1,
                                                               matrix->GetSecondParameterIndex());
        auto command = std::make_unique<CGraphPropertyCommand>(controller->GetModel(), property,
                                                               CGraphTwoIntProperty::kParameterId);
        command->AddComponents({matrix});
        // A refused command is dropped by the model's history.
        controller->Execute(std::move(command));
    }
    return true;
}

// Moves the matrix by the difference between the typed and the last shown position. From X 10 to
// 12.5 at factor 1, the members go from 100000 to 125000 and the move is 25000 by 0. Leaving an
// untouched field moves nothing.
void MatrixBar::OnPositionDone()
{
    CGraphMatrixComponent* matrix = Matrix();
    if (matrix == nullptr || TakeSkipFlag())
        return;
    // Must be saved first, as ApplyValues overwrites the members.
    const int oldX = m_nX, oldY = m_nY;
    if (!ApplyValues()) {
        m_nX = oldX;
        m_nY = oldY;
        return;
    }
    CGraphController* controller = Controller();
    if ((m_nX != oldX || m_nY != oldY) && controller != nullptr)
        controller->Commands().CreateMoveCommand({matrix}, m_nX - oldX, m_nY - oldY);
    ShowValues();
}

// Turns by the difference to the angle last shown: going from 90.0 to 45.0 sends -450.
void MatrixBar::OnRotationDone()
{
    CGraphMatrixComponent* matrix = Matrix();
    if (matrix == nullptr)
        return;
    const int old = m_nRotation;
    ApplyValues();
    CGraphController* controller = Controller();
    if (m_nRotation != old && controller != nullptr) {
        // The turn is made about the middle of the current bounds, so the matrix stays in its
        // place.
        const qx::diagram::IntRect b = matrix->GetBounds();
        controller->Commands().CreateRotateCommand({matrix}, m_nRotation - old,
                                        qx::diagram::PointF{(b.left + b.right) / 2.0, (b.top + b.bottom) / 2.0});
    }
    ShowValues();
}

// Turns the new size into scale factors relative to the old one. An unchanged size ends the method
// before any factor is computed.
void MatrixBar::OnSizeDone()
{
    CGraphMatrixComponent* matrix = Matrix();
    if (matrix == nullptr || TakeSkipFlag())
        return;
    // The old sizes become divisors below, so 0 is replaced by 1.
    const int oldWidth = m_nWidth != 0 ? m_nWidth : 1;
    const int oldHeight = m_nHeight != 0 ? m_nHeight : 1;
    if (!ApplyValues()) {
        m_nWidth = oldWidth;
        m_nHeight = oldHeight;
        return;
    }
    if (m_nWidth == oldWidth && m_nHeight == oldHeight)
        return;
    double sx = double(m_nWidth) / oldWidth;
    double sy = double(m_nHeight) / oldHeight;
    if (m_bKeepAspect) {
        const double minimum = std::max(1, Limit(kBarMinSize));
        // With the aspect locked, the edited side leads. Equal numbers divide to exactly 1.0, so
        // this test finds an unchanged width and lets the height decide. If both changed, the
        // width wins: 40 by 20 with a width of 60 gives 1.5 for both.
        if (sx == 1.0) {
            sx = sy;
            if (sy * oldWidth < minimum)
                sx = sy = minimum / oldWidth;
        } else {
            sy = sx;
            // Keeps the side that follows from shrinking below the minimum. With an old height of
            // 10, a factor of 0.05 would leave 0.5; the factor becomes 1 / 10 = 0.1 for both
            // sides.
            if (sx * oldHeight < minimum)
                sx = sy = minimum / oldHeight;
        }
    }
    matrix->RequestRebuild();
    matrix->SetAnchorByEdge(false);
    CGraphController* controller = Controller();
    if (controller != nullptr) {
        controller->Commands().CreateScaleCommand({matrix}, sx, sy, 8);
        // An open property dialog shows values of the same matrix and has to follow the new size.
        auto* dialog = dynamic_cast<CGraphMatrixPropDlg*>(controller->Cells().GetMatrixPropDlg());
        if (dialog != nullptr && dialog->isVisible())
            dialog->RefreshPages();
    }
    ShowValues();
}

// Turns by 90 degrees about the middle of the bounds; positive is the left button.
void MatrixBar::OnQuarterTurn(bool positive)
{
    CGraphMatrixComponent* matrix = Matrix();
    CGraphController* controller = Controller();
    if (matrix == nullptr || controller == nullptr)
        return;
    int step = positive ? 900 : -900;
    // Reaches the same angle the other way round when the sum would complete a full circle: 2700 +
    // 900 is 3600, so the step becomes -2700 and the result 0.
    if (std::abs(m_nRotation + step) >= 3600)
        step = positive ? -2700 : 2700;
    const qx::diagram::IntRect b = matrix->GetBounds();
    controller->Commands().CreateRotateCommand({matrix}, step,
                                    qx::diagram::PointF{(b.left + b.right) / 2.0, (b.top + b.bottom) / 2.0});
    m_nRotation += step;
    ShowValues();
}

// X and Y give the position of the chosen point, so they are read again after the command although
// the matrix itself need not have moved.
void MatrixBar::OnReferencePoint(int index)
{
    CGraphMatrixComponent* matrix = Matrix();
    if (matrix == nullptr)
        return;
    ShowReference(index);
    if (CGraphController* controller = Controller())
        controller->Commands().CreateMatrixCommand({matrix}, static_cast<float>(index), kReferenceCommand);
    ShowValues();
}

void MatrixBar::OnKeepAspect()
{
    const bool on = Item<QCheckBox>(IDC_KEEP_ASPECT)->isChecked();
    m_bKeepAspect = on;
    // Only a tick is remembered as the user's wish. After unticking, ShowValues is free to set the
    // state again, which for a freely scalable matrix is off as well.
    m_bUserSetAspect = on;
    ShowKeepAspect();
}

void MatrixBar::OnLayerChanged()
{
    CGraphMatrixComponent* matrix = Matrix();
    CGraphController* controller = Controller();
    if (matrix == nullptr || controller == nullptr)
        return;
    auto* list = Item<CUniComboBox>(IDC_LAYER);
    // The list entry carries the layer number in its pointer value; it is not an address to
    // follow.
    const int layer = static_cast<int>(reinterpret_cast<std::intptr_t>(list->GetItemPtr(-1)));
    const CLayer* current = matrix->GetLayerRecord(controller->GetModel().GetLayerList());
    // Choosing the layer the matrix already has sends no command.
    if (list->currentIndex() >= 0 && (current == nullptr || current->m_iNumber != layer))
        controller->Commands().CreateSetLayerCommand({matrix}, layer, true);
}

// The comparison and the command for the index are in ApplyValues.
void MatrixBar::OnIndexChanged()
{
    if (Matrix() != nullptr)
        ApplyValues();
}

// Permits a move whole or not at all. The panel must keep at least kKeepVisible in both width and
// height inside the work area, so that it can still be grasped; otherwise the old position is
// returned.
QPoint MatrixBar::DragTarget(QPoint from, QPoint delta, QSize panel, const QRect& workArea)
{
    const QRect moved(from + delta, panel);
    const QRect inside = moved.intersected(workArea);
    if (inside.width() >= kKeepVisible && inside.height() >= kKeepVisible)
        return moved.topLeft();
    return from;
}

void MatrixBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_bDragging = true;
        // Global coordinates, because the bar moves along with the window and local ones would
        // shift under the pointer.
        m_ptDragStart = event->globalPosition().toPoint();
        grabMouse();
        return;
    }
    CUnicodeDialog::mousePressEvent(event);
}

void MatrixBar::mouseMoveEvent(QMouseEvent* event)
{
    QWidget* panel = m_pHost != nullptr ? m_pHost->GetWindow() : nullptr;
    if (!m_bDragging || panel == nullptr) {
        CUnicodeDialog::mouseMoveEvent(event);
        return;
    }
    const QPoint now = event->globalPosition().toPoint();
    QScreen* screen = panel->screen() != nullptr ? panel->screen() : QGuiApplication::primaryScreen();
    const QRect work = screen != nullptr ? screen->availableGeometry() : QRect();
    const QPoint target = DragTarget(panel->pos(), now - m_ptDragStart, panel->size(), work);
    // The start point advances only with an actual move. After a refused one the distance goes on
    // adding up, so the panel catches up with the pointer once the target is allowed again.
    if (target != panel->pos()) {
        panel->move(target);
        m_ptDragStart = now;
    }
}

void MatrixBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_bDragging) {
        m_bDragging = false;
        // Gives back the mouse grabbed on pressing; otherwise other widgets would get no mouse
        // events.
        releaseMouse();
        return;
    }
    CUnicodeDialog::mouseReleaseEvent(event);
}

void MatrixBar::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Moving on takes the focus from the current field, and the event filter then applies its
        // value.
        focusNextChild();
        return;
    case Qt::Key_Escape:
        // Swallowed here, so the base class does not get to act on Escape.
        return;
    default:
        CUnicodeDialog::keyPressEvent(event);
    }
}

// Applies a field when it loses the focus. X and Y share one handler, as do width and height,
// since each pair goes into a single command. The event is passed on, so the field still handles
// it itself.
bool MatrixBar::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        if (watched == Edit(IDC_X) || watched == Edit(IDC_Y))
            OnPositionDone();
        else if (watched == Edit(IDC_WIDTH) || watched == Edit(IDC_HEIGHT))
            OnSizeDone();
        else if (watched == Edit(IDC_ROTATION))
            OnRotationDone();
    }
    return CUnicodeDialog::eventFilter(watched, event);
}
