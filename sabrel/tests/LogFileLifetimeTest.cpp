// Lifetime of the process-wide and local logs, and writing from many threads at once.
#include "LogFileTestSupport.h"

#include <cstdlib>
#include <sstream>
#include <thread>
#include <vector>

using namespace logfile_test;

namespace {

// The space before CR LF belongs to the trailer. Close writes it just for a file that was opened
// with a header.
const std::string kTrailer = "Logging disabled \r\n";

// Comparing sizes first keeps the subtraction from wrapping when the text is shorter than the
// ending.
bool EndsWith(const std::string& text, const std::string& end)
{
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

class LogFileLifetime : public ::testing::Test {
protected:
  // TearDown runs before the fixture's members are destroyed, so the process-wide instance goes
  // while the units and clock handed to it still exist, and the next test starts without one.
  void TearDown() override { CLogFile::DestroyInstance(); }

  TestUnits units;
  FixedClock clock;
  ScratchFolder folder;
};

} // namespace

TEST_F(LogFileLifetime, ProcessWideInstanceIsMadeOnceAndRemadeAfterDestroy)
{
  CLogFile::DestroyInstance();
  CLogFile::DestroyInstance(); // nothing to destroy: does nothing
  EXPECT_EQ(CLogFile::m_singleton, nullptr);

  TestUnits other;
  CLogFile* first = CLogFile::Instance(&units);
  EXPECT_EQ(CLogFile::Instance(&other), first) << "a later unit system is ignored";
  EXPECT_EQ(CLogFile::Instance(), first);
  first->SetClock(&clock);
  ASSERT_EQ(first->Open(folder.Path("wide.log").c_str(), 1, 1), 1);
  first->DWord(5, 1);

  CLogFile::DestroyInstance();
  EXPECT_EQ(CLogFile::m_singleton, nullptr);
  const std::string bytes = ReadBytes(folder.Native("wide.log"));
  EXPECT_TRUE(EndsWith(bytes, "5\r\n" + kTrailer)) << "destroying closes with the trailer: " << bytes;

  CLogFile* second = CLogFile::Instance();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->IsOpen(), 0) << "the new instance starts closed";
  // With no argument the instance falls back to the process-wide unit system. The units given to
  // the destroyed instance must not linger, because they die with the fixture.
  EXPECT_EQ(CLogFile::m_singleton_units, CQuantityUnits::Instance());
  second->Distance(1.25, 0); // closed: nothing to write, nothing to crash
}

TEST_F(LogFileLifetime, LocalInstanceAppendsWithHeaderAndClosesWithTrailer)
{
  // The existing line makes appending visible: the header starts with its own CR LF, so a blank
  // line follows "old".
  WriteBytes(folder.Native("local.log"), "old\r\n");
  CLogFile* local = CLogFile::LocalInstance(&units, folder.Path("local.log").c_str());
  ASSERT_NE(local, nullptr);
  EXPECT_EQ(CLogFile::m_locals.count(local), 1u);
  EXPECT_EQ(local->IsOpen(), 1);
  local->SBText("entry", 1);
  CLogFile::DestroyLocalInstance(local);
  EXPECT_TRUE(CLogFile::m_locals.empty());

  const std::string bytes = ReadBytes(folder.Native("local.log"));
  // rfind with position 0 is a prefix test. It stops before the date, because LocalInstance writes
  // the header before a test could set a fixed clock.
  EXPECT_EQ(bytes.rfind("old\r\n\r\nLogging enabled ", 0), 0u) << bytes;
  EXPECT_TRUE(EndsWith(bytes, "\r\nLocal CLogFile opened\r\nentry\r\n" + kTrailer)) << bytes;

  // Without a path nothing is opened and nothing is written.
  CLogFile* closed = CLogFile::LocalInstance(&units, nullptr);
  // An instance is still returned without a path, so it has to be released like an open one.
  EXPECT_EQ(closed->IsOpen(), 0);
  CLogFile::DestroyLocalInstance(closed);
  CLogFile::DestroyLocalInstance(nullptr);
  // This object lives on the stack, so deleting it would be undefined behaviour. The pointer must
  // be found in m_locals before anything is done with it.
  CLogFile notRegistered(&units);
  CLogFile::DestroyLocalInstance(&notRegistered); // not a local instance: only looked up
  EXPECT_TRUE(CLogFile::m_locals.empty());
}

TEST_F(LogFileLifetime, DestroyingOneInstanceLeavesTheOthersWorking)
{
  // Two local logs stay open while a process-wide and a plain instance come and go. Any teardown
  // that touched shared state would show in what b can still write.
  CLogFile* a = CLogFile::LocalInstance(&units, folder.Path("a.log").c_str());
  CLogFile* b = CLogFile::LocalInstance(&units, folder.Path("b.log").c_str());
  CLogFile::Instance(&units);
  CLogFile::DestroyInstance();
  {
    CLogFile plain(&units);
  }
  CLogFile::DestroyLocalInstance(a);
  ASSERT_EQ(CLogFile::m_locals.count(b), 1u) << "the other local instance is still registered";
  b->SBText("still writing", 1);
  CLogFile::DestroyLocalInstance(b);
  EXPECT_TRUE(EndsWith(ReadBytes(folder.Native("b.log")), "still writing\r\n" + kTrailer));
  EXPECT_TRUE(EndsWith(ReadBytes(folder.Native("a.log")), "Local CLogFile opened\r\n" + kTrailer));
}

