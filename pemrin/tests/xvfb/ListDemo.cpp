// Opens a dialog on the common base with the control set's report list of machines, whose tool
// column offers choices in place, and reports, for a driver on the X server, where to click:
//
//   pemrin_listdemo <screen.png> [give-up-milliseconds]
//
// One "key=value" line each on standard output, boxes as <left>,<top>,<right>,<bottom> in
// screen pixels:
//   display=<back end>   header=<box of the tool column's title>         (ready for the click)
//   sorted=<sort column>   tools=<the tool column, top to bottom>   cell=<box of row 1's tool>
//   selected=<row>                                    (a click selected a row, no choices yet)
//   choices=<box of the in-place choice field>   itemheight=<pixels>     (the choices are up)
//   dropped=<box of the dropped list>                                     (its list is down)
//   picked=<row>,<column>,<text>                      (the list reported the choice)
//   shot=<path>                                       (the screen was saved with the choice)
//   end=<DoModal result>
// The dialog ends once the screen is saved, or with IDABORT when the give-up time (default
// 60000 ms) passes first. The program exits 0 when a choice was picked.
#include "pemrin/ComboBox.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/tests/ListOwnerDlg.h"
#include "pemrin/tests/xvfb/DemoSupport.h"
#include "platform/base/CodePage.h"
#include "platform/gui/Display.h"

#include <iostream>
#include <string>

namespace {

using demo::kWatchTimer;


std::string ScreenBox(CWnd& wnd, RECT r)
{
  POINT a{r.left, r.top}, b{r.right, r.bottom};
  ::ClientToScreen(wnd.m_hWnd, &a);
  ::ClientToScreen(wnd.m_hWnd, &b);
  return std::to_string(a.x) + "," + std::to_string(a.y) + "," + std::to_string(b.x) + "," +
         std::to_string(b.y);
}

class CListDemoDlg : public listtest::CListOwnerDlg {
public:
  CListDemoDlg(std::string shotPath, UINT giveUp)
      : CListOwnerDlg({{L"Dozer 7", L"Blade", L"0.30"},
                       {L"Grader 2", L"Ripper", L"0.10"},
                       {L"Excavator 4", L"Bucket", L"0.50"},
                       {L"Roller 1", L"Bucket", L"0.05"}}),
        m_shotPath(std::move(shotPath)), m_giveUp(giveUp)
  {
    onInit = [](CListOwnerDlg& d) { d.list.SetComboColumn(1, true); };
  }
  bool picked = false;

protected:
  BOOL OnInitDialog() override
  {
    CListOwnerDlg::OnInitDialog();
    CenterWindow();
    RECT title{};
    list.GetHeaderCtrl()->GetItemRect(1, &title);
    std::cout << "display=" << platform::gui::Display().Name() << "\n"
              << "header=" << ScreenBox(*list.GetHeaderCtrl(), title) << std::endl;
    demo::StartWatching(*this, m_giveUp);
    return TRUE;
  }

  void OnTimer(UINT_PTR id)
  {
    if (demo::GaveUp(*this, id))
      return;
    int column = 0, key = 0;
    list.GetSortParameters(column, key);
    if (!m_sortReported && column != 0) {
      m_sortReported = true;
      std::string tools;
      for (const std::wstring& t : Column(2))
        tools += (tools.empty() ? "" : ",") + platform::ToUtf8(CString(t.c_str()));
      CRect cell;
      list.GetSubItemRect(1, 1, LVIR_BOUNDS, cell);
      std::cout << "sorted=" << column << "\n"
                << "tools=" << tools << "\n"
                << "cell=" << ScreenBox(list, cell) << std::endl;
    }
    const int selected = list.GetNextItem(-1, LVNI_SELECTED);
    if (m_sortReported && !m_selectReported && selected >= 0) {
      m_selectReported = true;
      std::cout << "selected=" << selected << std::endl;
    }
    VU21ComboBoxInPlace* combo = VU21ComboBoxInPlace::GetInstance();
    if (!m_choicesReported && combo->m_hWnd) {
      m_choicesReported = true;
      std::cout << "choices=" << demo::Box(combo->m_hWnd) << "\n"
                << "itemheight=" << combo->GetItemHeight(0) << std::endl;
    }
    if (!m_droppedReported && combo->m_hWnd && combo->GetDroppedState()) {
      m_droppedReported = true;
      CRect dropped;
      combo->GetDroppedControlRect(&dropped);
      std::cout << "dropped=" << dropped.left << "," << dropped.top << "," << dropped.right << ","
                << dropped.bottom << std::endl;
    }
    if (!picked && !ends.empty()) {
      picked = true;
      const listtest::EndEdit& e = ends.front();
      // The owner takes the choice into its record, and the row shows it.
      const int record = list.GetItemIndex(e.row);
      records[static_cast<size_t>(record)][static_cast<size_t>(e.column)] = e.text;
      list.Invalidate();
      std::cout << "picked=" << e.row << "," << e.column << "," << platform::ToUtf8(CString(e.text.c_str()))
                << std::endl;
      ::RedrawWindow(nullptr, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
      if (platform::gui::SaveScreenPng(m_shotPath.c_str()))
        std::cout << "shot=" << m_shotPath << std::endl;
      KillTimer(kWatchTimer);
      EndDialog(IDOK);
    }
  }

  DECLARE_MESSAGE_MAP()

private:
  std::string m_shotPath;
  UINT m_giveUp;
  bool m_sortReported = false;
  bool m_selectReported = false;
  bool m_choicesReported = false;
  bool m_droppedReported = false;
};

BEGIN_MESSAGE_MAP(CListDemoDlg, listtest::CListOwnerDlg)
ON_WM_TIMER()
END_MESSAGE_MAP()

} // namespace

int main(int argc, char** argv)
{
  const long giveUp = demo::MillisecondsArgument(argc, argv, "give-up", 60000, 1);
  if (giveUp < 0)
    return 2;
  int status = 1;
  {
    CListDemoDlg dialog(argv[1], static_cast<UINT>(giveUp));
    const INT_PTR result = dialog.DoModal();
    std::cout << "end=" << result << std::endl;
    status = result == IDOK && dialog.picked ? 0 : 1;
  }
  VU21ComboBoxInPlace::DeleteInstance();
  CQuantityUnits::DestroyInstance();
  return status;
}
