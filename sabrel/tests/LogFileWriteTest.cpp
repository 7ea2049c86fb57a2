// The bytes the position log writes: header and trailer, appending, every piece and the three
// record writers, with a fixed clock so that every byte is known.
#include "LogFileTestSupport.h"
#include "testsupport/CommaLocale.h"

#include "zentha/TextConversions.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

using namespace logfile_test;

namespace {

class LogFileWrite : public ::testing::Test {
protected:
  // What one action writes to a new file opened without a header.
  std::string Written(const std::function<void(CLogFile&)>& action)
  {
    // The log is local to this call, so it is gone before the units and clock it points to.
    CLogFile log(&units);
    log.SetClock(&clock);
    // Overwriting drops what the previous call left in piece.log, and without a header there is no
    // trailer, so the file holds the action's bytes alone. ASSERT cannot be used here because the
    // function returns a value.
    EXPECT_EQ(log.Open(folder.Path("piece.log").c_str(), 1, 0), 1);
    action(log);
    // The file is closed before it is read, so nothing can still be waiting in a buffer.
    log.Close();
    return ReadBytes(folder.Native("piece.log"));
  }

  TestUnits units;
  FixedClock clock;
  ScratchFolder folder;
};

// The leading CR LF sets the header off from whatever an appended file already holds.
const std::string kHeader = std::string("\r\nLogging enabled ") + kFixedDate + "\r\n";
const std::string kTrailer = "Logging disabled \r\n";

} // namespace

TEST_F(LogFileWrite, HeaderAndTrailerFrameANewFile)
{
  WriteBytes(folder.Native("a.log"), "earlier content\r\n");
  CLogFile log(&units);
  log.SetClock(&clock);
  ASSERT_EQ(log.Open(folder.Path("a.log").c_str(), 1, 1), 1);
  EXPECT_EQ(log.IsOpen(), 1);
  log.Close();
  EXPECT_EQ(log.IsOpen(), 0);
  EXPECT_EQ(ReadBytes(folder.Native("a.log")), kHeader + kTrailer) << "overwrite empties the file first";
  log.Close();
  EXPECT_EQ(ReadBytes(folder.Native("a.log")), kHeader + kTrailer) << "a second Close writes nothing";
}

TEST_F(LogFileWrite, AppendingKeepsContentAndWritesNoHeaderOrTrailer)
{
  // The last line has no line end. The expected "no line end+new" shows that appending adds no
  // break of its own.
  WriteBytes(folder.Native("a.log"), "old line\r\nno line end");
  CLogFile log(&units);
  log.SetClock(&clock);
  ASSERT_EQ(log.Open(folder.Path("a.log").c_str(), 0, 0), 1);
  log.Text(L"+new", 1);
  log.Close();
  EXPECT_EQ(ReadBytes(folder.Native("a.log")), "old line\r\nno line end+new\r\n");

  // Appending to a missing file creates it; with a header the header comes first.
  ASSERT_EQ(log.Open(folder.Path("b.log").c_str(), 0, 1), 1);
  log.Close();
  // Opening the same file again adds a second header and trailer after the first pair.
  ASSERT_EQ(log.Open(folder.Path("b.log").c_str(), 0, 1), 1);
  log.Close();
  EXPECT_EQ(ReadBytes(folder.Native("b.log")), kHeader + kTrailer + kHeader + kTrailer);
}

TEST_F(LogFileWrite, OpeningAnOpenInstanceClosesItsFileFirst)
{
  CLogFile log(&units);
  log.SetClock(&clock);
  ASSERT_EQ(log.Open(folder.Path("first.log").c_str(), 1, 1), 1);
  // Opening the second file closes the first, which must still get its trailer although the new
  // file is opened without a header. The header setting must therefore not be replaced until the
  // first file is closed.
  ASSERT_EQ(log.Open(folder.Path("second.log").c_str(), 1, 0), 1);
  log.Text(L"second", 0);
  log.Close();
  EXPECT_EQ(ReadBytes(folder.Native("first.log")), kHeader + kTrailer);
  EXPECT_EQ(ReadBytes(folder.Native("second.log")), "second") << "no trailer: the second file has no header";
}

