// Bytes of the design files: little-endian fields, fixed-width text fields, and the byte
// sources and sinks that the readers and writers work on. The surface, road and plane files of
// this library and the project files built on it all encode their fields through this one header.
//
// Every design file is encoded field by field, never by dumping or reading a structure whole:
// - integers little-endian, of the width the format names; reals IEEE-754 (float32/float64),
//   little-endian;
// - text in UTF-16LE fields of a fixed number of characters: the characters, a terminating
//   zero and zero fill to the end of the field, so a field of N characters holds N - 1 at
//   most (a cut never keeps half of a surrogate pair); `wchar_t` is 32-bit here, so texts go
//   through `char16_t` on their way in and out;
// - 8-bit text (signatures, a few names) in the system's ANSI code page, with the same
//   terminating zero and fill.
//
// `Decoder` never reads outside its bytes: a read past the end yields zero, the empty text or
// nothing, and marks the decoder failed, so a parser can decode a whole record and test `Ok`
// once. `ByteSource` reads exactly what is asked or fails, and knows the size of the file, so a
// reader can refuse a count or an offset that cannot fit before it allocates or seeks.
#pragma once

#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace designfile {

// --- Single fields at a place in a buffer (the caller has checked the bounds) ---

// An unsigned integer little-endian: on a little-endian machine its bytes are already in file
// order and go in one store.
template <class T> void PutLittleEndian(std::uint8_t* at, T v)
{
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(at, &v, sizeof v);
  } else {
    for (std::size_t i = 0; i < sizeof v; ++i)
      at[i] = std::uint8_t(v >> (8 * i));
  }
}
inline void PutU16(std::uint8_t* at, std::uint16_t v) { PutLittleEndian(at, v); }
inline void PutU32(std::uint8_t* at, std::uint32_t v) { PutLittleEndian(at, v); }
inline void PutU64(std::uint8_t* at, std::uint64_t v) { PutLittleEndian(at, v); }
inline void PutF64(std::uint8_t* at, double v)
{
  std::uint64_t bits;
  std::memcpy(&bits, &v, 8);
  PutU64(at, bits);
}
inline void PutF32(std::uint8_t* at, float v)
{
  std::uint32_t bits;
  std::memcpy(&bits, &v, 4);
  PutU32(at, bits);
}
// The same read back: one load on a little-endian machine (the compiler does not always merge
// the bytes' loads, and readers decode millions of fields).
template <class T> T GetLittleEndian(const std::uint8_t* at)
{
  T v = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&v, at, sizeof v);
  } else {
    for (std::size_t i = 0; i < sizeof v; ++i)
      v = static_cast<T>(v | (T(at[i]) << (8 * i)));
  }
  return v;
}
inline std::uint16_t GetU16(const std::uint8_t* at) { return GetLittleEndian<std::uint16_t>(at); }
inline std::uint32_t GetU32(const std::uint8_t* at) { return GetLittleEndian<std::uint32_t>(at); }
inline std::uint64_t GetU64(const std::uint8_t* at) { return GetLittleEndian<std::uint64_t>(at); }
inline double GetF64(const std::uint8_t* at)
{
  const std::uint64_t bits = GetU64(at);
  double v;
  std::memcpy(&v, &bits, 8);
  return v;
}
inline float GetF32(const std::uint8_t* at)
{
  const std::uint32_t bits = GetU32(at);
  float v;
  std::memcpy(&v, &bits, 4);
  return v;
}

// --- Text conversions ---

// The UTF-16 units of `text`, cut to at most `maxUnits` without splitting a surrogate pair.
std::u16string Utf16Cut(const CString& text, std::size_t maxUnits);
// The text of UTF-16 units: the units up to the first zero, at most `maxUnits`.
CString TextOf(const char16_t* units, std::size_t maxUnits);
// Writes at most maxChars UTF-16 units of text (never half a surrogate pair) into a field of
// fieldChars units at `at`, zero-terminated and zero-padded.
void PutText(std::uint8_t* at, std::size_t fieldChars, const CString& text, std::size_t maxChars);
// Reads a zero-terminated UTF-16LE field of at most maxChars units at `at`.
CString GetText(const std::uint8_t* at, std::size_t fieldChars, std::size_t maxChars);

// --- Appending fields ---

class Encoder {
public:
  Encoder() = default;
  explicit Encoder(std::size_t reserve) { bytes_.reserve(reserve); }

