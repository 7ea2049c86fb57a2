// The Vodozori dozer's cab menu, shortcuts and status message, with the receiver simulator on a
// pseudo-terminal as the machine's controller: the menu by cutting mode, blade load, smooth start
// and blade type; the dozing settings each item sets and the machine file keeps; the two
// shortcuts and their round of modes and loads, also beside the event thread's receiver passes;
// the dialogs and wizards the items open on the headless screen and what their ends send, store
// and save; and the controller's status texts.
#include "rigvane/dozers/VodozoriDozer.h"

#include "dovrel/gnss/GPS.h"
#include "dovrel/implement/Implement.h"
#include "dovrel/sensor/MenuTree.h"
#include "dovrel/tests/dialogs/DialogsTestSupport.h"
#include "dovrel/tests/dialogs/WizardSheetDriver.h"
#include "dovrel/tests/gnss/GPSTestSupport.h"
#include "pemrin/AppShortcutMgr.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/machinefile/XMLControllerSettings.h"
#include "platform/gui/PropSheet.h"
#include "rigvane/dialogs/AntennaHeightAdjustmentDlg.h"
#include "rigvane/dozers/PitchingRodLengthDlg.h"
#include "rigvane/dozers/RollerLinkageHeightDlg.h"
#include "rigvane/dozers/VodozoriCalibrationWizard.h"
#include "rigvane/dozers/VodozoriOptionsDlg.h"
#include "rigvane/dozers/VodozoriWearWizard.h"
#include "rigvane/machine/MachineMenuTypes.h"
#include "rigvane/machine/NoPositionSensor.h"
#include "rigvane/tests/dozers/BullDozerTestSupport.h"
#include "rigvane/tests/dozers/VodozoriOnSensor.h"
#include "testsupport/ModalScript.h"
#include "testsupport/PtyLine.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vodozori_menus_test {

constexpr double kUnset = 2e-308;
constexpr UINT kOutOfReach = 0x7FFFFFFF;
using Item = CVodozoriDozer::MenuItem;

std::wstring Str(UINT id)
{
  CString text;
  text.LoadString(id);
  return text.GetString();
}

// A shortcut button that remembers the bitmap it was last told to show.
class RecordingButton : public VU21BitmapButton {
public:
  RecordingButton(CWnd* parent, CRect& rect) : VU21BitmapButton(parent, rect) {}
  void Update(LPCWSTR up, LPCWSTR down, BOOL redraw) override
  {
    shown = up ? up : L"";
    VU21BitmapButton::Update(up, down, redraw);
  }
  std::wstring shown;
};

// The dozer with its saves and beeps counted and its receiver replaceable.
class MenuDozer : public vodozoritest::VodozoriOnSensor {
public:
  using VodozoriOnSensor::VodozoriOnSensor;
  bool SaveXML(bool) override
  {
    ++saves;
    return true;
  }
  // One pass of the event thread over the receiver's data, as its position pass runs it.
  void ReceiverPass()
  {
    CSingleLock pass(&m_eventProcessingLock, TRUE);
    ReceiverStep(dynamic_cast<CGPS*>(m_positionSensor));
  }
  // Counted on whichever thread saves.
  std::atomic<int> saves{0};
  std::atomic<int> beeps{0};

protected:
  void SoundAlarmBeep() override { ++beeps; }
};

// The dozing settings and the blade type of the dozer's record.
struct Settings {
  int cuttingMode = 0;
  int bladeLoad = 1;
  bool diggingMode = true;
  int bladeType = 0;
  double pitchingRodLength = kUnset;
  double cuttingEdgeLength = kUnset;
  double rollerLinkageHeight = kUnset;
};

class VodozoriMenusTest : public dialogtest::DialogsFixture {
protected:
  void SetUp() override
  {
    DialogsFixture::SetUp();
    CVodozoriDozer::ResetSharedReceiverMemory();
    m_horizontal = CQuantityUnits::Instance()->HorizontalDistance();
    CQuantityUnits::Instance()->SetHorizontalDistance(hdist_Meters);
  }
  void TearDown() override
  {
    if (dozer)
      for (unsigned k : {Item::kCalStepAItem, Item::kWearItem})
        if (CWnd* open = dozer->OpenMenuDialog(k); open && open->GetSafeHwnd())
          open->DestroyWindow();
    dlgtest::Pump();
    dozer.reset();
    sim.reset();
    com.reset();
    CVodozoriDozer::ResetSharedReceiverMemory();
    CQuantityUnits::Instance()->SetHorizontalDistance(m_horizontal);
    DialogsFixture::TearDown();
  }

