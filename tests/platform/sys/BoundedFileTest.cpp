#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/sys/BoundedFile.h"
#include "tests/support/ResourceBounds.h"
#include "tests/support/SanitizerScale.h"
#include "tests/support/TestSupport.h"

using qx::BoundedFile;
using qx::OutsideFileError;

namespace {

std::string MakeFile(const qx::test::TempDir& dir, const std::string& name, const std::string& bytes)
{
    const std::string path = dir.file(name);
    qx::test::WriteAll(path, bytes);
    return path;
}

// A named pipe nobody writes to: opening it for reading the ordinary way blocks for good.
std::string MakeFifo(const qx::test::TempDir& dir)
{
    const std::string path = dir.file("pipe");
    EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0) << std::strerror(errno);
    return path;
}

// Runs check on a thread of its own; should it hang in the pipe, a writer opening the
// pipe releases it, so that a failing test ends instead of hanging.
OutsideFileError WithinSeconds(const std::string& fifo, double seconds, OutsideFileError (*check)(const std::string&))
{
    std::packaged_task<OutsideFileError()> task([&] { return check(fifo); });
    std::future<OutsideFileError> result = task.get_future();
    std::thread runner(std::move(task));
    const bool ready = result.wait_for(std::chrono::duration<double>(seconds)) == std::future_status::ready;
    if (!ready) {
        const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
    }
    runner.join();
    EXPECT_TRUE(ready) << "the check blocked on a named pipe";
    return result.get();
}

}  // namespace

TEST(BoundedFile, KindAndSizeDecideBeforeAnythingIsRead)
{
    qx::test::TempDir dir;
    const std::string ten = MakeFile(dir, "ten", "0123456789");
    const std::string empty = MakeFile(dir, "empty", "");
    const std::string folder = dir.file("folder");
    std::filesystem::create_directory(folder);
    std::filesystem::create_symlink(ten, dir.file("link"));
    const struct {
        std::string path;
        std::uint64_t maxBytes;
        OutsideFileError expected;
        std::string bytes;
    } rows[] = {
        {ten, 10, OutsideFileError::None, "0123456789"},
        {ten, 9, OutsideFileError::TooLarge, ""},
        {dir.file("link"), 100, OutsideFileError::None, "0123456789"},  // a link to a file is that file
        {empty, 0, OutsideFileError::None, ""},
        {dir.file("missing"), 100, OutsideFileError::Missing, ""},
        {dir.file("ten/below"), 100, OutsideFileError::Missing, ""},
        {"", 100, OutsideFileError::Missing, ""},
        {folder, 100, OutsideFileError::NotRegular, ""},
        {"/dev/null", 100, OutsideFileError::NotRegular, ""},
        {"/dev/zero", qx::kAnyFileSize, OutsideFileError::NotRegular, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        std::string bytes = "left over";
        EXPECT_EQ(qx::ReadOutsideFile(row.path, row.maxBytes, bytes), row.expected);
        EXPECT_EQ(bytes, row.bytes);
        EXPECT_EQ(qx::CheckOutsideFile(row.path, row.maxBytes), row.expected);
    }
}

TEST(BoundedFile, NamedPipeAndSocketRefusedAtOnce)
{
    qx::test::TempDir dir;
    const std::string fifo = MakeFifo(dir);
    const double limit = 2.0 * qx::test::kSanitizerScale;
    EXPECT_EQ(WithinSeconds(fifo, limit, [](const std::string& p) { return qx::CheckOutsideFile(p); }),
              OutsideFileError::NotRegular);
    EXPECT_EQ(WithinSeconds(fifo, limit,
                            [](const std::string& p) {
                                std::string bytes;
                                return qx::ReadOutsideFile(p, 1000, bytes);
                            }),
              OutsideFileError::NotRegular);

    const std::string socketPath = dir.file("sock");
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(qx::CheckOutsideFile(socketPath), OutsideFileError::NotRegular);
    ::close(listener);
}

TEST(BoundedFile, HugeSparseFileRefusedWithoutReadingIt)
{
    qx::test::TempDir dir;
    const std::string path = dir.file("huge.txt");
    {
        std::ofstream out(path, std::ios::binary);
        out << "Text(\"x\")\n";
    }
    std::filesystem::resize_file(path, std::uintmax_t{1} << 30);  // 1 GiB, sparse
    std::string bytes;
    OutsideFileError error = OutsideFileError::None;
    const qx::test::StepCost cost = qx::test::MeasureStep([&] { error = qx::ReadOutsideFile(path, 16 << 20, bytes); });
    EXPECT_EQ(error, OutsideFileError::TooLarge);
    EXPECT_TRUE(bytes.empty());
    EXPECT_LT(cost.seconds, 1.0 * qx::test::kSanitizerScale);
    EXPECT_LT(cost.peakGrowth, 50 * qx::test::kMiB);
}

TEST(BoundedFile, FileGrownAfterOpeningStillBounded)
{
    qx::test::TempDir dir;
    const std::string path = MakeFile(dir, "growing", "12345");
    BoundedFile file(path, 10);
    ASSERT_TRUE(file.IsOpen());
    EXPECT_EQ(file.Size(), 5u);
    {
        std::ofstream out(path, std::ios::binary | std::ios::app);
        out << std::string(20, 'x');
    }
    std::vector<unsigned char> bytes;
    EXPECT_EQ(file.ReadAll(bytes), OutsideFileError::TooLarge);
    EXPECT_TRUE(bytes.empty());

    // Grown, but within the bound: everything that is there.
    const std::string small = MakeFile(dir, "small", "ab");
    BoundedFile within(small, 100);
    qx::test::WriteAll(small, "abcdef");
    std::string text;
    EXPECT_EQ(within.ReadAll(text), OutsideFileError::None);
    EXPECT_EQ(text, "abcdef");
}

// Finding the end of a small file takes no step of room: the bytes read hold about the
// file, not the megabyte a further read step would clear (and keep as capacity).
TEST(BoundedFile, SmallFileReadKeepsNoReadStep)
{
    qx::test::TempDir dir;
    for (const std::size_t size : {std::size_t{0}, std::size_t{40}, std::size_t{5000}}) {
        const std::string path = MakeFile(dir, "small" + std::to_string(size), std::string(size, 'q'));
        std::string text;
        std::vector<unsigned char> bytes;
        ASSERT_EQ(qx::ReadOutsideFile(path, 1 << 20, text), OutsideFileError::None) << size;
        ASSERT_EQ(qx::ReadOutsideFile(path, qx::kAnyFileSize, bytes), OutsideFileError::None) << size;
        EXPECT_EQ(text, std::string(size, 'q'));
        EXPECT_EQ(bytes.size(), size);
        EXPECT_LT(text.capacity(), size + 4096) << size;
        EXPECT_LT(bytes.capacity(), size + 4096) << size;
    }
}

TEST(BoundedFile, DescriptorHandedOverIsBlockingAndStaysOpen)
{
    qx::test::TempDir dir;
    const std::string path = MakeFile(dir, "f", "xyz");
    int fd = -1;
    {
        BoundedFile file(path, 3);
        fd = file.Release();
        EXPECT_FALSE(file.IsOpen());
    }
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
    char buffer[4] = {};
    EXPECT_EQ(::read(fd, buffer, sizeof buffer), 3);
    ::close(fd);
}
