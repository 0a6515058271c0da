/*
 * Decides what the current user level may do. A typed text is checked against the stored hashes
 * and yields a level; rights are then looked up in a flag array and dialog controls in a map from
 * id to needed level. The constructor sets only the level-3 code and the built-in rights, so Load
 * has to run before the other passwords and the control levels exist. Changes to the switch or a
 * password go to the password file at once.
 */
#include "app/ui/access/CAccessRights.h"

#include <QString>
#include <QWidget>
#include <memory>

#include "app/ui/UiHooks.h"
#include "core/persist/CQxConfig.h"

namespace {

// Controls and the level they need (controls of the main window and its panels, and of
// the configuration dialogs).
struct ControlLevel {
    int id;
    int level;
};
constexpr ControlLevel kDefaultControlLevels[] = {
    {2057, 0},  {13111, 0},                                                  // product tab
    {2051, 1},  {2052, 1},  {7103, 1},  {9129, 1},  {9236, 1},  {9177, 1},   // tabs, panels
    {13109, 1}, {13110, 1}, {13114, 1}, {13221, 1}, {13222, 1}, {13241, 1},  // program settings
    {13242, 1},                                                              //
    {2050, 2},  {5121, 2},  {5123, 2},  {5124, 2},  {5125, 2},  {5156, 2},   // product tab, head
    {5161, 2},  {5162, 2},  {5167, 2},  {5168, 2},                           //
    {13104, 2}, {13105, 2}, {13108, 2},                                      // password, language
    {13113, 2}, {13117, 2}, {13121, 2}, {13126, 2}, {13127, 2}, {13213, 2},  // connections
    {13219, 2},
};

// The parameter rights that CanEditAnyParameter looks at.
constexpr CAccessRights::Right kParameterRights[] = {
    CAccessRights::kPSetJumpSpeed,     CAccessRights::kPSetMarkSpeed,   CAccessRights::kPSetJumpDelay,
    CAccessRights::kPSetMarkDelay,     CAccessRights::kPSetStrokeDelay, CAccessRights::kPSetLaserOnDelay,
    CAccessRights::kPSetLaserOffDelay, CAccessRights::kPSetLineWidth,   CAccessRights::kPSetOverlap,
    CAccessRights::kPSetMinVector,     CAccessRights::kPSetMaxVector,   CAccessRights::kPSetPower,
    CAccessRights::kPSetFrequency,     CAccessRights::kPSetQSWidth,     CAccessRights::kPSetFPSCorrection,
    CAccessRights::kPSetGreyScale,
};

// Kept in place of a password that could not be hashed: no text opens it.
constexpr const char* kUnusablePassword = "!";

CAccessRights::CodeHashes ConfiguredCodes(const CQxConfig& config)
{
    return {config.GetLevel3CodeHash(), config.GetServiceCodeHash()};
}

}  // namespace

CAccessRights::CAccessRights(const CQxConfig& config) : CAccessRights(ConfiguredCodes(config)) {}

CAccessRights::CAccessRights(CodeHashes codes) : m_codes(std::move(codes)), m_hashCost(qx::appui::InteractiveHashCost())
{
    m_strPassword[3] = m_codes.level3;
    SetDefaults();
}

CAccessRights::~CAccessRights() = default;

void CAccessRights::Load()
{
    // SetAccessControl, reached on both paths below, raises this to 2 when protection was off
    // before.
    m_nLevel = 0;
    m_strPassword[3] = m_codes.level3;
    // The rights file comes first: it decides whether level 0 needs a password, and its reset of
    // the level-3 switch would undo what the password file sets.
    ReadRightsXml();
    if (ReadPasswordFile()) {
        if (m_strPassword[0].empty() && m_bPasswordAtStart) {
            m_strPassword[0] = NewHash(kDefaultPasswords[0]);
            WritePasswordFile();
        }
    } else {
        // The passwords first, so that no file is ever written without them.
        m_strPassword[0] = m_bPasswordAtStart ? NewHash(kDefaultPasswords[0]) : std::string();
        m_strPassword[1] = NewHash(kDefaultPasswords[1]);
        m_strPassword[2] = NewHash(kDefaultPasswords[2]);
        // SetAccessControl writes the file only when the switch changes. If it was already on, as
        // on a repeated Load, the new passwords need the explicit write.
        const bool wasOn = m_bAccessControl;
        SetAccessControl(true);
        if (wasOn)
            WritePasswordFile();
    }
    SetDefaultControlLevels();
}

