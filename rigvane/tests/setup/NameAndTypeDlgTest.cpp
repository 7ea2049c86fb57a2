// The setup wizard's first page on the headless screen, driven by real clicks and keys in the
// running wizard: the empty name it refuses, what leaving it does to the machine file (the
// header recreated once on a new file, the position-sensor records a new sensor type or location
// keeps, converts, moves or drops), the generic NMEA receiver's wizard without options page, and
// a rename that asks for no reload.
#include "rigvane/tests/setup/SetupTestSupport.h"

#include "dovrel/gnss/GPS.h"
#include "dovrel/gnss/ReceiverVariants.h"
#include "dovrel/totalstation/TotalStation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace {

using namespace setuptest;

// String-table ids of texts shown in the page's combo boxes. The tests load the text by id and
// pick the entry showing it, so they don't depend on the wording of the resource.
constexpr UINT kPzGnssText = 15537;
constexpr UINT kNmeaText = 15421;
constexpr UINT kMiddleText = 15563;
constexpr UINT kLeftAndRightText = 15560;
constexpr UINT kTotalStationText = 15659;

// An id that the string table lacks leaves the text empty, since LoadString's result is not
// checked here.
CString Resource(UINT id)
{
  CString text;
  text.LoadString(id);
  return text;
}

// The identifiers in force of the page, which only leaving it changes.
struct InForce : CNameAndTypeDlg {
  // Naming the member through the derived struct gives access to it, while the pointer's type is
  // still that of a CNameAndTypeDlg member. It therefore applies to an ordinary page that was
  // never created as an InForce, and the returned reference lets a test overwrite the value in
  // place.
  static CString& Sensor(CNameAndTypeDlg& page) { return page.*(&InForce::m_sensorInForce); }
};

// The record's name doubles as its mounting place, so Sensor(L"Cab", L"GPS", L"UDP") is a GPS
// called Cab and mounted on Cab. Tests about moving or dropping sensors rely on this pairing.
XMLPositionSensor Sensor(const wchar_t* name, const wchar_t* type, const wchar_t* connection)
{
  XMLPositionSensor record;
  record.Name = name;
  record.Type = type;
  record.MountedOn = name;
  record.Comms.ConnectionType = connection;
  return record;
}

