// The position-sensor factory: sensors made with and without machine files (written to and read
// back from a temporary folder), the model picked by a station's link, the fallbacks, the
// identification by temporary instances, the model combo box, the conversion pairs, the n-th
// total station of a file, the compass it hands out and the type and location lists of the
// machine set-up pages.
#include "dovrel/sensor/PositionSensorFactory.h"
#include "dovrel/comms/SerialComms.h"
#include "dovrel/compass/TnrCompass.h"
#include "dovrel/gnss/BuiltInGPSSensor.h"
#include "dovrel/gnss/GPS.h"
#include "dovrel/gnss/ReceiverVariants.h"
#include "dovrel/tests/support/CommsTestSupport.h"
#include "dovrel/tests/support/compass/CompassPeer.h"
#include "dovrel/totalstation/HalvexExtLinkTS.h"
#include "dovrel/totalstation/HalvexNewModels.h"
#include "dovrel/totalstation/HalvexRoboticTS.h"
#include "dovrel/totalstation/HalvexSeriesModels.h"
#include "dovrel/totalstation/Lamvrisk.h"
#include "pemrin/ComboBox.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLMountedSensorRecords.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "pemrin/machinefile/XMLSensorRecords.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <memory>
#include <typeinfo>
#include <vector>

namespace {

// A machine file built record by record, written to a temporary folder and read back, as the
// factory meets it.
class FactoryMachineFile {
public:
  FactoryMachineFile()
  {
    // The object's address goes into the folder name, so two machine files alive in one test, such
    // as `on` and `off` in the reload test, write to different folders.
    m_folder = std::filesystem::temp_directory_path() /
               ("position_sensor_factory_" + std::to_string(reinterpret_cast<uintptr_t>(this)));
    std::filesystem::create_directories(m_folder);
    // The document has to be started before the first record is created, since the chained calls
    // below all add to m_build.
    m_build.NewDocument();
  }
  ~FactoryMachineFile() { std::filesystem::remove_all(m_folder); }
  // A copy would hold the same m_folder, and the first of the two to be destroyed would delete the
  // folder the other still writes to.
  FactoryMachineFile(const FactoryMachineFile&) = delete;
  FactoryMachineFile& operator=(const FactoryMachineFile&) = delete;

  // Returns the object itself so records can be chained, and they are created in call order, which
  // the n-th station test counts on. An empty secondAntenna describes a single-antenna receiver.
  // Failures are reported with EXPECT because gtest's ASSERT macros return without a value and so
  // cannot be used in a function that returns one.
  FactoryMachineFile& Receiver(const CString& name, const CString& type, const CString& mount = L"Body",
                               const CString& secondAntenna = CString())
  {
    XMLGPS r;
    r.Name = name;
    r.Type = type;
    r.MountedOn = mount;
    r.SecondAntenna.Name = secondAntenna;
    EXPECT_TRUE(m_build.CreateRecord(r));
    return *this;
  }
  // The link text goes unchanged into the record's connection type. That text decides between the
  // direct form, the external-link form and the fallback, so a test picks the expected class by
  // its wording.
  FactoryMachineFile& Station(const CString& name, const CString& type, const CString& link,
                              const CString& mount = L"Pole")
  {
    XMLTotalStation r;
    r.Name = name;
    r.Type = type;
    r.MountedOn = mount;
    r.Comms.ConnectionType = link;
    EXPECT_TRUE(m_build.CreateRecord(r));
    return *this;
  }
  // Port and inUse matter to the reload test, which really opens the port. The other compass tests
  // take the defaults, a compass on port 1 that is not in use.
  FactoryMachineFile& Compass(const CString& kind, int port = 1, bool inUse = false)
  {
    XMLTnrCompass r;
    r.Type = kind;
    r.ComPortNum = port;
    r.InUse = inUse;
    EXPECT_TRUE(m_build.CreateRecord(r));
    return *this;
  }
  // The file as written and read back.
  CXMLMachineFile& Read()
  {
    // Each call writes all records added so far and parses them into a new object, so the factory
    // sees what survives the round trip through XML rather than the records in memory.
    const CString path((m_folder / "machine.xml").wstring().c_str());
    EXPECT_TRUE(m_build.WriteToFile(path, true));
    // Replacing m_read destroys the document of an earlier call, so a reference returned before is
    // dead after the next Read(). Tests either keep one reference from a single call or, like the
    // reload test, use the result at once.
    m_read = std::make_unique<CXMLMachineFile>();
    EXPECT_TRUE(m_read->ReadFromFile(path));
    return *m_read;
  }

private:
  std::filesystem::path m_folder;
  CXMLMachineFile m_build;
  // Null until the first Read(). It is owned here, so the FactoryMachineFile must outlive every
  // use of the reference it returned.
  std::unique_ptr<CXMLMachineFile> m_read;
};

// The factory with its protected search open to the tests.
class FactoryProbe : public CPositionSensorFactory {
public:
  using CPositionSensorFactory::NthTotalStationInXML;
};

// The factory is a singleton that keeps compasses between calls, so it is destroyed after each
// test to stop one test's compass from reaching the next. gtest builds a new fixture object per
// test, which takes the reference again; one held across DestroyInstance would dangle.
struct FactoryFixture : ::testing::Test {
  ~FactoryFixture() override { CPositionSensorFactory::DestroyInstance(); }
  CPositionSensorFactory& factory = *CPositionSensorFactory::Instance();
};

using FactorySensors = FactoryFixture;

// Compares the exact dynamic type, so an object of a class derived from T does not pass, which a
// dynamic_cast would let through. The null check comes first because typeid on a dereferenced null
// pointer throws. As a plain function, each instance can also stand in the case tables as a
// pointer.
template <class T> bool FactoryMadeA(CPositionSensor* sensor)
{
  return sensor && typeid(*sensor) == typeid(T);
}

// The load's result is not looked at here. The combo test therefore checks separately that the
// text is not empty, or two missing strings would compare as equal.
CString FactoryText(UINT id)
{
  CString text;
  text.LoadString(id);
  return text;
}

} // namespace

