// Logging around the receiver: the raw copy into the data folder (file names of the day, line
// ends, the second link's reader), the dozer recording's names, and the receiver's own log
// files against the receiver simulator on loopback TCP.
#include "GPSTestSupport.h"

#include "platform/base/Path.h"
#include "platform/base/WinTime.h"
#include "testsupport/FuzzSeeds.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace gps_logging_test {

namespace fs = std::filesystem;
using gnsstest::kPatience;

// The day the sensor clock reads, in a name's format.
std::string Today(const CSensorClock& clock, const char* format)
{
  const SYSTEMTIME now = clock.UtcTime();
  char text[64];
  std::snprintf(text, sizeof text, format, now.wYear % 100, now.wMonth, now.wDay);
  return text;
}

// Dates whose names show every field of the day: a year's last day, single-digit months and days,
// a year of the century's first and one of the next century.
struct DatedName {
  WORD year, month, day;
  const char* stem; // the date as the names give it
};
const DatedName kDates[] = {
    {2031, 12, 31, "311231"}, {2027, 1, 2, "270102"}, {2000, 10, 9, "001009"}, {2104, 2, 29, "040229"}};

// The bytes handed out one at a time, as the second link's transport would.
struct ByteSource {
  std::string bytes;
  std::size_t at = 0;
  bool operator()(std::uint8_t& c)
  {
    if (at >= bytes.size())
      return false;
    c = static_cast<std::uint8_t>(bytes[at++]);
    return true;
  }
};

class RawCopy : public gnsstest::ReceiverOnTcp {
protected:
  void SetUp() override
  {
    folder = fs::temp_directory_path() / ("gnss_rawcopy_" + std::to_string(::getpid()) + "_" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
    // The session's day is the sensor clock's, never the real one that may pass midnight.
    clock.SetUtc(2029, 6, 30);
    Connect();
    gps->SetRawCopyFolder(CString(platform::PathFromUtf8(folder.string()).c_str()));
  }
  void TearDown() override
  {
    ReceiverOnTcp::TearDown();
    fs::remove_all(folder);
  }
  std::string Read(const fs::path& file)
  {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void Feed(const std::string& bytes)
  {
    static int seeds = 0;
    testsupport::LeaveFuzzSeed("secondlink", "bytes" + std::to_string(seeds++), bytes);
    ByteSource source{bytes};
    while (source.at < source.bytes.size())
      gps->ReadSecondLinkMessage(std::ref(source));
  }

  fs::path folder;
};

TEST_F(RawCopy, TheNextFileOfTheDayCountsThoseThere)
{
  const std::string stem = Today(clock, "Orvan2_GPSLog_%02d%02d%02d_");
  std::ofstream(folder / (stem + "0000.dat")) << "x";
  std::ofstream(folder / (stem + "0001.dat")) << "x";
  std::ofstream(folder / "Orvan2_GPSLog_000101_0000.dat") << "another day";
  ASSERT_TRUE(gps->SetGPSLogFilename());
  EXPECT_TRUE(CStringA(gps->GPSLogFilename()).Right(29) == CStringA((stem + "0002.dat").c_str()))
      << CStringA(gps->GPSLogFilename()).GetString();
}

TEST_F(RawCopy, TheFileIsNamedForTheSensorClocksDay)
{
  for (const DatedName& date : kDates) {
    SCOPED_TRACE(date.stem);
    clock.SetUtc(date.year, date.month, date.day, 23, 59, 59);
    gps->LogFromGPS(true);
    Feed("RE003day");
    EXPECT_EQ(Read(folder / (std::string("Orvan2_GPSLog_") + date.stem + "_0000.dat")), "RE003day");
    gps->LogFromGPS(false);
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator{}),
            static_cast<std::ptrdiff_t>(std::size(kDates)));
}

TEST_F(RawCopy, AFileOfTheDayLeftAfterOthersWereDeletedIsNotWrittenInto)
{
  // Earlier files of the day deleted, so there are fewer than the highest number: the next
  // session still starts a file of its own and leaves those there as they were.
  const std::string stem = Today(clock, "Orvan2_GPSLog_%02d%02d%02d_");
  const std::vector<std::vector<const char*>> cases = {{"0001"}, {"0000", "0002"}, {"0001", "0002"}};
  for (const auto& numbers : cases) {
    SCOPED_TRACE(numbers.size());
    for (const auto& entry : fs::directory_iterator(folder))
      fs::remove(entry.path());
    for (const char* number : numbers)
      std::ofstream(folder / (stem + number + ".dat")) << "earlier session " << number;
    gps->LogFromGPS(false);
    gps->LogFromGPS(true);
    Feed("RE003new");
    for (const char* number : numbers)
      EXPECT_EQ(Read(folder / (stem + number + ".dat")), std::string("earlier session ") + number);
    std::vector<std::string> fresh;
    for (const auto& entry : fs::directory_iterator(folder))
      if (Read(entry.path()) == "RE003new")
        fresh.push_back(entry.path().filename().string());
    EXPECT_EQ(fresh.size(), 1u) << "the session in a file of its own";
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator{}),
              static_cast<std::ptrdiff_t>(numbers.size() + 1));
  }
  gps->LogFromGPS(false);
}

