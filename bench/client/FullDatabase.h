/*
 * Builds a set of framed replies once, then gives the server a handler that searches each request
 * for a command name and returns the matching reply. The replies live inside the handler, while
 * the request counter belongs to the caller and is only referenced, so it must outlive the server.
 * A benchmark installs the handler, starts the server, connects its client and may compare the
 * counter before and after a pass to learn what the pass cost in requests.
 */
#pragma once
// A scripted server holding a whole database for the client's benchmarks: `templates` templates
// with 5 layers and 5 variables, a parameter set of 8 levels per 10 templates and a
// configuration per 20, answering every request at once; and the process's peak memory.
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/PeakMemory.h"
#include "tests/support/FakeRemoteServer.h"

namespace qx::bench {

using qx::test::FakeRemoteServer;

// The process's peak resident memory in MiB since the last ResetPeakMemory().
inline double PeakMiB() { return static_cast<double>(PeakMemoryKb()) / 1024.0; }

// Joined("Set ", 2) gives ":SendObjectNames:2:Set 1:Set 2:". A count of 0 leaves the name part
// empty and gives ":SendObjectNames:0::", the same text as the fixed empty reply below.
inline std::string Joined(const std::string& prefix, int count) {
    std::string names;
    for (int i = 1; i <= count; ++i) names += (i > 1 ? ":" : "") + prefix + std::to_string(i);
    return ":SendObjectNames:" + std::to_string(count) + ":" + names + ":";
}

inline void AnswerFullDatabase(FakeRemoteServer& server, int templates, std::atomic<int>& requests) {
    // Integer division rounds down: 100 templates give 10 sets and 5 configurations, and fewer
    // than 20 templates give no configuration at all.
    const int sets = templates / 10, configurations = templates / 20;
    std::string layers = ":SendLayers:5";
    for (int i = 1; i <= 5; ++i)
        layers += ":Name:Layer " + std::to_string(i) +
                  ":Repeat:1:Delay:0:StartScript:3:a:b:EndScript:0::VSeq:1:MSeq:1:Visible:1:Print:1:Transparency:100:"
                  "Active:1:Locked:0:DefaultIndex:1:Color:255:0:0";
    const char* properties[] = {"vMark", "vJump", "JumpDelay", "MarkDelay", "StrokeDelay", "LaserOnDelay",
                                "LaserOffDelay", "LaserFrequency", "MarkingIntensity", "LineWidth", "LineOverlap",
                                "Queueswitch", "OperatingMode", "FPSCorrection", "MinVector", "MaxVector", "GreyScale"};
    std::string levels = ":SendParameterSet:";
    for (int level = 1; level <= 8; ++level) {
        levels += (level > 1 ? ":" : "") + std::string("IndexLevel:") + std::to_string(level);
        // Index 12 is OperatingMode, which gets the text value "q"; the other 16 properties get
        // 12.5. The bound 17 must follow the length of the array above.
        for (int p = 0; p < 17; ++p) levels += std::string(":") + properties[p] + (p == 12 ? ":q" : ":12.5");
    }
    // The handler below picks replies by position, so an entry inserted in the middle shifts the
    // later indices; new replies belong at the end.
    const std::vector<std::string> replies = {
        FakeRemoteServer::Frame(Joined("Template ", templates)), FakeRemoteServer::Frame(Joined("Set ", sets)),
        FakeRemoteServer::Frame(Joined("Configuration ", configurations)), FakeRemoteServer::Frame(layers + ":"),
        FakeRemoteServer::Frame(levels + ":"),
        FakeRemoteServer::Frame(
            ":SendVarList:5:Serial:SN:1000:DateOffset:Best:30:days:Prompt:Who:2:ab:TimeOffset:T:2:hours:Serial:Lot:7:"),
        FakeRemoteServer::Frame(":ParameterSet:Set 1:"), FakeRemoteServer::Frame(":ProductConfiguration:Configuration 1:"),
        FakeRemoteServer::Frame(":ProductConfigurationValue:45.5:"), FakeRemoteServer::Frame(":SendObjectNames:0::"),
        FakeRemoteServer::Frame(":ACK:"), FakeRemoteServer::Frame(":IndexLevels:8:")};
    // The explicit return type lets the lambda return a reference into its own captured vector
    // instead of copying a name list that may hold thousands of entries.
    server.AnswerAll([replies, &requests](const std::string& frame) -> const std::string& {
        ++requests;
        const auto has = [&frame](const char* text) { return frame.find(text) != std::string::npos; };
        if (has(":GetObjectNames:online:template:")) return replies[0];
        if (has(":GetObjectNames:online:parameter:")) return replies[1];
        if (has(":GetObjectNames:online:configuration:")) return replies[2];
        // Has to come after the three online lists, because its text is the beginning of theirs
        // and would match them first.
        if (has(":GetObjectNames:")) return replies[9];
        if (has(":GetLayers:")) return replies[3];
        if (has(":GetParameterSetValues:")) return replies[4];
        if (has(":GetVarList:")) return replies[5];
        // The closing colon keeps this from matching ":GetParameterSetValues:", so the order of
        // the two tests does not matter.
        if (has(":GetParameterSet:")) return replies[6];
        if (has(":GetProductConfiguration:")) return replies[7];
        if (has(":GetProductConfigurationValue:")) return replies[8];
        if (has(":GetNumberIndexLevels:")) return replies[11];
        // Whatever is not recognised is acknowledged, and it has already been counted above.
        return replies[10];
    });
}

}  // namespace qx::bench
