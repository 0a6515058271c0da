// The printout of the parameter-set editor: one page per level with a header, a table of
// labels and values and a box with the set's comment, on a QPrinter (a printer or PDF).
#include "app/configbase/pset/CParameterDlg.h"

#include <cstdio>
#include <ctime>
#include <iomanip>
#include <locale>
#include <sstream>

#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include "app/shell/CParameterPrintDlg.h"
#include "app/ui/controls/CGraphEditCtrl.h"
#include "app/ui/controls/CUniComboBox.h"
#include "app/ui/controls/ControlText.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/persist/NumberText.h"
#include "core/persist/Rounding.h"
#include "uikit/GdiTypes.h"
#include "uikit/MessageBoxes.h"
#include "uikit/ModalHost.h"
#include "uikit/QtText.h"
#include "uikit/WindowText.h"

using qx::pset::NumberOf;

// The texts of one page, already converted to the dialog's unit. CurrentPageValues fills them from
// m_work and ObjectPageValues from a database object; both leave setName and levelLine empty, so
// the caller sets these two before it passes the struct to MakePage.
struct CParameterDlg::PageValues {
    std::string jumpSpeed, markSpeed, jumpDelay, markDelay, strokeDelay, intensity, frequency, qSwitch, fps, grey,
        pulseWidth, onDelay, offDelay, mode, lineWidth, overlap, minVector, maxVector;
    std::string setName, levelLine;
};

namespace {

// "Der Parametersatz konnte nicht gedruckt werden: der Drucker nimmt keinen Auftrag an."
constexpr int kPrintRefusedText = 9199;

std::string Fixed5(double value)
{
    return StripTrailingZeros(qx::FormatFixed(value, 5));
}

// The CW row: "%1c (ON)" with 'c' in CW mode, else "%1c (OFF)" with the mode letter.
std::string ModeText(bool cw, char mode)
{
    // The longest result is seven characters, as in "q (OFF)", plus the terminator.
    char text[16];
    std::snprintf(text, sizeof text, cw ? "%1c (ON)" : "%1c (OFF)", mode);
    return text;
}

// The height is in device pixels, so callers derive it from the printer's resolution. Qt rejects a
// pixel size of zero or less, hence the lower bound of 1.
QFont PrintFont(int height)
{
    QFont font(qx::ui::ToQString(qx::ui::MapFontFace("Arial Unicode MS")));
    font.setPixelSize(std::max(1, height));
    font.setStyleHint(QFont::SansSerif);
    return font;
}

}  // namespace

// Works on m_work, so OnPrint runs ReadFields before it gets here. The rows must stay in step with
// ObjectPageValues, which fills the same struct from stored texts.
CParameterDlg::PageValues CParameterDlg::CurrentPageValues() const
{
    const double factor = qx::pset::UnitFactor(m_bInch);
    PageValues v;
    v.jumpSpeed = qx::FormatInt(RoundToInt(m_work.vJump / factor));
    v.markSpeed = qx::FormatInt(RoundToInt(m_work.vMark / factor));
    v.jumpDelay = qx::FormatInt(m_work.jumpDelay);
    v.markDelay = qx::FormatInt(m_work.markDelay);
    v.strokeDelay = qx::FormatInt(m_work.strokeDelay);
    v.intensity = Fixed5(m_work.intensity);
    // In CW mode the default frequency and Q-switch length are printed in place of the values held
    // in m_work. ObjectPageValues makes the same substitution.
    v.frequency = qx::FormatInt(m_work.mode == 'c' ? m_iDefaultFrequency : m_work.frequency);
    v.qSwitch = Fixed5(m_work.mode == 'c' ? m_dDefaultQSwitch : m_work.qSwitch);
    v.fps = Fixed5(m_work.fps);
    v.grey = qx::FormatInt(m_work.grey);
    v.pulseWidth = qx::FormatInt(m_work.pulseWidth);
    v.onDelay = qx::FormatInt(m_work.laserOnDelay);
    v.offDelay = qx::FormatInt(m_work.laserOffDelay);
    v.mode = ModeText(m_work.mode == 'c', m_work.mode);
    // Lengths are divided by 1000 and then by the unit factor: a held 50 with a factor of 1
    // becomes 0.05. The vector limits below follow the same rule.
    v.lineWidth = Fixed5(m_work.lineWidth / 1000.0 / factor);
    v.overlap = qx::FormatInt(static_cast<int>(m_work.overlap));
    v.minVector = Fixed5(m_work.minVector / 1000.0 / factor);
    v.maxVector = Fixed5(m_work.maxVector / 1000.0 / factor);
    return v;
}

