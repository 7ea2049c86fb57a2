/*
 * Finds a resource's bytes and reads little-endian fields from them through a bounds-checked
 * cursor. U32 and Text are built on U16, and a failed read clears ok_ for good, so a caller can
 * read a run of fields and test ok() once at the end.
 */
#include "platform/gui/ResourceData.h"

#include "platform/base/WinError.h"

namespace platform::gui {

std::optional<ResourceBytes> FindResourceBytes(HINSTANCE module, LPCWSTR name, LPCWSTR type)
{
  HRSRC found = FindResourceW(module, name, type);
  if (!found)
    return std::nullopt;
  HGLOBAL loaded = LoadResource(module, found);
  const void* data = LockResource(loaded);
  if (!data)
    return std::nullopt;
  return ResourceBytes{static_cast<const BYTE*>(data), SizeofResource(module, found)};
}

std::uint8_t ResourceReader::U8()
{
  // offset_ never exceeds size_, so this subtraction cannot wrap.
  if (!ok_ || size_ - offset_ < 1) {
    ok_ = false;
    return 0;
  }
  return data_[offset_++];
}

std::uint16_t ResourceReader::U16()
{
  if (!ok_ || size_ - offset_ < 2) {
    ok_ = false;
    return 0;
  }
  const std::uint16_t v = static_cast<std::uint16_t>(data_[offset_] | (data_[offset_ + 1] << 8));
  offset_ += 2;
  return v;
}

std::uint32_t ResourceReader::U32()
{
  const std::uint32_t low = U16();
  const std::uint32_t high = U16();
  // If only the low half was present, the value is dropped instead of being returned half read.
  return ok_ ? (low | (high << 16)) : 0;
}

void ResourceReader::Skip(size_t count)
{
  if (!ok_ || size_ - offset_ < count) {
    ok_ = false;
    return;
  }
  offset_ += count;
}

void ResourceReader::Align4()
{
  if (!ok_)
    return;
  // Offset 5 moves to 8, or to 6 when the data is 6 bytes long.
  const size_t aligned = (offset_ + 3) & ~static_cast<size_t>(3);
  offset_ = aligned > size_ ? size_ : aligned;
}

std::wstring ResourceReader::Text()
{
  std::wstring text;
  for (;;) {
    const std::uint16_t c = U16();
    if (!ok_)
      return {};
    if (c == 0)
      return text;
    if (c >= 0xD800 && c <= 0xDBFF && remaining() >= 2) {
      const std::uint16_t low = static_cast<std::uint16_t>(data_[offset_] | (data_[offset_ + 1] << 8));
      if (low >= 0xDC00 && low <= 0xDFFF) {
        offset_ += 2;
        // The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. A surrogate without its
        // partner is kept as a single character below.
        text += static_cast<wchar_t>(0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00));
        continue;
      }
    }
    text += static_cast<wchar_t>(c);
  }
}

void ResourceReader::TextOrOrdinal(std::wstring& text, std::optional<WORD>& ordinal)
{
  text.clear();
  ordinal.reset();
  if (remaining() < 2) {
    ok_ = false;
    return;
  }
  // The word is only peeked at, because when a text follows it is already the first character.
  const std::uint16_t first = static_cast<std::uint16_t>(data_[offset_] | (data_[offset_ + 1] << 8));
  if (first == 0) {
    offset_ += 2;
  } else if (first == 0xFFFF) {
    offset_ += 2;
    ordinal = U16();
  } else {
    text = Text();
  }
}

} // namespace platform::gui
