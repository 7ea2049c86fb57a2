/*
 * Checks how Windows paths become Linux paths and how the shell path, temporary file and current
 * directory calls behave on them. The PathTest fixture gives its tests a scratch folder and
 * redirects drive Q: and TMPDIR into it through environment variables, which the code under test
 * reads. Most tests run a table of inputs and expected outputs and print the input on failure.
 * Some tests change HOME or the current directory, which belong to the whole process, and put them
 * back before checking results, so a failed check cannot leave them changed.
 */
#include "platform/base/Path.h"

#include "platform/base/File.h"
#include "platform/base/WinError.h"
#include "platform/tests/base/SessionGuard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A scratch folder, with drive Q: and the temporary folder pointed into it.
class PathTest : public ::testing::Test {
protected:
  // Runs before each test, so every one starts with an empty folder of its own. mkdtemp replaces
  // the X characters in place, which is why the template is a writable array.
  void SetUp() override
  {
    char templ[] = "/tmp/velmora-pathtest-XXXXXX";
    ASSERT_NE(::mkdtemp(templ), nullptr);
    root_ = templ;
    fs::create_directories(root_ + "/q");
    ::setenv("VELMORA_DRIVE_Q", (root_ + "/q").c_str(), 1);
    // The old value is copied before setenv replaces it, because the pointer from getenv may not
    // outlive that call.
    if (const char* t = std::getenv("TMPDIR"))
      oldTmp_ = t;
    ::setenv("TMPDIR", root_.c_str(), 1);
  }
  // Puts TMPDIR back before the folder it points to is removed.
  void TearDown() override
  {
    ::unsetenv("VELMORA_DRIVE_Q");
    // An empty saved value means TMPDIR was unset or empty, and it is then removed rather than set
    // to nothing.
    if (oldTmp_.empty())
      ::unsetenv("TMPDIR");
    else
      ::setenv("TMPDIR", oldTmp_.c_str(), 1);
    fs::remove_all(root_);
  }
  // Makes the missing parent folders and writes a one-byte file, so a test can name a deep path
  // directly.
  void Touch(const std::string& path)
  {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << "x";
  }

  // Linux path of the scratch folder, without a trailing separator; the tests add "/..."
  // themselves.
  std::string root_;
  std::string oldTmp_;
  // The temporary folder's name below is the one of no session.
  platformtest::SessionGuard session_;
};

