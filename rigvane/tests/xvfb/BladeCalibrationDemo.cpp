// Runs the blade slope calibration sheet (first position, second position, completed) over a
// blade slope sensor that reads 0.030 with an offset of 0.002 until the second position is shown
// and -0.010 from then on, and reports for a driver on the X server where the sheet's buttons
// lie; when the sheet ends, reports the offsets the sensor was given:
//
//   rigvane_bladecalibrationdemo <screen.png> <give-up-milliseconds> <unused>
//
// One "key=value" line each on standard output, boxes as <left>,<top>,<right>,<bottom>:
//   page=<index>, then next=, back=, finish=, cancel=
//   adjustment=<the completed page's shown adjustment>   (on the completed page)
//   offsets=<the count of offsets given>, offset=<the last one>, end=<the sheet's result>
// The sheet ends with IDABORT when the give-up time passes first. Exits 0 when it finished.
#include "dovrel/slope/SlopeSensor.h"
#include "pemrin/QuantityUnits.h"
#include "platform/gui/PropSheet.h"
#include "rigvane/calibration/CalibrateBladeWizard.h"

#include "pemrin/tests/xvfb/DemoSupport.h"
#include "rigvane/tests/xvfb/PagesDemoSupport.h"

#include <cstdio>
#include <iostream>
#include <vector>

namespace {

// A blade slope sensor that keeps the offsets it is given.
class DemoSlopeSensor : public CSlopeSensor {
public:
  DemoSlopeSensor() : CSlopeSensor(L"Blade", SLOPE_AXIS_CROSS) {}
  bool SetOffset(double value) override
  {
    offsets.push_back(value);
    offset = value;
    return true;
  }
  double GetOffset(bool) override { return offset; }
  double offset = 0.002;
  std::vector<double> offsets;
};

CCalibrateBladeWizard* g_sheet = nullptr;
CCalibrateBladeCompletedDlg* g_completed = nullptr;
DemoSlopeSensor* g_sensor = nullptr;
int g_active = -1;

void CALLBACK Watch(HWND, UINT, UINT_PTR, DWORD)
{
  if (!g_sheet || !g_sheet->GetSafeHwnd())
    return;
  const int active = g_sheet->GetActiveIndex();
  if (active == g_active || active < 0)
    return;
  g_active = active;
  // The machine has turned about: the blade reads the other way.
  if (active == 1)
    g_sensor->NewSlope(-0.010);
  std::cout << "page=" << active << "\n";
  if (active == 2)
    std::printf("adjustment=%.6f\n", g_completed->m_slopeAdjustment.m_value);
  const HWND sheet = g_sheet->m_hWnd;
  std::cout << "next=" << demo::Box(::GetDlgItem(sheet, ID_WIZNEXT)) << "\n"
            << "back=" << demo::Box(::GetDlgItem(sheet, ID_WIZBACK)) << "\n"
            << "finish=" << demo::Box(::GetDlgItem(sheet, ID_WIZFINISH)) << "\n"
            << "cancel=" << demo::Box(::GetDlgItem(sheet, IDCANCEL)) << std::endl;
}

void CALLBACK GiveUp(HWND, UINT, UINT_PTR, DWORD)
{
  if (g_sheet && g_sheet->GetSafeHwnd())
    g_sheet->EndDialog(IDABORT);
}

} // namespace

int main(int argc, char** argv)
{
  const long giveUp = pagesdemo::GiveUpMilliseconds(argc, argv);
  if (giveUp == 0)
    return 2;
  CQuantityUnits::Instance()->EnablePopUps(0);
  int status = 1;
  {
    DemoSlopeSensor sensor;
    sensor.NewSlope(0.030);
    sensor.SetSlopeValid(true);
    CCalibrateBladeWizard sheet(&sensor, nullptr, nullptr);
    CCalibrateBladeForwardDlg forward(0, 0);
    CCalibrateBladeReverseDlg reverse(0, 1);
    CCalibrateBladeCompletedDlg completed(0, 2);
    for (auto* page : {static_cast<CPropertyPage*>(&forward), static_cast<CPropertyPage*>(&reverse),
                       static_cast<CPropertyPage*>(&completed)})
      sheet.AddPage(page);
    forward.m_pSheet = reverse.m_pSheet = completed.m_pSheet = &sheet;
    g_sheet = &sheet;
    g_completed = &completed;
    g_sensor = &sensor;
    sheet.SetWizardMode();
    const UINT_PTR watchTimer = ::SetTimer(nullptr, 0, demo::kWatchMilliseconds, Watch);
    const UINT_PTR endTimer = ::SetTimer(nullptr, 0, static_cast<UINT>(giveUp), GiveUp);
    const INT_PTR result = sheet.DoModal();
    ::KillTimer(nullptr, watchTimer);
    ::KillTimer(nullptr, endTimer);
    if (platform::gui::SaveScreenPng(argv[1]))
      std::cout << "shot=" << argv[1] << "\n";
    std::printf("offsets=%zu\noffset=%.6f\n", sensor.offsets.size(),
                sensor.offsets.empty() ? 0.0 : sensor.offsets.back());
    std::fflush(stdout);
    std::cout << "end=" << result << std::endl;
    status = result == ID_WIZFINISH ? 0 : 1;
    g_sheet = nullptr;
    g_completed = nullptr;
    g_sensor = nullptr;
  }
  CQuantityUnits::DestroyInstance();
  return status;
}
