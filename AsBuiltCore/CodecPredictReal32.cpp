#include "AsBuiltCore/CodecPredictReal32.h"

#include "AsBuiltCore/StreamIo.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// The byte shuffle is chosen at run time: the build itself assumes SSE2 only.
#if defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__))
#define VELMORA_BYTE_SHUFFLE 1
#include <immintrin.h>
#include <smmintrin.h>
#include <tmmintrin.h>
#endif
#include <stdexcept>

namespace asbuilt_core {

namespace {

bool Empty(std::uint32_t bits)
{
  return bits == kNoHeightBits;
}

float F(std::uint32_t bits)
{
  return std::bit_cast<float>(bits);
}

std::uint32_t B(float value)
{
  return std::bit_cast<std::uint32_t>(value);
}

std::uint32_t Extrapolate(std::uint32_t a, std::uint32_t b)
{
  if (Empty(a) || Empty(b))
    return b;
  float difference = F(b) - F(a);
  return B(F(b) + difference);
}

bool IsNaN(std::uint32_t bits)
{
  return (bits & 0x7FFFFFFF) > 0x7F800000;
}

// The mean of two values; an empty one gives the other. Where both are NaNs the stored tiles
// carry the NaN of `first`, quietened (the rule of the processor the format was first built on),
// so that prediction does not depend on the order in which a compiler adds them.
std::uint32_t Average(std::uint32_t first, std::uint32_t second)
{
  if (Empty(first))
    return second;
  if (Empty(second))
    return first;
  if (IsNaN(first) && IsNaN(second))
    return first | 0x00400000;
  float sum = F(first) + F(second);
  return B(sum * 0.5f);
}

constexpr std::uint32_t kMantissa = 0x7FFFFF;

// Extrapolate without the floating-point unit where it is exact: when a, b and b + (b - a) share
// sign and exponent (a normal one), the difference is exact and the sum needs no rounding, so
// the float result is the integer sum of the bit patterns. Any other pair goes the float way.
std::uint32_t ExtrapolateFast(std::uint32_t a, std::uint32_t b)
{
  const std::uint32_t r = b + (b - a);
  if ((((a ^ b) | (r ^ b)) >> 23) == 0 && ((b >> 23) & 0xFF) - 1u < 254u)
    return r;
  return Extrapolate(a, b);
}

// Average without the floating-point unit where it is exact: for a and b of the same sign and
// exponent E the sum has exponent E + 1 and drops one bit, rounded half to even, and the halving
// is exact. E stops at 252 so that a rounding carry cannot reach infinity.
std::uint32_t AverageFast(std::uint32_t first, std::uint32_t second)
{
  if (((first ^ second) >> 23) == 0 && ((first >> 23) & 0xFF) - 1u < 252u) {
    const std::uint32_t t = (first & kMantissa) + (second & kMantissa);
    return (first & ~kMantissa) + (t >> 1) + (t & (t >> 1) & 1);
  }
  return Average(first, second);
}

std::uint32_t Load(const unsigned char* at)
{
  std::uint32_t bits;
  std::memcpy(&bits, at, 4);
  return bits;
}

void Store(unsigned char* at, std::uint32_t bits)
{
  std::memcpy(at, &bits, 4);
}

// Mean of the non-empty values, summed in double precision; 0 when there is none. Once the sum
// is a NaN it stays that NaN, the first one met (as the stored tiles have it), whatever order a
// compiler adds in.
class MeanSum {
public:
  void Add(std::uint32_t bits)
  {
    if (!Empty(bits)) {
      if (!std::isnan(m_sum))
        m_sum += double(F(bits));
      ++m_count;
    }
  }
  std::uint32_t Mean() const { return m_count ? B(float(m_sum / double(m_count))) : B(0.0f); }

private:
  double m_sum = 0;
  std::uint64_t m_count = 0;
};

std::uint32_t OrMean(std::uint32_t prediction, std::uint32_t mean)
{
  return Empty(prediction) ? mean : prediction;
}

// Prediction inside a row: the mean, then the previous value, then the extrapolation of the two
// before.
std::uint32_t PredictInRow(std::uint32_t x, std::uint32_t left, std::uint32_t left2, std::uint32_t mean)
{
  if (x == 0)
    return mean;
  if (x == 1)
    return OrMean(left, mean);
  return OrMean(ExtrapolateFast(left2, left), mean);
}

// Prediction inside a block; cur, above and above2 are the current row and the two over it.
std::uint32_t PredictInBlock(std::uint32_t x, std::uint32_t y, const std::uint32_t* cur,
                             const std::uint32_t* above, const std::uint32_t* above2, std::uint32_t mean)
{
  if (y == 0)
    return PredictInRow(x, x ? cur[x - 1] : 0, x > 1 ? cur[x - 2] : 0, mean);
  std::uint32_t a = above[x];
  std::uint32_t p;
  // Of two NaN neighbours the left one is taken in the second column, the upper one further on.
  if (x == 0)
    p = y == 1 ? a : ExtrapolateFast(above2[x], a);
  else if (x == 1)
    p = ExtrapolateFast(above[x - 1], AverageFast(cur[x - 1], a));
  else if (y == 1)
    p = ExtrapolateFast(above[x - 1], AverageFast(a, cur[x - 1]));
  else
    p = AverageFast(ExtrapolateFast(above2[x], a), ExtrapolateFast(cur[x - 2], cur[x - 1]));
  return OrMean(p, mean);
}

// Prediction inside a block from the third row and the third column on.
std::uint32_t PredictInner(std::uint32_t left2, std::uint32_t left, std::uint32_t above2, std::uint32_t above,
                           std::uint32_t mean)
{
  return OrMean(AverageFast(ExtrapolateFast(above2, above), ExtrapolateFast(left2, left)), mean);
}

// The most bytes one coded value takes: two control bytes, the exponent byte and three bytes of
// mantissa. A value whose window holds at least a word decodes from that word alone.
constexpr std::ptrdiff_t kWordBytes = 8;
static_assert(CodecPredictReal32::kMaxCodedBytes <= kWordBytes);

// A coded value apart from its prediction: the first control byte, the exponent byte (controls 1
// and 9) and the signed mantissa step (modulo 2^32, as the mantissa is added up).
struct Coded {
  std::uint32_t control;
  std::uint32_t exponent;
  std::uint32_t step;
};

// Reads the value at the word; returns its length in bytes, 0 for a bad first control byte.
inline unsigned ParseWord(std::uint64_t word, Coded& coded)
{
  const std::uint32_t control = std::uint32_t(word) & 0xFF;
  coded.control = control;
  if (control == 0) {
    coded.exponent = coded.step = 0;
    return 1;
  }
  if (control > 9)
    return 0;
  const unsigned at = control == 1 || control == 9 ? 2 : 1; // offset of the second control byte
  coded.exponent = std::uint32_t(word >> 8) & 0xFF;
  const std::uint64_t rest = word >> (8 * at);
  const std::uint32_t second = std::uint32_t(rest) & 0xFF;
  std::uint32_t magnitude;
  unsigned length;
  if ((second | 2) == 6) { // 4, 6
    magnitude = std::uint32_t(rest >> 8) & 0xFF;
    length = 1;
  } else if (second == 3 || second == 7) {
    magnitude = std::uint32_t(rest >> 8) & 0xFFFF;
    length = 2;
  } else if (second == 2 || second == 8) {
    magnitude = ((std::uint32_t(rest >> 8) & 0xFFFF) << 8) | (std::uint32_t(rest >> 24) & 0xFF);
    length = 3;
  } else {
    magnitude = 0;
    length = 0;
  }
  coded.step = second - 2u <= 2u ? 0u - magnitude : magnitude;
  return at + 1 + length;
}

// The value of a coded value against its prediction, as DecodeValue has it.
inline std::uint32_t Apply(const Coded& coded, std::uint32_t predicted)
{
  const std::uint32_t control = coded.control;
  const std::uint32_t predictedHi = predicted >> 23;
  std::uint32_t hi;
  if (control == 5)
    return ((predicted & kMantissa) + coded.step) | (predictedHi << 23);
  if (control == 0)
    return kNoHeightBits;
  if (control == 1)
    hi = (predictedHi & 0x100) | coded.exponent;
  else if (control == 9)
    hi = ((predictedHi ^ 0x100) & 0x100) | coded.exponent;
  else
    hi = (predictedHi & 0x100) | ((predictedHi + control - 5) & 0xFF);
  const std::uint32_t predictedMantissa = hi == predictedHi ? predicted & kMantissa : 0;
  return (predictedMantissa + coded.step) | (hi << 23);
}

// Reads the value at pos, which has fewer than a word of bytes up to end, from a copy padded with
// zeros; 0 when the value is damaged or does not end by end.
unsigned ParseTail(const unsigned char* pos, const unsigned char* end, Coded& coded)
{
  unsigned char padded[kWordBytes] = {};
  std::memcpy(padded, pos, std::size_t(end - pos));
  const unsigned length = ParseWord(LoadLE64(padded), coded);
  return length <= unsigned(end - pos) ? length : 0;
}

// Decodes the value at pos from the word there (at least kWordBytes readable) and moves pos past
// it, as DecodeValue does from a stream. False for a bad first control byte, leaving pos as it
// was, so that the stream path reports it.
inline bool DecodeWord(unsigned char*& pos, std::uint32_t predicted, std::uint32_t& value)
{
  Coded coded;
  const unsigned length = ParseWord(LoadLE64(pos), coded);
  if (!length)
    return false;
  pos += length;
  value = Apply(coded, predicted);
  return true;
}

#if defined(__SSE2__)
// Four values at pos (16 bytes readable, `bytes` holding them) that each have first control byte 5
// and a mantissa step of one or two bytes, the widths mixed: the four widths follow from one mask
// of the sixteen bytes (where the second control bytes of two-byte steps, 3 and 7, are) instead of
// from each value's bytes in turn; each lane then takes the four bytes from its value's start.
// Stores their steps and moves pos past them; false, with nothing stored, for any other four.
inline bool ParseMixedFour(unsigned char*& pos, __m128i bytes, __m128i& steps)
{
  const unsigned marks = unsigned(_mm_movemask_epi8(
      _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(3)), _mm_cmpeq_epi8(bytes, _mm_set1_epi8(7)))));
  unsigned at[5];
  at[0] = 0;
  for (int i = 0; i < 4; ++i)
    at[i + 1] = at[i] + 3 + ((marks >> (at[i] + 1)) & 1);
  // Four values that do not all start with a 5 are let go before anything is gathered.
  const unsigned fives = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(5))));
  if (!((fives >> at[1]) & (fives >> at[2]) & (fives >> at[3]) & fives & 1))
    return false;
  std::uint32_t lanes[4];
  for (int i = 0; i < 4; ++i)
    std::memcpy(&lanes[i], pos + at[i], 4);
  const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lanes));
  const __m128i wide = _mm_cmpeq_epi32(_mm_and_si128(four, _mm_set1_epi32(0xFBFF)), _mm_set1_epi32(0x0305));
  const __m128i narrow = _mm_cmpeq_epi32(_mm_and_si128(four, _mm_set1_epi32(0xFDFF)), _mm_set1_epi32(0x0405));
  if (_mm_movemask_epi8(_mm_or_si128(wide, narrow)) != 0xFFFF)
    return false;
  const __m128i mask = _mm_or_si128(_mm_set1_epi32(0xFF), _mm_and_si128(wide, _mm_set1_epi32(0xFF00)));
  const __m128i magnitude = _mm_and_si128(_mm_srli_epi32(four, 16), mask);
  // Second control bytes 3 and 4 step down.
  const __m128i second = _mm_and_si128(_mm_srli_epi32(four, 8), _mm_set1_epi32(0xFF));
  const __m128i negative = _mm_cmplt_epi32(second, _mm_set1_epi32(5));
  steps = _mm_sub_epi32(_mm_xor_si128(magnitude, negative), negative);
  pos += at[4];
  return true;
}
#endif

