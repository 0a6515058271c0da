#pragma once
#include <string>

// What a protocol endpoint tells its connection, and the connection's last error. The
// controller connection implements it; tests use a recording one.
class PConnectionEvents {
public:
    virtual ~PConnectionEvents() = default;
    virtual void NotifyState(const std::string& state) = 0;
    virtual void NotifyLaserProperty(const std::string& name, const std::string& value) = 0;
    virtual void NotifyJob(const std::string& job) = 0;
    virtual void NotifyVariables(const std::string& text) = 0;
    virtual void NotifyCounters(long globalPrint, long print, long product, long lot, long lotSize) = 0;
    virtual void NotifyMessage(const std::string& text) = 0;
    virtual void NotifyDbModified() = 0;
    virtual void UpdateChangesId(long id) = 0;
    // Bulk data from the controller: block taken, of count.
    virtual void NotifyProgress(int block, int count) = 0;
    virtual void SetLastError(const std::string& text) = 0;
    virtual std::string GetLastError() const = 0;
    // The transport lost its link (closed on purpose or not).
    virtual void OnLinkLost() = 0;
};
