#pragma once
#include "server/controller/PConnectionEvents.h"
#include "server/controller/ProtocolSettings.h"

#include <map>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

class CPerDatabase;
class CPropertyMapList;
class CSysFontPool;
class CWinVarList;
class PConnectionOwner;
class PControl;
class PPCInterface;
class PPersistent;

// What the connection and its keep-alive thread share.
struct KeepAliveParams {
    int periodMs = 10000;
    class CActiveConnection* connection = nullptr;
    bool running = true;
    std::thread thread;
    std::atomic<std::thread::id> threadId{};  // set by the thread itself
    std::mutex mutex;  // guards running and wakes the thread
    std::condition_variable wake;
};

// One connection of the automation server: to a controller (TCP/IP or serial) or to a
// database file. Owns the protocol endpoint, the local copy of the controller's database, the
// keep-alive thread and the variable list; fans the controller's reports out to the
// registered controls.
class CActiveConnection : public PConnectionEvents {
public:
    explicit CActiveConnection(PConnectionOwner* owner);
    CActiveConnection(const CActiveConnection&) = delete;
    CActiveConnection& operator=(const CActiveConnection&) = delete;
    ~CActiveConnection() override;

    // --- the virtual operations, in slot order ------------------------------------------
    virtual bool GetConnectionInfo(std::string& name, std::string& type, std::string& address, int& port);
    virtual bool IsConnected();
    virtual bool Send(const std::string& text);
    virtual bool SendAndWaitForAnswer(const std::string& text, std::string& answer, std::size_t& length);
    virtual void Disconnect();

    // --- connection management ---------------------------------------------------------
    bool Connect(const std::string& type, const std::string& name, bool& progressiveFilling,
                 bool& progressiveIDMatrix);
    // Completes a connect over an endpoint that is already open, as after a serial line's
    // open: the controller's database is copied, no alive period is asked. The endpoint
    // reports to this connection (a transport of another kind, or a controller scripted
    // in process).
    bool ConnectEndpoint(std::unique_ptr<PPCInterface> endpoint, const std::string& name, const std::string& type);
    bool IsDatabaseConnection() const;
    bool GetDatabaseName(std::string& name) const;
    bool CheckCompatibility(bool& progressiveFilling, bool& progressiveIDMatrix);
    // The connection file ("ConfigFile"; a relative file lies in the configuration folder),
    // read anew by each operation (ConnectionFile.cpp).
    bool ListConnections(CPropertyMapList& list);
    bool FindConnection(const std::string& name, std::string& type, std::string& address, int& port);
    bool AddConnection(const std::string& name, const std::string& type, const std::string& address, int port);
    bool RemoveConnection(const std::string& name);

    // Registration of the controls that want the notifications, in order; a control already
    // registered is not added twice.
    void AddControl(PControl* control);
    void RemoveControl(PControl* control);

    // Where serial connection names lead ("COM3" -> a device path); by default the system's
    // serial ports.
    void SetSerialPorts(std::map<std::string, std::string> ports) { m_serialPorts = std::move(ports); }
    // The protocol's settings for links made from now on: at first those the program gave for
    // every connection (SetDefaultProtocolSettings).
    void SetProtocolSettings(ProtocolSettings settings) { m_protocol = std::move(settings); }
    const ProtocolSettings& GetProtocolSettings() const { return m_protocol; }
    // What every connection made from now on starts with: the program's profile (section
    // "Controller"), read at its start; the built-in values until then.
    static void SetDefaultProtocolSettings(ProtocolSettings settings);
    static ProtocolSettings DefaultProtocolSettings();

    CPerDatabase* GetDatabase() const { return m_pDatabase.get(); }
    CSysFontPool* GetFontPool(bool force);
    bool SetProperty(const std::string& name, const std::string& value);
    bool GetProperty(const std::string& name, std::string& value);
    // Selects the job on the controller ("SyncOrderSelect:"); true when a reply came, which is
    // in reply. When the controller took the job (reply "1") over TCP/IP, its record of the
    // actual job is asked for and read before it returns: the record it sends on its own comes
    // on the event channel, in no order with the reply, so the job and the template read right
    // after could still be the old ones.
    bool SelectJob(const std::string& job, std::string& reply);

    // --- cached values and setting commands of the endpoint -----------------------------
    bool GetActualJob(std::string& value);
    bool GetActualTemplate(std::string& value);
    bool GetActualParameter(std::string& value);
    bool GetActualProductConf(std::string& value);
    bool GetState(std::string& value);
    bool GetLaserMask(std::string& value);
    bool GetGlobalPrintCounter(std::string& value);
    bool GetPrintCounter(std::string& value);
    bool GetProductCounter(std::string& value);
    bool GetLotCounter(std::string& value);
    bool GetLotSize(std::string& value);
    bool SetPrintCounter(const std::string& value);
    bool SetProductCounter(const std::string& value);
    bool SetLotCounter(const std::string& value);
    bool SetLotSize(const std::string& value);
    bool SetPrintOffset(const std::string& value);
    bool SetProductOffset(const std::string& value);
    bool SetLotOffset(const std::string& value);
    bool SetLaserMask(const std::string& mask);
    bool GetMarkingTime(double& value);
    bool TransferBlock(const char* data, std::size_t length, bool importFlag, bool isObjectImport);

