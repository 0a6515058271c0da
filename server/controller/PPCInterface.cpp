/*
 * Turns the controller's text messages into cached values and notices to the connection, and sends
 * the queries and setting commands for those values. An event enters at DispatchEvent, which tries
 * the Read methods, notifies the connection, sends an acknowledgement, and passes on to
 * HandleMessage what it did not take. Getters, setters and message reading may run on different
 * threads, so the cached fields are read and written under one timed lock, and notices go out only
 * after its release. Sending, waiting for a reply and closing are left to the derived transport.
 */
#include "server/controller/PPCInterface.h"

#include "core/persist/AsciiChars.h"
#include "platform/process/Process.h"
#include "server/controller/ControllerWords.h"
#include "server/controller/PConnectionEvents.h"
#include "server/controller/ProtocolText.h"

#include <cstdio>

using namespace std::chrono_literals;
using qx::protocol::IntText;
using qx::protocol::NextFieldOrRest;
using qx::protocol::ScanInt;
using qx::protocol::WholeInt;
namespace ctrl = qx::ctrl;

namespace {

// Longest wait for the cache lock. A caller that reaches it gives up and reports failure or goes
// on without the cache, so a stuck holder cannot block it for good.
constexpr auto kCacheWait = 2000ms;

}  // namespace

// The connection is not owned and may be null: the calls made on it here test the pointer first.
PPCInterface::PPCInterface(PConnectionEvents* connection, std::string name, int port, ProtocolSettings settings)
    : m_name(std::move(name)), m_pConnection(connection), m_iPort(port), m_settings(std::move(settings))
{
}

PPCInterface::~PPCInterface() = default;

void PPCInterface::Log(const std::string& line) const
{
    if (m_log)
        m_log(line);
    else
        std::fprintf(stderr, "controller %s: %s\n", m_name.c_str(), line.c_str());
}

// --- reading what the controller reports -------------------------------------------------

void PPCInterface::CheckKeySwitch(const std::string& state, std::vector<Notification>& after)
{
    // The comparison ignores case. With the check on, any other state queues the closing of the
    // link.
    if (!m_bKeySwitchCheck || qx::EqualsNoCase(state, ctrl::StateName(ctrl::kKeySwitchOpen)))
        return;
    // Queued instead of run at once, because the caller decides when: ReadInit still holds the
    // cache lock here. The error is set before Close, so it is already in place when the link goes
    // down.
    after.push_back([this] {
        if (m_pConnection)
            m_pConnection->SetLastError("Key-switch not open");
        Close();
    });
}

bool PPCInterface::ReadInit(std::string_view text)
{
    if (!text.starts_with(ctrl::kInit))
        return false;
    // The lock has no guard object, so each path after this line must reach Release. That is why
    // the readers leave their loops with break and not with return.
    if (!m_cacheLock.TryTakeFor(kCacheWait))
        return false;
    std::vector<Notification> after;
    // Each NextFieldOrRest call cuts one field off the front of rest, so the order of the calls is
    // the field order of the record: job, state, optional numbers, template, parameter, product
    // configuration, mask.
    std::string_view rest = text.substr(ctrl::kInit.text.size());
    m_actualJob = std::string(NextFieldOrRest(rest));
    const std::string state(NextFieldOrRest(rest));
    // Compared before m_state is overwritten, so a repeated state raises no notice. The lambda
    // holds its own copy, as the field may change once the lock is free.
    if (state != m_state && m_pConnection)
        after.push_back([this, state] { m_pConnection->NotifyState(state); });
    m_state = state;
    CheckKeySwitch(state, after);
    // The first character alone decides whether the three numbers are present; without a digit
    // this field is already the template. Fields that hold no number become 0, and a record
    // without the numbers leaves the earlier ones in place.
    if (!rest.empty() && rest[0] >= '0' && rest[0] <= '9') {
        for (int& number : m_initNumbers)
            number = ScanInt(NextFieldOrRest(rest)).value_or(0);
    }
    m_actualTemplate = std::string(NextFieldOrRest(rest));
    m_actualParameter = std::string(NextFieldOrRest(rest));
    m_actualProductConf = std::string(NextFieldOrRest(rest));
    const std::string mask(NextFieldOrRest(rest));
    if (mask != m_laserMask && m_pConnection)
        after.push_back([this, mask] { m_pConnection->NotifyLaserProperty("LaserMask", mask); });
    m_laserMask = mask;
    m_iMarkingTime = 0;
    m_cacheLock.Release();
    // Run without the lock, so a handler can call the getters, which take it themselves.
    for (auto& n : after)
        n();
    return true;
}

