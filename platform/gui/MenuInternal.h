// Menu objects behind HMENU handles, shared by the menu API and the tracker.
#pragma once

#include "platform/gui/Menu.h"

#include <mutex>
#include <string>
#include <vector>

namespace platform::gui::menu {

struct Item {
  UINT id = 0;
  UINT type = 0;  // MFT_ bits
  UINT state = 0; // MFS_ bits
  HMENU sub = nullptr;
  std::wstring text;
  ULONG_PTR data = 0;
  HBITMAP bitmap = nullptr;
};

struct Menu {
  std::vector<Item> items;
  bool popup = false;
};

// Guards every menu; held only for short reads and writes, never across a message.
std::recursive_mutex& Lock();
// The menu of a live handle (null otherwise); caller holds Lock().
Menu* Get(HMENU handle);
// A copy of the items of a menu (empty for a bad handle).
std::vector<Item> Items(HMENU handle);
// The text without '&' markers and the mnemonic character (lower case, 0 when none).
std::wstring StripMnemonic(const std::wstring& text, wchar_t* mnemonic);

// Paints the menu bar of `hwnd` with item `selected` highlighted (-1: none).
void PaintBar(HWND hwnd, HDC dc, const RECT& area, int selected);
// The item rectangles of the menu bar of `hwnd`, in window coordinates.
std::vector<RECT> BarLayout(HWND hwnd);
// The font menus are drawn with.
HFONT MenuFont();
void InstallHooks();

} // namespace platform::gui::menu
