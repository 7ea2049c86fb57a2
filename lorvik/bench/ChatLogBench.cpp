// Writing and reading a chat log of 100,000 chat entries against libxml2 measured in the same
// run: saving (formatted) and parsing a libxml2 tree of exactly the same document, from memory
// and from a file. The ratios are the cost of the binding layer (metadata-driven writing, typed
// reading, value conversions) over the plain tree. Each side is timed until its tree is built;
// freeing it is left out of both.
#include "lorvik/ChatLog.h"
#include "platform/base/AtomicFile.h"
#include "tessam/bench/ThreadCpuClock.h"

#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using namespace Lorvik;
using Clock = benchclock::ThreadCpuClock;
constexpr int kEntries = 100'000;
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_HUGE;

double Seconds(Clock::time_point from)
{
  return std::chrono::duration<double>(Clock::now() - from).count();
}

CSmartPtr<CChatLog> BigLog()
{
  CSmartPtr<CChatLog> log = CChatLog::CreateInstance(L"ChatLog");
  log->SetVersion(CSchemaVersion::CreateCurrentSchemaVersion());
  log->SetStart(CLogTime::CreateCurrentTime());
  CSmartPtr<CChatProject> project = CChatProject::CreateInstance(L"ChatProject");
  log->GetProject()->Add(project);
  project->InitProject(L"site.qj3", L"C:\\Jobs\\site.qj3");
  project->AddClient(ClientDetails{L"Office", 7, L"10.0.0.2"});
  project->AddClient(ClientDetails{L"Dozer", 12, L"10.0.0.12"});
  const CDateTime now = CurrentUTCDateTime();
  for (int i = 0; i < kEntries; ++i)
    project->LogChat(i % 2 ? 7 : 12, i % 2 ? 12 : 7, L"Move to station " + std::to_wstring(i) + L" & report", now);
  project->CloseSession();
  log->SetEnd(CLogTime::CreateCurrentTime());
  return log;
}

// The time `build` takes to make its tree on a heap that a tree of its own kind has used before
// (one untimed build and release first), so that neither side pays for the other's page faults.
// Releasing the tree is not timed.
template <class Build, class Release> double WarmTimed(Build build, Release release)
{
  auto warm = build();
  release(warm);
  const auto t = Clock::now();
  auto tree = build();
  const double seconds = Seconds(t);
  benchmark::DoNotOptimize(tree);
  release(tree);
  return seconds;
}

void BM_ChatLogVsLibxml2(benchmark::State& state)
{
  CSmartPtr<CChatLog> log = BigLog();
  const std::string bytes = log->ToXmlStream();
  // A folder of this run's own, so two runs side by side never read each other's file.
  std::string templ = (std::filesystem::temp_directory_path() / "lorvik-bench-XXXXXX").string();
  if (!::mkdtemp(templ.data())) {
    state.SkipWithError("no temporary folder for the chat log file");
    return;
  }
  const std::filesystem::path folder = templ;
  const std::filesystem::path file = folder / "chatlog.xml";
  if (!platform::WriteFileAtomically(file.string(), bytes)) {
    std::filesystem::remove_all(folder);
    state.SkipWithError("the chat log file could not be written");
    return;
  }
  double write = 0, save = 0, read = 0, parse = 0, fileRead = 0, fileParse = 0;
  for (auto _ : state) {
    auto t = Clock::now();
    benchmark::DoNotOptimize(log->ToXmlStream());
    write += Seconds(t);

    xmlDocPtr doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr, kParseOptions);
    t = Clock::now();
    xmlChar* out = nullptr;
    int size = 0;
    xmlDocDumpFormatMemoryEnc(doc, &out, &size, "UTF-8", 1);
    save += Seconds(t);
    xmlFree(out);
    xmlFreeDoc(doc);

    const std::wstring path = file.wstring();
    read += WarmTimed([&] { return CClassFactory::FromXmlStream(bytes); }, [](CSmartPtr<CXmlObjectBase>& p) { p = nullptr; });
    parse += WarmTimed([&] { return xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr, kParseOptions); },
                       [](xmlDocPtr& d) { xmlFreeDoc(d); });
    fileRead += WarmTimed([&] { return CClassFactory::FromXmlFile(path.c_str()); }, [](CSmartPtr<CXmlObjectBase>& p) { p = nullptr; });
    fileParse += WarmTimed([&] { return xmlReadFile(file.c_str(), nullptr, kParseOptions); },
                           [](xmlDocPtr& d) { xmlFreeDoc(d); });
  }
  std::filesystem::remove_all(folder);
  state.counters["entries"] = kEntries;
  state.counters["MB"] = static_cast<double>(bytes.size()) / 1e6;
  state.counters["write/libxml2 save"] = write / save;
  state.counters["read/libxml2 parse"] = read / parse;
  state.counters["file read/libxml2 file parse"] = fileRead / fileParse;
  // The times of a round beside their ratios, in milliseconds.
  const double rounds = static_cast<double>(state.iterations());
  state.counters["read ms"] = read * 1e3 / rounds;
  state.counters["parse ms"] = parse * 1e3 / rounds;
  state.counters["file read ms"] = fileRead * 1e3 / rounds;
  state.counters["file parse ms"] = fileParse * 1e3 / rounds;
}
BENCHMARK(BM_ChatLogVsLibxml2)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
