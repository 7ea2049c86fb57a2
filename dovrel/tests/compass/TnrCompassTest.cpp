// The serial compass: the heading of one reading, its change event and online span, the module's
// sentence, the calibration's states and its fit, and the machine-file record; then the whole
// compass on a pseudo-terminal against a module that acknowledges its configuration and streams
// the readings of a machine turning in a field with hard and soft iron.
#include "dovrel/compass/TnrCompass.h"
#include "dovrel/comms/SerialComms.h"
#include "dovrel/compass/CompassSentence.h"
#include "dovrel/tests/support/CommsTestSupport.h"
#include "dovrel/tests/support/compass/CompassPeer.h"
#include "dovrel/tests/support/compass/ManualClock.h"
#include "pemrin/XMLMachineFile.h"
#include "testsupport/FuzzSeeds.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace tnrcompasstest {
namespace {

using compasstest::CompassPeer;
using compasstest::ManualClock;
using compasstest::SyntheticField;

constexpr double kPi = std::numbers::pi;

// A compass whose readings the test hands in directly.
class FedCompass : public CTnrCompass {
public:
  // The clock reference is passed on to the base, which measures time by it, so the clock must
  // outlive the compass. The fixtures below declare the clock first for that reason.
  FedCompass(CXMLMachineFile& file, const CSensorClock& clock)
      : CTnrCompass(file, clock, compasstest::QuickPortWaits())
  {
  }
  // The values go straight into CalibrateData, so no port, thread or sentence parser takes part
  // and a test can check the result as soon as the call returns. Pitch and roll are slopes, the
  // tangents of the angles: 1.0 stands for 45 degrees.
  void Feed(double pitch, double roll, double x, double y, double z) { CalibrateData(pitch, roll, x, y, z); }
  void Feed(const CompassReading& r) { Feed(r.pitchSlope, r.rollSlope, r.magX, r.magY, r.magZ); }
};

// A machine file with one machine and, unless `record` is null, a compass record.
void MakeFile(CXMLMachineFile& file, const XMLTnrCompass* record)
{
  // A fatal assertion leaves just this helper. The calling test runs on with a half-built file,
  // and its later checks may then fail as a consequence.
  ASSERT_TRUE(file.ReadFromString(
      L"<HalvexMachinery><Machine name=\"M\"><Type>T</Type></Machine></HalvexMachinery>"));
  XMLMachine header;
  file.ExtractHeader(header, 0);
  if (record) {
    ASSERT_TRUE(file.CreateRecord(*record, nullptr));
  }
}

// In use and enabled by default, because a compass that is not enabled reports heading 0 and one
// that is not in use gets no transport.
XMLTnrCompass Record(int port, bool inUse = true, bool enabled = true)
{
  XMLTnrCompass record;
  record.Type = L"Serial";
  record.ComPortNum = port;
  record.InUse = inUse;
  record.Enabled = enabled;
  return record;
}

// The zero timeout makes this a poll. The events here are created auto-reset, so a true answer
// also consumes the signal, and each check covers what happened since the last successful one.
bool Signalled(HANDLE event)
{
  return ::WaitForSingleObject(event, 0) == WAIT_OBJECT_0;
}

// The smaller angle between two headings, in degrees.
double HeadingError(double a, double b)
{
  // The difference is folded into half a turn so that headings on either side of north compare as
  // close: 350 and 10 degrees differ by 340, which is more than 180 and becomes 20.
  double d = std::fmod(std::fabs(a - b), 2 * kPi);
  if (d > kPi)
    d = 2 * kPi - d;
  return d * 180 / kPi;
}

// A compass fed by direct calls on a clock that moves when the test advances it. The compass is
// declared last and so destroyed first, while the file and the clock it was built from still
// exist.
class FedCompassTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    // The record names a port, but no test of this fixture calls OpenComms, so nothing has to
    // exist behind it.
    const XMLTnrCompass record = Record(40);
    MakeFile(file, &record);
    compass = std::make_unique<FedCompass>(file, clock);
  }
  CXMLMachineFile file;
  ManualClock clock;
  std::unique_ptr<FedCompass> compass;
};

} // namespace

TEST_F(FedCompassTest, HeadingOfOneLevelReading)
{
  const struct {
    const char* name;
    double x, y, z;
    // The result is signed, not in the range 0 to 2 pi: a field of x = 0, y = -100 gives -pi/2
    // rather than 3 pi/2. With the module level, z has no influence.
    double expected;
  } cases[] = {
      {"north", 100, 0, 50, 0.0},
      {"quarter turn east", 0, 100, 50, kPi / 2},
      {"quarter turn west", 0, -100, 50, -kPi / 2},
      {"south (the 2pi branch)", -100, 0.0, 50, kPi},
      {"no levelled field", 0, 0, 50, 0.0},
  };
  for (const auto& c : cases) {
    compass->Feed(0.0, 0.0, c.x, c.y, c.z);
    // The tolerance leaves room for single precision, in which the heading is worked out.
    EXPECT_NEAR(compass->GetRawHeading(), c.expected, 2e-6) << c.name;
  }
  compass->Feed(0.0, 0.0, 0.0, 0.0, 50.0);
  EXPECT_EQ(compass->GetRawHeading(), 0.0) << "exactly 0 without a levelled field";
}

