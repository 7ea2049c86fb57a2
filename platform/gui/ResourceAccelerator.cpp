/*
 * Turns a compiled accelerator resource into a vector of entries and picks the command that a key
 * message selects. Loading finds the bytes and hands them to the parser, whose failure becomes
 * ERROR_INVALID_DATA. Matching needs only the finished vector and the key states passed in, and
 * table order decides when several entries fit.
 */
#include "platform/gui/ResourceAccelerator.h"

#include "platform/base/WinError.h"

namespace platform::gui {

namespace {

constexpr UINT kWmKeyDown = 0x0100;
constexpr UINT kWmChar = 0x0102;
constexpr UINT kWmSysKeyDown = 0x0104;
constexpr UINT kWmSysChar = 0x0106;
constexpr WORD kLastEntry = 0x80;
constexpr WORD kKnownFlags =
    kAccelVirtKey | kAccelNoInvert | kAccelShift | kAccelControl | kAccelAlt | kLastEntry;

} // namespace

bool ParseAcceleratorTable(const void* data, size_t size, std::vector<AcceleratorEntry>& out)
{
  out.clear();
  // An entry is four 16-bit words, so 20 bytes are refused before any read. An empty table passes
  // here but fails after the loop for want of an end mark.
  if (size % 8 != 0)
    return false;
  ResourceReader r(data, size);
  while (r.remaining() > 0) {
    const WORD flags = r.U16();
    AcceleratorEntry entry;
    entry.key = r.U16();
    entry.cmd = r.U16();
    r.U16();
    if (!r.ok() || (flags & ~kKnownFlags) != 0)
      return false;
    // The end mark is dropped: a stored 0x90 becomes plain kAccelAlt.
    entry.fVirt = static_cast<BYTE>(flags & ~kLastEntry);
    out.push_back(entry);
    // The marked entry must also end the data; a mark on the first of two entries leaves 8 bytes
    // and fails the table.
    if (flags & kLastEntry)
      return r.remaining() == 0;
  }
  return false;
}

std::optional<std::vector<AcceleratorEntry>> LoadAcceleratorTable(HINSTANCE module, LPCWSTR name)
{
  const std::optional<ResourceBytes> bytes = FindResourceBytes(module, name, RT_ACCELERATOR);
  if (!bytes)
    return std::nullopt;
  std::vector<AcceleratorEntry> table;
  if (!ParseAcceleratorTable(bytes->data, bytes->size, table)) {
    SetLastError(ERROR_INVALID_DATA);
    return std::nullopt;
  }
  return table;
}

std::optional<WORD> MatchAccelerator(const std::vector<AcceleratorEntry>& table, UINT message, WPARAM key,
                                     bool shiftDown, bool controlDown, bool altDown)
{
  const bool keyDown = message == kWmKeyDown || message == kWmSysKeyDown;
  const bool character = message == kWmChar || message == kWmSysChar;
  if (!keyDown && !character)
    return std::nullopt;
  for (const AcceleratorEntry& e : table) {
    if (e.key != key)
      continue;
    const bool alt = (e.fVirt & kAccelAlt) != 0;
    if (e.fVirt & kAccelVirtKey) {
      if (keyDown && ((e.fVirt & kAccelShift) != 0) == shiftDown &&
          ((e.fVirt & kAccelControl) != 0) == controlDown && alt == altDown)
        return e.cmd;
    } else if (character && alt == altDown) {
      return e.cmd;
    }
  }
  return std::nullopt;
}

} // namespace platform::gui
