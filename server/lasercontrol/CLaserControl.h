#pragma once
#include <string>

#include "server/connection/PControl.h"

class CActiveLaserControl;
class CPropertyMapList;

// The laser control's work on its connection: start, stop, pause and resume marking,
// counters, offsets, the actual job and laser properties, the message log, and the
// controller's events passed on to the owner's sinks.
class CLaserControl : public PControl {
public:
    // How long Stop waits for port 2211 to accept.
    static constexpr int kStopConnectSeconds = 5;
    static constexpr int kStopPort = 2211;

    // owner may be null: then no event is fired.
    explicit CLaserControl(CActiveLaserControl* owner = nullptr) : m_pOwner(owner) {}
    // Leaves the connection's list before the notification entry points go.
    ~CLaserControl() override { Unbind(); }

    bool Start();
    bool Stop();
    bool Pause();
    bool Resume();
    // Fills the list with the controller's message log.
    bool GetMessageLog(CPropertyMapList& list);
    bool ClearMessageLog();
    // Names compared case-sensitively; an unknown name leaves the value unchanged.
    bool GetProperty(const std::string& name, std::string& value);
    bool SetProperty(const std::string& name, const std::string& value);

    void OnStateChanged(const std::string& state) override;
    void OnJobChanged(const std::string& job) override;
    void OnMessage(const std::string& message) override;
    void OnLaserPropertyChanged(const std::string& name, const std::string& value) override;
    void OnCounterChanged(long globalPrint, long print, long product, long lot, long lotSize) override;

private:
    // The text of a local database object; false when there is none.
    bool LocalText(const char* category, const char* name, std::string& value);
    // Writes "ON" or "OFF" to the controller as "Config"/"PilotLaser".
    static bool StorePilotLaser(CActiveConnection& connection, const std::string& state);

    CActiveLaserControl* m_pOwner;
};
