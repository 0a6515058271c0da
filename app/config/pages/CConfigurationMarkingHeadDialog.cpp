/*
 * Lets the user edit the marking head: its type and lens from the catalogue, working distance,
 * placement, pilot laser, mounting angle and marking rectangle. Reload clones the stored head,
 * fills m_Values and the two lists, and Exchange moves m_Values to the controls or back. Edit
 * handlers read the controls through Exchange(true), limit what was typed and call MarkChanged,
 * which opens Apply and Reset. StoreHead writes the values back to the database, and the drawing
 * reads m_Values alone. m_bQuiet keeps the page's own changes to the edits from being handled as
 * user input, and m_bInitialized holds back edits until the first show.
 */
#include "app/config/pages/CConfigurationMarkingHeadDialog.h"

#include "app/config/pages/HeadRules.h"
#include "app/config/pages/PlaceholderBitmaps.h"
#include "app/screen/DeviceColours.h"
#include "app/shell/CLaserStatus.h"
#include "app/ui/access/CAccessRights.h"
#include "app/ui/controls/BitmapResources.h"
#include "app/ui/controls/ControlText.h"
#include "app/ui/controls/DialogTemplate.h"
#include "app/ui/controls/MessageBoxById.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "app/ui/dbclient/IFileManager.h"
#include "app/ui/dbclient/MarkingField.h"
#include "core/model/CHead.h"
#include "core/model/CKeyValueFile.h"
#include "core/model/CLens.h"
#include "core/model/CScanner.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/CQxConfig.h"
#include "core/persist/NumberText.h"
#include "platform/sys/ProfileStore.h"
#include "uikit/MessageBoxes.h"
#include "uikit/QtText.h"
#include "uikit/WaitCursor.h"
#include "server/dbobject/CActiveDbObject.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>

using qx::appui::DialogItem;
using qx::config::FieldRect;
using Head = CConfigurationMarkingHeadDialog;

namespace {

// The drawing area: the page paints the field into it.
class CMarkingFieldView : public QFrame {
public:
    // Gets the painter, the width and the height. It may be empty, in which case the frame alone
    // is drawn.
    std::function<void(QPainter&, int, int)> paint;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // The frame is drawn first and the callback then paints over the whole widget, border
        // included.
        QFrame::paintEvent(event);
        QPainter painter(this);
        if (paint)
            paint(painter, width(), height());
    }
};

// The factories for the item table share one signature and ignore the parent they are given. They
// return a widget without a parent, so the caller has to take it over.
QWidget* MakeHeadEdit(QWidget*)
{
    return new QLineEdit;
}
QWidget* MakeReadOnlyEdit(QWidget*)
{
    auto* edit = new QLineEdit;
    edit->setReadOnly(true);
    return edit;
}
// The arrows beside the angle's edit: they only step the angle the edit shows, so they are
// two arrow buttons filling their place (a spin box there showed an empty or cut-off field of
// its own beside its arrows).
class CRotationArrows : public QWidget {
public:
    // Called with 1 for the up arrow and -1 for the down arrow. It is looked up at each click, so
    // it can be set after construction, as the page does.
    std::function<void(int step)> onStep;

    CRotationArrows()
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        for (const int step : {1, -1}) {
            auto* arrow = new QToolButton(this);
            arrow->setArrowType(step > 0 ? Qt::UpArrow : Qt::DownArrow);
            // The buttons carry an arrow and no text, so a screen reader needs this name to tell
            // them apart.
            arrow->setAccessibleName(step > 0 ? QStringLiteral("Erhöhen") : QStringLiteral("Verringern"));
            // Holding the button down repeats clicked, so the angle keeps stepping until the
            // button is released.
            arrow->setAutoRepeat(true);
            // Without this a click could take the focus from the edit being typed in and so end
            // its editing.
            arrow->setFocusPolicy(Qt::NoFocus);
            arrow->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
            connect(arrow, &QToolButton::clicked, this, [this, step] {
                if (onStep)
                    onStep(step);
            });
            layout->addWidget(arrow);
        }
    }
};

QWidget* MakeRotationSpin(QWidget*)
{
    return new CRotationArrows;
}
QWidget* MakeHeadPicture(QWidget*)
{
    auto* picture = new QLabel;
    picture->setAlignment(Qt::AlignCenter);
    return picture;
}
// The text is a template argument, so each label gets its own plain function that fits the
// constexpr item table. MakeFixedLabel<u'x', u'1'> makes the label "x1"; the added 0 ends the
// string for fromUtf16.
template <char16_t... Text>
QWidget* MakeFixedLabel(QWidget*)
{
    static const char16_t text[] = {Text..., 0};
    auto* label = new QLabel(QString::fromUtf16(text));
    return label;
}

// Ids of the frames and captions. In the item table most of them stand twice, as the control's id
// and as the id of its text.
constexpr int kHeadGroup = 5101, kLensGroup = 5198, kFocalLabel = 5173, kNominalLabel = 5112, kTubeLabel = 5106,
              kDifferenceLabel = 5201, kActualLabel = 5114, kTranslationGroup = 5177, kScaleGroup = 5178,
              kPilotGroup = 5119, kPilotScaleGroup = 5120, kFieldGroup = 5117, kMountingGroup = 5116,
              kDegreeLabel = 5157, kHeadChangesGroup = 5199, kLabel0 = 5205, kLabel180 = 5206;
// Ids of the labels that show the unit behind a number. They start without a text in the item
// table and get it from SetUnitLabels.
constexpr int kUnitFocal = 5108, kUnitNominal = 5204, kUnitTube = 5113, kUnitDifference = 5115, kUnitActual = 5169,
              kUnitTranslationX = 5163, kUnitTranslationY = 5164, kUnitPilotX = 5172, kUnitPilotY = 5171,
              kUnitX1 = 5141, kUnitX2 = 5140, kUnitY1 = 5142, kUnitY2 = 5143;
// SetUnitLabels walks this list, so a new unit label has to be added here as well or it stays
// blank.
constexpr int kUnitLabels[] = {kUnitActual, kUnitDifference, kUnitFocal,      kUnitNominal,      kUnitTube,
                               kUnitTranslationX, kUnitTranslationY, kUnitPilotX, kUnitPilotY, kUnitX1,
                               kUnitX2,          kUnitY1,           kUnitY2};
constexpr int kPilotTranslationXLabel = 5122, kPilotTranslationYLabel = 5126, kPilotScaleXLabel = 5127,
              kPilotScaleYLabel = 5128;
// The note shown in place of the pilot fields. UpdatePilotControls shows either this list or
// kPilotControls, never both.
constexpr int kNoPilot[] = {5188, 5189, 5190};
// The controls shown when there is a pilot laser. The X and Y captions and the units belong here
// too; one left out would stay visible on top of the note.
constexpr int kPilotControls[] = {kPilotGroup,      kPilotScaleXLabel, kPilotScaleYLabel, Head::IDC_PILOT_X,
                                  Head::IDC_PILOT_Y, kUnitPilotX,       kUnitPilotY,       kPilotTranslationXLabel,
                                  kPilotTranslationYLabel, Head::IDC_PILOT_SCALE_X, Head::IDC_PILOT_SCALE_Y,
                                  kPilotScaleGroup};

