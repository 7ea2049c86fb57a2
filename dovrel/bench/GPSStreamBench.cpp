// Decoding a long simulated receiver stream (ten navigation messages per epoch at 10 Hz: the
// framing, the checks and the driver's handlers with their locks and notification) against
// copying the same bytes, measured in the same run. The ratio is what decoding costs in copies of
// the stream.
//
// The receiver's sentence read path (the link read in blocks, the framing, the sentence read and
// its decoding with the attitude it drives) against a plain loop that splits the same sentences
// into fields and converts them, in pairs measured in the same run: the minimum and median of
// the pairs' ratios are what reading a sentence through the driver costs in plain parses.
#include "dovrel/comms/CommsAbstractionLayer.h"
#include "dovrel/gnss/GPS.h"
#include "pemrin/XMLMachineFile.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

class BenchGPS : public CGPS {
public:
  using CGPS::CGPS;
  void Force(CommsState state) { SetGPSCommsState(state); }
  using CGPS::ReadStreamPass;
};

// A link that hands out a stream from memory as a serial line's input queue would: each read
// takes what is waiting, at most what a 115200 bit/s line brings in one 20 ms read.
class MemoryLink : public CCommsAbstractionLayer {
public:
  static constexpr std::size_t kPerRead = 256;
  void Load(const std::string& stream)
  {
    m_stream = &stream;
    m_at = 0;
    m_emptyReads = 0;
  }
  int EmptyReads() const { return m_emptyReads; }
  bool CommsOpen() override { return true; }
  bool CommsClose() override { return true; }
  bool CycleComms(bool& wrapped, bool) override { return !(wrapped = false); }
  bool ReadBytes(unsigned char* buffer, DWORD count, DWORD* read, int) override
  {
    const std::size_t n = std::min({static_cast<std::size_t>(count), kPerRead, m_stream->size() - m_at});
    std::memcpy(buffer, m_stream->data() + m_at, n);
    m_at += n;
    m_emptyReads += n == 0;
    *read = static_cast<DWORD>(n);
    return true;
  }
  bool ReadAvailable(unsigned char* buffer, DWORD count, DWORD* read, int timeOut) override
  {
    return ReadBytes(buffer, count, read, timeOut);
  }
  bool WriteBytes(const unsigned char*, DWORD count, DWORD* written) override { return (*written = count), true; }
  CString Identifier() const override { return L"Memory"; }
  void PurgeTXRX() override {}
  void PurgeTX() override {}
  void PurgeRX() override {}
  DWORD CurrentSpeed() override { return 115200; }

protected:
  void ChangeCommsParameters(const XMLComms&, bool& reopenNeeded) override { reopenNeeded = false; }

private:
  const std::string* m_stream = nullptr;
  std::size_t m_at = 0;
  int m_emptyReads = 0;
};

template <typename T> std::string Bytes(T value)
{
  std::string s(sizeof value, '\0');
  std::memcpy(s.data(), &value, sizeof value);
  return s;
}

std::string Message(const char* id, const std::string& record)
{
  char head[8];
  std::snprintf(head, sizeof head, "%s%03X", id, static_cast<unsigned>(record.size() + 1));
  std::string m = head + record;
  m += static_cast<char>(gps_JCheckSum(reinterpret_cast<const std::uint8_t*>(m.data()), m.size()));
  return m;
}

// `epochs` epochs of the high-rate message set.
std::string Stream(int epochs)
{
  std::string out;
  for (int e = 0; e < epochs; ++e) {
    const std::uint32_t tow = 345600000u + 100u * static_cast<std::uint32_t>(e);
    out += Message("~~", Bytes<std::uint32_t>(tow % 86400000u));
    out += Message("PG", Bytes(0.9 + e * 1e-9) + Bytes(0.2) + Bytes(120.5) + Bytes(0.01f) + std::string(1, '\4'));
    out += Message("SG", Bytes(0.012f) + Bytes(0.02f) + Bytes(0.01f) + Bytes(0.02f) + std::string(1, '\4'));
    out += Message("DP", Bytes(0.9f) + Bytes(1.2f) + Bytes(0.7f) + std::string(1, '\4'));
    const char xs[13] = {3, 4, 0x0B, 3, 10, 11, 9, 7, 8, 6, 5, 6, 4};
    out += Message("XS", std::string(xs, 13));
    out += Message("VG", Bytes(0.3f) + Bytes(0.4f) + Bytes(0.0f) + Bytes(0.05f) + std::string(1, '\4'));
    out += Message("SP", std::string(40, '\1') + std::string(1, '\4'));
    out += Message("GT", Bytes(tow) + Bytes<std::uint16_t>(1015));
    out += "$GPGGA,skipped by the framing*00\r\n";
  }
  return out;
}

// A machine file with the one receiver record the benches' driver reads.
void FillMachineFile(CXMLMachineFile& file)
{
  file.NewDocument();
  file.CreateHeader(XMLMachine{});
  XMLGPS record;
  record.Name = L"Bench";
  file.CreateRecord(record);
}

