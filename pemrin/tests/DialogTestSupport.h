// Shared fixture of the control-set tests: dialogs of the test resources on a headless screen,
// a message pump that gives the framework's windows their PreTranslateMessage, real input
// through the window manager, and pixel reads of the composed screen.
#pragma once

#include "pemrin/BitmapButton.h"
#include "pemrin/GenericDlg.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/tests/data/PemrinTestIds.h"
#include "platform/gui/Input.h"
#include "platform/mfc/Controls.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// The headless screen of the window layer (declared here: its header needs the drawing
// library's headers, which the tests do not see).
namespace platform::gui {
void UseHeadlessDisplay(int width, int height);
void ComposeScreen();
bool SaveScreenPng(const char* path);
} // namespace platform::gui

namespace dlgtest {

// A dialog on the common base that counts its OK and Cancel handlers and the BN_CLICKED
// notifications of its controls.
class CSampleDlg : public VU21GenericDlg {
public:
  explicit CSampleDlg(UINT templateId = IDD_SAMPLE, CWnd* parent = nullptr, UINT centreId = 0)
      : VU21GenericDlg(templateId, parent, centreId)
  {
  }
  int okCalls = 0;
  int cancelCalls = 0;
  std::vector<int> clicked;
  std::vector<int> keysSeenByEdit;

protected:
  void OnOK() override { ++okCalls; }
  void OnCancel() override { ++cancelCalls; }
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
  {
    if (lParam && HIWORD(wParam) == BN_CLICKED)
      clicked.push_back(LOWORD(wParam));
    if (lParam)
      return TRUE;
    return VU21GenericDlg::OnCommand(wParam, lParam);
  }
};

// A dialog on the common base that runs a hook of the test in OnInitDialog (where the suite's
// dialogs fill their controls). `Self` is the derived dialog the hook receives.
template <class Self> class CHookedDlg : public VU21GenericDlg {
public:
  explicit CHookedDlg(UINT templateId) : VU21GenericDlg(templateId) {}
  std::function<void(Self&)> onInit;

  BOOL OnInitDialog() override
  {
    VU21GenericDlg::OnInitDialog();
    if (onInit)
      onInit(static_cast<Self&>(*this));
    return TRUE;
  }
};

// The texts of a combo box's entries, in list order.
inline std::vector<std::wstring> ComboItems(CComboBox& combo)
{
  std::vector<std::wstring> texts;
  for (int i = 0; i < combo.GetCount(); ++i) {
    CString text;
    combo.GetLBText(i, text);
    texts.emplace_back(text.GetString());
  }
  return texts;
}

inline void Pump()
{
  // Bounded: a timer whose handling outlasts its period (a slow build painting a page that
  // refreshes every few milliseconds) keeps the queue from ever running dry, and the caller's
  // wait must still see its condition and its time-out.
  constexpr int kMessagesPerRound = 100;
  MSG m;
  for (int round = 0; round < 3; ++round) {
    for (int n = 0; n < kMessagesPerRound && ::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE); ++n) {
      if (AfxPreTranslateMessage(&m))
        continue;
      ::TranslateMessage(&m);
      ::DispatchMessageW(&m);
    }
  }
}

// A client point of a window in screen coordinates.
inline POINT Screen(HWND hwnd, int x, int y)
{
  POINT p{x, y};
  ::ClientToScreen(hwnd, &p);
  return p;
}

inline void Click(HWND hwnd, int x, int y)
{
  const POINT p = Screen(hwnd, x, y);
  platform::gui::InjectClick(p.x, p.y);
  Pump();
}

inline void Key(int vk)
{
  platform::gui::InjectKeyPress(vk);
  Pump();
}

// The colour of a screen pixel after composing.
inline COLORREF ScreenPixel(int x, int y)
{
  platform::gui::ComposeScreen();
  HDC screen = ::GetDC(nullptr);
  const COLORREF c = ::GetPixel(screen, x, y);
  ::ReleaseDC(nullptr, screen);
  return c;
}

// The colour of a client pixel of a window, read from the composed screen.
inline COLORREF ClientPixel(HWND hwnd, int x, int y)
{
  const POINT p = Screen(hwnd, x, y);
  return ScreenPixel(p.x, p.y);
}