TEST_F(FactorySensors, WithoutAFileEveryNameGivesAGNSSReceiver)
{
  for (const wchar_t* name : {L"Body", L"", L"TS1"}) {
    // The cast names the overload that takes a machine file, as opposed to the one that takes an
    // identifier. Without a file the name has no record to point to, so even "TS1" yields a
    // receiver.
    std::unique_ptr<CPositionSensor> s(factory.CreatePositionSensor(CString(name), static_cast<CXMLMachineFile*>(nullptr), nullptr));
    EXPECT_TRUE(FactoryMadeA<CGPS>(s.get())) << CStringA(name).GetString();
  }
}

TEST_F(FactorySensors, FromAFileTheRecordOfThatNameChoosesTheClass)
{
  // The sensor names deliberately say nothing about the class: "Left" is a pzGPS and "Right" an
  // augmented receiver, so a factory that went by the name instead of the record's type would
  // fail.
  FactoryMachineFile f;
  f.Receiver(L"Left", L"pzGPS")
      .Receiver(L"Right", L"HalvexAugmentedGPS")
      .Receiver(L"Middle", L"HalvexCodeDifferentialGPS")
      .Receiver(L"Roof", L"BuildInGPSSSensor")
      .Receiver(L"Body", L"GPS")
      .Station(L"TS1", L"Arvelund", L"Serial Cable")
      .Station(L"TS2", L"Morsiel", L"Serial Cable");
  CXMLMachineFile& file = f.Read();
  // The check is a function pointer so that one loop can test for a different class in each row.
  struct Case {
    const wchar_t* name;
    bool (*check)(CPositionSensor*);
  };
  const Case cases[] = {
      {L"Left", &FactoryMadeA<CpzGPS>},
      {L"Right", &FactoryMadeA<CHalvexSBASGPS>},
      {L"Middle", &FactoryMadeA<CHalvexCodeDifferentialGPS>},
      {L"Roof", &FactoryMadeA<CGPS>}, // the built-in sensor's record yields the plain receiver
      {L"Body", &FactoryMadeA<CGPS>},
      {L"TS1", &FactoryMadeA<CArvelund>},
      {L"TS2", &FactoryMadeA<CLamvrisk>}, // a station of a type no table knows
      {L"Nowhere", &FactoryMadeA<CGPS>},
  };
  for (const Case& c : cases) {
    std::unique_ptr<CPositionSensor> s(factory.CreatePositionSensor(CString(c.name), &file, nullptr));
    EXPECT_TRUE(c.check(s.get())) << CStringA(c.name).GetString() << " made " << (s ? typeid(*s).name() : "null");
  }
  // Beyond the class, the sensor must answer with the same type text its record holds.
  std::unique_ptr<CPositionSensor> left(factory.CreatePositionSensor(CString(L"Left"), &file, nullptr));
  EXPECT_EQ(left->Identifier(), CString(L"pzGPS"));
}