void BM_DecodeStreamVsCopy(benchmark::State& state)
{
  CXMLMachineFile file;
  FillMachineFile(file);
  BenchGPS gps(L"Bench", file, nullptr);
  gps.Force(COMMS_CONNECTED);
  const std::string stream = Stream(2000);
  std::vector<char> copy(stream.size());
  double decode = 0.0, copying = 0.0;
  for (auto _ : state) {
    auto t = Clock::now();
    std::size_t at = 0;
    CJMessageFramer framer([&](std::uint8_t* into, int count) {
      const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(count), stream.size() - at);
      std::memcpy(into, stream.data() + at, n);
      at += n;
      return static_cast<int>(n);
    });
    for (;;) {
      const CJMessageFramer::Result r = framer.ReadNext();
      if (r == CJMessageFramer::Result::Message)
        gps.ParseJGPSData(framer.MutableBuffer(), framer.MutableBuffer() + framer.Received(), framer.Length());
      else if (r != CJMessageFramer::Result::Nmea)
        break;
    }
    decode += std::chrono::duration<double>(Clock::now() - t).count();

    t = Clock::now();
    std::memcpy(copy.data(), stream.data(), stream.size());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
    copying += std::chrono::duration<double>(Clock::now() - t).count();
  }
  gps.Force(COMMS_DISCONNECTED);
  state.counters["decode/copy"] = decode / copying;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(stream.size()));
}
BENCHMARK(BM_DecodeStreamVsCopy)->Iterations(20);

} // namespace

namespace {

// `count` heading-device sentences as the receiver sends them, each with its checksum.
std::string Sentences(int count)
{
  std::string out;
  for (int i = 0; i < count; ++i) {
    char body[160];
    std::snprintf(body, sizeof body, "PQelvR,VHD,1.50,A,N,%.3f,%.3f,0.25,0.50,0.75,1.00,3,4,5,6,7",
                  (i % 3600) * 0.1, -2.0 + (i % 40) * 0.1);
    unsigned sum = 0;
    for (const char* c = body; *c; ++c)
      sum ^= static_cast<unsigned char>(*c);
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
    out += "$";
    out += body;
    out += tail;
  }
  return out;
}

struct PlainSentence {
  double values[14] = {};
  char flags[2] = {};
  unsigned checksum = 0;
};

// The plain parse: each line checked against its checksum, split at its commas, each number
// converted.
double PlainParse(const std::string& stream, std::vector<PlainSentence>& into)
{
  into.clear();
  double sum = 0.0;
  const char* at = stream.data();
  const char* const end = at + stream.size();
  while (at < end) {
    const char* line = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
    if (!line)
      break;
    PlainSentence s;
    const char* star = static_cast<const char*>(std::memchr(at, '*', static_cast<std::size_t>(line - at)));
    unsigned computed = 0;
    for (const char* c = at + 1; star && c < star; ++c)
      computed ^= static_cast<unsigned char>(*c);
    s.checksum = star ? static_cast<unsigned>(std::strtoul(star + 1, nullptr, 16)) : 0;
    // Fields after the identifier and the sentence type.
    const char* field = at;
    int index = 0, value = 0;
    while (field && field < (star ? star : line)) {
      const char* comma = static_cast<const char*>(std::memchr(field, ',', static_cast<std::size_t>(line - field)));
      if (!comma)
        break;
      field = comma + 1;
      ++index;
      if (index < 2)
        continue;
      if (*field >= 'A' && *field <= 'Z') {
        if (value < 2)
          s.flags[value < 1 ? 0 : 1] = *field;
      } else if (value < 14) {
        s.values[value++] = std::strtod(field, nullptr);
      }
    }
    if (computed == s.checksum)
      sum += s.values[1];
    into.push_back(s);
    at = line + 1;
  }
  return sum;
}

void BM_SentencePathVsPlainParse(benchmark::State& state)
{
  CXMLMachineFile file;
  FillMachineFile(file);
  BenchGPS gps(L"Bench", file, nullptr);
  MemoryLink link;
  CCommsAbstractionLayer* own = gps.Comms();
  gps.SetComms(&link);
  gps.Force(COMMS_CONNECTED);
  const std::string stream = Sentences(4000);
  std::vector<char> sentence(gps.Waits().NmeaLimit + 1);
  std::vector<PlainSentence> plain;
  plain.reserve(4000);
  std::vector<double> ratios;
  for (auto _ : state) {
    link.Load(stream);
    auto t = Clock::now();
    while (link.EmptyReads() == 0)
      gps.ReadStreamPass(sentence);
    const double path = std::chrono::duration<double>(Clock::now() - t).count();

    t = Clock::now();
    benchmark::DoNotOptimize(PlainParse(stream, plain));
    benchmark::ClobberMemory();
    const double parse = std::chrono::duration<double>(Clock::now() - t).count();
    ratios.push_back(path / parse);
  }
  gps.Force(COMMS_DISCONNECTED);
  gps.SetComms(own);
  std::sort(ratios.begin(), ratios.end());
  state.counters["path/parse min"] = ratios.front();
  state.counters["path/parse median"] = ratios[ratios.size() / 2];
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(stream.size()));
}
BENCHMARK(BM_SentencePathVsPlainParse)->Iterations(15);

} // namespace