std::string CAccessRights::NewHash(std::string_view text) const
{
    // A failed hash locks the level here, whereas SetPassword reports the failure and keeps the
    // old password.
    return qx::appui::HashPassword(text, m_hashCost).value_or(kUnusablePassword);
}

bool CAccessRights::HasRight(Right right) const
{
    // Level 3 must return before the index is formed, because each right has just three flags:
    // kPSetPower (45) at level 2 reads flag 47, but at level 3 it would read 48, the level-0 flag
    // of kPSetFrequency.
    if (m_nLevel >= 3)
        return true;
    const int index = int(right) + (m_nLevel < 0 ? 0 : m_nLevel);
    return index >= 0 && index < kRightFlagCount && m_bRights[std::size_t(index)];
}

bool CAccessRights::CanEditAnyParameter() const
{
    for (const Right right : kParameterRights)
        if (HasRight(right))
            return true;
    return false;
}

void CAccessRights::SetDefaults()
{
    m_bRights.fill(true);
    m_bRights[kTplEdit + 0] = false;
    m_bPasswordAtStart = false;
    // A second Load starts from the same state as the first.
    m_bLevel3Editable = false;
    // Until SetDefaultControlLevels fills the map again, controls without an entry count as
    // unrestricted.
    m_controlLevels.clear();
}

void CAccessRights::SetDefaultControlLevels()
{
    for (const ControlLevel& entry : kDefaultControlLevels)
        m_controlLevels[entry.id] = entry.level;
}

int CAccessRights::GetControlLevel(int id) const
{
    const auto it = m_controlLevels.find(id);
    return it == m_controlLevels.end() ? -1 : it->second;
}

bool CAccessRights::EnableDlgItem(QWidget* dialog, int id) const
{
    bool enable = true;
    if (m_bAccessControl && dialog) {
        const int needed = GetControlLevel(id);
        enable = needed < 0 || m_nLevel >= needed;
    }
    // The control is found by its object name, the id in decimal. Enabling also overrides a
    // disabled state the dialog set itself, so a caller with a further condition applies it
    // afterwards.
    if (dialog)
        if (QWidget* control = dialog->findChild<QWidget*>(QString::number(id)))
            control->setEnabled(enable);
    return enable;
}

int CAccessRights::GetLevelForPassword(std::string_view text) const
{
    // From the top down, so that a password shared by two levels opens the higher one.
    for (int level = 3; level >= 1; --level)
        if (qx::appui::VerifyPassword(text, m_strPassword[std::size_t(level)]))
            return level;
    if (m_bPasswordAtStart)
        return qx::appui::VerifyPassword(text, m_strPassword[0]) ? 0 : -1;
    return text.empty() ? 0 : -1;
}

int CAccessRights::Login(std::string_view text)
{
    const int level = GetLevelForPassword(text);
    if (level >= 0)
        m_nLevel = level;
    return level;
}

bool CAccessRights::IsServiceCode(std::string_view text) const
{
    // The service code opens no level, so Login does not know it; with no code configured, no text
    // matches.
    return !text.empty() && !m_codes.service.empty() && qx::appui::VerifyPassword(text, m_codes.service);
}

void CAccessRights::SetAccessControl(bool on)
{
    // Tested before the switch changes, and whatever the new value is: off to off also gives level
    // 2, though nothing is written. Going from on to off keeps the level.
    if (!m_bAccessControl)
        m_nLevel = 2;
    if (on != m_bAccessControl) {
        m_bAccessControl = on;
        WritePasswordFile();
    }
}

bool CAccessRights::SetPassword(int level, std::string_view text)
{
    if (level < 0 || level > 3)
        return false;
    // For a level 3 that is not editable the file is still written, so true does not prove that
    // the password changed.
    if (level < 3 || m_bLevel3Editable) {
        const auto hash = qx::appui::HashPassword(text, m_hashCost);
        if (!hash)
            return false;
        m_strPassword[std::size_t(level)] = *hash;
    }
    return WritePasswordFile();
}

namespace qx::appui {

CAccessRights& GetAccessRights(const qx::UiHooks& hooks)
{
    // The hook is asked on each call, so an object registered later takes over from the fallback
    // below.
    if (const auto& hook = hooks.accessRights)
        if (CAccessRights* rights = hook())
            return *rights;
    static const std::unique_ptr<CAccessRights> rights = [] {
        auto made = std::make_unique<CAccessRights>(CQxConfig());
        // This may write the password file as well as read it.
        made->Load();
        return made;
    }();
    return *rights;
}

}  // namespace qx::appui