TEST_F(FactorySensors, ByIdentifierThePositionTableThenTheStationTableElseAReceiver)
{
  struct Case {
    const wchar_t* identifier;
    bool (*check)(CPositionSensor*);
  };
  // The rows cover both tables and the miss. "pzGPS" is found in the position table, "Lamvrisk"
  // only after that in the station table, and "gps" in neither, so it ends as a plain receiver.
  // Note that "BuildInGPSSSensor" gives the built-in class here, while a file record of that type
  // gives CGPS.
  const Case cases[] = {
      {L"HalvexCodeDifferentialGPS", &FactoryMadeA<CHalvexCodeDifferentialGPS>},
      {L"BuildInGPSSSensor", &FactoryMadeA<CBuiltInGPSSensor>},
      {L"pzGPS", &FactoryMadeA<CpzGPS>},
      {L"Lamvrisk", &FactoryMadeA<CLamvrisk>},
      {L"Halvex Robot", &FactoryMadeA<CHalvexRoboticTS>}, // no file: the direct form
      {L"HalvexNew Robot", &FactoryMadeA<CHalvexNewRoboticTS>},
      {L"GenericNMEAGPS", &FactoryMadeA<CGPS>}, // in no table
      {L"gps", &FactoryMadeA<CGPS>},            // the match is case-sensitive
  };
  for (const Case& c : cases) {
    std::unique_ptr<CPositionSensor> s(factory.CreatePositionSensor(CString(L"S"), CString(c.identifier), nullptr));
    EXPECT_TRUE(c.check(s.get())) << CStringA(c.identifier).GetString();
  }
}

TEST_F(FactorySensors, TotalStationsFallBackToTheFanBeamModel)
{
  // An unknown type ends differently by entry point: CreatePositionSensor with an identifier falls
  // back to CGPS, whereas CreateTotalStation must return a station and falls back to CLamvrisk.
  // The empty identifier is treated like an unknown one.
  for (const wchar_t* identifier : {L"Morsiel", L"Holvard", L"Fenrick", L"Mirelo Obelvan", L""}) {
    std::unique_ptr<CTotalStation> s(factory.CreateTotalStation(CString(L"TS"), CString(identifier), nullptr));
    EXPECT_TRUE(FactoryMadeA<CLamvrisk>(s.get())) << CStringA(identifier).GetString();
  }
  // A known type next to the unknown ones shows that the fallback is not simply what every call
  // returns.
  std::unique_ptr<CTotalStation> arvelund(factory.CreateTotalStation(CString(L"TS"), CString(L"Arvelund"), nullptr));
  EXPECT_TRUE(FactoryMadeA<CArvelund>(arvelund.get()));
  std::unique_ptr<CTotalStation> none(
      factory.CreateTotalStation(CString(L"TS"), static_cast<CXMLMachineFile*>(nullptr), nullptr));
  EXPECT_TRUE(FactoryMadeA<CLamvrisk>(none.get()));
}

