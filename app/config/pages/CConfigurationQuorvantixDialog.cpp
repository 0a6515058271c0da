/*
 * Shows the program's own settings as a page of combo boxes and tick boxes, and writes them back
 * to the profile on request. The controls come from a static item table; Reload copies the stored
 * values into them and Apply carries them the other way. Two flags tie this together: m_bFilling
 * keeps fills made by code from counting as edits, and m_bChanged drives the Apply and Reset
 * buttons and the question asked on leaving. Access rights decide on top of that which controls
 * are usable, so they are evaluated again after each apply, reset and successful login. The
 * resolution list is left until the first show.
 */
#include "app/config/pages/CConfigurationQuorvantixDialog.h"

#include "app/config/pages/SystemRules.h"
#include "app/screen/DeviceColours.h"
#include "app/shell/IMainWindow.h"
#include "app/ui/UiHooks.h"
#include "app/ui/access/CAccessRights.h"
#include "app/ui/access/CChangePassDlg.h"
#include "app/ui/access/CPasswordDlg.h"
#include "app/ui/controls/ControlText.h"
#include "app/ui/controls/DialogTemplate.h"
#include "app/ui/controls/MessageBoxById.h"
#include "core/persist/CQxConfig.h"
#include "core/persist/NumberText.h"
#include "platform/sys/ProfileStore.h"
#include "platform/sys/TextCatalog.h"
#include "uikit/QtText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QScreen>

#include <filesystem>

using qx::appui::DialogItem;
using Program = CConfigurationQuorvantixDialog;

namespace {

constexpr int kProgramLanguageLabel = 13101, kProgramResolutionLabel = 13100, kProgramUnitLabel = 13103,
              kProgramModeGroup = 13113, kProgramModeLabel = 13115, kProgramPasswordGroup = 13102,
              kProgramChangesGroup = 13107;
constexpr unsigned kProgramTextMm = 13325, kProgramTextInch = 13326, kProgramTextLanguageRestart = 13300,
                   kProgramTextModeRestart = 13332, kProgramTextDiscard = 13319, kProgramTextAskApply = 13321;
// The order is part of the stored format: Reload uses the profile's value 0 to 2 directly as the
// row to select, and Apply hands the same three texts to ModeOfText. Reordering them would give
// existing profiles another mode.
constexpr unsigned kProgramModeTexts[] = {13314, 13329, 13330};

// A zero in the last column marks controls whose content is set in code: the group's title in the
// constructor, the combo boxes' rows by the constructor and the fill methods. The mode label has
// the mode group's id there instead of its own.
constexpr DialogItem kProgramItems[] = {
    {Program::IDC_PRODUCT_GROUP, qx::appui::kGroupBox, 7, 3, 391, 118, 0},
    {kProgramLanguageLabel, qx::appui::kStatic, 14, 18, 72, 10, kProgramLanguageLabel},
    {Program::IDC_LANGUAGE, qx::appui::kComboBox, 90, 16, 150, 14, 0},
    {kProgramResolutionLabel, qx::appui::kStatic, 14, 38, 72, 10, kProgramResolutionLabel},
    {Program::IDC_RESOLUTION, qx::appui::kComboBox, 90, 36, 150, 14, 0},
    {kProgramUnitLabel, qx::appui::kStatic, 14, 58, 72, 10, kProgramUnitLabel},
    {Program::IDC_UNIT, qx::appui::kComboBox, 90, 56, 150, 14, 0},
    {Program::IDC_AUTOSAVE, qx::appui::kCheckBox, 256, 18, 134, 10, Program::IDC_AUTOSAVE},
    {Program::IDC_SOFTKEY, qx::appui::kCheckBox, 256, 36, 134, 10, Program::IDC_SOFTKEY},
    {kProgramModeGroup, qx::appui::kGroupBox, 14, 76, 377, 38, kProgramModeGroup},
    {kProgramModeLabel, qx::appui::kStatic, 20, 94, 66, 10, kProgramModeGroup},
    {Program::IDC_MODE, qx::appui::kComboBox, 90, 92, 150, 14, 0},
    {kProgramPasswordGroup, qx::appui::kGroupBox, 7, 126, 391, 36, kProgramPasswordGroup},
    {Program::IDC_PROTECTION, qx::appui::kCheckBox, 14, 142, 80, 10, Program::IDC_PROTECTION},
    {Program::IDC_CHANGE_PASSWORD, qx::appui::kPushButton, 100, 140, 130, 14, Program::IDC_CHANGE_PASSWORD},
    {Program::IDC_LOGIN, qx::appui::kPushButton, 240, 140, 144, 14, Program::IDC_LOGIN},
    {kProgramChangesGroup, qx::appui::kGroupBox, 7, 167, 391, 30, kProgramChangesGroup},
    {Program::IDC_APPLY, qx::appui::kPushButton, 14, 178, 85, 14, Program::IDC_APPLY},
    {Program::IDC_RESET, qx::appui::kPushButton, 105, 178, 85, 14, Program::IDC_RESET},
};
constexpr qx::appui::DialogTemplate kProgramTemplate{0, 405, 254, kProgramItems, "MS Shell Dlg", 8};

// The result can be empty, and ShowRestartNotice checks for that before using it.
std::string ProductName(const CQxConfig& config)
{
    std::u16string product;
    config.GetProductName(product);
    return qx::ui::ToUtf8(QString::fromStdU16String(product));
}

// This "1024x768" form is also the key for searching the resolution list and for the comparison in
// Apply, so it has to stay identical to the rows' text.
std::string SizeText(int width, int height)
{
    return qx::FormatInt(width) + "x" + qx::FormatInt(height);
}

}  // namespace