TEST_F(PathTest, MapPathTurnsWindowsFormsIntoLinuxPaths)
{
  const std::string q = root_ + "/q";
  // The drive letter works in either case. A trailing separator is kept but not invented: "Q:"
  // maps to the folder itself and "Q:\" to the folder with a slash. Relative paths stay relative.
  const struct {
    const wchar_t* in;
    std::string out;
  } cases[] = {
      {L"Q:\\data\\site.xml", q + "/data/site.xml"},
      {L"q:/data/", q + "/data/"},
      {L"Q:", q},
      {L"Q:\\", q + "/"},
      {L"/usr\\lib/x", "/usr/lib/x"},
      {L"rel\\a\\b.txt", "rel/a/b.txt"},
      {L"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(platform::MapPath(c.in), c.out) << platform::PathToUtf8(c.in);
}

TEST_F(PathTest, DotDotNeverClimbsAboveTheDrive)
{
  const std::string q = root_ + "/q";
  // A real file just outside the drive's folder, so a path that climbed out would find something
  // and the last check would fail.
  Touch(root_ + "/outside.txt");
  // A ".." with nothing left to remove is dropped at the drive's root. In "Q:\data\..\..\site.xml"
  // the first one removes data, the second has no effect, and site.xml ends up directly in the
  // drive. "Q:..\x", without a separator after the colon, also starts at the root.
  const struct {
    const wchar_t* in;
    std::string out;
  } cases[] = {
      {L"Q:\\..\\outside.txt", q + "/outside.txt"},
      {L"Q:\\..\\..\\..\\etc\\passwd", q + "/etc/passwd"},
      {L"Q:\\data\\..\\..\\site.xml", q + "/site.xml"},
      {L"Q:\\data\\.\\jobs\\..\\site.xml", q + "/data/site.xml"},
      {L"Q:\\a\\b\\..\\", q + "/a/"},
      {L"Q:\\..", q + "/"},
      {L"Q:..\\x", q + "/x"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(platform::MapPath(c.in), c.out) << platform::PathToUtf8(c.in);
  // The file beside the drive's folder is out of reach through the drive.
  EXPECT_EQ(GetFileAttributesW(L"Q:\\..\\outside.txt"), INVALID_FILE_ATTRIBUTES);
}

TEST_F(PathTest, APathHoldingANulMapsToNoFileAndMakesNoDriveFolder)
{
  // Cut at the NUL, "Z:\..<NUL>x" would have named the parent of drive Z's folder.
  const std::string z = root_ + "/z";
  ::setenv("VELMORA_DRIVE_Z", z.c_str(), 1);
  // The lengths are given explicitly, since a string built from the literal alone would end at the
  // NUL and lose the part under test.
  for (const std::wstring& path :
       {std::wstring(L"Z:\\..\0x", 7), std::wstring(L"Z:\\a\0/../b", 10), std::wstring(L"/tmp\0/x", 7)})
    EXPECT_EQ(platform::MapPath(path), "") << platform::PathToUtf8(path);
  // A drive folder is normally made on first use, so the path has to be refused before that step.
  EXPECT_FALSE(fs::exists(z)) << "the drive folder is not made for a refused path";
  ::unsetenv("VELMORA_DRIVE_Z");
}

TEST(PathNames, NamesJoinedToAFolderMustStayInsideIt)
{
  // What counts is where the name ends up, not whether it contains "..": "geoids/../egm96.gff"
  // goes down one level and back and is still inside, while "geoids\..\..\egm96.gff" goes one
  // level above. A name that ends at the folder itself, such as "geoids/..", is refused too, as
  // are rooted names and those with a drive.
  const struct {
    const wchar_t* name;
    bool inside;
  } cases[] = {
      {L"egm96.gff", true},
      {L"geoids\\egm96.gff", true},
      {L"geoids/../egm96.gff", true},
      {L"./egm96.gff", true},
      {L"", false},
      {L".", false},
      {L"..", false},
      {L"..\\egm96.gff", false},
      {L"geoids\\..\\..\\egm96.gff", false},
      {L"geoids/..", false},
      {L"\\egm96.gff", false},
      {L"/etc/passwd", false},
      {L"C:\\egm96.gff", false},
      {L"C:egm96.gff", false},
      {L"\\\\server\\share\\egm96.gff", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(platform::StaysInsideFolder(c.name), c.inside) << platform::PathToUtf8(c.name);
  // The view carries its length of 3, so the NUL and the b after it reach the function.
  EXPECT_FALSE(platform::StaysInsideFolder(std::wstring_view(L"a\0b", 3))) << "a NUL cuts the name short";
}

TEST_F(PathTest, MapPathFindsNamesThatDifferOnlyInCase)
{
  // The names on disk are in mixed case; the result must use this spelling, because Linux opens
  // files by exact name.
  Touch(root_ + "/q/Data/Site.XML");
  const std::string q = root_ + "/q";
  const struct {
    const wchar_t* in;
    std::string out;
  } cases[] = {
      {L"Q:\\DATA\\site.xml", q + "/Data/Site.XML"},
      {L"Q:\\data\\SITE.xml", q + "/Data/Site.XML"},
      // Missing components are kept as given, below the part that was found.
      {L"Q:\\data\\New\\f.txt", q + "/Data/New/f.txt"},
      {L"Q:\\Data\\Site.XML", q + "/Data/Site.XML"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(platform::MapPath(c.in), c.out) << platform::PathToUtf8(c.in);
}

// Site and project names in Polish, Greek or Cyrillic are as case-blind as Latin ones.
TEST_F(PathTest, NamesOfEveryScriptDifferingOnlyInCaseAreTheSame)
{
  // The pair U+0178 and U+00FF has its capital outside Latin-1 and its small letter inside, so
  // folding within Latin-1 alone would miss it. The last two rows are different letters and must
  // stay different.
  const struct {
    const wchar_t* a;
    const wchar_t* b;
    bool same;
  } cases[] = {
      {L"\u0141\u00D3D\u0179", L"\u0142\u00F3d\u017A", true},                                   // Polish
      {L"\u041E\u0411\u042A\u0415\u041A\u0422", L"\u043E\u0431\u044A\u0435\u043A\u0442", true}, // Cyrillic
      {L"\u03A3\u03A4\u0391\u0398\u039C\u039F\u03A3", L"\u03C3\u03C4\u03B1\u03B8\u03BC\u03BF\u03C3",
       true}, // Greek
      {L"\u0178", L"\u00FF", true},
      {L"\u0141", L"\u0143", false},
      {L"\u041E", L"\u0430", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::NamesEqualNoCase(c.a, c.b), c.same) << platform::PathToUtf8(c.a);
    // A pattern without wildcards must agree with the plain comparison.
    EXPECT_EQ(platform::MatchWildcard(c.a, c.b), c.same) << platform::PathToUtf8(c.a);
  }
  // The folder is stored in mixed case, then reached once in capitals through MapPath and once in
  // small letters through FindFirstFileW.
  const std::string name = platform::PathToUtf8(L"\u0141\u00F3d\u017A");
  Touch(root_ + "/q/" + name + "/Teren.dxf");
  EXPECT_EQ(platform::MapPath(L"Q:\\\u0141\u00D3D\u0179\\TEREN.DXF"), root_ + "/q/" + name + "/Teren.dxf");
  WIN32_FIND_DATAW data{};
  HANDLE find = FindFirstFileW(L"Q:\\\u0142\u00F3d\u017A\\*.dxf", &data);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  // The search returns the name as stored on disk, not as the pattern spells it.
  EXPECT_STREQ(data.cFileName, L"Teren.dxf");
  FindClose(find);
}

TEST_F(PathTest, DriveWithoutSettingLivesUnderHomeAndIsCreated)
{
  const char* oldHome = std::getenv("HOME");
  // Copied into a string because the setenv that follows may invalidate the pointer from getenv.
  const std::string saved = oldHome ? oldHome : "";
  ::setenv("HOME", root_.c_str(), 1);
  ::unsetenv("VELMORA_DRIVE_R");
  // Only this call runs with the changed HOME; the results are checked after it has been restored.
  const std::string mapped = platform::MapPath(L"R:\\x.txt");
  ::setenv("HOME", saved.c_str(), 1);
  EXPECT_EQ(mapped, root_ + "/.velmora/drive_r/x.txt");
  // Mapping a path on the drive is enough to create its folder, even though x.txt does not exist.
  EXPECT_TRUE(fs::is_directory(root_ + "/.velmora/drive_r"));
}

TEST_F(PathTest, MappedDrivesAreTheSetOrExistingOnesInLetterOrderAndNoneIsMade)
{
  const char* oldHome = std::getenv("HOME");
  const std::string saved = oldHome ? oldHome : "";
  ::setenv("HOME", root_.c_str(), 1);
  ::unsetenv("VELMORA_DRIVE_S");
  ::unsetenv("VELMORA_DRIVE_R");
  // Drive R: has no variable now, so this folder alone makes it count as mapped.
  fs::create_directories(root_ + "/.velmora/drive_r");
  const std::vector<std::wstring> drives = platform::MappedDrives();
  ::setenv("HOME", saved.c_str(), 1);
  // Gives the position of a drive in the list, or the list's size when it is absent, so a result
  // equal to count means not found.
  const auto at = [&](const wchar_t* d) { return std::find(drives.begin(), drives.end(), d) - drives.begin(); };
  const auto count = static_cast<std::ptrdiff_t>(drives.size());
  EXPECT_LT(at(L"Q:"), count) << "set by its variable";
  EXPECT_LT(at(L"R:"), count) << "its default folder exists";
  EXPECT_LT(at(L"Q:"), at(L"R:"));
  EXPECT_EQ(at(L"S:"), count) << "neither set nor present";
  // Listing drives must not create folders, unlike mapping a path on one.
  EXPECT_FALSE(fs::exists(root_ + "/.velmora/drive_s"));
}

TEST(PathText, Utf8ConversionKeepsEveryLinuxName)
{
  // Linux names are plain bytes, so even those that are no valid UTF-8 (FF FE) have to survive the
  // trip to wide text and back, as must the four-byte sequence at the end.
  const std::string names[] = {"plain", "Gel\xC3\xA4nde", "\xE2\x82\xAC-sign", "bad\xFF\xFE-bytes",
                               "\xF0\x9F\x98\x80"};
  for (const std::string& n : names)
    EXPECT_EQ(platform::PathToUtf8(platform::PathFromUtf8(n)), n);
  // The round trip alone would also pass if every byte became its own character; this pins the two
  // bytes C3 A4 to one character.
  EXPECT_EQ(platform::PathFromUtf8("Gel\xC3\xA4nde"), L"Gel\u00E4nde");
}

TEST(PathText, WildcardsMatchWithoutRegardToCase)
{
  // The file's own rows show the Windows habits: "*.*" also matches a name without a dot, and
  // "noext.*" matches "noext". A question mark takes exactly one character, so "?1.*" matches
  // a1.dat but not ab1.dat.
  const struct {
    const wchar_t* pattern;
    const wchar_t* name;
    bool match;
  } cases[] = {
      {L"*.txt", L"A.TXT", true},
      {L"*.txt", L"a.txt.bak", false},
      {L"?1.*", L"a1.dat", true},
      {L"?1.*", L"ab1.dat", false},
      {L"*.*", L"noext", true},
      {L"noext.*", L"noext", true},
      {L"a*b*c", L"aXXbYYc", true},
      {L"a*b*c", L"aXXbYY", false},
      {L"\u00C9t*", L"\u00E9t\u00E9", true},
      {L"site.xml", L"Site.XML", true},
      {L"site.xml", L"site.xm", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(platform::MatchWildcard(c.pattern, c.name), c.match)
        << platform::PathToUtf8(c.pattern) << " vs " << platform::PathToUtf8(c.name);
}

// One shell path function applied to a MAX_PATH buffer.
struct HelperCase {
  // Selects the function in Apply and appears in failure messages.
  const char* what;
  const wchar_t* in;
  // Second argument of the function, null for those that take only the path.
  const wchar_t* arg;
  // Expected buffer after the call, checked on failure as well as on success.
  const wchar_t* out;
  BOOL result;
};

// Runs the function named by what on the buffer in place and reduces the different return types to
// a BOOL: pointers become a test for null, and functions that return nothing count as TRUE.
BOOL Apply(const std::string& what, wchar_t* buffer, const wchar_t* arg)
{
  if (what == "Append")
    return PathAppendW(buffer, arg);
  if (what == "Combine") {
    // Source and destination would be the same buffer here, so the folder is copied and the result
    // cannot overwrite its own input.
    wchar_t dir[MAX_PATH];
    std::wcscpy(dir, buffer);
    return PathCombineW(buffer, dir, arg) != nullptr;
  }
  if (what == "RemoveFileSpec")
    return PathRemoveFileSpecW(buffer);
  if (what == "RenameExtension")
    return PathRenameExtensionW(buffer, arg);
  if (what == "AddBackslash")
    return PathAddBackslashW(buffer) != nullptr;
  if (what == "RemoveBackslash")
    return PathRemoveBackslashW(buffer) != nullptr;
  if (what == "Canonicalize") {
    // Copied for the same reason as in Combine.
    wchar_t in[MAX_PATH];
    std::wcscpy(in, buffer);
    return PathCanonicalizeW(buffer, in);
  }
  if (what == "StripPath") {
    PathStripPathW(buffer);
    return TRUE;
  }
  if (what == "StripToRoot")
    return PathStripToRootW(buffer);
  if (what == "RemoveExtension") {
    PathRemoveExtensionW(buffer);
    return TRUE;
  }
  // An unknown name changes nothing and reports FALSE, so a misspelt row that expects TRUE fails.
  return FALSE;
}

TEST(PathHelpers, EditPathsAsTheShellDoes)
{
  // The separator added follows the path: "C:\a" gets a backslash and "/tmp/a" a slash. A root is
  // never cut: RemoveFileSpec turns "C:\b.txt" into "C:\" and returns FALSE on "C:\" itself. Dots
  // in folder names are no extensions, so "C:\a.d\b" becomes "C:\a.d\b.log". StripToRoot empties a
  // path that has no root and returns FALSE.
  const HelperCase cases[] = {
      {"Append", L"C:\\a", L"b", L"C:\\a\\b", TRUE},
      {"Append", L"C:\\a\\", L"\\b", L"C:\\a\\b", TRUE},
      {"Append", L"/tmp/x", L"y.txt", L"/tmp/x/y.txt", TRUE},
      {"Append", L"C:\\a\\b", L"..\\c", L"C:\\a\\c", TRUE},
      {"Combine", L"C:\\a", L"b.txt", L"C:\\a\\b.txt", TRUE},
      {"Combine", L"C:\\a", L"D:\\x", L"D:\\x", TRUE},
      {"Combine", L"/tmp", L"x/../y", L"/tmp/y", TRUE},
      {"RemoveFileSpec", L"C:\\a\\b.txt", nullptr, L"C:\\a", TRUE},
      {"RemoveFileSpec", L"C:\\b.txt", nullptr, L"C:\\", TRUE},
      {"RemoveFileSpec", L"C:\\", nullptr, L"C:\\", FALSE},
      {"RemoveFileSpec", L"b.txt", nullptr, L"", TRUE},
      {"RemoveFileSpec", L"/tmp/velmora/x", nullptr, L"/tmp/velmora", TRUE},
      {"RemoveFileSpec", L"/x", nullptr, L"/", TRUE},
      {"RenameExtension", L"C:\\a\\b.txt", L".log", L"C:\\a\\b.log", TRUE},
      {"RenameExtension", L"C:\\a.d\\b", L".log", L"C:\\a.d\\b.log", TRUE},
      {"RemoveExtension", L"C:\\a\\file.site.xml", nullptr, L"C:\\a\\file.site", TRUE},
      {"AddBackslash", L"C:\\a", nullptr, L"C:\\a\\", TRUE},
      {"AddBackslash", L"/tmp/a", nullptr, L"/tmp/a/", TRUE},
      {"AddBackslash", L"C:\\a\\", nullptr, L"C:\\a\\", TRUE},
      {"RemoveBackslash", L"C:\\a\\", nullptr, L"C:\\a", TRUE},
      {"RemoveBackslash", L"C:\\", nullptr, L"C:\\", TRUE},
      {"Canonicalize", L"C:\\a\\.\\b\\..\\c", nullptr, L"C:\\a\\c", TRUE},
      {"Canonicalize", L"C:\\..\\a", nullptr, L"C:\\a", TRUE},
      {"StripPath", L"C:\\a\\b.txt", nullptr, L"b.txt", TRUE},
      {"StripToRoot", L"C:\\Data\\site.qj3", nullptr, L"C:\\", TRUE},
      {"StripToRoot", L"C:\\", nullptr, L"C:\\", TRUE},
      {"StripToRoot", L"C:site.qj3", nullptr, L"C:", TRUE},
      {"StripToRoot", L"/tmp/velmora/x", nullptr, L"/", TRUE},
      {"StripToRoot", L"\\a\\b", nullptr, L"\\", TRUE},
      {"StripToRoot", L"Untitled", nullptr, L"", FALSE},
      {"StripToRoot", L"", nullptr, L"", FALSE},
  };
  for (const auto& c : cases) {
    wchar_t buffer[MAX_PATH];
    // The functions edit in place, so each row works on a fresh copy in a buffer of the size they
    // assume.
    std::wcscpy(buffer, c.in);
    EXPECT_EQ(Apply(c.what, buffer, c.arg), c.result) << c.what << " " << platform::PathToUtf8(c.in);
    EXPECT_STREQ(buffer, c.out) << c.what << " " << platform::PathToUtf8(c.in);
  }
}

TEST(PathHelpers, FindFileNameAndExtensionPointIntoThePath)
{
  // Without an extension the result points at the path's terminator and reads as empty text, not
  // as a null pointer. A dot in a folder name does not count, as in "C:\a.b\c".
  const struct {
    const wchar_t* path;
    const wchar_t* name;
    const wchar_t* ext;
  } cases[] = {
      {L"C:\\a\\b.txt", L"b.txt", L".txt"},
      {L"/tmp/x.tar.gz", L"x.tar.gz", L".gz"},
      {L"C:\\a.b\\c", L"c", L""},
      {L"name", L"name", L""},
      {L"C:name.dat", L"name.dat", L".dat"},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(PathFindFileNameW(c.path), c.name);
    EXPECT_STREQ(PathFindExtensionW(c.path), c.ext);
  }
  EXPECT_TRUE(PathIsRelativeW(L"a\\b"));
  EXPECT_FALSE(PathIsRelativeW(L"C:\\a"));
  EXPECT_FALSE(PathIsRelativeW(L"/a"));
  // A leading separator is enough to make a path rooted, even without a drive.
  EXPECT_FALSE(PathIsRelativeW(L"\\a"));
}

TEST(PathHelpers, NeverWriteBeyondMaxPath)
{
  wchar_t buffer[MAX_PATH + 8];
  // The eight extra elements and the # filling make a write past MAX_PATH visible without damaging
  // other memory.
  std::wmemset(buffer, L'#', MAX_PATH + 8);
  const std::wstring longPath = L"C:\\" + std::wstring(MAX_PATH - 5, L'a'); // 258 characters
  std::wcscpy(buffer, longPath.c_str());
  // Adding a separator and four letters to 258 characters gives 263, which does not fit in 260, so
  // the call fails and the buffer keeps its text.
  EXPECT_FALSE(PathAppendW(buffer, L"bbbb"));
  EXPECT_EQ(std::wstring(buffer), longPath);
  EXPECT_FALSE(PathRenameExtensionW(buffer, L".long"));
  EXPECT_EQ(std::wstring(buffer), longPath);
  // With the separator the text has 259 characters and the terminator takes the last of the 260
  // places.
  EXPECT_NE(PathAddBackslashW(buffer), nullptr); // 259 characters still fit
  // The added x makes 260 characters, which is already too long. It is stored in the spare
  // elements of the buffer.
  EXPECT_EQ(PathAddBackslashW(std::wcscat(buffer, L"x")), nullptr);
  wchar_t combined[MAX_PATH + 8];
  std::wmemset(combined, L'#', MAX_PATH + 8);
  EXPECT_EQ(PathCombineW(combined, longPath.c_str(), L"more"), nullptr);
  // The first element past MAX_PATH still holds the filling, so the failed call did not write
  // there.
  EXPECT_EQ(combined[MAX_PATH], L'#');
}

TEST_F(PathTest, TempPathIsPrivateAndEndsWithSeparator)
{
  wchar_t buffer[MAX_PATH];
  const DWORD n = GetTempPathW(MAX_PATH, buffer);
  // The user id in the name gives each user a separate folder under a shared TMPDIR.
  const std::wstring expected =
      platform::PathFromUtf8(root_ + "/velmora-" + std::to_string(::getuid()) + "/");
  ASSERT_EQ(n, expected.size());
  EXPECT_EQ(std::wstring(buffer), expected);
  struct stat st;
  ASSERT_EQ(::stat(platform::PathToUtf8(buffer).c_str(), &st), 0);
  // Only the owner may enter, whatever the umask of the process.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // A folder left open to others is closed again.
  ::chmod(platform::PathToUtf8(buffer).c_str(), 0777);
  // Calling again on an existing folder must also repair its mode, not just when it is first made.
  EXPECT_EQ(GetTempPathW(MAX_PATH, buffer), n);
  ASSERT_EQ(::stat(platform::PathToUtf8(buffer).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // Too small: the size needed including the terminator, buffer untouched.
  wchar_t small[4] = L"abc";
  // Success returns the length without the terminator and a short buffer the size with it, hence
  // one more than above.
  EXPECT_EQ(GetTempPathW(4, small), expected.size() + 1);
  EXPECT_STREQ(small, L"abc");
  char narrow[MAX_PATH];
  EXPECT_EQ(GetTempPathA(MAX_PATH, narrow), n);
  EXPECT_EQ(platform::PathFromUtf8(narrow), expected);
}

TEST_F(PathTest, TempPathRefusesAFolderOfAnotherKind)
{
  // A file (or a link planted by someone else) in place of the folder is not used.
  std::ofstream(root_ + "/velmora-" + std::to_string(::getuid())) << "planted";
  wchar_t buffer[MAX_PATH];
  // Zero means failure: the call does not fall back to some other folder.
  EXPECT_EQ(GetTempPathW(MAX_PATH, buffer), 0u);
}

TEST_F(PathTest, TempFileNamesFollowTheWindowsPattern)
{
  const std::wstring dir = platform::PathFromUtf8(root_);
  wchar_t name[MAX_PATH];
  // Only three characters of the prefix are used and the number is written in hexadecimal, so
  // "vmaXYZ" and 0x1234 give vma1234.tmp.
  EXPECT_EQ(GetTempFileNameW(dir.c_str(), L"vmaXYZ", 0x1234, name), 0x1234u);
  EXPECT_EQ(std::wstring(name), dir + L"/vma1234.tmp");
  EXPECT_FALSE(fs::exists(platform::MapPath(name))); // a given number only forms the name

  // With 0 the function picks the number itself and creates an empty file, which reserves the
  // name. The trailing slash of the folder must not be doubled.
  const UINT n = GetTempFileNameW((dir + L"/").c_str(), L"ab", 0, name);
  ASSERT_NE(n, 0u);
  wchar_t expected[64];
  // Builds the name again from the returned number, in capital hexadecimal digits without padding.
  std::swprintf(expected, 64, L"ab%X.tmp", n);
  EXPECT_EQ(std::wstring(name), dir + L"/" + expected);
  EXPECT_TRUE(fs::exists(platform::MapPath(name)));
  EXPECT_EQ(fs::file_size(platform::MapPath(name)), 0u);

  SetLastError(0);
  EXPECT_EQ(GetTempFileNameW((dir + L"/missing").c_str(), L"ab", 0, name), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));
}

TEST_F(PathTest, TempFileNamesStayUniqueUnderContention)
{
  const std::wstring dir = platform::PathFromUtf8(root_);
  constexpr int kThreads = 4;
  constexpr int kEach = 100;
  // One list for each thread, all made before the threads start, so no two threads touch the same
  // list and no lock is needed.
  std::vector<std::vector<std::wstring>> names(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // t is captured by value because the loop changes it while earlier threads are running.
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        wchar_t name[MAX_PATH];
        // A failure is only left out here; it shows up after the join as a list shorter than 100.
        if (GetTempFileNameW(dir.c_str(), L"u", 0, name) != 0)
          names[t].push_back(name);
      }
    });
  }
  for (auto& th : threads)
    th.join();
  std::set<std::wstring> all;
  for (const auto& list : names) {
    EXPECT_EQ(list.size(), static_cast<size_t>(kEach));
    all.insert(list.begin(), list.end());
  }
  // The set merges equal names, so fewer than 400 entries would mean that two calls got the same
  // one.
  EXPECT_EQ(all.size(), static_cast<size_t>(kThreads * kEach));
}

TEST_F(PathTest, FullPathAndCurrentDirectoryAgree)
{
  // The current directory belongs to the whole process and the fixture deletes root_ afterwards,
  // so the old one is saved, and all calls that depend on the change are made before it is
  // restored.
  const fs::path saved = fs::current_path();
  ASSERT_TRUE(SetCurrentDirectoryW(platform::PathFromUtf8(root_).c_str()));
  wchar_t cwd[MAX_PATH];
  const DWORD n = GetCurrentDirectoryW(MAX_PATH, cwd);
  wchar_t full[MAX_PATH];
  LPWSTR part = nullptr;
  // Neither sub nor x exists: "." and ".." are resolved in the text alone, leaving sub/file.txt
  // below the current directory.
  const DWORD m = GetFullPathNameW(L"sub\\.\\x\\..\\file.txt", MAX_PATH, full, &part);
  wchar_t tiny[4];
  const DWORD needed = GetFullPathNameW(L"file.txt", 4, tiny, nullptr);
  fs::current_path(saved);

  // The system reports the directory with links resolved, so the expected value is made canonical
  // as well.
  EXPECT_EQ(std::wstring(cwd, n), platform::PathFromUtf8(fs::canonical(root_).string()));
  EXPECT_EQ(std::wstring(full, m), std::wstring(cwd) + L"/sub/file.txt");
  ASSERT_NE(part, nullptr);
  // The part pointer refers to the last component inside the full buffer, so it is valid only as
  // long as that buffer.
  EXPECT_STREQ(part, L"file.txt");
  // Space for the directory, a separator, the 8 characters of file.txt and the terminator: a
  // directory of 30 characters needs 40.
  EXPECT_EQ(needed, n + 1 + 8 + 1);
  EXPECT_FALSE(SetCurrentDirectoryW(L"/definitely/not/here"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

} // namespace

TEST(MapPathSeparators, RepeatedAndMixedSeparatorsCollapse)
{
  struct Case {
    const wchar_t* in;
    const char* out;
  };
  // Runs of separators of either kind become a single slash, in absolute and in relative paths.
  const Case cases[] = {
      {L"/tmp/x\\Jobs", "/tmp/x/Jobs"},
      {L"/tmp//x\\\\Jobs", "/tmp/x/Jobs"},
      {L"relative\\dir//file.txt", "relative/dir/file.txt"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::MapPath(c.in), c.out) << platform::PathToUtf8(c.in);
}