TEST_F(LogFileLifetime, DestroyingAnInstanceReleasesItsFileWithoutTrailer)
{
  {
    CLogFile log(&units);
    log.SetClock(&clock);
    ASSERT_EQ(log.Open(folder.Path("d.log").c_str(), 1, 1), 1);
    // No line break is asked for, so the file must end in the bare word: the text reached the
    // file, but the destructor added nothing after it.
    log.SBText("last", 0);
  }
  EXPECT_TRUE(EndsWith(ReadBytes(folder.Native("d.log")), "8:45AM\r\nlast"));
}

TEST_F(LogFileLifetime, LocalInstancesLeftOpenAreClosedWhenTheLibraryUnloads)
{
  const std::string path = folder.Native("unload.log").string();
  // The statement runs in a child process, where std::exit runs static destructors but not those
  // of the fixture. The child's ScratchFolder therefore does not remove the folder, and the parent
  // can read the log afterwards.
  EXPECT_EXIT(
      {
        CLogFile* local = CLogFile::LocalInstance(&units, platform::PathFromUtf8(path).c_str());
        local->SBText("never released", 1);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_TRUE(EndsWith(ReadBytes(path), "never released\r\n" + kTrailer)) << ReadBytes(path);
}

TEST_F(LogFileLifetime, ThreadsWritingTogetherLeaveWholeRecords)
{
  constexpr int kThreads = 8;
  constexpr int kRecords = 400;
  CLogFile* log = CLogFile::Instance(&units);
  // Opened without a header, the file gets no trailer either, so the line count is exactly threads
  // times records: 8 * 400 = 3200.
  ASSERT_EQ(log->Open(folder.Path("threads.log").c_str(), 1, 0), 1);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([log, t] {
      // Even threads write $GPS records and odd ones $LPS. The easting -t names the thread, and
      // the time i names the record within it.
      const CString name(t % 2 == 0 ? L"Implement Right" : L"Implement Left");
      for (int i = 0; i < kRecords; ++i) {
        if (t % 2 == 0)
          log->WriteGPSPosNEZ(i, t + i * 0.001, -t, 100.5 + i, t, i % 20, 0.01 * t, 1.5, name, 1);
        else
          log->WriteLPSPosNEZ(i, t + i * 0.001, -t, 100.5 + i, name, 1);
      }
    });
  for (std::thread& t : threads)
    t.join();
  log->Close();

  const std::string bytes = ReadBytes(folder.Native("threads.log"));
  std::istringstream lines(bytes);
  int count = 0;
  // getline splits at LF and leaves the CR as the last character. Two interleaved records would
  // break the tag at the start, the CR at the end or the total.
  for (std::string line; std::getline(lines, line);) {
    ++count;
    ASSERT_FALSE(line.empty());
    ASSERT_EQ(line.back(), '\r') << "every line ends with CR LF: " << line;
    ASSERT_TRUE(line.rfind("$GPS ", 0) == 0 || line.rfind("$LPS ", 0) == 0) << line;
  }
  EXPECT_EQ(count, kThreads * kRecords);

  // Each record reads back whole, and each thread's records keep their order.
  ResetPlayback();
  CLogFile reader(nullptr);
  ASSERT_TRUE(reader.OpenSelectedLogFile(CString(folder.Path("threads.log").c_str())));
  std::vector<int> next(kThreads, 0);
  for (int r = 0; r < kThreads * kRecords; ++r) {
    ASSERT_TRUE(reader.ReadLogPos());
    const int t = static_cast<int>(reader.GetEasting() * -1);
    ASSERT_GE(t, 0);
    ASSERT_LT(t, kThreads);
    // Records of different threads may come in any order, but those of one thread must count up
    // from 0 without a gap.
    const int i = next[t]++;
    ASSERT_EQ(reader.GetTimerCount(), static_cast<DWORD>(i));
    ASSERT_DOUBLE_EQ(reader.GetNorthing(), t + i * 0.001);
    ASSERT_DOUBLE_EQ(reader.GetElevation(), 100.5 + i);
    // The name is one token at a fixed place: the second word of the name in a $GPS record, the
    // first in a $LPS record.
    ASSERT_EQ(std::wstring(reader.GetSensorName().GetString()), t % 2 == 0 ? L"Right" : L"Implement");
    // A $LPS record leaves fix and numSVs as the last $GPS record set them, so they can be checked
    // just for even threads.
    if (t % 2 == 0) {
      ASSERT_EQ(CLogFile::fix, t);
      ASSERT_EQ(CLogFile::numSVs, i % 20);
    }
  }
  EXPECT_FALSE(reader.ReadLogPos());
  reader.CloseReadFile();
  ResetPlayback();
}