#if defined(VELMORA_BYTE_SHUFFLE)
// Where the four values of ParseMixedFour lie in their sixteen bytes, by the bytes that can be a
// second control byte: the first value's is byte 1, the second's byte 4 or 5, the third's 7 to 9,
// the fourth's 10 to 13. A key holds, for each of these ten bytes, whether it is 3 or 7 (the
// second control byte of a two-byte step); its entry gathers each value's bytes into a lane of
// four (control, second control, magnitude, and for a one-byte step a zero) and gives the four
// values' length.
struct MixedFourLayout {
  alignas(16) std::uint8_t gather[1024][16];
  std::uint8_t length[1024];
};

constexpr unsigned kSecondControlAt[10] = {1, 4, 5, 7, 8, 9, 10, 11, 12, 13};

constexpr MixedFourLayout MakeMixedFourLayout()
{
  MixedFourLayout layout{};
  for (unsigned key = 0; key < 1024; ++key) {
    unsigned at = 0;
    for (unsigned value = 0; value < 4; ++value) {
      unsigned wide = 0;
      for (unsigned bit = 0; bit < 10; ++bit)
        if (kSecondControlAt[bit] == at + 1)
          wide = (key >> bit) & 1;
      for (unsigned byte = 0; byte < 4; ++byte)
        layout.gather[key][4 * value + byte] = std::uint8_t(byte < 3 + wide ? at + byte : 0x80);
      at += 3 + wide;
    }
    layout.length[key] = std::uint8_t(at);
  }
  return layout;
}

constexpr MixedFourLayout kMixedFourLayout = MakeMixedFourLayout();

// ParseMixedFour by one byte shuffle: the key of the marks of the sixteen bytes picks where the
// values lie, without working out one value's place from the one before it.
[[gnu::target("ssse3")]] inline bool ParseMixedFourShuffled(unsigned char*& pos, __m128i bytes, __m128i& steps)
{
  const unsigned marks = unsigned(_mm_movemask_epi8(
      _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(3)), _mm_cmpeq_epi8(bytes, _mm_set1_epi8(7)))));
  const unsigned key = ((marks >> 1) & 1) | ((marks >> 3) & 6) | ((marks >> 4) & 0x3F8);
  const __m128i four = _mm_shuffle_epi8(
      bytes, _mm_load_si128(reinterpret_cast<const __m128i*>(kMixedFourLayout.gather[key])));
  const __m128i wide = _mm_cmpeq_epi32(_mm_and_si128(four, _mm_set1_epi32(0xFBFF)), _mm_set1_epi32(0x0305));
  const __m128i narrow = _mm_cmpeq_epi32(_mm_and_si128(four, _mm_set1_epi32(0xFDFF)), _mm_set1_epi32(0x0405));
  if (_mm_movemask_epi8(_mm_or_si128(wide, narrow)) != 0xFFFF)
    return false;
  // A one-byte step's lane has a zero for its magnitude's high byte.
  const __m128i magnitude = _mm_srli_epi32(four, 16);
  // Second control bytes 3 and 4 step down.
  const __m128i second = _mm_and_si128(_mm_srli_epi32(four, 8), _mm_set1_epi32(0xFF));
  const __m128i negative = _mm_cmplt_epi32(second, _mm_set1_epi32(5));
  steps = _mm_sub_epi32(_mm_xor_si128(magnitude, negative), negative);
  pos += kMixedFourLayout.length[key];
  return true;
}
#endif

#if defined(VELMORA_BYTE_SHUFFLE)
// The first twelve of the sixteen bytes, three to a lane, each lane's last byte zero.
[[gnu::target("ssse3")]] inline __m128i NarrowLanesShuffled(__m128i bytes)
{
  return _mm_shuffle_epi8(bytes, _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1));
}
#endif

#if defined(__SSE2__)
// Lane i holds the bytes from 3 i on of the sixteen bytes at pos (`bytes`), at least the first three
// of them (by the byte shuffle when kShuffle).
template <bool kShuffle> [[gnu::always_inline]] inline __m128i NarrowLanes(const unsigned char* pos, __m128i bytes)
{
#if defined(VELMORA_BYTE_SHUFFLE)
  if constexpr (kShuffle)
    return NarrowLanesShuffled(bytes);
#endif
  std::uint32_t lanes[4];
  for (int i = 0; i < 4; ++i)
    std::memcpy(&lanes[i], pos + 3 * i, 4);
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(lanes));
}

// ParseMixedFour, by the byte shuffle when kShuffle.
template <bool kShuffle> [[gnu::always_inline]] inline bool ParseMixed(unsigned char*& pos, __m128i bytes, __m128i& steps)
{
#if defined(VELMORA_BYTE_SHUFFLE)
  if constexpr (kShuffle)
    return ParseMixedFourShuffled(pos, bytes, steps);
#endif
  return ParseMixedFour(pos, bytes, steps);
}

// Four values at pos (16 bytes readable) with one-byte steps (5, 4 or 6, magnitude; `bytes` holds
// the sixteen): stores their steps and moves pos past them. False, with nothing stored, for any
// other four.
template <bool kShuffle>
[[gnu::always_inline]] inline bool ParseNarrowFour(unsigned char*& pos, __m128i bytes, __m128i& steps)
{
  // Three bytes a value; each lane takes the four bytes from a value's start.
  const __m128i narrow = NarrowLanes<kShuffle>(pos, bytes);
  const __m128i narrowHead = _mm_and_si128(narrow, _mm_set1_epi32(0xFDFF));
  if (_mm_movemask_epi8(_mm_cmpeq_epi32(narrowHead, _mm_set1_epi32(0x0405))) != 0xFFFF)
    return false;
  const __m128i magnitude = _mm_and_si128(_mm_srli_epi32(narrow, 16), _mm_set1_epi32(0xFF));
  const __m128i negative = _mm_cmpeq_epi32(_mm_and_si128(narrow, _mm_set1_epi32(0x0200)), _mm_setzero_si128());
  steps = _mm_sub_epi32(_mm_xor_si128(magnitude, negative), negative);
  pos += 12;
  return true;
}

// Four values at pos (16 bytes readable) that all have first control byte 5 and a mantissa step
// of one byte (5, 4 or 6, magnitude) or of two (5, 3 or 7, two bytes), all alike or mixed: stores
// their steps and moves pos past them. False, with nothing stored, for any other four. Four
// one-byte steps are tried first when kNarrowFirst, else four two-byte steps.
template <bool kShuffle, bool kNarrowFirst = false>
[[gnu::always_inline]] inline bool ParsePlainFour(unsigned char*& pos, __m128i& steps)
{
  const __m128i zero = _mm_setzero_si128();
  // Two-byte steps: each 32-bit lane is 5, 3 or 7, the magnitude.
  const __m128i wide = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pos));
  if constexpr (kNarrowFirst) {
    if (ParseNarrowFour<kShuffle>(pos, wide, steps))
      return true;
  }
  const __m128i wideHead = _mm_and_si128(wide, _mm_set1_epi32(0xFBFF));
  if (_mm_movemask_epi8(_mm_cmpeq_epi32(wideHead, _mm_set1_epi32(0x0305))) == 0xFFFF) {
    const __m128i magnitude = _mm_srli_epi32(wide, 16);
    const __m128i negative = _mm_cmpeq_epi32(_mm_and_si128(wide, _mm_set1_epi32(0x0400)), zero);
    steps = _mm_sub_epi32(_mm_xor_si128(magnitude, negative), negative);
    pos += 16;
    return true;
  }
  // Four one-byte steps cannot follow a first value with a two-byte step.
  if (kNarrowFirst || (pos[1] | 4) == 7 || !ParseNarrowFour<kShuffle>(pos, wide, steps))
    return ParseMixed<kShuffle>(pos, wide, steps);
  return true;
}
#endif

#if defined(__SSE2__)
// Running sums across the four lanes: lane i holds the sum of lanes 0 to i.
inline __m128i PrefixSum(__m128i x)
{
  x = _mm_add_epi32(x, _mm_slli_si128(x, 4));
  return _mm_add_epi32(x, _mm_slli_si128(x, 8));
}

// Stores the four lanes at element, stride bytes apart.
inline void StoreFour(unsigned char* element, std::size_t stride, __m128i values)
{
  if (stride == 4) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(element), values);
    return;
  }
  std::uint32_t four[4];
  _mm_storeu_si128(reinterpret_cast<__m128i*>(four), values);
  for (std::size_t i = 0; i < 4; ++i)
    std::memcpy(element + i * stride, &four[i], 4);
}
#endif

struct StreamDecoded {
  std::uint32_t value;
  unsigned char* pos;
  unsigned char* end;
};

// One value through the stream's own reads, from pos on; returns the window after it.
[[gnu::noinline]] StreamDecoded DecodeFromStream(Stream& stream, unsigned char* pos, std::uint32_t predicted)
{
  stream.readPos = pos;
  CodecPredictReal32::Coder coder{0, nullptr, &stream};
  const std::uint32_t value = CodecPredictReal32::DecodeValue(coder, predicted);
  return {value, stream.readPos, stream.readEnd};
}

// Decodes values straight out of a stream's read window. A value with less than a word of window
// left, or a damaged one, goes through the stream's own reads, which refill the window or throw
// where the stream ends, so every stream and every input ends as DecodeValue has it. The window
// lives in the decoder (never behind a pointer the cells are written through), so it stays in
// registers.
class WindowDecoder {
public:
  explicit WindowDecoder(Stream& stream) : m_stream(stream), m_pos(stream.readPos), m_end(stream.readEnd) {}

  std::uint32_t Next(std::uint32_t predicted)
  {
    std::uint32_t value;
    if (m_end - m_pos >= kWordBytes && DecodeWord(m_pos, predicted, value)) [[likely]]
      return value;
    const StreamDecoded decoded = DecodeFromStream(m_stream, m_pos, predicted);
    m_pos = decoded.pos;
    m_end = decoded.end;
    return decoded.value;
  }

#if defined(__SSE2__)
  // The steps of the next four values when all four are plain (see ParsePlainFour).
  template <bool kShuffle> bool PlainFour(__m128i& steps)
  {
    return m_end - m_pos >= 16 && ParsePlainFour<kShuffle>(m_pos, steps);
  }
#endif

  // The window from the read position on and its length, for reads that look ahead; Skip moves
  // past bytes such a read used.
  const unsigned char* Window() const { return m_pos; }
  std::ptrdiff_t WindowBytes() const { return m_end - m_pos; }
  void Skip(std::size_t bytes) { m_pos += bytes; }

  // True, past it, when the next value in the window is an empty cell (which needs no prediction).
  bool NextEmpty()
  {
    if (m_pos == m_end || *m_pos != 0)
      return false;
    ++m_pos;
    return true;
  }

