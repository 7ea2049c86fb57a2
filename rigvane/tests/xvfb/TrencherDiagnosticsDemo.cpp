// Runs the trencher's diagnostics tab in a host window, over a trencher posed by a record, and
// reports for a driver that clicks its box what the tab shows as its own 100 ms timer refreshes
// it:
//
//   rigvane_trencherdiagnosticsdemo <screen.png> <give-up-milliseconds>
//
// One "key=value" line each on standard output, boxes as <left>,<top>,<right>,<bottom> in screen
// pixels:
//   box=<box> boxleft=<box>      (the tab is up: the cross-track-only box, and its left end)
//   bearing= pitch= roll= pivotnorthing= contactelevation=   (first shown, or changed)
//   cross=<0 or 1>               (the trencher's cross-track-only steering changed)
//   end=<0 or 1>                 (the box was switched off and on again, or gave up)
// Once the tab is up the trencher is moved 10 m north: the timer shows the new arm points. The
// screen is saved when the box has been switched off and on again, then the program ends.
#include "pemrin/QuantityUnits.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLBoomRecords.h"
#include "pemrin/machinefile/XMLGeometryRecords.h"
#include "pemrin/machinefile/XMLImplementRecords.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "platform/gui/Display.h"
#include "rigvane/trenchers/Trencher.h"
#include "rigvane/trenchers/TrencherDiagnosticsDlg.h"

#include "pemrin/tests/xvfb/DemoSupport.h"

#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

CTrencherDiagnosticsDlg* g_tab = nullptr;
CTrencher* g_trencher = nullptr;
bool g_reported = false;
bool g_moved = false;
int g_switches = 0;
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
  HWND box = ::GetDlgItem(g_tab->m_hWnd, CTrencherDiagnosticsDlg::kCrossTrackOnly);
  if (!g_reported && ::IsWindowVisible(g_tab->m_hWnd)) {
    g_reported = true;
    std::cout << "box=" << demo::Box(box) << "\n"
              << "boxleft=" << LeftEnd(box) << std::endl;
  }
  const std::pair<const char*, UINT> shown[] = {
      {"bearing", CTrencherDiagnosticsDlg::kBearing},
      {"pitch", CTrencherDiagnosticsDlg::kPitch},
      {"roll", CTrencherDiagnosticsDlg::kRoll},
      {"pivotnorthing", CTrencherDiagnosticsDlg::kPivotNorthing},
      {"contactelevation", CTrencherDiagnosticsDlg::kContactElevation}};
  for (const auto& [key, id] : shown) {
    const std::string text = Text(id);
    // Each text is reported once at the start, blank ones too.
    if (g_shown.count(key) == 0 || g_shown[key] != text) {
      g_shown[key] = text;
      std::cout << key << "=" << text << std::endl;
    }
  }
  if (g_reported && !g_moved && !g_shown["pivotnorthing"].empty()) {
    g_moved = true;
    CGeoPoint antenna(1010.0, 2000.0, 100.0);
    g_trencher->UpdatePosition(antenna, 0.5, 0.0, 0.0, 0.0);
  }
  const int cross = g_trencher->InCrossTrackOnlyMode() ? 1 : 0;
  if (cross != g_cross) {
    if (g_cross >= 0)
      ++g_switches;
    g_cross = cross;
    std::cout << "cross=" << cross << std::endl;
  }
  if (g_switches >= 2)
    ::PostQuitMessage(0);
}

void CALLBACK GiveUp(HWND, UINT, UINT_PTR, DWORD)
{
  ::PostQuitMessage(1);
}

// A trencher on one receiver on the boom, with its tracks, chain and one implement.
void FillFile(CXMLMachineFile& file)
{
  file.NewDocument();
  XMLMachine header;
  header.Name = L"Trencher One";
  header.Type = CTrencher::StaticIdentifier();
  header.CurrentMountPoint = L"Boom";
  header.CurrentSensorInput = L"None";
  file.CreateHeader(header);
  XMLGPS gps;
  gps.Name = L"Boom";
  gps.MountedOn = L"Boom";
  file.CreateRecord(gps);
  XMLTrencher trencher;
  trencher.BoomLength = 2.5;
  trencher.MainOffsetAhead = -1.0;
  trencher.AuxOffsetAhead = -1.0;
  file.CreateRecord(trencher);
  XMLImplement implement;
  implement.Name = L"Chain";
  implement.Type = L"StandardTrencher";
  implement.Width = 0.6;
  file.CreateRecord(implement);
  XMLPropulsion propulsion;
  propulsion.TrackLength = 3.0;
  propulsion.TrackWidth = 0.5;
  propulsion.Offsets = {{L"Left Leg", 1.0, -1.0}, {L"Right Leg", 1.0, 1.0}};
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
    auto trencher = std::make_unique<CTrencher>(L"Trencher One", file);
    trencher->UpdateParametersFromXML(file);
    trencher->SetCrossTrackOnlyMode(true);
    CGeoPoint antenna(1000.0, 2000.0, 100.0);
    trencher->UpdatePosition(antenna, 0.5, 0.0, 0.0, 0.0);
    g_trencher = trencher.get();
    HWND host = ::CreateWindowExW(0, L"#32770", L"Velmora", WS_POPUP | WS_VISIBLE | WS_CAPTION, 10, 10, 900,
                                  560, nullptr, nullptr, nullptr, nullptr);
    std::vector<VU21TabDialog*> pages;
    trencher->GetDiagnosticPages(pages, nullptr);
    g_tab = trencher->DiagnosticsPage();
    if (host && g_tab && g_tab->Create(CTrencherDiagnosticsDlg::IDD, CWnd::FromHandle(host))) {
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
    trencher->EndDiagnostics();
    if (host)
      ::DestroyWindow(host);
    g_trencher = nullptr;
    trencher.reset();
    std::cout << "end=" << status << std::endl;
  }
  CQuantityUnits::DestroyInstance();
  return status;
}