// The unit and mode rows have to exist before Reload, which selects them by index. The signals are
// connected last, so nothing set up here can mark the page as changed.
CConfigurationQuorvantixDialog::CConfigurationQuorvantixDialog(const qx::shell::AppServices& services)
    : CConfigurationPage(kTemplateId, kProgramTemplate), m_Services(services)
{
    if (auto* group = Item<QGroupBox>(IDC_PRODUCT_GROUP))
        group->setTitle(qx::ui::ToQString(ProductName(m_Services.config)));
    auto* unit = Item<QComboBox>(IDC_UNIT);
    unit->addItem(qx::ui::ToQString(qx::appui::LoadText(kProgramTextMm)));
    unit->addItem(qx::ui::ToQString(qx::appui::LoadText(kProgramTextInch)));
    auto* mode = Item<QComboBox>(IDC_MODE);
    for (const unsigned text : kProgramModeTexts)
        mode->addItem(qx::ui::ToQString(qx::appui::LoadText(text)));
    Item<QComboBox>(IDC_LANGUAGE)->setMaxVisibleItems(12);
    Reload();
    // With the box cleared, ApplyOwnAccessRights leaves the login and password buttons disabled.
    // Ticking it afterwards does not enable them; that happens when the page is shown and the
    // rights are evaluated again.
    Item<QCheckBox>(IDC_PROTECTION)->setChecked(false);
    SetChangeButtons(false);
    ApplyOwnAccessRights();
    if (qx::appui::GetAccessRights(m_Services.uiHooks).IsAccessControl())
        Item<QCheckBox>(IDC_PROTECTION)->setChecked(true);

    // currentIndexChanged also fires when code changes the selection, so every fill has to set
    // m_bFilling. The tick boxes use clicked, which setChecked does not emit.
    for (const int id : {IDC_LANGUAGE, IDC_RESOLUTION, IDC_UNIT, IDC_MODE})
        connect(Item<QComboBox>(id), &QComboBox::currentIndexChanged, this, [this] { MarkChanged(); });
    for (const int id : {IDC_AUTOSAVE, IDC_SOFTKEY})
        connect(Item<QCheckBox>(id), &QCheckBox::clicked, this, [this] { MarkChanged(); });
    connect(Item<QCheckBox>(IDC_PROTECTION), &QCheckBox::clicked, this, [this] { OnProtectionClicked(); });
}