  // Hands the read position back to the stream.
  void Finish()
  {
    m_stream.readPos = m_pos;
  }

private:
  Stream& m_stream;
  unsigned char* m_pos;
  unsigned char* m_end;
};

// Runs of whole blocks decode in two passes: first the coded values of up to four blocks are
// read (their lengths do not depend on the values), then the four blocks' values are worked out
// side by side, one block a lane of a vector, so that four chains of predictions run at once.
constexpr std::uint32_t kSide = InterleavedRasterCodec::kBlockSide;
constexpr std::uint32_t kCells = kSide * kSide;
constexpr std::uint32_t kLanes = 4;

// The step recorded for an empty cell: no mantissa step of a value comes near it.
constexpr std::uint32_t kEmptyStep = 0x80000000u;

// The coded values of up to four whole blocks, a block a lane: the mantissa steps (kEmptyStep for
// an empty cell) and, packed, the first control byte and the exponent byte of the values with
// another first control byte than 5 (the predicted exponent) or 0 (empty). A row that has such a
// value is "mixed"; only mixed rows have their kinds, 0 for the values the steps tell. Each row's
// empty cells are also kept as bits (bit x for column x), so that the row arithmetic tells from
// a few bit operations where empty cells lie.
struct LaneRecords {
  std::uint32_t step[kLanes][kCells];
  std::uint16_t kind[kLanes][kCells];
  std::uint8_t mixedRow[kLanes][kSide];
  std::uint64_t emptyBits[kLanes][kSide];
  std::uint32_t mean[kLanes];

  Coded At(std::uint32_t cell, std::uint32_t lane) const
  {
    const std::uint32_t cellStep = step[lane][cell];
    if (mixedRow[lane][cell / kSide]) {
      const std::uint32_t kindBits = kind[lane][cell];
      if (kindBits)
        return {kindBits & 0xFF, kindBits >> 8, cellStep};
    }
    return {cellStep == kEmptyStep ? 0u : 5u, 0, cellStep};
  }
};

// Marks run (1 to 16) empty cells from cell on in a lane's rows of empty bits; the run may go on
// into the next row.
inline void MarkEmpty(std::uint64_t* rows, std::uint32_t cell, std::uint32_t run)
{
  const std::uint32_t row = cell / kSide, column = cell % kSide;
  const std::uint64_t ones = (std::uint64_t(1) << run) - 1;
  rows[row] |= ones << column;
  if (column + run > kSide)
    rows[row + 1] |= ones >> (kSide - column);
}

#if defined(VELMORA_BYTE_SHUFFLE)
// Eight values at pos (28 bytes readable) with one-byte steps (5, 4 or 6, magnitude: 24 bytes), one
// sixteen-byte half each of a 256-bit vector: the bytes of each value gathered into a lane, its
// fourth byte zero. False for any other eight.
[[gnu::target("avx2"), gnu::always_inline]] inline bool NarrowEight(const unsigned char* pos, __m256i& lanes)
{
  const __m256i gather = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, 0, 1, 2, -1, 3,
                                          4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  lanes = _mm256_shuffle_epi8(
      _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pos))),
                              _mm_loadu_si128(reinterpret_cast<const __m128i*>(pos + 12)), 1),
      gather);
  const __m256i head = _mm256_and_si256(lanes, _mm256_set1_epi32(0xFDFF));
  return _mm256_movemask_epi8(_mm256_cmpeq_epi32(head, _mm256_set1_epi32(0x0405))) == -1;
}

// The signed mantissa steps of the eight values NarrowEight gathered (second control byte 4 steps
// down).
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i NarrowEightSteps(__m256i lanes)
{
  const __m256i magnitude = _mm256_srli_epi32(lanes, 16);
  const __m256i negative =
      _mm256_cmpeq_epi32(_mm256_and_si256(lanes, _mm256_set1_epi32(0x0200)), _mm256_setzero_si256());
  return _mm256_sub_epi32(_mm256_xor_si256(magnitude, negative), negative);
}
#endif

#if defined(VELMORA_BYTE_SHUFFLE)
// Reads the run of values with one-byte steps at pos eight at a time into a lane's steps from cell
// on, while whole eights fit in the block; returns the cell after them and moves pos past them.
// The eight read four bytes past themselves; a roomy window holds them, as the values before the
// eight take at most six bytes each, and the 28 bytes read are fewer than eight values' most.
template <bool kRoomy>
[[gnu::target("avx2")]] std::uint32_t NarrowEightRun(unsigned char*& pos, const unsigned char* end,
                                                     std::uint32_t* steps, std::uint32_t cell)
{
  __m256i eight;
  while ((kRoomy || end - pos >= 28) && cell + 8 <= kCells && NarrowEight(pos, eight)) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(steps + cell), NarrowEightSteps(eight));
    pos += 24;
    cell += 8;
  }
  return cell;
}
#endif

// Reads a whole block's values from the window at pos into a lane, moving pos past them. False
// when they do not all lie before end or one is damaged. kRoomy: the window holds the most bytes
// the block's values code in and the sixteen that the reads of four values may look at past
// them, so that no value checks the room it has.
template <bool kRoomy, bool kShuffle, bool kNarrowFirst = false, bool kWide = false>
[[gnu::always_inline]] inline bool ParseBlockCells(unsigned char*& pos, const unsigned char* end, LaneRecords& records, std::uint32_t lane)
{
  std::uint32_t* steps = records.step[lane];
  std::uint16_t* kinds = records.kind[lane];
  std::uint8_t* mixed = records.mixedRow[lane];
  std::uint64_t* empty = records.emptyBits[lane];
  std::memset(mixed, 0, kSide);
  std::memset(empty, 0, kSide * sizeof(std::uint64_t));
  for (std::uint32_t cell = 0; cell < kCells; ++cell) {
    Coded coded;
    unsigned length;
    if (kRoomy || end - pos >= kWordBytes) {
      const std::uint64_t word = LoadLE64(pos);
      // Empty cells, a zero byte each.
      if ((word & 0xFF) == 0) {
#if defined(__SSE2__)
        // As many as sixteen bytes hold: sixteen records are written, those past the run are
        // written again by the cells that follow.
        if ((kRoomy || end - pos >= 16) && cell + 16 <= kCells) {
          const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pos));
          const unsigned zeros = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_setzero_si128())));
          const std::uint32_t run = std::uint32_t(std::countr_zero(~zeros));
          const __m128i emptySteps = _mm_set1_epi32(int(kEmptyStep));
          for (std::uint32_t i = 0; i < 16; i += 4)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(steps + cell + i), emptySteps);
          MarkEmpty(empty, cell, run);
          pos += run;
          cell += run - 1;
          continue;
        }
#endif
        const std::uint32_t run =
            std::min<std::uint32_t>(word ? std::uint32_t(std::countr_zero(word)) / 8 : 8, kCells - cell);
        for (std::uint32_t i = 0; i < run; ++i)
          steps[cell + i] = kEmptyStep;
        MarkEmpty(empty, cell, run);
        pos += run;
        cell += run - 1;
        continue;
      }
#if defined(__SSE2__)
      // The usual values, a predicted exponent and a one- or two-byte mantissa step, four at a
      // time: their fixed lengths let the processor run ahead to the next four.
      if ((kRoomy || end - pos >= 16) && cell + 4 <= kCells) {
        __m128i four;
        if (ParsePlainFour<kShuffle, kNarrowFirst>(pos, four)) {
          // Plain values come in long runs: the next fours are read without the checks above.
          do {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(steps + cell), four);
            cell += 4;
#if defined(VELMORA_BYTE_SHUFFLE)
            if constexpr (kWide)
              cell = NarrowEightRun<kRoomy>(pos, end, steps, cell);
#endif
          } while ((kRoomy || end - pos >= 16) && cell + 4 <= kCells &&
                   ParsePlainFour<kShuffle, kNarrowFirst>(pos, four));
          --cell;
          continue;
        }
      }
#endif
      // One plain value on its own, on a path of its own length.
      if ((word & 0xFDFF) == 0x0405 || (word & 0xFBFF) == 0x0305) {
        const bool narrow = (word & 0xFDFF) == 0x0405;
        const std::uint32_t magnitude = std::uint32_t(word >> 16) & (narrow ? 0xFFu : 0xFFFFu);
        const std::uint32_t negative = std::uint32_t((word >> 8) & 0xFF) < 5;
        steps[cell] = (magnitude ^ (0u - negative)) + negative;
        pos += narrow ? 3 : 4;
        continue;
      }
      length = ParseWord(word, coded);
    } else {
      length = ParseTail(pos, end, coded);
    }
    if (!length)
      return false;
    pos += length;
    steps[cell] = coded.control ? coded.step : kEmptyStep;
    if (coded.control == 0) {
      MarkEmpty(empty, cell, 1);
    } else if (coded.control != 5) {
      // The row's kinds start at 0 when it turns mixed; its plain and empty values write none.
      if (!mixed[cell / kSide])
        std::memset(kinds + cell / kSide * kSide, 0, kSide * sizeof(std::uint16_t));
      mixed[cell / kSide] = 1;
      kinds[cell] = std::uint16_t(coded.control | (coded.exponent << 8));
    }
  }
  return true;
}

#if defined(VELMORA_BYTE_SHUFFLE)
// ParseBlockCells with the byte shuffle, everything it calls worked out in its body.
template <bool kRoomy, bool kNarrowFirst>
[[gnu::target("ssse3")]] bool ParseBlockCellsShuffled(unsigned char*& pos, const unsigned char* end,
                                                                   LaneRecords& records, std::uint32_t lane)
{
  return ParseBlockCells<kRoomy, true, kNarrowFirst>(pos, end, records, lane);
}

// ParseBlockCells with the byte shuffle and one-byte steps eight at a time.
template <bool kRoomy>
[[gnu::target("avx2")]] bool ParseBlockCellsWide(unsigned char*& pos, const unsigned char* end, LaneRecords& records,
                                                 std::uint32_t lane)
{
  return ParseBlockCells<kRoomy, true, true, true>(pos, end, records, lane);
}
#endif

// Reads a whole block's mean and values from the window at pos into a lane, moving pos past them.
// False when they do not all lie before end or one is damaged. `narrowFirst` tells whether the
// byte-shuffle read tries four one-byte steps before four two-byte ones, and is set for the next
// block: neighbouring blocks of a surface are alike, and a block whose values take fewer than 3.5
// bytes on average has more one-byte steps than two-byte ones.
bool ParseBlock(unsigned char*& pos, const unsigned char* end, LaneRecords& records, std::uint32_t lane,
                bool& narrowFirst)
{
  if (end - pos < 4)
    return false;
  records.mean[lane] = std::uint32_t(pos[0]) | (std::uint32_t(pos[1]) << 8) | (std::uint32_t(pos[2]) << 16) |
                       (std::uint32_t(pos[3]) << 24);
  pos += 4;
  constexpr std::ptrdiff_t kRoom = std::ptrdiff_t(kCells) * CodecPredictReal32::kMaxCodedBytes + 16;
  const bool roomy = end - pos >= kRoom;
#if defined(VELMORA_BYTE_SHUFFLE)
  if (CodecPredictReal32::UsesByteShuffle()) {
    const unsigned char* const start = pos;
    const bool wide = narrowFirst && CodecPredictReal32::UsesWideVectors();
    const bool parsed =
        wide ? (roomy ? ParseBlockCellsWide<true>(pos, end, records, lane)
                      : ParseBlockCellsWide<false>(pos, end, records, lane))
        : narrowFirst ? (roomy ? ParseBlockCellsShuffled<true, true>(pos, end, records, lane)
                               : ParseBlockCellsShuffled<false, true>(pos, end, records, lane))
                    : (roomy ? ParseBlockCellsShuffled<true, false>(pos, end, records, lane)
                             : ParseBlockCellsShuffled<false, false>(pos, end, records, lane));
    narrowFirst = 2 * (pos - start) < 7 * std::ptrdiff_t(kCells);
    return parsed;
  }
#endif
  return roomy ? ParseBlockCells<true, false>(pos, end, records, lane)
               : ParseBlockCells<false, false>(pos, end, records, lane);
}

