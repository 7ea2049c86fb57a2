/*
 * Checks how capture files are named and where they go, against real files in temporary folders.
 * The first tests hand CaptureFilePath a folder, a camera name and a fixed time, and compare the
 * path it gives back; the preset name check needs no files at all. The later tests use a fixture
 * that points the home, the registry file and the shell opener at a temporary folder through
 * environment variables. The registry must be reloaded after those variables change, both when a
 * test starts and when it ends, or values from one setting would show up in the other.
 */
#include "velmora/cameras/CameraCaptures.h"

#include "platform/base/AtomicFile.h"
#include "platform/base/Path.h"
#include "platform/base/Registry.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

using velmora::cameras::CaptureFilePath;
using velmora::cameras::CaptureFolders;
using velmora::cameras::FolderShown;
using velmora::cameras::ShowCaptureFolder;
using velmora::cameras::CaptureName;
using velmora::cameras::CheckPresetName;
using velmora::cameras::PresetNameCheck;

namespace {

// A folder of the test's own, gone at its end.
struct CaptureFolder {
  CaptureFolder()
  {
    // The process id keeps test programs running side by side apart, and the counter keeps apart
    // the folders made within one of them.
    static int n = 0;
    root = std::filesystem::temp_directory_path() /
           ("camera-captures-" + std::to_string(::getpid()) + "-" + std::to_string(++n));
    std::filesystem::create_directories(root);
  }
  ~CaptureFolder()
  {
    // The form with an error code does not throw for a failed removal; an exception leaving a
    // destructor would end the whole test program.
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }
  // With nothing below, root / "" ends in a separator, so the functions under test also get
  // folders written with a trailing slash.
  CString Text(const std::string& below = "") const { return CString((root / below).wstring().c_str()); }
  void Touch(const std::string& name) const { std::ofstream(root / name) << "x"; }
  std::filesystem::path root;
};

std::tm At(int year, int month, int day, int hour, int minute, int second)
{
  std::tm t{};
  // tm counts years from 1900 and months from 0: March 2024 is stored as 124 and 2.
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return t;
}

std::filesystem::path Native(const CString& path)
{
  return platform::MapPath(path.GetString());
}

} // namespace

TEST(CameraCaptures, TheNextFreeNameOfTheSecond)
{
  const std::tm when = At(2024, 3, 1, 10, 0, 0);
  struct Case {
    std::vector<std::string> existing;
    const wchar_t* camera;
    const wchar_t* extension;
    std::string name;
  };
  // Two names taken give [2]. The extension is part of the name, so an existing .jpg does not push
  // the .asf to a number. Slashes in a camera's name become underscores, and "../../outside" ends
  // up with neither a separator nor "..", so it cannot lead out of the folder.
  const Case cases[] = {
      {{}, L"Gate", L".jpg", "Gate--2024_03_01--10_00_00.jpg"},
      {{"Gate--2024_03_01--10_00_00.jpg", "Gate--2024_03_01--10_00_00[1].jpg"},
       L"Gate",
       L".jpg",
       "Gate--2024_03_01--10_00_00[2].jpg"},
      {{"Gate--2024_03_01--10_00_00.jpg"}, L"Gate", L".asf", "Gate--2024_03_01--10_00_00.asf"},
      {{}, L"../../outside", L".jpg", "__._outside--2024_03_01--10_00_00.jpg"},
      {{}, L"Yard/East", L".jpg", "Yard_East--2024_03_01--10_00_00.jpg"},
  };
  for (const Case& c : cases) {
    CaptureFolder own;
    for (const std::string& name : c.existing)
      own.Touch(name);
    CString path;
    ASSERT_EQ(CaptureFilePath(own.Text(), L"", c.extension, c.camera, when, path), CaptureName::Ok) << c.name;
    EXPECT_EQ(Native(path), own.root / c.name);
    EXPECT_EQ(Native(path).parent_path(), own.root) << "inside the folder";
  }
}

