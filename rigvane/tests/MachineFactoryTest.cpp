// The machine factory: which class a machine file or a header becomes, with and without the
// availability filter, the type list of the setup wizard, the identifier of a display string,
// the capability records and the sensor lists they hand to the position-sensor factory.
#include "rigvane/machine/MachineFactory.h"
#include "pemrin/XMLMachineFile.h"
#include "rigvane/machine/AgFormMachine.h"
#include "rigvane/machine/CustomMachine.h"
#include "rigvane/machine/DefaultMachine.h"
#include "rigvane/machine/VirtualMachine.h"
#include "rigvane/smallmachines/RangePole.h"
#include "rigvane/tests/support/MachineFactoryTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

using namespace rigvanetest;

namespace {

// Every test starts from a new factory and leaves none behind.
using MachineFactoryTest = MachineFactoryFixture;

// A range pole prototype, as the factory asks it.
class RangePolePrototype : public CRangePole {
public:
  RangePolePrototype() = default;
};

// A machine that tells a counter when it is saved.
class SavedMachine : public RecordingMachine {
public:
  SavedMachine(int& saves, std::vector<int>& order) : m_saves(saves), m_order(order) {}
  ~SavedMachine() override { m_order.push_back(2); }
  bool SaveXML(bool reapply) override
  {
    EXPECT_FALSE(reapply);
    ++m_saves;
    m_order.push_back(1);
    return true;
  }

private:
  int& m_saves;
  std::vector<int>& m_order;
};

} // namespace

// ---- Which class a type becomes ----

TEST_F(MachineFactoryTest, AnUnregisteredTypeBecomesTheDefaultMachineAlsoInsideAVirtualMachine)
{
  // A type identifier no machine class has.
  auto file = TypedMachineFile(L"Unbuilt Digger", L"Dig 1");
  std::unique_ptr<CMachine> machine(Factory().CreateMachine(L"Dig 1", file.get()));
  ASSERT_NE(dynamic_cast<CDefaultMachine*>(machine.get()), nullptr);
  EXPECT_EQ(machine->Name(), CString(L"Dig 1"));

  std::unique_ptr<CVirtualMachine> virtualMachine(Factory().CreateVirtualMachine(L"Dig 1", file.get()));
  ASSERT_NE(virtualMachine, nullptr);
  EXPECT_NE(dynamic_cast<CDefaultMachine*>(virtualMachine->Machine()), nullptr);
  EXPECT_EQ(virtualMachine->Identifier(), CString(L"Default"));
  // The file's header now says the machine is virtual, and the wrapped machine read it so.
  XMLMachine header;
  ASSERT_TRUE(file->ExtractHeader(header, 0));
  EXPECT_TRUE(header.IsVirtual);
  EXPECT_TRUE(virtualMachine->Machine()->IsVirtualMachine());

  XMLMachine excavator;
  excavator.Type = L"Excavator";
  excavator.Name = L"Dig 2";
  std::unique_ptr<CMachine> fromHeader(Factory().CreateMachine(excavator));
  EXPECT_NE(dynamic_cast<CDefaultMachine*>(fromHeader.get()), nullptr);
  EXPECT_EQ(fromHeader->Name(), CString(L"Dig 2"));

  // Without a file there is no header: the default machine.
  std::unique_ptr<CMachine> bare(Factory().CreateMachine(L"Nothing", nullptr));
  EXPECT_EQ(bare->Identifier(), CString(L"Default"));
}

