// Opens "Machine Cal Step A" from the Vodozori dozer's cab menu, as the cab does, over a receiver
// whose serial line (a pseudo-terminal) leads to the receiver simulator playing the machine's
// controller, which reports its information again after each command it hears; runs the wizard
// modally, hands its result to the dozer's menu end and reports, for a driver on the X server,
// where its controls lie and which calibration commands the controller heard:
//
//   rigvane_vodozoricaldemo <screen.png> <give-up-milliseconds>
//
// One "key=value" line each on standard output, boxes as <left>,<top>,<right>,<bottom> in screen
// pixels:
//   connected=1                                          (the receiver talks to the controller)
//   page=<the active page>  next= finish=<box> (when shown)  grouser=<box> (the height's edit)
//   focus=<grouser or nothing>  grouser.text=<the edit's text>
//   end=<the wizard's result>
//   calibrations=<index:thousandths of each calibration command heard, "," between; a command
//                 sent again at once counted once>
// The wizard ends with IDABORT when the give-up time passes first. Exits 0 when it ended with its
// Finish and the controller heard the end command.
#include "dovrel/gnss/GPS.h"
#include "dovrel/sensor/MenuTree.h"
#include "dovrel/tests/gnss/GPSTestSupport.h"
#include "dovrel/tests/support/ReceiverSimulator.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/XMLMachineFile.h"
#include "platform/gui/PropSheet.h"
#include "rigvane/dozers/VodozoriCalibrationWizard.h"
#include "rigvane/dozers/VodozoriCalibrationWizardPages.h"
#include "rigvane/dozers/VodozoriDozer.h"
#include "rigvane/tests/dozers/VodozoriOnSensor.h"
#include "testsupport/PtyLine.h"
#include "testsupport/WaitFor.h"

#include "pemrin/tests/xvfb/DemoSupport.h"
#include "rigvane/tests/xvfb/PagesDemoSupport.h"
#include "rigvane/tests/xvfb/VodozoriDemoSupport.h"

#include <atomic>
#include <chrono>
#include <iostream>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr int kComNumber = 23;
constexpr const char* kCalibration = "calibration_measured_value,{";

CVodozoriCalibrationWizard* g_sheet = nullptr;
pagesdemo::TypedControls g_typed;
int g_page = -1;
void CALLBACK Watch(HWND, UINT, UINT_PTR, DWORD)
{
  if (!g_sheet || !g_sheet->GetSafeHwnd() || !::IsWindowVisible(g_sheet->m_hWnd))
    return;
  const int page = g_sheet->GetActiveIndex();
  CVodozoriCalibrationPage* active = g_sheet->Page(page);
  if (!active || !active->GetSafeHwnd())
    return;
  // The buttons before the page: a driver that sees the page sees where to click.
  vodozoridemo::ReportBox("next", ::GetDlgItem(g_sheet->m_hWnd, ID_WIZNEXT));
  vodozoridemo::ReportBox("finish", ::GetDlgItem(g_sheet->m_hWnd, ID_WIZFINISH));
  HWND grouser = nullptr;
  if (auto* measure = dynamic_cast<CVodozoriCalibrationMeasurePage*>(active))
    grouser = measure->Edit(0).GetSafeHwnd();
  vodozoridemo::ReportBox("grouser", grouser);
  if (page != g_page) {
    g_page = page;
    std::cout << "page=" << page << std::endl;
  }
  if (grouser)
    g_typed.Report({{"grouser", grouser}});
}

void CALLBACK GiveUp(HWND, UINT, UINT_PTR, DWORD)
{
  if (g_sheet && g_sheet->GetSafeHwnd())
    g_sheet->EndDialog(IDABORT);
}

// The calibration commands the controller heard, as "index:thousandths", a repeat at once
// counted once.
std::vector<std::string> Calibrations(const gnsstest::ReceiverSimulator& sim)
{
  std::vector<std::string> heard;
  for (const std::string& command : sim.Commands()) {
    const size_t at = command.find(kCalibration);
    if (at == std::string::npos)
      continue;
    std::string pair = command.substr(at + std::string(kCalibration).size());
    pair = pair.substr(0, pair.find('}'));
    for (char& c : pair)
      if (c == ',')
        c = ':';
    if (heard.empty() || heard.back() != pair)
      heard.push_back(pair);
  }
  return heard;
}

} // namespace

