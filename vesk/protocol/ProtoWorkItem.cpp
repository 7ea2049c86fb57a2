/*
 * Gives an item one view of its payload, whether the bytes lie in its own storage or in a received
 * datagram. Reads go through m_data and are bounded by m_available; writes go through m_writable
 * and are bounded by m_capacity, so attaching received bytes turns writing off by clearing one
 * pointer. The numeric accessors, the text area and the cursor build on the same two range checks.
 * The text area has no stored offsets: a field's place is summed from the length bytes before it,
 * so SetField must move the tail before it changes a length.
 */
#include "vesk/protocol/ProtoWorkItem.h"

#include "vesk/data/Strings.h"

#include <cstring>

namespace qelv_vesk {

// Null storage forces both sizes to 0 whatever capacity was passed, so later range checks refuse
// every access of one byte or more.
CProtoWorkItem::CProtoWorkItem(std::uint8_t* storage, std::uint16_t capacity)
    : m_data(storage), m_storage(storage), m_writable(storage), m_capacity(storage ? capacity : 0),
      m_available(storage ? capacity : 0)
{
  if (m_storage && m_capacity)
    std::memset(m_storage, 0, m_capacity);
}

CProtoWorkItem::~CProtoWorkItem() = default;

const std::uint8_t* CProtoWorkItem::GetData() const
{
  return m_data;
}

CProtoWorkItem* CProtoWorkItem::SetDestination(std::int32_t peerId)
{
  m_destination = peerId;
  return this;
}

CProtoWorkItem* CProtoWorkItem::SetReliable(std::uint8_t reliable)
{
  m_reliable = reliable;
  return this;
}

// The bytes are borrowed and must outlive the item's use of them. Clearing m_writable is what
// makes the Put methods and SetField refuse; m_storage and m_capacity stay as they were.
void CProtoWorkItem::AttachReceived(const std::uint8_t* payload, std::uint16_t length)
{
  m_data = payload;
  m_available = payload ? length : 0;
  m_writable = nullptr;
}

bool CProtoWorkItem::CopyReceived(const std::uint8_t* payload, std::uint16_t length)
{
  if (!m_storage || length > m_capacity || (length > 0 && !payload))
    return false;
  // The whole storage is cleared, not just `length` bytes, so a shorter payload leaves nothing of
  // an earlier one behind. The source must therefore not lie inside m_storage.
  std::memset(m_storage, 0, m_capacity);
  if (length > 0)
    std::memcpy(m_storage, payload, length);
  m_data = m_storage;
  m_writable = m_storage;
  m_available = length;
  return true;
}

bool CProtoWorkItem::Readable(std::uint32_t offset, std::uint32_t count) const
{
  // The count is compared with what remains, because offset + count could wrap. With 10 bytes
  // available, offset 8 and count 0xFFFFFFFF would add up to 7 and pass; 10 - 8 = 2 refuses it.
  return m_data && offset <= m_available && count <= m_available - offset;
}

bool CProtoWorkItem::Writable(std::uint32_t offset, std::uint32_t count) const
{
  return m_writable && offset <= m_capacity && count <= m_capacity - offset;
}

std::uint8_t CProtoWorkItem::Get8(std::uint32_t offset) const
{
  return Readable(offset, 1) ? m_data[offset] : 0;
}

std::uint16_t CProtoWorkItem::Get16(std::uint32_t offset) const
{
  if (!Readable(offset, 2))
    return 0;
  return static_cast<std::uint16_t>((m_data[offset] << 8) | m_data[offset + 1]);
}

std::uint32_t CProtoWorkItem::Get32(std::uint32_t offset) const
{
  if (!Readable(offset, 4))
    return 0;
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i)
    v = (v << 8) | m_data[offset + i];
  return v;
}

std::uint64_t CProtoWorkItem::Get64(std::uint32_t offset) const
{
  if (!Readable(offset, 8))
    return 0;
  std::uint64_t v = 0;
  for (int i = 0; i < 8; ++i)
    v = (v << 8) | m_data[offset + i];
  return v;
}

float CProtoWorkItem::GetFloat(std::uint32_t offset) const
{
  // The bits are copied rather than the pointer cast, which would break the aliasing rules. An
  // unreadable offset yields bits 0 and so 0.0.
  const std::uint32_t bits = Get32(offset);
  float v;
  std::memcpy(&v, &bits, sizeof(v));
  return v;
}

double CProtoWorkItem::GetDouble(std::uint32_t offset) const
{
  const std::uint64_t bits = Get64(offset);
  double v;
  std::memcpy(&v, &bits, sizeof(v));
  return v;
}

bool CProtoWorkItem::GetBytes(std::uint32_t offset, void* out, std::uint32_t count) const
{
  if (!out)
    return false;
  if (!Readable(offset, count)) {
    std::memset(out, 0, count);
    return false;
  }
  if (count)
    std::memcpy(out, m_data + offset, count);
  return true;
}

