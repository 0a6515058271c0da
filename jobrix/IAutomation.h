#pragma once
#include <cstdint>
#include <string>

// The members of the automation class (QuorvantixCOM's CQuorvantix) that the job-control
// program calls, as one interface: the program holds exactly one such object from its
// connection on, and tests put a scripted fake in its place. Names follow the class:
// property reads and writes are get_/put_ members, texts are UTF-8, out parameters are
// references. Results: 1 success; -(n + 20000) for the main program's error n and the class's
// own refusals; transport codes between -20000 and -1; laser states 1 and -13014 to -13000.
// Every call may let the host's pending window events run while it waits.

namespace qx::jobrix {

// Object types of m_ObjectNumber and m_ObjectName.
inline constexpr int16_t kTemplateObjects = 1;
inline constexpr int16_t kParameterSetObjects = 4;
inline constexpr int16_t kConfigurationObjects = 5;

// Laser status codes.
inline constexpr int32_t kLaserReady = 1;
inline constexpr int32_t kLaserStandBy = -13006;
inline constexpr int32_t kLaserUnknown = -13014;

class IAutomation {
public:
    virtual ~IAutomation() = default;

    // Time-outs in seconds; 0 or less is ignored and the old value stays.
    virtual void put_m_iConnectTimeout(int32_t seconds) = 0;
    virtual void put_m_iLaserConnectTimeout(int32_t seconds) = 0;
    virtual void put_m_iCommandTimeout(int32_t seconds) = 0;

    virtual int32_t Connect(const std::string& strConnectionType, const std::string& strRemoteHostName,
                            const std::string& strRemotePort) = 0;
    virtual int32_t Disconnect() = 0;
    virtual int32_t GetVersion(int16_t iComponent, std::string& strVersion) = 0;

    // The selected database: 0 online (the controller's), 1 offline (on the PC).
    virtual int16_t get_m_iOnOfflineDB() = 0;
    virtual std::string get_m_strDBName() = 0;
    virtual int32_t GetActualDatabase(std::string& strDatabaseName) = 0;
    virtual int32_t SelectDatabase(int16_t iOnOffline) = 0;
    virtual int32_t ConnectOnlineDB(const std::string& strLaserName) = 0;
    virtual int32_t ConnectOfflineDB(const std::string& strDatabaseName) = 0;
    virtual int32_t SaveDatabase(int16_t iOnOffline) = 0;
    virtual int32_t GetLaserStatus() = 0;
    // The database description as the document's text (with its declaration).
    virtual int32_t XML__GetRoot(std::string& oDOM) = 0;

    // The class's cached model of a database.
    virtual int32_t get_m_ObjectNumber(int16_t iOnOffline, int16_t iObjectType) = 0;
    virtual std::string get_m_ObjectName(int16_t iOnOffline, int16_t iObjectType, int16_t iObjectNumber) = 0;
    virtual int32_t get_m_LayerNumber(int16_t iOnOffline, const std::string& strTemplateName) = 0;
    virtual std::string get_m_LayerName(int16_t iOnOffline, const std::string& strTemplateName, int16_t iLayerNb) = 0;
    virtual int32_t GetParameterIndex(const std::string& strParameterSetName) = 0;

    // Layer settings: the first three change the cache only, WriteLayerSettings sends them.
    virtual int32_t SetLayerRepeat(int16_t iOnOffline, const std::string& strTemplateName,
                                   const std::string& strLayerName, int32_t lLayerRepeat) = 0;
    virtual int32_t SetLayerDelay(int16_t iOnOffline, const std::string& strTemplateName,
                                  const std::string& strLayerName, int32_t lLayerDelay) = 0;
    virtual int32_t SetLayerMarkIndex(int16_t iOnOffline, const std::string& strTemplateName,
                                      const std::string& strLayerName, int16_t iMarkIndex) = 0;
    virtual int32_t WriteLayerSettings(int16_t iOnOffline, const std::string& strTemplateName) = 0;

    virtual int32_t SetTemplateParameterSet(const std::string& strTemplateName,
                                            const std::string& strParameterSetName) = 0;
    virtual int32_t SetTemplateConfiguration(const std::string& strTemplateName,
                                             const std::string& strConfigurationName) = 0;
    virtual int32_t SetActualTemplate(const std::string& strTemplateName) = 0;
    virtual int32_t StartLaser() = 0;
    virtual int32_t DirectMark() = 0;

    // The main program's window: 0 minimize, 1 maximize, 2 restore.
    virtual int32_t SetWindowState(int16_t iWindowState) = 0;
    virtual int32_t ShowPreview(int16_t iPreviewState) = 0;
    virtual int32_t SetUIServiceMode(bool bServiceMode) = 0;
};

}  // namespace qx::jobrix
