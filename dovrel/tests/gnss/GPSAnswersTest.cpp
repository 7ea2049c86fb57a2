// The receiver's answers, read as the answer to the command in flight: the model table, input
// modes, the partial answers of the caster table and the log list, positions, dates, the PPP
// polls, and the rule that an answer changes nothing unless its exchange waits for it.
#include "GPSTestSupport.h"

#include "testsupport/NoNumbers.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace gps_answers_test {

using gnsstest::MachineFileWith;
using gnsstest::TextMessage;
using sensortest::RecordingWindows;

class AnswerGPS : public gnsstest::TestGPS {
public:
  using TestGPS::TestGPS;
  using CGPS::BeginAnswerFor;
  using CGPS::EndAnswer;
  using CGPS::InterpretAnswerFor;
  void SetPPP(bool overModem, bool profile)
  {
    m_bPPPOverModem.store(overModem);
    m_bPPPProfile.store(profile);
  }
};

class GPSAnswers : public ::testing::Test {
protected:
  GPSAnswers()
  {
    XMLGPS record;
    record.Name = L"Body";
    file = MachineFileWith(record);
    gps = std::make_unique<AnswerGPS>(L"Body", *file, nullptr);
    gps->ForceState(COMMS_CONNECTED);
  }
  ~GPSAnswers() override { gps->ForceState(COMMS_DISCONNECTED); }

  // The answer "RE" to command `number` with `text` after its tag.
  void Answer(unsigned number, const std::string& text, const char* id = "RE")
  {
    static int seeds = 0;
    std::string seed;
    seed += static_cast<char>(number >> 8);
    seed += static_cast<char>(number & 0xFF);
    seed += static_cast<char>(std::string(id) == "ER" ? 1 : 0);
    testsupport::LeaveFuzzSeed("gpsanswer", "answer" + std::to_string(seeds++), seed + text);
    const std::string message = TextMessage(id, JCommandTag(number) + text);
    std::vector<std::uint8_t> buffer(message.begin(), message.end());
    buffer.push_back(0);
    const JGPSMessage m = ParseJGPSMessage(buffer.data(), message.size(), message.size() - 5);
    gps->InterpretAnswerFor(number, m);
  }

  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<AnswerGPS> gps;
};

TEST_F(GPSAnswers, ModelTableLaterMatchWins)
{
  const std::pair<const char*, int> models[] = {
      {"Wolvarne 12", 0},          {"Quellix-R", 3},      {"DREMO Sulvane", 14}, {"Sulvane DREMO", 14},
      {"Afrenta II", 8},           {"Ibrast", 8},         {"Norbisk", 17},       {"Tulvare X", 17},
      {"Lestrovan_OEM board", 18}, {"Pontrel", 21},       {"Vimbrel", 21},       {"Drosvel X", 14},
      {"Drosvel", 0},              {"unknown model", 0},
      // Only the first 29 characters are searched.
      {"abcdefghijklmnopqrstuvwxyz01 Pontrel", 0}};
  for (const auto& [text, code] : models) {
    Answer(0x002, text);
    EXPECT_EQ(gps->ReceiverType(), code) << text;
  }
}

TEST_F(GPSAnswers, InputModeTakesTheLastModeFound)
{
  const std::pair<const char*, int> modes[] = {
      {"rtcm3", 0x01E}, {"rtcm", 0x01D}, {"cmr", 0x01F}, {"nelq", 0x020}, {"cmd", 0x015}, {"none", 0x014}};
  for (const auto& [text, command] : modes) {
    int mode = -1;
    gps->Parameters().InputMode = &mode;
    Answer(0x013, text);
    EXPECT_EQ(mode, command) << text;
  }
  gps->Parameters().InputMode = nullptr;
}

TEST_F(GPSAnswers, IdentityAndFirmware)
{
  Answer(0x055, "   RCV-77");
  EXPECT_EQ(gps->ReceiverId(), L"RCV-77");
  Answer(0x056, " 3.6.1 Jan 1");
  EXPECT_DOUBLE_EQ(gps->FirmwareVersionNumber(), 3.6);
  Answer(0x001, "%%/dev/ser/c");
  EXPECT_EQ(gps->CurrentTerminal(), L"/dev/ser/c");
  Answer(0x008, "17");
  EXPECT_EQ(gps->PosElevationMask(), 17);
  Answer(0x10E, "int");
  EXPECT_EQ(gps->AntennaInputMode(), GPS_ANTENNA_INTERNAL);
  Answer(0x10E, "auto");
  EXPECT_EQ(gps->AntennaInputMode(), GPS_ANTENNA_AUTO);
}

