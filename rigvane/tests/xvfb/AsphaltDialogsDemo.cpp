// Runs one of the asphalt paver's dialogs and reports, for a driver on the X server, where the
// controls of the dialog that is up lie (the dialog itself or one it opened), where the focus is
// and what the edits show; when the dialog ends, what its owner reads:
//
//   rigvane_asphaltdialogsdemo <screen.png> <give-up-milliseconds> <steering|screeds|dimensions>
//
// steering: the steering options over a table whose edges steer 1.5 m and -0.5 m, the machine
//   heading against the alignment (the edges show negated), centre 0.25 m, exit transition 8 m.
// screeds: the screed list of "10" (3 m, left 1.5 m) and "20" (4 m, left 2.5 m), "10" current.
// dimensions: the screed dimensions of "Main", 3 m wide, 1 m left.
// running-steering, running-screeds: the steering options or the screed list come from the cab menu of an asphalt
// paver ("NavitronicCAN", two receivers) that runs on its GNSS simulator: the simulator's ticks
// come from a clock the watch timer steps, one event pass a tick while the dialog is up; the
// paver's menu end takes the result, two more passes run, and what the paver holds is read under
// its event-processing lock (its table's edges 1.5 m and -0.5 m, centre 0.25 m; its screeds as
// above):
//   running.passes=<passes while the dialog was up>
//   running.stored=<left>|<right>|<centre>   running.screeds=...   running.current=
//   running.width=<the table's width>
//
// One "key=value" line each on standard output, boxes as <left>,<top>,<right>,<bottom> in screen
// pixels:
//   active=<main, transitions or dimensions>   <that>.<control>=<box> for its buttons and edits
//   main.row<i>=<box> (screeds, whenever the rows change)   focus=<name>   <name>.text=<text>
//   steering: stored=<left>|<right>|<centre>  transitions=<exit>|<entry>
//   screeds: screeds=<name>:<width>:<left>|...  current=<name>
//   dimensions: values=<name>|<width>|<second>
//   end=<result>
// The dialog ends with IDABORT when the give-up time passes first. Exits 0 when the dialog closed
// with OK or Cancel.
#include "dovrel/implement/AsphaltTable.h"
#include "dovrel/propulsion/2Track.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/XMLMachineFile.h"
#include "rigvane/dialogs/TransitionDlg.h"
#include "rigvane/pavers/AsphaltScreedDimensionsDlg.h"
#include "rigvane/pavers/AsphaltScreedsEditDlg.h"
#include "rigvane/pavers/AsphaltSteeringOptionsDlg.h"

#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/sensor/MenuTree.h"
#include "dovrel/tests/support/SteppedClock.h"
#include "rigvane/pavers/AsphaltPaver.h"
#include "rigvane/tests/pavers/DualPaverTestSupport.h"

#include "pemrin/tests/xvfb/DemoSupport.h"
#include "rigvane/tests/xvfb/PagesDemoSupport.h"

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

using Dims = CAsphaltScreedDimensionsDlg;
using Steering = CAsphaltSteeringOptionsDlg;
using Screeds = CAsphaltScreedsEditDlg;

// A propulsion heading against the alignment.
class AgainstTrack : public C2Track {
public:
  explicit AgainstTrack(CXMLMachineFile& file) : C2Track(file) { m_againstStationing = true; }
};

VU21GenericDlg* g_main = nullptr;
// The running paver's clock, stepped once a watch tick while the dialog is up; its passes.
dovreltest::SteppedClock* g_clock = nullptr;
int g_passes = 0;
HWND g_reported = nullptr;
int g_rows = -1;
pagesdemo::TypedControls g_typed;

HWND VisibleItem(HWND dialog, UINT id)
{
  for (HWND w = ::GetWindow(dialog, GW_CHILD); w; w = ::GetWindow(w, GW_HWNDNEXT))
    if (::GetDlgCtrlID(w) == static_cast<int>(id) && ::IsWindowVisible(w))
      return w;
  return nullptr;
}

struct Control {
  const char* name;
  UINT id;
  bool typed; // an edit the driver types into
};

