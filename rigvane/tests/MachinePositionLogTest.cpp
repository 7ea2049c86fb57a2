// The rolling set of position log files: file names, the throttle, the roll at the size limit
// and past a file's time span, the folder budget, and logging switched from another thread
// while positions are written; and the machine's logging switch over it.
#include "rigvane/machine/MachinePositionLog.h"

#include "pemrin/QuantityUnits.h"
#include "platform/base/Path.h"
#include "rigvane/tests/support/CustomMachineTestSupport.h"
#include "rigvane/tests/support/MachineTestSupport.h"
#include "rigvane/tests/support/PositionLogTestSupport.h"
#include "testsupport/ZoneGuard.h"
#include "zentha/Paths.h"

#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <map>
#include <set>
#include <thread>

using namespace positionlogtest;
namespace fs = std::filesystem;

namespace position_log_set_test {
namespace {

constexpr UINT kRead = CFile::modeRead | CFile::shareDenyWrite;

// The name part the unit system gives a time: the local time as 05Mar2024_141503.
std::string LocalStamp(std::uint64_t ms)
{
  static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[32];
  std::snprintf(text, sizeof text, "%02d%s%04d_%02d%02d%02d", local.tm_mday, months[local.tm_mon],
                local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

class PositionLogSet : public ::testing::Test {
protected:
  PositionLogSet()
      : folder("positionlogset"), file(rigvanetest::PlainMachineFile()), machine(L"Excavator 1", *file)
  {
    fs::create_directories(Root());
    now.store(kT0);
  }

  fs::path Root() const { return folder.Path("Logs"); }
  CString RootText() const { return folder.PathText("Logs"); }

  CMachinePositionLog::Seams Seams()
  {
    CMachinePositionLog::Seams seams;
    seams.now = [this] { return now.load(); };
    seams.freeSpace = [this](const CString& where, ULONGLONG& bytes) {
      std::lock_guard<std::mutex> hold(lock);
      askedFolders.push_back(where);
      bytes = freeBytes;
      return freeQueryWorks;
    };
    seams.creationTime = [this](const CString& path, ULONGLONG& created) {
      std::lock_guard<std::mutex> hold(lock);
      const auto found = created_.find(fs::path(path.GetString()).filename().string());
      if (found == created_.end())
        return false;
      created = found->second;
      return true;
    };
    return seams;
  }
  std::unique_ptr<CMachinePositionLog> MakeLog(UINT maxFile = 0, UINT maxFolder = 0)
  {
    return std::make_unique<CMachinePositionLog>(CQuantityUnits::Instance(), RootText(), maxFile, maxFolder,
                                                 Seams());
  }
  // The log files of the folder by name.
  std::set<std::string> Files() const
  {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(Root()))
      names.insert(entry.path().filename().string());
    return names;
  }
  std::uint64_t RecordsIn(const std::string& name)
  {
    CMachinePositionLogFile log;
    if (!log.Open(CString(fs::path(Root() / name).wstring().c_str()), kRead))
      return 0;
    return log.GetRecordCount();
  }
  void CreatedAt(const std::string& name, ULONGLONG time)
  {
    std::lock_guard<std::mutex> hold(lock);
    created_[name] = time;
  }
  std::string NameAt(std::uint64_t ms, const std::string& suffix = "") const
  {
    return "Excavator 1_" + LocalStamp(ms) + suffix + ".ml3";
  }

  custommachinetest::ScratchFolder folder;
  std::unique_ptr<CXMLMachineFile> file;
  rigvanetest::RecordingMachine machine;
  std::atomic<std::uint64_t> now{0};
  std::mutex lock;
  ULONGLONG freeBytes = 10ull << 30;
  bool freeQueryWorks = true;
  std::vector<CString> askedFolders;
  std::map<std::string, ULONGLONG> created_;
};

// ---- Opening ----

TEST_F(PositionLogSet, AFileIsNamedByMachineAndLocalTimeAndCarriesTheMachine)
{
  auto log = MakeLog();
  ASSERT_EQ(log->Open(&machine, 100), 1);
  EXPECT_EQ(Files(), std::set<std::string>{NameAt(kT0)});
  EXPECT_EQ(log->CurrentPath(), CString((Root() / NameAt(kT0)).wstring().c_str()));
  std::string xml;
  ASSERT_TRUE(log->GetMachineInfo(xml));
  EXPECT_EQ(xml, CMachinePositionLogFile::MachineXML(&machine));
  // The free space asked is the log folder's disk's.
  ASSERT_FALSE(askedFolders.empty());
  EXPECT_EQ(askedFolders.back(), RootText());
  log->Close();
  EXPECT_TRUE(log->CurrentPath().IsEmpty());
  log->Close(); // nothing open: nothing happens
}

TEST_F(PositionLogSet, AFileIsNamedAfterTheLocalTimeOfItsOwnMoment)
{
  // Moments in March, April and August, in zones with daylight saving north and south of the
  // equator and in one without: each name carries the local time of its own moment, whatever the
  // season at the machine's real clock.
  const char* const zones[] = {"<-0330>3:30<-0230>,M3.2.0,M11.1.0",
                               "<+1245>-12:45<+1345>,M9.5.0/2:45,M4.1.0/3:45", "<+0545>-5:45"};
  constexpr std::uint64_t kDay = 86400000;
  const std::uint64_t moments[] = {kT0, kT0 + 50 * kDay, kT0 + 150 * kDay};
  for (const char* zone : zones) {
    testsupport::ZoneGuard guard(zone);
    for (const std::uint64_t moment : moments) {
      SCOPED_TRACE(std::string(zone) + " " + LocalStamp(moment));
      for (const auto& name : Files())
        fs::remove(Root() / name);
      now.store(moment);
      auto log = MakeLog();
      ASSERT_EQ(log->Open(&machine, 100), 1);
      log->Close();
      EXPECT_EQ(Files(), std::set<std::string>{NameAt(moment)});
    }
  }
}
TEST_F(PositionLogSet, AnOpenFailsWithoutAMachineANameOrFreeSpace)
{
  auto nameless = rigvanetest::PlainMachineFile();
  rigvanetest::RecordingMachine noName(L"", *nameless);
  struct Case {
    CMachine* machine;
    ULONGLONG free;
    bool queryWorks;
    int opened;
    const char* what;
  };
  const Case cases[] = {
      {nullptr, 10ull << 30, true, 0, "no machine"},
      {&noName, 10ull << 30, true, 0, "no name"},
      {&machine, 2047999, true, 0, "under 2048000 bytes free"},
      {&machine, 2048000, true, 1, "2048000 bytes free"},
      {&machine, 0, false, 1, "a failed query does not stop the open"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    freeBytes = c.free;
    freeQueryWorks = c.queryWorks;
    auto log = MakeLog();
    EXPECT_EQ(log->Open(c.machine, 100), c.opened);
    EXPECT_EQ(log->IsOpen(), c.opened == 1);
    log.reset();
    for (const auto& name : Files())
      fs::remove(Root() / name);
  }
}

TEST_F(PositionLogSet, AMachineNameNeverLeadsOutOfTheFolder)
{
  struct Case {
    const wchar_t* name;
    const wchar_t* inFileName;
  };
  const Case cases[] = {
      {L"Excavator 1", L"Excavator 1"},
      {L"..\\..\\etc\\x", L"______etc_x"},
      {L"a/b:c*d?e\"f<g>h|i", L"a_b_c_d_e_f_g_h_i"},
      {L"x...y", L"x__.y"},
      {L"\x01tab\t", L"_tab_"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CMachinePositionLog::FileNameOfMachine(c.name), CString(c.inFileName))
        << CStringA(c.name).GetString();

  auto hostileFile = rigvanetest::PlainMachineFile();
  rigvanetest::RecordingMachine hostile(L"../../escape", *hostileFile);
  auto log = MakeLog();
  ASSERT_EQ(log->Open(&hostile, 100), 1);
  EXPECT_EQ(fs::path(log->CurrentPath().GetString()).parent_path(), Root());
  EXPECT_EQ(Files().size(), 1u);
}

// A file name holds at most 255 bytes, and a CJK character takes three of them: a machine named
// in any script, however long, still gets its log files (the second of the same second as well),
// under its name cut on a whole character; a name within the share stays as it is.
TEST_F(PositionLogSet, AMachineNameInAnyScriptGivesLogFilesTheFileSystemTakes)
{
  struct Case {
    const char* what;
    std::wstring name;
    std::wstring inFileName;
  };
  const Case cases[] = {
      {"80 CJK characters", std::wstring(80, L'\u6E2F'), std::wstring(66, L'\u6E2F')},
      {"66 CJK characters fit", std::wstring(66, L'\u6E2F'), std::wstring(66, L'\u6E2F')},
      {"60 four-byte characters", std::wstring(60, L'\U0001F69C'), std::wstring(50, L'\U0001F69C')},
      {"200 letters fit", std::wstring(200, L'x'), std::wstring(200, L'x')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(std::wstring(CMachinePositionLog::FileNameOfMachine(c.name.c_str()).GetString()), c.inFileName);
    auto machineFile = rigvanetest::PlainMachineFile();
    rigvanetest::RecordingMachine named(c.name.c_str(), *machineFile);
    for (int round = 0; round < 2; ++round) {
      auto log = MakeLog();
      EXPECT_EQ(log->Open(&named, 100), 1) << round;
    }
    const std::set<std::string> files = Files();
    EXPECT_EQ(files.size(), 2u);
    const std::string part = platform::PathToUtf8(c.inFileName) + "_";
    for (const std::string& name : files)
      EXPECT_EQ(name.rfind(part, 0), 0u);
    for (const auto& name : files)
      fs::remove(Root() / name);
  }
}

TEST_F(PositionLogSet, AnEmptyFolderLogsIntoTheTemporaryFolderAndSizesOf0TakeTheirDefaults)
{
  CMachinePositionLog log(nullptr, L"", 0, 0, Seams());
  CString temp = _tempFilePath();
  while (temp.Right(1) == L"/" || temp.Right(1) == L"\\")
    temp = temp.Left(temp.GetLength() - 1);
  EXPECT_EQ(log.Folder(), temp);
}

// ---- Writing ----

TEST_F(PositionLogSet, PositionsLessThanTheIntervalLessTwentyMillisecondsApartAreSkipped)
{
  struct Case {
    std::uint64_t after; // after the last logged position
    int written;
    const char* what;
  };
  const Case cases[] = {
      {100, 1, "the interval"}, {79, 0, "79 ms: skipped"}, {80, 1, "80 ms: written"},
      {0, 0, "the same time"},  {500, 1, "a long gap"},
  };
  auto log = MakeLog();
  ASSERT_EQ(log->Open(&machine, 100), 1);
  std::uint64_t last = kT0; // the open counts as the last position
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(log->WritePosition(PositionAt(last + c.after), &machine), c.written);
    if (c.written)
      last += c.after;
  }
  EXPECT_EQ(log->GetRecordCount(), 3u);
  CMachinePositionLog closed(nullptr, RootText(), 0, 0, Seams());
  EXPECT_EQ(closed.WritePosition(PositionAt(kT0 + 1000), &machine), 0);
}

// Writes `count` positions `step` ms apart after `start`; the number written.
int WriteRun(CMachinePositionLog& log, CMachine& machine, std::uint64_t start, int count,
             std::uint64_t step = 100)
{
  int written = 0;
  for (int i = 1; i <= count; ++i)
    written += log.WritePosition(PositionAt(start + step * i, i), &machine);
  return written;
}

TEST_F(PositionLogSet, AFileRollsWhenItsLengthAndTheMarginPassTheLimitAndTheNextCarriesTheMachine)
{
  struct Case {
    UINT limit;
    std::uint64_t perFile;
    const char* what;
  };
  const Case cases[] = {
      {51228 + 3 * 48 + 128, 4, "length + 128 equal to the limit does not roll"},
      {51228 + 3 * 48 + 127, 3, "one byte less rolls"},
      {51403, 1, "a limit under 51404 keeps one record per file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& name : Files())
      fs::remove(Root() / name);
    now.store(kT0);
    auto log = MakeLog(c.limit);
    ASSERT_EQ(log->Open(&machine, 100), 1);
    const int total = 2 * static_cast<int>(c.perFile) + 1;
    // Each roll within the same second takes the next free name.
    ASSERT_EQ(WriteRun(*log, machine, kT0, total), total);
    log->Close();
    const auto files = Files();
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(RecordsIn(NameAt(kT0)), c.perFile);
    EXPECT_EQ(RecordsIn(NameAt(kT0, "_2")), c.perFile);
    EXPECT_EQ(RecordsIn(NameAt(kT0, "_3")), 1u);
    CMachinePositionLogFile rolled;
    ASSERT_EQ(rolled.Open(CString((Root() / NameAt(kT0, "_3")).wstring().c_str()), kRead), 1);
    std::string xml;
    ASSERT_TRUE(rolled.GetMachineInfo(xml));
    EXPECT_EQ(xml, CMachinePositionLogFile::MachineXML(&machine));
    mblog_Position p;
    ASSERT_EQ(rolled.ReadPosition(p), 1);
    EXPECT_EQ(p.time, kT0 + 100 * total);
  }
}

TEST_F(PositionLogSet, AtTheDefaultLimitTheRollComesWhenTheLengthAndTheMarginPassOneMebibyte)
{
  auto log = MakeLog();
  ASSERT_EQ(log->Open(&machine, 0), 1);
  const std::uint64_t fits = (1048576 - 128 - 51228) / 48 + 1; // records before the roll
  const std::uint64_t later = kT0 + 3600000;
  int i = 0;
  for (; static_cast<std::uint64_t>(i) < fits; ++i)
    ASSERT_EQ(log->WritePosition(PositionAt(kT0 + 1 + i), &machine), 1);
  EXPECT_EQ(Files().size(), 1u);
  EXPECT_LE(log->GetLength() + 128, 1048576u + 48);
  // The roll's file carries the local time of the roll.
  now.store(later);
  ASSERT_EQ(log->WritePosition(PositionAt(later), &machine), 1);
  log->Close();
  EXPECT_EQ(Files(), (std::set<std::string>{NameAt(kT0), NameAt(later)}));
  EXPECT_EQ(RecordsIn(NameAt(kT0)), fits);
  EXPECT_EQ(RecordsIn(NameAt(later)), 1u);
}

TEST_F(PositionLogSet, APositionBeyondAFilesTimeSpanStartsTheNextFile)
{
  auto log = MakeLog();
  ASSERT_EQ(log->Open(&machine, 100), 1);
  ASSERT_EQ(log->WritePosition(PositionAt(kT0 + 100), &machine), 1);
  const std::uint64_t far = kT0 + 100 + 0x100000000ull;
  now.store(far);
  ASSERT_EQ(log->WritePosition(PositionAt(far), &machine), 1);
  log->Close();
  EXPECT_EQ(Files(), (std::set<std::string>{NameAt(kT0), NameAt(far)}));
  EXPECT_EQ(RecordsIn(NameAt(far)), 1u);
}

TEST_F(PositionLogSet, AfterTheClockIsSetBackAnHourThePositionsGoOnIntoANewFile)
{
  // The receiver sets the machine's clock back by an hour: the positions from then on are
  // written, in time order in a file of their own (into the file just opened when it holds none
  // yet), and the throttle counts from them.
  struct Case {
    int before; // positions written before the clock was set back
    const char* what;
  };
  const Case cases[] = {{3, "a file with records"}, {0, "a file just opened"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& name : Files())
      fs::remove(Root() / name);
    now.store(kT0);
    auto log = MakeLog();
    ASSERT_EQ(log->Open(&machine, 100), 1);
    ASSERT_EQ(WriteRun(*log, machine, kT0, c.before), c.before);
    const std::uint64_t back = kT0 + 100 * c.before - 3600000;
    now.store(back);
    EXPECT_EQ(log->WritePosition(PositionAt(back, 1), &machine), 1);
    EXPECT_EQ(log->WritePosition(PositionAt(back + 50, 2), &machine), 0) << "within the interval";
    EXPECT_EQ(log->WritePosition(PositionAt(back + 100, 3), &machine), 1);
    EXPECT_EQ(log->WritePosition(PositionAt(back + 200, 4), &machine), 1);
    log->Close();
    const std::string after = c.before ? NameAt(back) : NameAt(kT0);
    EXPECT_EQ(Files(), c.before ? (std::set<std::string>{NameAt(kT0), after}) : std::set<std::string>{after});
    if (c.before) {
      EXPECT_EQ(RecordsIn(NameAt(kT0)), static_cast<std::uint64_t>(c.before));
    }
    CMachinePositionLogFile file;
    ASSERT_EQ(file.Open(CString((Root() / after).wstring().c_str()), kRead), 1);
    ASSERT_EQ(file.GetRecordCount(), 3u);
    for (std::uint64_t expected : {back, back + 100, back + 200}) {
      mblog_Position p;
      ASSERT_EQ(file.ReadPosition(p), 1);
      EXPECT_EQ(p.time, expected);
    }
  }
}

// ---- The folder's budget ----

TEST_F(PositionLogSet, OnARollTheOldestFilesGoUntilTheFolderFitsItsBudget)
{
  // Six older logs of 10 MiB each (sparse), created one after the other before the test's now.
  for (int i = 0; i < 6; ++i) {
    const std::string name = "old_" + std::to_string(i) + ".ml3";
    WriteBytes(Root() / name, "");
    fs::resize_file(Root() / name, 10u << 20);
    CreatedAt(name, kT0 - 100000 + 1000 * (5 - i)); // old_5 is the oldest
  }
  WriteBytes(Root() / "notes.txt", "not a log");
  auto log = MakeLog(51403);
  ASSERT_EQ(log->Open(&machine, 100), 1);
  ASSERT_EQ(WriteRun(*log, machine, kT0, 2), 2);
  // 60 MiB and the current file: old_5 and old_4 go, and 40 MiB and the current file fit.
  const auto files = Files();
  EXPECT_EQ(files.count("old_5.ml3"), 0u);
  EXPECT_EQ(files.count("old_4.ml3"), 0u);
  for (const char* kept : {"old_0.ml3", "old_1.ml3", "old_2.ml3", "old_3.ml3", "notes.txt"})
    EXPECT_EQ(files.count(kept), 1u) << kept;
  EXPECT_EQ(files.size(), 7u);
}

TEST_F(PositionLogSet, TheCleanUpStopsAtAnOldestFileThatCannotBeDeleted)
{
  for (int i = 0; i < 6; ++i) {
    const std::string name = "old_" + std::to_string(i) + ".ml3";
    WriteBytes(Root() / name, "");
    fs::resize_file(Root() / name, 10u << 20);
    CreatedAt(name, kT0 - 100000 + 1000 * i); // old_0 is the oldest
  }
  fs::permissions(Root() / "old_0.ml3", fs::perms::owner_read | fs::perms::group_read);
  auto log = MakeLog(51403);
  ASSERT_EQ(log->Open(&machine, 100), 1);
  ASSERT_EQ(WriteRun(*log, machine, kT0, 3), 3);
  log->Close();
  const auto files = Files();
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(files.count("old_" + std::to_string(i) + ".ml3"), 1u) << i;
  EXPECT_EQ(files.size(), 9u); // the logging went on into three files
  fs::permissions(Root() / "old_0.ml3", fs::perms::owner_all);
}

TEST_F(PositionLogSet, TheFolderTotalLeavesOutTheFileBeingWrittenAndFilesCreatedLater)
{
  class Exposed : public CMachinePositionLog {
  public:
    using CMachinePositionLog::CheckFolderContents;
    using CMachinePositionLog::CMachinePositionLog;
  };
  WriteBytes(Root() / "a.ml3", std::string(1000, 'a'));
  WriteBytes(Root() / "b.ml3", std::string(500, 'b'));
  WriteBytes(Root() / "future.ml3", std::string(7, 'c'));
  CreatedAt("a.ml3", kT0 - 10);
  CreatedAt("b.ml3", kT0 - 10); // an equal time: the first listed wins, whichever it is
  CreatedAt("future.ml3", kT0 + 10);
  Exposed log(nullptr, RootText(), 0, 0, Seams());
  ASSERT_EQ(log.Open(&machine, 100), 1);
  ULONGLONG total = 0;
  CString oldest;
  log.CheckFolderContents(total, oldest);
  EXPECT_EQ(total, 1507u);
  const std::string oldestName = fs::path(oldest.GetString()).filename().string();
  EXPECT_TRUE(oldestName == "a.ml3" || oldestName == "b.ml3") << oldestName;
}

// ---- Threads ----

TEST_F(PositionLogSet, LoggingSwitchedFromAnotherThreadWhileTheEventThreadWritesStaysWhole)
{
  auto log = MakeLog(51228 + 48 * 20);
  ASSERT_EQ(log->Open(&machine, 0), 1);
  std::atomic<bool> stop{false};
  std::atomic<int> written{0};
  // The event thread writes on and on; every switch waits until a position went into the file
  // it opened, so that writes meet opens, closes and rolls.
  std::thread writer([&] {
    for (std::uint64_t i = 1; !stop.load(); ++i)
      written.fetch_add(
          log->WritePosition(PositionAt(kT0 + 100 * i, static_cast<double>(i % 1000)), &machine));
  });
  bool progressed = true;
  for (int switches = 0; switches < 30 && progressed; ++switches) {
    const int before = written.load();
    progressed = testsupport::WaitFor([&] { return written.load() > before; }, rigvanetest::kPatience,
                                      std::chrono::milliseconds(1));
    log->Close();
    log->Open(&machine, 0); // within one second: each file takes the next free name
  }
  stop.store(true);
  writer.join();
  log->Close();
  EXPECT_TRUE(progressed);
  // Every file the set left is a sound log of its machine.
  std::uint64_t records = 0;
  for (const auto& name : Files()) {
    CMachinePositionLogFile read;
    ASSERT_EQ(read.Open(CString((Root() / name).wstring().c_str()), kRead), 1) << name;
    std::string xml;
    EXPECT_TRUE(read.GetMachineInfo(xml)) << name;
    records += read.GetRecordCount();
  }
  EXPECT_EQ(records, static_cast<std::uint64_t>(written.load()));
}

// ---- The machine's switch ----

class SetTimeClock : public CSensorClock {
public:
  ULONGLONG JavaTime() const override { return time.load(); }
  std::atomic<ULONGLONG> time{kT0};
};

TEST_F(PositionLogSet, TheMachinesSwitchOpensALogInItsDataRootAndEachPassWritesARecord)
{
  fs::create_directories(folder.Path("root"));
  ScopedDataRoot root(folder.PathText("root"));
  SetTimeClock clock;
  machine.SetEventClock(&clock);
  EXPECT_TRUE(machine.EnableMachineLogging(false)); // nothing to close
  ASSERT_TRUE(machine.EnableMachineLogging(true));
  EXPECT_TRUE(machine.MachineLoggingEnabled());
  EXPECT_TRUE(machine.EnableMachineLogging(true)); // already logging
  machine.DoMachineLogging();                      // at the open's time: too early
  clock.time.store(kT0 + 100);
  machine.DoMachineLogging();
  clock.time.store(kT0 + 150);
  machine.DoMachineLogging(); // 50 ms later: skipped
  ASSERT_TRUE(machine.EnableMachineLogging(false));
  EXPECT_FALSE(machine.MachineLoggingEnabled());
  machine.DoMachineLogging(); // nothing to write to

  const fs::path logs = folder.Path("root") / "Logs";
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(logs))
    files.push_back(entry.path());
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].filename().string(), NameAt(kT0));
  CMachinePositionLogFile read;
  ASSERT_EQ(read.Open(CString(files[0].wstring().c_str()), kRead), 1);
  EXPECT_EQ(read.GetRecordCount(), 1u);
  EXPECT_EQ(read.GetFirstPosRecordTime(), kT0 + 100);
}

} // namespace
} // namespace position_log_set_test