TEST_F(FedCompassTest, TiltIsTakenOutOfTheField)
{
  // A field pointing north and down, seen by a module pitched up by 0.2: levelled, north again.
  const double pitch = 0.2;
  // The field 100 forward and 60 down is turned by the pitch into the module's own axes: x = 98.0
  // + 11.9 = 109.9 and z = -19.9 + 58.8 = 38.9.
  const double x = 100 * std::cos(pitch) + 60 * std::sin(pitch),
               z = -100 * std::sin(pitch) + 60 * std::cos(pitch);
  // Feed takes the slope, hence the tangent, while GetPitch returns the angle again. The tight
  // bound on the pitch shows that the angle is kept in double precision, unlike the heading.
  compass->Feed(std::tan(pitch), 0.0, x, 0.0, z);
  EXPECT_LT(HeadingError(compass->GetRawHeading(), 0.0), 0.5);
  EXPECT_NEAR(compass->GetPitch(), pitch, 1e-12);
}

// The steps build on each other: each feed is compared with the heading left by the one before, so
// reordering them changes which ones should signal.
TEST_F(FedCompassTest, ChangeEventOnlyForANewHeadingOfAUsableCompass)
{
  HANDLE change = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  compass->SetChangeEvent(change);
  compass->Feed(0, 0, 100, 0, 50);
  EXPECT_FALSE(Signalled(change)) << "heading 0 is the heading it starts with";
  compass->Feed(0, 0, 0, 100, 50);
  EXPECT_TRUE(Signalled(change));
  // Field strength and z change but the direction of x and y does not, so the heading stays a
  // quarter turn and no change is reported.
  compass->Feed(0, 0, 0, 200, 90);
  EXPECT_FALSE(Signalled(change)) << "the same heading";
  compass->SetEnabled(false);
  // This reading is still worked out while the compass is disabled; the signal and the reported
  // heading are what is held back.
  compass->Feed(0, 0, 100, 0, 50);
  EXPECT_FALSE(Signalled(change)) << "not enabled";
  EXPECT_EQ(compass->GetRawHeading(), 0.0);
  compass->SetEnabled(true);
  // Near 0 and not pi/2: the heading comes from the reading fed while disabled, not from the last
  // one fed while enabled.
  EXPECT_NEAR(compass->GetRawHeading(), 0.0, 1e-6) << "the heading was kept";
  // Detached before the handle is closed, because the compass lives until the fixture is destroyed
  // and must not be left with a closed handle.
  compass->RemoveChangeEvent();
  ::CloseHandle(change);
}

TEST_F(FedCompassTest, OnlineWhileReadingsComeLessThanTwoSecondsApart)
{
  EXPECT_FALSE(compass->Online()) << "no reading yet";
  compass->Feed(0, 0, 100, 0, 50);
  // The advances add up, so the checks fall 0, 1999, 2000 and 62000 ms after the reading. The span
  // excludes its end: at exactly 2000 ms the compass is offline.
  const struct {
    DWORD after;
    bool online;
  } steps[] = {{0, true}, {1999, true}, {1, false}, {60000, false}};
  for (const auto& s : steps) {
    clock.Advance(s.after);
    EXPECT_EQ(compass->Online(), s.online) << s.after;
  }
  compass->Feed(0, 0, 0, 100, 50);
  EXPECT_TRUE(compass->Online());
  EXPECT_NEAR(compass->GetHeading(), kPi / 2, 1e-6);
  // Exactly the limit again, this time seen through GetHeading, which gives 0 once offline
  // although a heading of pi/2 was there a moment ago.
  clock.Advance(2000);
  EXPECT_EQ(compass->GetHeading(), 0.0) << "offline: no heading";
}

