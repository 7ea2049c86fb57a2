// The compacting roller's setup from the running program on a private X server (Xvfb), driven with
// keys: Equipment > "New machine...", "Compacting Roller" from the type list, the position input
// and the sensor input (the hub, "Vendrak") chosen on its options page, the receiver's
// pages, a bound switched on the units-and-extents page, the first row switched on both display
// pages with a key and the overlay's second row with a click, Finish; the machine factory makes a
// CAsphaltCompactor of the file with those records and the hub on loopback; Edit machine setup... cancelled
// leaves the file as it was. The soil compactor likewise: "Compactor" from the type list, its
// position input chosen on its options page, its receiver's pages, Finish; the factory makes a
// CCompactor of the file, and Edit machine setup... cancelled leaves it as it was. The run's control
// box and sensor hub are on loopback, so nothing off this machine is contacted.
#include "dovrel/gnss/GPS.h"
#include "dovrel/gnss/ReceiverVariants.h"
#include "dovrel/implement/CompactorBlade.h"
#include "dovrel/propulsion/Wheels.h"
#include "pemrin/XMLAsphaltCompactorFile.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLImplementRecords.h"
#include "rigvane/compactors/AsphaltCompactor.h"
#include "rigvane/compactors/Compactor.h"
#include "rigvane/machine/MachineFactory.h"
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

constexpr const wchar_t* kName = L"Roller 1";
// The program's length unit in a new run: the US survey foot.
constexpr double kFoot = 1200.0 / 3937.0;

class CompactorSetupOnX : public xvfbprogram::MachineWizardOnLoopback {
protected:
  // The compactor record a new roller of this run starts from: the type's own defaults, as the
  // units-and-extents page writes them into a new file.
  static XMLAsphaltCompactor TypeDefaults()
  {
    CXMLMachineFile file;
    XMLAsphaltCompactor record;
    if (!file.NewDocument())
      return record;
    XMLMachine header;
    header.Name = kName;
    header.Type = CAsphaltCompactor::StaticIdentifier();
    if (!file.CreateHeader(header))
      return record;
    CXMLMachineFile shared(&file);
    if (CMachine* machine = CMachineFactory::Instance()->CreateMachine(kName, &shared)) {
      machine->BuildXML(shared);
      delete machine;
    }
    AsphaltCompactorXMLHandler::Extract(&shared, record);
    CMachineFactory::DestroyInstance();
    return record;
  }

  // Keys on the page shown in `page`; the screen once they have changed it.
  xgrab::Picture Changed(const xgrab::Picture& page, const std::string& keys, const char* what)
  {
    Keys(keys);
    const xgrab::Picture changed =
        ScreenOnce([&](const xgrab::Picture& p) { return Difference(page, p) > 20u; });
    EXPECT_GT(changed.width, 0) << what;
    Shot(what);
    return changed;
  }

  // Where the overlay display page shows its second row's text.
  struct Spot {
    int x, y;
  };
  static constexpr Spot kOverlaySecondRow{300, 273};
};

} // namespace

