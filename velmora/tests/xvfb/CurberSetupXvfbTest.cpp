// The curber's setup from the running program on a private X server (Xvfb), driven with keys:
// Equipment > "New machine...", "Curber" from the type list on a pzGPS receiver, its options page
// with a controller chosen from its list (whose one configuration puts the mold in the middle of
// four tracks), the track, receiver and laser pages of mold and body, and the mold page, where a
// new mold is typed into the entry dialog; Finish. The file holds the choices and the mold (its
// ahead negated), the machine factory makes a four-track CCurber of it with that mold, and Edit
// machine setup... cancelled leaves the file byte for byte. The run's control box and sensor hub
// are on loopback, so nothing off this machine is contacted.
#include "dovrel/implement/Mold.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLBodyRecords.h"
#include "pemrin/machinefile/XMLImplementRecords.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "rigvane/curbers/Curber.h"
#include "rigvane/machine/MachineFactory.h"
#include "rigvane/setup/MachineOptionsDlg.h"
#include "velmora/tests/xvfb/MachineNetworkOnLoopback.h"
#include "zentha/GeoTypes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const wchar_t* kName = L"Curber 1";
constexpr const wchar_t* kSensor = L"pzGPS";
constexpr const wchar_t* kController = L"Power Curber 7700";
// Where the mold page shows its New... button in the screen's picture.
constexpr std::pair<int, int> kNewButton{392, 426};
// The program shows feet on a new machine; the file holds metres.
constexpr double kFoot = 1200.0 / 3937.0;

class CurberSetupOnX : public xvfbprogram::MachineWizardOnLoopback {
protected:
  // Where the type list offers the curber, where its sensor list offers a pzGPS receiver and
  // where its options page lists the controller (-1 for any it does not offer).
  static void Positions(int& type, int& sensor, int& controller)
  {
    type = sensor = controller = -1;
    CXMLMachineFile probe;
    if (!probe.NewDocument())
      return;
    std::vector<MachineTypePair> types;
    int index = -1;
    CMachineFactory::Instance()->GetMachineDisplayNames(kName, probe, types, index);
    for (size_t i = 0; i < types.size(); ++i)
      if (types[i].first == CCurber::StaticIdentifier())
        type = static_cast<int>(i);
    std::vector<SensorTypePair> sensors;
    std::vector<SensorLocationPair> locations;
    int sensorIndex = -1, locationIndex = -1;
    CMachineFactory::Instance()->GetSensorDisplayNames(kName, CCurber::StaticIdentifier(), CString(), probe, sensors,
                                                       locations, sensorIndex, locationIndex);
    for (size_t i = 0; i < sensors.size(); ++i)
      if (sensors[i].first == kSensor)
        sensor = static_cast<int>(i);
    if (CMachineOptionsDlg* options =
            CMachineFactory::Instance()->GetOptionPage(CCurber::StaticIdentifier(), kSensor, SMP_MOLD)) {
      const std::vector<ControlInterfaceOption>& list = options->ControlInterfaces();
      for (size_t i = 0; i < list.size(); ++i)
        if (list[i].identifier == kController)
          controller = static_cast<int>(i);
    }
    CMachineFactory::DestroyInstance();
  }
};

} // namespace

