/*
 * Holds the Windows-style file calls, and the CFile classes over files, to the results and error
 * codes that Windows programs expect, on a POSIX file system. A test starts with an empty folder
 * of its own, prepares files with the standard library, acts through the calls under test, and
 * checks the outcome on disk with the standard library where it can. W builds the path for the
 * calls under test and L the path of the same file for the independent check. The last error is
 * read before another call can replace it. Failures of the CFile classes arrive as a FALSE result
 * or as a thrown pointer, which the catching code releases with Delete.
 */
#include "platform/base/File.h"
#include "platform/base/CFile.h"
#include "platform/base/FileFind.h"
#include "platform/base/Path.h"
#include "platform/base/WinError.h"
#include "testsupport/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

class FileTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    char templ[] = "/tmp/velmora-filetest-XXXXXX";
    ASSERT_NE(::mkdtemp(templ), nullptr);
    root_ = templ;
  }
  void TearDown() override
  {
    // Rights are given back from the top down: the root must be readable before it can be listed,
    // and a subfolder gets its rights before the iterator steps into it. Without them remove_all
    // could fail on what a test left behind.
    fs::permissions(root_, fs::perms::owner_all);
    for (const auto& e : fs::recursive_directory_iterator(root_))
      fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(root_);
  }
  // A wide path of a file in the scratch folder, written with backslashes.
  std::wstring W(const std::string& name) const
  {
    return platform::PathFromUtf8(root_) + L"\\" + platform::PathFromUtf8(name);
  }
  // Unlike a path given to the calls under test, this one must match the name on disk in case as
  // well.
  std::string L(const std::string& name) const { return root_ + "/" + name; }
  // Makes missing parent folders and replaces an existing file. The temporary stream is closed at
  // the end of its statement, so the bytes are in the file before the caller goes on.
  void Write(const std::string& name, const std::string& bytes) const
  {
    fs::create_directories(fs::path(L(name)).parent_path());
    std::ofstream(L(name), std::ios::binary) << bytes;
  }
  // A missing file gives an empty string, just as an empty file does; use fs::exists where the
  // difference matters.
  std::string Read(const std::string& name) const
  {
    std::ifstream in(L(name), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::string root_;
};

TEST_F(FileTest, CreationDispositionsGiveTheWindowsResults)
{
  // CREATE_ALWAYS and OPEN_ALWAYS succeed on an existing file and still report
  // ERROR_ALREADY_EXISTS, which is how a caller learns that the file was there. What sets the two
  // apart is the content: the first empties "old", the second keeps it.
  const struct {
    DWORD disposition;
    bool exists;
    bool opens;
    DWORD error;
    const char* contentAfter; // null: the file is missing afterwards
  } cases[] = {
      {CREATE_NEW, false, true, ERROR_SUCCESS, ""},
      {CREATE_NEW, true, false, ERROR_FILE_EXISTS, "old"},
      {CREATE_ALWAYS, false, true, ERROR_SUCCESS, ""},
      {CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, ""},
      {OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
      {OPEN_EXISTING, true, true, ERROR_SUCCESS, "old"},
      {OPEN_ALWAYS, false, true, ERROR_SUCCESS, ""},
      {OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "old"},
      {TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
      {TRUNCATE_EXISTING, true, true, ERROR_SUCCESS, ""},
  };
  int i = 0;
  for (const auto& c : cases) {
    // Each row has a file name of its own, so nothing carries over from the row before.
    const std::string name = std::to_string(i++) + ".bin";
    if (c.exists)
      Write(name, "old");
    // No row expects this value, so a successful open has to set the last error itself for
    // ERROR_SUCCESS to be seen.
    SetLastError(12345);
    HANDLE h = CreateFileW(W(name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, c.disposition,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens)
        << "disposition " << c.disposition << " exists " << c.exists;
    EXPECT_EQ(GetLastError(), c.error) << "disposition " << c.disposition << " exists " << c.exists;
    if (h != INVALID_HANDLE_VALUE)
      CloseHandle(h);
    if (c.contentAfter)
      EXPECT_EQ(Read(name), c.contentAfter) << "disposition " << c.disposition;
    else
      EXPECT_FALSE(fs::exists(L(name)));
  }
}

TEST_F(FileTest, MissingFolderIsAPathError)
{
  HANDLE h =
      CreateFileW(W("no\\such\\file.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_EQ(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  // CREATE_ALWAYS makes the file but not the folders above it, so the error is the same as for
  // opening.
  h = CreateFileW(W("no\\such\\file.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  EXPECT_EQ(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST_F(FileTest, NamesAreFoundWithoutRegardToCase)
{
  // The folder and the file both differ in case from the path asked for, so every part of the path
  // has to be matched without case, not only the last.
  Write("Folder/Data.TXT", "abc");
  HANDLE h = CreateFileW(W("FOLDER\\data.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  char buffer[8] = {};
  DWORD read = 0;
  // Asks for 8 bytes of a 3-byte file: a short read is a success, and only the count tells how
  // much of the buffer is valid.
  EXPECT_TRUE(ReadFile(h, buffer, sizeof buffer, &read, nullptr));
  EXPECT_EQ(std::string(buffer, read), "abc");
  CloseHandle(h);
}

// An open must pass in both directions: the access it wants has to be shared by the handles
// already open, and its own share mode has to allow the access they hold. The first reader holds
// read access and shares only reading, and each refusal below breaks one of these two conditions.
TEST_F(FileTest, ShareModesRefuseConflictingOpensWithoutTouchingTheFile)
{
  Write("s.bin", "keep");
  const std::wstring name = W("s.bin");
  HANDLE reader =
      CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  // Another reader that shares reading is fine.
  HANDLE second =
      CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(second, INVALID_HANDLE_VALUE);
  CloseHandle(second);
  // A writer is refused, and its CREATE_ALWAYS does not truncate.
  HANDLE writer =
      CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
  EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  EXPECT_EQ(Read("s.bin"), "keep");
  // A reader that does not let the first one read is refused too.
  HANDLE exclusive = CreateFileW(name.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_EQ(exclusive, INVALID_HANDLE_VALUE);
  // Deleting a file held open without FILE_SHARE_DELETE fails as on Windows.
  EXPECT_FALSE(DeleteFileW(name.c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  // This was the last open handle, so the same delete that was just refused now goes through.
  CloseHandle(reader);
  EXPECT_TRUE(DeleteFileW(name.c_str()));
}

TEST_F(FileTest, DeleteOnCloseRemovesTheFileWithTheLastHandle)
{
  const std::wstring name = W("scratch.mem");
  HANDLE h = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(fs::exists(L("scratch.mem"))); // hidden changes nothing about the name
  DWORD written = 0;
  EXPECT_TRUE(WriteFile(h, "data", 4, &written, nullptr));
  // Deletion waits for the close: the name was still visible above while the handle was open.
  EXPECT_TRUE(CloseHandle(h));
  EXPECT_FALSE(fs::exists(L("scratch.mem")));
}

TEST_F(FileTest, AnOwnerOnlyCreateGivesTheOwnerAloneAndLeavesAnExistingFileItsBits)
{
  struct Case {
    DWORD disposition;
    DWORD attributes;
    bool existsBefore;
    unsigned expected; // permission bits afterwards
    const char* what;
  };
  // The read-only row loses the write bit, 0600 becoming 0400, yet its open asks for GENERIC_WRITE
  // and must succeed because the file is only now being created. In the last row the flag has no
  // effect, since the file already exists.
  const Case cases[] = {
      {CREATE_NEW, FILE_FLAG_OWNER_ONLY, false, 0600, "a new file: owner read and write"},
      {CREATE_ALWAYS, FILE_FLAG_OWNER_ONLY, false, 0600, "created by CREATE_ALWAYS"},
      {CREATE_NEW, FILE_FLAG_OWNER_ONLY | FILE_ATTRIBUTE_READONLY, false, 0400, "read-only: owner read"},
      {CREATE_ALWAYS, FILE_FLAG_OWNER_ONLY, true, 0644, "an existing file keeps its bits"},
  };
  // The mask every case runs under, put back however the test ends.
  struct MaskGuard {
    // umask sets the new mask and returns the old one in a single call. The mask belongs to the
    // whole process, so without the destructor a failed ASSERT would leave 022 in force for the
    // tests that follow.
    mode_t old = ::umask(022);
    ~MaskGuard() { ::umask(old); }
  } mask;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = "owner.bin";
    // All rows share one name, and CREATE_NEW would fail on the file left by the row before. A
    // 0400 file can still be removed, because that takes rights on the folder and not on the file.
    fs::remove(L(name));
    if (c.existsBefore) {
      std::ofstream(L(name)) << "old";
      // Sets the starting bits outright, so they do not depend on the mask.
      fs::permissions(L(name), static_cast<fs::perms>(0644));
    }
    HANDLE h = CreateFileW(W(name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, c.disposition,
                           c.attributes, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(CloseHandle(h));
    struct stat st {};
    ASSERT_EQ(::stat(L(name).c_str(), &st), 0);
    // st_mode also holds the file type; the mask 0777 leaves just the permission bits.
    EXPECT_EQ(st.st_mode & 0777, c.expected);
  }
  // Without the flag the process's mask alone decides.
  HANDLE h = CreateFileW(W("plain.bin").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  // 0666 less the mask 022 is 0644, so group and others can read this file, unlike the 0600 ones
  // above.
  EXPECT_EQ(static_cast<unsigned>(fs::status(L("plain.bin")).permissions()), 0644u);
}

// Locks belong to the handle, not to the process: both handles here are in one process and still
// exclude each other. Classic POSIX record locks, owned by the process, would not do that.
TEST_F(FileTest, ARangeLockExcludesOtherHandlesUntilItIsUnlockedOrItsHandleCloses)
{
  const std::wstring name = W("lock.bin");
  // Both opens share reading and writing, so any refusal below comes from the range lock and not
  // from the share mode.
  const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
  HANDLE first =
      CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr, CREATE_ALWAYS, 0, nullptr);
  HANDLE second =
      CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(first, INVALID_HANDLE_VALUE);
  ASSERT_NE(second, INVALID_HANDLE_VALUE);
  // Holds bytes 100 to 149. A range of 11 bytes from 90 ends on byte 100 and collides, while 150
  // is the first byte free again. The arguments are the low and high halves of the offset, then
  // those of the length.
  ASSERT_TRUE(LockFile(first, 100, 0, 50, 0));
  struct Case {
    DWORD offset;
    DWORD bytes;
    bool granted;
    const char* what;
  };
  const Case cases[] = {
      {120, 10, false, "inside the held range"}, {149, 1, false, "its last byte"},
      {90, 11, false, "overlapping its start"},  {150, 10, true, "right after it"},
      {0, 100, true, "right before it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(LockFile(second, c.offset, 0, c.bytes, 0), c.granted ? TRUE : FALSE);
    // A granted lock is given back at once, so it cannot affect the next row or the later lock by
    // the first handle.
    if (c.granted)
      EXPECT_TRUE(UnlockFile(second, c.offset, 0, c.bytes, 0));
    else
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_LOCK_VIOLATION));
  }
  // An empty range overlaps nothing but is refused as a bad argument, not as a lock conflict.
  EXPECT_FALSE(LockFile(second, 0, 0, 0, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // Unlocked, the range is free; locked again and the handle closed, it is free too.
  EXPECT_TRUE(UnlockFile(first, 100, 0, 50, 0));
  EXPECT_TRUE(LockFile(second, 120, 0, 10, 0));
  EXPECT_TRUE(UnlockFile(second, 120, 0, 10, 0));
  ASSERT_TRUE(LockFile(first, 100, 0, 50, 0));
  // Closed with the range still locked; the lock must go with the handle, or the next LockFile
  // would be refused.
  EXPECT_TRUE(CloseHandle(first));
  EXPECT_TRUE(LockFile(second, 120, 0, 10, 0));
  EXPECT_TRUE(CloseHandle(second));
}

TEST_F(FileTest, FilePointerFollowsTheWindowsContract)
{
  HANDLE h =
      CreateFileW(W("p.bin").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(h, "0123456789", 10, &written, nullptr));
  EXPECT_EQ(written, 10u);

  // The file has 10 bytes, so three back from the end is position 7, which the call returns.
  EXPECT_EQ(SetFilePointer(h, -3, nullptr, FILE_END), 7u);
  char c[4] = {};
  DWORD read = 0;
  EXPECT_TRUE(ReadFile(h, c, 3, &read, nullptr));
  EXPECT_EQ(std::string(c, read), "789");
  // At the end: success with nothing read.
  EXPECT_TRUE(ReadFile(h, c, 3, &read, nullptr));
  EXPECT_EQ(read, 0u);
  // Before the start: INVALID_SET_FILE_POINTER, ERROR_NEGATIVE_SEEK, position unchanged.
  EXPECT_EQ(SetFilePointer(h, -11, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));
  EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), 10u);
  // The pointer and the end are both at 10, so -11 asks for -1 from either origin, and neither
  // attempt may move the pointer.
  EXPECT_EQ(SetFilePointer(h, -11, nullptr, FILE_END), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), 10u);
  // Without a high part a position beyond 32 bits is refused.
  EXPECT_EQ(SetFilePointer(h, 0x7FFFFFFF, nullptr, FILE_BEGIN), 0x7FFFFFFFu);
  // The distance is a signed 32-bit value, so it takes two steps to get this far: twice 0x7FFFFFFF
  // is 0xFFFFFFFE. Two more would be 0x100000000, which a 32-bit result cannot carry.
  EXPECT_EQ(SetFilePointer(h, 0x7FFFFFFF, nullptr, FILE_CURRENT), 0xFFFFFFFEu);
  EXPECT_EQ(SetFilePointer(h, 2, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // The high part takes the upper 32 bits both ways; success clears the last error so a
  // low part of 0xFFFFFFFF can be told from failure.
  LONG high = 1;
  SetLastError(99);
  // With a high part given, the low part counts as unsigned and not as -1: 1 * 2^32 + 0xFFFFFFFF
  // is 0x1FFFFFFFF, the position SetFilePointerEx confirms below.
  EXPECT_EQ(SetFilePointer(h, static_cast<LONG>(0xFFFFFFFFu), &high, FILE_BEGIN), 0xFFFFFFFFu);
  EXPECT_EQ(high, 1);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  LARGE_INTEGER where{};
  LARGE_INTEGER zero{};
  // Moving by zero from the current position changes nothing and is the way to ask where the
  // pointer is.
  EXPECT_TRUE(SetFilePointerEx(h, zero, &where, FILE_CURRENT));
  EXPECT_EQ(where.QuadPart, 0x1FFFFFFFFLL);

  // A positioned read works at its offset and leaves the pointer after the bytes read.
  OVERLAPPED at{};
  at.Offset = 2;
  // The pointer is far beyond the end at this point, so the read can succeed only by using the
  // offset 2. It then leaves the pointer at 2 + 3 = 5.
  EXPECT_TRUE(ReadFile(h, c, 3, &read, &at));
  EXPECT_EQ(std::string(c, read), "234");
  EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), 5u);

  EXPECT_EQ(SetFilePointer(h, 4, nullptr, FILE_BEGIN), 4u);
  // The file is cut at the pointer, so the move to 4 has to come first; it leaves "0123".
  EXPECT_TRUE(SetEndOfFile(h));
  // Starts above zero, so the 0 expected below must have been written by GetFileSize.
  DWORD sizeHigh = 7;
  EXPECT_EQ(GetFileSize(h, &sizeHigh), 4u);
  EXPECT_EQ(sizeHigh, 0u);
  CloseHandle(h);
  EXPECT_EQ(Read("p.bin"), "0123");
}

TEST_F(FileTest, AccessRightsAreChecked)
{
  Write("r.bin", "abc");
  HANDLE h =
      CreateFileW(W("r.bin").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // Starts above zero to show that a refused write still resets the count.
  DWORD written = 5;
  EXPECT_FALSE(WriteFile(h, "x", 1, &written, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(written, 0u);
  CloseHandle(h);
  EXPECT_FALSE(ReadFile(h, nullptr, 0, nullptr, nullptr)); // closed handle
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(FileTest, FileTimesKeepAccessAndWriteApart)
{
  Write("t.bin", "x");
  HANDLE h =
      CreateFileW(W("t.bin").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // 2020-01-02 03:04:05.5 UTC and 2021-06-07 08:09:10.25 UTC.
  const FILETIME access = platform::FileTimeFromUnix(1577934245, 500000000);
  const FILETIME write = platform::FileTimeFromUnix(1623053350, 250000000);
  ASSERT_TRUE(SetFileTime(h, nullptr, &access, &write));
  FILETIME c{}, a{}, w{};
  ASSERT_TRUE(GetFileTime(h, &c, &a, &w));
  EXPECT_EQ(platform::FileTimeToU64(a), platform::FileTimeToU64(access));
  EXPECT_EQ(platform::FileTimeToU64(w), platform::FileTimeToU64(write));
  // The creation time was not passed to SetFileTime, so the test asks only that some value is
  // reported.
  EXPECT_NE(platform::FileTimeToU64(c), 0u);
  // A null time leaves that time alone.
  const FILETIME later = platform::FileTimeFromUnix(1700000000, 0);
  ASSERT_TRUE(SetFileTime(h, nullptr, nullptr, &later));
  ASSERT_TRUE(GetFileTime(h, nullptr, &a, &w));
  EXPECT_EQ(platform::FileTimeToU64(a), platform::FileTimeToU64(access));
  EXPECT_EQ(platform::FileTimeToU64(w), platform::FileTimeToU64(later));
  CloseHandle(h);

  // The same times must come back by path and through a folder search as well, now that the handle
  // is closed.
  WIN32_FILE_ATTRIBUTE_DATA data{};
  ASSERT_TRUE(GetFileAttributesExW(W("t.bin").c_str(), GetFileExInfoStandard, &data));
  EXPECT_EQ(platform::FileTimeToU64(data.ftLastAccessTime), platform::FileTimeToU64(access));
  EXPECT_EQ(platform::FileTimeToU64(data.ftLastWriteTime), platform::FileTimeToU64(later));
  WIN32_FIND_DATAW found{};
  HANDLE f = FindFirstFileW(W("t.bin").c_str(), &found);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  EXPECT_EQ(platform::FileTimeToU64(found.ftLastAccessTime), platform::FileTimeToU64(access));
  EXPECT_EQ(platform::FileTimeToU64(found.ftLastWriteTime), platform::FileTimeToU64(later));
  FindClose(f);
  // The file-time value of the Unix epoch, as Windows counts it.
  EXPECT_EQ(platform::FileTimeToU64(platform::FileTimeFromUnix(0, 0)), 116444736000000000ULL);
}

TEST_F(FileTest, AttributesComeFromPermissionsKindAndName)
{
  Write("plain.txt", "x");
  Write(".hidden", "x");
  fs::create_directories(L("dir"));
  // FILE_ATTRIBUTE_NORMAL stands only where no other attribute applies; a leading dot gives
  // hidden, and a folder gives directory alone.
  EXPECT_EQ(GetFileAttributesW(W("plain.txt").c_str()), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(GetFileAttributesW(W(".hidden").c_str()), FILE_ATTRIBUTE_HIDDEN);
  EXPECT_EQ(GetFileAttributesW(W("dir").c_str()), FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(GetFileAttributesW(W("missing").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // Here a folder on the way is missing, not the last part of the path, so the error differs from
  // the one just above.
  EXPECT_EQ(GetFileAttributesW(W("missing\\x").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

  // POSIX removes a file whatever its own permission bits say, so the refusal below has to come
  // from a check made by DeleteFileW.
  ASSERT_TRUE(SetFileAttributesW(W("plain.txt").c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(GetFileAttributesW(W("plain.txt").c_str()), FILE_ATTRIBUTE_READONLY);
  // Windows does not delete a read-only file.
  EXPECT_FALSE(DeleteFileW(W("plain.txt").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  ASSERT_TRUE(SetFileAttributesW(W("plain.txt").c_str(), FILE_ATTRIBUTE_NORMAL));
  EXPECT_TRUE(DeleteFileW(W("plain.txt").c_str()));
  EXPECT_FALSE(DeleteFileW(W("plain.txt").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(DeleteFileW(W("dir").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST_F(FileTest, MoveCopyAndFoldersReportWindowsErrors)
{
  Write("a.txt", "A");
  Write("b.txt", "B");
  // A plain POSIX rename would silently replace b.txt; without MOVEFILE_REPLACE_EXISTING the move
  // has to refuse.
  EXPECT_FALSE(MoveFileW(W("a.txt").c_str(), W("b.txt").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_TRUE(MoveFileExW(W("a.txt").c_str(), W("b.txt").c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(Read("b.txt"), "A");
  EXPECT_FALSE(fs::exists(L("a.txt")));
  EXPECT_FALSE(MoveFileW(W("a.txt").c_str(), W("c.txt").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

  Write("c.txt", "C");
  // TRUE forbids replacing. The copy then reports ERROR_FILE_EXISTS, where the move above reported
  // ERROR_ALREADY_EXISTS for the same situation.
  EXPECT_FALSE(CopyFileW(W("b.txt").c_str(), W("c.txt").c_str(), TRUE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
  EXPECT_EQ(Read("c.txt"), "C");
  EXPECT_TRUE(CopyFileW(W("b.txt").c_str(), W("c.txt").c_str(), FALSE));
  EXPECT_EQ(Read("c.txt"), "A");
  // Copying a file onto itself must not empty it.
  EXPECT_FALSE(CopyFileW(W("c.txt").c_str(), W("C.TXT").c_str(), FALSE));
  EXPECT_EQ(Read("c.txt"), "A");
  // The last successful copy was from b.txt to c.txt, and a copy carries the write time along with
  // the bytes.
  EXPECT_EQ(fs::last_write_time(L("c.txt")), fs::last_write_time(L("b.txt")));

  EXPECT_TRUE(CreateDirectoryW(W("sub").c_str(), nullptr));
  EXPECT_FALSE(CreateDirectoryW(W("sub").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  // Only one level is created per call, so a missing parent is an error.
  EXPECT_FALSE(CreateDirectoryW(W("x\\y").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  // Even a file of zero bytes makes the folder count as not empty.
  Write("sub/f", "");
  EXPECT_FALSE(RemoveDirectoryW(W("sub").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIR_NOT_EMPTY));
  fs::remove(L("sub/f"));
  EXPECT_TRUE(RemoveDirectoryW(W("SUB").c_str()));
}

// A move that may replace its target still replaces no read-only file, as a copy does not: the
// file stays as it was and the file that would have replaced it stays where it was. A writable
// target is replaced, and a read-only file may itself be moved onto another.
TEST_F(FileTest, AMoveReplacesNoReadOnlyTarget)
{
  const struct {
    const char* what;
    bool targetReadOnly;
    bool sourceReadOnly;
    bool replaced;
  } cases[] = {
      {"read-only target", true, false, false},
      {"read-only target and source", true, true, false},
      {"writable target", false, false, true},
      {"read-only source", false, true, true},
  };
  for (const auto& c : cases) {
    Write("new.txt", "new");
    Write("old.txt", "old");
    ASSERT_TRUE(SetFileAttributesW(W("new.txt").c_str(),
                                   c.sourceReadOnly ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL));
    ASSERT_TRUE(SetFileAttributesW(W("old.txt").c_str(),
                                   c.targetReadOnly ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL));
    // A successful move is expected to leave 0, so an error from the calls before must not linger.
    SetLastError(0);
    EXPECT_EQ(MoveFileExW(W("new.txt").c_str(), W("old.txt").c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE,
              c.replaced)
        << c.what;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(c.replaced ? 0 : ERROR_ACCESS_DENIED)) << c.what;
    EXPECT_EQ(Read("old.txt"), c.replaced ? "new" : "old") << c.what;
    EXPECT_EQ(fs::exists(L("new.txt")), !c.replaced) << c.what;
    // The read-only attribute travels with the file. In the last row old.txt was writable but ends
    // read-only, since it is now the file that was new.txt.
    const bool readOnlyAfter = c.replaced ? c.sourceReadOnly : c.targetReadOnly;
    EXPECT_EQ(GetFileAttributesW(W("old.txt").c_str()),
              static_cast<DWORD>(readOnlyAfter ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL))
        << c.what;
    // The attribute is cleared first, because the next row's Write could not open a read-only file
    // to fill it again.
    for (const char* name : {"new.txt", "old.txt"}) {
      SetFileAttributesW(W(name).c_str(), FILE_ATTRIBUTE_NORMAL);
      fs::remove(L(name));
    }
  }
  // A read-only file moved onto itself under another case of its name replaces nothing.
  Write("self.txt", "self");
  ASSERT_TRUE(SetFileAttributesW(W("self.txt").c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_TRUE(MoveFileExW(W("self.txt").c_str(), W("SELF.TXT").c_str(), MOVEFILE_REPLACE_EXISTING));
  // Read needs the exact name, so this also shows that the file kept its old spelling after the
  // move to SELF.TXT.
  EXPECT_EQ(Read("self.txt"), "self");
  SetFileAttributesW(W("self.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
}

// A copy over an existing file that cannot be written whole (a full disk, a file size limit)
// fails and leaves the file that was there as it was, not cut short or removed.
TEST_F(FileTest, ACopyCutShortKeepsTheFileItWouldReplace)
{
  // The earlier content has 300 bytes, well under the limit of 4096, while the new one has 65536,
  // so the copy must fail after it has begun.
  const std::string earlier(300, 'e');
  Write("big.txt", std::string(64 * 1024, 'n'));
  Write("kept.txt", earlier);
  {
    // The limit's object lives only as long as the copy, so the checks after the block run outside
    // its scope.
    testsupport::FileSizeLimit limit(4096);
    EXPECT_FALSE(CopyFileW(W("big.txt").c_str(), W("kept.txt").c_str(), FALSE));
  }
  EXPECT_EQ(Read("kept.txt"), earlier);
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(root_))
    names.push_back(e.path().filename().string());
  EXPECT_EQ(names.size(), 2u) << "no temporary is left beside the file";
}

TEST_F(FileTest, MovesAcrossFileSystemsCopyOnlyWhenAllowed)
{
  struct stat tmp, shm;
  // On one and the same file system a plain rename would succeed and the case could not arise, so
  // the test is skipped.
  if (::stat(root_.c_str(), &tmp) != 0 || ::stat("/dev/shm", &shm) != 0 || tmp.st_dev == shm.st_dev)
    GTEST_SKIP() << "needs /dev/shm on another file system";
  // Lies outside the scratch folder, where TearDown does not reach: the process id keeps runs
  // apart, and the test removes the file itself at the end.
  const std::string target = "/dev/shm/velmora-filetest-" + std::to_string(::getpid());
  const std::wstring wideTarget = platform::PathFromUtf8(target);
  Write("x.txt", "across");
  EXPECT_FALSE(MoveFileExW(W("x.txt").c_str(), wideTarget.c_str(), 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SAME_DEVICE));
  EXPECT_TRUE(fs::exists(L("x.txt")));
  // The only difference from the refused call is that MoveFileW permits a copy. The source must be
  // gone afterwards, or it would be a copy and not a move.
  EXPECT_TRUE(MoveFileW(W("x.txt").c_str(), wideTarget.c_str()));
  EXPECT_FALSE(fs::exists(L("x.txt")));
  std::ifstream in(target);
  std::string got;
  in >> got;
  EXPECT_EQ(got, "across");
  fs::remove(target);
}

TEST_F(FileTest, DiskFreeSpaceIsConsistent)
{
  ULARGE_INTEGER caller{}, total{}, free{};
  ASSERT_TRUE(GetDiskFreeSpaceExW(platform::PathFromUtf8(root_).c_str(), &caller, &total, &free));
  EXPECT_GT(total.QuadPart, 0u);
  EXPECT_LE(free.QuadPart, total.QuadPart);
  // Free space may include blocks reserved for the superuser, so what the caller can use may be
  // less but not more.
  EXPECT_LE(caller.QuadPart, free.QuadPart);
  EXPECT_FALSE(GetDiskFreeSpaceExW(W("missing\\").c_str(), &caller, nullptr, nullptr));
}

TEST_F(FileTest, FindFirstFileMatchesWildcardsWithoutCase)
{
  // Every file gets 5 bytes, the size the loop below expects for anything that is not a folder.
  for (const char* n : {"Alpha.TXT", "beta.txt", "gamma.dat", "a1.txt", "noext"})
    Write(std::string("f/") + n, "12345");
  fs::create_directories(L("f/Sub"));
  // As on Windows, "*.*" also takes names without a dot, such as noext and Sub, and "noext.*"
  // finds noext itself. "?1.*" needs exactly one character before the 1, so of these names only
  // a1.txt fits.
  const struct {
    const char* pattern;
    std::set<std::wstring> names;
  } cases[] = {
      {"*.txt", {L"Alpha.TXT", L"beta.txt", L"a1.txt"}},
      {"?1.*", {L"a1.txt"}},
      {"A*", {L"Alpha.TXT", L"a1.txt"}},
      {"*.*", {L".", L"..", L"Alpha.TXT", L"beta.txt", L"gamma.dat", L"a1.txt", L"noext", L"Sub"}},
      {"noext.*", {L"noext"}},
      {"BETA.TXT", {L"beta.txt"}},
  };
  for (const auto& c : cases) {
    WIN32_FIND_DATAW data{};
    // The folder was made as "f" and is searched as "F", so the folder part of a pattern is
    // matched without case too.
    HANDLE h = FindFirstFileW(W(std::string("F\\") + c.pattern).c_str(), &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << c.pattern;
    std::set<std::wstring> got;
    // FindFirstFileW has already filled in the first match, so the body must run once before the
    // next one is asked for.
    do {
      got.insert(data.cFileName);
      const bool dir = data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
      EXPECT_EQ(data.nFileSizeLow, dir ? 0u : 5u) << platform::PathToUtf8(data.cFileName);
    } while (FindNextFileW(h, &data));
    // FindNextFileW returns FALSE both at the end and on failure; the last error tells which. It
    // is read before FindClose, which could change it.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    EXPECT_TRUE(FindClose(h));
    // A folder is listed in no fixed order, so the names are compared as sets.
    EXPECT_EQ(got, c.names) << c.pattern;
  }
  WIN32_FIND_DATAW data{};
  // A folder without a match reports a missing file, a missing folder reports a missing path.
  EXPECT_EQ(FindFirstFileW(W("f\\zzz*").c_str(), &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(FindFirstFileW(W("nofolder\\*.*").c_str(), &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST_F(FileTest, CFileReadsWritesAndSeeks)
{
  CFile file;
  CFileException error;
  ASSERT_TRUE(
      file.Open(W("c.bin").c_str(), CFile::modeCreate | CFile::modeReadWrite | CFile::typeBinary, &error));
  file.Write("hello world", 11);
  EXPECT_EQ(file.GetLength(), 11u);
  // Five back from the end of 11 bytes is position 6, the "w" of "world".
  EXPECT_EQ(file.Seek(-5, CFile::end), 6u);
  char buffer[16] = {};
  // Asking for 16 bytes with 5 left is no error: Read returns the number it got and does not
  // throw.
  EXPECT_EQ(file.Read(buffer, sizeof buffer), 5u);
  EXPECT_EQ(std::string(buffer, 5), "world");
  file.SeekToBegin();
  EXPECT_EQ(file.GetPosition(), 0u);
  // Cuts "hello world" to "hello", which is checked on disk once the file is closed.
  file.SetLength(5);
  EXPECT_EQ(file.GetLength(), 5u);
  EXPECT_EQ(file.GetFileName(), CString(L"c.bin"));
  EXPECT_EQ(file.GetFileTitle(), CString(L"c"));
  EXPECT_EQ(file.GetFilePath(), CString(platform::PathFromUtf8(L("c.bin")).c_str())); // full, normalised
  try {
    file.Seek(-100, CFile::begin);
    ADD_FAILURE() << "a seek before the start must throw";
  } catch (CFileException* e) {
    EXPECT_EQ(e->m_cause, CFileException::badSeek);
    // The exception was thrown as a pointer, so whoever catches it has to release it, with Delete
    // and not with the delete operator.
    e->Delete();
  }
  file.Close();
  // Close resets the handle, which lets the same object open other files below.
  EXPECT_EQ(file.m_hFile, CFile::hFileNull);
  EXPECT_EQ(Read("c.bin"), "hello");

  // modeCreate without write access still empties the file.
  Write("ro.bin", "data");
  ASSERT_TRUE(file.Open(W("ro.bin").c_str(), CFile::modeCreate | CFile::modeRead));
  EXPECT_EQ(file.GetLength(), 0u);
  file.Close();

  // modeNoTruncate keeps the contents.
  ASSERT_TRUE(file.Open(W("c.bin").c_str(), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite));
  EXPECT_EQ(file.GetLength(), 5u);
  file.Close();
}

TEST_F(FileTest, CFileReportsFailuresAsTheFrameworkDoes)
{
  CFile file;
  CFileException error;
  // Open returns FALSE and fills in the exception object it was given; it does not throw, unlike
  // the calls in the table below.
  EXPECT_FALSE(file.Open(W("missing.bin").c_str(), CFile::modeRead, &error));
  EXPECT_EQ(error.m_cause, CFileException::fileNotFound);
  EXPECT_EQ(error.m_lOsError, static_cast<LONG>(ERROR_FILE_NOT_FOUND));
  wchar_t message[256];
  EXPECT_TRUE(error.GetErrorMessage(message, 256));
  EXPECT_NE(std::wstring(message).find(L"missing.bin"), std::wstring::npos);
  // Room for five characters and the terminator: a message too long for the buffer is cut, not
  // written past its end.
  wchar_t tiny[6];
  error.GetErrorMessage(tiny, 6);
  EXPECT_EQ(std::wcslen(tiny), 5u);

  // The constructor and the static calls return no result that could show a failure, so they
  // throw. Only the folder case has badPath as its cause; a missing file in an existing folder
  // gives fileNotFound.
  const struct {
    const char* what;
    int cause;
  } throwing[] = {{"ctor", CFileException::fileNotFound},
                  {"remove", CFileException::fileNotFound},
                  {"rename", CFileException::fileNotFound},
                  {"ctor-folder", CFileException::badPath}};
  for (const auto& t : throwing) {
    const std::string what = t.what;
    try {
      if (what == "ctor")
        CFile f(W("missing.bin").c_str(), CFile::modeRead);
      else if (what == "ctor-folder")
        CFile f(W("nofolder\\x.bin").c_str(), CFile::modeRead);
      else if (what == "remove")
        CFile::Remove(W("missing.bin").c_str());
      else
        CFile::Rename(W("missing.bin").c_str(), W("other.bin").c_str());
      ADD_FAILURE() << what << " did not throw";
    } catch (CFileException* e) {
      EXPECT_EQ(e->m_cause, t.cause) << what;
      e->Delete();
    }
  }
}

TEST_F(FileTest, CFileStatusReadsAndSetsTimesAndAttributes)
{
  Write("st.txt", "12345");
  CFileStatus status;
  ASSERT_TRUE(CFile::GetStatus(W("st.txt").c_str(), status));
  EXPECT_EQ(status.m_size, 5u);
  // A plain file has no attribute bits here, although GetFileAttributesW reports
  // FILE_ATTRIBUTE_NORMAL for one.
  EXPECT_EQ(status.m_attribute, 0);
  EXPECT_STREQ(status.m_szFullName, platform::PathFromUtf8(L("st.txt")).c_str());
  // The status read above is changed and handed back whole, so the fields not touched here return
  // with the values they had.
  status.m_mtime = CTime(static_cast<std::int64_t>(1600000000));
  status.m_atime = CTime(static_cast<std::int64_t>(1500000000));
  status.m_attribute = CFile::readOnly;
  // Both times and the read-only attribute go in with one call, and all three must hold
  // afterwards: becoming read-only must not stop the times from being set.
  CFile::SetStatus(W("st.txt").c_str(), status);
  CFileStatus again;
  ASSERT_TRUE(CFile::GetStatus(W("st.txt").c_str(), again));
  EXPECT_EQ(again.m_mtime.GetTime(), 1600000000);
  EXPECT_EQ(again.m_atime.GetTime(), 1500000000);
  EXPECT_EQ(again.m_attribute, CFile::readOnly);
  // A missing file is reported by the return value, not by an exception.
  EXPECT_FALSE(CFile::GetStatus(W("none.txt").c_str(), again));
}

TEST_F(FileTest, StdioTextModeStoresCarriageReturnLineFeed)
{
  {
    // The block closes the file through the destructor, so all buffered text is on disk before it
    // is read back.
    CStdioFile out(W("t.txt").c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeText);
    out.WriteString(L"first\nsecond line\n\u00E9\u20AC\n");
    out.WriteString(L"last");
  }
  // Each line feed gained a carriage return, and the two accented or special characters became one
  // byte each, as in Windows code page 1252: U+00E9 is E9 and U+20AC is 80.
  EXPECT_EQ(Read("t.txt"), "first\r\nsecond line\r\n\xE9\x80\r\nlast");

  CStdioFile in;
  ASSERT_TRUE(in.Open(W("t.txt").c_str(), CFile::modeRead | CFile::typeText));
  CString line;
  std::vector<std::wstring> lines;
  // Lines come back without their ends. The last one has no line feed and still counts as a line;
  // FALSE comes only when nothing is left to read.
  while (in.ReadString(line))
    lines.emplace_back(line.GetString());
  EXPECT_EQ(lines, (std::vector<std::wstring>{L"first", L"second line", L"\u00E9\u20AC", L"last"}));
  EXPECT_FALSE(in.ReadString(line));
  in.Close();

  // Binary mode writes line feeds as they are.
  CStdioFile bin(W("b.txt").c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary);
  bin.WriteString(L"a\nb\n");
  bin.Close();
  EXPECT_EQ(Read("b.txt"), "a\nb\n");
}

TEST_F(FileTest, StdioReadsWindowsAndUnixLineEndsAndKeepsPositions)
{
  Write("m.txt", "one\r\ntwo\nthree\r\n\r\nfour");
  CStdioFile in(W("m.txt").c_str(), CFile::modeRead);
  CString line;
  ASSERT_TRUE(in.ReadString(line));
  EXPECT_EQ(line, CString(L"one"));
  // "one" and its two line-end bytes make 5.
  EXPECT_EQ(in.GetPosition(), 5u); // the logical position, not the read-ahead
  wchar_t buffer[16];
  ASSERT_NE(in.ReadString(buffer, 16), nullptr);
  EXPECT_STREQ(buffer, L"two\n");
  // A buffer of 4 holds three characters and the terminator. The rest of the line, "ee", stays for
  // the next call.
  ASSERT_NE(in.ReadString(buffer, 4), nullptr); // at most 3 characters
  EXPECT_STREQ(buffer, L"thr");
  ASSERT_TRUE(in.ReadString(line));
  EXPECT_EQ(line, CString(L"ee"));
  // An empty line is a success with empty text, so the end of the file must be judged by the
  // result and not by the string.
  ASSERT_TRUE(in.ReadString(line));
  EXPECT_EQ(line, CString(L""));
  ASSERT_TRUE(in.ReadString(line));
  EXPECT_EQ(line, CString(L"four"));
  EXPECT_FALSE(in.ReadString(line));
  // Reading has already hit the end, so the seek has to drop both that state and any text read
  // ahead.
  in.SeekToBegin();
  ASSERT_TRUE(in.ReadString(line));
  EXPECT_EQ(line, CString(L"one"));
}

TEST_F(FileTest, CFileFindWalksAFolder)
{
  Write("w/a.txt", "123");
  Write("w/b.dat", "");
  fs::create_directories(L("w/sub"));
  CFileFind finder;
  BOOL more = finder.FindFile(W("w\\*.*").c_str());
  ASSERT_TRUE(more);
  std::set<std::wstring> files, dirs;
  while (more) {
    // FindFile only starts the search; the accessors describe an entry once FindNextFile has moved
    // to it. Its result says whether another entry follows, so the current one must be handled
    // even when more has become FALSE.
    more = finder.FindNextFile();
    // The pattern also matches "." and "..", which would otherwise end up among the folders.
    // Skipping is fine here because more is already updated.
    if (finder.IsDots())
      continue;
    (finder.IsDirectory() ? dirs : files).insert(finder.GetFileName().GetString());
    // The two parts join without anything between them, so the root has to end with its separator.
    EXPECT_EQ(finder.GetFilePath(), finder.GetRoot() + finder.GetFileName());
    if (finder.GetFileName() == CString(L"a.txt")) {
      EXPECT_EQ(finder.GetLength(), 3u);
      EXPECT_EQ(finder.GetFileTitle(), CString(L"a"));
      CTime written;
      EXPECT_TRUE(finder.GetLastWriteTime(written));
      EXPECT_GT(written.GetTime(), 0);
    }
  }
  EXPECT_EQ(files, (std::set<std::wstring>{L"a.txt", L"b.dat"}));
  EXPECT_EQ(dirs, (std::set<std::wstring>{L"sub"}));
  // The root comes back in the spelling of the search, so it is mapped to a host path and compared
  // as a folder, not as text.
  EXPECT_TRUE(fs::equivalent(platform::MapPath(finder.GetRoot().GetString()), L("w")));
  // The same object can start a new search after a finished one, and a pattern without a match
  // gives FALSE.
  EXPECT_FALSE(finder.FindFile(W("w\\*.none").c_str()));
}

} // namespace
