// Shared set-up of the site list tests: a headless screen, a top-level parent window with a
// list child, the message boxes answered by a script, and the queue served on demand.
#pragma once

#include "platform/mfc/Afx.h"

#include <functional>
#include <string>
#include <vector>

namespace platform::gui {
void UseHeadlessDisplay(int width, int height);
} // namespace platform::gui

namespace sitetest {

inline void Pump()
{
  MSG m;
  for (int round = 0; round < 3; ++round)
    while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&m);
      ::DispatchMessageW(&m);
    }
}

// A plain top-level window that only parents the list under test.
inline bool CreateParent(CWnd& parent, int width = 900, int height = 400)
{
  const CString cls = AfxRegisterWndClass(0);
  return parent.CreateEx(0, cls, L"site list test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, width, height,
                         nullptr, nullptr) != FALSE;
}

// Sends a notification from `from` (id `id`) to `to`, as a control sends it to its parent.
template <class Record> LRESULT Notify(HWND to, HWND from, UINT_PTR id, UINT code, Record& record)
{
  // Every notification record starts with its NMHDR.
  auto* hdr = reinterpret_cast<NMHDR*>(&record);
  hdr->hwndFrom = from;
  hdr->idFrom = id;
  hdr->code = code;
  return ::SendMessageW(to, WM_NOTIFY, id, reinterpret_cast<LPARAM>(&record));
}

// Records every message box and answers it with `answer`.
struct MessageBoxes {
  MessageBoxes()
  {
    platform::mfc::SetMessageBoxHook([this](HWND, LPCWSTR text, LPCWSTR, UINT type) {
      shown.push_back(text);
      types.push_back(type);
      return answer;
    });
  }
  ~MessageBoxes() { platform::mfc::SetMessageBoxHook(nullptr); }
  std::vector<std::wstring> shown;
  std::vector<UINT> types;
  int answer = IDOK;
};

} // namespace sitetest