TEST_F(GPSAnswers, AnswerWithoutAWaitingExchangeChangesNothing)
{
  Answer(0x002, "Pontrel");
  ASSERT_EQ(gps->ReceiverType(), 21);
  gps->Feed(TextMessage("RE", "%002%Wolvarne"));
  EXPECT_EQ(gps->ReceiverType(), 21);
}

TEST_F(GPSAnswers, LateAnswerOfAnotherCommandIsNotRead)
{
  // The elevation mask's command waits; the model's late answer must not become a mask.
  Answer(0x008, "15");
  const std::string late = TextMessage("RE", JCommandTag(0x005) + "9600");
  std::vector<std::uint8_t> buffer(late.begin(), late.end());
  buffer.push_back(0);
  gps->InterpretAnswerFor(0x008, ParseJGPSMessage(buffer.data(), late.size(), late.size() - 5));
  EXPECT_EQ(gps->PosElevationMask(), 15);
}

TEST_F(GPSAnswers, GenericAnswerFillsOnlyItsOwnBuffer)
{
  char buffer[8] = "unset";
  gps->Parameters().AnswerBuffer = buffer;
  gps->Parameters().AnswerLength = 5;
  // An answer for an older generic number leaves the buffer as it was.
  const std::string older = TextMessage("RE", JCommandTag(0x2FF) + "old answer");
  std::vector<std::uint8_t> raw(older.begin(), older.end());
  raw.push_back(0);
  gps->InterpretAnswerFor(0x300, ParseJGPSMessage(raw.data(), older.size(), older.size() - 5));
  EXPECT_STREQ(buffer, "unset");
  gps->Parameters().AnswerBuffer = buffer;
  gps->Parameters().AnswerLength = 5;
  Answer(0x300, "0123456789");
  EXPECT_STREQ(buffer, "01234");
  EXPECT_EQ(gps->Parameters().AnswerBuffer, nullptr);
}

TEST_F(GPSAnswers, CasterTableLinesBecomeMountPoints)
{
  std::vector<CGPSNTRIPMountPoint> points;
  gps->Parameters().MountPoints = &points;
  // One exchange, one answer per line of the table.
  gps->BeginAnswerFor(0x078);
  const char* lines[] = {"STR;NEAR;Near;RTCM 3;1004(1);2;GPS;NET;DEU;52.0;13.0;1;0;sNTRIP;none;B;N;9600;",
                         "STR;VRS3;Vrs;CMR+;x;2;GPS;NET;DEU;52.0;13.0;0;1;sNTRIP;none;B;N;9600;",
                         "STR;OLD;Old;RTCM2;x;2;GPS;NET"};
  for (const char* line : lines)
    gps->Feed(TextMessage("RE", JCommandTag(0x078) + line));
  gps->EndAnswer();
  EXPECT_EQ(gps->Parameters().MountPoints, nullptr); // too few fields: the table ended there
  ASSERT_EQ(points.size(), 2u);
  EXPECT_STREQ(points[0].Name, "NEAR");
  EXPECT_EQ(points[0].Format, 3);
  EXPECT_EQ(points[0].NMEARequired, 1);
  EXPECT_EQ(points[0].NetworkSolution, 0);
  EXPECT_STREQ(points[1].Name, "VRS3");
  EXPECT_EQ(points[1].Format, 2);
  EXPECT_EQ(points[1].NetworkSolution, 1);
  // After the exchange the list is the caller's again: a late line is not appended.
  Answer(0x078, "STR;LATE;Late;CMR;x;2;GPS;NET;DEU;52.0;13.0;0;1;");
  EXPECT_EQ(points.size(), 2u);
}

