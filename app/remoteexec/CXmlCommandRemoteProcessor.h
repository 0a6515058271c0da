#pragma once
#include "app/remoteexec/CXmlCommandQXProcessor.h"

// The processor that can be made: the handlers whose meaning the system does not give
// (machine control, infield calibration, external interface, focus shifter, scan head
// moves, ...) and the two action targets of "ValueQueues" answer 40001, as a key
// without handler does.
class CXmlCommandRemoteProcessor final : public CXmlCommandQXProcessor {
public:
    using CXmlCommandQXProcessor::CXmlCommandQXProcessor;

    int HandlePrompt(const char* action, const char* location, xmlNodePtr element) override;
    int HandleDeleteAction(const char* action, const char* location, xmlNodePtr element) override;
    int HandleAppendChildAction(const char* action, const char* location, xmlNodePtr element) override;
    int HandleValueQueue(const char* action, const char* location, xmlNodePtr element) override;
    int HandleTypeName(const char* action, const char* location, xmlNodePtr element) override;
    int HandleTuning(const char* action, const char* location, xmlNodePtr element) override;
    int HandleFocusShifter(const char* action, const char* location, xmlNodePtr element) override;
    int HandleLaserOperation(const char* action, const char* location, xmlNodePtr element) override;
    int HandleScanHeadMove(const char* action, const char* location, xmlNodePtr element) override;
    int HandleControllerOutput(const char* action, const char* location, xmlNodePtr element) override;
    int HandlePartitionIds(const char* action, const char* location, xmlNodePtr element) override;
    int HandleZOffset(const char* action, const char* location, xmlNodePtr element) override;
    int HandleModifiedByQX(const char* action, const char* location, xmlNodePtr element) override;
    int HandleMachineControl(const char* action, const char* location, xmlNodePtr element) override;
};
