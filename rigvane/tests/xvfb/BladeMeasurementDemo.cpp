// Runs the blade measurement dialog on a machine whose implement holds one wear set (sagitta
// 0.02 m, chord 0.40 m, not measured yet) and reports, for a driver on the X server, where the
// measurement edit and OK lie, where the focus is and what the edit shows; when the dialog ends,
// the measured distance the implement then holds:
//
//   rigvane_blademeasurementdemo <screen.png> [<give-up-milliseconds>]
//
// One "key=value" line each on standard output, boxes as <left>,<top>,<right>,<bottom> in screen
// pixels:
//   edit= ok=<box>                  (the dialog is up)
//   focus=<edit or empty>           edit.text=<the edit's text>
//   stored=<metres>                 end=<result>
// The dialog ends with IDABORT when the give-up time passes first. Exits 0 when it ended with OK.
#include "dovrel/tests/support/implement/ImplementFixtures.h"
#include "pemrin/QuantityUnits.h"
#include "rigvane/calibration/BladeWearAdjustmentDlg.h"
#include "rigvane/machine/Machine.h"

#include "pemrin/tests/xvfb/DemoSupport.h"
#include "rigvane/tests/xvfb/PagesDemoSupport.h"

#include <cstdio>
#include <iostream>
#include <string>

namespace {

// A machine that holds the given implement and nothing else.
class DemoMachine : public CMachine {
public:
  explicit DemoMachine(CImplement* implement) : m_held(implement) {}
  ~DemoMachine() override { ShutDownEventThread(false); }
  CString Identifier() const override { return L"Demo Machine"; }
  UINT StringID() const override { return 0; }
  UINT MenuIconID() const override { return 0; }
  bool PlatformOK() const override { return true; }
  void GetSetupPages(std::vector<CRigvanePage*>& pages, const CString&, SensorMountPoint, CMachineOptionsDlg*) override
  {
    pages.clear();
  }
  bool StartSimulator() override { return false; }
  CImplement* Implement() override { return m_held; }

private:
  CImplement* m_held;
};

CBladeWearAdjustmentDlg* g_dlg = nullptr;

// The shown control `id` of the dialog: the button made over a template control, not the hidden
// template control itself.
HWND ShownItem(HWND dialog, UINT id)
{
  for (HWND w = ::GetWindow(dialog, GW_CHILD); w; w = ::GetWindow(w, GW_HWNDNEXT))
    if (::GetDlgCtrlID(w) == static_cast<int>(id) && ::IsWindowVisible(w))
      return w;
  return nullptr;
}
bool g_reported = false;
pagesdemo::TypedControls g_typed;

void CALLBACK Watch(HWND, UINT, UINT_PTR, DWORD)
{
  if (!g_dlg || !g_dlg->GetSafeHwnd())
    return;
  HWND edit = ::GetDlgItem(g_dlg->m_hWnd, static_cast<int>(CBladeWearAdjustmentDlg::kEdits[0]));
  HWND ok = ShownItem(g_dlg->m_hWnd, CBladeWearAdjustmentDlg::kOk);
  if (!g_reported && edit && ok && ::IsWindowVisible(edit)) {
    g_reported = true;
    std::cout << "edit=" << demo::Box(edit) << "\n"
              << "ok=" << demo::Box(ok) << std::endl;
  }
  if (edit)
    g_typed.Report({{"edit", edit}});
}

void CALLBACK GiveUp(HWND, UINT, UINT_PTR, DWORD)
{
  if (g_dlg && g_dlg->GetSafeHwnd())
    g_dlg->EndDialog(IDABORT);
}

} // namespace

int main(int argc, char** argv)
{
  const long giveUp = demo::MillisecondsArgument(argc, argv, "give-up", 60000, 1000);
  if (giveUp < 0)
    return 2;
  CQuantityUnits::Instance()->EnablePopUps(0);
  CQuantityUnits::Instance()->SetLength(length_Meters);
  CQuantityUnits::Instance()->SetDistancePrecision(prec_3dp);
  int status = 1;
  {
    auto file = implementtest::MachineFileWith(L"");
    implementtest::PlainImplement implement(L"Blade", *file);
    implement.SetAdvanceWearData(L"Slope", {0.5, 0.3, 0.3, 0.25, 0.02, 0.40, 0.0});
    DemoMachine machine(&implement);
    CBladeWearAdjustmentDlg dlg(&machine);
    g_dlg = &dlg;
    const UINT_PTR watchTimer = ::SetTimer(nullptr, 0, demo::kWatchMilliseconds, Watch);
    const UINT_PTR endTimer = ::SetTimer(nullptr, 0, static_cast<UINT>(giveUp), GiveUp);
    const INT_PTR result = dlg.DoModal();
    ::KillTimer(nullptr, watchTimer);
    ::KillTimer(nullptr, endTimer);
    g_dlg = nullptr;
    if (platform::gui::SaveScreenPng(argv[1]))
      std::cout << "shot=" << argv[1] << "\n";
    char stored[32];
    std::snprintf(stored, sizeof stored, "%.3f", implement.AdvancedWearData(L"Slope")[6]);
    std::cout << "stored=" << stored << "\n"
              << "end=" << result << std::endl;
    status = result == IDOK ? 0 : 1;
  }
  CQuantityUnits::DestroyInstance();
  return status;
}
