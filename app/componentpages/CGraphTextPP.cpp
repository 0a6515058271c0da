/*
 * Builds the property strip for a text component and carries its values both ways. A load turns
 * line feed and spacing into list texts and remembers them; a save reads the texts back, compares
 * them with the remembered ones, limits a changed value to the elliptic field and sends a modified
 * copy of the text properties. m_bFilling must be set while code changes the two lists, or the
 * edit handlers would take that for typing. The dialogs and in-place editing work through the
 * controller, and in-place editing locks the page from StartTextEdit until CommitContent ends it.
 */
#include "app/componentpages/CGraphTextPP.h"

#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "app/componentpages/CGraphPropertyContainer.h"
#include "app/editcmds/CGraphTextFieldDlg.h"
#include "app/editcmds/CGraphTextRingmarking.h"
#include "app/editcmds/IPropertyHost.h"
#include "app/editcmds/PageControls.h"
#include "app/editcmds/textedit/CGraphEditTextDialog.h"
#include "app/editor/CGraphController.h"
#include "app/editor/CGraphModel.h"
#include "app/editor/CGraphViewport.h"
#include "app/editor/EditCommands.h"
#include "app/editorbase/CGraphTextFieldComponent.h"
#include "app/editorbase/CGraphTextProperties.h"
#include "app/ui/controls/BitmapResources.h"
#include "app/ui/controls/CNumEdit.h"
#include "app/ui/controls/ControlText.h"
#include "core/persist/NumberText.h"
#include "platform/diagram/Node.h"
#include "diagramview/Canvas.h"
#include "uikit/FieldExchange.h"
#include "uikit/MessageBoxes.h"

using qx::diagram::IntRect;
using TextPP = CGraphTextPP;

