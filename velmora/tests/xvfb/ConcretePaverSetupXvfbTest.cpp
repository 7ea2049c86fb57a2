// The concrete paver's setup from the running program on a private X server (Xvfb), driven with
// keys: Equipment > "New machine...", "Concrete Paver" from the type list on pzGPS receivers, its
// options page offering its controllers ("Generic" position input kept, "Gomaco G+" chosen as control
// output), the dual paver's pages behind it, Finish; the file names the paver and its controller, and the machine factory makes a
// CConcretePaver of it with its screed in paver mode. The run's control box and sensor hub are on
// loopback, so nothing off this machine is contacted.
#include "dovrel/implement/Screed.h"
#include "dovrel/machine_controllers/GomacoGPlus.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "rigvane/machine/MachineFactory.h"
#include "rigvane/pavers/ConcretePaver.h"
#include "velmora/tests/xvfb/MachineNetworkOnLoopback.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const wchar_t* kName = L"Paver 1";
constexpr const wchar_t* kSensor = L"pzGPS";

class ConcretePaverSetupOnX : public xvfbprogram::MachineWizardOnLoopback {
protected:
  // Where the type list offers the concrete paver, and where its sensor list offers pzGPS
  // receivers (-1 for either when it does not).
  static void Positions(int& type, int& sensor)
  {
    type = sensor = -1;
    CXMLMachineFile probe;
    if (!probe.NewDocument())
      return;
    std::vector<MachineTypePair> types;
    int index = -1;
    CMachineFactory::Instance()->GetMachineDisplayNames(kName, probe, types, index);
    for (size_t i = 0; i < types.size(); ++i)
      if (types[i].first == CConcretePaver::StaticIdentifier())
        type = static_cast<int>(i);
    std::vector<SensorTypePair> sensors;
    std::vector<SensorLocationPair> locations;
    int sensorIndex = -1, locationIndex = -1;
    CMachineFactory::Instance()->GetSensorDisplayNames(kName, CConcretePaver::StaticIdentifier(), CString(), probe,
                                                       sensors, locations, sensorIndex, locationIndex);
    for (size_t i = 0; i < sensors.size(); ++i)
      if (sensors[i].first == kSensor)
        sensor = static_cast<int>(i);
    CMachineFactory::DestroyInstance();
  }
};

} // namespace

TEST_F(ConcretePaverSetupOnX, ANewConcretePaverChosenOnItsOptionsPageIsMadeByTheFactory)
{
  NetworkOnLoopback();
  if (HasFatalFailure())
    return;
  int type = -1, sensor = -1;
  Positions(type, sensor);
  ASSERT_GE(type, 0) << "the type list offers no concrete paver";
  ASSERT_GE(sensor, 0) << "the concrete paver offers no pzGPS receivers";

  const xgrab::Picture empty = StartWithoutProject();
  ASSERT_GT(empty.width, 0) << "the program did not come up, or File > Close left the project";
  const fs::path rig = m_work / "Paver 1.mx3";
  xgrab::Picture page = OpenWizard(1, rig, empty);
  ASSERT_GT(page.width, 0) << "New machine... brought no wizard up";
  Shot("name-and-type");

  // The type list (the first combo after the name) from its top, then the sensor list likewise.
  std::string walk = "Tab Home";
  for (int i = 0; i < type; ++i)
    walk += " Down";
  walk += " Tab Home";
  for (int i = 0; i < sensor; ++i)
    walk += " Down";
  Keys(walk);
  page = ScreenOnce([&](const xgrab::Picture& p) { return Difference(page, p) > 20u; });
  ASSERT_GT(page.width, 0) << "the type list did not move";
  Shot("type-chosen");

  page = Next(page);
  ASSERT_GT(page.width, 0) << "Next on the name and type page showed nothing new";
  Shot("options");
  // The control output list (after the position input list) on its second entry, "Gomaco G+".
  Keys("Tab Home Down");
  page = ScreenOnce([&](const xgrab::Picture& p) { return Difference(page, p) > 20u; });
  ASSERT_GT(page.width, 0) << "the control output list did not move";
  Shot("controller-chosen");

  // The pages behind the options page (slope, track, the left antenna and its receiver's radio,
  // precisions, comms and receiver pages, the right antenna), then the closing page, where Finish
  // stands in Next's place. The page count is known: a Next that changes nothing fails, and a
  // Return pressed before the closing page is a Next, which leaves the wizard open.
  for (const char* leaving : {"options", "slope", "track", "left antenna", "radio", "precisions", "comms",
                              "receiver", "right antenna"}) {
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
  ASSERT_TRUE(fs::exists(rig) && fs::file_size(rig) > 0) << "Finish wrote no machine file";
  EditCancelledAndExit(rig, empty);
  if (HasFatalFailure())
    return;

  CXMLMachineFile file;
  ASSERT_TRUE(file.ReadFromFile(CString(rig.wstring().c_str())));
  XMLMachine header;
  header.Name = kName;
  ASSERT_TRUE(file.ExtractHeader(header, true));
  EXPECT_EQ(header.Type, CConcretePaver::StaticIdentifier());
  EXPECT_EQ(header.CurrentSensorType, CString(kSensor));
  // A new machine's options page starts on "Generic"; the control output is the one chosen.
  EXPECT_EQ(header.CurrentPositionInput, CString(L"Generic"));
  EXPECT_EQ(header.CurrentControlType, CString(L"Gomaco G+"));

  std::unique_ptr<CMachine> machine(CMachineFactory::Instance()->CreateMachine(kName, &file));
  auto* paver = dynamic_cast<CConcretePaver*>(machine.get());
  ASSERT_NE(paver, nullptr) << "the factory made no concrete paver of the file";
  ASSERT_NE(paver->Screed(), nullptr);
  EXPECT_TRUE(paver->Screed()->PaverControlTitle());
  EXPECT_NE(dynamic_cast<CGomacoGPlus*>(paver->PaverController()), nullptr)
      << "the file's paver has no Gomaco G+";
  machine.reset();
  CMachineFactory::DestroyInstance();
}