TEST_F(RawCopy, MessagesOfTheSecondLinkAreCopiedWithTextLineEnds)
{
  EXPECT_TRUE(gps->LogFromGPS(true));
  for (const char* line : {"dm,/cur/file/a", "em,,nelq/DL", "em,,nelq:1.0"})
    EXPECT_TRUE(testsupport::WaitForQuickly([&] { return sim->CountOf(line) >= 1; }, kPatience)) << line;
  // Noise before a header is skipped; a body cut short is not copied.
  Feed(std::string("\x01\xFFzz", 4) + "RE004ab\ncDL003xyz" + "PG009cut");
  const fs::path file = folder / (Today(clock, "Orvan2_GPSLog_%02d%02d%02d_") + "0000.dat");
  ASSERT_TRUE(fs::exists(file));
  EXPECT_EQ(Read(file), "RE004ab\r\ncDL003xyz");
  // Off and on again the same day: a new file.
  EXPECT_FALSE(gps->LogFromGPS(false));
  EXPECT_TRUE(gps->GPSLogFilename().IsEmpty());
  Feed("RE003off");
  EXPECT_EQ(Read(file), "RE004ab\r\ncDL003xyz");
  gps->LogFromGPS(true);
  Feed("RE002on");
  EXPECT_EQ(Read(folder / (Today(clock, "Orvan2_GPSLog_%02d%02d%02d_") + "0001.dat")), "RE002on");
}

TEST_F(RawCopy, WithoutTheDataFolderNothingIsCopied)
{
  gps->SetRawCopyFolder(CString(platform::PathFromUtf8((folder / "missing").string()).c_str()));
  EXPECT_FALSE(gps->SetGPSLogFilename());
  gps->LogFromGPS(true);
  Feed("RE002no");
  EXPECT_TRUE(gps->GPSLogFilename().IsEmpty());
  EXPECT_FALSE(fs::exists(folder / "missing"));
  gps->LogFromGPS(false);
}

TEST(ReceiverLogFiles, NotLoggingWhileDisconnectedAndNothingSent)
{
  auto file = gnsstest::MachineFileWith(XMLGPS{});
  gnsstest::TestGPS gps(L"Body", *file, nullptr);
  EXPECT_FALSE(gps.IsLogging());
}

class ReceiverLogs : public gnsstest::ReceiverOnTcp {
protected:
  void SetUp() override
  {
    clock.SetUtc(2029, 6, 30);
    Connect();
  }
};

TEST_F(ReceiverLogs, LogFileCommandsAndTheCurrentFile)
{
  EXPECT_TRUE(gps->OpenLogFile(L"site-log"));
  EXPECT_TRUE(gps->EnableLogging(0.5f));
  EXPECT_TRUE(gps->SetLogFileElevationMask(10));
  for (const char* line : {"create", "em,/cur/log,def:0.5", "set,/par/out/elm/cur/log,10"})
    EXPECT_EQ(sim->CountOf(line), 1u) << line;
  sim->SetQueryAnswer("print,/cur/log", "site-log.jps");
  EXPECT_TRUE(gps->IsLogging());
  sim->SetQueryAnswer("print,/cur/log", "");
  EXPECT_FALSE(gps->IsLogging());
  gps->CloseLogFile();
  EXPECT_EQ(sim->CountOf("dm,/cur/log"), 1u);
}

TEST_F(ReceiverLogs, DozerRecordingTakesTheFirstFreeNameOfTheDay)
{
  const std::string first = Today(clock, "create,Orvan2Log_%02d%02d%02d_0001:a");
  const std::string second = Today(clock, "create,Orvan2Log_%02d%02d%02d_0002:a");
  sim->FailText(first);
  ASSERT_TRUE(gps->StartRazorivLogging());
  EXPECT_EQ(sim->CountOf(second), 1u);
  EXPECT_TRUE(gps->IsRazorivLogging());
  for (const char* line : {"em,/cur/file/a,nelq/RR", "em,/cur/file/a,nelq/IS", "em,/cur/file/a,nelq/FO",
                           "em,/cur/file/a,nelq/DL", "em,/cur/file/a,nelq:1.0"})
    EXPECT_EQ(sim->CountOf(line), 1u) << line;
  EXPECT_TRUE(gps->StopRazorivLogging());
  EXPECT_FALSE(gps->IsRazorivLogging());
  EXPECT_EQ(sim->CountOf("dm,/cur/file/a"), 1u);
}

TEST_F(ReceiverLogs, DozerRecordingIsNamedForTheSensorClocksDay)
{
  for (const DatedName& date : kDates) {
    SCOPED_TRACE(date.stem);
    clock.SetUtc(date.year, date.month, date.day, 0, 0, 0);
    ASSERT_TRUE(gps->StartRazorivLogging());
    EXPECT_EQ(sim->CountOf(std::string("create,Orvan2Log_") + date.stem + "_0001:a"), 1u);
    EXPECT_TRUE(gps->StopRazorivLogging());
  }
  EXPECT_EQ(sim->CountOf("create,Orvan2Log_"), std::size(kDates));
}

TEST_F(ReceiverLogs, DozerRecordingWithEveryNameRefused)
{
  sim->FailText("create,Orvan2Log_");
  EXPECT_FALSE(gps->StartRazorivLogging());
  EXPECT_FALSE(gps->IsRazorivLogging());
  EXPECT_EQ(sim->CountOf("create,Orvan2Log_"), 100u);
  EXPECT_EQ(sim->CountOf("em,/cur/file/a"), 0u);
}

} // namespace gps_logging_test
