// Menu templates: the compiled MENU (classic) and MENUEX (extended) layouts read into a tree
// that the menu code builds HMENUs from.
#pragma once

#include "platform/gui/ResourceData.h"

#include <optional>
#include <string>
#include <vector>

namespace platform::gui {

// Flag values of menu items (the window system's MF_ / MFT_ / MFS_ values).
constexpr UINT kMenuGrayed = 0x0001;       // MF_GRAYED
constexpr UINT kMenuDisabled = 0x0002;     // MF_DISABLED
constexpr UINT kMenuChecked = 0x0008;      // MF_CHECKED, MFS_CHECKED
constexpr UINT kMenuPopup = 0x0010;        // MF_POPUP
constexpr UINT kMenuBarBreak = 0x0020;     // MF_MENUBARBREAK, MFT_MENUBARBREAK
constexpr UINT kMenuBreak = 0x0040;        // MF_MENUBREAK, MFT_MENUBREAK
constexpr UINT kMenuHilite = 0x0080;       // MF_HILITE, MFS_HILITE
constexpr UINT kMenuOwnerDraw = 0x0100;    // MF_OWNERDRAW, MFT_OWNERDRAW
constexpr UINT kMenuRadioCheck = 0x0200;   // MFT_RADIOCHECK
constexpr UINT kMenuSeparator = 0x0800;    // MF_SEPARATOR, MFT_SEPARATOR
constexpr UINT kMenuDefault = 0x1000;      // MF_DEFAULT, MFS_DEFAULT
constexpr UINT kMenuRightJustify = 0x4000; // MF_HELP, MFT_RIGHTJUSTIFY

struct MenuTemplateItem {
  UINT id = 0;
  // The item as AppendMenu/InsertMenu take it: kMenuPopup for a pop-up, kMenuSeparator for a
  // separator, and the state and type flags above.
  UINT flags = 0;
  UINT type = 0;    // MFT_ part (kMenuSeparator, kMenuRadioCheck, breaks, kMenuRightJustify ...)
  UINT state = 0;   // MFS_ part (grayed/disabled bits, kMenuChecked, kMenuHilite, kMenuDefault)
  DWORD helpId = 0; // extended pop-ups only
  std::wstring text;
  std::vector<MenuTemplateItem> children;

  bool IsPopup() const { return (flags & kMenuPopup) != 0; }
  bool IsSeparator() const { return (flags & kMenuSeparator) != 0; }
};

struct MenuTemplate {
  bool extended = false;
  DWORD helpId = 0;
  std::vector<MenuTemplateItem> items;
};

// Reads a compiled menu; false for an empty, truncated or malformed one (nesting is limited
// to 32 levels).
bool ParseMenuTemplate(const void* data, size_t size, MenuTemplate& out);

// The menu `name` of `module` (null: the program); nullopt when missing or malformed
// (ERROR_INVALID_DATA).
std::optional<MenuTemplate> LoadMenuTemplate(HINSTANCE module, LPCWSTR name);

} // namespace platform::gui
