#pragma once
#include "platform/net/CBlockedSocket.h"
#include "server/controller/CWinSocketDevice.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

class CActiveConnection;
class CMarkDirectDC;
class CParameterSet;
class CProductConf;
struct CTransMatrix;
class PControl;
class PPersistent;

// Time for the channel's waits: state polls and the retries of the data connect. Tests
// put a clock in whose sleep only moves its own time on.
struct DirectMarkClock {
    std::function<std::chrono::steady_clock::time_point()> now;
    std::function<void(std::chrono::milliseconds)> sleep;
    // The steady clock and a real sleep.
    static DirectMarkClock System();
};

// Direct marking on the controller: prepares it (stops a running job, selects the job
// "DirectTemplate", starts the laser) and streams the marking words of each job over a
// second TCP connection to the controller's port 2230. Runs on the caller's thread and
// blocks it while it waits for the controller.
class CDirectMarkChannel {
public:
    static constexpr int kDataPort = 2230;
    static constexpr int kStatePolls = 500;
    static constexpr std::chrono::milliseconds kStatePollGap{50};
    static constexpr std::chrono::seconds kConnectLimit{5};
    // Pause between two connect attempts to port 2230.
    static constexpr std::chrono::milliseconds kConnectRetryGap{100};
    static constexpr const char* kDirectJobName = "DirectTemplate";

    // owner lends its current connection to every operation; not owned.
    explicit CDirectMarkChannel(PControl* owner);
    // Closes the data connection and clears the process-wide opened flag.
    ~CDirectMarkChannel();
    CDirectMarkChannel(const CDirectMarkChannel&) = delete;
    CDirectMarkChannel& operator=(const CDirectMarkChannel&) = delete;

    // Prepares the controller and connects port 2230; false when a step fails.
    bool Open(const std::string& productConfigurationName, const std::string& parameterSetName);
    // Polls "GetState:" until the controller is (busyWanted) or is not busy; false at once
    // for an error state, and after 500 polls 50 ms apart.
    bool WaitForState(bool busyWanted);
    // Marks an order or a template on the marking device. False when the object is neither,
    // when there is no marking device, or when a send failed (the laser is then stopped).
    bool Mark(PPersistent* object, long markingTime, int sequenceCounter, CProductConf* productConfiguration);
    void SetHeadTransform(const CTransMatrix& transform);
    // Ends the job on the marking device, closes the data connection, drops the device.
    void Close();

    // Refreshes the variables of a named order from the controller before it is marked;
    // without one nothing is refreshed.
    void SetVariableUpdater(std::function<bool(const std::string& orderName)> updater);
    void SetClock(DirectMarkClock clock);

    CMarkDirectDC* GetMarkDevice() const { return m_pDevice.get(); }
    CWinSocketDevice& GetOutputDevice() { return m_Output; }
    const CParameterSet* GetParameterSet() const { return m_pParameterSet; }
    // The last state text read ("Marking", "Laser ready", ...).
    const std::string& GetLastState() const { return m_lastState; }
    bool IsOneShot() const { return m_bOneShot; }
    // Port 2230 connected by the last open and not lost since.
    bool IsDataConnected() const;
    // Set by the first successful open of any channel; cleared when a channel goes.
    static bool WasOpened();

private:
    CActiveConnection* Connection() const;
    // "GetState:" once: the reply from its seventh character; false without "State:".
    bool ReadState(std::string& state);
    bool ConnectData(const std::string& address);
    void StopLaser();
    bool MarkOrder(PPersistent* object);
    bool MarkTemplate(PPersistent* object, CProductConf* productConfiguration);

    PControl* m_pOwner;
    std::unique_ptr<CBlockedSocket> m_pSocket;
    CWinSocketDevice m_Output;
    std::unique_ptr<CMarkDirectDC> m_pDevice;
    const CParameterSet* m_pParameterSet = nullptr;
    bool m_bOneShot = false;
    bool m_bDataConnected = false;
    std::string m_lastState;
    DirectMarkClock m_Clock;
    std::function<bool(const std::string&)> m_VariableUpdater;
};