TEST_F(MachineFactoryTest, ARegisteredTypeIsCreatedOnlyWhereItIsAvailableAndAVirtualMachineAlways)
{
  struct Case {
    const wchar_t* type;
    bool agMode;
    const wchar_t* created;
    const wchar_t* wrapped;
  };
  const Case cases[] = {
      {L"Custom Machine", false, L"Custom Machine", L"Custom Machine"},
      {L"Wheel Loader", false, L"Wheel Loader", L"Wheel Loader"},
      {L"Rotary Mixer", false, L"Rotary Mixer", L"Rotary Mixer"},
      {L"Asphalt Paver", false, L"Asphalt Paver", L"Asphalt Paver"},
      {L"SnowGroomer", false, L"SnowGroomer", L"SnowGroomer"},
      {L"SurfaceMiner", false, L"SurfaceMiner", L"SurfaceMiner"},
      {L"Mining Dozer", false, L"Mining Dozer", L"Mining Dozer"},
      {L"Mining Grader", false, L"Mining Grader", L"Mining Grader"},
      // Not available on this platform.
      {L"TowScraper", false, L"Default", L"TowScraper"},
      {L"Range Pole", false, L"Default", L"Range Pole"},
      // An ag machine only in ag mode, a plain machine only outside it.
      {L"AgFormMachine", false, L"Default", L"AgFormMachine"},
      {L"AgFormMachine", true, L"AgFormMachine", L"AgFormMachine"},
      {L"Wheel Loader", true, L"Default", L"Wheel Loader"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << CStringA(c.type).GetString() << (c.agMode ? " ag" : ""));
    Factory().UseAgMachines(c.agMode);
    auto file = TypedMachineFile(c.type);
    std::unique_ptr<CMachine> machine(Factory().CreateMachine(L"Unit 4", file.get()));
    EXPECT_EQ(machine->Identifier(), CString(c.created));
    EXPECT_EQ(machine->Name(), CString(L"Unit 4"));

    XMLMachine header;
    header.Type = c.type;
    header.Name = L"Unit 5";
    std::unique_ptr<CMachine> fromHeader(Factory().CreateMachine(header));
    EXPECT_EQ(fromHeader->Identifier(), CString(c.created));

    std::unique_ptr<CVirtualMachine> virtualMachine(Factory().CreateVirtualMachine(L"Unit 4", file.get()));
    EXPECT_EQ(virtualMachine->Identifier(), CString(c.wrapped));
    EXPECT_EQ(virtualMachine->Machine()->Name(), CString(L"Unit 4"));
    std::unique_ptr<CVirtualMachine> virtualFromHeader(Factory().CreateVirtualMachine(header));
    EXPECT_EQ(virtualFromHeader->Identifier(), CString(c.wrapped));

    // The filter is back on after each virtual creation.
    std::unique_ptr<CMachine> again(Factory().CreateMachine(L"Unit 4", file.get()));
    EXPECT_EQ(again->Identifier(), CString(c.created));
  }
}

// A worker thread (the dozer production's) makes virtual machines while the window thread
// creates machines: the window thread's creations keep to the available types throughout, and
// every virtual machine holds its registered type.
TEST_F(MachineFactoryTest, VirtualMachinesMadeOnAnotherThreadLeaveTheWindowThreadsFilterAlone)
{
  constexpr int kRounds = 200;
  // Made before the worker starts, as the production makes it on the window thread.
  CMachineFactory& factory = Factory();
  std::atomic<bool> go{false};
  std::atomic<int> wrongVirtual{0};
  std::thread worker([&] {
    while (!go.load())
      std::this_thread::yield();
    for (int i = 0; i < kRounds; ++i) {
      XMLMachine header;
      header.Type = L"TowScraper";
      header.Name = L"Pusher";
      std::unique_ptr<CVirtualMachine> machine(factory.CreateVirtualMachine(header));
      if (!machine || machine->Identifier() != CString(L"TowScraper"))
        ++wrongVirtual;
    }
  });
  XMLMachine unavailable;
  unavailable.Type = L"TowScraper";
  unavailable.Name = L"Scraper";
  int wrongPlain = 0;
  go = true;
  for (int i = 0; i < kRounds; ++i) {
    std::unique_ptr<CMachine> machine(factory.CreateMachine(unavailable));
    if (machine->Identifier() != CString(L"Default"))
      ++wrongPlain;
  }
  worker.join();
  EXPECT_EQ(wrongPlain, 0) << "a window-thread creation took a type not available here";
  EXPECT_EQ(wrongVirtual.load(), 0);
}