TEST_F(FactorySensors, TheStationsLinkPicksTheDirectOrTheExternalLinkForm)
{
  FactoryMachineFile f;
  // The first three stations share one type and differ in the link alone, so the three classes
  // expected for them can only come from the connection text.
  f.Station(L"Cable", L"Halvex Robot", L"Serial Cable")
      .Station(L"Remote", L"Halvex Robot", L"Serial Remote")
      .Station(L"Network", L"Halvex Robot", L"TCP 192.0.2.1:4001")
      .Station(L"BalmoorCable", L"Tummsel_Balmoor", L"Serial Cable")
      .Station(L"BalmoorModem", L"Tummsel_Balmoor", L"Serial Modem")
      .Station(L"MireloSerial", L"Mirelo Robot", L"Serial External")
      .Station(L"MireloNetwork", L"Mirelo Robot", L"TCP 192.0.2.1:4001")
      .Station(L"NewNetwork", L"HalvexNew Robot", L"UDP 192.0.2.1:4001")
      .Station(L"NewManual", L"HalvexNew Generic TotalStation", L"TCP 192.0.2.1:4001");
  CXMLMachineFile& file = f.Read();
  struct Case {
    const wchar_t* name;
    bool (*check)(CPositionSensor*);
  };
  // A robot on a network link gets neither of its own forms but CLamvrisk. "Serial External" still
  // counts as serial for the Mirelo robot, which has its ordinary class there.
  const Case cases[] = {
      {L"Cable", &FactoryMadeA<CHalvexRoboticTS>},
      {L"Remote", &FactoryMadeA<CHalvexExtLinkTS>},
      {L"Network", &FactoryMadeA<CLamvrisk>}, // no serial link: the fan-beam model on a new document
      {L"BalmoorCable", &FactoryMadeA<CBalmoor>},
      {L"BalmoorModem", &FactoryMadeA<CBalmoorExtLink>},
      {L"MireloSerial", &FactoryMadeA<CMireloRoboticTS>},
      {L"MireloNetwork", &FactoryMadeA<CLamvrisk>},
      {L"NewNetwork", &FactoryMadeA<CLamvrisk>},
      {L"NewManual", &FactoryMadeA<CHalvexNewTS>}, // a manual station needs no serial link
  };
  for (const Case& c : cases) {
    std::unique_ptr<CTotalStation> s(factory.CreateTotalStation(CString(c.name), &file, nullptr));
    EXPECT_TRUE(c.check(s.get())) << CStringA(c.name).GetString() << " made " << (s ? typeid(*s).name() : "null");
  }
  // The fallback built on a new document keeps the name it was asked for.
  std::unique_ptr<CTotalStation> fallback(factory.CreateTotalStation(CString(L"Network"), &file, nullptr));
  // Callers look sensors up by name, so a fallback that took its name from the new document
  // instead of the request could not be matched to the station asked for.
  EXPECT_EQ(fallback->Name(), CString(L"Network"));
}

TEST_F(FactorySensors, IdentificationAsksTemporaryInstances)
{
  // Ids are resolved in both directions, and the directions need not mirror each other: 15659
  // gives "TotalStation" here, but the station lookup further down turns "TotalStation" into
  // 15981.
  EXPECT_EQ(factory.PositionSensorIdentifier(15659), CString(L"TotalStation"));
  EXPECT_EQ(factory.PositionSensorIdentifier(15054), CString(L"HalvexAugmentedGPS"));
  EXPECT_EQ(factory.PositionSensorIdentifier(15537), CString(L"pzGPS"));
  EXPECT_EQ(factory.PositionSensorIdentifier(15335), CString(L"BuildInGPSSSensor")); // the first row answering it
  EXPECT_EQ(factory.PositionSensorIdentifier(15367), CString(L"Lamvrisk"));          // through the station table
  EXPECT_EQ(factory.PositionSensorIdentifier(1), CString(L"Unknown"));
  EXPECT_EQ(factory.TotalStationIdentifier(15367u), CString(L"Lamvrisk"));
  EXPECT_EQ(factory.TotalStationIdentifier(16149u), CString(L"HalvexNew Generic TotalStation"));
  EXPECT_EQ(factory.TotalStationIdentifier(16148u), CString(L"HalvexNew Robot"));
  // 15054 is known to the position lookup above but is no station, so the station lookup must not
  // answer with a receiver's name.
  EXPECT_EQ(factory.TotalStationIdentifier(15054u), CString(L"Unknown"));
  EXPECT_EQ(factory.TotalStationIdentifier(CString(L"Lamvrisk")), 15367u);
  EXPECT_EQ(factory.TotalStationIdentifier(CString(L"Tummsel_Balmoor")), 15684u);
  EXPECT_EQ(factory.TotalStationIdentifier(CString(L"TotalStation")), 15981u);
  // The return type is unsigned, so "not found" is the largest UINT value. Callers have to compare
  // with static_cast<UINT>(-1); a test for less than zero would not hold.
  EXPECT_EQ(factory.TotalStationIdentifier(CString(L"GPS")), static_cast<UINT>(-1));
  EXPECT_EQ(factory.TotalStationIdentifier(CString(L"Morsiel")), static_cast<UINT>(-1));
  // The same id that names a total station in the position lookup is unknown as a 2D elevation
  // sensor.
  EXPECT_EQ(factory.Elevation2DIdentifier(15659), CString(L"Unknown"));
  EXPECT_EQ(factory.SensorTypeForXML(L"pzGPS"), CString(L"pzGPS"));
}

