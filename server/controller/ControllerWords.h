#pragma once
#include <string_view>

// The controller's words as the PC side writes them or looks for them: commands, replies,
// report prefixes, fixed messages, and the states the PC acts on. One row each (name,
// channel, text), used by the protocol, the connection and every control, so that each
// text is written once in server/ (a test scans server/ for it). Values inside records
// (counter names, categories, numbers, the "1" and "0" of acknowledgements) are not words.
// The controller simulator (ctrlsim/) keeps its own words, written apart on
// purpose: a mistake made on both sides cannot pass unseen.
namespace qx::ctrl {

// The TCP channels of a controller connection; a serial link carries both on one line.
enum class Channel {
    Command,  // port P: the PC's commands and the controller's replies
    Event,    // port P + 1: the controller's reports and the PC's acknowledgements
    Either,   // both
};

struct Word {
    std::string_view name;
    Channel channel;
    std::string_view text;
    constexpr operator std::string_view() const { return text; }
};

// --- link: handshake, version, keep-alive, acknowledgements --------------------------------
inline constexpr Word kHello{"Hello", Channel::Event, "Tag_KEM:33:"};
inline constexpr Word kHelloReply{"HelloReply", Channel::Command, "Tag_KEM:"};
inline constexpr Word kVersion{"Version", Channel::Either, "V:"};
inline constexpr Word kVersionReply{"VersionReply", Channel::Either, "V:SC:1.2.20:"};
// Controllers that answer "V:" with a version below this one predate the handshake.
inline constexpr Word kHandshakeOs{"HandshakeOs", Channel::Command, "V:OS:5.1"};
inline constexpr Word kAlive{"Alive", Channel::Command, "Alive:"};
inline constexpr Word kAck{"Ack", Channel::Event, "MB_Ack:0:"};
inline constexpr Word kAckOnly{"AckOnly", Channel::Either, ":0 "};

// --- bulk data ---------------------------------------------------------------------------------
inline constexpr Word kBlock{"Block", Channel::Command, "Block:"};
inline constexpr Word kReady{"Ready", Channel::Command, "Ready:"};
inline constexpr Word kReadyReply{"ReadyReply", Channel::Command, ":1"};
inline constexpr Word kImport{"Import", Channel::Command, "TImport:"};
inline constexpr Word kExport{"Export", Channel::Command, "TExport:"};

// --- reports -------------------------------------------------------------------------------------
inline constexpr Word kInit{"Init", Channel::Either, "Init:"};
inline constexpr Word kState{"State", Channel::Either, "State:"};
inline constexpr Word kVariables{"Variables", Channel::Event, "VLStr:"};
inline constexpr Word kCounter{"Counter", Channel::Event, "Counter:"};
inline constexpr Word kMessage{"Message", Channel::Event, "M:"};
inline constexpr Word kDbModified{"DbModified", Channel::Event, "DbModified"};
inline constexpr Word kDbIntModified{"DbIntModified", Channel::Event, "DbIntModified:"};
inline constexpr Word kShutdown{"Shutdown", Channel::Event, "Shutdown"};
inline constexpr Word kMarkStart{"MarkStart", Channel::Event, "Mark:1:"};
inline constexpr Word kMarkEnd{"MarkEnd", Channel::Event, "Mark:0:"};
inline constexpr Word kMarkInfo{"MarkInfo", Channel::Event, "MarkInfo:"};
inline constexpr Word kDebug{"Debug", Channel::Event, "DEBUG:"};

// --- states, as "State:" reports and replies carry them -------------------------------------------
inline constexpr Word kKeySwitchOpen{"KeySwitchOpen", Channel::Either, "State:Key-switch open"};
inline constexpr Word kLaserStartUp{"LaserStartUp", Channel::Either, "State:Laser start-up"};
inline constexpr Word kShutterlockOpen{"ShutterlockOpen", Channel::Either, "State:Shutterlock open"};
inline constexpr Word kInterlockOpen{"InterlockOpen", Channel::Either, "State:Interlock open"};
inline constexpr Word kInterlockRelease{"InterlockRelease", Channel::Either, "State:Interlock release"};
inline constexpr Word kError1{"Error1", Channel::Either, "State:Error1"};
inline constexpr Word kError2{"Error2", Channel::Either, "State:Error2"};
inline constexpr Word kFatalError{"FatalError", Channel::Either, "State:Fatal-Error"};
inline constexpr Word kPrepareForMarking{"PrepareForMarking", Channel::Either, "State:Prepare for marking"};
inline constexpr Word kWaitForTrigger{"WaitForTrigger", Channel::Either, "State:Wait for trigger"};
inline constexpr Word kWaitForTriggerDelay{"WaitForTriggerDelay", Channel::Either, "State:Wait for trigger delay"};
inline constexpr Word kWaitForPause{"WaitForPause", Channel::Either, "State:Wait for pause"};
inline constexpr Word kPaused{"Paused", Channel::Either, "State:Pause"};
inline constexpr Word kMarking{"Marking", Channel::Either, "State:Marking"};
inline constexpr Word kLaserReady{"LaserReady", Channel::Either, "State:Laser ready"};
inline constexpr Word kStandBy{"StandBy", Channel::Either, "State:Stand-by"};

// --- commands and their replies ------------------------------------------------------------------
inline constexpr Word kGetState{"GetState", Channel::Command, "GetState:"};
inline constexpr Word kGetLaserMask{"GetLaserMask", Channel::Command, "GetLaserMask:"};
inline constexpr Word kSetLaserMask{"SetLaserMask", Channel::Command, "SetLaserMask:"};
inline constexpr Word kSetPrintCounter{"SetPrintCounter", Channel::Command, "SetPrintCounter:"};
inline constexpr Word kSetProductCounter{"SetProductCounter", Channel::Command, "SetProductCounter:"};
inline constexpr Word kSetLotCounter{"SetLotCounter", Channel::Command, "SetLotCounter:"};
inline constexpr Word kSetLotSize{"SetLotSize", Channel::Command, "SetLotSize:"};
inline constexpr Word kSetPrintOffset{"SetPrintOffset", Channel::Command, "SetPrintOffset:"};
inline constexpr Word kSetProductOffset{"SetProductOffset", Channel::Command, "SetProductOffset:"};
inline constexpr Word kSetLotOffset{"SetLotOffset", Channel::Command, "SetLotOffset:"};
inline constexpr Word kGet{"Get", Channel::Command, "G:"};
inline constexpr Word kGetJobs{"GetJobs", Channel::Command, "G:Order:"};
inline constexpr Word kGetAlivePeriod{"GetAlivePeriod", Channel::Command, "G:Config:AlivePeriod:"};
inline constexpr Word kTextStringObject{"TextStringObject", Channel::Command, "CTextString:"};
inline constexpr Word kGetMorphMatrix{"GetMorphMatrix", Channel::Command, "GetMorphMatrix:"};
inline constexpr Word kUseActVarLen{"UseActVarLen", Channel::Command, "UseActVarLen:"};
inline constexpr Word kGetVRestore{"GetVRestore", Channel::Command, "GetVRestore:"};
inline constexpr Word kGetChangesId{"GetChangesId", Channel::Command, "GetChangesID:"};
inline constexpr Word kGetChanges{"GetChanges", Channel::Command, "GetChanges:"};
inline constexpr Word kEthStart{"EthStart", Channel::Command, "EthStart:"};
inline constexpr Word kGetNeeded{"GetNeeded", Channel::Command, "GetNeeded:"};
inline constexpr Word kGetUsingObjects{"GetUsingObjects", Channel::Command, "GetUseingObj:"};
inline constexpr Word kErase{"Erase", Channel::Command, "E:"};
inline constexpr Word kSaveDatabase{"SaveDatabase", Channel::Command, "S:"};
inline constexpr Word kGetModificationTime{"GetModificationTime", Channel::Command, "GetModificationTime:"};
inline constexpr Word kSetModificationTime{"SetModificationTime", Channel::Command, "SetModificationTime:"};
inline constexpr Word kStart{"Start", Channel::Command, "Start:"};
inline constexpr Word kPause{"Pause", Channel::Command, "Pause:"};
inline constexpr Word kResume{"Resume", Channel::Command, "Resume:"};
inline constexpr Word kSyncOrderSelect{"SyncOrderSelect", Channel::Command, "SyncOrderSelect:"};
inline constexpr Word kMsgList{"MsgList", Channel::Command, "MsgList:"};
inline constexpr Word kMessageLogRequest{"MessageLogRequest", Channel::Command, "MsgList:0:29:"};
inline constexpr Word kMsgErase{"MsgErase", Channel::Command, "MsgErase:"};
inline constexpr Word kVNameListT{"VNameListT", Channel::Command, "VNameListT:"};
inline constexpr Word kVNameGetVT{"VNameGetVT", Channel::Command, "VNameGetVT:"};
inline constexpr Word kVNamePut{"VNamePut", Channel::Command, "VNamePut:"};
inline constexpr Word kVListPut{"VListPut", Channel::Command, "VListPut:"};
inline constexpr Word kVGlobalPut{"VGlobalPut", Channel::Command, "VGlobalPut:"};
inline constexpr Word kVNameDefault{"VNameDefault", Channel::Command, "VNameDefault:"};
inline constexpr Word kSetError{"SetError", Channel::Command, "SetError:TOrder:"};
inline constexpr Word kSetPosition{"SetPosition", Channel::Command, "SetPosition:"};
inline constexpr Word kGetPosition{"GetPosition", Channel::Command, "GetPosition:"};
inline constexpr Word kSetMarkableCells{"SetMarkableCells", Channel::Command, "SetMarkableCells:"};
// A refusal: "0 " and the error number.
inline constexpr Word kRefused{"Refused", Channel::Command, "0 "};
// Refusals that mean "none": no entries in the category, no variables in the job.
inline constexpr Word kNoEntries{"NoEntries", Channel::Command, "0 E10103"};
inline constexpr Word kNoVariables{"NoVariables", Channel::Command, "0 E10108"};

// The state of a state row ("Marking" of "State:Marking").
constexpr std::string_view StateName(const Word& state)
{
    return state.text.substr(kState.text.size());
}

// Every row above, once.
// clang-format off
inline constexpr const Word* kWords[] = {
    &kHello, &kHelloReply, &kVersion, &kVersionReply, &kHandshakeOs, &kAlive, &kAck, &kAckOnly,
    &kBlock, &kReady, &kReadyReply, &kImport, &kExport,
    &kInit, &kState, &kVariables, &kCounter, &kMessage, &kDbModified, &kDbIntModified, &kShutdown,
    &kMarkStart, &kMarkEnd, &kMarkInfo, &kDebug,
    &kKeySwitchOpen, &kLaserStartUp, &kShutterlockOpen, &kInterlockOpen, &kInterlockRelease, &kError1,
    &kError2, &kFatalError, &kPrepareForMarking, &kWaitForTrigger, &kWaitForTriggerDelay, &kWaitForPause,
    &kPaused, &kMarking, &kLaserReady, &kStandBy,
    &kGetState, &kGetLaserMask, &kSetLaserMask, &kSetPrintCounter, &kSetProductCounter, &kSetLotCounter,
    &kSetLotSize, &kSetPrintOffset, &kSetProductOffset, &kSetLotOffset, &kGet, &kGetJobs, &kGetAlivePeriod,
    &kTextStringObject, &kGetMorphMatrix, &kUseActVarLen, &kGetVRestore, &kGetChangesId, &kGetChanges,
    &kEthStart, &kGetNeeded, &kGetUsingObjects, &kErase, &kSaveDatabase, &kGetModificationTime,
    &kSetModificationTime, &kStart, &kPause, &kResume, &kSyncOrderSelect, &kMsgList, &kMessageLogRequest,
    &kMsgErase, &kVNameListT, &kVNameGetVT, &kVNamePut, &kVListPut, &kVGlobalPut, &kVNameDefault,
    &kSetError, &kSetPosition, &kGetPosition, &kSetMarkableCells, &kRefused, &kNoEntries, &kNoVariables,
};
// clang-format on

}  // namespace qx::ctrl
