/*
 * Shows a modal keyboard window, lays its keys out from a flat table of integers and turns mouse
 * points into key codes. Show picks the table, sizes the window and fonts from it and runs the
 * dialog; OnInitDialog then builds caption, position, keys and edit box from those results.
 * Lengths in the table are thousandths of a key unit across and of a row down. Painting and
 * HitTest both read m_keys and m_enter, so what is drawn and what reacts stay together.
 */
#include "controls/keyboard/CKeypadDlg.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <algorithm>
#include <cmath>

#include "controls/keyboard/CKeypadEdit.h"
#include "controls/keyboard/KeyboardLayout.h"
#include "controls/keyboard/KeypadHost.h"
#include "controls/keyboard/KeypadLayouts.h"
#include "controls/keyboard/Tapsolin.h"
#include "uikit/DeviceContext.h"
#include "uikit/QtText.h"

using namespace qx::keypad;
using qx::ui::Rect;

namespace {

// Indexed by parameter number: entry 0 is a key's width as a percentage of its height, entry 1 the
// gap as a percentage of the unit, 3 and 6 are font weights, and 5 is the key text height in
// three-hundredths of a row.
constexpr std::array<int, CKeypadDlg::kParamCount> kDefaultParams = {
    100, 3, 100, 400, 1, 130, 600, 1, 0xFFFFFF, 0xCFCFCF, 0x00CFFF, 0x00FF00, 0, 0, 0xFF0000, 0, 0x0000FF, 0x48000000,
};

// One placement axis: centred, else aligned with the far edge, else at the near edge; a
// flag acts only when the window is smaller than the area.
int PlaceAxis(int start, int areaSize, int size, bool centre, bool far)
{
    // Centring wins when both flags are set. With start 0, area 1000 and size 400, centre gives
    // 300 and far alone 600.
    if (centre && size < areaSize)
        return start + (areaSize - size) / 2;
    if (!centre && far && size < areaSize)
        return start + areaSize - size;
    return start;
}

// A font of that cell height (the old interface's positive height) for drawing: Qt sizes
// fonts by their em, which is smaller than the cell.
qx::ui::Font ByCellHeight(qx::ui::Font font)
{
    if (font.height <= 0)
        return font;
    // Measuring at size 1000 gives the cell-to-em ratio with little rounding: if the cell comes to
    // 1150, a height of 46 becomes 46 * 1000 / 1150 = 40, stored as -40 because a negative height
    // means the em.
    const QFontMetricsF metrics(qx::ui::ToQFont(qx::ui::Font{font.face, 1000, font.weight}));
    const double cell = metrics.ascent() + metrics.descent();
    if (cell > 0)
        font.height = -std::max(1, int(std::lround(font.height * 1000.0 / cell)));
    return font;
}

}  // namespace

CKeypadDlg::CKeypadDlg() : qx::ui::IdDialog(nullptr)
{
    m_params = kDefaultParams;
    m_fontNames = {u"Arial Unicode MS", u"Arial", u"Arial Unicode MS"};
    setFocusPolicy(Qt::NoFocus);
    setWindowTitle(QString());
    m_pEdit = new CKeypadEdit(this, this);
}

CKeypadDlg::~CKeypadDlg()
{
    KeypadHost::Get().KillTimer(*this, 1);
    KeypadHost::Get().KillTimer(*this, 2);
}

void CKeypadDlg::SetParam(int param, int value)
{
    if (param < 0 || param >= kParamCount)
        return;
    // The character sets are bytes.
    if (param == 4 || param == 7)
        value &= 0xFF;
    m_params[std::size_t(param)] = value;
}

int CKeypadDlg::GetParam(int param) const
{
    return param < 0 || param >= kParamCount ? -1 : m_params[std::size_t(param)];
}

void CKeypadDlg::SetFontName(int font, std::u16string name)
{
    if (font >= 0 && font < kFontCount)
        m_fontNames[std::size_t(font)] = std::move(name);
}

std::u16string CKeypadDlg::GetFontName(int font) const
{
    return font >= 0 && font < kFontCount ? m_fontNames[std::size_t(font)] : std::u16string();
}

void CKeypadDlg::AddCustomKey(int code, int character, std::u16string caption)
{
    // The codes are negative and run downwards, so kKeyCustomFirst is the upper bound, -288, and
    // kKeyCustomLast the lower, -303. A repeated code is appended too, but FindCustomKey keeps
    // returning the earlier one.
    if (code > kKeyCustomFirst || code < kKeyCustomLast)
        return;
    m_customKeys.push_back({code, char16_t(character & 0xFFFF), std::move(caption)});
}

