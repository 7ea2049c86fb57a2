// The elevating scraper model: its answers and the factory's row, what the control type and the
// sensor input wire (the box as controller, the hub-fed slope sensors, the box's slope sensor),
// the valve calls without the box as controller, the sensor hub's address, the tilt records and
// the pages.
#include "rigvane/haul/ElevatingScraper.h"
#include "rigvane/haul/ElevatingScraperOptionsDlg.h"

#include "dovrel/dialogs/SlopeAdjustDlg.h"
#include "dovrel/gnss/AntennaCatalogue.h"
#include "dovrel/gnss/GPS.h"
#include "dovrel/implements/Scraper.h"
#include "dovrel/kordel/Kordel.h"
#include "dovrel/slope/APSSlopeSensor.h"
#include "dovrel/slope/NoSlopeSensor.h"
#include "dovrel/tests/sensor/support/SensorTestSupport.h"
#include "dovrel/vendrak/SensorFactory.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLControllerSettings.h"
#include "pemrin/machinefile/XMLGeometryRecords.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "rigvane/setup/GNSSRadioDlg.h"
#include "rigvane/setup/GPSCommsDlg.h"
#include "rigvane/setup/GPSImplementDlg.h"
#include "rigvane/setup/GPSPrecisionsDlg.h"
#include "rigvane/setup/LightBarWizardDlg.h"
#include "rigvane/tests/haul/ElevatingScraperTestSupport.h"
#include "rigvane/tests/support/MachineFactoryTestSupport.h"
#include "rigvane/tests/support/ProcessHubFactory.h"
#include "rigvane/views/SensorButtonList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <typeinfo>

