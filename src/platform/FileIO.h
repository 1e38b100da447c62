#pragma once
// Whole-file reads and atomic whole-file writes. Errors come back as Russian
// text (the reason, without the file's name) for the caller to put into its
// own message.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tralcon {

// A regular file (not a folder, FIFO or device) is at path.
bool FileExists(const std::string& path);

// Something of any kind is at path (a dangling link counts as nothing).
bool PathExists(const std::string& path);

// The reason a file operation failed, as the user reads it, for an errno
// value ("нет места на диске", "нет прав доступа", ...); unknown numbers
// fall back to the system's text with the number.
std::string SystemErrorText(int err);

// The reasons the readers and writers give beyond the system's errors.
inline constexpr const char* kNotAFileReason = "не является файлом";
inline constexpr const char* kReadOnlyReason = "файл защищен от записи";
std::string TooLargeReason(std::size_t maxBytes);

// "ПУТЬ не является файлом": a folder, a FIFO or a device where a file was
// expected.
std::string NotAFileMessage(const std::string& path);

// Reads at most maxBytes of a regular file; a larger file is refused rather
// than half read. The file is opened without blocking and refused unless it
// is a regular file, so a FIFO or a device never stalls or floods the
// caller.
bool ReadWholeFile(const std::string& path, std::string* bytes, std::string* error,
                   std::size_t maxBytes = 64u << 20);

// Writes a temporary file in the target's folder, flushes it and renames it
// over the target: either the new content is there whole or the old file
// stays as it was. A symbolic link is written through to the file it names
// (the link stays a link); a target that is no regular file, or that carries
// no write permission at all, is refused. Temporary files that killed
// earlier writes left beside the target are removed once this one succeeds.
bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* error);

// The path with every symbolic link of its last part followed, so a write
// replaces the file a link names rather than the link.
std::string FollowLinks(const std::string& path);

// The name of the temporary file a write of path goes through, before its
// six unique characters: ".NAME.PID-"; NAME is shortened (on a character
// boundary) so that the whole name fits the file-name limit.
std::string TemporaryNamePrefix(const std::string& path, long pid);

// What a file was when it was read or written, to tell whether something
// else has changed it since.
struct TFileStamp {
    bool Exists = false;
    std::uint64_t Size = 0;
    std::int64_t ModifiedNs = 0;
    std::uint64_t Hash = 0; // of the content
    bool operator==(const TFileStamp&) const = default;
};
TFileStamp FileStampOf(const std::string& path);

// An advisory lock on a project file while a window of the program has it
// open, so that a second window opening the same file can be warned. The
// lock holds on the file as it is now: a save replaces the file, so the
// holder takes it again afterwards.
class TFileLock {
  public:
    TFileLock() = default;
    ~TFileLock() { Release(); }
    TFileLock(const TFileLock&) = delete;
    TFileLock& operator=(const TFileLock&) = delete;
    // Takes the lock of path (releasing any other); false when another
    // holder has it (the file is then not held by this one).
    bool Take(const std::string& path);
    void Release();

  private:
    int FFd = -1;
};

// The folder part of a path ("." for a bare name) and the bare name.
std::string DirName(const std::string& path);
std::string BaseName(const std::string& path);
std::string JoinPath(const std::string& dir, const std::string& name);

} // namespace tralcon