TEST_F(FactorySensors, TheComboListsTheTwentyModelsWithTheirStringIds)
{
  // The combo box is a child window and needs a real parent, so a bare popup is created first.
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), L"owner", WS_POPUP, CRect(0, 0, 300, 300), nullptr, 0));
  VU21ComboBox combo;
  ASSERT_TRUE(combo.Create(WS_CHILD | CBS_DROPDOWNLIST | WS_VSCROLL, CRect(0, 0, 200, 200), &parent, 100));
  // These are in list order, not sorted: 15279 follows 15684. The loop compares by index, so a
  // combo style that sorts its entries would break the test.
  const UINT ids[] = {15357, 15358, 15359, 15361, 15362, 15363, 15367, 15377, 15378, 15379,
                      15380, 15684, 15279, 15679, 15326, 15840, 15327, 15977, 16149, 16148};
  // "GPS" is no station type, so the list is filled but nothing is selected, which the CB_ERR
  // check below confirms.
  factory.PopulateTotalStationCombo(combo, L"GPS");
  ASSERT_EQ(combo.GetCount(), 20);
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(combo.GetItemData(i), ids[i]) << i;
    CString text;
    combo.GetLBText(i, text);
    EXPECT_EQ(text, FactoryText(ids[i])) << i;
    EXPECT_FALSE(text.IsEmpty()) << i;
    EXPECT_NE(text, CString(L"Total Station")) << i;
  }
  EXPECT_EQ(combo.GetCurSel(), CB_ERR);
  // Filling the same combo again must replace the entries: appending would make the count 40. The
  // expected selection is the position in ids, here 15367 at index 6.
  factory.PopulateTotalStationCombo(combo, L"Lamvrisk");
  EXPECT_EQ(combo.GetCount(), 20);
  EXPECT_EQ(combo.GetCurSel(), 6);
  factory.PopulateTotalStationCombo(combo, L"HalvexNew Robot");
  EXPECT_EQ(combo.GetCurSel(), 19);
  factory.PopulateTotalStationCombo(combo, L"Mirelo Robot");
  EXPECT_EQ(combo.GetCurSel(), 15); // the maker's current models answer their own identifiers
  // Destroying the parent also destroys the child combo's window, while both C++ objects still
  // exist.
  parent.DestroyWindow();
}

TEST_F(FactorySensors, SimilarTypesAreExactlyTheListedPairs)
{
  const wchar_t* types[] = {L"GPS", L"pzGPS", L"HalvexAugmentedGPS", L"HalvexCodeDifferentialGPS", L"TotalStation",
                            L"BuildInGPSSSensor"};
  // The pairs are ordered, from type to type, and not all hold both ways: pzGPS to
  // HalvexAugmentedGPS is listed, the reverse is not. Adding a conversion means deciding on each
  // direction separately.
  const std::vector<std::pair<std::wstring, std::wstring>> similar = {
      {L"pzGPS", L"GPS"},
      {L"GPS", L"pzGPS"},
      {L"GPS", L"HalvexAugmentedGPS"},
      {L"HalvexAugmentedGPS", L"GPS"},
      {L"pzGPS", L"HalvexAugmentedGPS"},
      {L"HalvexAugmentedGPS", L"HalvexCodeDifferentialGPS"},
      {L"GPS", L"HalvexCodeDifferentialGPS"},
      {L"pzGPS", L"HalvexCodeDifferentialGPS"},
  };
  int listed = 0;
  // All 36 ordered combinations of the six types are tried, including each type with itself. Equal
  // types are in no listed pair, so the factory must answer false for them, and callers have to
  // handle "same type" on their own.
  for (const wchar_t* a : types)
    for (const wchar_t* b : types) {
      const bool expected = std::find(similar.begin(), similar.end(), std::make_pair(std::wstring(a), std::wstring(b))) !=
                            similar.end();
      listed += expected ? 1 : 0;
      EXPECT_EQ(factory.SimilarSensorTypes(a, b), expected)
          << CStringA(a).GetString() << " -> " << CStringA(b).GetString();
    }
  // Guards the table itself: a misspelt name in `similar` would match no combination and lower the
  // count below 8, instead of silently dropping a case.
  EXPECT_EQ(listed, 8);
}

TEST_F(FactorySensors, SensorIdentifiersAppendsTheFiveTypeNames)
{
  // The entry already present shows that the call appends and leaves the caller's contents alone.
  std::vector<CString> out = {L"already"};
  factory.SensorIdentifiers(out);
  EXPECT_EQ(out, (std::vector<CString>{L"already", L"HalvexAugmentedGPS", L"HalvexCodeDifferentialGPS", L"GPS",
                                       L"pzGPS", L"TotalStation"}));
}