  // The dozer of a file whose record holds `s`; with `controller` its receiver talks to the
  // receiver simulator, else its position sensor is not a receiver.
  void Make(const Settings& s, bool controller = true)
  {
    dozertest::DozerFileSpec spec;
    spec.controlType = L"Komatsu";
    spec.sensorInput = L"Komatsu";
    file = dozertest::DozerFile(spec);
    XMLVodozori record;
    record.CuttingMode = s.cuttingMode;
    record.BladeLoad = s.bladeLoad;
    record.DiggingMode = s.diggingMode;
    record.BladeType = s.bladeType;
    record.PitchingRodLength = s.pitchingRodLength;
    record.CuttingEdgeLength = s.cuttingEdgeLength;
    record.TrackRollerLinkageHeight = s.rollerLinkageHeight;
    ASSERT_TRUE(file->CreateRecord(record));
    dozer = std::make_unique<MenuDozer>(L"Dozer 7", *file);
    if (controller) {
      com.emplace(14, line.SlavePath());
      sim = std::make_unique<gnsstest::ReceiverSimulator>(line, simOptions);
      linkFile = gnsstest::MachineFileWith(gnsstest::SerialRecord(14, {115200}));
      gps = new gnsstest::TestGPS(L"Body", *linkFile, nullptr);
      gps->SetWaits(gnsstest::FastWaits());
      dozer->UseSensor(gps);
    } else {
      gps = nullptr;
      dozer->UseSensor(new CNoPositionSensor());
    }
    dozer->UpdateParametersFromXML(*file);
    if (controller) {
      gps->OpenComms(true);
      ASSERT_TRUE(testsupport::WaitForQuickly([&] { return gps->CommsConnected() && !gps->Connecting(); },
                                              gnsstest::kPatience));
    }
    dozer->saves = 0;
  }
  // The menu built from `first`; the dozer's two entries are the last two.
  int Build(std::vector<MenuTree>& menus, int first = 2000) { return dozer->GetControlMenuIDs(first, menus); }
  unsigned Base()
  {
    std::vector<MenuTree> menus;
    Build(menus);
    return dozer->MenuIdBase();
  }
  // Requests item `k`; the dialog it hands out (null for none).
  CWnd* Request(unsigned k, unsigned* message = nullptr)
  {
    CWnd* dialog = nullptr;
    unsigned result = 0;
    EXPECT_TRUE(dozer->MenuRequest(dozer->MenuIdBase() + k, &dialog, nullptr, 0, result)) << k;
    if (message)
      *message = result;
    return dialog;
  }
  bool End(unsigned k, int result)
  {
    bool save = false;
    return dozer->EndMenuRequest(dozer->MenuIdBase() + k, result, save);
  }
  // Runs `dlg` modally; `steps` run while it is up.
  template <class Dlg> INT_PTR RunModal(Dlg& dlg, std::vector<std::function<void()>> steps)
  {
    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    script.Run(steps);
    const INT_PTR result = dlg.DoModal();
    EXPECT_FALSE(script.GaveUp());
    return result;
  }
  // Replaces an edit's text by keys, then moves the focus to `away`.
  void TypeInto(CWnd& dlg, UINT edit, const wchar_t* text, UINT away)
  {
    HWND item = Item(dlg, edit);
    ::SetFocus(item);
    dlgtest::Pump();
    ::SendMessageW(item, EM_SETSEL, 0, -1);
    dlgtest::Key(VK_DELETE);
    Type(text);
    ::SetFocus(Item(dlg, away));
    dlgtest::Pump();
  }
  // The controller reports `info`; true once the receiver holds its error and cylinder codes.
  bool Report(const gnsstest::SimMachineInfo& info)
  {
    sim->SetMachineInfo(info);
    sim->Send(gnsstest::MachineInfoMessage(info));
    return testsupport::WaitForQuickly(
        [&] {
          int error = -1, cylinder = -1, alarm = -1;
          gps->GetVodozoriErrorStatus(error, cylinder, alarm);
          double edge = kUnset;
          gps->GetVodozoriCuttingEdgeDefaultLength(edge);
          return error == info.ErrorCode && cylinder == info.CylinderResetting &&
                 std::fabs(edge - info.CuttingEdgeLength) < 1e-6;
        },
        gnsstest::kPatience);
  }
  // The wire form of one calibration command.
  static std::string Calibration(int command, long long thousandths)
  {
    char text[96];
    std::snprintf(text, sizeof text, "calibration_measured_value,{%d,%lld}", command, thousandths);
    return text;
  }
  size_t Heard(const std::string& text) const
  {
    size_t n = 0;
    for (const std::string& command : sim->Commands())
      n += command.find(text) != std::string::npos ? 1 : 0;
    return n;
  }

  // Declared before the dozer, whose receiver reads the link's file and talks over the line.
  testsupport::PtyLine line;
  std::optional<testsupport::ScopedComName> com;
  gnsstest::ReceiverSimulator::Options simOptions; // the simulator's, set before Make
  std::unique_ptr<gnsstest::ReceiverSimulator> sim;
  std::unique_ptr<CXMLMachineFile> linkFile;
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<MenuDozer> dozer;
  gnsstest::TestGPS* gps = nullptr; // owned by the dozer

private:
  units_HorizontalDistance m_horizontal = hdist_Meters;
};

// ---- The menu ----

// The two entries by cutting mode, blade load, smooth start and blade type: simple grading
// leaves one separator and the four modes; blade types 2 and 3 have no pitch-rod item; none of
// the base dozer's entries appear.
TEST_F(VodozoriMenusTest, TheMenuFollowsTheSettingsAndTheBladeType)
{
  constexpr unsigned kSep = 1000; // a separator in the expected lists
  struct Case {
    Settings settings;
    std::vector<unsigned> dozing;      // offsets, kSep for a separator
    std::vector<unsigned> ticked;      // offsets of the marked entries
    std::vector<unsigned> calibration; // offsets
  };
  const std::vector<unsigned> allModes = {9, 10, 11, 12};
  const Case cases[] = {
      {{0, 1, true, 0}, {4, 5, 6, kSep, 7, kSep, kSep, 9, 10, 11, 12}, {5, 7, 9}, {0, 1, 2, 3, 13}},
      {{2, 0, false, 1}, {4, 5, 6, kSep, 7, kSep, kSep, 9, 10, 11, 12}, {4, 11}, {0, 1, 2, 3, 13}},
      {{1, 2, true, 2}, {4, 5, 6, kSep, 7, kSep, kSep, 9, 10, 11, 12}, {6, 7, 10}, {1, 2, 3, 13}},
      {{3, 2, true, 3}, {kSep, 9, 10, 11, 12}, {12}, {1, 2, 3, 13}},
      {{3, 0, false, 0}, {kSep, 9, 10, 11, 12}, {12}, {0, 1, 2, 3, 13}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.settings.cuttingMode << " load " << c.settings.bladeLoad
                                    << " blade type " << c.settings.bladeType);
    Make(c.settings, false);
    std::vector<MenuTree> machineOnly;
    const int machineNext = dozer->CMachine::GetControlMenuIDs(2000, machineOnly);
    std::vector<MenuTree> menus;
    const int next = Build(menus);
    const unsigned base = dozer->MenuIdBase();
    EXPECT_EQ(base, static_cast<unsigned>(machineNext)) << "the base is the machine's next free id";
    EXPECT_EQ(next, static_cast<int>(base) + 14) << "the height adjustment item is the last id used";
    ASSERT_EQ(menus.size(), machineOnly.size() + 2) << "two entries after the machine's, no other";

    const MenuTree& dozing = menus[menus.size() - 2];
    EXPECT_EQ(dozing.commandId, base);
    EXPECT_EQ(dozing.text, CString(L"Dozing Control"));
    EXPECT_EQ(dozing.bitmapId, 13143u);
    ASSERT_EQ(dozing.children.size(), c.dozing.size());
    for (size_t i = 0; i < c.dozing.size(); ++i) {
      const MenuTree& entry = dozing.children[i];
      if (c.dozing[i] == kSep) {
        EXPECT_EQ(entry.commandId, 0u) << i;
        EXPECT_TRUE(entry.text.IsEmpty()) << i;
        continue;
      }
      EXPECT_EQ(entry.commandId, base + c.dozing[i]) << i;
      const bool marked = std::find(c.ticked.begin(), c.ticked.end(), c.dozing[i]) != c.ticked.end();
      EXPECT_EQ(entry.ticked, marked) << "offset " << c.dozing[i];
    }

    const MenuTree& calibration = menus.back();
    EXPECT_EQ(calibration.commandId, base);
    EXPECT_EQ(calibration.text, CString(L"Blade calibration"));
    EXPECT_EQ(calibration.bitmapId, 13042u);
    ASSERT_EQ(calibration.children.size(), c.calibration.size());
    for (size_t i = 0; i < c.calibration.size(); ++i) {
      EXPECT_EQ(calibration.children[i].commandId, base + c.calibration[i]) << i;
      EXPECT_EQ(calibration.children[i].bitmapId, 13042u) << i;
    }
  }
}

