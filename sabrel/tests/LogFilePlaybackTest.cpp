// Playing recorded logs back: the records the writers make read back, line ends of either
// system, long and malformed lines, and hostile files that must give defined values.
#include "LogFileTestSupport.h"

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace logfile_test;

namespace {

// The playback state after one ReadLogPos.
struct State {
  // False stands for the end of the file; the other members are then not compared.
  bool read;
  DWORD tickcount;
  int fix;
  int numSVs;
  double northing, easting, elevation, rms, pdop;
  const wchar_t* name;
};

// The stream and the values read are static members of CLogFile, so they outlive each reader.
// Resetting before and after a test keeps its records out of the next one.
class LogFilePlayback : public ::testing::Test {
protected:
  void SetUp() override { ResetPlayback(); }
  void TearDown() override { ResetPlayback(); }

  // Plays `bytes` back and compares the state after each read with `expected`.
  void ExpectPlayback(const std::string& bytes, const std::vector<State>& expected, const char* what)
  {
    // Each sequence starts from zeros. A value that a record does not set must then come from an
    // earlier record of the same bytes.
    ResetPlayback();
    WriteBytes(folder.Native("play.log"), bytes);
    CLogFile reader(nullptr);
    // ASSERT leaves this helper but not the test that called it. A stream left open that way is
    // closed by the ResetPlayback of the next call.
    ASSERT_TRUE(reader.OpenSelectedLogFile(CString(folder.Path("play.log").c_str()))) << what;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      const State& e = expected[i];
      SCOPED_TRACE(std::string(what) + ", read " + std::to_string(i + 1));
      ASSERT_EQ(reader.ReadLogPos(), e.read);
      if (!e.read)
        continue; // the end of the file changes nothing
      EXPECT_EQ(reader.GetTimerCount(), e.tickcount);
      EXPECT_EQ(CLogFile::fix, e.fix);
      EXPECT_EQ(CLogFile::numSVs, e.numSVs);
      // EXPECT_DOUBLE_EQ allows four units in the last place and treats equal infinities as equal,
      // but a NaN fails it. NaN input is therefore tested without this helper.
      EXPECT_DOUBLE_EQ(reader.GetNorthing(), e.northing);
      EXPECT_DOUBLE_EQ(reader.GetEasting(), e.easting);
      EXPECT_DOUBLE_EQ(reader.GetElevation(), e.elevation);
      EXPECT_DOUBLE_EQ(CLogFile::rms, e.rms);
      EXPECT_DOUBLE_EQ(CLogFile::pdop, e.pdop);
      EXPECT_EQ(std::wstring(reader.GetSensorName().GetString()), e.name);
    }
    EXPECT_FALSE(reader.ReadLogPos()) << what << ": the end of the file stays the end";
    // CloseLogFile reports whether there was a stream to close: true the first time, false the
    // second.
    EXPECT_TRUE(reader.CloseLogFile());
    EXPECT_FALSE(reader.CloseLogFile()) << "nothing is open any more";
  }

  ScratchFolder folder;
};

const State kEnd = {false, 0, 0, 0, 0, 0, 0, 0, 0, L""};

} // namespace

TEST_F(LogFilePlayback, RecordsTheWritersMakeReadBack)
{
  {
    TestUnits units;
    FixedClock clock;
    CLogFile log(&units);
    log.SetClock(&clock);
    ASSERT_EQ(log.Open(folder.Path("rec.log").c_str(), 1, 1), 1);
    // Neither this line nor the header and trailer start with a record tag. Playback must skip
    // them, so six kinds of text in the file give just three reads.
    log.SBText("12.5 free text", 1);
    // The last number is written with one decimal, so 1.23 comes back as 1.2.
    log.WriteGPSPosNEZ(1500, 1000.5, 2000.25, 30.125, 4, 9, 0.012, 1.23, CString(L"Implement Right"), 1);
    log.WriteLPSPosNEZ(1600, 1001.5, 2001.25, 31.125, CString(L"Implement Right"), 1);
    // A $GPS record takes the second word of the name. "Left" has just one, so the name reads back
    // empty.
    log.WriteGPSPosNEZ(1700, -1, -2, -3, 2, 5, 0.5, 2.0, CString(L"Left"), 1);
    log.Close();
  }
  // The second record is a $LPS one and carries no fix, satellite count, rms or pdop; the 4, 9,
  // 0.012 and 1.2 expected with it are left from the first record.
  ExpectPlayback(ReadBytes(folder.Native("rec.log")),
                 {
                     {true, 1500, 4, 9, 1000.5, 2000.25, 30.125, 0.012, 1.2, L"Right"},
                     {true, 1600, 4, 9, 1001.5, 2001.25, 31.125, 0.012, 1.2, L"Implement"},
                     {true, 1700, 2, 5, -1, -2, -3, 0.5, 2.0, L""},
                     kEnd,
                 },
                 "written records");
  // The state is process-wide: a second instance sees the same values.
  EXPECT_EQ(CLogFile(nullptr).GetTimerCount(), 1700u);
}

