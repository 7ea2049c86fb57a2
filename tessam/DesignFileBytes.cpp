/*
 * Packs numbers and text into the fixed-width fields of a binary file and unpacks them again, over
 * streams in memory or on a file handle. Encoder appends fields to a growing byte buffer. Decoder
 * takes them off in the same order and yields zeros or empty text when the bytes run out. The
 * sources check lengths against what remains before they read, and BufferedSource puts a block
 * buffer in front of another source. The sinks write at a position that can be moved back, so
 * earlier bytes can be overwritten.
 */
#include "tessam/DesignFileBytes.h"

#include "platform/base/CodePage.h"
#include "platform/base/File.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>

namespace designfile {

// Cuts to at most maxUnits UTF-16 units, and to one less if the cut would split a pair. With a
// limit of 3, two letters and a pair (4 units) become just the two letters.
std::u16string Utf16Cut(const CString& text, std::size_t maxUnits)
{
  std::u16string units = platform::ToUtf16(text);
  if (units.size() > maxUnits) {
    std::size_t n = maxUnits;
    if (n > 0 && units[n - 1] >= 0xD800 && units[n - 1] < 0xDC00)
      --n; // never keep half of a surrogate pair
    units.resize(n);
  }
  return units;
}

// The text ends at the first zero or after maxUnits, so the array needs no terminator. The bound
// is tested before the unit is read.
CString TextOf(const char16_t* units, std::size_t maxUnits)
{
  std::size_t n = 0;
  while (n < maxUnits && units[n])
    ++n;
  return platform::FromUtf16(units, n);
}

// Fills the whole field, 2 * fieldChars bytes, which the caller must provide. At least the last
// unit is zero: "hello" in a field of 4 is stored as "hel" and a zero. A field of 0 writes
// nothing.
void PutText(std::uint8_t* at, std::size_t fieldChars, const CString& text, std::size_t maxChars)
{
  // Without the test for 0, the subtraction would wrap to a huge limit.
  const std::u16string units = Utf16Cut(text, std::min(maxChars, fieldChars > 0 ? fieldChars - 1 : 0));
  for (std::size_t i = 0; i < fieldChars; ++i)
    PutU16(at + 2 * i, i < units.size() ? static_cast<std::uint16_t>(units[i]) : 0);
}

// Reads what PutText wrote but does not rely on a terminator: a field filled to its end stops at
// the limit.
CString GetText(const std::uint8_t* at, std::size_t fieldChars, std::size_t maxChars)
{
  std::u16string units;
  const std::size_t limit = std::min(fieldChars, maxChars);
  for (std::size_t i = 0; i < limit; ++i) {
    const char16_t c = static_cast<char16_t>(GetU16(at + 2 * i));
    if (!c)
      break;
    units.push_back(c);
  }
  return platform::FromUtf16(units.data(), units.size());
}

// --- Encoder ---

void Encoder::U16(std::uint16_t v)
{
  // The buffer grows first and its address is taken afterwards, because resize may move the bytes.
  // The other number writers depend on the same order.
  bytes_.resize(bytes_.size() + 2);
  PutU16(bytes_.data() + bytes_.size() - 2, v);
}

void Encoder::U32(std::uint32_t v)
{
  bytes_.resize(bytes_.size() + 4);
  PutU32(bytes_.data() + bytes_.size() - 4, v);
}

void Encoder::U64(std::uint64_t v)
{
  bytes_.resize(bytes_.size() + 8);
  PutU64(bytes_.data() + bytes_.size() - 8, v);
}

void Encoder::F32(float v)
{
  bytes_.resize(bytes_.size() + 4);
  PutF32(bytes_.data() + bytes_.size() - 4, v);
}

void Encoder::F64(double v)
{
  bytes_.resize(bytes_.size() + 8);
  PutF64(bytes_.data() + bytes_.size() - 8, v);
}

// The data must not lie in this encoder's own buffer, which insert may move while copying.
void Encoder::Raw(const void* data, std::size_t n)
{
  const auto* p = static_cast<const std::uint8_t*>(data);
  bytes_.insert(bytes_.end(), p, p + n);
}

void Encoder::Text16(const CString& text, std::size_t fieldChars)
{
  if (fieldChars == 0)
    return;
  const std::u16string units = Utf16Cut(text, fieldChars - 1);
  Text16(std::u16string_view(units), fieldChars);
}

// Writes exactly fieldChars units, the last of them zero, and ends the text at its first zero.
void Encoder::Text16(std::u16string_view text, std::size_t fieldChars)
{
  if (fieldChars == 0)
    return;
  std::size_t n = std::min(text.size(), fieldChars - 1);
  for (std::size_t i = 0; i < n; ++i) {
    if (text[i] == 0) {
      n = i;
      break;
    }
  }
  // Half a pair is dropped just where the text was shortened. In a field of 3, a letter and a pair
  // leave n at 2, on the first half, so the letter alone is kept and two zeros follow.
  if (n > 0 && n < text.size() && text[n - 1] >= 0xD800 && text[n - 1] < 0xDC00)
    --n;
  for (std::size_t i = 0; i < fieldChars; ++i)
    U16(i < n ? static_cast<std::uint16_t>(text[i]) : 0);
}

void Encoder::Text8(std::string_view text, std::size_t fieldBytes)
{
  if (fieldBytes == 0)
    return;
  // One byte is held back for the terminator, so Zeros adds at least one: "abc" in a field of 8
  // gets five zeros.
  std::size_t n = std::min(text.size(), fieldBytes - 1);
  const std::size_t zero = text.substr(0, n).find('\0');
  if (zero != std::string_view::npos)
    n = zero;
  Raw(text.data(), n);
  Zeros(fieldBytes - n);
}

// --- Decoder ---

void Decoder::Text16(char16_t* out, std::size_t fieldChars)
{
  if (fieldChars == 0)
    return;
  // The whole field is taken even if its text ends early, so the next read starts at the next
  // field.
  const std::uint8_t* p = Take(2 * fieldChars);
  for (std::size_t i = 0; i < fieldChars; ++i)
    out[i] = p ? static_cast<char16_t>(GetU16(p + 2 * i)) : u'\0';
  // A file may fill the field without a terminator; this gives up the last unit so that the result
  // is terminated.
  out[fieldChars - 1] = 0;
}

CString Decoder::Text16(std::size_t fieldChars)
{
  if (fieldChars == 0)
    return CString();
  const std::uint8_t* p = Take(2 * fieldChars);
  return p ? GetText(p, fieldChars, fieldChars - 1) : CString();
}

std::string Decoder::Text8(std::size_t fieldBytes)
{
  if (fieldBytes == 0)
    return std::string();
  const std::uint8_t* p = Take(fieldBytes);
  if (!p)
    return std::string();
  std::size_t n = 0;
  // The last byte is never part of the text: a field of 4 holding "abcd" gives "abc".
  while (n + 1 < fieldBytes && p[n])
    ++n;
  return std::string(reinterpret_cast<const char*>(p), n);
}

void Decoder::Raw(void* out, std::size_t n)
{
  // When too few bytes are left, out is zeroed, so the caller does not see its old content.
  const std::uint8_t* p = Take(n);
  if (p)
    std::memcpy(out, p, n);
  else if (n)
    std::memset(out, 0, n);
}

// --- Places taken ---

bool TakenRanges::Take(std::uint64_t begin, std::uint64_t end)
{
  // Ranges are half-open and do not overlap one another, so just the first one starting at or
  // after begin and the one before it can collide. With 10 to 20 taken, 20 to 30 fits, but 15 to
  // 25 is refused because 20 > 15.
  const auto after = ranges_.lower_bound(begin);
  if ((after != ranges_.end() && after->first < end) ||
      (after != ranges_.begin() && std::prev(after)->second > begin))
    return false;
  ranges_.emplace_hint(after, begin, end);
  return true;
}

// --- Sources ---

namespace {

bool SeekHandle(HANDLE file, std::uint64_t position)
{
  LARGE_INTEGER to{};
  to.QuadPart = static_cast<LONGLONG>(position);
  return SetFilePointerEx(file, to, nullptr, FILE_BEGIN) != 0;
}

} // namespace


bool ByteSource::ReadBytes(std::vector<std::uint8_t>& out, std::uint64_t n)
{
  // The length is checked before the buffer is resized, so a damaged count in a file cannot cause
  // a huge allocation.
  if (n > Remaining() || n > std::numeric_limits<std::size_t>::max())
    return false;
  out.resize(static_cast<std::size_t>(n));
  return n == 0 || Read(out.data(), static_cast<std::size_t>(n));
}

bool MemorySource::Read(void* buffer, std::size_t n)
{
  // position_ stays at or below size_, so this subtraction cannot wrap, while position_ + n could.
  // A refused read moves nothing.
  if (n > size_ - position_)
    return false;
  if (n)
    std::memcpy(buffer, data_ + position_, n);
  position_ += n;
  return true;
}

// Returns a pointer into the source's own memory without copying; it is good just as long as that
// memory is.
const std::uint8_t* MemorySource::View(std::size_t n)
{
  if (!data_ || n > size_ - position_)
    return nullptr;
  const std::uint8_t* at = data_ + position_;
  position_ += n;
  return at;
}

bool MemorySource::Seek(std::uint64_t position)
{
  if (position > size_)
    return false;
  position_ = static_cast<std::size_t>(position);
  return true;
}

// Reading starts where the handle already stands, not at the start of the file. The handle is not
// closed here, so its owner must keep it open.
HandleSource::HandleSource(HANDLE file) : file_(file)
{
  LARGE_INTEGER size{};
  if (file && file != INVALID_HANDLE_VALUE && GetFileSizeEx(file, &size) && size.QuadPart >= 0) {
    size_ = static_cast<std::uint64_t>(size.QuadPart);
    LARGE_INTEGER zero{}, at{};
    valid_ = SetFilePointerEx(file, zero, &at, FILE_CURRENT) != 0;
    position_ = valid_ ? static_cast<std::uint64_t>(at.QuadPart) : 0;
  }
}

bool HandleSource::Read(void* buffer, std::size_t n)
{
  if (!valid_ || n > Remaining())
    return false;
  auto* p = static_cast<std::uint8_t*>(buffer);
  std::size_t done = 0;
  while (done < n) {
    // ReadFile counts in 32 bits and may deliver less than asked, so large reads go in steps of at
    // most 1 GiB; 3 GiB takes at least three calls.
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(n - done, 1u << 30));
    DWORD got = 0;
    if (!::ReadFile(file_, p + done, want, &got, nullptr) || got == 0)
      return false;
    done += got;
    // Advancing with each step keeps position_ equal to the handle's own position, even if a later
    // step fails.
    position_ += got;
  }
  return true;
}