TEST_F(VodozoriMenusTest, TheEntriesShowTheirTexts)
{
  Make({0, 1, true, 0}, false);
  std::vector<MenuTree> menus;
  Build(menus);
  const unsigned base = dozer->MenuIdBase();
  const std::vector<std::pair<unsigned, std::wstring>> expected = {
      {4, L"Light"},         {5, L"Normal"},          {6, L"Heavy"},
      {7, L"Smooth Start"},  {9, L"Cutting && Carry"}, {10, L"Cutting"},
      {11, L"Spreading"},    {12, L"Simple Grading"},  {0, L"Pitch Rod Calibration"},
      {1, L"Machine Cal Step A"}, {2, L"Machine Cal Step B"}, {3, L"Wear Adjustment"},
      {13, L"Blade Height Adjustment"}};
  std::vector<const MenuTree*> entries;
  for (const MenuTree* top : {&menus[menus.size() - 2], &menus.back()})
    for (const MenuTree& child : top->children)
      if (child.commandId != 0)
        entries.push_back(&child);
  for (const auto& [offset, text] : expected) {
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [&](const MenuTree* e) { return e->commandId == base + offset; });
    ASSERT_NE(found, entries.end()) << offset;
    EXPECT_EQ(std::wstring((*found)->text.GetString()), text) << offset;
  }
}

// ---- The dozing settings ----

// Each setting item sets its value and hands out its message; smooth start toggles; straight
// travel is taken and changes nothing; the cutting modes' ends tell the host to lay the view
// out again, the loads' do not; the next save writes the settings into the record.
TEST_F(VodozoriMenusTest, TheSettingItemsSetTheirValuesAndTheFileKeepsThem)
{
  Make({0, 1, true, 0}, false);
  Base();
  struct Case {
    unsigned item;
    int load, mode;
    bool digging;
    unsigned message;
    bool layout;
  };
  const Case cases[] = {
      {4, 0, 0, true, 13942, false},   {6, 2, 0, true, 13941, false},  {5, 1, 0, true, 13943, false},
      {7, 1, 0, false, 0, false},      {7, 1, 0, true, 0, false},      {8, 1, 0, true, 0, false},
      {12, 1, 3, true, 13327, true},   {10, 1, 1, true, 13329, true},  {11, 1, 2, true, 13331, true},
      {9, 1, 0, true, 13330, true},    {7, 1, 0, false, 0, false},     {4, 0, 0, false, 13942, false},
      {11, 0, 2, false, 13331, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "item " << c.item);
    unsigned message = 0;
    EXPECT_EQ(Request(c.item, &message), nullptr);
    EXPECT_EQ(message, c.message);
    EXPECT_EQ(dozer->BladeLoad(), c.load);
    EXPECT_EQ(dozer->CuttingMode(), c.mode);
    EXPECT_EQ(dozer->DiggingMode(), c.digging);
    EXPECT_TRUE(End(c.item, IDOK));
    EXPECT_EQ(dozer->ViewLayoutChangedAfterRequest(), c.layout);
  }
  EXPECT_EQ(dozer->saves, 0) << "the settings wait for the next save";

  dozer->BuildXML(*file);
  XMLVodozori record;
  ASSERT_TRUE(file->ExtractRecord(record, 0));
  EXPECT_EQ(record.BladeLoad, 0);
  EXPECT_EQ(record.CuttingMode, 2);
  EXPECT_FALSE(record.DiggingMode);
}

TEST_F(VodozoriMenusTest, IdsOutsideTheItemsOrBeforeTheMenuAreNotTheDozers)
{
  Make({}, false);
  CWnd* dialog = nullptr;
  unsigned result = 0;
  bool save = false;
  EXPECT_FALSE(dozer->MenuRequest(2005, &dialog, nullptr, 0, result)) << "no menu built yet";
  const unsigned base = Base();
  for (unsigned id : {base + 14, base + 100}) {
    EXPECT_FALSE(dozer->MenuRequest(id, &dialog, nullptr, 0, result)) << id;
    EXPECT_FALSE(dozer->EndMenuRequest(id, IDOK, save)) << id;
  }
  EXPECT_EQ(dialog, nullptr);
  // An end without its request is handled and changes nothing.
  for (unsigned k : {0u, 1u, 3u, 13u})
    EXPECT_TRUE(End(k, IDOK)) << k;
  EXPECT_EQ(dozer->saves, 0);
}

