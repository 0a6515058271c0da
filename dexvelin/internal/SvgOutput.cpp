/*
 * Writes a file under a temporary name and renames it once it is complete. Write collects bytes in
 * m_buffer, Flush passes them to the descriptor, and Commit flushes, closes and renames in that
 * order. Discard closes and deletes whatever is still there. Both Commit and Discard leave m_fd at
 * -1, so writing has to come before them; a later flush with no descriptor raises.
 */
#include "dexvelin/internal/SvgOutput.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <system_error>

#include "dexvelin/internal/RuntimeError.h"

namespace qx::dexvelin {
namespace {

constexpr std::size_t kFlushBytes = 1 << 16;

[[noreturn]] void ThrowFileError(const std::string& what, const std::string& path, int error) {
    throw RuntimeError(ErrorCode::PathFileAccess,
                       what + " \"" + path + "\": " + std::generic_category().message(error));
}

class FileOutput final : public SvgOutput {
public:
    explicit FileOutput(const std::string& path) : m_path(path) {
        // Shared by all outputs of the process; together with the process id it keeps their
        // temporary names apart.
        static std::atomic<unsigned> s_counter{0};
        // A fresh name beside the target: same folder, so the final rename stays on one disk.
        for (int attempt = 0; attempt < 100; ++attempt) {
            m_tempPath = path + ".~" + std::to_string(::getpid()) + "-" +
                         std::to_string(s_counter.fetch_add(1, std::memory_order_relaxed));
            // O_EXCL refuses a name that already exists, so no existing file is opened. That case
            // alone is tried again with the next counter value.
            m_fd = ::open(m_tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (m_fd >= 0 || errno != EEXIST) break;
        }
        if (m_fd < 0) ThrowFileError("Cannot create", path, errno);
        m_buffer.reserve(kFlushBytes * 2);
    }
    // Does nothing after a successful Commit, which has cleared both the descriptor and the
    // temporary name.
    ~FileOutput() override { Discard(); }

    void Write(std::string_view bytes) override {
        m_buffer.append(bytes);
        if (m_buffer.size() >= kFlushBytes) Flush();
    }

    void Commit() override {
        try {
            Flush();
        } catch (...) {
            Discard();
            throw;
        }
        const int fd = m_fd;
        // Cleared before close, so Discard cannot close the same descriptor number again after a
        // failure.
        m_fd = -1;
        if (::close(fd) != 0) {
            // Saved first because the calls inside Discard may change errno.
            const int error = errno;
            Discard();
            ThrowFileError("Cannot write", m_path, error);
        }
        if (::rename(m_tempPath.c_str(), m_path.c_str()) != 0) {
            const int error = errno;
            Discard();
            ThrowFileError("Cannot create", m_path, error);
        }
        // The temporary name is gone after the rename; clearing it keeps Discard from trying to
        // delete it.
        m_tempPath.clear();
    }

    void Discard() noexcept override {
        if (m_fd >= 0) {
            ::close(m_fd);
            m_fd = -1;
        }
        if (!m_tempPath.empty()) {
            ::unlink(m_tempPath.c_str());
            m_tempPath.clear();
        }
        m_buffer.clear();
    }

private:
    void Flush() {
        if (m_fd < 0) ThrowFileError("Cannot write", m_path, EBADF);
        std::size_t done = 0;
        while (done < m_buffer.size()) {
            const ssize_t n = ::write(m_fd, m_buffer.data() + done, m_buffer.size() - done);
            if (n < 0) {
                if (errno == EINTR) continue;
                ThrowFileError("Cannot write", m_path, errno);
            }
            // write may take fewer bytes than offered, so the loop goes on from what was accepted.
            done += static_cast<std::size_t>(n);
        }
        m_buffer.clear();
    }

    std::string m_path;
    std::string m_tempPath;
    std::string m_buffer;
    int m_fd = -1;
};

}  // namespace

std::unique_ptr<SvgOutput> CreateFileOutput(const std::string& path) {
    return std::make_unique<FileOutput>(path);
}

}  // namespace qx::dexvelin
