/*
 * Tests the file layer. writeFileAtomically must leave either the old or the new content with no
 * stray files, keep permissions and links, and write into pipes and devices in place.
 * readWholeFile refuses anything too large or not a regular file. sameFile compares paths, and
 * fileFailureMessage builds error text. A FileFailure is falsy on success and otherwise holds a
 * reason string that tests compare directly. Forked children with a file size limit stand in for a
 * full disk and for a save killed midway, and finishesWithoutWaitingOn catches an open that would
 * block on a FIFO.
 */
#include "io/file_access.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kestrovale {
namespace {

namespace fs = std::filesystem;
using test::readFile;

class FileAccess : public ::testing::Test {
protected:
    test::ScratchFolder scratch;

    // Names are sorted so that comparisons do not depend on directory order; the tests use this to
    // prove that no temporary file is left behind.
    std::vector<std::string> filesInFolder() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(scratch.dir()))
            names.push_back(entry.path().filename().string());
        std::ranges::sort(names);
        return names;
    }

    // Saves `bytes` to `path` in a child process whose files may grow to `limitBytes` only; a
    // write beyond it kills the child, unless `survive` makes the write fail instead, as on a full disk.
    int saveInChild(const std::string& path, const std::string& bytes, rlim_t limitBytes, bool survive) {
        // Forking keeps the size limit and the signal setting out of the test process itself.
        const pid_t child = ::fork();
        if (child == 0) {
            // With SIGXFSZ ignored, a write past RLIMIT_FSIZE fails with "File too large" instead
            // of killing the process.
            if (survive) std::signal(SIGXFSZ, SIG_IGN);
            // Soft and hard limits are both set to limitBytes.
            const rlimit limit{limitBytes, limitBytes};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            const FileFailure failure = writeFileAtomically(path, bytes);
            // The child cannot report through the test framework, so it writes the reason into a
            // side file that the parent reads; that write is small and fits under the limit.
            if (failure) std::ofstream(path + ".reason") << *failure;
            ::_exit(failure ? 1 : 0);
        }
        // waitpid fills in the raw status, which the tests decode with WIFEXITED, WIFSIGNALED and
        // WEXITSTATUS.
        int status = 0;
        ::waitpid(child, &status, 0);
        return status;
    }
};

TEST_F(FileAccess, WriteReplacesTheFileAndLeavesNothingElse) {
    scratch.write("c.kesv", "old");
    ASSERT_FALSE(writeFileAtomically(scratch.path("c.kesv"), "new\n"));
    EXPECT_EQ(readFile(scratch.path("c.kesv")), "new\n");
    EXPECT_EQ(filesInFolder(), std::vector<std::string>{"c.kesv"});
}

// A missing folder and a directory as the target both fail with the system's reason, and the
// directory's contents stay untouched.
TEST_F(FileAccess, FailedWritesSayWhyAndKeepWhatWasThere) {
    EXPECT_EQ(writeFileAtomically(scratch.path("no/such/folder/c.kesv"), "x"), "No such file or directory");
    fs::create_directory(scratch.path("target"));
    scratch.write("target/inside", "keep");
    EXPECT_EQ(writeFileAtomically(scratch.path("target"), "x"), "Is a directory");
    EXPECT_EQ(readFile(scratch.path("target/inside")), "keep");
}

// 100000 bytes cannot fit under a 4096-byte limit. The old content survives, and the only new file
// is the child's reason file.
TEST_F(FileAccess, AFullDiskKeepsTheOldContent) {
    const std::string path = scratch.write("picture.png", "the old picture");
    const int status = saveInChild(path, std::string(100000, 'x'), 4096, true);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(readFile(path + ".reason"), "File too large");
    EXPECT_EQ(readFile(path), "the old picture");
    EXPECT_EQ(filesInFolder(), (std::vector<std::string>{"picture.png", "picture.png.reason"}));
}

// Here the child dies of SIGXFSZ mid-write, yet no temporary remains beside the file, and a later
// save still works.
TEST_F(FileAccess, ASaveKilledHalfWayLeavesNoTemporary) {
    const std::string path = scratch.write("c.kesv", "old");
    const int status = saveInChild(path, std::string(100000, 'x'), 4096, false);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(readFile(path), "old");
    EXPECT_EQ(filesInFolder(), std::vector<std::string>{"c.kesv"});
    ASSERT_FALSE(writeFileAtomically(path, "new"));
    EXPECT_EQ(readFile(path), "new");
}

