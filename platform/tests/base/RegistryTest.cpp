/*
 * Exercises registry calls with the Windows signatures that keep their keys and values in a text
 * file, and the profile helpers that store settings under those keys. A fixture names a store file
 * in a fresh folder through an environment variable and then reloads the registry, so tests don't
 * see one another's keys. Some tests work through the API alone, others write or read the file
 * directly to pin its format. The crash and concurrency tests start this same program again,
 * filtered down to one RegistryChild test that finds the parent's file and its own task in the
 * environment. The parent then judges the result through the API, the raw file text, or both.
 */
#include "platform/base/Registry.h"

#include "platform/base/Handle.h"
#include "platform/base/Process.h"
#include "platform/base/Sync.h"
#include "platform/base/WinError.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The folder the test registries live in: a memory-backed one when the machine has it, since
// every change writes its data out to the device before it takes the file's name, and a disk's
// writes are not what these tests check.
std::string RegistryFolderTemplate()
{
  // The six X's must stay at the end: mkdtemp requires them there and replaces them with a unique
  // suffix.
  return testsupport::SyncFreeTempRoot() + "/velmora-registry-XXXXXX";
}

// Points the registry at a file of its own for the duration of a test.
class RegistryTest : public ::testing::Test {
protected:
  // The variable must be set before the reload, or the registry would go on with the file it used
  // before. The store file itself is not created here, so a test begins with a folder that has no
  // store in it.
  void SetUp() override
  {
    // mkdtemp writes the chosen name into the buffer it is given, so it needs a modifiable string,
    // and folder_ can take the name only after the call.
    std::string templ = RegistryFolderTemplate();
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    folder_ = templ;
    file_ = folder_ + "/registry.dat";
    ::setenv("VELMORA_REGISTRY_FILE", file_.c_str(), 1);
    platform::RegistryReloadForTest();
  }
  void TearDown() override
  {
    ::unsetenv("VELMORA_REGISTRY_FILE");
    // Reloading after the variable is gone and before the folder is deleted keeps this test's keys
    // and path from carrying over into the next test.
    platform::RegistryReloadForTest();
    std::filesystem::remove_all(folder_);
  }

  // Opens the key if it exists and creates it if not, so tests also use it to get a second handle
  // to a key. It checks with EXPECT because ASSERT can't be used in a function that returns a
  // value; on failure the test goes on with whatever key holds, which starts as null. The caller
  // closes the handle.
  HKEY Create(LPCWSTR path, REGSAM access = KEY_ALL_ACCESS)
  {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, access, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    return key;
  }

  std::string folder_;
  std::string file_;
};

std::vector<BYTE> Bytes(const void* data, size_t size)
{
  auto p = static_cast<const BYTE*>(data);
  return std::vector<BYTE>(p, p + size);
}

// The size comes from the string object and not from a search for a terminator, so embedded and
// trailing nulls are kept and none is added. With the 4-byte wchar_t of Linux, L"abc" gives 12
// bytes.
std::vector<BYTE> WideBytes(const std::wstring& text) // includes every character given
{
  return Bytes(text.data(), text.size() * sizeof(wchar_t));
}

