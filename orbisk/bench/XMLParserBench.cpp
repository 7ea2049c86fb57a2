// The XML token reader over a generated LandXML surface (by default 100 MB: about a million
// points and two million faces; ORBISK_BENCH_MB sets another size) against libxml2's own SAX
// parse of the same file with empty handlers, measured in the same run: the tokens alone, and
// the tokens with every point's and face's numbers read from the token's bytes by
// std::from_chars; and, for the record, the former reader that decoded every line into a wide
// text before cutting it (the tests' reference). Each side is timed three times and the quickest
// kept. Target: at most twice libxml2's time.
#include "orbisk/ieObjects/IEXMLParser.h"
#include "orbisk/tests/support/LineTokenReader.h"

#include "tessam/bench/ThreadCpuClock.h"

#include "orbisk/bench/LandXmlSurfaceFile.h"

#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// The thread's CPU time: a machine shared with other work leaves out the waits for a core.
using Clock = benchclock::ThreadCpuClock;

double Seconds(Clock::time_point from)
{
  return std::chrono::duration<double>(Clock::now() - from).count();
}

// The blank-separated numbers of the bytes, read by std::from_chars; their sum.
double SumNumbers(std::string_view bytes)
{
  double sum = 0;
  const char* at = bytes.data();
  const char* end = at + bytes.size();
  while (at < end) {
    while (at < end && *at == ' ')
      ++at;
    double value = 0;
    const auto [next, error] = std::from_chars(at, end, value);
    if (error != std::errc() || next == at)
      break;
    sum += value;
    at = next;
  }
  return sum;
}

// Every token of the file; with `numbers`, the point and face texts read as numbers. The tokens.
std::size_t ReadTokens(const std::filesystem::path& path, bool numbers, double& sum)
{
  CIEXMLParser* parser = nullptr;
  if (CIEXMLParser::Initialize(path.wstring().c_str(), parser) != IER_OK) {
    delete parser;
    return 0;
  }
  CIEXMLParser::Text tag, attributes, text;
  std::size_t tokens = 0;
  sum = 0;
  while (parser->ReadToken(tag, attributes, text)) {
    ++tokens;
    if (numbers && attributes.IsEmpty() && !text.IsEmpty() && tag.GetLength() == 1 &&
        (tag[0] == L'P' || tag[0] == L'F'))
      sum += SumNumbers(parser->TextBytes());
  }
  delete parser;
  return tokens;
}

std::size_t ReadFormerTokens(const std::filesystem::path& path)
{
  bool xml = false;
  auto reader = LineTokenReader::Open(path.wstring().c_str(), xml);
  if (!reader)
    return 0;
  LineTokenReader::Text tag, attributes, text;
  std::size_t tokens = 0;
  while (reader->ReadToken(tag, attributes, text))
    ++tokens;
  return tokens;
}

void BM_XMLTokensVsLibXmlSax(benchmark::State& state)
{
  const char* size = std::getenv("ORBISK_BENCH_MB");
  const std::size_t megabytes = size ? static_cast<std::size_t>(std::strtoul(size, nullptr, 10)) : 100;
  const auto path = landxmlbench::WriteSurface(megabytes == 0 ? 1 : megabytes, "orbisk-landxml-bench-");
  const double fileMB = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
  for (auto _ : state) {
    double reference = 1e300, tokens = 1e300, withNumbers = 1e300, former = 1e300, sum = 0;
    std::size_t count = 0;
    for (int run = 0; run < 3; ++run) {
      reference = std::min(reference, landxmlbench::LibXmlSeconds<Clock>(path));
      auto start = Clock::now();
      count = ReadTokens(path, false, sum);
      tokens = std::min(tokens, Seconds(start));
      start = Clock::now();
      ReadTokens(path, true, sum);
      withNumbers = std::min(withNumbers, Seconds(start));
      if (run == 0) {
        start = Clock::now();
        benchmark::DoNotOptimize(ReadFormerTokens(path));
        former = Seconds(start);
      }
    }
    benchmark::DoNotOptimize(sum);
    state.counters["file_MB"] = fileMB;
    state.counters["tokens"] = static_cast<double>(count);
    state.counters["libxml2_MB_per_s"] = fileMB / reference;
    state.counters["tokens/libxml2"] = tokens / reference;
    state.counters["tokens+numbers/libxml2"] = withNumbers / reference;
    state.counters["former/libxml2"] = former / reference;
    std::printf("LandXML tokens: %.1f MB, libxml2 SAX %.1f MB/s; tokens %.2f x libxml2's time, with numbers "
                "%.2f x (target <= 2); the former line reader %.2f x\n",
                fileMB, fileMB / reference, tokens / reference, withNumbers / reference, former / reference);
  }
  std::filesystem::remove(path);
}
BENCHMARK(BM_XMLTokensVsLibXmlSax)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
