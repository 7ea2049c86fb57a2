// Runs the control-box firmware upgrade dialog on a machine that requires firmware rx 2.05, with
// the image folder given and a worker of its own that goes through the upload, program and reboot
// phases in steps (pausing on the stop request between them) and ends as updated; the dialog
// closes itself 300 ms after the update. Reports, for a driver on the X server:
//
//   rigvane_firmwaredemo <screen.png> <give-up-milliseconds> <image folder>
//
// One "key=value" line each on standard output, boxes as <left>,<top>,<right>,<bottom> in screen
// pixels:
//   ok= cancel=<box>              (the dialog is up)
//   status=<status line>          (it changed)
//   bar=<progress position>       (it changed)
//   shot=<path>  updated=<1 or 0>  runs=<worker runs>  end=<the dialog's result>
// The dialog ends with IDABORT when the give-up time passes first. Exits 0 when the dialog ended
// by itself with the box updated.
#include "pemrin/QuantityUnits.h"
#include "platform/base/CodePage.h"
#include "rigvane/machine/Machine.h"
#include "rigvane/setup/PindlowFirmwareDlg.h"

#include "pemrin/tests/xvfb/DemoSupport.h"
#include "rigvane/tests/xvfb/PagesDemoSupport.h"

#include <atomic>
#include <iostream>
#include <memory>
#include <string>

namespace {

// A machine whose control box needs firmware rx 2.05.
class FirmwareDemoMachine : public CMachine {
public:
  CString Identifier() const override { return L"Firmware Demo Machine"; }
  UINT StringID() const override { return 0; }
  UINT MenuIconID() const override { return 0; }
  bool PlatformOK() const override { return true; }
  void GetSetupPages(std::vector<CRigvanePage*>& pages, const CString&, SensorMountPoint,
                     CMachineOptionsDlg*) override
  {
    pages.clear();
  }
  bool StartSimulator() override { return false; }
  bool RequiredFirmware(CString& name, int& major, int& minor) override
  {
    name = L"rx";
    major = 2;
    minor = 5;
    return true;
  }
};

// Ticks of the watch timer, which reports what the dialog shows.
std::atomic<int> g_watchTicks{0};

// The three phases in quarter steps; each step stays until the watch has looked at the dialog
// twice since it was reported, so that no phase passes unreported on a loaded machine.
class SteppedWorker : public IPindlowUpgradeWorker {
public:
  unsigned long Run(const PindlowUpgradeJob&, IPindlowUpgradeProgress& progress) override
  {
    ++runs;
    for (int phase = CPindlowFirmwareDlg::Uploading; phase <= CPindlowFirmwareDlg::Rebooting; ++phase) {
      for (int percent = 0; percent < 100; percent += 25) {
        progress.Report(phase, percent);
        const int reported = g_watchTicks.load();
        do {
          if (progress.WaitForStop(5))
            return CPindlowFirmwareDlg::kStopped;
        } while (g_watchTicks.load() < reported + 2);
      }
    }
    progress.Report(CPindlowFirmwareDlg::Rebooting, 99);
    return CPindlowFirmwareDlg::kUpdated;
  }
  std::atomic<int> runs{0};
};

CPindlowFirmwareDlg* g_dialog = nullptr;
bool g_boxesReported = false;
std::string g_status = "?";
int g_bar = -1;

void CALLBACK Watch(HWND, UINT, UINT_PTR, DWORD)
{
  if (!g_dialog || !g_dialog->GetSafeHwnd() || !::IsWindowVisible(g_dialog->m_hWnd))
    return;
  ++g_watchTicks;
  VU21BitmapButton* ok = g_dialog->OkButton();
  VU21BitmapButton* cancel = g_dialog->CancelButton();
  if (!g_boxesReported && ok && cancel && ::IsWindowVisible(ok->m_hWnd)) {
    g_boxesReported = true;
    std::cout << "ok=" << demo::Box(ok->m_hWnd) << "\n"
              << "cancel=" << demo::Box(cancel->m_hWnd) << std::endl;
  }
  const std::string status = platform::ToUtf8(g_dialog->StatusText());
  if (status != g_status) {
    g_status = status;
    std::cout << "status=" << status << std::endl;
  }
  if (const int bar = g_dialog->ProgressPosition(); bar != g_bar) {
    g_bar = bar;
    std::cout << "bar=" << bar << std::endl;
  }
}

void CALLBACK GiveUp(HWND, UINT, UINT_PTR, DWORD)
{
  if (g_dialog && g_dialog->GetSafeHwnd())
    g_dialog->EndDialog(IDABORT);
}

} // namespace

int main(int argc, char** argv)
{
  // The pages demos' call, with the image folder in the machine file's place.
  const long giveUp = pagesdemo::GiveUpMilliseconds(argc, argv);
  if (giveUp == 0)
    return 2;
  CQuantityUnits::Instance()->EnablePopUps(0);
  int status = 1;
  {
    FirmwareDemoMachine machine;
    auto worker = std::make_shared<SteppedWorker>();
    CPindlowFirmwareDlg dialog(&machine, platform::FromUtf8(argv[3]), false);
    dialog.SetWorker(worker);
    dialog.SetVersionSource([](std::string& text) {
      text = "rx-2.01";
      return true;
    });
    dialog.SetTiming(CPindlowFirmwareDlg::kCountdownPeriodMs, 300, CPindlowFirmwareDlg::kStopWaitMs);
    g_dialog = &dialog;
    const UINT_PTR watchTimer = ::SetTimer(nullptr, 0, demo::kWatchMilliseconds, Watch);
    const UINT_PTR endTimer = ::SetTimer(nullptr, 0, static_cast<UINT>(giveUp), GiveUp);
    const INT_PTR result = dialog.DoModal();
    ::KillTimer(nullptr, watchTimer);
    ::KillTimer(nullptr, endTimer);
    g_dialog = nullptr;
    if (platform::gui::SaveScreenPng(argv[1]))
      std::cout << "shot=" << argv[1] << "\n";
    std::cout << "updated=" << (dialog.IsUpdated() ? 1 : 0) << "\n"
              << "runs=" << worker->runs.load() << "\n"
              << "end=" << result << std::endl;
    status = result == IDCANCEL && dialog.IsUpdated() ? 0 : 1;
  }
  CQuantityUnits::DestroyInstance();
  return status;
}
