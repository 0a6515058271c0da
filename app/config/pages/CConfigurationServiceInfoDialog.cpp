/*
 * Displays what is known about the marking system: laser data, operating hours, versions and two
 * service addresses, with a way to print the page. The configuration supplies the fixed texts once
 * in the constructor; the database client and direct controller commands supply the rest on each
 * show. A field without a value gets a placeholder, so old readings do not pass for current ones
 * after a disconnect. The address texts are shrunk or enlarged to fit their boxes whenever the
 * page is shown or resized. Printing renders the page itself, so paper and screen agree.
 */
#include "app/config/pages/CConfigurationServiceInfoDialog.h"

#include "app/config/pages/SystemRules.h"
#include "app/ui/controls/ControlText.h"
#include "app/ui/controls/DialogTemplate.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/persist/CQxConfig.h"
#include "core/persist/NumberText.h"
#include "uikit/MessageBoxes.h"
#include "uikit/ModalHost.h"
#include "uikit/QtText.h"

#include <QFontInfo>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>

#include <algorithm>

using qx::appui::DialogItem;
using Info = CConfigurationServiceInfoDialog;

namespace {

// The text can be selected with the mouse, so a serial number can be copied from the page.
QWidget* MakeServiceValue(QWidget*)
{
    auto* label = new QLabel;
    label->setFrameShape(QFrame::StyledPanel);
    label->setFrameShadow(QFrame::Sunken);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QWidget* MakeCentreText(QWidget*)
{
    auto* label = new QLabel;
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // FitText measures the lines as they are broken in the text itself. Wrapping here would make
    // the label need more height than was measured.
    label->setWordWrap(false);
    // The text is kept 3 pixels inside the control's rectangle.
    label->setMargin(3);
    return label;
}

constexpr int kGroupInfo = 3097, kGroupSystem = 3063, kGroupVersions = 3064, kGroupHours = 3065;
constexpr int kLabelName = 3106, kLabelType = 3066, kLabelSerial = 3067, kLabelIp = 3068, kLabelPump = 3069,
              kLabelCooler = 3070, kLabelOs = 3074, kLabelSp = 3080, kLabelFpga = 3100, kLabelFm = 3215,
              kLabelPn = 3216, kLabelSw = 3217, kLabelFpga2 = 3218, kLabelLaserHours = 3075, kLabelPumpHours = 3073,
              kLabelBasic = 3072, kValueBasic = 3096, kUnitLaserHours = 3212, kUnitPumpHours = 3213;

// The basic row at y 155 overlaps the pump hours row at y 147, which is 10 high; the constructor
// hides the basic row. Controls with a zero in the last column get their text in code.
constexpr DialogItem kServiceItems[] = {
    {kGroupInfo, qx::appui::kGroupBox, 4, 2, 397, 249, kGroupInfo},
    {kGroupSystem, qx::appui::kGroupBox, 10, 12, 192, 102, kGroupSystem},
    {kLabelName, qx::appui::kStatic, 14, 25, 92, 10, kLabelName},
    {Info::IDC_LASER_NAME, MakeServiceValue, 108, 23, 88, 12, 0},
    {kLabelType, qx::appui::kStatic, 14, 39, 92, 10, kLabelType},
    {Info::IDC_LASER_TYPE, MakeServiceValue, 108, 37, 88, 12, 0},
    {kLabelSerial, qx::appui::kStatic, 14, 53, 92, 10, kLabelSerial},
    {Info::IDC_SERIAL, MakeServiceValue, 108, 51, 88, 12, 0},
    {kLabelIp, qx::appui::kStatic, 14, 67, 92, 10, kLabelIp},
    {Info::IDC_IP_ADDRESS, MakeServiceValue, 108, 65, 88, 12, 0},
    {kLabelPump, qx::appui::kStatic, 14, 81, 92, 10, kLabelPump},
    {Info::IDC_PUMP_SERIAL, MakeServiceValue, 108, 79, 88, 12, 0},
    {kLabelCooler, qx::appui::kStatic, 14, 95, 92, 10, kLabelCooler},
    {Info::IDC_COOLER, MakeServiceValue, 108, 93, 88, 12, 0},
    {kGroupHours, qx::appui::kGroupBox, 10, 118, 192, 48, kGroupHours},
    {kLabelLaserHours, qx::appui::kStatic, 14, 131, 92, 10, kLabelLaserHours},
    {Info::IDC_LASER_HOURS, MakeServiceValue, 108, 129, 50, 12, 0},
    {kUnitLaserHours, qx::appui::kStatic, 162, 131, 36, 10, kUnitLaserHours},
    {kLabelPumpHours, qx::appui::kStatic, 14, 147, 92, 10, kLabelPumpHours},
    {Info::IDC_PUMP_HOURS, MakeServiceValue, 108, 145, 50, 12, 0},
    {kUnitPumpHours, qx::appui::kStatic, 162, 147, 36, 10, kUnitPumpHours},
    {kLabelBasic, qx::appui::kStatic, 14, 155, 92, 10, kLabelBasic},
    {kValueBasic, MakeServiceValue, 108, 153, 50, 12, 0},
    {kGroupVersions, qx::appui::kGroupBox, 208, 12, 187, 154, kGroupVersions},
    {Info::IDC_PRODUCT_LABEL, qx::appui::kStatic, 214, 25, 84, 10, 0},
    {Info::IDC_PROGRAM_VERSION, MakeServiceValue, 300, 23, 88, 12, 0},
    {kLabelOs, qx::appui::kStatic, 214, 43, 84, 10, kLabelOs},
    {Info::IDC_OS, MakeServiceValue, 300, 41, 88, 12, 0},
    {kLabelSp, qx::appui::kStatic, 214, 57, 84, 10, kLabelSp},
    {Info::IDC_SP, MakeServiceValue, 300, 55, 88, 12, 0},
    {kLabelFpga, qx::appui::kStatic, 214, 71, 84, 10, kLabelFpga},
    {Info::IDC_FPGA, MakeServiceValue, 300, 69, 88, 12, 0},
    {kLabelFm, qx::appui::kStatic, 214, 89, 84, 10, kLabelFm},
    {kLabelPn, qx::appui::kStatic, 224, 103, 74, 10, kLabelPn},
    {Info::IDC_FM, MakeServiceValue, 300, 101, 88, 12, 0},
    {kLabelSw, qx::appui::kStatic, 224, 117, 74, 10, kLabelSw},
    {Info::IDC_SW, MakeServiceValue, 300, 115, 88, 12, 0},
    {kLabelFpga2, qx::appui::kStatic, 224, 131, 74, 10, kLabelFpga2},
    {Info::IDC_FPGA2, MakeServiceValue, 300, 129, 88, 12, 0},
    {Info::IDC_GROUP_INTERNATIONAL, qx::appui::kGroupBox, 10, 170, 192, 76, 0},
    {Info::IDC_CENTRE_INTERNATIONAL, MakeCentreText, 16, 181, 180, 60, 0},
    {Info::IDC_GROUP_LOCAL, qx::appui::kGroupBox, 208, 170, 187, 76, 0},
    {Info::IDC_CENTRE_LOCAL, MakeCentreText, 214, 181, 175, 60, 0},
};
constexpr qx::appui::DialogTemplate kServiceTemplate{0, 405, 254, kServiceItems, "MS Shell Dlg", 8};

// FillValues resets exactly these before reading. The operating hours and the versions are missing
// because their own methods reset them.
constexpr int kServicePlainFields[] = {Info::IDC_LASER_NAME, Info::IDC_LASER_TYPE, Info::IDC_SERIAL,
                                Info::IDC_IP_ADDRESS, Info::IDC_PUMP_SERIAL, Info::IDC_COOLER};

}  // namespace

CConfigurationServiceInfoDialog::CConfigurationServiceInfoDialog(const qx::shell::AppServices& services)
    : CConfigurationPage(kTemplateId, kServiceTemplate), m_Services(services)
{
    const CQxConfig* config = &m_Services.config;
    // A group box shows its text as a title and needs a different call from the other controls. An
    // id without a control is skipped.
    const auto setText = [this](int id, const std::u16string& text) {
        if (QWidget* control = GetDlgItem(id)) {
            if (auto* group = qobject_cast<QGroupBox*>(control))
                group->setTitle(QString::fromStdU16String(text));
            else
                qx::appui::SetWindowTextW(*control, text);
        }
    };
    // Index 0 is the international address, index 1 the local one.
    setText(IDC_GROUP_INTERNATIONAL, config->GetServiceHeader(0));
    setText(IDC_CENTRE_INTERNATIONAL, config->GetServiceContent(0));
    setText(IDC_GROUP_LOCAL, config->GetServiceHeader(1));
    setText(IDC_CENTRE_LOCAL, config->GetServiceContent(1));
    SetDlgItemText(IDC_PROGRAM_VERSION, qx::config::kProgramVersion);
    std::u16string product;
    config->GetProductName(product);
    setText(IDC_PRODUCT_LABEL, product);
    // Hidden controls still exist, so FillValues can go on writing the cooler field without a
    // special case.
    for (const int hidden : {kLabelBasic, kValueBasic, kLabelCooler, IDC_COOLER})
        GetDlgItem(hidden)->hide();
    // Until the first show reads real values, the fields hold the placeholder instead of being
    // blank.
    for (const int id : kServicePlainFields)
        SetDlgItemText(id, qx::config::kNoValue);
    for (const int id : kVersionFields)
        SetDlgItemText(id, qx::config::kNoValue);
}

CConfigurationServiceInfoDialog::~CConfigurationServiceInfoDialog() = default;

// An id that is not a label gives an empty string, the same as a label without text.
std::string CConfigurationServiceInfoDialog::FieldText(int id) const
{
    const auto* label = Item<QLabel>(id);
    return label ? qx::ui::ToUtf8(label->text()) : std::string();
}

// Three outcomes stay distinguishable: no connection, a connection whose command failed, and an
// answer turned into text.
std::string CConfigurationServiceInfoDialog::QueryPumpSerial()
{
    if (!IsControllerConnected())
        return qx::config::kDisconnected;
    std::string answer;
    if (!SendToController("PCSer:", answer))
        return qx::config::kNoValue;
    return qx::config::PumpSerialText(answer);
}

// The texts are gathered in a map that starts with placeholders, and go to the controls together
// at the end. A value that cannot be read now therefore replaces the one from an earlier show.
void CConfigurationServiceInfoDialog::FillValues()
{
    std::map<int, std::string> texts;
    for (const int id : kServicePlainFields)
        texts[id] = qx::config::kNoValue;
    CDatabaseClient* client = &m_Services.database;
    if (client && IsControllerConnected()) {
        struct Entry {
            int id;
            const char* category;
            const char* name;
        };
        static constexpr Entry kEntries[] = {{IDC_LASER_NAME, "Laser", "NAME"},  {IDC_LASER_TYPE, "Laser", "TYPE"},
                                             {IDC_SERIAL, "EEPROM", "SER_NR"},   {IDC_IP_ADDRESS, "EEPROM", "IP_ADDR"},
                                             {IDC_COOLER, "EEPROM", "DUMMY2"}};
        for (const Entry& entry : kEntries) {
            std::string text = client->GetTextEntry(entry.category, entry.name);
            // Only the ASCII letters a to z are raised, so "ab-20ü" becomes "AB-20ü". The bytes of
            // other UTF-8 characters stay intact, and the result does not depend on the locale.
            if (entry.id == IDC_LASER_TYPE)
                std::transform(text.begin(), text.end(), text.begin(),
                               [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
            // An empty entry keeps the placeholder.
            if (!text.empty())
                texts[entry.id] = text;
        }
    }
    // Called outside the connection check on purpose of the result: without a controller this
    // field says so, while the others show the placeholder.
    texts[IDC_PUMP_SERIAL] = QueryPumpSerial();
    ReadOperatingHours();
    for (const auto& [id, text] : texts)
        SetDlgItemText(id, text);
}

// Blank and placeholder mean different things here: the placeholder stands for no connection, a
// blank field for a counter that gave no usable answer.
void CConfigurationServiceInfoDialog::ReadOperatingHours()
{
    SetDlgItemText(IDC_LASER_HOURS, "");
    SetDlgItemText(IDC_PUMP_HOURS, "");
    if (!IsControllerConnected()) {
        SetDlgItemText(IDC_LASER_HOURS, qx::config::kNoValue);
        SetDlgItemText(IDC_PUMP_HOURS, qx::config::kNoValue);
        return;
    }
    struct Counter {
        int id;
        const char* command;
        long long divisor;
    };
    // The two counters need different divisors to become hours, so each command has to stay paired
    // with its own.
    for (const Counter& counter : {Counter{IDC_LASER_HOURS, "OTAbs:", 10}, Counter{IDC_PUMP_HOURS, "OTRel:", 3600}}) {
        std::string answer;
        // A failed command skips only its own counter; the other is still read.
        if (!SendToController(counter.command, answer))
            continue;
        // The condition tests whether there is a result, not its size, so a new device with 0
        // hours shows "0".
        if (const auto hours = qx::config::OperatingHours(answer, counter.command, counter.divisor))
            SetDlgItemText(counter.id, qx::FormatInt(*hours));
    }
}

// Only a missing connection resets the fields. If the command fails or its answer cannot be
// parsed, they keep what they showed before.
void CConfigurationServiceInfoDialog::QueryVersions()
{
    if (!IsControllerConnected()) {
        for (const int id : kVersionFields)
            SetDlgItemText(id, qx::config::kNoValue);
        return;
    }
    std::string answer;
    if (!SendToController("V:", answer))
        return;
    const auto fields = qx::config::ParseVersionAnswer(answer);
    if (!fields)
        return;
    // Fields and answer parts are matched by position, so the order of kVersionFields has to
    // follow the order in which ParseVersionAnswer returns them.
    for (std::size_t i = 0; i < kVersionFields.size(); ++i)
        SetDlgItemText(kVersionFields[i], (*fields)[i]);
}

// Tries sizes for the label's text until FitFontHeight settles on one for the space available. It
// starts from the page's font rather than the label's, so repeated resizing does not build on an
// earlier fit.
void CConfigurationServiceInfoDialog::FitText(int id)
{
    auto* label = Item<QLabel>(id);
    if (!label)
        return;
    // The same 3 pixels as the label's margin: a label of 180 by 60 leaves 174 by 54 for the text.
    const QRect inner = label->rect().adjusted(3, 3, -3, -3);
    const QString text = label->text();
    const QFont base = font();
    // QFont::pixelSize returns -1 for a font given in points; QFontInfo reports the pixel size
    // really used.
    const int start = QFontInfo(base).pixelSize();
    const auto height = qx::config::FitFontHeight(start, inner.width(), inner.height(), [&](int size) {
        QFont trial = base;
        trial.setPixelSize(size);
        trial.setStyleStrategy(QFont::PreferQuality);
        // The empty rectangle without a wrap flag yields the text's natural extent with its own
        // line breaks. The trial font uses the same style strategy as the final one, so the
        // measurement holds for what is drawn.
        const QRect extent = QFontMetrics(trial).boundingRect(QRect(), Qt::AlignLeft | Qt::AlignTop, text);
        return std::pair{extent.width(), extent.height()};
    });
    // Without a fitting size the label keeps its current font.
    if (!height)
        return;
    QFont fitted = base;
    fitted.setPixelSize(*height);
    fitted.setStyleStrategy(QFont::PreferQuality);
    m_FittedFonts[id] = fitted;
    label->setFont(fitted);
}

void CConfigurationServiceInfoDialog::FitServiceTexts()
{
    FitText(IDC_CENTRE_INTERNATIONAL);
    FitText(IDC_CENTRE_LOCAL);
}

bool CConfigurationServiceInfoDialog::OnCommand(int id)
{
    switch (id) {
    case IDC_PRINT:
        if (qx::ui::MessageBoxes::Show("Die Angaben zum Markiersystem werden gedruckt.",
                                       qx::ui::MessageBoxes::DefaultCaption(), qx::ui::MB_OKCANCEL) == qx::ui::IDOK)
            Print();
        return true;
    case IDC_TROUBLESHOOTING:
        qx::ui::MessageBoxes::Show("Hier erhalten Sie Hilfestellungen bei möglicherweise auftretenden Problemen.",
                                   qx::ui::MessageBoxes::DefaultCaption(), qx::ui::MB_OK);
        return true;
    // These ids count as handled although nothing happens, so they do not reach the base class.
    case 3057:
    case 3058:
    case 3110:
        return true;
    default:
        return CConfigurationPage::OnCommand(id);
    }
}

void CConfigurationServiceInfoDialog::Print()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Markiersystem"));
    QPrintDialog dialog(&printer, this);
    // PrintTo draws a single page, so a page range or a selection would have no meaning.
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    const qx::ui::ModalRequest request{qx::ui::ModalKind::Dialog, "", "QPrintDialog"};
    // The host answers with an id, and only 1 counts as acceptance; any other closes the dialog as
    // rejected. Cancelling ends quietly, and the message below appears only when printing was
    // chosen and failed.
    const bool chosen = qx::ui::ModalHost::RunDialog(dialog, request, [&dialog](int id) {
                            dialog.done(id == 1 ? QDialog::Accepted : QDialog::Rejected);
                        }) == 1;
    if (chosen && !PrintTo(printer))
        qx::ui::MessageBoxes::Show("Die Angaben zum Markiersystem konnten nicht gedruckt werden: der Drucker nimmt "
                                   "keinen Auftrag an.",
                                   qx::ui::MessageBoxes::DefaultCaption(), qx::ui::MB_OK | qx::ui::MB_ICONEXCLAMATION);
}

bool CConfigurationServiceInfoDialog::PrintTo(QPrinter& printer)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // The page as shown, as large as the printable area allows.
    const QRectF area = printer.pageRect(QPrinter::DevicePixel);
    // The smaller ratio keeps the proportions and fits both directions: a page of 810 by 508 on an
    // area of 4860 by 6858 gives 6 and 13.5, so 6 is used. The lower bound of 1 prevents a
    // division by zero.
    const double scale = std::min(area.width() / std::max(1, width()), area.height() / std::max(1, height()));
    painter.scale(scale, scale);
    render(&painter, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    // Ending explicitly lets the caller learn of a failure that the painter's destructor would
    // swallow.
    return painter.end();
}

// The fit comes after the base class has handled the event, because it reads the labels' current
// size.
void CConfigurationServiceInfoDialog::showEvent(QShowEvent* event)
{
    CConfigurationPage::showEvent(event);
    FillValues();
    QueryVersions();
    FitServiceTexts();
}

void CConfigurationServiceInfoDialog::hideEvent(QHideEvent* event)
{
    QueryVersions();
    CConfigurationPage::hideEvent(event);
}

// The base class goes first, so that the fit measures the labels after any repositioning it does.
void CConfigurationServiceInfoDialog::resizeEvent(QResizeEvent* event)
{
    CConfigurationPage::resizeEvent(event);
    FitServiceTexts();
}
