// Runs the dual paver's diagnostics tabs in a tabbed host window, as the cab's diagnostics dialog
// holds them, for a paver on a receiver pair whose two sides both average the design, and reports
// for a driver that clicks the tabs and the paver tab's box what the host shows:
//
//   rigvane_dualpaverdiagnosticsdemo <screen.png> <give-up-milliseconds>
//
// One "key=value" line each on standard output, boxes as <left>,<top>,<right>,<bottom> in screen
// pixels:
//   tabs=<count>  tab0= tab1= ...=<box>  name0= name1= ...=<caption>   (the host is up)
//   box=<box> boxleft=<box>       (the paver tab's elevation-0-when-velocity-0 box, its left end)
//   shown=<caption>               (the page on the screen changed)
//   leftsample= rightsample=      (the first sample an averaging tab on the screen shows, changed)
//   elev0=<0 or 1>                (the paver's elevation-0-when-velocity-0 flag changed)
//   saves=<count> pages=<0 or 1>  (after the tabs closed: the machine file's saves, tabs left)
//   end=<0 or 1>                  (the box was switched on with the paver tab shown, or gave up)
#include "pemrin/QuantityUnits.h"
#include "pemrin/TabbedDialogs.h"
#include "platform/gui/Display.h"
#include "rigvane/pavers/DualPaverDiagnosticsDlg.h"
#include "rigvane/pavers/PaverQuolvernDlgs.h"
#include "rigvane/tests/pavers/DualPaverTestSupport.h"
#include "tessam/GeoPlane.h"
#include "tessam/GeoSurface.h"

#include "pemrin/tests/xvfb/DemoSupport.h"

#include <iostream>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

using pavertest::TestPaver;

constexpr UINT kTabsId = 100;

VU21TabbedDialogs* g_tabs = nullptr;
TestPaver* g_paver = nullptr;
std::vector<VU21TabDialog*> g_pages;
bool g_reported = false;
std::string g_shown;
int g_elevation0 = -1;
std::map<std::string, std::string> g_samples;

std::string Caption(VU21TabDialog* page)
{
  return platform::ToUtf8(CString(page->TabName().c_str()));
}

std::string ItemBox(int item)
{
  RECT r{};
  g_tabs->GetItemRect(item, &r);
  POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
  for (POINT& p : corners)
    ::ClientToScreen(g_tabs->m_hWnd, &p);
  return std::to_string(corners[0].x) + "," + std::to_string(corners[0].y) + "," + std::to_string(corners[1].x) +
         "," + std::to_string(corners[1].y);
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
  if (!g_tabs || !g_tabs->GetSafeHwnd() || !::IsWindowVisible(g_tabs->m_hWnd))
    return;
  CDualPaverDiagnosticsDlg* paverTab = g_paver->DiagnosticsPage();
  if (!g_reported && paverTab && paverTab->GetSafeHwnd()) {
    g_reported = true;
    std::cout << "tabs=" << g_tabs->GetItemCount() << "\n";
    for (int i = 0; i < g_tabs->GetItemCount(); ++i)
      std::cout << "name" << i << "=" << platform::ToUtf8(CString(g_tabs->GetTabDialogCaption(i).c_str())) << "\n"
                << "tab" << i << "=" << ItemBox(i) << "\n";
    HWND box = ::GetDlgItem(paverTab->m_hWnd, static_cast<int>(CDualPaverDiagnosticsDlg::kElevation0WhenVelocity0));
    std::cout << "box=" << demo::Box(box) << "\n"
              << "boxleft=" << LeftEnd(box) << std::endl;
  }
  for (VU21TabDialog* page : g_pages)
    if (page->GetSafeHwnd() && ::IsWindowVisible(page->m_hWnd) && Caption(page) != g_shown) {
      g_shown = Caption(page);
      std::cout << "shown=" << g_shown << std::endl;
    }
  for (bool left : {true, false}) {
    CQuolvernDiagnosticsDlg* side = g_paver->AveragingPage(left);
    const std::string key = left ? "leftsample" : "rightsample";
    if (!side || !side->GetSafeHwnd() || !::IsWindowVisible(side->m_hWnd))
      continue;
    CString text;
    side->GetDlgItemText(static_cast<int>(CQuolvernDiagnosticsDlg::DistanceControl(0)), text);
    if (g_samples.count(key) && g_samples[key] == platform::ToUtf8(text))
      continue;
    g_samples[key] = platform::ToUtf8(text);
    std::cout << key << "=" << g_samples[key] << std::endl;
  }
  const int elevation0 = g_paver->Elevation0WhenVelocity0() ? 1 : 0;
  if (elevation0 != g_elevation0) {
    g_elevation0 = elevation0;
    std::cout << "elev0=" << elevation0 << std::endl;
  }
  if (elevation0 == 1 && paverTab && g_shown == Caption(paverTab))
    ::PostQuitMessage(0);
}

