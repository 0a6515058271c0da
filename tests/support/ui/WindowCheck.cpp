/*
 * Walks the widgets below a window and gathers faults in their placement, their shown texts and
 * their accessible names as lines of text. WindowFaults looks at the title and hands over to Walk,
 * which recurses through the shown children, has CheckWidget test the controls among them and then
 * compares siblings for overlaps. The helpers below CheckWidget only answer for one widget; the
 * results meet in a single vector passed down by reference, together with the mask that selects
 * the checks. Widgets are measured and painted on the way, so a QApplication must exist.
 */
#include "tests/support/ui/WindowCheck.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTextDocument>
#include <QToolButton>
#include <functional>
#include <regex>

namespace qx::test {
namespace {

// Widgets whose children are their own parts (a combo's list, a spin box's edit, a
// view's editors): checked as one control.
bool IsCompound(const QWidget& widget)
{
    return qobject_cast<const QComboBox*>(&widget) || qobject_cast<const QAbstractSpinBox*>(&widget) ||
           qobject_cast<const QAbstractScrollArea*>(&widget) || qobject_cast<const QTabBar*>(&widget);
}

// Ids are object names that read as a whole number, the same names FindControl looks up. An empty
// name does not parse, so an unnamed widget is not a program control.
bool IsProgramControl(const QWidget& widget)
{
    bool number = false;
    widget.objectName().toInt(&number);
    return number;
}

// A control the checks look at: Qt's standard controls and the program's own (named by
// their id), not plain containers.
bool IsControl(const QWidget& widget)
{
    // A group box counts as a control but is not compound, so Walk both checks it and goes on into
    // its children.
    return qobject_cast<const QAbstractButton*>(&widget) || qobject_cast<const QLabel*>(&widget) ||
           qobject_cast<const QLineEdit*>(&widget) || qobject_cast<const QGroupBox*>(&widget) ||
           qobject_cast<const QAbstractSlider*>(&widget) || IsCompound(widget) || IsProgramControl(widget);
}

// A control a user works with, which a screen reader must be able to name.
bool IsInteractive(const QWidget& widget)
{
    // These must be ruled out first: a label or group box with a numeric id and a focus policy
    // would otherwise pass the last test.
    if (qobject_cast<const QLabel*>(&widget) || qobject_cast<const QGroupBox*>(&widget))
        return false;
    if (qobject_cast<const QAbstractButton*>(&widget) || qobject_cast<const QAbstractSlider*>(&widget) ||
        qobject_cast<const QComboBox*>(&widget) || qobject_cast<const QTabBar*>(&widget))
        return true;
    // The program's own drawn buttons and fields take clicks or the focus.
    return IsProgramControl(widget) && widget.focusPolicy() != Qt::NoFocus &&
           !qobject_cast<const QAbstractScrollArea*>(&widget) && !qobject_cast<const QLineEdit*>(&widget) &&
           !qobject_cast<const QAbstractSpinBox*>(&widget);
}

// The text as shown, without mnemonic marks. "Save && E&xit" first becomes "Save \x01 E&xit", then
// loses the single '&' and ends as "Save & Exit"; removing '&' without the placeholder would lose
// the one that is shown.
QString Plain(QString text)
{
    // "&&" shows one '&', a single '&' marks the mnemonic.
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(u'&');
    text.replace(u'\x01', u'&');
    return text;
}

// Measures line by line, because one call over the whole text would add up the widths of all its
// lines. An empty text gives 0.
int WidestLine(const QFontMetrics& metrics, const QString& text)
{
    int widest = 0;
    for (const QString& line : text.split(u'\n'))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

// Why the control cannot show its text whole; empty when it can.
std::string TextFault(const QWidget& widget)
{
    const QFontMetrics metrics = widget.fontMetrics();
    if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
        // Rich text is left out since its tags would be measured as if they were shown, and a
        // label with a picture does not show its text.
        if (label->text().isEmpty() || !label->pixmap().isNull() || Qt::mightBeRichText(label->text()))
            return {};
        const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(),
                                                          -label->margin());
        const QString text = label->textFormat() == Qt::PlainText ? label->text() : Plain(label->text());
        // A wrapped label adapts to its width, so what counts is the height it needs at the width
        // it has now.
        if (label->wordWrap()) {
            if (label->heightForWidth(label->width()) > label->height() + 1)
                return "text cut (wrapped lines below the label)";
            return {};
        }
        // One pixel of slack absorbs rounding: in a room of 100 px a line of 101 passes and one of
        // 102 is a fault.
        if (WidestLine(metrics, text) > room.width() + 1)
            return "text cut (" + std::to_string(WidestLine(metrics, text)) + " px in " +
                   std::to_string(room.width()) + ")";
        const int lines = int(text.count(u'\n')) + 1;
        // The space below the last baseline may be missing. Two lines of height 16 with a descent
        // of 3 need 32 - 3 = 29, which passes in a room of 28 but not of 27.
        if (metrics.height() * lines - metrics.descent() > room.height() + 1)
            return "text cut (lower part of its lines)";
        return {};
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(&widget)) {
        const QString text = Plain(button->text());
        if (text.isEmpty())
            return {};
        int needed = WidestLine(metrics, text);
        // The mark and the gap beside it take their share of the width before the text starts.
        if (qobject_cast<const QCheckBox*>(&widget) || qobject_cast<const QRadioButton*>(&widget)) {
            const QStyle* style = widget.style();
            needed += style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, &widget) +
                      style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, &widget);
        } else if (qobject_cast<const QPushButton*>(&widget) || qobject_cast<const QToolButton*>(&widget)) {
            if (!button->icon().isNull())
                needed += button->iconSize().width() + 4;
            needed += 4;  // the frame
        }
        // Compared with the full width of the button, which is why the frame was added to the need
        // above and not taken off here.
        if (needed > widget.width() + 1)
            return "text cut (" + std::to_string(needed) + " px in " + std::to_string(widget.width()) + ")";
        return {};
    }
    if (qobject_cast<const QAbstractSpinBox*>(&widget) || qobject_cast<const QLineEdit*>(&widget)) {
        // A field shows its whole value when it is not focused: a spin box whose edit is
        // narrower than its number shows a cut-off figure beside the arrows.
        const auto* edit = qobject_cast<const QLineEdit*>(&widget);
        // A spin box is not a line edit itself; the one it shows its number in is its direct
        // child.
        if (!edit)
            edit = widget.findChild<const QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
        // (An edit squeezed to nothing by the arrows shows no part of its text.)
        if (!edit || !edit->isVisibleTo(&widget) || edit->width() <= 0 || edit->text().isEmpty() ||
            edit->echoMode() != QLineEdit::Normal)
            return {};
        const QMargins margins = edit->textMargins();
        // Qt's line edit keeps 2 pixels either side of its text inside the frame.
        const int frame = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit) : 0;
        // Example: a contents width of 100 with no text margins and a frame of 2 leaves 100 - 4 -
        // 4 = 92, so a text of 93 still passes and one of 94 is reported.
        const int room = edit->contentsRect().width() - margins.left() - margins.right() - 2 * frame - 4;
        // Uses the font of the edit, which can differ from that of the spin box around it.
        const int needed = edit->fontMetrics().horizontalAdvance(edit->text());
        if (needed > room + 1)
            return "field text cut (" + std::to_string(needed) + " px in " + std::to_string(room) + ")";
        return {};
    }
    // Stops at the first tab that is cut, so a tab bar yields at most one such fault however many
    // of its titles are too long.
    if (const auto* tabs = qobject_cast<const QTabBar*>(&widget)) {
        for (int i = 0; i < tabs->count(); ++i) {
            const QString text = Plain(tabs->tabText(i));
            if (!text.isEmpty() && metrics.horizontalAdvance(text) > tabs->tabRect(i).width())
                return "tab text cut: \"" + text.toStdString() + "\"";
        }
    }
    // Combo boxes, group boxes, sliders and the program's own drawn controls end up here: their
    // text is not measured. ClippedTexts covers combo boxes and group box titles.
    return {};
}

