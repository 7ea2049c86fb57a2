// Opens a dialog on the common base with a horizontal distance edit in keypad mode (distances in
// US survey feet, three decimals) and reports, for a driver on the X server, where to tap:
//
//   pemrin_keypaddemo <screen.png> [give-up-milliseconds]
//
// One "key=value" line each on standard output, boxes as <left>,<top>,<right>,<bottom> in
// screen pixels:
//   display=<back end>   edit=<box>                                (ready for the tap)
//   keypad=, key1=, key2=, point=, key5=, ok=<box>                 (the numeric keypad is up)
//   typed=<the keypad's text, UTF-8>                               (each time it changes)
//   text=<the edit's text, UTF-8>   value=<its value in metres>    (the keypad has closed)
//   shot=<path>                                                    (the screen was saved)
//   end=<DoModal result>
// The dialog ends after the screen is saved, or with IDABORT when the give-up time (default
// 60000 ms) passes first. The program exits 0 when the screen was saved.
#include "pemrin/DistanceEdit.h"
#include "pemrin/GenericDlg.h"
#include "pemrin/KeypadIds.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/tests/data/PemrinTestIds.h"
#include "pemrin/tests/xvfb/DemoSupport.h"
#include "platform/base/CodePage.h"
#include "platform/gui/Display.h"
#include "platform/mfc/DataExchange.h"

#include <cstdio>
#include <iostream>
#include <string>

namespace {

using demo::kWatchTimer;

// How often the dialog looks whether the keypad came or went.

using demo::Box;

class CDistanceDlg : public VU21GenericDlg {
public:
  CDistanceDlg(std::string shotPath, UINT giveUp)
      : VU21GenericDlg(IDD_EDITS), m_shotPath(std::move(shotPath)), m_giveUp(giveUp)
  {
  }
  CHorizontalDistanceEdit distance;
  bool saved = false;

protected:
  void DoDataExchange(CDataExchange* pDX) override
  {
    VU21GenericDlg::DoDataExchange(pDX);
    DDX_HorizontalDistanceControl(pDX, IDC_HDIST, distance);
  }

  BOOL OnInitDialog() override
  {
    VU21GenericDlg::OnInitDialog();
    CenterWindow();
    std::cout << "display=" << platform::gui::Display().Name() << "\n"
              << "edit=" << Box(distance.m_hWnd) << std::endl;
    demo::StartWatching(*this, m_giveUp);
    return TRUE;
  }

  void OnTimer(UINT_PTR id)
  {
    if (demo::GaveUp(*this, id))
      return;
    if (!m_keypad) {
      m_keypad = demo::OpenKeypad(m_hWnd);
      if (m_keypad)
        ReportKeypad();
    } else if (::IsWindow(m_keypad)) {
      demo::ReportTyped(m_keypad, m_typed);
    } else {
      KillTimer(kWatchTimer);
      ReportResult();
      EndDialog(saved ? IDOK : IDABORT);
    }
  }

  void ReportKeypad()
  {
    auto key = [this](int id) { return Box(::GetDlgItem(m_keypad, id)); };
    std::cout << "keypad=" << Box(m_keypad) << "\n"
              << "key1=" << key(IDC_KEY_0 + 1) << "\n"
              << "key2=" << key(IDC_KEY_0 + 2) << "\n"
              << "point=" << key(IDC_KEY_POINT) << "\n"
              << "key5=" << key(IDC_KEY_0 + 5) << "\n"
              << "ok=" << key(IDC_KEYPAD_OK) << std::endl;
  }

  // What the edit holds once the keypad has gone, and the screen as it then looks.
  void ReportResult()
  {
    CString text;
    distance.GetWindowText(text);
    char value[40];
    std::snprintf(value, sizeof value, "%.17g", distance.m_value);
    std::cout << "text=" << platform::ToUtf8(text) << "\n"
              << "value=" << value << std::endl;
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    saved = platform::gui::SaveScreenPng(m_shotPath.c_str());
    if (saved)
      std::cout << "shot=" << m_shotPath << std::endl;
  }

  // Enter and the close box end the dialog like the timers do.
  void OnOK() override { EndDialog(IDOK); }
  void OnCancel() override { EndDialog(IDCANCEL); }

  DECLARE_MESSAGE_MAP()

private:
  std::string m_shotPath;
  UINT m_giveUp;
  HWND m_keypad = nullptr;
  std::wstring m_typed;
};

BEGIN_MESSAGE_MAP(CDistanceDlg, VU21GenericDlg)
ON_WM_TIMER()
END_MESSAGE_MAP()

} // namespace

int main(int argc, char** argv)
{
  const long giveUp = demo::MillisecondsArgument(argc, argv, "give-up", 60000, 1);
  if (giveUp < 0)
    return 2;
  CQuantityUnits* units = CQuantityUnits::Instance();
  units->SetHorizontalDistance(hdist_USSurveyFeet);
  units->SetDistancePrecision(prec_3dp);
  units->EnablePopUps(1);
  int status = 1;
  {
    CDistanceDlg dialog(argv[1], static_cast<UINT>(giveUp));
    const INT_PTR result = dialog.DoModal();
    std::cout << "end=" << result << std::endl;
    status = result == IDOK && dialog.saved ? 0 : 1;
  }
  CQuantityUnits::DestroyInstance();
  return status;
}
