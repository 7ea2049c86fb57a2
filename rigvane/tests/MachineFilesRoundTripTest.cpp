// Every machine type the factory lists: a new machine of that type saved, read back by another
// machine and saved again writes the same bytes from its first save on. Records a type writes
// after the machine's own used to land behind the set-point presets on a first save and in front
// of them on the next, so a file changed on every first reopening.
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "platform/base/CodePage.h"
#include "rigvane/machine/Machine.h"
#include "rigvane/machine/MachineFactory.h"
#include "testsupport/TempFolder.h"
#include "zentha/Paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

std::string FileBytes(const std::filesystem::path& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// With the program's version text set, as the program sets it at start-up (a file without one
// reads as written by an old version).
class MachineFilesRoundTrip : public ::testing::Test {
protected:
  void SetUp() override
  {
    m_version = _halvexApplicationVersion();
    _setHalvexApplicationVersion(L"1.0.0.0");
  }
  void TearDown() override
  {
    _setHalvexApplicationVersion(m_version.c_str());
    CMachineFactory::DestroyInstance();
  }
  std::wstring m_version;
};

} // namespace

TEST_F(MachineFilesRoundTrip, EveryListedTypeWritesTheSameBytesFromItsFirstSaveOn)
{
  testsupport::TempFolder folder{"machine-files"};
  ASSERT_TRUE(folder.Made());
  CXMLMachineFile empty;
  empty.NewDocument();
  std::vector<MachineTypePair> types;
  int index = 0;
  CMachineFactory::Instance()->GetMachineDisplayNames(L"", empty, types, index);
  ASSERT_GT(types.size(), 10u);
  for (const MachineTypePair& type : types) {
    SCOPED_TRACE(platform::ToUtf8(type.first));
    const std::filesystem::path path = folder.Path() / (platform::ToUtf8(type.first) + ".mx3");
    const CString pathText = platform::FromUtf8(path.string());
    XMLMachine header;
    header.Name = L"Unit 4";
    header.Type = type.first;
    {
      std::unique_ptr<CMachine> fresh(CMachineFactory::Instance()->CreateMachine(header));
      ASSERT_NE(fresh, nullptr);
      ASSERT_TRUE(fresh->SaveXML(pathText, false));
    }
    const std::string first = FileBytes(path);
    ASSERT_FALSE(first.empty());
    for (int round = 1; round <= 2; ++round) {
      SCOPED_TRACE(round);
      CXMLMachineFile file;
      ASSERT_TRUE(file.ReadFromFile(pathText));
      std::unique_ptr<CMachine> machine(CMachineFactory::Instance()->CreateMachine(L"Unit 4", &file));
      ASSERT_NE(machine, nullptr);
      EXPECT_EQ(machine->Identifier(), type.first);
      ASSERT_TRUE(machine->SaveXML(pathText, false));
      EXPECT_EQ(FileBytes(path), first);
    }
  }
}