class NameAndTypeDlgTest : public SetupWizardFixture {
protected:
  // Both page factories are replaced with ones that make test pages, so a test can tell from the
  // page list and the log in TestPages().asked what leaving the first page built. A test that
  // needs other pages assigns its own factory before pressing Next.
  void SetUp() override
  {
    SetupWizardFixture::SetUp();
    RegisterTestType();
    TestPages().setupPages = [](std::vector<CRigvanePage*>& pages, const CString&, SensorMountPoint,
                                CMachineOptionsDlg*) { pages.push_back(new TestSetupPage(L"A")); };
    TestPages().optionsPage = [](const CString&, SensorMountPoint) { return new TestOptionsDlg(); };
  }
  // A file of the test type whose header names the sensor type and location in force.
  void MakeFile(const CString& sensor, const CString& location, const CString& name = L"Rig 1")
  {
    file = MachineFile(CSetupTestMachine::kType, name);
    XMLMachine header;
    header.Name = name;
    // The Name set above selects the header. Reading the whole header first lets ModifyHeader
    // write its other fields back as they were, with just the sensor type and location replaced.
    ASSERT_TRUE(file->ExtractHeader(header, true));
    header.CurrentSensorType = sensor;
    header.CurrentMountPoint = location;
    ASSERT_TRUE(file->ModifyHeader(header, true));
  }
  // The flag decides how the first departure treats the file: true lets it recreate the machine,
  // false keeps the records already there. Records a test wants to see kept or dropped must
  // therefore be in the file before Next is pressed.
  void Open(bool newMachine, const CString& name = L"Rig 1")
  {
    StartWizard(name, newMachine);
    OpenModeless();
    ASSERT_EQ(ActiveIndex(), 0);
  }
  HWND Page() { return FirstPage()->m_hWnd; }
  // The entry is found by its whole text and then picked by position. FindStringExact ignores case
  // and returns the first match, so of two entries with equal text this can reach only the first.
  // A failed ASSERT leaves this helper but not the calling test, which runs on with the old
  // choice.
  void Choose(UINT comboId, const CString& text)
  {
    auto* combo = static_cast<CComboBox*>(CWnd::FromHandle(::GetDlgItem(Page(), static_cast<int>(comboId))));
    const int item = combo->FindStringExact(-1, text);
    ASSERT_GE(item, 0) << "no entry " << text;
    sorviktxtest::Pick(Page(), comboId, item);
    ASSERT_EQ(sorviktxtest::Chosen(Page(), comboId), std::wstring(text.GetString()));
  }
  void TypeName(const wchar_t* name) { ::SetWindowTextW(::GetDlgItem(Page(), CNameAndTypeDlg::kName), name); }
  // The position-sensor records as (name, type), in file order.
  std::vector<std::pair<std::wstring, std::wstring>> Sensors()
  {
    std::vector<std::pair<std::wstring, std::wstring>> out;
    // The count of records is not known beforehand: the first index that cannot be read ends the
    // list. A fresh record for each index keeps fields of the previous one from carrying over.
    for (int i = 0;; ++i) {
      XMLPositionSensor record;
      if (!file->ExtractRecord(record, i))
        break;
      out.emplace_back(record.Name.GetString(), record.Type.GetString());
    }
    return out;
  }
  void AddImplementOffset()
  {
    XMLImplement implement;
    // One point with default values is enough, because the tests compare how many points remain
    // and not where they lie.
    implement.PointsOfInterest.resize(1);
    ASSERT_TRUE(file->CreateRecord(implement));
  }
  size_t ImplementOffsets()
  {
    XMLImplement implement;
    // EXPECT is used because ASSERT returns without a value and so does not compile in a function
    // that returns one. The failure is still reported if the implement record is missing.
    EXPECT_TRUE(file->ExtractRecord(implement, 0));
    return implement.PointsOfInterest.size();
  }
  // The lookup goes by name, so a successful read also proves that the file holds a machine under
  // that name. The rename tests use this to check the new name.
  XMLMachine Header(const CString& name)
  {
    XMLMachine header;
    header.Name = name;
    EXPECT_TRUE(file->ExtractHeader(header, true)) << "no machine " << name;
    return header;
  }
};

TEST_F(NameAndTypeDlgTest, AnEmptyNameIsRefusedAndThePageStays)
{
  MakeFile(CGPS::StaticIdentifier(), L"Body");
  Open(true);
  EXPECT_EQ(DialogsFixture::Text(::GetDlgItem(Page(), CNameAndTypeDlg::kName)), L"Rig 1");
  EXPECT_FALSE(ButtonEnabled(ID_WIZBACK)) << "the first page offers Next only";
  ::SetWindowTextW(::GetDlgItem(Page(), CNameAndTypeDlg::kName), L"");
  PressNext();
  // This has to be an ASSERT: the next checks index boxes[0], which does not exist if no message
  // came up.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"Null value not allowed");
  EXPECT_TRUE(boxes[0].type & MB_ICONSTOP);
  EXPECT_EQ(ActiveIndex(), 0);
  // An empty log shows that the refusal comes before the page list is rebuilt, so a rejected name
  // leaves the wizard's pages as they were.
  EXPECT_EQ(TestPages().asked.size(), 0u) << "nothing was asked of the factory";
  EXPECT_EQ(DialogsFixture::Text(SheetWindow()), L"Configuration name/type");
}

