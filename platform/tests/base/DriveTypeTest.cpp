// The logical drive strings and the drive types: which mapped drive letters lie on removable
// block devices, by a fake mount table and a fake sysfs tree.
#include "platform/base/Path.h"
#include "testsupport/FakeSysfs.h"
#include "testsupport/FuzzSeeds.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Drive letters P: and Q: mapped to folders of the fake tree, the tables pointed at it.
class DriveTypes : public ::testing::Test {
protected:
  // Saves the two drive variables before a test changes them, then points the lookups at the fake
  // tree. An unset variable is saved as an empty text, which TearDown turns back into an unset
  // one.
  void SetUp() override
  {
    for (const char* letter : {"P", "Q"}) {
      const std::string var = std::string("VELMORA_DRIVE_") + letter;
      if (const char* old = std::getenv(var.c_str()))
        m_saved.emplace_back(var, old);
      else
        m_saved.emplace_back(var, "");
    }
    // The root is resolved first because the temporary folder may be reached through a symbolic
    // link; mapped folders and mount points then share one spelling and can be compared as paths.
    m_drives = fs::canonical(m_tree.Root()) / "drives";
    fs::create_directories(m_drives);
    platform::SetDriveTables(m_tree.MountTable().string(), m_tree.Root().string());
  }
  void TearDown() override
  {
    platform::SetDriveTables("", "");
    for (const auto& [var, value] : m_saved) {
      if (value.empty())
        ::unsetenv(var.c_str());
      else
        ::setenv(var.c_str(), value.c_str(), 1);
    }
  }
  // Maps `letter` to the folder `name` below the drives folder; its full path.
  std::string Map(char letter, const std::string& name)
  {
    // The folder is created before the variable names it, so a mapped letter leads to a folder
    // that exists.
    const fs::path folder = m_drives / name;
    fs::create_directories(folder);
    ::setenv((std::string("VELMORA_DRIVE_") + letter).c_str(), folder.c_str(), 1);
    return folder.string();
  }
  std::string Drives() const { return m_drives.string(); }

  // The fixture is built anew for each test, so mounts and disks of one test do not reach the
  // next.
  testsupport::FakeSysfs m_tree{"drives"};
  fs::path m_drives;
  std::vector<std::pair<std::string, std::string>> m_saved;
};

// The deepest mount at or above the mapped folder decides, and of two on one point the later. Its
// device is traced to the disk: sdb1 to sdb, mmcblk0p1 to mmcblk0, nvme0n1p2 to nvme0n1. Paths
// compare by whole components, so "usb2" does not lie on the mount "usb" and falls back to the
// root mount. Whatever cannot be traced to a removable disk counts as fixed.
TEST_F(DriveTypes, RemovableWhenTheFolderLiesOnTheMountOfARemovableDisk)
{
  // Each case maps Q: to `folder`, mounts the listed devices and marks the disks.
  const struct {
    const char* name;
    std::string folder;
    std::vector<std::pair<std::string, std::string>> mounts; // device, point below the drives
    std::vector<std::pair<std::string, bool>> disks;
    UINT expected;
  } cases[] = {
      {"partition of a removable disk", "usb", {{"/dev/sdb1", "usb"}}, {{"sdb", true}}, DRIVE_REMOVABLE},
      {"whole removable disk", "stick", {{"/dev/sdc", "stick"}}, {{"sdc", true}}, DRIVE_REMOVABLE},
      {"folder below the mount point",
       "card/data",
       {{"/dev/mmcblk0p1", "card"}},
       {{"mmcblk0", true}},
       DRIVE_REMOVABLE},
      {"nvme partition of a fixed disk",
       "ssd",
       {{"/dev/nvme0n1p2", "ssd"}},
       {{"nvme0n1", false}},
       DRIVE_FIXED},
      {"fixed disk", "disk", {{"/dev/sda1", "disk"}}, {{"sda", false}}, DRIVE_FIXED},
      {"a deeper fixed mount covers the removable one",
       "usb/inner",
       {{"/dev/sdb1", "usb"}, {"/dev/sda2", "usb/inner"}},
       {{"sdb", true}, {"sda", false}},
       DRIVE_FIXED},
      {"the later of two mounts on one point",
       "twice",
       {{"/dev/sda3", "twice"}, {"/dev/sdd1", "twice"}},
       {{"sda", false}, {"sdd", true}},
       DRIVE_REMOVABLE},
      {"a mount point with a blank",
       "my stick",
       {{"/dev/sde1", "my stick"}},
       {{"sde", true}},
       DRIVE_REMOVABLE},
      {"a sibling whose name begins alike", "usb2", {{"/dev/sdb1", "usb"}}, {{"sdb", true}}, DRIVE_FIXED},
      {"no device file", "ram", {{"tmpfs", "ram"}}, {}, DRIVE_FIXED},
      {"a disk sysfs does not know", "gone", {{"/dev/sdz1", "gone"}}, {}, DRIVE_FIXED},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The mount table starts afresh for each case, but nothing here removes the disks of earlier
    // ones. The row for an unknown disk therefore needs a name no other row creates, such as sdz.
    fs::remove(m_tree.MountTable());
    // Gives each folder a mount to fall back on. No disk is created for this device, so the
    // fallback is a fixed drive.
    m_tree.Mount("/dev/root", "/", "ext4");
    for (const auto& [device, point] : c.mounts) {
      fs::create_directories(m_drives / point);
      m_tree.Mount(device, (m_drives / point).string());
    }
    // States the flag again for each disk a row uses, so a row does not depend on those before it.
    for (const auto& [disk, removable] : c.disks)
      m_tree.BlockDevice(disk, removable);
    Map('Q', c.folder);
    // Hands the finished table on as a fuzzing seed named after the case; binary mode keeps its
    // bytes unchanged.
    std::ifstream in(m_tree.MountTable(), std::ios::binary);
    testsupport::LeaveFuzzSeed("mounttable", std::string(c.name) + ".txt",
                               std::string(std::istreambuf_iterator<char>(in), {}));
    EXPECT_EQ(GetDriveTypeW(L"Q:\\"), c.expected);
    // Both calls must agree: any type other than DRIVE_REMOVABLE has to give false here.
    EXPECT_EQ(platform::IsRemovableDrive(L'Q'), c.expected == DRIVE_REMOVABLE);
  }
}

