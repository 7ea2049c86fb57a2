// Runs the blade wear check over a machine whose checked point hangs 2 m under a sensor that
// observes (104.43 m) on request, with a present wear of 0.020 m, and reports, for a driver on
// the X server, where the known elevation edit, the Measure button and OK lie, what the edits
// show, and the wear the implement holds when the dialog ends:
//
//   rigvane_wearcheckdemo <screen.png> <give-up-milliseconds>
//
// One "key=value" line each on standard output, boxes as <left>,<top>,<right>,<bottom> in screen
// pixels:
//   known= measure= ok=<box>                  (the dialog is up)
//   focus=<known or nothing>  known.text=  current.text=  adjustment.text=
//   wear=<metres, 3 decimals>  end=<the dialog's result>
// The dialog ends with IDABORT when the give-up time passes first. Exits 0 when it ended with OK.
#include "dovrel/implement/Implement.h"
#include "dovrel/totalstation/SensorObservation.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/XMLMachineFile.h"
#include "rigvane/calibration/ElevationCheckDlg.h"
#include "rigvane/machine/Machine.h"
#include "rigvane/machine/NoPositionSensor.h"

#include "pemrin/tests/xvfb/DemoSupport.h"
#include "rigvane/tests/xvfb/PagesDemoSupport.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>

namespace {

// A sensor that is connected, gives no live position and observes one fixed point.
class ObservingSensor : public CNoPositionSensor {
public:
  bool CommsConnected() override { return true; }
  bool MakeObservation(SensorObservation& observation) override
  {
    observation.point.SetGrid(1000.0, 2000.0, 104.43);
    return true;
  }
};

// A machine with one point of interest, "Blade: Middle", 2 m under its sensor.
class DemoMachine : public CMachine {
public:
  DemoMachine(CXMLMachineFile& file, CPositionSensor* sensor) : CMachine(L"Rig 1", file)
  {
    m_positionSensors.push_back(sensor);
    m_primarySensor = sensor;
  }
  ~DemoMachine() override { ShutDownEventThread(false); }
  CString Identifier() const override { return L"Wear Check Demo"; }
  UINT StringID() const override { return 0; }
  UINT MenuIconID() const override { return 0; }
  bool PlatformOK() const override { return true; }
  void GetSetupPages(std::vector<CRigvanePage*>& pages, const CString&, SensorMountPoint, CMachineOptionsDlg*) override
  {
    pages.clear();
  }
  bool StartSimulator() override { return false; }
  using CMachine::GetPOINames;
  PointOfInterestName GetPOINames(PointOfInterestType, std::vector<PointOfInterestName>& list) override
  {
    list = {{L"Blade", L"Implement Middle"}};
    return list.front();
  }
  bool GetPointOfInterest(const CString&, const CString&, CGeoPoint& point, bool grid) override
  {
    if (grid)
      return false;
    point.SetGrid(0.0, 0.0, -2.0);
    return true;
  }
};

CElevationCheckDlg* g_dialog = nullptr;
bool g_reported = false;
pagesdemo::TypedControls g_typed;

void CALLBACK Watch(HWND, UINT, UINT_PTR, DWORD)
{
  HWND dlg = g_dialog ? g_dialog->GetSafeHwnd() : nullptr;
  if (!dlg || !::IsWindowVisible(dlg))
    return;
  auto item = [dlg](UINT id) { return ::GetDlgItem(dlg, static_cast<int>(id)); };
  // A text button lies over its template control, which keeps the id: the control's box is the
  // button's.
  if (!g_reported) {
    g_reported = true;
    std::cout << "measure=" << demo::Box(item(CElevationCheckDlg::kMeasure)) << "\n"
              << "ok=" << demo::Box(item(CElevationCheckDlg::kOk)) << "\n"
              << "known=" << demo::Box(item(CElevationCheckDlg::kKnownElevation)) << std::endl;
  }
  g_typed.Report({{"known", item(CElevationCheckDlg::kKnownElevation)},
                  {"current", item(CElevationCheckDlg::kCurrentElevation)},
                  {"adjustment", item(CElevationCheckDlg::kAdjustment)}});
}

void CALLBACK GiveUp(HWND, UINT, UINT_PTR, DWORD)
{
  if (g_dialog && g_dialog->GetSafeHwnd())
    g_dialog->EndDialog(IDABORT);
}

} // namespace

int main(int argc, char** argv)
{
  const long giveUp = demo::GiveUpArgument(argc, argv);
  if (giveUp == 0)
    return 2;
  // Elevations are typed into their edits (no on-screen keypad), in metres.
  CQuantityUnits* units = CQuantityUnits::Instance();
  units->EnablePopUps(0);
  units->SetVerticalDistance(vdist_Meters);
  int result = 0;
  double wear = 0.0;
  {
    CXMLMachineFile file;
    if (!pagesdemo::NewMachineFile(file, L"Custom Machine"))
      return 2;
    ObservingSensor sensor;
    {
      DemoMachine machine(file, &sensor);
      machine.Implement()->SetWearAdjustment(0.020);
      CElevationCheckDlg dialog(&machine);
      g_dialog = &dialog;
      const UINT_PTR watchTimer = ::SetTimer(nullptr, 0, demo::kWatchMilliseconds, Watch);
      const UINT_PTR endTimer = ::SetTimer(nullptr, 0, static_cast<UINT>(giveUp), GiveUp);
      result = static_cast<int>(dialog.DoModal());
      ::KillTimer(nullptr, watchTimer);
      ::KillTimer(nullptr, endTimer);
      g_dialog = nullptr;
      if (platform::gui::SaveScreenPng(argv[1]))
        std::cout << "shot=" << argv[1] << "\n";
      wear = machine.Implement()->GetWearAdjustment();
    }
  }
  char shown[32] = {};
  std::snprintf(shown, sizeof shown, "%.3f", wear);
  std::cout << "wear=" << shown << "\n"
            << "end=" << result << std::endl;
  CQuantityUnits::DestroyInstance();
  return result == IDOK ? 0 : 1;
}
