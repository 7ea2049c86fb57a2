// The dual paver's diagnostics tabs (the paver's, the averaging tabs of the sides that average and
// the machine's, in that order; closing them saves the machine file), the receiver status it puts
// into its 2D adjust dialogs, and its "3D/2D control..." shortcut with the control-mode dialog.
// The tabs' refresh runs against the machine's own event thread rewriting what they show.
#include "rigvane/tests/pavers/DualPaverTestSupport.h"

#include "dovrel/dialogs/2DElevationAdjustDlg.h"
#include "dovrel/elevation2d/SonicSensor.h"
#include "dovrel/gnss/GPSStatusDlg.h"
#include "dovrel/gnss/ReceiverVariants.h"
#include "dovrel/propulsion/4Track.h"
#include "pemrin/AppShortcutMgr.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/tests/DialogTestSupport.h"
#include "pemvis/SensorButton.h"
#include "platform/mfc/GdiObject.h"
#include "rigvane/dialogs/2D3DModesDlg.h"
#include "rigvane/machine/GuidanceWorker.h"
#include "rigvane/machine/MachineMenuTypes.h"
#include "rigvane/pavers/DualPaverDiagnosticsDlg.h"
#include "rigvane/pavers/PaverQuolvernDlgs.h"
#include "rigvane/tests/dialogs/CabDialogsTestSupport.h"
#include "rigvane/views/SensorButtonList.h"
#include "tessam/GeoPlane.h"
#include "tessam/GeoSurface.h"
#include "testsupport/WaitFor.h"
#include "zentha/GeoTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <numbers>
#include <set>
#include <string>
#include <vector>

namespace dual_paver_diagnostics_pages_test {

using namespace pavertest;

// A paver that records how it saves, whose thickness-as-depth setting the test chooses, and whose
// event passes may also average both sides (as the 2D sensors' passes do).
class DiagPaver : public TestPaver {
public:
  using TestPaver::TestPaver;
  std::vector<bool> saves; // the reapply argument of each save
  // Notes the argument before handing over to the real save, so the machine file is still written
  // and the tests can read both how often and in which way it was saved. The using-declaration
  // below keeps the base's other SaveXML overloads callable, since this override would hide them.
  bool SaveXML(bool reapply) override
  {
    saves.push_back(reapply);
    return TestPaver::SaveXML(reapply);
  }
  using TestPaver::SaveXML;
  bool thicknessIsDepth = false;
  bool ThicknessIsDepth() override { return thicknessIsDepth; }
  // The machine's own tabs and shortcut buttons, as the paver's base gives them.
  void MachinePages(std::vector<VU21TabDialog*>& pages) { CMachine::GetDiagnosticPages(pages, nullptr); }
  // The qualified call bypasses the paver's own override. Tests run it first to learn how many
  // buttons the base takes, then expect the paver's shortcut right after those.
  void MachineShortcuts(CAppShortcutMgr& manager, std::vector<VU21BitmapButton*>& buttons, int& next)
  {
    CMachine::GetShortcutButtons(manager, buttons, next);
  }

