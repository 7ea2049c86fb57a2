// What the demo programs that run the setup wizard over a few pages of their own share: the
// wizard on a machine file with those pages in place of its first page, polled by a watch timer
// and ended by a give-up timer, the screen saved and the file written when it ends.
#pragma once

#include "pemrin/XMLMachineFile.h"
#include "platform/base/CodePage.h"
#include "rigvane/setup/Rigvane.h"

#include "pemrin/tests/xvfb/DemoSupport.h"

#include <cstdlib>
#include <initializer_list>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace pagesdemo {

// The give-up time of a demo called "<program> <screen.png> <give-up-milliseconds> <machine
// file>"; 0 (after the usage on standard error) when the call is not one.
inline long GiveUpMilliseconds(int argc, char** argv)
{
  return demo::GiveUpArgument(argc, argv, " <machine file>");
}

// A new document holding one machine "Rig 1" of `type`.
inline bool NewMachineFile(CXMLMachineFile& file, const wchar_t* type)
{
  XMLMachine header;
  header.Name = L"Rig 1";
  header.Type = type;
  return file.NewDocument() && file.CreateHeader(header);
}

// The give-up timer's procedure: the wizard, when it is shown, ends with IDABORT.
inline void CALLBACK GiveUp(HWND, UINT, UINT_PTR, DWORD)
{
  if (CWizardSheet* sheet = CRigvanePage::m_wizardSheet; sheet && sheet->GetSafeHwnd())
    sheet->EndDialog(IDABORT);
}

// Runs the wizard on `file` over `pages`, `watch` every watch period and `giveUp` after
// `giveUpMilliseconds`; then saves the screen to `shotPath`, writes the file to `filePath` and
// reports "shot=", "written=" and "end=". Exits 0 (the answer) when the wizard was cancelled and
// the file written.
inline int RunWizardOverPages(CXMLMachineFile& file, std::initializer_list<CRigvanePage*> pages,
                              TIMERPROC watch, TIMERPROC giveUp, long giveUpMilliseconds,
                              const char* shotPath, const char* filePath)
{
  CRigvane wizard(L"Rig 1", file, true);
  CWizardSheet* sheet = CRigvanePage::m_wizardSheet;
  sheet->RemovePage(0); // the demo starts on its own pages
  for (CRigvanePage* page : pages) {
    sheet->AddPage(page);
    CRigvanePage::m_pages.push_back(page);
  }
  const UINT_PTR watchTimer = ::SetTimer(nullptr, 0, demo::kWatchMilliseconds, watch);
  const UINT_PTR endTimer = ::SetTimer(nullptr, 0, static_cast<UINT>(giveUpMilliseconds), giveUp);
  const int result = wizard.RunWizard();
  ::KillTimer(nullptr, watchTimer);
  ::KillTimer(nullptr, endTimer);
  if (platform::gui::SaveScreenPng(shotPath))
    std::cout << "shot=" << shotPath << "\n";
  const bool written = file.WriteToFile(platform::FromUtf8(filePath), true);
  std::cout << "written=" << (written ? 1 : 0) << "\n"
            << "end=" << result << std::endl;
  CRigvanePage::m_pages.clear();
  return result == IDCANCEL && written ? 0 : 1;
}

// The entries of a combo's list joined by "|", as demos report them.
inline std::string ComboItems(HWND combo)
{
  std::string items;
  const int count = static_cast<int>(::SendMessageW(combo, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    wchar_t text[128] = {};
    ::SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    if (i)
      items += '|';
    items += platform::ToUtf8(CString(text));
  }
  return items;
}

// The text an edit holds or a combo shows (its selected entry; its own text without one).
inline std::string ShownText(HWND control, bool combo)
{
  wchar_t text[128] = {};
  const LRESULT item = combo ? ::SendMessageW(control, CB_GETCURSEL, 0, 0) : CB_ERR;
  if (item == CB_ERR)
    ::GetWindowTextW(control, text, 128);
  else
    ::SendMessageW(control, CB_GETLBTEXT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(text));
  return platform::ToUtf8(CString(text));
}

// After a wizard run that answered `result`, as the program's machine commands end one: the
// screen saved to `shotPath`, the file written to `path` only when the wizard finished, "shot=",
// "saved=" and "end=" reported. Whether the file was written exactly when it finished.
inline bool KeepWhenFinished(int result, CXMLMachineFile& file, const CString& path, const char* shotPath)
{
  if (platform::gui::SaveScreenPng(shotPath))
    std::cout << "shot=" << shotPath << "\n";
  const bool save = result == IDOK || result == ID_WIZFINISH;
  const bool saved = save && file.WriteToFile(path, true);
  std::cout << "saved=" << (saved ? 1 : 0) << "\n"
            << "end=" << result << std::endl;
  return save == saved;
}

// A control a driver clicks and types into, under the name the demo reports it by.
struct TypedControl {
  const char* name;
  HWND wnd;
};

// Reports "focus=<name>" when the keyboard focus moves into another of the controls (in the control
// or a window of its own, such as a combo's edit; "focus=" when it is in none of them),
// "<name>.text=<its text>" when a control's text changes and, for a combo, "<name>.dropped=<1 or
// 0>" when its list drops or closes. A click only moves the focus when the program handles it,
// and a key goes where the focus is when the key comes in, so a driver types once the focus is
// reported in its control and checks the text the keys made. A dropped list holds the mouse: a
// click made before the program has taken the key that closes it goes to the list, so a driver
// waits for the list to be reported closed before it clicks elsewhere.
class TypedControls {
public:
  void Report(std::initializer_list<TypedControl> controls) { Report(std::vector<TypedControl>(controls)); }
  // The same for controls a demo finds on the page that is up.
  void Report(const std::vector<TypedControl>& controls)
  {
    std::string focus;
    HWND focused = ::GetFocus();
    for (const TypedControl& c : controls) {
      if (focused && (focused == c.wnd || ::IsChild(c.wnd, focused)))
        focus = c.name;
      ReportText(c);
      ReportDropped(c);
    }
    if (focus != m_focus) {
      m_focus = focus;
      std::cout << "focus=" << focus << std::endl;
    }
  }

private:
  void ReportDropped(const TypedControl& c)
  {
    wchar_t cls[16] = {};
    if (::GetClassNameW(c.wnd, cls, 16) <= 0 || std::wstring(cls) != L"ComboBox")
      return;
    const bool dropped = ::SendMessageW(c.wnd, CB_GETDROPPEDSTATE, 0, 0) != 0;
    const auto last = m_dropped.find(c.name);
    if (last != m_dropped.end() && last->second == dropped)
      return;
    m_dropped[c.name] = dropped;
    std::cout << c.name << ".dropped=" << (dropped ? 1 : 0) << std::endl;
  }

  void ReportText(const TypedControl& c)
  {
    wchar_t text[80] = {};
    ::GetWindowTextW(c.wnd, text, 80);
    const auto last = m_texts.find(c.name);
    if (last != m_texts.end() && last->second == text)
      return;
    m_texts[c.name] = text;
    std::cout << c.name << ".text=" << platform::ToUtf8(CString(text)) << std::endl;
  }

  std::string m_focus = "?"; // no report yet
  std::map<std::string, std::wstring> m_texts;
  std::map<std::string, bool> m_dropped;
};

} // namespace pagesdemo
