#include "TestUtil.h"
#include "platform/AppPaths.h"
#include "platform/FileAssoc.h"
#include "platform/FileIO.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tralcon {
namespace {

TEST(FileIO, AtomicWriteReplacesWholeAndLeavesNoTemporaryFiles) {
    test::TempDir dir;
    const std::string path = dir.File("a.bin");
    test::WriteBytes(path, "old");
    ::chmod(path.c_str(), 0640);
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(path, std::string("new\0data", 8), &error)) << error;
    EXPECT_EQ(test::ReadBytes(path), std::string("new\0data", 8));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

TEST(FileIO, FailedWriteKeepsTheOldFileAndSaysWhy) {
    test::TempDir dir;
    std::string error;
    EXPECT_FALSE(WriteFileAtomically(dir.File("missing/a.bin"), "x", &error));
    EXPECT_FALSE(error.empty());
    // Renaming over a folder fails after the data was written.
    std::filesystem::create_directory(dir.File("d"));
    test::WriteBytes(dir.File("d/keep"), "k");
    EXPECT_FALSE(WriteFileAtomically(dir.File("d"), "x", &error));
    EXPECT_EQ(test::ReadBytes(dir.File("d/keep")), "k");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

TEST(FileIO, ReadRefusesFoldersAndOversizedFiles) {
    test::TempDir dir;
    std::string bytes, error;
    EXPECT_FALSE(ReadWholeFile(dir.Path(), &bytes, &error));
    test::WriteBytes(dir.File("big"), std::string(100, 'x'));
    EXPECT_FALSE(ReadWholeFile(dir.File("big"), &bytes, &error, 99));
    EXPECT_TRUE(ReadWholeFile(dir.File("big"), &bytes, &error, 100));
    EXPECT_EQ(bytes.size(), 100u);
}

// Anything but a regular file is refused at once: a FIFO would block the
// open and a device like /dev/zero would be read without end.
TEST(FileIO, ReadRefusesFifosAndDevicesWithoutBlocking) {
    test::TempDir dir;
    const std::string fifo = dir.File("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {fifo, std::string("/dev/zero"), std::string("/dev/null")}) {
        SCOPED_TRACE(path);
        std::string bytes = "kept", error;
        EXPECT_FALSE(ReadWholeFile(path, &bytes, &error));
        EXPECT_EQ(error, "не является файлом");
        EXPECT_EQ(bytes, "kept");
    }
    std::string bytes, error;
    EXPECT_FALSE(ReadWholeFile(dir.Path(), &bytes, &error));
    EXPECT_EQ(error, "это папка, а не файл");
    EXPECT_FALSE(ReadWholeFile(dir.File("none"), &bytes, &error));
    EXPECT_EQ(error, "файл или папка не найдены");
    test::WriteBytes(dir.File("big"), std::string(100, 'x'));
    EXPECT_FALSE(ReadWholeFile(dir.File("big"), &bytes, &error, 99));
    EXPECT_EQ(error, "файл больше 99 байт");
}

// The reasons the user reads are Russian, whatever the system's language.
TEST(FileIO, SystemErrorsReadInRussian) {
    struct Case {
        int Err;
        const char* Text;
    };
    for (const Case& c :
         {Case{ENOSPC, "нет места на диске"},
          Case{EROFS, "файловая система доступна только для чтения"},
          Case{EACCES, "нет прав доступа"}, Case{EPERM, "нет прав доступа"},
          Case{ENOENT, "файл или папка не найдены"}, Case{EFBIG, "файл слишком велик"},
          Case{ENOMEM, "недостаточно памяти"}, Case{EDQUOT, "превышена дисковая квота"}})
        EXPECT_EQ(SystemErrorText(c.Err), c.Text) << c.Err;
    // An unusual one still says something, with its number.
    EXPECT_NE(SystemErrorText(EPROTO).find(std::to_string(EPROTO)), std::string::npos);
}

// A file without any write permission was protected on purpose: it is not
// replaced, not even by root, and stays as it was.
TEST(FileIO, WriteRefusesAProtectedFile) {
    test::TempDir dir;
    const std::string path = dir.File("a.NVT");
    test::WriteBytes(path, "old");
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    std::string error;
    EXPECT_FALSE(WriteFileAtomically(path, "new", &error));
    EXPECT_EQ(error, "файл защищен от записи");
    EXPECT_EQ(test::ReadBytes(path), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
    // A FIFO or a folder in the target's place is not replaced either.
    ASSERT_EQ(::mkfifo(dir.File("p").c_str(), 0600), 0);
    EXPECT_FALSE(WriteFileAtomically(dir.File("p"), "new", &error));
    EXPECT_EQ(error, "не является файлом");
}

// Saving through a symbolic link replaces the file it names; the link
// stays a link (a project kept in a shared folder and linked from home).
TEST(FileIO, WriteGoesThroughSymbolicLinks) {
    test::TempDir dir;
    std::filesystem::create_directory(dir.File("real"));
    test::WriteBytes(dir.File("real/a.NVT"), "old");
    std::filesystem::create_symlink("real/a.NVT", dir.File("link1.NVT"));
    std::filesystem::create_symlink(dir.File("link1.NVT"), dir.File("link2.NVT"));
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(dir.File("link2.NVT"), "new", &error)) << error;
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("link1.NVT")));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("link2.NVT")));
    EXPECT_EQ(test::ReadBytes(dir.File("real/a.NVT")), "new");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.File("real")), {}), 1);
    // A dangling link gets its file made where it points.
    std::filesystem::create_symlink("real/b.NVT", dir.File("dangling.NVT"));
    ASSERT_TRUE(WriteFileAtomically(dir.File("dangling.NVT"), "b", &error)) << error;
    EXPECT_EQ(test::ReadBytes(dir.File("real/b.NVT")), "b");
}

