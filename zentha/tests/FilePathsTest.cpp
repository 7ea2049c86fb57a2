/*
 * Checks how CFilePath and Path split, rebuild and query Windows paths. The fixture creates a
 * folder under the temp directory and points VELMORA_DRIVE_C at it, so a file written through the
 * standard library at data/site is then looked up as C:\data\site. Each fixture test starts with
 * that folder tree and loses it in teardown, while the Path test works on text alone.
 */
#include "zentha/FilePaths.h"

#include "platform/base/File.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

using qelv_util::CFilePath;
using qelv_util::Path;

namespace {

// Points drive C: at a fresh folder for the test's lifetime.
class DriveC : public ::testing::Test {
protected:
  void SetUp() override
  {
    // The process id keeps test processes that run at the same time out of each other's folder.
    root_ = std::filesystem::temp_directory_path() / ("zentha-drive-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root_ / "data" / "site");
    // The old value is copied into old_ before setenv runs, because setenv may invalidate the
    // pointer getenv returned.
    const char* old = std::getenv("VELMORA_DRIVE_C");
    hadOld_ = old != nullptr;
    if (old)
      old_ = old;
    ::setenv("VELMORA_DRIVE_C", root_.c_str(), 1);
  }
  void TearDown() override
  {
    if (hadOld_)
      ::setenv("VELMORA_DRIVE_C", old_.c_str(), 1);
    else
      ::unsetenv("VELMORA_DRIVE_C");
    std::filesystem::remove_all(root_);
  }
  // The temporary stream is closed at the end of the statement, so the one-byte file is written
  // when the call returns. The parent folder must already exist.
  void Touch(const std::filesystem::path& relative) { std::ofstream(root_ / relative) << "x"; }
  std::filesystem::path root_;
  std::string old_;
  bool hadOld_ = false;
};

} // namespace

TEST_F(DriveC, SplitsAFullPath)
{
  struct Case {
    const wchar_t *path, *drive, *dir, *name, *ext, *fileName, *directory;
  };
  // The split depends on the disk: SetUp created C:\data\site, so it counts as a folder with no
  // file name, while C:\a\noext does not exist and its last part becomes the name. Directory()
  // joins drive and folder with a backslash even for C:/fwd, and gives a lone backslash for a bare
  // name.
  const Case cases[] = {
      {L"C:\\data\\site\\file.site.xml", L"C:", L"data\\site", L"file.site", L"xml", L"file.site.xml",
       L"C:\\data\\site"},
      {L"C:\\a\\noext", L"C:", L"a", L"noext", L"", L"", L"C:\\a"},
      {L"\\rel\\x.txt", L"", L"rel", L"x", L"txt", L"x.txt", L"\\rel"},
      {L"name.txt", L"", L"", L"name", L"txt", L"name.txt", L"\\"},
      {L"C:/fwd/slash.bin", L"C:", L"fwd", L"slash", L"bin", L"slash.bin", L"C:\\fwd"},
      {L"C:\\data\\site", L"C:", L"data\\site", L"", L"", L"", L"C:\\data\\site"}, // existing folder
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << CStringA(c.path).GetString());
    CFilePath p{CString(c.path)};
    EXPECT_EQ(p.Drive(), CString(c.drive));
    EXPECT_EQ(p.DirectoryOnly(), CString(c.dir));
    EXPECT_EQ(p.FileNameOnly(), CString(c.name));
    EXPECT_EQ(p.Extension(), CString(c.ext));
    EXPECT_EQ(p.FileName(), CString(c.fileName));
    EXPECT_EQ(p.Directory(), CString(c.directory));
    EXPECT_EQ(static_cast<const CString&>(p), CString(c.path));
  }
}

TEST_F(DriveC, EmptyPathKeepsThePreviousParts)
{
  CFilePath p{CString(L"C:\\a\\b.txt")};
  // An empty path replaces only the full path; the name part still holds b from the path before.
  p = CString();
  EXPECT_EQ(p.FileNameOnly(), CString(L"b"));
  EXPECT_TRUE(p.FullPath().IsEmpty());
}

TEST_F(DriveC, SetExtensionAndCombine)
{
  CFilePath p{CString(L"C:\\a\\b.txt")};
  p.SetExtension(CString(L"log"));
  EXPECT_EQ(p.FullPath(), CString(L"C:\\a\\b.log"));
  // Combine has to split the joined path again, or DirectoryOnly and Extension would still answer
  // a and log.
  p.Combine(CString(L"C:\\data"), CString(L"x.y"));
  EXPECT_EQ(p.FullPath(), CString(L"C:\\data\\x.y"));
  EXPECT_EQ(p.DirectoryOnly(), CString(L"data"));
  EXPECT_EQ(p.Extension(), CString(L"y"));
}

TEST_F(DriveC, ExistenceQueries)
{
  Touch("data/site/job.xml");
  EXPECT_TRUE(CFilePath::FileExists(CString(L"C:\\data\\site\\job.xml")));
  EXPECT_TRUE(CFilePath::FileExists(CString(L"C:\\DATA\\Site\\JOB.xml"))); // names are case-blind
  EXPECT_FALSE(CFilePath::FileExists(CString(L"C:\\data\\site")));
  EXPECT_TRUE(CFilePath::IsDirectory(CString(L"C:\\data\\site")));
  EXPECT_FALSE(CFilePath::IsDirectory(CString(L"C:\\data\\site\\job.xml")));
  EXPECT_FALSE(CFilePath::FileExists(CString(L"C:\\data\\missing.xml")));
  EXPECT_FALSE(CFilePath::FileExists(CString()));
  CFilePath p{CString(L"C:\\data\\site\\job.xml")};
  EXPECT_TRUE(p.FileExists());
  EXPECT_TRUE(p.IsFile());
  EXPECT_FALSE(p.IsDirectory());
}