CConfigurationQuorvantixDialog::~CConfigurationQuorvantixDialog()
{
    // From here on MarkChanged returns at once, so an index change raised during destruction does
    // not reach for the buttons.
    m_bFilling = true;
}

// A window set from outside wins over the program's current one. The result may be null, for which
// the callers provide.
QWidget* CConfigurationQuorvantixDialog::MainWindow() const
{
    if (m_pMainWindow)
        return m_pMainWindow;
    qx::shell::IMainWindow* main = qx::shell::IMainWindow::Current();
    return main ? main->GetWindow() : nullptr;
}

// Changes only the two buttons. Callers that discard or commit changes have to clear m_bChanged
// themselves.
void CConfigurationQuorvantixDialog::SetChangeButtons(bool enabled)
{
    GetDlgItem(IDC_APPLY)->setEnabled(enabled);
    GetDlgItem(IDC_RESET)->setEnabled(enabled);
}

void CConfigurationQuorvantixDialog::MarkChanged()
{
    if (m_bFilling)
        return;
    m_bChanged = true;
    SetChangeButtons(true);
}

// Selects by the stored library name, not by the stored language name. If no row matches, the
// selection is empty and Apply leaves the language alone.
void CConfigurationQuorvantixDialog::FillLanguageList()
{
    std::vector<std::string> files;
    // With the error code, a folder that cannot be opened gives an empty range instead of an
    // exception.
    std::error_code ec;
    const std::string folder = qx::appui::Texts().GetLanguageFolder();
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.is_regular_file(ec))
            files.push_back(entry.path().filename().string());
    // The previous value is restored rather than set to false, because Reload calls this inside
    // its own fill. Clearing the flag here would let the rest of Reload mark the page as changed.
    const bool filling = m_bFilling;
    m_bFilling = true;
    auto* list = Item<QComboBox>(IDC_LANGUAGE);
    list->clear();
    for (const std::string& row : qx::config::BuildLanguageList(files))
        list->addItem(qx::ui::ToQString(row));
    const std::string current = qx::config::LanguageNameOfLibrary(
        GetAppProfile().GetProfileString("Language", "ResourceDLL", "QXLG_DEU.dll"));
    // MatchFixedString ignores case, so the row and the name derived from the library may differ
    // in capitals.
    list->setCurrentIndex(list->findText(qx::ui::ToQString(current), Qt::MatchFixedString));
    m_bFilling = filling;
}

void CConfigurationQuorvantixDialog::FillResolutionList()
{
    // A default-constructed QSize is invalid, which here means that no work area was set. The
    // fallbacks are the main window's screen, the primary screen and finally 800 by 600.
    QSize area = m_WorkArea;
    if (!area.isValid()) {
        const QScreen* screen = MainWindow() ? MainWindow()->screen() : nullptr;
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        area = screen ? screen->availableGeometry().size() : QSize(800, 600);
    }
    const bool filling = m_bFilling;
    m_bFilling = true;
    auto* list = Item<QComboBox>(IDC_RESOLUTION);
    list->clear();
    for (const std::string& row : qx::config::BuildResolutionList(area.width(), area.height()))
        list->addItem(qx::ui::ToQString(row));
    // Only an exact match is selected. A window dragged to 1003 by 711 normally has no row, so the
    // box stays empty, and Apply then stores the window's real size and position instead of a row.
    if (const QWidget* main = MainWindow())
        list->setCurrentIndex(list->findText(qx::ui::ToQString(SizeText(main->width(), main->height()))));
    else
        list->setCurrentIndex(-1);
    // showEvent tests this, so later shows keep the selection instead of resetting it to the
    // window's size.
    m_bResolutionFilled = true;
    m_bFilling = filling;
}