// Columns are id, factory, x, y, width, height and text id, with 0 for no text. Some entries
// overlap on purpose, such as the head type's list and its name or the eight mounting pictures at
// 310, 166. Code elsewhere on the page picks which of them is visible, so a control added in such
// a place has to join that choice.
constexpr DialogItem kHeadItems[] = {
    {kHeadGroup, qx::appui::kGroupBox, 7, 3, 190, 32, kHeadGroup},
    {Head::IDC_HEAD_TYPES, qx::appui::kComboBox, 14, 15, 176, 14, 0},
    {Head::IDC_HEAD_TYPE_TEXT, qx::appui::kStatic, 14, 17, 176, 10, 0},
    {kLensGroup, qx::appui::kGroupBox, 7, 38, 190, 112, kLensGroup},
    {Head::IDC_LENSES, qx::appui::kComboBox, 14, 50, 176, 14, 0},
    {kFocalLabel, qx::appui::kStatic, 14, 70, 62, 10, kFocalLabel},
    {Head::IDC_FOCAL, MakeReadOnlyEdit, 80, 68, 60, 13, 0},
    {kUnitFocal, qx::appui::kStatic, 144, 70, 20, 10, 0},
    {kNominalLabel, qx::appui::kStatic, 14, 86, 62, 10, kNominalLabel},
    {Head::IDC_NOMINAL, MakeReadOnlyEdit, 80, 84, 60, 13, 0},
    {kUnitNominal, qx::appui::kStatic, 144, 86, 20, 10, 0},
    {kTubeLabel, qx::appui::kStatic, 14, 102, 62, 10, kTubeLabel},
    {Head::IDC_TUBE, MakeHeadEdit, 80, 100, 60, 13, 0},
    {kUnitTube, qx::appui::kStatic, 144, 102, 20, 10, 0},
    {kDifferenceLabel, qx::appui::kStatic, 14, 118, 62, 10, kDifferenceLabel},
    {Head::IDC_DIFFERENCE, MakeHeadEdit, 80, 116, 60, 13, 0},
    {kUnitDifference, qx::appui::kStatic, 144, 118, 20, 10, 0},
    {kActualLabel, qx::appui::kStatic, 14, 134, 62, 10, kActualLabel},
    {Head::IDC_ACTUAL, MakeReadOnlyEdit, 80, 132, 60, 13, 0},
    {kUnitActual, qx::appui::kStatic, 144, 134, 20, 10, 0},
    {kTranslationGroup, qx::appui::kGroupBox, 7, 153, 92, 46, kTranslationGroup},
    {5159, MakeFixedLabel<u'X'>, 12, 166, 8, 10, 0},
    {Head::IDC_TRANSLATION_X, MakeHeadEdit, 22, 164, 50, 13, 0},
    {kUnitTranslationX, qx::appui::kStatic, 75, 166, 20, 10, 0},
    {5160, MakeFixedLabel<u'Y'>, 12, 182, 8, 10, 0},
    {Head::IDC_TRANSLATION_Y, MakeHeadEdit, 22, 180, 50, 13, 0},
    {kUnitTranslationY, qx::appui::kStatic, 75, 182, 20, 10, 0},
    {kScaleGroup, qx::appui::kGroupBox, 105, 153, 92, 46, kScaleGroup},
    {5165, MakeFixedLabel<u'X'>, 110, 166, 8, 10, 0},
    {Head::IDC_SCALE_X, MakeHeadEdit, 120, 164, 50, 13, 0},
    {5166, MakeFixedLabel<u'Y'>, 110, 182, 8, 10, 0},
    {Head::IDC_SCALE_Y, MakeHeadEdit, 120, 180, 50, 13, 0},
    {kPilotGroup, qx::appui::kGroupBox, 7, 202, 92, 46, kPilotGroup},
    {kPilotTranslationXLabel, MakeFixedLabel<u'X'>, 12, 215, 8, 10, 0},
    {Head::IDC_PILOT_X, MakeHeadEdit, 22, 213, 50, 13, 0},
    {kUnitPilotX, qx::appui::kStatic, 75, 215, 20, 10, 0},
    {kPilotTranslationYLabel, MakeFixedLabel<u'Y'>, 12, 231, 8, 10, 0},
    {Head::IDC_PILOT_Y, MakeHeadEdit, 22, 229, 50, 13, 0},
    {kUnitPilotY, qx::appui::kStatic, 75, 231, 20, 10, 0},
    {kPilotScaleGroup, qx::appui::kGroupBox, 105, 202, 92, 46, kPilotScaleGroup},
    {kPilotScaleXLabel, MakeFixedLabel<u'X'>, 110, 215, 8, 10, 0},
    {Head::IDC_PILOT_SCALE_X, MakeHeadEdit, 120, 213, 50, 13, 0},
    {kPilotScaleYLabel, MakeFixedLabel<u'Y'>, 110, 231, 8, 10, 0},
    {Head::IDC_PILOT_SCALE_Y, MakeHeadEdit, 120, 229, 50, 13, 0},
    {kNoPilot[0], qx::appui::kStatic, 12, 212, 180, 10, kNoPilot[0]},
    {kNoPilot[1], qx::appui::kStatic, 12, 222, 180, 10, kNoPilot[1]},
    {kNoPilot[2], qx::appui::kStatic, 12, 232, 180, 10, kNoPilot[2]},
    {kFieldGroup, qx::appui::kGroupBox, 205, 3, 193, 150, kFieldGroup},
    {Head::IDC_FIELD, qx::appui::MakeControl<CMarkingFieldView>, 212, 15, 118, 118, 0},
    {Head::IDC_MAXIMAL_FIELD, qx::appui::kCheckBox, 212, 137, 120, 10, Head::IDC_MAXIMAL_FIELD},
    {5144, MakeFixedLabel<u'x', u'1'>, 336, 22, 12, 10, 0},
    {Head::IDC_RECT_X1, MakeHeadEdit, 348, 20, 30, 13, 0},
    {kUnitX1, qx::appui::kStatic, 380, 22, 15, 10, 0},
    {5145, MakeFixedLabel<u'x', u'2'>, 336, 42, 12, 10, 0},
    {Head::IDC_RECT_X2, MakeHeadEdit, 348, 40, 30, 13, 0},
    {kUnitX2, qx::appui::kStatic, 380, 42, 15, 10, 0},
    {5146, MakeFixedLabel<u'y', u'1'>, 336, 62, 12, 10, 0},
    {Head::IDC_RECT_Y1, MakeHeadEdit, 348, 60, 30, 13, 0},
    {kUnitY1, qx::appui::kStatic, 380, 62, 15, 10, 0},
    {5147, MakeFixedLabel<u'y', u'2'>, 336, 82, 12, 10, 0},
    {Head::IDC_RECT_Y2, MakeHeadEdit, 348, 80, 30, 13, 0},
    {kUnitY2, qx::appui::kStatic, 380, 82, 15, 10, 0},
    {kMountingGroup, qx::appui::kGroupBox, 205, 156, 193, 62, kMountingGroup},
    {Head::IDC_ROTATION, MakeHeadEdit, 212, 172, 40, 13, 0},
    {Head::IDC_ROTATION_SPIN, MakeRotationSpin, 253, 172, 11, 13, 0},
    {kDegreeLabel, qx::appui::kStatic, 267, 174, 25, 10, kDegreeLabel},
    {5129, MakeHeadPicture, 310, 166, 40, 40, 0},
    {5154, MakeHeadPicture, 310, 166, 40, 40, 0},
    {5149, MakeHeadPicture, 310, 166, 40, 40, 0},
    {5183, MakeHeadPicture, 310, 166, 40, 40, 0},
    {5184, MakeHeadPicture, 310, 166, 40, 40, 0},
    {5185, MakeHeadPicture, 310, 166, 40, 40, 0},
    {5186, MakeHeadPicture, 310, 166, 40, 40, 0},
    {5187, MakeHeadPicture, 310, 166, 40, 40, 0},
    {kLabel0, qx::appui::kStatic, 355, 182, 20, 10, kLabel0},
    // Below the unit of the rotation, left of the picture.
    {kLabel180, qx::appui::kStatic, 286, 186, 22, 10, kLabel180},
    {kHeadChangesGroup, qx::appui::kGroupBox, 205, 221, 193, 30, kHeadChangesGroup},
    {Head::IDC_APPLY, qx::appui::kPushButton, 212, 233, 85, 14, Head::IDC_APPLY},
    {Head::IDC_RESET, qx::appui::kPushButton, 305, 233, 86, 14, Head::IDC_RESET},
};
constexpr qx::appui::DialogTemplate kHeadTemplate{0, 405, 254, kHeadItems, "MS Shell Dlg", 8};

// The eight edits that OnPlacementEdit checks together. An id added here falls under the default
// of RuleOf unless it gets a case there.
constexpr int kPlacementEdits[] = {Head::IDC_PILOT_X,  Head::IDC_PILOT_Y,       Head::IDC_PILOT_SCALE_X,
                                   Head::IDC_PILOT_SCALE_Y, Head::IDC_TRANSLATION_X, Head::IDC_TRANSLATION_Y,
                                   Head::IDC_SCALE_X,  Head::IDC_SCALE_Y};
constexpr int kRectEdits[] = {Head::IDC_RECT_X1, Head::IDC_RECT_X2, Head::IDC_RECT_Y1, Head::IDC_RECT_Y2};

constexpr unsigned kTextHeadDiscard = 5300, kTextNoLensFile = 5301, kTextLensMissing = 5302, kTextNoLenses = 5303,
                   kTextNoHeadFile = 5304, kTextScannerFailed = 5305, kTextHeadFileMissing = 5306,
                   kTextKeySwitch = 5311, kTextAskApply = 5313, kTextScannerReplaced = 5314,
                   kTextLensReplaced = 5315, kHeadTextMm = 16185, kHeadTextIn = 16186;
// Changes below half this step count as rounding noise and do not mark the page as changed.
constexpr double kValueStep = 0.000001;
// Matches the two decimals the angle is shown with: a smaller difference could not be seen in the
// edit.
constexpr double kRotationStep = 0.01;


void Warn(unsigned id)
{
    UniMessageBoxId(id, qx::ui::MB_OK | qx::ui::MB_ICONEXCLAMATION);
}

// The limits of one placement edit. Neutral is the value without effect: 1 for a scale, 0 for a
// shift.
struct PlacementRule {
    double minimum, maximum, neutral;
    bool length;  // converted to the shown unit
};

// Scales are plain factors and keep their limits in either unit. The default covers the head's
// translation and the pilot's position, in millimetres. With 25.4 mm to the shown unit the limit
// of 300 becomes about 11.81 in the edit.
PlacementRule RuleOf(int id)
{
    switch (id) {
    case Head::IDC_PILOT_SCALE_X:
    case Head::IDC_PILOT_SCALE_Y:
        return {-1.1, 1.1, 1.0, false};
    case Head::IDC_SCALE_X:
    case Head::IDC_SCALE_Y:
        return {-1.8, 1.8, 1.0, false};
    default:
        return {-300, 300, 0.0, true};
    }
}

}  // namespace

