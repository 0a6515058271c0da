#pragma once
#include <atomic>
#include <string>

class CActiveConnection;

// Common base of the per-connection command objects of the laser, mark, database and
// variable controls. It is bound to one connection, registered in that connection's list of
// controls while bound, and receives the connection's notifications through the entry points
// below; each kind of control overrides the ones it handles, the rest do nothing.
class PControl {
public:
    PControl() = default;
    PControl(const PControl&) = delete;
    PControl& operator=(const PControl&) = delete;
    // Unregisters from the bound connection.
    virtual ~PControl();

    // Binds to a connection (unregistering from the old one first); false for none.
    bool SetConnection(CActiveConnection* connection);
    // Forgets the connection without unregistering: the connection calls it while it goes.
    void ClearConnection() { m_pConnection.store(nullptr); }
    CActiveConnection* GetConnection() const { return m_pConnection.load(); }

    // --- notification entry points (called from the transport's thread) --------------
    // Laser controls.
    virtual void OnStateChanged(const std::string& /*state*/) {}
    virtual void OnJobChanged(const std::string& /*job*/) {}
    virtual void OnMessage(const std::string& /*message*/) {}
    virtual void OnLaserPropertyChanged(const std::string& /*name*/, const std::string& /*value*/) {}
    virtual void OnCounterChanged(long /*globalPrint*/, long /*print*/, long /*product*/, long /*lot*/,
                                  long /*lotSize*/) {}
    // Database controls.
    virtual void OnProgressStep(int /*step*/, int /*count*/) {}
    virtual void OnExternalDbModification() {}
    // Variable controls.
    virtual void OnVariableChanged(const std::string& /*text*/) {}

private:
    std::atomic<CActiveConnection*> m_pConnection{nullptr};
};
