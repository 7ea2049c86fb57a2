// The resources of a script as the compiler holds them between parsing and encoding.
#pragma once

#include "platform/rc/RcLexer.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace velmora_rc {

// A resource type or name: a 16-bit number or a text.
struct ResId {
  bool isNumber = true;
  std::uint16_t number = 0;
  std::string text;
  bool operator<(const ResId& o) const
  {
    return isNumber != o.isNumber ? isNumber : (isNumber ? number < o.number : text < o.text);
  }
  bool operator==(const ResId& o) const
  {
    return isNumber == o.isNumber && number == o.number && text == o.text;
  }
  std::string Describe() const { return isNumber ? std::to_string(number) : "\"" + text + "\""; }
};

// How an automatically laid-out control is placed (dialog units).
struct AutoPlacement {
  std::string label; // text of the label beside (or above) the control; empty: none
  bool labelAbove = false;
  bool sameRow = false;   // to the right of the previous control, on its row
  int width = 0;          // 0: the natural width of its kind
  int height = 0;         // 0: the natural height of its kind
  bool bottomRow = false; // one of the buttons of the bottom row
};

struct Control {
  std::string className; // "Button", "Edit", ... or a custom class
  std::string text;      // empty when the text is an ordinal
  std::optional<std::uint16_t> textOrdinal;
  std::uint32_t id = 0;
  std::uint32_t style = 0;
  std::uint32_t exStyle = 0;
  std::uint32_t helpId = 0;
  int x = 0, y = 0, cx = 0, cy = 0;
  AutoPlacement placement;
  Location where;
};

struct Dialog {
  bool extended = false;
  bool autoLayout = false;
  int autoWidth = 0; // width asked for an automatic layout (0: computed)
  int x = 0, y = 0, cx = 0, cy = 0;
  std::uint32_t helpId = 0;
  std::uint32_t style = 0;
  std::uint32_t exStyle = 0;
  bool hasFont = false;
  int pointSize = 8;
  int weight = 0;
  bool italic = false;
  int charset = 1;
  std::string face;
  std::string caption;
  std::optional<ResId> menu;
  std::optional<ResId> windowClass;
  std::vector<Control> controls;
};

struct MenuItem {
  std::string text;
  std::uint32_t id = 0;
  std::uint32_t flags = 0;  // MENU: the item's flag word; MENUEX: the type
  std::uint32_t state = 0;  // MENUEX only
  std::uint32_t helpId = 0; // MENUEX pop-ups only
  bool popup = false;
  bool separator = false;
  std::vector<MenuItem> children;
};

struct Menu {
  bool extended = false;
  std::uint32_t helpId = 0;
  std::vector<MenuItem> items;
};

struct Accelerator {
  std::uint8_t flags = 0; // FVIRTKEY 1, FNOINVERT 2, FSHIFT 4, FCONTROL 8, FALT 0x10
  std::uint16_t key = 0;
  std::uint16_t command = 0;
};

struct VersionInfo {
  std::uint64_t fileVersion = 0;
  std::uint64_t productVersion = 0;
  std::uint32_t fileFlags = 0;
  std::uint16_t language = 0x0409;
  std::uint16_t codePage = 1200;
  std::vector<std::pair<std::string, std::string>> strings;
};

// A resource stored as bytes (a file, an RCDATA block, or an encoded template).
struct BinaryResource {
  ResId type;
  ResId name;
  std::vector<std::uint8_t> bytes;
  Location where;
};

struct Script {
  std::map<std::uint16_t, std::string> strings;
  std::vector<std::pair<ResId, Dialog>> dialogs;
  std::vector<std::pair<ResId, Menu>> menus;
  std::vector<std::pair<ResId, std::vector<Accelerator>>> accelerators;
  std::vector<BinaryResource> binaries; // bitmaps, icons, cursors, sounds, data
  std::optional<VersionInfo> version;
  std::optional<std::uint16_t> language;
  std::vector<std::string> referencedFiles;
};

// Resource type numbers.
constexpr std::uint16_t kRtCursor = 1, kRtBitmap = 2, kRtIcon = 3, kRtMenu = 4, kRtDialog = 5, kRtString = 6,
                        kRtAccelerator = 9, kRtRcData = 10, kRtGroupCursor = 12, kRtGroupIcon = 14;

} // namespace velmora_rc