int main(int argc, char** argv)
{
  const long giveUp = demo::GiveUpArgument(argc, argv);
  if (giveUp == 0)
    return 2;
  // The grouser height is typed into its edit (no on-screen keypad), in metres.
  CQuantityUnits* units = CQuantityUnits::Instance();
  units->EnablePopUps(0);
  units->SetHorizontalDistance(hdist_Meters);
  units->SetVerticalDistance(vdist_Meters);
  int result = 0;
  bool ended = false;
  {
    testsupport::PtyLine line;
    testsupport::ScopedComName com(kComNumber, line.SlavePath());
    gnsstest::ReceiverSimulator sim(line, gnsstest::ReceiverSimulator::Options{});
    auto linkFile = gnsstest::MachineFileWith(gnsstest::SerialRecord(kComNumber, {115200}));
    CXMLMachineFile file;
    if (!pagesdemo::NewMachineFile(file, L"VodozoriDozer"))
      return 2;
    {
      vodozoritest::VodozoriOnSensor dozer(L"Rig 1", file);
      auto* gps = new gnsstest::TestGPS(L"Body", *linkFile, nullptr);
      gps->SetWaits(gnsstest::FastWaits());
      dozer.UseSensor(gps);
      dozer.UpdateParametersFromXML(file);
      gps->OpenComms(true);
      if (!testsupport::WaitFor([&] { return gps->CommsConnected() && !gps->Connecting(); }, 30s))
        return 2;
      std::cout << "connected=1" << std::endl;

      // The controller reports its information again after each command it hears: the result of
      // a calibration command is the value that command carried.
      std::atomic<bool> stop{false};
      std::thread controller([&] {
        size_t seen = 0;
        while (!stop.load()) {
          if (!testsupport::WaitFor([&] { return stop.load() || sim.Commands().size() != seen; }, 60s))
            continue;
          seen = sim.Commands().size();
          if (!stop.load())
            sim.Send(gnsstest::MachineInfoMessage(sim.MachineInfo()));
        }
      });

      std::vector<MenuTree> menus;
      dozer.GetControlMenuIDs(1000, menus);
      const unsigned id = dozer.MenuIdBase() + CVodozoriDozer::kCalStepAItem;
      CWnd* dialog = nullptr;
      unsigned message = 0;
      g_sheet = dozer.MenuRequest(id, &dialog, nullptr, 0, message)
                    ? dynamic_cast<CVodozoriCalibrationWizard*>(dialog)
                    : nullptr;
      if (g_sheet) {
        const UINT_PTR watchTimer = ::SetTimer(nullptr, 0, demo::kWatchMilliseconds, Watch);
        const UINT_PTR endTimer = ::SetTimer(nullptr, 0, static_cast<UINT>(giveUp), GiveUp);
        result = static_cast<int>(g_sheet->DoModal());
        ::KillTimer(nullptr, watchTimer);
        ::KillTimer(nullptr, endTimer);
        if (platform::gui::SaveScreenPng(argv[1]))
          std::cout << "shot=" << argv[1] << "\n";
        g_sheet = nullptr;
        bool save = false;
        dozer.EndMenuRequest(id, result, save);
        std::cout << "end=" << result << std::endl;
        // The end command is the last the wizard sends.
        ended = testsupport::WaitFor(
            [&] {
              const std::vector<std::string> heard = Calibrations(sim);
              return !heard.empty() && heard.back() == "0:0";
            },
            30s);
      }
      stop.store(true);
      controller.join();
      std::string heard;
      for (const std::string& pair : Calibrations(sim)) {
        if (!heard.empty())
          heard += ',';
        heard += pair;
      }
      std::cout << "calibrations=" << heard << std::endl;
    }
  }
  CQuantityUnits::DestroyInstance();
  return result == ID_WIZFINISH && ended ? 0 : 1;
}
