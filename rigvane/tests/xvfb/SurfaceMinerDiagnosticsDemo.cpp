// Runs the surface miner's diagnostics tab in a host window, over a miner posed at a place, and
// reports what the tab shows as its own 100 ms timer refreshes it:
//
//   rigvane_surfaceminerdiagnosticsdemo <screen.png> <give-up-milliseconds>
//
// One "key=value" line each on standard output, boxes as <left>,<top>,<right>,<bottom> in screen
// pixels:
//   depthbox=<box>                 (the tab is up: the left depth of cut's field)
//   leftedgenorth= depthleft= errorleft= modeleft= depthright= depthcentre=   (first shown, or
//                                  changed)
//   fed=1                          (the tab showed its first values: the machine network gave the
//                                   three depths of cut, the miner took them and moved 10 m north)
//   end=<0 or 1>                   (the tab showed the fed depths and the move, or gave up)
// The screen is saved before the program ends.
#include "dovrel/machine_controllers/WirtgenVAra.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLImplementRecords.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "platform/gui/Display.h"
#include "rigvane/graders/SurfaceMiner.h"
#include "rigvane/graders/SurfaceMinerDiagnosticsDlg.h"

#include "pemrin/tests/xvfb/DemoSupport.h"

#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Tab = CSurfaceMinerDiagnosticsDlg;

// The machine network with frames handed in as its receive thread hands them.
class FedNetwork : public CWirtgenVAra {
public:
  using CWirtgenVAra::CWirtgenVAra;
  // A depth frame: the depth big-endian in bytes 0-1, the error byte 2, the mode byte 5.
  void Depth(DWORD id, unsigned short depth, BYTE error, BYTE mode)
  {
    tagCAN_PACKET frame{};
    frame.id = id;
    frame.dlc = 6;
    frame.data[0] = static_cast<BYTE>(depth >> 8);
    frame.data[1] = static_cast<BYTE>(depth & 0xFF);
    frame.data[2] = error;
    frame.data[5] = mode;
    HandlePacket(frame);
  }
};

Tab* g_tab = nullptr;
CSurfaceMiner* g_miner = nullptr;
FedNetwork* g_network = nullptr;
bool g_reported = false;
bool g_fed = false;
std::map<std::string, std::string> g_shown;

std::string Text(UINT id)
{
  CString text;
  g_tab->GetDlgItemText(static_cast<int>(id), text);
  return platform::ToUtf8(text);
}

void CALLBACK Watch(HWND, UINT, UINT_PTR, DWORD)
{
  if (!g_tab || !g_tab->GetSafeHwnd())
    return;
  if (!g_reported && ::IsWindowVisible(g_tab->m_hWnd)) {
    g_reported = true;
    std::cout << "depthbox=" << demo::Box(::GetDlgItem(g_tab->m_hWnd, static_cast<int>(Tab::kDepths[0])))
              << std::endl;
  }
  const std::pair<const char*, UINT> shown[] = {
      {"leftedgenorth", Tab::kLeftEdge[0]}, {"depthleft", Tab::kDepths[0]}, {"errorleft", Tab::kDepths[1]},
      {"modeleft", Tab::kDepths[2]},        {"depthright", Tab::kDepths[3]}, {"depthcentre", Tab::kDepths[6]}};
  for (const auto& [key, id] : shown) {
    const std::string text = Text(id);
    if (g_shown.count(key) == 0 || g_shown[key] != text) {
      g_shown[key] = text;
      std::cout << key << "=" << text << std::endl;
    }
  }
  if (g_reported && !g_fed && !g_shown["leftedgenorth"].empty()) {
    g_fed = true;
    g_network->Depth(0x028, 258, 3, 4);
    g_network->Depth(0x030, 772, 7, 8);
    g_network->Depth(0x032, 1290, 11, 12);
    g_miner->ReadDepthsOfCut(*g_network, nullptr);
    CGeoPoint antenna(1010.0, 2000.0, 100.0);
    g_miner->UpdatePosition(antenna, 0.0, 0.0, 0.0, 0.0);
    std::cout << "fed=1" << std::endl;
  }
  if (g_fed && g_shown["depthcentre"] == "1290" && std::strtod(g_shown["leftedgenorth"].c_str(), nullptr) > 1005.0)
    ::PostQuitMessage(0);
}

void CALLBACK GiveUp(HWND, UINT, UINT_PTR, DWORD)
{
  ::PostQuitMessage(1);
}

// A miner on its two drum antennas with a 3.8 m drum.
void FillFile(CXMLMachineFile& file)
{
  file.NewDocument();
  XMLMachine header;
  header.Name = L"Miner One";
  header.Type = CSurfaceMiner::StaticIdentifier();
  header.CurrentSensorType = L"GPS";
  file.CreateHeader(header);
  XMLImplement drum;
  drum.Type = L"CuttingHead";
  drum.Name = L"CuttingHead";
  drum.Width = 3.8;
  XMLOffset3D left, right;
  left.Name = L"Implement Left";
  left.Above = 3.2;
  right.Name = L"Implement Right";
  right.Above = 3.2;
  drum.PointsOfInterest = {left, right};
  file.CreateRecord(drum);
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
    auto miner = std::make_unique<CSurfaceMiner>(L"Miner One", file);
    miner->UpdateParametersFromXML(file);
    FedNetwork network(file);
    CGeoPoint antenna(1000.0, 2000.0, 100.0);
    miner->UpdatePosition(antenna, 0.0, 0.0, 0.0, 0.0);
    g_miner = miner.get();
    g_network = &network;
    HWND host = ::CreateWindowExW(0, L"#32770", L"Velmora", WS_POPUP | WS_VISIBLE | WS_CAPTION, 10, 10, 900,
                                  560, nullptr, nullptr, nullptr, nullptr);
    std::vector<VU21TabDialog*> pages;
    miner->GetDiagnosticPages(pages, nullptr);
    g_tab = miner->DiagnosticsPage();
    if (host && g_tab && g_tab->Create(Tab::IDD, CWnd::FromHandle(host))) {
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
    miner->EndDiagnostics();
    if (host)
      ::DestroyWindow(host);
    g_miner = nullptr;
    g_network = nullptr;
    miner.reset();
    std::cout << "end=" << status << std::endl;
  }
  CQuantityUnits::DestroyInstance();
  return status;
}
