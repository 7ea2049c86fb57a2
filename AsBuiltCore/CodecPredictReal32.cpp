#include "AsBuiltCore/CodecPredictReal32.h"

#include "AsBuiltCore/StreamIo.h"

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

std::uint32_t Average(std::uint32_t a, std::uint32_t b)
{
  if (Empty(a))
    return b;
  if (Empty(b))
    return a;
  float sum = F(a) + F(b);
  return B(sum * 0.5f);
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
  if (x == 0)
    p = y == 1 ? a : Extrapolate(above2[x], a);
  else if (y == 1 || x == 1)
    p = Extrapolate(above[x - 1], Average(cur[x - 1], a));
  else
    p = Average(Extrapolate(cur[x - 2], cur[x - 1]), Extrapolate(above2[x], a));
  return OrMean(p, mean);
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
  std::uint32_t mean = ReadLE<std::uint32_t>(reader);
  Coder coder{0, nullptr, &reader};
  std::uint32_t left = 0, left2 = 0;
  for (std::uint32_t x = 0; x < count; ++x) {
    std::uint32_t value = DecodeValue(coder, PredictInRow(x, left, left2, mean));
    Store(element + std::size_t(x) * stride, value);
    left2 = left;
    left = value;
  }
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
  std::uint32_t mean = ReadLE<std::uint32_t>(reader);
  Coder coder{0, nullptr, &reader};
  std::uint32_t rows[3][InterleavedRasterCodec::kBlockSide];
  std::uint32_t *cur = rows[0], *above = rows[1], *above2 = rows[2];
  for (std::uint32_t y = 0; y < height; ++y) {
    unsigned char* row = element + y * rowPitch;
    for (std::uint32_t x = 0; x < width; ++x) {
      cur[x] = DecodeValue(coder, PredictInBlock(x, y, cur, above, above2, mean));
      Store(row + std::size_t(x) * stride, cur[x]);
    }
    std::uint32_t* oldest = above2;
    above2 = above;
    above = cur;
    cur = oldest;
  }
}

} // namespace asbuilt_core
