// The trencher's hand-over on its simulated long-range-link stations: three stations in use
// (Main the primary, Aux the secondary, Third on standby), the dialog the tool menu hands back run
// modally with real clicks and keys on the headless screen, and the end of the request: the new
// primary with its mount and elevation offset, the sensor buttons rebuilt on it, the
// sensors-changed message, the control loop held from before the exchange until after the save,
// and the saved file with the dialog's log and, only after OK, its edited values.
#include "rigvane/trenchers/Trencher.h"

#include "dovrel/mc/LPS.h"
#include "dovrel/mc/TervascLPSSimulator.h"
#include "dovrel/sensor/MenuTree.h"
#include "dovrel/tests/dialogs/DialogsTestSupport.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "pemrin/machinefile/XMLSensorRecords.h"
#include "rigvane/handover/HandoverSupport.h"
#include "rigvane/handover/LPSHandoverLRBtDlg.h"
#include "rigvane/handover/LPSHandoverTSDlg.h"
#include "rigvane/handover/LPSHandoverTSRuleDlg.h"
#include "rigvane/machine/VirtualMachine.h"
#include "rigvane/site/HostObjectFile.h"
#include "rigvane/tests/support/MachineTestSupport.h"
#include "rigvane/tests/trenchers/TrencherTestSupport.h"
#include "rigvane/views/SensorButtonList.h"
#include "testsupport/FuzzSeeds.h"
#include "testsupport/ModalScript.h"
#include "testsupport/TempFolder.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace trencher_handover_test {

using namespace trenchertest;

namespace {

// The dialog's own poll timer never fires in a test: the steps tick it.
constexpr UINT kFarOff = 3600000;
constexpr unsigned kPrimaryCombination = 13010;

std::string Narrow(const CString& text)
{
  return std::string(CStringA(text).GetString());
}

// The trencher with what the hand-over end is checked through: at each save whether the control
// loop was held and which station was the primary; the sensor-button list and its combination.
class HandoverTrencher : public TrencherUnderTest {
public:
  using TrencherUnderTest::TrencherUnderTest;
  bool SaveXML(bool reapply) override
  {
    heldAtSave.push_back(ControlLoopInhibited());
    primaryAtSave.push_back(PrimaryStation() ? Narrow(PrimaryStation()->Name()) : std::string("(none)"));
    return CMachine::SaveXML(reapply);
  }
  using CMachine::SaveXML;
  void UseButtonList(CSensorButtonList* list)
  {
    delete m_sensorButtonList;
    m_sensorButtonList = list;
  }
  CSensorButtonList* Buttons() const { return m_sensorButtonList; }
  unsigned CurrentCombination() const { return m_currentCombination; }
  CPositionSensor* PrimarySensor() const { return m_primarySensor; }
  CPositionSensor* SecondarySensor() const { return m_secondarySensor; }
  void SetMount(int mount) { m_currentMountPoint = static_cast<SensorMountPoint>(mount); }

  std::vector<bool> heldAtSave;
  std::vector<std::string> primaryAtSave;
};

class TrencherHandoverTest : public dialogtest::DialogsFixture {
protected:
  void SetUp() override
  {
    DialogsFixture::SetUp();
    // The fixture's units scope brings the process's back afterwards.
    CQuantityUnits::Instance()->SetHorizontalDistance(hdist_Meters);
    CQuantityUnits::Instance()->SetVerticalDistance(vdist_Meters);
    CLPSHandoverTSDlg::ForgetLastTransition();
  }
  void TearDown() override
  {
    trencher.reset();
    CLPSHandoverTSDlg::ForgetLastTransition();
    DialogsFixture::TearDown();
  }