bool PPCInterface::ReadState(std::string_view text, std::vector<Notification>& after)
{
    if (!m_cacheLock.TryTakeFor(kCacheWait))
        return false;
    std::string_view rest = text.substr(ctrl::kState.text.size());
    m_state = std::string(NextFieldOrRest(rest));
    NextFieldOrRest(rest);  // the second field says nothing to the server
    // Without a readable number the earlier marking time stays.
    if (const auto time = ScanInt(rest))
        m_iMarkingTime = *time;
    // Copied while the lock is held, since another thread may replace m_state right after the
    // release.
    const std::string state = m_state;
    m_cacheLock.Release();
    CheckKeySwitch(state, after);
    return true;
}

bool PPCInterface::ReadCounters(std::string_view text)
{
    static const char* const kNames[] = {"GlobalPrint", "Print", "Product", "Lot", "LotSize"};
    // Runs parallel to kNames: a new counter needs its entry at the same position in both, and the
    // bound 5 below raised.
    long* const fields[] = {&m_globalPrint, &m_print, &m_product, &m_lot, &m_lotSize};
    if (!m_cacheLock.TryTakeFor(kCacheWait))
        return false;
    std::string_view rest = text.substr(ctrl::kCounter.text.size());
    std::size_t next = 0;
    while (!rest.empty()) {
        const std::string_view name = NextFieldOrRest(rest);
        // The search starts behind the last counter found, so names must come in the order of
        // kNames, though some may be missing. With Print and then Lot, index is 1, next becomes 2,
        // and Lot is found at 3. A Product after that runs to 5 and ends the reading; counters
        // already stored stay.
        std::size_t index = next;
        while (index < 5 && name != kNames[index])
            ++index;
        if (index == 5)
            break;  // out of order (or unknown): the reading ends
        const auto value = ScanInt(NextFieldOrRest(rest));
        if (!value)
            break;
        *fields[index] = *value;
        next = index + 1;
    }
    m_cacheLock.Release();
    return true;
}

bool PPCInterface::ReadMarkTime(std::string_view text, std::string_view head)
{
    // The number is parsed before the lock is asked for, so a text without one costs no waiting
    // and leaves the old time.
    const auto time = ScanInt(text.substr(head.size()));
    if (!time || !m_cacheLock.TryTakeFor(kCacheWait))
        return false;
    m_iMarkingTime = *time;
    m_cacheLock.Release();
    return true;
}

bool PPCInterface::IsAckOnly(std::string_view text)
{
    return text.starts_with(ctrl::kAckOnly) || text.starts_with(ctrl::kMessage);
}
bool PPCInterface::IsDebug(std::string_view text)
{
    return text.starts_with(ctrl::kDebug);
}
bool PPCInterface::IsObjectReply(std::string_view text)
{
    return text.starts_with(ctrl::kGet);
}
bool PPCInterface::IsMarkStart(std::string_view text)
{
    // The keyword alone is not enough: a number must be readable from offset 7, or HandleMessage
    // goes on to its later tests.
    return text.starts_with(ctrl::kMarkStart) && ScanInt(text.substr(7));
}
bool PPCInterface::IsMarkEnd(std::string_view text)
{
    return text.starts_with(ctrl::kMarkEnd) && ScanInt(text.substr(7));
}
// Matches nothing here. HandleMessage asks it before acknowledging, so an override that returns
// true makes a message end there without an answer.
bool PPCInterface::IsReserved(std::string_view) { return false; }
bool PPCInterface::IsImportNotice(std::string_view text)
{
    return text.starts_with(ctrl::kImport);
}
bool PPCInterface::IsVersion(std::string_view text)
{
    return text.starts_with(ctrl::kVersion);
}