// ---- The shortcuts ----

class VodozoriShortcutsTest : public VodozoriMenusTest {
protected:
  void SetUp() override
  {
    VodozoriMenusTest::SetUp();
    ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), L"cab", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 400),
                              nullptr, 0));
    for (int i = 0; i < 4; ++i) {
      CRect rect(i * 50, 0, i * 50 + 48, 48);
      owned.push_back(std::make_unique<RecordingButton>(&host, rect));
      buttons.push_back(owned.back().get());
    }
  }
  void TearDown() override
  {
    dozer.reset(); // the dozer forgets the buttons before they go
    owned.clear();
    host.DestroyWindow();
    VodozoriMenusTest::TearDown();
  }
  void Take(int first = 0)
  {
    bar.clear();
    int next = first;
    dozer->GetShortcutButtons(bar, buttons, next);
  }
  const CAppShortcut* Listed(const wchar_t* key) const
  {
    for (const CAppShortcut& s : bar)
      if (s.m_strKey == key)
        return &s;
    return nullptr;
  }
  static RecordingButton& Recording(VU21BitmapButton* button) { return *static_cast<RecordingButton*>(button); }
  static bool Usable(VU21BitmapButton* button)
  {
    return (button->GetStyle() & WS_VISIBLE) != 0 && button->IsWindowEnabled();
  }
  struct Press {
    unsigned message;
    bool layout;
  };
  Press Push(VU21BitmapButton* button)
  {
    unsigned message = 0;
    bool layout = false;
    MachineShortcutAction action = MachineShortcutNothing;
    EXPECT_TRUE(dozer->OnMachineShortcutButton(button, message, layout, action));
    return {message, layout};
  }

  CWnd host;
  std::vector<std::unique_ptr<RecordingButton>> owned;
  std::vector<VU21BitmapButton*> buttons;
  CAppShortcutMgr bar{nullptr, 0, 0, 10, 10, 10, 10, true, true, true};
};

// The two buttons after the machine's: the current mode's and load's bitmaps, their texts and
// names; under simple grading the blade-load button is hidden, disabled and listed as not shown.
TEST_F(VodozoriShortcutsTest, TheTwoButtonsShowTheModeAndTheLoadAndSimpleGradingHidesTheLoad)
{
  struct Case {
    int mode, load;
    const wchar_t *modeBitmap, *loadBitmap;
    bool loadShown;
  };
  for (const Case& c : {Case{0, 1, L"DOZERCUTSHALLOW", L"DOZERLOADMEDIUM", true},
                        Case{2, 0, L"DOZERSPREADING", L"DOZERLOADLOW", true},
                        Case{3, 2, L"DOZERCUTFINISH", L"DOZERLOADHIGH", false}}) {
    SCOPED_TRACE(c.mode);
    Make({c.mode, c.load, true, 0}, false);
    for (VU21BitmapButton* button : buttons) {
      button->ShowWindow(SW_HIDE);
      button->EnableWindow(FALSE);
    }
    Take();
    VU21BitmapButton* mode = dozer->CuttingModeButton();
    VU21BitmapButton* load = dozer->BladeLoadButton();
    ASSERT_NE(mode, nullptr);
    ASSERT_NE(load, nullptr);
    EXPECT_NE(mode, load);
    EXPECT_EQ(Recording(mode).shown, c.modeBitmap);
    EXPECT_EQ(Recording(load).shown, c.loadBitmap);
    EXPECT_TRUE(Usable(mode));
    EXPECT_EQ((load->GetStyle() & WS_VISIBLE) != 0, c.loadShown);
    EXPECT_EQ(load->IsWindowEnabled() != FALSE, c.loadShown);

    const CAppShortcut* modeShortcut = Listed(L"Cutting mode");
    const CAppShortcut* loadShortcut = Listed(L"Blade load");
    ASSERT_NE(modeShortcut, nullptr);
    ASSERT_NE(loadShortcut, nullptr);
    EXPECT_EQ(modeShortcut->m_pButton, mode);
    EXPECT_EQ(modeShortcut->m_strDescription, CString(L"Cutting Mode"));
    EXPECT_TRUE(modeShortcut->m_bVisible);
    EXPECT_TRUE(modeShortcut->m_bListed);
    EXPECT_EQ(loadShortcut->m_pButton, load);
    EXPECT_EQ(loadShortcut->m_strDescription, CString(L"Blade Load"));
    EXPECT_EQ(loadShortcut->m_bVisible, c.loadShown);
    EXPECT_TRUE(loadShortcut->m_bListed);
  }
}

TEST_F(VodozoriShortcutsTest, WithoutButtonsLeftNoneIsTaken)
{
  Make({}, false);
  Take(static_cast<int>(buttons.size()));
  EXPECT_EQ(dozer->CuttingModeButton(), nullptr);
  EXPECT_EQ(dozer->BladeLoadButton(), nullptr);
  EXPECT_EQ(Listed(L"Cutting mode"), nullptr);
  // Only one left: the cutting mode takes it.
  Take(static_cast<int>(buttons.size()) - 1);
  EXPECT_EQ(dozer->CuttingModeButton(), buttons.back());
  EXPECT_EQ(dozer->BladeLoadButton(), nullptr);
  EXPECT_EQ(Listed(L"Blade load"), nullptr);
}

