// Opens the suite's file dialog to save a text file in the folder C:\site of a drive of its own
// (a folder beside the screen's path) and reports, for a driver on the X server, where to tap:
//
//   pemrin_filedialogdemo <screen.png> [give-up-milliseconds]
//
// One "key=value" line each on standard output, boxes as <left>,<top>,<right>,<bottom> in
// screen pixels:
//   display=<back end>   name=<box of the name edit>               (ready for the tap)
//   keypad=, p=, l=, a=, n=, ok=<box>                              (the letter keypad is up)
//   typed=<the keypad's text, UTF-8>                               (each time it changes)
//   named=<the name edit's text>  shot=<path>  dlgok=<box>         (the keypad has closed)
//   path=, title=, ext=                                            (after the dialog's OK)
//   end=<DoModal result>
// The dialog ends with IDABORT when the give-up time (default 60000 ms) passes first. The
// program exits 0 when the dialog ended with OK and the screen was saved.
#include "pemrin/FileDialogIds.h"
#include "pemrin/KeypadIds.h"
#include "pemrin/QelvFileDialog.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/tests/xvfb/DemoSupport.h"
#include "platform/base/CodePage.h"
#include "platform/gui/Display.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

namespace {

using demo::kWatchTimer;


using demo::Box;

class CWatchedFileDialog : public CQelvFileDialog {
public:
  CWatchedFileDialog(std::string shotPath, UINT giveUp)
      : CQelvFileDialog(filepath_Save, L"C:\\site", L"", L"", L"Text files|*.txt|"),
        m_shotPath(std::move(shotPath)), m_giveUp(giveUp)
  {
  }
  bool saved = false;

protected:
  BOOL OnInitDialog() override
  {
    CQelvFileDialog::OnInitDialog();
    CenterWindow();
    std::cout << "display=" << platform::gui::Display().Name() << "\n"
              << "name=" << Box(NameEdit().m_hWnd) << std::endl;
    demo::StartWatching(*this, m_giveUp);
    return TRUE;
  }

  void OnTimer(UINT_PTR id)
  {
    if (demo::GaveUp(*this, id))
      return;
    if (!m_keypad) {
      m_keypad = demo::OpenKeypad(m_hWnd);
      if (m_keypad) {
        auto key = [this](int id) { return Box(::GetDlgItem(m_keypad, id)); };
        std::cout << "keypad=" << Box(m_keypad) << "\n"
                  << "p=" << key(IDC_KEY_A + 'P' - 'A') << "\n"
                  << "l=" << key(IDC_KEY_A + 'L' - 'A') << "\n"
                  << "a=" << key(IDC_KEY_A) << "\n"
                  << "n=" << key(IDC_KEY_A + 'N' - 'A') << "\n"
                  << "ok=" << key(IDC_KEYPAD_OK) << std::endl;
      }
    } else if (::IsWindow(m_keypad)) {
      demo::ReportTyped(m_keypad, m_typed);
    } else {
      KillTimer(kWatchTimer);
      CString named;
      NameEdit().GetWindowText(named);
      RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
      saved = platform::gui::SaveScreenPng(m_shotPath.c_str());
      std::cout << "named=" << platform::ToUtf8(named) << "\n"
                << (saved ? "shot=" + m_shotPath : std::string("shot=")) << "\n"
                << "dlgok=" << Box(GetDlgItem(IDC_FILEDLG_OK)->m_hWnd) << std::endl;
    }
  }

  DECLARE_MESSAGE_MAP()

private:
  std::string m_shotPath;
  UINT m_giveUp;
  HWND m_keypad = nullptr;
  std::wstring m_typed;
};

BEGIN_MESSAGE_MAP(CWatchedFileDialog, CQelvFileDialog)
ON_WM_TIMER()
END_MESSAGE_MAP()

} // namespace

int main(int argc, char** argv)
{
  const long giveUp = demo::MillisecondsArgument(argc, argv, "give-up", 60000, 1);
  if (giveUp < 0)
    return 2;
  // Drive C: is a folder beside the screen's path, holding the folder "site" with one text file.
  const std::filesystem::path drive = std::filesystem::absolute(argv[1]).parent_path() / "filedialog-drive";
  std::filesystem::remove_all(drive);
  std::filesystem::create_directories(drive / "site");
  std::ofstream(drive / "site" / "old.txt") << "old";
  ::setenv("VELMORA_DRIVE_C", drive.c_str(), 1);
  int status = 1;
  {
    CWatchedFileDialog dialog(argv[1], static_cast<UINT>(giveUp));
    const INT_PTR result = dialog.DoModal();
    std::cout << "path=" << platform::ToUtf8(dialog.GetPathName()) << "\n"
              << "title=" << platform::ToUtf8(dialog.GetFileTitle()) << "\n"
              << "ext=" << platform::ToUtf8(dialog.GetFileExt()) << "\n"
              << "end=" << result << std::endl;
    status = result == IDOK && dialog.saved ? 0 : 1;
  }
  CQuantityUnits::DestroyInstance();
  return status;
}
