#include "platform/FileIO.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tralcon {

namespace {

void SetError(std::string* error, std::string text) {
    if (error)
        *error = std::move(text);
}

// Closes a descriptor on every way out.
struct TFd {
    int Fd = -1;
    ~TFd() {
        if (Fd >= 0)
            ::close(Fd);
    }
};

constexpr std::size_t kNameMax = NAME_MAX; // bytes of one path component

// A name shortened to at most max bytes without cutting a UTF-8 character.
std::string CutName(const std::string& name, std::size_t max) {
    if (name.size() <= max)
        return name;
    std::size_t n = max;
    while (n > 0 && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80)
        --n;
    return name.substr(0, n);
}

bool ProcessIsGone(long pid) {
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// Removes the temporary files that writes of path killed before their
// rename left behind: ".NAME.PID-XXXXXX" of a process that no longer runs.
// A live process's file may be a write under way and stays.
void RemoveStaleTemporaries(const std::string& path) {
    const std::string dir = DirName(path);
    const std::string probe = TemporaryNamePrefix(path, 0); // ".NAME.0-"
    const std::string stem = probe.substr(0, probe.size() - 2);
    DIR* d = ::opendir(dir.c_str());
    if (!d)
        return;
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name.size() < stem.size() + 6 || name.compare(0, stem.size(), stem) != 0)
            continue;
        const std::string rest = name.substr(stem.size()); // "PID-XXXXXX"
        const std::size_t dash = rest.find('-');
        if (dash == std::string::npos && rest.size() == 6) {
            // Earlier versions named them ".NAME.XXXXXX" without the process:
            // gone once no write could still be under way.
            struct stat st {};
            if (::fstatat(::dirfd(d), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISREG(st.st_mode) && st.st_mtime + 3600 < ::time(nullptr))
                ::unlinkat(::dirfd(d), name.c_str(), 0);
            continue;
        }
        if (dash == 0 || dash == std::string::npos || rest.size() - dash - 1 != 6 ||
            rest.find_first_not_of("0123456789") != dash)
            continue;
        const long pid = std::strtol(rest.substr(0, dash).c_str(), nullptr, 10);
        if (pid != static_cast<long>(::getpid()) && ProcessIsGone(pid))
            ::unlinkat(::dirfd(d), name.c_str(), 0);
    }
    ::closedir(d);
}

std::uint64_t Fnv1a(std::uint64_t h, const char* data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        h ^= static_cast<unsigned char>(data[i]);
        h *= 1099511628211ull;
    }
    return h;
}

} // namespace

bool FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool PathExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

std::string SystemErrorText(int err) {
    switch (err) {
    case ENOENT:
        return "файл или папка не найдены";
    case EACCES:
    case EPERM:
        return "нет прав доступа";
    case EROFS:
        return "файловая система доступна только для чтения";
    case ENOSPC:
        return "нет места на диске";
    case EDQUOT:
        return "превышена дисковая квота";
    case EISDIR:
        return "это папка, а не файл";
    case ENOTDIR:
        return "часть пути не является папкой";
    case ENAMETOOLONG:
        return "слишком длинное имя файла";
    case EFBIG:
        return "файл слишком велик";
    case ENOMEM:
        return "недостаточно памяти";
    case EIO:
        return "ошибка ввода-вывода";
    case EMFILE:
    case ENFILE:
        return "открыто слишком много файлов";
    case EBUSY:
    case ETXTBSY:
        return "файл занят";
    case EEXIST:
        return "файл уже существует";
    case ELOOP:
        return "слишком много символических ссылок";
    case EXDEV:
        return "файл на другом диске";
    default:
        return std::string("системная ошибка ") + std::to_string(err) + " (" + std::strerror(err) +
               ")";
    }
}

std::string TooLargeReason(std::size_t maxBytes) {
    return "файл больше " + std::to_string(maxBytes) + " байт";
}

std::string NotAFileMessage(const std::string& path) {
    return path + " " + kNotAFileReason;
}