// A name as long as a file name may be (255 bytes) is saved; the temporary
// name is cut to fit, on a character boundary.
TEST(FileIO, LongestFileNamesCanBeWritten) {
    test::TempDir dir;
    for (const std::string& name :
         {std::string(251, 'x') + ".NVT", std::string(250, 'y') + ".NVT", [] {
              std::string cyrillic;
              while (cyrillic.size() < 250)
                  cyrillic += "ж"; // two bytes a letter
              return cyrillic + ".NVT";
          }()}) {
        SCOPED_TRACE(name.size());
        ASSERT_LE(name.size(), 255u);
        std::string error;
        ASSERT_TRUE(WriteFileAtomically(dir.File(name), "data", &error)) << error;
        EXPECT_EQ(test::ReadBytes(dir.File(name)), "data");
        const std::string prefix = TemporaryNamePrefix(dir.File(name), 4194304);
        EXPECT_LE(prefix.size() + 6, 255u);
        // Valid UTF-8 still: no letter cut in half.
        for (std::size_t i = 0; i < prefix.size(); ++i) {
            if ((static_cast<unsigned char>(prefix[i]) & 0xC0) == 0xC0) {
                EXPECT_LT(i + 1, prefix.size() - 1) << "a letter cut at the end";
            }
        }
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
        std::filesystem::remove(dir.File(name));
    }
}

// Temporary files that killed saves left behind are removed by the next
// save of the same file; one of a process still running (a save under way
// elsewhere) and other files stay.
TEST(FileIO, StaleTemporaryFilesGoWithTheNextSave) {
    test::TempDir dir;
    const std::string path = dir.File("Cross.NVT");
    // A process that has ended: a child reaped at once.
    const pid_t gone = fork();
    if (gone == 0)
        _exit(0);
    ASSERT_GT(gone, 0);
    ::waitpid(gone, nullptr, 0);
    const std::string staleName = TemporaryNamePrefix(path, gone) + "Ab12Cd";
    const std::string liveName = TemporaryNamePrefix(path, ::getppid()) + "Zz99Yy";
    const std::string otherName = TemporaryNamePrefix(dir.File("Other.NVT"), gone) + "Ab12Cd";
    for (const std::string& n : {staleName, liveName, otherName, std::string(".Cross.NVT.keep")})
        test::WriteBytes(dir.File(n), "half");
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(path, "whole", &error)) << error;
    EXPECT_FALSE(std::filesystem::exists(dir.File(staleName)));
    EXPECT_TRUE(std::filesystem::exists(dir.File(liveName)));
    EXPECT_TRUE(std::filesystem::exists(dir.File(otherName)));
    EXPECT_TRUE(std::filesystem::exists(dir.File(".Cross.NVT.keep")));
    EXPECT_EQ(test::ReadBytes(path), "whole");
}

// What a file was, to tell whether another program changed it since.
TEST(FileIO, StampsTellAChangedFile) {
    test::TempDir dir;
    const std::string path = dir.File("a.NVT");
    EXPECT_FALSE(FileStampOf(path).Exists);
    test::WriteBytes(path, "one");
    const TFileStamp first = FileStampOf(path);
    EXPECT_TRUE(first.Exists);
    EXPECT_EQ(FileStampOf(path), first);
    // The same size and, on a coarse clock, the same time: the content
    // tells.
    test::WriteBytes(path, "two");
    struct stat st {};
    ::stat(path.c_str(), &st);
    timespec times[2] = {st.st_atim,
                         {first.ModifiedNs / 1000000000, first.ModifiedNs % 1000000000}};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
    EXPECT_NE(FileStampOf(path), first);
}

// A second holder of a project file's lock is told; the lock goes with its
// holder.
TEST(FileIO, LockTellsASecondHolder) {
    test::TempDir dir;
    const std::string path = dir.File("a.NVT");
    test::WriteBytes(path, "x");
    TFileLock first, second;
    EXPECT_TRUE(first.Take(path));
    EXPECT_FALSE(second.Take(path));
    first.Release();
    EXPECT_TRUE(second.Take(path));
    EXPECT_TRUE(first.Take(dir.File("missing.NVT"))); // nothing there to hold
}

TEST(FileIO, PathPieces) {
    EXPECT_EQ(DirName("/a/b/c.NVT"), "/a/b");
    EXPECT_EQ(DirName("c.NVT"), ".");
    EXPECT_EQ(DirName("/c"), "/");
    EXPECT_EQ(BaseName("/a/b/c.NVT"), "c.NVT");
    EXPECT_EQ(JoinPath("/a/", "b"), "/a/b");
    EXPECT_EQ(JoinPath("/a", "b"), "/a/b");
}

