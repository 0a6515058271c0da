// The controller's commands for the laser, its job, its message log and the command table.
#include "core/persist/CPerDatabase.h"
#include "ctrlsim/SimController.h"
#include "ctrlsim/SimText.h"

namespace qx::sim {

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid. The colon is part of a keyword, which is why "G:" does not catch "GetState:" but
// would catch "G:Config:AlivePeriod:" if it came first. Some keywords share a handler; SetCounter
// then tells them apart by m_keyword.
const std::vector<SimController::Command>& SimController::Commands()
{
    // First match wins: longer keywords before the ones they start with.
    static const std::vector<Command> table = {
        {"G:Config:AlivePeriod:", &SimController::AlivePeriod},
        {"G:", &SimController::Entries},
        {"GetNeeded:", &SimController::Needed},
        {"GetUseingObj:", &SimController::UsingObjects},
        {"GetChangesID:", &SimController::ChangesId},
        {"GetChanges:", &SimController::Changes},
        {"GetModificationTime:", &SimController::GetModificationTime},
        {"SetModificationTime:", &SimController::SetModificationTime},
        {"E:", &SimController::Erase},
        {"S:", &SimController::SaveCommand},
        {"TExport:", &SimController::Export},
        {"GetMorphMatrix:", &SimController::MorphMatrix},
        {"GetVRestore:", &SimController::VarRestore},
        {"VNamePut:", &SimController::VarPut},
        {"VNameGetVT:", &SimController::VarGet},
        {"VNameListT:", &SimController::VarList},
        {"VListPut:", &SimController::VarListPut},
        {"VGlobalPut:", &SimController::VarGlobalPut},
        {"VNameDefault:", &SimController::VarDefault},
        {"Init:", &SimController::Init},
        {"GetState:", &SimController::GetState},
        {"GetLaserMask:", &SimController::GetLaserMask},
        {"SetLaserMask:", &SimController::SetLaserMask},
        {"SetPrintCounter:", &SimController::SetCounter},
        {"SetProductCounter:", &SimController::SetCounter},
        {"SetLotCounter:", &SimController::SetCounter},
        {"SetLotSize:", &SimController::SetCounter},
        {"SetPrintOffset:", &SimController::SetCounter},
        {"SetProductOffset:", &SimController::SetCounter},
        {"SetLotOffset:", &SimController::SetCounter},
        {"Start:", &SimController::StartCommand},
        {"Pause:", &SimController::PauseCommand},
        {"Resume:", &SimController::ResumeCommand},
        {"SyncOrderSelect:", &SimController::SelectJob},
        {"GetActJob:", &SimController::GetActJob},
        {"ActualJob:", &SimController::ActualJobCommand},
        {"MsgList:", &SimController::MessageList},
        {"MsgErase:", &SimController::MessageErase},
        {"Confirm:", &SimController::Confirm},
        {"SetPosition:", &SimController::SetPosition},
        {"GetPosition:", &SimController::GetPosition},
        {"V:", &SimController::Version},
        {"GetCustomTime:", &SimController::GetCustomTime},
        {"SetCustomTime:", &SimController::SetCustomTime},
        {"GetDSTCustomTime:", &SimController::GetDstCustomTime},
        {"SetTimeZone:", &SimController::SetTimeZone},
        {"OTAbs:", &SimController::OperatingTime},
        {"OTRel:", &SimController::OperatingTime},
        {"OTReset:", &SimController::OperatingTimeReset},
        {"PCSer:", &SimController::PumpSerial},
        {"dir:", &SimController::Dir},
        {"ReadFile:", &SimController::ReadFile},
        {"Alive:", &SimController::Accept},
        {"UseActVarLen:", &SimController::Accept},
        {"EthStart:", &SimController::EthernetStart},
        {"SetClientReady:", &SimController::Accept},
        {"SetError:", &SimController::Accept},
        {"SetMarkableCells:", &SimController::Accept},
    };
    return table;
}

// Replies with the same record that SelectJob posts after a job change.
SimReply SimController::Init(FieldReader&, int)
{
    return {InitRecord()};
}

SimReply SimController::GetState(FieldReader&, int)
{
    return {"State:" + m_state};
}

// The mask goes out bare, without a prefix such as the one GetState puts before its value.
SimReply SimController::GetLaserMask(FieldReader&, int)
{
    return {m_laserMask};
}

// The mask is kept as text and its content is not checked; a missing or empty field is refused and
// the old mask stays.
SimReply SimController::SetLaserMask(FieldReader& f, int)
{
    const auto mask = f.Next();
    if (!mask || mask->empty())
        return {"0 E10111 no mask"};
    m_laserMask = std::string(*mask);
    return {"1"};
}

// Serves the absolute and the offset keywords of the counters. The number is read first, then its
// sign is checked, and then m_keyword picks the member to change. A keyword newly routed here
// needs its own branch below, because one without a branch changes no counter and is still
// answered with "1".
SimReply SimController::SetCounter(FieldReader& f, int)
{
    const auto value = f.NextNumber();
    if (!value)
        return {"0 E10112 not a number"};
    // A negative number is acceptable for an offset, which may count back, but not for an absolute
    // value.
    const bool offset = m_keyword.find("Offset") != std::string_view::npos;
    if (!offset && *value < 0)
        return {"0 E10112 negative counter"};
    // An offset adds to the counter; a sum past the counter's range (below 0 or beyond its
    // largest value) is refused and the counter kept.
    const auto add = [&](std::int64_t& counter) {
        // The sum is formed in a local so that a refusal leaves the counter untouched. With a
        // counter of 5, an offset of -3 gives 2, while -7 gives -2 and is refused. The builtin
        // reports overflow without the undefined behaviour of a plain signed addition.
        std::int64_t sum = 0;
        if (__builtin_add_overflow(counter, *value, &sum) || sum < 0)
            return false;
        counter = sum;
        return true;
    };
    bool taken = true;
    if (m_keyword == "SetPrintCounter:")
        m_print = *value;
    else if (m_keyword == "SetProductCounter:")
        m_product = *value;
    else if (m_keyword == "SetLotCounter:")
        m_lot = *value;
    else if (m_keyword == "SetLotSize:")
        m_lotSize = *value;
    else if (m_keyword == "SetPrintOffset:")
        taken = add(m_print);
    else if (m_keyword == "SetProductOffset:")
        taken = add(m_product);
    else if (m_keyword == "SetLotOffset:")
        taken = add(m_lot);
    // Returning here keeps CountersChanged from running for a refused offset.
    if (!taken)
        return {"0 E10112 counter out of range"};
    CountersChanged();
    return {"1"};
}

// The text that Start puts in error is sent as the whole reply, so it has to be a complete reply
// line in itself.
SimReply SimController::StartCommand(FieldReader&, int)
{
    std::string error;
    if (!Start(error))
        return {error};
    return {"1"};
}

// The answer is "1" whatever state the controller is in, as Pause reports nothing back here;
// ResumeCommand works the same way.
SimReply SimController::PauseCommand(FieldReader&, int)
{
    Pause();
    return {"1"};
}

SimReply SimController::ResumeCommand(FieldReader&, int)
{
    Resume();
    return {"1"};
}

// The name is checked before the busy state, so an unknown job gets E10103 even while the
// controller is busy. "DirectTemplate" is accepted without an "Order" entry.
SimReply SimController::SelectJob(FieldReader& f, int)
{
    const auto job = f.Next();
    if (!job || job->empty())
        return {"0 E10103"};
    const std::string name(*job);
    if (name != "DirectTemplate" && !m_pDatabase->GetEntry("Order", name.c_str()))
        return {"0 E10103"};
    if (IsBusy())
        return {"0 E10302 busy: " + m_state};
    // The job is changed before InitRecord is called, so the posted record is built from the new
    // state. It is posted before the "1" is returned.
    m_actJob = name;
    Post(InitRecord());
    return {"1"};
}

// With no job selected this gives "ActJob:" and nothing after it, whereas ActualJobCommand answers
// "0 E10103".
SimReply SimController::GetActJob(FieldReader&, int)
{
    return {"ActJob:" + m_actJob};
}

SimReply SimController::ActualJobCommand(FieldReader&, int)
{
    return {m_actJob.empty() ? std::string("0 E10103") : m_actJob};
}

// Lists up to count entries from the zero-based index first. Each text and flag string is preceded
// by its length, so a text may itself contain colons: text "a:b" with flags "x" becomes
// "3:a:b:1:x:".
SimReply SimController::MessageList(FieldReader& f, int)
{
    const auto first = f.NextNumber();
    const auto count = f.NextNumber();
    if (!first || !count || *first < 0 || *count < 0)
        return {"0 E10113 bad range"};
    std::string entries;
    std::int64_t n = 0;
    // Counting n separately avoids computing first + count, which could overflow for huge fields.
    // A start past the end of the log gives a count of 0 and no entries.
    for (std::int64_t i = *first; i < static_cast<std::int64_t>(m_log.size()) && n < *count; ++i, ++n) {
        const SimLogEntry& e = m_log[static_cast<std::size_t>(i)];
        entries += NumberText(static_cast<std::int64_t>(e.text.size())) + ":" + e.text + ":" +
                   NumberText(static_cast<std::int64_t>(e.flags.size())) + ":" + e.flags + ":";
    }
    // The reply carries the number of entries really listed, which may be less than the number
    // asked for.
    return {"MsgList:" + NumberText(*first) + ":" + NumberText(n) + ":" + entries};
}

SimReply SimController::MessageErase(FieldReader&, int)
{
    m_log.clear();
    return {"1"};
}

// Overwrites the first flag character of each log entry and keeps the flags' length. Entries
// without flags are skipped because they have no character to replace.
SimReply SimController::Confirm(FieldReader&, int)
{
    for (SimLogEntry& e : m_log)
        if (!e.flags.empty())
            e.flags[0] = 'c';
    return {"1"};
}

SimReply SimController::SetPosition(FieldReader& f, int)
{
    // The fields are read in separate statements because each read moves the reader on: x and y as
    // whole numbers, then r, sx and sy as decimals.
    const auto x = f.NextNumber();
    const auto y = f.NextNumber();
    const auto rField = f.Next();
    const auto sxField = f.Next();
    const auto syField = f.Next();
    const auto r = rField ? ReadDouble(*rField) : std::nullopt;
    const auto sx = sxField ? ReadDouble(*sxField) : std::nullopt;
    const auto sy = syField ? ReadDouble(*syField) : std::nullopt;
    // A missing field and an unreadable one both end up empty here. Checking all five before the
    // first assignment means a bad command leaves the old position whole.
    if (!x || !y || !r || !sx || !sy)
        return {"0 E10114 bad position"};
    m_posX = static_cast<long>(*x);
    m_posY = static_cast<long>(*y);
    m_posR = *r;
    m_posSx = *sx;
    m_posSy = *sy;
    return {"1"};
}

// Lists the values in the order in which SetPosition takes them.
SimReply SimController::GetPosition(FieldReader&, int)
{
    return {"x=" + NumberText(m_posX) + ",y=" + NumberText(m_posY) + ",r=" + FixedText(m_posR, 6) +
            ",sx=" + FixedText(m_posSx, 6) + ",sy=" + FixedText(m_posSy, 6)};
}

SimReply SimController::Version(FieldReader&, int)
{
    return {m_settings.version};
}

// Acknowledges a command without reading its fields or changing any state.
SimReply SimController::Accept(FieldReader&, int)
{
    return {"1"};
}

// The answer comes from the settings alone; nothing is started here.
SimReply SimController::EthernetStart(FieldReader&, int)
{
    return {m_settings.ethernetStart ? "1" : "0"};
}

}  // namespace qx::sim