// Four presses of the cutting-mode shortcut go round to mode 0, the layout changing on the third
// (into simple grading) and the fourth (out of it); three of the blade-load shortcut go round too.
TEST_F(VodozoriShortcutsTest, ThePressesGoRoundTheModesAndTheLoads)
{
  Make({0, 1, true, 0}, false);
  Take();
  VU21BitmapButton* mode = dozer->CuttingModeButton();
  VU21BitmapButton* load = dozer->BladeLoadButton();
  ASSERT_NE(mode, nullptr);
  ASSERT_NE(load, nullptr);
  struct Step {
    int mode;
    unsigned message;
    bool layout;
    const wchar_t* bitmap;
  };
  for (const Step& s : {Step{1, 13329, false, L"DOZERCUTDEEP"}, Step{2, 13331, false, L"DOZERSPREADING"},
                        Step{3, 13327, true, L"DOZERCUTFINISH"}, Step{0, 13330, true, L"DOZERCUTSHALLOW"}}) {
    SCOPED_TRACE(s.mode);
    const Press press = Push(mode);
    EXPECT_EQ(dozer->CuttingMode(), s.mode);
    EXPECT_EQ(press.message, s.message);
    EXPECT_EQ(press.layout, s.layout);
    EXPECT_EQ(Recording(mode).shown, s.bitmap);
    EXPECT_TRUE(Usable(mode));
  }
  struct LoadStep {
    int load;
    unsigned message;
    const wchar_t* bitmap;
  };
  for (const LoadStep& s : {LoadStep{2, 13941, L"DOZERLOADHIGH"}, LoadStep{0, 13942, L"DOZERLOADLOW"},
                            LoadStep{1, 13943, L"DOZERLOADMEDIUM"}}) {
    SCOPED_TRACE(s.load);
    const Press press = Push(load);
    EXPECT_EQ(dozer->BladeLoad(), s.load);
    EXPECT_EQ(press.message, s.message);
    EXPECT_FALSE(press.layout);
    EXPECT_EQ(Recording(load).shown, s.bitmap);
    EXPECT_TRUE(Usable(load));
  }
  EXPECT_EQ(dozer->saves, 0);

  // The last of the four buttons is nobody's (the machine takes at most one): not handled.
  ASSERT_NE(buttons.back(), mode);
  ASSERT_NE(buttons.back(), load);
  unsigned message = 0;
  bool layout = false;
  MachineShortcutAction action = MachineShortcutNothing;
  EXPECT_FALSE(dozer->OnMachineShortcutButton(buttons.back(), message, layout, action));
  EXPECT_EQ(dozer->CuttingMode(), 0);
  EXPECT_EQ(dozer->BladeLoad(), 1);
}

// The receiver passes of the event thread (body data changing each time, so that the pass redraws
// and saves the record from that thread) beside the shortcuts and menu items on this one: each
// side's changes hold.
TEST_F(VodozoriShortcutsTest, TheSettingsChangeBesideTheEventThreadsReceiverPasses)
{
  Make({0, 1, true, 0});
  Take();
  Base();
  VU21BitmapButton* mode = dozer->CuttingModeButton();
  VU21BitmapButton* load = dozer->BladeLoadButton();
  ASSERT_NE(mode, nullptr);
  ASSERT_NE(load, nullptr);
  constexpr int kPasses = 60;
  constexpr int kRounds = 40;
  // Each pass runs once the receiver holds that pass's report, so every pass sees changed body
  // data however slowly the report travels.
  std::atomic<bool> reported{true};
  std::thread passes([&] {
    gnsstest::SimMachineInfo info;
    for (int i = 0; i < kPasses; ++i) {
      info.ShoeWidth = 0.5 + 0.001 * i;
      // Stored too, so that the simulator's own epochs carry the same report.
      sim->SetMachineInfo(info);
      sim->Send(gnsstest::MachineInfoMessage(info));
      const bool arrived = testsupport::WaitForQuickly(
          [&] {
            geo_vector il{}, ir{}, sl{}, sr{};
            double g0 = 0, g1 = 0, g2 = 0, g3 = 0, shoe = 0;
            gps->GetVodozoriBodyData(il, ir, sl, sr, g0, g1, g2, g3, shoe);
            return std::fabs(shoe - info.ShoeWidth) < 1e-6;
          },
          gnsstest::kPatience);
      if (!arrived)
        reported = false;
      dozer->ReceiverPass();
    }
  });
  for (int round = 0; round < kRounds; ++round) {
    Push(mode);
    Push(load);
    Request(Item::kSmoothStartItem);
    EXPECT_TRUE(End(Item::kSmoothStartItem, IDOK));
    ASSERT_NE(Request(Item::kWearItem), nullptr);
    EXPECT_TRUE(End(Item::kWearItem, IDCANCEL));
  }
  passes.join();
  EXPECT_TRUE(reported.load()) << "a report did not reach the receiver";
  EXPECT_EQ(dozer->CuttingMode(), kRounds % 4);
  EXPECT_EQ(dozer->BladeLoad(), (1 + kRounds) % 3);
  EXPECT_EQ(dozer->DiggingMode(), kRounds % 2 == 0);
  EXPECT_GT(dozer->saves.load(), 0) << "the passes saved the changed body data";
}

// The menu's choices show on the shortcut buttons when their items end.
TEST_F(VodozoriShortcutsTest, TheMenusEndsShowTheChoiceOnTheButtons)
{
  Make({0, 1, true, 0}, false);
  Take();
  Base();
  Request(Item::kSimpleGradingItem);
  EXPECT_TRUE(End(Item::kSimpleGradingItem, IDOK));
  EXPECT_EQ(Recording(dozer->CuttingModeButton()).shown, L"DOZERCUTFINISH");
  Request(Item::kLoadHeavyItem);
  EXPECT_TRUE(End(Item::kLoadHeavyItem, IDOK));
  EXPECT_EQ(Recording(dozer->BladeLoadButton()).shown, L"DOZERLOADHIGH");
}

// ---- The dialogs ----

