// Runs the 2D/3D control mode dialog of a two-sided paver allowed 13007, 13013, 13018, 13019,
// 13020 and 13021, starting at 13018, and reports, for a driver on the X server, where its
// buttons lie and the combination each press leads to:
//
//   rigvane_modesdemo <screen.png> [<give-up-milliseconds>]
//
// One "key=value" line each on standard output, boxes as <left>,<top>,<right>,<bottom> in screen
// pixels:
//   left3d= left2d= right3dslope= swap= ok=<box>   combination=<id> (on every change)
//   end=<result>
// The dialog ends with IDABORT when the give-up time passes first. Exits 0 when it closed with OK.
#include "rigvane/dialogs/2D3DModesDlg.h"

#include "pemrin/tests/xvfb/DemoSupport.h"

#include <iostream>

namespace {

C2D3DModesDlg* g_dialog = nullptr;
bool g_reported = false;
int g_combination = 0;

void CALLBACK Watch(HWND, UINT, UINT_PTR, DWORD)
{
  if (!g_dialog || !g_dialog->GetSafeHwnd() || !::IsWindowVisible(g_dialog->m_hWnd))
    return;
  using Dlg = C2D3DModesDlg;
  if (!g_reported && g_dialog->SwapButton() && g_dialog->OkButton()) {
    g_reported = true;
    std::cout << "left3d=" << demo::Box(g_dialog->ModeButton(Dlg::Left, Dlg::Elevation3D)->m_hWnd) << "\n"
              << "left2d=" << demo::Box(g_dialog->ModeButton(Dlg::Left, Dlg::Elevation2D)->m_hWnd) << "\n"
              << "right3dslope=" << demo::Box(g_dialog->ModeButton(Dlg::Right, Dlg::Slope3D)->m_hWnd) << "\n"
              << "swap=" << demo::Box(g_dialog->SwapButton()->m_hWnd) << "\n"
              << "ok=" << demo::Box(g_dialog->OkButton()->m_hWnd) << std::endl;
  }
  if (g_dialog->m_nCombination != g_combination) {
    g_combination = g_dialog->m_nCombination;
    std::cout << "combination=" << g_combination << std::endl;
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
  const long giveUp = demo::MillisecondsArgument(argc, argv, "give-up", 60000, 1000);
  if (giveUp < 0)
    return 2;
  C2D3DModesDlg dialog({13007, 13013, 13018, 13019, 13020, 13021}, 13018);
  g_dialog = &dialog;
  const UINT_PTR watchTimer = ::SetTimer(nullptr, 0, demo::kWatchMilliseconds, Watch);
  const UINT_PTR endTimer = ::SetTimer(nullptr, 0, static_cast<UINT>(giveUp), GiveUp);
  const INT_PTR result = dialog.DoModal();
  ::KillTimer(nullptr, watchTimer);
  ::KillTimer(nullptr, endTimer);
  g_dialog = nullptr;
  if (platform::gui::SaveScreenPng(argv[1]))
    std::cout << "shot=" << argv[1] << "\n";
  std::cout << "combination=" << dialog.m_nCombination << "\n"
            << "end=" << result << std::endl;
  return result == IDOK ? 0 : 1;
}
