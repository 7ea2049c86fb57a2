// Runs the long-range Bluetooth hand-over dialog for a one-sided machine on test stations ("TS
// Near" in use, "TS Far" a candidate on standby, both tracking) in "Hold and Apply" mode, with
// the "Active" tab selected, and reports for a driver on the X server where the candidate's
// activate button and OK lie, the log's length and the outcome; ends when the dialog ends:
//
//   rigvane_lrbthandoverdemo <screen.png> <give-up-milliseconds>
//
// One "key=value" line each on standard output, boxes as <left>,<top>,<right>,<bottom> in screen
// pixels:
//   activate= ok=<box>          (the dialog is up)
//   logged=<entries>            (the log's length changed)
//   side=<label> to=<name>      (of the latest entry, with each change)
//   changed=<1 or 0> newfirst=<name> end=<DoModal result>
// The dialog ends with IDABORT when the give-up time passes first. Exits 0 when it ended with OK.
#include "pemrin/QuantityUnits.h"
#include "platform/base/CodePage.h"
#include "platform/mfc/MessageMap.h"
#include "rigvane/handover/LPSHandoverLRBtDlg.h"
#include "rigvane/handover/LPSHandoverTSDlg.h"

#include "pemrin/tests/xvfb/DemoSupport.h"
#include "rigvane/tests/handover/TestStation.h"

#include <cstdlib>
#include <iostream>
#include <string>

namespace {

using handovertest::TestStation;

class CLRBtDemoDlg : public CLPSHandoverLRBtDlg {
public:
  CLRBtDemoDlg(TestStation* inUse, TestStation* candidate, UINT giveUp)
      : CLPSHandoverLRBtDlg(nullptr, 12, inUse, nullptr, {candidate}, nullptr, 0), m_giveUp(giveUp)
  {
    SetPollPeriod(20);
    m_transitionElevation = false;
  }

protected:
  BOOL OnInitDialog() override
  {
    CLPSHandoverLRBtDlg::OnInitDialog();
    Tabs().SetActiveTab(1);
    CenterWindow();
    std::cout << "activate=" << demo::Box(FirstTab()->Button(CLPSHandoverTSDlg::kAlternateActivate)->m_hWnd)
              << "\n"
              << "ok=" << demo::Box(OkButton()->m_hWnd) << std::endl;
    demo::StartWatching(*this, m_giveUp);
    return TRUE;
  }
  void OnTimer(UINT_PTR id)
  {
    if (demo::GaveUp(*this, id))
      return;
    if (id != demo::kWatchTimer) {
      CLPSHandoverLRBtDlg::OnTimer(id);
      return;
    }
    if (Log().size() != m_logged) {
      m_logged = Log().size();
      std::cout << "logged=" << m_logged << "\n";
      if (m_logged > 0)
        std::cout << "side=" << platform::ToUtf8(Log().back().side) << "\n"
                  << "to=" << platform::ToUtf8(Log().back().to) << "\n";
      std::cout.flush();
    }
  }
  DECLARE_MESSAGE_MAP()

private:
  UINT m_giveUp;
  size_t m_logged = static_cast<size_t>(-1);
};

BEGIN_MESSAGE_MAP(CLRBtDemoDlg, CLPSHandoverLRBtDlg)
ON_WM_TIMER()
END_MESSAGE_MAP()

} // namespace

int main(int argc, char** argv)
{
  const long giveUp = demo::GiveUpArgument(argc, argv);
  if (giveUp == 0)
    return 2;
  CQuantityUnits::Instance()->SetHorizontalDistance(hdist_Meters);
  int status = 1;
  {
    CXMLMachineFile file;
    if (!file.NewDocument())
      return 2;
    TestStation inUse(L"TS Near", file), candidate(L"TS Far", file);
    inUse.Track({1000.0, 2000.0, 50.0});
    candidate.Track({1000.3, 2000.4, 50.02});
    candidate.SetStandby(true);
    CLRBtDemoDlg dialog(&inUse, &candidate, static_cast<UINT>(giveUp));
    const INT_PTR result = dialog.DoModal();
    if (platform::gui::SaveScreenPng(argv[1]))
      std::cout << "shot=" << argv[1] << "\n";
    std::cout << "changed=" << (dialog.m_changed ? 1 : 0) << "\n"
              << "newfirst=" << (dialog.m_newFirst ? platform::ToUtf8(dialog.m_newFirst->Name()) : "") << "\n"
              << "end=" << result << std::endl;
    status = result == IDOK ? 0 : 1;
  }
  CQuantityUnits::DestroyInstance();
  return status;
}
