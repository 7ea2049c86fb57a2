// Handheld transfer through the remote API stand-in, with a temporary folder as the device.
#include "pemrin/tests/DialogTestSupport.h"
#include "wendlo/LinkCE.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

// Gives each test two folders under one root named after the process id: m_device, which the
// environment variable names as the device's storage, and m_pc for the desktop side. Both sit side
// by side, so a device path that climbs out of m_device would land where a test can see it.
class LinkCE : public dlgtest::DialogFixture {
protected:
  void SetUp() override
  {
    DialogFixture::SetUp();
    m_root = std::filesystem::temp_directory_path() / ("wendlo_linkce_" + std::to_string(::getpid()));
    std::filesystem::remove_all(m_root);
    m_device = m_root / "device";
    m_pc = m_root / "pc";
    std::filesystem::create_directories(m_device / "Storage");
    std::filesystem::create_directories(m_pc);
    ::setenv("VELMORA_HANDHELD_FOLDER", m_device.string().c_str(), 1);
    // The progress bar is a child window, so its parent has to exist first.
    ASSERT_TRUE(m_parent.CreateEx(0, AfxRegisterWndClass(0), L"link", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 100),
                                  nullptr, 0));
    ASSERT_TRUE(m_progress.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 20), &m_parent, 1));
  }
  void TearDown() override
  {
    // Destroying the parent also destroys its child, the progress bar.
    m_parent.DestroyWindow();
    ::unsetenv("VELMORA_HANDHELD_FOLDER");
    // The overload with an error code keeps a failed removal from throwing out of the teardown.
    std::error_code ignored;
    std::filesystem::remove_all(m_root, ignored);
    DialogFixture::TearDown();
  }
  static std::string Read(const std::filesystem::path& path)
  {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The bytes shift with their position, so a repeated or swapped block shows: byte 0 is 0, but
  // byte 1024, the first of the second block, is (7168 + 4) & 0xFF = 4.
  static std::string Pattern(std::size_t size)
  {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
      bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return bytes;
  }

  std::filesystem::path m_root, m_device, m_pc;
  CWnd m_parent;
  CProgressCtrl m_progress;
};

} // namespace

TEST_F(LinkCE, TheBufferSizeIsAtMost64K)
{
  CLinkCE link;
  EXPECT_EQ(link.Init(100000, 0), 1);
  EXPECT_EQ(link.BufferSize(), 65536);
  EXPECT_EQ(link.Init(4096, 0), 1);
  EXPECT_EQ(link.BufferSize(), 4096);
}

TEST_F(LinkCE, FilesCopyBothWaysInBlocksWithProgress)
{
  CLinkCE link;
  ASSERT_EQ(link.Init(1024, 0), 1);
  struct Case {
    const char* name;
    std::size_t size;
  };
  // With blocks of 1024 bytes these are two full blocks, none at all, and 1024 + 476. The
  // 1500-byte case must stay last, as the check after the failed copies expects its bytes in
  // back.txt.
  for (const Case& c : {Case{"two whole blocks", 2048}, Case{"empty", 0}, Case{"a block and a part", 1500}}) {
    const std::string bytes = Pattern(c.size);
    // The unnamed stream closes at the end of this statement, so the bytes are on disk before the
    // copy opens the file.
    std::ofstream(m_pc / "job.txt", std::ios::binary) << bytes;
    ASSERT_EQ(link.PC2CE((m_pc / "job.txt").wstring().c_str(), L"\\Storage\\job.txt", &m_progress), 1) << c.name;
    EXPECT_EQ(Read(m_device / "Storage" / "job.txt"), bytes) << c.name;
    int low = -1, high = -1;
    m_progress.GetRange(low, high);
    EXPECT_EQ(high, static_cast<int>(c.size)) << c.name;
    EXPECT_EQ(m_progress.GetPos(), static_cast<int>(c.size)) << c.name;
    ASSERT_EQ(link.CE2PC(L"\\Storage\\job.txt", (m_pc / "back.txt").wstring().c_str(), &m_progress), 1) << c.name;
    EXPECT_EQ(Read(m_pc / "back.txt"), bytes) << c.name;
  }
  EXPECT_EQ(link.PC2CE((m_pc / "missing.txt").wstring().c_str(), L"\\Storage\\x.txt", nullptr), 0);
  EXPECT_EQ(link.CE2PC(L"\\Storage\\missing.txt", (m_pc / "back.txt").wstring().c_str(), nullptr), 0);
  EXPECT_EQ(Read(m_pc / "back.txt"), Pattern(1500)); // a failed copy leaves the earlier file
}

TEST_F(LinkCE, DevicePathsStayInsideTheDeviceFolder)
{
  CLinkCE link;
  ASSERT_EQ(link.Init(1024, 0), 1);
  std::ofstream(m_pc / "job.txt") << "x";
  // Taken literally, the first path leads from the device folder to m_pc/stolen.txt and the second
  // climbs from Storage to m_root/x.txt. Those are the two places checked below.
  for (const wchar_t* outside : {L"\\..\\pc\\stolen.txt", L"\\Storage\\..\\..\\x.txt"}) {
    EXPECT_EQ(link.PC2CE((m_pc / "job.txt").wstring().c_str(), outside, nullptr), 0) << outside;
    EXPECT_EQ(link.CE2PC(outside, (m_pc / "copy.txt").wstring().c_str(), nullptr), 0) << outside;
  }
  EXPECT_FALSE(std::filesystem::exists(m_pc / "stolen.txt"));
  EXPECT_FALSE(std::filesystem::exists(m_root / "x.txt"));
}

TEST_F(LinkCE, AFolderOfTheDeviceIsListedWithItsFolder)
{
  std::ofstream(m_device / "Storage" / "job.txt") << "12345";
  std::ofstream(m_device / "Storage" / "road.dxf") << "1";
  CLinkCE link;
  ASSERT_EQ(link.Init(1024, 0), 1);
  std::vector<CE_FIND_DATA> files;
  ASSERT_EQ(link.CEFolderContents(L"\\Storage\\*.*", files), 1);
  std::vector<std::wstring> names;
  for (const CE_FIND_DATA& f : files)
    names.emplace_back(f.cFileName);
  // The order of a folder listing isn't fixed, so the names are sorted before comparing.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::wstring>{L"\\Storage\\job.txt", L"\\Storage\\road.dxf"}));
  for (const CE_FIND_DATA& f : files) {
    if (std::wstring(f.cFileName) == L"\\Storage\\job.txt") {
      EXPECT_EQ(f.nFileSizeLow, 5u);
    }
  }
}

TEST_F(LinkCE, WithoutADeviceNothingConnects)
{
  ::unsetenv("VELMORA_HANDHELD_FOLDER");
  CLinkCE link;
  EXPECT_EQ(link.Init(1024, 10), 0); // the wait for the device runs out
  std::vector<CE_FIND_DATA> files;
  EXPECT_EQ(link.CEFolderContents(L"\\Storage\\*.*", files), 0);
  ::setenv("VELMORA_HANDHELD_FOLDER", (m_root / "unplugged").string().c_str(), 1);
  // Here the variable is set, but its folder was not created, which counts as no device too.
  EXPECT_EQ(link.Init(1024, 10), 0);
}
