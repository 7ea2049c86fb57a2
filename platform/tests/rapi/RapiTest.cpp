// The handheld remote API stand-in, loaded by name as the system loads it, over a temporary
// folder standing for the device.
#include "platform/rapi/Rapi.h"
#include "platform/base/Module.h"
#include "platform/base/Sync.h"
#include "testsupport/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class Rapi : public ::testing::Test {
protected:
  void SetUp() override
  {
    m_library = ::LoadLibraryW(L"rapi.dll");
    ASSERT_NE(m_library, nullptr) << "the stand-in is not found by its name";
    init = Function<PFN_CeRapiInitEx>("CeRapiInitEx");
    uninit = Function<PFN_CeRapiUninit>("CeRapiUninit");
    create = Function<PFN_CeCreateFile>("CeCreateFile");
    read = Function<PFN_CeReadFile>("CeReadFile");
    write = Function<PFN_CeWriteFile>("CeWriteFile");
    size = Function<PFN_CeGetFileSize>("CeGetFileSize");
    close = Function<PFN_CeCloseHandle>("CeCloseHandle");
    find = Function<PFN_CeFindAllFiles>("CeFindAllFiles");
    freeBuffer = Function<PFN_CeRapiFreeBuffer>("CeRapiFreeBuffer");
    m_device = fs::temp_directory_path() / ("platform_rapi_" + std::to_string(::getpid()));
    fs::remove_all(m_device);
    fs::create_directories(m_device / "Storage");
    ::setenv("VELMORA_HANDHELD_FOLDER", m_device.string().c_str(), 1);
  }
  void TearDown() override
  {
    if (uninit)
      uninit();
    ::unsetenv("VELMORA_HANDHELD_FOLDER");
    std::error_code ignored;
    fs::remove_all(m_device, ignored);
  }
  template <class F> F Function(const char* name)
  {
    F f = platform::FunctionAs<F>(::GetProcAddress(m_library, name));
    EXPECT_NE(f, nullptr) << name;
    return f;
  }
  // Whether a connection was made: the record's event is signalled with a good result.
  bool Connects()
  {
    RAPIINIT record{sizeof(RAPIINIT), nullptr, E_FAIL};
    if (init(&record) != S_OK)
      return false;
    return ::WaitForSingleObject(record.heRapiInit, 0) == WAIT_OBJECT_0 && record.hrRapiInit >= 0;
  }
  static std::string Contents(const fs::path& file)
  {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  HMODULE m_library = nullptr;
  fs::path m_device;
  PFN_CeRapiInitEx init = nullptr;
  PFN_CeRapiUninit uninit = nullptr;
  PFN_CeCreateFile create = nullptr;
  PFN_CeReadFile read = nullptr;
  PFN_CeWriteFile write = nullptr;
  PFN_CeGetFileSize size = nullptr;
  PFN_CeCloseHandle close = nullptr;
  PFN_CeFindAllFiles find = nullptr;
  PFN_CeRapiFreeBuffer freeBuffer = nullptr;
};

} // namespace

// A device is connected only while the setting names an existing folder; a record of the wrong
// size is refused.
TEST_F(Rapi, ADeviceConnectsOnlyThroughAnExistingFolder)
{
  EXPECT_TRUE(Connects());
  ::setenv("VELMORA_HANDHELD_FOLDER", (m_device / "missing").string().c_str(), 1);
  EXPECT_FALSE(Connects());
  ::unsetenv("VELMORA_HANDHELD_FOLDER");
  EXPECT_FALSE(Connects());
  RAPIINIT wrong{sizeof(RAPIINIT) - 1, nullptr, S_OK};
  EXPECT_EQ(init(&wrong), E_INVALIDARG);
  EXPECT_EQ(init(nullptr), E_INVALIDARG);
}