// The controls reported for each dialog that may be up.
const std::vector<Control> kSteering = {{"ok", Steering::kOk, false},
                                        {"cancel", Steering::kCancel, false},
                                        {"transitions", Steering::kTransitions, false},
                                        {"left", Steering::kLeftOffset, true},
                                        {"centre", Steering::kCentreOffset, true}};
const std::vector<Control> kTransitions = {{"ok", CTransitionDlg::kOk, false},
                                           {"cancel", CTransitionDlg::kCancel, false},
                                           {"exit", CTransitionDlg::kExitLength, true}};
const std::vector<Control> kScreeds = {{"ok", Screeds::kOk, false},
                                       {"new", Screeds::kNew, false},
                                       {"edit", Screeds::kEdit, false},
                                       {"delete", Screeds::kDelete, false}};
const std::vector<Control> kDimensions = {{"ok", Dims::kOk, false},
                                          {"cancel", Dims::kCancel, false},
                                          {"name", Dims::kName, true},
                                          {"width", Dims::kWidth, true},
                                          {"second", Dims::kSecond, true}};

// Which dialog `active` is, and its controls.
const char* Kind(HWND active, const std::vector<Control>*& controls)
{
  if (active == g_main->m_hWnd) {
    controls = dynamic_cast<Steering*>(g_main)  ? &kSteering
               : dynamic_cast<Screeds*>(g_main) ? &kScreeds
                                                : &kDimensions;
    return "main";
  }
  if (::GetDlgItem(active, static_cast<int>(CTransitionDlg::kExitLength))) {
    controls = &kTransitions;
    return "transitions";
  }
  if (::GetDlgItem(active, static_cast<int>(Dims::kWidth))) {
    controls = &kDimensions;
    return "dimensions";
  }
  return nullptr;
}

void ReportRows()
{
  auto* screeds = dynamic_cast<Screeds*>(g_main);
  if (!screeds || screeds->List().GetItemCount() == g_rows)
    return;
  CListCtrl& list = screeds->List();
  g_rows = list.GetItemCount();
  for (int i = 0; i < g_rows; ++i) {
    CRect rect;
    list.GetItemRect(i, &rect, LVIR_BOUNDS);
    list.ClientToScreen(&rect);
    std::cout << "main.row" << i << "=" << rect.left << "," << rect.top << "," << rect.left + 40 << ","
              << rect.bottom << "\n";
  }
  std::cout << "main.rows=" << g_rows << std::endl;
}

void CALLBACK Watch(HWND, UINT, UINT_PTR, DWORD)
{
  if (!g_main || !g_main->GetSafeHwnd())
    return;
  if (g_clock && g_clock->Cycle())
    ++g_passes;
  HWND active = ::GetActiveWindow();
  const std::vector<Control>* controls = nullptr;
  const char* kind = active && ::IsWindowVisible(active) ? Kind(active, controls) : nullptr;
  if (!kind)
    return;
  if (active == g_main->m_hWnd)
    ReportRows();
  std::vector<pagesdemo::TypedControl> typed;
  std::vector<std::string> names;
  names.reserve(controls->size());
  for (const Control& c : *controls) {
    names.push_back(std::string(kind) + "." + c.name);
    if (HWND w = VisibleItem(active, c.id); w && c.typed)
      typed.push_back({names.back().c_str(), w});
  }
  if (active != g_reported) {
    g_reported = active;
    for (size_t i = 0; i < controls->size(); ++i)
      if (HWND w = VisibleItem(active, (*controls)[i].id))
        std::cout << names[i] << "=" << demo::Box(w) << "\n";
    std::cout << "active=" << kind << std::endl;
  }
  g_typed.Report(typed);
}

void CALLBACK GiveUp(HWND, UINT, UINT_PTR, DWORD)
{
  HWND active = ::GetActiveWindow();
  if (active && g_main && active != g_main->m_hWnd)
    ::EndDialog(active, IDABORT);
  if (g_main && g_main->GetSafeHwnd())
    g_main->EndDialog(IDABORT);
}

std::string Metres(double value)
{
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", value);
  return text;
}

