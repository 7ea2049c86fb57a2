// Opens a dialog on the common base with a combo box of the control set and, once an item is
// picked, asks about it in a message box of the control set; reports, for a driver on the X
// server, where to click:
//
//   pemrin_controlsdemo <screen.png> [give-up-milliseconds]
//
// One "key=value" line each on standard output, boxes as <left>,<top>,<right>,<bottom> in
// screen pixels:
//   display=<back end>   combo=<box>                        (ready for the click)
//   list=<box>   itemheight=<pixels>                        (the list is down)
//   picked=<item text>                                      (an item was chosen)
//   box=, yes=, no=<box>                                    (the message box is up)
//   shot=<path>                                             (the screen was saved, box and all)
//   answer=<the box's result>   end=<DoModal result>
// The dialog ends once the box is answered, or with IDABORT when the give-up time (default
// 60000 ms) passes first. The program exits 0 when the box was answered No.
#include "pemrin/ComboBox.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/V21MessageBox.h"
#include "pemrin/tests/data/PemrinTestIds.h"
#include "pemrin/tests/xvfb/DemoSupport.h"
#include "platform/base/CodePage.h"
#include "platform/gui/Display.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"

#include <iostream>
#include <string>

namespace {

using demo::kWatchMilliseconds;
using demo::kWatchTimer;

constexpr UINT_PTR kAskTimer = 3;
// How often the dialog looks whether the list or the message box came.

using demo::Box;

class CMachineDlg : public VU21GenericDlg {
public:
  CMachineDlg(std::string shotPath, UINT giveUp)
      : VU21GenericDlg(IDD_CONTROLS), m_shotPath(std::move(shotPath)), m_giveUp(giveUp)
  {
  }
  VU21ComboBox tool;
  INT_PTR answer = 0;

protected:
  void DoDataExchange(CDataExchange* pDX) override
  {
    VU21GenericDlg::DoDataExchange(pDX);
    DDX_V21ComboControl(pDX, IDC_COMBO, tool);
  }

  BOOL OnInitDialog() override
  {
    VU21GenericDlg::OnInitDialog();
    for (const wchar_t* item : {L"Blade", L"Bucket", L"Ripper"})
      tool.AddString(item, 0, 0);
    tool.SetCurSel(0);
    CenterWindow();
    std::cout << "display=" << platform::gui::Display().Name() << "\n"
              << "combo=" << Box(tool.m_hWnd) << std::endl;
    demo::StartWatching(*this, m_giveUp);
    return TRUE;
  }

  void OnTimer(UINT_PTR id)
  {
    if (demo::GaveUp(*this, id))
      return;
    if (id == kAskTimer) {
      KillTimer(kAskTimer);
      Ask();
    } else if (!m_listReported && tool.GetDroppedState()) {
      m_listReported = true;
      CRect list;
      tool.GetDroppedControlRect(&list);
      std::cout << "list=" << list.left << "," << list.top << "," << list.right << "," << list.bottom << "\n"
                << "itemheight=" << tool.GetItemHeight(0) << std::endl;
    } else if (m_asking && !m_boxReported) {
      HWND box = ::GetActiveWindow();
      if (box && box == m_box->m_hWnd && m_box->NoButton()) {
        m_boxReported = true;
        ReportBox(box);
      }
    }
  }

  void OnSelEndOk()
  {
    CString text;
    tool.GetLBText(tool.GetCurSel(), text);
    std::cout << "picked=" << platform::ToUtf8(text) << std::endl;
    // The question comes once the list has closed and the choice is shown.
    SetTimer(kAskTimer, kWatchMilliseconds);
  }

  void Ask()
  {
    CString item;
    tool.GetLBText(tool.GetCurSel(), item);
    VU21MessageBox box(L"Machine", L"Fit the " + item + L" now?", MB_YESNO | MB_ICONQUESTION, this);
    m_box = &box;
    m_asking = true;
    answer = box.DoModal();
    m_asking = false;
    m_box = nullptr;
    std::cout << "answer=" << answer << std::endl;
    KillTimer(kWatchTimer);
    EndDialog(answer == IDNO ? IDOK : IDABORT);
  }

  void ReportBox(HWND box)
  {
    std::cout << "box=" << Box(box) << "\n"
              << "yes=" << Box(m_box->YesOkButton()->m_hWnd) << "\n"
              << "no=" << Box(m_box->NoButton()->m_hWnd) << std::endl;
    ::RedrawWindow(nullptr, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    if (platform::gui::SaveScreenPng(m_shotPath.c_str()))
      std::cout << "shot=" << m_shotPath << std::endl;
  }

  void OnOK() override { EndDialog(IDOK); }
  void OnCancel() override { EndDialog(IDCANCEL); }

  DECLARE_MESSAGE_MAP()

private:
  std::string m_shotPath;
  UINT m_giveUp;
  bool m_listReported = false;
  bool m_asking = false;
  bool m_boxReported = false;
  VU21MessageBox* m_box = nullptr;
};

BEGIN_MESSAGE_MAP(CMachineDlg, VU21GenericDlg)
ON_WM_TIMER()
ON_CBN_SELENDOK(IDC_COMBO, &CMachineDlg::OnSelEndOk)
END_MESSAGE_MAP()

} // namespace

int main(int argc, char** argv)
{
  const long giveUp = demo::MillisecondsArgument(argc, argv, "give-up", 60000, 1);
  if (giveUp < 0)
    return 2;
  int status = 1;
  {
    CMachineDlg dialog(argv[1], static_cast<UINT>(giveUp));
    const INT_PTR result = dialog.DoModal();
    std::cout << "end=" << result << std::endl;
    status = result == IDOK && dialog.answer == IDNO ? 0 : 1;
  }
  CQuantityUnits::DestroyInstance();
  return status;
}