  // Set: every event pass averages both sides around the point the test chooses.
  std::atomic<bool> averageInPasses{false};
  // Plain data that the event thread reads without a lock, so both points must be filled in before
  // averageInPasses is set and must stay unchanged while passes run. Switching between them goes
  // through the atomic index alone.
  CGeoPoint averagePoints[2];
  std::atomic<int> averagePoint{0};
  std::atomic<int> averagingPasses{0};
  // Runs the normal pass first and adds the averaging after it, on whichever thread delivers the
  // event. With the flag clear, the default, the paver behaves like a plain TestPaver.
  void EventOccurred(HANDLE event) override
  {
    TestPaver::EventOccurred(event);
    if (!averageInPasses.load())
      return;
    // The index is read again for each side, so a switch in mid-pass can leave left and right on
    // different points; the refresh test therefore judges each side by itself. The point is a
    // local copy, which keeps the chosen points as the test set them.
    for (bool left : {true, false}) {
      CGeoPoint point = averagePoints[averagePoint.load() % 2];
      AverageDesign(41, 0.1, point, left);
    }
    // Counted after both sides are done, so a reader that sees the count rise knows a whole
    // averaging pass has finished.
    ++averagingPasses;
  }
};

// Members are destroyed in reverse order, so the paver goes before the machine file it was made
// from. Keep the file first.
struct Made {
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<DiagPaver> paver;
};

Made Make(const PaverFileSpec& spec = PaverFileSpec{})
{
  Made made;
  made.file = PaverFile(spec);
  made.paver = std::make_unique<DiagPaver>(L"Paver 3", *made.file);
  made.paver->UpdateParametersFromXML(*made.file);
  return made;
}

PaverFileSpec QuolvernSpec(SensorMountPoint mount = SMP_IMPLEMENT_LEFT)
{
  PaverFileSpec spec;
  spec.sensorFamily = CDualPaver::kQuolvern;
  spec.mount = mount;
  return spec;
}

// Collects the tab names from index `from` on. Passing the number of the paver's own tabs leaves
// the machine's part of the list, ready to compare with the base's names.
std::vector<std::wstring> Names(const std::vector<VU21TabDialog*>& pages, size_t from = 0)
{
  std::vector<std::wstring> names;
  for (size_t i = from; i < pages.size(); ++i)
    names.push_back(pages[i]->TabName());
  return names;
}

// A sensor button of the cab for a 2D sensor at `mount` (no window).
class TwoDButton : public CSensorButton {
public:
  explicit TwoDButton(SensorMountPoint mount) : CSensorButton(nullptr, 0)
  {
    SetIdentifier(L"2DSensor");
    SetMountPoint(mount);
  }
  // Answers as an elevation sensor and not a slope sensor, in line with the C2DElevationAdjustDlg
  // that the tests expect to get for this button.
  bool IsElevation() override { return true; }
  bool IsSlope() override { return false; }
};

// ---- The tabs ----

TEST(DualPaverDiagnosticsPages, ThePaversTabComesFirstThenTheAveragingSidesThenTheMachines)
{
  // `own` holds the tabs expected ahead of the machine's, in order. With both sides averaging that
  // is three names, so the machine's tabs must start at index 3.
  const struct {
    const char* label;
    int left, right;
    std::vector<std::wstring> own;
  } cases[] = {
      {"no averaging", 0, 0, {L"Test Paver"}},
      {"left averaging", 1, 0, {L"Test Paver", L"Quolvern(L)"}},
      {"right averaging", 0, 1, {L"Test Paver", L"Quolvern(R)"}},
      {"both sides averaging", 1, 1, {L"Test Paver", L"Quolvern(L)", L"Quolvern(R)"}},
  };
  // A paver on a receiver pair: the receivers' tabs come after the paver's own.
  PaverFileSpec spec;
  spec.receivers = {{L"Implement Left"}, {L"Implement Right"}};
  auto made = Make(spec);
  DiagPaver& paver = *made.paver;
  std::vector<VU21TabDialog*> machine;
  // The base's tabs serve as the yardstick, so the test needs no fixed list of receiver tabs and
  // holds when the machine gains or loses one.
  paver.MachinePages(machine);
  const std::vector<std::wstring> machineNames = Names(machine);
  // Without this check an empty yardstick would make the comparison of the tail pass while proving
  // nothing about the order.
  ASSERT_FALSE(machineNames.empty());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    paver.averageLeft = c.left;
    paver.averageRight = c.right;
    std::vector<VU21TabDialog*> pages;
    paver.GetDiagnosticPages(pages, nullptr);
    // Has to stop the test on a mismatch, because the lines below index pages by the expected
    // count.
    ASSERT_EQ(pages.size(), c.own.size() + machineNames.size());
    EXPECT_EQ(pages[0], paver.DiagnosticsPage());
    for (size_t i = 0; i < c.own.size(); ++i)
      EXPECT_EQ(pages[i]->TabName(), c.own[i]) << i;
    EXPECT_EQ(Names(pages, c.own.size()), machineNames);
    EXPECT_EQ(paver.AveragingPage(true) != nullptr, c.left == 1);
    EXPECT_EQ(paver.AveragingPage(false) != nullptr, c.right == 1);
    if (c.left == 1 && c.right == 1) {
      EXPECT_EQ(pages[1], paver.AveragingPage(true));
      EXPECT_EQ(pages[2], paver.AveragingPage(false));
    }
    // One paver serves all the cases, so the tabs are closed before the next case changes the
    // averaging flags. The checks that a side has no averaging page depend on the previous case's
    // pages being gone.
    paver.EndDiagnostics();
  }
}

