/*
 * Checks that a failed, cut off or repeated save of a database file leaves the folder in a known
 * state: either the old content byte for byte or the new content, with no stray temporary file of
 * its own. Most tests start from a SavedDatabase, which puts one good file into a temporary
 * folder, then run a save and compare the raw bytes and the number of folder entries. Saves that
 * die or are still running are played by child processes, started by StartChild and ended by Kill.
 * Later tests turn to file modes, sets of files committed together, path splitting and the removal
 * of a folder of gz files.
 */
#include "core/persist/CDBFile.h"
#include "core/persist/CTextString.h"
#include "core/persist/Database.h"
#include "core/persist/IOInterfaces.h"
#include "core/persist/GzFile.h"
#include "tests/core/persist/DbTestClasses.h"
#include "tests/support/TestSupport.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <vector>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Counts direct entries of any kind, hidden files and folders included, and does not descend. A
// folder with a file inside therefore counts as one.
int FileCount(const fs::path& folder)
{
    int n = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder))
        ++n;
    return n;
}

// A database file saved once, as the previous state that a failed save must keep.
struct SavedDatabase {
    // Must stay the first member: members are initialised in the order of their declaration, and
    // path calls dir.file().
    qx::test::TempDir dir;
    std::string path = dir.file("lines.gz");
    // The raw bytes on disk, still compressed, so a comparison also notices a file that was
    // rewritten with equal content in another form.
    std::string before;

    SavedDatabase()
    {
        Database db;
        auto* text = new CTextString(&db);
        text->SetText("the previous content");
        db.InsertEntry(text, "Config", "Note", false);
        EXPECT_TRUE(CDBFile::WriteDatabase(db, path, true));
        before = qx::test::ReadAll(path);
    }
};

TEST(CDBFileSave, ThrowingRecordWriterLeavesTheOldFile)
{
    SavedDatabase saved;
    Database db;
    auto* text = new CTextString(&db);
    text->SetText(std::string(100000, 'x'));
    db.InsertEntry(text, "Config", "A", false);
    db.InsertEntry(new qx::test::TestThrowing(&db), "Config", "B", false);
    db.SetChanged();

    std::string error;
    EXPECT_FALSE(CDBFile::WriteDatabase(db, saved.path, true, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(qx::test::ReadAll(saved.path), saved.before);
    EXPECT_EQ(FileCount(saved.dir.path()), 1);  // no temporary file left
    // A failed save must not clear the mark, or the caller would take the unsaved content for
    // stored.
    EXPECT_TRUE(db.IsChanged());
}

TEST(CDBFileSave, FullDiskHalfwayLeavesTheOldFile)
{
    SavedDatabase saved;
    Database db;
    // The fixed seed gives the same bytes in each run, so a failure can be repeated.
    std::mt19937 random(7);
    // 4 << 20 is 4194304 bytes, four times the limit of 1 << 20 set below. As the noise does not
    // shrink, the compressed file passes the limit too.
    std::string noise(4 << 20, '\0');
    for (char& c : noise)
        c = static_cast<char>(random());  // does not compress
    auto* text = new CTextString(&db);
    // The length goes along because random bytes include zeros, at which a C string would end.
    text->SetText(noise.data(), noise.size());
    db.InsertEntry(text, "Config", "Big", false);

    // The file-size limit makes every write past 1 MiB fail, as a full disk does.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    struct rlimit limited = old;
    // Lowers the soft limit and leaves the hard one alone, so that an unprivileged process may
    // raise it again afterwards.
    limited.rlim_cur = 1 << 20;
    // From here a write past the limit returns an error. Without SIG_IGN above, the signal SIGXFSZ
    // would end the whole test program instead.
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    std::string error;
    const bool written = CDBFile::WriteDatabase(db, saved.path, true, &error);
    // The limit holds for the whole process, so it is lifted before the checks, and nothing
    // between setting and lifting it may leave the test early.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(written);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(qx::test::ReadAll(saved.path), saved.before);
    EXPECT_EQ(FileCount(saved.dir.path()), 1);
}

// A writer that stops after n bytes, as a device that fails half-way.
TEST(CDBFileSave, WriterFailingAfterSomeBytes)
{
    SavedDatabase saved;
    // Runs the compressed and the plain way of writing in turn; both start from the same old file,
    // since the first round must not have changed it.
    for (const bool gzip : {true, false}) {
        SCOPED_TRACE(gzip);
        std::string error;
        const bool ok = qx::WriteFileAtomically(
            saved.path, gzip,
            [](POutInterface& device) {
                const std::string chunk(1000, 'y');
                // The write is evaluated first and "&& false" then turns the result into a
                // failure, so 1000 bytes have been handed to the device when the save has to give
                // up.
                return device.WriteBytes(chunk.data(), chunk.size()) == chunk.size() && false;
            },
            &error);
        EXPECT_FALSE(ok);
        EXPECT_EQ(qx::test::ReadAll(saved.path), saved.before);
        EXPECT_EQ(FileCount(saved.dir.path()), 1);
    }
}

// Returns bare names, not paths, in no fixed order, as directory_iterator promises none. The
// callers therefore look at the count, or at the name when there is just one. A file called just
// ".tmp" is not taken.
std::vector<std::string> TemporaryFiles(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0)
            names.push_back(name);
    }
    return names;
}