TEST(CompassSentence, OnlyWholeSentencesOfTheModuleAreRead)
{
  // The first two fields are slopes scaled by 32768, so 32768 reads as 1.0 and -16384 as -0.5. The
  // next three are the field's x, y and z as they stand, and the last two are not used.
  const std::string good = compasstest::SentenceOf("PTNTCCD,32768,-16384,120.5,-7,44.25,3,9");
  // One digit changes, 120.5 to 720.5, and the checksum stays. The field is still a proper number,
  // so nothing but the checksum can reject the line.
  const std::string corrupted = [&] {
    std::string s = good;
    s[good.find("120")] = '7';
    return s;
  }();
  const struct {
    const char* name;
    std::string line;
    // Whether the line is accepted. Cases built with SentenceOf carry a matching checksum, so a
    // refusal there is due to the field count, the talker or a field's value and not to the
    // checksum.
    bool read;
  } cases[] = {
      {"whole sentence", good, true},
      {"without CR LF", good.substr(0, good.size() - 2), true},
      {"eight fields", compasstest::SentenceOf("PTNTCCD,1,2,3,4,5,6,7,8"), false},
      {"an empty field", compasstest::SentenceOf("PTNTCCD,1,2,3,,5,6,7"), false},
      {"another talker", compasstest::SentenceOf("PTNTHPR,1,2,3,4,5,6,7"), false},
      {"wrong checksum", corrupted, false},
      {"no star", "$PTNTCCD,1,2,3,4,5,6,7,00\r\n", false},
      {"checksum not hex", "$PTNTCCD,1,2,3,4,5,6,7*G1\r\n", false},
      {"a field that is no number", compasstest::SentenceOf("PTNTCCD,1,2,x3,4,5,6,7"), false},
      {"a field that is infinite", compasstest::SentenceOf("PTNTCCD,1,2,inf,4,5,6,7"), false},
      {"unused fields may be anything", compasstest::SentenceOf("PTNTCCD,1,2,3,4,5,a,b"), true},
      {"empty line", "", false},
  };
  for (const auto& c : cases) {
    testsupport::LeaveFuzzSeed("compasssentence", c.name, c.line);
    CompassReading reading;
    EXPECT_EQ(ParseCompassSentence(c.line, reading), c.read) << c.name << ": " << c.line;
  }
  CompassReading reading;
  // The values are compared exactly, which works because 120.5, 44.25 and the scaled slopes have
  // exact binary forms.
  ASSERT_TRUE(ParseCompassSentence(good, reading));
  EXPECT_EQ(reading.pitchSlope, 1.0);
  EXPECT_EQ(reading.rollSlope, -0.5);
  EXPECT_EQ(reading.magX, 120.5);
  EXPECT_EQ(reading.magY, -7.0);
  EXPECT_EQ(reading.magZ, 44.25);
}