namespace elevating_scraper_test {

using namespace elevatingscrapertest;

// Changes the sensor input in the machine file alone; a scraper already made from that file keeps
// its old wiring until it reads its parameters again. The ASSERT macros return from this helper
// and not from the calling test, so the caller goes on after a failure here.
void SetSensorInput(CXMLMachineFile& file, const wchar_t* input)
{
  XMLMachine header;
  header.Name = L"Scraper 7";
  // Extracting first fills in the rest of the header, so that the write below changes the sensor
  // input and carries the control type, position input and virtual flag back as they were.
  ASSERT_TRUE(file.ExtractHeader(header, 0));
  header.CurrentSensorInput = input;
  ASSERT_TRUE(file.ModifyHeader(header, 0));
}

class ElevatingScraperFactory : public rigvanetest::MachineFactoryFixture {};

// A scraper read on a hub input aims the process's hub factory at its file's hub.
class ElevatingScraper : public testing::Test {
  // A fixture member outlives the locals of the test body, so the scope is still in place while a
  // test's scraper is being destroyed.
  rigvanetest::ProcessHubFactoryScope m_hubFactory;
};

TEST_F(ElevatingScraperFactory, TheFactoryMakesTheScraperByItsIdentifier)
{
  auto file = ScraperFile({});
  std::unique_ptr<CMachine> machine(Factory().CreateMachine(L"Scraper 7", file.get()));
  ASSERT_NE(machine, nullptr);
  // typeid on the dereferenced pointer compares the exact dynamic type; a class derived from
  // CElevatingScraper would fail here, where a dynamic_cast would let it through.
  EXPECT_EQ(typeid(*machine), typeid(CElevatingScraper));
  EXPECT_EQ(machine->Identifier(), CString(L"Elevating Scraper"));
  EXPECT_EQ(machine->StringID(), 13383u);
  EXPECT_EQ(machine->MenuIconID(), 13013u);
  EXPECT_TRUE(machine->PlatformOK());
  EXPECT_TRUE(machine->CanUseGPS());
  EXPECT_TRUE(machine->SensorMidMountOK(L"anything"));
  EXPECT_TRUE(machine->RaiseImplementViewPoint());
  EXPECT_TRUE(machine->CanDoLightBars());
}

TEST_F(ElevatingScraper, TheControlTypeDecidesWhetherTheBoxControlsTheBowl)
{
  struct Case {
    const wchar_t* control;
    bool boxControls;
  };
  // The control type does not decide whether the box exists, just whether it is listed among the
  // control interfaces: None leaves it out of the list, Kordel puts it in.
  const Case cases[] = {{L"None", false}, {L"Kordel", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(CStringA(c.control).GetString());
    Choices choices;
    choices.control = c.control;
    auto file = ScraperFile(choices);
    auto scraper = MakeScraper(*file);
    ASSERT_NE(scraper->ControlBox(), nullptr) << "every scraper has its box";
    ASSERT_NE(scraper->Bowl(), nullptr);
    EXPECT_EQ(scraper->Implement(), scraper->Bowl());
    EXPECT_EQ(scraper->Bowl()->Name(), CString(L"Scraper - Front"));
    EXPECT_EQ(scraper->PrimarySensor(), scraper->Gps());
    const auto& controllers = scraper->ControlInterfaces();
    // The cast turns the box into the base pointer that the list is searched for, so the
    // comparison is one of object identity and not of type or name.
    const bool listed =
        std::find(controllers.begin(), controllers.end(), static_cast<CControlInterface*>(scraper->ControlBox())) !=
        controllers.end();
    EXPECT_EQ(listed, c.boxControls);
    EXPECT_EQ(scraper->ValveControlMode(), 0u);
    if (!c.boxControls) {
      // Nothing goes to the box; both calls report failure.
      EXPECT_FALSE(scraper->EnableValveControls());
      EXPECT_FALSE(scraper->DisableValveControls());
      EXPECT_EQ(scraper->ControlBoxOptions(), 0u);
    }
  }
}

TEST_F(ElevatingScraper, WithoutAControllerTheSlopeAdjustDialogIsTheMachinesOwn)
{
  struct Case {
    const wchar_t* control;
    bool own;
  };
  // The result is the reverse of the listing: with None the machine supplies a dialog of its own,
  // with Kordel as controller it returns null.
  const Case cases[] = {{L"None", true}, {L"Kordel", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(CStringA(c.control).GetString());
    Choices choices;
    choices.control = c.control;
    auto file = ScraperFile(choices);
    auto scraper = MakeScraper(*file);
    CSensorAdjustDlg* first = scraper->GetSlopeAdjustDlg();
    EXPECT_EQ(first != nullptr, c.own);
    if (!c.own)
      continue;
    // The type of the first dialog is checked before the second request, because the pointer may
    // no longer be valid once the machine has replaced it. For the same reason the two pointers
    // are not compared with each other.
    EXPECT_NE(dynamic_cast<CSlopeAdjustDlg*>(first), nullptr);
    // Asking again replaces the dialog the machine held.
    CSensorAdjustDlg* second = scraper->GetSlopeAdjustDlg();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(dynamic_cast<CSlopeAdjustDlg*>(second), nullptr);
  }
}

TEST_F(ElevatingScraper, HubSensorsExistForBothHubInputsAndAreWiredOnlyForOne)
{
  struct Case {
    const wchar_t* atConstruction;
    const wchar_t* later;
    bool exist;
    bool wiredFirst;
    bool wiredLater;
  };
  // Columns: input when constructed, input written later, whether the hub sensors exist, whether
  // they are wired at first, whether they are wired later. Brelnik makes the sensors but leaves
  // the bowl without them. In the last row None made none, so a later Vendrak finds nothing to
  // wire and does not create them either.
  const Case cases[] = {
      {L"Vendrak", L"Vendrak", true, true, true},
      {L"Brelnik", L"Brelnik", true, false, false},
      // The constructor's input makes the sensors; the input read later decides the wiring.
      {L"Brelnik", L"Vendrak", true, false, true},
      {L"None", L"Vendrak", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << CStringA(c.atConstruction).GetString() << " then "
                                    << CStringA(c.later).GetString());
    Choices choices;
    choices.sensor = c.atConstruction;
    auto file = ScraperFile(choices);
    auto scraper = MakeScraper(*file);
    EXPECT_EQ(scraper->HubCrossSlopeSensor() != nullptr, c.exist);
    EXPECT_EQ(scraper->HubMainSlopeSensor() != nullptr, c.exist);
    // The test on c.exist comes first so that two null pointers cannot pass for a wired sensor:
    // without hub sensors the getters return null, and a plain comparison with the bowl's sensors
    // could then hold by accident. Both axes must match for the bowl to count as wired.
    const auto wired = [&] {
      return c.exist && scraper->Bowl()->CrossSlopeSensor() == scraper->HubCrossSlopeSensor() &&
             scraper->Bowl()->MainSlopeSensor() == scraper->HubMainSlopeSensor();
    };
    // By now the scraper has been constructed and has read its parameters once, inside
    // MakeScraper. That one read is enough for Vendrak, since the constructor had already taken
    // the input from the file.
    EXPECT_EQ(wired(), c.wiredFirst);
    SetSensorInput(*file, c.later);
    scraper->UpdateParametersFromXML(*file); // the base takes the new input
    scraper->UpdateParametersFromXML(*file); // which the wiring then reads
    EXPECT_EQ(wired(), c.wiredLater);
  }
}

TEST_F(ElevatingScraper, TheBoxGivesTheCrossSlopeWithoutADualAntenna)
{
  Choices choices;
  choices.control = L"Kordel";
  choices.sensor = L"Kordel";
  auto file = ScraperFile(choices);
  auto scraper = MakeScraper(*file);
  // Precondition of the case: a receiver with a dual antenna can measure a slope itself, and the
  // bowl could then take a sensor from it.
  ASSERT_FALSE(scraper->Gps()->DualAntenna());
  CSlopeSensor* boxCross = scraper->ControlBox()->GetSlopeSensor(SLOPE_AXIS_CROSS, L"Scraper", SLOPE_MOUNT_ANY);
  ASSERT_NE(boxCross, nullptr);
  EXPECT_EQ(scraper->Bowl()->CrossSlopeSensor(), boxCross);
  // Nothing here measures the main slope, and the bowl then holds a CNoSlopeSensor in place of a
  // null pointer. That is why the identifier can be asked for without a null check.
  EXPECT_EQ(scraper->Bowl()->MainSlopeSensor()->Identifier(), CNoSlopeSensor::StaticIdentifier());
}

// A receiver whose one antenna is a twin (fore and aft) measures only the main slope: the box
// gives the cross slope, the receiver the main.
TEST_F(ElevatingScraper, OnATwinAntennaTheBoxGivesTheCrossSlopeAndTheReceiverTheMain)
{
  Choices choices;
  choices.control = L"Kordel";
  choices.sensor = L"Kordel";
  auto file = ScraperFile(choices);
  // The record is looked up by its name, changed and put back before the scraper is made, because
  // the receiver takes its antenna from the file.
  XMLGPS gps;
  gps.Name = L"Implement Middle";
  ASSERT_TRUE(file->ExtractRecord(gps, 0));
  gps.Antenna.Type = CString(CAntennaHalvexEbriskInLine().Identifier().c_str());
  ASSERT_TRUE(file->ModifyRecord(gps, 0));
  auto scraper = MakeScraper(*file);
  ASSERT_TRUE(scraper->Gps()->DualAntenna());
  // The receiver answers null for the cross axis although it has a dual antenna. The choice is
  // therefore made axis by axis: dual antenna alone does not mean that the receiver supplies both
  // slopes.
  ASSERT_EQ(scraper->Gps()->GetSlopeSensor(SLOPE_AXIS_CROSS, L"Scraper", SLOPE_MOUNT_ANY), nullptr);
  CSlopeSensor* boxCross = scraper->ControlBox()->GetSlopeSensor(SLOPE_AXIS_CROSS, L"Scraper", SLOPE_MOUNT_ANY);
  CSlopeSensor* gpsMain = scraper->Gps()->GetSlopeSensor(SLOPE_AXIS_MAIN, L"Scraper", SLOPE_MOUNT_ANY);
  ASSERT_NE(boxCross, nullptr);
  ASSERT_NE(gpsMain, nullptr);
  EXPECT_EQ(scraper->Bowl()->CrossSlopeSensor(), boxCross);
  EXPECT_EQ(scraper->Bowl()->MainSlopeSensor(), gpsMain);
}

TEST_F(ElevatingScraper, AChangeOfRealSlopeSensorIsToldOnceAndCarriesTheLockedSlope)
{
  Choices choices;
  choices.sensor = L"Vendrak";
  auto file = ScraperFile(choices);
  auto scraper = MakeScraper(*file);
  sensortest::RecordingWindows windows;
  CWnd* window = windows.Make();
  // Attached after MakeScraper, so that the wiring done while the scraper was being set up is not
  // among the messages counted.
  scraper->Attach(window);
  // Pumps before counting, so that messages still waiting in the queue are included.
  const auto told = [&] {
    windows.Pump();
    return windows.Count(window, MM_SENSORS_CHANGED);
  };
  ASSERT_EQ(scraper->Bowl()->CrossSlopeSensor(), scraper->HubCrossSlopeSensor());
  // The lock is set on the hub's sensor and looked for further down on the box's sensor, so it can
  // get there only by being carried over during the change.
  scraper->HubCrossSlopeSensor()->SetLockedSlope(true, 0.021);

  // Reading the same choice again changes nothing and tells nothing.
  scraper->UpdateParametersFromXML(*file);
  EXPECT_EQ(told(), 0u);

  // The control type stays None in this file. The box can thus supply the cross slope as sensor
  // input without being the controller of the bowl.
  SetSensorInput(*file, L"Kordel");
  scraper->UpdateParametersFromXML(*file); // the base takes the new input
  scraper->UpdateParametersFromXML(*file); // the wiring follows it
  CSlopeSensor* boxCross = scraper->ControlBox()->GetSlopeSensor(SLOPE_AXIS_CROSS, L"Scraper", SLOPE_MOUNT_ANY);
  ASSERT_EQ(scraper->Bowl()->CrossSlopeSensor(), boxCross);
  // Two reads, one message: the first still wires by the old input and finds nothing to change,
  // the second moves the bowl from the hub's sensor to the box's.
  EXPECT_EQ(told(), 1u);
  // Starts at a value other than 0.021, so that a call which left it untouched would fail the
  // comparison.
  double locked = 0.0;
  EXPECT_TRUE(boxCross->LockedSlope(locked, false));
  EXPECT_DOUBLE_EQ(locked, 0.021);
  // The windows are declared after the scraper and so are destroyed before it; detaching here
  // keeps the scraper from holding a window that is gone.
  scraper->Detach(window);
}

TEST_F(ElevatingScraper, AVirtualScraperNeverRewiresItsSlopeSensors)
{
  Choices choices;
  choices.sensor = L"Vendrak";
  choices.isVirtual = true;
  auto file = ScraperFile(choices);
  auto scraper = MakeScraper(*file);
  // The constructor makes the hub sensors for a virtual machine too; what is left out is the
  // wiring. The check also gives the cross slope comparison below its meaning, since a null hub
  // sensor would differ from the bowl's sensor in any case.
  ASSERT_NE(scraper->HubCrossSlopeSensor(), nullptr);
  scraper->UpdateParametersFromXML(*file);
  EXPECT_NE(scraper->Bowl()->CrossSlopeSensor(), scraper->HubCrossSlopeSensor());
  EXPECT_NE(scraper->Bowl()->MainSlopeSensor(), scraper->HubMainSlopeSensor());
}

TEST_F(ElevatingScraper, TheHubAddressIsASettingAndTheFileKeepsItsOwn)
{
  auto file = ScraperFile({});
  auto scraper = MakeScraper(*file);
  // The file made by ScraperFile has no hub record, so the address and both ports seen here are
  // the defaults.
  EXPECT_EQ(scraper->SensorHub().IpAddr, XMLVendrak::DefaultAddress());
  EXPECT_FALSE(scraper->SensorHub().IpAddr.IsEmpty());
  EXPECT_EQ(scraper->SensorHub().TcpPort, 3000);
  EXPECT_EQ(scraper->SensorHub().UdpPort, 3001);

  // Written, and a file's own address read back.
  CXMLMachineFile written;
  written.NewDocument();
  scraper->BuildXML(written);
  XMLVendrak hub;
  // BuildXML writes a hub record even though the file the scraper was read from had none.
  ASSERT_TRUE(written.ExtractRecord(hub, 0));
  EXPECT_EQ(hub.IpAddr, XMLVendrak::DefaultAddress());
  hub.IpAddr = L"10.20.30.40";
  hub.TcpPort = 4100;
  // The record comes from the written file with two fields changed, so it still carries the
  // default UDP port. It goes into the scraper's own file, which has no hub record yet.
  ASSERT_TRUE(file->CreateRecord(hub));
  scraper->UpdateParametersFromXML(*file);
  EXPECT_EQ(scraper->SensorHub().IpAddr, CString(L"10.20.30.40"));
  EXPECT_EQ(scraper->SensorHub().TcpPort, 4100);
}

TEST_F(ElevatingScraper, TwoTiltRecordsBecomeOneWithTheOffsetsAfterWriting)
{
  Choices choices;
  choices.sensor = L"Vendrak";
  auto file = ScraperFile(choices);
  // Both records have the same name and roll and differ in pitch, so the pitch read back tells
  // which one was used: 0.01 is the first, 0.02 the second.
  for (double pitch : {0.01, 0.02}) {
    XMLTiltOffset tilt;
    tilt.Name = L"TiltSensor";
    tilt.Pitch = pitch;
    tilt.Roll = -0.005;
    ASSERT_TRUE(file->CreateRecord(tilt));
  }
  auto scraper = MakeScraper(*file);
  EXPECT_DOUBLE_EQ(scraper->TiltPitchOffset(), 0.01);
  EXPECT_DOUBLE_EQ(scraper->TiltRollOffset(), -0.005);
  // Written into the same file that still holds both records, so a count of one shows that writing
  // replaces the old records and does not add to them.
  scraper->BuildXML(*file);
  int count = 0;
  XMLTiltOffset tilt;
  tilt.Name = L"TiltSensor";
  // The index doubles as the count. With one record left, index 0 succeeds and fills tilt, index 1
  // fails and ends the loop with count at 1.
  while (file->ExtractRecord(tilt, count))
    ++count;
  EXPECT_EQ(count, 1);
  EXPECT_DOUBLE_EQ(tilt.Pitch, 0.01);
}

TEST_F(ElevatingScraper, SetupPagesFollowThePositionInput)
{
  struct Case {
    const wchar_t* position;
    std::vector<const std::type_info*> pages;
  };
  // The order of the pages is part of the expectation. Generic differs from Dostrel by one page,
  // the comms page, in second place.
  const Case cases[] = {
      {L"Dostrel", {&typeid(CGPSImplementDlg), &typeid(CGPSPrecisionsDlg), &typeid(CGNSSRadioDlg),
                    &typeid(CLightBarWizardDlg)}},
      {L"Generic", {&typeid(CGPSImplementDlg), &typeid(CGPSCommsDlg), &typeid(CGPSPrecisionsDlg),
                    &typeid(CGNSSRadioDlg), &typeid(CLightBarWizardDlg)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(CStringA(c.position).GetString());
    Choices choices;
    choices.position = c.position;
    auto file = ScraperFile(choices);
    auto scraper = MakeScraper(*file);
    // The vector goes in with a null entry that must not survive the call: left in place, it would
    // make the size one too many, five in place of four for Dostrel.
    std::vector<CRigvanePage*> pages = {nullptr};
    scraper->GetSetupPages(pages, CGPS::StaticIdentifier(), SensorMountPoint(0), nullptr);
    ASSERT_EQ(pages.size(), c.pages.size());
    for (std::size_t i = 0; i < pages.size(); ++i)
      EXPECT_EQ(typeid(*pages[i]), *c.pages[i]) << i;
    auto* antenna = dynamic_cast<CGPSImplementDlg*>(pages[0]);
    ASSERT_NE(antenna, nullptr);
    EXPECT_EQ(antenna->m_titleID, 13383u);
    EXPECT_EQ(antenna->m_gpsName, CString(L"Implement Middle"));
    EXPECT_EQ(antenna->m_implementName, CString(L"Scraper - Front"));
    EXPECT_EQ(antenna->m_implementType, CString(L"Scraper"));
    EXPECT_EQ(antenna->m_bitmapID, 13164u);
    EXPECT_EQ(antenna->m_insideSign, 3);
    EXPECT_TRUE(antenna->m_behindNegated);
    // The pages are handed over to the caller, who has to delete them.
    for (CRigvanePage* page : pages)
      delete page;
  }
}

TEST_F(ElevatingScraper, TheOptionsPageIsTheScrapersWithItsChoices)
{
  auto file = ScraperFile(Choices{});
  auto scraper = MakeScraper(*file);
  std::unique_ptr<CMachineOptionsDlg> page(scraper->GetOptionsPage(CGPS::StaticIdentifier(), SensorMountPoint(0)));
  ASSERT_NE(dynamic_cast<CElevatingScraperOptionsDlg*>(page.get()), nullptr);
  const auto identifiers = [](const auto& entries) {
    std::vector<std::wstring> found;
    for (const auto& entry : entries)
      found.push_back(entry.identifier.GetString());
    return found;
  };
  using Names = std::vector<std::wstring>;
  // Vectors are compared whole, so the order of the choices counts as well as their presence.
  EXPECT_EQ(identifiers(page->PositionInputs()), (Names{L"Dostrel", L"Dostrel-UHF/SS"}));
  EXPECT_EQ(identifiers(page->ControlInterfaces()), (Names{L"None", L"Kordel"}));
  EXPECT_EQ(identifiers(page->AuxiliarySystems()), (Names{L"None", L"Kordel", L"Vendrak"}));
  // The text differs from the identifier: the entry identified as Kordel reads Hublen, and Vendrak
  // reads Dostrel/Farnook. Code that looks up a choice must go by the identifier, which is what
  // the machine file holds.
  EXPECT_EQ(page->AuxiliarySystems()[1].text, CString(L"Hublen"));
  EXPECT_EQ(page->AuxiliarySystems()[2].text, CString(L"Dostrel/Farnook"));
}

TEST_F(ElevatingScraper, WrittenReadAndWrittenAgainTheFileIsTheSame)
{
  const struct {
    const char* what;
    const wchar_t *control, *sensor;
  } kinds[] = {{"no controller", L"None", L"None"},
               {"the box as controller and sensor input", L"Kordel", L"Kordel"},
               {"the hub as sensor input", L"None", L"Vendrak"}};
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.what);
    Choices choices;
    choices.control = k.control;
    choices.sensor = k.sensor;
    auto file = ScraperFile(choices);
    // The hub, when asked, is looked for on this machine only.
    XMLVendrak hub;
    hub.IpAddr = L"127.0.0.1";
    hub.TcpPort = 1;
    hub.UdpPort = 1;
    // Both records have to be in the file before MakeScraper, which reads the hub's address and
    // the tilt offsets from it.
    ASSERT_TRUE(file->CreateRecord(hub));
    XMLTiltOffset tilt;
    tilt.Name = CElevatingScraper::kTiltSensorName;
    tilt.Pitch = 0.0125;
    tilt.Roll = -0.025;
    ASSERT_TRUE(file->CreateRecord(tilt));
    MakeScraper(*file)->BuildXML(*file);
    // The fixture is hand-made: the file the scraper writes from it is the one a scraper keeps.
    CXMLMachineFile written;
    ASSERT_TRUE(written.ReadFromString(file->WriteToStringW(true)));
    MakeScraper(written)->BuildXML(written);
    // This text, from the second writing, is the reference. The third scraper starts from a fresh
    // parse of it, so a record that was added twice, dropped or altered by reading or writing
    // would show as a difference.
    const CStringA first = written.WriteToStringUtf8(true);

    CXMLMachineFile reread;
    ASSERT_TRUE(reread.ReadFromString(written.WriteToStringW(true)));
    MakeScraper(reread)->BuildXML(reread);
    EXPECT_EQ(reread.WriteToStringUtf8(true), first);
  }
  // The hub case may have created the process-wide sensor factory; it is destroyed here so that it
  // does not carry over into later tests.
  if (vendrak::CSensorFactory::HasInstance())
    vendrak::CSensorFactory::DestroyInstance();
}

// Opens up what the button test needs from the base class: a way to put in a list without building
// the view, and the combination currently selected.
class ButtonScraper : public CElevatingScraper {
public:
  using CElevatingScraper::CElevatingScraper;
  // The machine deletes the list with itself.
  void SetButtonList(CSensorButtonList* list) { m_sensorButtonList = list; }
  unsigned CurrentCombination() const { return m_currentCombination; }
};

TEST_F(ElevatingScraper, TheButtonCombinationsFollowTheSensorInput)
{
  struct Case {
    const wchar_t* sensor;
    std::vector<unsigned> combinations;
    unsigned current;
  };
  // Without a sensor input there is one combination holding one button. Each of the three inputs
  // gives two combinations, the same two buttons in either order, with 13005 selected at first.
  const Case cases[] = {
      {L"None", {13010}, 13010},
      {L"Kordel", {13005, 13006}, 13005},
      {L"Vendrak", {13005, 13006}, 13005},
      {L"Brelnik", {13005, 13006}, 13005},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(CStringA(c.sensor).GetString());
    Choices choices;
    choices.sensor = c.sensor;
    auto file = ScraperFile(choices);
    ButtonScraper scraper(L"Scraper 7", *file);
    scraper.UpdateParametersFromXML(*file);
    std::vector<unsigned> pair{501, 502};
    auto* list = new CSensorButtonList(nullptr, pair);
    // The list must be in place before it is populated, and from here on it belongs to the
    // scraper, so the test does not delete it.
    scraper.SetButtonList(list);
    scraper.PopulateSensorButtonList();
    std::vector<unsigned> ids;
    list->Combinations(ids);
    // Sorted because the test does not depend on the order in which the list reports its
    // combinations.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, c.combinations);
    EXPECT_EQ(scraper.CurrentCombination(), c.current);
    EXPECT_EQ(list->DefaultCombination(), c.current);
    unsigned id = c.current;
    std::vector<SensorButtonID> buttons;
    list->GetButtonList(id, buttons);
    // The number of buttons equals the number of combinations in these cases: one button can be
    // arranged one way, two buttons two ways.
    ASSERT_EQ(buttons.size(), c.combinations.size());
    EXPECT_EQ(buttons[0].identifier, CString(L"Implement Middle"));
    EXPECT_TRUE(buttons[0].is3D);
    if (buttons.size() == 2) {
      EXPECT_EQ(buttons[1].identifier, CString(L"ImplementCrossSlope"));
      // The second combination swaps the pair: 13005 puts the receiver first and the cross slope
      // second, 13006 the cross slope first. The size check after the call shows that the vector
      // is refilled and not appended to, which would give four.
      id = 13006;
      list->GetButtonList(id, buttons);
      ASSERT_EQ(buttons.size(), 2u);
      EXPECT_EQ(buttons[0].identifier, CString(L"ImplementCrossSlope"));
      EXPECT_EQ(buttons[1].identifier, CString(L"Implement Middle"));
    }
  }
}

} // namespace elevating_scraper_test