// A device file written through a handle replaces the old one only when the handle closes; it is
// read back through the device path.
TEST_F(Rapi, DeviceFilesAreReplacedWhenTheirHandleCloses)
{
  std::ofstream(m_device / "Storage" / "job.txt") << "old";
  const HANDLE out =
      create(L"\\Storage\\job.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(out, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  ASSERT_TRUE(write(out, "new content", 11, &written, nullptr));
  EXPECT_EQ(written, 11u);
  EXPECT_EQ(Contents(m_device / "Storage" / "job.txt"), "old") << "replaced before the handle closed";
  ASSERT_TRUE(close(out));
  EXPECT_EQ(Contents(m_device / "Storage" / "job.txt"), "new content");

  const HANDLE in = create(L"\\Storage\\job.txt", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(in, INVALID_HANDLE_VALUE);
  DWORD high = 1;
  EXPECT_EQ(size(in, &high), 11u);
  EXPECT_EQ(high, 0u);
  char buffer[32] = {};
  DWORD got = 0;
  ASSERT_TRUE(read(in, buffer, sizeof buffer, &got, nullptr));
  EXPECT_EQ(std::string(buffer, got), "new content");
  EXPECT_TRUE(close(in));
  EXPECT_EQ(create(L"\\Storage\\none.txt", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
}

// A device file whose new content could not be written whole (a full disk, a file size limit)
// keeps its old content: the close reports the failure and puts nothing in its place.
TEST_F(Rapi, AWriteCutShortKeepsTheOldDeviceFile)
{
  std::ofstream(m_device / "Storage" / "job.txt") << "old";
  const HANDLE out =
      create(L"\\Storage\\job.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(out, INVALID_HANDLE_VALUE);
  const std::string bytes(64 * 1024, 'n');
  DWORD written = 0;
  {
    testsupport::FileSizeLimit limit(4096);
    EXPECT_FALSE(write(out, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
  }
  EXPECT_LT(written, bytes.size());
  EXPECT_FALSE(close(out));
  EXPECT_EQ(Contents(m_device / "Storage" / "job.txt"), "old");
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(m_device / "Storage"))
    names.insert(e.path().filename().string());
  EXPECT_EQ(names, std::set<std::string>{"job.txt"}) << "no temporary is left beside the file";
}

// Paths that would leave the device folder are refused, whatever their separators.
TEST_F(Rapi, PathsOutsideTheDeviceAreRefused)
{
  for (const wchar_t* outside : {L"\\..\\escape.txt", L"\\Storage\\..\\..\\escape.txt", L"/../escape.txt",
                                 L"\\Storage/../../escape.txt"}) {
    EXPECT_EQ(create(outside, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr), INVALID_HANDLE_VALUE)
        << std::wstring(outside).size();
    DWORD count = 7;
    LPCE_FIND_DATA data = nullptr;
    EXPECT_FALSE(find(outside, FAF_NAME, &count, &data));
  }
  EXPECT_FALSE(fs::exists(m_device.parent_path() / "escape.txt"));
}

// A pattern lists the folder's files with the fields asked for; the buffer is the caller's to
// free with the library's own function.
TEST_F(Rapi, APatternListsTheFilesWithTheFieldsAskedFor)
{
  std::ofstream(m_device / "Storage" / "job.txt") << "12345";
  std::ofstream(m_device / "Storage" / "road.dxf") << "1";
  DWORD count = 0;
  LPCE_FIND_DATA data = nullptr;
  ASSERT_TRUE(find(L"\\Storage\\*.*", FAF_NAME | FAF_SIZE_LOW, &count, &data));
  ASSERT_EQ(count, 2u);
  std::set<std::wstring> names;
  for (DWORD i = 0; i < count; ++i) {
    names.insert(data[i].cFileName);
    EXPECT_EQ(data[i].nFileSizeLow, std::wstring(data[i].cFileName) == L"job.txt" ? 5u : 1u);
    EXPECT_EQ(data[i].ftLastWriteTime.dwLowDateTime, 0u) << "a field not asked for";
  }
  EXPECT_EQ(names, (std::set<std::wstring>{L"job.txt", L"road.dxf"}));
  EXPECT_EQ(freeBuffer(data), S_OK);
  ASSERT_TRUE(find(L"\\Storage\\*.rd3", FAF_NAME, &count, &data));
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(data, nullptr);
}