const CKeypadDlg::CustomKey* CKeypadDlg::FindCustomKey(int code) const
{
    auto it = std::find_if(m_customKeys.begin(), m_customKeys.end(), [code](const CustomKey& k) { return k.code == code; });
    return it == m_customKeys.end() ? nullptr : &*it;
}

const CKeypadKey* CKeypadDlg::FindKey(int code) const
{
    // An L-shaped Enter is kept in m_enter, not in this list. The pointer lasts until BuildKeys
    // clears the keys.
    for (const auto& key : m_keys)
        if (key->GetCode() == code)
            return key.get();
    return nullptr;
}

int CKeypadDlg::Show(int type, int width, std::u16string text, std::u16string title, CheckFn check)
{
    // Set before the checks, so a refused or cancelled showing also leaves the initial text as the
    // result.
    m_strInitial = std::move(text);
    m_strResult = m_strInitial;
    if (type < 1 || type > 8)
        return -1;
    if (width <= 0) {
        const std::optional<QRect> area = KeypadHost::Get().MainClientArea();
        if (!area)
            return -1;
        width = area->width();
    }
    m_nType = type;
    m_strTitle = std::move(title);
    m_pCheck = check;
    // The table must be chosen before ComputeSize, which reads it, and ComputeSize must run before
    // the fonts, which are fractions of m_nRow.
    m_layout = LayoutFor(type);
    ComputeSize(width);

    m_editFont = {qx::ui::ToUtf8(QString::fromStdU16String(m_fontNames[2])),
                  (m_nRow - m_nGap - 2) * m_params[KP_EDIT_TEXT_HEIGHT] / 100, m_params[3]};
    // At the default 130, a row of 60 gives 60 * 130 / 300 = 26, and 39 for the large font.
    const int keyHeight = m_nRow * m_params[5] / 300;
    const std::string keyFace = qx::ui::ToUtf8(QString::fromStdU16String(m_fontNames[0]));
    m_keyFont = {keyFace, keyHeight, m_params[6]};
    m_largeKeyFont = {keyFace, keyHeight * 3 / 2, m_params[6]};
    m_drawKeyFont = ByCellHeight(m_keyFont);
    m_drawLargeKeyFont = ByCellHeight(m_largeKeyFont);

    // Clears what an earlier showing left behind, except the latch, which OnOK and OnCancel reset.
    m_bHeld = false;
    m_nHeldKey = -1;
    m_nPressedKey = -1;
    m_nRepeatDelay = 600;
    m_nTapKey = 0;
    m_nTapIndex = 0;
    m_bFirstPaint = true;
    m_bNationalMode = false;
    setFixedSize(m_clientSize);
    return DoModal();
}

void CKeypadDlg::ComputeSize(int width)
{
    const ScreenMetrics metrics = KeypadHost::Get().Metrics();
    const long long lw = m_layout[0], lh = m_layout[1];
    // A ratio of 0 or below would divide by zero: the default then.
    const int aspect = m_params[0] > 0 ? m_params[0] : 100;
    // The keyboard with its frame fits the screen and, with a main window, that window: the
    // program runs at its own resolution, which may be smaller than the screen.
    long long maxWidth = std::max(metrics.fullScreenWidth, 0);
    long long maxHeight = std::max(metrics.fullScreenHeight, 0);
    if (const std::optional<QRect> area = KeypadHost::Get().MainClientArea(); area && area->height() > 0) {
        maxWidth = std::min<long long>(maxWidth, area->width() - 2 * metrics.dialogFrameWidth);
        maxHeight = std::min<long long>(maxHeight,
                                        area->height() - 2 * metrics.dialogFrameHeight - metrics.captionHeight);
    }
    // Client size for a trial width, by the same formulas as the final values below, so the two
    // must change together. With lw 15000, lh 5000, ratio 100 and gap 3, a width of 1200 gives
    // unit 80, row 80, gap 2 and 1202 by 402 pixels.
    const auto sizeFor = [&](long long w) {
        const long long unit = w * 1000 / lw;
        const long long row = unit * 100 / aspect;
        const long long gap = m_params[1] * unit / 100;
        return QSize(int(gap + lw * unit / 1000), int(gap + row * lh / 1000));
    };
    long long w = std::clamp<long long>(width, 0, std::max(maxWidth, 0LL));
    // Rounding and the added gap can leave the keyboard too large after one scaling, hence the
    // loop. In the example above, a height limit of 300 scales 1200 down to 895, which gives unit
    // 59 and height 296.
    for (QSize size = sizeFor(w); w > 1 && (size.width() > maxWidth || size.height() > maxHeight); size = sizeFor(w)) {
        const long long scaled = size.height() > maxHeight ? w * std::max(maxHeight, 0LL) / std::max(size.height(), 1)
                                                           : w * std::max(maxWidth, 0LL) / std::max(size.width(), 1);
        // Taking off at least 1 each time makes the loop end even where the scaled value equals w.
        w = std::min(w - 1, scaled);
    }
    w = std::max(w, 0LL);
    m_nUnit = int(w * 1000 / lw);
    m_nRow = m_nUnit * 100 / aspect;
    m_nGap = m_params[1] * m_nUnit / 100;
    m_clientSize = QSize(m_nGap + int(lw * m_nUnit / 1000), m_nGap + int(m_nRow * lh / 1000));
    // Entries 4 and 5 place the edit box, 2 and 3 give its size, less one gap at the right and
    // bottom as for a key. At unit 80, gap 2 and offset 0, a width of 15000 spans 2 to 1200.
    const int left = m_nGap + m_nUnit * m_layout[4] / 1000;
    const int top = m_nGap + m_nRow * m_layout[5] / 1000;
    m_editRect = {left, top, left + m_layout[2] * m_nUnit / 1000 - m_nGap, top + m_nRow * m_layout[3] / 1000 - m_nGap};
}