TEST(CompassSentence, CommandsAreFramedWithTheirChecksum)
{
  const struct {
    const char* command;
    // The checksum is the exclusive-or of the characters after the "@", in two hex digits. For
    // B14=0 that is 42^31^34^3D^30 = 4A, all in hex; with nothing after the "@" it is 00.
    const char* framed;
  } cases[] = {
      {"@F29.2=0", "@F29.2=0*5C\r\n"},
      {"@B14=0", "@B14=0*4A\r\n"},
      {"@", "@*00\r\n"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FrameCompassCommand(c.command), c.framed);
  // The empty input gives the start value 0, which is what the bare "@" above is framed with.
  EXPECT_EQ(CompassChecksum(""), 0);
}

// Parser and compass taken together: the raw 32768 becomes slope 1, whose arctangent is pi/4, or
// 45 degrees.
TEST_F(FedCompassTest, PitchOfASentenceAtFullScaleIsAQuarterTurn)
{
  CompassReading reading;
  ASSERT_TRUE(ParseCompassSentence(compasstest::SentenceOf("PTNTCCD,32768,0,100,0,50,0,0"), reading));
  compass->Feed(reading);
  EXPECT_DOUBLE_EQ(compass->GetPitch(), kPi / 4);
  EXPECT_DOUBLE_EQ(compass->GetRoll(), 0.0);
  EXPECT_EQ(compass->GetMagX(), 100.0);
}

TEST_F(FedCompassTest, AFieldTooLargeForTheHeadingsSinglePrecisionIsNotTaken)
{
  // The sentence's fields are finite doubles, but the heading is worked out in floats: a field
  // beyond a float's range, or one whose square is, leaves no heading to take.
  const struct {
    const char* name;
    // The largest float is about 3.4e38. 1e39 is beyond it, 1e20 fits but its square 1e40 does
    // not, and 1.5e19 squared is 2.25e38, which fits alone but not when added to a second one.
    const char* body;
  } cases[] = {
      {"X beyond a float", "PTNTCCD,0,0,1e39,0,50,0,0"},
      {"Y beyond a float", "PTNTCCD,0,0,100,-1e39,50,0,0"},
      {"X whose square is beyond a float", "PTNTCCD,0,0,1e20,0,50,0,0"},
      {"X and Y whose squares add up beyond a float", "PTNTCCD,0,0,1.5e19,1.5e19,0,0,0"},
  };
  HANDLE change = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  compass->SetChangeEvent(change);
  for (const auto& c : cases) {
    // Each case starts from a good reading with heading pi/2 and x = 0, the values that must still
    // be there after the refused one.
    compass->Feed(0, 0, 0, 100, 50);
    ASSERT_NEAR(compass->GetRawHeading(), kPi / 2, 1e-6);
    ::ResetEvent(change);
    // Started after the good reading, so the sample count is 0 here and a sample taken from the
    // refused reading would show.
    compass->StartCalibration();
    clock.Advance(1500);
    CompassReading reading;
    ASSERT_TRUE(ParseCompassSentence(compasstest::SentenceOf(c.body), reading)) << c.name;
    compass->Feed(reading);
    EXPECT_NEAR(compass->GetRawHeading(), kPi / 2, 1e-6) << c.name << ": the heading before it stays";
    EXPECT_FALSE(Signalled(change)) << c.name;
    EXPECT_EQ(compass->GetMagX(), 0.0) << c.name << ": the reading is not kept";
    EXPECT_EQ(compass->SampleCount(), 0u) << c.name << ": nor recorded for the calibration";
    // The good reading is now 2500 ms old and the refused one 1000 ms. If the refused reading had
    // renewed the online span, the compass would still be online.
    clock.Advance(1000);
    EXPECT_FALSE(compass->Online()) << c.name << ": it does not count as a reading";
    // The next case needs an idle compass. With the calibration left running, its good reading
    // would be recorded as a sample and StartCalibration would not clear it.
    compass->StopCalibration();
  }
  compass->RemoveChangeEvent();
  ::CloseHandle(change);
}

TEST_F(FedCompassTest, StartingACalibrationTwiceKeepsItsSamples)
{
  compass->StartCalibration();
  EXPECT_TRUE(compass->Calibrating());
  compass->Feed(0, 0, 100, 0, 0);
  // Recorded because it lies 50 from the sample before it; a sample has to be far enough from the
  // last one kept.
  compass->Feed(0, 0, 150, 0, 0);
  EXPECT_EQ(compass->SampleCount(), 2u);
  // While a calibration runs, a second start changes nothing: neither the samples nor the state,
  // which is 1 during the first phase, are reset.
  compass->StartCalibration();
  EXPECT_EQ(compass->SampleCount(), 2u);
  EXPECT_EQ(compass->CalibrationState(), 1);
  // 155 is 5 away from the last sample at 150, so the reading is used but not recorded.
  compass->Feed(0, 0, 155, 0, 0);
  EXPECT_EQ(compass->SampleCount(), 2u) << "closer than 10 to the last sample";
  compass->StopCalibration();
  EXPECT_FALSE(compass->Calibrating());
  // 150 away from the last sample, so distance is no obstacle and it is the idle state that keeps
  // the reading out.
  compass->Feed(0, 0, 300, 0, 0);
  EXPECT_EQ(compass->SampleCount(), 2u) << "nothing recorded while idle";
}

TEST_F(FedCompassTest, MoreThanAThousandSamplesEndTheCalibration)
{
  // Samples on a small circle never get 400 from the first: the count ends both phases.
  SyntheticField field;
  // No offset and equal axes leave the field undistorted, so the fit at the end should find an
  // offset of 0 and the identity matrix.
  field.hardX = field.hardY = 0;
  field.major = field.minor = 1;
  field.strength = 150;
  field.z = 0;
  field.noise = 0.5f;
  compass->StartCalibration();
  int fed = 0;
  // The count has to pass 1000, so the loop ends with sample 1001 recorded, the one that moves the
  // state from 1 to 2.
  while (compass->SampleCount() <= 1000) {
    // A step of 0.25 rad goes round in about 25 readings and puts neighbours about 37 apart on a
    // radius of 150, well over the spacing of 10 needed to be recorded.
    compass->Feed(field.Reading(fed++ * 0.25));
    // Ends the test instead of looping for ever if readings stop being recorded.
    ASSERT_LT(fed, 5000);
  }
  EXPECT_EQ(compass->CalibrationState(), 2) << "the 1001st sample moves it on";
  // The count is still over the limit, so this reading closes the second phase as well. The fit
  // runs within the call, and the state is back at 0 when it returns.
  compass->Feed(field.Reading(fed * 0.25));
  EXPECT_EQ(compass->CalibrationState(), 0) << "the next reading fits";
  EXPECT_NEAR(compass->HardIronOffset().x, 0, 1.5);
  EXPECT_NEAR(compass->SoftIronMatrix()(0, 0), 1, 0.02);
  EXPECT_GT(compass->SampleCount(), 1000u) << "the samples stay until the next start";
}

TEST_F(FedCompassTest, AFailedFitEndsTheCalibrationAndKeepsTheCorrections)
{
  const SyntheticField field;
  const C3Vector before = compass->HardIronOffset();
  compass->StartCalibration();
  compass->Feed(field.Reading(0));
  // The opposite side of the circle is far enough from the first sample to end the first phase
  // after two samples.
  compass->Feed(field.Reading(kPi));
  EXPECT_EQ(compass->CalibrationState(), 2);
  CompassReading back = field.Reading(0);
  // 15 from the first sample closes the circle, and being nearly a whole diameter from the last
  // sample it is also recorded, which makes the third.
  back.magX += 15;
  compass->Feed(back);
  EXPECT_EQ(compass->SampleCount(), 3u);
  EXPECT_EQ(compass->CalibrationState(), 0) << "three samples: the fit fails and the calibration ends";
  // Compared exactly: a failed fit must write nothing, not even a value close to the old one.
  EXPECT_EQ(compass->HardIronOffset(), before);
  EXPECT_EQ(compass->SoftIronMatrix(), C3MatrixTransform::Identity());
}

TEST(TnrCompassRecord, WrittenReadAndWrittenAgainIsTheSameFile)
{
  CXMLMachineFile empty;
  MakeFile(empty, nullptr);
  ManualClock clock;
  {
    // Port 7 and not in use, so that the values read back below can be told from the default
    // arguments of Record.
    XMLTnrCompass record = Record(7, false, true);
    CXMLMachineFile source;
    MakeFile(source, &record);
    FedCompass compass(source, clock);
    // Written into another file than the one the compass was built from. That file has a machine
    // but no compass record, so BuildXML has to create one.
    compass.BuildXML(empty);
  }
  XMLTnrCompass written;
  ASSERT_TRUE(empty.ExtractRecord(written, 0, nullptr)) << "created in a file without one";
  EXPECT_EQ(written.ComPortNum, 7);
  EXPECT_TRUE(written.Enabled);
  EXPECT_FALSE(written.InUse);
  const std::wstring xml(empty.WriteToStringW(false).GetString());
  const std::size_t start = xml.find(L"<TnrCompass>"), end = xml.find(L"</TnrCompass>");
  ASSERT_NE(start, std::wstring::npos);
  std::size_t children = 0;
  // Counts the opening tags between the record's own tags: every "<" not followed by "/" adds one,
  // so <A>1</A> counts once. Starting behind the first "<" leaves out the record's own tag. A
  // field added to or dropped from the written record changes the count.
  for (std::size_t at = xml.find(L'<', start + 1); at < end; at = xml.find(L'<', at + 1))
    children += xml[at + 1] != L'/';
  EXPECT_EQ(children, 17u);

  // A calibrated compass: its corrections travel through the file and back unchanged.
  XMLTnrCompass calibrated = Record(9);
  // These values have exact float and decimal forms, so the comparisons below can demand equality
  // after the trip through single precision and text.
  calibrated.HardIronOffsetX = 350.5;
  calibrated.HardIronOffsetY = -220.25;
  calibrated.SoftIronXY = 0.125;
  calibrated.SoftIronYY = 0.75;
  calibrated.MagGain = 3;
  CXMLMachineFile first;
  MakeFile(first, &calibrated);
  FedCompass compass(first, clock);
  EXPECT_EQ(compass.HardIronOffset(), C3Vector(350.5f, -220.25f, 0));
  // This time the file already has the record, so the same call has to bring it up to date rather
  // than create one.
  compass.BuildXML(first);
  const CString once = first.WriteToStringW(true);
  CXMLMachineFile second;
  ASSERT_TRUE(second.ReadFromString(once));
  XMLMachine header;
  second.ExtractHeader(header, 0);
  FedCompass reread(second, clock);
  reread.BuildXML(second);
  // Equal text shows that a second round of reading and writing loses nothing. The record
  // comparison after it ties the text to the values set at the start, which equal text alone would
  // not.
  EXPECT_EQ(std::wstring(second.WriteToStringW(true).GetString()), std::wstring(once.GetString()));
  XMLTnrCompass back;
  ASSERT_TRUE(second.ExtractRecord(back, 0, nullptr));
  EXPECT_EQ(back, calibrated);
}

// The in-use switch is read from the record when the compass is made. Without a transport
// OpenComms returns false, while the identifier is available either way.
TEST(TnrCompassRecord, OnlyACompassInUseHasATransport)
{
  ManualClock clock;
  const struct {
    bool inUse;
    bool transport;
  } cases[] = {{true, true}, {false, false}};
  for (const auto& c : cases) {
    XMLTnrCompass record = Record(3, c.inUse);
    CXMLMachineFile file;
    MakeFile(file, &record);
    FedCompass compass(file, clock);
    EXPECT_EQ(compass.HasTransport(), c.transport);
    EXPECT_EQ(compass.InUse(), c.inUse);
    if (!c.transport) {
      EXPECT_FALSE(compass.OpenComms()) << "nothing to open";
    }
    EXPECT_EQ(std::wstring(compass.Identifier()), L"True North Compass");
  }
}

namespace {

// The pseudo-terminal tests use this port and the one after it; the second belongs to the module a
// compass is moved to.
constexpr int kModulePort = 41;

// The compass on a pseudo-terminal against the module.
TEST(CompassLineReader, DropsOnlyTheOverLongLineAndKeepsWhatFollows)
{
  const std::string good = compasstest::SentenceOf("PTNTCCD,0,0,120.5,-7,44.25,0,0");
  // Longer than the reader's limit in one piece, while the 60 characters cut from it in a case
  // below stay under it.
  const std::string junk(150, 'x');
  // The line feed counts towards the length: this line is exactly the limit and is kept, and the
  // next one is one byte over and dropped.
  const std::string atLimit = std::string(CompassLineReader::kDefaultLimit - 1, 'y') + "\n";
  const std::string overLimit = std::string(CompassLineReader::kDefaultLimit, 'y') + "\n";
  const struct {
    const char* name;
    std::vector<std::string> reads;
    // Lines come back with their line ends. Noise in front of a "$" is cut off, so the sentence
    // behind it comes back alone.
    std::vector<std::string> lines;
    // Counts over-long lines, not bytes or reads: 300 characters without a line feed in two reads
    // are still one. Short noise cut off before a sentence does not count.
    std::size_t dropped;
  } cases[] = {
      {"two sentences in one read", {good + good}, {good, good}, 0},
      {"a sentence cut between reads", {good.substr(0, 9), good.substr(9)}, {good}, 0},
      {"cut between CR and LF", {good.substr(0, good.size() - 1), "\n"}, {good}, 0},
      {"a sentence behind an over-long line in the same read", {junk + "\r\n" + good}, {good}, 1},
      {"the over-long line's end in a later read", {junk.substr(0, 120), junk.substr(120) + "\r\n" + good},
       {good}, 1},
      {"the sentence in the read after the over-long line's end", {junk + "\r\n", good}, {good}, 1},
      {"a line of the limit's length is read", {atLimit + good}, {atLimit, good}, 0},
      {"a line one byte longer is not", {overLimit + good}, {good}, 1},
      {"no line feed: nothing yet", {junk, junk}, {}, 1},
      {"a sentence right behind noise without a line feed", {junk + good}, {good}, 1},
      {"noise short of the limit before a sentence", {junk.substr(0, 60) + good}, {good}, 0},
      {"a sentence behind noise that ended in an earlier read", {junk, good}, {good}, 1},
  };
  for (const auto& c : cases) {
    CompassLineReader reader;
    std::vector<std::string> lines;
    std::string stream;
    for (const std::string& read : c.reads) {
      stream += read;
      for (std::string& line : reader.Take(read))
        lines.push_back(std::move(line));
      // Checked after each read: what is held back for the next read stays under the limit even
      // when no line feed ever comes, so noise cannot make the buffer grow.
      EXPECT_LT(reader.Held(), CompassLineReader::kDefaultLimit) << c.name;
    }
    testsupport::LeaveFuzzSeed("compasssentence", c.name, stream);
    EXPECT_EQ(lines, c.lines) << c.name;
    EXPECT_EQ(reader.Dropped(), c.dropped) << c.name;
  }
}

// A compass with a running reading thread against a module on a pseudo-terminal. The compass is
// declared last, so the peer, the file and the clock outlive it.
class SerialCompassTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    const XMLTnrCompass record = Record(kModulePort);
    MakeFile(file, &record);
  }
  void TearDown() override
  {
    // Stops the reading thread while all the members still exist. A test that failed before making
    // its compass has none to close.
    if (compass)
      compass->CloseComms();
  }
  // The compass is made here and not in SetUp, so a test can change the record or tell the peer to
  // refuse a command before the first byte is sent.
  void Open()
  {
    compass = std::make_unique<FedCompass>(file, clock);
    ASSERT_TRUE(compass->OpenComms());
  }
  void AwaitConfigured()
  {
    // The configuration runs on the compass's own thread, so its end has to be waited for; Open
    // returning says nothing about it.
    ASSERT_TRUE(testsupport::WaitFor([&] { return peer.Configured(); }, kCommsPatience,
                                     std::chrono::milliseconds(1)));
  }
  // Returns once the compass has taken the reading, so a test can check the heading straight
  // after. By default the sentence may be sent more than once.
  void Deliver(const CompassReading& reading)
  {
    ASSERT_TRUE(compasstest::Deliver(peer, *compass, reading)) << compasstest::Sentence(reading);
  }
  // The largest heading error over a full turn in 10-degree steps.
  double TurnError(const SyntheticField& field)
  {
    // Takes 36 readings from 0 to 350 degrees and keeps the worst. The largest error is used
    // because iron bends some headings far more than others, which a mean would hide.
    double worst = 0;
    for (int degrees = 0; degrees < 360; degrees += 10) {
      const double heading = degrees * kPi / 180;
      Deliver(field.Reading(heading));
      worst = std::max(worst, HeadingError(compass->GetRawHeading(), heading));
    }
    return worst;
  }

  CompassPeer peer{kModulePort};
  CXMLMachineFile file;
  ManualClock clock;
  std::unique_ptr<FedCompass> compass;
};

} // namespace