TEST_F(LogFilePlayback, LinesAndTokens)
{
  // The text before the padding is 34 characters long, so 65 spaces bring it to exactly one piece
  // of 99. Whatever follows starts a new piece, and a tag there is recognised as if it began a
  // line.
  const std::string longPiece = "$GPS 5 1 2 1.0 2.0 3.0 0.1 1.5 A B" + std::string(99 - 34, ' ');
  ASSERT_EQ(longPiece.size(), 99u);
  // The tokens of a $GPS line are the tag, eight numbers and the two words of a name, so the name
  // is token 11 and later ones are ignored. A number ends at its first invalid character: "-2x"
  // gives -2, "1.5e2m" gives 150 and "abc" gives 0.
  const struct {
    const char* what;
    std::string bytes;
    std::vector<State> states;
  } cases[] = {
      {"no record line at all", "Logging enabled today\r\nplain text\r\n\r\n", {kEnd}},
      {"empty file", "", {kEnd}},
      {"lone LF, CR LF and lone CR end lines; no CR reaches a token",
       "$LPS 1 1 2 3 One\n$LPS 2 4 5 6 Two\r$LPS 3 7 8 9 Three\r\n",
       {{true, 1, 0, 0, 1, 2, 3, 0, 0, L"One"},
        {true, 2, 0, 0, 4, 5, 6, 0, 0, L"Two"},
        {true, 3, 0, 0, 7, 8, 9, 0, 0, L"Three"}}},
      {"a line of more than 13 tokens is read from its first 13",
       "$GPS 1 2 3 4 5 6 7 8 Implement Right x y z t u v w\r\n",
       {{true, 1, 2, 3, 4, 5, 6, 7, 8, L"Right"}}},
      {"missing tokens read as empty and 0", "$GPS 77\r\n", {{true, 77, 0, 0, 0, 0, 0, 0, 0, L""}}},
      {"runs of spaces separate like one", "$LPS  8   1.5 2.5  3.5   Name  \r\n",
       {{true, 8, 0, 0, 1.5, 2.5, 3.5, 0, 0, L"Name"}}},
      {"another tag changes nothing and still counts as read", "$GPGGA,123519,4807.038,N\r\n$LPS 9 1 1 1 X\r\n",
       {{true, 0, 0, 0, 0, 0, 0, 0, 0, L""}, {true, 9, 0, 0, 1, 1, 1, 0, 0, L"X"}}},
      {"a line over 99 characters is read in pieces of 99",
       longPiece + "$LPS 9 7 8 9 Tail\r\n",
       {{true, 5, 1, 2, 1, 2, 3, 0.1, 1.5, L"B"}, {true, 9, 1, 2, 7, 8, 9, 0.1, 1.5, L"Tail"}}},
      {"a line of exactly 99 characters and its line end", longPiece + "\r\n$LPS 4 0 0 0 N\r\n",
       {{true, 5, 1, 2, 1, 2, 3, 0.1, 1.5, L"B"}, {true, 4, 1, 2, 0, 0, 0, 0.1, 1.5, L"N"}}},
      {"the last line without a line end", "$LPS 12 1 2 3.5 Last", {{true, 12, 0, 0, 1, 2, 3.5, 0, 0, L"Last"}}},
      {"numbers read as far as they are valid", "$GPS 15abc +4 -2x 1.5e2m .5 -.25 1e-3 abc Implement R\xE9\r\n",
       {{true, 15, 4, -2, 150, 0.5, -0.25, 0.001, 0, L"R\u00E9"}}},
  };
  for (const auto& c : cases)
    ExpectPlayback(c.bytes, c.states, c.what);
}