TEST_F(GPSAnswers, LogListArrivesInPieces)
{
  gps->BeginAnswerFor(0x0FA);
  gps->Feed(TextMessage("RE", JCommandTag(0x0FA) + "{{log1.jps,1200,300},{log2.jps,5,6}"));
  gps->Feed(TextMessage("RE", JCommandTag(0x0FA) + ",{log3.jps,7,8}}"));
  gps->EndAnswer();
  const GPSAnswerValues values = gps->AnswerValues();
  ASSERT_EQ(values.LogFiles.size(), 3u);
  EXPECT_EQ(values.LogFiles[0].Name, L"log1.jps");
  EXPECT_EQ(values.LogFiles[0].Size, 1200u);
  EXPECT_EQ(values.LogFiles[2].Time, 8u);
  // The next listing starts afresh.
  gps->BeginAnswerFor(0x0FA);
  gps->Feed(TextMessage("RE", JCommandTag(0x0FA) + "{{only.jps,1,2}}"));
  gps->EndAnswer();
  ASSERT_EQ(gps->AnswerValues().LogFiles.size(), 1u);
  EXPECT_EQ(gps->AnswerValues().LogFiles[0].Name, L"only.jps");
}

// A size and a time are unsigned 32-bit decimals: a log file of 2 GiB or more keeps its size,
// as its time past the same bound keeps its own.
TEST_F(GPSAnswers, LogListKeepsUnsignedSizesAndTimes)
{
  struct Case {
    const char* entry;
    unsigned size;
    unsigned time;
  };
  const Case cases[] = {
      {"{big.jps,2147483647,2147483647}", 2147483647u, 2147483647u},
      {"{big.jps,2147483648,2147483648}", 2147483648u, 2147483648u},
      {"{big.jps,3000000000,3000000000}", 3000000000u, 3000000000u},
      {"{big.jps,4294967295,4294967295}", 4294967295u, 4294967295u},
  };
  for (const Case& c : cases) {
    gps->BeginAnswerFor(0x0FA);
    gps->Feed(TextMessage("RE", JCommandTag(0x0FA) + "{" + c.entry + "}"));
    gps->EndAnswer();
    const GPSAnswerValues values = gps->AnswerValues();
    ASSERT_EQ(values.LogFiles.size(), 1u) << c.entry;
    EXPECT_EQ(values.LogFiles[0].Size, c.size) << c.entry;
    EXPECT_EQ(values.LogFiles[0].Time, c.time) << c.entry;
  }
}

TEST_F(GPSAnswers, LevellingCalibrationDates)
{
  const std::pair<const char*, const wchar_t*> dates[] = {{"2010Y03M15D10h22m33s", L"2010/03/15 10:22:33"},
                                                          {"2011Y01M02D03h04m05", L"2011/01/02 03:04:05"}};
  for (const auto& [answer, shown] : dates) {
    Answer(0x215, answer);
    EXPECT_EQ(gps->AnswerValues().ELCDates[1], shown) << answer;
  }
  Answer(0x212, "compassA");
  EXPECT_EQ(gps->AnswerValues().ELCCalibrationMode, 2);
  Answer(0x217, "yes");
  EXPECT_TRUE(gps->AnswerValues().ELCNeeded[0]);
}

TEST_F(GPSAnswers, BasePositionsFromThePollAndTheQuery)
{
  EXPECT_EQ(gps->PosDistanceToBase(), JGPS_UnsetDouble);
  // The poll, without an exchange: earth-centred coordinates of a point on the equator.
  gps->Feed(TextMessage("RE", "%REF_POS%{W84,6378137.0,0.0,0.0}"));
  geo_llh base{};
  gps->GetBaseStationPosition(base);
  EXPECT_NEAR(base.lat, 0.0, 1e-9);
  EXPECT_NEAR(base.lon, 0.0, 1e-9);
  EXPECT_NEAR(base.height, 0.0, 1e-3);
  Answer(0x0E6, "{W84,0.0,6378137.0,0.0}");
  gps->GetBaseStationPosition(base);
  EXPECT_NEAR(base.lon, 1.5707963267948966, 1e-9);
  // The Bluetooth service position is kept in degrees.
  Answer(0x1CD, "{W84,N52d30m00.000000s,W001d15m36.000000s,-12.5000}");
  gps->GetBaseStationPosition(base);
  EXPECT_NEAR(base.lat, 52.5, 1e-9);
  EXPECT_NEAR(base.lon, -1.26, 1e-9);
  EXPECT_NEAR(base.height, -12.5, 1e-9);
}

