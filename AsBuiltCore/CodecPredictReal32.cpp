#include "AsBuiltCore/CodecPredictReal32.h"

#include "AsBuiltCore/StreamIo.h"

#include <algorithm>
#include <bit>
#include <cstring>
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

// Mean of the non-empty values, summed in double precision; 0 when there is none.
class MeanSum {
public:
  void Add(std::uint32_t bits)
  {
    if (!Empty(bits)) {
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
  return OrMean(Extrapolate(left2, left), mean);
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
    p = y == 1 ? a : Extrapolate(above2[x], a);
  else if (x == 1)
    p = Extrapolate(above[x - 1], Average(cur[x - 1], a));
  else if (y == 1)
    p = Extrapolate(above[x - 1], Average(a, cur[x - 1]));
  else
    p = Average(Extrapolate(above2[x], a), Extrapolate(cur[x - 2], cur[x - 1]));
  return OrMean(p, mean);
}

// Prediction inside a block from the third row and the third column on.
std::uint32_t PredictInner(std::uint32_t x, const std::uint32_t* cur, const std::uint32_t* above,
                           const std::uint32_t* above2, std::uint32_t mean)
{
  return OrMean(AverageFast(ExtrapolateFast(above2[x], above[x]), ExtrapolateFast(cur[x - 2], cur[x - 1])),
                mean);
}

std::uint64_t Load64(const unsigned char* at)
{
  std::uint64_t word;
  std::memcpy(&word, at, 8);
  if constexpr (std::endian::native == std::endian::big)
    word = __builtin_bswap64(word);
  return word;
}

// The most bytes one coded value takes: two control bytes, the exponent byte and three bytes of
// mantissa. A value whose window holds at least a word decodes from that word alone.
constexpr std::ptrdiff_t kWordBytes = 8;
static_assert(CodecPredictReal32::kMaxCodedBytes <= kWordBytes);

// Decodes the value at pos from the word there (at least kWordBytes readable) and moves pos past
// it, as DecodeValue does from a stream. False for a bad first control byte, leaving pos as it
// was, so that the stream path reports it.
inline bool DecodeWord(unsigned char*& pos, std::uint32_t predicted, std::uint32_t& value)
{
  const std::uint64_t word = Load64(pos);
  const std::uint32_t control = std::uint32_t(word) & 0xFF;
  const std::uint32_t predictedHi = predicted >> 23;
  std::uint32_t hi, predictedMantissa;
  unsigned at; // offset of the second control byte
  if (control == 5) {
    hi = predictedHi;
    predictedMantissa = predicted & kMantissa;
    at = 1;
  } else if (control == 0) {
    ++pos;
    value = kNoHeightBits;
    return true;
  } else if (control - 2u <= 6u) {
    // An exponent step of 1 to 3: never the predicted exponent, so no predicted mantissa.
    hi = (predictedHi & 0x100) | ((predictedHi + control - 5) & 0xFF);
    predictedMantissa = 0;
    at = 1;
  } else if (control == 1) {
    hi = (predictedHi & 0x100) | (std::uint32_t(word >> 8) & 0xFF);
    predictedMantissa = hi == predictedHi ? predicted & kMantissa : 0;
    at = 2;
  } else if (control == 9) {
    // The other sign: never the predicted exponent.
    hi = ((predictedHi ^ 0x100) & 0x100) | (std::uint32_t(word >> 8) & 0xFF);
    predictedMantissa = 0;
    at = 2;
  } else {
    return false;
  }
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
  const std::uint32_t mantissa =
      second - 2u <= 2u ? predictedMantissa - magnitude : predictedMantissa + magnitude;
  value = mantissa | (hi << 23);
  pos += at + 1 + length;
  return true;
}

// Decodes values straight out of a stream's read window. A value with less than a word of window
// left, or a damaged one, goes through the stream's own reads, which refill the window or throw
// where the stream ends, so every stream and every input ends as DecodeValue has it.
class WindowDecoder {
public:
  explicit WindowDecoder(Stream& stream)
      : m_stream(stream), m_pos(stream.readPos), m_end(stream.readEnd), m_coder{0, nullptr, &stream}
  {
  }

  std::uint32_t Next(std::uint32_t predicted)
  {
    std::uint32_t value;
    if (m_end - m_pos >= kWordBytes && DecodeWord(m_pos, predicted, value)) [[likely]]
      return value;
    return FromStream(predicted);
  }

  // Hands the read position back to the stream.
  void Finish() { m_stream.readPos = m_pos; }

private:
  [[gnu::noinline]] std::uint32_t FromStream(std::uint32_t predicted)
  {
    m_stream.readPos = m_pos;
    const std::uint32_t value = CodecPredictReal32::DecodeValue(m_coder, predicted);
    m_pos = m_stream.readPos;
    m_end = m_stream.readEnd;
    return value;
  }

  Stream& m_stream;
  unsigned char* m_pos;
  unsigned char* m_end;
  CodecPredictReal32::Coder m_coder;
};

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

void CodecPredictReal32::DecodeValues(unsigned char* element, std::size_t stride, std::size_t count,
                                      Stream& reader)
{
  const std::uint32_t mean = ReadLE<std::uint32_t>(reader);
  WindowDecoder in(reader);
  std::uint32_t left = 0, left2 = 0;
  for (std::size_t x = 0; x < count && x < 2; ++x) {
    const std::uint32_t value = in.Next(PredictInRow(std::uint32_t(x), left, left2, mean));
    Store(element + x * stride, value);
    left2 = left;
    left = value;
  }
  for (std::size_t x = 2; x < count; ++x) {
    const std::uint32_t value = in.Next(OrMean(ExtrapolateFast(left2, left), mean));
    Store(element + x * stride, value);
    left2 = left;
    left = value;
  }
  in.Finish();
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
    for (; x < width; ++x) {
      cur[x] = in.Next(PredictInner(x, cur, above, above2, mean));
      Store(row + std::size_t(x) * stride, cur[x]);
    }
    std::uint32_t* oldest = above2;
    above2 = above;
    above = cur;
    cur = oldest;
  }
  in.Finish();
}

} // namespace asbuilt_core
