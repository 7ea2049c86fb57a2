// The Vodozori dozer's setup from the running program on a private X server (Xvfb), driven with
// keys: Equipment > "New machine..." with the second "Bulldozer" of the type list (the dozer on
// the maker's own blade sensing); its options page (only the configuration name: the position
// input, control type and sensor input are fixed for the wizard's later pages) renames the
// configuration; the receiver's pages lead to Finish. The file then holds a Vodozori dozer under
// the new name only, and the machine factory makes a CVodozoriDozer of it on its receiver.
#include "dovrel/gnss/GPS.h"
#include "pemrin/XMLMachineFile.h"
#include "rigvane/dozers/BullDozer.h"
#include "rigvane/dozers/VodozoriDozer.h"
#include "rigvane/machine/MachineFactory.h"
#include "velmora/tests/xvfb/MachineWizardOnX.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class VodozoriSetupOnX : public xvfbprogram::MachineWizardOnX {
protected:
  // How many entries below the bulldozer (a new file's type) the Vodozori dozer stands in the
  // type list, as the program's factory lists the types; -1 when it is not listed after it.
  static int StepsFromBulldozer()
  {
    CXMLMachineFile file;
    if (!file.NewDocument())
      return -1;
    std::vector<MachineTypePair> types;
    int index = -1;
    CMachineFactory::Instance()->GetMachineDisplayNames(L"New", file, types, index);
    int bulldozer = -1, vodozori = -1;
    for (int i = 0; i < static_cast<int>(types.size()); ++i) {
      if (types[static_cast<size_t>(i)].first == CBullDozer::StaticIdentifier())
        bulldozer = i;
      if (types[static_cast<size_t>(i)].first == CVodozoriDozer::StaticIdentifier())
        vodozori = i;
    }
    if (bulldozer < 0 || vodozori <= bulldozer || index != bulldozer)
      return -1;
    // Both read "Bulldozer".
    EXPECT_EQ(types[static_cast<size_t>(bulldozer)].second, types[static_cast<size_t>(vodozori)].second);
    return vodozori - bulldozer;
  }
};

} // namespace

TEST_F(VodozoriSetupOnX, ANewVodozoriDozerIsRenamedOnItsOptionsPageAndReadBackAsOne)
{
  const int steps = StepsFromBulldozer();
  ASSERT_GT(steps, 0) << "the Vodozori dozer is not listed after the bulldozer";

  const xgrab::Picture empty = StartWithoutProject();
  ASSERT_GT(empty.width, 0) << "the program did not come up, or File > Close left the project";
  const fs::path rig = m_work / "Dozer 3.mx3";
  xgrab::Picture page = OpenWizard(1, rig, empty);
  ASSERT_GT(page.width, 0) << "New machine... brought no wizard up";
  Shot("name-and-type");

  // From the name to the type list, then down to the second "Bulldozer".
  std::string walk = "Tab";
  for (int i = 0; i < steps; ++i)
    walk += " Down";
  Keys(walk);
  const xgrab::Picture chosen = ScreenOnce([&](const xgrab::Picture& p) { return Difference(page, p) > 20u; });
  ASSERT_GT(chosen.width, 0) << "the type list did not move";
  Shot("type-chosen");

  page = Next(Settled());
  ASSERT_GT(page.width, 0) << "Next on the name and type page showed nothing new";
  Shot("options");
  // The Vodozori options page: its name edit has the focus (the bulldozer's page has none);
  // " B" added to the configuration name.
  Keys("End space B");
  const xgrab::Picture renamed = ScreenOnce([&](const xgrab::Picture& p) { return Difference(page, p) > 20u; });
  ASSERT_GT(renamed.width, 0) << "the configuration name did not take the typed text";
  Shot("renamed");

  page = renamed;
  for (const char* leaving : {"options", "comms", "precisions", "radio"}) {
    page = Next(page);
    ASSERT_GT(page.width, 0) << "Next on the " << leaving << " page showed nothing new";
    Shot(std::string("after-") + leaving);
  }
  Keys("Return");
  const bool closed =
      ScreenOnce([&](const xgrab::Picture& p) { return Difference(empty, p) < 500u; }, 30s).width > 0;
  if (!closed)
    Shot("after-finish");
  ASSERT_TRUE(closed) << "the wizard did not close on Finish";
  ExitProgram(*m_program);

  ASSERT_TRUE(fs::exists(rig) && fs::file_size(rig) > 0) << "Finish wrote no machine file";
  ::setenv("VELMORA_REGISTRY_FILE", (m_work / "registry.dat").c_str(), 1);
  CXMLMachineFile file;
  ASSERT_TRUE(file.ReadFromFile(CString(rig.wstring().c_str())));
  XMLMachine header;
  header.Name = L"Dozer 3 B";
  ASSERT_TRUE(file.ExtractHeader(header, true)) << "no machine under the new name";
  EXPECT_EQ(header.Type, CVodozoriDozer::StaticIdentifier());
  EXPECT_EQ(header.CurrentSensorType, CGPS::StaticIdentifier());
  XMLMachine old;
  old.Name = L"Dozer 3";
  EXPECT_FALSE(file.ExtractHeader(old, true)) << "the old name is left in the file";

  std::unique_ptr<CMachine> machine(CMachineFactory::Instance()->CreateMachine(L"Dozer 3 B", &file));
  auto* dozer = dynamic_cast<CVodozoriDozer*>(machine.get());
  ASSERT_NE(dozer, nullptr) << "the factory made no Vodozori dozer of the file";
  EXPECT_EQ(dozer->Name(), CString(L"Dozer 3 B"));
  EXPECT_NE(dynamic_cast<CGPS*>(dozer->PositionSensor()), nullptr) << "the dozer's receiver";
  machine.reset();
  ::unsetenv("VELMORA_REGISTRY_FILE");
}