TEST_F(NameAndTypeDlgTest, ANewFileIsRebuiltOnTheFirstDepartureOnly)
{
  MakeFile(CGPS::StaticIdentifier(), L"Body");
  ASSERT_TRUE(file->CreateRecord(Sensor(L"Body", L"GPS", L"UDP")));
  Open(true);
  PressNext();
  EXPECT_TRUE(Sensors().empty()) << "the first departure on a new file recreates the machine";
  // The recreated header still carries the type, sensor and location chosen on the page; the
  // sensor records are what the rebuild loses.
  XMLMachine header = Header(L"Rig 1");
  EXPECT_EQ(header.Type, CString(CSetupTestMachine::kType));
  EXPECT_EQ(header.CurrentSensorType, CGPS::StaticIdentifier());
  EXPECT_EQ(header.CurrentMountPoint, CString(L"Body"));

  // The same record goes in again after the rebuild. The wizard is still the one started for a new
  // machine, so the record's survival ties the rebuild to the first departure and not to the flag
  // alone.
  ASSERT_TRUE(file->CreateRecord(Sensor(L"Body", L"GPS", L"UDP")));
  PressBack();
  PressNext();
  EXPECT_EQ(Sensors().size(), 1u) << "a second departure without a type change keeps the machine";
}

TEST_F(NameAndTypeDlgTest, AnExistingFileKeepsItsMachineWhenNothingChanged)
{
  MakeFile(CGPS::StaticIdentifier(), L"Body");
  ASSERT_TRUE(file->CreateRecord(Sensor(L"Body", L"GPS", L"UDP")));
  XMLHobrisk laser;
  // Switched on beforehand so that the change is visible: even a departure that alters nothing on
  // the page writes this record.
  laser.Use2DMode = true;
  ASSERT_TRUE(file->CreateRecord(laser));
  Open(false);
  // Set once the page is already open, so that opening it cannot be what clears the restriction;
  // the check below then speaks for pressing Next.
  CRigvanePage::m_onlyCommsAllowed = L"UDP";
  PressNext();
  EXPECT_EQ(Sensors().size(), 1u);
  EXPECT_FALSE(FirstPage()->ReloadRequired());
  XMLHobrisk stored;
  ASSERT_TRUE(file->ExtractRecord(stored, 0));
  EXPECT_FALSE(stored.Use2DMode) << "leaving the page turns the laser receiver's 2D mode off";
  EXPECT_TRUE(CRigvanePage::m_onlyCommsAllowed.IsEmpty()) << "the next pages offer every connection again";
}

TEST_F(NameAndTypeDlgTest, AFileOfATypeNotOfferedShowsTheStandInType)
{
  file = MachineFile(L"NoSuchType", L"Rig 1");
  Open(true);
  // The factory's stand-in for a type it does not offer is the bulldozer.
  CString shown;
  const int selected = FirstPage()->MachineTypeCombo().GetCurSel();
  ASSERT_GE(selected, 0);
  FirstPage()->MachineTypeCombo().GetLBText(selected, shown);
  EXPECT_EQ(shown, CString(L"Bulldozer"));
  // Two listed types show the text Bulldozer, so the text alone does not tell which one is
  // selected. The exact search gives the first of them, which is the plain bulldozer.
  EXPECT_EQ(selected, FirstPage()->MachineTypeCombo().FindStringExact(-1, L"Bulldozer"));
  EXPECT_GT(FirstPage()->SensorTypeCombo().GetCount(), 0) << "the stand-in type's sensors are listed";
  EXPECT_EQ(FirstPage()->SensorTypeCombo().GetCurSel(), 0);
}

TEST_F(NameAndTypeDlgTest, SwitchingTotalStationTypesKeepsOnlyNetworkStations)
{
  MakeFile(L"TotalStation", L"Body");
  // Each record tests one condition. Pole and Mast are stations on UDP and TCP and stay; Body is
  // on UDP but is a GPS and goes; Cab goes because its connection is a serial cable. The kept
  // records retain their own types and file order, so Arvelund is not rewritten to TotalStation.
  for (const auto& record :
       {Sensor(L"Pole", L"Arvelund", L"UDP"), Sensor(L"Body", L"GPS", L"UDP"),
        Sensor(L"Cab", L"Belmoran", L"Serial Cable"), Sensor(L"Mast", L"TotalStation", L"TCP")})
    ASSERT_TRUE(file->CreateRecord(record));
  Open(false);
  // The sensor in force was the total station with a receiver; the page now shows the station.
  InForce::Sensor(*FirstPage()) = L"TotalStation+GPS";
  PressNext();
  EXPECT_EQ(Sensors(), (std::vector<std::pair<std::wstring, std::wstring>>{{L"Pole", L"Arvelund"},
                                                                           {L"Mast", L"TotalStation"}}));
}