  void U8(std::uint8_t v) { bytes_.push_back(v); }
  void U16(std::uint16_t v);
  void U32(std::uint32_t v);
  void U64(std::uint64_t v);
  void I16(std::int16_t v) { U16(static_cast<std::uint16_t>(v)); }
  void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
  void F32(float v);
  void F64(double v);
  void Zeros(std::size_t n) { bytes_.insert(bytes_.end(), n, 0); }
  void Raw(const void* data, std::size_t n);
  // A UTF-16 field of `fieldChars` characters: at most fieldChars - 1 of them, then zeros.
  void Text16(const CString& text, std::size_t fieldChars);
  void Text16(std::u16string_view text, std::size_t fieldChars);
  // An 8-bit field of `fieldBytes` bytes: at most fieldBytes - 1 bytes of `text`, then zeros.
  void Text8(std::string_view text, std::size_t fieldBytes);

  std::size_t Size() const { return bytes_.size(); }
  const std::uint8_t* Data() const { return bytes_.data(); }
  std::uint8_t* Data() { return bytes_.data(); }
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
  void Clear() { bytes_.clear(); }

private:
  std::vector<std::uint8_t> bytes_;
};

// --- Reading fields, bounds-checked ---

class Decoder {
public:
  Decoder(const std::uint8_t* data, std::size_t size) : data_(data), size_(data ? size : 0) {}

  // The fixed-width fields are decoded in line: readers take millions of them per file.
  std::uint8_t U8()
  {
    const std::uint8_t* p = Take(1);
    return p ? p[0] : 0;
  }
  std::uint16_t U16()
  {
    const std::uint8_t* p = Take(2);
    return p ? GetU16(p) : 0;
  }
  std::uint32_t U32()
  {
    const std::uint8_t* p = Take(4);
    return p ? GetU32(p) : 0;
  }
  std::uint64_t U64()
  {
    const std::uint8_t* p = Take(8);
    return p ? GetU64(p) : 0;
  }
  std::int16_t I16() { return static_cast<std::int16_t>(U16()); }
  std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
  float F32()
  {
    const std::uint8_t* p = Take(4);
    return p ? GetF32(p) : 0.0f;
  }
  double F64()
  {
    const std::uint8_t* p = Take(8);
    return p ? GetF64(p) : 0.0;
  }
  // Reads a UTF-16 field of `fieldChars` characters and returns its text (up to the first
  // zero, never more than fieldChars - 1 characters).
  CString Text16(std::size_t fieldChars);
  // The same into a caller's array of at least `fieldChars` units, forced to end in a zero.
  void Text16(char16_t* out, std::size_t fieldChars);
  // Reads an 8-bit field of `fieldBytes` bytes: the bytes up to the first zero, at most
  // fieldBytes - 1 of them.
  std::string Text8(std::size_t fieldBytes);
  void Raw(void* out, std::size_t n);
  void Skip(std::size_t n) { Take(n); }

  bool Ok() const { return ok_; }
  std::size_t Position() const { return position_; }
  std::size_t Remaining() const { return size_ - position_; }

private:
  // The next n bytes, or null (and the decoder failed, at its end) when fewer are left.
  const std::uint8_t* Take(std::size_t n)
  {
    if (!ok_ || n > size_ - position_) {
      ok_ = false;
      position_ = size_;
      return nullptr;
    }
    const std::uint8_t* p = data_ + position_;
    position_ += n;
    return p;
  }

  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t position_ = 0;
  bool ok_ = true;
};

// --- Places taken in a file ---

// The byte ranges [begin, end) of a file that a reader has taken so far. A chain of records or
// chunks read from offsets in the file must never come back into the bytes of one read before:
// they would be counted twice, and a chain of records each standing inside the one before, with
// its array to the end of the file, would have the reader go over the file once per record.
class TakenRanges {
public:
  // Takes [begin, end) when it shares no byte with a range taken before; false otherwise.
  bool Take(std::uint64_t begin, std::uint64_t end);

private:
  std::map<std::uint64_t, std::uint64_t> ranges_; // begin -> end
};

// --- Byte sources ---

// A file or a block of memory read from front to back with explicit seeks. `Read` delivers
// exactly n bytes or fails (and leaves the position undefined); `Seek` fails beyond the end.
class ByteSource {
public:
  virtual ~ByteSource() = default;
  virtual bool Read(void* buffer, std::size_t n) = 0;
  virtual bool Seek(std::uint64_t position) = 0;
  virtual std::uint64_t Position() const = 0;
  virtual std::uint64_t Size() const = 0;