// Reads the level that the object's ActualIndex points to, so LevelPrintPages sets that property
// before the call. Properties that need no unit or code conversion go to the page as the stored
// text, without reformatting.
CParameterDlg::PageValues CParameterDlg::ObjectPageValues(qx::dbclient::DbObjectDriver& object) const
{
    const double factor = qx::pset::UnitFactor(m_bInch);
    const auto read = [&](const char* property) {
        std::string value;
        // A property that cannot be read counts as empty text, whatever the failed call left in
        // value. A directly copied row then prints without a number.
        if (!object.GetPropertyW(property, value))
            value.clear();
        return value;
    };
    PageValues v;
    // The cast cuts the fraction off toward zero, so 39.97 is printed as 39.
    v.jumpSpeed = qx::FormatInt(static_cast<long long>(NumberOf(read("vJump")) / factor));
    v.markSpeed = qx::FormatInt(static_cast<long long>(NumberOf(read("vMark")) / factor));
    v.jumpDelay = read("JumpDelay");
    v.markDelay = read("MarkDelay");
    v.strokeDelay = read("StrokeDelay");
    v.intensity = read("MarkingIntensity");
    // Only the exact text "c" means CW. Any other content, an unreadable property included, is
    // printed with the letter 'q' further down.
    const bool cw = read("OperatingMode") == "c";
    v.frequency = cw ? qx::FormatInt(m_iDefaultFrequency) : read("LaserFrequency");
    v.qSwitch = cw ? Fixed5(m_dDefaultQSwitch) : read("Queueswitch");
    v.fps = read("FPSCorrection");
    // The grey scale and the line overlap are stored in another form than they are shown in, so
    // both pass through a FromStored helper before they become text.
    v.grey = qx::pset::GreyText(qx::pset::GreyFromStored(read("GreyScale")));
    v.pulseWidth = read("PulseWidth");
    v.onDelay = read("LaserOnDelay");
    v.offDelay = read("LaserOffDelay");
    v.mode = ModeText(cw, cw ? 'c' : 'q');
    v.lineWidth = Fixed5(NumberOf(read("LineWidth")) / 1000.0 / factor);
    v.overlap = qx::pset::OverlapText(qx::pset::OverlapFromStored(static_cast<int>(NumberOf(read("LineOverlap")))));
    v.minVector = Fixed5(NumberOf(read("MinVector")) / 1000.0 / factor);
    v.maxVector = Fixed5(NumberOf(read("MaxVector")) / 1000.0 / factor);
    return v;
}