void CProtoWorkItem::Put8(std::uint32_t offset, std::uint8_t value)
{
  if (Writable(offset, 1))
    m_writable[offset] = value;
}

void CProtoWorkItem::Put16(std::uint32_t offset, std::uint16_t value)
{
  if (!Writable(offset, 2))
    return;
  m_writable[offset] = static_cast<std::uint8_t>(value >> 8);
  m_writable[offset + 1] = static_cast<std::uint8_t>(value);
}

void CProtoWorkItem::Put32(std::uint32_t offset, std::uint32_t value)
{
  if (!Writable(offset, 4))
    return;
  // Fills from the last byte backwards, taking the low byte each time: 258 is stored as 00 00 01
  // 02, which Get32 reads back as 258.
  for (int i = 3; i >= 0; --i, value >>= 8)
    m_writable[offset + i] = static_cast<std::uint8_t>(value);
}

void CProtoWorkItem::Put64(std::uint32_t offset, std::uint64_t value)
{
  if (!Writable(offset, 8))
    return;
  for (int i = 7; i >= 0; --i, value >>= 8)
    m_writable[offset + i] = static_cast<std::uint8_t>(value);
}

void CProtoWorkItem::PutFloat(std::uint32_t offset, float value)
{
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof(bits));
  Put32(offset, bits);
}

void CProtoWorkItem::PutDouble(std::uint32_t offset, double value)
{
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof(bits));
  Put64(offset, bits);
}

void CProtoWorkItem::PutBytes(std::uint32_t offset, const void* bytes, std::uint32_t count)
{
  if (bytes && count && Writable(offset, count))
    std::memcpy(m_writable + offset, bytes, count);
}

// With an area start of 10 and lengths 3, 1 and 5, field 2 starts at 10 + 3 + 1 = 14. An index at
// or past the count gives the end of the area, here 19, which FieldsLength relies on.
std::uint32_t CProtoWorkItem::FieldOffset(const VariableFields& fields, unsigned index) const
{
  std::uint32_t offset = fields.areaStart;
  for (unsigned i = 0; i < index && i < fields.count; ++i)
    offset += Get8(fields.lengthOffsets[i]);
  return offset;
}

std::uint32_t CProtoWorkItem::FieldsLength(const VariableFields& fields) const
{
  return FieldOffset(fields, fields.count) - fields.areaStart;
}

bool CProtoWorkItem::SetField(const VariableFields& fields, unsigned index, const void* bytes,
                              std::uint8_t length)
{
  if (!m_writable || index >= fields.count || (length > 0 && !bytes))
    return false;
  const std::uint32_t start = FieldOffset(fields, index);
  const std::uint32_t oldLength = Get8(fields.lengthOffsets[index]);
  const std::uint32_t tailStart = start + oldLength;
  // Read before the length byte changes, since a derived class may work its length out from those
  // bytes.
  const std::uint32_t end = GetLength();
  if (end < tailStart || end > m_capacity)
    return false;
  const std::uint32_t newEnd = end - oldLength + length;
  if (newEnd > m_capacity)
    return false;
  // Source and target can overlap, hence memmove. With lengths 3, 1 and 5 from offset 10, giving
  // field 1 four bytes moves the 5 tail bytes from 14 to 17, and the end goes from 19 to 22.
  if (length != oldLength && end > tailStart)
    std::memmove(m_writable + start + length, m_writable + tailStart, end - tailStart);
  if (length > 0)
    std::memcpy(m_writable + start, bytes, length);
  if (newEnd < end)
    std::memset(m_writable + newEnd, 0, end - newEnd); // no stale bytes behind the payload
  m_writable[fields.lengthOffsets[index]] = length;
  return true;
}

std::size_t Utf8FitLength(const char* text, std::size_t length, std::size_t maxBytes)
{
  if (length <= maxBytes)
    return length;
  // text[n] is the first byte cut off; while it is a continuation byte the cut lies inside a
  // character. For the bytes 61 C3 A9 and a maximum of 2, n steps from 2 to 1 and only 61 is kept.
  std::size_t n = maxBytes;
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0u) == 0x80u)
    --n;
  return n;
}

void CProtoWorkItem::SetTextField(const VariableFields& fields, unsigned index, const char* text,
                                  std::uint8_t maxLength)
{
  if (maxLength == 0)
    return;
  // One byte is reserved for the NUL, so n is at most 255 and fits both the length byte and the
  // buffer. "hello" with a maximum of 5 becomes "hell" plus NUL; a null text becomes the lone NUL.
  const std::size_t textLength = text ? Utf8FitLength(text, std::strlen(text), maxLength - 1u) : 0;
  const std::uint8_t n = static_cast<std::uint8_t>(textLength + 1);
  std::uint8_t field[256];
  if (n > 1)
    std::memcpy(field, text, n - 1u);
  field[n - 1] = 0;
  SetField(fields, index, field, n);
}