TEST(CameraCaptures, ThirtyOneNumberedNamesThenNone)
{
  CaptureFolder folder;
  folder.Touch("Gate--2024_03_01--10_00_00.jpg");
  // With the plain name and [1] to [30] taken, [31] is the last one left; once that exists too,
  // the call fails.
  for (int n = 1; n <= 30; ++n)
    folder.Touch("Gate--2024_03_01--10_00_00[" + std::to_string(n) + "].jpg");
  CString path;
  ASSERT_EQ(CaptureFilePath(folder.Text(), L"", L".jpg", L"Gate", At(2024, 3, 1, 10, 0, 0), path),
            CaptureName::Ok);
  EXPECT_EQ(Native(path).filename(), "Gate--2024_03_01--10_00_00[31].jpg");
  folder.Touch("Gate--2024_03_01--10_00_00[31].jpg");
  // A failed call must leave the caller's path alone, which an empty string would not show.
  CString none = L"untouched";
  EXPECT_EQ(CaptureFilePath(folder.Text(), L"", L".jpg", L"Gate", At(2024, 3, 1, 10, 0, 0), none),
            CaptureName::NoFreeName);
  EXPECT_EQ(none, L"untouched");
}

TEST(CameraCaptures, TheFirstFolderThatIsThereOrCanBeMade)
{
  CaptureFolder folder;
  // No folder can be made below a plain file, whatever rights the test runs with, so paths under
  // it are the ones that cannot be made.
  folder.Touch("a file");
  const std::tm when = At(2025, 12, 31, 23, 59, 58);
  struct Case {
    const char* what;
    CString configured;
    CString fallback;
    CaptureName result;
    std::filesystem::path in;
  };
  // The configured folder is tried first, then the fallback; an empty one counts as not given. A
  // missing folder is made, parents included, and the fallback is used only when that fails.
  const Case cases[] = {
      {"configured", folder.Text("shots"), folder.Text("default"), CaptureName::Ok, folder.root / "shots"},
      {"made with its parents", folder.Text("new/deep/shots"), L"", CaptureName::Ok,
       folder.root / "new/deep/shots"},
      {"empty configured", L"", folder.Text("default"), CaptureName::Ok, folder.root / "default"},
      {"configured cannot be made", folder.Text("a file/below"), folder.Text("default"), CaptureName::Ok,
       folder.root / "default"},
      {"neither", L"", L"", CaptureName::NoFolder, {}},
      {"neither can be made", folder.Text("a file/x"), folder.Text("a file/y"), CaptureName::NoFolder, {}},
  };
  for (const Case& c : cases) {
    CString path;
    EXPECT_EQ(CaptureFilePath(c.configured, c.fallback, L".jpg", L"Pit", when, path), c.result) << c.what;
    if (c.result == CaptureName::Ok)
      EXPECT_EQ(Native(path), c.in / "Pit--2025_12_31--23_59_58.jpg") << c.what;
    else
      EXPECT_TRUE(path.IsEmpty()) << c.what;
  }
}