  std::uint64_t Remaining() const { return Position() <= Size() ? Size() - Position() : 0; }
  // Reads n bytes into `out` (resized to n) after checking that they are there, so a count
  // from the file never makes an allocation larger than the file.
  bool ReadBytes(std::vector<std::uint8_t>& out, std::uint64_t n);
  // The next n bytes where the source holds them, without copying, and the position moved past
  // them; valid until the next call. Null (nothing moved) when the source cannot lend them: read
  // them then.
  virtual const std::uint8_t* View(std::size_t n)
  {
    (void)n;
    return nullptr;
  }
};

class MemorySource : public ByteSource {
public:
  MemorySource(const std::uint8_t* data, std::size_t size) : data_(data), size_(data ? size : 0) {}
  bool Read(void* buffer, std::size_t n) override;
  const std::uint8_t* View(std::size_t n) override;
  bool Seek(std::uint64_t position) override;
  std::uint64_t Position() const override { return position_; }
  std::uint64_t Size() const override { return size_; }

private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t position_ = 0;
};

// An open file handle of the platform's file API (not owned). The size is taken when the
// source is made; the file's position is the source's.
class HandleSource : public ByteSource {
public:
  explicit HandleSource(HANDLE file);
  bool Valid() const { return valid_; }
  bool Read(void* buffer, std::size_t n) override;
  bool Seek(std::uint64_t position) override;
  std::uint64_t Position() const override { return position_; }
  std::uint64_t Size() const override { return size_; }

private:
  HANDLE file_;
  bool valid_ = false;
  std::uint64_t size_ = 0;
  std::uint64_t position_ = 0;
};

// A source that reads another in blocks: the many small reads and seeks of chunk walks (a chunk
// header, then its records, chunk after chunk) are served from one buffer, so reading a file takes
// a system call per block instead of two or three per chunk. A read that is not inside the buffer
// refills it from its own position; one of a block or more goes to the source directly. Its size
// and every refusal are the source's: a read past the end or a seek beyond it fails.
class BufferedSource : public ByteSource {
public:
  explicit BufferedSource(ByteSource& in, std::size_t blockSize = std::size_t(1) << 18);
  bool Read(void* buffer, std::size_t n) override;
  // Lends bytes of the buffer (refilled as a read would be); null for n of a block or more.
  const std::uint8_t* View(std::size_t n) override;
  bool Seek(std::uint64_t position) override;
  std::uint64_t Position() const override { return position_; }
  std::uint64_t Size() const override { return in_.Size(); }

private:
  // Makes the buffer hold n bytes (less than a block) from the position; false when they cannot
  // be read.
  bool Hold(std::size_t n);

  ByteSource& in_;
  std::vector<std::uint8_t> block_;
  std::uint64_t blockStart_ = 0; // file offset of the buffer's first byte
  std::size_t blockLength_ = 0;  // bytes of the file the buffer holds
  std::uint64_t position_;
};

// A file opened for reading with read sharing; closes on destruction.
class InputFile {
public:
  explicit InputFile(const wchar_t* path);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  bool IsOpen() const { return source_.Valid(); }
  HANDLE Handle() const { return handle_; }
  ByteSource& Source() { return source_; }

private:
  HANDLE handle_;
  HandleSource source_;
};

// --- Byte sinks ---

// Where a writer puts a file: writes at the position and may seek back to rewrite a header.
class ByteSink {
public:
  virtual ~ByteSink() = default;
  // Writes all n bytes or fails.
  virtual bool Write(const void* data, std::size_t n) = 0;
  virtual bool Seek(std::uint64_t position) = 0;
  virtual std::uint64_t Position() const = 0;

  bool Write(const Encoder& e) { return Write(e.Data(), e.Size()); }
};

// Bytes in memory (tests, and files built before they are saved).
class MemorySink : public ByteSink {
public:
  using ByteSink::Write;
  bool Write(const void* data, std::size_t n) override;
  bool Seek(std::uint64_t position) override;
  std::uint64_t Position() const override { return position_; }
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

private:
  std::vector<std::uint8_t> bytes_;
  std::size_t position_ = 0;
};

// An open file handle (not owned), such as the temporary of a `platform::AtomicFile`.
class HandleSink : public ByteSink {
public:
  explicit HandleSink(HANDLE file) : file_(file) {}
  using ByteSink::Write;
  bool Write(const void* data, std::size_t n) override;
  bool Seek(std::uint64_t position) override;
  std::uint64_t Position() const override { return position_; }

private:
  HANDLE file_;
  std::uint64_t position_ = 0;
};

} // namespace designfile
