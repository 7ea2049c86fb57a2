// Runs the dozer's blade-wear wizard (the bolts page, then the left and right wear entries, the
// left one starting at 0.210 m) and reports, for a driver on the X server, where the sheet's
// buttons and the entry edits lie, where the focus is and what the edits show; when the wizard
// ends, the two wear values it gives its owner:
//
//   rigvane_bladeweardemo <screen.png> [<give-up-milliseconds>]
//
// One "key=value" line each on standard output, boxes as <left>,<top>,<right>,<bottom> in screen
// pixels:
//   next= finish= back=<box>        (the sheet is up)
//   left= right=<box>               (that entry page was shown)
//   focus=<left, right or empty>    left.text= right.text=<the edit's text>
//   active=<page index>             values=<left>|<right> (metres, "-" for empty)   end=<result>
// The wizard ends with IDABORT when the give-up time passes first. Exits 0 when it finished.
#include "pemrin/QuantityUnits.h"
#include "pemrin/WizardSheet.h"
#include "platform/gui/PropSheet.h"
#include "rigvane/setup/YalbrinBladeWearPages.h"

#include "pemrin/tests/xvfb/DemoSupport.h"
#include "rigvane/tests/xvfb/PagesDemoSupport.h"

#include <cstdio>
#include <iostream>
#include <string>

namespace {

CWizardSheet* g_sheet = nullptr;
CYalbrinBladeWearEntryDlg* g_left = nullptr;
CYalbrinBladeWearEntryDlg* g_right = nullptr;
bool g_sheetReported = false, g_leftReported = false, g_rightReported = false;
int g_active = -1;
pagesdemo::TypedControls g_typed;

HWND EditOf(CYalbrinBladeWearEntryDlg* page)
{
  return page && page->m_hWnd ? ::GetDlgItem(page->m_hWnd, static_cast<int>(CYalbrinBladeWearEntryDlg::kValue))
                              : nullptr;
}

void ReportEdit(const char* name, CYalbrinBladeWearEntryDlg* page, bool& reported)
{
  HWND edit = EditOf(page);
  if (reported || !edit || !::IsWindowVisible(edit))
    return;
  reported = true;
  std::cout << name << "=" << demo::Box(edit) << std::endl;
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
  ReportEdit("left", g_left, g_leftReported);
  ReportEdit("right", g_right, g_rightReported);
  if (HWND left = EditOf(g_left), right = EditOf(g_right); left && right)
    g_typed.Report({{"left", left}, {"right", right}});
  else if (left)
    g_typed.Report({{"left", left}});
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
    CWizardSheet sheet;
    sheet.SetWizardMode();
    CYalbrinBladeWearBoltsDlg bolts(0.4, 1.2, false, 0, false);
    CYalbrinBladeWearEntryDlg left(L"Left Blade Wear", 0.21, 1, false);
    CYalbrinBladeWearEntryDlg right(L"Right Blade Wear", 2e-308, 2, true);
    for (CYalbrinWizardPage* page : {static_cast<CYalbrinWizardPage*>(&bolts), static_cast<CYalbrinWizardPage*>(&left),
                                     static_cast<CYalbrinWizardPage*>(&right)}) {
      page->m_pWizard = &sheet;
      sheet.AddPage(page);
    }
    g_sheet = &sheet;
    g_left = &left;
    g_right = &right;
    const UINT_PTR watchTimer = ::SetTimer(nullptr, 0, demo::kWatchMilliseconds, Watch);
    const UINT_PTR endTimer = ::SetTimer(nullptr, 0, static_cast<UINT>(giveUp), GiveUp);
    const INT_PTR result = sheet.DoModal();
    ::KillTimer(nullptr, watchTimer);
    ::KillTimer(nullptr, endTimer);
    g_sheet = nullptr;
    g_left = g_right = nullptr;
    if (platform::gui::SaveScreenPng(argv[1]))
      std::cout << "shot=" << argv[1] << "\n";
    std::cout << "values=" << Metres(left.m_dValue) << "|" << Metres(right.m_dValue) << "\n"
              << "end=" << result << std::endl;
    status = result == ID_WIZFINISH ? 0 : 1;
  }
  CQuantityUnits::DestroyInstance();
  return status;
}
