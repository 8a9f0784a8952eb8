#include "io/file_access.h"

#include "model/translation.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace kestrovale {

namespace fs = std::filesystem;

namespace {

std::string reasonOf(int error) {
    return std::generic_category().message(error);
}

std::string tooLarge() {
    return pick("larger than 64 MB", "väčší ako 64 MB");
}

std::string notARegularFile() {
    return pick("not a regular file", "nie je obyčajný súbor");
}

FileFailure writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t count = ::write(fd, bytes.data(), bytes.size());
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return reasonOf(errno);
        bytes.remove_prefix(std::size_t(count));
    }
    return std::nullopt;
}

// A device or a pipe takes the bytes as they come, as it would from any program: /dev/null
// discards them, a pipe's reader gets them. Opened without waiting, so that a pipe nobody reads
// is refused rather than waited for.
FileFailure writeInPlace(const std::string& path, bool pipe, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 && pipe && errno == ENXIO)
        return std::string(pick("nothing reads from the pipe", "z rúry nič nečíta"));
    if (fd < 0) return reasonOf(errno);
    // Once open, the bytes go at the pace of the reader.
    FileFailure failure;
    if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) failure = reasonOf(errno);
    if (!failure) failure = writeAll(fd, bytes);
    if (::close(fd) != 0 && !failure) failure = reasonOf(errno);
    return failure;
}

FileFailure readAll(int fd, std::string& out) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) return reasonOf(errno);
    if (S_ISDIR(info.st_mode)) return reasonOf(EISDIR);
    // A regular file says its size up front; a device or a pipe is read until it passes the limit.
    if (S_ISREG(info.st_mode) && std::uintmax_t(info.st_size) > largestReadableFile) return tooLarge();
    std::string content;
    if (S_ISREG(info.st_mode)) content.reserve(std::size_t(info.st_size));
    char buffer[1 << 16];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return reasonOf(errno);
        if (count == 0) break;
        if (content.size() + std::size_t(count) > largestReadableFile) return tooLarge();
        content.append(buffer, std::size_t(count));
    }
    out = std::move(content);
    return std::nullopt;
}

// The file a chain of symbolic links ends at, which need not exist yet.
FileFailure followLinks(std::string& path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return std::nullopt;
        std::error_code error;
        const fs::path target = fs::read_symlink(path, error);
        if (error) return error.message();
        path = target.is_absolute() ? target.string() : (fs::path(path).parent_path() / target).string();
    }
    return reasonOf(ELOOP);
}

// A hidden name beside the target that no other file has, e.g. ".c.kesv.3fa9c21b".
std::string freshNameBeside(const fs::path& target) {
    static std::mt19937_64 random{std::random_device{}()};
    const std::string base = target.filename().string().substr(0, 200);
    char suffix[17];
    std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(random()));
    return (target.parent_path() / ("." + base + "." + suffix)).string();
}

// The new content while it is written: unnamed where the system allows it, so that a process
// killed half-way leaves nothing behind; otherwise under a fresh name that is removed on failure.
class PendingFile {
public:
    explicit PendingFile(fs::path target) : target(std::move(target)) {}
    ~PendingFile() {
        if (fd >= 0) ::close(fd);
        if (!name.empty()) ::unlink(name.c_str());
    }
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    FileFailure create() {
        const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
#ifdef O_TMPFILE
        fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (fd >= 0) return std::nullopt;
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return reasonOf(errno);
#endif
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::string candidate = freshNameBeside(target);
            fd = ::open(candidate.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
            if (fd >= 0) {
                name = candidate;
                return std::nullopt;
            }
            if (errno != EEXIST) return reasonOf(errno);
        }
        return reasonOf(EEXIST);
    }

    FileFailure write(std::string_view bytes) {
        return writeAll(fd, bytes);
    }

    // The permissions (and, where allowed, the owner) of the file being replaced.
    FileFailure takeAttributesOf(const struct stat& existing) {
        [[maybe_unused]] const int ownerKept = ::fchown(fd, existing.st_uid, existing.st_gid);
        if (::fchmod(fd, existing.st_mode & 07777) != 0) return reasonOf(errno);
        return std::nullopt;
    }

    // On the disk, then in place of the target in one step.
    FileFailure replaceTarget() {
        if (::fsync(fd) != 0) return reasonOf(errno);
        if (name.empty())
            if (FileFailure failure = giveName()) return failure;
        const int closed = ::close(fd);
        fd = -1;
        if (closed != 0) return reasonOf(errno);
        if (::rename(name.c_str(), target.c_str()) != 0) return reasonOf(errno);
        name.clear();
        syncFolder();
        return std::nullopt;
    }

private:
    fs::path target;
    int fd = -1;
    std::string name; // empty while the file has none

    FileFailure giveName() {
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::string candidate = freshNameBeside(target);
            if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                name = candidate;
                return std::nullopt;
            }
            if (errno != EEXIST) return reasonOf(errno);
        }
        return reasonOf(EEXIST);
    }

    // The rename itself reaches the disk too; where it cannot be forced nothing is lost but time.
    void syncFolder() const {
        const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
        const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folderFd < 0) return;
        ::fsync(folderFd);
        ::close(folderFd);
    }
};

} // namespace

FileFailure readWholeFile(const std::string& path, std::string& bytes) {
    if (path == "-") return readAll(STDIN_FILENO, bytes);
    // Without waiting: opening a pipe would hold the program until something writes into it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return reasonOf(errno);
    struct stat info {};
    FileFailure failure;
    if (::fstat(fd, &info) != 0)
        failure = reasonOf(errno);
    else if (S_ISDIR(info.st_mode))
        failure = reasonOf(EISDIR);
    else if (!S_ISREG(info.st_mode))
        failure = notARegularFile();
    else
        failure = readAll(fd, bytes);
    ::close(fd);
    return failure;
}

FileFailure writeFileAtomically(const std::string& path, std::string_view bytes) {
    std::string target = path;
    if (FileFailure failure = followLinks(target)) return failure;
    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) return reasonOf(EISDIR);
    // Only a regular file is replaced; a device or a pipe keeps its place and takes the bytes.
    if (exists && (S_ISCHR(existing.st_mode) || S_ISFIFO(existing.st_mode)))
        return writeInPlace(target, S_ISFIFO(existing.st_mode), bytes);
    if (exists && !S_ISREG(existing.st_mode)) return notARegularFile();
    PendingFile pending{fs::path(target)};
    if (FileFailure failure = pending.create()) return failure;
    if (FileFailure failure = pending.write(bytes)) return failure;
    if (exists)
        if (FileFailure failure = pending.takeAttributesOf(existing)) return failure;
    return pending.replaceTarget();
}

std::string fileFailureMessage(std::string_view ownWords, std::string_view path, std::string_view reason,
                               std::string_view separator) {
    std::string message(ownWords);
    message.append(separator).append(path).append(": ").append(reason);
    return message;
}

bool sameFile(const std::string& a, const std::string& b) {
    if (a == "-" || b == "-") return false;
    std::error_code error;
    if (fs::equivalent(a, b, error)) return true;
    const fs::path first = fs::weakly_canonical(a, error);
    if (error) return false;
    const fs::path second = fs::weakly_canonical(b, error);
    return !error && first == second;
}

} // namespace kestrovale
