// Runs the slope element dialog for a new element (level over 2 m) and reports, for a driver on
// the X server, where its grade and vertical distance edits and its OK button lie and what the
// edits show; when the dialog ends, reports the element it returned:
//
//   rigvane_slopedialogsdemo <screen.png> <give-up-milliseconds>
//
// One "key=value" line each on standard output, boxes as <left>,<top>,<right>,<bottom> in screen
// pixels:
//   grade= vertical= ok=<box>               (the dialog is up and placed)
//   focus=<grade, vertical or nothing>      (the keyboard focus moved)
//   grade.text=, vertical.text=, horizontal.text=   (an edit's text changed)
//   end=<result>  element=<type>|<first value>|<second value>
// The dialog ends with IDABORT when the give-up time passes first. Exits 0 when it ended with OK.
#include "pemrin/QuantityUnits.h"
#include "project/QJ3File.h"
#include "project/SiteParameters.h"
#include "rigvane/dialogs/SlopeElementDlg.h"

#include "pemrin/tests/xvfb/DemoSupport.h"
#include "rigvane/tests/xvfb/PagesDemoSupport.h"

#include <iomanip>
#include <iostream>
#include <sstream>

namespace {

CEditSlopeElementDlg* g_dialog = nullptr;
bool g_reported = false;
std::string g_where;
pagesdemo::TypedControls g_typed;

HWND Item(UINT id)
{
  return ::GetDlgItem(g_dialog->m_hWnd, static_cast<int>(id));
}

// The visible control `id`: a touch button stands over a hidden template control of the same id.
HWND Visible(UINT id)
{
  for (HWND w = ::GetWindow(g_dialog->m_hWnd, GW_CHILD); w; w = ::GetWindow(w, GW_HWNDNEXT))
    if (::GetDlgCtrlID(w) == static_cast<int>(id) && ::IsWindowVisible(w))
      return w;
  return nullptr;
}

void CALLBACK Watch(HWND, UINT, UINT_PTR, DWORD)
{
  if (!g_dialog || !g_dialog->GetSafeHwnd() || !::IsWindowVisible(g_dialog->m_hWnd))
    return;
  // The boxes once the dialog stands still: it may still be placed after it first shows.
  const std::string where = demo::Box(g_dialog->m_hWnd);
  const bool still = where == g_where;
  g_where = where;
  if (!g_reported && still && Visible(CEditSlopeElementDlg::kOk)) {
    g_reported = true;
    std::cout << "grade=" << demo::Box(Item(CEditSlopeElementDlg::kGradeEdit)) << "\n"
              << "vertical=" << demo::Box(Item(CEditSlopeElementDlg::kVEdit)) << "\n"
              << "ok=" << demo::Box(Visible(CEditSlopeElementDlg::kOk)) << std::endl;
  }
  if (g_reported)
    g_typed.Report({{"grade", Item(CEditSlopeElementDlg::kGradeEdit)},
                    {"vertical", Item(CEditSlopeElementDlg::kVEdit)},
                    {"horizontal", Item(CEditSlopeElementDlg::kHEdit)}});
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
  CQuantityUnits* units = CQuantityUnits::Instance();
  units->EnablePopUps(0); // typed into the edits, no on-screen keypad
  units->SetHorizontalDistance(hdist_Meters);
  units->SetVerticalDistance(vdist_Meters);
  units->SetGrade(grade_Percent);
  int status = 1;
  {
    CEditSlopeElementDlg dlg(nullptr);
    g_dialog = &dlg;
    const UINT_PTR watchTimer = ::SetTimer(nullptr, 0, demo::kWatchMilliseconds, Watch);
    const UINT_PTR endTimer = ::SetTimer(nullptr, 0, static_cast<UINT>(giveUp), GiveUp);
    const INT_PTR result = dlg.DoModal();
    ::KillTimer(nullptr, watchTimer);
    ::KillTimer(nullptr, endTimer);
    g_dialog = nullptr;
    if (platform::gui::SaveScreenPng(argv[1]))
      std::cout << "shot=" << argv[1] << "\n";
    const rd3def_TemplateElement e = dlg.m_Element;
    const double first = e.params[0], second = e.params[1];
    std::ostringstream element;
    element << e.type << "|" << std::setprecision(12) << first << "|" << second;
    std::cout << "element=" << element.str() << "\n"
              << "end=" << result << std::endl;
    status = result == IDOK ? 0 : 1;
  }
  CQuantityUnits::DestroyInstance();
  return status;
}