// A pixel of a button's off-screen bitmap, read under its bitmap lock.
inline COLORREF BitmapPixel(VU21BitmapButton& b, int x, int y)
{
  b.LockBitmap();
  HDC screen = ::GetDC(nullptr);
  HDC mem = ::CreateCompatibleDC(screen);
  HGDIOBJ old = ::SelectObject(mem, b.Bitmap()->m_hObject);
  const COLORREF c = ::GetPixel(mem, x, y);
  ::SelectObject(mem, old);
  ::DeleteDC(mem);
  ::ReleaseDC(nullptr, screen);
  b.UnlockBitmap();
  return c;
}

// A copy of the shared unit system, put back when this goes.
class KeptUnits {
public:
  KeptUnits() : m_saved(CQuantityUnits::LocalInstance()) {}
  ~KeptUnits()
  {
    *CQuantityUnits::Instance() = *m_saved;
    CQuantityUnits::DestroyLocalInstance(m_saved);
  }
  KeptUnits(const KeptUnits&) = delete;
  KeptUnits& operator=(const KeptUnits&) = delete;

private:
  CQuantityUnits* m_saved;
};

// Destroys the windows of the dialogs a test made and deletes them.
template <class Dlg> void DestroyDialogs(std::vector<Dlg*>& dialogs)
{
  for (Dlg* d : dialogs) {
    if (d->m_hWnd)
      d->DestroyWindow();
    delete d;
  }
  dialogs.clear();
}

class DialogFixture : public ::testing::Test {
protected:
  void SetUp() override
  {
    platform::gui::UseHeadlessDisplay(800, 600);
    platform::gui::ResetInputState();
    ResetLocks();
    std::error_code error;
    m_startFolder = std::filesystem::current_path(error);
  }
  void TearDown() override
  {
    Screenshot(::testing::UnitTest::GetInstance()->current_test_info()->name());
    ::ReleaseCapture();
    DestroyDialogs(m_dialogs);
    Pump();
    ResetLocks();
    platform::gui::ResetInputState();
    // A file dialog makes the chosen file's folder the current one, as the desktop's does; the
    // test's folder is removed after it, so the folder the test began in is made current again
    // (a later test's child process would start in a folder that is gone).
    if (!m_startFolder.empty()) {
      std::error_code error;
      std::filesystem::current_path(m_startFolder, error);
    }
  }
  // Ends a death-test child with exit code 0 when `ok`, else 1, once its dialogs are closed
  // and freed as after any test (a child ending with windows open would leave their state).
  [[noreturn]] void ExitChild(bool ok)
  {
    TearDown();
    std::exit(ok ? 0 : 1);
  }
  static void ResetLocks()
  {
    CQuantityUnits* units = CQuantityUnits::Instance();
    units->UnlockAllDialogCtrls();
    units->SetSupervisorModeActive(false);
    units->SetSupervisorButtonLockdownActive(false);
    units->SetSupervisorDialogLockdownActive(false);
  }
  // A shown modeless dialog of the test resources, owned by the fixture.
  CSampleDlg* Open(UINT templateId = IDD_SAMPLE, CWnd* parent = nullptr, UINT centreId = 0)
  {
    auto* d = new CSampleDlg(templateId, parent, centreId);
    m_dialogs.push_back(d);
    if (parent ? !d->CDialog::Create(templateId, parent) : !d->Create()) {
      ADD_FAILURE() << "dialog " << templateId << " not created";
      return d;
    }
    d->ShowWindow(SW_SHOW);
    d->SetActiveWindow();
    Pump();
    return d;
  }
  // Saves the screen when the test failed or when VELMORA_SAVE_SCREENSHOTS names a folder.
  void Screenshot(const std::string& name, bool always = false)
  {
    const char* dir = std::getenv("VELMORA_SAVE_SCREENSHOTS");
    std::string folder;
    if (dir && *dir)
      folder = dir;
    else if (HasFailure() || always)
      folder = ::testing::TempDir();
    else
      return;
    std::filesystem::create_directories(folder);
    Pump();
    platform::gui::SaveScreenPng((std::filesystem::path(folder) / (name + ".png")).string().c_str());
  }

  std::vector<CSampleDlg*> m_dialogs;
  std::filesystem::path m_startFolder;
};

} // namespace dlgtest