// Whether the block at pos (its mean, then its values) looks like one of mostly one-byte steps, by
// its third and fourth values: the first two, predicted from the mean and from the one before,
// take larger steps than the values after them.
bool StartsNarrow(const unsigned char* pos, const unsigned char* end)
{
  pos += 4;
  for (int i = 0; i < 2; ++i) {
    Coded coded;
    const unsigned length = end - pos >= kWordBytes ? ParseWord(LoadLE64(pos), coded) : 0;
    if (!length)
      return false;
    pos += length;
  }
  return end - pos >= 6 && pos[0] == 5 && (pos[1] | 2) == 6 && pos[3] == 5 && (pos[4] | 2) == 6;
}

// Row y of a block from column `from` on, each value against the prediction the coder used.
template <typename CodedAt>
void RowExact(std::uint32_t y, std::uint32_t from, std::uint32_t width, std::uint32_t* cur,
              const std::uint32_t* above, const std::uint32_t* above2, std::uint32_t mean, CodedAt codedAt)
{
  for (std::uint32_t x = from; x < width; ++x) {
    const Coded coded = codedAt(x);
    // An empty cell needs no prediction.
    if (coded.control == 0) {
      cur[x] = kNoHeightBits;
      continue;
    }
    const std::uint32_t predicted = x >= 2 && y >= 2
                                        ? PredictInner(cur[x - 2], cur[x - 1], above2[x], above[x], mean)
                                        : PredictInBlock(x, y, cur, above, above2, mean);
    cur[x] = Apply(coded, predicted);
  }
}

// Three rows of four lanes: the cell x of lane l at [x * kLanes + l].
struct alignas(16) LaneRows {
  std::uint32_t cells[3][kSide * kLanes];
};

// Row y of one lane from column `from` on, worked out one value after the other.
void LaneRowExact(const LaneRecords& records, std::uint32_t lane, std::uint32_t y, std::uint32_t from,
                  std::uint32_t* cur, const std::uint32_t* above, const std::uint32_t* above2,
                  std::uint32_t to = kSide)
{
  std::uint32_t c[kSide], a[kSide], a2[kSide];
  for (std::uint32_t x = 0; x < kSide; ++x) {
    c[x] = cur[x * kLanes + lane];
    a[x] = above[x * kLanes + lane];
    a2[x] = above2[x * kLanes + lane];
  }
  RowExact(y, from, to, c, a, a2, records.mean[lane],
           [&](std::uint32_t x) { return records.At(y * kSide + x, lane); });
  for (std::uint32_t x = from; x < to; ++x)
    cur[x * kLanes + lane] = c[x];
}

#if defined(__SSE2__)
// Row 0 or 1 of four lanes from the third column on, in integer arithmetic that equals
// ExtrapolateFast and AverageFast while every value involved has the sign and exponent of the
// lane's second cell (row 0) or of the second cell above (row 1), an exponent from 1 to 252, and
// every value is plain (no mixed row, no empty cell). Row 0 predicts the extrapolation of the two
// on the left, row 1 the extrapolation of the cell above-left through the mean of the cells above
// and on the left. Returns a bit for each lane where that does not hold; such a lane's row is then
// worked out again.
unsigned LaneRowTop(const LaneRecords& records, std::uint32_t y, std::uint32_t* cur,
                    const std::uint32_t* above)
{
  unsigned lanes = 0;
  for (std::uint32_t lane = 0; lane < kLanes; ++lane)
    if (records.mixedRow[lane][y] || records.emptyBits[lane][y])
      lanes |= 1u << lane;
  if (lanes == 0xF)
    return lanes;
  const __m128i mantissa = _mm_set1_epi32(int(kMantissa));
  const __m128i one = _mm_set1_epi32(1);
  auto load = [](const std::uint32_t* at) { return _mm_load_si128(reinterpret_cast<const __m128i*>(at)); };
  __m128i left2 = load(cur), left = load(cur + kLanes);
  const __m128i hi = _mm_andnot_si128(mantissa, y == 0 ? left : load(above + kLanes));
  const __m128i exponent = _mm_sub_epi32(_mm_and_si128(_mm_srli_epi32(hi, 23), _mm_set1_epi32(0xFF)), one);
  __m128i bad = _mm_or_si128(_mm_cmplt_epi32(exponent, _mm_setzero_si128()),
                             _mm_cmpgt_epi32(exponent, _mm_set1_epi32(251)));
  __m128i off = _mm_or_si128(_mm_xor_si128(left2, hi), _mm_xor_si128(left, hi));
  const std::uint32_t row = y * kSide;
  for (std::uint32_t x = 2; x < kSide; ++x) {
    const __m128i step = _mm_set_epi32(int(records.step[3][row + x]), int(records.step[2][row + x]),
                                       int(records.step[1][row + x]), int(records.step[0][row + x]));
    __m128i predicted;
    if (y == 0) {
      predicted = _mm_add_epi32(left, _mm_sub_epi32(left, left2));
    } else {
      const __m128i a = load(above + x * kLanes), aboveLeft = load(above + (x - 1) * kLanes);
      const __m128i t = _mm_add_epi32(_mm_and_si128(a, mantissa), _mm_and_si128(left, mantissa));
      const __m128i half = _mm_srli_epi32(t, 1);
      const __m128i average =
          _mm_add_epi32(_mm_add_epi32(hi, half), _mm_and_si128(_mm_and_si128(t, half), one));
      predicted = _mm_add_epi32(average, _mm_sub_epi32(average, aboveLeft));
      // The cell above-left was the cell above one column before (or gave hi), and the mean of
      // two mantissas is one: neither needs a check of its own.
      off = _mm_or_si128(off, _mm_xor_si128(a, hi));
    }
    const __m128i value = _mm_add_epi32(predicted, step);
    off = _mm_or_si128(off, _mm_or_si128(_mm_xor_si128(predicted, hi), _mm_xor_si128(value, hi)));
    _mm_store_si128(reinterpret_cast<__m128i*>(cur + x * kLanes), value);
    left2 = left;
    left = value;
  }
  // Only sign and exponent bits count.
  bad = _mm_or_si128(bad, _mm_cmpgt_epi32(_mm_srli_epi32(off, 23), _mm_setzero_si128()));
  return lanes | unsigned(_mm_movemask_ps(_mm_castsi128_ps(bad)));
}
#endif

#if defined(__SSE2__)
// Each lane's sign and exponent for row y (y >= 2): those of its cell above the third column, or
// of its block's mean where that cell is empty.
inline __m128i LaneRowBinade(const LaneRecords& records, const std::uint32_t* above)
{
  const __m128i cell = _mm_load_si128(reinterpret_cast<const __m128i*>(above + 2 * kLanes));
  const __m128i mean = _mm_loadu_si128(reinterpret_cast<const __m128i*>(records.mean));
  const __m128i empty = _mm_cmpeq_epi32(cell, _mm_set1_epi32(int(kNoHeightBits)));
  const __m128i from = _mm_or_si128(_mm_and_si128(empty, mean), _mm_andnot_si128(empty, cell));
  return _mm_andnot_si128(_mm_set1_epi32(int(kMantissa)), from);
}

// A cell of four lanes from the third row and column on where no cell of the three rows is empty:
// stores it at `at` and moves left and left2 on; bad gathers the lanes' values off the binade hi.
template <bool kAboveKnown>
inline void PlainCell(__m128i a, __m128i a2, __m128i step, __m128i hi, __m128i& left, __m128i& left2,
                      __m128i& bad, std::uint32_t* at)
{
  const __m128i mantissa = _mm_set1_epi32(int(kMantissa));
  const __m128i upward = _mm_add_epi32(a, _mm_sub_epi32(a, a2));
  const __m128i leftward = _mm_add_epi32(left, _mm_sub_epi32(left, left2));
  // The sum of the two mantissas is t = 2 (left - hi) + c, with c = mantissa(upward) - (left2 -
  // hi), a small signed number wherever left, left2 and upward lie in the binade (elsewhere the
  // lane is marked bad below). Its half, rounded half to even, is then f = left - hi + (c >> 1),
  // plus one where c is odd and f is odd; f is odd exactly where left + (c >> 1) is, as hi has no
  // low bits. All but the newest left value is worked out beforehand, so that one cell waits on
  // the one before it for three steps only: g = left + (c >> 1), g & (c & 1), their sum.
  const __m128i c = _mm_sub_epi32(_mm_add_epi32(_mm_and_si128(upward, mantissa), hi), left2);
  const __m128i odd = _mm_and_si128(c, _mm_set1_epi32(1));
  const __m128i g = _mm_add_epi32(left, _mm_srai_epi32(c, 1));
  const __m128i value = _mm_add_epi32(_mm_add_epi32(g, step), _mm_and_si128(g, odd));
  // The two rows above were worked out in this binade already when kAboveKnown. The mean of two
  // mantissas is one, so the average needs no check of its own.
  if constexpr (!kAboveKnown)
    bad = _mm_or_si128(bad, _mm_or_si128(_mm_xor_si128(a, hi), _mm_xor_si128(a2, hi)));
  bad = _mm_or_si128(bad, _mm_or_si128(_mm_or_si128(_mm_xor_si128(upward, hi), _mm_xor_si128(leftward, hi)),
                                       _mm_xor_si128(value, hi)));
  _mm_store_si128(reinterpret_cast<__m128i*>(at), value);
  left2 = left;
  left = value;
}

// Bit 4 k is set where bits 4 k to 4 k + 3 are all zero; the others are clear.
inline std::uint64_t ZeroNibbles(std::uint64_t bits)
{
  bits |= bits >> 1;
  bits |= bits >> 2;
  return ~bits & 0x1111111111111111u;
}

// The processor's own ways of decoding: the byte-shuffle read (SSSE3), the blends of the row
// arithmetic and the eight-at-a-time runs (both AVX2). Each is in use where the processor has it,
// unless a caller turned it off.
enum class Way { kByteShuffle, kBlends, kWideVectors };

bool Supported(Way way)
{
#if defined(VELMORA_BYTE_SHUFFLE)
  if (way == Way::kByteShuffle)
    return __builtin_cpu_supports("ssse3") != 0;
  return __builtin_cpu_supports("avx2") != 0; // the blends and the wide vectors
#else
  (void)way;
  return false;
#endif
}

std::atomic<bool>& InForce(Way way)
{
  static std::atomic<bool> ways[3] = {Supported(Way::kByteShuffle), Supported(Way::kBlends),
                                      Supported(Way::kWideVectors)};
  return ways[int(way)];
}