TEST_F(GPSAnswers, EarthCentredPositionsWithoutAFiniteGeodeticOneAreRefused)
{
  gps->Feed(TextMessage("RE", "%REF_POS%{W84,6378137.0,0.0,0.0}"));
  // Coordinates that are infinite, or whose squares lie beyond a double, give an infinite height.
  for (const std::string xyz : {"inf,0.0,0.0", "1e300,0.0,0.0", "0.0,1e200,1e200", "-1e250,3e250,0.0"}) {
    SCOPED_TRACE(xyz);
    auto expectBaseKept = [this] {
      geo_llh base{};
      gps->GetBaseStationPosition(base);
      EXPECT_NEAR(base.lat, 0.0, 1e-9);
      EXPECT_NEAR(base.lon, 0.0, 1e-9);
      EXPECT_NEAR(base.height, 0.0, 1e-3);
    };
    gps->Feed(TextMessage("RE", "%REF_POS%{W84," + xyz + "}"));
    expectBaseKept();
    Answer(0x0E6, "{W84," + xyz + "}");
    expectBaseKept();
    Answer(0x0B7, "{W84," + xyz + "}");
    for (const double v : gps->Parameters().LaserReference)
      EXPECT_EQ(v, JGPS_UnsetDouble);
  }
}

TEST_F(GPSAnswers, ServicePositionsWithoutFiniteValuesAreRefused)
{
  Answer(0x1CD, "{W84,N52d30m00.000000s,W001d15m36.000000s,-12.5000}");
  for (const char* text :
       {"{W84,Nnand30m00.000000s,W001d15m36.000000s,-12.5000}",
        "{W84,N52d30m00.000000s,W001dinfm36.000000s,-12.5000}",
        "{W84,N52d30m00.000000s,W001d15mnans,-12.5000}", "{W84,N52d30m00.000000s,W001d15m36.000000s,-inf}",
        "{W84,N52d30m00.000000s,W001d15m36.000000s,nan}"}) {
    SCOPED_TRACE(text);
    Answer(0x1CD, text);
    geo_llh base{};
    gps->GetBaseStationPosition(base);
    EXPECT_NEAR(base.lat, 52.5, 1e-9);
    EXPECT_NEAR(base.lon, -1.26, 1e-9);
    EXPECT_NEAR(base.height, -12.5, 1e-9);
  }
}

TEST_F(GPSAnswers, BladeOffsetsAreClampedAndValveSetsFiled)
{
  Answer(0x150, "{12,-3,40,5}");
  const GPSAnswerValues v = gps->AnswerValues();
  EXPECT_EQ(v.ValveOffsets[1], -3);
  EXPECT_EQ(v.ValveOffsets[2], 40);
  gps->Parameters().CalibrationRound = 2;
  Answer(0x196, "{1.5,2,3,4,5,6.25}");
  Answer(0x19A, "{1,2,3,4}");
  const GPSAnswerValues w = gps->AnswerValues();
  ASSERT_EQ(w.Elevation.FOPDT.count(2), 1u);
  EXPECT_DOUBLE_EQ(w.Elevation.FOPDT.at(2)[5], 6.25);
  EXPECT_EQ(w.Slope.Result[3], 4);
  // Numbers beyond an integer's range are kept at its ends.
  Answer(0x195, "{1,-1e30,1111111111113,nan}");
  const GPSAnswerValues x = gps->AnswerValues();
  EXPECT_EQ(x.Elevation.Result[1], std::numeric_limits<int>::min());
  EXPECT_EQ(x.Elevation.Result[2], std::numeric_limits<int>::max());
  EXPECT_EQ(x.Elevation.Result[3], 0);
  Answer(0x182, "{3,7}");
  int current = 0, total = 0;
  gps->GetFileInitStatus(current, total);
  EXPECT_EQ(current, 3);
  EXPECT_EQ(total, 7);
}

// The number fields a receiver's answer can carry that are no number: "nan", "inf", "-inf", and
// one beyond a double.
std::vector<std::string> NoNumberFields()
{
  std::vector<std::string> fields;
  for (const double v : testsupport::kNoNumbers<double>)
    fields.push_back(std::to_string(v));
  fields.push_back("1e400");
  return fields;
}

// The blade, body and frame offsets the receiver reports over the link, in blade-sensor and
// mastless mode, where the driver keeps them all.
class OffsetAnswers : public gnsstest::ReceiverOnTcp {
protected:
  void Prepare(gnsstest::TestGPS& receiver) override
  {
    receiver.SetRazorivMode(true);
    receiver.SetMastlessMode(true);
  }
};