TEST_F(NameAndTypeDlgTest, ASimilarSensorTypeAtTheSameLocationConvertsItsRecords)
{
  MakeFile(CGPS::StaticIdentifier(), L"Body");
  ASSERT_TRUE(file->CreateRecord(Sensor(L"Body", L"GPS", L"UDP")));
  ASSERT_TRUE(file->CreateRecord(Sensor(L"Pole", L"Arvelund", L"UDP")));
  ASSERT_TRUE(file->CreateRecord(Sensor(L"Cab", L"GPS", L"UDP")));
  AddImplementOffset();
  Open(false);
  Choose(CNameAndTypeDlg::kSensorType, Resource(kPzGnssText));
  PressNext();
  // Conversion covers both GPS records, Cab included, although the location in force is Body. The
  // Arvelund record on Pole is no receiver of the old type and is dropped, so three records become
  // two.
  EXPECT_EQ(Sensors(),
            (std::vector<std::pair<std::wstring, std::wstring>>{{L"Body", L"pzGPS"}, {L"Cab", L"pzGPS"}}));
  EXPECT_EQ(ImplementOffsets(), 1u) << "converting keeps the implement's offsets";
  EXPECT_TRUE(FirstPage()->ReloadRequired()) << "the sensor type is not the initial one";
  EXPECT_EQ(Header(L"Rig 1").CurrentSensorType, CpzGPS::StaticIdentifier());
}

TEST_F(NameAndTypeDlgTest, AnotherSensorTypeThatIsNotSimilarDropsEverySensor)
{
  MakeFile(CpzGPS::StaticIdentifier(), L"Body");
  ASSERT_TRUE(file->CreateRecord(Sensor(L"Body", L"pzGPS", L"UDP")));
  // One offset is stored first so that the count of 0 below shows a deletion. In the conversion
  // test the same offset survives, because the sensor types there are similar.
  AddImplementOffset();
  Open(false);
  Choose(CNameAndTypeDlg::kSensorType, Resource(kNmeaText));
  PressNext();
  EXPECT_TRUE(Sensors().empty());
  EXPECT_EQ(ImplementOffsets(), 0u);
}

TEST_F(NameAndTypeDlgTest, MovingAReceiverMovesItsRecordAndClearsTheImplementOffsets)
{
  MakeFile(CGPS::StaticIdentifier(), L"Body");
  XMLGPS gps;
  gps.Name = L"Body";
  gps.MountedOn = L"Body";
  // The two antennas differ in both name and type, so the check can tell which one ends up first.
  // The second bears the name of the old location, and that match is what the move looks for.
  gps.Antenna.Name = L"Front";
  gps.Antenna.Type = L"Patch";
  gps.SecondAntenna.Name = L"Body";
  gps.SecondAntenna.Type = L"Helix";
  ASSERT_TRUE(file->CreateRecord(gps));
  // This second receiver stands at neither the old nor the new location. It is dropped by the
  // move, which leaves a single record in the file.
  ASSERT_TRUE(file->CreateRecord(Sensor(L"Cab", L"GPS", L"UDP")));
  AddImplementOffset();
  Open(false);
  Choose(CNameAndTypeDlg::kLocation, Resource(kMiddleText));
  PressNext();
  EXPECT_EQ(Sensors(), (std::vector<std::pair<std::wstring, std::wstring>>{{L"Implement Middle", L"GPS"}}));
  XMLGPS moved;
  moved.Name = L"Implement Middle";
  ASSERT_TRUE(file->ExtractRecord(moved, 0));
  EXPECT_EQ(moved.MountedOn, CString(L"Implement Middle"));
  // Traced through: Front/Patch and Body/Helix go in, and Body/Helix comes out as the first
  // antenna with the second one's name empty. The antenna keeps the name Body even though the
  // record itself is now called Implement Middle.
  EXPECT_EQ(moved.Antenna.Name, CString(L"Body")) << "the second antenna named after the old place leads";
  EXPECT_EQ(moved.Antenna.Type, CString(L"Helix"));
  EXPECT_TRUE(moved.SecondAntenna.Name.IsEmpty());
  EXPECT_EQ(ImplementOffsets(), 0u);
  EXPECT_EQ(SharedChoices::MountPoint(), SMP_IMPLEMENT_MIDDLE);
}