// Builds the controls from the template, connects them and leaves the data for the first show. The
// catalogue folder is the working directory at this moment, so a later change of directory does
// not move it.
CConfigurationMarkingHeadDialog::CConfigurationMarkingHeadDialog(const qx::shell::AppServices& services)
    : CConfigurationPage(kTemplateId, kHeadTemplate),
      m_Services(services),
      m_strCatalogueFolder(std::filesystem::current_path().string()),
      m_Object(qx::dbclient::DbObjectDriver::kProgId)
{
    // Has to come before the loop below, which loads the mounting pictures by their ids.
    qx::config::RegisterPlaceholderBitmaps();
    SetDefaults();
    // This setting is shared outside the page, so it is brought in line with the page's default at
    // once. LoadHead and Apply set it again.
    qx::SetEllipticMarkingField(m_Values.maximalField);
    for (const int picture : qx::config::kMountingPictures)
        if (auto* label = Item<QLabel>(picture))
            label->setPixmap(QPixmap::fromImage(
                qx::appui::LoadBitmapResource(qx::config::MountingBitmapId(picture)).scaled(label->size())));
    // The view calls back into the page, which is the reason for the captured this.
    if (auto* view = Item<CMarkingFieldView>(IDC_FIELD)) {
        view->setFrameShape(QFrame::Box);
        view->paint = [this](QPainter& painter, int width, int height) {
            // Data marked as changed elsewhere is taken up here, at the next paint while the page
            // is visible. A page that is hidden does no loading for it.
            if (m_Flags.Test(1 | 2) && isVisible())
                Reload(false);
            DrawMarkingField(painter, width, height);
        };
    }
    // Seven characters are enough for the longest angle with two decimals, such as -359.99.
    Item<QLineEdit>(IDC_ROTATION)->setMaxLength(7);
    // The two lists stand under their frames' titles, with no label of their own.
    Item<QComboBox>(IDC_HEAD_TYPES)->setAccessibleName(QString::fromStdU16String(qx::appui::LoadTextW(kHeadGroup)));
    Item<QComboBox>(IDC_LENSES)->setAccessibleName(QString::fromStdU16String(qx::appui::LoadTextW(kLensGroup)));
    // textEdited comes with each keystroke of the user and not from setText, so it needs no guard.
    // editingFinished also comes when an edit loses the focus, for example because the page
    // disables it, hence the test of m_bQuiet.
    for (const int id : kPlacementEdits) {
        auto* edit = Item<QLineEdit>(id);
        connect(edit, &QLineEdit::textEdited, this, [this, id] { OnPlacementEdit(id, false); });
        connect(edit, &QLineEdit::editingFinished, this, [this, id] {
            if (!m_bQuiet)
                OnPlacementEdit(id, true);
        });
    }
    // Tube and difference have their own handler because they change the working distance and with
    // it the marking field.
    for (const int id : {IDC_TUBE, IDC_DIFFERENCE}) {
        auto* edit = Item<QLineEdit>(id);
        connect(edit, &QLineEdit::textEdited, this, [this, id] { OnDistanceEdit(id, false); });
        connect(edit, &QLineEdit::editingFinished, this, [this, id] {
            if (!m_bQuiet)
                OnDistanceEdit(id, true);
        });
    }
    // The rectangle is read on leaving and not while typing: clamping to the field at each
    // keystroke would fight with a number that is still half typed.
    for (const int id : kRectEdits)
        connect(Item<QLineEdit>(id), &QLineEdit::editingFinished, this, [this] {
            if (!m_bQuiet)
                OnRectLeft();
        });
    connect(Item<QLineEdit>(IDC_ROTATION), &QLineEdit::textEdited, this, [this] { OnRotationText(); });
    Item<CRotationArrows>(IDC_ROTATION_SPIN)->onStep = [this](int step) { OnRotationStep(step); };
    connect(Item<QCheckBox>(IDC_MAXIMAL_FIELD), &QCheckBox::clicked, this, [this] { OnMaximalField(); });
    // activated reports a choice by the user and not setCurrentIndex. Code that selects an entry
    // itself therefore calls OnHeadTypeChosen or OnLensChosen explicitly.
    connect(Item<QComboBox>(IDC_HEAD_TYPES), &QComboBox::activated, this, [this] { OnHeadTypeChosen(); });
    connect(Item<QComboBox>(IDC_LENSES), &QComboBox::activated, this, [this] { OnLensChosen(); });
    Item<QComboBox>(IDC_HEAD_TYPES)->setMaxVisibleItems(6);
    Item<QComboBox>(IDC_LENSES)->setMaxVisibleItems(8);
    // The registry keeps a pointer to the member, so the destructor has to take it out again.
    m_Services.dirtyFlags.Register(&m_Flags);
    SetUnitLabels();
    GetDlgItem(IDC_APPLY)->setEnabled(false);
    GetDlgItem(IDC_RESET)->setEnabled(false);
}

CConfigurationMarkingHeadDialog::~CConfigurationMarkingHeadDialog()
{
    // The edits outlive this body, being destroyed with the base class. With the flag set, a late
    // editingFinished starts no handler on a page that is half gone.
    m_bQuiet = true;
    m_Services.dirtyFlags.Unregister(&m_Flags);
    m_pHead.reset();
}

// Puts the values back to their initial state but keeps the choice of the maximal field. The saved
// rectangle goes with the rest, so unticking the box afterwards has nothing to return to until a
// rectangle is loaded or saved again.
void CConfigurationMarkingHeadDialog::SetDefaults()
{
    const bool maximal = m_Values.maximalField;
    m_Values = Values();
    m_Values.maximalField = maximal;
    m_pilotStored[0] = m_pilotStored[1] = 0;
}

// The key of the head in the "Heads" table, used for reading as well as writing.
std::string CConfigurationMarkingHeadDialog::HeadName() const
{
    return CDatabaseClient::GetDefaultHeadName();
}

// The rights govern placement, pilot and angle here. The lists, the tube, the difference and the
// rectangle are not touched by this method.
void CConfigurationMarkingHeadDialog::ApplyAccessRights()
{
    const CAccessRights& rights = qx::appui::GetAccessRights(m_Services.uiHooks);
    for (const int id : {IDC_TRANSLATION_X, IDC_TRANSLATION_Y, IDC_SCALE_X, IDC_SCALE_Y, IDC_PILOT_X, IDC_PILOT_Y,
                         IDC_PILOT_SCALE_X, IDC_PILOT_SCALE_Y, IDC_ROTATION})
        rights.EnableDlgItem(this, id);
}

// Uses the button's state as the test for something to store, so a negative working distance is
// skipped too. The result is true in either case and does not tell whether anything was stored.
bool CConfigurationMarkingHeadDialog::ApplyIfEnabled()
{
    if (GetDlgItem(IDC_APPLY)->isEnabled())
        Apply();
    return true;
}

// --- values and controls -------------------------------------------------------------------------

void CConfigurationMarkingHeadDialog::ComputeActual()
{
    // A nominal distance of 182 with a tube of 10 and a difference of -2 gives 190. The sum may be
    // negative; MarkChanged and hideEvent deal with that.
    m_Values.actual = m_Values.nominal + m_Values.tube + m_Values.difference;
}

// The pilot's position is stored as a fraction of the focal length, so the shown position follows
// the lens. A stored 0.02 gives 3.2 at a focal length of 160 and 5.08 at 254. Without a head the
// position is 0.
void CConfigurationMarkingHeadDialog::SetPilotFromStored()
{
    const double focal = m_pHead ? m_pHead->GetLensFocalValue() : 0.0;
    m_Values.pilotX = m_pilotStored[0] * focal;
    m_Values.pilotY = m_pilotStored[1] * focal;
}

// The reverse of SetPilotFromStored. With a focal length of 0 the stored fractions stay as they
// were, which avoids a division by zero and keeps the last good position.
void CConfigurationMarkingHeadDialog::StorePilotFromShown()
{
    const double focal = m_pHead ? m_pHead->GetLensFocalValue() : 0.0;
    if (focal != 0) {
        m_pilotStored[0] = m_Values.pilotX / focal;
        m_pilotStored[1] = m_Values.pilotY / focal;
    }
}

