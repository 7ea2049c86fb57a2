// A dozer without a blade mast set up from the running program on a private X server (Xvfb),
// driven with keys: Equipment > "New machine..." offers the bulldozer with a GNSS receiver first;
// the receiver's location chosen as "Body Front and Rear" (one antenna at the front of the body,
// one at the rear), the pages passed with Next and finished, the file holds a bulldozer on that
// mount, from which the machine factory makes the mastless dozer with its receiver and the blade
// record's two body antennas.
#include "dovrel/gnss/GPS.h"
#include "dovrel/implement/MastlessBlade.h"
#include "pemrin/SensorMountPoint.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLImplementRecords.h"
#include "rigvane/dozers/MastlessDozer.h"
#include "rigvane/machine/MachineFactory.h"
#include "velmora/tests/xvfb/MachineWizardOnX.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class MastlessDozerSetupOnX : public xvfbprogram::MachineWizardOnX {
protected:
  // Where "Body Front and Rear" stands in the location list the wizard offers a new bulldozer on
  // its first receiver type; -1 when it is not offered.
  static int FrontAndRearLocation()
  {
    CXMLMachineFile file;
    file.NewDocument();
    std::vector<SensorTypePair> types;
    std::vector<SensorLocationPair> locations;
    int typeIndex = -1, locationIndex = -1;
    CMachineFactory::Instance()->GetSensorDisplayNames(L"Dozer 3", CBullDozer::StaticIdentifier(), CString(), file,
                                                       types, locations, typeIndex, locationIndex);
    if (types.empty())
      return -1;
    locations.clear();
    CMachineFactory::Instance()->GetSensorDisplayNames(L"Dozer 3", CBullDozer::StaticIdentifier(),
                                                       types.front().second, file, types, locations, typeIndex,
                                                       locationIndex);
    for (std::size_t i = 0; i < locations.size(); ++i)
      if (locations[i].first == SMP_BODY_FRONT_AND_REAR)
        return static_cast<int>(i);
    return -1;
  }

  // Next on each page `leaving` names, then Finish (Return on the completed page); false when a
  // page did not change or the wizard did not close. The pages are named, not counted by waiting
  // for a Next that changes nothing, which would wait out the whole page time-out every run.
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
};

} // namespace

TEST_F(MastlessDozerSetupOnX, ANewBulldozerOnFrontAndRearBodyAntennasIsReadBackAsAMastlessDozer)
{
  ::setenv("VELMORA_REGISTRY_FILE", (m_work / "registry.dat").c_str(), 1);
  const int location = FrontAndRearLocation();
  ASSERT_GE(location, 0) << "the bulldozer's receiver is not offered on the front and rear of the body";

  const xgrab::Picture empty = StartWithoutProject();
  ASSERT_GT(empty.width, 0) << "the program did not come up, or File > Close left the project";
  const fs::path rig = m_work / "Dozer 3.mx3";
  xgrab::Picture page = OpenWizard(1, rig, empty);
  ASSERT_GT(page.width, 0) << "New machine... brought no wizard up";
  Shot("name-and-type");

  // From the name over the type and the receiver to its location (Tab), its first entry (Home),
  // then down to "Body Front and Rear".
  std::string walk = "Tab Tab Tab Home";
  for (int i = 0; i < location; ++i)
    walk += " Down";
  Keys(walk);
  if (location > 0) {
    const xgrab::Picture chosen = ScreenOnce([&](const xgrab::Picture& p) { return Difference(page, p) > 20u; });
    ASSERT_GT(chosen.width, 0) << "the location list did not move";
  }
  page = Shot("front-and-rear-chosen");
  // A new dozer's position input is not "Generic", so the communications page is not among them.
  ASSERT_TRUE(
      PassPagesAndFinish(page, {"name and type", "options", "implement", "precisions", "radio"}, empty))
      << "the wizard did not close on Finish";
  ASSERT_TRUE(fs::exists(rig) && fs::file_size(rig) > 0) << "Finish wrote no machine file";
  ExitProgram(*m_program);

  CXMLMachineFile file;
  ASSERT_TRUE(file.ReadFromFile(CString(rig.wstring().c_str())));
  XMLMachine header;
  header.Name = L"Dozer 3";
  ASSERT_TRUE(file.ExtractHeader(header, true));
  EXPECT_EQ(header.Type, CBullDozer::StaticIdentifier());
  EXPECT_EQ(header.CurrentMountPoint, CString(L"Body Front and Rear"));
  std::unique_ptr<CMachine> machine(CMachineFactory::Instance()->CreateMachine(L"Dozer 3", &file));
  auto* dozer = dynamic_cast<CMastlessDozer*>(machine.get());
  ASSERT_NE(dozer, nullptr) << "the factory made no mastless dozer of the file";
  EXPECT_EQ(dozer->Identifier(), CString(L"MastlessDozer"));
  EXPECT_NE(dynamic_cast<CGPS*>(dozer->PositionSensor()), nullptr) << "the dozer's receiver";
  ASSERT_NE(dozer->MastlessBlade(), nullptr);
  // The wizard's one mount of the pair, with the body antenna's own entry in front of it.
  XMLImplement blade;
  blade.Name = CBullDozer::kBladeName;
  ASSERT_TRUE(file.ExtractRecord(blade, 0));
  std::string names;
  for (const XMLOffset3D& mount : blade.PointsOfInterest)
    names += std::string(CStringA(mount.Name).GetString()) + ";";
  EXPECT_EQ(names, "Body;Body Front and Rear;");
  // A new file has no record of the dozer's own: the record's slant defaults place the body
  // antenna 4 m behind the blade (the mean blade offset) and the rear one 3 m behind that.
  EXPECT_NEAR(dozer->MastlessBlade()->SensorOffsetAhead(), -4.0, 1e-9) << "the body antenna's own offset";
  EXPECT_NEAR(dozer->MastlessBlade()->AuxSensorOffsetAhead(), -7.0, 1e-9);
  machine.reset();
  ::unsetenv("VELMORA_REGISTRY_FILE");
}