// Files already present under names a save might use for itself are neither overwritten nor
// removed, so four files remain.
TEST_F(FileAccess, AUsersOwnFilesBesideTheTargetAreLeftAlone) {
    const std::string path = scratch.write("c.kesv", "old");
    for (const char* name : {"c.kesv.saving", "c.kesv.tmp", ".c.kesv"}) scratch.write(name, "mine");
    ASSERT_FALSE(writeFileAtomically(path, "new"));
    for (const char* name : {"c.kesv.saving", "c.kesv.tmp", ".c.kesv"})
        EXPECT_EQ(readFile(scratch.path(name)), "mine");
    EXPECT_EQ(filesInFolder().size(), 4u);
}

fs::perms permissionsOf(const std::string& path) {
    return fs::status(path).permissions();
}

// The replaced file keeps its owner read and write and group read bits instead of taking new-file
// defaults.
TEST_F(FileAccess, PermissionsAreKept) {
    const std::string path = scratch.write("c.kesv", "old");
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_FALSE(writeFileAtomically(path, "new"));
    EXPECT_EQ(permissionsOf(path), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // A new file gets what the user's mask allows, as any other program's would.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ASSERT_FALSE(writeFileAtomically(scratch.path("new.kesv"), "x"));
    // umask can only be read by setting it, so it is set to 0 and restored at once; a new file
    // gets 0666 minus the mask.
    EXPECT_EQ(permissionsOf(scratch.path("new.kesv")), fs::perms(0666 & ~mask));
}

// Saving through a symlink updates the file it points to and keeps the link itself a link.
TEST_F(FileAccess, SavingThroughALinkWritesItsTargetAndKeepsTheLink) {
    fs::create_directory(scratch.path("real"));
    const std::string target = scratch.write("real/c.kesv", "old");
    fs::create_symlink("real/c.kesv", scratch.path("link.kesv"));
    ASSERT_FALSE(writeFileAtomically(scratch.path("link.kesv"), "new"));
    EXPECT_TRUE(fs::is_symlink(scratch.path("link.kesv")));
    EXPECT_EQ(readFile(target), "new");
    // A link to a file not yet there creates it.
    fs::create_symlink("real/later.kesv", scratch.path("dangling.kesv"));
    ASSERT_FALSE(writeFileAtomically(scratch.path("dangling.kesv"), "born"));
    EXPECT_TRUE(fs::is_symlink(scratch.path("dangling.kesv")));
    EXPECT_EQ(readFile(scratch.path("real/later.kesv")), "born");
}

// A sparse file one byte over the limit is refused from its size alone, and the buffer is left as
// it was.
TEST_F(FileAccess, FilesBeyondTheLimitAreRefusedBeforeTheyAreRead) {
    const std::string path = scratch.path("huge.kesv");
    std::ofstream(path).close();
    fs::resize_file(path, largestReadableFile + 1); // sparse: nothing is written
    std::string bytes = "unchanged";
    EXPECT_EQ(readWholeFile(path, bytes), "larger than 64 MB");
    EXPECT_EQ(bytes, "unchanged");
    // Standard input says no size up front; it is read only as far as the limit.
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(::open("/dev/zero", O_RDONLY), STDIN_FILENO);
        ::_exit(readWholeFile("-", bytes) == "larger than 64 MB" ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // A file of exactly largestReadableFile bytes is read in full, so the limit is inclusive.
    fs::resize_file(path, largestReadableFile);
    EXPECT_FALSE(readWholeFile(path, bytes));
    EXPECT_EQ(bytes.size(), largestReadableFile);
}

// A FIFO is refused without blocking on its open, /dev/zero as a character device is refused as
// well, and a directory gets the system's "Is a directory" instead.
TEST_F(FileAccess, OnlyARegularFileIsReadAndAPipeIsNeverWaitedFor) {
    const std::string pipe = scratch.path("pipe.kesv");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::string bytes = "unchanged";
    FileFailure failure;
    EXPECT_TRUE(test::finishesWithoutWaitingOn(pipe, [&] { failure = readWholeFile(pipe, bytes); }));
    EXPECT_EQ(failure, "not a regular file");
    EXPECT_EQ(readWholeFile("/dev/zero", bytes), "not a regular file");
    EXPECT_EQ(readWholeFile(scratch.path("."), bytes), "Is a directory");
    EXPECT_EQ(bytes, "unchanged");
}

// lstat does not follow links, so only the path itself counts as a pipe.
bool isPipe(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
}

// With no reader, the write fails at once with its own message. With a reader, the bytes go into
// the pipe, and the FIFO is never replaced by a regular file.
TEST_F(FileAccess, APipeKeepsItsPlaceAndItsReaderGetsTheBytes) {
    const std::string pipe = scratch.path("out.csv");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    FileFailure failure;
    EXPECT_TRUE(test::finishesWithoutWaitingOn(pipe, [&] { failure = writeFileAtomically(pipe, "t;U\n"); }));
    EXPECT_EQ(failure, "nothing reads from the pipe");
    // O_NONBLOCK keeps this open from waiting for a writer.
    const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_TRUE(test::finishesWithoutWaitingOn(pipe, [&] { failure = writeFileAtomically(pipe, "t;U\n"); }));
    EXPECT_FALSE(failure);
    char got[16] = {};
    EXPECT_EQ(::read(reader, got, sizeof got), 4);
    EXPECT_EQ(std::string(got), "t;U\n");
    ::close(reader);
    EXPECT_TRUE(isPipe(pipe));
    EXPECT_EQ(filesInFolder(), std::vector<std::string>{"out.csv"});
}

// Copies of the system's null and full devices, made in the scratch folder so that nothing of
// the system's is at stake; only where the test may make devices.
TEST_F(FileAccess, ADeviceKeepsItsPlaceAndTakesTheBytes) {
    // mknod fails where the test has no right to make devices, and the test is then skipped.
    const std::string null = scratch.path("null"), full = scratch.path("full");
    if (::mknod(null.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) != 0 ||
        ::mknod(full.c_str(), S_IFCHR | 0666, ::makedev(1, 7)) != 0)
        GTEST_SKIP() << "no devices can be made here";
    fs::create_symlink(null, scratch.path("image.png"));
    const auto isDevice = [](const std::string& path) {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0 && S_ISCHR(info.st_mode);
    };
    // Writes to the null device succeed, directly or through a link, and leave it a device and the
    // link a link.
    EXPECT_FALSE(writeFileAtomically(null, "discarded"));
    EXPECT_FALSE(writeFileAtomically(scratch.path("image.png"), "discarded"));
    // The full device's write error comes back as the system's reason.
    EXPECT_EQ(writeFileAtomically(full, "nowhere to go"), "No space left on device");
    EXPECT_TRUE(isDevice(null));
    EXPECT_TRUE(isDevice(full));
    EXPECT_TRUE(fs::is_symlink(scratch.path("image.png")));
    EXPECT_EQ(filesInFolder(), (std::vector<std::string>{"full", "image.png", "null"}));
}

// sameFile sees through "./" and through links, and resolves ".." even for paths that do not
// exist; "-" is never the same as any path, not even another "-".
TEST_F(FileAccess, SameFileSeesThroughSpellingsAndLinks) {
    const std::string a = scratch.write("a.kesv", "x");
    fs::create_symlink(a, scratch.path("link.kesv"));
    EXPECT_TRUE(sameFile(a, scratch.path("./a.kesv")));
    EXPECT_TRUE(sameFile(a, scratch.path("link.kesv")));
    EXPECT_TRUE(sameFile(scratch.path("new.csv"), scratch.path("sub/../new.csv")));
    EXPECT_FALSE(sameFile(a, scratch.path("b.kesv")));
    EXPECT_FALSE(sameFile("-", "-"));
}

// The result is the caller's words, a separator (a space unless one is given), the path, a colon
// and the reason.
TEST(FileFailureMessage, OwnWordsFileAndReason) {
    EXPECT_EQ(fileFailureMessage("The file could not be saved.", "/x/c.kesv", "Permission denied"),
              "The file could not be saved. /x/c.kesv: Permission denied");
    EXPECT_EQ(fileFailureMessage("The file could not be opened:", "c.kesv", "Is a directory", "\n"),
              "The file could not be opened:\nc.kesv: Is a directory");
}

} // namespace
} // namespace kestrovale