void CALLBACK GiveUp(HWND, UINT, UINT_PTR, DWORD)
{
  ::PostQuitMessage(1);
}

} // namespace

int main(int argc, char** argv)
{
  const long giveUp = demo::GiveUpArgument(argc, argv);
  if (giveUp == 0)
    return 2;
  CQuantityUnits::Instance()->SetHorizontalDistance(hdist_Meters);
  CQuantityUnits::Instance()->SetVerticalDistance(vdist_Meters);
  int status = 1;
  {
    pavertest::PaverFileSpec spec;
    spec.receivers = {{L"Implement Left"}, {L"Implement Right"}};
    pavertest::MadePaver made = pavertest::MakePaverFromFile(spec);
    TestPaver& paver = *made.paver;
    g_paver = &paver;
    paver.SetElevation0WhenVelocity0(false);
    // Both sides average a plane at 101.25 m, sampled once before the tabs open.
    paver.averageLeft = paver.averageRight = 1;
    auto* plane = new CGeoPlane;
    plane->SetSlopingPlane(geo_nee{1000, 2000, 101.25}, std::numbers::pi / 2, 0.0, 0.0);
    auto surface = std::make_unique<CGeoSurface>(plane, geosurf_Plane);
    paver.SetElevationSurface(surface.get(), false);
    paver.bearing = 0.0;
    for (bool left : {true, false}) {
      CGeoPoint point(1000.0, left ? 2000.0 : 2003.0, 0.0);
      paver.AverageDesign(41, 0.1, point, left);
    }

    CWnd host;
    VU21TabbedDialogs tabs;
    g_tabs = &tabs;
    if (host.CreateEx(0, L"#32770", L"Velmora", WS_POPUP | WS_VISIBLE | WS_CAPTION, 10, 10, 1000, 640, nullptr,
                      nullptr) &&
        tabs.Create(WS_CHILD | WS_VISIBLE, CRect(4, 4, 990, 600), &host, kTabsId)) {
      paver.GetDiagnosticPages(g_pages, nullptr);
      for (VU21TabDialog* page : g_pages)
        tabs.AddDialogToTab(page, CString(page->TabName().c_str()));
      tabs.Initialize(0, 0, 0, 0);
      tabs.SetActiveTab(0);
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
    }
    // The dialog's end: its windows go, then the paver takes its tabs back and saves its file.
    if (tabs.GetSafeHwnd())
      tabs.DestroyWindow();
    g_tabs = nullptr;
    if (host.GetSafeHwnd())
      host.DestroyWindow();
    const size_t savesBefore = paver.heldAtSave.size();
    paver.EndDiagnostics();
    g_pages.clear();
    std::cout << "saves=" << paver.heldAtSave.size() - savesBefore << "\n"
              << "pages=" << (paver.DiagnosticsPage() || paver.AveragingPage(true) ? 1 : 0) << std::endl;
    paver.SetElevationSurface(nullptr, false);
    g_paver = nullptr;
    std::cout << "end=" << status << std::endl;
  }
  CQuantityUnits::DestroyInstance();
  return status;
}