TEST(FactoryProbeTest, TheNthTotalStationCountsOnlyStationTypes)
{
  FactoryMachineFile f;
  // Receivers and an unknown station type are mixed in between, so the index counts stations and
  // not records: TS1 is 0, TS2 is skipped because of its type, and TS3 is 1.
  f.Receiver(L"Body", L"GPS")
      .Station(L"TS1", L"Arvelund", L"Serial Cable", L"Pole")
      .Receiver(L"Left", L"pzGPS")
      .Station(L"TS2", L"Morsiel", L"Serial Cable") // not a station type the tables know
      .Station(L"TS3", L"TotalStation", L"Serial Cable", L"Mold");
  CXMLMachineFile& file = f.Read();
  FactoryProbe probe;
  XMLTotalStation station;
  ASSERT_TRUE(probe.NthTotalStationInXML(file, station, 0));
  EXPECT_EQ(station.Name, CString(L"TS1"));
  EXPECT_EQ(station.Type, CString(L"Arvelund"));
  EXPECT_EQ(station.MountedOn, CString(L"Pole"));
  ASSERT_TRUE(probe.NthTotalStationInXML(file, station, 1));
  EXPECT_EQ(station.Name, CString(L"TS3"));
  EXPECT_EQ(station.Type, CString(L"TotalStation"));
  // Only two records count, so index 2 is past the end and is reported by the return value.
  EXPECT_FALSE(probe.NthTotalStationInXML(file, station, 2));
}

TEST_F(FactorySensors, TheCompassIsKeptClosedAndReopenedAcrossCalls)
{
  FactoryMachineFile serial;
  serial.Compass(L"Serial");
  CXMLMachineFile& serialFile = serial.Read();
  // The factory hands out a pointer it keeps itself, so the test does not delete it. The repeated
  // call must return the same object rather than open a second one on the same port.
  CTnrCompass* first = factory.GetTnrCompass(&serialFile);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(typeid(*first), typeid(CTnrCompass));
  CTnrCompass* again = factory.GetTnrCompass(&serialFile);
  EXPECT_EQ(again, first);

  // Three ways to have no compass each give null: a file without a compass record, no file at all,
  // and a kind the factory does not know.
  FactoryMachineFile none;
  CXMLMachineFile& noneFile = none.Read();
  EXPECT_EQ(factory.GetTnrCompass(&noneFile), nullptr);
  EXPECT_EQ(factory.GetTnrCompass(nullptr), nullptr);
  FactoryMachineFile unknown;
  unknown.Compass(L"Bluetooth");
  EXPECT_EQ(factory.GetTnrCompass(&unknown.Read()), nullptr);

  FactoryMachineFile hub;
  hub.Compass(L"Vendrak");
  CXMLMachineFile& hubFile = hub.Read();
  CTnrCompass* hubCompass = factory.GetTnrCompass(&hubFile);
  ASSERT_NE(hubCompass, nullptr);
  EXPECT_NE(hubCompass, first);
  // Going back to the serial file after the null results and the hub must find the first object
  // again, so switching kinds does not discard the other compass.
  EXPECT_EQ(factory.GetTnrCompass(&serialFile), first); // the serial one, kept for reuse
  EXPECT_EQ(factory.GetTnrCompass(&hubFile), hubCompass);
}

