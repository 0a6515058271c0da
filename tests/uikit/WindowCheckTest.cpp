/*
 * Runs WindowFaults over a table of small windows, each with one arrangement of controls, and
 * expects either no fault or exactly one whose line contains a given text. For each row the loop
 * makes a fresh window, lets the row's function fill it, shows it and only then looks for faults.
 * Many faulty rows have a sound counterpart close by, so a check that is too eager fails as well
 * as one that misses something. LooksLikeRawTextId is also tested alone, on plain strings.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QIcon>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QWidget>
#include <functional>
#include <memory>

#include "tests/support/ui/WindowCheck.h"

using qx::test::WindowFaults;

namespace {

// A window with one arrangement of controls; each case is one fault a reviewer sees, or
// an arrangement that is fine.
struct Case {
    const char* name;
    // Called with the window sized but not yet shown. The controls must be made children of the
    // window, which deletes them with itself.
    std::function<void(QWidget& window)> build;
    const char* found;  // a part of the one fault line expected; empty: none
};

// The window owns the button; the pointer returned is for further settings. Cases with two buttons
// give each its own id as object name.
QPushButton* Button(QWidget& window, const char* text, QRect at, const char* id = "1001")
{
    auto* button = new QPushButton(QString::fromUtf8(text), &window);
    button->setObjectName(id);
    button->setGeometry(at);
    return button;
}

// A small picture: a dark square on a transparent ground.
QIcon Picture()
{
    QPixmap pixmap(16, 16);
    // A new pixmap has undefined content, so it must be cleared before the square is drawn.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    // Leaves a margin of 3 pixels on every side: 3 + 10 + 3 = 16.
    painter.fillRect(3, 3, 10, 10, Qt::black);
    return QIcon(pixmap);
}

}  // namespace

TEST(WindowCheck, FindsWhatAReviewerSees)
{
    const Case cases[] = {
        {"two buttons side by side", [](QWidget& w) {
             Button(w, "OK", {10, 10, 80, 24}, "1");
             Button(w, "Abbrechen", {100, 10, 80, 24}, "2");
         }, ""},
        {"two buttons over each other", [](QWidget& w) {
             Button(w, "OK", {10, 10, 80, 24}, "1");
             // The first button ends at x 90 and y 34, so the two share an area of 30 by 20
             // pixels.
             Button(w, "Abbrechen", {60, 14, 80, 24}, "2");
         }, "overlaps"},
        {"a button reaching past the window", [](QWidget& w) { Button(w, "OK", {250, 10, 80, 24}); }, "outside"},
        {"a label too narrow for its text", [](QWidget& w) {
             auto* label = new QLabel("Kein Pilotlaser im System vorhanden", &w);
             label->setGeometry(10, 10, 60, 20);
         }, "text cut"},
        {"a label wide enough", [](QWidget& w) {
             auto* label = new QLabel("Zoom", &w);
             label->setGeometry(10, 10, 120, 20);
         }, ""},
        {"a check box cut", [](QWidget& w) {
             auto* box = new QCheckBox("Maximales Markierfeld verwenden", &w);
             box->setObjectName("5130");
             box->setGeometry(10, 10, 70, 20);
         }, "text cut"},
        {"a text id shown raw", [](QWidget& w) {
             auto* label = new QLabel("#5188", &w);
             label->setGeometry(10, 10, 120, 20);
         }, "raw text id"},
        {"a group box framing its controls", [](QWidget& w) {
             auto* group = new QGroupBox("Pilotlaser", &w);
             group->setGeometry(5, 5, 200, 80);
             // The button is a child of the window, not of the group box, so the two are siblings
             // whose areas overlap. A frame around a control must not count as a fault.
             Button(w, "OK", {20, 30, 80, 24});
         }, ""},
        {"an icon button without a name", [](QWidget& w) {
             auto* button = Button(w, "", {10, 10, 24, 24});
             button->setIcon(Picture());
             // A tool tip alone does not count as a name; the next case differs only in setting
             // the accessible name.
             button->setToolTip("Zoom auf Auswahl");
         }, "no accessible name"},
        {"an icon button named by its tip", [](QWidget& w) {
             auto* button = Button(w, "", {10, 10, 24, 24});
             button->setIcon(Picture());
             button->setAccessibleName("Zoom auf Auswahl");
         }, ""},
        {"a named button with neither text nor picture", [](QWidget& w) {
             // The name is set so that the empty face is the only fault left to find.
             Button(w, "", {10, 10, 40, 24})->setAccessibleName("Neu laden");
         }, "shows neither a text nor a picture"},
        {"a hidden control over another", [](QWidget& w) {
             Button(w, "OK", {10, 10, 80, 24}, "1");
             // Both buttons have the same place, but a child hidden explicitly stays hidden when
             // its window is shown, so nothing overlaps on screen.
             Button(w, "Abbrechen", {10, 10, 80, 24}, "2")->hide();
         }, ""},
        {"a spin box too narrow for its number", [](QWidget& w) {
             auto* spin = new QSpinBox(&w);
             // The range has to come before the value: a spin box starts with 0 to 99 and would
             // turn -360 into 0.
             spin->setRange(-1000, 1000);
             spin->setValue(-360);
             spin->setGeometry(10, 10, 26, 24);
         }, "field text cut"},
        {"a spin box wide enough", [](QWidget& w) {
             auto* spin = new QSpinBox(&w);
             // Lies within the default range of 0 to 99, so no range is set.
             spin->setValue(5);
             spin->setGeometry(10, 10, 80, 24);
         }, ""},
        {"a value too long for its edit", [](QWidget& w) {
             auto* edit = new QLineEdit(QStringLiteral("1234567.890"), &w);
             edit->setGeometry(10, 10, 30, 24);
         }, "field text cut"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new window for each case, so controls of earlier cases cannot add faults.
        auto window = std::make_unique<QWidget>();
        // The cases count on this size: the button at x 250 with a width of 80 ends at 330, 30
        // pixels past the right edge.
        window->resize(300, 100);
        c.build(*window);
        // Qt reports children as visible only once their window is shown, so this must come before
        // the check.
        window->show();
        const std::vector<std::string> faults = WindowFaults(*window);
        if (*c.found == 0) {
            EXPECT_EQ(std::vector<std::string>{}, faults);
        } else {
            // A second fault fails the case too, even if the expected one is there. The assertion
            // also guards the access to faults[0] and ends the whole test when it fails.
            ASSERT_EQ(1u, faults.size()) << testing::PrintToString(faults);
            EXPECT_NE(std::string::npos, faults[0].find(c.found)) << faults[0];
        }
    }
}

TEST(WindowCheck, RawTextIdsAreTextIdsAndUnfilledFormats)
{
    for (const char* raw : {"#5188", "IDS_NO_PILOT", "Datei %1 fehlt", "{0} Einträge"})
        EXPECT_TRUE(qx::test::LooksLikeRawTextId(raw)) << raw;
    // Near misses of the forms above: digits without the # sign, and a percent sign with no number
    // after it.
    for (const char* shown : {"100", "5188 mm", "Zoom", "50 %", "x=1,y=2"})
        EXPECT_FALSE(qx::test::LooksLikeRawTextId(shown)) << shown;
}