TEST_F(CurberSetupOnX, ANewCurberWithItsControllerAndAMoldIsMadeByTheFactoryAndACancelledEditLeavesItsFile)
{
  NetworkOnLoopback();
  if (HasFatalFailure())
    return;
  int type = -1, sensor = -1, controller = -1;
  Positions(type, sensor, controller);
  ASSERT_GE(type, 0) << "the type list offers no curber";
  ASSERT_GE(sensor, 0) << "the curber offers no pzGPS receiver";
  ASSERT_GE(controller, 0) << "the curber's options page offers no " << CStringA(kController).GetString();

  const xgrab::Picture empty = StartWithoutProject();
  ASSERT_GT(empty.width, 0) << "the program did not come up, or File > Close left the project";
  const fs::path rig = m_work / "Curber 1.mx3";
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

  // The options page: the position input holds the focus; the controller list is the next.
  walk = "Tab Home";
  for (int i = 0; i < controller; ++i)
    walk += " Down";
  Keys(walk);
  page = ScreenOnce([&](const xgrab::Picture& p) { return Difference(page, p) > 20u; });
  ASSERT_GT(page.width, 0) << "the controller list did not move";
  Shot("controller-chosen");

  // The pages behind it on a laser-aided receiver with the custom position input: the track
  // page, the mold's receiver, radio, comms, precisions and laser pages, the body's receiver,
  // comms, precisions and laser pages, and the mold page. The page count is known: a Next that
  // changes nothing fails rather than pressing on to find the last page.
  for (const char* leaving : {"options", "track", "mold receiver", "radio", "mold comms", "mold precisions",
                              "mold laser", "body receiver", "body comms", "body precisions", "body laser"}) {
    page = Next(page);
    ASSERT_GT(page.width, 0) << "Next on the " << leaving << " page showed nothing new";
    Shot(std::string("after-") + leaving);
  }

  // The mold page: New... opens the entry dialog, whose name edit holds the focus; name, below,
  // left, ahead and length are typed, the width left empty, and Return is OK.
  // The mold page's buttons take no focus from Tab (it walks the list and the sheet's buttons):
  // New... is clicked where the page shows it, the wizard standing centred in the program's
  // window on the server's fixed screen.
  const auto origin = m_xvfb->ScreenWindowOrigin();
  XDo("mousemove " + std::to_string(origin.x + kNewButton.first) + " " + std::to_string(origin.y + kNewButton.second) +
      " click 1");
  const xgrab::Picture entry = ScreenOnce([&](const xgrab::Picture& p) { return Difference(page, p) > 2000u; });
  if (entry.width == 0)
    Shot("after-new");
  ASSERT_GT(entry.width, 0) << "New... brought no entry dialog up";
  Shot("mold-entry");
  TypeOver({"Gutter", "0.1", "0.2", "0.5", "1.2"});
  const xgrab::Picture typed = Typed(entry, "mold");
  ASSERT_GT(typed.width, 0);
  Keys("Return");
  page = ScreenOnce([&](const xgrab::Picture& p) { return Difference(typed, p) > 2000u && Difference(page, p) > 20u; });
  ASSERT_GT(page.width, 0) << "OK left the entry dialog up, or the list showed no new mold";
  Shot("mold-listed");

  page = Next(page);
  ASSERT_GT(page.width, 0) << "Next on the mold page showed nothing new";
  Shot("closing");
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
  EXPECT_EQ(header.Type, CCurber::StaticIdentifier());
  EXPECT_EQ(header.CurrentSensorType, CString(kSensor));
  EXPECT_EQ(header.CurrentControlType, CString(kController));

  // The controller's one configuration: the mold in the middle, four tracks.
  XMLPropulsion propulsion;
  ASSERT_TRUE(file.ExtractRecord(propulsion, 0));
  EXPECT_EQ(propulsion.Type, CString(L"4Track"));
  XMLImplement mold;
  mold.Name = CMold::StaticIdentifier();
  ASSERT_TRUE(file.ExtractRecord(mold, 0));
  EXPECT_EQ(mold.Mounted, XMLImplement::MountedMid);

  XMLCurber curber;
  ASSERT_TRUE(file.ExtractRecord(curber, 0)) << "no curber record";
  ASSERT_EQ(curber.Molds.count(L"Gutter"), 1u) << "the typed mold is not in the file";
  const XMLMold& gutter = curber.Molds.at(L"Gutter");
  EXPECT_NEAR(gutter.Above, 0.1 * kFoot, 1e-6) << "below";
  EXPECT_NEAR(gutter.Right, 0.2 * kFoot, 1e-6) << "left";
  EXPECT_NEAR(gutter.Ahead, -0.5 * kFoot, 1e-6) << "ahead, negated";
  EXPECT_NEAR(gutter.Length, 1.2 * kFoot, 1e-6);
  EXPECT_EQ(gutter.Width, GEO_UNSET) << "the width left empty stays empty";

  std::unique_ptr<CMachine> machine(CMachineFactory::Instance()->CreateMachine(kName, &file));
  auto* made = dynamic_cast<CCurber*>(machine.get());
  ASSERT_NE(made, nullptr) << "the factory made no curber of the file";
  EXPECT_TRUE(made->HasFourTracks());
  EXPECT_EQ(made->Molds().count(L"Gutter"), 1u);
  machine.reset();
  CMachineFactory::DestroyInstance();
}