TEST_F(MachineFactoryTest, AMachineMadeFromAHeaderKnowsWhetherItIsVirtual)
{
  XMLMachine header;
  header.Type = L"Custom Machine";
  header.Name = L"Remote 9";
  std::unique_ptr<CMachine> machine(Factory().CreateMachine(header));
  EXPECT_FALSE(machine->IsVirtualMachine());

  std::unique_ptr<CVirtualMachine> virtualMachine(Factory().CreateVirtualMachine(header));
  EXPECT_TRUE(header.IsVirtual) << "the header is changed in place";
  EXPECT_TRUE(virtualMachine->Machine()->IsVirtualMachine());
  EXPECT_EQ(virtualMachine->Machine()->Name(), CString(L"Remote 9"));
}

TEST_F(MachineFactoryTest, TheDirectCreatorsBypassTheRegistryAndItsFilters)
{
  // Neither type would be created here: the range pole wants the handheld, the ag machine ag
  // mode.
  std::unique_ptr<CRangePole> pole(Factory().CreateRangePole(L"Pole 1", nullptr));
  EXPECT_EQ(pole->Identifier(), CString(L"Range Pole"));
  auto file = TypedMachineFile(L"AgFormMachine", L"Field 3");
  std::unique_ptr<CAgFormMachine> ag(Factory().CreateAgFormMachine(L"Field 3", file.get()));
  EXPECT_EQ(ag->Name(), CString(L"Field 3"));
  EXPECT_EQ(ag->RawHeight(), CAgFormMachine::kDefaultPoleHeight) << "the file's settings were read";
}

