// The bulldozer's setup from the running program on a private X server (Xvfb), driven with keys:
// Equipment > "New machine..." offers the bulldozer with a GNSS receiver first; its options page
// (a new dozer's defaults) and the receiver's pages lead to Finish, and the file holds a bulldozer.
// Equipment > "Edit machine setup..." on a GNSS dozer's machine file brings the wizard up on the
// dozer's type; Next takes it through the dozer's options page and the receiver's pages (the
// implement, communications, precisions and radio pages, as an existing "Generic" dozer gets
// them) to the completed page, and Finish writes the file, from which the machine factory makes
// a CBullDozer with its receiver and the choices of the options page. Edit machine setup... and
// Cancel then leave the file byte for byte.
#include "dovrel/gnss/GPS.h"
#include "pemrin/XMLMachineFile.h"
#include "rigvane/dozers/BullDozer.h"
#include "rigvane/machine/MachineFactory.h"
#include "velmora/tests/xvfb/MachineWizardOnX.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class DozerSetupOnX : public xvfbprogram::MachineWizardOnX {
protected:
  // The machine the factory makes of the file, with the file's header; null when the file has no
  // machine `name`.
  static std::unique_ptr<CMachine> ReadBack(const fs::path& path, const wchar_t* name, XMLMachine& header)
  {
    CXMLMachineFile file;
    if (!file.ReadFromFile(CString(path.wstring().c_str())))
      return nullptr;
    header.Name = name;
    if (!file.ExtractHeader(header, true))
      return nullptr;
    XMLGPS gps;
    gps.Name = header.CurrentMountPoint;
    gps.Type = CGPS::StaticIdentifier();
    EXPECT_TRUE(file.ExtractRecord(gps, 0)) << "no receiver record written by the receiver's pages";
    return std::unique_ptr<CMachine>(CMachineFactory::Instance()->CreateMachine(name, &file));
  }
  // Next on each page `leaving` names, then Finish (Return on the completed page); false when the
  // wizard did not close.
  bool PassPagesAndFinish(xgrab::Picture page, std::initializer_list<const char*> leaving,
                          const xgrab::Picture& empty)
  {
    for (const char* name : leaving) {
      page = Next(page);
      if (page.width == 0) {
        ADD_FAILURE() << "Next on the " << name << " page showed nothing new";
        return false;
      }
      Shot(std::string("after-") + name);
    }
    Keys("Return");
    const bool closed =
        ScreenOnce([&](const xgrab::Picture& p) { return Difference(empty, p) < 500u; }, 30s).width > 0;
    if (!closed)
      Shot("after-finish");
    return closed;
  }

  // A machine file of one GNSS dozer, "Dozer 1", with no stored choices but its control type.
  static void WriteDozerFile(const fs::path& path)
  {
    CXMLMachineFile file;
    ASSERT_TRUE(file.NewDocument());
    XMLMachine header;
    header.Name = L"Dozer 1";
    header.Type = CBullDozer::StaticIdentifier();
    header.CurrentSensorType = CGPS::StaticIdentifier();
    header.CurrentMountPoint = L"Implement Middle";
    header.CurrentControlType = L"Kordel";
    ASSERT_TRUE(file.CreateHeader(header));
    ASSERT_TRUE(file.WriteToFile(CString(path.wstring().c_str()), false));
  }
};

} // namespace

TEST_F(DozerSetupOnX, AGNSSDozerSetUpAndFinishedIsReadBackAsABulldozer)
{
  const xgrab::Picture empty = StartWithoutProject();
  ASSERT_GT(empty.width, 0) << "the program did not come up, or File > Close left the project";
  const fs::path dozerFile = m_work / "Dozer 1.mx3";
  WriteDozerFile(dozerFile);
  const std::string written = testsupport::ReadAll(dozerFile);

  xgrab::Picture page = OpenWizard(2, dozerFile, empty);
  ASSERT_GT(page.width, 0) << "Edit machine setup... brought no wizard up";
  Shot("name-and-type");
  ASSERT_TRUE(PassPagesAndFinish(
      page, {"name and type", "options", "implement", "comms", "precisions", "radio"}, empty))
      << "the wizard did not close on Finish";
  ASSERT_NE(testsupport::ReadAll(dozerFile), written) << "Finish wrote nothing into the machine file";

  EditCancelledAndExit(dozerFile, empty);
  if (HasFatalFailure())
    return;

  ::setenv("VELMORA_REGISTRY_FILE", (m_work / "registry.dat").c_str(), 1);
  XMLMachine header;
  std::unique_ptr<CMachine> machine = ReadBack(dozerFile, L"Dozer 1", header);
  EXPECT_EQ(header.Type, CBullDozer::StaticIdentifier());
  EXPECT_EQ(header.CurrentPositionInput, CString(L"Generic")) << "an existing dozer's default position input";
  EXPECT_EQ(header.CurrentControlType, CString(L"Kordel"));
  auto* dozer = dynamic_cast<CBullDozer*>(machine.get());
  ASSERT_NE(dozer, nullptr) << "the factory made no bulldozer of the file";
  EXPECT_EQ(dozer->Name(), CString(L"Dozer 1"));
  EXPECT_NE(dynamic_cast<CGPS*>(dozer->PositionSensor()), nullptr) << "the dozer's receiver";
  machine.reset();
  ::unsetenv("VELMORA_REGISTRY_FILE");
}

TEST_F(DozerSetupOnX, ANewMachineIsABulldozerOnItsReceiverWithTheNewDozersDefaults)
{
  const xgrab::Picture empty = StartWithoutProject();
  ASSERT_GT(empty.width, 0) << "the program did not come up, or File > Close left the project";
  const fs::path rig = m_work / "Dozer 2.mx3";
  const xgrab::Picture page = OpenWizard(1, rig, empty);
  ASSERT_GT(page.width, 0) << "New machine... brought no wizard up";
  Shot("name-and-type");
  // Without "Generic" as position input the communications page is not among the pages.
  ASSERT_TRUE(
      PassPagesAndFinish(page, {"name and type", "options", "implement", "precisions", "radio"}, empty))
      << "the wizard did not close on Finish";
  ASSERT_TRUE(fs::exists(rig) && fs::file_size(rig) > 0) << "Finish wrote no machine file";
  ExitProgram(*m_program);

  ::setenv("VELMORA_REGISTRY_FILE", (m_work / "registry.dat").c_str(), 1);
  XMLMachine header;
  std::unique_ptr<CMachine> machine = ReadBack(rig, L"Dozer 2", header);
  EXPECT_EQ(header.Type, CBullDozer::StaticIdentifier());
  EXPECT_EQ(header.CurrentSensorType, CGPS::StaticIdentifier());
  // The new dozer's "Kordel" choices, as a receiver on the mount offered first gets them: "Kordel"
  // is no receiver's position input, so the first offered stands, and it leaves out the Kordel
  // interface and the "Orvan Squared" and "Kordel" sensor inputs.
  EXPECT_EQ(header.CurrentPositionInput, CString(L"Dostrel"));
  EXPECT_EQ(header.CurrentControlType, CString(L"None"));
  EXPECT_EQ(header.CurrentSensorInput, CString(L"DO1"));
  auto* dozer = dynamic_cast<CBullDozer*>(machine.get());
  ASSERT_NE(dozer, nullptr) << "the factory made no bulldozer of the file";
  EXPECT_NE(dynamic_cast<CGPS*>(dozer->PositionSensor()), nullptr);
  machine.reset();
  ::unsetenv("VELMORA_REGISTRY_FILE");
}