// The constants of the row arithmetic of four lanes.
struct RowConstants {
  explicit RowConstants(const LaneRecords& records)
      : mean(_mm_loadu_si128(reinterpret_cast<const __m128i*>(records.mean)))
  {
  }
  const __m128i mantissa = _mm_set1_epi32(int(kMantissa));
  const __m128i one = _mm_set1_epi32(1);
  const __m128i none = _mm_set1_epi32(int(kNoHeightBits));
  const __m128i emptyStep = _mm_set1_epi32(int(kEmptyStep));
  const __m128i mean; // each lane's block's mean
};

// One cell of four lanes.
inline __m128i LoadLanes(const std::uint32_t* at)
{
  return _mm_load_si128(reinterpret_cast<const __m128i*>(at));
}

#if defined(VELMORA_BYTE_SHUFFLE)
// Select by one blend instruction.
[[gnu::target("avx2")]] inline __m128i Blend(__m128i mask, __m128i a, __m128i b)
{
  return _mm_blendv_epi8(b, a, mask);
}
#endif

// Where mask (each lane all ones or all zeros), a; elsewhere b; by one blend when kBlend.
template <bool kBlend = false>
[[gnu::always_inline]] inline __m128i Select(__m128i mask, __m128i a, __m128i b)
{
#if defined(VELMORA_BYTE_SHUFFLE)
  if constexpr (kBlend)
    return Blend(mask, a, b);
#endif
  return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}

// The third column on of row y (y >= 2) for all four lanes at once, in integer arithmetic that
// equals the float predictions while every value involved is empty or has the lane's sign and
// exponent `hi` and every value is coded against its prediction's exponent (control 5) or empty
// (no mixed row). Empty neighbours and predictions take the float rules' choices: an extrapolation
// with an empty end is its nearer end, a mean with an empty side the other side, an empty
// prediction the block's mean. Returns a bit for each lane where that does not hold somewhere in
// the row; such a lane's row is then worked out again.
template <bool kAboveKnown, bool kEmpties, bool kBlend = false>
unsigned LaneRowFast(const LaneRecords& records, std::uint32_t y, __m128i hi, std::uint32_t* cur,
                     const std::uint32_t* above, const std::uint32_t* above2)
{
  const RowConstants k(records);
  const __m128i mantissa = k.mantissa, one = k.one, none = k.none, emptyStep = k.emptyStep, mean = k.mean;
  // Sign or exponent bits of x apart from hi, where x is not empty.
  auto off = [&](__m128i x) { return _mm_andnot_si128(_mm_cmpeq_epi32(x, none), _mm_xor_si128(x, hi)); };
  // An exponent of 0, or of 253 and above, is left to the float path.
  const __m128i exponent = _mm_sub_epi32(_mm_and_si128(_mm_srli_epi32(hi, 23), _mm_set1_epi32(0xFF)), one);
  __m128i bad = _mm_or_si128(_mm_cmplt_epi32(exponent, _mm_setzero_si128()),
                             _mm_cmpgt_epi32(exponent, _mm_set1_epi32(251)));
  __m128i left2 = LoadLanes(cur), left = LoadLanes(cur + kLanes);
  bad = _mm_or_si128(bad, _mm_or_si128(off(left2), off(left)));
  auto plain = [&](std::uint32_t x, __m128i step, __m128i& laneBad) {
    PlainCell<kAboveKnown>(LoadLanes(above + x * kLanes), LoadLanes(above2 + x * kLanes), step, hi, left,
                           left2, laneBad, cur + x * kLanes);
  };
  auto cell = [&](std::uint32_t x, __m128i step) {
    if constexpr (!kEmpties) {
      plain(x, step, bad);
      return;
    }
    const __m128i a = LoadLanes(above + x * kLanes), a2 = LoadLanes(above2 + x * kLanes);
    const __m128i aNone = _mm_cmpeq_epi32(a, none), leftNone = _mm_cmpeq_epi32(left, none);
    const __m128i upwardEnd = _mm_or_si128(aNone, _mm_cmpeq_epi32(a2, none));
    const __m128i leftwardEnd = _mm_or_si128(leftNone, _mm_cmpeq_epi32(left2, none));
    const __m128i upward = Select<kBlend>(upwardEnd, a, _mm_add_epi32(a, _mm_sub_epi32(a, a2)));
    const __m128i leftward =
        Select<kBlend>(leftwardEnd, left, _mm_add_epi32(left, _mm_sub_epi32(left, left2)));
    const __m128i t = _mm_add_epi32(_mm_and_si128(leftward, mantissa), _mm_and_si128(upward, mantissa));
    const __m128i half = _mm_srli_epi32(t, 1);
    const __m128i average =
        _mm_add_epi32(_mm_add_epi32(hi, half), _mm_and_si128(_mm_and_si128(t, half), one));
    // Extrapolations are empty exactly where their near ends are.
    const __m128i predicted = Select<kBlend>(aNone, Select<kBlend>(leftNone, mean, leftward),
                                             Select<kBlend>(leftNone, upward, average));
    const __m128i emptyCell = _mm_cmpeq_epi32(step, emptyStep);
    const __m128i value = Select<kBlend>(emptyCell, none, _mm_add_epi32(predicted, step));
    // The two rows above were worked out in this binade already when kAboveKnown.
    if constexpr (!kAboveKnown)
      bad = _mm_or_si128(bad, _mm_or_si128(off(a), off(a2)));
    bad = _mm_or_si128(bad, _mm_or_si128(_mm_andnot_si128(upwardEnd, _mm_xor_si128(upward, hi)),
                                         _mm_andnot_si128(leftwardEnd, _mm_xor_si128(leftward, hi))));
    bad = _mm_or_si128(bad, _mm_andnot_si128(emptyCell, _mm_or_si128(_mm_xor_si128(predicted, hi),
                                                                     _mm_xor_si128(value, hi))));
    _mm_store_si128(reinterpret_cast<__m128i*>(cur + x * kLanes), value);
    left2 = left;
    left = value;
  };
  // Bit x (x a multiple of four) of plainGroups is set where the four cells from x on take the
  // short way; of emptyGroups where they are empty in every lane, of someEmptyGroups in some lane.
  // Empty cells are known from the coded values: a value worked out in the binade is never the
  // no-height bits, and one worked out another way in the rows above is checked against the
  // binade before the short way uses it (or those rows were worked out in the binade).
  std::uint64_t plainGroups = 0, emptyGroups = 0, someEmptyGroups = 0;
  if constexpr (kEmpties) {
    plainGroups = emptyGroups = ~std::uint64_t(0);
    for (std::uint32_t lane = 0; lane < kLanes; ++lane) {
      const std::uint64_t* bits = records.emptyBits[lane];
      const std::uint64_t here = bits[y];
      const std::uint64_t near = here | (here << 1) | (here << 2) | bits[y - 1] | bits[y - 2];
      const std::uint64_t allEmpty = ZeroNibbles(~here);
      plainGroups &= ZeroNibbles(near) | allEmpty;
      emptyGroups &= allEmpty;
      someEmptyGroups |= allEmpty;
    }
  }
  const std::uint32_t row = y * kSide;
  const std::uint32_t* steps[kLanes] = {records.step[0] + row, records.step[1] + row, records.step[2] + row,
                                        records.step[3] + row};
  for (std::uint32_t x = 2; x < 4; ++x)
    cell(x, _mm_set_epi32(int(steps[3][x]), int(steps[2][x]), int(steps[1][x]), int(steps[0][x])));
  for (std::uint32_t x = 4; x < kSide; x += 4) {
    // The steps of four cells of the four lanes, turned from lane after lane to side by side.
    auto four = [&](std::uint32_t lane) {
      return _mm_loadu_si128(reinterpret_cast<const __m128i*>(steps[lane] + x));
    };
    const __m128i s0 = four(0), s1 = four(1), s2 = four(2), s3 = four(3);
    const __m128i t0 = _mm_unpacklo_epi32(s0, s1), t1 = _mm_unpacklo_epi32(s2, s3);
    const __m128i t2 = _mm_unpackhi_epi32(s0, s1), t3 = _mm_unpackhi_epi32(s2, s3);
    const __m128i v[4] = {_mm_unpacklo_epi64(t0, t1), _mm_unpackhi_epi64(t0, t1), _mm_unpacklo_epi64(t2, t3),
                          _mm_unpackhi_epi64(t2, t3)};
    if constexpr (kEmpties) {
      // Four cells where each lane has either four empty cells or none empty among them, the two
      // on their left and the two rows above, take the short way of rows without empty cells;
      // the empty lanes then get the no-height bits, and what the short way made of them counts
      // for nothing. Four empty cells in every lane need no arithmetic at all.
      if ((plainGroups >> x) & 1) {
        if ((emptyGroups >> x) & 1) {
          for (std::uint32_t i = 0; i < 4; ++i)
            _mm_store_si128(reinterpret_cast<__m128i*>(cur + (x + i) * kLanes), none);
          left = left2 = none;
          continue;
        }
        if (((someEmptyGroups >> x) & 1) == 0) {
          for (std::uint32_t i = 0; i < 4; ++i)
            plain(x + i, v[i], bad);
          continue;
        }
        __m128i allEmpty = _mm_cmpeq_epi32(v[0], emptyStep);
        for (std::uint32_t i = 1; i < 4; ++i)
          allEmpty = _mm_and_si128(allEmpty, _mm_cmpeq_epi32(v[i], emptyStep));
        __m128i laneBad = _mm_setzero_si128();
        for (std::uint32_t i = 0; i < 4; ++i)
          plain(x + i, v[i], laneBad);
        bad = _mm_or_si128(bad, _mm_andnot_si128(allEmpty, laneBad));
        for (std::uint32_t i = 0; i < 4; ++i)
          _mm_store_si128(reinterpret_cast<__m128i*>(cur + (x + i) * kLanes),
                          Select<kBlend>(allEmpty, none, LoadLanes(cur + (x + i) * kLanes)));
        left = Select<kBlend>(allEmpty, none, left);
        left2 = Select<kBlend>(allEmpty, none, left2);
        continue;
      }
    }
    cell(x, v[0]);
    cell(x + 1, v[1]);
    cell(x + 2, v[2]);
    cell(x + 3, v[3]);
  }
  // Only sign and exponent bits count.
  const __m128i exact = _mm_cmpeq_epi32(_mm_srli_epi32(bad, 23), _mm_setzero_si128());
  unsigned lanes = ~unsigned(_mm_movemask_ps(_mm_castsi128_ps(exact))) & 0xF;
  for (std::uint32_t lane = 0; lane < kLanes; ++lane)
    if (records.mixedRow[lane][y])
      lanes |= 1u << lane;
  return lanes;
}
#endif