TEST_F(LogFilePlayback, HostileFilesGiveDefinedValues)
{
  const double inf = std::numeric_limits<double>::infinity();
  using namespace std::string_literals;
  // The s suffix builds the string with its full length. Made from a plain literal, it would end
  // at the first NUL and the test would lose its subject.
  const std::string nul = "$GPS 1\0 99 9 9 9 9 9 9\r\n$LPS 2\0\0\0 5 5 5 Z\r\n"s;
  // The time is limited to the range from -2147483648 to 4294967295 and then kept as 32 bits:
  // 4294967296 becomes 4294967295, and -2147483649 becomes 0x80000000. In the 1 MB case the first
  // piece holds "$GPS 1 2 3 ", 11 characters, and 88 nines, which round to 1e88; the later pieces
  // start with a digit or an x and are skipped.
  const struct {
    const char* what;
    std::string bytes;
    std::vector<State> states;
  } cases[] = {
      {"NUL bytes end a line's text", nul,
       {{true, 1, 0, 0, 0, 0, 0, 0, 0, L""}, {true, 2, 0, 0, 0, 0, 0, 0, 0, L""}}},
      {"30-digit integers saturate",
       "$GPS 123456789012345678901234567890 -123456789012345678901234567890 999999999999999999999999999999\r\n",
       {{true, UINT32_MAX, INT_MIN, INT_MAX, 0, 0, 0, 0, 0, L""}}},
      {"every time %lu writes reads back, a negative one keeps its 32-bit pattern",
       "$LPS 4294967295 0 0 0 A\r\n$LPS -1 0 0 0 B\r\n$LPS 4294967296 0 0 0 C\r\n$LPS -2147483649 0 0 0 D\r\n",
       {{true, UINT32_MAX, 0, 0, 0, 0, 0, 0, 0, L"A"},
        {true, UINT32_MAX, 0, 0, 0, 0, 0, 0, 0, L"B"},
        {true, UINT32_MAX, 0, 0, 0, 0, 0, 0, 0, L"C"},
        {true, 0x80000000u, 0, 0, 0, 0, 0, 0, 0, L"D"}}},
      {"1e999 and inf are infinite", "$GPS 1 1 1 1e999 -1e999 inf -INF 1e-999\r\n",
       {{true, 1, 1, 1, inf, -inf, inf, -inf, 0, L""}}},
      {"a lone CR", "\r", {kEnd}},
      {"only line ends", "\r\n\n\r\r\r\n", {kEnd}},
      {"a 1 MB line is read in pieces, none of which is a record",
       "$GPS 1 2 3 " + std::string(1 << 20, '9') + "\r\n" + std::string(1 << 20, 'x'),
       {{true, 1, 2, 3, 1e88, 0, 0, 0, 0, L""}}},
  };
  for (const auto& c : cases)
    ExpectPlayback(c.bytes, c.states, c.what);

  // "nan" reads as a NaN, which no equality matches.
  WriteBytes(folder.Native("nan.log"), "$GPS 1 1 1 nan -nan NaN(123) 2 3\r\n");
  CLogFile reader(nullptr);
  ASSERT_TRUE(reader.OpenSelectedLogFile(CString(folder.Path("nan.log").c_str())));
  ASSERT_TRUE(reader.ReadLogPos());
  EXPECT_TRUE(std::isnan(reader.GetNorthing()));
  EXPECT_TRUE(std::isnan(reader.GetEasting()));
  EXPECT_TRUE(std::isnan(reader.GetElevation()));
  // Reading 2 here shows that "NaN(123)" was taken as one token and did not shift the fields after
  // it.
  EXPECT_EQ(CLogFile::rms, 2);
  reader.CloseReadFile();
}

TEST_F(LogFilePlayback, WithoutAStreamNothingIsRead)
{
  // SetUp has closed any stream, so reading and both ways of closing meet a null m_stream here.
  CLogFile reader(nullptr);
  EXPECT_FALSE(reader.ReadLogPos());
  EXPECT_FALSE(reader.CloseLogFile());
  reader.CloseReadFile();
  EXPECT_FALSE(reader.OpenSelectedLogFile(CString(folder.Path("missing.log").c_str())));
  // A failed open must leave no stream behind, or the next read would use it.
  EXPECT_EQ(CLogFile::m_stream, nullptr);
  EXPECT_FALSE(reader.ReadLogPos());

  // Opening a second file closes the first: the records come from the second.
  WriteBytes(folder.Native("one.log"), "$LPS 1 0 0 0 One\r\n");
  WriteBytes(folder.Native("two.log"), "$LPS 2 0 0 0 Two\r\n");
  ASSERT_TRUE(reader.OpenSelectedLogFile(CString(folder.Path("one.log").c_str())));
  // The first stream is still open here and at its start, so a reader that kept it would return
  // time 1 instead of 2.
  ASSERT_TRUE(reader.OpenSelectedLogFile(CString(folder.Path("two.log").c_str())));
  ASSERT_TRUE(reader.ReadLogPos());
  EXPECT_EQ(reader.GetTimerCount(), 2u);
  reader.CloseReadFile();
  EXPECT_EQ(CLogFile::m_stream, nullptr);
}
