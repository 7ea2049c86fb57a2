// The snow groomer's data output: the record form its configured format asks for (the body's two
// edges for a format naming a second point, else the body centre, with the default record when
// none is configured), the values each record carries and the fix quality letter. The output
// sends to a UDP peer on loopback every 10 ms (its send period, a seam); the test takes the first
// record that carries the pass's values.
//
// On a pseudo-terminal, as the snow-management system hears it, the output's send thread runs
// on a clock the test steps: a record goes out when the body has moved 0.5 m since the last one
// went or when 60000 ms have passed, and nothing goes in between.
#include "rigvane/tests/smallmachines/SnowGroomerTestSupport.h"

#include "dovrel/tests/support/SteppedClock.h"
#include "dovrel/tests/support/UdpPeer.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/machinefile/XMLControllerRecords.h"
#include "tessam/GeoSurface.h"
#include "tessam/GeoTIN.h"
#include "tessam/tests/SurfaceTestSupport.h"
#include "testsupport/PtyLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>
#include <string>

namespace groomer_output_test {

using namespace groomertest;

struct OutputFixture {
  // A groomer whose output record has `format` (none: the default record) and whose receiver
  // the test scripts.
  explicit OutputFixture(const CString& format, const std::vector<CString>& identifiers)
  {
    GroomerFileSpec spec;
    spec.rightAntenna = RightAntenna(1.5, 0.5, 0.25);
    file = GroomerFile(spec);
    XMLAsciiIO record;
    record.Comms.ConnectionType = L"UDP";
    record.Comms.ListenIPAddress = dovreltest::UdpPeer::Address();
    record.Comms.ListenPort = 0;
    record.Comms.DestinationIPAddress = dovreltest::UdpPeer::Address();
    record.Comms.DestinationPort = peer.Port();
    record.Format = format;
    record.Identifier = identifiers;
    record.Rate = 10;
    record.RateWithoutMovement = 0;
    file->CreateRecord(record, nullptr);
    groomer = std::make_unique<TestGroomer>(kGroomerName, *file);
    receiver = groomer->UseReceiver(new FixReceiver(*file, groomer->PositionEvent()));
    groomer->Pose(CGeoPoint(1000.0, 2000.0, 100.0), 0.0);
  }
  ~OutputFixture()
  {
    if (groomer && groomer->AsciiOutput())
      groomer->AsciiOutput()->CloseComms();
  }
  // The record a pass sends (the output sends its idle text until then); empty when none came.
  CString Pass()
  {
    CAsciiIO* ascii = groomer->AsciiOutput();
    EXPECT_TRUE(ascii->OpenComms());
    // The output's working line is empty until its first packet: the first pass makes that one.
    groomer->DoAsciiDataOutput();
    groomer->DoAsciiDataOutput();
    const auto deadline = std::chrono::steady_clock::now() + sensortest::kPatience;
    while (std::chrono::steady_clock::now() < deadline) {
      const std::optional<std::string> datagram = peer.Receive(sensortest::kPatience);
      if (datagram && datagram->find("999.500") != std::string::npos)
        return CString(datagram->c_str());
      if (datagram)
        last = *datagram;
    }
    return CString(last.c_str());
  }

