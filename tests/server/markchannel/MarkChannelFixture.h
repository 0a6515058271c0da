#pragma once
// A connection to a fresh simulator, a control lending it to a direct-marking channel, and a
// clock whose sleeps only move its own time on.
#include "server/connection/PControl.h"
#include "server/markchannel/CDirectMarkChannel.h"
#include "tests/server/connection/ConnectionFixture.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace qx::test {

class FakeMarkClock {
public:
    DirectMarkClock Get()
    {
        return {[this] { return now; },
                [this](std::chrono::milliseconds d) {
                    sleeps.push_back(d);
                    now += d;
                    if (onSleep)
                        onSleep(sleeps.size());
                }};
    }
    std::chrono::milliseconds Slept() const
    {
        std::chrono::milliseconds total{0};
        for (auto d : sleeps)
            total += d;
        return total;
    }

    std::chrono::steady_clock::time_point now{};
    std::vector<std::chrono::milliseconds> sleeps;
    // Called after each sleep with the number of sleeps so far.
    std::function<void(std::size_t)> onSleep;
};

class MarkChannelFixture : public ConnectionFixture {
protected:
    using Dir = sim::SimRecord::Dir;

    // Starts the simulator in the state, connects and binds the control.
    void StartIn(const std::string& state)
    {
        Start([&](sim::SimSettings& s) { s.state = state; });
        ASSERT_TRUE(ConnectSim());
        ASSERT_TRUE(control.SetConnection(connection.get()));
        sim->Recorder().Clear();
    }
    std::unique_ptr<CDirectMarkChannel> NewChannel()
    {
        auto channel = std::make_unique<CDirectMarkChannel>(&control);
        channel->SetClock(clock.Get());
        return channel;
    }
    // How many commands the host sent that begin with the text.
    int SentCount(const std::string& text)
    {
        int n = 0;
        for (const auto& t : Sent("cmd"))
            n += t.find(":" + text) != std::string::npos;
        return n;
    }
    // Position in the recording of the first record of the channel and direction containing the
    // text; -1 when there is none.
    int IndexOf(const std::string& channel, Dir dir, const std::string& text)
    {
        const auto records = sim->Recorder().Snapshot();
        for (std::size_t i = 0; i < records.size(); ++i)
            if (records[i].channel == channel && records[i].dir == dir && records[i].bytes.find(text) != std::string::npos)
                return static_cast<int>(i);
        return -1;
    }
    // What the simulator read from the marking words of port 2230 ("jump 0 0", ...).
    std::vector<std::string> MarkSteps()
    {
        std::vector<std::string> steps;
        for (auto& t : sim->Recorder().Texts("2230", Dir::Note))
            if (t.rfind("connected", 0) != 0 && t != "closed")
                steps.push_back(t);
        return steps;
    }

    PControl control;
    FakeMarkClock clock;
};

}  // namespace qx::test