// Runs body in a child process, which calls ready() once it got so far and
// then waits to be killed; returns its process id after ready(), -1 otherwise.
pid_t StartChild(const std::function<void(const std::function<void()>& ready)>& body)
{
    // Carries one byte from child to parent as the sign that the child got as far as ready().
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFds[0]);
        // A body that returns without calling ready() falls through to _exit(1), which skips the
        // destructors and exit handlers the child inherited from the test program by fork.
        body([&] {
            const char ok = 'y';
            (void)!::write(pipeFds[1], &ok, 1);
            // pause() returns after a handled signal, hence the loop. The child never gets back
            // into the body, so whatever the body would do after ready() does not happen.
            for (;;)
                ::pause();
        });
        ::_exit(1);
    }
    ::close(pipeFds[1]);
    char reply = 0;
    // Blocks until the byte arrives or the pipe ends. The parent has closed its own write end
    // before; otherwise a child that ended without a byte would leave this read waiting forever.
    const bool ready = pid > 0 && ::read(pipeFds[0], &reply, 1) == 1;
    ::close(pipeFds[0]);
    // The child ended before it was ready: collect it, so that no zombie stays, and report it like
    // a failed fork.
    if (pid > 0 && !ready) {
        ::waitpid(pid, nullptr, 0);
        return -1;
    }
    return pid;
}

