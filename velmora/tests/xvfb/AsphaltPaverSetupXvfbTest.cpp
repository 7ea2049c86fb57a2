// The asphalt paver's setup from the running program on a private X server (Xvfb), driven with
// keys: Equipment > "New machine...", "Asphalt Paver" from the type list on receivers at
// "Implement Left and Right", "NavitronicCAN" chosen as the control output on its options page,
// the slope page, the track page with both tracks' legs typed, both screed antennas' pages and the
// receiver's pages, Finish; the file holds the choices and the legs, the machine factory makes a
// CAsphaltPaver of it on those legs, and Edit machine setup... cancelled leaves the file byte for
// byte. The run's control box and sensor hub are on loopback, so nothing off this machine is
// contacted.
#include "dovrel/gnss/GPS.h"
#include "dovrel/propulsion/2Track.h"
#include "pemrin/SensorMountPoint.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLBodyRecords.h"
#include "pemrin/machinefile/XMLGeometryRecords.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "rigvane/machine/MachineFactory.h"
#include "rigvane/pavers/AsphaltPaver.h"
#include "rigvane/pavers/PaverOptionsDlg.h"
#include "velmora/tests/xvfb/MachineNetworkOnLoopback.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const wchar_t* kName = L"Paver 5";
constexpr const wchar_t* kSensor = L"GPS";
constexpr const wchar_t* kControl = L"NavitronicCAN";
// The program shows feet on a new machine; the file holds metres.
constexpr double kFoot = 1200.0 / 3937.0;

constexpr const wchar_t* kPositionInput = L"Generic";

// Where the name-and-type page's lists offer the asphalt paver, the receiver and the mount
// point, and where its options page offers the position input and the control output, each
// counted from the top of its list (-1 where a list does not offer it).
struct Positions {
  int type = -1, sensor = -1, location = -1, position = -1, control = -1;
};

Positions Find()
{
  Positions at;
  CXMLMachineFile probe;
  if (!probe.NewDocument())
    return at;
  CMachineFactory& factory = *CMachineFactory::Instance();
  std::vector<MachineTypePair> types;
  int index = -1;
  factory.GetMachineDisplayNames(kName, probe, types, index);
  for (size_t i = 0; i < types.size(); ++i)
    if (types[i].first == CAsphaltPaver::StaticIdentifier())
      at.type = static_cast<int>(i);
  std::vector<SensorTypePair> sensors;
  std::vector<SensorLocationPair> locations;
  int sensorIndex = -1, locationIndex = -1;
  factory.GetSensorDisplayNames(kName, CAsphaltPaver::StaticIdentifier(), CString(), probe, sensors, locations,
                                sensorIndex, locationIndex);
  CString sensorText;
  for (size_t i = 0; i < sensors.size(); ++i)
    if (sensors[i].first == kSensor) {
      at.sensor = static_cast<int>(i);
      sensorText = sensors[i].second;
    }
  // The locations the page lists once the receiver is chosen.
  sensors.clear();
  locations.clear();
  factory.GetSensorDisplayNames(kName, CAsphaltPaver::StaticIdentifier(), sensorText, probe, sensors, locations,
                                sensorIndex, locationIndex);
  for (size_t i = 0; i < locations.size(); ++i)
    if (locations[i].first == SMP_IMPLEMENT_LEFT_AND_RIGHT)
      at.location = static_cast<int>(i);
  // The position inputs and control outputs as the paver's options page lists them for receivers
  // on both sides (every position input goes with the sensor input it starts on, every control
  // output with the generic position input).
  XMLMachine header;
  header.Name = kName;
  header.Type = CAsphaltPaver::StaticIdentifier();
  if (std::unique_ptr<CMachine> prototype{factory.CreateMachine(header)}) {
    std::unique_ptr<CMachineOptionsDlg> options(prototype->GetOptionsPage(kSensor, SMP_IMPLEMENT_LEFT_AND_RIGHT));
    if (options) {
      const std::vector<MachineOption>& inputs = options->PositionInputs();
      for (size_t i = 0; i < inputs.size(); ++i)
        if (inputs[i].identifier == kPositionInput)
          at.position = static_cast<int>(i);
      const std::vector<ControlInterfaceOption>& outputs = options->ControlInterfaces();
      for (size_t i = 0; i < outputs.size(); ++i)
        if (outputs[i].identifier == kControl)
          at.control = static_cast<int>(i);
    }
  }
  CMachineFactory::DestroyInstance();
  return at;
}

std::string Downs(int count)
{
  std::string keys;
  for (int i = 0; i < count; ++i)
    keys += " Down";
  return keys;
}

using AsphaltPaverSetupOnX = xvfbprogram::MachineWizardOnLoopback;

} // namespace