TEST_F(SerialCompassTest, ConfiguresTheModuleWithFramedCommands)
{
  Open();
  AwaitConfigured();
  const std::vector<std::string> commands = peer.Commands();
  // One round is 21 commands, so index 20 below is its last. At least 21 are asked for, since a
  // repeated command is no failure here.
  ASSERT_GE(commands.size(), 21u);
  EXPECT_EQ(commands.front(), "@F29.2=0");
  EXPECT_EQ(commands[4], "@B14=0");
  EXPECT_EQ(commands[20], "@F19.0=0");
  const std::vector<std::string> lines = peer.Lines();
  // Commands holds the bare text and Lines the bytes as sent, with checksum and line end, so the
  // framing can be checked on the wire.
  EXPECT_EQ(lines[0], "@F29.2=0*5C\r\n");
  EXPECT_EQ(lines[4], "@B14=0*4A\r\n");
  EXPECT_EQ(peer.BadLines(), 0u);
  EXPECT_EQ(peer.Noise(), 0u) << "the line runs at 19200 8N1";
}

TEST_F(SerialCompassTest, ACommandRefusedFourTimesStartsTheConfigurationAgain)
{
  peer.Refuse("@F13.1=1", 4);
  Open();
  AwaitConfigured();
  // A command gets four attempts in a round. All four are refused, so the fifth belongs to the
  // second round, which starts again from the first command.
  EXPECT_EQ(peer.CountOf("@F13.1=1"), 5u) << "four refused attempts, then the new round";
  EXPECT_EQ(peer.CountOf("@F29.2=0"), 2u);
  EXPECT_EQ(peer.CountOf("@F19.0=0"), 2u) << "the rest of the first round is sent whatever the refusal";
  // Four pauses of 1000 ms, added up by the test's clock.
  EXPECT_GE(clock.waited.load(), 4000u) << "a pause after each refused attempt";
}