#if defined(__SSE2__)
// The first two cells of row y (y >= 2) for all four lanes at once, where integer arithmetic gives
// what ExtrapolateFast, AverageFast and Apply give: both cells plain (first control byte 5) and
// every value involved (the cells above, the extrapolations, the mean and the two values) in the
// sign and exponent of the lane's cell above the first, an exponent from 1 to 252. Stores them and
// returns true; false, with nothing stored, where that does not hold in some lane.
inline bool LaneRowEdge(const LaneRecords& records, std::uint32_t y, std::uint32_t* cur,
                        const std::uint32_t* above, const std::uint32_t* above2)
{
  const std::uint32_t cell = y * kSide;
  auto gather = [&](auto column, std::uint32_t at) {
    return _mm_set_epi32(int(column[3][at]), int(column[2][at]), int(column[1][at]), int(column[0][at]));
  };
  for (std::uint32_t lane = 0; lane < kLanes; ++lane)
    if (records.At(cell, lane).control != 5 || records.At(cell + 1, lane).control != 5)
      return false;
  const __m128i mantissa = _mm_set1_epi32(int(kMantissa));
  auto load = [](const std::uint32_t* at) { return _mm_load_si128(reinterpret_cast<const __m128i*>(at)); };
  const __m128i a2 = load(above2), a = load(above), a1 = load(above + kLanes);
  const __m128i hi = _mm_andnot_si128(mantissa, a);
  const __m128i upward = _mm_add_epi32(a, _mm_sub_epi32(a, a2));
  const __m128i first = _mm_add_epi32(upward, gather(records.step, cell));
  const __m128i t = _mm_add_epi32(_mm_and_si128(first, mantissa), _mm_and_si128(a1, mantissa));
  const __m128i half = _mm_srli_epi32(t, 1);
  const __m128i average =
      _mm_add_epi32(_mm_add_epi32(hi, half), _mm_and_si128(_mm_and_si128(t, half), _mm_set1_epi32(1)));
  const __m128i diagonal = _mm_add_epi32(average, _mm_sub_epi32(average, a));
  const __m128i second = _mm_add_epi32(diagonal, gather(records.step, cell + 1));
  const __m128i off =
      _mm_or_si128(_mm_or_si128(_mm_or_si128(_mm_xor_si128(a2, hi), _mm_xor_si128(upward, hi)),
                                _mm_or_si128(_mm_xor_si128(first, hi), _mm_xor_si128(a1, hi))),
                   _mm_or_si128(_mm_or_si128(_mm_xor_si128(average, hi), _mm_xor_si128(diagonal, hi)),
                                _mm_xor_si128(second, hi)));
  const __m128i exponent =
      _mm_sub_epi32(_mm_and_si128(_mm_srli_epi32(hi, 23), _mm_set1_epi32(0xFF)), _mm_set1_epi32(1));
  const __m128i bad = _mm_or_si128(_mm_cmpgt_epi32(_mm_srli_epi32(off, 23), _mm_setzero_si128()),
                                   _mm_or_si128(_mm_cmplt_epi32(exponent, _mm_setzero_si128()),
                                                _mm_cmpgt_epi32(exponent, _mm_set1_epi32(251))));
  if (_mm_movemask_epi8(bad))
    return false;
  _mm_store_si128(reinterpret_cast<__m128i*>(cur), first);
  _mm_store_si128(reinterpret_cast<__m128i*>(cur + kLanes), second);
  return true;
}

// LaneRowTop for rows with empty cells (in the row, or for row 1 in the row above): an empty
// neighbour or prediction takes the float rules' choice, as in LaneRowFast. Row 0 extrapolates
// the two on the left (the left one where the one before it is empty, the mean where the left one
// is), row 1 extrapolates the cell above-left through the mean of the cells above and on the left
// (a mean with an empty side is the other side; an extrapolation with an empty end its nearer
// end; an empty prediction the block's mean). The binade is that of the lane's second cell (row
// 0) or the second cell above (row 1), or of its block's mean where that cell is empty.
unsigned LaneRowTopEmpties(const LaneRecords& records, std::uint32_t y, std::uint32_t* cur,
                           const std::uint32_t* above)
{
  unsigned lanes = 0;
  for (std::uint32_t lane = 0; lane < kLanes; ++lane)
    if (records.mixedRow[lane][y])
      lanes |= 1u << lane;
  if (lanes == 0xF)
    return lanes;
  const RowConstants k(records);
  const __m128i mantissa = k.mantissa, one = k.one, none = k.none, emptyStep = k.emptyStep, mean = k.mean;
  __m128i left2 = LoadLanes(cur), left = LoadLanes(cur + kLanes);
  __m128i left2None = _mm_cmpeq_epi32(left2, none), leftNone = _mm_cmpeq_epi32(left, none);
  const __m128i from = y == 0 ? left : LoadLanes(above + kLanes);
  const __m128i hi = _mm_andnot_si128(mantissa, Select(_mm_cmpeq_epi32(from, none), mean, from));
  const __m128i exponent = _mm_sub_epi32(_mm_and_si128(_mm_srli_epi32(hi, 23), _mm_set1_epi32(0xFF)), one);
  __m128i bad = _mm_or_si128(_mm_cmplt_epi32(exponent, _mm_setzero_si128()),
                             _mm_cmpgt_epi32(exponent, _mm_set1_epi32(251)));
  // Sign or exponent bits of x apart from hi, where x is not empty.
  auto off = [&](__m128i x) { return _mm_andnot_si128(_mm_cmpeq_epi32(x, none), _mm_xor_si128(x, hi)); };
  __m128i offBits = _mm_or_si128(off(left2), off(left));
  __m128i aboveLeft = LoadLanes(above + kLanes);
  __m128i aboveLeftNone = _mm_cmpeq_epi32(aboveLeft, none);
  if (y == 1)
    offBits = _mm_or_si128(offBits, off(aboveLeft));
  const std::uint32_t row = y * kSide;
  for (std::uint32_t x = 2; x < kSide; ++x) {
    const __m128i step = _mm_set_epi32(int(records.step[3][row + x]), int(records.step[2][row + x]),
                                       int(records.step[1][row + x]), int(records.step[0][row + x]));
    const __m128i emptyCell = _mm_cmpeq_epi32(step, emptyStep);
    __m128i predicted;
    if (y == 0) {
      const __m128i leftward = Select(left2None, left, _mm_add_epi32(left, _mm_sub_epi32(left, left2)));
      predicted = Select(leftNone, mean, leftward);
    } else {
      const __m128i a = LoadLanes(above + x * kLanes);
      const __m128i aNone = _mm_cmpeq_epi32(a, none);
      const __m128i t = _mm_add_epi32(_mm_and_si128(a, mantissa), _mm_and_si128(left, mantissa));
      const __m128i half = _mm_srli_epi32(t, 1);
      const __m128i both = _mm_add_epi32(_mm_add_epi32(hi, half), _mm_and_si128(_mm_and_si128(t, half), one));
      const __m128i average = Select(aNone, left, Select(leftNone, a, both));
      const __m128i averageNone = _mm_and_si128(aNone, leftNone);
      const __m128i diagonal = Select(_mm_or_si128(aboveLeftNone, averageNone), average,
                                      _mm_add_epi32(average, _mm_sub_epi32(average, aboveLeft)));
      predicted = Select(averageNone, mean, diagonal);
      // The mean of two mantissas of the binade is in it; the cell above-left was the cell above
      // one column before.
      offBits = _mm_or_si128(offBits, off(a));
      aboveLeft = a;
      aboveLeftNone = aNone;
    }
    const __m128i value = Select(emptyCell, none, _mm_add_epi32(predicted, step));
    offBits = _mm_or_si128(offBits, _mm_andnot_si128(emptyCell, _mm_or_si128(_mm_xor_si128(predicted, hi),
                                                                             _mm_xor_si128(value, hi))));
    _mm_store_si128(reinterpret_cast<__m128i*>(cur + x * kLanes), value);
    left2 = left;
    left = value;
    // A value worked out in the binade is never the no-height bits: its cell is empty exactly
    // where its coded value is.
    left2None = leftNone;
    leftNone = emptyCell;
  }
  // Only sign and exponent bits count.
  bad = _mm_or_si128(bad, _mm_cmpgt_epi32(_mm_srli_epi32(offBits, 23), _mm_setzero_si128()));
  return lanes | unsigned(_mm_movemask_ps(_mm_castsi128_ps(bad)));
}

using LaneRowFastFn = unsigned (*)(const LaneRecords&, std::uint32_t, __m128i, std::uint32_t*,
                                   const std::uint32_t*, const std::uint32_t*);

#if defined(VELMORA_BYTE_SHUFFLE)
// LaneRowFast for rows with empty cells, its choices made by blend instructions.
template <bool kAboveKnown>
[[gnu::target("avx2"), gnu::flatten]] unsigned
LaneRowFastBlended(const LaneRecords& records, std::uint32_t y, __m128i hi, std::uint32_t* cur,
                   const std::uint32_t* above, const std::uint32_t* above2)
{
  return LaneRowFast<kAboveKnown, true, true>(records, y, hi, cur, above, above2);
}
#endif

// LaneRowFast for lanes whose two rows above are known in the binade, and for rows with empty cells.
LaneRowFastFn LaneRowFastFor(bool aboveKnown, bool empties)
{
#if defined(VELMORA_BYTE_SHUFFLE)
  if (empties && InForce(Way::kBlends).load(std::memory_order_relaxed))
    return aboveKnown ? LaneRowFastBlended<true> : LaneRowFastBlended<false>;
#endif
  if (empties)
    return aboveKnown ? LaneRowFast<true, true> : LaneRowFast<false, true>;
  return aboveKnown ? LaneRowFast<true, false> : LaneRowFast<false, false>;
}
#endif

// Stores a row of four lanes, each in its block's row at `offset`.
void StoreLaneRow(const std::uint32_t* cur, unsigned char* const* elements, std::size_t offset,
                  std::uint32_t stride)
{
#if defined(__SSE2__)
  if (stride == 4) {
    // The rows in locals: the stores through them could otherwise change the pointers.
    unsigned char* const rows[kLanes] = {elements[0] + offset, elements[1] + offset, elements[2] + offset,
                                         elements[3] + offset};
    // Four cells of the four lanes at a time, turned from lanes side by side to lane after lane.
    for (std::uint32_t x = 0; x < kSide; x += 4) {
      auto load = [&](std::uint32_t at) {
        return _mm_load_si128(reinterpret_cast<const __m128i*>(cur + at * kLanes));
      };
      const __m128i r0 = load(x), r1 = load(x + 1), r2 = load(x + 2), r3 = load(x + 3);
      const __m128i t0 = _mm_unpacklo_epi32(r0, r1), t1 = _mm_unpacklo_epi32(r2, r3);
      const __m128i t2 = _mm_unpackhi_epi32(r0, r1), t3 = _mm_unpackhi_epi32(r2, r3);
      const __m128i lanes[kLanes] = {_mm_unpacklo_epi64(t0, t1), _mm_unpackhi_epi64(t0, t1),
                                     _mm_unpacklo_epi64(t2, t3), _mm_unpackhi_epi64(t2, t3)};
      for (std::uint32_t lane = 0; lane < kLanes; ++lane)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(rows[lane] + std::size_t(x) * 4), lanes[lane]);
    }
    return;
  }
#endif
  for (std::uint32_t lane = 0; lane < kLanes; ++lane) {
    unsigned char* row = elements[lane] + offset;
    for (std::uint32_t x = 0; x < kSide; ++x)
      Store(row + std::size_t(x) * stride, cur[x * kLanes + lane]);
  }
}

