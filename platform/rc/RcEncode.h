// Encoding resources into the window system's binary layouts (all little-endian, text in
// UTF-16):
// - dialogs: DIALOG as the classic dialog template, DIALOGEX as the extended template (with
//   the font block when DS_SETFONT is set), each item aligned to 4 bytes; the classes
//   Button, Edit, Static, ListBox, ScrollBar and ComboBox as the ordinals 0x80..0x85;
// - menus: MENU as the classic menu template (flag word, id, text; MF_POPUP 0x10 and
//   MF_END 0x80 mark pop-ups and the last item of a level), MENUEX as the extended one;
// - accelerator tables: 8-byte entries (flags, key, command, padding), 0x80 on the last;
// - string tables: blocks of 16 counted strings, block n holding ids 16(n-1) .. 16n-1.
#pragma once

#include "platform/rc/RcModel.h"

namespace velmora_rc {

std::vector<std::uint8_t> EncodeDialog(const Dialog& dialog);
std::vector<std::uint8_t> EncodeMenu(const Menu& menu);
std::vector<std::uint8_t> EncodeAccelerators(const std::vector<Accelerator>& table);
// Block number -> block bytes.
std::map<std::uint16_t, std::vector<std::uint8_t>>
EncodeStringBlocks(const std::map<std::uint16_t, std::string>& strings);

std::u16string ToUtf16(const std::string& utf8);

} // namespace velmora_rc