bool HandleSource::Seek(std::uint64_t position)
{
  if (!valid_ || position > size_ || !SeekHandle(file_, position))
    return false;
  position_ = position;
  return true;
}

// The underlying source is held by reference and must outlive this object. A block size of 0
// becomes 1.
BufferedSource::BufferedSource(ByteSource& in, std::size_t blockSize)
    : in_(in), block_(std::max<std::size_t>(blockSize, 1)), position_(in.Position())
{
}

// Makes the n bytes at position_ available in the block. Callers must pass n below the block size
// and within what remains, or a refill could hold too few. With bytes 0 to 4096 held, 10 bytes at
// 4090 end at 4100, so the block is refilled from 4090.
bool BufferedSource::Hold(std::size_t n)
{
  if (position_ >= blockStart_ && position_ + n <= blockStart_ + blockLength_)
    return true;
  const auto length = static_cast<std::size_t>(std::min<std::uint64_t>(block_.size(), Size() - position_));
  blockLength_ = 0; // the buffer holds nothing until the refill succeeds
  if (!in_.Seek(position_) || !in_.Read(block_.data(), length))
    return false;
  blockStart_ = position_;
  blockLength_ = length;
  return true;
}

bool BufferedSource::Read(void* buffer, std::size_t n)
{
  if (n > Remaining())
    return false;
  if (n == 0)
    return true;
  // A read as large as the block goes straight to the caller's buffer. The seek is needed because
  // the underlying source stands wherever the last refill or direct read left it.
  if (n >= block_.size()) {
    if (!in_.Seek(position_) || !in_.Read(buffer, n))
      return false;
    position_ += n;
    return true;
  }
  if (!Hold(n))
    return false;
  std::memcpy(buffer, block_.data() + (position_ - blockStart_), n);
  position_ += n;
  return true;
}