TEST_F(LogFileWrite, PiecesAndRecordsWriteTheirExactBytes)
{
  const CString implementRight(L"Implement Right");
  // The last argument of a writer is the number of CR LF pairs after the text. The limits differ:
  // Text drops a text over 256 bytes whole, SBText cuts it, and a record writer leaves a long name
  // empty but keeps the space before it.
  const struct {
    const char* what;
    // Time divides the counter by the frequency: 123456789 at 10 MHz is 12345.6789 ms, written as
    // 12345.7. The geodetic record writes its time in whole seconds, so 1999 becomes 1, and 1.25,
    // exactly half way, is written as 1.2.
    std::function<void(CLogFile&)> action;
    // In the last case the tag is not counted in the 256 characters: the numbers and their spaces
    // take 29, which leaves 227 of the 250 letters. The literal with \xDF is split because a hex
    // escape would also take the "e" after it as a digit.
    std::string bytes;
  } cases[] = {
      {"text", [](CLogFile& l) { l.Text(L"abc", 0); }, "abc"},
      {"text in the ANSI code page", [](CLogFile& l) { l.Text(L"Gr\u00FC\u00DFe \u20AC", 2); },
       "Gr\xFC\xDF" "e \x80\r\n\r\n"},
      {"null text", [](CLogFile& l) { l.Text(nullptr, 1); }, "\r\n"},
      {"text of 256 bytes", [](CLogFile& l) { l.Text(std::wstring(256, L'w').c_str(), 0); }, std::string(256, 'w')},
      {"text over 256 bytes gives its line breaks only",
       [](CLogFile& l) { l.Text(std::wstring(257, L'w').c_str(), 2); }, "\r\n\r\n"},
      {"8-bit text", [](CLogFile& l) { l.SBText("raw \xE9", 1); }, "raw \xE9\r\n"},
      {"8-bit text cut to 256 bytes", [](CLogFile& l) { l.SBText(std::string(300, 's').c_str(), 0); },
       std::string(256, 's')},
      {"three line breaks", [](CLogFile& l) { l.NewLine(3); }, "\r\n\r\n\r\n"},
      {"no spaces", [](CLogFile& l) { l.Space(0); }, ""},
      {"two spaces", [](CLogFile& l) { l.Space(2); }, "  "},
      {"largest unsigned", [](CLogFile& l) { l.DWord(4294967295u, 1); }, "4294967295\r\n"},
      {"time in milliseconds, one decimal", [](CLogFile& l) { l.Time(0); }, "12345.7"},
      {"distance, three decimals", [](CLogFile& l) { l.Distance(1.5, 0); }, "1.500m"},
      {"grid $GPS record",
       [&](CLogFile& l) { l.WriteGPSPosNEZ(1500, 1000.5, 2000.25, 30.125, 4, 9, 0.012, 1.23, implementRight, 1); },
       "$GPS 1500 4 9 1000.500000 2000.250000 30.125000 0.012000 1.2 Implement Right\r\n"},
      {"grid $LPS record",
       [&](CLogFile& l) { l.WriteLPSPosNEZ(4294967295u, -1.5, 0, 1e6, implementRight, 0); },
       "$LPS 4294967295 -1.500000 0.000000 1000000.000000 Implement Right"},
      {"geodetic $GPS record",
       [](CLogFile& l) { l.WriteGPSPos(1999, -0.5, 0.0, 30.125, 4, 9, 0.012, 1.25, 1); },
       "$GPS 1 4 9 -28.385240312 00.000000000 30.125m 0.012m 1.2\r\n"},
      {"a name over 256 bytes is written empty",
       [](CLogFile& l) { l.WriteGPSPosNEZ(1, 2, 3, 4, 5, 6, 7, 8, CString(std::wstring(300, L'n').c_str()), 0); },
       "$GPS 1 5 6 2.000000 3.000000 4.000000 7.000000 8.0 "},
      {"fields cut to 256 characters",
       [](CLogFile& l) { l.WriteLPSPosNEZ(1, 2, 3, 4, CString(std::wstring(250, L'n').c_str()), 0); },
       "$LPS " + ("1 2.000000 3.000000 4.000000 " + std::string(250, 'n')).substr(0, 256)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Written(c.action), c.bytes) << c.what;
}

TEST_F(LogFileWrite, AngleTextsOfTheGeodeticRecord)
{
  // One arc second in radians, so that the table can give angles in degrees, minutes and seconds.
  constexpr double kSecond = 3.141592653589793 / 180 / 3600;
  const struct {
    double latitude;
    // Degrees, a point, two digits of minutes, two of seconds and five decimals of the second: 5
    // degrees 7 minutes 1.25 seconds is 05.070125000. Degrees have at least two digits, and the
    // sign stands before them, also when they are 0.
    const char* text;
  } cases[] = {
      {-0.5, "-28.385240312"},
      {0.0, "00.000000000"},
      {1.0, "57.174480625"},
      {(5 * 3600 + 7 * 60 + 1.25) * kSecond, "05.070125000"},
      {-(3 * 60 + 9.5) * kSecond, "-00.030950000"},
      // Seconds within five millionths of a whole minute are carried by the conversion itself.
      {(10 * 3600 + 59.999996) * kSecond, "10.010000000"},
      {(10 * 3600 + 59.9999949) * kSecond, "10.005999999"},
      {3.141592653589793, "180.000000000"},
  };
  for (const auto& c : cases) {
    // Just the latitude changes. The zero longitude and the zero numbers give the fixed text that
    // the comparison adds around it.
    const std::string line = Written([&](CLogFile& l) { l.WriteGPSPos(0, c.latitude, 0.0, 0, 0, 0, 0, 0, 0); });
    EXPECT_EQ(line, std::string("$GPS 0 0 0 ") + c.text + " 00.000000000 0.000m 0.000m 0.0") << c.latitude;
  }
  // A value that is no angle still gives a defined text.
  const std::string line = Written([](CLogFile& l) { l.WriteGPSPos(0, std::nan(""), 1e300, 0, 0, 0, 0, 0, 0); });
  // Just the part before the angles is compared, because the text for NaN or 1e300 is not laid
  // down.
  EXPECT_EQ(line.rfind("$GPS 0 0 0 ", 0), 0u) << line;
}

TEST_F(LogFileWrite, AngleIsTheUnitSystemsText)
{
  wchar_t expected[66];
  // The expected text comes from the unit system itself, so the test holds for whatever angle
  // format it uses.
  units.FormatHAngle(0.5, expected, -1);
  char narrow[80];
  _tchar2char(expected, narrow, 79);
  // An empty conversion would reduce the expected bytes to a bare line end.
  ASSERT_GT(std::strlen(narrow), 0u);
  EXPECT_EQ(Written([](CLogFile& l) { l.Angle(0.5, 1); }), std::string(narrow) + "\r\n");
}

TEST_F(LogFileWrite, EveryWriterOfAClosedInstanceWritesNothing)
{
  // Known content shows both a stray write and an unwanted truncation.
  WriteBytes(folder.Native("closed.log"), "kept");
  CLogFile log(&units);
  log.SetClock(&clock);
  ASSERT_EQ(log.Open(folder.Path("closed.log").c_str(), 0, 0), 1);
  log.Close();
  CLogFile never(&units);
  EXPECT_EQ(never.Open(folder.Path("no such folder/x.log").c_str(), 1, 1), 0) << "a file that cannot be created";
  EXPECT_EQ(never.Open(nullptr, 1, 1), 0);
  // The two instances reach the closed state differently: one was open and then closed, the other
  // failed to open twice, first for a missing folder and then for a null path.
  for (CLogFile* l : {&log, &never}) {
    EXPECT_EQ(l->IsOpen(), 0);
    l->Text(L"t", 1);
    l->SBText("s", 1);
    l->Time(1);
    l->NewLine(2);
    l->Space(2);
    l->DWord(7, 1);
    l->Distance(1, 1);
    l->Angle(1, 1);
    l->WriteGPSPos(1, 0, 0, 0, 1, 1, 0, 0, 1);
    l->WriteGPSPosNEZ(1, 0, 0, 0, 1, 1, 0, 0, CString(L"n"), 1);
    l->WriteLPSPosNEZ(1, 0, 0, 0, CString(L"n"), 1);
    l->Close();
  }
  EXPECT_EQ(ReadBytes(folder.Native("closed.log")), "kept");
  // A failed Open must not create the missing folder.
  EXPECT_FALSE(std::filesystem::exists(folder.Native("no such folder")));
}

TEST_F(LogFileWrite, NumbersIgnoreTheProcessLocale)
{
  if (!testsupport::UseCommaLocale(folder.Native("locales")))
    GTEST_SKIP() << "no locale with a decimal comma can be had";
  // Writing and reading back both happen under the comma locale. A reader that followed the locale
  // would stop at the point and take 1.25 as 1.
  const std::string bytes = Written([](CLogFile& l) {
    l.WriteGPSPosNEZ(1, 0.5, 1.25, 2, 3, 4, 0.5, 1.5, CString(L"A B"), 1);
    l.Time(0);
  });
  CLogFile reader(nullptr);
  ASSERT_TRUE(reader.OpenSelectedLogFile(CString(folder.Path("piece.log").c_str())));
  ASSERT_TRUE(reader.ReadLogPos());
  const double northing = reader.GetNorthing(), easting = reader.GetEasting();
  reader.CloseReadFile();
  // setlocale acts on the whole process, so later tests would run with a decimal comma if it were
  // not put back. The values compared below were copied before this.
  std::setlocale(LC_ALL, "C");
  EXPECT_EQ(bytes, "$GPS 1 3 4 0.500000 1.250000 2.000000 0.500000 1.5 A B\r\n12345.7");
  EXPECT_EQ(northing, 0.5);
  EXPECT_EQ(easting, 1.25);
}