// Works out four whole blocks from their coded values and stores them.
void DecodeLanes(const LaneRecords& records, unsigned char* const* elements, std::uint32_t stride,
                 std::size_t rowPitch)
{
  LaneRows rows;
  std::uint32_t *cur = rows.cells[0], *above = rows.cells[1], *above2 = rows.cells[2];
#if defined(__SSE2__)
  // Lanes whose row above (fast1) and the row over it (fast2) were worked out side by side, and
  // whose binade there was that of the row below (same1 for the row above): all their cells from
  // the third column on are empty or share the binade.
  unsigned fast1 = 0, fast2 = 0, same1 = 0;
  __m128i lastHi = _mm_setzero_si128();
#endif
  for (std::uint32_t y = 0; y < kSide; ++y) {
    if (y < 2) {
#if defined(__SSE2__)
      for (std::uint32_t lane = 0; lane < kLanes; ++lane)
        LaneRowExact(records, lane, y, 0, cur, above, above2, 2);
      bool empties = false;
      for (std::uint32_t lane = 0; lane < kLanes; ++lane)
        empties |= (records.emptyBits[lane][y] | records.emptyBits[lane][0]) != 0;
      const unsigned redo =
          empties ? LaneRowTopEmpties(records, y, cur, above) : LaneRowTop(records, y, cur, above);
      for (std::uint32_t lane = 0; lane < kLanes; ++lane)
        if (redo & (1u << lane))
          LaneRowExact(records, lane, y, 2, cur, above, above2);
#else
      for (std::uint32_t lane = 0; lane < kLanes; ++lane)
        LaneRowExact(records, lane, y, 0, cur, above, above2);
#endif
    } else {
#if defined(__SSE2__)
      const bool edgeDone = LaneRowEdge(records, y, cur, above, above2);
#else
      const bool edgeDone = false;
#endif
      for (std::uint32_t lane = 0; lane < kLanes && !edgeDone; ++lane) {
        const std::uint32_t mean = records.mean[lane];
        const std::uint32_t first =
            Apply(records.At(y * kSide, lane), OrMean(ExtrapolateFast(above2[lane], above[lane]), mean));
        cur[lane] = first;
        cur[kLanes + lane] =
            Apply(records.At(y * kSide + 1, lane),
                  OrMean(ExtrapolateFast(above[lane], AverageFast(first, above[kLanes + lane])), mean));
      }
#if defined(__SSE2__)
      const __m128i hi = LaneRowBinade(records, above);
      const unsigned same = unsigned(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(hi, lastHi))));
      const unsigned known = fast1 & fast2 & same & same1;
      bool empties = false;
      for (std::uint32_t lane = 0; lane < kLanes; ++lane)
        for (std::uint32_t row = y - 2; row <= y; ++row)
          empties |= records.emptyBits[lane][row] != 0;
      const unsigned redo = LaneRowFastFor(known == 0xF, empties)(records, y, hi, cur, above, above2);
      fast2 = fast1;
      fast1 = ~redo & 0xF;
      same1 = same;
      lastHi = hi;
#else
      const unsigned redo = 0xF;
#endif
      for (std::uint32_t lane = 0; lane < kLanes; ++lane)
        if (redo & (1u << lane))
          LaneRowExact(records, lane, y, 2, cur, above, above2);
    }
    StoreLaneRow(cur, elements, y * rowPitch, stride);
    std::uint32_t* oldest = above2;
    above2 = above;
    above = cur;
    cur = oldest;
  }
}

// One whole block from its coded values in a lane, one value after the other.
void DecodeLaneExact(const LaneRecords& records, std::uint32_t lane, unsigned char* element,
                     std::uint32_t stride, std::size_t rowPitch)
{
  std::uint32_t rowCells[3][kSide];
  std::uint32_t *cur = rowCells[0], *above = rowCells[1], *above2 = rowCells[2];
  for (std::uint32_t y = 0; y < kSide; ++y) {
    RowExact(y, 0, kSide, cur, above, above2, records.mean[lane],
             [&](std::uint32_t x) { return records.At(y * kSide + x, lane); });
    unsigned char* row = element + y * rowPitch;
    for (std::uint32_t x = 0; x < kSide; ++x)
      Store(row + std::size_t(x) * stride, cur[x]);
    std::uint32_t* oldest = above2;
    above2 = above;
    above = cur;
    cur = oldest;
  }
}

void CheckWidth(std::uint32_t width)
{
  if (width > InterleavedRasterCodec::kBlockSide)
    throw std::runtime_error("block wider than 64 cells");
}

} // namespace

void CodecPredictReal32::EncodeValue(Coder& coder, std::uint32_t actual, std::uint32_t predicted)
{
  unsigned char bytes[6];
  std::size_t n = 0;
  if (Empty(actual)) {
    bytes[n++] = 0;
    coder.writer->Write(bytes, n);
    return;
  }
  std::uint32_t hiA = actual >> 23, hiP = predicted >> 23;
  if (hiA == hiP) {
    bytes[n++] = 5;
  } else if ((hiA ^ hiP) & 0x100) {
    bytes[n++] = 9;
    bytes[n++] = static_cast<unsigned char>(hiA & 0xFF);
  } else {
    int d = int(hiA & 0xFF) - int(hiP & 0xFF);
    if (d >= -3 && d <= 3) {
      bytes[n++] = static_cast<unsigned char>(5 + d);
    } else {
      bytes[n++] = 1;
      bytes[n++] = static_cast<unsigned char>(hiA & 0xFF);
    }
  }
  std::int32_t predictedMantissa = hiA == hiP ? std::int32_t(predicted & 0x7FFFFF) : 0;
  std::int32_t difference = std::int32_t(actual & 0x7FFFFF) - predictedMantissa;
  bool negative = difference < 0;
  std::uint32_t magnitude = std::uint32_t(negative ? -difference : difference);
  if (magnitude < 256) {
    bytes[n++] = negative ? 4 : 6;
    bytes[n++] = static_cast<unsigned char>(magnitude);
  } else if (magnitude < 65536) {
    bytes[n++] = negative ? 3 : 7;
    bytes[n++] = static_cast<unsigned char>(magnitude);
    bytes[n++] = static_cast<unsigned char>(magnitude >> 8);
  } else if (magnitude < (1u << 24)) {
    bytes[n++] = negative ? 2 : 8;
    bytes[n++] = static_cast<unsigned char>(magnitude >> 8);
    bytes[n++] = static_cast<unsigned char>(magnitude >> 16);
    bytes[n++] = static_cast<unsigned char>(magnitude);
  } else {
    throw std::runtime_error("invalid case");
  }
  coder.writer->Write(bytes, n);
}

std::uint32_t CodecPredictReal32::DecodeExponent(std::uint32_t predictedHi, Coder& coder)
{
  std::uint32_t control = coder.control;
  if (control == 9)
    return ((predictedHi ^ 0x100) & 0x100) | ReadLE<std::uint8_t>(*coder.reader);
  if (control == 1)
    return (predictedHi & 0x100) | ReadLE<std::uint8_t>(*coder.reader);
  if (control >= 2 && control <= 8)
    return (predictedHi & 0x100) | ((predictedHi + control - 5) & 0xFF);
  throw std::runtime_error("bad control code");
}

std::uint32_t CodecPredictReal32::DecodeMantissa(Coder& coder, std::uint32_t predictedMantissa)
{
  std::uint8_t control = ReadLE<std::uint8_t>(*coder.reader);
  coder.control = control;
  std::uint32_t magnitude = 0;
  switch (control) {
  case 4:
  case 6:
    magnitude = ReadLE<std::uint8_t>(*coder.reader);
    break;
  case 3:
  case 7:
    magnitude = ReadLE<std::uint16_t>(*coder.reader);
    break;
  case 2:
  case 8: {
    std::uint32_t high = ReadLE<std::uint16_t>(*coder.reader);
    magnitude = (high << 8) | ReadLE<std::uint8_t>(*coder.reader);
    break;
  }
  default:
    break;
  }
  return control >= 2 && control <= 4 ? predictedMantissa - magnitude : predictedMantissa + magnitude;
}

std::uint32_t CodecPredictReal32::DecodeValue(Coder& coder, std::uint32_t predicted)
{
  coder.control = ReadLE<std::uint8_t>(*coder.reader);
  if (coder.control == 0)
    return kNoHeightBits;
  std::uint32_t hi = DecodeExponent(predicted >> 23, coder);
  std::uint32_t mantissa = DecodeMantissa(coder, hi == predicted >> 23 ? predicted & 0x7FFFFF : 0);
  // A corrupt magnitude may carry past 23 bits: the value is then wrong, as the format has it.
  return mantissa | (hi << 23);
}

void CodecPredictReal32::EncodeRow(const unsigned char* element, std::uint32_t stride, std::uint32_t count,
                                   Stream& writer) const
{
  MeanSum sum;
  for (std::uint32_t x = 0; x < count; ++x)
    sum.Add(Load(element + std::size_t(x) * stride));
  std::uint32_t mean = sum.Mean();
  WriteLE<std::uint32_t>(writer, mean);
  Coder coder{0, &writer, nullptr};
  std::uint32_t left = 0, left2 = 0;
  for (std::uint32_t x = 0; x < count; ++x) {
    std::uint32_t value = Load(element + std::size_t(x) * stride);
    EncodeValue(coder, value, PredictInRow(x, left, left2, mean));
    left2 = left;
    left = value;
  }
}

void CodecPredictReal32::DecodeRow(unsigned char* element, std::uint32_t stride, std::uint32_t count,
                                   Stream& reader) const
{
  DecodeValues(element, stride, count, reader);
}

namespace {

#if defined(VELMORA_BYTE_SHUFFLE)
// Running sums across eight lanes: within each half, then the low half's total added to the high
// half.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i PrefixSumEight(__m256i v)
{
  v = _mm256_add_epi32(v, _mm256_slli_si256(v, 4));
  v = _mm256_add_epi32(v, _mm256_slli_si256(v, 8));
  const __m256i low = _mm256_permute2x128_si256(v, v, 0x08);
  return _mm256_add_epi32(v, _mm256_shuffle_epi32(low, 0xFF));
}

// Runs of eight values with one-byte mantissa steps (5, 4 or 6, magnitude: 24 bytes) in one
// sixteen-byte half each of a 256-bit vector, worked out as DecodeRowValues works out four: while
// the two on the left and every prediction and value share one sign and exponent (a normal one),
// the values follow from the steps by two running sums. Eight that are not all such values, or
// whose sums leave the binade, are left unread for the four-value and one-value paths. Stores the
// values it decodes and moves x, left and left2 past them; false when it decoded none.
[[gnu::target("avx2")]] inline bool PlainEight(WindowDecoder& in, unsigned char* element, std::size_t stride,
                                               std::size_t& x, std::size_t count, std::uint32_t& left,
                                               std::uint32_t& left2)
{
  // Lane 7 of a vector in every lane.
  const __m256i seven = _mm256_set1_epi32(7);
  const __m256i hi = _mm256_set1_epi32(int(left & ~kMantissa));
  __m256i difference = _mm256_set1_epi32(int(left - left2)), last = _mm256_set1_epi32(int(left));
  const std::size_t start = x;
  // The 24 bytes are read as the two sixteen-byte loads at 0 and 12: 28 bytes of window.
  while (count - x >= 8 && in.WindowBytes() >= 28) {
    __m256i lanes;
    if (!NarrowEight(in.Window(), lanes))
      break;
    const __m256i steps = NarrowEightSteps(lanes);
    const __m256i differences = _mm256_add_epi32(difference, PrefixSumEight(steps));
    const __m256i values = _mm256_add_epi32(last, PrefixSumEight(differences));
    const __m256i predictions = _mm256_sub_epi32(values, steps);
    const __m256i bad = _mm256_or_si256(_mm256_xor_si256(values, hi), _mm256_xor_si256(predictions, hi));
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_srli_epi32(bad, 23), _mm256_setzero_si256())) != -1)
      break;
    if (stride == 4) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(element + x * 4), values);
    } else {
      StoreFour(element + x * stride, stride, _mm256_castsi256_si128(values));
      StoreFour(element + (x + 4) * stride, stride, _mm256_extracti128_si256(values, 1));
    }
    in.Skip(24);
    x += 8;
    difference = _mm256_permutevar8x32_epi32(differences, seven);
    last = _mm256_permutevar8x32_epi32(values, seven);
  }
  if (x == start)
    return false;
  left = std::uint32_t(_mm256_cvtsi256_si32(last));
  left2 = left - std::uint32_t(_mm256_cvtsi256_si32(difference));
  return true;
}
#endif

