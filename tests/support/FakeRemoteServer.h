#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qx::test {

// A scripted stand-in for the main program's remote-control server, for the client's tests.
// It listens on 127.0.0.1 (a free port), accepts one connection and runs its script on its own
// thread: expected request frames (read as the server reads them: the digits before the first
// ':' give the body's length) and the bytes to answer, pauses, pushes, closes. Every request is
// recorded; one that differs from the script, or that comes after the script, fails the test.
// Each step waits at most `stepTimeout`; the destructor stops the thread.
class FakeRemoteServer {
public:
    using Ms = std::chrono::milliseconds;

    FakeRemoteServer();
    ~FakeRemoteServer();
    FakeRemoteServer(const FakeRemoteServer&) = delete;
    FakeRemoteServer& operator=(const FakeRemoteServer&) = delete;

    uint16_t Port() const { return m_port; }
    std::string PortText() const { return std::to_string(m_port); }

    // The server's reply framing: ten digits of the body's byte count, then the body.
    static std::string Frame(const std::string& body);
    // The client's request framing: nine digits, then the body.
    static std::string RequestFrame(const std::string& body);

    // Script steps, run in order once Start() is called.
    FakeRemoteServer& Expect(const std::string& frame);         // a whole request frame
    FakeRemoteServer& ExpectBody(const std::string& body);      // the same, framed with nine digits
    FakeRemoteServer& Reply(const std::string& body);           // a framed reply
    // Raw bytes, written in pieces ending at the given offsets, with a pause between pieces.
    FakeRemoteServer& Send(const std::string& bytes, std::vector<std::size_t> splitAt = {}, Ms pause = Ms(20));
    FakeRemoteServer& Pause(Ms time);
    FakeRemoteServer& Close();                                  // closes the connection
    // After the script: answers every further request with what `answer` gives (no failure).
    FakeRemoteServer& AnswerAll(std::function<std::string(const std::string& frame)> answer);

    void Start();
    // Waits until the script has run to its end; false when it did not within the time.
    bool WaitDone(Ms within = Ms(10000));
    std::vector<std::string> Requests() const;
    std::vector<std::string> Failures() const;

    Ms stepTimeout = Ms(10000);

private:
    struct Step {
        enum Kind { kExpect, kSend, kPause, kClose } kind;
        std::string bytes;
        std::vector<std::size_t> splitAt;
        Ms pause{0};
    };

    void Run();
    bool AcceptClient();
    bool ReadFrame(std::string& frame, Ms within);
    bool WriteAll(const std::string& bytes);
    void Fail(const std::string& message);

    int m_listen = -1;
    int m_conn = -1;
    uint16_t m_port = 0;
    std::vector<Step> m_steps;
    std::function<std::string(const std::string&)> m_answer;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::condition_variable m_doneChanged;
    bool m_done = false;
    std::vector<std::string> m_requests;
    std::vector<std::string> m_failures;
    std::string m_pending;  // bytes read beyond the last frame
};

}  // namespace qx::test
