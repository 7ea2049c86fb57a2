// Runs the bar inserter dialog (a 4 m slider span, the dowel bar shown first) and reports, for a
// driver on the X server, where its offset edit and its OK button lie, what the edit shows and
// where the slider stands; when the dialog ends, reports the offsets it gave back:
//
//   rigvane_inserterdemo <screen.png> <give-up-milliseconds>
//
// One "key=value" line each on standard output, boxes as <left>,<top>,<right>,<bottom> in screen
// pixels:
//   offset= ok=<box>                 (the dialog is up and placed)
//   offset.text=                     (the edit's text changed)
//   slider=<position>                (the slider moved)
//   end=<result>  dowel=<metres> tie=<metres>
// The dialog ends with IDABORT when the give-up time passes first. Exits 0 when it ended with OK.
#include "pemrin/QuantityUnits.h"
#include "rigvane/views/InserterDlg.h"

#include "pemrin/tests/xvfb/DemoSupport.h"
#include "rigvane/tests/xvfb/PagesDemoSupport.h"

#include <iomanip>
#include <iostream>

namespace {

CInserterDlg* g_dialog = nullptr;
bool g_reported = false;
std::string g_where;
int g_slider = -1;
pagesdemo::TypedControls g_typed;

HWND PageItem(UINT id)
{
  CInserterPOIDlg* page = g_dialog->POIPage();
  return page && page->GetSafeHwnd() ? ::GetDlgItem(page->m_hWnd, static_cast<int>(id)) : nullptr;
}

// The visible control `id` of the dialog: a touch button stands over a hidden template control.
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
  const std::string where = demo::Box(g_dialog->m_hWnd);
  const bool still = where == g_where;
  g_where = where;
  if (!g_reported && still && Visible(CInserterDlg::kOk) && PageItem(CInserterPOIDlg::kOffset)) {
    g_reported = true;
    std::cout << "offset=" << demo::Box(PageItem(CInserterPOIDlg::kOffset)) << "\n"
              << "ok=" << demo::Box(Visible(CInserterDlg::kOk)) << std::endl;
  }
  if (!g_reported)
    return;
  g_typed.Report({{"offset", PageItem(CInserterPOIDlg::kOffset)}});
  const int slider = static_cast<int>(::SendMessageW(PageItem(CInserterPOIDlg::kSlider), TBM_GETPOS, 0, 0));
  if (slider != g_slider) {
    g_slider = slider;
    std::cout << "slider=" << slider << std::endl;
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
  const long giveUp = demo::GiveUpArgument(argc, argv);
  if (giveUp == 0)
    return 2;
  CQuantityUnits* units = CQuantityUnits::Instance();
  units->EnablePopUps(0); // typed into the edits, no on-screen keypad
  units->SetHorizontalDistance(hdist_Meters);
  int status = 1;
  {
    CInserterDlg dlg(4.0);
    dlg.m_offsets[inserter_TieBar] = 0.5;
    g_dialog = &dlg;
    const UINT_PTR watchTimer = ::SetTimer(nullptr, 0, demo::kWatchMilliseconds, Watch);
    const UINT_PTR endTimer = ::SetTimer(nullptr, 0, static_cast<UINT>(giveUp), GiveUp);
    const INT_PTR result = dlg.DoModal();
    ::KillTimer(nullptr, watchTimer);
    ::KillTimer(nullptr, endTimer);
    g_dialog = nullptr;
    if (platform::gui::SaveScreenPng(argv[1]))
      std::cout << "shot=" << argv[1] << "\n";
    std::cout << std::setprecision(12) << "dowel=" << dlg.m_offsets[inserter_DowelBar] << "\n"
              << "tie=" << dlg.m_offsets[inserter_TieBar] << "\n"
              << "end=" << result << std::endl;
    status = result == IDOK ? 0 : 1;
  }
  CQuantityUnits::DestroyInstance();
  return status;
}