TEST_F(CompactorSetupOnX, ANewRollerOnTheHubIsReadBackWithThePagesChoices)
{
  NetworkOnLoopback();
  if (HasFatalFailure())
    return;
  int steps = -1;
  {
    // Where the type list offers the roller.
    CXMLMachineFile probe;
    ASSERT_TRUE(probe.NewDocument());
    std::vector<MachineTypePair> types;
    int index = -1;
    CMachineFactory::Instance()->GetMachineDisplayNames(kName, probe, types, index);
    for (size_t i = 0; i < types.size(); ++i)
      if (types[i].first == CAsphaltCompactor::StaticIdentifier())
        steps = static_cast<int>(i) - (index < 0 ? 0 : index);
    CMachineFactory::DestroyInstance();
  }
  ASSERT_GT(steps, 0) << "the type list offers no compacting roller after its first entry";
  const XMLAsphaltCompactor defaults = TypeDefaults();
  ASSERT_FALSE(defaults.buttonEntries.empty()) << "a new roller has no button entries";
  ASSERT_FALSE(defaults.overlayEntries.empty()) << "a new roller has no overlay entries";
  ASSERT_TRUE(defaults.quantities.count(ACQ_STIFFNESS));

  const xgrab::Picture empty = StartWithoutProject();
  ASSERT_GT(empty.width, 0) << "the program did not come up, or File > Close left the project";
  const testsupport::XServer::Origin origin = m_xvfb->ScreenWindowOrigin();
  const fs::path rig = m_work / "Roller 1.mx3";
  xgrab::Picture page = OpenWizard(1, rig, empty);
  ASSERT_GT(page.width, 0) << "New machine... brought no wizard up";
  Shot("name-and-type");

  std::string walk = "Tab";
  for (int i = 0; i < steps; ++i)
    walk += " Down";
  page = Changed(page, walk, "type-chosen");
  ASSERT_GT(page.width, 0) << "the type list did not move";

  // The options page: the position input (the first combo, with the focus) from "Hublen", whose
  // rule leaves the hub out of the sensor inputs, to "Dostrel"; then the sensor input (the second
  // shown combo) to its last choice, the hub.
  page = Next(page);
  ASSERT_GT(page.width, 0) << "Next on the name and type page showed nothing new";
  Shot("options");
  page = Changed(page, "Down", "position-chosen");
  ASSERT_GT(page.width, 0) << "the position input did not move";
  page = Changed(page, "Tab End", "sensor-hub");
  ASSERT_GT(page.width, 0) << "the sensor input did not move to the hub";

  for (const char* leaving : {"options", "antenna", "precisions", "radio"}) {
    page = Next(page);
    ASSERT_GT(page.width, 0) << "Next on the " << leaving << " page showed nothing new";
    Shot(std::string("after-") + leaving);
  }
  // Units and extents, on its first tab (stiffness): past the units combo and the lower bound's
  // button to the lower bound's switch, pressed.
  page = Changed(page, "Tab Tab Tab space", "lower-switched");
  ASSERT_GT(page.width, 0) << "the lower bound's switch did not change";

  // Both display pages: the first row's check box, which has the focus, pressed. The overlay
  // page differs from the button page in little more than its title and check marks.
  page = Next(page);
  ASSERT_GT(page.width, 0) << "Next on the units and extents page showed nothing new";
  page = Changed(page, "space", "button-row-switched");
  ASSERT_GT(page.width, 0) << "the first row's check box did not change on the button page";
  Keys("alt+n");
  page = ScreenOnce([&](const xgrab::Picture& p) { return Difference(page, p) > 100u; });
  ASSERT_GT(page.width, 0) << "Next on the button page showed nothing new";
  page = Shot("overlay");
  page = Changed(page, "space", "overlay-row-switched");
  ASSERT_GT(page.width, 0) << "the first row's check box did not change on the overlay page";
  // The second row clicked on its text (the wizard centred on the 1024 x 768 screen).
  ASSERT_TRUE(m_xvfb->ClickAt(origin, kOverlaySecondRow.x, kOverlaySecondRow.y));
  page = ScreenOnce([&](const xgrab::Picture& p) { return Difference(page, p) > 20u; });
  ASSERT_GT(page.width, 0) << "the click did not change the second row's check box";
  page = Shot("overlay-row-clicked");

  // The closing page, whose default button is Finish.
  page = Next(page);
  ASSERT_GT(page.width, 0) << "Next on the overlay page showed nothing new";
  Shot("complete");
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
  EXPECT_EQ(header.Type, CAsphaltCompactor::StaticIdentifier());
  EXPECT_EQ(header.CurrentPositionInput, CString(L"Dostrel"));
  EXPECT_EQ(header.CurrentSensorInput, CString(L"Vendrak"));

  // The hub's address the options page gave the new file (the control box's): the run's loopback,
  // never an address off the machine.
  XMLVendrak hub;
  ASSERT_TRUE(file.ExtractRecord(hub, 0)) << "the file names no sensor hub";
  EXPECT_EQ(hub.IpAddr, CString(xvfbprogram::MachineNetworkOnLoopback::kHost));

  XMLAsphaltCompactor expected = defaults;
  XMLAsphaltCompactorQuantity& stiffness = expected.quantities[ACQ_STIFFNESS];
  stiffness.lowerBoundEnabled = !stiffness.lowerBoundEnabled;
  expected.buttonEntries.front().second = !expected.buttonEntries.front().second;
  ASSERT_GE(expected.overlayEntries.size(), 2u);
  for (size_t row : {0u, 1u})
    expected.overlayEntries[row].second = !expected.overlayEntries[row].second;
  XMLAsphaltCompactor written;
  ASSERT_TRUE(AsphaltCompactorXMLHandler::Extract(&file, written)) << "the file holds no compactor record";
  EXPECT_EQ(written.buttonEntries, expected.buttonEntries);
  EXPECT_EQ(written.overlayEntries, expected.overlayEntries);
  EXPECT_EQ(written.quantities[ACQ_STIFFNESS], stiffness);
  for (const auto& [quantity, record] : expected.quantities) {
    if (quantity == ACQ_STIFFNESS)
      continue;
    EXPECT_EQ(written.quantities[quantity], record) << "quantity " << static_cast<int>(quantity);
  }

  std::unique_ptr<CMachine> machine(CMachineFactory::Instance()->CreateMachine(kName, &file));
  auto* roller = dynamic_cast<CAsphaltCompactor*>(machine.get());
  ASSERT_NE(roller, nullptr) << "the factory made no compacting roller of the file";
  EXPECT_EQ(roller->CompactorRecord(), written);
  EXPECT_EQ(roller->SensorHubRecord(), hub) << "the roller does not take the file's hub";
  EXPECT_NE(roller->CompactionSensor(), nullptr) << "the hub input gave the roller no compaction sensor";
  machine.reset();
  CMachineFactory::DestroyInstance();
}