TEST_F(DriveTypes, RootTextsAndUnmappedLetters)
{
  // Map creates the folder and returns its path, which is the mount point itself, so Q: lies
  // directly on the removable partition.
  m_tree.Mount("/dev/sdb1", Map('Q', "usb"));
  m_tree.BlockDevice("sdb", true);
  ::unsetenv("VELMORA_DRIVE_P");
  // A root is a letter of either case and a colon, with at most one slash of either kind after it.
  // "Q:\x" goes on past the root, "Q" lacks the colon and "1:" has no letter.
  const struct {
    const wchar_t* root;
    UINT expected;
  } cases[] = {
      {L"Q:\\", DRIVE_REMOVABLE},    {L"q:", DRIVE_REMOVABLE},     {L"Q:/", DRIVE_REMOVABLE},
      {L"Q:\\x", DRIVE_NO_ROOT_DIR}, {L"Q", DRIVE_NO_ROOT_DIR},    {L"", DRIVE_NO_ROOT_DIR},
      {L"1:\\", DRIVE_NO_ROOT_DIR},  {nullptr, DRIVE_NO_ROOT_DIR},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GetDriveTypeW(c.root), c.expected) << (c.root ? c.root : L"(null)");
  const char* home = std::getenv("HOME");
  // Copied before HOME is overwritten, since the pointer from getenv need not survive setenv.
  const std::string savedHome = home ? home : "";
  ::setenv("HOME", Drives().c_str(), 1);
  // HOME names the fake drives folder during this call, so the answer does not depend on what the
  // real home folder holds.
  EXPECT_EQ(GetDriveTypeW(L"P:\\"), DRIVE_NO_ROOT_DIR) << "neither set nor present";
  ::setenv("HOME", savedHome.c_str(), 1);
}

TEST_F(DriveTypes, AnUnreadableMountTableMakesEveryDriveFixed)
{
  Map('Q', "usb");
  m_tree.BlockDevice("sdb", true);
  // The disk is still marked removable in the fake sysfs, but without a table no mount leads from
  // the folder to it.
  platform::SetDriveTables((m_tree.Root() / "no-such-table").string(), m_tree.Root().string());
  EXPECT_EQ(GetDriveTypeW(L"Q:"), DRIVE_FIXED);
}

TEST_F(DriveTypes, LogicalDriveStringsAreTheMappedRootsEndedByAnEmptyOne)
{
  Map('P', "p");
  Map('Q', "q");
  std::vector<std::wstring> expected;
  // Built from the drives actually mapped, because the environment may map more letters than P:
  // and Q:. That is also why the check below asks for at least two.
  for (const std::wstring& d : platform::MappedDrives())
    expected.push_back(d + L"\\");
  ASSERT_GE(expected.size(), 2u);
  const DWORD needed = GetLogicalDriveStringsW(0, nullptr);
  // Each root takes 4 characters, as in "P:\" and its null, and one more null closes the list: two
  // drives need 4 * 2 + 1 = 9.
  EXPECT_EQ(needed, 4 * expected.size() + 1);

  // One character short, filled with a mark that shows whether the refused call wrote anything.
  std::vector<wchar_t> small(needed - 1, L'#');
  EXPECT_EQ(GetLogicalDriveStringsW(needed - 1, small.data()), needed) << "too small: the size it needs";
  EXPECT_EQ(small[0], L'#') << "nothing written";

  std::vector<wchar_t> buffer(needed + 5, L'#');
  // On success the closing null is not counted: two drives give 8, where the size query gave 9.
  ASSERT_EQ(GetLogicalDriveStringsW(static_cast<DWORD>(buffer.size()), buffer.data()), needed - 1);
  std::vector<std::wstring> roots;
  // Steps over each string and its null; the empty string at the end of the list stops the loop.
  for (const wchar_t* p = buffer.data(); *p; p += wcslen(p) + 1)
    roots.emplace_back(p);
  EXPECT_EQ(roots, expected);
  EXPECT_EQ(buffer[needed - 1], L'\0') << "the closing terminator";
}

} // namespace