// Builds the rows in print order. Captions and units are read from the dialog's own controls by
// id, so the printout follows whatever text the dialog shows; an id without a control gives an
// empty text. PrintLevelPage sizes the table by the number of rows, so a row added here needs no
// change there.
CParameterDlg::PrintPage CParameterDlg::MakePage(const PageValues& v) const
{
    const auto label = [this](int id) {
        const QWidget* control = GetDlgItem(id);
        return control ? qx::ui::ToUtf8(qx::ui::GetWindowText(*control)) : std::string();
    };
    PrintPage page;
    page.setName = v.setName;
    page.levelText = v.levelLine;
    const auto heading = [&](int id) { page.rows.push_back({label(id), {}, true}); };
    // A unitId of 0 means the row has no unit; the value then just ends with the separating blank.
    const auto value = [&](int id, const std::string& number, int unitId) {
        page.rows.push_back({label(id), number + " " + (unitId ? label(unitId) : std::string()), false});
    };
    heading(IDC_HEAD_GROUP);
    value(12140, v.jumpSpeed, 12156);
    value(12141, v.markSpeed, 12156);
    value(12142, v.jumpDelay, 12157);
    value(12143, v.markDelay, 12157);
    value(12144, v.strokeDelay, 12157);
    heading(IDC_LASER_GROUP);
    value(12145, v.intensity, 12159);
    value(12146, v.frequency, 12160);
    // These rows depend on the laser kind. Without them the page has 18 rows, headings included;
    // the Q-switch rows add three and the pulse width one.
    if (m_kind.qSwitched) {
        value(12147, v.qSwitch, 12157);
        value(12148, v.fps, 0);
        value(12166, v.grey, 12159);
    }
    if (m_kind.pulseWidth)
        value(12291, v.pulseWidth, 12294);
    value(12153, v.onDelay, 12157);
    value(12154, v.offDelay, 12157);
    value(IDC_CW, v.mode, 0);
    heading(IDC_FILL_GROUP);
    value(12149, v.lineWidth, 12158);
    value(12150, v.overlap, 12159);
    heading(IDC_VECTOR_GROUP);
    value(12151, v.minVector, 12171);
    value(12152, v.maxVector, 12172);
    return page;
}

namespace {

// The printed date line: the C locale's names, as "%H:%M  %A, %B %d, %Y" writes them.
QString DateLine()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::ostringstream os;
    os.imbue(std::locale::classic());
    os << std::put_time(&local, "%H:%M  %A, %B %d, %Y");
    return qx::ui::ToQString(os.str());
}

// One header line at the left margin; the line position moves by its height plus H.
void HeaderLine(QPainter& painter, const QString& text, int height, int left, int h, int& y)
{
    painter.setFont(PrintFont(height));
    // drawText with a point takes the baseline, while y is the top edge of the line, so the ascent
    // is added. The font has to be set first because the metrics come from the painter's current
    // font.
    painter.drawText(QPoint(left, y + painter.fontMetrics().ascent()), text);
    y += painter.fontMetrics().height() + h;
}

}  // namespace

// Returns the y position below the last header line, which the caller hands to PrintLevelPage as
// the top of the table.
int CParameterDlg::PrintPageHeader(QPrinter& printer, QPainter& painter, const PrintPage& page)
{
    const int dpi = printer.logicalDpiY();
    const int h = 8 * dpi / 72;
    int y = dpi / 2;
    HeaderLine(painter, DateLine(), h, dpi, h, y);
    HeaderLine(painter, LabelText(IDC_SET_GROUP) + QStringLiteral(" : ") + qx::ui::ToQString(page.setName), h * 3 / 2, dpi, h, y);
    HeaderLine(painter, LabelText(IDC_LEVEL_COUNT) + QStringLiteral(" : ") + qx::ui::ToQString(page.levelText), h * 6 / 5, dpi, h, y);
    return y;
}

int CParameterDlg::PrintLevelPageHeader(QPrinter& printer, QPainter& painter, const PrintPage& page)
{
    const int dpi = printer.logicalDpiY();
    const int h = 8 * dpi / 72;
    int y = dpi / 2;
    HeaderLine(painter, DateLine(), h, dpi, h, y);
    HeaderLine(painter, LabelText(IDC_SET_GROUP) + QStringLiteral(": ") + qx::ui::ToQString(page.setName), h * 3 / 2, dpi, h, y);
    // No blank follows the colon because the level text from LevelPrintPages brings its own, as in
    // " Index 3".
    HeaderLine(painter, LabelText(IDC_LEVEL_COUNT) + QStringLiteral(":") + qx::ui::ToQString(page.levelText), h * 6 / 5, dpi, h, y);
    return y;
}

QString CParameterDlg::LabelText(int id) const
{
    const QWidget* control = GetDlgItem(id);
    return control ? qx::ui::GetWindowText(*control) : QString();
}

