/*
 * Lets the user view and change the job's settings in a dialog laid out in twips. ShowPreferences
 * copies the settings into the controls, and ApplyPreferences copies the editable ones back;
 * between the two, edits live only in the controls, so Cancel merely hides the dialog. The check
 * boxes for endless runs and logging decide which other controls are enabled. The two number boxes
 * each have a pair of arrow buttons that read the box, step the number and write it back.
 */
#include "jobrix/ui/Preferences.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QToolButton>
#include <algorithm>

#include "jobrix/CellNumbers.h"
#include "jobrix/ProgramState.h"
#include "jobrix/internal/Text.h"
#include "jobrix/ui/Twips.h"
#include "uikit/QtText.h"

namespace qx::jobrix::ui {

using qx::ui::ToQString;
using qx::ui::ToUtf8;

namespace {

// Keeps the last two digits, with a leading zero: 2024 gives "24" and 7 gives "07". The absolute
// value keeps the characters digits for a negative number.
std::string TwoDigits(int value) {
    value = std::abs(value) % 100;
    return std::string{static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
}

// "mm/dd/yy hh:mm:ss", month first, 24 hours.
QString PreferencesDate(const DateTime& t) {
    // 5 March 2024, 14:07:09 becomes "03/05/24 14:07:09".
    return ToQString(TwoDigits(t.month) + "/" + TwoDigits(t.day) + "/" + TwoDigits(t.year) + " " + TwoDigits(t.hour) +
                     ":" + TwoDigits(t.minute) + ":" + TwoDigits(t.second));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
UpDown::UpDown(QLineEdit& buddy, QWidget* parent)
    : QWidget(parent), m_buddy(buddy), m_up(new QToolButton(this)), m_down(new QToolButton(this)) {
    m_up->setArrowType(Qt::UpArrow);
    m_down->setArrowType(Qt::DownArrow);
    for (QToolButton* button : {m_up, m_down}) {
        // Holding a button down repeats its clicks, and so the steps. Without a focus policy of
        // its own the button leaves the focus in the number box.
        button->setAutoRepeat(true);
        button->setFocusPolicy(Qt::NoFocus);
    }
    connect(m_up, &QToolButton::clicked, this, [this] { Step(1); });
    connect(m_down, &QToolButton::clicked, this, [this] { Step(-1); });
}

// Sets only the number kept for stepping, within 0 to kMax; the text of the box is left to the
// caller.
void UpDown::SetValue(int value) { m_value = std::clamp(value, 0, kMax); }

// The number in the box is where a step starts; a box without one starts from the last value.
void UpDown::Step(int by) {
    // Typed text wins over the kept value: with "12" in the box, a step up gives 13 as long as
    // kMax allows it. The number is clamped before the step as well, so that a huge entry is not
    // added to.
    if (const auto number = ParseCellNumber(ToUtf8(m_buddy.text()))) m_value = std::clamp(*number, 0, kMax);
    // SetValue clamps again, so a step down from 0 stays at 0.
    SetValue(m_value + by);
    m_buddy.setText(QString::number(m_value));
}

void UpDown::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int half = height() / 2;
    m_up->setGeometry(0, 0, width(), half);
    // The lower button takes the odd pixel: a height of 25 splits into 12 and 13.
    m_down->setGeometry(0, half, width(), height() - half);
}

// ---------------------------------------------------------------------------------------------
QRect Preferences::Tw(int left, int top, int width, int height) const {
    // Both edges are converted and the size is their difference, so neighbours that share an edge
    // in twips share it in pixels. The runs box ends at 1440 + 1800 = 3240, just where its arrows
    // begin; converting the width by itself could leave a gap or an overlap through rounding.
    const int x = TwipsToPx(left, m_dpi), y = TwipsToPx(top, m_dpi);
    return QRect(x, y, TwipsToPx(left + width, m_dpi) - x, TwipsToPx(top + height, m_dpi) - y);
}

// CustomizeWindowHint turns off the default window decorations, so the title and the close box
// have to be asked for by name.
Preferences::Preferences(JobSettings& settings, int dpi, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_settings(settings),
      m_dpi(dpi) {
    setObjectName(QStringLiteral("Preferences"));
    setWindowTitle(QStringLiteral("Jobrix Preferences"));
    setModal(false);
    // At 96 dpi a pixel is 15 twips, which makes the dialog 576 by 389 pixels.
    setFixedSize(Tw(0, 0, 8640, 5835).size());

    // The geometry is relative to the widget's parent, so controls in a group box count from the
    // corner of that box. A null name, as the labels pass, leaves the object name unset.
    const auto place = [](QWidget* widget, const char* name, QRect geometry) {
        if (name) widget->setObjectName(QString::fromLatin1(name));
        widget->setGeometry(geometry);
        return widget;
    };
    const auto label = [&](QWidget* parent, const char* text, QRect geometry) {
        auto* caption = new QLabel(QString::fromLatin1(text), parent);
        caption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        place(caption, nullptr, geometry);
    };
    const auto numberBox = [&](QWidget* parent, const char* name, QRect geometry) {
        auto* box = new QLineEdit(parent);
        box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        place(box, name, geometry);
        return box;
    };

    auto* run = new QGroupBox(QStringLiteral("Run"), this);
    place(run, "RunFrame", Tw(120, 60, 4080, 2340));
    m_runUntilStop = new QCheckBox(QStringLiteral("Run until stop or error"), run);
    place(m_runUntilStop, "PrefNbRuns_Check", Tw(180, 330, 3720, 300));
    label(run, "Nb. runs", Tw(180, 765, 1200, 300));
    m_runs = numberBox(run, "PrefNbRuns_Text", Tw(1440, 735, 1800, 360));
    // The arrows keep a reference to their box, so the box has to be created first.
    m_runsUpDown = new UpDown(*m_runs, run);
    place(m_runsUpDown, "PrefNbRuns_UpDown", Tw(3240, 735, 270, 360));
    label(run, "Timeout", Tw(180, 1230, 1200, 300));
    m_timeout = numberBox(run, "Timeout_Text", Tw(1440, 1200, 1800, 360));
    m_timeoutUpDown = new UpDown(*m_timeout, run);
    place(m_timeoutUpDown, "Timeout_UpDown", Tw(3240, 1200, 270, 360));
    m_haltError = new QCheckBox(QStringLiteral("Halt on all errors"), run);
    place(m_haltError, "HaltError_Check", Tw(180, 1770, 3720, 300));

    auto* logging = new QGroupBox(QStringLiteral("Logging"), this);
    place(logging, "LoggingFrame", Tw(4320, 60, 4200, 2340));
    m_log = new QCheckBox(QStringLiteral("Enable Logging"), logging);
    place(m_log, "Log_Check", Tw(180, 330, 3840, 300));
    m_logActivity = new QCheckBox(QStringLiteral("Log Activity"), logging);
    place(m_logActivity, "LogActivity_Check", Tw(420, 720, 1680, 300));
    m_logError = new QCheckBox(QStringLiteral("Log Errors"), logging);
    place(m_logError, "LogError_Check", Tw(2160, 720, 1860, 300));
    // Radio buttons with the same parent exclude each other, so Append and Overwrite need no
    // button group.
    m_append = new QRadioButton(QStringLiteral("Append"), logging);
    place(m_append, "Append_Option", Tw(420, 1140, 1680, 300));
    m_overwrite = new QRadioButton(QStringLiteral("Overwrite"), logging);
    place(m_overwrite, "Overwrite_Option", Tw(2160, 1140, 1860, 300));
    label(logging, "File", Tw(180, 1710, 480, 300));
    m_logFile = new QLineEdit(logging);
    place(m_logFile, "LogFile_Text", Tw(720, 1680, 2820, 360));
    m_fileDialog = new QPushButton(QStringLiteral("...."), logging);
    place(m_fileDialog, "FileDialog_Button", Tw(3600, 1680, 420, 360));
    m_fileDialog->setAutoDefault(false);  // it has no action

    label(this, "Name", Tw(120, 2565, 1020, 300));
    m_name = new QLineEdit(this);
    place(m_name, "Name_Text", Tw(1200, 2535, 3000, 360));
    // Disabled, so the user cannot edit it; ApplyPreferences still reads the text back.
    m_name->setEnabled(false);
    label(this, "Created", Tw(4440, 2565, 900, 300));
    m_created = new QLineEdit(this);
    place(m_created, "Created_Text", Tw(5400, 2535, 3120, 360));
    m_created->setReadOnly(true);  // shown only
    label(this, "Author", Tw(120, 2985, 1020, 300));
    m_author = new QTextEdit(this);
    place(m_author, "Author_Text", Tw(1200, 2955, 3000, 360));
    m_author->setAcceptRichText(false);
    // Makes the text edit act like a single-line box: no wrapping, no scroll bars, and Tab moves
    // on to the next control. The small document margin leaves room for the text in the low box.
    m_author->setLineWrapMode(QTextEdit::NoWrap);
    m_author->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_author->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_author->setTabChangesFocus(true);
    m_author->document()->setDocumentMargin(2);
    label(this, "Modified", Tw(4440, 2985, 900, 300));
    m_modified = new QLineEdit(this);
    place(m_modified, "Modified_Text", Tw(5400, 2955, 3120, 360));
    m_modified->setReadOnly(true);
    label(this, "Comments", Tw(120, 3405, 1020, 300));
    m_comments = new QTextEdit(this);
    place(m_comments, "Comments_Text", Tw(1200, 3375, 7320, 1620));
    m_comments->setAcceptRichText(false);
    m_comments->setTabChangesFocus(true);

    auto* apply = new QPushButton(QStringLiteral("Apply"), this);
    place(apply, "ApplyButton", Tw(4500, 5220, 1260, 420));
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    place(ok, "OKButton", Tw(5880, 5220, 1260, 420));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    place(cancel, "CancelButton", Tw(7260, 5220, 1260, 420));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a line edit
    // would then click one of them.
    for (QPushButton* button : {apply, ok, cancel}) button->setAutoDefault(false);

    connect(apply, &QPushButton::clicked, this, [this] { ApplyPreferences(); });
    connect(ok, &QPushButton::clicked, this, [this] {
        ApplyPreferences();
        hide();
    });
    connect(cancel, &QPushButton::clicked, this, [this] { hide(); });
    // clicked comes from the user's action and not from setChecked, so code that sets these boxes
    // has to call the update methods itself.
    connect(m_log, &QCheckBox::clicked, this, [this] { UpdateLoggingControls(); });
    connect(m_runUntilStop, &QCheckBox::clicked, this, [this] { UpdateRunsControls(); });
}

// Overwrites whatever the controls held, including edits that were not applied.
void Preferences::ShowPreferences() {
    const JobSettings& s = m_settings;
    m_author->setPlainText(ToQString(s.Author));
    m_comments->setPlainText(ToQString(s.Comments));
    m_logFile->setText(ToQString(s.LogFileName));
    m_name->setText(ToQString(s.Name));
    m_timeout->setText(QString::number(s.CommandTimeout));
    // Gives the arrows a starting value for the case that the box is later emptied or holds no
    // number.
    m_timeoutUpDown->SetValue(s.CommandTimeout);
    m_created->setText(PreferencesDate(s.Created));
    m_modified->setText(PreferencesDate(s.Modified));
    m_runUntilStop->setChecked(s.ContRun);
    m_runs->setText(QString::number(s.Runs));
    m_runsUpDown->SetValue(s.Runs);
    m_haltError->setChecked(s.HaltAllErrors);
    m_log->setChecked(s.Log);
    m_logError->setChecked(s.LogErrors);
    m_logActivity->setChecked(s.LogActivity);
    // The chosen button is switched on rather than the other one off: in an exclusive group,
    // checking one clears the other, while unchecking the current one has no effect.
    if (s.LogOverwrite)
        m_overwrite->setChecked(true);
    else
        m_append->setChecked(true);
    // setChecked above emitted no clicked signal, so the enabled states are brought in line here.
    UpdateLoggingControls();
    UpdateRunsControls();
}

// Writes straight into the shared settings object. Created and Modified are left alone, as they
// are only displayed.
void Preferences::ApplyPreferences() {
    JobSettings& s = m_settings;
    s.Author = ToUtf8(m_author->toPlainText());
    s.Comments = ToUtf8(m_comments->toPlainText());
    s.Name = ToUtf8(m_name->text());
    s.LogFileName = ToUtf8(m_logFile->text());
    s.ContRun = m_runUntilStop->isChecked();
    // A runs box without a whole number makes one run; a time-out box without one keeps the
    // time-out.
    s.Runs = ParseCellNumber(ToUtf8(m_runs->text())).value_or(1);
    // An empty optional skips the assignment, so the earlier time-out survives, although the box
    // goes on showing the unreadable text until it is filled again.
    if (const auto timeout = ParseCellNumber(ToUtf8(m_timeout->text()))) s.CommandTimeout = *timeout;
    s.HaltAllErrors = m_haltError->isChecked();
    s.Log = m_log->isChecked();
    s.LogErrors = m_logError->isChecked();
    s.LogActivity = m_logActivity->isChecked();
    s.LogOverwrite = m_overwrite->isChecked();
}

// The controls are only disabled, not cleared: their values are still applied and come back into
// use when logging is switched on.
void Preferences::UpdateLoggingControls() {
    const bool on = m_log->isChecked();
    for (QWidget* control : std::initializer_list<QWidget*>{m_logError, m_logActivity, m_fileDialog, m_logFile,
                                                            m_overwrite, m_append})
        control->setEnabled(on);
}

// The number of runs has no use while the job runs until stopped; its box and arrows are switched
// together so that the arrows cannot change a disabled box.
void Preferences::UpdateRunsControls() {
    const bool endless = m_runUntilStop->isChecked();
    m_runs->setEnabled(!endless);
    m_runsUpDown->setEnabled(!endless);
}

void Preferences::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // Qt sends ActivationChange both when the window gains and when it loses activation;
    // isActiveWindow lets only the gain through. The callback may be unset, and calling an empty
    // std::function would throw.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && activated) activated();
}

// The close box hides the dialog; the next use fills it again.
void Preferences::closeEvent(QCloseEvent* event) {
    event->accept();
    // Nothing is applied here, so closing has the same effect as Cancel.
    hide();
}

}  // namespace qx::jobrix::ui
