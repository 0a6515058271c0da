#pragma once
#include <string>

#include "app/shell/ControlHost.h"

class QWidget;

// The program's own, invisible connection control (id 15092) beside the two of the main
// window: it remembers the controller used last and the connection file, connects the
// first time the operator tab is used, disconnects when the main window closes and
// writes both settings to the profile when the program ends.
class CQuorvantixConnectionControl : public qx::shell::CActiveConnectionControl {
public:
    static constexpr int kControlId = 15092;
    static constexpr const char* kConnectionFileName = "Connections.txt";

    // The singleton, made on the first call (later parents are ignored).
    static CQuorvantixConnectionControl* Instance(QWidget* parent = nullptr);
    // Deletes the singleton; its destructor writes the profile.
    static void ReleaseInstance();
    // The singleton if it exists.
    static CQuorvantixConnectionControl* Peek();

    ~CQuorvantixConnectionControl() override;

    // "ConfigFile" = the connection file, then ConnectW("Ethernet", last controller).
    bool Connect();
    void LoadSettings();
    void SaveSettings();
    // Disconnects only when the control reports a controller connection.
    void DisconnectIfConnected();
    bool Disconnect() override;

    std::string GetLastLaser() const { return m_strLastLaser; }
    std::string GetConnectionFile() const { return m_strConnectionFile; }
    std::string GetConnectedLaser() const { return m_strConnectedLaser; }
    void SetLastLaser(std::string name) { m_strLastLaser = std::move(name); }

    // The connection file used when the profile names none: in the configuration folder,
    // since the program folder is not the user's to write.
    static std::string DefaultConnectionFile();

private:
    CQuorvantixConnectionControl();
    std::string m_strLastLaser;
    std::string m_strConnectionFile;
    std::string m_strConnectedLaser;
};