// Draws the table from top downwards and the comment box directly below it. The sizes must be
// computed as in the header methods, since the left edge and base height are shared by value and
// not passed in.
void CParameterDlg::PrintLevelPage(QPrinter& printer, QPainter& painter, const PrintPage& page, int top)
{
    const auto label = [this](int id) { return LabelText(id); };
    const int dpi = printer.logicalDpiY();
    const int h = 8 * dpi / 72;
    const int left = dpi;
    const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    const QRectF printable = printer.pageRect(QPrinter::DevicePixel);
    const int offsetX = static_cast<int>(printable.x() - paper.x());
    // The unprintable margin is taken off on both sides, then one inch on each side. With paper
    // 4960 pixels wide, an offset of 100 and 600 dpi, that leaves 4960 - 200 - 1200 = 3560, of
    // which the label column gets 2492.
    const int width = static_cast<int>(paper.width()) - 2 * offsetX - 2 * dpi;

    QPen pen(Qt::black);
    pen.setWidth(5);
    painter.setPen(pen);
    const int rowHeight = 2 * h;
    const int labelWidth = width * 7 / 10;
    const int tableHeight = static_cast<int>(page.rows.size()) * rowHeight;
    painter.drawRect(left, top, width, tableHeight);
    painter.drawLine(left + labelWidth, top, left + labelWidth, top + tableHeight);
    for (std::size_t i = 0; i < page.rows.size(); ++i) {
        const PrintRow& row = page.rows[i];
        const int rowTop = top + static_cast<int>(i) * rowHeight;
        painter.drawLine(left, rowTop + rowHeight, left + width, rowTop + rowHeight);
        if (row.heading) {
            painter.setFont(PrintFont(h * 7 / 5));
            // The heading font is 7/5 of the base height in a row of twice that height, so it
            // starts only h / 6 below the row's top line. The value column stays empty.
            painter.drawText(QPoint(left + h / 6, rowTop + h / 6 + painter.fontMetrics().ascent()),
                             qx::ui::ToQString(row.label));
            continue;
        }
        painter.setFont(PrintFont(h));
        // Half the base height above the text centres a font of height h in a row of 2 * h.
        const int base = rowTop + h / 2 + painter.fontMetrics().ascent();
        painter.drawText(QPoint(left + h / 2, base), qx::ui::ToQString(row.label));
        painter.drawText(QPoint(left + labelWidth + h / 2, base), qx::ui::ToQString(row.value));
    }

    // The comment box: a heading cell, then the text broken to the box's width.
    int boxTop = top + tableHeight;
    painter.setFont(PrintFont(h * 7 / 5));
    painter.drawText(QPoint(left + 8, boxTop + 4 + painter.fontMetrics().ascent()), label(IDC_COMMENT_GROUP));
    // The bottom line of the table serves as the top of this cell, so just the sides and the lower
    // line are drawn.
    painter.drawLine(left, boxTop, left, boxTop + rowHeight);
    painter.drawLine(left + width, boxTop, left + width, boxTop + rowHeight);
    painter.drawLine(left, boxTop + rowHeight, left + width, boxTop + rowHeight);
    boxTop += rowHeight;
    // The comment is taken from the dialog's edit and not from page, so a run over several levels
    // prints the same text on each page.
    std::u16string comment;
    if (const auto* edit = Item<CGraphEditCtrl>(IDC_COMMENT))
        edit->GetTextW(comment, false);
    // The edit ends its paragraphs with "\r" as the old rich edit did; the box breaks at "\n".
    for (std::size_t at = comment.find(u'\r'); at != std::u16string::npos; at = comment.find(u'\r', at)) {
        // "a\r\nb\rc" becomes "a\nb\nc". In both branches position at then holds a '\n', so the
        // search goes on from there without skipping a character. The size test covers a '\r' at
        // the very end.
        if (at + 1 < comment.size() && comment[at + 1] == u'\n')
            comment.erase(at, 1);
        else
            comment[at] = u'\n';
    }
    painter.setFont(PrintFont(h));
    // Taken after the font is set, because the same metrics decide where lines break and how far
    // they advance. Wrapping leaves 13 pixels free on the left and 26 on the right.
    const QFontMetrics metrics = painter.fontMetrics();
    int textY = boxTop + 4;
    const auto measure = [&metrics](std::u16string_view text) {
        return metrics.horizontalAdvance(qx::ui::ToQString(text));
    };
    for (const std::u16string& text : qx::pset::WrapLines(comment, width - 13 - 26, measure)) {
        painter.drawText(QPoint(left + 13, textY + metrics.ascent()), qx::ui::ToQString(text));
        textY += metrics.height();
    }
    // The sides and the bottom line come last, since the height of the box is known only after the
    // text has been wrapped and drawn.
    painter.drawLine(left, boxTop, left, textY);
    painter.drawLine(left + width, boxTop, left + width, textY);
    painter.drawLine(left, textY, left + width, textY);
}