    // --- objects and lists --------------------------------------------------------------
    bool StoreObject(PPersistent* object, const std::string& category, const std::string& name);
    bool ExportFromController(const std::string& category, const std::string& name, std::string& data,
                              std::size_t& length);
    PPersistent* LoadObject(const std::string& category, const std::string& name);
    PPersistent* GetObject(const std::string& category, const std::string& name);
    bool GetEntries(const std::string& category, CPropertyMapList& list, bool sorting);
    bool GetNeeded(const std::string& category, const std::string& name, CPropertyMapList& list);
    // The readers of the controller's list replies.
    static bool ReadEntries(std::string_view text, CPropertyMapList& list);
    static bool ReadNeeded(std::string_view text, CPropertyMapList& list);
    std::string GetMessageText(long code, const std::string& group, const std::string& argument);

    std::string GetWorkingDirectory() const;
    long GetChangesId() const;
    void SetChangesId(long id);

    // --- notifications from the endpoint -----------------------------------------------
    void NotifyState(const std::string& state) override;
    void NotifyLaserProperty(const std::string& name, const std::string& value) override;
    void NotifyJob(const std::string& job) override;
    void NotifyVariables(const std::string& text) override;
    void NotifyCounters(long globalPrint, long print, long product, long lot, long lotSize) override;
    void NotifyMessage(const std::string& text) override;
    void NotifyDbModified() override;
    void UpdateChangesId(long id) override;
    void NotifyProgress(int block, int count) override;
    void SetLastError(const std::string& text) override;
    std::string GetLastError() const override;
    void OnLinkLost() override;

    // --- keep-alive ----------------------------------------------------------------------
    // Held around every use of the variable list: the reader thread's reports change it
    // while a host's control reads or sets it. Never held while waiting for the controller.
    std::unique_lock<std::recursive_mutex> LockVarList() { return std::unique_lock(m_varListMutex); }
    void StartKeepAlive();
    void StopKeepAlive();
    int GetKeepAlivePeriod() const { return m_iKeepAlivePeriod; }
    bool IsKeepAliveRunning() const;

    // Reply time-out of a command with reply: long for "S:", else the usual one.
    static int AnswerTimeout(const std::string& text);

    // Splits a "M:" message into "time:  message" (the current time for any other text).
    static std::string FormatMessage(const std::string& text);
    // The keep-alive period from the reply to "G:Config:AlivePeriod:".
    static int AlivePeriodFromReply(const std::string& reply);

private:
    static void KeepAliveThread(KeepAliveParams* params);
    // Tells the keep-alive thread to end after what it is doing; StopKeepAlive joins it.
    void RequestKeepAliveStop();
    // Calls f on each registered control, in order; a control removed meanwhile is skipped.
    template <class F>
    void ForEachControl(F&& f);
    bool CompleteConnect(bool& progressiveFilling, bool& progressiveIDMatrix);
    // Reads the controller's export into the local database; false, the database empty and
    // the reason in the last error, when the text is refused.
    bool RestoreExport(const std::string& data, std::size_t length);
    // Names why a connect failed unless a more precise reason (a refusal, the key switch)
    // is there already; false.
    bool FailConnect(const std::string& why);
    bool ConnectEthernet(const std::string& name);
    bool ConnectSerial(const std::string& name);
    bool ConnectDatabaseFile(const std::string& path, bool& progressiveFilling, bool& progressiveIDMatrix);
    bool CreateDatabaseFile(const std::string& path);
    bool ConnectNewDatabase(const std::string& path);
    bool ConnectTemplate(const std::string& path, bool& progressiveFilling, bool& progressiveIDMatrix);
    void BuildVarList();
    void DeleteVarList();
    // The process-wide lens table back to the identity (no controller table).
    static void ResetLensTable();
    void FireConnected();
    void FireDisconnected();
    bool EndpointConnected() const;
    // Lets go of the endpoint once its reports have stopped: the reader thread reads
    // m_pInterface (through EndpointConnected and the cached values) while it reports.
    void DropEndpoint();

    std::string m_name;
    std::string m_type;
    std::atomic<bool> m_bConnected{false};
    PConnectionOwner* m_pOwner;
    mutable std::mutex m_errorLock;
    std::string m_lastError;
    std::string m_configFile = "Connections.txt";
    std::string m_workingDirectory;
    int m_iKeepAlivePeriod = 10000;
    // Made with the connection and kept until its end: a lost link stops the keep-alive from
    // the reader thread at any time, also while a connect starts it.
    std::unique_ptr<KeepAliveParams> m_pKeepAlive;
    // One thread at a time joins the keep-alive thread (a stop and a lost link can meet).
    std::mutex m_keepAliveJoin;
    bool m_bRestricted = false;
    std::unique_ptr<CWinVarList> m_pVarList;
    std::atomic<long> m_iChangesId{0};
    std::atomic<bool> m_bChangeTracking{true};
    std::unique_ptr<CSysFontPool> m_pFontPool;
    bool m_bClassicFilling = false;
    bool m_bClassicIDMatrix = false;
    std::unique_ptr<PPCInterface> m_pInterface;
    std::vector<PControl*> m_controls;
    std::unique_ptr<CPerDatabase> m_pDatabase;
    std::recursive_mutex m_mutex;
    std::recursive_mutex m_varListMutex;
    std::string m_offlineDBPath;
    std::map<std::string, std::string> m_serialPorts;
    ProtocolSettings m_protocol;
};