void CKeypadDlg::BuildCaption()
{
    m_strCaption = m_strTitle;
    if (m_nType >= 1 && m_nType <= 3) {
        const std::u16string name = KeyboardLayouts::Active().DisplayName();
        if (!name.empty())
            m_strCaption = m_strTitle + u" (" + name + u")";
    }
    setWindowTitle(QString::fromStdU16String(m_strCaption));
}

void CKeypadDlg::PlaceWindow()
{
    const ScreenMetrics metrics = KeypadHost::Get().Metrics();
    const int width = m_clientSize.width() + 2 * metrics.dialogFrameWidth;
    const int height = m_clientSize.height() + 2 * metrics.dialogFrameHeight + metrics.captionHeight;
    // Without a main window the area is empty; no flag then acts and the window starts at 0, 0.
    const QRect area = KeypadHost::Get().MainClientArea().value_or(QRect(0, 0, 0, 0));
    const unsigned position = unsigned(m_params[KP_POSITION]);
    int left = PlaceAxis(area.left(), area.width(), width, position & KP_POS_CENTER_X, position & KP_POS_RIGHT);
    int top = PlaceAxis(area.top(), area.height(), height, position & KP_POS_CENTER_Y, position & KP_POS_BOTTOM);
    // Keeps 5 pixels free at the right and bottom: with a maximized width of 1920 and a window 600
    // wide, left 1400 becomes 1315. The clamp to 0 comes last, so a window too large for the
    // screen still shows its top left corner.
    if (left + width > metrics.maximizedWidth - 5)
        left = metrics.maximizedWidth - (width + 5);
    if (top + height > metrics.maximizedHeight - 5)
        top = metrics.maximizedHeight - (height + 5);
    // Shown modally, it is the top window anyway.
    move(std::max(left, 0), std::max(top, 0));
}

void CKeypadDlg::BuildKeys()
{
    m_keys.clear();
    m_enter = {};
    std::vector<std::unique_ptr<CKeypadKey>> enterParts;
    const KeyboardLayout& layout = KeyboardLayouts::Active();
    int x = m_nGap, y = m_nGap;
    // After six header values the table is read in threes; an incomplete last group is skipped.
    for (std::size_t i = 6; i + 2 < m_layout.size(); i += 3) {
        const int w = m_layout[i], code = m_layout[i + 1], kind = m_layout[i + 2];
        // A width of 0 or less is a move, not a key: its magnitude is the new x from the left gap
        // and the code field is the step down. At unit and row 80 with gap 2, -500 and 1000 set x
        // to 42 and add 80 to y.
        if (w <= 0) {
            x = m_nGap + (-w) * m_nUnit / 1000;
            y = y + code * m_nRow / 1000;
            continue;
        }
        // The rectangle stops one gap short while x advances by the full width: at x 2, unit 80,
        // gap 2 and w 1000 the key spans 2 to 80 and the next starts at 82.
        const Rect rect{x, y, x + m_nUnit * w / 1000 - m_nGap, y + m_nRow - m_nGap};
        auto key = std::make_unique<CKeypadKey>(code, kind, rect);
        const qx::ui::COLORREF colour = kind == kKindFunction  ? m_params[KP_COLOR_KEY2]
                                        : kind == kKindCommand ? m_params[KP_COLOR_KEY3]
                                                               : m_params[KP_COLOR_KEY];
        key->SetColors(colour, m_params[KP_COLOR_TEXT], m_params[KP_COLOR_TEXT2]);
        if (code <= kKeyCustomFirst && code >= kKeyCustomLast) {
            const CustomKey* custom = FindCustomKey(code);
            key->SetCaption(custom ? custom->caption : std::u16string());
        } else {
            key->SetCaption(std::u16string(CaptionFor(code, m_nType)));
        }
        if (kind == kKindCharacter) {
            KeyLabels labels = layout.Labels(code);
            key->SetLabels(std::move(labels.shift), std::move(labels.plain), std::move(labels.altGr),
                           std::move(labels.national2));
        }
        // Enter parts go to a list of their own, so they are neither drawn nor hit as separate
        // keys.
        x = x + m_nUnit * w / 1000;
        (code == kKeyEnterPart ? enterParts : m_keys).push_back(std::move(key));
    }
    JoinEnterParts(enterParts);
}