bool ReadWholeFile(const std::string& path, std::string* bytes, std::string* error,
                   std::size_t maxBytes) {
    // Without blocking: opening a FIFO for reading would wait for a writer.
    TFd fd{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
    if (fd.Fd < 0) {
        SetError(error, SystemErrorText(errno));
        return false;
    }
    struct stat st {};
    if (::fstat(fd.Fd, &st) != 0) {
        SetError(error, SystemErrorText(errno));
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        SetError(error, S_ISDIR(st.st_mode) ? SystemErrorText(EISDIR) : kNotAFileReason);
        return false;
    }
    if (static_cast<std::uint64_t>(st.st_size) > maxBytes) {
        SetError(error, TooLargeReason(maxBytes));
        return false;
    }
    std::string out;
    try {
        out.reserve(static_cast<std::size_t>(st.st_size));
    } catch (const std::bad_alloc&) {
        SetError(error, SystemErrorText(ENOMEM));
        return false;
    }
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd.Fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            SetError(error, SystemErrorText(errno));
            return false;
        }
        if (n == 0)
            break;
        // The file may grow while it is read.
        if (out.size() + static_cast<std::size_t>(n) > maxBytes) {
            SetError(error, TooLargeReason(maxBytes));
            return false;
        }
        out.append(buf, static_cast<std::size_t>(n));
    }
    *bytes = std::move(out);
    return true;
}

std::string FollowLinks(const std::string& path) {
    std::string p = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return p;
        std::string target(PATH_MAX, '\0');
        const ssize_t n = ::readlink(p.c_str(), target.data(), target.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= target.size())
            return p;
        target.resize(static_cast<std::size_t>(n));
        p = target.front() == '/' ? target : JoinPath(DirName(p), target);
    }
    return p;
}

std::string TemporaryNamePrefix(const std::string& path, long pid) {
    // "." + NAME + "." + up to ten digits + "-XXXXXX" within one file name;
    // NAME is cut alike whatever the process number, so stale files of any
    // process are recognised.
    constexpr std::size_t room = kNameMax - 1 - 12 - 6;
    return "." + CutName(BaseName(path), room) + "." + std::to_string(pid) + "-";
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* error) {
    const std::string target = FollowLinks(path);
    struct stat st {};
    const bool exists = ::stat(target.c_str(), &st) == 0;
    if (exists) {
        if (!S_ISREG(st.st_mode)) {
            SetError(error, S_ISDIR(st.st_mode) ? SystemErrorText(EISDIR) : kNotAFileReason);
            return false;
        }
        // A file without any write permission was protected on purpose:
        // not replaced, whoever asks (root included, whom access() would
        // let through).
        if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
            SetError(error, kReadOnlyReason);
            return false;
        }
        if (::access(target.c_str(), W_OK) != 0 && errno != ENOENT) {
            SetError(error, SystemErrorText(errno));
            return false;
        }
    }
    std::string tmp = JoinPath(DirName(target), TemporaryNamePrefix(target, ::getpid()));
    tmp += "XXXXXX";
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0) {
        SetError(error, SystemErrorText(errno));
        return false;
    }
    auto fail = [&](int err) {
        ::close(fd);
        ::unlink(tmp.c_str());
        SetError(error, SystemErrorText(err));
        return false;
    };
    // Keep the permissions of the file being replaced; a new file gets the
    // usual ones rather than mkstemp's private 0600.
    const mode_t mode = exists ? (st.st_mode & 07777) : 0644;
    if (::fchmod(fd, mode) != 0)
        return fail(errno);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(errno);
        }
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0)
        return fail(errno);
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        SetError(error, SystemErrorText(err));
        return false;
    }
    if (::rename(tmp.c_str(), target.c_str()) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        SetError(error, SystemErrorText(err));
        return false;
    }
    RemoveStaleTemporaries(target);
    return true;
}

TFileStamp FileStampOf(const std::string& path) {
    TFileStamp stamp;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return stamp;
    stamp.Exists = true;
    stamp.Size = static_cast<std::uint64_t>(st.st_size);
    stamp.ModifiedNs = std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    if (!S_ISREG(st.st_mode))
        return stamp;
    TFd fd{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
    if (fd.Fd < 0)
        return stamp;
    std::uint64_t h = 14695981039346656037ull;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd.Fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        h = Fnv1a(h, buf, static_cast<std::size_t>(n));
    }
    stamp.Hash = h;
    return stamp;
}

bool TFileLock::Take(const std::string& path) {
    Release();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return true; // nothing there to share
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool heldElsewhere = errno == EWOULDBLOCK;
        ::close(fd);
        return !heldElsewhere;
    }
    FFd = fd;
    return true;
}

void TFileLock::Release() {
    if (FFd >= 0)
        ::close(FFd);
    FFd = -1;
}

std::string DirName(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string JoinPath(const std::string& dir, const std::string& name) {
    if (dir.empty())
        return name;
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}

} // namespace tralcon