// A machine reloading its sensors (as the excavator does on every machine-file change) hands
// the factory the compass's record again. A serial compass switched off there stays closed
// however often the record is read: it lets its port go (opened exclusively), so another device
// set on that port can open it; switched on again it reopens and configures the module.
TEST_F(FactorySensors, ASwitchedOffSerialCompassLetsItsPortGoOnEveryReload)
{
  constexpr int kPort = 43;
  compasstest::CompassPeer module(kPort);
  FactoryMachineFile on, off;
  on.Compass(L"Serial", kPort, true);
  off.Compass(L"Serial", kPort, false);
  // A second transport on the compass's port serves as the probe: since the port is opened
  // exclusively, it can open only while the compass has let go.
  XMLComms comms;
  comms.ConnectionType = L"Serial Cable";
  comms.ComPortNum = kPort;
  comms.BaudRate[0] = 19200;
  CSerialComms other(comms);

  CTnrCompass* compass = factory.GetTnrCompass(&on.Read());
  ASSERT_NE(compass, nullptr);
  // Streaming shows that the compass has its port open and reads the module. Probing before that
  // could find the port free merely because the compass was not yet up.
  ASSERT_TRUE(testsupport::WaitFor([&] { return compass->Streaming(); }, kCommsPatience,
                                   std::chrono::milliseconds(1)));
  // Without this check the later successful opens would prove nothing, as the probe might be able
  // to open the port at any time.
  ASSERT_FALSE(other.CommsOpen()) << "in use, the compass holds its port";

  // The first round closes an open compass, the second reads the switched-off record when it is
  // already closed. Both must return the same object and leave the port free.
  for (int reload = 1; reload <= 2; ++reload) {
    ASSERT_EQ(factory.GetTnrCompass(&off.Read()), compass) << "reload " << reload;
    EXPECT_TRUE(other.CommsOpen()) << "reload " << reload
                                   << ": switched off, the compass still holds its port";
    // The probe must release the port each time, or it would block its own next open and the
    // compass's reopening after the loop.
    other.CommsClose();
  }

  ASSERT_EQ(factory.GetTnrCompass(&on.Read()), compass);
  EXPECT_TRUE(testsupport::WaitFor([&] { return compass->Streaming(); }, kCommsPatience,
                                   std::chrono::milliseconds(1)))
      << "switched on again, the compass does not read the module";
  // The fixture destroys the factory only after this body's locals are gone, so without this call
  // the compass would still be open when `module` is destroyed.
  EXPECT_EQ(factory.GetTnrCompass(nullptr), nullptr); // closes it before the module goes
}

TEST_F(FactorySensors, DisplayNamesForAMachineWithOneTotalStation)
{
  FactoryMachineFile f;
  f.Station(L"TS1", L"Lamvrisk", L"Serial Cable", L"Pole");
  CXMLMachineFile& file = f.Read();
  MachineSensorConfiguration configuration;
  configuration.gnss = 1;
  configuration.totalStation = 1;
  // The total station may sit on the pole or the machine body; the receiver on the body and the
  // blade's sides.
  configuration.locations[5] = {L"TotalStation"};
  // The index into locations is not the number in the result. In the rows used by these tests the
  // number is the index plus 3, except that the first two are swapped: 0 gives 4 and 1 gives 3. So
  // index 5 comes back as 8, the top of the pole.
  configuration.locations[1] = {L"TotalStation", L"GPS"};
  configuration.locations[2] = {L"GPS"};
  configuration.locations[3] = {L"GPS"};
  std::vector<SensorTypePair> types;
  std::vector<SensorLocationPair> locations;
  int typeIndex = -1, locationIndex = -1;
  factory.GetSensorDisplayNames(configuration, CString(), file, types, locations, typeIndex, locationIndex);
  // One station flag yields two rows with the same identifier but different display texts, so the
  // identifier alone does not tell them apart. The Lamvrisk record selects the second, "LPS", at
  // index 2.
  EXPECT_EQ(types, (std::vector<SensorTypePair>{{L"GPS", L"GNSS"}, {L"TotalStation", L"Prism"},
                                                 {L"TotalStation", L"LPS"}}));
  EXPECT_EQ(typeIndex, 2);
  // Only rows that allow the selected type are listed, so the receiver-only rows 2 and 3 are
  // missing.
  EXPECT_EQ(locations, (std::vector<SensorLocationPair>{{3, L"Machine body"}, {8, L"Top of pole"}}));
  EXPECT_EQ(locationIndex, 1); // mounted on the pole
}