TEST(AppPaths, ProgramDirIsTheTestBinaryFolder) {
    EXPECT_EQ(std::filesystem::canonical(ProgramDir()),
              std::filesystem::canonical(TRALCON_BIN_DIR));
    EXPECT_FALSE(IsOnReadOnlyFileSystem(ProgramDir()));
    EXPECT_TRUE(IsOnReadOnlyFileSystem("/proc/self") || !IsOnReadOnlyFileSystem("/tmp"));
}

TEST(AppPaths, SettingsLiveBesideAWritableProgramElseInTheUserFolder) {
    test::TempDir dir;
    EXPECT_EQ(SettingsFilePath(dir.Path()), dir.File("NVT-3.ini"));
    ::setenv("XDG_CONFIG_HOME", dir.File("cfg").c_str(), 1);
    EXPECT_EQ(SettingsFilePath("/nonexistent-folder"), dir.File("cfg/tralcon/NVT-3.ini"));
    ::unsetenv("XDG_CONFIG_HOME");
}

// A program in <prefix>/bin with <prefix>/share/tralcon is an installed one:
// it reads its files from there and never writes beside itself, even where
// it could (run as root from /usr/bin).
TEST(AppPaths, InstalledProgramReadsItsDataFolderAndKeepsSettingsInTheUserFolder) {
    test::TempDir dir;
    const std::string bin = dir.File("usr/bin");
    const std::string share = dir.File("usr/share/tralcon");
    std::filesystem::create_directories(bin);
    EXPECT_FALSE(IsInstalledProgram(bin));
    EXPECT_EQ(FindProgramData(bin, "NVT-3.chm"), bin + "/NVT-3.chm"); // named in messages
    EXPECT_EQ(SettingsFilePath(bin), bin + "/NVT-3.ini");

    std::filesystem::create_directories(share + "/HtmlHelp.template");
    test::WriteBytes(share + "/NVT-3.chm", "");
    EXPECT_TRUE(IsInstalledProgram(bin));
    EXPECT_EQ(InstalledDataDir(bin), share);
    EXPECT_EQ(FindProgramData(bin, "NVT-3.chm"), share + "/NVT-3.chm");
    EXPECT_EQ(FindProgramData(bin, "HtmlHelp.template"), share + "/HtmlHelp.template");
    EXPECT_EQ(FindProgramData(bin, "NVT-3.cfg"), share + "/NVT-3.cfg"); // where it belongs
    ::setenv("XDG_CONFIG_HOME", dir.File("cfg").c_str(), 1);
    EXPECT_EQ(SettingsFilePath(bin), dir.File("cfg/tralcon/NVT-3.ini"));
    ::unsetenv("XDG_CONFIG_HOME");
    // A file beside the program wins over the installed one.
    test::WriteBytes(bin + "/NVT-3.chm", "");
    EXPECT_EQ(FindProgramData(bin, "NVT-3.chm"), bin + "/NVT-3.chm");
}

TEST(FileAssoc, WritesMimePackageAndDesktopEntry) {
    test::TempDir dir;
    ASSERT_TRUE(RegisterFileType("/opt/my \"apps\"/tralcon", dir.Path()));
    std::string mime = test::ReadBytes(dir.File("mime/packages/tralcon-nvt.xml"));
    EXPECT_NE(mime.find("*.NVT"), std::string::npos);
    EXPECT_NE(mime.find("*.nvt"), std::string::npos);
    std::string desktop = test::ReadBytes(dir.File("applications/tralcon.desktop"));
    EXPECT_NE(desktop.find("Exec=\"/opt/my \\\"apps\\\"/tralcon\" %f"), std::string::npos);
    EXPECT_NE(desktop.find("MimeType=application/x-tralcon-nvt;"), std::string::npos);
    // A second start changes nothing and still succeeds.
    EXPECT_TRUE(RegisterFileType("/opt/my \"apps\"/tralcon", dir.Path()));
}

// The package installs the same file type the program registers for a user,
// so a project opens alike from either.
TEST(FileAssoc, MimePackageIsTheInstalledOne) {
    test::TempDir dir;
    ASSERT_TRUE(RegisterFileType("/usr/bin/tralcon", dir.Path()));
    EXPECT_EQ(test::ReadBytes(dir.File("mime/packages/tralcon-nvt.xml")),
              test::ReadBytes(TRALCON_SOURCE_DIR "/data/desktop/tralcon-nvt.xml"));
    const std::string installed =
        test::ReadBytes(TRALCON_SOURCE_DIR "/data/desktop/tralcon.desktop");
    EXPECT_NE(installed.find("MimeType=application/x-tralcon-nvt;"), std::string::npos);
}

TEST(FileAssoc, UnwritableDataFolderIsIgnored) {
    EXPECT_FALSE(RegisterFileType("/usr/bin/tralcon", "/proc/no-such-folder"));
}

} // namespace
} // namespace tralcon