// The first match wins. ReadInit, ReadState and ReadCounters both test and store: if one cannot
// get the cache lock, the message falls through to HandleMessage, which still deals with it.
void PPCInterface::DispatchEvent(std::string_view text, std::size_t length)
{
    std::vector<Notification> after;
    if (ReadInit(text)) {
        Send(ctrl::kAck, 1000);
        // Read under the cache lock: a job's selection reads its record on another thread.
        std::string job;
        if (m_pConnection && Cached(m_actualJob, job))
            m_pConnection->NotifyJob(job);
        return;
    }
    if (text.starts_with(ctrl::kState) && ReadState(text, after)) {
        std::string state;
        Cached(m_state, state);
        // Unlike ReadInit, this reports a repeated state as well. It comes before the queued
        // key-switch action, so the connection learns the state before the link is closed.
        if (m_pConnection)
            m_pConnection->NotifyState(state);
        for (auto& n : after)
            n();
        Send(ctrl::kAck, 1000);
        return;
    }
    if (text.starts_with(ctrl::kVariables)) {
        if (m_pConnection)
            m_pConnection->NotifyVariables(std::string(text.substr(ctrl::kVariables.text.size())));
        Send(ctrl::kAck, 1000);
        return;
    }
    if (text.starts_with(ctrl::kCounter) && ReadCounters(text)) {
        // The five values are copied under one hold of the lock, so they belong together. If the
        // lock is not obtained the notice is dropped, but the acknowledgement still goes out.
        if (m_cacheLock.TryTakeFor(kCacheWait)) {
            const long c[5] = {m_globalPrint, m_print, m_product, m_lot, m_lotSize};
            m_cacheLock.Release();
            if (m_pConnection)
                m_pConnection->NotifyCounters(c[0], c[1], c[2], c[3], c[4]);
        }
        Send(ctrl::kAck, 1000);
        return;
    }
    if (text.starts_with(ctrl::kMessage)) {
        // Passed on with its keyword, whereas the variables text above is cut behind it.
        if (m_pConnection)
            m_pConnection->NotifyMessage(std::string(text));
        Send(ctrl::kAck, 1000);
        return;
    }
    if (text.starts_with(ctrl::kDbModified)) {
        if (m_pConnection)
            m_pConnection->NotifyDbModified();
        Send(ctrl::kAck, 1000);
        return;
    }
    if (text.starts_with(ctrl::kShutdown)) {
        // Acknowledged whether or not the command was allowed or could be started.
        Shutdown();
        Send(ctrl::kAck, 1000);
        return;
    }
    HandleMessage(length, text);
}

