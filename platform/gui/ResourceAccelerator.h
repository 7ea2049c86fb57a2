// Accelerator tables: the compiled ACCELERATORS layout read into entries, and the match that
// TranslateAccelerator makes.
#pragma once

#include "platform/gui/ResourceData.h"

#include <optional>
#include <vector>

namespace platform::gui {

// Entry flags (the window system's FVIRTKEY ... FALT values).
constexpr BYTE kAccelVirtKey = 0x01;
constexpr BYTE kAccelNoInvert = 0x02;
constexpr BYTE kAccelShift = 0x04;
constexpr BYTE kAccelControl = 0x08;
constexpr BYTE kAccelAlt = 0x10;

// Laid out as the window system's ACCEL.
struct AcceleratorEntry {
  BYTE fVirt = 0;
  WORD key = 0;
  WORD cmd = 0;
};

// Reads a compiled table (8-byte entries, the last marked 0x80); false for an empty or
// truncated one, one whose last entry is unmarked, or one with flags outside the defined set.
bool ParseAcceleratorTable(const void* data, size_t size, std::vector<AcceleratorEntry>& out);

// The table `name` of `module` (null: the program); nullopt when missing or malformed
// (ERROR_INVALID_DATA).
std::optional<std::vector<AcceleratorEntry>> LoadAcceleratorTable(HINSTANCE module, LPCWSTR name);

// The command of the first entry that a key message matches, as TranslateAccelerator
// decides: a VIRTKEY entry matches WM_KEYDOWN/WM_SYSKEYDOWN of its virtual key with exactly
// its SHIFT, CONTROL and ALT state; a character entry matches WM_CHAR/WM_SYSCHAR of its
// character code when the ALT state equals its ALT flag (SHIFT and CONTROL are already part
// of the character). nullopt when none matches or the message is no key message.
std::optional<WORD> MatchAccelerator(const std::vector<AcceleratorEntry>& table, UINT message, WPARAM key,
                                     bool shiftDown, bool controlDown, bool altDown);

} // namespace platform::gui
