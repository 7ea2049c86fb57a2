// What the demo programs of this folder share: a window's box as they report it, and reading
// the optional milliseconds argument that follows the screen's path.
#pragma once

#include "pemrin/KeypadIds.h"
#include "platform/base/CodePage.h"
#include "platform/base/String.h"
#include "platform/gui/Display.h"
#include "platform/gui/WinUser.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

namespace demo {

// "<left>,<top>,<right>,<bottom>" of a window in screen pixels.
inline std::string Box(HWND wnd)
{
  RECT r{};
  ::GetWindowRect(wnd, &r);
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

// Checks "<program> <screen.png> [<what>-milliseconds]" and reads the time (`fallback` when
// absent); -1 after saying on standard error what is wrong.
inline long MillisecondsArgument(int argc, char** argv, const char* what, long fallback, long least)
{
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: %s <screen.png> [%s-milliseconds]\n", argv[0], what);
    return -1;
  }
  const long ms = argc == 3 ? std::strtol(argv[2], nullptr, 10) : fallback;
  if (ms < least || ms > 600000) {
    std::fprintf(stderr, "%s: the %s time must be %ld to 600000 milliseconds\n", argv[0], what, least);
    return -1;
  }
  return ms;
}

// Checks "<program> <screen.png> <give-up-milliseconds>" followed by the arguments `more` names
// (e.g. " <machine file>", each word one argument) and reads the give-up time, 1 to 600000 ms;
// 0 after the usage on standard error when the call is not one.
inline long GiveUpArgument(int argc, char** argv, const char* more = "")
{
  int expected = 3;
  for (const char* c = more; *c; ++c)
    expected += *c == '<' ? 1 : 0;
  const long giveUp = argc == expected ? std::strtol(argv[2], nullptr, 10) : 0;
  if (giveUp >= 1 && giveUp <= 600000)
    return giveUp;
  std::fprintf(stderr, "usage: %s <screen.png> <give-up-milliseconds>%s\n", argv[0], more);
  return 0;
}

// The keypad that is up over `dialog`: the active window holding the keypad's edit; null when
// none is.
inline HWND OpenKeypad(HWND dialog)
{
  HWND active = ::GetActiveWindow();
  if (!active || active == dialog || !::GetDlgItem(active, IDC_KEYPAD_EDIT))
    return nullptr;
  return active;
}

// Reports "typed=<the keypad's text>" when it differs from `last`, which it then becomes.
inline void ReportTyped(HWND keypad, std::wstring& last)
{
  wchar_t text[80] = {};
  ::GetDlgItemTextW(keypad, IDC_KEYPAD_EDIT, text, 80);
  if (last == text)
    return;
  last = text;
  std::cout << "typed=" << platform::ToUtf8(CString(text)) << std::endl;
}

// Every demo dialog polls for its driver's next step on a watch timer and ends with IDABORT when
// the give-up timer fires first (the driver never finished).
constexpr UINT_PTR kWatchTimer = 1;
constexpr UINT_PTR kGiveUpTimer = 2;
constexpr UINT kWatchMilliseconds = 10;

template <class Dialog> void StartWatching(Dialog& dialog, UINT giveUpMilliseconds)
{
  dialog.SetTimer(kWatchTimer, kWatchMilliseconds, nullptr);
  dialog.SetTimer(kGiveUpTimer, giveUpMilliseconds, nullptr);
}

// Ends the dialog with IDABORT when `id` is the give-up timer; true when it did.
template <class Dialog> bool GaveUp(Dialog& dialog, UINT_PTR id)
{
  if (id != kGiveUpTimer)
    return false;
  dialog.KillTimer(kWatchTimer);
  dialog.KillTimer(kGiveUpTimer);
  dialog.EndDialog(IDABORT);
  return true;
}

// Whether the test has released a held demo: the file "<screen.png>.release" is there.
inline bool Released(const std::string& shotPath)
{
  std::error_code ignored;
  return std::filesystem::exists(shotPath + ".release", ignored);
}

// The timers of a demo that saves the screen at its first watch tick and then stays up for the
// test to read the X server's pixels, until the test releases it (IDOK) or the give-up time
// ends it (IDOK once saved, else IDABORT). Reports "shot=<path>" when the screen was saved.
template <class Dialog> void SaveScreenOnce(Dialog& dialog, UINT_PTR id, bool& saved, const std::string& path)
{
  if (id == kGiveUpTimer || (saved && Released(path))) {
    dialog.KillTimer(kWatchTimer);
    dialog.KillTimer(kGiveUpTimer);
    dialog.EndDialog(saved ? IDOK : IDABORT);
    return;
  }
  if (saved)
    return;
  dialog.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  saved = platform::gui::SaveScreenPng(path.c_str());
  if (saved)
    std::cout << "shot=" << path << std::endl;
}

} // namespace demo
