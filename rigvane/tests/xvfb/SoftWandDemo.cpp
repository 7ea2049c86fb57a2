// Runs the soft wand dialog (straight 1.5 m, radius 20 m, rear straight 2.5 m and rear radius
// 30 m behind the point) and reports, for a driver on the X server, where its OK button and its
// rear straight edit lie, where the focus is and what the edit shows; when the dialog ends, the
// four values its owner reads:
//
//   rigvane_softwanddemo <screen.png> [<give-up-milliseconds>]
//
// One "key=value" line each on standard output, boxes as <left>,<top>,<right>,<bottom> in screen
// pixels:
//   ok= rear=<box>   focus=<rear or empty>   rear.text=<the edit's text>
//   values=<straight>|<radius>|<rear straight>|<rear radius> (metres)   end=<result>
// The dialog ends with IDABORT when the give-up time passes first. Exits 0 when it closed with OK.
#include "pemrin/QuantityUnits.h"
#include "rigvane/dialogs/SoftWandDlg.h"

#include "pemrin/tests/xvfb/DemoSupport.h"
#include "rigvane/tests/xvfb/PagesDemoSupport.h"

#include <cstdio>
#include <iostream>
#include <string>

namespace {

CSoftWandDlg* g_dialog = nullptr;
bool g_reported = false;
pagesdemo::TypedControls g_typed;

void CALLBACK Watch(HWND, UINT, UINT_PTR, DWORD)
{
  if (!g_dialog || !g_dialog->GetSafeHwnd() || !::IsWindowVisible(g_dialog->m_hWnd))
    return;
  HWND rear = ::GetDlgItem(g_dialog->m_hWnd, static_cast<int>(CSoftWandDlg::kRearStraight));
  if (!g_reported && g_dialog->OkButton() && rear) {
    g_reported = true;
    std::cout << "ok=" << demo::Box(g_dialog->OkButton()->m_hWnd) << "\n"
              << "rear=" << demo::Box(rear) << std::endl;
  }
  if (rear)
    g_typed.Report({{"rear", rear}});
}

void CALLBACK GiveUp(HWND, UINT, UINT_PTR, DWORD)
{
  if (g_dialog && g_dialog->GetSafeHwnd())
    g_dialog->EndDialog(IDABORT);
}

std::string Metres(double value)
{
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
  CQuantityUnits::Instance()->SetHorizontalDistance(hdist_Meters);
  int status = 1;
  {
    CSoftWandDlg dialog(L"Screed Centre", 1.5, 20.0, -2.5, -30.0, false);
    g_dialog = &dialog;
    const UINT_PTR watchTimer = ::SetTimer(nullptr, 0, demo::kWatchMilliseconds, Watch);
    const UINT_PTR endTimer = ::SetTimer(nullptr, 0, static_cast<UINT>(giveUp), GiveUp);
    const INT_PTR result = dialog.DoModal();
    ::KillTimer(nullptr, watchTimer);
    ::KillTimer(nullptr, endTimer);
    g_dialog = nullptr;
    if (platform::gui::SaveScreenPng(argv[1]))
      std::cout << "shot=" << argv[1] << "\n";
    std::cout << "values=" << Metres(dialog.m_dStraight) << "|" << Metres(dialog.m_dRadius) << "|"
              << Metres(dialog.m_dRearStraight) << "|" << Metres(dialog.m_dRearRadius) << "\n"
              << "end=" << result << std::endl;
    status = result == IDOK ? 0 : 1;
  }
  CQuantityUnits::DestroyInstance();
  return status;
}