// With save the texts go into m_Values, otherwise m_Values goes into the controls. Values are held
// in millimetres; the division by the factor happens only at the edits. Focal length, nominal and
// actual distance are written but not read back, as the page derives them.
void CConfigurationMarkingHeadDialog::Exchange(bool save)
{
    const double factor = Factor();
    Values& v = m_Values;
    struct Field {
        int id;
        double* value;
        double scale;  // mm per shown unit
        int decimals;
    };
    // One row per number that goes both ways. The decimals matter for reading as well, since a
    // text is compared with the value formatted in the same way.
    const Field fields[] = {
        {IDC_TRANSLATION_X, &v.translationX, factor, 3}, {IDC_TRANSLATION_Y, &v.translationY, factor, 3},
        {IDC_SCALE_X, &v.scaleX, 1, 3},                  {IDC_SCALE_Y, &v.scaleY, 1, 3},
        {IDC_PILOT_X, &v.pilotX, factor, 2},             {IDC_PILOT_Y, &v.pilotY, factor, 2},
        {IDC_PILOT_SCALE_X, &v.pilotScaleX, 1, 3},       {IDC_PILOT_SCALE_Y, &v.pilotScaleY, 1, 3},
        {IDC_TUBE, &v.tube, factor, 3},                  {IDC_DIFFERENCE, &v.difference, factor, 4},
        {IDC_RECT_X1, &v.rect.x1, factor, 2},            {IDC_RECT_X2, &v.rect.x2, factor, 2},
        {IDC_RECT_Y1, &v.rect.y1, factor, 2},            {IDC_RECT_Y2, &v.rect.y2, factor, 2},
    };
    // The earlier state is put back at the end rather than false, so a caller that is already
    // quiet stays quiet.
    const bool quiet = m_bQuiet;
    m_bQuiet = true;
    if (save) {
        for (const Field& f : fields) {
            // A text that still shows the value keeps it exactly (no rounding through the
            // shown decimals and unit).
            const std::string text = qx::ui::ToUtf8(Item<QLineEdit>(f.id)->text());
            double number = 0;
            // With 25.4 mm to the shown unit a tube of 10 mm shows as 0.394, and reading that back
            // would give 10.0076 mm and count as a change. A text that cannot be parsed leaves the
            // old value in place.
            if (text != qx::config::ShownNumber(*f.value / f.scale, f.decimals) && qx::config::ParseEditNumber(text, number))
                *f.value = number * f.scale;
        }
        // A coarse limit in millimetres that holds even when no field is known. The narrower limit
        // of the actual field is applied by OnRectLeft.
        for (double* coordinate : {&v.rect.x1, &v.rect.x2, &v.rect.y1, &v.rect.y2})
            *coordinate = std::clamp(*coordinate, -300.0, 300.0);
        double rotation = 0;
        const std::string rotationText = qx::ui::ToUtf8(Item<QLineEdit>(IDC_ROTATION)->text());
        if (rotationText != qx::config::ShownNumber(v.rotation, 2) && qx::config::ParseEditNumber(rotationText, rotation)) {
            // The small margin lets 360 through despite rounding. Beyond it the text goes back to
            // the old angle before the box appears, and v.rotation is not touched.
            if (std::fabs(rotation) > 360.01) {
                Item<QLineEdit>(IDC_ROTATION)->setText(qx::ui::ToQString(qx::config::ShownNumber(v.rotation, 2)));
                qx::ui::MessageBoxes::Show("Geben Sie eine Zahl zwischen -360 und 360 ein.",
                                           qx::ui::MessageBoxes::DefaultCaption(),
                                           qx::ui::MB_OK | qx::ui::MB_ICONEXCLAMATION);
            } else {
                v.rotation = rotation;
            }
        }
        v.maximalField = Item<QCheckBox>(IDC_MAXIMAL_FIELD)->isChecked();
        // The actual distance depends on the tube and difference just read, so it is brought up to
        // date before a caller looks at it.
        ComputeActual();
    } else {
        for (const Field& f : fields)
            Item<QLineEdit>(f.id)->setText(qx::ui::ToQString(qx::config::ShownNumber(*f.value / f.scale, f.decimals)));
        Item<QLineEdit>(IDC_ROTATION)->setText(qx::ui::ToQString(qx::config::ShownNumber(v.rotation, 2)));
        Item<QLineEdit>(IDC_FOCAL)->setText(qx::ui::ToQString(qx::config::ShownNumber(v.focal / factor, 3)));
        Item<QLineEdit>(IDC_NOMINAL)->setText(qx::ui::ToQString(qx::config::ShownNumber(v.nominal / factor, 3)));
        Item<QLineEdit>(IDC_ACTUAL)->setText(qx::ui::ToQString(qx::config::WorkingDistanceText(v.actual / factor)));
        Item<QCheckBox>(IDC_MAXIMAL_FIELD)->setChecked(v.maximalField);
        // The corners can be typed only while the maximal field is off. Disabling an edit that has
        // the focus makes it emit editingFinished, which m_bQuiet swallows here.
        for (const int id : kRectEdits)
            GetDlgItem(id)->setEnabled(!v.maximalField);
    }
    m_bQuiet = quiet;
}

// Does nothing before the first show. Reset is enabled after any change, but Apply needs a working
// distance of at least 0: nominal 200 with a difference of -250 gives -50 and leaves only Reset.
void CConfigurationMarkingHeadDialog::MarkChanged()
{
    if (!m_bInitialized)
        return;
    m_bChanged = true;
    ComputeActual();
    GetDlgItem(IDC_APPLY)->setEnabled(m_Values.actual >= 0);
    GetDlgItem(IDC_RESET)->setEnabled(true);
}

// Only schedules a paint. That paint may reload the page first if its data was marked as changed.
void CConfigurationMarkingHeadDialog::Redraw()
{
    if (QWidget* view = GetDlgItem(IDC_FIELD))
        view->update();
}

// Runs at each keystroke with leaving false and once more with leaving true. During typing an
// empty text or a lone minus is left alone, as it may be the start of a number.
void CConfigurationMarkingHeadDialog::OnPlacementEdit(int id, bool leaving)
{
    auto* focused = Item<QLineEdit>(id);
    const std::string text = qx::ui::ToUtf8(focused->text());
    // A text that is no number is undone by writing the last values back into the controls, which
    // drops the character just typed.
    if (!leaving && !text.empty() && text != "-" && !IsSignedNumber(text)) {
        Exchange(false);
        return;
    }
    const Values before = m_Values;
    m_bQuiet = true;
    // Goes through all eight edits and not just the one typed in, because Exchange(true) below
    // reads them all and should find no value out of range.
    for (const int edit : kPlacementEdits) {
        auto* field = Item<QLineEdit>(edit);
        const std::string current = qx::ui::ToUtf8(field->text());
        if (!leaving && edit == id && (current.empty() || current == "-"))
            continue;  // still being typed
        const PlacementRule rule = RuleOf(edit);
        // The limits are in millimetres and the text is in the shown unit, so lengths are divided
        // by the factor. Scales have no unit.
        const double scale = rule.length ? Factor() : 1.0;
        if (const auto replacement =
                qx::config::ClampedEditText(current, rule.minimum / scale, rule.maximum / scale, rule.neutral))
            field->setText(qx::ui::ToQString(*replacement));
    }
    m_bQuiet = false;
    Exchange(true);
    const Values& after = m_Values;
    // Compares the values and not the texts, so retyping the same number, as in 1.5 and 1.50, does
    // not mark the page as changed.
    const double moved = std::max({std::fabs(after.translationX - before.translationX),
                                   std::fabs(after.translationY - before.translationY),
                                   std::fabs(after.scaleX - before.scaleX), std::fabs(after.scaleY - before.scaleY),
                                   std::fabs(after.pilotX - before.pilotX), std::fabs(after.pilotY - before.pilotY),
                                   std::fabs(after.pilotScaleX - before.pilotScaleX),
                                   std::fabs(after.pilotScaleY - before.pilotScaleY)});
    if (moved >= kValueStep / 2)
        MarkChanged();
}

// Clamps the text, takes it over and recomputes everything that depends on the working distance.
// While typing it waits for a complete number; on leaving, an unfinished text is handed to
// ClampedEditText too.
void CConfigurationMarkingHeadDialog::OnDistanceEdit(int id, bool leaving)
{
    auto* edit = Item<QLineEdit>(id);
    const std::string text = qx::ui::ToUtf8(edit->text());
    if (!leaving && (text.empty() || text == "-"))
        return;
    if (!leaving && !IsSignedNumber(text)) {
        Exchange(false);
        return;
    }
    // The tube may be 0 to 150 mm and the difference -600 to 600 mm. Only the difference can be
    // negative.
    const double limit = id == IDC_TUBE ? 150 : 600;
    const double minimum = id == IDC_TUBE ? 0 : -600;
    if (const auto replacement = qx::config::ClampedEditText(text, minimum / Factor(), limit / Factor(), 0.0)) {
        m_bQuiet = true;
        edit->setText(qx::ui::ToQString(*replacement));
        m_bQuiet = false;
    }
    // Kept from before the exchange, so that the end of the method can tell whether the number
    // really changed.
    const double tube = m_Values.tube, difference = m_Values.difference;
    Exchange(true);
    if (!m_bInitialized)
        return;
    // Uses the new tube and difference, so it has to follow Exchange(true). The rectangle is
    // fitted after it, because it depends on the field just computed.
    ComputeMarkingField();
    qx::config::SetRectToMaximalField(m_Values.rect, m_Values.field, m_Values.maximalField);
    m_bQuiet = true;
    // These texts are written one by one instead of with Exchange(false), which would also
    // reformat the edit the user is typing in.
    for (const auto& [rectId, value] : {std::pair{IDC_RECT_X1, m_Values.rect.x1}, std::pair{IDC_RECT_X2, m_Values.rect.x2},
                                        std::pair{IDC_RECT_Y1, m_Values.rect.y1}, std::pair{IDC_RECT_Y2, m_Values.rect.y2}})
        Item<QLineEdit>(rectId)->setText(qx::ui::ToQString(qx::config::ShownNumber(value / Factor(), 2)));
    Item<QLineEdit>(IDC_ACTUAL)->setText(qx::ui::ToQString(qx::config::WorkingDistanceText(m_Values.actual / Factor())));
    m_bQuiet = false;
    Redraw();
    if (std::fabs(tube - m_Values.tube) >= kValueStep / 2 || std::fabs(difference - m_Values.difference) >= kValueStep / 2)
        MarkChanged();
}

// Reads the corners, limits them to the marking field and writes them back. The comparison comes
// after the clamping, so a corner that is pushed back to where it was is no change.
void CConfigurationMarkingHeadDialog::OnRectLeft()
{
    const FieldRect before = m_Values.rect;
    Exchange(true);
    if (!m_bInitialized)
        return;
    qx::config::ClampRectToField(m_Values.rect, m_Values.field);
    Exchange(false);
    Redraw();
    const FieldRect& r = m_Values.rect;
    if (std::max({std::fabs(r.x1 - before.x1), std::fabs(r.x2 - before.x2), std::fabs(r.y1 - before.y1),
                  std::fabs(r.y2 - before.y2)}) >= kValueStep / 2)
        MarkChanged();
}

void CConfigurationMarkingHeadDialog::OnRotationStep(int step)
{
    const double before = m_Values.rotation;
    // Steps by one whole degree and stops at the ends: 359.5 goes to 360, and a further step up
    // stays there and does not mark the page as changed.
    m_Values.rotation = std::clamp(before + (step > 0 ? 1.0 : -1.0), -360.0, 360.0);
    m_bQuiet = true;
    Item<QLineEdit>(IDC_ROTATION)->setText(qx::ui::ToQString(qx::config::ShownNumber(m_Values.rotation, 2)));
    m_bQuiet = false;
    // Needs the new text in the edit, since the picture is chosen from the text and not from
    // m_Values.
    UpdateMountingPicture();
    if (std::fabs(m_Values.rotation - before) >= kRotationStep)
        MarkChanged();
}

