#pragma once
#include <array>
#include <string>
#include <string_view>
#include <unordered_map>

#include "app/ui/access/PasswordHash.h"
#include "core/persist/CXmlLibWrapper.h"

class CQxConfig;
namespace qx {
struct UiHooks;
}

class QWidget;

// The user access levels 0 to 3 (3 has every right): the current level, the rights of
// levels 0 to 2 from "AccessRights.xml", the level each dialog control needs, and the
// passwords of the levels, kept as salted hashes in the password file "Quorvantix.sec".
// Both files live in the configuration folder (docs/access.md describes them). The
// level-3 code and the service code are settings (CQxConfig, "Access/…") kept as hashes.
// One instance belongs to the application (qx::appui::GetAccessRights); user-interface
// thread only.
class CAccessRights {
public:
    static constexpr const char* kRightsFileName = "AccessRights.xml";
    static constexpr const char* kPasswordFileName = "Quorvantix.sec";
    // The first line of the password file as this program writes it.
    static constexpr const char* kPasswordFileMarker = "QXSEC 2";

    // The rights: element name in "AccessRights.xml" and base index of its flags (flag
    // base + level for the levels 0 to 2).
    enum Right : int {
        kTplEdit = 0,
        kTplAdjustMove = 3,
        kTplAdjustRotate = 6,
        kJobSelect = 9,
        kPSetJumpSpeed = 12,
        kPSetMarkSpeed = 15,
        kPSetJumpDelay = 18,
        kPSetMarkDelay = 21,
        kPSetStrokeDelay = 24,
        kPSetLaserOnDelay = 27,
        kPSetLaserOffDelay = 30,
        kPSetLineWidth = 33,
        kPSetOverlap = 36,
        kPSetMinVector = 39,
        kPSetMaxVector = 42,
        kPSetPower = 45,
        kPSetFrequency = 48,
        kPSetQSWidth = 51,
        kPSetFPSCorrection = 54,
        kPSetGreyScale = 57,
        kPSetComment = 60,
        kVarChange = 63,
    };
    static constexpr int kRightFlagCount = 66;
    // The element name of a right; null for a number that is none.
    static const char* GetRightName(Right right);

    // The built-in access codes as hashes.
    struct CodeHashes {
        std::string level3;
        std::string service;
    };

    // With the codes of that product configuration.
    explicit CAccessRights(const CQxConfig& config);
    explicit CAccessRights(CodeHashes codes);
    virtual ~CAccessRights();
    CAccessRights(const CAccessRights&) = delete;
    CAccessRights& operator=(const CAccessRights&) = delete;

    // At program start: the rights file, the password file (a new one with the default
    // passwords when it is missing or unreadable, a legacy one rewritten), the control
    // levels. Leaves the current level at 2.
    void Load();

    int GetLevel() const { return m_nLevel; }
    // Makes a level 0..3 the current one (a confirmed log-in does so).
    void SetLevel(int level)
    {
        if (level >= 0 && level <= 3)
            m_nLevel = level;
    }
    bool IsAccessControl() const { return m_bAccessControl; }
    // Element "Password" of level 0: a password is asked at start.
    bool IsPasswordAtStart() const { return m_bPasswordAtStart; }
    bool IsLevel3PasswordEditable() const { return m_bLevel3Editable; }
    // The same three switches as the start-up and the password pages ask them (1 or 0):
    // the access-control switch, the editable level-3 password, the level-0 password.
    int IsAccessControlActive() const { return m_bAccessControl ? 1 : 0; }
    int CanEditLevel3Password() const { return m_bLevel3Editable ? 1 : 0; }
    int IsLevel0PasswordRequired() const { return m_bPasswordAtStart ? 1 : 0; }

    // The rights at the current level: all at level 3, else the level's flag.
    bool HasRight(Right right) const;
    bool CanEditTemplate() const { return HasRight(kTplEdit); }
    bool CanAdjustMove() const { return HasRight(kTplAdjustMove); }
    bool CanAdjustRotate() const { return HasRight(kTplAdjustRotate); }
    bool CanSelectJob() const { return HasRight(kJobSelect); }
    bool CanEditJumpSpeed() const { return HasRight(kPSetJumpSpeed); }
    bool CanEditMarkSpeed() const { return HasRight(kPSetMarkSpeed); }
    bool CanEditJumpDelay() const { return HasRight(kPSetJumpDelay); }
    bool CanEditMarkDelay() const { return HasRight(kPSetMarkDelay); }
    bool CanEditStrokeDelay() const { return HasRight(kPSetStrokeDelay); }
    bool CanEditLaserOnDelay() const { return HasRight(kPSetLaserOnDelay); }
    bool CanEditLaserOffDelay() const { return HasRight(kPSetLaserOffDelay); }
    bool CanEditLineWidth() const { return HasRight(kPSetLineWidth); }
    bool CanEditOverlap() const { return HasRight(kPSetOverlap); }
    bool CanEditMinVector() const { return HasRight(kPSetMinVector); }
    bool CanEditMaxVector() const { return HasRight(kPSetMaxVector); }
    bool CanEditPower() const { return HasRight(kPSetPower); }
    bool CanEditFrequency() const { return HasRight(kPSetFrequency); }
    bool CanEditQSWidth() const { return HasRight(kPSetQSWidth); }
    bool CanEditFPSCorrection() const { return HasRight(kPSetFPSCorrection); }
    bool CanEditGreyScale() const { return HasRight(kPSetGreyScale); }
    bool CanEditComment() const { return HasRight(kPSetComment); }
    bool CanChangeVariables() const { return HasRight(kVarChange); }
    // Level 3, or at least one of the sixteen parameter rights from "PSetJumpSpeed" to
    // "PSetGreyScale" ("PSetComment" does not count).
    bool CanEditAnyParameter() const;