// The page for the values in m_work, headed with the selected entries of the set and level lists.
// If a list control is absent, its header text stays empty.
CParameterDlg::PrintPage CParameterDlg::CurrentPrintPage() const
{
    PageValues values = CurrentPageValues();
    if (const auto* sets = Item<CUniComboBox>(IDC_SET_LIST))
        sets->GetItemText(values.setName, sets->currentIndex());
    if (const auto* levels = Item<CUniComboBox>(IDC_LEVEL_LIST))
        levels->GetItemText(values.levelLine, levels->currentIndex());
    return MakePage(values);
}

bool CParameterDlg::PrintCurrentPage(QPrinter& printer)
{
    printer.setDocName(QStringLiteral("Parameters"));
    QPainter painter;
    // Qt returns false here if the printer cannot start a job; OnPrint turns that into the
    // message.
    if (!painter.begin(&printer))
        return false;
    const PrintPage page = CurrentPrintPage();
    // The header is drawn while the arguments are evaluated, so it is finished and its end
    // position known before the table starts.
    PrintLevelPage(printer, painter, page, PrintPageHeader(printer, painter, page));
    return painter.end();
}

// Makes one page per entry of levels, in the given order, by reading the stored level through the
// database control. With m_bMixed the level list may name several sets, and the number in the text
// must be translated into an index within the right set.
std::vector<CParameterDlg::PrintPage> CParameterDlg::LevelPrintPages(const std::vector<std::string>& levels)
{
    std::vector<PrintPage> pages;
    std::string setName;
    if (const auto* sets = Item<CUniComboBox>(IDC_SET_LIST))
        sets->GetItemText(setName, sets->currentIndex());
    const auto* list = Item<CUniComboBox>(IDC_LEVEL_LIST);
    qx::dbclient::DatabaseControlDriver control = Control();
    qx::dbclient::DbObjectDriver object(qx::dbclient::DbObjectDriver::kProgId);
    std::string openName;
    bool first = true;
    for (const std::string& text : levels) {
        int d = static_cast<int>(NumberOf(text));
        // The heading is built before d is adjusted below, so the page shows the number from the
        // list and not the index within the set.
        std::string heading = " Index " + qx::FormatInt(d);
        std::string name = m_bMixed ? std::string() : OpenSetName();
        if (m_bMixed && list) {
            std::string entry;
            list->GetItemText(entry, d - 1);
            // The set name stands in parentheses at the end of the entry. For "3 (Steel)" open is
            // 2 and the size 9, so 5 characters from position 3 give "Steel". The size test keeps
            // the unsigned subtraction from wrapping round.
            const std::size_t open = entry.find('(');
            if (open != std::string::npos && entry.size() >= open + 2)
                name = entry.substr(open + 1, entry.size() - open - 2);
            for (int i = 0; i < list->count(); ++i) {
                std::string other;
                list->GetItemText(other, i);
                // The first entry with the same name marks where the set begins, which relies on a
                // set's levels standing together. With "1 (A)", "2 (A)", "3 (B)", "4 (B)" and the
                // text "4", B begins at i = 2, so d becomes 4 - 2 = 2.
                if (other.find("(" + name + ")", 1) != std::string::npos) {
                    d -= i;
                    break;
                }
            }
            heading += " (" + name + ")";
        }
        // The entry is fetched again only when the name changes; consecutive levels of one set
        // share the object and differ just in ActualIndex.
        if (first || name != openName) {
            if (control.IsValid() && !name.empty())
                control.GetEntryW("PSet", name, object);
            openName = name;
        }
        first = false;
        // Has to precede ObjectPageValues, which reads the properties of the level chosen here.
        object.SetPropertyW("ActualIndex", qx::FormatInt(d));
        PageValues values = ObjectPageValues(object);
        values.setName = setName;
        values.levelLine = heading;
        pages.push_back(MakePage(values));
    }
    return pages;
}