// The pitch rod: the stored length presets the dialog (the controller reports no default), the
// picture follows the blade type; OK sends the typed length to the controller and saves, Cancel
// changes nothing; without a receiver OK stores the length but neither sends nor saves.
TEST_F(VodozoriMenusTest, ThePitchRodDialogPresetsSendsAndSavesOnlyOnOkAndWithAReceiver)
{
  struct Case {
    bool controller;
    bool ok;
    double stored;
    const wchar_t* typed;
    double expected;
    int saves;
  };
  for (const Case& c : {Case{true, true, kUnset, L"1.62", 1.62, 1}, Case{true, false, 1.5, L"1.7", 1.5, 0},
                        Case{true, true, 1.5, L"1.55", 1.55, 1}, Case{false, true, kUnset, L"1.4", 1.4, 0}}) {
    SCOPED_TRACE(testing::Message() << (c.controller ? "receiver " : "no receiver ") << (c.ok ? "OK" : "Cancel"));
    Make({0, 1, true, 1, c.stored}, c.controller);
    Base();
    auto* dlg = dynamic_cast<CPitchingRodLengthDlg*>(Request(Item::kPitchRodItem));
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dozer->OpenMenuDialog(Item::kPitchRodItem), dlg);
    EXPECT_EQ(dlg->m_length, c.stored);
    EXPECT_EQ(dlg->m_pictureSelector, 1);
    EXPECT_EQ(dlg->PictureId(), CPitchingRodLengthDlg::kPicture + 1);
    const INT_PTR result = RunModal(*dlg, {[&] {
                                      TypeInto(*dlg, CPitchingRodLengthDlg::kLength, c.typed,
                                               CPitchingRodLengthDlg::kOk);
                                      dialogtest::ClickCentre(
                                          Item(*dlg, c.ok ? CPitchingRodLengthDlg::kOk : CPitchingRodLengthDlg::kCancel));
                                    }});
    EXPECT_EQ(result, c.ok ? IDOK : IDCANCEL);
    EXPECT_TRUE(End(Item::kPitchRodItem, static_cast<int>(result)));
    EXPECT_EQ(dozer->OpenMenuDialog(Item::kPitchRodItem), nullptr) << "deleted in every case";
    EXPECT_DOUBLE_EQ(dozer->PitchingRodLength(), c.expected);
    EXPECT_EQ(dozer->saves, c.saves);
    if (c.controller && c.ok) {
      EXPECT_TRUE(testsupport::WaitFor([&] { return std::fabs(sim->PitchRodLength() - c.expected) < 1e-9; },
                                       gnsstest::kPatience));
    }
    if (c.controller && !c.ok) {
      EXPECT_EQ(Heard("pitch_rod_length"), 0u) << "nothing sent on Cancel";
    }
  }
}

// The two calibration wizards: A of five pages, B of twelve, on the dozer's receiver; a second
// request replaces the first. Their end puts back what the controller held unless it ended with
// OK, then sends command 0.
TEST_F(VodozoriMenusTest, TheCalibrationWizardsOpenOnTheReceiverAndTheirEndRestoresUnlessOk)
{
  Make({0, 1, true, 0});
  Base();
  struct Case {
    unsigned item;
    int pages;
    int result;
    bool restored;
  };
  // A wizard run modally reports its finish as ID_WIZFINISH: completed, as OK.
  for (const Case& c : {Case{Item::kCalStepAItem, 5, IDCANCEL, true}, Case{Item::kCalStepBItem, 12, IDOK, false},
                        Case{Item::kCalStepAItem, 5, ID_WIZFINISH, false}, Case{Item::kCalStepBItem, 12, IDCANCEL, true},
                        Case{Item::kCalStepBItem, 12, ID_WIZFINISH, false}}) {
    SCOPED_TRACE(testing::Message() << "item " << c.item << " result " << c.result);
    auto* wizard = dynamic_cast<CVodozoriCalibrationWizard*>(Request(c.item));
    ASSERT_NE(wizard, nullptr);
    EXPECT_EQ(wizard->Receiver(), gps);
    EXPECT_EQ(wizard->PageTotal(), c.pages);
    wizard->m_timerPeriod = kOutOfReach;
    ASSERT_TRUE(wizard->Create());
    wizard->ShowWindow(SW_SHOW);
    dlgtest::Pump();
    EXPECT_EQ(wizard->GetActiveIndex(), 0);

    // The controller held 0.042 for the grouser height when the wizard first looked.
    gnsstest::SimMachineInfo info = sim->MachineInfo();
    info.CalibrationIndex = vodozori_cal::kGrouserHeightA;
    info.CalibrationValue = 0.042;
    sim->SetMachineInfo(info);
    sim->Send(gnsstest::MachineInfoMessage(info));
    ASSERT_TRUE(testsupport::WaitForQuickly(
        [&] { return wizard->Value(vodozori_cal::kGrouserHeightA) != vodozori_cal::kUnset; }, gnsstest::kPatience));
    const size_t restoresBefore = Heard(Calibration(vodozori_cal::kGrouserHeightA, 42));
    const size_t endsBefore = Heard(Calibration(0, 0));

    wizard->DestroyWindow();
    EXPECT_TRUE(End(c.item, c.result));
    EXPECT_EQ(dozer->OpenMenuDialog(c.item), nullptr);
    ASSERT_TRUE(testsupport::WaitFor([&] { return Heard(Calibration(0, 0)) > endsBefore; }, gnsstest::kPatience));
    EXPECT_EQ(Heard(Calibration(vodozori_cal::kGrouserHeightA, 42)) - restoresBefore, c.restored ? 1u : 0u);
  }

  // Opening again first deletes what the previous request left.
  ASSERT_NE(Request(Item::kCalStepAItem), nullptr);
  auto* second = dynamic_cast<CVodozoriCalibrationWizard*>(Request(Item::kCalStepBItem));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->PageTotal(), 12);
  EXPECT_EQ(dozer->OpenMenuDialog(Item::kCalStepAItem), second);
  EXPECT_TRUE(End(Item::kCalStepBItem, IDCANCEL));
}