void PPCInterface::HandleMessage(std::size_t length, std::string_view text)
{
    std::vector<Notification> after;
    if (IsMarkEnd(text) || IsMarkStart(text)) {
        // Serves start messages too, although the text is cut at the length of kMarkEnd; the two
        // keywords must therefore stay equally long.
        ReadMarkTime(text, ctrl::kMarkEnd);
        Send(ctrl::kAck, 0);
        return;
    }
    if (text.starts_with(ctrl::kMarkInfo)) {
        ReadMarkTime(text, ctrl::kMarkInfo);
        Send(ctrl::kAck, 0);
        return;
    }
    if (text.starts_with(ctrl::kState)) {
        // Updates the cache and checks the key switch only; the state notice belongs to
        // DispatchEvent.
        ReadState(text, after);
        for (auto& n : after)
            n();
        Send(ctrl::kAck, 0);
        return;
    }
    if (IsReserved(text) || IsImportNotice(text) || IsObjectReply(text))
        return;
    if (IsDebug(text)) {
        Send(ctrl::kAck, 0);
        return;
    }
    if (IsVersion(text)) {
        // Only "V:" alone asks for the server's version; on the event channel the length
        // covers the whole read, so it is never answered there.
        if (length == 2)
            Send(ctrl::kVersionReply, 0);
        return;
    }
    if (text.starts_with(ctrl::kDbIntModified)) {
        if (const auto id = ScanInt(text.substr(ctrl::kDbIntModified.text.size())); id && m_pConnection)
            m_pConnection->UpdateChangesId(*id);
    }
    // Reached by unknown messages too, and by a modified id that holds no number: they are
    // acknowledged without further effect.
    Send(ctrl::kAck, 0);
}

void PPCInterface::Shutdown()
{
    // Both are needed: the permission and a non-empty argument list.
    if (!m_settings.allowShutdown || m_settings.shutdownCommand.empty()) {
        Log("the controller asked to shut the PC down; not allowed by the settings");
        return;
    }
    std::string error;
    auto process = qx::platform::Process::Start(m_settings.shutdownCommand, &error);
    if (!process) {
        Log("shutdown command not started: " + error);
        return;
    }
    // Ownership of the started process passes on here; the endpoint keeps no handle to it.
    qx::platform::Process::LeaveRunning(std::move(process));
}

// --- cached queries --------------------------------------------------------------------

bool PPCInterface::Cached(const std::string& field, std::string& out)
{
    if (!m_cacheLock.TryTakeFor(kCacheWait)) {
        out.clear();
        return false;
    }
    out = field;
    m_cacheLock.Release();
    return true;
}

// A counter never reported gives the text of 0, the same as a real zero.
bool PPCInterface::CachedNumber(const long& field, std::string& out)
{
    if (!m_cacheLock.TryTakeFor(kCacheWait)) {
        out.clear();
        return false;
    }
    out = IntText(field);
    m_cacheLock.Release();
    return true;
}

bool PPCInterface::GetState(std::string& state)
{
    if (!Cached(m_state, state))
        return false;
    if (!state.empty())
        return true;
    std::string reply;
    std::size_t length = 0;
    if (!SendAndWait(ctrl::kGetState, 2000, reply, length))
        return false;
    // A reply that contains the state keyword loses its first six characters; any other reply is
    // taken whole as the state. It is not stored here, so while the cache stays empty each call
    // asks again.
    state = reply.find(ctrl::kState) != std::string::npos && reply.size() >= 6 ? reply.substr(6) : reply;
    return !state.empty();
}

bool PPCInterface::GetLaserMask(std::string& mask)
{
    if (!Cached(m_laserMask, mask))
        return false;
    if (!mask.empty())
        return true;
    std::size_t length = 0;
    if (!SendAndWait(ctrl::kGetLaserMask, 2000, mask, length))
        return false;
    return !mask.empty();
}

// With no job cached this only requests the record and returns false. ReadInit stores the job when
// the record arrives, and a later call then finds it.
bool PPCInterface::GetActualJob(std::string& job)
{
    if (!Cached(m_actualJob, job))
        return false;
    if (!job.empty())
        return true;
    Send(ctrl::kInit, 2000);  // the record comes as a message
    return false;
}