INT_PTR RunModal(VU21GenericDlg& dialog, long giveUp, const char* shot)
{
  g_main = &dialog;
  const UINT_PTR watchTimer = ::SetTimer(nullptr, 0, demo::kWatchMilliseconds, Watch);
  const UINT_PTR endTimer = ::SetTimer(nullptr, 0, static_cast<UINT>(giveUp), GiveUp);
  const INT_PTR result = dialog.DoModal();
  ::KillTimer(nullptr, watchTimer);
  ::KillTimer(nullptr, endTimer);
  g_main = nullptr;
  if (platform::gui::SaveScreenPng(shot))
    std::cout << "shot=" << shot << "\n";
  return result;
}

INT_PTR RunSteering(long giveUp, const char* shot)
{
  auto file = std::make_unique<CXMLMachineFile>();
  file->NewDocument();
  CAsphaltTable table(L"Table", *file);
  table.SetLeftSteeringOffset(1.5);
  table.SetRightSteeringOffset(-0.5);
  AgainstTrack propulsion(*file);
  propulsion.SetAdditionalSteerOffset(0.25);
  propulsion.SetTransitionExitMaxLength(8.0);
  propulsion.SetTransitionEntryMaxLength(8.0);
  INT_PTR result = IDABORT;
  {
    Steering dialog(&table, &propulsion, 0.0);
    result = RunModal(dialog, giveUp, shot);
  }
  std::cout << "stored=" << Metres(table.LeftSteeringOffset()) << "|" << Metres(table.RightSteeringOffset())
            << "|" << Metres(propulsion.AdditionalSteerOffset()) << "\n"
            << "transitions=" << Metres(propulsion.TransitionExitMaxLength()) << "|"
            << Metres(propulsion.TransitionEntryMaxLength()) << "\n";
  return result;
}

INT_PTR RunScreeds(long giveUp, const char* shot)
{
  Screeds dialog(13336, L"", L"", L"", L"");
  dialog.SetScreeds({{L"10", DualPaverScreed{L"10", 3.0, 1.5}}, {L"20", DualPaverScreed{L"20", 4.0, 2.5}}},
                    L"10");
  const INT_PTR result = RunModal(dialog, giveUp, shot);
  Screeds::Screeds screeds;
  CString current;
  dialog.GetScreeds(screeds, current);
  std::string list;
  for (const auto& [name, screed] : screeds) {
    if (!list.empty())
      list += '|';
    list += platform::ToUtf8(name);
    list += ':';
    list += Metres(screed.width);
    list += ':';
    list += Metres(screed.leftWidth);
  }
  std::cout << "screeds=" << list << "\n"
            << "current=" << platform::ToUtf8(current) << "\n";
  return result;
}

INT_PTR RunDimensions(long giveUp, const char* shot)
{
  Dims dialog(nullptr, 0, L"", L"", L"", L"", 13336);
  dialog.m_name = L"Main";
  dialog.m_dWidth = 3.0;
  dialog.m_dSecond = 1.0;
  const INT_PTR result = RunModal(dialog, giveUp, shot);
  std::cout << "values=" << platform::ToUtf8(dialog.m_name) << "|" << Metres(dialog.m_dWidth) << "|"
            << Metres(dialog.m_dSecond) << "\n";
  return result;
}

// The asphalt paver of the running dialogs, with the parts the demo sets and reads.
class RunningPaver : public CAsphaltPaver {
public:
  using CAsphaltPaver::CAsphaltPaver;
  using CMachine::SetSimulatorActive;
  void SetSteerIndicationId(int id) { m_steerIndicationId = id; }
  std::map<CString, DualPaverScreed>& ScreedList() { return m_screeds; }
  // What the passes work with, all read under one hold of the lock they hold.
  void ReportLocked()
  {
    CSingleLock pass(&m_eventProcessingLock, TRUE);
    std::string list;
    for (const auto& [name, screed] : m_screeds)
      list += (list.empty() ? "" : "|") + platform::ToUtf8(name) + ":" + Metres(screed.width) + ":" +
              Metres(screed.leftWidth);
    std::cout << "running.stored=" << Metres(m_asphaltTable->LeftSteeringOffset()) << "|"
              << Metres(m_asphaltTable->RightSteeringOffset()) << "|"
              << Metres(m_propulsion->AdditionalSteerOffset()) << "\n"
              << "running.screeds=" << list << "\n"
              << "running.current=" << platform::ToUtf8(m_currentScreedName) << "\n"
              << "running.width=" << Metres(m_asphaltTable->Width()) << std::endl;
  }
};

