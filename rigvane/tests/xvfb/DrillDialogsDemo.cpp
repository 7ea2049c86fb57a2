// Opens one of the drill rig's dialogs and reports, for a driver on the X server, where its
// controls lie and what they show; when it ends, what it collected:
//
//   rigvane_drilldialogsdemo <screen.png> <give-up-milliseconds> <options|hole>
//
// "options" is the drilling options dialog, "hole" the drill-hole position details with no
// machine, so no navigation target. One "key=value" line each on standard output, boxes as
// <left>,<top>,<right>,<bottom> in screen pixels:
//   ok= cancel=<box>, the controls' boxes (directionsource= anglesource= direction= inclination=
//     | location= depth= pattern= hole= surface=), <combo>.items=<entries joined by |>,
//     <edit>.readonly=<0|1>, then ready=1                                         (it is up)
//   focus=<control name or nothing>   <name>.text=<text>   <name>.dropped=<0|1>
//   <combo>.sel=<shown entry>   depth.shown=<0|1>                                  (changed)
//   result.<field>=<value> ...   end=<DoModal result>
// The dialog ends with IDABORT when the give-up time passes first. Exits 0 when it ended with OK.
#include "pemrin/QuantityUnits.h"
#include "platform/base/CodePage.h"
#include "rigvane/drills/DrillTopoPointDetailsDlg.h"
#include "rigvane/drills/DrillingOptionsDlg.h"

#include "pemrin/tests/xvfb/DemoSupport.h"
#include "rigvane/tests/xvfb/PagesDemoSupport.h"

#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Named {
  const char* name;
  UINT id;
  bool combo;
};

// What a dialog's watch has reported.
class DialogWatch {
public:
  DialogWatch(std::vector<Named> controls, UINT ok, UINT cancel, UINT depth)
      : m_controls(std::move(controls)), m_ok(ok), m_cancel(cancel), m_depth(depth)
  {
  }
  void Tick(HWND dialog)
  {
    if (!Report(dialog))
      return;
    std::vector<pagesdemo::TypedControl> typed;
    for (const Named& c : m_controls)
      typed.push_back({c.name, ::GetDlgItem(dialog, static_cast<int>(c.id))});
    // The combos' list states go out before their entries: a test that saw an entry picks in the
    // combo at once, and the pick waits for the list only when it is reported.
    m_typed.Report(typed);
    for (size_t i = 0; i < m_controls.size(); ++i)
      if (m_controls[i].combo)
        Changed(std::string(m_controls[i].name) + ".sel", pagesdemo::ShownText(typed[i].wnd, true));
    if (m_depth)
      Changed("depth.shown", ::IsWindowVisible(::GetDlgItem(dialog, static_cast<int>(m_depth))) ? "1" : "0");
  }

private:
  // The boxes once the buttons are in place (the dialog base moves them after its first step).
  bool Report(HWND dialog)
  {
    if (m_reported)
      return true;
    HWND ok = Visible(dialog, m_ok);
    HWND cancel = Visible(dialog, m_cancel);
    if (!ok || !cancel || !::IsWindowVisible(dialog))
      return false;
    m_reported = true;
    std::cout << "ok=" << demo::Box(ok) << "\n"
              << "cancel=" << demo::Box(cancel) << "\n";
    for (const Named& c : m_controls) {
      HWND control = ::GetDlgItem(dialog, static_cast<int>(c.id));
      std::cout << c.name << "=" << demo::Box(control) << "\n";
      if (c.combo)
        std::cout << c.name << ".items=" << pagesdemo::ComboItems(control) << "\n";
      else
        std::cout << c.name << ".readonly=" << ((::GetWindowLongW(control, GWL_STYLE) & ES_READONLY) ? 1 : 0)
                  << "\n";
    }
    std::cout << "ready=1" << std::endl;
    return true;
  }
  static HWND Visible(HWND dialog, UINT id)
  {
    for (HWND w = ::GetWindow(dialog, GW_CHILD); w; w = ::GetWindow(w, GW_HWNDNEXT))
      if (::GetDlgCtrlID(w) == static_cast<int>(id) && ::IsWindowVisible(w))
        return w;
    return nullptr;
  }
  void Changed(const std::string& key, const std::string& value)
  {
    const auto last = m_shown.find(key);
    if (last != m_shown.end() && last->second == value)
      return;
    m_shown[key] = value;
    std::cout << key << "=" << value << std::endl;
  }

