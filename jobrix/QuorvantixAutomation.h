#pragma once
#include <functional>
#include <memory>

#include "jobrix/IAutomation.h"

namespace qx::client {
class CQuorvantix;
}

namespace qx::jobrix {

// The automation interface over one object of the client library's class CQuorvantix
// (libquorvantixcom.so, used as any outside client uses it). While a command waits for its
// reply, the class runs the host's event pump, so menu commands and timers get through.
class QuorvantixAutomation final : public IAutomation {
public:
    // The pump lets the host's pending window events run; it is the client's event pump
    // for the creating thread while this object lives.
    explicit QuorvantixAutomation(std::function<void()> eventPump);
    ~QuorvantixAutomation() override;
    QuorvantixAutomation(const QuorvantixAutomation&) = delete;
    QuorvantixAutomation& operator=(const QuorvantixAutomation&) = delete;

    void put_m_iConnectTimeout(int32_t seconds) override;
    void put_m_iLaserConnectTimeout(int32_t seconds) override;
    void put_m_iCommandTimeout(int32_t seconds) override;
    int32_t Connect(const std::string& strConnectionType, const std::string& strRemoteHostName,
                    const std::string& strRemotePort) override;
    int32_t Disconnect() override;
    int32_t GetVersion(int16_t iComponent, std::string& strVersion) override;
    int16_t get_m_iOnOfflineDB() override;
    std::string get_m_strDBName() override;
    int32_t GetActualDatabase(std::string& strDatabaseName) override;
    int32_t SelectDatabase(int16_t iOnOffline) override;
    int32_t ConnectOnlineDB(const std::string& strLaserName) override;
    int32_t ConnectOfflineDB(const std::string& strDatabaseName) override;
    int32_t SaveDatabase(int16_t iOnOffline) override;
    int32_t GetLaserStatus() override;
    int32_t XML__GetRoot(std::string& oDOM) override;
    int32_t get_m_ObjectNumber(int16_t iOnOffline, int16_t iObjectType) override;
    std::string get_m_ObjectName(int16_t iOnOffline, int16_t iObjectType, int16_t iObjectNumber) override;
    int32_t get_m_LayerNumber(int16_t iOnOffline, const std::string& strTemplateName) override;
    std::string get_m_LayerName(int16_t iOnOffline, const std::string& strTemplateName, int16_t iLayerNb) override;
    int32_t GetParameterIndex(const std::string& strParameterSetName) override;
    int32_t SetLayerRepeat(int16_t iOnOffline, const std::string& strTemplateName, const std::string& strLayerName,
                           int32_t lLayerRepeat) override;
    int32_t SetLayerDelay(int16_t iOnOffline, const std::string& strTemplateName, const std::string& strLayerName,
                          int32_t lLayerDelay) override;
    int32_t SetLayerMarkIndex(int16_t iOnOffline, const std::string& strTemplateName,
                              const std::string& strLayerName, int16_t iMarkIndex) override;
    int32_t WriteLayerSettings(int16_t iOnOffline, const std::string& strTemplateName) override;
    int32_t SetTemplateParameterSet(const std::string& strTemplateName,
                                    const std::string& strParameterSetName) override;
    int32_t SetTemplateConfiguration(const std::string& strTemplateName,
                                     const std::string& strConfigurationName) override;
    int32_t SetActualTemplate(const std::string& strTemplateName) override;
    int32_t StartLaser() override;
    int32_t DirectMark() override;
    int32_t SetWindowState(int16_t iWindowState) override;
    int32_t ShowPreview(int16_t iPreviewState) override;
    int32_t SetUIServiceMode(bool bServiceMode) override;

private:
    // Runs a member; a failure the class raises instead of returning a code (an index
    // beyond its model, an overflow) comes back as `fallback`.
    template <class F, class R>
    R Guarded(F&& call, R fallback);

    std::unique_ptr<qx::client::CQuorvantix> m_q;
};

}  // namespace qx::jobrix