TEST_F(AsphaltPaverSetupOnX, ANewAsphaltPaverOnTwoAntennasIsMadeByTheFactoryAndACancelledEditLeavesItsFile)
{
  NetworkOnLoopback();
  if (HasFatalFailure())
    return;
  const Positions at = Find();
  ASSERT_GE(at.type, 0) << "the type list offers no asphalt paver";
  ASSERT_GE(at.sensor, 0) << "the asphalt paver offers no receiver";
  ASSERT_GE(at.location, 0) << "the asphalt paver offers no receivers on both sides";
  ASSERT_GE(at.position, 0) << "the options page offers no generic position input";
  ASSERT_GE(at.control, 0) << "the options page offers no " << CStringA(kControl).GetString();

  const xgrab::Picture empty = StartWithoutProject();
  ASSERT_GT(empty.width, 0) << "the program did not come up, or File > Close left the project";
  const fs::path rig = m_work / "Paver 5.mx3";
  xgrab::Picture page = OpenWizard(1, rig, empty);
  ASSERT_GT(page.width, 0) << "New machine... brought no wizard up";
  Shot("name-and-type");

  // The type list (the first combo after the name), the sensor list and the location list, each
  // from its top.
  Keys("Tab Home" + Downs(at.type) + " Tab Home" + Downs(at.sensor) + " Tab Home" + Downs(at.location));
  page = ScreenOnce([&](const xgrab::Picture& p) { return Difference(page, p) > 20u; });
  ASSERT_GT(page.width, 0) << "the type list did not move";
  Shot("type-chosen");
  page = Next(page);
  ASSERT_GT(page.width, 0) << "Next on the name and type page showed nothing new";
  Shot("options");

  // The options page of a new machine opens on the generic position input, its focus there: the
  // control output below it is chosen on its closed list, each key a choice that refills the
  // lists (the file read at the end holds both).
  Keys("Tab Home" + Downs(at.control));
  page = ScreenOnce([&](const xgrab::Picture& p) { return Difference(page, p) > 20u; });
  ASSERT_GT(page.width, 0) << "the control output list did not move";
  Shot("control-chosen");

  // The pages behind the options page for receivers on both sides with an outside controller
  // (the slope page, the track page, the left antenna, its radio, precisions and comms pages, the
  // right antenna), then the closing page, where Finish stands in Next's place. The track page's
  // legs are typed (ahead and left of the left track, ahead and right of the right one), its
  // first edit holding the focus. The page count is known: a Next that changes nothing fails
  // rather than pressing on to find the last page.
  const struct {
    const char* page;
    std::vector<const char*> typed;
  } pages[] = {
      {"options", {}},       {"slope", {}},      {"track", {"9", "4", "9", "4.5"}},
      {"left antenna", {}},  {"radio", {}},      {"precisions", {}},
      {"comms", {}},         {"right antenna", {}},
  };
  for (const auto& step : pages) {
    if (!step.typed.empty()) {
      TypeOver(step.typed);
      page = Typed(page, step.page);
      ASSERT_GT(page.width, 0) << "the " << step.page << " page did not take the typed values";
    }
    page = Next(page);
    ASSERT_GT(page.width, 0) << "Next on the " << step.page << " page showed nothing new";
    Shot(std::string("after-") + step.page);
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
  EXPECT_EQ(header.Type, CAsphaltPaver::StaticIdentifier());
  EXPECT_EQ(header.CurrentSensorType, CString(kSensor));
  EXPECT_EQ(header.CurrentMountPoint, IdentifierFromSensorMountPoint(SMP_IMPLEMENT_LEFT_AND_RIGHT));
  EXPECT_EQ(header.CurrentPositionInput, CString(kPositionInput));
  EXPECT_EQ(header.CurrentControlType, CString(kControl));

  // The legs as the track page labels them: the left track ahead and to the left, the right one
  // ahead and to the right.
  XMLPropulsion propulsion;
  ASSERT_TRUE(file.ExtractRecord(propulsion, 0));
  ASSERT_EQ(propulsion.Offsets.size(), 2u) << "a two-track paver has two legs";
  const auto leg = [&](const wchar_t* name) {
    const auto found = std::find_if(propulsion.Offsets.begin(), propulsion.Offsets.end(),
                                    [&](const XMLOffset2D& o) { return o.Name == name; });
    return found == propulsion.Offsets.end() ? XMLOffset2D{} : *found;
  };
  const XMLOffset2D left = leg(C2Track::kLeftLeg), right = leg(C2Track::kRightLeg);
  EXPECT_NEAR(left.Ahead, 9 * kFoot, 1e-6);
  EXPECT_NEAR(left.Right, -4 * kFoot, 1e-6);
  EXPECT_NEAR(right.Ahead, 9 * kFoot, 1e-6);
  EXPECT_NEAR(right.Right, 4.5 * kFoot, 1e-6);

  // The factory's paver of the file: on those legs, its body between the tracks.
  std::unique_ptr<CMachine> machine(CMachineFactory::Instance()->CreateMachine(kName, &file));
  auto* paver = dynamic_cast<CAsphaltPaver*>(machine.get());
  ASSERT_NE(paver, nullptr) << "the factory made no asphalt paver of the file";
  EXPECT_EQ(paver->SensorMount(), SMP_IMPLEMENT_LEFT_AND_RIGHT);
  EXPECT_NE(paver->AsphaltTable(), nullptr);
  EXPECT_NEAR(paver->BodyWidth(), 8.5 * kFoot, 1e-6);
  EXPECT_NEAR(paver->BodyLength(), 2 * 9 * kFoot + 0.5, 1e-6);
  machine.reset();
  CMachineFactory::DestroyInstance();
}