// These getters never ask the controller. True with an empty name means the cache was read but
// holds none.
bool PPCInterface::GetActualTemplate(std::string& name) { return Cached(m_actualTemplate, name); }
bool PPCInterface::GetActualParameter(std::string& name) { return Cached(m_actualParameter, name); }
bool PPCInterface::GetActualProductConf(std::string& name) { return Cached(m_actualProductConf, name); }
bool PPCInterface::GetGlobalPrintCounter(std::string& value) { return CachedNumber(m_globalPrint, value); }
bool PPCInterface::GetPrintCounter(std::string& value) { return CachedNumber(m_print, value); }
bool PPCInterface::GetProductCounter(std::string& value) { return CachedNumber(m_product, value); }
bool PPCInterface::GetLotCounter(std::string& value) { return CachedNumber(m_lot, value); }
bool PPCInterface::GetLotSize(std::string& value) { return CachedNumber(m_lotSize, value); }

int PPCInterface::GetMarkingTime()
{
    // A result of 0 can mean no marking time or a lock that was not obtained.
    if (!m_cacheLock.TryTakeFor(kCacheWait))
        return 0;
    const int time = m_iMarkingTime;
    m_cacheLock.Release();
    return time;
}

void PPCInterface::GetInitNumbers(int numbers[3])
{
    // On a timeout the caller's array stays untouched, so it should be initialised before the
    // call.
    if (!m_cacheLock.TryTakeFor(kCacheWait))
        return;
    for (int i = 0; i < 3; ++i)
        numbers[i] = m_initNumbers[i];
    m_cacheLock.Release();
}

// --- setting commands --------------------------------------------------------------------

bool PPCInterface::SetCounter(std::string_view keyword, std::string_view value, bool mayBeNegative, long* cached)
{
    // SetLotSize with "250" sends its keyword followed by "250:" and caches 250 once accepted.
    // "-3" is refused here before anything is sent, while the offset setters let it through.
    const auto number = WholeInt(value);
    if (!number || (!mayBeNegative && *number < 0))
        return false;
    std::string reply;
    std::size_t length = 0;
    if (!SendAndWait(std::string(keyword) + IntText(*number) + ":", 2000, reply, length) || reply.empty() ||
        reply[0] != '1')
        return false;
    // Cached only after the controller accepted the value. A lock timeout still returns true,
    // because the controller already has the new number.
    if (cached && m_cacheLock.TryTakeFor(kCacheWait)) {
        *cached = *number;
        m_cacheLock.Release();
    }
    return true;
}

bool PPCInterface::SetPrintCounter(std::string_view value)
{
    return SetCounter(ctrl::kSetPrintCounter, value, false, &m_print);
}
bool PPCInterface::SetProductCounter(std::string_view value)
{
    return SetCounter(ctrl::kSetProductCounter, value, false, &m_product);
}
bool PPCInterface::SetLotCounter(std::string_view value)
{
    return SetCounter(ctrl::kSetLotCounter, value, false, &m_lot);
}
bool PPCInterface::SetLotSize(std::string_view value)
{
    return SetCounter(ctrl::kSetLotSize, value, false, &m_lotSize);
}
bool PPCInterface::SetPrintOffset(std::string_view value)
{
    // Offsets have no cached field, hence the null pointer.
    return SetCounter(ctrl::kSetPrintOffset, value, true, nullptr);
}
bool PPCInterface::SetProductOffset(std::string_view value)
{
    return SetCounter(ctrl::kSetProductOffset, value, true, nullptr);
}
bool PPCInterface::SetLotOffset(std::string_view value)
{
    return SetCounter(ctrl::kSetLotOffset, value, true, nullptr);
}

bool PPCInterface::SetLaserMask(std::string_view mask)
{
    if (mask.empty())
        return false;
    std::string reply;
    std::size_t length = 0;
    // The whole reply must be "1"; SetCounter looks at the first character only.
    if (!SendAndWait(std::string(ctrl::kSetLaserMask) + std::string(mask) + ":", 2000, reply, length) || reply != "1")
        return false;
    if (m_cacheLock.TryTakeFor(kCacheWait)) {
        // ReadInit compares against this value, so a later record with the same mask raises no
        // LaserMask notice.
        m_laserMask = std::string(mask);
        m_cacheLock.Release();
    }
    return true;
}
