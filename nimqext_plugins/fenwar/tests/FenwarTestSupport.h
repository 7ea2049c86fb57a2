// What the report's tests share: records with the four catalogue ids, the site's lists with
// non-ASCII names, and a query object made ready to run over a target file of the test's own.
#pragma once

#include "nimbrel/Records.h"
#include "nimqext/tests/PagesTestSupport.h"
#include "nimqext_plugins/fenwar/FenwarQueryObject.h"

#include "testsupport/WaitFor.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fenwartest {

inline constexpr std::int64_t kT0 = 1798617600000;       // 2026-12-30 08:00:00 UTC, in milliseconds
inline constexpr std::int64_t kPeriodStart = 1798617600; // seconds
inline constexpr std::int64_t kPeriodEnd = 1798648200;

// A record `offsetMs` after kT0 with the ids of operator, activity, delay and material.
inline Nimbrel::cQueryResult Result(std::int64_t offsetMs, std::uint32_t op, std::uint32_t activity,
                                    std::uint32_t delay, std::uint32_t material)
{
  Nimbrel::cQueryResult r;
  r.time = kT0 + offsetMs;
  r.operatorId = op;
  r.activityId = activity;
  r.delayId = delay;
  r.materialId = material;
  return r;
}

// The site's lists: operators 4 "Åsa Öberg" and 5 "Ben", activities 7 "Trimming" and 8
// "Dozing", delay 9 "Wait, fuel" (no row for 0), material 2 "Grus".
inline void FillCatalogues(nimq_ext::QueryObject& o)
{
  using pagestest::MakeRow;
  o.m_operators = {MakeRow<Nimbrel::cOperator>(4, L"\u00c5sa \u00d6berg"),
                   MakeRow<Nimbrel::cOperator>(5, L"Ben")};
  o.m_activities = {MakeRow<Nimbrel::cActivity>(7, L"Trimming"), MakeRow<Nimbrel::cActivity>(8, L"Dozing")};
  o.m_delays = {MakeRow<Nimbrel::cDelay>(9, L"Wait, fuel")};
  o.m_materials = {MakeRow<Nimbrel::cMaterial>(2, L"Grus")};
}

// Connected, one machine, a period, the comma-separated format and `target`.
inline void MakeReady(act_rpt::FenwarQueryObject& o, const std::filesystem::path& target)
{
  o.m_connectionState = nimq_ext::kConnectedToSite;
  o.m_selectedMachines.resize(1);
  o.m_machineNames = {L"Dozer 12"};
  o.m_startTime = kPeriodStart;
  o.m_endTime = kPeriodEnd;
  o.m_formatIndex = 0;
  o.m_fileName = CString(target.wstring().c_str());
}

// The hooks of one machine's run in the host's order; a hook that ends the run with an error
// ends the records (as the host's run does), and the end of the run follows in any case.
inline void RunHooks(act_rpt::FenwarQueryObject& o, const std::vector<Nimbrel::cQueryResult>& results)
{
  o.OnExecute_Init();
  o.OnExecute_PreServerExecute(0);
  o.OnExecute_PreProcessResults(0);
  bool failed = false;
  for (const Nimbrel::cQueryResult& r : results) {
    o.OnExecute_ProcessResult(0, r.pointsOfInterest, r);
    if ((failed = o.m_errorCode != 0))
      break;
  }
  if (!failed)
    o.OnExecute_PostProcessResults(0);
  o.OnExecute_Done();
}

// The records of the report's worked example and the file they make (with headings, UTC).
inline std::vector<Nimbrel::cQueryResult> ExampleResults()
{
  return {Result(0, 4, 7, 0, 2), Result(30000, 4, 7, 0, 2), Result(95000, 4, 8, 0, 2),
          Result(3700000, 5, 8, 9, 2), Result(3760000, 5, 8, 9, 2)};
}
inline const char* const kExampleFile = "\xEF\xBB\xBF"
                                        "Date,Time,Delay,Activity,Operator,Material\r\n"
                                        "12/30/26,08:00:00,,Trimming,\xC3\x85sa \xC3\x96"
                                        "berg,Grus\r\n"
                                        "12/30/26,08:01:35,,Dozing,\xC3\x85sa \xC3\x96"
                                        "berg,Grus\r\n"
                                        "12/30/26,09:01:40,\"Wait, fuel\",Dozing,Ben,Grus\r\n"
                                        "\r\n\r\n\r\n"
                                        "Summary\r\n"
                                        "Delay,,\"1h, 1m, 40s\"\r\n"
                                        "Delay,\"Wait, fuel\",\"1m, 0s\"\r\n"
                                        "Activity,Trimming,\"1m, 35s\"\r\n"
                                        "Activity,Dozing,\"1h, 1m, 5s\"\r\n"
                                        "Operator,\xC3\x85sa \xC3\x96"
                                        "berg,\"1h, 1m, 40s\"\r\n"
                                        "Operator,Ben,\"1m, 0s\"\r\n"
                                        "Material,Grus,\"1h, 2m, 40s\"\r\n";

// The shell's opener replaced, while the record lives, by a script that appends its argument as
// a line to a file of `folder`.
class OpenerRecord {
public:
  explicit OpenerRecord(const std::filesystem::path& folder) : m_record(folder / "opened.txt")
  {
    const std::filesystem::path opener = folder / "opener";
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" << m_record.string() << "'\n";
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    ::setenv("VELMORA_SHELL_OPENER", opener.c_str(), 1);
  }
  ~OpenerRecord() { ::unsetenv("VELMORA_SHELL_OPENER"); }
  OpenerRecord(const OpenerRecord&) = delete;
  OpenerRecord& operator=(const OpenerRecord&) = delete;

  std::string Opened() const
  {
    std::ifstream in(m_record);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Waits until the opener was started `lines` times (the bound only meets a broken opener).
  bool WaitForLines(std::size_t lines) const
  {
    return testsupport::WaitFor(
        [&] {
          const std::string text = Opened();
          return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) >= lines;
        },
        std::chrono::seconds(20));
  }

private:
  std::filesystem::path m_record;
};

} // namespace fenwartest