TEST_F(NameAndTypeDlgTest, TheGenericNmeaReceiverGivesAWizardWithoutOptionsPage)
{
  MakeFile(CGPS::StaticIdentifier(), L"Body");
  Open(true);
  Choose(CNameAndTypeDlg::kSensorType, Resource(kNmeaText));
  PressNext();
  EXPECT_EQ(TestPages().asked, (std::vector<std::string>{"setup"}));
  EXPECT_EQ(TestPages().optionsHandedToSetup, nullptr);
  // Three pages are the first page, the one test setup page and the completion page. With an
  // options page, as for the GPS in the next test, there are four.
  ASSERT_EQ(ListedPages().size(), 3u);
  EXPECT_EQ(ListedPages()[0], FirstPage());
  EXPECT_EQ(dynamic_cast<TestSetupPage*>(ListedPages()[1])->label, L"A");
  EXPECT_EQ(ListedPages()[2], CRigvanePage::m_completedDlg);
  EXPECT_EQ(SharedChoices::SensorType(), CString(L"GenericNMEAGPS"));
}

TEST_F(NameAndTypeDlgTest, TheOptionsPageComesSecondAndIsHandedToTheSetupPages)
{
  MakeFile(CGPS::StaticIdentifier(), L"Body");
  Open(true);
  CRigvanePage::SetSensorPlacement(14459, 7);
  PressNext();
  EXPECT_EQ(TestPages().asked, (std::vector<std::string>{"options", "setup"}));
  ASSERT_EQ(ListedPages().size(), 4u);
  EXPECT_NE(dynamic_cast<TestOptionsDlg*>(ListedPages()[1]), nullptr);
  // The pointers are compared, so the setup pages must receive the very object listed second, not
  // another of the same class. This requires the options page to be made before the setup pages,
  // as the order of the log shows.
  EXPECT_EQ(TestPages().optionsHandedToSetup, ListedPages()[1]);
  EXPECT_TRUE(CRigvanePage::SensorPlacements(7, false).IsEmpty()) << "a rebuilt list starts a new registry";
  EXPECT_EQ(SharedChoices::MachineType(), CString(CSetupTestMachine::kType));
  EXPECT_EQ(SharedChoices::SensorType(), CGPS::StaticIdentifier());
  EXPECT_EQ(SharedChoices::MountPoint(), SMP_BODY);
}

TEST_F(NameAndTypeDlgTest, RenamingAloneChangesOnlyTheNameAndAsksForNoReload)
{
  MakeFile(CGPS::StaticIdentifier(), L"Body");
  ASSERT_TRUE(file->CreateRecord(Sensor(L"Body", L"GPS", L"UDP")));
  Open(false);
  TypeName(L"DOZER 9");
  PressNext();
  EXPECT_EQ(CRigvanePage::m_machineName, CString(L"DOZER 9"));
  const XMLMachine header = Header(L"DOZER 9");
  EXPECT_EQ(header.Type, CString(CSetupTestMachine::kType));
  XMLMachine old;
  old.Name = L"Rig 1";
  EXPECT_FALSE(file->ExtractHeader(old, true)) << "the machine was renamed, not copied";
  EXPECT_EQ(Sensors().size(), 1u);
  EXPECT_FALSE(FirstPage()->ReloadRequired());
}