TEST_F(SerialCompassTest, CalibrationByTurningTakesTheHeadingErrorAway)
{
  Open();
  AwaitConfigured();
  SyntheticField field;
  field.noise = 1.0f;
  const double before = TurnError(field);
  EXPECT_GT(before, 55.0) << "hard and soft iron bend the uncalibrated heading";

  compass->StartCalibration();
  // The compass ends the calibration itself once the circle closes, so the loop has no fixed
  // length. Two full turns are the most it may take.
  for (int degrees = 0; compass->Calibrating(); degrees += 5) {
    ASSERT_LT(degrees, 720) << "the circle never closed";
    Deliver(field.Reading(degrees * kPi / 180));
  }
  // A turn in steps of 5 degrees is 72 readings, and the circle closes a little before or after
  // its start. 60 leaves room for that.
  EXPECT_GE(compass->SampleCount(), 60u);
  const C3Vector hard = compass->HardIronOffset();
  // The synthetic field is shifted by 350 and -220, and the fit has to find that shift from the
  // noisy samples.
  EXPECT_NEAR(hard.x, 350, 3);
  EXPECT_NEAR(hard.y, -220, 3);
  const double after = TurnError(field);
  EXPECT_LT(after, 0.5) << "before: " << before;

  // A turn that records three samples before the circle closes: the fit fails, the corrections
  // stay and the compass reads on.
  const C3MatrixTransform soft = compass->SoftIronMatrix();
  // Starting from idle drops the samples of the first turn, which is why the count below is 3.
  compass->StartCalibration();
  Deliver(field.Reading(0.1));
  Deliver(field.Reading(0.1 + kPi));
  CompassReading back = field.Reading(0.1);
  // 15 from the first sample, close enough to end the turn while there are too few points for a
  // fit.
  back.magX += 15;
  Deliver(back);
  EXPECT_FALSE(compass->Calibrating());
  EXPECT_EQ(compass->SampleCount(), 3u);
  EXPECT_EQ(compass->HardIronOffset(), hard);
  EXPECT_EQ(compass->SoftIronMatrix(), soft);
  // Shows both that the thread still reads after the failed fit and that the earlier corrections
  // are still applied.
  Deliver(field.Reading(1.0));
  EXPECT_LT(HeadingError(compass->GetRawHeading(), 1.0), 0.5);
}