// A camera's name in any script, however long, gives a capture file the file system takes (the
// control writes it as the snapshot routine does), its numbered form as well.
TEST(CameraCaptures, ALongCameraNameInAnyScriptGivesAFileThatIsWritten)
{
  const std::tm when = At(2024, 3, 1, 10, 0, 0);
  struct Case {
    const char* what;
    CString camera;
    std::size_t characters;
  };
  // The name is cut at whole characters, by two limits that these figures fit: 200 bytes of UTF-8
  // and 100 characters. 66 characters of three bytes make 198, and one more would make 201; 50 of
  // four bytes make 200; 300 letters stop at 100. With 22 bytes of date and time, "[1]" and
  // ".mjpg" the longest is 230 bytes, within the usual 255 for a file name.
  const Case cases[] = {
      {"90 CJK characters", CString(L'\u6E2F', 90), 66},
      {"70 four-byte characters", CString(L'\U0001F4F7', 70), 50},
      {"300 ASCII letters", CString(L'x', 300), 100},
  };
  for (const Case& c : cases) {
    CaptureFolder own;
    // The first round writes the plain name, so the second has to take the numbered one; two files
    // at the end show that nothing was overwritten.
    for (int round = 0; round < 2; ++round) {
      CString path;
      ASSERT_EQ(CaptureFilePath(own.Text(), L"", L".mjpg", c.camera, when, path), CaptureName::Ok) << c.what;
      EXPECT_TRUE(platform::WriteFileAtomically(std::wstring(path.GetString()), "frame"))
          << c.what << " " << round;
    }
    std::vector<std::wstring> names;
    for (const auto& entry : std::filesystem::directory_iterator(own.root))
      names.push_back(platform::PathFromUtf8(entry.path().filename().string()));
    ASSERT_EQ(names.size(), 2u) << c.what;
    // The folder is listed in no fixed order, so both names are held to the same beginning: the
    // cut camera name with the date directly after it.
    for (const std::wstring& name : names)
      EXPECT_EQ(name.rfind(std::wstring(c.characters, c.camera[0]) + L"--2024_03_01--10_00_00", 0), 0u)
          << c.what;
  }
}

TEST(CameraCaptures, PresetNameCheck)
{
  struct Case {
    CString name;
    PresetNameCheck result;
  };
  // Letters, digits, spaces, hyphens and underscores pass, up to 30 characters; the 31st makes the
  // length bad. Spaces alone count as no name, while spaces around a name do no harm. A tab is
  // refused although a space is not.
  const Case cases[] = {
      {L"Gate", PresetNameCheck::Ok},
      {L"Yard East-2_b", PresetNameCheck::Ok},
      {L"abcdefghij ABCDEFGHIJ 0123-_xy", PresetNameCheck::Ok}, // 30 characters
      {L"abcdefghij ABCDEFGHIJ 0123-_xyz", PresetNameCheck::BadLength},
      {L"", PresetNameCheck::BadLength},
      {L"    ", PresetNameCheck::BadLength},
      {L"  Gate  ", PresetNameCheck::Ok},
      {L"Gate.2", PresetNameCheck::BadCharacter},
      {L"Gate/2", PresetNameCheck::BadCharacter},
      {L"a&home=yes", PresetNameCheck::BadCharacter},
      {L"tab\tname", PresetNameCheck::BadCharacter},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CheckPresetName(c.name), c.result) << CStringA(c.name).GetString();
}