TEST_F(MachineFactoryTest, DestroyMachineSavesBeforeDeletingAndIgnoresNull)
{
  Factory().DestroyMachine(nullptr);
  int saves = 0;
  std::vector<int> order;
  Factory().DestroyMachine(new SavedMachine(saves, order));
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

// ---- Lists and lookups ----

TEST_F(MachineFactoryTest, TheTypeListOffersTheAvailableListedTypesOfTheModeAndSelectsTheFilesType)
{
  struct Case {
    bool agMode;
    const wchar_t* fileType;
    std::vector<MachineTypePair> listed;
    int index;
  };
  const std::vector<MachineTypePair> plain = {
      {L"Asphalt Paver", L"Asphalt Paver"},   {L"BridgeDeck", L"Bridge Deck"},
      {L"BullDozer", L"Bulldozer"},           {L"Compacting Roller", L"Compacting Roller"},
      {L"Compactor", L"Compactor"},           {L"Concrete Paver", L"Concrete Paver"},
      {L"Concrete Screed", L"Concrete Screed Machine"},
      {L"Curber", L"Curber"},
      {L"Custom Machine", L"Custom Machine"}, {L"Elevating Scraper", L"Elevating Scraper"},
      {L"Light Truck", L"Light Truck"},       {L"MillingMachine", L"Milling Machine"},
      {L"Mining Dozer", L"Mine Dozer"},
      {L"Mining Grader", L"Mine Grader"},     {L"Motor Grader", L"Motor grader"},
      {L"Rotary Mixer", L"Rotary Mixer"},     {L"SkidSteer", L"Skid Steer"},
      {L"SnowGroomer", L"Snow Groomer"},      {L"SurfaceMiner", L"Surface Miner"},
      {L"Trencher", L"Trencher"},             {L"Trimmer", L"Trimmer"},
      // The second maker's dozer is listed as a second "Bulldozer".
      {L"VodozoriDozer", L"Bulldozer"},       {L"Wheel Loader", L"Wheel Loader"},
  };
  const Case cases[] = {
      {false, L"Wheel Loader", plain, 22},
      {false, L"Asphalt Paver", plain, 0},
      {false, L"SnowGroomer", plain, 17},
      {false, L"BullDozer", plain, 2},
      {false, L"BridgeDeck", plain, 1},
      {false, L"Compacting Roller", plain, 3},
      {false, L"Compactor", plain, 4},
      {false, L"Concrete Paver", plain, 5},
      {false, L"Concrete Screed", plain, 6},
      {false, L"Curber", plain, 7},
      {false, L"Elevating Scraper", plain, 9},
      {false, L"Light Truck", plain, 10},
      {false, L"MillingMachine", plain, 11},
      {false, L"VodozoriDozer", plain, 21},
      {false, L"Trencher", plain, 19},
      {false, L"Trimmer", plain, 20},
      {false, L"SkidSteer", plain, 16},
      // Unavailable, unregistered and default types are never listed; the bulldozer stands in.
      {false, L"TowScraper", plain, 2},
      {false, L"Excavator", plain, 2},
      {false, L"Default", plain, 2},
      // The agricultural types, only in agricultural mode.
      {true, L"AgFormMachine", {{L"AgFormMachine", L"AgForm Machine"}, {L"ScraperMachine", L"Scraper Machine"}}, 0},
      {true, L"ScraperMachine", {{L"AgFormMachine", L"AgForm Machine"}, {L"ScraperMachine", L"Scraper Machine"}}, 1},
      {true, L"Wheel Loader", {{L"AgFormMachine", L"AgForm Machine"}, {L"ScraperMachine", L"Scraper Machine"}}, -1},
      {false, L"ScraperMachine", plain, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << CStringA(c.fileType).GetString() << (c.agMode ? " ag" : ""));
    Factory().UseAgMachines(c.agMode);
    auto file = TypedMachineFile(c.fileType);
    std::vector<MachineTypePair> types;
    int index = -1;
    Factory().GetMachineDisplayNames(L"Unit 4", *file, types, index);
    EXPECT_EQ(types, c.listed);
    EXPECT_EQ(index, c.index);
  }
}

TEST_F(MachineFactoryTest, AStringIdNamesTheFirstTypeThatDisplaysIt)
{
  struct Case {
    UINT stringId;
    const wchar_t* identifier;
  };
  const Case cases[] = {
      {13317, L"Custom Machine"},
      {13113, L"Asphalt Paver"},
      {0, L"Default"},
      {14280, L"Wheel Loader"},
      {13081, L"AgFormMachine"},
      {13835, L"Range Pole"},
      {14237, L"TowScraper"}, // listed or not, available or not
      {13195, L"BullDozer"},  // the dozer chooser's row
      {99999, L""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Factory().MachineIdentifier(c.stringId), CString(c.identifier)) << c.stringId;
}

// ---- Capability records ----

TEST(MachineFlags, RecordsOrderByTheirIdentifierAlone)
{
  auto record = [](const wchar_t* identifier) {
    CMachineFlags flags(nullptr, {});
    flags.identifier = identifier;
    return flags;
  };
  EXPECT_LT(record(L"Compacting Roller"), record(L"Compactor"));
  EXPECT_FALSE(record(L"Compactor") < record(L"Compacting Roller"));
  EXPECT_LT(record(L"MastlessDozer"), record(L"MillingMachine"));
  // Case-sensitive, by code unit: capitals first.
  EXPECT_LT(record(L"Wheel Loader"), record(L"abc"));
  CMachineFlags other = record(L"Compactor");
  other.stringId = 5;
  other.platformOK = false;
  EXPECT_FALSE(other < record(L"Compactor"));
  EXPECT_FALSE(record(L"Compactor") < other);
}

TEST(MachineFlags, APrototypesAnswersFillTheFlagsAndOnlyTheSetsItAnsweredFor)
{
  RangePolePrototype pole;
  const std::vector<CString> sensors = {L"GPS", L"TotalStation"};
  const CMachineFlags flags(&pole, sensors);
  EXPECT_EQ(flags.identifier, CString(L"Range Pole"));
  EXPECT_EQ(flags.stringId, 13835u);
  EXPECT_FALSE(flags.platformOK) << "not the handheld";
  EXPECT_FALSE(flags.isAgMachine);
  EXPECT_TRUE(flags.showInMachineList);
  const MachineSensorConfiguration& c = flags.sensors;
  EXPECT_EQ((std::vector<int>{c.gnss, c.pzGPS, c.sbas, c.genericNMEA, c.builtInGNSS, c.codeDifferential,
                              c.totalStation, c.reserved, c.dualAntenna}),
            (std::vector<int>{1, 1, 1, 0, 1, 1, 1, 0, 0}));
  EXPECT_FALSE(c.pzGPSAndLPS || c.LPSAndGPS || c.pzGPSAndGPS || c.quolvern || c.prismAndHobrisk);
  for (int set = 0; set < 17; ++set)
    EXPECT_EQ(c.locations[set],
              set == 5 ? std::set<CString>(sensors.begin(), sensors.end()) : std::set<CString>())
        << "set " << set;
}

TEST(MachineFlags, TheAllRecordPutsEverySensorEverywhere)
{
  const std::vector<CString> sensors = {L"GPS", L"pzGPS"};
  const CMachineFlags all(nullptr, sensors);
  EXPECT_EQ(all.identifier, CString(L"All"));
  EXPECT_EQ(all.stringId, 0u);
  EXPECT_TRUE(all.platformOK);
  EXPECT_FALSE(all.isAgMachine);
  EXPECT_TRUE(all.showInMachineList);
  const MachineSensorConfiguration& c = all.sensors;
  EXPECT_EQ((std::vector<int>{c.gnss, c.pzGPS, c.sbas, c.genericNMEA, c.builtInGNSS, c.codeDifferential,
                              c.totalStation, c.reserved, c.dualAntenna}),
            (std::vector<int>{1, 1, 1, 1, 1, 0, 1, 1, 1}));
  EXPECT_EQ((std::vector<bool>{c.pzGPSAndLPS, c.LPSAndGPS, c.pzGPSAndGPS, c.quolvern, c.prismAndHobrisk}),
            (std::vector<bool>{false, true, true, true, false}));
  for (const std::set<CString>& set : c.locations)
    EXPECT_EQ(set, std::set<CString>(sensors.begin(), sensors.end()));
}

// ---- Sensor lists ----

TEST_F(MachineFactoryTest, TheSensorListsOfATypeFollowItsMappedRecord)
{
  struct Case {
    const wchar_t* type;
    std::vector<CString> sensorTypes;
    std::vector<SensorLocationPair> locations;
  };
  const Case cases[] = {
      // GNSS with its auxiliary antenna, on the machine body.
      {L"Wheel Loader", {L"GPS", L"GPS+GPS"}, {{3, L"Machine body"}}},
      // The motor grader's plain GNSS receiver (no pzGPS, no prism), on the cab roof (top of cab).
      {L"Mining Grader", {L"GPS"}, {{9, L"Top of cab"}}},
      // The bulldozer's plain GNSS receiver, at the body's front and rear: the cab roof's dual row.
      {L"Mining Dozer", {L"GPS"}, {{17, L"Cab Roof Dual"}}},
      // The body's two sides.
      {L"SnowGroomer", {L"GPS"}, {{3, L"Machine body"}, {18, L"Body Left and Right"}}},
      // The range pole is registered though not offered here: its record still answers.
      {L"Range Pole",
       {L"GPS", L"pzGPS", L"HalvexAugmentedGPS", L"HalvexCodeDifferentialGPS", L"TotalStation",
        L"TotalStation", L"BuildInGPSSSensor"},
       {{8, L"Top of pole"}}},
      // GNSS or a prism, on the machine body.
      {L"Excavator", {L"GPS", L"TotalStation", L"TotalStation"}, {{3, L"Machine body"}}},
      // An unregistered type: every sensor type of the "All" record, no mount at all.
      {L"Unbuilt Digger",
       {L"GPS", L"pzGPS", L"HalvexAugmentedGPS", L"TotalStation", L"TotalStation", L"GenericNMEAGPS",
        L"BuildInGPSSSensor", L"GPS+GPS"},
       {}},
  };
  auto file = PlainMachineFile();
  for (const Case& c : cases) {
    SCOPED_TRACE(CStringA(c.type).GetString());
    std::vector<SensorTypePair> types;
    std::vector<SensorLocationPair> locations;
    int typeIndex = -1, locationIndex = -1;
    Factory().GetSensorDisplayNames(L"Test", c.type, CString(), *file, types, locations, typeIndex,
                                    locationIndex);
    std::vector<CString> identifiers;
    for (const SensorTypePair& type : types)
      identifiers.push_back(type.first);
    EXPECT_EQ(identifiers, c.sensorTypes);
    EXPECT_EQ(locations, c.locations);
  }
}
