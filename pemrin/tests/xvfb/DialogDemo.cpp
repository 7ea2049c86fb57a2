// Opens a dialog on the common dialog base (yellow title band, control-set buttons, OK and
// Cancel) as a modal dialog on whichever display the window layer picked, saves the whole
// screen as PNG and ends the dialog.
//
//   pemrin_dialogdemo <screen.png> [hold-milliseconds]
//
// Once the dialog has been painted the screen is saved; the program then keeps the
// dialog up so that the display can be looked at, until a file "<screen.png>.release" appears
// or at most for the hold time (default 0), ends it and exits 0. What it did goes to standard output, one
// line each:
//   display=<back end>   screen=<width>,<height>   face=<colour as 0xBBGGRR>
//   dialog=, title=, ok=, cancel=<left>,<top>,<right>,<bottom> in screen pixels
//   shot=<path>          (after the file was written)   end=<DoModal result>
#include "pemrin/GenericDlg.h"
#include "pemrin/tests/data/PemrinTestIds.h"
#include "pemrin/tests/xvfb/DemoSupport.h"
#include "platform/gui/Display.h"

#include <chrono>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

namespace {

constexpr UINT_PTR kShotTimer = 1;
constexpr UINT_PTR kHoldTimer = 2;
// How often the held dialog looks for its release file; the screen is saved at the first tick,
// once the dialog and its buttons have been painted.
constexpr UINT kWatchMilliseconds = 50;

std::string Rect(CWnd* wnd)
{
  return demo::Box(wnd->m_hWnd);
}

class CBladeSettingsDlg : public VU21GenericDlg {
public:
  CBladeSettingsDlg(std::string shotPath, UINT holdMilliseconds)
      : VU21GenericDlg(IDD_SAMPLE), m_shotPath(std::move(shotPath)), m_hold(holdMilliseconds)
  {
  }
  bool saved = false;

  BOOL OnInitDialog() override
  {
    VU21GenericDlg::OnInitDialog();
    CString title = L"Blade settings";
    SetTitle(IDC_TITLE, title);
    SetOKCancelButtons(IDOK, IDCANCEL);
    m_calibrate = std::make_unique<VU21BitmapButton>(this, IDC_ACTION, L"Calibrate", kDefault, kDefault,
                                                     kDefault, nullptr, kDefault, 1, false);
    // Two lines: a face re-rendered with Update splits its text at "\r\n".
    m_raise = std::make_unique<VU21BitmapButton>(this, IDC_WIDE, L"", kRaiseBlue, kDefault, kDefault, nullptr,
                                                 kDefault, 1, false);
    m_raise->Update(L"Raise\r\nblade", kRaiseBlue, kDefault, kDefault, nullptr, 0, TRUE);
    SetDlgItemText(IDC_NAME, L"0.150 m");
    CenterWindow();
    SetTimer(kShotTimer, kWatchMilliseconds);
    return TRUE;
  }

protected:
  static constexpr COLORREF kDefault = 0xFFFFFFFF;
  static constexpr COLORREF kRaiseBlue = RGB(160, 200, 255);

  void OnTimer(UINT_PTR id)
  {
    KillTimer(id);
    if (id == kShotTimer) {
      SaveScreen();
      m_holdEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_hold);
      SetTimer(kHoldTimer, 1);
    } else if (id == kHoldTimer) {
      std::error_code ignored;
      if (std::filesystem::exists(m_shotPath + ".release", ignored) ||
          std::chrono::steady_clock::now() >= m_holdEnd)
        EndDialog(saved ? IDOK : IDABORT);
      else
        SetTimer(kHoldTimer, kWatchMilliseconds);
    }
  }

  void SaveScreen()
  {
    const SIZE screen = platform::gui::Display().ScreenSize();
    std::cout << "display=" << platform::gui::Display().Name() << "\n"
              << "screen=" << screen.cx << "," << screen.cy << "\n"
              << "face=0x" << std::hex << GetBkColor() << std::dec << "\n"
              << "dialog=" << Rect(this) << "\n"
              << "title=" << Rect(TitleButton()) << "\n"
              << "ok=" << Rect(OkButton()) << "\n"
              << "cancel=" << Rect(CancelButton()) << std::endl;
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    saved = platform::gui::SaveScreenPng(m_shotPath.c_str());
    if (saved)
      std::cout << "shot=" << m_shotPath << std::endl;
  }

  // Closing by any other way than the timers still leaves the program with a result.
  void OnOK() override { EndDialog(IDOK); }
  void OnCancel() override { EndDialog(IDCANCEL); }

  // The control-set buttons go with the window, before the base class deletes its own.
  void OnDestroy()
  {
    m_calibrate.reset();
    m_raise.reset();
    VU21GenericDlg::OnDestroy();
  }

  DECLARE_MESSAGE_MAP()

private:
  std::string m_shotPath;
  UINT m_hold = 0;
  std::chrono::steady_clock::time_point m_holdEnd;
  std::unique_ptr<VU21BitmapButton> m_calibrate;
  std::unique_ptr<VU21BitmapButton> m_raise;
};

BEGIN_MESSAGE_MAP(CBladeSettingsDlg, VU21GenericDlg)
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

} // namespace

int main(int argc, char** argv)
{
  const long hold = demo::MillisecondsArgument(argc, argv, "hold", 0, 0);
  if (hold < 0)
    return 2;
  CBladeSettingsDlg dialog(argv[1], static_cast<UINT>(hold));
  const INT_PTR result = dialog.DoModal();
  std::cout << "end=" << result << std::endl;
  return result == IDOK && dialog.saved ? 0 : 1;
}