// A push button that shows neither a text nor a picture: inside its frame it is one colour,
// or it draws just what the style draws for a push button with nothing on it. (Check boxes
// and radio buttons show their marks; a button too small to hold anything is a placeholder.)
bool ShowsNothing(const QWidget& widget)
{
    const auto* button = qobject_cast<const QPushButton*>(&widget);
    // With 12 px a side, 4 x 4 pixels are left once the border below is taken off, so there is
    // something to compare.
    if (!button || widget.width() < 12 || widget.height() < 12)
        return false;
    // grab() is not const, hence the cast; it paints the widget into a picture and needs no window
    // on the screen.
    const QImage image = const_cast<QWidget&>(widget).grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QRect inside = QRect(QPoint(0, 0), image.size()).adjusted(4, 4, -4, -4);
    // Channels that differ by up to 8 count as equal, so a faint gradient is still one colour.
    // Alpha is not compared.
    const auto same = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) <= 8 && std::abs(qGreen(a) - qGreen(b)) <= 8 &&
               std::abs(qBlue(a) - qBlue(b)) <= 8;
    };
    // Takes the other side as a function of the position, so the same loop serves a single colour
    // and a second picture. It ends at the first pixel that differs.
    const auto sameInside = [&](const std::function<QRgb(int, int)>& other) {
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x)
                if (!same(image.pixel(x, y), other(x, y)))
                    return false;
        return true;
    };
    const QRgb first = image.pixel(inside.topLeft());
    if (sameInside([first](int, int) { return first; }))
        return true;
    // The style's own empty push button of that size and state.
    QStyleOptionButton option;
    // Copies size, palette and general state from the button but not whether it is flat, pressed
    // or checked, so those follow by hand. Text and icon stay empty, which is what makes this the
    // button with nothing on it.
    option.initFrom(button);
    if (button->isFlat())
        option.features |= QStyleOptionButton::Flat;
    if (button->isDown() || button->isChecked())
        option.state |= QStyle::State_Sunken;
    else
        option.state |= QStyle::State_Raised;
    QImage empty(image.size(), QImage::Format_ARGB32);
    empty.fill(Qt::transparent);
    {
        // The block ends the painter before the picture is read below.
        QPainter painter(&empty);
        button->style()->drawControl(QStyle::CE_PushButton, &option, &painter, button);
    }
    // A match means the button adds nothing of its own to what the style paints.
    return sameInside([&empty](int x, int y) { return empty.pixel(x, y); });
}