const char* CProtoWorkItem::TextField(const VariableFields& fields, unsigned index) const
{
  if (index >= fields.count)
    return "";
  return TextAt(FieldOffset(fields, index), Get8(fields.lengthOffsets[index]));
}

const char* CProtoWorkItem::TextAt(std::uint32_t offset, std::uint32_t length) const
{
  // Requiring a NUL as the last byte lets callers use the result as a C string without running
  // past the field. The pointer leads into the payload and holds only while those bytes do.
  if (length == 0 || !Readable(offset, length) || m_data[offset + length - 1] != 0)
    return "";
  return reinterpret_cast<const char*>(m_data + offset);
}

void CProtoWorkItem::SetCursor(std::uint16_t start, std::uint16_t limit)
{
  m_cursorStart = start;
  m_cursorLimit = limit;
  m_cursorPosition = 0;
  m_cursorFailed = 0;
}

void CProtoWorkItem::Rewind()
{
  if (m_cursorLimit > 0) {
    m_cursorPosition = 0;
    m_cursorFailed = 0;
  } else {
    m_cursorFailed = 1;
  }
}

void CProtoWorkItem::PutUInt32(std::uint32_t value)
{
  const std::uint32_t at = static_cast<std::uint32_t>(m_cursorStart) + m_cursorPosition;
  // The comparison is strict: with a limit of 8 the first value passes (4 < 8) and the second
  // fails (8 < 8), while a limit of 9 admits both. A failure leaves the position where it was.
  if (static_cast<std::uint32_t>(m_cursorPosition) + 4 < m_cursorLimit && Writable(at, 4)) {
    Put32(at, value);
    m_cursorPosition = static_cast<std::uint16_t>(m_cursorPosition + 4);
    m_cursorFailed = 0;
  } else {
    m_cursorFailed = 1;
  }
}

void CProtoWorkItem::GetUInt32(std::uint32_t& value)
{
  const std::uint32_t at = static_cast<std::uint32_t>(m_cursorStart) + m_cursorPosition;
  if (static_cast<std::uint32_t>(m_cursorPosition) + 4 < m_cursorLimit && Readable(at, 4)) {
    value = Get32(at);
    m_cursorPosition = static_cast<std::uint16_t>(m_cursorPosition + 4);
    m_cursorFailed = 0;
  } else {
    m_cursorFailed = 1;
  }
}

void CProtoWorkItem::GetBlob(void* buffer, std::uint16_t capacity, std::uint16_t& length)
{
  const std::uint32_t at = static_cast<std::uint32_t>(m_cursorStart) + m_cursorPosition;
  if (!(static_cast<std::uint32_t>(m_cursorPosition) + 2 < m_cursorLimit && Readable(at, 2))) {
    m_cursorFailed = 1;
    return;
  }
  const std::uint16_t n = Get16(at);
  length = n;
  m_cursorPosition = static_cast<std::uint16_t>(m_cursorPosition + 2);
  m_cursorFailed = 0;
  // A blob reaching the limit is not reported as a failure: CursorFailed() stays false and
  // `length` is already set, although the buffer was not filled.
  if (static_cast<std::uint32_t>(m_cursorPosition) + n < m_cursorLimit) {
    if (n > capacity || (n > 0 && !buffer)) {
      m_cursorFailed = 1;
      return;
    }
    if (!GetBytes(at + 2, buffer, n)) {
      m_cursorFailed = 1;
      return;
    }
    m_cursorPosition = static_cast<std::uint16_t>(m_cursorPosition + n);
  }
}

void CProtoWorkItem::GetText(std::wstring& text)
{
  const std::uint32_t at = static_cast<std::uint32_t>(m_cursorStart) + m_cursorPosition;
  if (!(static_cast<std::uint32_t>(m_cursorPosition) + 1 < m_cursorLimit && Readable(at, 1))) {
    m_cursorFailed = 1;
    return;
  }
  const std::uint8_t n = Get8(at);
  m_cursorPosition = static_cast<std::uint16_t>(m_cursorPosition + 1);
  m_cursorFailed = 0;
  if (static_cast<std::uint32_t>(m_cursorPosition) + n < m_cursorLimit) {
    if (!Readable(at + 1, n)) {
      m_cursorFailed = 1;
      return;
    }
    // The explicit length makes a terminator unnecessary. `at` still refers to the length byte,
    // hence the + 1, although the position has already moved.
    text = Utf8ToString(std::string(reinterpret_cast<const char*>(m_data + at + 1), n));
    m_cursorPosition = static_cast<std::uint16_t>(m_cursorPosition + n);
  }
}

} // namespace qelv_vesk