// The header's sensor type and location are those chosen when the machine is renamed on the
// same visit: the header is looked up under the name the file still holds, not the one typed.
TEST_F(NameAndTypeDlgTest, RenamingWithANewSensorOrLocationKeepsBothInTheHeader)
{
  const struct {
    const char* name;
    UINT combo;
    UINT text;
    const wchar_t* sensor;
    const wchar_t* location;
  } cases[] = {{"sensor type", CNameAndTypeDlg::kSensorType, kPzGnssText, L"pzGPS", L"Body"},
               {"location", CNameAndTypeDlg::kLocation, kMiddleText, L"GPS", L"Implement Middle"}};
  // Each round gets a new file and a new wizard, and changes one list besides the name. The other
  // value must keep its old setting, so a header that lost either one fails. CloseWizard at the
  // end of the round clears the way for the next Open.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MakeFile(CGPS::StaticIdentifier(), L"Body");
    ASSERT_TRUE(file->CreateRecord(Sensor(L"Body", L"GPS", L"UDP")));
    Open(false);
    TypeName(L"DOZER 9");
    Choose(c.combo, Resource(c.text));
    PressNext();
    const XMLMachine header = Header(L"DOZER 9");
    EXPECT_EQ(header.CurrentSensorType, CString(c.sensor));
    EXPECT_EQ(header.CurrentMountPoint, CString(c.location));
    XMLMachine old;
    old.Name = L"Rig 1";
    EXPECT_FALSE(file->ExtractHeader(old, true)) << "the machine was renamed, not copied";
    CloseWizard();
  }
}

TEST_F(NameAndTypeDlgTest, TheNamesOfTheDataFoldersMachineFilesAreForbidden)
{
  // The files hold just an x, so the names must come from the directory and not from reading a
  // machine. The extension counts in either case and is cut off: Grader 2.mx3 gives Grader 2,
  // while .txt and .mx files are passed over.
  for (const char* name : {"Grader 2.mx3", "Loader.MX3", "notes.txt", "Short.mx"})
    std::ofstream(dataFolder / name) << "x";
  MakeFile(CGPS::StaticIdentifier(), L"Body");
  Open(true);
  const auto forbidden = [this] {
    std::vector<std::wstring> names;
    for (const CString& text : FirstPage()->NameEdit().InvalidStrings())
      names.emplace_back(text.GetString());
    // Sorted because the order in which a directory lists its files is not fixed.
    std::sort(names.begin(), names.end());
    return names;
  };
  EXPECT_EQ(forbidden(), (std::vector<std::wstring>{L"Grader 2", L"Loader"}));
  PressNext();
  PressBack();
  EXPECT_EQ(forbidden(), (std::vector<std::wstring>{L"Grader 2", L"Loader"})) << "each name once";
  std::vector<std::wstring> disabled;
  for (const auto& key : FirstPage()->NameEdit().DisabledKeys())
    disabled.emplace_back(key.label.GetString());
  // The label of the ampersand key is doubled because Windows controls take a single & as the mark
  // of a shortcut letter.
  EXPECT_EQ(disabled, (std::vector<std::wstring>{L"&&", L"*", L"?", L"/"}));
}

TEST_F(NameAndTypeDlgTest, AnotherActivationDisablesNoKeyTwice)
{
  MakeFile(CGPS::StaticIdentifier(), L"Body");
  Open(true);
  // Called directly, this activates the page a second time without a departure in between, so the
  // key list must not grow on activation alone.
  ASSERT_TRUE(FirstPage()->OnSetActive());
  std::vector<std::wstring> disabled;
  for (const auto& key : FirstPage()->NameEdit().DisabledKeys())
    disabled.emplace_back(key.label.GetString());
  EXPECT_EQ(disabled, (std::vector<std::wstring>{L"&&", L"*", L"?", L"/"}));
}