TEST_F(SerialCompassTest, LongLinesWithoutALineFeedAreDropped)
{
  Open();
  AwaitConfigured();
  const SyntheticField field;
  Deliver(field.Reading(0.5));
  peer.Send(std::string(150, 'x'));
  // The junk goes; the next sentence, which starts a line of its own with its "$", is read on
  // its first send (no resend within the bound).
  const CompassReading next = field.Reading(1.5);
  // The resend interval is as long as the whole wait, so the sentence goes out once and a lost one
  // fails the test.
  ASSERT_TRUE(compasstest::Deliver(peer, *compass, next, std::chrono::seconds(10), std::chrono::seconds(10)));
  // No calibration has run, so the expected heading is that of the distorted field and not the 1.5
  // the reading was made for.
  EXPECT_LT(HeadingError(compass->GetRawHeading(), std::atan2(next.magY, next.magX)), 0.01)
      << "uncorrected: the heading of the raw field";
}

TEST_F(SerialCompassTest, ASentenceInTheReadAfterAnOverLongLineIsKept)
{
  Open();
  AwaitConfigured();
  const SyntheticField field;
  Deliver(field.Reading(0.5));
  // Sent once, with the over-long line's end before it: a resend would hide a lost sentence.
  const CompassReading next = field.Reading(1.5);
  peer.Send(std::string(150, 'x') + "\r\n" + compasstest::Sentence(next));
  CompassReading sent;
  // The expected values are parsed from the sentence itself, because writing a reading as text may
  // round it and the wait below compares exactly.
  ASSERT_TRUE(ParseCompassSentence(compasstest::Sentence(next), sent));
  EXPECT_TRUE(testsupport::WaitFor(
      [&] { return compass->GetMagX() == sent.magX && compass->GetMagY() == sent.magY; }, kCommsPatience,
      std::chrono::milliseconds(1)))
      << "the sentence behind the over-long line was dropped with it";
}

