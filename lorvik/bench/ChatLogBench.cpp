// Writing and reading a chat log of 100,000 chat entries against libxml2 measured in the same
// run: saving (formatted) and parsing a libxml2 tree of exactly the same document. The ratios are
// the cost of the binding layer (metadata-driven writing, typed reading, value conversions) over
// the plain tree.
#include "lorvik/ChatLog.h"

#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <chrono>
#include <string>

namespace {

using namespace Lorvik;
using Clock = std::chrono::steady_clock;
constexpr int kEntries = 100'000;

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

void BM_ChatLogVsLibxml2(benchmark::State& state)
{
  CSmartPtr<CChatLog> log = BigLog();
  const std::string bytes = log->ToXmlStream();
  double write = 0, save = 0, read = 0, parse = 0;
  for (auto _ : state) {
    auto t = Clock::now();
    benchmark::DoNotOptimize(log->ToXmlStream());
    write += Seconds(t);

    xmlDocPtr doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr,
                                  XML_PARSE_NONET | XML_PARSE_HUGE);
    t = Clock::now();
    xmlChar* out = nullptr;
    int size = 0;
    xmlDocDumpFormatMemoryEnc(doc, &out, &size, "UTF-8", 1);
    save += Seconds(t);
    xmlFree(out);
    xmlFreeDoc(doc);

    t = Clock::now();
    benchmark::DoNotOptimize(CClassFactory::FromXmlStream(bytes));
    read += Seconds(t);

    t = Clock::now();
    doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr, XML_PARSE_NONET | XML_PARSE_HUGE);
    parse += Seconds(t);
    xmlFreeDoc(doc);
  }
  state.counters["entries"] = kEntries;
  state.counters["MB"] = static_cast<double>(bytes.size()) / 1e6;
  state.counters["write/libxml2 save"] = write / save;
  state.counters["read/libxml2 parse"] = read / parse;
}
BENCHMARK(BM_ChatLogVsLibxml2)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