// The wear wizard: two pages told their sheet, no Apply and no Help; the controller's defaults
// of new parts become the dozer's, the current values are the dozer's; a Finish takes the two
// values, sends them (the controller reports them back) and saves; another end changes nothing.
TEST_F(VodozoriMenusTest, TheWearWizardTakesTheControllersDefaultsAndOnlyAFinishSendsAndSaves)
{
  Make({0, 1, true, 0, kUnset, 0.3, 0.1});
  gnsstest::SimMachineInfo info;
  info.CuttingEdgeLength = 0.375;
  info.TrackRollerLinkageHeight = 0.125;
  ASSERT_TRUE(Report(info));
  Base();

  // A Finish reaches the end as 1 (the sheet's own result) or as ID_WIZFINISH (its modal loop's).
  // The controller reports the values a Finish sent as its new defaults, which the next opening
  // takes.
  double edgeTyped = 0.29, rollerTyped = 0.095;
  double edgeDefault = 0.375, rollerDefault = 0.125;
  int saves = 0;
  for (int result : {IDCANCEL, 1, ID_WIZFINISH}) {
    SCOPED_TRACE(result);
    auto* wizard = dynamic_cast<CVodozoriWearWizard*>(Request(Item::kWearItem));
    ASSERT_NE(wizard, nullptr);
    EXPECT_EQ(wizard->GetPageCount(), 2);
    EXPECT_NE(wizard->m_psh.dwFlags & PSH_NOAPPLYNOW, 0u);
    EXPECT_EQ(wizard->m_psh.dwFlags & PSH_HASHELP, 0u);
    auto* edge = dynamic_cast<CCuttingEdgeHeightDlg*>(wizard->GetPage(0));
    auto* roller = dynamic_cast<CRollerLinkageHeightDlg*>(wizard->GetPage(1));
    ASSERT_NE(edge, nullptr);
    ASSERT_NE(roller, nullptr);
    EXPECT_EQ(edge->m_pSheet, wizard);
    EXPECT_EQ(roller->m_pSheet, wizard);
    EXPECT_DOUBLE_EQ(wizard->m_cuttingEdgeLengthDefault, edgeDefault);
    EXPECT_DOUBLE_EQ(wizard->m_trackRollerLinkageHeightDefault, rollerDefault);
    EXPECT_DOUBLE_EQ(dozer->CuttingEdgeLengthDefault(), edgeDefault);
    EXPECT_DOUBLE_EQ(dozer->TrackRollerLinkageHeightDefault(), rollerDefault);
    const double edgeBefore = dozer->CuttingEdgeLength();
    const double rollerBefore = dozer->TrackRollerLinkageHeight();
    EXPECT_DOUBLE_EQ(wizard->m_cuttingEdgeLength, edgeBefore);
    EXPECT_DOUBLE_EQ(wizard->m_trackRollerLinkageHeight, rollerBefore);

    ASSERT_TRUE(wizard->Create());
    wizard->ShowWindow(SW_SHOW);
    dlgtest::Pump();
    EXPECT_EQ(wizard->GetActiveIndex(), 0);
    // What the pages would leave in the sheet.
    edgeTyped -= 0.01;
    rollerTyped -= 0.005;
    wizard->m_cuttingEdgeLength = edgeTyped;
    wizard->m_trackRollerLinkageHeight = rollerTyped;
    wizard->DestroyWindow();
    dlgtest::Pump();

    EXPECT_TRUE(End(Item::kWearItem, result));
    EXPECT_EQ(dozer->OpenMenuDialog(Item::kWearItem), nullptr);
    if (result != IDCANCEL) {
      EXPECT_DOUBLE_EQ(dozer->CuttingEdgeLength(), edgeTyped);
      EXPECT_DOUBLE_EQ(dozer->TrackRollerLinkageHeight(), rollerTyped);
      EXPECT_EQ(dozer->saves, ++saves);
      EXPECT_TRUE(testsupport::WaitFor(
          [&] {
            const gnsstest::SimMachineInfo now = sim->MachineInfo();
            return std::fabs(now.CuttingEdgeLength - edgeTyped) < 1e-6 &&
                   std::fabs(now.TrackRollerLinkageHeight - rollerTyped) < 1e-6;
          },
          gnsstest::kPatience));
      // Its next report reaches the receiver before the next opening reads the defaults.
      sim->Send(gnsstest::MachineInfoMessage(sim->MachineInfo()));
      EXPECT_TRUE(testsupport::WaitForQuickly(
          [&] {
            double edge = kUnset, roller = kUnset;
            gps->GetVodozoriCuttingEdgeDefaultLength(edge);
            gps->GetVodozoriTrackRollerLinkageDefaultHeight(roller);
            return std::fabs(edge - edgeTyped) < 1e-6 && std::fabs(roller - rollerTyped) < 1e-6;
          },
          gnsstest::kPatience));
      edgeDefault = edgeTyped;
      rollerDefault = rollerTyped;
    } else {
      EXPECT_DOUBLE_EQ(dozer->CuttingEdgeLength(), edgeBefore);
      EXPECT_DOUBLE_EQ(dozer->TrackRollerLinkageHeight(), rollerBefore);
      EXPECT_EQ(dozer->saves, saves);
    }
  }
}

// A controller that reports no defaults leaves the dozer's, however long its other messages
// have run.
TEST_F(VodozoriMenusTest, TheWearWizardKeepsTheStoredDefaultsTheControllerDoesNotReport)
{
  simOptions.Withheld = {"DI"};
  Make({});
  const int epochs = sim->Epochs();
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return sim->Epochs() >= epochs + 3; }, gnsstest::kPatience));
  dozer->ReceiverPass();
  Base();
  auto* wizard = dynamic_cast<CVodozoriWearWizard*>(Request(Item::kWearItem));
  ASSERT_NE(wizard, nullptr);
  EXPECT_EQ(wizard->m_cuttingEdgeLengthDefault, kUnset);
  EXPECT_EQ(dozer->CuttingEdgeLengthDefault(), kUnset);
  EXPECT_TRUE(End(Item::kWearItem, 2));
}