// Does not touch m_bChanged or the Apply and Reset buttons; the callers reset those afterwards.
// The resolution list is not part of it.
void CConfigurationQuorvantixDialog::Reload()
{
    const bool filling = m_bFilling;
    m_bFilling = true;
    FillLanguageList();
    const CAccessRights& rights = qx::appui::GetAccessRights(m_Services.uiHooks);
    // The box shows the protection as it is, so that a tick discarded by "Zurücksetzen" or by
    // leaving the page unapplied is not applied later with another change.
    const bool protection = rights.IsAccessControl();
    Item<QCheckBox>(IDC_PROTECTION)->setChecked(protection);
    GetDlgItem(IDC_CHANGE_PASSWORD)->setEnabled(protection);
    GetDlgItem(IDC_LOGIN)->setEnabled(protection);
    const qx::platform::ProfileStore& profile = GetAppProfile();
    // The value becomes a row index, so anything outside the two rows falls back to the first: a
    // stored 5 selects row 0. The mode below is limited to 0 to 2 in the same way.
    const int unit = profile.GetProfileInt("Unit", "Unit", 0);
    Item<QComboBox>(IDC_UNIT)->setCurrentIndex(unit == 0 || unit == 1 ? unit : 0);
    const int mode = profile.GetProfileInt("Mode", "Mode", 0);
    Item<QComboBox>(IDC_MODE)->setCurrentIndex(mode >= 0 && mode <= 2 ? mode : 0);
    // A missing entry counts as ticked, here and for the next box, and so does any stored number
    // other than 0.
    Item<QCheckBox>(IDC_AUTOSAVE)->setChecked(profile.GetProfileInt("Autosave", "Autosave", 1) != 0);
    Item<QCheckBox>(IDC_SOFTKEY)->setChecked(profile.GetProfileInt("Softkey", "Softkey", 1) != 0);
    m_bFilling = filling;
}

// Replaces the first product name in the text with the configured one, then the first "%s" with
// the given word. In this order the inserted word is not itself searched for the product name. An
// empty product name leaves the text as it is.
void CConfigurationQuorvantixDialog::ShowRestartNotice(unsigned textId, const std::string& what)
{
    std::string text = qx::appui::LoadText(textId);
    const std::string product = ProductName(m_Services.config);
    if (const std::size_t at = text.find("Quorvantix"); at != std::string::npos && !product.empty())
        text.replace(at, std::string_view("Quorvantix").size(), product);
    if (const std::size_t at = text.find("%s"); at != std::string::npos)
        text.replace(at, 2, what);
    UniMessageBox(qx::ui::ToQString(text).toStdU16String(), qx::ui::MB_OK | qx::ui::MB_ICONINFORMATION);
}