namespace {

// A registry, a home and a file manager of the test's own: the stored folders, the defaults below
// the home, and the folders the file manager was asked to show (written by a stand-in opener).
class CaptureFolderSettings : public ::testing::Test {
protected:
  void SetUp() override
  {
    // Only variables that were set are remembered. TearDown first unsets the ones the tests change
    // and then puts these back, so a variable that was unset before is unset again.
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_VIDEOS_DIR", "XDG_PICTURES_DIR",
                             "VELMORA_REGISTRY_FILE", "VELMORA_SHELL_OPENER"})
      if (const char* value = std::getenv(name))
        saved.emplace_back(name, value);
    // Without these the default folders come from the home set below, not from the user's own
    // settings.
    for (const char* name : {"XDG_VIDEOS_DIR", "XDG_PICTURES_DIR"})
      ::unsetenv(name);
    ::setenv("HOME", (folder.root / "home").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (folder.root / "home" / ".config").c_str(), 1);
    ::setenv("VELMORA_REGISTRY_FILE", (folder.root / "registry.dat").c_str(), 1);
    // Has to follow the variables: the registry is read again from the test's file.
    platform::RegistryReloadForTest();
  }
  void TearDown() override
  {
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "VELMORA_REGISTRY_FILE", "VELMORA_SHELL_OPENER"})
      ::unsetenv(name);
    for (const auto& [name, value] : saved)
      ::setenv(name.c_str(), value.c_str(), 1);
    platform::RegistryReloadForTest();
  }
  // Writes past CaptureFolders, so that a test can store types and lengths its setters would not.
  void StoreValue(const wchar_t* name, DWORD type, const std::wstring& text)
  {
    HKEY key = nullptr;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, CaptureFolders::kKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                                nullptr),
              ERROR_SUCCESS);
    // The size is in bytes and includes the terminator: "/data/clips" has 11 characters and is
    // stored as 12.
    ASSERT_EQ(::RegSetValueExW(key, name, 0, type, reinterpret_cast<const BYTE*>(text.c_str()),
                               static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
    ::RegCloseKey(key);
  }
  // The value as stored: its type and its bytes' characters, terminator included.
  bool ReadValue(const wchar_t* name, DWORD& type, std::wstring& text)
  {
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, CaptureFolders::kKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
      return false;
    std::vector<wchar_t> buffer(1024, L'\0');
    DWORD size = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
    const bool read = ::RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size) ==
                      ERROR_SUCCESS;
    ::RegCloseKey(key);
    // size now holds the bytes read, terminator included, so the text keeps its closing null for
    // the test to see.
    text.assign(buffer.data(), size / sizeof(wchar_t));
    return read;
  }
  // An opener that writes what it was asked to open.
  std::filesystem::path RecordingOpener()
  {
    const std::filesystem::path opener = folder.root / "opener";
    // Each call adds one line with its arguments. The stream is a temporary, closed at the end of
    // this statement; a script still open for writing could not be run.
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" << (folder.root / "opened.txt").string()
                          << "'\n";
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    ::setenv("VELMORA_SHELL_OPENER", opener.c_str(), 1);
    return folder.root / "opened.txt";
  }
  static std::string Slurp(const std::filesystem::path& path)
  {
    std::ifstream in(path);
    std::ostringstream s;
    // A file that is not there yet gives an empty string, which lets a test poll before the opener
    // has written.
    s << in.rdbuf();
    return s.str();
  }
  // Compared as a string, not as a path, so the backslash before the last part counts.
  CString DefaultVideos() const { return CString((folder.root / "home" / "Videos").wstring().c_str()) + L"\\Halvex"; }

  CaptureFolder folder;
  std::vector<std::pair<std::string, std::string>> saved;
};

} // namespace

TEST_F(CaptureFolderSettings, AStoredFolderIsTakenOnlyAsAStringOfAtMost260Characters)
{
  const std::wstring longest(260, L'v'), longer(261, L'v');
  struct Case {
    const char* what;
    DWORD type; // 0: nothing stored
    std::wstring stored;
    bool taken;
  };
  // The type decides before the content: the binary value holds a usable path and is still
  // refused. At 260 characters a string is taken, at 261 the default comes back instead of a
  // shortened path.
  const Case cases[] = {
      {"nothing stored", 0, L"", false},
      {"a string", REG_SZ, L"/data/clips", true},
      {"an expandable string", REG_EXPAND_SZ, L"/data/expand", true},
      {"an empty string", REG_SZ, L"", false},
      {"a binary value", REG_BINARY, L"/data/binary", false},
      {"260 characters", REG_SZ, longest, true},
      {"261 characters", REG_SZ, longer, false},
  };
  for (const Case& c : cases) {
    ::RegDeleteKeyW(HKEY_CURRENT_USER, CaptureFolders::kKey);
    // The key has just been deleted whole, so type 0 really finds nothing, not the value of the
    // case before.
    if (c.type != 0)
      StoreValue(CaptureFolders::kRecordingValue, c.type, c.stored);
    const CaptureFolders folders;
    EXPECT_EQ(folders.RecordingFolder(), c.taken ? CString(c.stored.c_str()) : DefaultVideos()) << c.what;
    EXPECT_EQ(folders.SnapshotFolder(), CaptureFolders::DefaultSnapshotFolder()) << c.what << ": the other value";
  }
  EXPECT_TRUE(std::filesystem::is_directory(folder.root / "home" / "Videos")) << "the video folder is made";
}

