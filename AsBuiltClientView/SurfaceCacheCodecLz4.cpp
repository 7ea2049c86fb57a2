#include "AsBuiltClientView/SurfaceCacheCodecLz4.h"

#include "AsBuiltCore/CodecPredictReal32.h"
#include "AsBuiltCore/InterleavedCellDescription.h"
#include "AsBuiltCore/StreamIo.h"
#include "RPC/MessageList.h"
#include "RPC/StreamBufferMessage.h"

#include <lz4.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <type_traits>
#include <vector>

namespace asbuilt_client_view {

namespace {

void PutU16(unsigned char* at, std::uint32_t value)
{
  at[0] = static_cast<unsigned char>(value);
  at[1] = static_cast<unsigned char>(value >> 8);
}

std::uint32_t GetU16(const unsigned char* at)
{
  return std::uint32_t(at[0]) | (std::uint32_t(at[1]) << 8);
}

void PutU32(unsigned char* at, std::uint32_t value)
{
  for (int i = 0; i < 4; ++i)
    at[i] = static_cast<unsigned char>(value >> (8 * i));
}

std::uint32_t GetU32(const unsigned char* at)
{
  return GetU16(at) | (GetU16(at + 2) << 16);
}

[[noreturn]] void DecompressionFailed()
{
  throw std::runtime_error("Decompression failed!");
}

// Reads an LZ4 length extension (bytes of 255 continue it) starting at in; false past end.
bool ExtendLength(const unsigned char*& in, const unsigned char* end, std::size_t& length)
{
  for (;;) {
    if (in == end)
      return false;
    const unsigned char byte = *in++;
    length += byte;
    if (byte != 255)
      return true;
  }
}

// The compressed size of the LZ4 block at [in, end) that decodes to exactly blockLength bytes,
// found by walking its sequences (nothing is decoded). 0 when the block does not end inside the
// input exactly at blockLength, so that LZ4's own safe decoder gets the block's exact size.
std::size_t CompressedBlockSize(const unsigned char* begin, const unsigned char* end, std::size_t blockLength)
{
  const unsigned char* in = begin;
  std::size_t produced = 0;
  for (;;) {
    // Short sequences (neither length extended) while they cannot reach the end of the input or
    // of the block: a token, at most 14 literals and an offset are at most 17 bytes, and the
    // token after them is read before the checks, so 18 bytes of input must be left; at most 14
    // literals and a match of at most 18 bytes are 32 bytes of the block. None of the checks
    // below can then fail and the block cannot end inside them. The walk then waits on each
    // token alone, not on the checks. The next token lies within the eight bytes from three
    // bytes after this one when this sequence has fewer than eight literals: that word is read
    // as soon as this token's place is known, so that finding the next token waits on this
    // token's literal count, not on a read from the place that count gives.
    constexpr std::ptrdiff_t kShortStepInput = 18;
    if (end - in >= kShortStepInput && blockLength - produced > 32) {
      unsigned token = *in;
      for (;;) {
        const std::size_t literals = token >> 4, match = token & 15;
        if (literals == 15 || match == 15)
          break;
        const unsigned char* next = in + 3 + literals;
        unsigned nextToken;
        if (literals < 8) [[likely]]
          nextToken = unsigned(asbuilt_core::LoadLE64(in + 3) >> (8 * literals)) & 0xFF;
        else
          nextToken = *next;
        in = next;
        produced += literals + match + 4;
        if (end - in < kShortStepInput || blockLength - produced <= 32)
          break;
        token = nextToken;
      }
    }
    if (in == end)
      return 0;
    const unsigned char token = *in++;
    std::size_t literals = token >> 4;
    if (literals == 15 && !ExtendLength(in, end, literals))
      return 0;
    if (literals > std::size_t(end - in) || literals > blockLength - produced)
      return 0;
    in += literals;
    produced += literals;
    if (produced == blockLength)
      return std::size_t(in - begin);
    if (end - in < 2)
      return 0;
    in += 2;
    std::size_t match = token & 15;
    if (match == 15 && !ExtendLength(in, end, match))
      return 0;
    match += 4;
    if (match > blockLength - produced)
      return 0;
    produced += match;
  }
}

// For each offset below 8, where byte i of a match of up to 18 bytes repeats from (i modulo the
// offset).
constexpr auto kRepeat = [] {
  std::array<std::array<std::uint8_t, 18>, 8> table{};
  for (std::size_t offset = 1; offset < 8; ++offset)
    for (std::size_t i = 0; i < 18; ++i)
      table[offset][i] = std::uint8_t(i % offset);
  return table;
}();

// Decodes short sequences (neither length extended) while the whole of each one, its copies
// included, lies inside the margins DecodeInterior keeps: at least 33 bytes of input left (a
// token, at most 14 literals, an offset and 16 bytes after them), at least 96 bytes of block left
// (at most 14 literals and an 18-byte match, each copy written at most 32 bytes from where it
// starts, 64 bytes before the block's end). Only the token's lengths and the match's offset are
// checked per sequence; a sequence that fails either is left where it starts. The next token is
// taken from a word read eight bytes at a time from just past this token's offset when fewer than
// eight literals come first, so that the walk to it waits on this token's literal count only.
[[gnu::always_inline]] inline void DecodeShort(const unsigned char*& in, const unsigned char* end,
                                               const unsigned char* history, unsigned char*& out,
                                               const unsigned char* blockEnd)
{
  constexpr std::ptrdiff_t kInput = 33, kOutput = 96;
  const unsigned char* ip = in;
  unsigned char* op = out;
  if (end - ip < kInput || blockEnd - op < kOutput)
    return;
  const unsigned char* const ipLast = end - kInput;
  const unsigned char* const opLast = blockEnd - kOutput;
  unsigned token = *ip;
  for (;;) {
    const std::size_t literals = token >> 4, match = (token & 15) + 4;
    if (literals == 15 || match == 19)
      break;
    const std::size_t offset = GetU16(ip + 1 + literals);
    unsigned char* const matchAt = op + literals;
    // Unsigned: an offset of 0 wraps and is refused with those reaching before the tile.
    if (offset - 1 >= std::size_t(matchAt - history))
      break;
    const unsigned char* const next = ip + 3 + literals;
    const unsigned nextToken =
        literals < 8 ? unsigned(asbuilt_core::LoadLE64(ip + 3) >> (8 * literals)) & 0xFF : unsigned(*next);
    std::memcpy(op, ip + 1, 16);
    const unsigned char* from = matchAt - offset;
    if (offset >= 16) {
      // Each 16-byte step reads only bytes written before it; the second is seldom needed.
      std::memcpy(matchAt, from, 16);
      if (match > 16) [[unlikely]]
        std::memcpy(matchAt + 16, from + 16, 16);
    } else if (offset >= 8) {
      std::memcpy(matchAt, from, 8);
      std::memcpy(matchAt + 8, from + 8, 8);
      std::memcpy(matchAt + 16, from + 16, 8);
    } else {
      // The match repeats its first `offset` bytes, which lie before it: each byte is read from
      // those rather than from the byte just written, so that the bytes do not wait on one another.
      const std::uint8_t* const repeat = kRepeat[offset].data();
      for (std::size_t i = 0; i < match; ++i)
        matchAt[i] = from[repeat[i]];
    }
    ip = next;
    op = matchAt + match;
    if (ip > ipLast || op > opLast)
      break;
    token = nextToken;
  }
  in = ip;
  out = op;
}

// Decodes, as LZ4's own decoder does, the sequences at the start of the block [out, blockEnd)
// whose input lies at least 16 bytes before the end of the input and whose output ends at least
// 64 bytes before the end of the block, with a match that reaches no further back than history
// (the start of the tile) and not onto itself. Such a sequence is neither the block's last nor
// one that LZ4's decoder refuses, so the block's end and the rest of it are then found and
// decoded from where this stops, exactly as they would have been from the block's start. Copies
// go 16 bytes at a time past their ends, within those margins; those bytes are written again by
// the sequences after. Moves in and out past what it decoded.
void DecodeInterior(const unsigned char*& in, const unsigned char* end, const unsigned char* history,
                    unsigned char*& out, const unsigned char* blockEnd)
{
  constexpr std::ptrdiff_t kInputMargin = 16, kOutputMargin = 64;
  const unsigned char* ip = in;
  unsigned char* op = out;
  for (;;) {
    DecodeShort(ip, end, history, op, blockEnd);
    if (end - ip <= 2 * kInputMargin || blockEnd - op <= kOutputMargin)
      break;
    const unsigned char* p = ip;
    const unsigned token = *p++;
    // Length extensions are read only while more than the margin of input is left.
    const unsigned char* const limit = end - kInputMargin;
    std::size_t literals = token >> 4;
    if (literals == 15 && !ExtendLength(p, limit, literals))
      break;
    // The literals and the offset end at least the margin before the end of the input (so that
    // a copy of the literals reads within it, and the match length's extension starts at most
    // at the limit).
    if (literals + 2 + kInputMargin > std::size_t(end - p))
      break;
    const std::size_t room = std::size_t(blockEnd - op) - kOutputMargin;
    if (literals > room)
      break;
    const unsigned char* literal = p;
    p += literals;
    const std::size_t offset = GetU16(p);
    p += 2;
    std::size_t match = token & 15;
    if (match == 15 && !ExtendLength(p, limit, match))
      break;
    match += 4;
    unsigned char* const matchAt = op + literals;
    if (p == limit || match > room - literals || offset == 0 || offset > std::size_t(matchAt - history))
      break;
    std::memcpy(op, literal, 16);
    for (std::size_t i = 16; i < literals; i += 16)
      std::memcpy(op + i, literal + i, 16);
    const unsigned char* from = matchAt - offset;
    if (offset >= 8 && match <= 24) {
      // A short match in three fixed steps, each reading only bytes the steps before it wrote.
      std::memcpy(matchAt, from, 8);
      std::memcpy(matchAt + 8, from + 8, 8);
      std::memcpy(matchAt + 16, from + 16, 8);
    } else if (offset >= 16) {
      for (std::size_t i = 0; i < match; i += 16)
        std::memcpy(matchAt + i, from + i, 16);
    } else if (offset >= 8) {
      for (std::size_t i = 0; i < match; i += 8)
        std::memcpy(matchAt + i, from + i, 8);
    } else {
      for (std::size_t i = 0; i < match; ++i)
        matchAt[i] = from[i];
    }
    op = matchAt + match;
    ip = p;
  }
  in = ip;
  out = op;
}

struct StreamFree {
  void operator()(LZ4_stream_t* stream) const { LZ4_freeStream(stream); }
};

} // namespace

SurfaceCacheCodecLz4::SurfaceCacheCodecLz4(std::uint32_t fourcc, std::uint32_t blockSize)
    : m_fourcc(fourcc), m_blockSize(blockSize)
{
}

bool SurfaceCacheCodecLz4::Encode(const unsigned char* source, std::size_t sourceBytes,
                                  std::unique_ptr<unsigned char[]>& encoded, std::size_t& encodedBytes)
{
  const std::size_t blocks = (sourceBytes + m_blockSize - 1) / m_blockSize;
  if (blocks > kMaxBlocks)
    throw std::runtime_error("Compression failed!");
  const std::size_t bound = std::size_t(LZ4_compressBound(int(m_blockSize)));
  const std::size_t header = kHeaderBytes + 2 * blocks;
  std::unique_ptr<unsigned char[]> out(new unsigned char[header + blocks * bound]);
  PutU32(out.get(), 0);
  PutU16(out.get() + 4, std::uint32_t(blocks));
  std::unique_ptr<LZ4_stream_t, StreamFree> stream(LZ4_createStream());
  if (!stream)
    throw std::runtime_error("Compression failed!");
  std::size_t written = header;
  for (std::size_t b = 0; b < blocks; ++b) {
    const std::size_t offset = b * m_blockSize;
    const int length = int(std::min<std::size_t>(m_blockSize, sourceBytes - offset));
    PutU16(out.get() + kHeaderBytes + 2 * b, std::uint32_t(length));
    const int packed = LZ4_compress_fast_continue(
        stream.get(), reinterpret_cast<const char*>(source + offset),
        reinterpret_cast<char*>(out.get() + written), length, LZ4_compressBound(length), 1);
    if (packed <= 0)
      throw std::runtime_error("Compression failed!");
    written += std::size_t(packed);
  }
  encoded = std::move(out);
  encodedBytes = written;
  return true;
}

bool SurfaceCacheCodecLz4::Decode(const unsigned char* encoded, std::size_t encodedBytes,
                                  unsigned char* destination, std::size_t destinationBytes)
{
  if (encodedBytes < kHeaderBytes)
    DecompressionFailed();
  const std::size_t blocks = GetU16(encoded + 4);
  const std::size_t header = kHeaderBytes + 2 * blocks;
  if (header > encodedBytes)
    DecompressionFailed();
  const unsigned char* in = encoded + header;
  const unsigned char* end = encoded + encodedBytes;
  std::size_t produced = 0;
  for (std::size_t b = 0; b < blocks; ++b) {
    const std::size_t length = GetU16(encoded + kHeaderBytes + 2 * b);
    if (length > destinationBytes - produced)
      DecompressionFailed();
    unsigned char* const block = destination + produced;
    unsigned char* out = block;
    DecodeInterior(in, end, destination, out, block + length);
    // The rest of the block goes to LZ4's decoder with its exact size, the tile decoded so far
    // before it (at most the 64 KiB a match reaches), as the blocks of one stream decode.
    const std::size_t rest = length - std::size_t(out - block);
    const std::size_t packed = rest ? CompressedBlockSize(in, end, rest) : 0;
    if (rest && !packed)
      DecompressionFailed();
    const std::size_t history = std::min<std::size_t>(std::size_t(out - destination), 64 * 1024);
    const int result = LZ4_decompress_safe_usingDict(
        reinterpret_cast<const char*>(in), reinterpret_cast<char*>(out), int(packed), int(rest),
        reinterpret_cast<const char*>(out - history), int(history));
    if (result < 0 || std::size_t(result) != rest)
      DecompressionFailed();
    in += packed;
    produced += length;
  }
  if (produced != destinationBytes)
    DecompressionFailed();
  return true;
}

namespace {

using asbuilt_core::CodecPredictReal32;

constexpr std::size_t kMaxCodedValueBytes = CodecPredictReal32::kMaxCodedBytes;

} // namespace

template <typename T, int Components>
bool SurfaceCacheCodecLz4Real<T, Components>::Encode(const unsigned char* source, std::size_t sourceBytes,
                                                     std::unique_ptr<unsigned char[]>& encoded,
                                                     std::size_t& encodedBytes)
{
  static_assert(std::is_same_v<T, float> && Components == 1, "only single 32-bit real cells are coded");
  serial::MessageList list;
  serial::MessageList::Create(list);
  {
    serial::StreamBufferWriteMessage<unsigned char> writer(list);
    // The intermediate stream is the row coding of the whole tile as one row.
    if (sourceBytes / 4 > std::numeric_limits<std::uint32_t>::max())
      throw std::runtime_error("Compression failed!");
    CodecPredictReal32().EncodeRow(source, 4, std::uint32_t(sourceBytes / 4), writer);
  }
  const std::size_t length = std::size_t(list.ByteCount());
  std::vector<unsigned char> flat(length);
  serial::StreamBufferReadMessage<unsigned char> reader(list);
  reader.Read(flat.data(), length);
  serial::MessageList::Free(list);
  if (!SurfaceCacheCodecLz4::Encode(flat.data(), length, encoded, encodedBytes))
    return false;
  PutU32(encoded.get(), std::uint32_t(length));
  return true;
}

template <typename T, int Components>
bool SurfaceCacheCodecLz4Real<T, Components>::Decode(const unsigned char* encoded, std::size_t encodedBytes,
                                                     unsigned char* destination, std::size_t destinationBytes)
{
  if (encodedBytes < 4)
    DecompressionFailed();
  const std::size_t cells = destinationBytes / 4;
  const std::size_t length = GetU32(encoded);
  if (length > 4 + kMaxCodedValueBytes * cells)
    DecompressionFailed();
  // Left uninitialised: the LZ4 decode fills every byte or throws.
  std::unique_ptr<unsigned char[]> intermediate(new unsigned char[length]);
  SurfaceCacheCodecLz4::Decode(encoded, encodedBytes, intermediate.get(), length);
  serial::StreamBufferReadMemory<unsigned char> reader(intermediate.get(), intermediate.get() + length);
  // The intermediate stream is the row coding of the whole tile as one row.
  CodecPredictReal32::DecodeValues(destination, 4, cells, reader);
  return true;
}

template class SurfaceCacheCodecLz4Real<float, 1>;

} // namespace asbuilt_client_view
