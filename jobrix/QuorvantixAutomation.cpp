/*
 * Forwards each automation call to one CQuorvantix object and turns the errors it raises into
 * plain results. Most calls pass through Guarded, where a raised AutomationError becomes a
 * negative number for integer results and the given fallback for texts. The timeout setters and
 * the two getters for the current database call the object directly, so an error raised there
 * reaches the caller. The event pump is set on the class, not on the object, and therefore has to
 * be in place before the object is created and removed after it is gone.
 */
#include "jobrix/QuorvantixAutomation.h"

#include "client/api/CQuorvantix.h"
#include "client/engine/AutomationError.h"

#include <type_traits>

namespace qx::jobrix {

using qx::client::AutomationError;
using qx::client::CQuorvantix;

QuorvantixAutomation::QuorvantixAutomation(std::function<void()> eventPump) {
    // The pump is installed first so that it is already there while the CQuorvantix constructor
    // runs.
    CQuorvantix::setEventPump(std::move(eventPump));
    m_q = std::make_unique<CQuorvantix>();
}

QuorvantixAutomation::~QuorvantixAutomation() {
    // Without this explicit reset the member would be destroyed only after the destructor body,
    // when the pump has already been removed.
    m_q.reset();
    CQuorvantix::setEventPump({});
}

// A raised error keeps its number as the result: negative library codes as they are, the
// run-time error numbers (6 overflow, 9 subscript, ...) negated, so that every one counts as
// a failure that halts a run.
template <class F, class R>
R QuorvantixAutomation::Guarded(F&& call, R fallback) {
    // The call runs at once, within the caller's statement, so the lambdas may capture parameters
    // and locals by reference. Only AutomationError is handled; other exceptions pass through.
    try {
        return call();
    } catch (const AutomationError& error) {
        // For integers the fallback merely fixes the type R, so the int32_t{0} that the members
        // pass is never returned. A text has no room for an error number, so there the fallback is
        // the result.
        if constexpr (std::is_integral_v<R>) {
            (void)fallback;
            // A raised error never looks like 0: -5 stays -5, 9 becomes -9, and an error that
            // carries number 0 becomes -1.
            return static_cast<R>(error.number < 0 ? error.number : error.number > 0 ? -error.number : -1);
        } else {
            return fallback;
        }
    }
}

// The three timeout setters return nothing, so they have no result that could carry an error
// number; a raised error goes on to the caller.
void QuorvantixAutomation::put_m_iConnectTimeout(int32_t seconds) { m_q->put_m_iConnectTimeout(seconds); }
void QuorvantixAutomation::put_m_iLaserConnectTimeout(int32_t seconds) { m_q->put_m_iLaserConnectTimeout(seconds); }
void QuorvantixAutomation::put_m_iCommandTimeout(int32_t seconds) { m_q->put_m_iCommandTimeout(seconds); }

int32_t QuorvantixAutomation::Connect(const std::string& strConnectionType, const std::string& strRemoteHostName,
                                      const std::string& strRemotePort) {
    return Guarded([&] { return m_q->Connect(strConnectionType, strRemoteHostName, strRemotePort); }, int32_t{0});
}

int32_t QuorvantixAutomation::Disconnect() {
    return Guarded([&] { return m_q->Disconnect(); }, int32_t{0});
}

int32_t QuorvantixAutomation::GetVersion(int16_t iComponent, std::string& strVersion) {
    // The text comes back through the reference and the return value carries the code. After a
    // raised error strVersion holds whatever the call had left in it.
    return Guarded([&] { return m_q->GetVersion(iComponent, strVersion); }, int32_t{0});
}

// Narrows the client's value to int16_t and does not go through Guarded, so a raised error is not
// mixed up with a database selector.
int16_t QuorvantixAutomation::get_m_iOnOfflineDB() { return static_cast<int16_t>(m_q->get_m_iOnOfflineDB()); }

std::string QuorvantixAutomation::get_m_strDBName() { return m_q->get_m_strDBName(); }

int32_t QuorvantixAutomation::GetActualDatabase(std::string& strDatabaseName) {
    return Guarded([&] { return m_q->GetActualDatabase(strDatabaseName); }, int32_t{0});
}

int32_t QuorvantixAutomation::SelectDatabase(int16_t iOnOffline) {
    return Guarded([&] { return m_q->SelectDatabase(iOnOffline); }, int32_t{0});
}

int32_t QuorvantixAutomation::ConnectOnlineDB(const std::string& strLaserName) {
    return Guarded([&] { return m_q->ConnectOnlineDB(strLaserName); }, int32_t{0});
}

int32_t QuorvantixAutomation::ConnectOfflineDB(const std::string& strDatabaseName) {
    return Guarded([&] { return m_q->ConnectOfflineDB(strDatabaseName); }, int32_t{0});
}

int32_t QuorvantixAutomation::SaveDatabase(int16_t iOnOffline) {
    return Guarded([&] { return m_q->SaveDatabase(iOnOffline); }, int32_t{0});
}

int32_t QuorvantixAutomation::GetLaserStatus() {
    // Status and raised error share one integer; an error arrives as a negative number.
    return Guarded([&] { return m_q->GetLaserStatus(); }, int32_t{0});
}

int32_t QuorvantixAutomation::XML__GetRoot(std::string& oDOM) {
    return Guarded([&] { return m_q->XML__GetRoot(oDOM); }, int32_t{0});
}

int32_t QuorvantixAutomation::get_m_ObjectNumber(int16_t iOnOffline, int16_t iObjectType) {
    // A negative result is an error number, not a count, so check the sign before using it as a
    // loop limit.
    return Guarded([&] { return m_q->get_m_ObjectNumber(iOnOffline, iObjectType); }, int32_t{0});
}

std::string QuorvantixAutomation::get_m_ObjectName(int16_t iOnOffline, int16_t iObjectType, int16_t iObjectNumber) {
    // A raised error gives an empty name, which the caller cannot tell from an empty name returned
    // by the call itself.
    return Guarded([&] { return m_q->get_m_ObjectName(iOnOffline, iObjectType, iObjectNumber); }, std::string());
}

int32_t QuorvantixAutomation::get_m_LayerNumber(int16_t iOnOffline, const std::string& strTemplateName) {
    // The call gets a local copy, so nothing it does to its argument can reach the caller's const
    // text. The other layer members do the same with their names.
    std::string name = strTemplateName;
    return Guarded([&] { return m_q->get_m_LayerNumber(iOnOffline, name); }, int32_t{0});
}

std::string QuorvantixAutomation::get_m_LayerName(int16_t iOnOffline, const std::string& strTemplateName,
                                                  int16_t iLayerNb) {
    std::string name = strTemplateName;
    return Guarded([&] { return m_q->get_m_LayerName(iOnOffline, name, iLayerNb); }, std::string());
}

int32_t QuorvantixAutomation::GetParameterIndex(const std::string& strParameterSetName) {
    return Guarded([&] { return m_q->GetParameterIndex(strParameterSetName); }, int32_t{0});
}

int32_t QuorvantixAutomation::SetLayerRepeat(int16_t iOnOffline, const std::string& strTemplateName,
                                             const std::string& strLayerName, int32_t lLayerRepeat) {
    // Both copies must outlive the call, which they do because Guarded runs the lambda before this
    // function returns.
    std::string templateName = strTemplateName, layerName = strLayerName;
    return Guarded([&] { return m_q->SetLayerRepeat(iOnOffline, templateName, layerName, lLayerRepeat); },
                   int32_t{0});
}

int32_t QuorvantixAutomation::SetLayerDelay(int16_t iOnOffline, const std::string& strTemplateName,
                                            const std::string& strLayerName, int32_t lLayerDelay) {
    std::string templateName = strTemplateName, layerName = strLayerName;
    return Guarded([&] { return m_q->SetLayerDelay(iOnOffline, templateName, layerName, lLayerDelay); },
                   int32_t{0});
}

int32_t QuorvantixAutomation::SetLayerMarkIndex(int16_t iOnOffline, const std::string& strTemplateName,
                                                const std::string& strLayerName, int16_t iMarkIndex) {
    std::string templateName = strTemplateName, layerName = strLayerName;
    return Guarded([&] { return m_q->SetLayerMarkIndex(iOnOffline, templateName, layerName, iMarkIndex); },
                   int32_t{0});
}

int32_t QuorvantixAutomation::WriteLayerSettings(int16_t iOnOffline, const std::string& strTemplateName) {
    std::string templateName = strTemplateName;
    return Guarded([&] { return m_q->WriteLayerSettings(iOnOffline, templateName); }, int32_t{0});
}

int32_t QuorvantixAutomation::SetTemplateParameterSet(const std::string& strTemplateName,
                                                      const std::string& strParameterSetName) {
    return Guarded([&] { return m_q->SetTemplateParameterSet(strTemplateName, strParameterSetName); }, int32_t{0});
}

int32_t QuorvantixAutomation::SetTemplateConfiguration(const std::string& strTemplateName,
                                                       const std::string& strConfigurationName) {
    return Guarded([&] { return m_q->SetTemplateConfiguration(strTemplateName, strConfigurationName); },
                   int32_t{0});
}

int32_t QuorvantixAutomation::SetActualTemplate(const std::string& strTemplateName) {
    return Guarded([&] { return m_q->SetActualTemplate(strTemplateName); }, int32_t{0});
}

int32_t QuorvantixAutomation::StartLaser() {
    return Guarded([&] { return m_q->StartLaser(); }, int32_t{0});
}

int32_t QuorvantixAutomation::DirectMark() {
    // The cast brings the client's own return type to the int32_t that Guarded returns here.
    return Guarded([&] { return static_cast<int32_t>(m_q->DirectMark()); }, int32_t{0});
}

int32_t QuorvantixAutomation::SetWindowState(int16_t iWindowState) {
    return Guarded([&] { return m_q->SetWindowState(iWindowState); }, int32_t{0});
}

int32_t QuorvantixAutomation::ShowPreview(int16_t iPreviewState) {
    return Guarded([&] { return m_q->ShowPreview(iPreviewState); }, int32_t{0});
}

int32_t QuorvantixAutomation::SetUIServiceMode(bool bServiceMode) {
    return Guarded([&] { return m_q->SetUIServiceMode(bServiceMode); }, int32_t{0});
}

}  // namespace qx::jobrix
