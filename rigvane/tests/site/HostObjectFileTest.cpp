// Another client's host object read from the site folder: the file name joined with the
// platform's path rules, a bounded read, and no machine from a file that is missing, too large,
// truncated or not a machine file.
#include "rigvane/site/HostObjectFile.h"

#include "pemrin/XMLMachineFile.h"
#include "platform/base/CodePage.h"
#include "rigvane/machine/MachineFactory.h"
#include "rigvane/machine/VirtualMachine.h"
#include "testsupport/FuzzSeeds.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

namespace {

// Builds a minimal machine file in memory: a new document with only a header holding the given
// name, written out as UTF-8. The string is made with an explicit length, so the bytes are copied
// as a block and not up to the first zero.
std::string MachineFileBytes(const wchar_t* name)
{
  CXMLMachineFile file;
  file.NewDocument();
  XMLMachine header;
  header.Name = name;
  file.CreateHeader(header);
  const CStringA utf8 = file.WriteToStringUtf8(false);
  return std::string(utf8.GetString(), static_cast<std::size_t>(utf8.GetLength()));
}

void Write(const std::filesystem::path& path, const std::string& bytes)
{
  // The stream is a temporary that closes at the end of this statement, so the bytes are in the
  // file before a test loads it. Opening it also empties an existing file, which lets a test reuse
  // one name.
  std::ofstream(path, std::ios::binary) << bytes;
}

// Gives each test a folder of its own and drops the machine factory singleton afterwards, so no
// test inherits the factory of the one before.
class HostObjectFile : public ::testing::Test {
protected:
  testsupport::TempFolder site{"rigvane-hostobject"};
  CString Folder() const { return CString(site.Path().wstring().c_str()); }
  void TearDown() override { CMachineFactory::DestroyInstance(); }
};

TEST(HostObjectFileName, OnlyOnePlainNameIsJoinedToTheFolder)
{
  EXPECT_EQ(host_object::FileName(0), CString(L"0.mx3"));
  // The largest 32-bit id has to print as unsigned; read as signed it would come out as -1.
  EXPECT_EQ(host_object::FileName(4294967295u), CString(L"4294967295.mx3"));
  struct Case {
    const wchar_t* name;
    bool plain;
  };
  // Both kinds of slash, a drive prefix and the two dot names are refused, whatever the platform
  // itself takes for a separator.
  const Case cases[] = {
      {L"17.mx3", true},     {L"", false},          {L".", false},
      {L"..", false},        {L"../17.mx3", false}, {L"a/17.mx3", false},
      {L"a\\17.mx3", false}, {L"C:17.mx3", false},  {L"/17.mx3", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(host_object::IsPlainFileName(c.name), c.plain) << platform::ToUtf8(CString(c.name));
    // An empty path is the sign of refusal, and it comes back for exactly the names that are not
    // plain.
    EXPECT_EQ(host_object::JoinedPath(L"/site", c.name).empty(), !c.plain);
  }
  // Joined with the platform's separator, never a backslash.
  EXPECT_EQ(host_object::JoinedPath(L"/site", L"17.mx3"), "/site/17.mx3");
  // An empty folder also gives an empty path, not the bare name, which would be looked up in the
  // working directory.
  EXPECT_EQ(host_object::JoinedPath(CString(), L"17.mx3"), "");
}

TEST_F(HostObjectFile, AMachineFileBecomesAVirtualMachine)
{
  ASSERT_TRUE(site.Made());
  const std::string bytes = MachineFileBytes(L"Dozer 4");
  Write(site.Path() / "12.mx3", bytes);
  testsupport::LeaveFuzzSeed("hostobject", "machine.mx3", bytes);
  // LoadMachine hands over a raw pointer that the caller owns, hence the unique_ptr. The id 12
  // leads to the file 12.mx3 written above.
  std::unique_ptr<CVirtualMachine> machine(host_object::LoadMachine(Folder(), 12));
  ASSERT_NE(machine, nullptr);
  EXPECT_TRUE(machine->Machine() != nullptr);
  // Another id names another (missing) file.
  EXPECT_EQ(host_object::LoadMachine(Folder(), 13), nullptr);
}

TEST_F(HostObjectFile, ABadFileGivesNoMachine)
{
  ASSERT_TRUE(site.Made());
  const std::string good = MachineFileBytes(L"Dozer 4");
  struct Case {
    const char* what;
    std::string bytes;
  };
  // The "not XML" bytes start with a zero, so their length is passed explicitly; built from the
  // pointer alone the string would be empty and repeat the first case.
  const Case cases[] = {
      {"empty", ""},
      {"truncated", good.substr(0, good.size() / 2)},
      {"not a machine file", "<?xml version='1.0'?><Other><Name>x</Name></Other>"},
      {"not XML", std::string("\x00\xFF\xFE garbage", 12)},
      {"names a DTD", "<?xml version='1.0'?><!DOCTYPE x SYSTEM 'file:///etc/passwd'><x/>"},
  };
  for (const Case& c : cases) {
    // Each case overwrites the same file, so the id stays 12 throughout.
    Write(site.Path() / "12.mx3", c.bytes);
    testsupport::LeaveFuzzSeed("hostobject", std::string(c.what) + ".mx3", c.bytes);
    EXPECT_EQ(host_object::LoadMachine(Folder(), 12), nullptr) << c.what;
  }
}

TEST_F(HostObjectFile, AReadStopsAtItsBound)
{
  ASSERT_TRUE(site.Made());
  const std::filesystem::path path = site.Path() / "big.bin";
  Write(path, std::string(40000, 'x'));
  std::string bytes;
  // The bound is inclusive: 40000 bytes fail against 39999 and pass against 40000. A file over the
  // bound leaves the output empty and not filled with its first 39999 bytes.
  EXPECT_FALSE(host_object::ReadBounded(path.string(), 39999, bytes));
  EXPECT_TRUE(bytes.empty());
  EXPECT_TRUE(host_object::ReadBounded(path.string(), 40000, bytes));
  EXPECT_EQ(bytes.size(), 40000u);
  EXPECT_FALSE(host_object::ReadBounded((site.Path() / "missing").string(), 100, bytes));
  EXPECT_FALSE(host_object::ReadBounded(site.Path().string(), 100, bytes)); // a folder
}

} // namespace