// Follows each keystroke. A number out of range is answered with a box inside Exchange, which puts
// the old angle back, so the comparison below then finds no change.
void CConfigurationMarkingHeadDialog::OnRotationText()
{
    if (!m_bInitialized)
        return;
    const double before = m_Values.rotation;
    Exchange(true);
    UpdateMountingPicture();
    if (std::fabs(m_Values.rotation - before) >= kRotationStep)
        MarkChanged();
}

void CConfigurationMarkingHeadDialog::OnMaximalField()
{
    Values& v = m_Values;
    v.maximalField = Item<QCheckBox>(IDC_MAXIMAL_FIELD)->isChecked();
    if (v.maximalField) {
        // Takes in corners that are typed but not yet read before they are replaced. The user's
        // own rectangle is then kept in savedRect, from where unticking the box brings it back.
        Exchange(true);
        v.savedRect = v.rect;
        v.rectSaved = true;
        v.rect = qx::config::MaximalRect(v.field);
    } else if (v.rectSaved) {
        v.rect = v.savedRect;
    }
    Exchange(false);
    Redraw();
    MarkChanged();
}

// Setting 1 means inches and anything else millimetres, which is also the default. It is read
// again at each show, so a unit switched in the meantime appears when the page is next opened.
void CConfigurationMarkingHeadDialog::SetUnitLabels()
{
    m_bInch = GetAppProfile().GetProfileInt("Unit", "Unit", 0) == 1;
    for (const int id : kUnitLabels)
        qx::appui::SetWindowTextW(*GetDlgItem(id), qx::appui::LoadTextW(m_bInch ? kHeadTextIn : kHeadTextMm));
}

void CConfigurationMarkingHeadDialog::UpdatePilotControls()
{
    CDatabaseClient* client = &m_Services.database;
    const std::string pilot = client ? client->GetText("EEPROM", "PILOTLASER") : std::string();
    // Exactly "ja" or "1" means present. Any other text, an empty one included, shows the note
    // instead of the fields.
    const bool present = pilot == "ja" || pilot == "1";
    for (const int id : kPilotControls)
        GetDlgItem(id)->setVisible(present);
    for (const int id : kNoPilot)
        GetDlgItem(id)->setVisible(!present);
}

void CConfigurationMarkingHeadDialog::UpdateMountingPicture()
{
    // atoi drops the decimals, so 89.9 selects the picture for 89, and an empty text or a lone
    // minus counts as 0.
    const int degrees = std::atoi(qx::ui::ToUtf8(Item<QLineEdit>(IDC_ROTATION)->text()).c_str());
    const int shown = qx::config::MountingPictureId(degrees);
    for (const int picture : qx::config::kMountingPictures)
        GetDlgItem(picture)->setVisible(picture == shown);
}

// --- the head --------------------------------------------------------------------------------------

void CConfigurationMarkingHeadDialog::Reload(bool force)
{
    if (!force && !m_Flags.Test(1 | 2))
        return;
    // Cleared before the work starts. The warnings below open boxes, and a paint behind such a box
    // would otherwise find the flags still set and start a second reload.
    m_Flags.Clear(1 | 2);
    m_bLensChanged = m_bScannerChanged = false;
    CDatabaseClient* client = &m_Services.database;
    CPerDatabase* db = client ? client->GetDatabase() : nullptr;
    if (!db)
        return;
    m_pHead.reset();
    // The page works on a clone, so edits do not reach the stored head until StoreHead. Without a
    // stored head it starts from a new one.
    if (auto* stored = dynamic_cast<PHead*>(db->GetEntry("Heads", HeadName().c_str())))
        m_pHead = stored->Clone();
    else
        m_pHead = std::make_unique<CHead>(db);
    m_bNoData = false;
    LoadHead();
    FillHeadTypes();
    SelectHeadType(m_strHeadType);
    SetDlgItemText(IDC_HEAD_TYPE_TEXT, m_strHeadType);
    // Looked up after SelectHeadType, which may have replaced an unknown type and changed
    // m_strHeadType.
    auto* scanner = dynamic_cast<CScanner*>(db->GetEntry("Scanner", m_strHeadType.c_str()));
    if (!scanner) {
        // A head type of the catalogue whose scanner the database lacks yet.
        auto* types = Item<QComboBox>(IDC_HEAD_TYPES);
        const int index = types->findText(qx::ui::ToQString(m_strHeadType));
        if (!m_strHeadType.empty() && index >= 0) {
            CreateScanner(m_strHeadType, qx::ui::ToUtf8(types->itemData(index).toString()));
            m_strHeadTypePath = qx::ui::ToUtf8(types->itemData(index).toString());
            scanner = dynamic_cast<CScanner*>(db->GetEntry("Scanner", m_strHeadType.c_str()));
        }
    }
    // FillHeadTypes and SelectHeadType may already have warned and set m_bNoData; the test avoids
    // a further box for the same cause.
    if (!scanner && !m_bNoData) {
        m_bNoData = true;
        Warn(kTextNoHeadFile);
    }
    // Has to happen before FillLenses: AcceptLens asks the head for its scanner and turns down
    // every lens when there is none.
    if (m_pHead)
        m_pHead->SetScannerName(m_strHeadType.c_str());
    FillLenses();
    if (!m_bNoData)
        SelectLens(m_strLens);
    // Searched only now because SelectLens may have put another lens in m_strLens.
    const int lens = FindLens(m_strLens);
    if (lens >= 0) {
        m_strLensPath = m_Lenses[static_cast<std::size_t>(lens)]->GetFileName();
        if (!CreateLens(lens))
            Warn(kTextNoHeadFile);
    }
    ComputeActual();
    // Without catalogue data the loaded numbers mean nothing, so the page shows its defaults
    // instead.
    if (m_bNoData)
        SetDefaults();
    Exchange(false);
}

// Takes the head's values from two places: properties of the database object and text entries
// under "EEPROM". A property that is missing leaves the current value alone, while a missing entry
// gets the fallback given with it.
void CConfigurationMarkingHeadDialog::LoadHead()
{
    CDatabaseClient* client = &m_Services.database;
    CPerDatabase* db = client->GetDatabase();
    const std::string headName = HeadName();
    qx::dbclient::DatabaseControlDriver control;
    control.AttachDispatch(client->GetDatabaseControl());
    Values& v = m_Values;
    // An exception ends the reading but not the method: values read so far stay, and the field and
    // the pilot position are still computed from them.
    try {
        // If there is no entry yet, a new head object is created and inserted, so that StoreHead
        // finds one to write to.
        if (!control.GetEntryW("Heads", headName, m_Object)) {
            if (m_Object.CreateDbObject("CHead"))
                control.InsertDbObjectW(m_Object, "Heads", headName);
        }
        std::string text;
        // An empty or missing name falls back to what the list shows. Reload refills the lists
        // after this method, so that is the entry from the previous fill.
        m_strHeadType = m_Object.GetPropertyW("HeadName", text) && !text.empty()
                            ? text
                            : qx::ui::ToUtf8(Item<QComboBox>(IDC_HEAD_TYPES)->currentText());
        m_strLens = m_Object.GetPropertyW("LensName", text) && !text.empty()
                        ? text
                        : qx::ui::ToUtf8(Item<QComboBox>(IDC_LENSES)->currentText());
        if (m_Object.GetPropertyW("Scale", text))
            qx::config::ParseXY(text, v.scaleX, v.scaleY);
        if (m_Object.GetPropertyW("Translation", text))
            qx::config::ParseXY(text, v.translationX, v.translationY);
        // A missing entry gives the fallback, which is 1 for scales and 0 for lengths. A text that
        // is no number gives 0 through atof.
        const auto eeprom = [client](const char* name, double fallback) {
            const std::string value = client->GetText("EEPROM", name);
            return value.empty() ? fallback : std::atof(value.c_str());
        };
        v.pilotScaleX = eeprom("MARKING_HEAD_PILOT_SCALE_X", 1.0);
        v.pilotScaleY = eeprom("MARKING_HEAD_PILOT_SCALE_Y", 1.0);
        m_pilotStored[0] = eeprom("MARKING_HEAD_PILOT_POS_X", 0.0);
        m_pilotStored[1] = eeprom("MARKING_HEAD_PILOT_POS_Y", 0.0);
        if (m_Object.GetPropertyW("Rotation", text))
            v.rotation = std::atof(text.c_str());
        v.tube = eeprom("TUBE_LENGTH", 0.0);
        if (!db->GetEntry("Heads", headName.c_str()))
            db->InsertEntry(new CHead(db), "Heads", headName.c_str());
        v.actual = eeprom("WORKING_DISTANCE", 0.0);
        v.difference = m_Object.GetPropertyW("FocalDifference", text) ? std::atof(text.c_str()) : 0.0;
        // Works back from the stored sum: 190 with a tube of 10 and a difference of -2 gives 182.
        // Once CreateLens succeeds, the mounting distance of the lens replaces it.
        v.nominal = v.actual - v.tube - v.difference;
        if (m_Object.GetPropertyW("UseEllipticMarkingField", text)) {
            // Any text other than exactly "false" turns the maximal field on.
            v.maximalField = text != "false";
            qx::SetEllipticMarkingField(v.maximalField);
        }
        FieldRect rect;
        // The stored rectangle also becomes the saved one, so unticking the maximal field returns
        // to it. A text that cannot be parsed leaves both as they were.
        if (m_Object.GetPropertyW("UserMarkingRect", text) && qx::config::ParseRect(text, rect)) {
            v.rect = rect;
            v.savedRect = rect;
            v.rectSaved = true;
        }
    } catch (const qx::DispatchException&) {
    }
    ComputeMarkingField();
    if (m_pHead)
        m_pHead->SetLens(m_strLens.c_str());
    // Needs the lens set just before, as the position is the stored fraction times that lens's
    // focal length.
    SetPilotFromStored();
}