TEST_F(DriveC, CreationAndLastAccessTimesAreNotSwapped)
{
  Touch("data/site/stamp.txt");
  const CString path(L"C:\\data\\site\\stamp.txt");
  // Give the file a last-access time far in the past; its creation time stays recent.
  SYSTEMTIME old{2001, 2, 0, 3, 4, 5, 6, 0};
  FILETIME oldTime{};
  ASSERT_TRUE(SystemTimeToFileTime(&old, &oldTime));
  HANDLE h = CreateFileW(path.GetString(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // Null for the creation and write times leaves those alone, so only the last-access time moves
  // to 2001 and swapped getters would show.
  ASSERT_TRUE(SetFileTime(h, nullptr, &oldTime, nullptr));
  CloseHandle(h);
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);

  FILETIME access{};
  FILETIME created{};
  ASSERT_TRUE(CFilePath::GetLastAccessTime(path, &access));
  ASSERT_TRUE(CFilePath::GetFileCreationTime(path, &created));
  EXPECT_EQ(CompareFileTime(&access, &oldTime), 0);
  // FILETIME counts steps of 100 ns, so a day is 86400 * 10,000,000 = 864000000000.
  const ULONGLONG day = 864000000000ULL;
  EXPECT_LT(platform::FileTimeToU64(now) - platform::FileTimeToU64(created), day);

  CFilePath p{path};
  const FILETIME memberAccess = p.GetLastAccessTime();
  const FILETIME memberCreated = p.GetCreationTime();
  EXPECT_EQ(CompareFileTime(&memberAccess, &oldTime), 0);
  EXPECT_EQ(CompareFileTime(&memberCreated, &created), 0);

  // The member getter returns the time by value, so a missing file shows as a zero FILETIME.
  const FILETIME missing = CFilePath{CString(L"C:\\nope.txt")}.GetCreationTime();
  EXPECT_EQ(platform::FileTimeToU64(missing), 0u);
  EXPECT_FALSE(CFilePath::GetFileCreationTime(CString(L"C:\\data\\site\\*.txt"), &created)); // one file only
}

TEST_F(DriveC, ListsDirectoryEntries)
{
  Touch("data/site/a.xml");
  Touch("data/site/b.xml");
  Touch("data/site/c.txt");
  // A folder whose name fits the pattern is listed too, which is why sub.xml is expected below.
  std::filesystem::create_directories(root_ / "data" / "site" / "sub.xml");
  CFilePath p{CString(L"C:\\data\\site\\a.xml")};
  std::vector<CString> files = p.GetFilesInDirectory(CString(L"*.xml"));
  std::sort(files.begin(), files.end());
  const std::vector<CString> expected = {CString(L"C:\\data\\site\\a.xml"), CString(L"C:\\data\\site\\b.xml"),
                                         CString(L"C:\\data\\site\\sub.xml")};
  EXPECT_EQ(files, expected);
  EXPECT_TRUE(p.GetFilesInDirectory(CString(L"*.none")).empty());
  std::vector<CString> all = p.GetFilesInDirectory(CString(L"*"));
  EXPECT_EQ(all.size(), 4u + 2u); // the four entries with "." and ".."
}

TEST(Path, ReassemblesSelectedParts)
{
  struct Case {
    const wchar_t* path;
    BYTE parts;
    const wchar_t* expected;
  };
  // The flags combine, with 15 selecting all four parts. A selected part brings its own separator,
  // so EXTENSION alone gives .txt and DIRECTORY keeps its closing backslash. Only the last dot
  // starts an extension, so x.tar.gz has the name x.tar.
  const Case cases[] = {
      {L"C:\\a\\b.txt", Path::FILENAME | Path::EXTENSION, L"b.txt"},
      {L"C:\\a\\b.txt", Path::DRIVE | Path::DIRECTORY, L"C:\\a\\"},
      {L"C:\\a\\b.txt", 15, L"C:\\a\\b.txt"},
      {L"C:\\a\\b.txt", Path::EXTENSION, L".txt"},
      {L"C:\\a\\b.txt", 0, L""},
      {L"", 15, L""},
      {L"dir/file", Path::DIRECTORY | Path::FILENAME, L"dir/file"},
      {L"x.tar.gz", Path::FILENAME, L"x.tar"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Path::GetPath(CString(c.path), c.parts), CString(c.expected)) << int(c.parts);
  Path p(CString(L"C:\\a\\b.txt"));
  EXPECT_TRUE(p.IsValid());
  Path copy = p;
  EXPECT_EQ(copy.GetPath(4), CString(L"b"));
  EXPECT_FALSE(Path(CString()).IsValid());
  const CString tooLong(L'n', 300);
  EXPECT_FALSE(Path(tooLong).IsValid()); // a part beyond its limit fails the split
}
