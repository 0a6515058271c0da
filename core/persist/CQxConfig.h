#pragma once
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>

// The product configuration from "qxconfig.xml" (root element "QXConf"). Values are
// read once; a missing or unreadable file leaves every default in place and is
// reported with one line on stderr. docs/config.md describes the file.
class CQxConfig {
public:
    // Property kinds of IsParameterPropertySupported.
    static constexpr int kGreyValue = 1;
    static constexpr int kCWOperation = 2;
    static constexpr int kFPSCorrection = 3;

    // Defaults only.
    CQxConfig() = default;
    // Reads `file`.
    explicit CQxConfig(const std::filesystem::path& file);
    CQxConfig(const CQxConfig&) = delete;
    CQxConfig& operator=(const CQxConfig&) = delete;

    // The process-wide configuration, read on the first call from the first existing
    // file of the search list (docs/config.md). Never null; thread-safe.
    static CQxConfig* Instance();

    // Edition 2 "Drevka Draw", 4 "OlvendDraw", every other "Quorvantix".
    void GetProductName(std::u16string& name) const;
    int GetEdition() const { return m_iEdition; }
    bool IsLimitedCodeTypes() const { return m_bLimitedCodeTypes; }
    const std::u16string& GetBanner() const { return m_strBanner; }
    static constexpr uint32_t GetDialogBackgroundColor() { return 0xEAEAEA; }

    // Service mode: the file's switch, changed at run time by SetUIServiceMode.
    bool IsUIServiceMode() const { return m_bUIServiceMode.load(); }
    void SetUIServiceMode(bool on) { m_bUIServiceMode.store(on); }
    // True when the file itself switched the service mode on.
    bool IsUIServiceModeConfigured() const { return m_bUIServiceModeConfigured; }

    unsigned char GetFillBidirectional() const { return m_bFillBidirectional ? 1 : 0; }
    bool UseClassicFillingsDialog() const { return m_bClassicFillingsDialog; }
    bool UseClassicInfoDialog() const { return m_bClassicInfoDialog; }
    bool IsLogoToGlyphHidden() const { return m_bLogoToGlyphHidden; }

    // "MinMax" limits.
    int GetMinVectorLength() const { return m_iMinVectorLength; }
    int GetMaxVectorLength() const { return m_iMaxVectorLength; }
    double GetMinFillingLineDistance() const { return m_dMinFillingLineDistance; }
    int GetMinLineWidth() const { return m_iMinLineWidth; }
    int GetMaxPulsesPerRotation() const { return m_iMaxPulsesPerRotation; }
    int GetMaxStandbyDelay() const { return m_iMaxStandbyDelay; }
    // Largest template text (bytes) taken from outside: a remote command's text, a text
    // file. A longer one is refused before it is read.
    static constexpr int kDefaultMaxTemplateTextSize = 16 * 1024 * 1024;
    int GetMaxTemplateTextSize() const { return m_iMaxTemplateTextSize; }
    // Largest template text a reader takes (stored texts included); a longer one is refused
    // before it is read. The program stores a text as it writes it, every component with
    // each of its settings: about four times the text it was given (1 MB of text fields
    // becomes 4 MB), so the readers' bound is that many times the outside one.
    static constexpr int kStoredTextGrowth = 4;
    int GetMaxStoredTemplateTextSize() const;

    // False when the laser model is listed for that kind under
    // "NonsupportedProperties/ParameterSet"; true otherwise (also for unknown kinds).
    bool IsParameterPropertySupported(int kind, const std::string& laserModel) const;
    // True when the laser is listed under "IOEB".
    bool HasIOEB(const std::string& laser) const;

    // The level-3 access code and the service code of the password dialogs, kept as
    // Argon2id hashes in the encoded string form ("$argon2id$v=19$m=…"): "Access/Level3Code"
    // and "Access/ServiceCode"; by default the hashes of "7093" and "6417".
    static constexpr const char* kDefaultLevel3CodeHash =
        "$argon2id$v=19$m=65536,t=2,p=1$iWxMgoFlj0cu4ghT9LpOXA$fN3xTtfOOgKw+f0muDStOK1Mn3mczZW+4m3Hee7+PNo";
    static constexpr const char* kDefaultServiceCodeHash =
        "$argon2id$v=19$m=65536,t=2,p=1$0hbT1vNNVHCkAk4Wp0JyNQ$jT5NIIq1Th6jslf9DFU0kuXIqoDQKLgbTf5dOoCJ6ow";
    const std::string& GetLevel3CodeHash() const { return m_strLevel3CodeHash; }
    const std::string& GetServiceCodeHash() const { return m_strServiceCodeHash; }

    // 0: the international, 1: the local service centre; empty for any other.
    std::u16string GetServiceHeader(int centre) const;
    std::u16string GetServiceContent(int centre) const;

    // Head speed maxima recorded at run time (mm/s); -1 when none is recorded.
    void SetHeadMaxJumpSpeed(const std::string& head, unsigned int value);
    void SetHeadMaxMarkingSpeed(const std::string& head, unsigned int value);
    int64_t GetMaxJumpSpeed(const std::string& head) const;
    int64_t GetMaxMarkingSpeed(const std::string& head) const;

    // The file that was read, empty when none.
    const std::filesystem::path& GetFile() const { return m_file; }

private:
    class Reader;

    std::filesystem::path m_file;
    int m_iEdition = 0;
    bool m_bLimitedCodeTypes = false;
    std::u16string m_strBanner;
    std::atomic<bool> m_bUIServiceMode{false};
    bool m_bUIServiceModeConfigured = false;
    bool m_bFillBidirectional = true;
    bool m_bClassicFillingsDialog = false;
    bool m_bClassicInfoDialog = false;
    bool m_bLogoToGlyphHidden = false;
    int m_iMinVectorLength = 10;
    int m_iMaxVectorLength = 999999;
    double m_dMinFillingLineDistance = 5.0;
    int m_iMinLineWidth = 5;
    int m_iMaxPulsesPerRotation = 20000;
    int m_iMaxStandbyDelay = 0x7FFFFF;
    int m_iMaxTemplateTextSize = kDefaultMaxTemplateTextSize;
    std::set<std::string> m_unsupported[3];  // grey value, CW operation, FPS correction
    std::set<std::string> m_ioeb;
    std::string m_strLevel3CodeHash = kDefaultLevel3CodeHash;
    std::string m_strServiceCodeHash = kDefaultServiceCodeHash;
    std::u16string m_strServiceHeader[2];
    std::u16string m_strServiceContent[2];

    mutable std::mutex m_speedMutex;
    std::map<std::string, unsigned int> m_maxJumpSpeed;
    std::map<std::string, unsigned int> m_maxMarkingSpeed;
};