// Polls up to 3000 times with 10 ms pauses, about 30 seconds, so a hung child fails the test
// instead of blocking it. On true, code holds the exit code; on false it must not be taken for
// one, as it may still be STILL_ACTIVE.
bool WaitForExit(HANDLE process, DWORD& code)
{
  for (int i = 0; i < 3000; ++i) {
    if (GetExitCodeProcess(process, &code) && code != STILL_ACTIVE)
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

} // namespace

TEST_F(RegistryTest, ValuesOfEveryTypeSurviveARestart)
{
  const DWORD dword = 0xDEADBEEF;
  const ULONGLONG qword = 0x0123456789ABCDEFull;
  // One of each byte value, so that any byte the text file can't hold unescaped would show up as a
  // difference.
  std::vector<BYTE> allBytes;
  for (int i = 0; i < 256; ++i)
    allBytes.push_back(static_cast<BYTE>(i));
  struct Case {
    std::wstring name;
    DWORD type;
    std::vector<BYTE> data;
  };
  // The cases aim at what a text format easily loses. Lengths are given where a string has inner
  // nulls, since building "Multi" from a bare pointer would stop after "one". The file writes the
  // default value's name as "-", so the unnamed value and the one really named "-" must stay two
  // values. "Odd size text" holds 3 bytes, not a whole number of characters, and must still come
  // back byte for byte.
  const Case cases[] = {
      {L"Text", REG_SZ, WideBytes(std::wstring(L"Grid surface \u00e9t\u00e9 100%", 22) + L'\0')},
      {L"", REG_SZ, WideBytes(std::wstring(L"default value") + L'\0')},
      {L"Expand", REG_EXPAND_SZ, WideBytes(std::wstring(L"%HOME%\\Data") + L'\0')},
      {L"Multi", REG_MULTI_SZ, WideBytes(std::wstring(L"one\0two words\0\0", 16))},
      {L"Unterminated", REG_SZ, WideBytes(L"abc")},
      {L"Odd size text", REG_SZ, {1, 2, 3}},
      {L"Count", REG_DWORD, Bytes(&dword, sizeof dword)},
      {L"Big", REG_QWORD, Bytes(&qword, sizeof qword)},
      {L"Block", REG_BINARY, allBytes},
      {L"Empty", REG_BINARY, {}},
      {L"-", REG_BINARY, {0}},
      {L"name with spaces, % and\nnew line", REG_DWORD, Bytes(&dword, sizeof dword)},
  };
  HKEY key = Create(L"Software\\Halvex\\Orvan\\Velmora");
  for (const Case& c : cases)
    ASSERT_EQ(
        RegSetValueExW(key, c.name.c_str(), 0, c.type, c.data.data(), static_cast<DWORD>(c.data.size())),
        ERROR_SUCCESS);
  RegCloseKey(key);

  // Stands in for the restart: what is read below has to come from the file, not from what the
  // sets left in memory.
  platform::RegistryReloadForTest();
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Halvex\\Orvan\\Velmora", 0, KEY_READ, &key),
            ERROR_SUCCESS);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
    // The buffer is 8 bytes larger than the data, so the call must report the real length in size
    // for the comparison after the resize to hold. It also gives the "Empty" case a real buffer,
    // whose resize to 0 then matches its empty data.
    std::vector<BYTE> data(c.data.size() + 8, 0xCC);
    DWORD type = 0, size = static_cast<DWORD>(data.size());
    ASSERT_EQ(RegQueryValueExW(key, c.name.c_str(), nullptr, &type, data.data(), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, c.type);
    data.resize(size);
    EXPECT_EQ(data, c.data);
  }
  RegCloseKey(key);
}

