// Reading compiled resources: finding a resource's bytes in a module, and a bounds-checked
// reader for the binary layouts (little-endian, text in UTF-16).
//
// The bytes of a resource stay valid while its module keeps it registered (until the module
// unloads or the resource is registered again).
#pragma once

#include "platform/base/Module.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace platform::gui {

struct ResourceBytes {
  const BYTE* data = nullptr;
  size_t size = 0;
};

// The bytes of resource `name` of `type` in `module` (null: the program), as FindResource,
// LoadResource and SizeofResource give them; nullopt (last error set by FindResource) when
// the module has no such resource.
std::optional<ResourceBytes> FindResourceBytes(HINSTANCE module, LPCWSTR name, LPCWSTR type);

// Reads fields in order; every read checks the bounds, and after a failed read `ok()` stays
// false and further reads give zeros.
class ResourceReader {
public:
  ResourceReader(const void* data, size_t size)
      : data_(static_cast<const BYTE*>(data)), size_(data ? size : 0)
  {
  }

  bool ok() const { return ok_; }
  size_t offset() const { return offset_; }
  size_t remaining() const { return ok_ ? size_ - offset_ : 0; }
  const BYTE* here() const { return data_ + offset_; }

  std::uint8_t U8();
  std::uint16_t U16();
  std::uint32_t U32();
  std::int16_t S16() { return static_cast<std::int16_t>(U16()); }
  // Skips `count` bytes; fails when fewer remain.
  void Skip(size_t count);
  // Moves to the next multiple of 4 from the start of the data (the end counts as aligned).
  void Align4();
  // A NUL-terminated UTF-16 text (surrogate pairs joined); fails without a terminator.
  std::wstring Text();
  // A text or an ordinal: 0x0000 nothing, 0xFFFF followed by an ordinal, else a text.
  void TextOrOrdinal(std::wstring& text, std::optional<WORD>& ordinal);
  void Fail() { ok_ = false; }

private:
  const BYTE* data_;
  size_t size_;
  size_t offset_ = 0;
  bool ok_ = true;
};

} // namespace platform::gui
