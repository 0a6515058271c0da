#pragma once
#include "server/controller/ProtocolSettings.h"
#include "server/controller/TimedLock.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class PConnectionEvents;

// The protocol endpoint of one controller connection: sends commands, pairs each with its
// reply, keeps what the controller reports (job, state, counters, laser mask, marking time)
// and dispatches what it sends on its own. The transports add framing and channels.
class PPCInterface {
public:
    PPCInterface(PConnectionEvents* connection, std::string name, int port, ProtocolSettings settings = {});
    PPCInterface(const PPCInterface&) = delete;
    PPCInterface& operator=(const PPCInterface&) = delete;

    // The virtual operations, in their slot order.
    virtual ~PPCInterface();
    virtual void Close() = 0;
    virtual void HandleMessage(std::size_t length, std::string_view text);
    virtual bool IsOpen() = 0;
    virtual bool ReadInit(std::string_view text);
    virtual bool Open() = 0;
    virtual bool Send(std::string_view text, int timeoutMs) = 0;
    virtual bool SendAndWait(std::string_view text, int timeoutMs, std::string& reply, std::size_t& length) = 0;
    virtual bool TransferBlock(const char* data, std::size_t length, bool importFlag, int timeoutMs,
                               bool withHeader) = 0;
    virtual bool IsAckOnly(std::string_view text);
    virtual bool IsDebug(std::string_view text);
    virtual bool IsObjectReply(std::string_view text);
    virtual bool IsMarkStart(std::string_view text);
    virtual bool IsMarkEnd(std::string_view text);
    virtual bool IsReserved(std::string_view text);
    virtual bool IsImportNotice(std::string_view text);
    virtual bool IsVersion(std::string_view text);

    // Ends and joins the thread that hands the controller's messages to the connection (a
    // TCP/IP endpoint closes first); no report comes after it. The connection calls it before
    // it lets go of the endpoint: a report's handling asks the connection for its endpoint.
    // An endpoint without a thread of its own has nothing to stop.
    virtual void StopReports() {}
    // True on the thread that hands the controller's messages to the connection: the call
    // came from one of its reports' notices.
    virtual bool OnReportThread() const { return false; }
    // In place of deleting the endpoint on that thread, after StopReports: the report in hand
    // still runs in it, so it deletes itself once that report has returned.
    virtual void DeleteWhenReportsEnd() { delete this; }

    // --- cached values ---------------------------------------------------------------
    bool GetState(std::string& state);
    bool GetLaserMask(std::string& mask);
    bool GetActualJob(std::string& job);
    bool GetActualTemplate(std::string& name);
    bool GetActualParameter(std::string& name);
    bool GetActualProductConf(std::string& name);
    bool GetGlobalPrintCounter(std::string& value);
    bool GetPrintCounter(std::string& value);
    bool GetProductCounter(std::string& value);
    bool GetLotCounter(std::string& value);
    bool GetLotSize(std::string& value);
    int GetMarkingTime();
    // The three optional numbers of the last "Init:" record.
    void GetInitNumbers(int numbers[3]);

    // --- setting commands: false, nothing sent, for an argument that is not a whole
    // integer (counters: also a negative one) or an empty mask --------------------------
    bool SetPrintCounter(std::string_view value);
    bool SetProductCounter(std::string_view value);
    bool SetLotCounter(std::string_view value);
    bool SetLotSize(std::string_view value);
    bool SetPrintOffset(std::string_view value);
    bool SetProductOffset(std::string_view value);
    bool SetLotOffset(std::string_view value);
    bool SetLaserMask(std::string_view mask);

    // A message of the event channel, by the dispatch rules; length: of the whole read.
    void DispatchEvent(std::string_view text, std::size_t length);

    void SetKeySwitchCheck(bool on) { m_bKeySwitchCheck = on; }
    const std::string& GetName() const { return m_name; }
    int GetPort() const { return m_iPort; }
    const ProtocolSettings& Settings() const { return m_settings; }
    // Where protocol notes go (a dropped late reply, a refused shutdown); stderr by default.
    void SetLog(std::function<void(const std::string&)> log) { m_log = std::move(log); }

protected:
    void Log(const std::string& line) const;
    PConnectionEvents* Connection() const { return m_pConnection; }

private:
    using Notification = std::function<void()>;
    // A state message; false when the cache was not obtained.
    bool ReadState(std::string_view text, std::vector<Notification>& after);
    bool ReadCounters(std::string_view text);
    bool ReadMarkTime(std::string_view text, std::string_view head);
    void CheckKeySwitch(const std::string& state, std::vector<Notification>& after);
    bool SetCounter(std::string_view keyword, std::string_view value, bool mayBeNegative, long* cached);
    bool Cached(const std::string& field, std::string& out);
    bool CachedNumber(const long& field, std::string& out);
    void Shutdown();

    bool m_bKeySwitchCheck = true;
    std::string m_state;
    int m_iMarkingTime = 0;
    std::string m_actualJob;
    std::string m_actualParameter;
    std::string m_actualTemplate;
    std::string m_actualProductConf;
    int m_initNumbers[3] = {0, 0, 0};
    std::string m_laserMask;
    TimedLock m_cacheLock;
    std::string m_name;
    PConnectionEvents* m_pConnection;
    long m_globalPrint = 0, m_print = 0, m_product = 0, m_lot = 0, m_lotSize = 0;
    int m_iPort;
    ProtocolSettings m_settings;
    std::function<void(const std::string&)> m_log;
};
