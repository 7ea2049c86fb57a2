// The bridge-deck finisher's setup from the running program on a private X server (Xvfb), driven
// with keys: Equipment > "New machine...", "Bridge Deck" from the type list with total stations,
// its options page (the long-link station box and the Gomaco G+, the only choices), the link and
// antenna pages, Finish; the machine factory makes a CBridgeDeck with its Gomaco G+ of the file,
// and Edit machine setup... cancelled leaves it as it was. The run's control box and sensor hub
// are on loopback, so nothing off this machine is contacted.
#include "dovrel/implement/Screed.h"
#include "dovrel/machine_controllers/GomacoGPlus.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "rigvane/compactors/BridgeDeck.h"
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

constexpr const wchar_t* kName = L"Deck 1";

class BridgeDeckSetupOnX : public xvfbprogram::MachineWizardOnLoopback {
protected:
  // Where the type list offers the finisher, and where its sensor list offers total stations
  // (-1 for either when it does not).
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
      if (types[i].first == CBridgeDeck::StaticIdentifier())
        type = static_cast<int>(i);
    std::vector<SensorTypePair> sensors;
    std::vector<SensorLocationPair> locations;
    int sensorIndex = -1, locationIndex = -1;
    CMachineFactory::Instance()->GetSensorDisplayNames(kName, CBridgeDeck::StaticIdentifier(), CString(), probe,
                                                       sensors, locations, sensorIndex, locationIndex);
    for (size_t i = 0; i < sensors.size(); ++i)
      if (sensors[i].first == L"TotalStation")
        sensor = static_cast<int>(i);
    CMachineFactory::DestroyInstance();
  }
};

} // namespace

TEST_F(BridgeDeckSetupOnX, ANewFinisherOnTotalStationsIsMadeWithItsGomacoGPlus)
{
  NetworkOnLoopback();
  if (HasFatalFailure())
    return;
  int type = -1, sensor = -1;
  Positions(type, sensor);
  ASSERT_GE(type, 0) << "the type list offers no bridge deck";
  ASSERT_GE(sensor, 0) << "the bridge deck offers no total stations";

  const xgrab::Picture empty = StartWithoutProject();
  ASSERT_GT(empty.width, 0) << "the program did not come up, or File > Close left the project";
  const fs::path rig = m_work / "Deck 1.mx3";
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

  // The options page, the link page and the antenna page, then the closing page, where Finish
  // stands in Next's place. A Next that changes nothing fails: the page count is known, and
  // pressing on to find the last page would wait out the screen's patience.
  for (const char* leaving : {"name and type", "options", "link", "antenna"}) {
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
  EXPECT_EQ(header.Type, CBridgeDeck::StaticIdentifier());
  EXPECT_EQ(header.CurrentSensorType, CString(L"TotalStation"));
  EXPECT_EQ(header.CurrentPositionInput, CString(L"Dostrel-SLR4"));
  EXPECT_EQ(header.CurrentControlType, CString(L"Gomaco G+"));

  std::unique_ptr<CMachine> machine(CMachineFactory::Instance()->CreateMachine(kName, &file));
  auto* deck = dynamic_cast<CBridgeDeck*>(machine.get());
  ASSERT_NE(deck, nullptr) << "the factory made no bridge deck of the file";
  ASSERT_NE(deck->Controller(), nullptr) << "the file's finisher has no Gomaco G+";
  EXPECT_TRUE(deck->Controller()->BridgeDeckMode());
  ASSERT_NE(deck->Screed(), nullptr);
  EXPECT_DOUBLE_EQ(deck->Screed()->Width(), CBridgeDeck::kScreedWidth);
  machine.reset();
  CMachineFactory::DestroyInstance();
}