namespace {

using qx::appui::DialogItem;
using qx::appui::kCheckBox;
using qx::appui::kComboBox;
using qx::appui::kStatic;
using namespace qx::editcmds;

// Template 17107: a strip of 451 x 34 dialog units in two rows.
constexpr DialogItem kTextPageItems[] = {
    {14871, kStatic, 4, 6, 8, 8, 14871},
    {TextPP::IDC_X, MakeNumEdit, 13, 4, 40, 12, 0},
    {TextPP::IDC_SPIN_X, MakeSpin, 53, 4, 9, 12, 0},
    {14872, kStatic, 66, 6, 8, 8, 14872},
    {TextPP::IDC_Y, MakeNumEdit, 75, 4, 40, 12, 0},
    {TextPP::IDC_SPIN_Y, MakeSpin, 115, 4, 9, 12, 0},
    {14876, kStatic, 128, 6, 8, 8, 14876},
    {TextPP::IDC_WIDTH, MakeNumEdit, 137, 4, 40, 12, 0},
    {TextPP::IDC_SPIN_WIDTH, MakeSpin, 177, 4, 9, 12, 0},
    {14877, kStatic, 190, 6, 8, 8, 14877},
    {TextPP::IDC_HEIGHT, MakeNumEdit, 199, 4, 40, 12, 0},
    {TextPP::IDC_SPIN_HEIGHT, MakeSpin, 239, 4, 9, 12, 0},
    {TextPP::IDC_FIELD_BUTTON, MakeImageButton, 254, 3, 20, 14, 0},
    {TextPP::IDC_RING_BUTTON, MakeImageButton, 278, 3, 20, 14, 0},
    {TextPP::IDC_ROTATION, MakeNumEdit, 13, 19, 30, 12, 0},
    {TextPP::IDC_SPIN_ROTATION, MakeSpin, 43, 19, 9, 12, 0},
    {TextPP::IDC_KEEP, kCheckBox, 56, 20, 10, 10, 0},
    {TextPP::IDC_KEEP_IMAGE, MakePictureButton, 66, 18, 9, 14, 0},
    {TextPP::IDC_MIRROR_X, MakeImageButton, 79, 18, 14, 14, 0},
    {TextPP::IDC_MIRROR_Y, MakeImageButton, 94, 18, 14, 14, 0},
    {TextPP::IDC_TURN_PLUS, MakeImageButton, 109, 18, 14, 14, 0},
    {TextPP::IDC_TURN_MINUS, MakeImageButton, 124, 18, 14, 14, 0},
    {TextPP::IDC_FEED_IMAGE, MakePictureButton, 141, 19, 12, 12, 0},
    {TextPP::IDC_FEED, kComboBox, 154, 19, 38, 12, 0},
    {TextPP::IDC_SPACING_IMAGE, MakePictureButton, 196, 19, 12, 12, 0},
    {TextPP::IDC_SPACING, kComboBox, 209, 19, 38, 12, 0},
    {TextPP::IDC_FILL, MakeFillButton, 254, 19, 48, 12, TextPP::IDC_FILL},
    {15272, kStatic, 310, 6, 40, 8, 15272},
    {TextPP::IDC_INDEX, kComboBox, 352, 4, 40, 12, 0},
    {15277, kStatic, 310, 21, 40, 8, 15277},
    {TextPP::IDC_LAYER, MakeUniCombo, 352, 19, 84, 12, 0},
    {TextPP::IDC_HIDE, MakePictureButton, 440, 2, 8, 8, 0},
};
constexpr qx::appui::DialogTemplate kTextPageTemplate{0, 451, 34, kTextPageItems, "MS Shell Dlg", 8};

// Hands the base page the ids of the controls it drives. The two lists and the field and ring
// buttons are not among them; CGraphTextPP handles those itself.
CGraphComponentPage::Ids TextPageIds()
{
    CGraphComponentPage::Ids ids;
    ids.x = TextPP::IDC_X, ids.y = TextPP::IDC_Y, ids.width = TextPP::IDC_WIDTH, ids.height = TextPP::IDC_HEIGHT;
    ids.rotation = TextPP::IDC_ROTATION;
    ids.spinX = TextPP::IDC_SPIN_X, ids.spinY = TextPP::IDC_SPIN_Y, ids.spinWidth = TextPP::IDC_SPIN_WIDTH;
    ids.spinHeight = TextPP::IDC_SPIN_HEIGHT, ids.spinRotation = TextPP::IDC_SPIN_ROTATION;
    ids.index = TextPP::IDC_INDEX, ids.layer = TextPP::IDC_LAYER, ids.fill = TextPP::IDC_FILL;
    ids.keepRatio = TextPP::IDC_KEEP, ids.keepRatioImage = TextPP::IDC_KEEP_IMAGE, ids.hide = TextPP::IDC_HIDE;
    ids.turnPlus = TextPP::IDC_TURN_PLUS, ids.turnMinus = TextPP::IDC_TURN_MINUS;
    // 14901 mirrors across the vertical axis, 14753 across the horizontal one.
    ids.mirrorA = TextPP::IDC_MIRROR_X, ids.ax = -1.0, ids.ay = 1.0;
    ids.mirrorB = TextPP::IDC_MIRROR_Y, ids.bx = 1.0, ids.by = -1.0;
    return ids;
}

// The text-field and ring buttons' pictures (normal, pressed, disabled) and those of the
// two lists.
constexpr int kFieldImages[3] = {17440, 17576, 17575};
// The order normal, pressed, disabled is relied on twice: TextPageImage picks the ink by position,
// and StateIcon the icon mode.
constexpr int kRingImages[3] = {17560, 17561, 17559};
constexpr int kFeedImage = 17500;
constexpr int kSpacingImage = 17407;

// Draws the 20 x 20 picture for one id. An id outside the field, ring and feed groups falls
// through to the spacing picture, so a new picture needs its own branch before the last one. Qt
// counts arc angles in sixteenths of a degree, so the ring's arc starts at 20 degrees and spans
// 140, ending at 160.
QImage TextPageImage(int id)
{
    QImage image(20, 20, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so the background is filled before anything is painted.
    image.fill(QColor(0xEA, 0xEA, 0xEA));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const bool disabled = id == kFieldImages[2] || id == kRingImages[2];
    const bool pressed = id == kFieldImages[1] || id == kRingImages[1];
    const QColor ink = disabled ? QColor(0xA0, 0xA0, 0xA0) : pressed ? QColor(0x20, 0x40, 0xA0) : QColor(Qt::black);
    p.setPen(QPen(ink, 1.2));
    if (id == kFieldImages[0] || id == kFieldImages[1] || id == kFieldImages[2]) {
        // A field frame with two lines of text and the width arrow below.
        p.drawRect(QRectF(2.5, 2.5, 15, 10));
        p.drawLine(QPointF(5, 6), QPointF(15, 6));
        p.drawLine(QPointF(5, 9), QPointF(12, 9));
        p.drawLine(QPointF(2.5, 16), QPointF(17.5, 16));
        p.drawLine(QPointF(2.5, 16), QPointF(5, 14.5));
        p.drawLine(QPointF(17.5, 16), QPointF(15, 14.5));
    } else if (id == kRingImages[0] || id == kRingImages[1] || id == kRingImages[2]) {
        // Letters along an arc.
        p.drawArc(QRectF(3, 3, 14, 14), 20 * 16, 140 * 16);
        QFont font = p.font();
        font.setPixelSize(7);
        p.setFont(font);
        p.drawText(QRectF(0, 9, 20, 10), Qt::AlignCenter, QStringLiteral("abc"));
    } else if (id == kFeedImage) {
        // Two lines and the distance between them.
        p.drawLine(QPointF(2, 4), QPointF(12, 4));
        p.drawLine(QPointF(2, 15), QPointF(12, 15));
        p.drawLine(QPointF(16, 4), QPointF(16, 15));
        p.drawLine(QPointF(16, 4), QPointF(14.5, 6.5));
        p.drawLine(QPointF(16, 4), QPointF(17.5, 6.5));
        p.drawLine(QPointF(16, 15), QPointF(14.5, 12.5));
        p.drawLine(QPointF(16, 15), QPointF(17.5, 12.5));
    } else {
        // Two letters and the gap between them.
        QFont font = p.font();
        font.setPixelSize(10);
        p.setFont(font);
        p.drawText(QRectF(0, 0, 20, 12), Qt::AlignCenter, QStringLiteral("A  B"));
        p.drawLine(QPointF(7, 16), QPointF(13, 16));
        p.drawLine(QPointF(7, 16), QPointF(9, 14.5));
        p.drawLine(QPointF(13, 16), QPointF(11, 14.5));
    }
    return image;
}

// The page's own pictures, unless the program carries resources under their ids.
void RegisterTextPageImages()
{
    for (int id : {kFieldImages[0], kFieldImages[1], kFieldImages[2], kRingImages[0], kRingImages[1], kRingImages[2],
                   kFeedImage, kSpacingImage})
        if (qx::appui::LoadBitmapResource(id).isNull())
            qx::appui::RegisterBitmap(id, TextPageImage(id));
}

// The pressed picture is stored under QIcon::Active, the mode Qt uses while the user interacts
// with a control, such as when the mouse is over it. Taking the array by reference makes the
// compiler insist on exactly three ids.
QIcon StateIcon(const int (&ids)[3])
{
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(qx::appui::LoadBitmapResource(ids[0])), QIcon::Normal);
    icon.addPixmap(QPixmap::fromImage(qx::appui::LoadBitmapResource(ids[1])), QIcon::Active);
    icon.addPixmap(QPixmap::fromImage(qx::appui::LoadBitmapResource(ids[2])), QIcon::Disabled);
    return icon;
}

// The number at the start of a list text ("%f"); none for a text without one.
std::optional<float> LeadingNumber(const std::string& text)
{
    // std::from_chars accepts neither leading blanks nor a plus sign, so both are stepped over by
    // hand.
    std::size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
        ++at;
    if (at < text.size() && text[at] == '+')
        ++at;
    float value = 0;
    // Parsing stops at the first character that does not fit: " 2.5 mm" gives 2.5, "mm" gives no
    // value. The decimal separator is a point whatever the locale. from_chars also reads "inf" and
    // "nan", hence the test for a finite result.
    const auto [ptr, ec] = std::from_chars(text.data() + at, text.data() + text.size(), value, std::chars_format::general);
    if (ec != std::errc() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// A value in millimetres as a list text: "%.4f" in inch, "%.2f" in millimetre, trailing
// zeros dropped down to one digit.
std::string ListText(double millimetres, float unitScale, int decimals)
{
    // unitScale is the number of millimetres in one shown unit: 1.3 mm at a scale of 25.4 and four
    // decimals becomes 0.0512.
    return StripTrailingZeros(qx::FormatFixed(millimetres / unitScale, decimals));
}

// A scale above 1 gets four decimals because two would lose too much: 1.5 mm is 0.0591 inch, which
// reads back as 1.501 mm, while 0.06 would read back as 1.524 mm.
std::vector<std::string> Entries(std::initializer_list<double> millimetres, float unitScale)
{
    std::vector<std::string> entries;
    for (double value : millimetres)
        entries.push_back(ListText(value, unitScale, unitScale > 1.0f ? 4 : 2));
    return entries;
}

}  // namespace

// The choices are fixed in millimetres and converted for display, so the inch list holds uneven
// numbers: 3.0 mm is offered as 0.1181. The same goes for SpacingEntries.
std::vector<std::string> CGraphTextPP::FeedEntries(float unitScale)
{
    return Entries({0.5, 1.0, 1.3, 1.5, 2.0, 3.0}, unitScale);
}

std::vector<std::string> CGraphTextPP::SpacingEntries(float unitScale)
{
    return Entries({0.0, 1.0, 3.0, 5.0, 7.0, 10.0}, unitScale);
}

CGraphTextPP::CGraphTextPP(QWidget* parent) : CGraphComponentPage(kTextPageTemplate, TextPageIds(), parent)
{
    setObjectName(QStringLiteral("CGraphTextPP"));
    // The editor's largest extent (22500000 units) bounds the sizes and the edited text.
    m_fMinPageSize = 0.01f;
    // CommitContent holds this limit against bounds divided by 10000, and 22500000 / 10000 is
    // 2250.
    m_fMaxPageSize = 2250.0f;
    m_fMinSize = m_fMinPageSize;
    m_fMaxSize = m_fMaxPageSize;
    // Has to run before OnInitDialog, which loads pictures under these ids.
    RegisterTextPageImages();
    for (int id : {IDC_FEED, IDC_SPACING}) {
        QComboBox* list = Combo(id);
        if (list == nullptr)
            continue;
        // Must come before the connections below, because a QComboBox has a line edit only while
        // it is editable. NoInsert keeps Return from adding typed text to the entries.
        list->setEditable(true);
        list->setInsertPolicy(QComboBox::NoInsert);
        QObject::connect(list, &QComboBox::activated, this, [this, id](int) {
            if (id == IDC_FEED)
                OnFeedSelected();
            else
                OnSpacingSelected();
        });
        // Unlike activated, which follows a choice by the user, editTextChanged is also emitted
        // when code changes the text. That is why the methods that set the text raise m_bFilling.
        QObject::connect(list, &QComboBox::editTextChanged, this, [this, id](const QString&) {
            if (id == IDC_FEED)
                OnFeedEdited();
            else
                OnSpacingEdited();
        });
        // Comes on Return and when the field loses the focus, so a typed value is stored once it
        // is complete and not at each key.
        QObject::connect(list->lineEdit(), &QLineEdit::editingFinished, this, [this] { OnListLeft(); });
    }
    if (auto* hide = Item<CPictureButton>(IDC_HIDE))
        hide->onClicked = [this] {
            if (m_pHost != nullptr && m_pHost->GetWindow() != nullptr)
                m_pHost->GetWindow()->hide();
        };
}

CGraphTextPP::~CGraphTextPP() = default;

bool CGraphTextPP::OnInitDialog()
{
    // Read before the base call, so that the flag still tells whether this is the first run.
    // Labels, pictures and button icons are set up on that run only.
    const bool first = !m_bInitialised;
    CGraphComponentPage::OnInitDialog();
    if (!first)
        return true;
    for (int id : {15272, 15277})
        SetDlgItemTextFromId(this, static_cast<unsigned>(id));
    SetBitmap(GetDlgItem(IDC_MIRROR_X), 17489);
    SetBitmap(GetDlgItem(IDC_MIRROR_Y), 17311);
    SetBitmap(GetDlgItem(IDC_FEED_IMAGE), kFeedImage);
    SetBitmap(GetDlgItem(IDC_SPACING_IMAGE), kSpacingImage);
    const std::pair<int, const int(*)[3]> buttons[] = {{IDC_FIELD_BUTTON, &kFieldImages}, {IDC_RING_BUTTON, &kRingImages}};
    for (const auto& [id, images] : buttons) {
        if (auto* button = Item<QPushButton>(id)) {
            // Named by the dialog each opens ("Textfeld", "Ringbeschriftung").
            button->setAccessibleName(QString::fromStdU16String(
                qx::appui::LoadTextW(id == IDC_FIELD_BUTTON ? 17142u : 17154u)));
            button->setIcon(StateIcon(*images));
            button->setIconSize(QSize(20, 20));
            button->setFlat(true);
        }
    }
    return true;
}

// The unit can change while the page is hidden, so it is checked at each show. The lists are
// rebuilt only if it differs from the one they were last filled for.
void CGraphTextPP::showEvent(QShowEvent* event)
{
    CGraphComponentPage::showEvent(event);
    const float unit = ViewUnitScale();
    if (unit != m_fLastUnitScale) {
        FillLists(unit);
        m_fLastUnitScale = unit;
    }
}

// Replaces the entries and then puts the current value back into the edit field. That last step is
// needed because clearing a combo box empties its text, and the first entry added to an empty one
// becomes the current one.
void CGraphTextPP::FillLists(float unitScale)
{
    m_bFilling = true;
    const std::pair<int, std::vector<std::string>> lists[] = {{IDC_SPACING, SpacingEntries(unitScale)},
                                                              {IDC_FEED, FeedEntries(unitScale)}};
    for (const auto& [id, entries] : lists) {
        QComboBox* list = Combo(id);
        if (list == nullptr)
            continue;
        list->clear();
        for (const std::string& entry : entries)
            list->addItem(QString::fromStdString(entry));
        list->setEditText(QString::fromStdString(id == IDC_FEED ? m_strFeed : m_strSpacing));
    }
    m_bFilling = false;
}

// Prefers the unit of the host's viewport and falls back to the page's own scale without a host or
// viewport. Loading, saving and both dialogs convert with this value, so the factor is the same in
// both directions.
float CGraphTextPP::ViewUnitScale() const
{
    const CGraphViewport* viewport = m_pHost != nullptr ? m_pHost->GetViewport() : nullptr;
    return viewport != nullptr ? static_cast<float>(viewport->GetUnitScale()) : UnitScale();
}

// Null without a component or when it is of another kind, so callers test the result.
CGraphTextFieldComponent* CGraphTextPP::Text() const { return dynamic_cast<CGraphTextFieldComponent*>(FindComponent()); }

// LoadProperties and SaveProperties cast the component and dereference its text properties without
// tests of their own; they rely on this check.
bool CGraphTextPP::Accepts(const Node& component) const
{
    const auto* text = dynamic_cast<const CGraphTextFieldComponent*>(&component);
    return text != nullptr && text->GetTextProperties() != nullptr;
}

// ---------------------------------------------------------------- data exchange

void CGraphTextPP::ExchangeFirst(qx::ui::FieldExchange& dx)
{
    // On a save the typed texts must be in the members before SaveProperties compares them. On a
    // load the members are the source, and ExchangeLast copies them to the lists.
    if (!dx.IsSaving())
        return;
    if (QComboBox* feed = Combo(IDC_FEED))
        m_strFeed = feed->currentText().toStdString();
    if (QComboBox* spacing = Combo(IDC_SPACING))
        m_strSpacing = spacing->currentText().toStdString();
}

// Sets the state of the buttons and width controls and prepares the two list texts. Ring and field
// layout exclude each other: a ringed text closes the field button, while a fixed width or a
// reference point other than 0, 0 closes the ring button.
void CGraphTextPP::LoadProperties(Node& component)
{
    auto& text = static_cast<CGraphTextFieldComponent&>(component);
    const CGraphTextProperties& properties = *text.GetTextProperties();
    QWidget* ring = GetDlgItem(IDC_RING_BUTTON);
    QWidget* field = GetDlgItem(IDC_FIELD_BUTTON);
    if (properties.m_iRinged != 0) {
        if (ring != nullptr)
            ring->setEnabled(true);
        if (field != nullptr)
            field->setEnabled(false);
    } else {
        const CAlignment& reference = text.GetAlignment();
        m_bFixedLayout = text.IsFixedWidth() || reference.GetFirst() != 0 || reference.GetSecond() != 0 ? 1 : 0;
        // The viewport's live resize values leave the width alone then (it cannot
        // include this page; it reads the page's property).
        setProperty("widthFixed", m_bFixedLayout != 0);
        if (ring != nullptr)
            ring->setEnabled(m_bFixedLayout == 0);
        if (field != nullptr)
            field->setEnabled(true);
    }
    // The width follows from the field dialog while it is fixed, so neither the field nor its spin
    // may change it here.
    for (int id : {IDC_WIDTH, IDC_SPIN_WIDTH})
        if (QWidget* control = GetDlgItem(id))
            control->setEnabled(!text.IsFixedWidth());
    const float unit = ViewUnitScale();
    // Shown and remembered text start out equal, so a save without typing in between finds no
    // difference and sends nothing.
    m_strFeed = m_strLoadedFeed = ListText(properties.m_fLineFeed, unit, 4);
    m_strSpacing = m_strLoadedSpacing = ListText(properties.m_fSpacing, unit, 4);
}

void CGraphTextPP::ExchangeLast(qx::ui::FieldExchange& dx)
{
    if (dx.IsSaving())
        return;
    // Keeps CheckListText from judging the texts written here as if they had been typed.
    m_bFilling = true;
    if (QComboBox* feed = Combo(IDC_FEED))
        feed->setEditText(QString::fromStdString(m_strFeed));
    if (QComboBox* spacing = Combo(IDC_SPACING))
        spacing->setEditText(QString::fromStdString(m_strSpacing));
    m_bFilling = false;
}

// Returns the typed value, or a smaller change if the text would cross the edge of the elliptic
// field. Both values are in millimetres. With width set, the spacing is tried and the horizontal
// extent measured, otherwise the line feed and the vertical extent. Outside an elliptic field, or
// if nothing changed, the typed value is returned unmeasured.
float CGraphTextPP::LimitedFeed(CGraphTextFieldComponent& text, float typed, float current, bool width)
{
    CGraphController* controller = Controller();
    if (controller == nullptr || !controller->Commands().IsEllipticField() || typed == current)
        return typed;
    IntRect field{};
    controller->Commands().GetMarkingRect(field);
    // The text's extent with a value: its own settings are changed for the measurement
    // and put back.
    CGraphTextProperties& own = *text.GetTextProperties();
    // A reference into the component's own settings, so each trial changes the real text. Each
    // return below this point must first put kept back and notify the text again.
    float& value = width ? own.m_fSpacing : own.m_fLineFeed;
    const float kept = value;
    // Leaves the trial value in place. The text is told of the change before its bounds are read,
    // so that they belong to the new value.
    auto boundsWith = [&](float v) {
        value = v;
        text.OnPropertyChanged(CGraphTextFieldComponent::kTextProperty);
        return text.GetBounds();
    };
    const IntRect r1 = boundsWith(typed);
    const IntRect r0 = boundsWith(current);
    // Y grows upward: a rectangle's visual top is its larger y. The space the text may
    // take: from its edge that stays inside the field to the field's edge it crosses.
    auto freeSpace = [&field, width](const IntRect& r, bool& crosses) {
        // Tests one edge after the other and reports the first that is crossed. With a field edge
        // at 1000 and a text from 200 to 1100, the right edge is crossed and the free space is
        // 1000 - 200 = 800. The result 0 has meaning only together with crosses, which tells
        // "fits" from "no room".
        crosses = true;
        if (!width) {
            if (r.bottom > field.bottom)
                return double(field.bottom) - r.top;
            if (r.top < field.top)
                return double(r.bottom) - field.top;
        } else {
            if (r.right > field.right)
                return double(field.right) - r.left;
            if (r.left < field.left)
                return double(r.right) - field.left;
        }
        crosses = false;
        return 0.0;
    };
    auto extent = [width](const IntRect& r) {
        return width ? double(r.right) - r.left : double(r.bottom) - r.top;
    };
    bool crosses = false;
    // No room at all means that even the edge meant to stay inside lies on or beyond the field's
    // edge; no value could make such a text fit, so the typed one is returned.
    const double free = freeSpace(r1, crosses);
    const double size1 = extent(r1), size0 = extent(r0);
    // Without a change of the extent the rule gives no value: the typed one stands.
    if (!crosses || free <= 0 || size1 == size0) {
        value = kept;
        text.OnPropertyChanged(CGraphTextFieldComponent::kTextProperty);
        return typed;
    }
    // Linear interpolation between the two measured extents. Changing 1 to 3 makes the text grow
    // from 500 to 900 units with 800 free: 3 - (900 - 800) * (3 - 1) / (900 - 500) = 2.5.
    double limited = typed - (size1 - free) * (double(typed) - current) / (size1 - size0);
    // The extent grows nearly, not exactly, in step with the value: a result still
    // crossing the edge by a few units would be refused as a whole, so it is brought in.
    for (int step = 0; step < 4; ++step) {
        // Measures the interpolated value itself. At most four corrections are made, so the loop
        // ends even if the extent does not settle.
        const IntRect r = boundsWith(static_cast<float>(limited));
        bool over = false;
        const double room = freeSpace(r, over);
        const double size = extent(r);
        // Stops once no edge is crossed. An extent equal to the starting one would make the
        // divisor below zero.
        if (!over || size == size0)
            break;
        // The same rule again, now from the latest measurement. If 2.5 gives 810 units with 800
        // free, the next value is 2.5 - 10 * 1.5 / 310, about 2.452.
        limited -= (size - room) * (limited - current) / (size - size0);
    }
    value = kept;
    text.OnPropertyChanged(CGraphTextFieldComponent::kTextProperty);
    return static_cast<float>(limited);
}

// Works on a clone and sends it as one property, so the component itself is not edited here. The
// hint tells which of the two values were changed; both bits are set if both were.
void CGraphTextPP::SaveProperties(Node& component)
{
    auto& text = static_cast<CGraphTextFieldComponent&>(component);
    const CGraphTextProperties& properties = *text.GetTextProperties();
    auto copy = std::shared_ptr<CGraphTextProperties>(static_cast<CGraphTextProperties*>(properties.Clone().release()));
    const float unit = ViewUnitScale();
    int hint = 0;
    // A value is taken only when its text changed since the load: the shown text is a
    // rounded form of the stored value, which must not come back as a change.
    if (m_strFeed != m_strLoadedFeed) {
        // A text without a number leaves the stored value as it is.
        if (const std::optional<float> typed = LeadingNumber(m_strFeed)) {
            const float current = properties.m_fLineFeed;
            // The typed number is in the shown unit and is multiplied back to millimetres: 0.1 at
            // a scale of 25.4 is 2.54. The limit can bring the value back to the current one, and
            // then no hint is set.
            const float feed = LimitedFeed(text, *typed * unit, current, false);
            if (feed != current) {
                copy->m_fLineFeed = feed;
                hint |= kFeedHint;
            }
        }
    }
    if (m_strSpacing != m_strLoadedSpacing) {
        if (const std::optional<float> typed = LeadingNumber(m_strSpacing)) {
            const float current = properties.m_fSpacing;
            const float spacing = LimitedFeed(text, *typed * unit, current, true);
            if (spacing != current) {
                copy->m_fSpacing = spacing;
                hint |= kSpacingHint;
            }
        }
    }
    if (hint != 0)
        SendProperty(component, copy, static_cast<std::uint32_t>(hint));
}

// ---------------------------------------------------------------- the two lists

void CGraphTextPP::TakeEntry(int listId)
{
    QComboBox* list = Combo(listId);
    if (list == nullptr || list->count() == 0)
        return;
    // Without a current entry the first one is taken; the count test above makes sure that it
    // exists.
    const int chosen = list->currentIndex() >= 0 ? list->currentIndex() : 0;
    m_bFilling = true;
    list->setEditText(list->itemText(chosen));
    m_bFilling = false;
    // The first call stores the chosen text, the second shows what was really stored, which can
    // differ if the value was limited.
    UpdateData(true);
    UpdateData(false);
}

void CGraphTextPP::OnFeedSelected() { TakeEntry(IDC_FEED); }
void CGraphTextPP::OnSpacingSelected() { TakeEntry(IDC_SPACING); }

// Checks the text at each change and puts the last exchanged one back if it is not an unsigned
// number. Single keys do not update m_strFeed or m_strSpacing, so a wrong character after "1.2"
// brings back the value from before typing began, not "1.2". An accepted text is not stored here;
// OnListLeft does that.
void CGraphTextPP::CheckListText(int listId)
{
    QComboBox* list = Combo(listId);
    if (m_bFilling || list == nullptr || IsUnsignedNumber(list->currentText().toStdU16String()))
        return;
    // Setting the text emits editTextChanged again; the flag ends that nested call at once.
    m_bFilling = true;
    list->setEditText(QString::fromStdString(listId == IDC_FEED ? m_strFeed : m_strSpacing));
    m_bFilling = false;
}

void CGraphTextPP::OnFeedEdited() { CheckListText(IDC_FEED); }
void CGraphTextPP::OnSpacingEdited() { CheckListText(IDC_SPACING); }

void CGraphTextPP::OnListLeft()
{
    // The reload replaces the typed text by the stored value in its list form. Leaving a list
    // without a change sends nothing, because SaveProperties compares the texts first.
    UpdateData(true);
    UpdateData(false);
}

// ---------------------------------------------------------------- size and dialogs

void CGraphTextPP::ApplySize()
{
    // The text scales through its heights and field width; it learns that the page
    // resizes it, so that the scale starts from its present extent.
    if (CGraphTextFieldComponent* text = Text())
        text->BeginScale();
    CGraphComponentPage::ApplySize();
}

// Shows the field width in the display unit and converts it back on OK: 50.8 mm appears as 2 at a
// scale of 25.4. The page is reloaded after Cancel as well.
void CGraphTextPP::OnTextFieldDialog()
{
    CGraphTextFieldComponent* text = Text();
    if (text == nullptr)
        return;
    const float unit = ViewUnitScale();
    CGraphTextFieldDlg dialog(this);
    dialog.SetFieldWidth(text->GetFieldWidth() / unit);
    dialog.SetFixedWidth(text->IsFixedWidth() ? 1 : 0);
    dialog.SetReferencePoint(text->GetAlignment().GetFirst(), text->GetAlignment().GetSecond());
    if (dialog.DoModal() == qx::ui::IDOK) {
        const bool fixed = dialog.IsFixedWidth() != 0;
        // The width controls follow the dialog's answer in the same way as in LoadProperties.
        for (int id : {IDC_WIDTH, IDC_SPIN_WIDTH})
            if (QWidget* control = GetDlgItem(id))
                control->setEnabled(!fixed);
        int horizontal = 0, vertical = 0;
        dialog.GetReferencePoint(horizontal, vertical);
        if (CGraphController* controller = Controller())
            controller->Commands().CreateTextPairCommand(Set(*text), dialog.IsFixedWidth(), dialog.GetFieldWidth() * unit, horizontal,
                                              vertical);
    }
    UpdateData(false);
}

// Edits the ring settings and sends a command only if something differs. There are three outcomes
// on OK: the ring is on and gets new values, it was on and is turned off, or it was off and stays
// off, which does nothing.
void CGraphTextPP::OnRingDialog()
{
    CGraphTextFieldComponent* text = Text();
    if (text == nullptr)
        return;
    const float unit = ViewUnitScale();
    const CGraphTextProperties& properties = *text->GetTextProperties();
    // The values are copied out before the dialog runs, so that the comparison afterwards uses
    // what it was given. The angles are cut to whole numbers, the form in which the dialog takes
    // them.
    const bool wasRing = properties.m_iRinged != 0;
    const float radius = properties.m_fRadius;
    const int start = static_cast<int>(properties.m_fStartAngle);
    const int end = static_cast<int>(properties.m_fEndAngle);
    const int type = properties.m_iRingType;
    const float centreX = text->GetOffsetX(), centreY = text->GetOffsetY();
    CGraphTextRingmarking dialog(unit, this);
    // A text that is not yet ringed leaves the dialog at its own starting values.
    if (wasRing) {
        dialog.SetRadius(radius / unit);
        dialog.SetStartAngle(start);
        dialog.SetEndAngle(end);
        dialog.SetRingType(type);
        dialog.SetCentre(centreX / unit, centreY / unit);
        dialog.SetRingOn();
    }
    if (dialog.DoModal() != qx::ui::IDOK)
        return;
    CGraphController* controller = Controller();
    if (dialog.IsRingOn()) {
        const float newRadius = dialog.GetRadius() * unit;
        const float newX = dialog.GetCentreX() * unit, newY = dialog.GetCentreY() * unit;
        // The dialog shows lengths with 4 (millimetre) or 5 (inch) decimals: what comes
        // back within one shown digit is the value it was given.
        int decimals = 4;
        float scale = 1.0f;
        GetDisplayPrecision(decimals, scale);
        // One unit of the last shown digit, converted to millimetres: with four decimals and a
        // scale of 1 it is 0.0001. An exact comparison would take the rounding of the display for
        // a change.
        const float same = static_cast<float>(std::pow(10.0, -decimals)) * unit;
        // A text that was not ringed counts as changed even if the numbers happen to match,
        // because turning the ring on is itself the change.
        const bool unchanged = wasRing && std::fabs(newRadius - radius) <= same && dialog.GetStartAngle() == start &&
                               dialog.GetEndAngle() == end && dialog.GetRingType() == type &&
                               std::fabs(newX - centreX) <= same && std::fabs(newY - centreY) <= same;
        if (!unchanged && controller != nullptr)
            controller->Commands().CreateTextFormatCommand(Set(*text), 1, newRadius, float(dialog.GetStartAngle()),
                                                float(dialog.GetEndAngle()), dialog.GetRingType(), newX, newY);
    } else if (wasRing && controller != nullptr) {
        // Turns the ring off; the radius, angles, type and centre are all passed as 0.
        controller->Commands().CreateTextFormatCommand(Set(*text), 0, 0, 0, 0, 0, 0, 0);
    }
    UpdateData(false);
}

// The two buttons that belong to this page alone are answered here, and other ids go on to the
// base.
bool CGraphTextPP::OnCommand(int id)
{
    if (id == IDC_FIELD_BUTTON) {
        OnTextFieldDialog();
        return true;
    }
    if (id == IDC_RING_BUTTON) {
        OnRingDialog();
        return true;
    }
    return CGraphComponentPage::OnCommand(id);
}

// ---------------------------------------------------------------- in-place editing

CGraphEditTextDialog* CGraphTextPP::EditWindow() const
{
    // Only a CGraphPropertyContainer as host offers an edit window. Any other host gives null, and
    // StartTextEdit then does nothing.
    auto* container = dynamic_cast<CGraphPropertyContainer*>(m_pHost);
    return container != nullptr ? container->GetTextEditWindow() : nullptr;
}

// Places the edit window over the text, loads it with the text's elements and locks the page.
// Text, window and controller are checked before anything is changed, so a refused start leaves
// the page enabled.
void CGraphTextPP::StartTextEdit(bool selectAll)
{
    CGraphTextFieldComponent* text = Text();
    CGraphEditTextDialog* window = EditWindow();
    CGraphController* controller = Controller();
    if (text == nullptr || window == nullptr || controller == nullptr)
        return;
    // The component's rectangle on the screen, through the editor window when there is
    // one (its pixels are the viewport's device coordinates).
    const auto* container = dynamic_cast<CGraphPropertyContainer*>(m_pHost);
    QWidget* panel = container != nullptr ? container->GetPanel() : nullptr;
    const QWidget* canvas = panel != nullptr ? panel->findChild<qx::diagram::view::Canvas*>() : nullptr;
    QRect device = controller->GetViewport().LPtoDP(text->GetBounds());
    QRect visible(QPoint(0, 0), controller->GetViewport().GetClientSize());
    if (canvas != nullptr) {
        // The viewport gives positions relative to the canvas, while the window is placed on the
        // screen. moveTopLeft shifts the rectangle and keeps its size; setTopLeft would leave the
        // lower right corner where it was.
        device.moveTopLeft(canvas->mapToGlobal(device.topLeft()));
        visible = QRect(canvas->mapToGlobal(QPoint(0, 0)), canvas->size());
    }
    // QRect::right() is the last pixel inside, so 1 is added to get the edge beyond it. A
    // rectangle starting at 100 and 50 wide has right() 149, and 97 and 156 are passed.
    window->SetPlacement(device.left() - 3, device.top() - 3, device.right() + 1 + 6, device.bottom() + 1 + 6);
    // The anchor: the editor's visible area, within the screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect desk = screen->geometry();
        // The right and bottom limits are the last pixels of the screen, width - 1 and height - 1,
        // again because QRect edges are inclusive.
        visible.setLeft(std::max(visible.left(), 0));
        visible.setRight(std::min(visible.right(), desk.width() - 1));
        visible.setBottom(std::min(visible.bottom(), desk.height() - 1));
    }
    window->SetAnchorRect(visible);
    window->SetEditedComponent(text);
    window->SetFieldList(text->GetItems());
    CGraphModel* model = Model();
    // System fonts are allowed only if the model has a font pool.
    window->SetSystemFontsAllowed(model != nullptr && model->GetFontPool() != nullptr);
    // Stays in force until CommitContent enables the page again, so that its fields cannot change
    // the text while it is being edited.
    setEnabled(false);
    controller->BeginInPlaceEdit();
    window->Show(true);
    window->MoveCaretToEnd();
    if (selectAll)
        window->SelectAll();
}

// Applies the result of the in-place edit. A return of 0 means that the edit goes on: the
// controller's edit mode is not ended and the page stays locked. If the content is unchanged, no
// command is created and the edit is simply closed.
int CGraphTextPP::CommitContent(const std::vector<std::unique_ptr<CDynamicFieldRef>>& elements, bool changed)
{
    CGraphController* controller = Controller();
    CGraphTextFieldComponent* text = Text();
    CGraphEditTextDialog* window = EditWindow();
    auto show = [window](int textId) {
        if (window != nullptr)
            window->ShowMessage(qx::appui::LoadTextW(static_cast<unsigned>(textId)));
    };
    if (elements.empty()) {
        // A text without elements disappears.
        if (controller != nullptr)
            controller->DeleteSelection();
    } else if (text == nullptr) {
        return 1;
    } else if (changed && controller != nullptr) {
        int error = 0;
        // A null result means that the command was refused. The user sees the reported reason, or
        // a general text if there is none, and can go on editing.
        if (controller->Commands().CreateTextCommand(Set(*text), elements, &error) == nullptr) {
            show(error != 0 ? error : kNotAppliedText);
            return 0;
        }
        // Read after the command, so that the bounds are those of the new content. Converting to
        // double before subtracting avoids an integer overflow with far apart edges.
        const IntRect bounds = text->GetBounds();
        const double width = (double(bounds.right) - bounds.left) / 10000.0;
        const double height = (double(bounds.bottom) - bounds.top) / 10000.0;
        // A text without width or height could not be seen on the drawing, so it is removed like
        // one without elements.
        if (width == 0 || height == 0) {
            controller->DeleteSelection();
        } else if (width > m_fMaxPageSize || height > m_fMaxPageSize) {
            // The new text stays applied; the edit stays open to shorten it.
            show(kTooLongText);
            return 0;
        }
    }
    // Undoes what StartTextEdit set up: first the edit mode, then the lock on the page. The
    // exchange follows once the page is enabled again.
    if (controller != nullptr)
        controller->EndInPlaceEdit();
    setEnabled(true);
    UpdateData(true);
    UpdateData(false);
    return 1;
}