// The pointer refers to the block and is good until the next refill. On null the position has not
// moved, so the caller can use Read instead.
const std::uint8_t* BufferedSource::View(std::size_t n)
{
  if (n > Remaining() || n >= block_.size() || !Hold(n))
    return nullptr;
  const std::uint8_t* at = block_.data() + (position_ - blockStart_);
  position_ += n;
  return at;
}

bool BufferedSource::Seek(std::uint64_t position)
{
  if (position > Size())
    return false;
  // Just the number changes; the underlying source is moved at the next refill or direct read, so
  // going back within the held block costs no file access.
  position_ = position;
  return true;
}

// source_ is built from handle_, so handle_ must be declared first in the class. A null path or a
// failed open gives INVALID_HANDLE_VALUE, which HandleSource checks for.
InputFile::InputFile(const wchar_t* path)
    : handle_(path ? CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr)
                   : INVALID_HANDLE_VALUE),
      source_(handle_)
{
}

InputFile::~InputFile()
{
  if (handle_ != INVALID_HANDLE_VALUE)
    CloseHandle(handle_);
}

// --- Sinks ---

bool MemorySink::Write(const void* data, std::size_t n)
{
  // Overwrites from position_ and grows just for the part past the end: 8 bytes written at 96 of
  // 100 make 104.
  if (position_ + n > bytes_.size())
    bytes_.resize(position_ + n);
  if (n)
    std::memcpy(bytes_.data() + position_, data, n);
  position_ += n;
  return true;
}

bool MemorySink::Seek(std::uint64_t position)
{
  // Seeking past the end is refused, so a later write cannot leave a gap.
  if (position > bytes_.size())
    return false;
  position_ = static_cast<std::size_t>(position);
  return true;
}

bool HandleSink::Write(const void* data, std::size_t n)
{
  const auto* p = static_cast<const std::uint8_t*>(data);
  std::size_t done = 0;
  while (done < n) {
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(n - done, 1u << 30));
    DWORD written = 0;
    const BOOL ok = WriteFile(file_, p + done, want, &written, nullptr);
    // Bytes that reached the file are counted before the error check, so position_ is right after
    // a failed write too. A short write, as on a full disk, counts as failure.
    done += written;
    position_ += written;
    if (!ok || written != want)
      return false;
  }
  return true;
}

bool HandleSink::Seek(std::uint64_t position)
{
  // Unlike MemorySink, this sets no upper limit of its own; position_ changes just when the system
  // accepts the move.
  if (!SeekHandle(file_, position))
    return false;
  position_ = position;
  return true;
}

} // namespace designfile
