/*
 * Checks the ids that NewGuidId makes, and ReadGuidId and GuidIdText, which turn an id into 16
 * bytes and back. Uniqueness is tested by putting ids into a set whose insert reports a duplicate:
 * within one thread, across four, and across a fork, where the child sends its ids back through a
 * pipe. HasIdForm is itself tried on near misses, because the form test rests on it.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/persist/Guid.h"

namespace {

// ^a[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$
bool HasIdForm(const std::string& id)
{
    // An 'x' stands for one lower-case hex digit and any other character for itself, the leading
    // 'a' included. The size test below must come before the loop, since it keeps both indexes in
    // range; sizeof counts the closing NUL, hence the - 1.
    static constexpr char kForm[] = "axxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx";
    if (id.size() != sizeof kForm - 1)
        return false;
    for (size_t i = 0; i < id.size(); ++i) {
        const char c = id[i];
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
        if (kForm[i] == 'x' ? !hex : c != kForm[i])
            return false;
    }
    return true;
}

TEST(NewGuidId, FormCheckerRejectsNearMisses)
{
    EXPECT_TRUE(HasIdForm("a0123abcd-ef01-4234-8678-9abcdef01234"));
    // The near misses are, in order: wrong first letter, upper-case digits, a dash moved with the
    // length kept, one digit short, a trailing blank, and a letter beyond 'f'.
    for (const char* bad : {"b0123abcd-ef01-4234-8678-9abcdef01234", "a0123ABCD-ef01-4234-8678-9abcdef01234",
                            "a0123abcd-ef014-234-8678-9abcdef01234", "a0123abcd-ef01-4234-8678-9abcdef0123",
                            "a0123abcd-ef01-4234-8678-9abcdef01234 ", "a0123abcg-ef01-4234-8678-9abcdef01234"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(HasIdForm(bad));
    }
}

TEST(NewGuidId, FormAndVersion)
{
    for (int i = 0; i < 50; ++i) {
        const std::string id = NewGuidId();
        SCOPED_TRACE(id);
        ASSERT_EQ(id.size(), 37u);
        EXPECT_TRUE(HasIdForm(id));
        // Index 15 is the first digit of the third group: 1 letter, 8 digits, a dash, 4 digits and
        // a dash come before it. Index 20 starts the fourth group in the same way.
        EXPECT_EQ(id[15], '4');                                          // version 4
        EXPECT_NE(std::string("89ab").find(id[20]), std::string::npos);  // RFC 4122 variant
    }
}

TEST(NewGuidId, Distinct)
{
    std::set<std::string> seen;
    for (int i = 0; i < 2000; ++i)
        EXPECT_TRUE(seen.insert(NewGuidId()).second);
}

// Random bytes are read ahead into a buffer of each thread: threads must not share them.
TEST(NewGuidId, DistinctAcrossThreads)
{
    // Sized before any thread starts, so the references stay valid, and each thread fills its own
    // vector without a lock.
    std::vector<std::vector<std::string>> made(4);
    std::vector<std::thread> threads;
    for (auto& ids : made)
        threads.emplace_back([&ids] {
            for (int i = 0; i < 600; ++i)
                ids.push_back(NewGuidId());
        });
    for (auto& thread : threads)
        thread.join();
    std::set<std::string> seen;
    for (const auto& ids : made)
        for (const auto& id : ids)
            EXPECT_TRUE(seen.insert(id).second) << id;
}

// A forked child holds a copy of its parent's buffer of random bytes; the ids it makes
// afterwards must still differ from the parent's.
TEST(NewGuidId, DistinctAfterFork)
{
    ASSERT_EQ(NewGuidId().size(), kGuidIdLength);  // the buffer holds unread bytes now
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    constexpr int kEach = 300;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit, so it runs neither the remaining tests nor the exit handlers
    // copied from the parent. A short write shows up in its exit status.
    if (child == 0) {
        ::close(pipeEnds[0]);
        std::string ids;
        for (int i = 0; i < kEach; ++i)
            ids += NewGuidId();
        const bool written = ::write(pipeEnds[1], ids.data(), ids.size()) == static_cast<ssize_t>(ids.size());
        ::_exit(written ? 0 : 1);
    }
    ::close(pipeEnds[1]);
    std::set<std::string> seen;
    for (int i = 0; i < kEach; ++i)
        seen.insert(NewGuidId());
    std::string fromChild;
    char buffer[4096];
    // End of file arrives only when every write end is closed, which is why the parent has closed
    // its own. A read may return any part of the data, so the pieces are appended.
    for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) != 0;) {
        if (got < 0)
            break;
        fromChild.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(pipeEnds[0]);
    int status = 0;
    // Waits only after the pipe is drained, because a child blocked on a full pipe would never
    // exit.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_EQ(fromChild.size(), kEach * kGuidIdLength);
    for (std::size_t at = 0; at < fromChild.size(); at += kGuidIdLength)
        EXPECT_TRUE(seen.insert(fromChild.substr(at, kGuidIdLength)).second) << "shared with the child";
}

}  // namespace

// The bytes of an id read back print the same id; every near miss of the form
// is refused and leaves the bytes alone.
TEST(NewGuidId, BytesReadFromTheTextPrintItBack)
{
    for (int i = 0; i < 50; ++i) {
        const std::string id = NewGuidId();
        unsigned char bytes[16] = {};
        ASSERT_TRUE(ReadGuidId(id, bytes)) << id;
        EXPECT_EQ(GuidIdText(bytes), id);
    }
    const unsigned char all[16] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef,
                                   0xf0, 0x1e, 0x2d, 0x3c, 0x4b, 0x5a, 0x69, 0x78};
    // Bytes are printed in plain order, two digits each, with dashes after bytes 4, 6, 8 and 10.
    // The third group starts with 'c', so printing does not insist on version 4.
    EXPECT_EQ(GuidIdText(all), "a01234567-89ab-cdef-f01e-2d3c4b5a6978");
    for (const char* bad : {"b0123abcd-ef01-4234-8678-9abcdef01234", "a0123ABCD-ef01-4234-8678-9abcdef01234",
                            "a0123abcd-ef014-234-8678-9abcdef01234", "a0123abcd-ef01-4234-8678-9abcdef0123",
                            "a0123abcd-ef01-4234-8678-9abcdef01234 ", "a0123abcg-ef01-4234-8678-9abcdef01234", ""}) {
        SCOPED_TRACE(bad);
        // The 7 is a marker: most of these texts start with valid digits, and storing them before
        // the whole form is checked would overwrite it.
        unsigned char bytes[16] = {7};
        EXPECT_FALSE(ReadGuidId(bad, bytes));
        EXPECT_EQ(bytes[0], 7);
    }
}