// The texts searched for raw ids. Tool tips are included for buttons and for controls without a
// branch of their own, as an id can turn up there while the face looks right.
QStringList ShownTexts(const QWidget& widget)
{
    if (const auto* label = qobject_cast<const QLabel*>(&widget))
        return {label->text()};
    if (const auto* button = qobject_cast<const QAbstractButton*>(&widget))
        return {button->text(), button->toolTip()};
    if (const auto* group = qobject_cast<const QGroupBox*>(&widget))
        return {group->title()};
    if (const auto* tabs = qobject_cast<const QTabBar*>(&widget)) {
        QStringList texts;
        for (int i = 0; i < tabs->count(); ++i)
            texts << tabs->tabText(i);
        return texts;
    }
    return {widget.toolTip()};
}

void CheckWidget(const QWidget& window, const QWidget& widget, unsigned checks, std::vector<std::string>& faults)
{
    const auto fault = [&](const QWidget& w, const std::string& what) { faults.push_back(DescribeControl(w) + ": " + what); };
    const QWidget* parent = widget.parentWidget();
    // A widget on a scroll area has the viewport as parent and the area as grandparent. It may run
    // past the viewport because scrolling brings the rest into view.
    const bool scrolled = parent && parent->parentWidget() &&
                          qobject_cast<const QAbstractScrollArea*>(parent->parentWidget());
    if ((checks & kCheckPlacement) && parent && &widget != &window && !scrolled && !widget.isWindow()) {
        // geometry() is in the parent's coordinates, so it is compared with the parent's own
        // rectangle starting at 0,0. One pixel over any edge is let pass.
        if (!parent->rect().adjusted(-1, -1, 1, 1).contains(widget.geometry()))
            fault(widget, "lies outside its parent " + DescribeControl(*parent));
    }
    if (checks & kCheckTexts) {
        if (const std::string why = TextFault(widget); !why.empty())
            fault(widget, why);
        if (ShowsNothing(widget))
            fault(widget, "shows neither a text nor a picture");
        // Each text is judged alone: a button whose caption and tool tip are both raw ids gives
        // two lines.
        for (const QString& text : ShownTexts(widget))
            if (LooksLikeRawTextId(text.toStdString()))
                fault(widget, "shows a raw text id");
    }
    if ((checks & kCheckNames) && IsInteractive(widget)) {
        // The query wants a non-const object. Qt keeps the interface in its own cache, so it is
        // not deleted here.
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(const_cast<QWidget*>(&widget));
        if (!accessible) {
            fault(widget, "no accessible interface");
        } else {
            // A name made of blanks counts as none.
            if (accessible->text(QAccessible::Name).trimmed().isEmpty())
                fault(widget, "no accessible name");
            const QAccessible::Role role = accessible->role();
            // Client is what Qt's general widget interface reports when nothing more exact is set,
            // so it tells a user as little as no role.
            if (role == QAccessible::NoRole || role == QAccessible::Client || role == QAccessible::Pane)
                fault(widget, "no accessible role (" + std::to_string(int(role)) + ")");
        }
    }
}

