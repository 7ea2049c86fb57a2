// Opens the machine logs dialog on a data folder the test prepared and reports, for a driver on
// the X server, what it lists and where to click, in the logs dialog, in the deletion question
// and in the copy files dialog that its Copy button opens:
//
//   rigvane_logsdemo <screen.png> <give-up-milliseconds> <data folder>
//
// The drives come from the environment as the platform reads it (VELMORA_DRIVE_<X>,
// VELMORA_MOUNT_TABLE, VELMORA_SYSFS_ROOT). One "key=value" line each on standard output, boxes as
// <left>,<top>,<right>,<bottom> in screen pixels:
//   display=<back end>   rows=<n>   row0=<machine>|<start>|<duration>   row0box=<box>
//   delete=<box>   copy=<box>   cancel=<box>                       (the dialog is up)
//   rows=<n>                                          (the list changed)
//   selected=<row>                                    (the selected row changed; -1 for none)
//   box=<n>   boxok=<box>   boxcancel=<box>            (the n-th question is up)
//   boxgone=<n>                                       (it was answered)
//   copyrows=<n>   copyrow0=<box>   copyok=<box>       (the copy files dialog is up)
//   copyselected=<row>                                (a row of it was clicked)
//   copyclosed=1                                      (it closed)
//   end=<DoModal result>
// The dialog ends with IDABORT when the give-up time passes first. Exits 0 when it was cancelled.
#include "pemrin/QuantityUnits.h"
#include "platform/base/CodePage.h"
#include "platform/gui/Display.h"
#include "rigvane/dialogs/CopyFilesDlg.h"
#include "rigvane/dialogs/MachineLogsDlg.h"
#include "zentha/Paths.h"

// The demo helpers use the window layer the dialogs' headers bring in.
#include "pemrin/tests/xvfb/DemoSupport.h"

#include <cstdlib>
#include <iostream>
#include <string>

namespace {

std::string ScreenBox(HWND wnd, RECT r)
{
  POINT a{r.left, r.top}, b{r.right, r.bottom};
  ::ClientToScreen(wnd, &a);
  ::ClientToScreen(wnd, &b);
  return std::to_string(a.x) + "," + std::to_string(a.y) + "," + std::to_string(b.x) + "," +
         std::to_string(b.y);
}

// The child of `dialog` with the id that is not hidden (a text button lies over its hidden
// template control), also before the dialog itself shows.
HWND Visible(HWND dialog, UINT id)
{
  for (HWND w = ::GetWindow(dialog, GW_CHILD); w; w = ::GetWindow(w, GW_HWNDNEXT))
    if (::GetDlgCtrlID(w) == static_cast<int>(id) && (::GetWindowLongW(w, GWL_STYLE) & WS_VISIBLE))
      return w;
  return nullptr;
}

std::string RowBox(HWND list, int row)
{
  RECT r{};
  r.left = LVIR_BOUNDS;
  ::SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
  return ScreenBox(list, r);
}

class CLogsDemoDlg : public CMachineLogsDlg {
public:
  explicit CLogsDemoDlg(UINT giveUp) : CMachineLogsDlg(nullptr), m_giveUp(giveUp) {}

protected:
  BOOL OnInitDialog() override
  {
    CMachineLogsDlg::OnInitDialog();
    CenterWindow();
    m_rows = List().GetItemCount();
    std::cout << "display=" << platform::gui::Display().Name() << "\n"
              << "rows=" << m_rows << "\n";
    if (m_rows > 0)
      std::cout << "row0=" << Text(List(), 0, 0) << "|" << Text(List(), 0, 1) << "|" << Text(List(), 0, 2)
                << "\n"
                << "row0box=" << RowBox(List().m_hWnd, 0) << "\n";
    std::cout << "delete=" << demo::Box(Visible(m_hWnd, kDelete)) << "\n"
              << "copy=" << demo::Box(Visible(m_hWnd, kCopy)) << "\n"
              << "cancel=" << demo::Box(Visible(m_hWnd, kCancel)) << std::endl;
    demo::StartWatching(*this, m_giveUp);
    return TRUE;
  }

