// Runs the hand-over dialog on one pair of test stations (A in use, B on standby, both tracking)
// and reports, for a driver on the X server, where B's activate button and OK lie and how the
// pair stands; ends when the dialog ends:
//
//   rigvane_handoverdemo <screen.png> <give-up-milliseconds>
//
// One "key=value" line each on standard output, boxes as <left>,<top>,<right>,<bottom> in screen
// pixels:
//   activateb= ok=<box>                     (the dialog is up)
//   inuse=<A or B>                          (the instrument in use changed)
//   buttonb=<text of B's activate button>   (it changed)
//   handed=<1 or 0> changed=<1 or 0> end=<DoModal result>
// The dialog ends with IDABORT when the give-up time passes first. Exits 0 when it ended with OK.
#include "pemrin/QuantityUnits.h"
#include "platform/base/CodePage.h"
#include "platform/mfc/MessageMap.h"
#include "rigvane/handover/HandoverSupport.h"
#include "rigvane/handover/LPSHandoverDlg.h"

#include "pemrin/tests/xvfb/DemoSupport.h"
#include "rigvane/tests/handover/TestStation.h"

#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

namespace {

using handovertest::TestStation;

class CHandoverDemoDlg : public CLPSHandoverDlg {
public:
  CHandoverDemoDlg(TestStation* a, TestStation* b, UINT giveUp)
      : CLPSHandoverDlg(nullptr, a, nullptr, b, nullptr, nullptr, 0), m_a(a), m_giveUp(giveUp)
  {
    SetPollPeriod(20);
  }

protected:
  BOOL OnInitDialog() override
  {
    CLPSHandoverDlg::OnInitDialog();
    CenterWindow();
    std::cout << "activateb=" << demo::Box(Button(kActivateB)->m_hWnd) << "\n"
              << "ok=" << demo::Box(OkButton()->m_hWnd) << std::endl;
    demo::StartWatching(*this, m_giveUp);
    return TRUE;
  }
  void OnTimer(UINT_PTR id)
  {
    if (demo::GaveUp(*this, id))
      return;
    if (id != demo::kWatchTimer) {
      CLPSHandoverDlg::OnTimer(id);
      return;
    }
    const std::string inUse = handover::IsStandby(m_a) ? "B" : "A";
    if (inUse != m_inUse)
      std::cout << "inuse=" << (m_inUse = inUse) << std::endl;
    CString text;
    Button(kActivateB)->GetWindowText(text);
    const std::string button = platform::ToUtf8(text);
    if (button != m_button)
      std::cout << "buttonb=" << (m_button = button) << std::endl;
  }
  DECLARE_MESSAGE_MAP()

private:
  TestStation* m_a;
  UINT m_giveUp;
  std::string m_inUse;
  std::string m_button;
};

BEGIN_MESSAGE_MAP(CHandoverDemoDlg, CLPSHandoverDlg)
ON_WM_TIMER()
END_MESSAGE_MAP()

} // namespace

int main(int argc, char** argv)
{
  const long giveUp = demo::GiveUpArgument(argc, argv);
  if (giveUp == 0)
    return 2;
  CQuantityUnits::Instance()->SetVerticalDistance(vdist_Meters);
  int status = 1;
  {
    CXMLMachineFile file;
    if (!file.NewDocument())
      return 2;
    TestStation a(L"A", file), b(L"B", file);
    a.Track({100.0, 200.0, 10.0});
    b.Track({100.3, 200.4, 10.1});
    a.SetChannel(3);
    b.SetChannel(7);
    b.SetStandby(true);
    CHandoverDemoDlg dialog(&a, &b, static_cast<UINT>(giveUp));
    const INT_PTR result = dialog.DoModal();
    if (platform::gui::SaveScreenPng(argv[1]))
      std::cout << "shot=" << argv[1] << "\n";
    std::cout << "handed=" << (dialog.FirstPairHandedOver() ? 1 : 0) << "\n"
              << "changed=" << (dialog.m_changed ? 1 : 0) << "\n"
              << "end=" << result << std::endl;
    status = result == IDOK ? 0 : 1;
  }
  CQuantityUnits::DestroyInstance();
  return status;
}