TEST_F(FactorySensors, DisplayNamesWithoutAnySensorSelectTheFirstGroupRowListed)
{
  FactoryMachineFile f;
  CXMLMachineFile& file = f.Read();
  MachineSensorConfiguration configuration;
  configuration.gnss = 1;
  configuration.pzGPS = 1;
  // GNSS is the type selected without a record; its rows: the blade's middle, dual sensors and
  // boom.
  configuration.locations[0] = {L"GPS"};
  configuration.locations[9] = {L"GPS"};
  configuration.locations[12] = {L"GPS"};
  std::vector<SensorTypePair> types;
  std::vector<SensorLocationPair> locations;
  int typeIndex = -1, locationIndex = -1;
  factory.GetSensorDisplayNames(configuration, CString(), file, types, locations, typeIndex, locationIndex);
  EXPECT_EQ(types, (std::vector<SensorTypePair>{{L"GPS", L"GNSS"}, {L"pzGPS", L"pzGPS Receiver"}}));
  // No type is reported as selected, yet the location list below is still filled, using the rows
  // for GNSS.
  EXPECT_EQ(typeIndex, -1);
  EXPECT_EQ(locations, (std::vector<SensorLocationPair>{{4, L"Middle of blade"}, {12, L"Dual Sensors"}, {15, L"Boom"}}));
  EXPECT_EQ(locationIndex, 1); // dual sensors: the first group row, nothing selected before it

  // A current text of another type moves the lists to that type's rows.
  configuration.locations[4] = {L"pzGPS"};
  // Lists and location index are reset so that results of the first call cannot satisfy the checks
  // on the second.
  types.clear();
  locations.clear();
  locationIndex = -1;
  // The current text is the display text, "pzGPS Receiver", not the identifier "pzGPS". Row 4
  // alone allows that type, so the three GNSS rows disappear and the index is 0.
  factory.GetSensorDisplayNames(configuration, L"pzGPS Receiver", file, types, locations, typeIndex, locationIndex);
  EXPECT_EQ(locations, (std::vector<SensorLocationPair>{{7, L"Left and right sides"}}));
  EXPECT_EQ(locationIndex, 0);
}

TEST_F(FactorySensors, DisplayNamesSelectTheReceiversTypeAndMount)
{
  FactoryMachineFile f;
  // Only the second receiver has a second antenna. This tells apart a selection that goes by the
  // first record from one that looks for a second antenna in any of them.
  f.Receiver(L"Implement Left", L"GPS", L"Implement Left").Receiver(L"Implement Right", L"GPS", L"Implement Right",
                                                                      L"Aux");
  CXMLMachineFile& file = f.Read();
  MachineSensorConfiguration configuration;
  configuration.gnss = 1;
  configuration.sbas = 1;
  configuration.dualAntenna = 1;
  configuration.locations[2] = {L"GPS"};  // left side of blade
  configuration.locations[10] = {L"GPS"}; // left and right sides (group)
  std::vector<SensorTypePair> types;
  std::vector<SensorLocationPair> locations;
  int typeIndex = -1, locationIndex = -1;
  factory.GetSensorDisplayNames(configuration, CString(), file, types, locations, typeIndex, locationIndex);
  // An ASSERT, because the next lines index into the vector and would read past its end if fewer
  // types came back.
  ASSERT_EQ(types.size(), 3u);
  EXPECT_EQ(types[1], SensorTypePair(L"HalvexAugmentedGPS", L"GPS (Augmented)"));
  EXPECT_EQ(types[2].first, CString(L"GPS+GPS"));
  // The first receiver has no second antenna: the plain receiver stays selected.
  EXPECT_EQ(typeIndex, 0);
  // The left side, then the group row for the second receiver.
  EXPECT_EQ(locations, (std::vector<SensorLocationPair>{{5, L"Left side of blade"}, {13, L"Left and Right Sides"}}));
  // With receivers on both sides, the group row at index 1 wins over the single left side that the
  // first receiver alone would select.
  EXPECT_EQ(locationIndex, 1);
}

TEST_F(FactorySensors, TheMakersCurrentModelsReadBackAsThemselves)
{
  for (const wchar_t* identifier : {L"HalvexNew Generic TotalStation", L"HalvexNew Robot"}) {
    FactoryMachineFile f;
    f.Station(L"TS1", identifier, L"Serial Cable");
    CXMLMachineFile& file = f.Read();
    std::unique_ptr<CTotalStation> made(factory.CreateTotalStation(CString(L"TS1"), &file, nullptr));
    ASSERT_TRUE(made);
    // Checked before the station writes itself, so a wrong first creation is not mistaken for a
    // wrong write.
    EXPECT_EQ(made->Identifier(), CString(identifier));
    // What the station writes names its own class again.
    made->BuildXML(file);
    // Reads the record the station has just written to the same document. If it wrote a type that
    // no table knows, this call would yield the CLamvrisk fallback and the type comparison would
    // fail.
    std::unique_ptr<CTotalStation> again(factory.CreateTotalStation(CString(L"TS1"), &file, nullptr));
    ASSERT_TRUE(again);
    EXPECT_EQ(typeid(*again), typeid(*made)) << CStringA(identifier).GetString();
  }
}
