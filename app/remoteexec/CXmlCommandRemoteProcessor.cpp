/*
 * Answers a group of remote command handlers with the same code, kNoHandler, without doing any
 * work.
 */
#include "app/remoteexec/CXmlCommandRemoteProcessor.h"

#include "app/remoteexec/ProcessorCodes.h"

// The parameters here and in the handlers below are unnamed because none is read, so the reply
// does not depend on action, location or element, and null arguments are harmless. The handlers
// touch no state and can be called in any order. One that starts doing real work needs names for
// the parameters it uses, and should return kNoHandler only for what it still does not handle.
int CXmlCommandRemoteProcessor::HandlePrompt(const char*, const char*, xmlNodePtr) { return qx::xmlcode::kNoHandler; }

int CXmlCommandRemoteProcessor::HandleDeleteAction(const char*, const char*, xmlNodePtr) { return qx::xmlcode::kNoHandler; }

int CXmlCommandRemoteProcessor::HandleAppendChildAction(const char*, const char*, xmlNodePtr) { return qx::xmlcode::kNoHandler; }

int CXmlCommandRemoteProcessor::HandleValueQueue(const char*, const char*, xmlNodePtr) { return qx::xmlcode::kNoHandler; }

int CXmlCommandRemoteProcessor::HandleTypeName(const char*, const char*, xmlNodePtr) { return qx::xmlcode::kNoHandler; }

int CXmlCommandRemoteProcessor::HandleTuning(const char*, const char*, xmlNodePtr) { return qx::xmlcode::kNoHandler; }

int CXmlCommandRemoteProcessor::HandleFocusShifter(const char*, const char*, xmlNodePtr) { return qx::xmlcode::kNoHandler; }

int CXmlCommandRemoteProcessor::HandleLaserOperation(const char*, const char*, xmlNodePtr) { return qx::xmlcode::kNoHandler; }

int CXmlCommandRemoteProcessor::HandleScanHeadMove(const char*, const char*, xmlNodePtr) { return qx::xmlcode::kNoHandler; }

int CXmlCommandRemoteProcessor::HandleControllerOutput(const char*, const char*, xmlNodePtr) { return qx::xmlcode::kNoHandler; }

int CXmlCommandRemoteProcessor::HandlePartitionIds(const char*, const char*, xmlNodePtr) { return qx::xmlcode::kNoHandler; }

int CXmlCommandRemoteProcessor::HandleZOffset(const char*, const char*, xmlNodePtr) { return qx::xmlcode::kNoHandler; }

int CXmlCommandRemoteProcessor::HandleModifiedByQX(const char*, const char*, xmlNodePtr) { return qx::xmlcode::kNoHandler; }

int CXmlCommandRemoteProcessor::HandleMachineControl(const char*, const char*, xmlNodePtr) { return qx::xmlcode::kNoHandler; }
