// Runs the blade valve automatic calibration's elevation steps over a receiver on the receiver
// simulator (a pseudo-terminal): the upper limit step, which the receiver confirms at once, the
// elevation result page, where the receiver reports 1, 2, 10 and 5 (the third and fourth linked
// in the ratio 2), and the completion step. For a driver on the X server it reports where the
// sheet's buttons and the third and fourth edits lie, where the focus is and what those edits
// show; when the sheet ends, the elevation results its builder reads:
//
//   rigvane_valvecalibrationdemo <screen.png> [<give-up-milliseconds>]
//
// One "key=value" line each on standard output, boxes as <left>,<top>,<right>,<bottom>:
//   next= finish= back=<box>     third= fourth=<box> (the result page is shown)
//   focus=<third, fourth or empty>   third.text= fourth.text=<the edit's text>
//   active=<page index>   results=<four values, "|" between>   save=<0 or 1>   end=<result>
// The sheet ends with IDABORT when the give-up time passes first. Exits 0 when it finished.
#include "dovrel/tests/gnss/GPSTestSupport.h"
#include "pemrin/QuantityUnits.h"
#include "platform/gui/PropSheet.h"
#include "rigvane/calibration/AutoCalibrateBladeDlg.h"
#include "rigvane/calibration/AutoCalibrateBladeResultDlg.h"

#include "pemrin/tests/xvfb/DemoSupport.h"
#include "rigvane/tests/xvfb/PagesDemoSupport.h"

#include <iostream>
#include <memory>
#include <string>

namespace {

using Result = CAutoCalibrateBladeResultDlg;

CAutoCalibrateBladeWizard* g_sheet = nullptr;
Result* g_results = nullptr;
bool g_sheetReported = false, g_editsReported = false;
int g_active = -1;
pagesdemo::TypedControls g_typed;

HWND EditOf(UINT id)
{
  return g_results && g_results->m_hWnd ? ::GetDlgItem(g_results->m_hWnd, static_cast<int>(id)) : nullptr;
}

void CALLBACK Watch(HWND, UINT, UINT_PTR, DWORD)
{
  if (!g_sheet || !g_sheet->GetSafeHwnd())
    return;
  if (!g_sheetReported) {
    g_sheetReported = true;
    std::cout << "next=" << demo::Box(::GetDlgItem(g_sheet->m_hWnd, ID_WIZNEXT)) << "\n"
              << "finish=" << demo::Box(::GetDlgItem(g_sheet->m_hWnd, ID_WIZFINISH)) << "\n"
              << "back=" << demo::Box(::GetDlgItem(g_sheet->m_hWnd, ID_WIZBACK)) << std::endl;
  }
  HWND third = EditOf(Result::kResult3), fourth = EditOf(Result::kResult4);
  if (third && fourth && ::IsWindowVisible(third)) {
    if (!g_editsReported) {
      g_editsReported = true;
      std::cout << "third=" << demo::Box(third) << "\n"
                << "fourth=" << demo::Box(fourth) << std::endl;
    }
    g_typed.Report({{"third", third}, {"fourth", fourth}});
  }
  if (const int active = g_sheet->GetActiveIndex(); active != g_active) {
    g_active = active;
    std::cout << "active=" << active << std::endl;
  }
}

void CALLBACK GiveUp(HWND, UINT, UINT_PTR, DWORD)
{
  if (g_sheet && g_sheet->GetSafeHwnd())
    g_sheet->EndDialog(IDABORT);
}

} // namespace

int main(int argc, char** argv)
{
  const long giveUp = demo::MillisecondsArgument(argc, argv, "give-up", 60000, 1000);
  if (giveUp < 0)
    return 2;
  CQuantityUnits::Instance()->EnablePopUps(0);
  int status = 1;
  {
    testsupport::PtyLine line;
    testsupport::ScopedComName com(9, line.SlavePath());
    gnsstest::ReceiverSimulator sim(line, gnsstest::ReceiverSimulator::Options{});
    sim.SetQueryAnswer("print,/par/mc/dozer/model/elevation/upper", "on");
    sim.SetQueryAnswer("print,/par/mc/dozer/model/elevation/result", "{1,2,10,5}");
    std::unique_ptr<CXMLMachineFile> file = gnsstest::MachineFileWith(gnsstest::SerialRecord(9, {115200}));
    auto gps = std::make_unique<gnsstest::TestGPS>(L"Body", *file, nullptr);
    gps->SetWaits(gnsstest::FastWaits());
    gps->OpenComms(true);
    if (!testsupport::WaitForQuickly([&] { return gps->CommsConnected() && !gps->Connecting(); },
                                     gnsstest::kPatience)) {
      std::cout << "receiver=none" << std::endl;
      return 1;
    }
    CAutoCalibrateBladeWizard sheet;
    sheet.SetWizardMode();
    CAutoCalibrateBladeDlg upper(gps.get(), 0, 0);
    Result results(gps.get(), false, 1);
    CAutoCalibrateBladeDlg done(gps.get(), CAutoCalibrateBladeDlg::kCompletionStep, 2);
    // The receiver confirms at once: the poll runs quicker than the operator's 100 ms.
    upper.m_timerPeriod = done.m_timerPeriod = results.m_timerPeriod = 20;
    upper.m_pSheet = done.m_pSheet = results.m_pSheet = &sheet;
    sheet.AddPage(&upper);
    sheet.AddPage(&results);
    sheet.AddPage(&done);
    g_sheet = &sheet;
    g_results = &results;
    const UINT_PTR watchTimer = ::SetTimer(nullptr, 0, demo::kWatchMilliseconds, Watch);
    const UINT_PTR endTimer = ::SetTimer(nullptr, 0, static_cast<UINT>(giveUp), GiveUp);
    const INT_PTR result = sheet.DoModal();
    ::KillTimer(nullptr, watchTimer);
    ::KillTimer(nullptr, endTimer);
    g_sheet = nullptr;
    g_results = nullptr;
    if (platform::gui::SaveScreenPng(argv[1]))
      std::cout << "shot=" << argv[1] << "\n";
    const int* r = sheet.m_elevationResult;
    std::cout << "results=" << r[0] << "|" << r[1] << "|" << r[2] << "|" << r[3] << "\n"
              << "save=" << (sheet.m_bSaveResults ? 1 : 0) << "\n"
              << "end=" << result << std::endl;
    status = result == ID_WIZFINISH ? 0 : 1;
  }
  CQuantityUnits::DestroyInstance();
  return status;
}
