// Runs the outside simulator link's diagnostics page in a host window, over a link that listens
// on a loopback port the system picks and drives a small machine, and reports for a driver that
// plays the simulator what the page shows as its 100 ms timer refreshes it:
//
//   rigvane_dotsdiagnosticsdemo <screen.png> <give-up-milliseconds>
//
// One "key=value" line each on standard output, boxes as <left>,<top>,<right>,<bottom> in screen
// pixels:
//   port=<n>  poseraw=<box>          (the link listens and the page is up)
//   poses= surfaces= auto= raise= lower= text1= grid1= poseraw.text=   (a shown text changed)
//   end=<0 or 1>                     (the page showed the lower button pressed, or gave up)
// The screen is saved when the page shows the lower button pressed, then the program ends.
#include "pemrin/QuantityUnits.h"
#include "pemrin/XMLMachineFile.h"
#include "platform/gui/Display.h"
#include "rigvane/dozers/CDOTSDiagnosticsDlg.h"
#include "rigvane/dozers/DOTS.h"
#include "rigvane/machine/Machine.h"

#include "pemrin/tests/xvfb/DemoSupport.h"

#include <iostream>
#include <map>
#include <memory>
#include <string>

namespace {

// The least machine a link can drive.
class DemoMachine : public CMachine {
public:
  DemoMachine(CXMLMachineFile& file) : CMachine(L"Simulated", file) {}
  CString Identifier() const override { return L"Demo Machine"; }
  UINT StringID() const override { return 0; }
  UINT MenuIconID() const override { return 0; }
  bool PlatformOK() const override { return true; }
  void GetSetupPages(std::vector<CRigvanePage*>& pages, const CString&, SensorMountPoint,
                     CMachineOptionsDlg*) override
  {
    pages.clear();
  }
  bool StartSimulator() override { return false; }
};

CCDOTSDiagnosticsDlg* g_page = nullptr;
CDOTS* g_link = nullptr;
bool g_reported = false;
bool g_done = false;
std::map<std::string, std::string> g_shown;

std::string Text(UINT id)
{
  CString text;
  g_page->GetDlgItemText(static_cast<int>(id), text);
  return platform::ToUtf8(text);
}

void CALLBACK Watch(HWND, UINT, UINT_PTR, DWORD)
{
  if (!g_page || !g_page->GetSafeHwnd() || g_done)
    return;
  if (!g_reported && g_link->ListeningPort() != 0 && ::IsWindowVisible(g_page->m_hWnd)) {
    g_reported = true;
    std::cout << "port=" << g_link->ListeningPort() << "\n"
              << "poseraw=" << demo::Box(::GetDlgItem(g_page->m_hWnd, CCDOTSDiagnosticsDlg::kPoseRaw))
              << std::endl;
  }
  const std::pair<const char*, UINT> shown[] = {
      {"poses", CCDOTSDiagnosticsDlg::kPoseCount}, {"surfaces", CCDOTSDiagnosticsDlg::kSurfaceCount},
      {"auto", CCDOTSDiagnosticsDlg::kAuto},       {"raise", CCDOTSDiagnosticsDlg::kRaise},
      {"lower", CCDOTSDiagnosticsDlg::kLower},     {"text1", CCDOTSDiagnosticsDlg::kText1},
      {"grid1", CCDOTSDiagnosticsDlg::kGrid1},     {"poseraw.text", CCDOTSDiagnosticsDlg::kPoseRaw}};
  for (const auto& [key, id] : shown) {
    const std::string text = Text(id);
    if (g_shown[key] != text) {
      g_shown[key] = text;
      std::cout << key << "=" << text << std::endl;
    }
  }
  if (g_shown["lower"] == "On") {
    g_done = true;
    ::PostQuitMessage(0);
  }
}

void CALLBACK GiveUp(HWND, UINT, UINT_PTR, DWORD)
{
  ::PostQuitMessage(1);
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
  int status = 1;
  {
    CXMLMachineFile file;
    file.NewDocument();
    XMLMachine header;
    header.Name = L"Simulated";
    file.CreateHeader(header);
    DemoMachine machine(file);
    DOTSSettings settings;
    settings.Port = 0;
    auto link = std::make_unique<CDOTS>(&machine, settings);
    g_link = link.get();
    HWND host = ::CreateWindowExW(0, L"#32770", L"Velmora", WS_POPUP | WS_VISIBLE | WS_CAPTION, 10, 10, 900,
                                  560, nullptr, nullptr, nullptr, nullptr);
    auto page = std::make_unique<CCDOTSDiagnosticsDlg>(link.get(), nullptr);
    g_page = page.get();
    if (host && page->Create(CCDOTSDiagnosticsDlg::IDD, CWnd::FromHandle(host))) {
      page->ShowWindow(SW_SHOW);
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
      page->DestroyWindow();
    }
    g_page = nullptr;
    page.reset();
    if (host)
      ::DestroyWindow(host);
    link.reset();
    g_link = nullptr;
    std::cout << "end=" << status << std::endl;
  }
  CQuantityUnits::DestroyInstance();
  return status;
}