// Lets the head work out its field from lens, scanner, tube and difference. If the head, its lens
// or its scanner is missing, the previous field stays.
void CConfigurationMarkingHeadDialog::ComputeMarkingField()
{
    if (!m_pHead)
        return;
    m_pHead->SetLens(m_strLens.c_str());
    m_pHead->SetScannerName(m_strHeadType.c_str());
    if (!m_pHead->GetLens() || !m_pHead->GetScanner())
        return;
    // Difference and names have to be set before UpdateDerived, and the field is asked for after
    // it. The tube is passed to the call itself.
    m_pHead->SetFocalDifference(static_cast<float>(m_Values.difference));
    m_pHead->UpdateDerived();
    float e = 0, f = 0, x = 0, y = 0;
    m_pHead->GetMarkingField(e, f, x, y, static_cast<float>(m_Values.tube));
    // The head answers in ten-thousandths, so 600000 becomes 60. All four are measured from the
    // centre: e and f are the half axes of the ellipse, x and y the half sides of the rectangle.
    m_Values.field = {e / 10000.0, f / 10000.0, x / 10000.0, y / 10000.0};
}

// --- the catalogues --------------------------------------------------------------------------------

void CConfigurationMarkingHeadDialog::FillHeadTypes()
{
    auto* types = Item<QComboBox>(IDC_HEAD_TYPES);
    m_bQuiet = true;
    types->clear();
    m_bQuiet = false;
    CDatabaseClient* client = &m_Services.database;
    const std::string allowed = client ? client->GetText("Laser", "ALLOWED_MARKING_HEADS") : std::string();
    std::vector<std::filesystem::path> files;
    std::error_code error;
    // With the error code a missing folder does not throw but gives no files, which ends in the
    // warning below.
    for (const auto& entry : std::filesystem::directory_iterator(m_strCatalogueFolder + "/comps", error))
        if (entry.is_regular_file() && entry.path().extension() == ".hd")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    int accepted = 0;
    for (const auto& path : files) {
        CKeyValueFile file;
        if (!file.Read(path.string().c_str()))
            continue;
        const std::optional<std::string> name = file.GetValue("NAME");
        if (!name || name->empty())
            continue;
        if (qx::config::IsHeadTypeAllowed(allowed, file.GetValue("PRODUCT_NUMBER"))) {
            // Sorted by name.
            int at = 0;
            // Stops at the first entry that is not smaller, so of two files with the same name the
            // later one stands first and is the one findText returns.
            while (at < types->count() && types->itemText(at) < qx::ui::ToQString(*name))
                ++at;
            types->insertItem(at, qx::ui::ToQString(*name), qx::ui::ToQString(path.string()));
            ++accepted;
        }
        // The speed limits go into the configuration for each readable file with a name, even if
        // the head type is not allowed and does not appear in the list.
        std::uint32_t speed = 0;
        if (file.GetValue("MAX_JUMP_SPEED", speed))
            m_Services.config.SetHeadMaxJumpSpeed(*name, speed);
        if (file.GetValue("MAX_MARKING_SPEED", speed))
            m_Services.config.SetHeadMaxMarkingSpeed(*name, speed);
    }
    if (accepted == 0) {
        Warn(kTextNoHeadFile);
        m_bNoData = true;
    }
}

// Takes over the file and keeps it if the current scanner allows the lens. An empty list of
// objectives allows any named lens; otherwise the product number has to be present and allowed.
void CConfigurationMarkingHeadDialog::AcceptLens(std::unique_ptr<CKeyValueFile> file)
{
    const std::optional<std::string> name = file->GetValue("NAME");
    const std::optional<std::string> number = file->GetValue("PRODUCT_NUMBER");
    const CScanner* scanner = m_pHead ? m_pHead->GetScanner() : nullptr;
    const bool accepted = scanner && name && !name->empty() &&
                          (scanner->GetAllowedObjectives().empty() || (number && m_pHead->IsObjectiveAllowed(*number)));
    if (accepted) {
        m_bQuiet = true;
        Item<QComboBox>(IDC_LENSES)->addItem(qx::ui::ToQString(*name));
        m_bQuiet = false;
        m_Lenses.push_back(std::move(file));
    } else {
        // A rejected lens leaves an empty place, so positions in m_Lenses do not match those in
        // the list. Always go from a list entry to its file by name, with FindLens, and expect
        // null entries.
        m_Lenses.push_back(nullptr);
    }
}

// Online the lenses come from the other side of the connection: one command for the directory,
// then one for each file. Offline, or without a connection control, the local folder is used.
void CConfigurationMarkingHeadDialog::FillLenses()
{
    CDatabaseClient* client = &m_Services.database;
    if (!client || !client->IsOnline() || !client->GetConnectionControl()) {
        FillLensesLocal();
        return;
    }
    m_Lenses.clear();
    Item<QComboBox>(IDC_LENSES)->clear();
    qx::dbclient::ConnectionControlDriver connection;
    connection.AttachDispatch(client->GetConnectionControl());
    // A failed directory request leaves the list empty, and an exception keeps the lenses read up
    // to then. SelectLens warns if nothing is in the list.
    try {
        std::string answer;
        if (!connection.SendAndWaitForAnswerW(qx::config::kDirLensesCommand, answer))
            return;
        for (const std::string& name : qx::config::ParseDirAnswer(answer)) {
            std::string content;
            if (!connection.SendAndWaitForAnswerW(qx::config::ReadLensFileCommand(name), content)) {
                m_Lenses.push_back(nullptr);
                continue;
            }
            AcceptLens(std::make_unique<CKeyValueFile>(content.data(), content.size(), name));
        }
    } catch (const qx::DispatchException&) {
    }
}

// Reads the .obj files under comps in the order of their paths. Unlike the online way it skips an
// unreadable file without leaving an empty place.
void CConfigurationMarkingHeadDialog::FillLensesLocal()
{
    m_Lenses.clear();
    Item<QComboBox>(IDC_LENSES)->clear();
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(m_strCatalogueFolder + "/comps", error))
        if (entry.is_regular_file() && entry.path().extension() == ".obj")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    if (files.empty()) {
        Warn(kTextNoLenses);
        return;
    }
    for (const auto& path : files) {
        auto file = std::make_unique<CKeyValueFile>();
        if (!file->Read(path.string().c_str()))
            continue;
        // The path is kept with the file because StoreHead needs it to fetch the lens by
        // m_strLensPath.
        file->SetFileName(path.string());
        AcceptLens(std::move(file));
    }
}

// Gives the position in m_Lenses, or -1, passing over the empty places. With equal names the first
// one wins.
int CConfigurationMarkingHeadDialog::FindLens(const std::string& name) const
{
    for (std::size_t i = 0; i < m_Lenses.size(); ++i)
        if (m_Lenses[i] && m_Lenses[i]->GetValue("NAME") == name)
            return static_cast<int>(i);
    return -1;
}

// Reads a scanner from its catalogue file and files it in the database under the type's name. The
// head is pointed to it only after that has worked.
bool CConfigurationMarkingHeadDialog::CreateScanner(const std::string& name, const std::string& path)
{
    CDatabaseClient* client = &m_Services.database;
    CPerDatabase* db = client ? client->GetDatabase() : nullptr;
    if (!db)
        return false;
    auto scanner = std::make_unique<CScanner>(db);
    if (!CLens::CreateScanner(scanner.get(), path.c_str(), true)) {
        Warn(kTextScannerFailed);
        return false;
    }
    if (!db->InsertEntry(scanner.get(), "Scanner", name.c_str())) {
        Warn(kTextScannerFailed);
        return false;
    }
    // From here on the database owns the scanner. On the failing paths above the unique_ptr still
    // does and deletes it.
    scanner.release();
    if (m_pHead)
        m_pHead->SetScannerName(name.c_str());
    return true;
}

bool CConfigurationMarkingHeadDialog::CreateLens(int index)
{
    // Set to 0 first, so a lens that fails leaves no numbers of its predecessor. DrawMarkingField
    // takes a focal length of 0 as a sign not to fill the maximal field.
    m_Values.focal = 0;
    m_Values.nominal = 0;
    CDatabaseClient* client = &m_Services.database;
    CPerDatabase* db = client ? client->GetDatabase() : nullptr;
    if (!db || index < 0 || index >= static_cast<int>(m_Lenses.size()) || !m_Lenses[static_cast<std::size_t>(index)]) {
        Warn(kTextNoLensFile);
        return false;
    }
    auto lens = std::make_unique<CLens>(db);
    if (!CLens::CreateLens(lens.get(), *m_Lenses[static_cast<std::size_t>(index)], true)) {
        Warn(kTextNoLensFile);
        return false;
    }
    // Read out before the insert, because after it the lens belongs to the database.
    const std::string name = lens->GetLensName();
    const double focal = lens->GetFocalLength();
    const double nominal = lens->GetMountingDistance();
    if (!db->InsertEntry(lens.get(), "Lenses", name.c_str())) {
        Warn(kTextNoLensFile);
        return false;
    }
    lens.release();
    m_Values.focal = focal;
    m_Values.nominal = nominal;
    if (m_pHead)
        ComputeMarkingField();
    return true;
}