    // Whether the dialog's control may be used: yes unless protection is on, the dialog
    // exists, the control id has a level and the current level is below it. The state is
    // applied to the dialog's control of that id when there is one, and returned.
    bool EnableDlgItem(QWidget* dialog, int id) const;
    // The level a control needs; -1 when it has none.
    int GetControlLevel(int id) const;

    // The level the text opens: 3, 2, 1 by their passwords, then 0 by its password when a
    // password is asked at start, else by the empty text; -1 for anything else.
    int GetLevelForPassword(std::string_view text) const;
    // GetLevelForPassword; a level it opens becomes the current one. Its result.
    int Login(std::string_view text);
    // The same as GetLevelForPassword (the name the password pages use).
    int GetLevelOfPassword(std::string_view text) const { return GetLevelForPassword(text); }
    // A non-empty text that is the service code.
    bool IsServiceCode(std::string_view text) const;

    // Switches password protection; from off the current level becomes 2. A change is
    // written to the password file.
    void SetAccessControl(bool on);
    // The same switch as the program settings page names it.
    void SetProtectionEnabled(bool on) { SetAccessControl(on); }
    // The password of level 0 to 2, or of level 3 when it is editable (else unchanged),
    // then the password file written: its result. False for any other level. The
    // password in memory holds even when the file cannot be written.
    bool SetPassword(int level, std::string_view text);

    // Why the rights file there could not be read (not well-formed, another root element,
    // not a regular file, too large, unreadable); empty when it was read or is missing. The
    // built-in rights hold then, and the main window shows it after the start.
    const std::string& GetRightsFileProblem() const { return m_strRightsFileProblem; }

    // The steps of Load.
    void SetDefaults();
    void ReadRightsXml();
    void ReadLevelRights(int level, xmlNodePtr element);
    void SetDefaultControlLevels();
    // Reads the password file (either format); false when it is missing or unreadable.
    bool ReadPasswordFile();
    // Writes the password file in this program's format (private, replaced by rename).
    bool WritePasswordFile();

    // RC4 over the buffer in place under the legacy file's key (the same call enciphers
    // and deciphers); the length. Only the reader of legacy password files uses it.
    static int Rc4Crypt(unsigned char* buffer, int length);

    // The files in the configuration folder.
    static std::string GetRightsFilePath();
    static std::string GetPasswordFilePath();

    // The cost of the hashes this object makes (tests make them cheap).
    void SetHashCost(qx::appui::PasswordHashCost cost) { m_hashCost = cost; }

protected:
    // Puts the file's bytes in place; tests make it fail.
    virtual bool WriteFileBytes(const std::string& path, std::string_view bytes);

private:
    // The passwords a first start gives levels 0 (only when one is asked at start), 1 and 2.
    static constexpr std::array<const char*, 3> kDefaultPasswords = {"4848", "6262", "9595"};

    // Parses either format; the passwords and the switch it holds, or false.
    struct FileContent;
    bool ParseNewFormat(std::string_view bytes, FileContent& content) const;
    bool ParseLegacyFormat(std::string_view bytes, FileContent& content) const;
    std::string NewHash(std::string_view text) const;

    // Hashes of the passwords of levels 0 to 3; empty: no password.
    std::array<std::string, 4> m_strPassword;
    bool m_bAccessControl = false;
    int m_nLevel = 0;
    std::unordered_map<int, int> m_controlLevels;
    bool m_bLevel3Editable = false;
    bool m_bPasswordAtStart = false;
    std::array<bool, kRightFlagCount> m_bRights{};
    CodeHashes m_codes;
    qx::appui::PasswordHashCost m_hashCost;
    std::string m_strRightsFileProblem;
};

namespace qx::appui {

// The application's access rights: those hooks' accessRights (the program fills its own at
// start-up), else one made over the default configuration's codes and loaded on first use.
CAccessRights& GetAccessRights(const qx::UiHooks& hooks);

}  // namespace qx::appui