  dovreltest::UdpPeer peer;
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<TestGroomer> groomer;
  FixReceiver* receiver = nullptr;
  std::string last; // the last datagram seen
};

TEST(SnowGroomerOutput, WithoutAConfiguredFormatTheDefaultRecordReportsTheBodyCentre)
{
  OutputFixture f(L"", {});
  EXPECT_FALSE(f.groomer->TwoEdgeOutput());
  EXPECT_EQ(
      f.groomer->AsciiOutput()->FormatString(),
      CString(L"$PB,TIMESTAMP,NORTHING,EASTING,ELEVATION,QUALITYFACTOR,CUTFILLDESIGN,WITHINASBUILT,CORRAGE,"
              L"CORRQUAL\r\n"));
  f.receiver->fix = 0x10;
  const CString line = f.Pass();
  // The body centre: 0.5 m behind the antenna, 0.25 + 1.8 m left, 1.5 m down; no design: the
  // snow height is the unset value's, outside the design.
  EXPECT_GE(line.Find(L",999.500,1997.950,98.500,F,"), 0) << CStringA(line).GetString();
  EXPECT_GE(line.Find(L",N,7,93."), 0) << CStringA(line).GetString();
}

TEST(SnowGroomerOutput, AFormatNamingASecondPointReportsBothBodyEdges)
{
  for (const wchar_t* second : {L"N2ORTHING", L"NORTHING2"}) {
    SCOPED_TRACE(CStringA(second).GetString());
    const CString format =
        CString(L"L=NORTHING,EASTING,ELEVATION R=") + second + L",E2ASTING,E2LEVATION Q=QUALITYFACTOR";
    OutputFixture f(format, {L"NORTHING", L"EASTING", L"ELEVATION", second, L"E2ASTING", L"E2LEVATION",
                             L"QUALITYFACTOR"});
    EXPECT_TRUE(f.groomer->TwoEdgeOutput());
  }
  OutputFixture f(
      L"L=NORTHING,EASTING,ELEVATION R=N2ORTHING,E2ASTING,E2LEVATION Q=QUALITYFACTOR",
      {L"NORTHING", L"EASTING", L"ELEVATION", L"N2ORTHING", L"E2ASTING", L"E2LEVATION", L"QUALITYFACTOR"});
  f.receiver->fix = 0x08;
  const CString line = f.Pass();
  EXPECT_EQ(line.Find(L"L=999.500,1996.150,98.500 R=999.500,1999.750,98.500 Q=I"), 0)
      << CStringA(line).GetString();
}

TEST(SnowGroomerOutput, InsideTheDesignTheRecordSaysSoAndCarriesTheSnowHeightAtTheBodyCentre)
{
  // A level design 1.0 m above the body centre around it.
  auto* tin = new CGeoTIN;
  surfacetest::RectangleTIN(*tin, 900.0, 1900.0, 1100.0, 2100.0, [](double, double) { return 99.5; });
  CGeoSurface design(tin, geosurf_TIN);
  OutputFixture f(L"", {});
  f.groomer->SetElevationSurface(&design, false);
  f.groomer->Pose(CGeoPoint(1000.0, 2000.0, 100.0), 0.0);
  f.groomer->CalcControlData();
  f.receiver->fix = 0x10;
  const CString line = f.Pass();
  // The additional offset (none) less the body's cut/fill, then the point, the letter and "Y".
  EXPECT_GE(line.Find(L",999.500,1997.950,98.500,F,-1.000,Y,7,93."), 0) << CStringA(line).GetString();
  f.groomer->SetElevationSurface(nullptr, false);
}

TEST(SnowGroomerOutput, TheQualityLetterFollowsTheFixBitsFirstMatchFirst)
{
  struct Case {
    bool readable;
    WORD fix;
    char letter;
  };
  const Case cases[] = {{true, 0x10, 'F'}, {true, 0x1A, 'F'}, {true, 0x08, 'I'}, {true, 0x0A, 'I'},
                        {true, 0x02, 'S'}, {true, 0x01, 'N'}, {true, 0x00, 'N'}, {false, 0x10, 'N'}};
  OutputFixture f(L"", {});
  for (const Case& c : cases) {
    f.receiver->readable = c.readable;
    f.receiver->fix = c.fix;
    EXPECT_EQ(f.groomer->QualityLetter(), c.letter) << c.readable << " " << c.fix;
  }
}

// A groomer whose output record sends `format` on COM7, a pseudo-terminal's slave, once a second
// on the test's clock; the test reads the master.
struct PtyOutputFixture {
  static constexpr int kComPort = 7;
  PtyOutputFixture(const CString& format, const std::vector<CString>& identifiers)
  {
    CQuantityUnits::Instance()->SetHorizontalDistance(hdist_Meters);
    CQuantityUnits::Instance()->SetVerticalDistance(vdist_Meters);
    clock.SetUtc(9, 41, 7, 250);
    GroomerFileSpec spec;
    spec.rightAntenna = RightAntenna(1.5, 0.5, 0.25);
    file = GroomerFile(spec);
    XMLAsciiIO record;
    record.Comms.ConnectionType = L"Serial Cable";
    record.Comms.ComPortNum = kComPort;
    record.Comms.BaudRate[0] = 115200;
    record.Format = format;
    record.Identifier = identifiers;
    record.Rate = 1000;
    file->CreateRecord(record, nullptr);
    groomer = std::make_unique<TestGroomer>(kGroomerName, *file, &clock);
    receiver = groomer->UseReceiver(new FixReceiver(*file, groomer->PositionEvent()));
    receiver->fix = 0x10;
    groomer->Pose(CGeoPoint(1000.0, 2000.0, 100.0), 0.0);
    // The output's working line begins with the first pass, which makes no record of its own.
    groomer->DoAsciiDataOutput();
    CAsciiIO* ascii = groomer->AsciiOutput();
    EXPECT_EQ(ascii->SlowRate(), 60000u);
    EXPECT_EQ(ascii->SlowDistance(), 0.5);
    const std::size_t waits = clock.WaitCount();
    EXPECT_TRUE(ascii->OpenComms());
    EXPECT_TRUE(ascii->CommsIsConnected());
    EXPECT_TRUE(clock.AwaitWaits(waits + 1)) << "the send thread in its first wait";
  }
  ~PtyOutputFixture()
  {
    if (groomer && groomer->AsciiOutput())
      groomer->AsciiOutput()->CloseComms();
    groomer.reset();
    CQuantityUnits::Instance()->SetHorizontalDistance(horizontal);
    CQuantityUnits::Instance()->SetVerticalDistance(vertical);
  }
  // The antenna moved ahead (north) by `metres` from where it started, a position pass's record
  // made, then one period of the send thread.
  void PassAndPeriod(double metres)
  {
    groomer->Pose(CGeoPoint(1000.0 + metres, 2000.0, 100.0), 0.0);
    groomer->DoAsciiDataOutput();
    EXPECT_TRUE(clock.Cycle());
  }
  // What reached the far end: `count` bytes, waiting for them as they come.
  std::string Heard(std::size_t count)
  {
    return line.Read(count, std::chrono::milliseconds(sensortest::kPatience));
  }

