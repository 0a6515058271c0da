#pragma once
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace qx::sim {

// One thing the simulator saw or did on a channel ("cmd", "evt", "2211", "2230", "2012",
// "can", "serial", "sim"). An In record of "cmd", "evt" and "can" is one frame (or bulk
// piece) as it was cut from the stream, never a raw read; the other channels record reads.
struct SimRecord {
    enum class Dir { In, Out, Note, Error };
    std::string channel;
    int client = 0;  // connection number on that channel, 0 where there is none
    Dir dir = Dir::Note;
    std::chrono::steady_clock::time_point time;
    std::string bytes;
};

// What crossed the simulator's channels, in order: in memory the latest records up to a
// window of bytes (the oldest go first), and optionally every record line by line in a record
// file. Thread-safe.
class SimRecorder {
public:
    using Records = std::deque<SimRecord>;
    static constexpr std::size_t kDefaultWindow = std::size_t{16} << 20;
    using Predicate = std::function<bool(const Records&)>;

    SimRecorder() = default;
    ~SimRecorder();
    SimRecorder(const SimRecorder&) = delete;
    SimRecorder& operator=(const SimRecorder&) = delete;

    // Appends the lines to this file from now on; false when it cannot be opened.
    bool SetFile(const std::string& path);
    // Bytes of records kept in memory (their texts and a little for each); 0 keeps none.
    void SetWindow(std::size_t bytes);
    // Records that left the window so far.
    std::size_t Dropped() const;
    void Add(std::string channel, int client, SimRecord::Dir dir, std::string bytes);
    Records Snapshot() const;
    void Clear();
    // Waits until the predicate holds for the records, at most the time-out.
    bool WaitFor(const Predicate& predicate, std::chrono::milliseconds timeout) const;
    // Waits for a record of the channel and direction whose bytes contain the text.
    bool WaitForText(const std::string& channel, SimRecord::Dir dir, const std::string& text,
                     std::chrono::milliseconds timeout) const;
    // Every record's bytes of a channel and direction, in order.
    std::vector<std::string> Texts(const std::string& channel, SimRecord::Dir dir) const;

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    Records m_records;
    std::size_t m_window = kDefaultWindow;
    std::size_t m_held = 0;  // bytes the records in memory take
    std::size_t m_dropped = 0;
    void Trim();
    std::FILE* m_file = nullptr;
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};

}  // namespace qx::sim