  void OnTimer(UINT_PTR id)
  {
    if (demo::GaveUp(*this, id))
      return;
    ReportList();
    HWND active = ::GetActiveWindow();
    if (active == m_shown)
      return ReportCopySelection(active);
    EndShown();
    m_shown = active == m_hWnd ? nullptr : active;
    if (!m_shown)
      return;
    if (::GetDlgItem(active, static_cast<int>(CCopyFilesDlg::kDirection)))
      ReportCopyDialog(active);
    else if (::GetDlgItem(active, IDOK))
      ReportQuestion(active);
  }

  DECLARE_MESSAGE_MAP()

private:
  static std::string Text(CListCtrl& list, int row, int column)
  {
    return platform::ToUtf8(list.GetItemText(row, column));
  }

  void ReportList()
  {
    const int rows = List().GetItemCount();
    if (rows != m_rows) {
      m_rows = rows;
      std::cout << "rows=" << rows << std::endl;
    }
    const int selected = List().GetNextItem(-1, LVNI_SELECTED);
    if (selected != m_selected) {
      m_selected = selected;
      std::cout << "selected=" << selected << std::endl;
    }
  }

  void ReportQuestion(HWND box)
  {
    m_shownIsQuestion = true;
    std::cout << "box=" << ++m_questions << "\n"
              << "boxok=" << demo::Box(::GetDlgItem(box, IDOK)) << "\n"
              << "boxcancel=" << demo::Box(::GetDlgItem(box, IDCANCEL)) << std::endl;
  }

  void ReportCopyDialog(HWND copy)
  {
    m_shownIsQuestion = false;
    HWND list = ::GetDlgItem(copy, static_cast<int>(CCopyFilesDlg::kList));
    const int rows = static_cast<int>(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    std::cout << "copyrows=" << rows << "\n";
    if (rows > 0)
      std::cout << "copyrow0=" << RowBox(list, 0) << "\n";
    std::cout << "copyok=" << demo::Box(Visible(copy, CCopyFilesDlg::kOk)) << std::endl;
    m_copySelected = -1;
  }

  void ReportCopySelection(HWND active)
  {
    if (!active || m_shownIsQuestion)
      return;
    HWND list = ::GetDlgItem(active, static_cast<int>(CCopyFilesDlg::kList));
    const int selected = list ? static_cast<int>(::SendMessageW(list, LVM_GETSELECTIONMARK, 0, 0)) : -1;
    if (selected != m_copySelected) {
      m_copySelected = selected;
      std::cout << "copyselected=" << selected << std::endl;
    }
  }

  // The window that was up over the dialog has gone.
  void EndShown()
  {
    if (!m_shown)
      return;
    if (m_shownIsQuestion)
      std::cout << "boxgone=" << m_questions << std::endl;
    else
      std::cout << "copyclosed=1" << std::endl;
    m_shown = nullptr;
  }

  UINT m_giveUp;
  int m_rows = -1;
  int m_selected = -1;
  int m_questions = 0;
  int m_copySelected = -1;
  HWND m_shown = nullptr;
  bool m_shownIsQuestion = false;
};

BEGIN_MESSAGE_MAP(CLogsDemoDlg, CMachineLogsDlg)
ON_WM_TIMER()
END_MESSAGE_MAP()

} // namespace

int main(int argc, char** argv)
{
  const long giveUp = demo::GiveUpArgument(argc, argv, " <data folder>");
  if (giveUp == 0)
    return 2;
  _setHalvexOrvanPath(platform::FromUtf8(argv[3]).GetString());
  int status = 1;
  {
    CLogsDemoDlg dialog(static_cast<UINT>(giveUp));
    const INT_PTR result = dialog.DoModal();
    if (platform::gui::SaveScreenPng(argv[1]))
      std::cout << "shot=" << argv[1] << "\n";
    std::cout << "end=" << result << std::endl;
    status = result == IDCANCEL ? 0 : 1;
  }
  CQuantityUnits::DestroyInstance();
  return status;
}
