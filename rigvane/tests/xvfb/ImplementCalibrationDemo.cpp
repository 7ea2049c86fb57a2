// Runs the implement calibration sheet (machine sensors, two edges measured) over a typed-in
// left edge page and the left and right result pages, the sensors' positions and the right edge
// already in the sheet, and reports for a driver on the X server where the page's edits and the
// sheet's buttons lie; when the sheet ends, reports what it holds:
//
//   rigvane_implementcalibrationdemo <screen.png> <give-up-milliseconds> <unused>
//
// One "key=value" line each on standard output, boxes as <left>,<top>,<right>,<bottom> in screen
// pixels:
//   page=<index>                       (the sheet showed another page; its boxes follow)
//   north=, east=, elevation=          (the edge page's coordinate edits)
//   next=, back=, finish=, cancel=     (the sheet's buttons, after each page's own boxes)
//   focus=<north, east, elevation or nothing>, north.text=, east.text=, elevation.text=
//   width=, left.above=, left.ahead=, left.right=, right.right=   end=<the sheet's result>
// The sheet ends with IDABORT when the give-up time passes first. Exits 0 when it finished.
#include "pemrin/QuantityUnits.h"
#include "platform/gui/PropSheet.h"
#include "rigvane/calibration/ImplementCalibrateEdgeDlg.h"
#include "rigvane/calibration/ImplementCalibrateIds.h"
#include "rigvane/calibration/ImplementCalibrateResultDlg.h"
#include "rigvane/calibration/ImplementCalibrateWizard.h"

#include "pemrin/tests/xvfb/DemoSupport.h"
#include "rigvane/tests/xvfb/PagesDemoSupport.h"

#include <cstdio>
#include <iostream>

namespace {

namespace ids = implcal_ids;

CImplementCalibrateWizard* g_sheet = nullptr;
CImplementCalibrateEdgeGPSDlg* g_edge = nullptr;
int g_active = -1;
pagesdemo::TypedControls g_typed;

HWND EdgeItem(UINT id)
{
  return ::GetDlgItem(g_edge->m_hWnd, static_cast<int>(id));
}

void ReportPage(int active)
{
  std::cout << "page=" << active << "\n";
  if (active == 0)
    std::cout << "north=" << demo::Box(EdgeItem(ids::kNorth)) << "\neast=" << demo::Box(EdgeItem(ids::kEast))
              << "\nelevation=" << demo::Box(EdgeItem(ids::kElevation)) << "\n";
  const HWND sheet = g_sheet->m_hWnd;
  std::cout << "next=" << demo::Box(::GetDlgItem(sheet, ID_WIZNEXT)) << "\n"
            << "back=" << demo::Box(::GetDlgItem(sheet, ID_WIZBACK)) << "\n"
            << "finish=" << demo::Box(::GetDlgItem(sheet, ID_WIZFINISH)) << "\n"
            << "cancel=" << demo::Box(::GetDlgItem(sheet, IDCANCEL)) << std::endl;
}

void CALLBACK Watch(HWND, UINT, UINT_PTR, DWORD)
{
  if (!g_sheet || !g_sheet->GetSafeHwnd())
    return;
  if (const int active = g_sheet->GetActiveIndex(); active != g_active && active >= 0) {
    g_active = active;
    ReportPage(active);
  }
  if (g_active == 0)
    g_typed.Report({{"north", EdgeItem(ids::kNorth)},
                    {"east", EdgeItem(ids::kEast)},
                    {"elevation", EdgeItem(ids::kElevation)}});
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
  CQuantityUnits* units = CQuantityUnits::Instance();
  units->EnablePopUps(0);
  units->SetHorizontalDistance(hdist_Meters);
  units->SetVerticalDistance(vdist_Meters);
  units->SetDimension(dimension_3D);
  int status = 1;
  {
    // Heading grid north: east is right. The sensors stand 2 m above and 0.5 m right of their
    // edges; the right edge is in the sheet already.
    CImplementCalibrateWizard sheet(implcal_TwoEdges);
    sheet.m_leftSensorPosition = CGeoPoint(100.0, 200.0, 12.0);
    sheet.m_rightSensorPosition = CGeoPoint(100.0, 206.0, 12.0);
    ImplementMeasurement& right = sheet.m_measurements[implcal_RightEdge];
    right.position = CGeoPoint(100.0, 205.5, 10.0);
    right.ahead = right.above = right.right = 0.0;

    CImplementCalibrateEdgeGPSDlg edge(implpoint_LeftEdge, implcal_LeftEdge, 0, 0);
    CImplementCalibrateResultDlg leftResult(implresult_Left, 1);
    CImplementCalibrateResultDlg rightResult(implresult_Right, 2);
    for (auto* page : {static_cast<CPropertyPage*>(&edge), static_cast<CPropertyPage*>(&leftResult),
                       static_cast<CPropertyPage*>(&rightResult)})
      sheet.AddPage(page);
    edge.m_sheet = leftResult.m_sheet = rightResult.m_sheet = &sheet;
    g_sheet = &sheet;
    g_edge = &edge;
    sheet.SetWizardMode();
    const UINT_PTR watchTimer = ::SetTimer(nullptr, 0, demo::kWatchMilliseconds, Watch);
    const UINT_PTR endTimer = ::SetTimer(nullptr, 0, static_cast<UINT>(giveUp), GiveUp);
    const INT_PTR result = sheet.DoModal();
    ::KillTimer(nullptr, watchTimer);
    ::KillTimer(nullptr, endTimer);
    if (platform::gui::SaveScreenPng(argv[1]))
      std::cout << "shot=" << argv[1] << "\n";
    const ImplementOffsets& l = sheet.m_offsets[implcal_LeftSensor];
    std::printf("width=%.6f\nleft.above=%.6f\nleft.ahead=%.6f\nleft.right=%.6f\nright.right=%.6f\n",
                sheet.m_width, l.above, l.ahead, l.right, sheet.m_offsets[implcal_RightSensor].right);
    std::fflush(stdout);
    std::cout << "end=" << result << std::endl;
    status = result == ID_WIZFINISH ? 0 : 1;
    g_sheet = nullptr;
    g_edge = nullptr;
  }
  CQuantityUnits::DestroyInstance();
  return status;
}