void CKeypadDlg::JoinEnterParts(std::vector<std::unique_ptr<CKeypadKey>>& parts)
{
    // A single part becomes an ordinary rectangular key in m_keys, and m_enter.exists stays false.
    if (parts.size() == 1) {
        const CKeypadKey& part = *parts.front();
        auto key = std::make_unique<CKeypadKey>(kKeyEnter, part.GetKind(), part.GetRect());
        key->SetColors(m_params[KP_COLOR_KEY2], m_params[KP_COLOR_TEXT], m_params[KP_COLOR_TEXT2]);
        key->SetCaption(std::u16string(CaptionFor(kKeyEnter, m_nType)));
        m_keys.push_back(std::move(key));
    } else if (parts.size() >= 2) {
        // The part reaching further left is taken as the upper one, whatever their order in the
        // table. The outline follows the upper part's right edge down to the lower part's bottom,
        // so the two are expected to share that edge; parts after the second are not used.
        const bool firstLeft = parts[0]->GetRect().left <= parts[1]->GetRect().left;
        const Rect a = (firstLeft ? parts[0] : parts[1])->GetRect();
        const Rect b = (firstLeft ? parts[1] : parts[0])->GetRect();
        m_enter.outline = {{{a.left, a.top},
                            {a.right - 1, a.top},
                            {a.right - 1, b.bottom - 1},
                            {b.left, b.bottom - 1},
                            {b.left, a.bottom - 1},
                            {a.left, a.bottom - 1}}};
        m_enter.pressedOutline = {{{a.left + 1, a.top + 1},
                                   {a.right - 2, a.top + 1},
                                   {a.right - 2, b.bottom - 2},
                                   {b.left + 1, b.bottom - 2},
                                   {b.left + 1, a.bottom - 2},
                                   {a.left + 1, a.bottom - 2}}};
        m_enter.upperHit = {a.left, a.top, a.right - 1, a.bottom - 1};
        // Starting at the upper part's top, this area also covers the gap between the two rows, so
        // a press there still counts as Enter.
        m_enter.lowerHit = {b.left, a.top, a.right - 1, b.bottom - 1};
        m_enter.exists = true;
    }
    parts.clear();
}

int CKeypadDlg::HitTest(QPoint point) const
{
    const auto inside = [&point](const Rect& r) {
        return point.x() >= r.left && point.x() < r.right && point.y() >= r.top && point.y() < r.bottom;
    };
    if (m_enter.exists && (inside(m_enter.upperHit) || inside(m_enter.lowerHit)))
        return kKeyEnter;
    for (const auto& key : m_keys)
        if (key->HitTest(point.x(), point.y()) != -1)
            return key->GetCode();
    return -1;
}

bool CKeypadDlg::OnInitDialog()
{
    qx::ui::IdDialog::OnInitDialog();
    BuildCaption();
    PlaceWindow();
    BuildKeys();
    m_pEdit->setGeometry(m_editRect.left + 1, m_editRect.top + 1, m_editRect.Width() - 2, m_editRect.Height() - 2);
    // Setup must come first: it creates the inner widget that SetText fills and Target returns for
    // the focus.
    m_pEdit->Setup(m_nType, qx::ui::ToQFont(ByCellHeight(m_editFont)), m_params[KP_COLOR_EDIT]);
    m_pEdit->SetText(m_strInitial);
    m_pEdit->Target()->setFocus();
    return false;
}

void CKeypadDlg::OnOK()
{
    const std::u16string text = m_pEdit->GetText();
    // The check gets a writable, zero-terminated copy, so what it changes there does not reach the
    // result. On refusal the dialog stays open with its latch, and the pressed mark is removed.
    if (m_pCheck) {
        std::u16string copy = text;
        copy.push_back(u'\0');
        if (!m_pCheck(copy.data())) {
            m_nPressedKey = -1;
            update();
            return;
        }
    }
    m_strResult = text;
    ResetLatch();
    EndDialog(1);
}