TEST_F(RegistryTest, StoreFileIsTheDocumentedTextFormat)
{
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the first registry call reads the file. A val line holds name, type number, encoding and data:
  // s is percent-escaped text, x is hex bytes, and a lone "-" stands for the default name or for
  // no data. The unknown line and the unknown root must be passed over without spoiling the key
  // before them.
  std::ofstream(file_) << "VELMORA-REGISTRY 1\n"
                          "key HKEY_CURRENT_USER\\Software\\Hand%20Made\n"
                          "val Name 1 s Grid%20surface%00\n"
                          "val Count 4 x 2a000000\n"
                          "val - 3 x -\n"
                          "a line this reader does not know\n"
                          "key HKEY_NOWHERE\\Lost\n"
                          "val Lost 4 x 01000000\n";
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"software\\hand made", 0, KEY_READ, &key), ERROR_SUCCESS);
  wchar_t text[32] = {};
  DWORD type = 0, size = sizeof text;
  ASSERT_EQ(RegQueryValueExW(key, L"Name", nullptr, &type, reinterpret_cast<BYTE*>(text), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  // "Grid surface" has 12 characters and the escaped %00 is the 13th; the size counts the stored
  // terminator.
  EXPECT_EQ(size, 13 * sizeof(wchar_t));
  EXPECT_STREQ(text, L"Grid surface");
  DWORD count = 0;
  size = sizeof count;
  ASSERT_EQ(RegQueryValueExW(key, L"Count", nullptr, &type, reinterpret_cast<BYTE*>(&count), &size),
            ERROR_SUCCESS);
  // The hex bytes are in little-endian order: 2a 00 00 00 is 0x2A, which is 42.
  EXPECT_EQ(count, 42u);
  // A null name asks for the default value, the line whose name is "-". Passing no buffer is
  // enough to learn its type and its size of 0.
  ASSERT_EQ(RegQueryValueExW(key, nullptr, nullptr, &type, nullptr, &size),
            ERROR_SUCCESS); // the default value
  EXPECT_EQ(type, REG_BINARY);
  EXPECT_EQ(size, 0u);

  // A change keeps what was read and writes the same format back.
  const DWORD two = 2;
  // The handle was opened with KEY_READ, so the set is refused. That is why the key is closed and
  // opened again with full access before the change that must succeed.
  ASSERT_EQ(RegSetValueExW(key, L"Count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&two), 4),
            ERROR_ACCESS_DENIED);
  RegCloseKey(key);
  key = Create(L"Software\\Hand Made");
  ASSERT_EQ(RegSetValueExW(key, L"Count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&two), 4),
            ERROR_SUCCESS);
  RegCloseKey(key);
  std::ifstream in(file_);
  const std::string stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // One search string covers all three values, so it checks their order as well: the changed Count
  // keeps its place between its neighbours. The key keeps the spelling from the file although it
  // was first opened in lower case.
  EXPECT_NE(stored.find("key HKEY_CURRENT_USER\\Software\\Hand%20Made\nval Name 1 s Grid%20surface%00\n"
                        "val Count 4 x 02000000\nval - 3 x -\n"),
            std::string::npos)
      << stored;
}

TEST_F(RegistryTest, QueryValueReportsSizesAsWindowsDoes)
{
  HKEY key = Create(L"Software\\Sizes");
  const wchar_t text[] = L"abc";
  ASSERT_EQ(RegSetValueExW(key, L"Name", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text),
            ERROR_SUCCESS);

  // With no data buffer the call succeeds and just reports type and size, which is how a caller
  // learns how much to allocate.
  DWORD type = 0, size = 0;
  EXPECT_EQ(RegQueryValueExW(key, L"Name", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(size, 4 * sizeof(WCHAR)); // characters and terminator, in bytes

  // Room for two characters where four are needed. The call must fail, put the needed size in
  // bytes into size, and not write a partial string; the recognisable x would show if it had.
  wchar_t small[2] = {L'x', L'y'};
  size = sizeof small;
  EXPECT_EQ(RegQueryValueExW(key, L"name", nullptr, nullptr, reinterpret_cast<BYTE*>(small), &size),
            ERROR_MORE_DATA);
  EXPECT_EQ(size, sizeof text);
  EXPECT_EQ(small[0], L'x'); // the buffer is left alone

  wchar_t exact[4] = {};
  size = sizeof exact;
  EXPECT_EQ(RegQueryValueExW(key, L"NAME", nullptr, nullptr, reinterpret_cast<BYTE*>(exact), &size),
            ERROR_SUCCESS);
  EXPECT_STREQ(exact, L"abc");

  // A buffer without a size pointer is refused, because the call could not know how much it may
  // write.
  EXPECT_EQ(RegQueryValueExW(key, L"Name", nullptr, nullptr, reinterpret_cast<BYTE*>(exact), nullptr),
            ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegQueryValueExW(key, L"Missing", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
  // A number that no open call returned must be answered with an error code, not followed as a
  // pointer.
  EXPECT_EQ(RegQueryValueExW(reinterpret_cast<HKEY>(0x1234), L"Name", nullptr, &type, nullptr, &size),
            ERROR_INVALID_HANDLE);
  RegCloseKey(key);
}

TEST_F(RegistryTest, KeyNamesIgnoreCaseAndKeepTheirSpelling)
{
  DWORD disposition = 0;
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Halvex\\Orvan", 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &key, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
  RegCloseKey(key);
  // The same path in other letter case must find the key made above, so the disposition changes
  // from created to opened.
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\halvex\\ORVAN", 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &key, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
  RegCloseKey(key);

  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"software", 0, KEY_READ, &key), ERROR_SUCCESS);
  wchar_t name[64];
  DWORD length = 64;
  // The name comes back as it was spelled when the key was created; the second call in other case
  // did not rename it. The length goes in as 64 characters with the terminator and comes back as 6
  // without it.
  ASSERT_EQ(RegEnumKeyExW(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_STREQ(name, L"Halvex");
  EXPECT_EQ(length, 6u);
  RegCloseKey(key);

  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Missing", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  // The roots are separate trees.
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Halvex", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, DeletingKeysFollowsWindowsRules)
{
  // Closing a handle does not remove the key: the calls below open the same branch again. The leaf
  // handle is kept open on purpose, to see what it reports once its key is deleted.
  RegCloseKey(Create(L"Software\\Tree\\Branch\\Leaf"));
  HKEY tree = Create(L"Software\\Tree");
  HKEY leaf = Create(L"Software\\Tree\\Branch\\Leaf");

  EXPECT_EQ(RegDeleteKeyW(tree, L"Branch"), ERROR_ACCESS_DENIED); // it has a sub-key
  EXPECT_EQ(RegDeleteKeyW(tree, L"Nothing"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteKeyW(tree, L"branch\\LEAF"), ERROR_SUCCESS);
  DWORD value = 1;
  // The handle itself is still open, so the error is ERROR_KEY_DELETED and not
  // ERROR_INVALID_HANDLE.
  EXPECT_EQ(RegSetValueExW(leaf, L"v", 0, REG_DWORD, reinterpret_cast<BYTE*>(&value), 4), ERROR_KEY_DELETED);
  // Succeeds where the first attempt was refused, since the leaf under it is gone by now.
  EXPECT_EQ(RegDeleteKeyExW(tree, L"Branch", KEY_WOW64_64KEY, 0), ERROR_SUCCESS);
  // An empty sub-key name means the key of the handle itself, here the root.
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, L""), ERROR_ACCESS_DENIED); // a root stays

  RegCloseKey(Create(L"Software\\Tree\\A\\B\\C"));
  // Unlike RegDeleteKeyW, this removes a key that still has sub-keys, so B and C go with A.
  EXPECT_EQ(RegDeleteTreeW(tree, L"A"), ERROR_SUCCESS);
  HKEY gone = nullptr;
  EXPECT_EQ(RegOpenKeyExW(tree, L"A", 0, KEY_READ, &gone), ERROR_FILE_NOT_FOUND);

  EXPECT_EQ(RegSetValueExW(tree, L"v", 0, REG_DWORD, reinterpret_cast<BYTE*>(&value), 4), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueW(tree, L"V"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueW(tree, L"v"), ERROR_FILE_NOT_FOUND);
  RegCloseKey(leaf);
  RegCloseKey(tree);
  EXPECT_EQ(RegCloseKey(tree), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryTest, EnumerationListsKeysAlphabeticallyAndValuesInOrder)
{
  HKEY key = Create(L"Software\\Enum");
  // Created out of alphabetical order, so the sorted listing below can't come from creation order.
  for (LPCWSTR sub : {L"beta", L"Alpha", L"gamma"})
    RegCloseKey(Create((std::wstring(L"Software\\Enum\\") + sub).c_str()));
  const DWORD one = 1;
  for (LPCWSTR name : {L"Zulu", L"alpha", L"Mike"})
    RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4);
  const wchar_t longText[] = L"0123456789";
  // Setting an existing name replaces its type and data; the key must still list three values, not
  // four.
  RegSetValueExW(key, L"Mike", 0, REG_SZ, reinterpret_cast<const BYTE*>(longText), sizeof longText);

  std::vector<std::wstring> keys;
  wchar_t name[32];
  DWORD length = 32;
  // length is reset to 32 for each call because the call overwrites it with the length of the name
  // it returns. Without that, "beta" would leave 4, "gamma" needs 6 with its terminator, and the
  // loop would end one key early.
  for (DWORD i = 0;
       RegEnumKeyExW(key, i, name, &(length = 32), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS; ++i)
    keys.push_back(name);
  EXPECT_EQ(keys, (std::vector<std::wstring>{L"Alpha", L"beta", L"gamma"}));
  length = 32;
  EXPECT_EQ(RegEnumKeyExW(key, 3, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
  length = 5; // "Alpha" needs 6 with its terminator
  EXPECT_EQ(RegEnumKeyExW(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);

  std::vector<std::wstring> values;
  DWORD type = 0;
  for (DWORD i = 0;
       RegEnumValueW(key, i, name, &(length = 32), nullptr, &type, nullptr, nullptr) == ERROR_SUCCESS; ++i)
    values.push_back(name);
  // Values come back in the order they were first set, not sorted as the keys are.
  EXPECT_EQ(values, (std::vector<std::wstring>{L"Zulu", L"alpha", L"Mike"}));

  BYTE small[4];
  DWORD size = sizeof small;
  length = 32;
  // Index 2 is "Mike", whose text is 11 characters with its terminator, or 44 bytes with a 4-byte
  // wchar_t. Four bytes can't hold it, so size must report what is needed.
  EXPECT_EQ(RegEnumValueW(key, 2, name, &length, nullptr, &type, small, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, sizeof longText);

  DWORD subKeys = 0, maxSubKey = 0, count = 0, maxName = 0, maxData = 0;
  ASSERT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subKeys, &maxSubKey, nullptr, &count, &maxName,
                             &maxData, nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(subKeys, 3u);
  // Name lengths are in characters without a terminator: 5 for "Alpha" and "gamma", and 5 again
  // for the value "alpha". The longest data is in bytes and does count the terminator stored with
  // it.
  EXPECT_EQ(maxSubKey, 5u);
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(maxName, 5u);
  EXPECT_EQ(maxData, sizeof longText);
  RegCloseKey(key);
}

TEST_F(RegistryTest, HandleAccessRightsAreEnforced)
{
  RegCloseKey(Create(L"Software\\Rights"));
  HKEY readOnly = nullptr;
  // Rights belong to the handle and not to the key: the same key is opened twice below with
  // different rights, and what one handle may do the other may not.
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Rights", 0, KEY_READ, &readOnly), ERROR_SUCCESS);
  const DWORD one = 1;
  EXPECT_EQ(RegSetValueExW(readOnly, L"v", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4),
            ERROR_ACCESS_DENIED);
  HKEY child = nullptr;
  EXPECT_EQ(RegCreateKeyExW(readOnly, L"Child", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &child, nullptr),
            ERROR_ACCESS_DENIED);
  HKEY writeOnly = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Rights", 0, KEY_SET_VALUE, &writeOnly),
            ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueExW(writeOnly, L"v", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4),
            ERROR_SUCCESS);
  DWORD size = 0;
  // Even asking for the size alone needs the right to read values, which KEY_SET_VALUE does not
  // include.
  EXPECT_EQ(RegQueryValueExW(writeOnly, L"v", nullptr, nullptr, nullptr, &size), ERROR_ACCESS_DENIED);
  RegCloseKey(readOnly);
  RegCloseKey(writeOnly);
}

TEST_F(RegistryTest, ProfileSettingsLiveUnderTheFrameworkKey)
{
  using namespace platform;
  // Nothing is stored yet, so the default comes back. The getter returns an unsigned number, which
  // is why the -5 written next is cast back to int before it is compared.
  EXPECT_EQ(ProfileGetInt(L"Halvex", L"Velmora", L"Settings", L"Count", 17), 17u);
  EXPECT_TRUE(ProfileWriteInt(L"Halvex", L"Velmora", L"Settings", L"Count", -5));
  EXPECT_EQ(static_cast<int>(ProfileGetInt(L"Halvex", L"Velmora", L"Settings", L"Count", 17)), -5);

  HKEY key = nullptr;
  // Opens the key by its full path to check where the helper put the setting, which the getters
  // alone would not show.
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Halvex\\Velmora\\Settings", 0, KEY_READ, &key),
            ERROR_SUCCESS);
  DWORD type = 0, value = 0, size = sizeof value;
  EXPECT_EQ(RegQueryValueExW(key, L"Count", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(type, REG_DWORD);
  RegCloseKey(key);

  EXPECT_TRUE(ProfileWriteString(L"Halvex", L"Velmora", L"Recent File List", L"File1", L"C:\\Jobs\\a.qj3"));
  EXPECT_EQ(ProfileGetString(L"Halvex", L"Velmora", L"Recent File List", L"File1", L"none"),
            L"C:\\Jobs\\a.qj3");
  // A value of another type reads as absent.
  EXPECT_EQ(ProfileGetString(L"Halvex", L"Velmora", L"Settings", L"Count", L"none"), L"none");
  EXPECT_EQ(ProfileGetInt(L"Halvex", L"Velmora", L"Recent File List", L"File1", 3), 3u);

  // The zero in the middle shows that the block is stored by its length and not up to the first
  // null.
  const BYTE block[] = {1, 2, 3, 0, 5};
  EXPECT_TRUE(ProfileWriteBinary(L"Halvex", L"Velmora", L"Settings", L"Placement", block, sizeof block));
  std::vector<BYTE> read;
  EXPECT_TRUE(ProfileGetBinary(L"Halvex", L"Velmora", L"Settings", L"Placement", read));
  EXPECT_EQ(read, std::vector<BYTE>(block, block + sizeof block));
  EXPECT_FALSE(ProfileGetBinary(L"Halvex", L"Velmora", L"Settings", L"Count", read));

  // A null text deletes the one entry, and a null entry name, as in the next write, deletes the
  // whole section with its key.
  EXPECT_TRUE(ProfileWriteString(L"Halvex", L"Velmora", L"Recent File List", L"File1", nullptr));
  EXPECT_EQ(ProfileGetString(L"Halvex", L"Velmora", L"Recent File List", L"File1", L"gone"), L"gone");
  EXPECT_TRUE(ProfileWriteString(L"Halvex", L"Velmora", L"Recent File List", nullptr, nullptr));
  EXPECT_EQ(
      RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Halvex\\Velmora\\Recent File List", 0, KEY_READ, &key),
      ERROR_FILE_NOT_FOUND);
}

// Run only as a child of ConcurrentWritersInTwoProcessesLoseNothing.
TEST(RegistryChild, WritesDistinctValues)
{
  // A plain TEST and not one of the fixture's, because SetUp would point the registry at a new
  // folder instead of the parent's file. In an ordinary run the variable is not set and the test
  // skips itself.
  const char* prefix = std::getenv("VELMORA_REGISTRY_CHILD");
  if (!prefix)
    GTEST_SKIP() << "runs only as a child process";
  const std::wstring wide(prefix, prefix + std::strlen(prefix));
  // The key is opened, changed once and closed on each pass, so two children running together make
  // many small changes that can fall between one another's.
  for (DWORD i = 0; i < 200; ++i) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Concurrent", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const std::wstring name = wide + std::to_wstring(i);
    ASSERT_EQ(RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&i), 4),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }
}

// Starts this test program as a child running only `test`, on the test's registry file, with
// `prefix` in VELMORA_REGISTRY_CHILD; null when it cannot start.
HANDLE StartRegistryChild(const std::string& file, const char* test, const char* prefix)
{
  // An environment block is a row of NAME=value strings, each ended by a null, with one more null
  // to end the block.
  std::wstring block;
  // Inherited variables with this 17-character prefix are left out, so the two added below can't
  // appear twice with different values.
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "VELMORA_REGISTRY_", 17) != 0)
      block += std::wstring(*e, *e + std::strlen(*e)) + L'\0';
  block += L"VELMORA_REGISTRY_FILE=" + std::wstring(file.begin(), file.end()) + L'\0';
  block += L"VELMORA_REGISTRY_CHILD=" + std::wstring(prefix, prefix + std::strlen(prefix)) + L'\0';
  block += L'\0';
  // The first word takes the place of the program name; the program that runs is given separately
  // as /proc/self/exe, this same executable. The line is kept in a string because the call takes a
  // writable buffer.
  std::wstring line = L"tests --gtest_brief=1 --gtest_filter=" + std::wstring(test, test + std::strlen(test));
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(L"/proc/self/exe", line.data(), nullptr, nullptr, FALSE,
                      CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW, block.data(), nullptr, &si, &pi))
    return nullptr;
  // The thread handle is not needed. The process handle goes to the caller, who has to close it.
  CloseHandle(pi.hThread);
  return pi.hProcess;
}

TEST_F(RegistryTest, ConcurrentWritersInTwoProcessesLoseNothing)
{
  // Each child gets the registry file and its own value prefix through its environment.
  std::vector<HANDLE> children;
  // Both children are started before either is waited for, otherwise they would run one after the
  // other and never compete for the file.
  for (const char* prefix : {"first-", "second-"}) {
    HANDLE child = StartRegistryChild(file_, "RegistryChild.WritesDistinctValues", prefix);
    ASSERT_NE(child, nullptr);
    children.push_back(child);
  }
  for (HANDLE child : children) {
    DWORD code = 1;
    ASSERT_TRUE(WaitForExit(child, code));
    EXPECT_EQ(code, 0u);
    CloseHandle(child);
  }
  // No reload: this process must notice the other processes' changes by itself.
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Concurrent", 0, KEY_READ, &key), ERROR_SUCCESS);
  DWORD count = 0;
  ASSERT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, nullptr,
                             nullptr, nullptr, nullptr),
            ERROR_SUCCESS);
  // Two children with 200 names each. If one wrote back a store it had read before the other's
  // change, that change would be lost and the count would fall short.
  EXPECT_EQ(count, 400u);
  for (const wchar_t* prefix : {L"first-", L"second-"}) {
    for (DWORD i = 0; i < 200; ++i) {
      // Starts at a number outside 0 to 199, so a call that reports success without filling in the
      // value is noticed.
      DWORD value = 0xFFFF, size = 4;
      const std::wstring name = prefix + std::to_wstring(i);
      ASSERT_EQ(RegQueryValueExW(key, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size),
                ERROR_SUCCESS);
      EXPECT_EQ(value, i);
    }
  }
  RegCloseKey(key);
}

namespace {

constexpr DWORD kBallastSize = 64 * 1024; // makes every rewrite of the file take many writes

// The number is both the name's suffix and the data, so a reader can work out what each value must
// be: SetCount(key, 7) stores 7 under n7.
bool SetCount(HKEY key, DWORD i)
{
  const std::wstring name = L"n" + std::to_wstring(i);
  return RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&i), 4) == ERROR_SUCCESS;
}

// Ends a child process that a failed test left running.
struct KillOnExit {
  // The struct owns the handle, which may be null if the start failed. The destructor also runs
  // when an ASSERT leaves the test early. It waits after the kill, so the child is no longer
  // writing in the folder when TearDown, which runs later, deletes it.
  HANDLE process;
  ~KillOnExit()
  {
    if (process) {
      TerminateProcess(process, 9);
      WaitForSingleObject(process, 30000);
      CloseHandle(process);
    }
  }
};

// Whether `text` is a whole store file holding Software\Torn, either still empty or with its
// ballast and the values n0..n<count-1> in order and nothing after them; `count` is how many.
bool IsWholeStore(const std::string& text, DWORD& count)
{
  count = 0;
  const std::string header = "VELMORA-REGISTRY 1\n";
  // The closing newline is checked here because getline below returns a last line without one just
  // the same, so a cut there could go unseen.
  if (text.empty() || text.compare(0, header.size(), header) != 0 || text.back() != '\n')
    return false;
  const std::string keyLine = "key HKEY_CURRENT_USER\\Software\\Torn\n";
  const size_t at = text.find(keyLine);
  if (at == std::string::npos)
    return false;
  std::istringstream lines(text.substr(at + keyLine.size()));
  std::string line;
  if (!std::getline(lines, line) || line.rfind("key ", 0) == 0)
    return true; // the key made, its values not set yet
  // The prefix has 16 characters and each ballast byte takes two hex digits, so a whole line is 16
  // + 2 * 65536 = 131088 characters. A file cut inside the ballast fails here.
  if (line.rfind("val Ballast 3 x ", 0) != 0 || line.size() != 16 + 2 * kBallastSize)
    return false;
  while (std::getline(lines, line)) {
    char expected[64];
    // Builds the line value number count must have, low byte first: for 258 (0x102) it is "val
    // n258 4 x 02010000".
    std::snprintf(expected, sizeof expected, "val n%u 4 x %02x%02x%02x%02x", count, count & 0xFF,
                  (count >> 8) & 0xFF, (count >> 16) & 0xFF, count >> 24);
    // The values may end where another key begins. Any other difference means a gap, a wrong order
    // or a damaged line, and the store is not whole.
    if (line != expected)
      return line.rfind("key ", 0) == 0;
    ++count;
  }
  return true;
}

// The file's bytes; false when there is no file.
bool ReadWhole(const std::string& path, std::string& text)
{
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return false;
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// Gives an empty string for a missing file too, which IsWholeStore rejects, so a lost store fails
// a test that checks it that way.
std::string ReadWhole(const std::string& path)
{
  std::string text;
  ReadWhole(path, text);
  return text;
}

} // namespace

// Run only as a child of the tests below: sets the ballast and then n0, n1, ... each in a change
// of its own; with VELMORA_REGISTRY_CHILD "kill-after-50" it kills itself the moment the 50th
// set has returned (no orderly end), otherwise it writes until it is killed.
TEST(RegistryChild, WritesCountsUntilItDies)
{
  const char* mode = std::getenv("VELMORA_REGISTRY_CHILD");
  if (!mode)
    GTEST_SKIP() << "runs only as a child process";
  const bool killSelf = std::strcmp(mode, "kill-after-50") == 0;
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Torn", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS);
  const std::vector<BYTE> ballast(kBallastSize, 0x5A);
  ASSERT_EQ(RegSetValueExW(key, L"Ballast", 0, REG_BINARY, ballast.data(), kBallastSize), ERROR_SUCCESS);
  // The upper limit keeps the child from running on for good if its parent never kills it.
  for (DWORD i = 0; i < 100000; ++i) {
    ASSERT_TRUE(SetCount(key, i)) << i;
    // i is 49 here, so n0 to n49 have been set. SIGKILL can't be caught: no destructor or exit
    // handler gets a chance to write anything that was held back.
    if (killSelf && i + 1 == 50)
      ::kill(::getpid(), SIGKILL);
  }
}

TEST_F(RegistryTest, AWriterKilledAtAnyMomentLeavesAWholeFileThatEveryReaderSeesWhole)
{
  KillOnExit owned{StartRegistryChild(file_, "RegistryChild.WritesCountsUntilItDies", "until-killed")};
  HANDLE child = owned.process;
  ASSERT_NE(child, nullptr);
  // Reads the file as another process would, while the child rewrites it change by change: every
  // read finds a whole store, never an empty or cut one, and never fewer values than before.
  DWORD seen = 0, snapshots = 0;
  DWORD code = STILL_ACTIVE;
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // Ends once 100 values have been seen, the child has ended, or 60 seconds have passed. The
  // checks after the loop tell these apart: a child that ended fails the first, a timeout the
  // second.
  while (seen < 100 && GetExitCodeProcess(child, &code) && code == STILL_ACTIVE &&
         std::chrono::steady_clock::now() < giveUp) {
    std::string text;
    // A missing file is accepted just until a value has been seen. After that the text stays empty
    // and fails the check below, so the file may not vanish even briefly while it is replaced.
    if (!ReadWhole(file_, text) && seen == 0)
      continue; // the child has not made its first change yet
    DWORD count = 0;
    ASSERT_TRUE(IsWholeStore(text, count)) << "after " << snapshots << " whole reads:\n" << text.substr(0, 200);
    // A smaller count than before would mean that an older store had taken the place of a newer
    // one.
    ASSERT_GE(count, seen);
    seen = count;
    ++snapshots;
  }
  ASSERT_EQ(code, STILL_ACTIVE) << "the writer ended by itself";
  ASSERT_GE(seen, 100u);
  // Killed in the middle of its changes: the file is the last whole one.
  ASSERT_TRUE(TerminateProcess(child, 9));
  ASSERT_EQ(WaitForSingleObject(child, 30000), WAIT_OBJECT_0);
  DWORD count = 0;
  ASSERT_TRUE(IsWholeStore(ReadWhole(file_), count));
  // The child may have finished more changes between the last read and the kill, so the count can
  // be higher than seen but not lower.
  EXPECT_GE(count, seen);

  // The next writer takes over the file with every value in it, and sweeps the dead writer's
  // temporary away.
  platform::RegistryReloadForTest();
  HKEY key = Create(L"Software\\Torn");
  // The file holds n0 to n<count-1>, so this adds the next in line; the loop below runs up to and
  // including count to cover it as well.
  ASSERT_TRUE(SetCount(key, count));
  for (DWORD i = 0; i <= count; ++i) {
    DWORD value = 0xFFFFFFFF, size = 4;
    const std::wstring name = L"n" + std::to_wstring(i);
    ASSERT_EQ(RegQueryValueExW(key, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(value, i);
  }
  EXPECT_EQ(RegFlushKey(key), ERROR_SUCCESS);
  RegCloseKey(key);
  for (const auto& entry : std::filesystem::directory_iterator(folder_))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

TEST_F(RegistryTest, EveryChangeThatReturnedOutlivesItsWriterKilledRightAfter)
{
  KillOnExit owned{StartRegistryChild(file_, "RegistryChild.WritesCountsUntilItDies", "kill-after-50")};
  ASSERT_NE(owned.process, nullptr);
  ASSERT_EQ(WaitForSingleObject(owned.process, 30000), WAIT_OBJECT_0);
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeProcess(owned.process, &code));
  EXPECT_NE(code, 0u); // killed, so nothing ran at its end
  // A restarted program reads all 50 values: none waited in the killed process for a later write.
  platform::RegistryReloadForTest();
  DWORD count = 0;
  // Reads the file directly before the API opens the key, so the 50 values are shown to be what
  // the killed child itself left on disk.
  ASSERT_TRUE(IsWholeStore(ReadWhole(file_), count));
  EXPECT_EQ(count, 50u);
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Torn", 0, KEY_READ, &key), ERROR_SUCCESS);
  DWORD values = 0;
  ASSERT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr,
                             nullptr, nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(values, 51u); // the ballast and n0..n49
  RegCloseKey(key);
}

TEST_F(RegistryTest, FlushingAKeyRefusesAnUnknownHandleOnly)
{
  EXPECT_EQ(RegFlushKey(HKEY_CURRENT_USER), ERROR_SUCCESS); // nothing changed yet
  HKEY key = Create(L"Software\\Flush");
  const DWORD one = 1;
  ASSERT_EQ(RegSetValueExW(key, L"v", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4), ERROR_SUCCESS);
  EXPECT_EQ(RegFlushKey(key), ERROR_SUCCESS);
  EXPECT_EQ(RegFlushKey(key), ERROR_SUCCESS); // nothing left to force
  RegCloseKey(key);
  // The same handle was accepted two lines earlier, so the refusal comes from its having been
  // closed.
  EXPECT_EQ(RegFlushKey(key), ERROR_INVALID_HANDLE);
}

// A store file that exists but cannot be read (left owned by another account, a failing disk)
// is not an empty store: a change made then would write the file anew with that change alone.
TEST_F(RegistryTest, AChangeWhileTheStoreCannotBeReadLeavesTheFileAsItWas)
{
  HKEY key = Create(L"Software\\Kept");
  const DWORD one = 1;
  ASSERT_EQ(RegSetValueExW(key, L"first", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4),
            ERROR_SUCCESS);
  RegCloseKey(key);
  const std::string before = ReadWhole(file_);
  // Unreadable for the writer: its owner has no read permission, and an administrator writes as
  // another account, to which the folder and the lock stay open.
  ASSERT_EQ(::chmod(file_.c_str(), 0), 0);
  // Permission bits don't stop root from reading, so as root the child has to change to another
  // account for the file to be unreadable.
  const bool administrator = ::geteuid() == 0;
  if (administrator) {
    // The other account needs to be able to create files in the folder and open the lock;
    // otherwise a refusal could come from those and would say nothing about the unreadable store.
    ASSERT_EQ(::chmod(folder_.c_str(), 0777), 0);
    ASSERT_EQ(::chmod((file_ + ".lock").c_str(), 0666), 0);
  }
  // The account change can't be undone in the same process, so it is made in a forked child. The
  // child leaves by _exit on all its paths, which skips the parent's exit handlers and buffered
  // output, and TearDown does not run there.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group goes first, since after setuid the process no longer has the right to change it.
    // Exit code 4 means the account could not be changed, which the parent treats as a skip.
    if (administrator && (::setgid(65534) != 0 || ::setuid(65534) != 0))
      ::_exit(4);
    // Tries the read directly first: if the file opens anyway, the condition under test does not
    // exist here, and code 5 makes the parent skip.
    const int fd = ::open(file_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0)
      ::_exit(5); // this machine cannot make the file unreadable
    HKEY other = nullptr;
    // Two kinds of change are tried, a new key and a value set on a root, which needs no key
    // opened first. If either reports success the child exits with 1.
    const LSTATUS created = RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Other", 0, nullptr, 0,
                                            KEY_ALL_ACCESS, nullptr, &other, nullptr);
    const LSTATUS set =
        RegSetValueExW(HKEY_CURRENT_USER, L"second", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4);
    ::_exit(created == ERROR_SUCCESS || set == ERROR_SUCCESS ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // The mode is restored before the results are judged, since the comparison with the earlier
  // contents and the final reload both need to read the file.
  ASSERT_EQ(::chmod(file_.c_str(), 0600), 0);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 4 || WEXITSTATUS(status) == 5)
    GTEST_SKIP() << "the store file cannot be made unreadable here";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "a change was reported made over a store that could not be read";
  // Compares the whole text, so even a rewrite that kept the old value and added something would
  // be caught.
  EXPECT_EQ(ReadWhole(file_), before);
  platform::RegistryReloadForTest();
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Kept", 0, KEY_READ, &key), ERROR_SUCCESS);
  DWORD value = 0, size = 4;
  EXPECT_EQ(RegQueryValueExW(key, L"first", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(value, 1u);
  RegCloseKey(key);
}