// The pages are complete before the painter begins, so no database access happens while the job is
// open. An empty list returns false without starting a job.
bool CParameterDlg::PrintLevels(QPrinter& printer, const std::vector<std::string>& levels)
{
    const std::vector<PrintPage> pages = LevelPrintPages(levels);
    printer.setDocName(QStringLiteral("Parameters"));
    QPainter painter;
    if (pages.empty() || !painter.begin(&printer))
        return false;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        // The painter opens the first page itself, so newPage is called from the second one on. If
        // it fails, the loop stops and end() still closes the job with the pages drawn so far.
        if (i > 0 && !printer.newPage())
            break;
        PrintLevelPage(printer, painter, pages[i], PrintLevelPageHeader(printer, painter, pages[i]));
    }
    return painter.end();
}

void CParameterDlg::OnPrint()
{
    if (!ReadFields())
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Parameters"));
    // The dialog works on the same printer object that is painted on later, so the user's settings
    // carry over. The page range, selection and file options are off; levels are picked in
    // CParameterPrintDlg instead.
    const auto runPrintDialog = [&]() {
        QPrintDialog dialog(&printer, this);
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
        dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
        dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
        const qx::ui::ModalRequest request{qx::ui::ModalKind::Dialog, "", "QPrintDialog"};
        return qx::ui::ModalHost::RunDialog(dialog, request, [&dialog](int id) {
                   dialog.done(id == 1 ? QDialog::Accepted : QDialog::Rejected);
               }) == 1;
    };
    // A printer that takes no job (none set up, or a file that cannot be written) is said, so
    // that a chosen "Drucken" never ends silently without a page.
    const auto reportFailure = [] {
        qx::ui::MessageBoxes::Show(qx::appui::LoadText(kPrintRefusedText), qx::ui::MessageBoxes::DefaultCaption(),
                                   qx::ui::MB_OK | qx::ui::MB_ICONEXCLAMATION);
    };
    const auto* levels = Item<CUniComboBox>(IDC_LEVEL_LIST);
    // With fewer than two levels there is nothing to choose, so the values in m_work are printed
    // directly. Otherwise PrintLevels reads the chosen levels through the database control.
    if (!levels || levels->count() < 2) {
        // A cancelled print dialog ends the condition early, so the message appears only if
        // printing fails after the user has confirmed.
        if (runPrintDialog() && !PrintCurrentPage(printer))
            reportFailure();
        return;
    }
    CParameterPrintDlg choice(this);
    std::vector<std::string> texts;
    for (int i = 0; i < levels->count(); ++i) {
        std::string text;
        levels->GetItemText(text, i);
        texts.push_back(text);
    }
    choice.SetLevelTexts(texts);
    // The list index counts from 0 and level numbers from 1; LevelPrintPages goes the other way
    // with d - 1.
    choice.SetCurrentLevel(qx::FormatInt(levels->currentIndex() + 1));
    if (choice.DoModal() != qx::ui::IDOK)
        return;
    std::vector<std::string> chosen;
    choice.GetChosenLevels(chosen);
    if (runPrintDialog() && !PrintLevels(printer, chosen))
        reportFailure();
}
