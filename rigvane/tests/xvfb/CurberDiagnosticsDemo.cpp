// Runs the curber's diagnostics tab in a host window, over a curber made from a machine file
// without a steering road, and reports for a driver that clicks its boxes what the tab shows as
// its own 100 ms timer refreshes it:
//
//   rigvane_curberdiagnosticsdemo <screen.png> <give-up-milliseconds>
//
// One "key=value" line each on standard output, boxes as <left>,<top>,<right>,<bottom> in screen
// pixels:
//   box=<box> boxleft=<box>      (the tab is up: the elevation-0-when-velocity-0 box, its left end)
//   crossbox=<box>               (the cross-track-only box)
//   crossenabled=<0 or 1>        (whether the cross-track-only box takes input)
//   frontstation= nextdistance=  (first shown, or changed)
//   elev=<0 or 1>                (the curber's elevation-0-when-velocity-0 option changed)
//   cross=<0 or 1>               (the propulsion's cross-track-only steering changed)
//   end=<0 or 1>                 (the option was switched off and on again, or gave up)
// Once the tab is up the front navigation record gets stationing 120.5 m: the timer shows it. The
// screen is saved when the option has been switched off and on again, then the program ends.
#include "dovrel/implement/NavigationData.h"
#include "dovrel/propulsion/Propulsion.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/SensorMountPoint.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLBodyRecords.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "platform/gui/Display.h"
#include "rigvane/curbers/Curber.h"
#include "rigvane/curbers/CurberDiagnosticsDlg.h"

#include "pemrin/tests/xvfb/DemoSupport.h"

#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

CCurberDiagnosticsDlg* g_tab = nullptr;
CCurber* g_curber = nullptr;
bool g_reported = false;
bool g_moved = false;
int g_switches = 0;
int g_elev = -1;
int g_cross = -1;
std::map<std::string, std::string> g_shown;

std::string Text(UINT id)
{
  CString text;
  g_tab->GetDlgItemText(static_cast<int>(id), text);
  return platform::ToUtf8(text);
}

std::string LeftEnd(HWND box)
{
  RECT r{};
  ::GetWindowRect(box, &r);
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.left + 12) + "," +
         std::to_string(r.bottom);
}

void CALLBACK Watch(HWND, UINT, UINT_PTR, DWORD)
{
  if (!g_tab || !g_tab->GetSafeHwnd())
    return;
  HWND box = ::GetDlgItem(g_tab->m_hWnd, CCurberDiagnosticsDlg::kElevation0WhenVelocity0);
  HWND crossBox = ::GetDlgItem(g_tab->m_hWnd, CCurberDiagnosticsDlg::kCrossTrackOnly);
  if (!g_reported && ::IsWindowVisible(g_tab->m_hWnd)) {
    g_reported = true;
    std::cout << "crossbox=" << demo::Box(crossBox) << "\n"
              << "crossenabled=" << (::IsWindowEnabled(crossBox) ? 1 : 0) << "\n"
              << "box=" << demo::Box(box) << "\n"
              << "boxleft=" << LeftEnd(box) << std::endl;
  }
  const std::pair<const char*, UINT> shown[] = {{"frontstation", CCurberDiagnosticsDlg::kFrontStation},
                                                {"nextdistance", CCurberDiagnosticsDlg::kNextDistance}};
  for (const auto& [key, id] : shown) {
    const std::string text = Text(id);
    // Each text is reported once at the start, blank ones too.
    if (g_shown.count(key) == 0 || g_shown[key] != text) {
      g_shown[key] = text;
      std::cout << key << "=" << text << std::endl;
    }
  }
  if (g_reported && !g_moved) {
    g_moved = true;
    g_curber->GetNavigationDataFront()->Set(120.5, 0.25, 0.0);
  }
  const int cross = g_curber->GetPropulsion()->IsCrossTrackOnly() ? 1 : 0;
  if (cross != g_cross) {
    g_cross = cross;
    std::cout << "cross=" << cross << std::endl;
  }
  const int elev = g_curber->Elevation0WhenVelocity0() ? 1 : 0;
  if (elev != g_elev) {
    if (g_elev >= 0)
      ++g_switches;
    g_elev = elev;
    std::cout << "elev=" << elev << std::endl;
  }
  if (g_switches >= 2)
    ::PostQuitMessage(0);
}

void CALLBACK GiveUp(HWND, UINT, UINT_PTR, DWORD)
{
  ::PostQuitMessage(1);
}

// A three-track curber on a mold receiver, with one mold.
void FillFile(CXMLMachineFile& file)
{
  file.NewDocument();
  XMLMachine header;
  header.Name = L"Curber One";
  header.Type = CCurber::StaticIdentifier();
  header.CurrentSensorType = L"pzGPS";
  header.CurrentMountPoint = IdentifierFromSensorMountPoint(SMP_MOLD);
  file.CreateHeader(header);
  file.ModifyHeader(header, 0);
  XMLPropulsion propulsion;
  propulsion.Type = L"3Track";
  propulsion.Offsets = {{L"Front Left Leg", 2.0, -1.0}, {L"Right Leg", 0.5, 1.5}, {L"Rear Left Leg", -2.5, -1.0}};
  file.CreateRecord(propulsion);
}

} // namespace

int main(int argc, char** argv)
{
  const long giveUp = argc == 3 ? std::strtol(argv[2], nullptr, 10) : 0;
  if (giveUp < 1 || giveUp > 600000) {
    std::cerr << "usage: " << argv[0] << " <screen.png> <give-up-milliseconds>\n";
    return 2;
  }
  CQuantityUnits::Instance()->SetHorizontalDistance(hdist_Meters);
  CQuantityUnits::Instance()->SetVerticalDistance(vdist_Meters);
  int status = 1;
  {
    CXMLMachineFile file;
    FillFile(file);
    auto curber = std::make_unique<CCurber>(L"Curber One", file);
    curber->UpdateParametersFromXML(file);
    curber->GetPropulsion()->SetCrossTrackOnly(true);
    g_curber = curber.get();
    HWND host = ::CreateWindowExW(0, L"#32770", L"Velmora", WS_POPUP | WS_VISIBLE | WS_CAPTION, 10, 10, 900,
                                  560, nullptr, nullptr, nullptr, nullptr);
    std::vector<VU21TabDialog*> pages;
    curber->GetDiagnosticPages(pages, nullptr);
    g_tab = curber->DiagnosticsPage();
    if (host && g_tab && g_tab->Create(CCurberDiagnosticsDlg::IDD, CWnd::FromHandle(host))) {
      g_tab->ShowWindow(SW_SHOW);
      const UINT_PTR watchTimer = ::SetTimer(nullptr, 0, demo::kWatchMilliseconds, Watch);
      const UINT_PTR endTimer = ::SetTimer(nullptr, 0, static_cast<UINT>(giveUp), GiveUp);
      MSG msg;
      while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
      }
      status = static_cast<int>(msg.wParam);
      ::KillTimer(nullptr, watchTimer);
      ::KillTimer(nullptr, endTimer);
      if (platform::gui::SaveScreenPng(argv[1]))
        std::cout << "shot=" << argv[1] << "\n";
      g_tab->DestroyWindow();
    }
    g_tab = nullptr;
    curber->EndDiagnostics();
    if (host)
      ::DestroyWindow(host);
    g_curber = nullptr;
    curber.reset();
    std::cout << "end=" << status << std::endl;
  }
  CQuantityUnits::DestroyInstance();
  return status;
}
