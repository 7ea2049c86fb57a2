// Runs the mastless dozer's pitch compensation sheet as the 3D blade sensor calibration dialog
// builds it (three distance pages, then the completed page that decides by itself) and reports,
// for a driver on the X server, where the sheet's buttons and each page's distance and arrows
// lie, where the focus is and what the distances show, and the completed page's decision; when
// the sheet ends, the three distances it holds:
//
//   rigvane_mastlesspitchdemo <screen.png> [<give-up-milliseconds>]
//
// One "key=value" line each on standard output, boxes as <left>,<top>,<right>,<bottom> in screen
// pixels:
//   next= back= finish=<box>                      (the sheet is up)
//   distance<i>= up<i>= down<i>=<box>              (distance page i was shown)
//   focus=<distance<i> or empty>   distance<i>.text=<the edit's text>
//   active=<page index>
//   decision=<needed 0 or 1>|<offered sheet buttons, PSWIZB flags>|<answers shown 0 or 1>
//   distances=<first>|<second>|<third> (metres, "-" for empty)   end=<result>
// The sheet ends with IDABORT when the give-up time passes first. Exits 0 when it finished.
#include "pemrin/BitmapButton.h"
#include "pemrin/QuantityUnits.h"
#include "platform/gui/PropSheet.h"
#include "rigvane/dozers/MastlessCalibrationKinds.h"
#include "rigvane/dozers/MastlessCalibrationWizard.h"
#include "rigvane/dozers/MastlessPitchPages.h"
#include "rigvane/setup/YalbrinCalibrationDlg.h"

#include "pemrin/tests/xvfb/DemoSupport.h"
#include "rigvane/tests/xvfb/PagesDemoSupport.h"

#include <array>
#include <cstdio>
#include <iostream>
#include <string>

namespace {

CMastlessCalibrationWizard* g_sheet = nullptr;
bool g_sheetReported = false;
std::array<bool, 3> g_pageReported{};
int g_active = -1;
bool g_decisionReported = false;
pagesdemo::TypedControls g_typed;

CMastlessPitchCompensationDlg* DistancePage(int index)
{
  return g_sheet ? dynamic_cast<CMastlessPitchCompensationDlg*>(g_sheet->OwnedPage(index)) : nullptr;
}

HWND EditOf(CMastlessPitchCompensationDlg* page)
{
  return page && page->m_hWnd ? ::GetDlgItem(page->m_hWnd, static_cast<int>(CMastlessPitchCompensationDlg::kDistance))
                              : nullptr;
}

bool Usable(int id)
{
  HWND button = ::GetDlgItem(g_sheet->m_hWnd, id);
  return button && ::IsWindowVisible(button) && ::IsWindowEnabled(button);
}

void ReportPage(int index)
{
  CMastlessPitchCompensationDlg* page = DistancePage(index);
  HWND edit = EditOf(page);
  if (g_pageReported[static_cast<size_t>(index)] || !edit || !::IsWindowVisible(edit) || !page->UpButton() ||
      !page->DownButton())
    return;
  g_pageReported[static_cast<size_t>(index)] = true;
  std::cout << "distance" << index << "=" << demo::Box(edit) << "\n"
            << "up" << index << "=" << demo::Box(page->UpButton()->m_hWnd) << "\n"
            << "down" << index << "=" << demo::Box(page->DownButton()->m_hWnd) << std::endl;
}

void ReportDecision()
{
  auto* completed = dynamic_cast<CMastlessPitchCompCompletedDlg*>(g_sheet->OwnedPage(3));
  if (!completed || g_active != 3) {
    g_decisionReported = false;
    return;
  }
  if (g_decisionReported)
    return;
  const DWORD offered = (Usable(ID_WIZBACK) ? PSWIZB_BACK : 0u) | (Usable(ID_WIZNEXT) ? PSWIZB_NEXT : 0u) |
                        (Usable(ID_WIZFINISH) ? PSWIZB_FINISH : 0u);
  // The buttons follow the page's posted message: report once they show its choice.
  if (offered == 0 || (offered & PSWIZB_NEXT) != 0)
    return;
  g_decisionReported = true;
  const bool answers = (completed->YesButton() && ::IsWindowVisible(completed->YesButton()->m_hWnd)) ||
                       (completed->NoButton() && ::IsWindowVisible(completed->NoButton()->m_hWnd));
  std::cout << "decision=" << (completed->CompensationNeeded() ? 1 : 0) << "|" << offered << "|" << (answers ? 1 : 0)
            << std::endl;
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
  for (int i = 0; i < 3; ++i)
    ReportPage(i);
  if (const int active = g_sheet->GetActiveIndex(); active != g_active) {
    g_active = active;
    std::cout << "active=" << active << std::endl;
  }
  static const char* const names[3] = {"distance0", "distance1", "distance2"};
  if (g_active >= 0 && g_active < 3)
    if (HWND edit = EditOf(DistancePage(g_active)))
      g_typed.Report({{names[g_active], edit}});
  ReportDecision();
}

void CALLBACK GiveUp(HWND, UINT, UINT_PTR, DWORD)
{
  if (g_sheet && g_sheet->GetSafeHwnd())
    g_sheet->EndDialog(IDABORT);
}

std::string Metres(double value)
{
  if (value == 2e-308)
    return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", value);
  return text;
}

} // namespace

int main(int argc, char** argv)
{
  const long giveUp = demo::MillisecondsArgument(argc, argv, "give-up", 60000, 1000);
  if (giveUp < 0)
    return 2;
  CQuantityUnits::Instance()->EnablePopUps(0);
  CQuantityUnits::Instance()->SetVerticalDistance(vdist_Meters);
  int status = 1;
  {
    bool flag = false;
    CYalbrinCalibrationDlg dialog(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, false, false, &flag, L"");
    CMastlessCalibrationWizard sheet(4, 0.0);
    if (!AddPitchKindPages(sheet, dialog))
      return 1;
    sheet.UseWizardFlags();
    g_sheet = &sheet;
    const UINT_PTR watchTimer = ::SetTimer(nullptr, 0, demo::kWatchMilliseconds, Watch);
    const UINT_PTR endTimer = ::SetTimer(nullptr, 0, static_cast<UINT>(giveUp), GiveUp);
    const INT_PTR result = sheet.DoModal();
    ::KillTimer(nullptr, watchTimer);
    ::KillTimer(nullptr, endTimer);
    g_sheet = nullptr;
    if (platform::gui::SaveScreenPng(argv[1]))
      std::cout << "shot=" << argv[1] << "\n";
    std::cout << "distances=" << Metres(sheet.m_dPitchDistance[0]) << "|" << Metres(sheet.m_dPitchDistance[1]) << "|"
              << Metres(sheet.m_dPitchDistance[2]) << "\n"
              << "end=" << result << std::endl;
    status = result == ID_WIZFINISH ? 0 : 1;
  }
  CQuantityUnits::DestroyInstance();
  return status;
}