  std::vector<Named> m_controls;
  UINT m_ok, m_cancel, m_depth;
  bool m_reported = false;
  std::map<std::string, std::string> m_shown;
  pagesdemo::TypedControls m_typed;
};

// A dialog of the drill watched by the demo: centred, polled by the watch timer, ended by the
// give-up timer.
template <class Dialog> class CWatchedDlg : public Dialog {
public:
  template <class... Args>
  CWatchedDlg(UINT giveUp, DialogWatch watch, Args&&... args)
      : Dialog(std::forward<Args>(args)...), m_giveUp(giveUp), m_watch(std::move(watch))
  {
  }

protected:
  BOOL OnInitDialog() override
  {
    Dialog::OnInitDialog();
    this->CenterWindow();
    demo::StartWatching(*this, m_giveUp);
    return TRUE;
  }
  void OnTimer(UINT_PTR id)
  {
    if (!demo::GaveUp(*this, id))
      m_watch.Tick(this->m_hWnd);
  }
  DECLARE_MESSAGE_MAP()

private:
  UINT m_giveUp;
  DialogWatch m_watch;
};

BEGIN_TEMPLATE_MESSAGE_MAP(CWatchedDlg, Dialog, Dialog)
ON_WM_TIMER()
END_MESSAGE_MAP()

using Options = CDrillingOptionsDlg;
using Hole = CDrillTopoPointDetailsDlg;

std::string Number(double value)
{
  if (value == GEO_UNSET || value == 2e-308)
    return "unset";
  char text[40];
  std::snprintf(text, sizeof text, "%.6f", value);
  return text;
}

} // namespace

int main(int argc, char** argv)
{
  const long giveUp = demo::GiveUpArgument(argc, argv, " <options|hole>");
  if (giveUp == 0)
    return 2;
  // Values are typed into their edits (no on-screen keypad): metres and degrees.
  CQuantityUnits::Instance()->EnablePopUps(0);
  CQuantityUnits::Instance()->SetLength(length_Meters);
  CQuantityUnits::Instance()->SetHorizontalDistance(hdist_Meters);
  CQuantityUnits::Instance()->SetVerticalDistance(vdist_Meters);
  INT_PTR result = 0;
  if (std::strcmp(argv[3], "options") == 0) {
    CWatchedDlg<Options> dialog(static_cast<UINT>(giveUp),
                                DialogWatch({{"directionsource", Options::kDirectionSource, true},
                                             {"anglesource", Options::kAngleSource, true},
                                             {"direction", Options::kDirection, false},
                                             {"inclination", Options::kInclination, false}},
                                            Options::kOk, Options::kCancel, 0),
                                nullptr);
    result = dialog.DoModal();
    if (platform::gui::SaveScreenPng(argv[1]))
      std::cout << "shot=" << argv[1] << "\n";
    std::cout << "result.directionsource=" << dialog.m_directionSource << "\n"
              << "result.anglesource=" << dialog.m_angleSource << "\n"
              << "result.direction=" << Number(dialog.m_direction) << "\n"
              << "result.inclination=" << Number(dialog.m_inclination) << "\n";
  } else if (std::strcmp(argv[3], "hole") == 0) {
    CWatchedDlg<Hole> dialog(static_cast<UINT>(giveUp),
                             DialogWatch({{"location", Hole::kLocation, true},
                                          {"depth", Hole::kDepth, false},
                                          {"pattern", Hole::kPattern, false},
                                          {"hole", Hole::kHole, false},
                                          {"surface", Hole::kSurface, false}},
                                         CTopoPointDetailsDlg::kOk, CTopoPointDetailsDlg::kCancel, Hole::kDepth),
                             nullptr, nullptr, 0u);
    result = dialog.DoModal();
    if (platform::gui::SaveScreenPng(argv[1]))
      std::cout << "shot=" << argv[1] << "\n";
    std::cout << "result.location=" << dialog.m_location << "\n"
              << "result.depth=" << Number(dialog.m_depth) << "\n"
              << "result.pattern=" << platform::ToUtf8(dialog.m_pattern) << "\n"
              << "result.hole=" << platform::ToUtf8(dialog.m_hole) << "\n"
              << "result.surface=" << platform::ToUtf8(dialog.m_surface) << "\n";
  } else {
    std::cerr << "no such dialog: " << argv[3] << "\n";
    return 2;
  }
  std::cout << "end=" << result << std::endl;
  CQuantityUnits::DestroyInstance();
  return result == IDOK ? 0 : 1;
}