// Commits section by section; a combo box without a selection leaves its setting alone, except for
// the resolution. The change flag is cleared before the access rights are refreshed, because
// ApplyOwnAccessRights switches Apply and Reset off only when nothing is pending.
void CConfigurationQuorvantixDialog::Apply()
{
    qx::platform::ProfileStore& profile = GetAppProfile();
    qx::appui::GetAccessRights(m_Services.uiHooks).SetProtectionEnabled(Item<QCheckBox>(IDC_PROTECTION)->isChecked());

    auto* language = Item<QComboBox>(IDC_LANGUAGE);
    if (language->currentIndex() >= 0) {
        // Without a stored language, German is entered first as the one in use. Choosing German on
        // a new profile therefore compares equal and brings no restart notice, while any other
        // choice does.
        if (profile.GetProfileString("Language", "Language", "").empty()) {
            profile.WriteProfileString("Language", "Language", "German");
            profile.WriteProfileString("Language", "ResourceDLL", "QXLG_DEU.dll");
        }
        const std::string chosen = qx::ui::ToUtf8(language->currentText());
        if (chosen != profile.GetProfileString("Language", "Language", "")) {
            profile.WriteProfileString("Language", "ResourceDLL", qx::config::LibraryOfLanguage(chosen));
            profile.WriteProfileString("Language", "Language", chosen);
            profile.WriteProfileInt("Language", "LanguageChanged", 1);
            ShowRestartNotice(kProgramTextLanguageRestart, chosen);
        }
    }

    auto* resolution = Item<QComboBox>(IDC_RESOLUTION);
    // An empty selection is compared as empty text. It equals a missing entry, so nothing is
    // written, but differs from a stored "800x600", and then the window's current geometry is
    // saved.
    const std::string chosenSize = resolution->currentIndex() >= 0 ? qx::ui::ToUtf8(resolution->currentText()) : "";
    if (chosenSize != profile.GetProfileString("Resolution", "DefaultResolution", "")) {
        QWidget* main = MainWindow();
        if (resolution->currentIndex() < 0) {
            if (main) {
                profile.WriteProfileString("Resolution", "DefaultResolution", SizeText(main->width(), main->height()));
                profile.WriteProfileString("Resolution", "Position",
                                           qx::FormatInt(main->x()) + "," + qx::FormatInt(main->y()));
            }
        } else {
            auto [width, height] = qx::config::ParseResolution(chosenSize);
            // The row is stored only if its parsed numbers give the same text again: "1024x768"
            // parses to 1024 and 768 and passes. Any other text is stored as 800x600, so the
            // profile holds a well-formed size.
            const std::string text = SizeText(width, height) == chosenSize ? chosenSize : std::string("800x600");
            if (main) {
                main->move(0, 0);
                main->resize(width, height);
            }
            profile.WriteProfileString("Resolution", "DefaultResolution", text);
            // Matches the move to the top left corner above.
            profile.WriteProfileString("Resolution", "Position", "0,0");
        }
    }

    if (const int unit = Item<QComboBox>(IDC_UNIT)->currentIndex(); unit >= 0) {
        profile.WriteProfileInt("Unit", "Unit", unit);
        // A source set from outside is used even when it returns null; the main window is asked
        // only if no source was set. Without a model the unit is just stored.
        qx::IGraphModel* model = nullptr;
        if (m_GraphModelSource)
            model = m_GraphModelSource();
        else if (qx::shell::IMainWindow* main = qx::shell::IMainWindow::Current())
            model = main->GetGraphModel();
        if (model)
            model->SetUnit(unit);
    }

    auto* mode = Item<QComboBox>(IDC_MODE);
    if (mode->currentIndex() >= 0) {
        const std::string text = qx::ui::ToUtf8(mode->currentText());
        // Compared before the new value is written below; afterwards the two would agree and the
        // notice would not appear.
        if (mode->currentIndex() != profile.GetProfileInt("Mode", "Mode", 0))
            ShowRestartNotice(kProgramTextModeRestart, text);
        const std::array<std::string, 3> modes{qx::appui::LoadText(kProgramModeTexts[0]),
                                               qx::appui::LoadText(kProgramModeTexts[1]),
                                               qx::appui::LoadText(kProgramModeTexts[2])};
        // The value is found from the row's text, and a negative result leaves the stored mode as
        // it was.
        const int value = qx::config::ModeOfText(text, modes);
        if (value >= 0)
            profile.WriteProfileInt("Mode", "Mode", value);
    }

    profile.WriteProfileInt("Autosave", "Autosave", Item<QCheckBox>(IDC_AUTOSAVE)->isChecked() ? 1 : 0);
    profile.WriteProfileInt("Softkey", "Softkey", Item<QCheckBox>(IDC_SOFTKEY)->isChecked() ? 1 : 0);
    m_bChanged = false;
    SetChangeButtons(false);
    RefreshAccessRights();
}

void CConfigurationQuorvantixDialog::RefreshAccessRights()
{
    // Calling an empty std::function throws, and the chain is optional.
    if (m_AccessRightsChain)
        m_AccessRightsChain();
    ApplyOwnAccessRights();
}

