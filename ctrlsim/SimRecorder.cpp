/*
 * Keeps a time-ordered log of channel traffic in memory, bounded by weight, and can copy it line
 * by line to a file. Add writes the file line, stores the record, trims the oldest ones and wakes
 * the waiters, all under one mutex that the readers take too.
 */
#include "ctrlsim/SimRecorder.h"

#include "ctrlsim/SimText.h"

namespace qx::sim {

namespace {

// What a record takes in memory, near enough.
std::size_t Weight(const SimRecord& record)
{
    // Add and Trim must get the same weight for a record, or m_held drifts; stored records are
    // therefore not to be altered.
    return sizeof(SimRecord) + record.channel.size() + record.bytes.size();
}

}  // namespace

// Takes no lock, so no other thread may still be using the recorder.
SimRecorder::~SimRecorder()
{
    if (m_file)
        std::fclose(m_file);
}

bool SimRecorder::SetFile(const std::string& path)
{
    // Opened before the old file is closed, so a failure leaves the current recording running.
    std::FILE* file = std::fopen(path.c_str(), "ab");
    if (!file)
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_file)
        std::fclose(m_file);
    m_file = file;
    return true;
}

void SimRecorder::Add(std::string channel, int client, SimRecord::Dir dir, std::string bytes)
{
    // Indexed by SimRecord::Dir, so the order must follow that enum.
    static const char* const kDir[] = {"<", ">", "#", "!"};
    std::lock_guard<std::mutex> lock(m_mutex);
    // The time is taken under the lock, which keeps the records in time order.
    SimRecord record{std::move(channel), client, dir, std::chrono::steady_clock::now(), std::move(bytes)};
    if (m_file) {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(record.time - m_start).count();
        const std::string line = NumberText(ms) + " " + record.channel + ":" + NumberText(record.client) + " " +
                                 kDir[static_cast<int>(record.dir)] + " " +
                                 Printable(record.bytes, 4096) + "\n";
        std::fwrite(line.data(), 1, line.size(), m_file);
        std::fflush(m_file);
    }
    // Weighed before the move below, which would leave the strings unspecified.
    m_held += Weight(record);
    m_records.push_back(std::move(record));
    Trim();
    m_changed.notify_all();
}

void SimRecorder::SetWindow(std::size_t bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_window = bytes;
    Trim();
}

std::size_t SimRecorder::Dropped() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_dropped;
}

// The caller must hold m_mutex. A record heavier than the whole window is itself dropped, even
// when just added.
void SimRecorder::Trim()
{
    while (!m_records.empty() && m_held > m_window) {
        m_held -= Weight(m_records.front());
        m_records.pop_front();
        ++m_dropped;
    }
}

SimRecorder::Records SimRecorder::Snapshot() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_records;
}

// The dropped count and the record file are left as they are.
void SimRecorder::Clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_records.clear();
    m_held = 0;
}

// The predicate runs with the mutex held, so it must not call the recorder's own methods. It is
// tested before the first wait, so a record already present returns at once.
bool SimRecorder::WaitFor(const Predicate& predicate, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] { return predicate(m_records); });
}

bool SimRecorder::WaitForText(const std::string& channel, SimRecord::Dir dir, const std::string& text,
                              std::chrono::milliseconds timeout) const
{
    return WaitFor(
        [&](const Records& records) {
            for (const auto& r : records)
                if (r.channel == channel && r.dir == dir && r.bytes.find(text) != std::string::npos)
                    return true;
            return false;
        },
        timeout);
}

std::vector<std::string> SimRecorder::Texts(const std::string& channel, SimRecord::Dir dir) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::string> out;
    for (const auto& r : m_records)
        if (r.channel == channel && r.dir == dir)
            out.push_back(r.bytes);
    return out;
}

}  // namespace qx::sim