TEST_F(CaptureFolderSettings, ANewFolderIsMadeStoredAndReadBackByEveryPage)
{
  // Both exist before anything is stored, so otherPage can know the new folders only by reading
  // the registry again.
  const CaptureFolders page, otherPage;
  const CString clips = folder.Text("new/clips"), stills = folder.Text("new/stills");
  EXPECT_EQ(page.SetRecordingFolder(clips), CaptureFolders::Change::Ok);
  EXPECT_EQ(page.SetSnapshotFolder(stills), CaptureFolders::Change::Ok);
  EXPECT_TRUE(std::filesystem::is_directory(folder.root / "new" / "clips"));
  EXPECT_TRUE(std::filesystem::is_directory(folder.root / "new" / "stills"));
  EXPECT_EQ(otherPage.RecordingFolder(), clips) << "read again on every call";
  EXPECT_EQ(otherPage.SnapshotFolder(), stills);
  DWORD type = 0;
  std::wstring text;
  ASSERT_TRUE(ReadValue(CaptureFolders::kRecordingValue, type, text));
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(text, std::wstring(clips.GetString()) + L'\0') << "stored with its terminating null";
}

TEST_F(CaptureFolderSettings, AFolderThatCannotBeMadeOrStoredChangesNothing)
{
  const CaptureFolders folders;
  const CString before = folders.SnapshotFolder();
  folder.Touch("plain");
  EXPECT_EQ(folders.SetSnapshotFolder(folder.Text("plain/inner")), CaptureFolders::Change::NotMade);
  EXPECT_EQ(folders.SetSnapshotFolder(CString()), CaptureFolders::Change::NotMade);
  EXPECT_EQ(folders.SnapshotFolder(), before);
  // A registry that cannot be written: its file below a plain file.
  ::setenv("VELMORA_REGISTRY_FILE", (folder.root / "plain" / "registry.dat").c_str(), 1);
  // The variable alone redirects the store, with no reload. The folder itself can be made here, so
  // the result tells a failed store from a failed folder.
  EXPECT_EQ(folders.SetSnapshotFolder(folder.Text("made")), CaptureFolders::Change::NotStored);
  EXPECT_EQ(folders.SnapshotFolder(), CaptureFolders::DefaultSnapshotFolder());
}

TEST_F(CaptureFolderSettings, AFolderIsShownInTheFileManagerMadeFirstWhenMissing)
{
  const std::filesystem::path opened = RecordingOpener();
  EXPECT_EQ(ShowCaptureFolder(folder.Text("to/show")), FolderShown::Ok);
  EXPECT_TRUE(std::filesystem::is_directory(folder.root / "to" / "show"));
  // The opener runs on its own and may write after the call has returned, hence the wait.
  // Comparing the whole file also shows that it was started once.
  EXPECT_TRUE(testsupport::WaitFor([&] { return Slurp(opened) == (folder.root / "to" / "show").string() + "\n"; },
                                   std::chrono::seconds(10)))
      << Slurp(opened);

  folder.Touch("plain");
  struct Case {
    const char* what;
    CString shown;
    FolderShown expected;
  };
  const Case cases[] = {
      {"no folder", CString(), FolderShown::NoFolder},
      {"one that cannot be made", folder.Text("plain/inner"), FolderShown::NotMade},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ShowCaptureFolder(c.shown), c.expected) << c.what;
  ::setenv("VELMORA_SHELL_OPENER", (folder.root / "no-such-opener").c_str(), 1);
  // The folder is there from the first call, so the missing opener is all that can fail.
  EXPECT_EQ(ShowCaptureFolder(folder.Text("to/show")), FolderShown::NotOpened);
}