// The general rule for each control comes first and the exceptions after it, since the later
// setEnabled calls override the earlier ones.
void CConfigurationQuorvantixDialog::ApplyOwnAccessRights()
{
    const CAccessRights& rights = qx::appui::GetAccessRights(m_Services.uiHooks);
    for (const int id : {IDC_CHANGE_PASSWORD, IDC_PROTECTION, IDC_LANGUAGE, IDC_LOGIN, IDC_RESOLUTION, IDC_UNIT,
                         IDC_MODE, IDC_AUTOSAVE, IDC_SOFTKEY, IDC_APPLY, IDC_RESET})
        rights.EnableDlgItem(this, id);
    const bool ticked = Item<QCheckBox>(IDC_PROTECTION)->isChecked();
    // Login depends on the tick alone, so it stays reachable at an access level that locks the
    // other controls. Changing the password needs the tick and the level's permission.
    GetDlgItem(IDC_LOGIN)->setEnabled(ticked);
    GetDlgItem(IDC_CHANGE_PASSWORD)->setEnabled(ticked && rights.EnableDlgItem(nullptr, IDC_CHANGE_PASSWORD));
    // Without a change there is nothing to apply or discard.
    if (!m_bChanged)
        SetChangeButtons(false);
}

// Only the page reacts here; the access-rights manager learns of the tick in Apply or OnLogin.
void CConfigurationQuorvantixDialog::OnProtectionClicked()
{
    const bool ticked = Item<QCheckBox>(IDC_PROTECTION)->isChecked();
    GetDlgItem(IDC_CHANGE_PASSWORD)->setEnabled(ticked);
    GetDlgItem(IDC_LOGIN)->setEnabled(ticked);
    MarkChanged();
}

void CConfigurationQuorvantixDialog::OnLogin()
{
    // The tick is handed over before the dialog opens, so the login runs with the protection state
    // shown on the page.
    qx::appui::GetAccessRights(m_Services.uiHooks).SetProtectionEnabled(Item<QCheckBox>(IDC_PROTECTION)->isChecked());
    CPasswordDlg dialog(m_Services.config, qx::appui::GetAccessRights(m_Services.uiHooks), this);
    if (dialog.DoModal() == qx::ui::IDOK)
        RefreshAccessRights();
}

void CConfigurationQuorvantixDialog::OnChangePassword()
{
    CChangePassDlg dialog(qx::appui::GetAccessRights(m_Services.uiHooks), this);
    dialog.DoModal();
}

void CConfigurationQuorvantixDialog::OnReset()
{
    if (UniMessageBoxId(kProgramTextDiscard, qx::ui::MB_YESNO | qx::ui::MB_ICONQUESTION) != qx::ui::IDYES)
        return;
    Reload();
    // Must precede RefreshAccessRights, which would otherwise leave Apply and Reset as the access
    // level sets them.
    m_bChanged = false;
    SetChangeButtons(false);
    RefreshAccessRights();
}

bool CConfigurationQuorvantixDialog::OnCommand(int id)
{
    switch (id) {
    case IDC_APPLY:
        Apply();
        return true;
    case IDC_RESET:
        OnReset();
        return true;
    case IDC_CHANGE_PASSWORD:
        OnChangePassword();
        return true;
    case IDC_LOGIN:
        OnLogin();
        return true;
    default:
        return CConfigurationPage::OnCommand(id);
    }
}

void CConfigurationQuorvantixDialog::showEvent(QShowEvent* event)
{
    // Every show starts without pending changes. The buttons are switched off after the access
    // rights, which may just have enabled them. The language folder is read anew each time, so
    // added files appear without a restart.
    CConfigurationPage::showEvent(event);
    ApplyOwnAccessRights();
    FillLanguageList();
    m_bChanged = false;
    SetChangeButtons(false);
    if (!m_bResolutionFilled)
        FillResolutionList();
}

void CConfigurationQuorvantixDialog::hideEvent(QHideEvent* event)
{
    // The question is asked only if the user could have pressed Apply; at a level that disables
    // the button, leaving the page saves nothing. Answering no puts the stored values back, so a
    // later Apply does not pick up the discarded ones.
    if (m_bChanged && GetDlgItem(IDC_APPLY)->isEnabled()) {
        if (UniMessageBoxId(kProgramTextAskApply, qx::ui::MB_YESNO | qx::ui::MB_ICONQUESTION) == qx::ui::IDYES) {
            Apply();
        } else {
            Reload();
            m_bChanged = false;
            SetChangeButtons(false);
        }
    }
    CConfigurationPage::hideEvent(event);
}