template <bool kShuffle, bool kWide = false>
void DecodeRowValues(unsigned char* element, std::size_t stride, std::size_t count, Stream& reader)
{
  const std::uint32_t mean = ReadLE<std::uint32_t>(reader);
  WindowDecoder in(reader);
  std::uint32_t left = 0, left2 = 0;
  std::size_t x = 0;
  for (; x < count && x < 2; ++x) {
    const std::uint32_t value = in.Next(PredictInRow(std::uint32_t(x), left, left2, mean));
    Store(element + x * stride, value);
    left2 = left;
    left = value;
  }
  while (x < count) {
#if defined(VELMORA_BYTE_SHUFFLE)
    if constexpr (kWide) {
      if (count - x >= 8 && ((left >> 23) & 0xFF) - 1u < 254u && ((left ^ left2) >> 23) == 0 &&
          PlainEight(in, element, stride, x, count, left, left2))
        continue;
    }
#endif
#if defined(__SSE2__)
    // Plain values four at a time: while the two on the left and every prediction and value share
    // one sign and exponent, extrapolation is integer arithmetic, and the values follow from the
    // steps by two running sums (of the differences, then of the values).
    __m128i steps;
    if (count - x >= 4 && ((left >> 23) & 0xFF) - 1u < 254u && ((left ^ left2) >> 23) == 0 &&
        in.template PlainFour<kShuffle>(steps)) {
      const __m128i hi = _mm_set1_epi32(int(left & ~kMantissa));
      __m128i difference = _mm_set1_epi32(int(left - left2)), last = _mm_set1_epi32(int(left));
      bool pending = false;
      for (;;) {
        const __m128i differences = _mm_add_epi32(difference, PrefixSum(steps));
        const __m128i values = _mm_add_epi32(last, PrefixSum(differences));
        const __m128i predictions = _mm_sub_epi32(values, steps);
        const __m128i bad = _mm_or_si128(_mm_xor_si128(values, hi), _mm_xor_si128(predictions, hi));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_srli_epi32(bad, 23), _mm_setzero_si128())) != 0xFFFF) {
          pending = true;
          break;
        }
        StoreFour(element + x * stride, stride, values);
        x += 4;
        difference = _mm_shuffle_epi32(differences, 0xFF);
        last = _mm_shuffle_epi32(values, 0xFF);
        // With eight at a time, four go here only until eight can be tried again.
        if (kWide || count - x < 4 || !in.template PlainFour<kShuffle>(steps))
          break;
      }
      left = std::uint32_t(_mm_cvtsi128_si32(last));
      left2 = left - std::uint32_t(_mm_cvtsi128_si32(difference));
      if (pending) {
        // Four plain values the sums could not give: one after the other.
        std::uint32_t four[4];
        _mm_storeu_si128(reinterpret_cast<__m128i*>(four), steps);
        for (int i = 0; i < 4; ++i) {
          const std::uint32_t value = Apply({5, 0, four[i]}, OrMean(ExtrapolateFast(left2, left), mean));
          Store(element + (x + i) * stride, value);
          left2 = left;
          left = value;
        }
        x += 4;
      }
      continue;
    }
#endif
    const std::uint32_t value =
        in.NextEmpty() ? kNoHeightBits : in.Next(OrMean(ExtrapolateFast(left2, left), mean));
    Store(element + x * stride, value);
    left2 = left;
    left = value;
    ++x;
  }
  in.Finish();
}

#if defined(VELMORA_BYTE_SHUFFLE)
// DecodeRowValues with the byte shuffle, everything it calls (but the stream's reads) worked out
// in its body.
[[gnu::target("ssse3"), gnu::flatten]] void DecodeRowValuesShuffled(unsigned char* element, std::size_t stride,
                                                                   std::size_t count, Stream& reader)
{
  DecodeRowValues<true>(element, stride, count, reader);
}

// DecodeRowValues with the byte shuffle and runs of eight values in 256-bit vectors.
[[gnu::target("avx2"), gnu::flatten]] void DecodeRowValuesWide(unsigned char* element, std::size_t stride,
                                                              std::size_t count, Stream& reader)
{
  DecodeRowValues<true, true>(element, stride, count, reader);
}
#endif

} // namespace

bool CodecPredictReal32::UseByteShuffle(bool on)
{
  return InForce(Way::kByteShuffle).exchange(on && Supported(Way::kByteShuffle), std::memory_order_relaxed);
}

bool CodecPredictReal32::UsesByteShuffle()
{
  return InForce(Way::kByteShuffle).load(std::memory_order_relaxed);
}

bool CodecPredictReal32::UseBlends(bool on)
{
  return InForce(Way::kBlends).exchange(on && Supported(Way::kBlends), std::memory_order_relaxed);
}

bool CodecPredictReal32::UsesBlends()
{
  return InForce(Way::kBlends).load(std::memory_order_relaxed);
}

bool CodecPredictReal32::UseWideVectors(bool on)
{
  return InForce(Way::kWideVectors).exchange(on && Supported(Way::kWideVectors), std::memory_order_relaxed);
}

bool CodecPredictReal32::UsesWideVectors()
{
  return InForce(Way::kWideVectors).load(std::memory_order_relaxed);
}

void CodecPredictReal32::DecodeValues(unsigned char* element, std::size_t stride, std::size_t count,
                                      Stream& reader)
{
#if defined(VELMORA_BYTE_SHUFFLE)
  if (UsesByteShuffle()) {
    if (UsesWideVectors())
      DecodeRowValuesWide(element, stride, count, reader);
    else
      DecodeRowValuesShuffled(element, stride, count, reader);
    return;
  }
#endif
  DecodeRowValues<false>(element, stride, count, reader);
}

void CodecPredictReal32::EncodeBlock(const unsigned char* element, std::uint32_t stride, std::uint32_t width,
                                     std::uint32_t height, std::size_t rowPitch, Stream& writer) const
{
  CheckWidth(width);
  MeanSum sum;
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x)
      sum.Add(Load(element + y * rowPitch + std::size_t(x) * stride));
  std::uint32_t mean = sum.Mean();
  WriteLE<std::uint32_t>(writer, mean);
  Coder coder{0, &writer, nullptr};
  std::uint32_t rows[3][InterleavedRasterCodec::kBlockSide];
  std::uint32_t *cur = rows[0], *above = rows[1], *above2 = rows[2];
  for (std::uint32_t y = 0; y < height; ++y) {
    const unsigned char* row = element + y * rowPitch;
    for (std::uint32_t x = 0; x < width; ++x) {
      cur[x] = Load(row + std::size_t(x) * stride);
      EncodeValue(coder, cur[x], PredictInBlock(x, y, cur, above, above2, mean));
    }
    std::uint32_t* oldest = above2;
    above2 = above;
    above = cur;
    cur = oldest;
  }
}

void CodecPredictReal32::DecodeBlock(unsigned char* element, std::uint32_t stride, std::uint32_t width,
                                     std::uint32_t height, std::size_t rowPitch, Stream& reader) const
{
  CheckWidth(width);
  const std::uint32_t mean = ReadLE<std::uint32_t>(reader);
  WindowDecoder in(reader);
  std::uint32_t rows[3][InterleavedRasterCodec::kBlockSide];
  std::uint32_t *cur = rows[0], *above = rows[1], *above2 = rows[2];
  for (std::uint32_t y = 0; y < height; ++y) {
    unsigned char* row = element + y * rowPitch;
    // The first two rows and columns have predictions of their own.
    const std::uint32_t edge = y < 2 ? width : std::min(width, 2u);
    std::uint32_t x = 0;
    for (; x < edge; ++x) {
      cur[x] = in.Next(PredictInBlock(x, y, cur, above, above2, mean));
      Store(row + std::size_t(x) * stride, cur[x]);
    }
    // The two on the left stay in registers: reading them back from the row would put a store
    // and a load on every value's path.
    std::uint32_t left = x ? cur[x - 1] : 0, left2 = x > 1 ? cur[x - 2] : 0;
    for (; x < width; ++x) {
      const std::uint32_t value =
          in.NextEmpty() ? kNoHeightBits : in.Next(PredictInner(left2, left, above2[x], above[x], mean));
      cur[x] = value;
      Store(row + std::size_t(x) * stride, value);
      left2 = left;
      left = value;
    }
    std::uint32_t* oldest = above2;
    above2 = above;
    above = cur;
    cur = oldest;
  }
  in.Finish();
}

void CodecPredictReal32::DecodeBlocks(unsigned char* const* elements, std::uint32_t count,
                                      std::uint32_t stride, std::size_t rowPitch, Stream& reader) const
{
  // A window shorter than the least four whole blocks code in (a short body, or a stream that
  // refills) goes the value-by-value way, so that what a reader allocates stays within a few
  // (seven) times what it is given.
  constexpr std::size_t kLeastBytes = kLanes * (4 + kCells);
  static_assert(sizeof(LaneRecords) <= 7 * kLeastBytes);
  if (count != kLanes || std::size_t(reader.readEnd - reader.readPos) < kLeastBytes) {
    InterleavedRasterCodec::Codec::DecodeBlocks(elements, count, stride, rowPitch, reader);
    return;
  }
  std::unique_ptr<LaneRecords> records(new LaneRecords);
  unsigned char* pos = reader.readPos;
  unsigned char* starts[kLanes];
  std::uint32_t parsed = 0;
  bool narrowFirst = StartsNarrow(pos, reader.readEnd);
  for (; parsed < count; ++parsed) {
    starts[parsed] = pos;
    if (!ParseBlock(pos, reader.readEnd, *records, parsed, narrowFirst))
      break;
  }
  std::uint32_t mixedRows = 0;
  for (std::uint32_t lane = 0; lane < parsed; ++lane)
    for (std::uint32_t y = 0; y < kSide; ++y)
      mixedRows += records->mixedRow[lane][y];
  // Blocks of many mixed rows (exponent changes; empty cells are not counted) gain nothing side by
  // side.
  if (parsed == kLanes && mixedRows < kSide) {
    DecodeLanes(*records, elements, stride, rowPitch);
  } else {
    for (std::uint32_t lane = 0; lane < parsed; ++lane)
      DecodeLaneExact(*records, lane, elements[lane], stride, rowPitch);
  }
  if (parsed == count) {
    reader.readPos = pos;
    return;
  }
  // A block that runs past the window (or is damaged) goes through the stream, which refills the
  // window or reports the damage exactly where the value-by-value decoder does.
  reader.readPos = starts[parsed];
  for (std::uint32_t k = parsed; k < count; ++k)
    DecodeBlock(elements[k], stride, kSide, kSide, rowPitch, reader);
}

} // namespace asbuilt_core