// Opens `which` from the running paver's cab menu and runs it; the menu end takes its result.
INT_PTR RunOnRunningPaver(const std::string& which, long giveUp, const char* shot)
{
  pavertest::PaverFileSpec layout;
  layout.receivers = {{L"L"}, {L"R"}};
  layout.controlType = L"NavitronicCAN";
  auto file = pavertest::PaverFile(layout);
  RunningPaver paver(L"Paver 3", *file);
  paver.UpdateParametersFromXML(*file);
  paver.ScreedList() = {{L"10", DualPaverScreed{L"10", 3.0, 1.5}}, {L"20", DualPaverScreed{L"20", 4.0, 2.5}}};
  paver.SetCurrentScreed(L"10");
  paver.AsphaltTable()->SetLeftSteeringOffset(1.5);
  paver.AsphaltTable()->SetRightSteeringOffset(-0.5);
  dovreltest::SteppedClock clock;
  GPSSimulatorSeams seams;
  seams.Clock = &clock;
  seams.Random = [] { return 0; };
  paver.SetSimulatorSeams(seams);
  if (!paver.StartSimulator()) {
    std::cout << "running=no simulator" << std::endl;
    return IDABORT;
  }
  paver.SetSimulatorActive(true);
  if (auto* simulator = dynamic_cast<CGPSSimulator*>(paver.PrimarySensor())) {
    CGeoPoint start(1000.0, 2000.0, 30.0);
    simulator->ChangeSimulatorPos(start);
  }
  paver.OpenComms();
  INT_PTR result = IDABORT;
  if (clock.AwaitWaits(1)) {
    std::vector<MenuTree> menus;
    paver.GetControlMenuIDs(100, menus);
    constexpr int kSteerIndication = 9000;
    paver.SetSteerIndicationId(kSteerIndication);
    // Between the paver's control menu's ids and the dialog the cab shows, as the cab does it.
    const unsigned id = which == "steering" ? kSteerIndication : static_cast<unsigned>(paver.ScreedEditMenuID());
    CWnd* dialog = nullptr;
    unsigned message = 0;
    auto* shown = paver.MenuRequest(id, &dialog, nullptr, 0, message) ? dynamic_cast<VU21GenericDlg*>(dialog)
                                                                      : nullptr;
    if (shown) {
      g_clock = &clock;
      result = RunModal(*shown, giveUp, shot);
      g_clock = nullptr;
      bool save = false;
      paver.EndMenuRequest(id, static_cast<int>(result), save);
      clock.Cycle();
      clock.Cycle();
      std::cout << "running.passes=" << g_passes << "\n";
      paver.ReportLocked();
    } else {
      std::cout << "running=no dialog" << std::endl;
    }
  }
  paver.ShutDownEventThread(false);
  paver.CloseComms();
  return result;
}

} // namespace

int main(int argc, char** argv)
{
  const long giveUp = demo::GiveUpArgument(argc, argv, " <dialog>");
  if (giveUp == 0)
    return 2;
  const std::string which = argv[3];
  CQuantityUnits::Instance()->EnablePopUps(0);
  CQuantityUnits::Instance()->SetHorizontalDistance(hdist_Meters);
  CQuantityUnits::Instance()->SetLength(length_Meters);
  INT_PTR result = IDABORT;
  if (which == "running-steering" || which == "running-screeds")
    result = RunOnRunningPaver(which.substr(8), giveUp, argv[1]);
  else if (which == "steering")
    result = RunSteering(giveUp, argv[1]);
  else if (which == "screeds")
    result = RunScreeds(giveUp, argv[1]);
  else if (which == "dimensions")
    result = RunDimensions(giveUp, argv[1]);
  else {
    std::fprintf(stderr, "%s: no dialog \"%s\" (steering, screeds or dimensions)\n", argv[0], argv[3]);
    return 2;
  }
  std::cout << "end=" << result << std::endl;
  CQuantityUnits::DestroyInstance();
  return result == IDOK || result == IDCANCEL ? 0 : 1;
}
