// One entry of a cab menu, as sensors, implements and control interfaces append them to the menu
// vectors the machine builds: a separator is an entry with command 0, no text, no icon and no
// children; a group text puts the entry into a group of that name instead of the menu itself.
#pragma once

#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

#include <vector>

struct MenuTree {
  UINT commandId = 0;
  CString text;
  CString groupText;
  UINT bitmapId = 0;
  UINT groupBitmapId = 0;
  bool ticked = false;
  std::vector<MenuTree> children;
};

// An entry with its command, text, icon and check mark.
inline MenuTree MenuEntry(int id, const CString& text, UINT icon = 0, bool ticked = false)
{
  MenuTree entry;
  entry.commandId = static_cast<UINT>(id);
  entry.text = text;
  entry.bitmapId = icon;
  entry.ticked = ticked;
  return entry;
}