// The blade calibration's first step reads the yaw offsets held and sends them back at its end:
// an offset answer that is no number must leave the held offset, so that what goes back is one.
TEST_F(OffsetAnswers, AnOffsetThatIsNoNumberLeavesTheHeldOneAndThatOneGoesBack)
{
  Connect();
  using Get = bool (CGPS::*)(double&, bool);
  using Set = bool (CGPS::*)(double);
  struct Offset {
    const char* parameter;
    Get get;
    Set set; // the yaw offsets, which the calibration sends back as held
  };
  const Offset offsets[] = {
      {"/par/mc/dozer/slope/offs/val", &CGPS::GetSlopeOffset, nullptr},
      {"/par/mc/dozer/pitch/offs/val", &CGPS::GetPitchOffset, nullptr},
      {"/par/mc/dozer/yaw/offs/val", &CGPS::GetYawOffset, &CGPS::SetYawOffset},
      {"/par/mc/dozer/body/slope/offs/val", &CGPS::GetBodySlopeOffset, nullptr},
      {"/par/mc/dozer/body/pitch/offs/val", &CGPS::GetBodyPitchOffset, nullptr},
      {"/par/mc/dozer/body/yaw/offs/val", &CGPS::GetBodyYawOffset, &CGPS::SetBodyYawOffset},
      {"/par/mc/dozer/frame/slope/offs/val", &CGPS::GetFrameSlopeOffset, nullptr},
      {"/par/mc/dozer/frame/pitch/offs/val", &CGPS::GetFramePitchOffset, nullptr},
      {"/par/mc/dozer/frame/yaw/offs/val", &CGPS::GetFrameYawOffset, &CGPS::SetFrameYawOffset},
  };
  for (const Offset& o : offsets) {
    const std::string query = std::string("print,") + o.parameter;
    const std::string sent = std::string("set,") + o.parameter + ",0.250";
    sim->SetQueryAnswer(query, "0.25");
    double value = 0.0;
    ASSERT_TRUE(((*gps).*o.get)(value, true)) << o.parameter;
    ASSERT_DOUBLE_EQ(value, 0.25) << o.parameter;
    for (const std::string& field : NoNumberFields()) {
      SCOPED_TRACE(std::string(o.parameter) + " answered " + field);
      sim->SetQueryAnswer(query, field);
      EXPECT_TRUE(((*gps).*o.get)(value, true));
      EXPECT_DOUBLE_EQ(value, 0.25);
      if (!o.set)
        continue;
      const size_t before = sim->CountOf(sent);
      ASSERT_TRUE(((*gps).*o.get)(value, false));
      EXPECT_TRUE(((*gps).*o.set)(value));
      EXPECT_EQ(sim->CountOf(sent), before + 1);
    }
  }
  for (const char* absurd : {"offs/val,nan", "offs/val,-nan", "offs/val,inf", "offs/val,-inf"})
    EXPECT_EQ(sim->CountOf(absurd), 0u) << absurd;
}

TEST_F(GPSAnswers, PPPStateCountsUpToConnected)
{
  RecordingWindows windows;
  CWnd* window = windows.Make();
  gps->Attach(window);
  gps->SetPPP(true, false);
  for (int i = 0; i < 4; ++i)
    gps->Feed(TextMessage("RE", "%PPP_STATE%connected"));
  windows.Pump();
  EXPECT_EQ(windows.Count(window, PSM_PPP_STATE_CHANGED), 2u);
  EXPECT_EQ(windows.Count(window, PSM_PPP_CONNECTED), 1u);
  EXPECT_EQ(gps->PPPState(), 4);
  EXPECT_EQ(gps->PPPConnectionStatus(), GPS_PPP_CONNECTED);
  // "disconnected" is no "connected": it counts nothing up.
  AnswerGPS other(L"Body", *file, nullptr);
  other.SetPPP(true, false);
  other.ForceState(COMMS_CONNECTED);
  other.Feed(TextMessage("RE", "%PPP_STATE%connected"));
  other.Feed(TextMessage("RE", "%PPP_STATE%disconnected"));
  EXPECT_EQ(other.PPPState(), 0);
  other.Feed(TextMessage("RE", "%PPP_STATE%connecting"));
  EXPECT_EQ(other.PPPState(), 2);
  EXPECT_EQ(other.PPPConnectionStatus(), GPS_PPP_CONNECTING);
  other.ForceState(COMMS_DISCONNECTED);
}

} // namespace gps_answers_test