// Chooses the type in the list and returns true if one is selected. A name that is not in the list
// is replaced by the first entry, which is stored at once after a warning; before the first show
// nothing is replaced.
bool CConfigurationMarkingHeadDialog::SelectHeadType(const std::string& name)
{
    CDatabaseClient* client = &m_Services.database;
    const bool online = client && client->IsOnline();
    auto* types = Item<QComboBox>(IDC_HEAD_TYPES);
    types->setVisible(!online);
    GetDlgItem(IDC_HEAD_TYPE_TEXT)->setVisible(online);
    const int index = types->findText(qx::ui::ToQString(name));
    if (index >= 0) {
        types->setCurrentIndex(index);
        return true;
    }
    if (types->count() == 0) {
        Warn(kTextHeadFileMissing);
        m_bNoData = true;
        return false;
    }
    if (!m_bInitialized)
        return false;
    types->setCurrentIndex(0);
    Warn(kTextScannerReplaced);
    // Called by hand, since setCurrentIndex does not emit activated.
    OnHeadTypeChosen();
    StoreHead();
    return true;
}

// Works like SelectHeadType for the lens. Once the page has been shown, it fails only when the
// list is empty.
bool CConfigurationMarkingHeadDialog::SelectLens(const std::string& name)
{
    auto* lenses = Item<QComboBox>(IDC_LENSES);
    const int index = lenses->findText(qx::ui::ToQString(name));
    if (index >= 0) {
        lenses->setCurrentIndex(index);
        return true;
    }
    if (lenses->count() == 0) {
        Warn(kTextLensMissing);
        return false;
    }
    if (!m_bInitialized)
        return false;
    Warn(kTextLensReplaced);
    lenses->setCurrentIndex(0);
    OnLensChosen();
    StoreHead();
    return true;
}

void CConfigurationMarkingHeadDialog::OnHeadTypeChosen()
{
    auto* types = Item<QComboBox>(IDC_HEAD_TYPES);
    const std::string name = qx::ui::ToUtf8(types->currentText());
    const std::string path = qx::ui::ToUtf8(types->currentData().toString());
    // The scanner is created before any member changes, so a failure keeps the previous head type.
    // CreateScanner also sets it on the head, which the filling of the lens list below relies on.
    if (!path.empty() && CreateScanner(name, path)) {
        m_bNoData = false;
        MarkChanged();
        m_strHeadType = name;
        m_strHeadTypePath = path;
        m_bScannerChanged = true;
        CDatabaseClient* client = &m_Services.database;
        if (!client || !client->IsOnline())
            FillLensesLocal();
        // The old lens is kept if the new scanner allows it; otherwise SelectLens moves to the
        // first one. With no lens at all the name is cleared and the defaults are shown.
        if (!SelectLens(m_strLens)) {
            m_strLens.clear();
            SetDefaults();
            Exchange(false);
            Redraw();
        }
    } else {
        Warn(kTextHeadFileMissing);
        m_bNoData = true;
    }
}

// Takes over the lens shown in the list and everything that depends on it: distances, pilot
// position, field and rectangle.
void CConfigurationMarkingHeadDialog::OnLensChosen()
{
    const std::string name = qx::ui::ToUtf8(Item<QComboBox>(IDC_LENSES)->currentText());
    const int index = FindLens(name);
    if (index >= 0)
        m_strLensPath = m_Lenses[static_cast<std::size_t>(index)]->GetFileName();
    const std::string previous = m_strLens;
    // Set before CreateLens, which computes the field with m_strLens. If that fails the previous
    // name is put back.
    m_strLens = name;
    if (CreateLens(index)) {
        m_bLensChanged = true;
        MarkChanged();
        // Brings in texts typed but not yet read, since Exchange(false) below overwrites the
        // edits.
        Exchange(true);
        m_Values.focal = m_Values.focal;  // taken by CreateLens
        // Tube and difference start again at 0, so the actual distance equals the nominal distance
        // of the new lens.
        m_Values.tube = 0;
        m_Values.difference = 0;
        ComputeActual();
        if (m_pHead)
            m_pHead->SetLens(m_strLens.c_str());
        // Computed from the stored fraction and not from the position shown, which belonged to the
        // old focal length.
        SetPilotFromStored();
        ComputeMarkingField();
        qx::config::ClampRectToField(m_Values.rect, m_Values.field);
        // The saved rectangle is shrunk along with the current one, so unticking the maximal field
        // does not bring back corners from a larger lens. A saved 60 with a clamped 45 becomes 45,
        // while a saved 30 stays.
        FieldRect& saved = m_Values.savedRect;
        const FieldRect& r = m_Values.rect;
        for (auto [kept, clamped] : {std::pair{&saved.x1, r.x1}, std::pair{&saved.x2, r.x2},
                                     std::pair{&saved.y1, r.y1}, std::pair{&saved.y2, r.y2}})
            if (std::fabs(clamped) < std::fabs(*kept))
                *kept = clamped;
        Exchange(false);
    } else {
        m_strLens = previous;
    }
    Redraw();
    Exchange(false);
}

// --- storing ---------------------------------------------------------------------------------------

void CConfigurationMarkingHeadDialog::Apply()
{
    CDatabaseClient* client = &m_Services.database;
    if (client && client->IsOnline() && m_Services.laserStatus.IsLaserOperable()) {
        Warn(kTextKeySwitch);
        return;
    }
    if (m_pHead) {
        Exchange(true);
        // Turns the shown pilot position into its fraction while the focal length is the one it
        // was entered for.
        StorePilotFromShown();
        StoreHead();
        SelectLens(m_strLens);
        m_bLensChanged = m_bScannerChanged = m_bChanged = false;
        GetDlgItem(IDC_APPLY)->setEnabled(false);
        GetDlgItem(IDC_RESET)->setEnabled(false);
        qx::SetEllipticMarkingField(m_Values.maximalField);
        if (client && client->GetFileManager())
            client->GetFileManager()->AutoSave(false);
    }
    Exchange(false);
    Redraw();
}

// Writes the head to the database object, to the local copy of the head and to the "EEPROM"
// entries. The three have to agree, because LoadHead reads some values from the object and others
// from the entries.
void CConfigurationMarkingHeadDialog::StoreHead()
{
    CDatabaseClient* client = &m_Services.database;
    CPerDatabase* db = client ? client->GetDatabase() : nullptr;
    if (!db)
        return;
    qx::ui::WaitCursor wait;
    qx::dbclient::DatabaseControlDriver control;
    control.AttachDispatch(client->GetDatabaseControl());
    const std::string headName = HeadName();
    const Values& v = m_Values;
    try {
        // Only a newly chosen type is imported. The scanner goes into the controlled database and,
        // as a separate object, into the local one.
        if (m_bScannerChanged && !m_strHeadTypePath.empty()) {
            qx::dbclient::DbObjectDriver scanner(qx::dbclient::DbObjectDriver::kProgId);
            // Passed by reference below, so the string has to live until the call returns.
            std::u16string path = qx::ui::ToU16(qx::ui::ToQString(m_strHeadTypePath));
            if (!scanner.IsValid())
                return;
            scanner.CallBool(IActiveDbObject::ImportW,
                             {qx::Variant(qx::dbclient::AsciiText("hd")), qx::Variant::Ref(&path)});
            control.InsertDbObjectW(scanner, "Scanner", m_strHeadType);
            auto local = std::make_unique<CScanner>(db);
            if (CLens::CreateScanner(local.get(), m_strHeadTypePath.c_str(), true) &&
                db->InsertEntry(local.get(), "Scanner", m_strHeadType.c_str()))
                local.release();
        }
        // Only a newly chosen lens is copied to the "Lenses" table, under its name. The base name
        // of its file goes into the text entries as well.
        if (m_bLensChanged && !m_strLensPath.empty()) {
            qx::dbclient::DbObjectDriver lens(qx::dbclient::DbObjectDriver::kProgId);
            if (!lens.IsValid())
                return;
            if (control.GetEntryW("CLens", m_strLensPath, lens))
                control.InsertDbObjectW(lens, "Lenses", m_strLens);
            const std::string base = qx::config::ComponentBaseName(m_strLensPath);
            if (!base.empty())
                client->CreateTextEntry("EEPROM", "LENS_OBJECTIV", base);
        }
        // The entry is created if it is missing. If the insert fails the object is still ours and
        // is deleted, and the null pointer makes set skip the local copy.
        auto* local = dynamic_cast<PHead*>(db->GetEntry("Heads", headName.c_str()));
        if (!local) {
            local = new CHead(db);
            if (!db->InsertEntry(local, "Heads", headName.c_str())) {
                delete local;
                local = nullptr;
            }
        }
        // Sets a property on the object and on the local head together. The object itself is
        // handed to the database only by InsertDbObjectW at the end, so a new property has to be
        // set before that.
        const auto set = [&](const char* property, const std::string& text) {
            m_Object.SetPropertyW(property, text);
            if (local)
                local->SetAttribute(property, text.c_str());
        };
        const auto eeprom = [&](const char* name, const std::string& text) {
            client->CreateTextEntry("EEPROM", name, text);
        };
        const auto f = [](double value) { return qx::FormatFixed(value, 6); };
        set("UserMarkingRect", qx::config::FormatRect(v.rect));
        set("Rotation", qx::FormatFixed(v.rotation, 2));
        eeprom("MARKING_HEAD_ROTATION", qx::FormatFixed(v.rotation, 2));
        eeprom("MARKING_HEAD_PILOT_SCALE_X", f(v.pilotScaleX));
        eeprom("MARKING_HEAD_PILOT_SCALE_Y", f(v.pilotScaleY));
        // Selects the lens whose focal length StorePilotFromShown divides by: 3.2 at 160 is stored
        // as 0.020000.
        if (m_pHead)
            m_pHead->SetLens(m_strLens.c_str());
        StorePilotFromShown();
        eeprom("MARKING_HEAD_PILOT_POS_X", f(m_pilotStored[0]));
        eeprom("MARKING_HEAD_PILOT_POS_Y", f(m_pilotStored[1]));
        set("PilotScale", qx::config::FormatXY(v.pilotScaleX, v.pilotScaleY));
        set("PilotTranslation", qx::config::FormatXY(v.pilotX, v.pilotY));
        set("Translation", qx::config::FormatXY(v.translationX, v.translationY));
        eeprom("MARKING_HEAD_POSITION_X", f(v.translationX));
        eeprom("MARKING_HEAD_POSITION_Y", f(v.translationY));
        set("Scale", qx::config::FormatXY(v.scaleX, v.scaleY));
        eeprom("MARKING_HEAD_SCALE_X", f(v.scaleX));
        eeprom("MARKING_HEAD_SCALE_Y", f(v.scaleY));
        set("UseEllipticMarkingField", v.maximalField ? "true" : "false");
        set("FocalDifference", f(v.difference));
        set("TubeLength", f(v.tube));
        eeprom("TUBE_LENGTH", f(v.tube));
        // Stored as the full sum. LoadHead subtracts tube and difference again to get the nominal
        // distance, so the three entries have to be written together.
        eeprom("WORKING_DISTANCE", f(v.nominal + v.tube + v.difference));
        set("HeadName", m_strHeadType);
        set("LensName", m_strLens);
        control.InsertDbObjectW(m_Object, "Heads", headName);
    } catch (const qx::DispatchException&) {
        return;
    }
    // This page's own flags are registered too, so they are cleared after the marking and not
    // before. The other way round the next paint would reload what was just written.
    m_Services.dirtyFlags.MarkAll(2);
    m_Services.dirtyFlags.MarkAll(16);
    m_Flags.Clear(1 | 2);  // the page wrote them; its values are the stored ones
    Redraw();
    m_bLensChanged = m_bScannerChanged = m_bChanged = false;
    if (m_bInitialized) {
        GetDlgItem(IDC_APPLY)->setEnabled(false);
        GetDlgItem(IDC_RESET)->setEnabled(false);
    }
}