// Collects the controls directly below one parent, checks them on the way and compares them with
// each other at the end. Controls with different parents are therefore not compared, and their
// geometries would not share an origin either.
void Walk(const QWidget& window, const QWidget& parent, unsigned checks, std::vector<std::string>& faults)
{
    std::vector<const QWidget*> shown;
    for (const QObject* object : parent.children()) {
        const auto* child = qobject_cast<const QWidget*>(object);
        // Dialogs and popups that are children in Qt's tree are windows of their own and left out.
        // Visibility is asked relative to the window, so pages hidden behind another are skipped
        // even though the window itself need not be on the screen.
        if (!child || child->isWindow() || !child->isVisibleTo(&window))
            continue;
        if (IsControl(*child)) {
            CheckWidget(window, *child, checks, faults);
            shown.push_back(child);
        }
        // Plain containers are not checked themselves, but the controls inside them are reached
        // here. Compound controls are not entered.
        if (!IsCompound(*child))
            Walk(window, *child, checks, faults);
    }
    if (!(checks & kCheckPlacement))
        return;
    // Group boxes frame the controls beside them; only two of them, or two controls, clash.
    for (std::size_t i = 0; i < shown.size(); ++i) {
        // Starting at i + 1 looks at each pair once, so a clash gives one line and not two.
        for (std::size_t j = i + 1; j < shown.size(); ++j) {
            const bool groupI = qobject_cast<const QGroupBox*>(shown[i]) != nullptr;
            const bool groupJ = qobject_cast<const QGroupBox*>(shown[j]) != nullptr;
            if (groupI != groupJ)
                continue;
            const QRect both = shown[i]->geometry().intersected(shown[j]->geometry());
            if (groupI && groupJ) {
                // Nested frames are fine; crossing ones are not.
                const QRect a = shown[i]->geometry(), b = shown[j]->geometry();
                if (a.contains(b) || b.contains(a))
                    continue;
            }
            // Overlaps of up to 2 px either way are let pass: controls 50 wide at x 0 and x 48
            // share 2 columns and are fine, while at x 47 they share 3 and are reported if they
            // also share more than 2 rows.
            if (both.width() > 2 && both.height() > 2)
                faults.push_back(DescribeControl(*shown[i]) + ": overlaps " + DescribeControl(*shown[j]));
        }
    }
}

}  // namespace

bool LooksLikeRawTextId(const std::string& text)
{
    // Compiled once, as it is used for many texts. The '#' form must fill the whole text, so "Item
    // #12" is fine while " #12 " is not; the other forms count anywhere. A percent sign needs a
    // digit from 1 to 9 after it, so "100%" passes.
    static const std::regex raw(R"(^\s*#\d+\s*$|\b(IDS|IDP|IDC|IDD)_[A-Z0-9_]+|%[1-9]|\{[0-9]\})");
    return std::regex_search(text, raw);
}

std::string DescribeControl(const QWidget& widget)
{
    std::string text;
    if (const auto* label = qobject_cast<const QLabel*>(&widget))
        text = label->text().toStdString();
    else if (const auto* button = qobject_cast<const QAbstractButton*>(&widget))
        text = button->text().toStdString();
    else if (const auto* group = qobject_cast<const QGroupBox*>(&widget))
        text = group->title().toStdString();
    if (text.size() > 40)
        text = text.substr(0, 40) + "…";
    const std::string name = widget.objectName().toStdString();
    // Gives, for example, QPushButton 1 "OK"; a missing name or text drops out together with its
    // blank.
    return std::string(widget.metaObject()->className()) + (name.empty() ? "" : " " + name) +
           (text.empty() ? "" : " \"" + text + "\"");
}

std::vector<std::string> WindowFaults(const QWidget& window, unsigned checks)
{
    std::vector<std::string> faults;
    // The title is tested here because Walk only looks at widgets below the window, not at the
    // window itself.
    if ((checks & kCheckTexts) && LooksLikeRawTextId(window.windowTitle().toStdString()))
        faults.push_back(DescribeControl(window) + ": title shows a raw text id");
    Walk(window, window, checks, faults);
    return faults;
}

}  // namespace qx::test