// SIGKILL cannot be caught, so the process gets no chance to tidy up. Waiting for it ensures that
// it has ended, and its file locks with it, before the test goes on.
void Kill(pid_t pid)
{
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

TEST(CDBFileSave, SaveKilledAfterItsTemporaryFileIsGoneByTheNextSave)
{
    SavedDatabase saved;
    // A save that wrote its content into its temporary file, killed before the rename.
    const pid_t child = StartChild([&](const std::function<void()>& ready) {
        qx::WriteFileAtomically(saved.path, true, [&](POutInterface& device) {
            const std::string chunk(100000, 'k');
            device.WriteBytes(chunk.data(), chunk.size());
            device.Flush();
            // Does not return. The save stays between writing its content and the rename, and
            // "return true" is there for the compiler.
            ready();
            return true;
        });
    });
    ASSERT_GT(child, 0);
    Kill(child);
    ASSERT_EQ(TemporaryFiles(saved.dir.path()).size(), 1u);

    // Loading does not care about it; the next save removes it.
    Database db;
    std::string error;
    ASSERT_TRUE(CDBFile::ReadDatabase(db, saved.path, &error)) << error;
    EXPECT_NE(db.GetEntry("Config", "Note"), nullptr);
    db.SetChanged();
    ASSERT_TRUE(CDBFile::WriteDatabase(db, saved.path, true, &error)) << error;
    EXPECT_TRUE(TemporaryFiles(saved.dir.path()).empty());
    EXPECT_EQ(FileCount(saved.dir.path()), 1);
    // Loading and saving again must give the same bytes, so the saved form may depend on the
    // content but not on when or how often it is saved.
    EXPECT_EQ(qx::test::ReadAll(saved.path), saved.before);
}

TEST(CDBFileSave, TemporaryFileOfARunningSaveStays)
{
    SavedDatabase saved;
    // Another process's save, simulated: its temporary file, named and locked as a save does.
    const pid_t holder = StartChild([&](const std::function<void()>& ready) {
        // getpid() runs in the child, so the name carries the id of the process that holds the
        // lock. The parent learns the name by listing the folder.
        const std::string held = saved.dir.file(".lines.gz." + std::to_string(::getpid()) + "-0badf00d.tmp");
        const int fd = ::open(held.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
        // The descriptor stays open on purpose: the lock belongs to it and lasts until the process
        // is killed.
        if (fd >= 0 && ::write(fd, "partial", 7) == 7 && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ready();
    });
    ASSERT_GT(holder, 0);
    const std::vector<std::string> before = TemporaryFiles(saved.dir.path());
    ASSERT_EQ(before.size(), 1u);
    // Files of other names are not a save's of this database.
    const std::string other = saved.dir.file(".lines.gz.x.gz.1-0badf00d.tmp");
    // The first name begins like one of this database but belongs to a file called
    // "lines.gz.x.gz"; the second belongs to "other.gz". A match on the prefix alone would wrongly
    // take the first.
    const std::string foreign = saved.dir.file(".other.gz.1-0badf00d.tmp");
    qx::test::WriteAll(other, "x");
    qx::test::WriteAll(foreign, "x");
    // Names without a process id (older saves): only the age tells.
    const std::string fresh = saved.dir.file(".lines.gz.0badcafe.tmp");
    const std::string old = saved.dir.file(".lines.gz.0badbeef.tmp");
    qx::test::WriteAll(fresh, "x");
    qx::test::WriteAll(old, "x");
    // Two hours back counts as left over, while the file made just now does not; the age limit
    // lies somewhere between.
    fs::last_write_time(old, fs::file_time_type::clock::now() - std::chrono::hours(2));

    Database db;
    auto* text = new CTextString(&db);
    text->SetText("beside a running save");
    db.InsertEntry(text, "Config", "Note", false);
    db.SetChanged();
    ASSERT_TRUE(CDBFile::WriteDatabase(db, saved.path, true));
    // Five were there before the save: the held one, other, foreign, fresh and old. Old is removed
    // and the save's own has become the database file, which leaves four.
    EXPECT_EQ(TemporaryFiles(saved.dir.path()).size(), 4u);
    EXPECT_TRUE(fs::exists(saved.dir.path() / before[0]));
    EXPECT_TRUE(fs::exists(fresh));
    EXPECT_FALSE(fs::exists(old));

    // Once that process is gone, its file is left over and the next save removes it.
    Kill(holder);
    db.SetChanged();
    ASSERT_TRUE(CDBFile::WriteDatabase(db, saved.path, true));
    EXPECT_FALSE(fs::exists(saved.dir.path() / before[0]));
    EXPECT_TRUE(fs::exists(other));
    EXPECT_TRUE(fs::exists(foreign));
}

TEST(CDBFileSave, SaveReplacesAndKeepsPermissions)
{
    SavedDatabase saved;
    // Mode 0640, which a newly created file would not get under the common umask 022, so a lost
    // mode shows.
    fs::permissions(saved.path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    Database db;
    auto* text = new CTextString(&db);
    text->SetText("new content");
    db.InsertEntry(text, "Config", "Note", false);
    db.SetChanged();
    ASSERT_TRUE(CDBFile::WriteDatabase(db, saved.path, true));
    EXPECT_FALSE(db.IsChanged());
    EXPECT_NE(qx::test::ReadAll(saved.path), saved.before);
    EXPECT_EQ(fs::status(saved.path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    std::string stream;
    // ReadFile gives the unpacked content, in which the text can be searched; ReadAll above gives
    // the bytes as stored.
    ASSERT_TRUE(CDBFile::ReadFile(saved.path.c_str(), stream));
    EXPECT_NE(stream.find("new content"), std::string::npos);
    EXPECT_FALSE(CDBFile::WriteDatabase(db, saved.dir.file("no/such/folder/x.gz"), true));
}

TEST(CDBFileSave, ANewFileGetsTheModeAskedLessTheUmaskAnOldOneKeepsItsOwn)
{
    qx::test::TempDir dir;
    // The umask is shared by the whole process. Fixing it makes the expected modes independent of
    // the caller's shell: 0666 less 022 is 0644, while 0600 loses nothing. It is put back at the
    // end.
    const mode_t previousMask = ::umask(022);
    const auto mode = [](const std::string& path) { return fs::status(path).permissions() & fs::perms::all; };
    const std::string plain = dir.file("plain.txt"), secret = dir.file("secret.txt");
    EXPECT_TRUE(qx::WriteBytesAtomically(plain, false, "a"));
    EXPECT_TRUE(qx::WriteBytesAtomically(secret, false, "b", nullptr, 0600));
    EXPECT_EQ(fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read,
              mode(plain));
    EXPECT_EQ(fs::perms::owner_read | fs::perms::owner_write, mode(secret));
    // Replacing keeps the replaced file's mode, whatever is asked for new files.
    EXPECT_TRUE(qx::WriteBytesAtomically(plain, false, "c", nullptr, 0600));
    EXPECT_EQ(fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read,
              mode(plain));
    EXPECT_EQ("c", qx::test::ReadAll(plain));
    ::umask(previousMask);
}

TEST(CDBFileSave, FileSetPutsBackWhatItReplacedWhenARenameFails)
{
    qx::test::TempDir dir;
    qx::test::WriteAll(dir.file("kept"), "old content");
    fs::create_directory(dir.file("busy"));
    qx::test::WriteAll(dir.file("busy/inside"), "x");  // a folder in the way: its rename fails
    {
        qx::AtomicFileSet files;
        ASSERT_TRUE(files.AddBytes(dir.file("kept"), false, "new content"));
        ASSERT_TRUE(files.AddBytes(dir.file("fresh"), false, "new file"));
        // Added after two files that can be placed, so that a commit in this order has one
        // replaced file and one new file to undo when it fails here.
        ASSERT_TRUE(files.AddBytes(dir.file("busy"), false, "never placed"));
        // Adding already writes each content to a temporary file beside its target; the targets
        // stay untouched until Commit.
        EXPECT_EQ(TemporaryFiles(dir.path()).size(), 3u);
        std::string error;
        EXPECT_FALSE(files.Commit(&error));
        EXPECT_NE(error.find("busy"), std::string::npos) << error;
    }
    EXPECT_EQ(qx::test::ReadAll(dir.file("kept")), "old content");
    EXPECT_FALSE(fs::exists(dir.file("fresh")));
    EXPECT_TRUE(fs::is_directory(dir.file("busy")));
    // Just "kept" and the folder "busy": neither temporary files nor saved copies of the old
    // content remain.
    EXPECT_EQ(FileCount(dir.path()), 2);

    // Added but never committed: nothing is left.
    {
        qx::AtomicFileSet files;
        ASSERT_TRUE(files.AddBytes(dir.file("kept"), true, "dropped"));
    }
    EXPECT_EQ(qx::test::ReadAll(dir.file("kept")), "old content");
    EXPECT_EQ(FileCount(dir.path()), 2);

    qx::AtomicFileSet files;
    // Stored compressed this time, so it is read back through ReadFile, while the plain "fresh" is
    // compared directly.
    ASSERT_TRUE(files.AddBytes(dir.file("kept"), true, "new content"));
    ASSERT_TRUE(files.AddBytes(dir.file("fresh"), false, "new file"));
    ASSERT_TRUE(files.Commit());
    std::string bytes;
    ASSERT_TRUE(CDBFile::ReadFile(dir.file("kept").c_str(), bytes));
    EXPECT_EQ(bytes, "new content");
    EXPECT_EQ(qx::test::ReadAll(dir.file("fresh")), "new file");
    EXPECT_EQ(FileCount(dir.path()), 3);
}

TEST(CDBFilePaths, FolderAndExtension)
{
    // Both kinds of slash separate folders. The root keeps its slash, so "/lines" gives "/", and a
    // dot in a folder name, as in "/data/db.d/lines", starts no extension.
    const struct {
        const char* path;
        const char* folder;
        const char* extension;
    } rows[] = {
        {"/data/db/lines.gz", "/data/db", "gz"},
        {"C:\\db\\lines.YDB", "C:\\db", "YDB"},
        {"lines.tpl", "", "tpl"},
        {"/lines", "/", ""},
        {"/data/db.d/lines", "/data/db.d", ""},
        {"x.gz~", "", "gz~"},
        {"", "", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(CDBFile::FolderOf(row.path), row.folder);
        EXPECT_EQ(CDBFile::ExtensionOf(row.path), row.extension);
    }
}

TEST(CDBFilePaths, DeleteGzFolderRemovesOnlyItsOwnGzFiles)
{
    qx::test::TempDir dir;
    const fs::path folder = dir.path() / "db";
    const fs::path outside = dir.path() / "keep";
    fs::create_directories(folder);
    fs::create_directories(outside);
    qx::test::WriteAll((outside / "precious.gz").string(), "x");
    qx::test::WriteAll((folder / "db.gz").string(), "x");
    qx::test::WriteAll((folder / "F.fn.gz").string(), "x");
    fs::create_symlink(outside / "precious.gz", folder / "link.gz");
    // A link to a folder whose name ends in .gz: the link itself has to go, without following it
    // into the folder it points to.
    fs::create_directory_symlink(outside, folder / "dir.gz");

    EXPECT_TRUE(DeleteGzFolder(folder.string()));
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_TRUE(fs::exists(outside / "precious.gz"));

    // A folder holding other files stays.
    fs::create_directories(folder);
    qx::test::WriteAll((folder / "notes.txt").string(), "x");
    qx::test::WriteAll((folder / "db.gz").string(), "x");
    // False means that the folder is still there, not that nothing happened: its gz file has been
    // deleted all the same.
    EXPECT_FALSE(DeleteGzFolder(folder.string()));
    EXPECT_FALSE(fs::exists(folder / "db.gz"));
    EXPECT_TRUE(fs::exists(folder / "notes.txt"));
    // A folder that does not exist counts as deleted.
    EXPECT_TRUE(DeleteGzFolder((dir.path() / "never-there").string()));
}

}  // namespace