TEST(DualPaverDiagnosticsPages, TheTabShowsRadiiForTwoTracksOrTracksSteeredByRadius)
{
  const struct {
    const char* label;
    CString propulsion;
    bool radiusSteering;
    bool radius;
  } cases[] = {
      {"two tracks", L"2Track", false, true},
      {"four tracks steered by leg angles", C4Track::StaticIdentifier(), false, false},
      {"four tracks steered by radius", C4Track::StaticIdentifier(), true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    PaverFileSpec spec;
    spec.propulsion = c.propulsion;
    auto made = Make(spec);
    // Set on the propulsion after the file has been read and before the tabs are made, so that the
    // radius flag read below reflects this case's choice.
    made.paver->Propulsion()->SetRadiusSteering(c.radiusSteering);
    std::vector<VU21TabDialog*> pages;
    made.paver->GetDiagnosticPages(pages, nullptr);
    ASSERT_NE(made.paver->DiagnosticsPage(), nullptr);
    EXPECT_EQ(made.paver->DiagnosticsPage()->RadiusFlag(), c.radius);
    made.paver->EndDiagnostics();
  }
}

TEST(DualPaverDiagnosticsPages, ClosingTheTabsSavesTheMachineFileEveryTimeAndTakesTheirWindows)
{
  // Real windows are created below, so the headless display has to be in place first.
  platform::gui::UseHeadlessDisplay(1024, 768);
  auto made = Make();
  DiagPaver& paver = *made.paver;
  paver.averageLeft = paver.averageRight = 1;
  HWND host = ::CreateWindowExW(0, L"#32770", L"Diagnostics", WS_POPUP | WS_VISIBLE | WS_CAPTION, 10, 10, 900,
                                560, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(host, nullptr);
  // The second round shows that the tabs can be opened again after a close and that the second
  // close saves as well, not just the first.
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    std::vector<VU21TabDialog*> pages;
    paver.GetDiagnosticPages(pages, nullptr);
    std::vector<HWND> windows;
    // The casts give the braced list a single element type; the paver's tab and the averaging tabs
    // are different classes, and the list could not be deduced from a mix.
    for (VU21TabDialog* page : {static_cast<VU21TabDialog*>(paver.DiagnosticsPage()),
                                static_cast<VU21TabDialog*>(paver.AveragingPage(true)),
                                static_cast<VU21TabDialog*>(paver.AveragingPage(false))}) {
      ASSERT_NE(page, nullptr);
      ASSERT_TRUE(page->Create(page->GetTemplateId(), CWnd::FromHandle(host)));
      // The handles are kept apart from the pages because EndDiagnostics leaves no page to ask for
      // its window afterwards.
      windows.push_back(page->m_hWnd);
    }
    dlgtest::Pump();
    paver.EndDiagnostics();
    // The parentheses matter: they build `round` entries of false, so round 2 expects {false,
    // false}. This checks the number of saves and their argument in one comparison.
    EXPECT_EQ(paver.saves, std::vector<bool>(static_cast<size_t>(round), false)) << "saved without reapplying";
    EXPECT_EQ(paver.DiagnosticsPage(), nullptr);
    EXPECT_EQ(paver.AveragingPage(true), nullptr);
    EXPECT_EQ(paver.AveragingPage(false), nullptr);
    // No tab window is left with a timer on a freed page.
    for (HWND window : windows)
      EXPECT_FALSE(::IsWindow(window));
  }
  // Closing without a tab open saves too.
  paver.EndDiagnostics();
  // Two rounds with tabs and one close without any make three saves.
  EXPECT_EQ(paver.saves.size(), 3u);
  ::DestroyWindow(host);
  dlgtest::Pump();
}

// ---- The receiver status in a 2D adjust dialog ----

TEST(DualPaverDiagnosticsPages, AnAdjustDialogShowsTheStatusOfTheReceiverOnTheButtonsSide)
{
  enum Shown { kPrimary, kAuxiliary, kNone };
  // A receiver mounted for both sides counts as the left one here: the left button shows the
  // primary, while the right button goes to the auxiliary. The last case has nothing on the right
  // side, so no status is expected, though the primary itself is present.
  const struct {
    const char* label;
    int primaryMount;
    SensorMountPoint buttonMount;
    bool auxiliary;
    Shown shown;
  } cases[] = {
      {"left button, left receiver", SMP_IMPLEMENT_LEFT, SMP_IMPLEMENT_LEFT, true, kPrimary},
      {"right button, left receiver", SMP_IMPLEMENT_LEFT, SMP_IMPLEMENT_RIGHT, true, kAuxiliary},
      {"left button, receiver for both sides", SMP_IMPLEMENT_LEFT_AND_RIGHT, SMP_IMPLEMENT_LEFT, true, kPrimary},
      {"right button, receiver for both sides", SMP_IMPLEMENT_LEFT_AND_RIGHT, SMP_IMPLEMENT_RIGHT, true, kAuxiliary},
      {"right button, no auxiliary receiver", SMP_IMPLEMENT_LEFT, SMP_IMPLEMENT_RIGHT, false, kNone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // What the paver points at outlives it.
    auto auxFile = PaverFile(QuolvernSpec());
    // Declared before the paver, as are the sonic sensor and the button, so that scope exit
    // destroys the paver first and its pointers do not outlast their targets.
    CGPS auxiliary(L"Implement Right", *auxFile, nullptr);
    CSonicSensor sonic(L"Sonic", c.buttonMount);
    TwoDButton button(c.buttonMount);
    auto made = Make(QuolvernSpec());
    DiagPaver& paver = *made.paver;
    CGPS* primary = paver.PrimarypzGPS();
    ASSERT_NE(primary, nullptr);
    // The receiver being set up must also be the paver's primary sensor; otherwise the mount set
    // below would say nothing about which side the dialog picks.
    ASSERT_EQ(static_cast<CPositionSensor*>(primary), paver.PrimarySensor());
    primary->SetMountPosition(c.primaryMount);
    if (c.auxiliary)
      primary->SetAuxiliaryGPS(&auxiliary, false, false, false, false);
    paver.Add2DSensor(&sonic);

    CSensorAdjustDlg* dialog = nullptr;
    ASSERT_TRUE(paver.GetSensorAdjustDialog(&button, &dialog, nullptr, 0));
    auto* adjust = dynamic_cast<C2DElevationAdjustDlg*>(dialog);
    ASSERT_NE(adjust, nullptr);
    // Works out the expected pointer from the case: the primary, the local auxiliary, or null. The
    // comparison is by identity, so a different receiver with the same settings would fail.
    CGPS* const expected = c.shown == kPrimary ? primary : c.shown == kAuxiliary ? &auxiliary : nullptr;
    EXPECT_EQ(adjust->Receiver(), expected);
    if (expected) {
      ASSERT_NE(paver.AdjustStatusDialog(), nullptr);
      EXPECT_EQ(adjust->StatusDlg(), static_cast<CSensorStatusDlg*>(paver.AdjustStatusDialog()));
      EXPECT_EQ(paver.AdjustStatusDialog()->ParentDlg(), static_cast<CWnd*>(adjust));
    } else {
      EXPECT_EQ(adjust->StatusDlg(), nullptr);
      EXPECT_EQ(paver.AdjustStatusDialog(), nullptr);
    }
    paver.EndSensorAdjust(&button, dialog);
    EXPECT_EQ(paver.AdjustStatusDialog(), nullptr) << "the status view goes with its dialog";
    // Unhooks the local receiver while both objects are still alive, so the primary no longer
    // refers to it when the case ends.
    primary->SetAuxiliaryGPS(nullptr, false, false, false, false);
  }
}

TEST(DualPaverDiagnosticsPages, NoStatusViewWithoutAReceiverOrWithoutThicknessControl)
{
  // The two rows remove one condition each. The first keeps thickness control but puts a station
  // in the primary place; the second has a receiver but a sensor family without thickness control.
  const struct {
    const char* label;
    CString family;
    bool station; // a total station as the primary sensor
  } cases[] = {
      {"a total station first", CDualPaver::kQuolvern, true},
      {"a paver without thickness control", CGPS::StaticIdentifier(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    PaverFileSpec spec = QuolvernSpec();
    spec.sensorFamily = c.family;
    auto stationFile = PaverFile(spec);
    CTotalStation station(L"Implement Left", *stationFile, nullptr);
    CSonicSensor sonic(L"Sonic", SMP_IMPLEMENT_LEFT);
    TwoDButton button(SMP_IMPLEMENT_LEFT);
    auto made = Make(spec);
    DiagPaver& paver = *made.paver;
    if (c.station) {
      paver.UseLeftStations(nullptr, nullptr, &station);
      ASSERT_EQ(paver.PrimarySensor(), static_cast<CPositionSensor*>(&station));
    }
    // Confirms that the row tests its intended reason: true for the station row, false for the
    // receiver paver. Without it, both rows could end up without a status view for the same cause.
    ASSERT_EQ(paver.CanDoThicknessControl(), c.family == CDualPaver::kQuolvern);
    paver.Add2DSensor(&sonic);
    CSensorAdjustDlg* dialog = nullptr;
    ASSERT_TRUE(paver.GetSensorAdjustDialog(&button, &dialog, nullptr, 0)) << "the sensor's dialog is still given";
    auto* adjust = dynamic_cast<C2DElevationAdjustDlg*>(dialog);
    ASSERT_NE(adjust, nullptr);
    EXPECT_EQ(adjust->Receiver(), nullptr);
    EXPECT_EQ(adjust->StatusDlg(), nullptr);
    EXPECT_EQ(paver.AdjustStatusDialog(), nullptr);
    paver.EndSensorAdjust(&button, dialog);
    if (c.station)
      paver.UseLeftStations(nullptr, nullptr, paver.PrimarypzGPS());
  }
}

class DualPaverCabDialogsTest : public cabdlgtest::CabDialogsFixture {};

// The right side's adjust dialog on a left-mounted paver, run modally: its info button is up and
// names the receiver status it opens.
TEST_F(DualPaverCabDialogsTest, TheAdjustDialogOffersTheReceiversStatusOnItsInfoButton)
{
  auto auxFile = PaverFile(QuolvernSpec());
  CGPS auxiliary(L"Implement Right", *auxFile, nullptr);
  CSonicSensor sonic(L"Sonic", SMP_IMPLEMENT_RIGHT);
  TwoDButton button(SMP_IMPLEMENT_RIGHT);
  auto made = Make(QuolvernSpec());
  DiagPaver& paver = *made.paver;
  paver.PrimarypzGPS()->SetAuxiliaryGPS(&auxiliary, false, false, false, false);
  paver.Add2DSensor(&sonic);
  CSensorAdjustDlg* dialog = nullptr;
  ASSERT_TRUE(paver.GetSensorAdjustDialog(&button, &dialog, nullptr, 0));
  auto* adjust = dynamic_cast<C2DElevationAdjustDlg*>(dialog);
  ASSERT_NE(adjust, nullptr);
  // Filled in while the dialog is up and checked after it has closed, because the button's window
  // can be asked about its visibility and text during the modal run but not later.
  bool shown = false;
  CString text;
  // The callback acts as the operator inside the modal run. It has to finish by pressing OK, which
  // ends the dialog and lets RunModal return. A missing info button leaves `shown` false and the
  // text empty, so the checks below fail without a null access.
  RunModal(*adjust, [&] {
    VU21BitmapButton* info = adjust->Button(C2DSensorAdjustDlgBase::kInfo);
    shown = info && ::IsWindowVisible(info->m_hWnd);
    if (info)
      info->GetWindowText(text);
    ClickOk(*adjust);
  });
  EXPECT_TRUE(shown);
  EXPECT_EQ(text, CString(L"GPS info..."));
  paver.EndSensorAdjust(&button, dialog);
  EXPECT_EQ(paver.AdjustStatusDialog(), nullptr);
  paver.PrimarypzGPS()->SetAuxiliaryGPS(nullptr, false, false, false, false);
}

// ---- The "3D/2D control..." shortcut ----

TEST(DualPaverDiagnosticsPages, TheModesShortcutTakesTheFirstFreeButtonOfAQuolvernPaver)
{
  const struct {
    const char* label;
    CString family;
    int buttons;
    bool taken;
  } cases[] = {
      {"Quolvern with free buttons", CDualPaver::kQuolvern, 3, true},
      {"Quolvern without a free button", CDualPaver::kQuolvern, 0, false},
      {"a receiver paver", CGPS::StaticIdentifier(), 3, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    PaverFileSpec spec = QuolvernSpec();
    spec.sensorFamily = c.family;
    auto made = Make(spec);
    DiagPaver& paver = *made.paver;
    CRect place(0, 0, 40, 30);
    // Two lists: `owned` keeps the buttons alive to the end of the case, and `buttons` holds the
    // bare pointers that the shortcut calls take.
    std::vector<std::unique_ptr<VU21BitmapButton>> owned;
    std::vector<VU21BitmapButton*> buttons;
    for (int i = 0; i < c.buttons; ++i) {
      owned.push_back(std::make_unique<VU21BitmapButton>(nullptr, place));
      buttons.push_back(owned.back().get());
    }
    // What the machine's base takes (the audible guidance) comes first.
    CAppShortcutMgr machine(nullptr, 0, 0, 10, 10, 10, 10, true, true, true);
    // Learns from a separate manager how many buttons the base uses up. If it takes one of the
    // three, machineNext is 1, the paver's shortcut must sit on buttons[1] and next must end at 2.
    int machineNext = 0;
    paver.MachineShortcuts(machine, buttons, machineNext);

    CAppShortcutMgr manager(nullptr, 0, 0, 10, 10, 10, 10, true, true, true);
    // Starts from zero again with a fresh manager, so the two runs see the same buttons and differ
    // only by what the paver adds.
    int next = 0;
    paver.GetShortcutButtons(manager, buttons, next);
    ASSERT_EQ(manager.size(), machine.size() + (c.taken ? 1u : 0u));
    EXPECT_EQ(next, machineNext + (c.taken ? 1 : 0));
    EXPECT_EQ(paver.ModesShortcutButton() != nullptr, c.taken);
    if (!c.taken)
      continue;
    VU21BitmapButton* button = buttons[static_cast<size_t>(machineNext)];
    EXPECT_EQ(paver.ModesShortcutButton(), button);
    EXPECT_EQ(manager.back().m_pButton, button);
    EXPECT_EQ(manager.back().m_strKey, CString(L"2D3DControl"));
    EXPECT_EQ(manager.back().m_strDescription, CString(L"3D/2D control..."));
    CBitmap picture;
    EXPECT_TRUE(picture.LoadBitmap(L"SHORTCUT2D3D")) << "the button's picture is a resource";

    // Its press asks for the shortcut's dialog; another button's does not.
    unsigned dialogId = 99;
    bool flag = true;
    // Starts as "nothing", so the open-dialog value checked below can only have come from the
    // call.
    MachineShortcutAction action = MachineShortcutNothing;
    EXPECT_TRUE(paver.OnMachineShortcutButton(button, dialogId, flag, action));
    EXPECT_EQ(action, MachineShortcutOpenDialog);
    VU21BitmapButton other(nullptr, place);
    // `action` still holds the open-dialog value from the first press. The call has to overwrite
    // it, so a handler that ignored the other button and left the value alone would fail the next
    // check.
    paver.OnMachineShortcutButton(&other, dialogId, flag, action);
    EXPECT_NE(action, MachineShortcutOpenDialog);
  }
}

// A Quolvern paver with its sensor buttons and its shortcut on a button of the test's.
struct ModesPaver {
  Made made;
  // Has to stay ahead of `button`, whose initializer reads it; members are built in the order they
  // are declared.
  CRect place{0, 0, 40, 30};
  VU21BitmapButton button{nullptr, place};
  ModesPaver() : made(Make(QuolvernSpec(SMP_DUAL_SENSORS)))
  {
    std::vector<unsigned> templates = {1, 2};
    // The list must be attached and filled before a test asks for combinations, since Combinations
    // reads them from it. The paver holds it as a bare pointer, which one test deletes and clears
    // by hand.
    paver().ButtonList() = new CSensorButtonList(nullptr, templates);
    paver().PopulateSensorButtonList();
    CAppShortcutMgr manager(nullptr, 0, 0, 10, 10, 10, 10, true, true, true);
    // The same button stands in both places, so the modes shortcut lands on it whether or not the
    // machine's base has taken the first place.
    std::vector<VU21BitmapButton*> buttons{&button, &button};
    int next = 0;
    paver().GetShortcutButtons(manager, buttons, next);
  }
  DiagPaver& paver() { return *made.paver; }
  std::vector<unsigned> Combinations()
  {
    std::vector<unsigned> ids;
    paver().ButtonList()->Combinations(ids);
    return ids;
  }
};

TEST(DualPaverDiagnosticsPages, TheModesDialogOffersTheButtonCombinationsFromTheCurrentMode)
{
  for (bool depth : {false, true}) {
    SCOPED_TRACE(depth);
    ModesPaver m;
    ASSERT_EQ(m.paver().ModesShortcutButton(), &m.button);
    m.paver().thicknessIsDepth = depth;
    const std::vector<unsigned> ids = m.Combinations();
    // With fewer than two combinations the dialog would have nothing to choose between, and
    // comparing the allowed set would prove little.
    ASSERT_GE(ids.size(), 2u);
    m.paver().CurrentMode() = ids[0];
    VU21GenericDlg* dialog = nullptr;
    m.paver().GetShortcutDialog(&m.button, &dialog);
    auto* modes = dynamic_cast<C2D3DModesDlg*>(dialog);
    ASSERT_NE(modes, nullptr);
    EXPECT_EQ(modes->m_nCombination, static_cast<int>(ids[0]));
    // The set drops order and duplicates, so this compares which combinations are offered and not
    // how the button list arranges them.
    EXPECT_EQ(modes->m_AllowedCombinations, std::set<int>(ids.begin(), ids.end()));
    EXPECT_EQ(modes->m_bThicknessIsDepth, depth);
    m.paver().EndShortcutDialog(dialog, IDCANCEL);

    // Another button has no dialog; nor has a paver without sensor buttons.
    CRect place(0, 0, 40, 30);
    VU21BitmapButton other(nullptr, place);
    // A deliberately non-null starting value that is not dereferenced. It makes the null check
    // meaningful: the call must clear the pointer itself when it has no dialog for the button.
    dialog = reinterpret_cast<VU21GenericDlg*>(&other);
    m.paver().GetShortcutDialog(&other, &dialog);
    EXPECT_EQ(dialog, nullptr);
  }
  ModesPaver m;
  // Clears the pointer right after the delete, so that the paver sees a missing list and not a
  // dangling one. The shortcut's own button is then pressed, to show that the missing list alone
  // is enough to give no dialog.
  delete m.paver().ButtonList();
  m.paver().ButtonList() = nullptr;
  VU21GenericDlg* dialog = nullptr;
  m.paver().GetShortcutDialog(&m.button, &dialog);
  EXPECT_EQ(dialog, nullptr);
}

class DualPaverModesDialogTest : public cabdlgtest::CabDialogsFixture {};

// The operator presses a mode button on the shortcut's dialog that moves the combination to
// another one of the paver's, then closes the dialog with Cancel or OK: only OK hands the new
// combination to the paver.
TEST_F(DualPaverModesDialogTest, OnlyOKOnTheModesDialogChangesTheMode)
{
  using Dlg = C2D3DModesDlg;
  const struct {
    const char* label;
    bool ok;
  } cases[] = {{"Cancel", false}, {"OK", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ModesPaver m;
    const std::vector<unsigned> ids = m.Combinations();
    const std::set<int> allowed(ids.begin(), ids.end());
    // A combination of the paver's and a button that leads from it to another.
    int from = 0, to = 0, side = 0, mode = 0;
    // Searches instead of naming a fixed pair, so the test follows whatever combinations the paver
    // offers. Zero in `to` means "not found yet"; once it is set, the conditions of both inner
    // loops stop further tries. A pair counts if the starting id has modes, the move leads
    // elsewhere and the target is one of the allowed ids.
    for (unsigned id : ids)
      for (int s = Dlg::Left; s <= Dlg::Right && to == 0; ++s)
        for (int k = 0; k < Dlg::kModes && to == 0; ++k) {
          // Needed as output arguments only; what matters is the result of Modes, which tells
          // whether the id stands for a pair of modes.
          Dlg::Mode left, right;
          const int next = Dlg::Move(static_cast<Dlg::Side>(s), k, static_cast<int>(id), allowed);
          if (Dlg::Modes(static_cast<int>(id), left, right) && next != static_cast<int>(id) && allowed.count(next)) {
            from = static_cast<int>(id);
            to = next;
            side = s;
            mode = k;
          }
        }
    // Without such a pair the click below would change nothing and the Cancel case would pass
    // emptily. The message prints the ids that were searched.
    ASSERT_NE(to, 0) << testing::PrintToString(ids);
    // Puts the paver on the starting combination before the dialog is made, because the dialog
    // takes its first combination from the current mode.
    m.paver().ComboIDChange(static_cast<unsigned>(from));
    ASSERT_EQ(m.paver().CurrentMode(), static_cast<unsigned>(from));
    VU21GenericDlg* dialog = nullptr;
    m.paver().GetShortcutDialog(&m.button, &dialog);
    auto* modes = dynamic_cast<Dlg*>(dialog);
    ASSERT_NE(modes, nullptr);
    // Read inside the modal run, straight after the click, to separate two facts: the dialog has
    // moved to the new combination, while the paver has yet to be told.
    int shown = 0;
    const INT_PTR result = RunModal(*modes, [&] {
      ClickWindow(modes->ModeButton(static_cast<Dlg::Side>(side), static_cast<Dlg::Mode>(mode)));
      shown = modes->m_nCombination;
      if (c.ok)
        ClickOk(*modes);
      else
        ClickCancel(*modes);
    });
    EXPECT_EQ(result, c.ok ? IDOK : IDCANCEL);
    EXPECT_EQ(shown, to) << "the click moved the dialog's combination";
    // The dialog's real result decides what happens here. After Cancel the paver must still be on
    // `from`, and after OK it must be on `to`, although the same click was made in both cases.
    m.paver().EndShortcutDialog(dialog, static_cast<unsigned>(result));
    EXPECT_EQ(m.paver().CurrentMode(), static_cast<unsigned>(c.ok ? to : from));
  }
}

// ---- The tabs' refresh against the event thread ----

// Position passes and averaging on the machine's event thread while the UI thread refreshes the
// paver's tab and both averaging tabs: each refresh shows one pass's averaging whole (all samples
// of one side from one point), and nothing is read bare while the pass writes it.
TEST(DualPaverDiagnosticsPages, TheTabsRefreshWhileTheEventThreadRewritesWhatTheyShow)
{
  auto made = Make();
  DiagPaver& paver = *made.paver;
  paver.UseFixedReceivers(*made.file);
  paver.fixedPrimary->valid = true;
  paver.fixedPrimary->position = CGeoPoint(1000.0, 2000.0, 100.0);
  paver.fixedSecondary->valid = true;
  paver.fixedSecondary->position = CGeoPoint(1000.0, 2003.0, 100.0);
  paver.averageLeft = paver.averageRight = 1;
  // A plane falling to the east: samples taken northwards share one elevation, which differs
  // between the two points.
  auto* plane = new CGeoPlane;
  plane->SetSlopingPlane(geo_nee{1000, 2000, 100}, std::numbers::pi / 2, 0.1, 0.0);
  // The test does not delete the plane after handing it to the surface. The surface is declared
  // after the paver and so is destroyed before it, which is why the paver is given a null surface
  // at the end.
  const auto surface = std::make_unique<CGeoSurface>(plane, geosurf_Plane);
  paver.SetElevationSurface(surface.get(), false);
  paver.bearing = 0.0;
  paver.averagePoints[0] = CGeoPoint(1000.0, 2000.0, 0.0);
  paver.averagePoints[1] = CGeoPoint(1000.0, 2010.0, 0.0);
  // Both sides averaged once around each point, the second last.
  double elevations[2] = {};
  // Runs on the test's own thread before the event thread starts. It yields the two elevations
  // that later refreshes are compared with, and it gives both sides a complete record, so the
  // first refresh has something to show even if no pass has run yet.
  for (int i = 0; i < 2; ++i)
    for (bool left : {true, false}) {
      CGeoPoint point = paver.averagePoints[i];
      elevations[i] = paver.AverageDesign(41, 0.1, point, left);
      ASSERT_NE(elevations[i], GEO_UNSET);
    }
  // The points lie 10 apart down a slope of 0.1, so their averages should differ by about 1. A gap
  // this far above the 1e-9 tolerance used below keeps the two values from being confused.
  ASSERT_GT(std::fabs(elevations[0] - elevations[1]), 0.1) << "the two points average apart";

  std::vector<VU21TabDialog*> pages;
  paver.GetDiagnosticPages(pages, nullptr);
  CDualPaverDiagnosticsDlg* tab = paver.DiagnosticsPage();
  CQuolvernDiagnosticsDlg* sides[] = {paver.AveragingPage(true), paver.AveragingPage(false)};
  ASSERT_TRUE(tab && sides[0] && sides[1]);

  PaverClock clock;
  paver.SetEventClock(&clock);
  GuidanceWorkerTiming workers;
  workers.WaitTimeout = 5;
  paver.SetGuidanceWorkerTiming(workers);
  // Set before the event thread is started, so its first passes average as well. The points and
  // the surface are already in place by now.
  paver.averageInPasses.store(true);
  // Either a successful open or a thread that is already running will do; what the test needs is
  // the event thread, and the next line waits for it.
  ASSERT_TRUE(paver.OpenComms() || paver.EventThreadRunning());
  ASSERT_TRUE(testsupport::WaitFor([&] { return paver.EventThreadRunning(); }, std::chrono::seconds(30)));
  int refreshes = 0;
  std::set<double> seen; // the values the left tab showed
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // Goes on until there have been 200 refreshes, 40 averaging passes and both values on the left
  // tab, with the deadline as a way out if passes stop coming. The point changes every ten
  // refreshes: 0 to 9 use the first, 10 to 19 the second, 20 to 29 the first again.
  while ((refreshes < 200 || paver.averagingPasses.load() < 40 || seen.size() < 2) &&
         std::chrono::steady_clock::now() < giveUp) {
    // The passes move to the other point now and then.
    paver.averagePoint.store((refreshes / 10) % 2);
    clock.tick += 10;
    // The paver's tab waits out a pass; the next pass runs while the averaging tabs refresh.
    tab->Tick();
    ::SetEvent(paver.RightPositionEvent());
    // Either point is acceptable for the first sample, because the pass for a new point may not
    // have run yet. The other samples and the separate distance must then match that first one: a
    // record read halfway through a rewrite would mix two elevations about 1 apart.
    for (CQuolvernDiagnosticsDlg* side : sides) {
      side->Tick();
      const double first = side->Distance(0);
      ASSERT_TRUE(std::fabs(first - elevations[0]) < 1e-9 || std::fabs(first - elevations[1]) < 1e-9) << first;
      for (int i = 1; i < CQuolvernDiagnosticsDlg::kDistances; ++i)
        ASSERT_DOUBLE_EQ(side->Distance(i), first) << "sample " << i << " of refresh " << refreshes;
      ASSERT_DOUBLE_EQ(side->SeparateDistance(), first);
      ASSERT_EQ(side->FirstCounter(), CQuolvernDiagnosticsDlg::kDistances);
    }
    // The set compares doubles exactly, so the final count of two also requires each point to
    // average to the identical value in every pass; a rounding difference would show up as a third
    // entry.
    seen.insert(sides[0]->Distance(0));
    ++refreshes;
  }
  // The thread has to stop before the records are read below, since otherwise a pass could rewrite
  // them between the tab's refresh and the comparison.
  paver.ShutDownEventThread(false);
  paver.CloseComms();
  // The clock is a local declared after the paver and is destroyed first, so the paver must let go
  // of it.
  paver.SetEventClock(nullptr);
  EXPECT_EQ(seen.size(), 2u) << "the tabs followed the passes";
  // The last pass is what the tabs show.
  for (bool left : {true, false}) {
    CQuolvernDiagnosticsDlg* side = paver.AveragingPage(left);
    // Refreshes once more, because a pass may have finished after the loop's last refresh and the
    // tab would still show the one before.
    side->Tick();
    // Index 40 is the last of the 41 samples asked for, so the comparison covers the end of the
    // record as well as its average.
    const DualPaverAverage record = left ? paver.LeftAverageRecord() : paver.RightAverageRecord();
    EXPECT_DOUBLE_EQ(side->SeparateDistance(), record.average);
    EXPECT_DOUBLE_EQ(side->Distance(40), record.values[40]);
  }
  // One recorded "trans" call is enough. It shows that the passes did their ordinary position work
  // and not just the averaging added by the test's paver.
  bool placed = false;
  for (const ScreedCall& call : paver.recording->Calls())
    placed = placed || call.what == "trans";
  EXPECT_TRUE(placed) << "the passes placed the screed";
  paver.EndDiagnostics();
  paver.SetElevationSurface(nullptr, false);
}

} // namespace dual_paver_diagnostics_pages_test