  // A body-mounted trencher on the long-range link with the stations `names` in use (the first
  // two Main and Aux), its stored transition values and one logged hand-over, saved to the test's
  // folder and its stations simulated on the test's noise.
  void Build(const std::vector<const wchar_t*>& names = {L"Main", L"Aux", L"Third"})
  {
    file = LayoutFile(SimulatedLayout(L"Body", L"Body"));
    XMLMachine header;
    ASSERT_TRUE(file->ExtractHeader(header, 0));
    header.CurrentPositionInput = L"DOSTREL-SLR4";
    header.CurrentSensorType = L"TotalStation";
    ASSERT_TRUE(file->ModifyHeader(header, 0));
    XMLTervascLPS link;
    link.PrimaryLPSName = L"Main";
    link.SecondaryLPSName = L"Aux";
    link.LeftLPSTransitionRate = 2.5;
    link.LPSElevationTolerance = 0.02;
    link.LPSPrismSeparationTolerance = 0.3;
    XMLTransitionError old;
    old.Time = L"08:00:00";
    old.From = L"Aux";
    old.To = L"Main";
    link.TransitionErrors = {old};
    file->CreateRecord(link);
    for (const wchar_t* name : names) {
      XMLTotalStation record;
      record.Name = name;
      record.Type = L"TotalStation";
      record.InUse = true;
      file->CreateRecord(record);
    }
    trencher = std::make_unique<HandoverTrencher>(L"Trencher One", *file);
    trencher->UpdateParametersFromXML(*file);
    TervascSimulatorSeams seams;
    seams.Random = [] { return 5; }; // no noise
    trencher->SetStationSimulatorSeams(seams);
    trencher->SimulatorRequested();
    ASSERT_EQ(trencher->Stations().size(), names.size());
    ASSERT_TRUE(trencher->SaveXML(CString(Path().wstring().c_str()), false));
    trencher->heldAtSave.clear();
    trencher->primaryAtSave.clear();
  }
  std::filesystem::path Path() const { return m_temp.Path() / "Trencher One.mx3"; }
  mc::CLPS* Station(const wchar_t* name) { return trencher->Stations().at(name); }
  std::string SavedText() const
  {
    std::ifstream in(Path(), std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
  bool End(unsigned id, int result)
  {
    bool save = false;
    return trencher->EndMenuRequest(id, result, save);
  }
  XMLTervascLPS SavedLink()
  {
    CXMLMachineFile saved;
    EXPECT_TRUE(saved.ReadFromFile(CString(Path().wstring().c_str())));
    XMLMachine header;
    EXPECT_TRUE(saved.ExtractHeader(header, 0));
    XMLTervascLPS link;
    EXPECT_TRUE(saved.ExtractRecord(link));
    return link;
  }
  static void Tick(CWnd& dialog)
  {
    ::SendMessageW(dialog.m_hWnd, WM_TIMER, handover::kPollTimer, 0);
    dlgtest::Pump();
  }
  // The visible control `id` of `dialog` (a text button laid over its template control shares
  // its id), clicked in its middle.
  static void Press(HWND dialog, UINT id)
  {
    for (HWND w = ::GetWindow(dialog, GW_CHILD); w; w = ::GetWindow(w, GW_HWNDNEXT))
      if (::GetDlgCtrlID(w) == static_cast<int>(id) && ::IsWindowVisible(w)) {
        ClickWindow(w);
        return;
      }
    ADD_FAILURE() << "no visible control " << id;
  }

  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<HandoverTrencher> trencher;

private:
  testsupport::TempFolder m_temp{"trencher-handover"};
};

} // namespace

// The operator takes the Main tab over to Third and types a new prism separation on the rules
// tab, then closes the dialog with OK or with Cancel.
TEST_F(TrencherHandoverTest, TheThirdStationTakesOverFromMainAndTheEndSavesTheExchangeWithTheControlLoopHeld)
{
  const struct {
    const char* what;
    UINT close; // the dialog's button that ends it
    int result;
    double prismSeparation; // saved afterwards: the typed value only after OK
  } cases[] = {
      {"OK", CLPSHandoverLRBtDlg::kOk, IDOK, 0.75},
      // Closed otherwise, the dialog names no station, yet Main is on standby and Third took
      // over: the trencher still exchanges them and takes the log, and keeps its values.
      {"Cancel", CLPSHandoverLRBtDlg::kCancel, IDCANCEL, 0.3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Build();
    mc::CLPS* main = Station(L"Main");
    mc::CLPS* third = Station(L"Third");
    main->SetElevationOffset(0.125);
    // The standby station has locked on to the prism: it can take over.
    third->StartFastPositioning();
    ASSERT_TRUE(third->IsTracking());
    trencher->UseButtonList(new CSensorButtonList(nullptr, 1u));
    rigvanetest::MachineWindows windows;
    CWnd* window = windows.Make();
    trencher->Attach(window);

    std::vector<MenuTree> menus;
    trencher->GetToolMenuIDs(500, menus);
    const unsigned t = static_cast<unsigned>(trencher->ToolMenuBase());
    CWnd* shown = nullptr;
    unsigned unused = 0;
    ASSERT_TRUE(trencher->MenuRequest(t, &shown, nullptr, 0, unused));
    auto* dialog = dynamic_cast<CLPSHandoverLRBtDlg*>(shown);
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog, trencher->HandoverDialog());
    const std::vector<CHalvexRoboticTS*> offered{main, Station(L"Aux"), third};
    EXPECT_EQ(dialog->StatusList(), offered) << "Main, Aux, then the one candidate in use";
    dialog->SetPollPeriod(kFarOff);

    CHalvexRoboticTS* alternate = nullptr;
    testsupport::ModalScript script(100, testsupport::ModalScript::Start::Dialog);
    script.Run({
        [&] { Tick(*dialog); },
        [&] {
          ASSERT_TRUE(dialog->Tabs().SetActiveTab(1));
          Tick(*dialog);
        },
        [&] {
          alternate = dialog->FirstTab()->AlternateInstrument();
          ClickWindow(dialog->FirstTab()->Button(CLPSHandoverTSDlg::kAlternateActivate));
        },
        [&] { Tick(*dialog); }, // the page's hand-over goes into the log
        [&] {
          ASSERT_TRUE(dialog->Tabs().SetActiveTab(3));
          ClickWindow(Item(*dialog->RulesTab(), CLPSHandoverTSRuleDlg::kPrismSeparation));
          Type(L"0.75");
        },
        [&, close = c.close] { Press(dialog->m_hWnd, close); },
    });
    const int result = static_cast<int>(dialog->DoModal());
    script.Stop();
    EXPECT_FALSE(script.GaveUp());
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(alternate, third) << "the Main tab offers the third station";
    EXPECT_TRUE(dialog->FirstHandoverRequested()) << "Main went on standby";
    ASSERT_EQ(dialog->Log().size(), 2u);
    EXPECT_EQ(Narrow(dialog->Log()[1].to), "Third");

    // An event pass is under way when the end comes: the control loop is held before the end
    // waits for the pass, so the pass sees it held and the stations not yet exchanged.
    std::atomic<bool> passHolding{false};
    std::atomic<bool> sawHeld{false};
    std::string primaryInPass;
    std::thread pass([&] {
      CSingleLock hold(&trencher->EventProcessingLock(), TRUE);
      passHolding.store(true);
      sawHeld.store(testsupport::WaitFor([&] { return trencher->ControlLoopInhibited(); }, std::chrono::seconds(20)));
      primaryInPass = Narrow(trencher->PrimaryStation()->Name());
    });
    ASSERT_TRUE(testsupport::WaitFor([&] { return passHolding.load(); }, std::chrono::seconds(20)));
    bool save = false;
    EXPECT_TRUE(trencher->EndMenuRequest(t, result, save));
    pass.join();
    EXPECT_TRUE(sawHeld.load());
    EXPECT_EQ(primaryInPass, "Main");
    EXPECT_FALSE(trencher->ControlLoopInhibited());
    EXPECT_EQ(trencher->HandoverDialog(), nullptr);
    EXPECT_EQ(trencher->heldAtSave, std::vector<bool>{true}) << "saved once, the control loop held";
    EXPECT_EQ(trencher->primaryAtSave, std::vector<std::string>{"Third"}) << "saved with the exchange";

    ASSERT_EQ(trencher->PrimaryStation(), third);
    EXPECT_EQ(Narrow(trencher->SecondaryStation()->Name()), "Aux");
    EXPECT_EQ(trencher->PrimarySensor(), trencher->PrimaryStation());
    EXPECT_EQ(trencher->SecondarySensor(), trencher->SecondaryStation());
    EXPECT_EQ(third->MountPosition(), 5) << "implement left";
    EXPECT_DOUBLE_EQ(third->AdditionalElevationOffset(), 0.125) << "the old primary's offset";

    // The file: the new names, the dialog's log in place of the stored one, the edited value
    // only after OK.
    const XMLTervascLPS link = SavedLink();
    EXPECT_EQ(Narrow(link.PrimaryLPSName), "Third");
    EXPECT_EQ(Narrow(link.SecondaryLPSName), "Aux");
    ASSERT_EQ(link.TransitionErrors.size(), 2u);
    EXPECT_EQ(Narrow(link.TransitionErrors[0].Time), "08:00:00");
    EXPECT_EQ(Narrow(link.TransitionErrors[1].From), "Main");
    EXPECT_EQ(Narrow(link.TransitionErrors[1].To), "Third");
    EXPECT_DOUBLE_EQ(link.LPSPrismSeparationTolerance, c.prismSeparation);
    EXPECT_DOUBLE_EQ(link.LeftLPSTransitionRate, 2.5);
    EXPECT_DOUBLE_EQ(link.LPSElevationTolerance, 0.02);
    // The office reads the saved file as the same trencher on the new primary.
    std::unique_ptr<CVirtualMachine> office(host_object::MachineFromBytes(SavedText()));
    ASSERT_NE(office, nullptr);
    auto* officeTrencher = dynamic_cast<CTrencher*>(office->Machine());
    ASSERT_NE(officeTrencher, nullptr);
    EXPECT_EQ(officeTrencher->Stations().size(), 3u);
    ASSERT_NE(officeTrencher->PrimaryStation(), nullptr);
    EXPECT_EQ(Narrow(officeTrencher->PrimaryStation()->Name()), "Third");
    if (c.result == IDOK)
      testsupport::LeaveFuzzSeed("hostobject", "trencher-handover.mx3", SavedText());

    // An exchange rebuilds the buttons on the new primary and tells the windows (0x802B).
    windows.Pump();
    EXPECT_EQ(windows.Count(window, 0x802B), 1u);
    EXPECT_EQ(trencher->CurrentCombination(), kPrimaryCombination);
    unsigned combination = kPrimaryCombination;
    std::vector<SensorButtonID> buttons;
    trencher->Buttons()->GetButtonList(combination, buttons);
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_EQ(Narrow(buttons[0].identifier), "Third");
    trencher->Detach(window);
  }
}

// Closed other than by OK the dialog names no station: the station that took over is the one
// offered station no longer on standby, and none is assumed when that is not a single one.
TEST_F(TrencherHandoverTest, ADialogClosedWithoutOKExchangesOnlyForTheOneStationThatTookOver)
{
  const struct {
    const char* what;
    int mount;
    std::vector<const wchar_t*> standby; // of Main and Aux: where the hand-over was made
    std::vector<const wchar_t*> active;  // offered stations off standby afterwards
    const char* primary;
    const char* secondary;
  } cases[] = {
      {"Third took over", 3, {L"Main"}, {L"Third"}, "Third", "Aux"},
      {"Fourth took over", 3, {L"Main"}, {L"Fourth"}, "Fourth", "Aux"},
      {"two off standby", 3, {L"Main"}, {L"Third", L"Fourth"}, "Main", "Aux"},
      {"none off standby", 3, {L"Main"}, {}, "Main", "Aux"},
      {"no hand-over made", 3, {}, {L"Third"}, "Main", "Aux"},
      {"Aux on a body mount", 3, {L"Aux"}, {L"Fourth"}, "Main", "Aux"},
      {"Aux on dual sensors", 13, {L"Aux"}, {L"Fourth"}, "Main", "Fourth"},
      {"both sides, two off standby", 13, {L"Main", L"Aux"}, {L"Third", L"Fourth"}, "Main", "Aux"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Build({L"Main", L"Aux", L"Third", L"Fourth"});
    trencher->SetMount(c.mount);
    std::vector<MenuTree> menus;
    trencher->GetToolMenuIDs(500, menus);
    const unsigned t = static_cast<unsigned>(trencher->ToolMenuBase());
    CWnd* shown = nullptr;
    unsigned unused = 0;
    ASSERT_TRUE(trencher->MenuRequest(t, &shown, nullptr, 0, unused));
    ASSERT_NE(trencher->HandoverDialog(), nullptr);
    EXPECT_EQ(trencher->HandoverDialog()->StatusList().size(), 4u);
    EXPECT_TRUE(Station(L"Third")->NoChangeEvent() && Station(L"Fourth")->NoChangeEvent())
        << "the candidates start on standby";
    for (const wchar_t* name : c.standby)
      Station(name)->SetNoChangeEvent(true);
    for (const wchar_t* name : c.active)
      Station(name)->SetNoChangeEvent(false);
    ASSERT_TRUE(End(t, IDCANCEL));
    ASSERT_NE(trencher->PrimaryStation(), nullptr);
    EXPECT_EQ(Narrow(trencher->PrimaryStation()->Name()), c.primary);
    EXPECT_EQ(Narrow(trencher->SecondaryStation()->Name()), c.secondary);
    EXPECT_EQ(Narrow(SavedLink().PrimaryLPSName), c.primary);
    EXPECT_EQ(Narrow(SavedLink().SecondaryLPSName), c.secondary);
    EXPECT_DOUBLE_EQ(SavedLink().LPSPrismSeparationTolerance, 0.3) << "the values kept";
  }
}

} // namespace trencher_handover_test
