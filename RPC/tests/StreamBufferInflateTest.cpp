#include "RPC/StreamBufferInflate.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <vector>

using Stream = serial::StreamBuffer<unsigned char>;

namespace {

std::vector<unsigned char> Sample(std::size_t n)
{
  std::vector<unsigned char> bytes(n);
  std::uint32_t x = 12345;
  for (auto& b : bytes) {
    x = x * 1103515245u + 12345u;
    // Runs of repeated bytes mixed with noise, so the data compresses but not to nothing.
    b = static_cast<unsigned char>((x >> 16) % 4 == 0 ? (x >> 8) : 'a');
  }
  return bytes;
}

std::vector<unsigned char> Compress(const std::vector<unsigned char>& plain)
{
  uLongf size = compressBound(plain.size());
  std::vector<unsigned char> out(size);
  EXPECT_EQ(compress2(out.data(), &size, plain.data(), plain.size(), 6), Z_OK);
  out.resize(size);
  return out;
}

// A source that hands out its bytes a few at a time, so the inflater refills it often.
class TricklingSource : public Stream {
public:
  TricklingSource(std::vector<unsigned char> bytes, std::size_t step) : m_bytes(std::move(bytes)), m_step(step)
  {
    readBegin = readPos = readEnd = m_bytes.data();
  }
  std::size_t Refill() override
  {
    std::size_t left = m_bytes.data() + m_bytes.size() - readEnd;
    std::size_t n = std::min(left, m_step);
    readBegin = readPos = readEnd;
    readEnd += n;
    return n;
  }

private:
  std::vector<unsigned char> m_bytes;
  std::size_t m_step;
};

} // namespace

TEST(StreamBufferInflate, ByteAtATimeReadsEqualOneWholeRead)
{
  auto plain = Sample(50000);
  auto packed = Compress(plain);
  for (std::size_t step : {std::size_t(1), std::size_t(7), packed.size()}) {
    TricklingSource source(packed, step);
    serial::StreamBufferInflate inflater(source);
    std::vector<unsigned char> whole(plain.size());
    inflater.Read(whole.data(), whole.size());
    EXPECT_EQ(whole, plain) << "source step " << step;
    unsigned char extra;
    EXPECT_THROW(inflater.Read(&extra, 1), Stream::StreamException);
  }
  serial::StreamBufferReadMemory<unsigned char> source(packed.data(), packed.data() + packed.size());
  serial::StreamBufferInflate inflater(source);
  std::vector<unsigned char> bytewise(plain.size());
  for (auto& b : bytewise)
    inflater.Read(&b, 1);
  EXPECT_EQ(bytewise, plain);
  // Whatever follows the compressed stream in the source is left for the next reader.
  EXPECT_EQ(source.readPos, source.readEnd);
}

TEST(StreamBufferInflate, MissingTrailerYieldsTheDataThenThrows)
{
  auto plain = Sample(20000);
  auto packed = Compress(plain);
  packed.resize(packed.size() - 4); // drop the Adler-32 trailer
  serial::StreamBufferReadMemory<unsigned char> source(packed.data(), packed.data() + packed.size());
  serial::StreamBufferInflate inflater(source);
  std::vector<unsigned char> out(plain.size());
  inflater.Read(out.data(), out.size());
  EXPECT_EQ(out, plain);
  unsigned char extra;
  EXPECT_THROW(inflater.Read(&extra, 1), Stream::StreamException);
}

TEST(StreamBufferInflate, DataThatIsNotZlibThrowsOnTheFirstRead)
{
  const std::vector<std::vector<unsigned char>> cases = {
      {'n', 'o', 't', ' ', 'z', 'l', 'i', 'b'},
      {0x78, 0x9C, 0xFF, 0xFF, 0xFF, 0xFF}, // valid header, invalid block type
      {},
  };
  for (const auto& bytes : cases) {
    serial::StreamBufferReadMemory<unsigned char> source(bytes.data(), bytes.data() + bytes.size());
    serial::StreamBufferInflate inflater(source);
    unsigned char out;
    EXPECT_THROW(inflater.Read(&out, 1), Stream::StreamException) << bytes.size();
  }
}

TEST(StreamBufferInflate, RefillsInWindowsOfAtMost8192Bytes)
{
  auto plain = std::vector<unsigned char>(30000, 'z');
  auto packed = Compress(plain);
  serial::StreamBufferReadMemory<unsigned char> source(packed.data(), packed.data() + packed.size());
  serial::StreamBufferInflate inflater(source);
  std::size_t total = 0;
  while (std::size_t n = inflater.Refill()) {
    EXPECT_LE(n, 8192u);
    total += n;
  }
  EXPECT_EQ(total, plain.size());
}