  units_HorizontalDistance horizontal = CQuantityUnits::Instance()->HorizontalDistance();
  units_VerticalDistance vertical = CQuantityUnits::Instance()->VerticalDistance();
  testsupport::PtyLine line;
  testsupport::ScopedComName com{kComPort, line.SlavePath()};
  dovreltest::SteppedClock clock;
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<TestGroomer> groomer;
  FixReceiver* receiver = nullptr;
};

// The body centre's record as the default format writes it, the antenna `ahead` metres north of
// its start: 0.5 m behind the antenna, 0.25 + 1.8 m left of it and 1.5 m down; no design, so the
// snow height is the unset value's and the body is outside the design.
std::string CentreRecord(const char* northing)
{
  return std::string("$PB,094107.250,") + northing + ",1997.950,98.500,F,";
}

TEST(SnowGroomerOutputOnALine, ARecordGoesAfterHalfAMetreOrAMinuteAndNothingBetween)
{
  PtyOutputFixture f(L"", {});
  // The first pass: the body has never been sent, so its record goes at once.
  f.PassAndPeriod(0.0);
  std::string first = f.Heard(CentreRecord("999.500").size());
  EXPECT_EQ(first, CentreRecord("999.500"));
  // The rest of the line: snow height, within the design, correction age and quality, CR LF.
  std::string rest;
  for (char c = 0; c != '\n';) {
    const std::string one = f.Heard(1);
    ASSERT_EQ(one.size(), 1u) << "the line ends";
    c = one[0];
    rest += c;
  }
  EXPECT_NE(rest.find(",N,7,93."), std::string::npos) << rest;
  EXPECT_EQ(rest.substr(rest.size() - 2), "\r\n");
  const std::size_t length = first.size() + rest.size();

  const struct {
    double ahead;     // the antenna's place for this run of periods
    int periods;      // how many
    const char* sent; // the northing of the record the last period sends, none when null
  } steps[] = {
      // Standing: 59 periods of 1000 ms send nothing, the 60th (60000 ms) repeats the record.
      {0.0, 59, nullptr},
      {0.0, 1, "999.500"},
      // 0.25 m is not enough, 0.5 m from the record sent is, however little time has passed.
      {0.25, 1, nullptr},
      {0.5, 1, "1000.000"},
      // The minute counts from the last record sent, the move from where it was sent.
      {0.75, 58, nullptr},
      {0.75, 1, nullptr},
      {0.75, 1, "1000.250"},
      // 0.5 m from the record before is not enough, 0.5 m from the one sent last is.
      {1.0, 1, nullptr},
      {1.25, 1, "1000.750"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(testing::Message() << step.ahead << " m, " << step.periods << " periods");
    for (int i = 0; i < step.periods; ++i)
      f.PassAndPeriod(step.ahead);
    if (!step.sent)
      continue;
    // Exactly one record since the last: a record sent in between would stand before it.
    const std::string heard = f.Heard(length - std::strlen("999.500") + std::strlen(step.sent));
    EXPECT_EQ(heard.substr(0, CentreRecord(step.sent).size()), CentreRecord(step.sent)) << heard;
    EXPECT_EQ(heard.substr(heard.size() - 2), "\r\n") << heard;
  }
  // Every period waited one send period on the test's clock (the first a short start).
  const std::vector<DWORD> waits = f.clock.Waits();
  ASSERT_GE(waits.size(), 2u);
  EXPECT_TRUE(std::all_of(waits.begin() + 1, waits.end(), [](DWORD ms) { return ms == 1000; }));
}

TEST(SnowGroomerOutputOnALine, BothRecordFormsReachTheFarEndWithTheFixLetter)
{
  const struct {
    const wchar_t* format;
    std::vector<CString> identifiers;
    WORD fix;
    std::string expected;
  } cases[] = {
      {L"C=TIMESTAMP,NORTHING,EASTING,ELEVATION,QUALITYFACTOR<<CR>><<LF>>",
       {L"TIMESTAMP", L"NORTHING", L"EASTING", L"ELEVATION", L"QUALITYFACTOR"},
       0x02,
       "C=094107.250,999.500,1997.950,98.500,S\r\n"},
      {L"L=NORTHING,EASTING,ELEVATION R=N2ORTHING,E2ASTING,E2LEVATION Q=QUALITYFACTOR<<CR>><<LF>>",
       {L"NORTHING", L"EASTING", L"ELEVATION", L"N2ORTHING", L"E2ASTING", L"E2LEVATION", L"QUALITYFACTOR"},
       0x08,
       "L=999.500,1996.150,98.500 R=999.500,1999.750,98.500 Q=I\r\n"},
      {L"Q=QUALITYFACTOR,NORTHING<<CR>><<LF>>", {L"QUALITYFACTOR", L"NORTHING"}, 0x01, "Q=N,999.500\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(CStringA(c.format).GetString());
    PtyOutputFixture f(c.format, c.identifiers);
    f.receiver->fix = c.fix;
    f.PassAndPeriod(0.0);
    EXPECT_EQ(f.Heard(c.expected.size()), c.expected);
  }
}

} // namespace groomer_output_test