TEST_F(SerialCompassTest, APortChangeReopensAndAnUnchangedOneDoesNot)
{
  Open();
  AwaitConfigured();
  const SyntheticField field;
  // Shows that the link is up and streaming before anything is changed.
  Deliver(field.Reading(0.3));

  // The same port: the thread and transport go on untouched.
  compass->UpdateParametersFromXML(file);
  Deliver(field.Reading(0.6));
  // The first command of a round has still been sent once, so the update did not configure the
  // module again.
  EXPECT_EQ(peer.CountOf("@F29.2=0"), 1u);

  // Another port: closed, re-parameterised and opened on the module there.
  CompassPeer other(kModulePort + 1);
  XMLTnrCompass moved = Record(kModulePort + 1);
  // This changes the file alone. The compass moves when it is given the file in the next step, and
  // the module on the new port has to be there by then.
  ASSERT_TRUE(file.ModifyRecord(moved, 0, nullptr));
  compass->UpdateParametersFromXML(file);
  EXPECT_EQ(compass->ComPortNumber(), kModulePort + 1);
  ASSERT_TRUE(
      testsupport::WaitFor([&] { return other.Configured(); }, kCommsPatience, std::chrono::milliseconds(1)));
  EXPECT_EQ(peer.CountOf("@F29.2=0"), 1u) << "the old port is left";
}

// The in-use switch changed in the machine file on the port the compass already has. Switched on,
// a compass made while not in use (so without a transport) opens its link and reads the module.
TEST_F(SerialCompassTest, SwitchedOnOnTheSamePortTheCompassOpensAndReads)
{
  // The record is switched off before the compass is made, so the compass starts without a
  // transport and there is one to be created by the update.
  ASSERT_TRUE(file.ModifyRecord(Record(kModulePort, false), 0, nullptr));
  compass = std::make_unique<FedCompass>(file, clock);
  ASSERT_FALSE(compass->HasTransport());

  ASSERT_TRUE(file.ModifyRecord(Record(kModulePort, true), 0, nullptr));
  compass->UpdateParametersFromXML(file);
  ASSERT_TRUE(compass->HasTransport()) << "switched on, the compass has no link to open";
  // Nobody calls OpenComms here: the update has to create the transport, open it and start the
  // reading by itself.
  AwaitConfigured();
  const SyntheticField field;
  Deliver(field.Reading(0.3));
  EXPECT_TRUE(compass->Online());
}

// Switched off, the compass stops reading and lets its port go (it is opened exclusively), so
// another device set on that port can open it.
TEST_F(SerialCompassTest, SwitchedOffOnTheSamePortTheCompassLetsItsPortGo)
{
  Open();
  AwaitConfigured();
  // A reading taken first proves that the port was really open and in use, without which the
  // checks below would pass trivially.
  Deliver(SyntheticField{}.Reading(0.3));

  ASSERT_TRUE(file.ModifyRecord(Record(kModulePort, false), 0, nullptr));
  compass->UpdateParametersFromXML(file);
  EXPECT_FALSE(compass->Streaming()) << "switched off, the compass still reads the module";
  XMLComms comms;
  comms.ConnectionType = L"Serial Cable";
  comms.ComPortNum = kModulePort;
  comms.BaudRate[0] = 19200;
  // A second user of the same port stands in for the other device. It can open the port just when
  // the compass has released it.
  CSerialComms other(comms);
  EXPECT_TRUE(other.CommsOpen()) << "switched off, the compass still holds its port";
  other.CommsClose();
}

} // namespace tnrcompasstest

namespace tnrcompasstest {

// The last reading of a link that is gone is no reading of the link there is now: the compass is
// offline from the close until the module it reads now sends a reading, on the test's still clock.
TEST_F(SerialCompassTest, AClosedOrMovedLinkIsOfflineUntilItsOwnFirstReading)
{
  Open();
  AwaitConfigured();
  const SyntheticField field;
  Deliver(field.Reading(0.3));
  ASSERT_TRUE(compass->Online());

  // The clock is not advanced after the reading, so the two-second span cannot be what turns the
  // compass offline; the close has to do it.
  compass->CloseComms();
  EXPECT_FALSE(compass->Online()) << "the reading of the closed link still counts as current";

  ASSERT_TRUE(compass->OpenComms());
  // The first command is sent once per round, so a second one shows that the new link's thread is
  // running. Checking sooner could pass before that thread had done anything.
  ASSERT_TRUE(testsupport::WaitFor([&] { return peer.CountOf("@F29.2=0") == 2u; }, kCommsPatience,
                                   std::chrono::milliseconds(1)));
  EXPECT_FALSE(compass->Online()) << "reopened: nothing read on the new link yet";
  AwaitConfigured();
  Deliver(field.Reading(0.6));
  EXPECT_TRUE(compass->Online());

  // Moved to a module on another port that is configured and has sent nothing yet.
  CompassPeer other(kModulePort + 1);
  ASSERT_TRUE(file.ModifyRecord(Record(kModulePort + 1), 0, nullptr));
  compass->UpdateParametersFromXML(file);
  // Waiting for the new module's configuration makes sure the move is complete, so the offline
  // check that follows is about the new link.
  ASSERT_TRUE(
      testsupport::WaitFor([&] { return other.Configured(); }, kCommsPatience, std::chrono::milliseconds(1)));
  EXPECT_FALSE(compass->Online()) << "the old port's reading counts as the new module's";
  // Sent through the new module directly, because the fixture's Deliver would send from the old
  // port.
  ASSERT_TRUE(compasstest::Deliver(other, *compass, field.Reading(1.2)));
  EXPECT_TRUE(compass->Online());
}

} // namespace tnrcompasstest