// The blade height adjustment: the blade's stored value presets the dialog; OK stores the typed
// value in the blade and saves, Cancel changes nothing.
TEST_F(VodozoriMenusTest, TheHeightAdjustmentDialogSetsTheBladesValueOnOk)
{
  Make({}, false);
  Base();
  dozer->Implement()->SetWearAdjustment(0.02);
  for (bool ok : {false, true}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    auto* dlg = dynamic_cast<CAntennaHeightAdjustmentDlg*>(Request(Item::kHeightAdjustmentItem));
    ASSERT_NE(dlg, nullptr);
    EXPECT_DOUBLE_EQ(dlg->m_adjustment, 0.02);
    const INT_PTR result = RunModal(*dlg, {[&] {
                                      TypeInto(*dlg, CAntennaHeightAdjustmentDlg::kAdjustment, L"0.035",
                                               CAntennaHeightAdjustmentDlg::kOk);
                                      dialogtest::ClickCentre(Item(
                                          *dlg, ok ? CAntennaHeightAdjustmentDlg::kOk : CAntennaHeightAdjustmentDlg::kCancel));
                                    }});
    EXPECT_EQ(result, ok ? IDOK : IDCANCEL);
    EXPECT_TRUE(End(Item::kHeightAdjustmentItem, static_cast<int>(result)));
    EXPECT_EQ(dozer->OpenMenuDialog(Item::kHeightAdjustmentItem), nullptr);
    EXPECT_DOUBLE_EQ(dozer->Implement()->GetWearAdjustment(), ok ? 0.035 : 0.02);
    EXPECT_EQ(dozer->saves, ok ? 1 : 0);
  }
}

// ---- The status message and the options page ----

// The controller's system error wins (red, 3 s, the beep only while auto control is disengaged),
// else its cylinder resetting text (grey, no limit, not while disengaged); with neither, or
// without a receiver, the outputs stay as they were.
TEST_F(VodozoriMenusTest, TheStatusMessageShowsTheErrorElseTheCylinderResetting)
{
  constexpr DWORD kKeptTime = 77;
  constexpr int kKeptColour = 0x123456;
  struct Case {
    std::uint8_t error, cylinder;
    bool disengaged;
    std::wstring text; // empty: the outputs stay
    DWORD time;
    int colour;
    int beeps;
  };
  const std::wstring disengagedText = Str(15059);
  const std::wstring tilt = Str(15878);
  const Case cases[] = {
      {0, 0, false, L"", 0, 0, 0},
      {5, 2, false, disengagedText, 3000, static_cast<int>(RGB(255, 0, 0)), 0},
      {5, 0, true, disengagedText, 3000, static_cast<int>(RGB(255, 0, 0)), 1},
      {0, 2, false, tilt, 0, static_cast<int>(RGB(128, 128, 128)), 0},
      {0, 2, true, L"", 0, 0, 0},
  };
  Make({});
  ASSERT_FALSE(disengagedText.empty());
  ASSERT_FALSE(tilt.empty());
  double mark = 0.1;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.error) << "/" << int(c.cylinder) << (c.disengaged ? " disengaged" : ""));
    gnsstest::SimDozerNav nav;
    nav.Second = c.disengaged ? 11 : 0;
    // The simulator's own stream carries the same record: the stream's next epoch would
    // otherwise put its stored status back before a slowed-down test looked.
    sim->SetBladeNav(nav, gnsstest::SimDozerNav{});
    sim->Send(gnsstest::DozerNavMessage("DN", nav));
    gnsstest::SimMachineInfo info;
    info.ErrorCode = c.error;
    info.CylinderResetting = c.cylinder;
    // A length of its own marks each report.
    info.CuttingEdgeLength = mark += 0.01;
    ASSERT_TRUE(Report(info));
    // The navigation record's status is in too (the two records are taken in by different
    // steps of the receiver, so the one sent first is not always in first).
    ASSERT_TRUE(testsupport::WaitForQuickly(
        [&] {
          unsigned timeTag = 0;
          gps_DozerStatus status{};
          float f1 = 0, f2 = 0, f3 = 0;
          gps->GetRazorivFrameRaw(timeTag, status, f1, f2, f3);
          return static_cast<int>(status) == nav.Second;
        },
        gnsstest::kPatience));
    CString text = L"kept";
    DWORD time = kKeptTime;
    int colour = kKeptColour;
    dozer->beeps = 0;
    dozer->WaitMessage(text, time, colour);
    if (c.text.empty()) {
      EXPECT_EQ(text, CString(L"kept"));
      EXPECT_EQ(time, kKeptTime);
      EXPECT_EQ(colour, kKeptColour);
    } else {
      EXPECT_EQ(std::wstring(text.GetString()), c.text);
      EXPECT_EQ(time, c.time);
      EXPECT_EQ(colour, c.colour);
    }
    EXPECT_EQ(dozer->beeps, c.beeps);
  }
}

TEST_F(VodozoriMenusTest, WithoutAReceiverTheStatusMessageStays)
{
  Make({}, false);
  CString text = L"kept";
  DWORD time = 5;
  int colour = 6;
  dozer->WaitMessage(text, time, colour);
  EXPECT_EQ(text, CString(L"kept"));
  EXPECT_EQ(time, 5u);
  EXPECT_EQ(colour, 6);
  EXPECT_EQ(dozer->beeps, 0);
}

TEST_F(VodozoriMenusTest, TheOptionsPageIsTheVodozoriOne)
{
  Make({}, false);
  std::unique_ptr<CMachineOptionsDlg> page(dozer->GetOptionsPage(CGPS::StaticIdentifier(), SMP_IMPLEMENT_MIDDLE));
  EXPECT_NE(dynamic_cast<CVodozoriOptionsDlg*>(page.get()), nullptr);
}

} // namespace vodozori_menus_test