void CKeypadDlg::OnCancel()
{
    ResetLatch();
    EndDialog(2);
}

bool CKeypadDlg::IndicatorOn(int code) const
{
    switch (code) {
    case kKeyCtrl:
        return m_latch.ctrl;
    case kKeyAlt:
        return m_latch.alt;
    case kKeyLeftShift:
    case kKeyRightShift:
        return m_latch.shift;
    case kKeyCapsLock:
        return m_latch.capsLock;
    default:
        return false;
    }
}

void CKeypadDlg::RefreshIndicators(qx::ui::DeviceContext& dc)
{
    // Must follow the drawing of the keys, as Draw fills the lamp with the key colour.
    for (const auto& key : m_keys)
        if (key->HasIndicator())
            key->DrawIndicator(dc, IndicatorOn(key->GetCode()) ? m_params[KP_COLOR_LED_ON] : m_params[KP_COLOR_LED_OFF]);
}

void CKeypadDlg::DrawEnterKey(qx::ui::DeviceContext& dc, bool pressed) const
{
    if (!m_enter.exists)
        return;
    const auto& outline = pressed ? m_enter.pressedOutline : m_enter.outline;
    const std::vector<qx::ui::Point> points(outline.begin(), outline.end());
    // The pressed look is an inner outline laid over the key already drawn; a filled brush would
    // hide the arrow.
    const qx::ui::Brush old = dc.SelectBrush(pressed ? qx::ui::StockBrush(qx::ui::HOLLOW_BRUSH)
                                                     : qx::ui::Brush{qx::ui::BS_SOLID, qx::ui::COLORREF(m_params[KP_COLOR_KEY2])});
    dc.Polygon(points);
    dc.SelectBrush(old);
    if (pressed)
        return;
    // The arrow is placed from the lower part's left edge, clear of the notch. The added 1
    // restores the pixel the hit areas lack: a stored width of 99 gives an offset of 15.
    const Rect upper = m_enter.upperHit;
    const int lowerLeft = m_enter.lowerHit.left;
    dc.SetBkMode(qx::ui::TRANSPARENT);
    dc.SetBkColor(m_params[KP_COLOR_KEY2]);
    dc.SetTextColor(m_params[KP_COLOR_TEXT]);
    dc.SetTextAlign(qx::ui::TA_LEFT | qx::ui::TA_TOP);
    dc.TextOut(lowerLeft + (upper.Width() + 1) * 15 / 100, upper.top + (upper.Height() + 1) * 15 / 100, "\u21B2");
}

void CKeypadDlg::paintEvent(QPaintEvent*)
{
    qx::ui::DeviceContext dc(*this);
    dc.SelectPen(qx::ui::StockPen(qx::ui::BLACK_PEN));
    dc.SelectBrush(qx::ui::StockBrush(qx::ui::WHITE_BRUSH));
    dc.Rectangle(m_editRect.left, m_editRect.top, m_editRect.right, m_editRect.bottom);
    for (const auto& key : m_keys) {
        const int code = key->GetCode();
        const bool large = code == kKeyBackspace || code == kKeyLeftShift || code == kKeyRightShift || code == kKeyInputMethod;
        dc.SelectFont(large ? m_drawLargeKeyFont : m_drawKeyFont);
        key->Draw(dc);
        if (code == m_nPressedKey)
            key->DrawPressed(dc);
    }
    dc.SelectFont(m_drawLargeKeyFont);
    DrawEnterKey(dc, false);
    if (m_nPressedKey == kKeyEnter && m_enter.exists)
        DrawEnterKey(dc, true);
    RefreshIndicators(dc);
    // Selecting the whole text once per showing lets the first typed character replace it; later
    // repaints must leave the user's selection alone.
    if (m_bFirstPaint) {
        m_bFirstPaint = false;
        m_pEdit->SelectAll();
    }
}

void CKeypadDlg::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        qx::ui::IdDialog::mousePressEvent(event);
        return;
    }
    const QPoint point = event->position().toPoint();
    // A press on the edit box's area acts on no key but is still accepted.
    if (rect().contains(point) && !m_pEdit->geometry().contains(point))
        KeyPress(point);
    event->accept();
}

void CKeypadDlg::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_bHeld) {
        KeyRelease();
        event->accept();
        return;
    }
    qx::ui::IdDialog::mouseReleaseEvent(event);
}