TEST_F(NameAndTypeDlgTest, MadeByItsRunTimeClassThePageIsForTheMachineNew)
{
  // A different name is set first, so finding New afterwards shows that creating the page wrote
  // it.
  CRigvanePage::m_machineName = L"Rig 1";
  std::unique_ptr<CObject> made(RUNTIME_CLASS(CNameAndTypeDlg)->CreateObject());
  ASSERT_NE(dynamic_cast<CNameAndTypeDlg*>(made.get()), nullptr);
  EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CRigvanePage)));
  EXPECT_EQ(CRigvanePage::m_machineName, CString(L"New"));
}

} // namespace

namespace {

// A type that offers the total station at no location, as the grader does.
class CNoStationMountRig : public CSetupTestMachine {
public:
  static constexpr const wchar_t* kType = L"SetupTestRigNoStationMount";
  using CSetupTestMachine::CSetupTestMachine;
  static CMachine* Create(const CString& name, CXMLMachineFile* file, bool bare)
  {
    // Without a file, or when a bare machine is asked for, there is nothing to read from, so the
    // default constructor is used; otherwise the machine is built from its name and the file.
    if (bare || !file)
      return new CNoStationMountRig();
    return new CNoStationMountRig(name, *file);
  }
  CString Identifier() const override { return kType; }
  bool SensorMidMountOK(const CString& s) override { return !IsStation(s); }
  bool SensorMachineBodyOK(const CString& s) override { return !IsStation(s); }
  bool SensorLeftMountOK(const CString& s) override { return !IsStation(s); }
  bool SensorRightMountOK(const CString& s) override { return !IsStation(s); }
  bool SensorLeftAndRightMountOK(const CString& s) override { return !IsStation(s); }

private:
  // Just the total station's own identifier is matched, so other sensors keep their locations. The
  // test needs this to choose a receiver on both sides first.
  static bool IsStation(const CString& s) { return s == CTotalStation::StaticIdentifier(); }
};

} // namespace

TEST_F(NameAndTypeDlgTest, ATotalStationWithoutLocationsCarriesNoEarlierReceiversMount)
{
  // Next with a receiver on both sides of the blade, Back, then the total station, which the type
  // offers at no location: the setup pages are asked for the middle mount, and the header keeps
  // no location, so nothing of the receiver's mount names the prism's pages.
  CMachineFactory::Instance()->RegisterMachineType(new CNoStationMountRig(), &CNoStationMountRig::Create);
  std::vector<SensorMountPoint> handed;
  // Replaces the fixture's factory to note the mount passed at each build, which shows the value
  // from the first departure as well as the second.
  TestPages().setupPages = [&](std::vector<CRigvanePage*>& pages, const CString&, SensorMountPoint mount,
                               CMachineOptionsDlg*) {
    handed.push_back(mount);
    pages.push_back(new TestSetupPage(L"A"));
  };
  file = MachineFile(CNoStationMountRig::kType, L"Rig 1");
  Open(true);
  Choose(CNameAndTypeDlg::kLocation, Resource(kLeftAndRightText));
  PressNext();
  ASSERT_EQ(ActiveIndex(), 1);
  PressBack();
  Choose(CNameAndTypeDlg::kSensorType, Resource(kTotalStationText));
  // Choosing the sensor refills the location list at once, before Next is pressed, and here leaves
  // it empty.
  EXPECT_EQ(FirstPage()->LocationCombo().GetCount(), 0) << "the type offers the station at no location";
  PressNext();
  // One entry per departure: left and right for the receiver, then middle for the station. The
  // middle mount is what the pages get when no location can be chosen; the header below records an
  // empty location instead, so the two deliberately differ.
  EXPECT_EQ(handed, (std::vector<SensorMountPoint>{SMP_IMPLEMENT_LEFT_AND_RIGHT, SMP_IMPLEMENT_MIDDLE}));
  EXPECT_EQ(SharedChoices::MountPoint(), SMP_IMPLEMENT_MIDDLE);
  const XMLMachine header = Header(L"Rig 1");
  EXPECT_EQ(header.CurrentSensorType, CTotalStation::StaticIdentifier());
  EXPECT_TRUE(header.CurrentMountPoint.IsEmpty()) << header.CurrentMountPoint.GetString();
}