TEST_F(CompactorSetupOnX, ANewSoilCompactorIsMadeWithTheOptionsPagesChoice)
{
  constexpr const wchar_t* kSoilName = L"Soil 1";
  NetworkOnLoopback();
  if (HasFatalFailure())
    return;
  // Where the type list offers the compactor, and the receiver type a new one starts with.
  int steps = -1;
  CString sensorType;
  {
    CXMLMachineFile probe;
    ASSERT_TRUE(probe.NewDocument());
    std::vector<MachineTypePair> types;
    int index = -1;
    CMachineFactory::Instance()->GetMachineDisplayNames(kSoilName, probe, types, index);
    for (size_t i = 0; i < types.size(); ++i)
      if (types[i].first == CCompactor::StaticIdentifier())
        steps = static_cast<int>(i) - (index < 0 ? 0 : index);
    std::vector<SensorTypePair> sensors;
    std::vector<SensorLocationPair> locations;
    int sensorIndex = -1, locationIndex = -1;
    CMachineFactory::Instance()->GetSensorDisplayNames(kSoilName, CCompactor::StaticIdentifier(), CString(),
                                                       probe, sensors, locations, sensorIndex, locationIndex);
    if (!sensors.empty())
      sensorType = sensors[sensorIndex < 0 ? 0 : sensorIndex].first;
    CMachineFactory::DestroyInstance();
  }
  ASSERT_GT(steps, 0) << "the type list offers no compactor after its first entry";
  ASSERT_FALSE(sensorType.IsEmpty()) << "the compactor offers no receiver";
  // The pages Next leaves: the options page, the antenna and precisions pages (no connection page
  // for a position input other than "Generic"), the radio page for the plain and code-differential
  // receivers; then the closing page.
  std::vector<std::string> leaving{"options", "antenna", "precisions"};
  if (sensorType == CGPS::StaticIdentifier() || sensorType == CHalvexCodeDifferentialGPS::StaticIdentifier())
    leaving.push_back("radio");

  const xgrab::Picture empty = StartWithoutProject();
  ASSERT_GT(empty.width, 0) << "the program did not come up, or File > Close left the project";
  const fs::path rig = m_work / "Soil 1.mx3";
  xgrab::Picture page = OpenWizard(1, rig, empty);
  ASSERT_GT(page.width, 0) << "New machine... brought no wizard up";
  Shot("soil-name-and-type");
  std::string walk = "Tab";
  for (int i = 0; i < steps; ++i)
    walk += " Down";
  page = Changed(page, walk, "soil-type-chosen");
  ASSERT_GT(page.width, 0) << "the type list did not move";

  // The options page: the position input (the first combo, with the focus) from its first
  // choice, "Dostrel", to the next, "Dostrel-UHF/SS".
  page = Next(page);
  ASSERT_GT(page.width, 0) << "Next on the name and type page showed nothing new";
  Shot("soil-options");
  page = Changed(page, "Down", "soil-position-chosen");
  ASSERT_GT(page.width, 0) << "the position input did not move";

  for (const std::string& left : leaving) {
    page = Next(page);
    ASSERT_GT(page.width, 0) << "Next on the " << left << " page showed nothing new";
    Shot("soil-after-" + left);
    if (left == "options") {
      // The antenna page: from its tabs to above, left, behind and the drum's width.
      Keys("Tab");
      TypeOver({"10", "-5", "-10", "12"});
      page = Typed(page, "soil-antenna");
      ASSERT_GT(page.width, 0) << "the antenna page did not take the typed values";
    }
  }
  Keys("Return");
  const bool closed =
      ScreenOnce([&](const xgrab::Picture& p) { return Difference(empty, p) < 500u; }, 30s).width > 0;
  if (!closed)
    Shot("soil-after-finish");
  ASSERT_TRUE(closed) << "the wizard did not close on Finish";
  ASSERT_TRUE(fs::exists(rig) && fs::file_size(rig) > 0) << "Finish wrote no machine file";
  EditCancelledAndExit(rig, empty);
  if (HasFatalFailure())
    return;

  CXMLMachineFile file;
  ASSERT_TRUE(file.ReadFromFile(CString(rig.wstring().c_str())));
  XMLMachine header;
  header.Name = kSoilName;
  ASSERT_TRUE(file.ExtractHeader(header, true));
  EXPECT_EQ(header.Type, CCompactor::StaticIdentifier());
  EXPECT_EQ(header.CurrentPositionInput, CString(L"Dostrel-UHF/SS"));

  // The drum the antenna page wrote, with the antenna as its point: left and behind as typed.
  XMLImplement drum;
  drum.Name = CCompactor::kBladeName;
  drum.Type = L"Fixed Blade";
  ASSERT_TRUE(file.ExtractRecord(drum, 0)) << "the file holds no drum";
  EXPECT_NEAR(drum.Width, 12 * kFoot, 1e-6);
  const XMLOffset3D* antenna = nullptr;
  for (const XMLOffset3D& p : drum.PointsOfInterest)
    if (p.Name == L"Antenna")
      antenna = &p;
  ASSERT_NE(antenna, nullptr) << "the antenna is no point of the drum's record";
  EXPECT_NEAR(antenna->Right, -5 * kFoot, 1e-6);
  EXPECT_NEAR(antenna->Ahead, -10 * kFoot, 1e-6);

  std::unique_ptr<CMachine> machine(CMachineFactory::Instance()->CreateMachine(kSoilName, &file));
  auto* compactor = dynamic_cast<CCompactor*>(machine.get());
  ASSERT_NE(compactor, nullptr) << "the factory made no compactor of the file";
  ASSERT_NE(compactor->Blade(), nullptr);
  EXPECT_NEAR(compactor->Blade()->Width(), 12 * kFoot, 1e-6);
  EXPECT_NEAR(compactor->Wheels()->TrackWidth(), 0.305 * 12 * kFoot, 1e-6);
  // A new file's body is the compactor's own.
  EXPECT_DOUBLE_EQ(compactor->BodyLength(), CCompactor::kDefaultLength);
  EXPECT_DOUBLE_EQ(compactor->BodyWidth(), CCompactor::kDefaultWidth);
  ASSERT_NE(compactor->Receiver(), nullptr);
  // The receiver the antenna page wrote.
  EXPECT_EQ(compactor->Receiver()->Name(), CString(L"Implement Right"));
  machine.reset();
  CMachineFactory::DestroyInstance();
}