// Asks first, then loads the stored head again. The change marks are cleared after Reload, because
// replacing a missing type or lens in there can set them again.
void CConfigurationMarkingHeadDialog::OnReset()
{
    if (UniMessageBoxId(kTextHeadDiscard, qx::ui::MB_YESNO | qx::ui::MB_ICONQUESTION) != qx::ui::IDYES)
        return;
    Reload(true);
    qx::config::SetRectToMaximalField(m_Values.rect, m_Values.field, m_Values.maximalField);
    Exchange(false);
    m_bChanged = m_bLensChanged = m_bScannerChanged = false;
    UpdateMountingPicture();
    GetDlgItem(IDC_APPLY)->setEnabled(false);
    GetDlgItem(IDC_RESET)->setEnabled(false);
    Redraw();
}

bool CConfigurationMarkingHeadDialog::OnCommand(int id)
{
    switch (id) {
    case IDC_APPLY:
        Apply();
        return true;
    case IDC_RESET:
        OnReset();
        return true;
    default:
        return CConfigurationPage::OnCommand(id);
    }
}

// Writes the values into the controls again, which drops any text that was typed but not taken
// over.
void CConfigurationMarkingHeadDialog::OnReselected()
{
    Exchange(false);
}

// Loads the page anew at each show, so changes made elsewhere are seen.
void CConfigurationMarkingHeadDialog::showEvent(QShowEvent* event)
{
    CConfigurationPage::showEvent(event);
    const bool first = !m_bInitialized;
    // Set before Reload, since SelectHeadType, SelectLens and MarkChanged hold back until then and
    // a missing type or lens would not be replaced at the first show.
    m_bInitialized = true;
    // Before anything that may ask in a box: controls sharing a place show one at a time (the
    // pilot fields or the note that there is no pilot laser; the head type's list offline,
    // its name online; one picture of the mounting).
    UpdatePilotControls();
    const bool online = m_Services.database.IsOnline();
    GetDlgItem(IDC_HEAD_TYPES)->setVisible(!online);
    GetDlgItem(IDC_HEAD_TYPE_TEXT)->setVisible(online);
    UpdateMountingPicture();
    SetDefaults();
    SetUnitLabels();
    Reload(true);
    qx::config::SetRectToMaximalField(m_Values.rect, m_Values.field, m_Values.maximalField);
    Exchange(false);
    UpdateMountingPicture();
    Redraw();
    if (first) {
        ApplyAccessRights();
        m_bChanged = false;
    }
    // A head type that differs from the one at the last show can be applied even if nothing was
    // edited here. At the first show there is nothing to compare with.
    const bool newHeadType = !first && m_strHeadType != m_strPreviousHeadType;
    m_strPreviousHeadType = m_strHeadType;
    GetDlgItem(IDC_APPLY)->setEnabled((m_bChanged || newHeadType) && m_Values.actual >= 0);
    GetDlgItem(IDC_RESET)->setEnabled(m_bChanged);
}

// Settles open edits before the page goes away: a negative distance is dropped without a question,
// otherwise the user chooses between storing and discarding.
void CConfigurationMarkingHeadDialog::hideEvent(QHideEvent* event)
{
    if (m_Values.actual < 0) {
        // A negative working distance is never kept.
        Reload(true);
        qx::config::SetRectToMaximalField(m_Values.rect, m_Values.field, m_Values.maximalField);
        Exchange(false);
        m_bChanged = false;
    } else if (m_bChanged && GetDlgItem(IDC_APPLY)->isEnabled()) {
        if (UniMessageBoxId(kTextAskApply, qx::ui::MB_YESNO | qx::ui::MB_ICONQUESTION) == qx::ui::IDYES) {
            Apply();
        } else {
            Reload(true);
            qx::config::SetRectToMaximalField(m_Values.rect, m_Values.field, m_Values.maximalField);
            Exchange(false);
            m_bChanged = m_bLensChanged = m_bScannerChanged = false;
            GetDlgItem(IDC_APPLY)->setEnabled(false);
            GetDlgItem(IDC_RESET)->setEnabled(false);
        }
    }
    CConfigurationPage::hideEvent(event);
}

// --- drawing ---------------------------------------------------------------------------------------

void CConfigurationMarkingHeadDialog::DrawMarkingField(QPainter& painter, int width, int height) const
{
    if (!m_pHead || width < 3 || height < 3)
        return;
    const Values& v = m_Values;
    const QColor red(255, 0, 0), blue(0, 0, 255);
    painter.save();
    painter.setClipRect(0, 0, width, height);
    // The hatching leaves the gaps between its lines unpainted, so the white has to go underneath.
    // What stays hatched in red at the end lies outside the field.
    painter.fillRect(0, 0, width, height, Qt::white);
    painter.fillRect(0, 0, width, height, QBrush(red, Qt::BDiagPattern));
    const qx::config::FieldView view = qx::config::MakeFieldView(v.field, v.rect, v.maximalField, width, height);
    // Field X runs up the area, field Y to the right.
    const auto area = [&view](double x1, double x2, double y1, double y2) {
        return QRectF(QPointF(view.Column(y1), view.Row(x2)), QPointF(view.Column(y2), view.Row(x1)));
    };
    const QRectF ellipse = area(-v.field.e, v.field.e, -v.field.f, v.field.f);
    const QRectF rectangle = area(-v.field.x, v.field.x, -v.field.y, v.field.y);
    QPainterPath ellipsePath;
    ellipsePath.addEllipse(ellipse.adjusted(-1, -1, 1, 1));
    QPainterPath rectPath;
    rectPath.addRect(rectangle.adjusted(-1, -1, 1, 1));
    // A point can be marked only where it lies inside both the ellipse and the rectangle, so their
    // common part is the usable field.
    const QPainterPath both = ellipsePath.intersected(rectPath);
    // The maximal field is hatched in blue as a whole. With a focal length of 0, meaning no lens,
    // nothing is filled.
    if (v.maximalField && v.focal != 0) {
        painter.setPen(QPen(blue, 1));
        painter.setBrush(QBrush(blue, Qt::BDiagPattern));
        painter.drawPath(both);
    } else if (!v.maximalField && v.rect.x2 >= v.rect.x1 && v.rect.y2 >= v.rect.y1) {
        painter.setPen(QPen(red, 1));
        painter.setBrush(Qt::white);
        painter.drawPath(both);
        QRectF user = area(v.rect.x1, v.rect.x2, v.rect.y1, v.rect.y2);
        // A rectangle without width or height is drawn at least one pixel wide and high, so it
        // remains visible.
        user.setWidth(std::max(user.width(), 1.0));
        user.setHeight(std::max(user.height(), 1.0));
        painter.setPen(QPen(blue, 1));
        painter.setBrush(QBrush(blue, Qt::BDiagPattern));
        painter.drawRect(user);
        // Within the user's rectangle the ellipse is drawn once more, which shows where it cuts
        // off the corners. The clip is opened again afterwards for the centre lines.
        painter.setClipRect(user, Qt::IntersectClip);
        painter.setPen(QPen(red, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(ellipse);
        painter.setClipRect(0, 0, width, height);
    }
    painter.setPen(QPen(Qt::black, 1));
    painter.drawLine(QPointF(width / 2.0, 0), QPointF(width / 2.0, height));
    painter.drawLine(QPointF(0, height / 2.0), QPointF(width, height / 2.0));
    painter.restore();
}
