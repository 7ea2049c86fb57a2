// The ASCII output: a device of the machine file whose lines a UDP peer on loopback receives.
// The send thread is paced by a clock the test steps, so a period passes when the test says so.
#include "dovrel/comms/AsciiIO.h"

#include "dovrel/comms/CommsAbstractionLayer.h"
#include "dovrel/tests/support/SteppedClock.h"
#include "dovrel/tests/support/UdpPeer.h"
#include "morvath/Geo7PTrans.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLControllerRecords.h"
#include "tessam/GeoPoint.h"
#include "zentha/GeoTypes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace asciiiotest {
namespace {

using namespace std::chrono_literals;
using dovreltest::SteppedClock;
using dovreltest::UdpPeer;

// An upper bound on real time, for receives whose packet may still be on its way; a passing test
// hardly waits.
constexpr auto kPatience = 10s;

XMLComms UdpTo(WORD port)
{
  // The peer only receives, so the device's own listening port doesn't matter and is left at 0;
  // only the destination has to match the peer's port.
  XMLComms comms;
  comms.ConnectionType = L"UDP";
  comms.ListenIPAddress = UdpPeer::Address();
  comms.ListenPort = 0;
  comms.DestinationIPAddress = UdpPeer::Address();
  comms.DestinationPort = port;
  return comms;
}

XMLAsciiIO Record(WORD port, const wchar_t* format, std::vector<CString> identifiers)
{
  XMLAsciiIO record;
  record.Comms = UdpTo(port);
  record.Format = format;
  record.Identifier = std::move(identifiers);
  record.Rate = 1000;
  // Zero switches the standstill logic off: every period sends, and Movement has no effect until a
  // test sets a slow rate.
  record.RateWithoutMovement = 0;
  record.Movement = 0.5;
  return record;
}

// A machine file holding one machine, and the device's record when one is given.
struct MachineFile {
  // The extracted header is thrown away; the call is made only for its effect on the file, before
  // any record is created in it.
  MachineFile()
  {
    file.ReadFromString(L"<HalvexMachinery><Machine name=\"M\"><Type>T</Type></Machine></HalvexMachinery>");
    XMLMachine header;
    file.ExtractHeader(header, 0);
  }
  // Delegating first puts the machine into the file before the device's record is added.
  explicit MachineFile(const XMLAsciiIO& record) : MachineFile() { file.CreateRecord(record, nullptr); }
  CXMLMachineFile file;
};

// The user's distance units for one test; the previous ones come back after it.
class DistanceUnits {
public:
  // The current units are read in the initializer list, before the body overwrites them, so the
  // destructor has the old values to put back.
  DistanceUnits(units_HorizontalDistance horizontal, units_VerticalDistance vertical)
      : m_units(CQuantityUnits::Instance()), m_horizontal(m_units->HorizontalDistance()),
        m_vertical(m_units->VerticalDistance())
  {
    m_units->SetHorizontalDistance(horizontal);
    m_units->SetVerticalDistance(vertical);
  }
  ~DistanceUnits()
  {
    m_units->SetHorizontalDistance(m_horizontal);
    m_units->SetVerticalDistance(m_vertical);
  }
  // A copy would put the units back a second time, at the end of its own lifetime.
  DistanceUnits(const DistanceUnits&) = delete;
  DistanceUnits& operator=(const DistanceUnits&) = delete;

private:
  // This must stay the first member: the two below are initialized by reading through it, and
  // members are initialized in order of declaration.
  CQuantityUnits* m_units;
  units_HorizontalDistance m_horizontal;
  units_VerticalDistance m_vertical;
};

// The device on a file with `record`, open, with its send thread in its first wait; distances
// in metres unless a test says otherwise.
class AsciiIOTest : public ::testing::Test {
protected:
  // A failed ASSERT leaves only this function, not the test that called it. The machine file dies
  // on return, so the device works from what it took in its constructor.
  void Make(const XMLAsciiIO& record)
  {
    MachineFile machine(record);
    io_ = std::make_unique<CAsciiIO>(machine.file, &clock_);
    ASSERT_NE(io_->Comms(), nullptr);
    // The count is taken before the open, since the new thread may enter its first wait before
    // OpenComms returns. Taken afterwards, that wait could already be included and AwaitWaits
    // would wait for one more.
    const std::size_t waits = clock_.WaitCount();
    ASSERT_TRUE(io_->OpenComms());
    ASSERT_TRUE(io_->CommsIsConnected());
    ASSERT_TRUE(clock_.AwaitWaits(waits + 1));
  }
  // The device holds a pointer to clock_ and its thread waits on it, so it has to go before the
  // clock does. Declaring io_ last gives the same order.
  void TearDown() override { io_.reset(); }

  // One period of the send thread; what it sent, if anything.
  std::optional<std::string> Period()
  {
    // The receive below is given no time to wait, so this relies on Cycle coming back only when
    // the thread has finished the period's sending.
    EXPECT_TRUE(clock_.Cycle());
    return peer_.Receive(0ms);
  }

  // Units are process-wide, so they are set before the device is made and put back after it is
  // gone. A test's own DistanceUnits nests inside this one and ends first.
  DistanceUnits metres_{hdist_Meters, vdist_Meters};
  UdpPeer peer_;
  SteppedClock clock_;
  std::unique_ptr<CAsciiIO> io_;
};

// Follows one line through its stages: the working record is started by a request, filled by a
// setter, made into a packet by the next request, sent once, and then the idle text returns. The
// idle text is the format with its listed identifiers blanked.
TEST_F(AsciiIOTest, TheIdleTextGoesOutEachPeriodAndAFilledLineOnce)
{
  // Hour, minute, second and millisecond: 14, 7, 9, 45 is printed as 140709.045.
  clock_.SetUtc(14, 7, 9, 45);
  Make(Record(peer_.Port(), L"$PB,TIMESTAMP,NORTHING,EASTING<<CR>><<LF>>",
              {L"TIMESTAMP", L"NORTHING", L"EASTING"}));
  EXPECT_EQ(Period(), "$PB,,,\r\n");
  EXPECT_EQ(Period(), "$PB,,,\r\n");

  CGeoPoint point(1000.25, 2000.5, 50.0);
  // No record has been started yet, so this position has nothing to fill and is lost to the line.
  // That is why it is set again further down.
  io_->SetPosition(point, 0.01, 0.02, 'R', 'F');
  EXPECT_TRUE(io_->SendPacket()) << "the empty first record counts as filled";
  EXPECT_EQ(Period(), "$PB,,,\r\n") << "the first request only starts the record";
  EXPECT_FALSE(io_->SendPacket()) << "nothing filled yet";

  io_->SetPosition(point, 0.01, 0.02, 'R', 'F');
  EXPECT_TRUE(io_->SendPacket());
  EXPECT_EQ(Period(), "$PB,140709.045,1000.250,2000.500\r\n");
  EXPECT_EQ(Period(), "$PB,,,\r\n");
  // A new send thread waits 50 once before its first period and then the record's rate, here 1000.
  EXPECT_EQ(clock_.Waits().front(), 50u);
  EXPECT_EQ(clock_.Waits().back(), 1000u);
}

// With a rate of 1000 and a standstill period of 60000, a machine at rest sends in every 60th
// period: 59 quiet ones, then one that sends. Moving by exactly Movement already counts as moving,
// so 0.5 m sends at the next period while 0.4 m doesn't.
TEST_F(AsciiIOTest, AStandingMachineSendsOncePerStandstillPeriod)
{
  const struct {
    const char* what;
    double move;
    int quietPeriods;
  } cases[] = {
      {"0.4 m: nothing until the standstill period is over", 0.4, 59},
      {"0.5 m: at the next period", 0.5, 0},
  };
  for (const auto& c : cases) {
    XMLAsciiIO record = Record(peer_.Port(), L"P,NORTHING<<LF>>", {L"NORTHING"});
    record.RateWithoutMovement = 60000;
    record.Movement = 0.5;
    Make(record);
    CGeoPoint start(1000.0, 2000.0, 50.0);
    io_->SetPosition(start, 0, 0, '1', '0');
    EXPECT_TRUE(Period()) << c.what << ": far from where it last sent (nowhere)";
    CGeoPoint moved(1000.0 + c.move, 2000.0, 50.0);
    io_->SetPosition(moved, 0, 0, '1', '0');
    for (int i = 0; i < c.quietPeriods; ++i)
      ASSERT_FALSE(Period()) << c.what << ", period " << i + 1;
    // The line is still the idle text, since no packet was ever requested. A position drives the
    // movement test even when it fills no record.
    EXPECT_EQ(Period(), "P,\n") << c.what;
    EXPECT_FALSE(Period()) << c.what << ": standing again";
    io_.reset();
  }
}

TEST_F(AsciiIOTest, WithoutAStandstillPeriodEveryPeriodSends)
{
  // No position is ever set here, so sending doesn't depend on one when the standstill period is
  // zero.
  Make(Record(peer_.Port(), L"I", {}));
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(Period(), "I") << i;
}

// Second-point identifiers are stored with the 2 moved behind the first letter. NORTHING2 becomes
// N2ORTHING, which no longer contains NORTHING, so filling the first point can't touch it.
TEST_F(AsciiIOTest, TheSecondPointIsFilledOnlyBySetPosition2)
{
  Make(Record(peer_.Port(), L"N,NORTHING,NORTHING2,EASTING2,ELEVATION2", {L"NORTHING", L"NORTHING2"}));
  EXPECT_EQ(std::wstring(io_->FormatString()), L"N,NORTHING,N2ORTHING,E2ASTING,E2LEVATION");
  // Only listed identifiers are blanked. E2ASTING and E2LEVATION stand in the format but not in
  // the list, so they stay as text.
  EXPECT_EQ(io_->IdleText(), "N,,,E2ASTING,E2LEVATION");
  io_->SendPacket();
  CGeoPoint first(10.0, 20.0, 30.0), second(11.0, 21.0, 31.0);
  io_->SetPosition(first, 0, 0, '1', '0');
  EXPECT_EQ(std::wstring(io_->WorkingRecord()), L"N,10.000,N2ORTHING,E2ASTING,E2LEVATION");
  // Listed identifiers are also the ones a packet has to wait for; N2ORTHING is listed and still
  // unfilled.
  EXPECT_FALSE(io_->SendPacket()) << "the second point is still missing";
  io_->SetPosition2(second);
  EXPECT_TRUE(io_->SendPacket());
  EXPECT_EQ(Period(), "N,10.000,11.000,21.000,31.000");
}

// Angles go in as radians and come out as degrees with one decimal: a body pitch of 0.1 prints as
// -5.7, a roll of 0.2 as 11.5, or -11.5 with InvertRoll, and a heading of 0.5 as 28.6. A negative
// heading keeps its sign and isn't wrapped to 0..360.
TEST_F(AsciiIOTest, PitchIsPrintedNegatedAndRollFollowsInvertRoll)
{
  const struct {
    bool invert;
    const wchar_t* line;
  } cases[] = {
      {false, L"28.6,-5.7,11.5,90.0|-28.6,5.7,-11.5|-5.7,,"},
      {true, L"28.6,-5.7,-11.5,90.0|-28.6,5.7,11.5|-5.7,,"},
  };
  for (const auto& c : cases) {
    XMLAsciiIO record = Record(peer_.Port(), L"BODYHEADING,BODYPITCH,BODYROLL,BODYSLEW|"
                                             L"IMPLHEADING,IMPLPITCH,IMPLROLL|ARM1PITCH,ARM2PITCH,ARM3PITCH",
                               {});
    record.InvertRoll = c.invert;
    MachineFile machine(record);
    CAsciiIO io(machine.file, &clock_);
    EXPECT_EQ(io.InvertRoll(), c.invert);
    // Starts the working record; without it the setters below would have nothing to fill. The
    // device is never opened, so no send thread is involved.
    io.SendPacket();
    CGeo7PTrans body, implement;
    body.Set(geo_nee{0, 0, 0}, 0.1, 0.2, 0.5, 0, 0, 0, 1, 0, 0);
    implement.Set(geo_nee{0, 0, 0}, -0.1, -0.2, -0.5, 0, 0, 0, 1, 0, 0);
    io.SetBodyAttitude(body, 1.5707963267948966);
    io.SetImplementAttitude(implement);
    // One transform for three arm identifiers: the arms without one are filled with empty text,
    // not left as identifiers.
    io.SetComponentArmAttitude({body});
    EXPECT_EQ(std::wstring(io.WorkingRecord()), c.line);
  }
}

TEST_F(AsciiIOTest, EachSetterFillsItsIdentifiersInTheirFormats)
{
  MachineFile machine(Record(peer_.Port(), L"", {}));
  CAsciiIO io(machine.file, &clock_);
  clock_.SetUtc(1, 2, 3, 4);
  const struct {
    const wchar_t* format;
    std::function<void(CAsciiIO&)> set;
    const wchar_t* filled;
  } cases[] = {
      {L"TIMESTAMP;LATITUDE;LONGITUDE;HEIGHT;HRMS;VRMS;QUALITYFACTOR;PROPEL",
       [](CAsciiIO& d) {
         CGeoPoint p;
         // Latitude and longitude are in radians: 0.8 is printed as 45.836623610 degrees and -0.15
         // as -8.594366927.
         p.SetWGS84(0.8, -0.15, 401.25);
         d.SetPosition(p, 0.0126, 0.03, '4', 'R');
       },
       L"010203.004;45.836623610;-8.594366927;401.250;0.013;0.030;4;R"},
      {L"TARGETPT|TARGETSURFACE|TARGETALIGNMENT|TARGETPATTERN|TARGETDEPTH",
       [](CAsciiIO& d) { d.SetTarget(L"P7", nullptr, L"Main", L"", -0.25); }, L"P7||Main||-0.250"},
      {L"IMPLDX,IMPLDY,IMPLDZ", [](CAsciiIO& d) { d.SetImplementOffsets(1.0, -2.5, 0.0004); },
       L"1.000,-2.500,0.000"},
      {L"CORRAGE/CORRQUAL", [](CAsciiIO& d) { d.SetRadioLinkInfo(12, 87.26); }, L"12/87.3"},
      {L"BODYSLEW", [](CAsciiIO& d) {
         CGeo7PTrans none;
         // An unset slew angle gives an empty field rather than a number.
         d.SetBodyAttitude(none, GEO_UNSET);
       },
       L""},
      {L"ARM1PITCH;ARM2PITCH;ARM3PITCH", [](CAsciiIO& d) { d.SetComponentArmAttitude({}); }, L";;"},
  };
  for (const auto& c : cases) {
    // The one listed identifier stands in none of the formats, so every working record counts as
    // complete. The SendPacket below can therefore always hand off the previous case's record and
    // start one from the new format.
    io.SetFormatString(c.format, {L"never"});
    io.SendPacket();
    c.set(io);
    EXPECT_EQ(std::wstring(io.WorkingRecord()), c.filled) << std::wstring(c.format);
  }
}

// The point is 0.3048 m north, 3.048 m east and 30.48 m up, which is 1, 10 and 100 international
// feet. SetPosition and SetPosition2 convert to these, while SetPowerGISData prints the metres it
// was given.
TEST_F(AsciiIOTest, GridCoordinatesAreInTheUsersUnitsExceptOnThePowerGISLine)
{
  DistanceUnits feet(hdist_IntFeet, vdist_IntFeet);
  Make(Record(peer_.Port(), L"EASTING,NORTHING,ELEVATION,E2ASTING", {L"EASTING"}));
  io_->SendPacket();
  CGeoPoint point(0.3048, 3.048, 30.48);
  io_->SetPosition(point, 0, 0, '1', '0');
  io_->SetPosition2(point);
  EXPECT_TRUE(io_->SendPacket());
  EXPECT_EQ(Period(), "10.000,1.000,100.000,10.000");
  io_->SetPowerGISData(0.0, 0.3048, 3.048, 30.48, '1', false, 0, 0.0);
  EXPECT_EQ(Period(), "3.048,0.305,30.480,E2ASTING") << "metres, and made whether filled or not";
}

// HRMS is listed as required and never filled, yet both lines go out with the word still in them:
// SetPowerGISData makes the packet without the completeness test.
TEST_F(AsciiIOTest, PowerGISDataMakesTheLineAtOnceFilledOrNot)
{
  clock_.SetUtc(23, 59, 58, 999);
  Make(Record(peer_.Port(),
              L"G,TIMESTAMP,NORTHING,EASTING,ELEVATION,N2ORTHING,QUALITYFACTOR,CUTFILLDESIGN,C2UTFILLDESIGN,"
              L"WITHINASBUILT,CORRAGE,CORRQUAL,HRMS",
              {L"HRMS"}));
  io_->SendPacket();
  // This overload has one cut/fill value and one point, so N2ORTHING and C2UTFILLDESIGN keep their
  // text. The values are rounded on printing: -0.0326 to -0.033 and 0.94 to 0.9.
  io_->SetPowerGISData(-0.0326, 1000.0, 2000.0, 50.125, '4', true, 3, 0.94);
  EXPECT_EQ(Period(), "G,235958.999,1000.000,2000.000,50.125,N2ORTHING,4,-0.033,C2UTFILLDESIGN,Y,3,0.9,HRMS");
  // The longer overload takes two cut/fill values first and then two points, so the 4.0 lands in
  // N2ORTHING. It fills a fresh record: nothing of the previous line is left in it.
  io_->SetPowerGISData(0.5, -0.25, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 'F', false, 12, 100.0);
  EXPECT_EQ(Period(), "G,235958.999,1.000,2.000,3.000,4.000,F,0.500,-0.250,N,12,100.0,HRMS");
}

// SetData fills and then makes the packet itself if the record is complete, while SetPosition only
// fills. A record completed by SetPosition therefore waits until the next SetData or SendPacket,
// and SetData does this even when its identifier isn't in the line.
TEST_F(AsciiIOTest, SetDataTestsForCompletenessEvenForAnIdentifierNotInTheLine)
{
  Make(Record(peer_.Port(), L"X=QQ;E=EASTING", {L"QQ", L"EASTING"}));
  io_->SendPacket();
  io_->SetData(L"ZZ", L"q");
  EXPECT_EQ(std::wstring(io_->WorkingRecord()), L"X=QQ;E=EASTING") << "still unfilled: no packet";
  io_->SetData(L"QQ", L"1");
  EXPECT_EQ(std::wstring(io_->WorkingRecord()), L"X=1;E=EASTING") << "EASTING is missing";
  CGeoPoint point(1.0, 2.0, 3.0);
  io_->SetPosition(point, 0, 0, '1', '0');
  EXPECT_EQ(std::wstring(io_->WorkingRecord()), L"X=1;E=2.000") << "setters only fill";
  EXPECT_EQ(Period(), "X=;E=") << "no packet yet: the idle text";
  io_->SetData(L"ZZ", L"q");
  EXPECT_EQ(std::wstring(io_->WorkingRecord()), L"X=QQ;E=EASTING") << "complete: made and started anew";
  EXPECT_EQ(Period(), "X=1;E=2.000");
}

// A name a value brings may hold an identifier's text (a surface the user named "NORTHING BANK"):
// it reaches the device as it came, and the line it stands in is complete and goes out.
TEST_F(AsciiIOTest, AValueHoldingAnIdentifierIsSentAsItCame)
{
  // Each case would go wrong if the filled line were simply searched for identifier text: a value
  // would be taken for a missing field, or be overwritten by a later setter.
  const struct {
    const char* what;
    const wchar_t* format;
    std::vector<CString> identifiers;
    std::function<void(CAsciiIO&)> set;
    const char* sent;
  } cases[] = {
      {"a name filled after the identifier it holds",
       L"S=TARGETSURFACE;N=NORTHING",
       {L"TARGETSURFACE", L"NORTHING"},
       [](CAsciiIO& d) {
         // NORTHING is filled first, so the NORTHING inside the surface name must neither be
         // replaced nor keep the line from being complete.
         CGeoPoint point(1000.25, 2000.5, 50.0);
         d.SetPosition(point, 0, 0, '1', '0');
         d.SetTarget(L"P1", L"NORTHING BANK", L"", L"", 0.0);
       },
       "S=NORTHING BANK;N=1000.250"},
      {"a name filled before the identifier it holds",
       L"P=TARGETPT;S=TARGETSURFACE",
       {L"TARGETPT"},
       [](CAsciiIO& d) { d.SetTarget(L"TARGETSURFACE", L"Finish", L"", L"", 0.0); },
       "P=TARGETSURFACE;S=Finish"},
      {"a value holding its own identifier",
       L"X=QQ;E=EASTING",
       {L"QQ", L"EASTING"},
       [](CAsciiIO& d) {
         // EASTING is still missing here, so SetData makes no packet; the SendPacket after the
         // setters does.
         d.SetData(L"QQ", L"QQ7");
         CGeoPoint point(1.0, 2.0, 3.0);
         d.SetPosition(point, 0, 0, '1', '0');
       },
       "X=QQ7;E=2.000"},
  };
  for (const auto& c : cases) {
    Make(Record(peer_.Port(), c.format, c.identifiers));
    io_->SendPacket();
    c.set(*io_);
    EXPECT_TRUE(io_->SendPacket()) << c.what;
    EXPECT_EQ(Period(), std::string(c.sent)) << c.what;
    io_.reset();
  }
}

// The limit is 1024 bytes for the filled line, whatever the template's length. With 1020 bytes of
// padding, a ten-character value gives 1030 and is refused, while four characters give exactly
// 1024 and are sent.
TEST_F(AsciiIOTest, ALineLongerThanThePacketSpaceIsNeverSentNorCut)
{
  const std::wstring pad(1020, L'x');
  Make(Record(peer_.Port(), (L"V" + pad).c_str(), {L"V"}));
  io_->SendPacket();
  io_->SetData(L"V", L"0123456789");
  EXPECT_EQ(std::wstring(io_->WorkingRecord()), L"V" + pad) << "refused, started anew";
  EXPECT_EQ(Period(), std::string(pad.begin(), pad.end())) << "the idle text goes on";
  io_->SetData(L"V", L"abcd");
  EXPECT_EQ(Period(), "abcd" + std::string(pad.begin(), pad.end())) << "1024 bytes fit";

  // A new format applies from the next record on; the working record already started keeps the old
  // template. The idle text changes at once, and at 1020 + 5 = 1025 bytes it is dropped.
  io_->SetFormatString((L"V" + pad + L"12345").c_str(), {L"V"});
  EXPECT_EQ(io_->IdleText(), "") << "an idle text of 1025 bytes is not kept either";
  io_->SetData(L"V", L""); // the record of the old template: 1020 bytes
  EXPECT_EQ(Period(), std::string(pad.begin(), pad.end()));
  // This record comes from the new template, so even an empty value leaves 1025 bytes. With no
  // packet and no idle text the period sends nothing.
  io_->SetData(L"V", L"");
  EXPECT_FALSE(Period()) << "1025 bytes: refused, and no idle text";
}

// A record with another transport kind is ignored as a whole, not just its transport: the format
// stays empty and the rate stays at its default of 1000.
TEST(AsciiIORecord, LoadingTakesOnlyARecordWithATransportKind)
{
  const struct {
    const wchar_t* type;
    bool taken;
  } cases[] = {
      {L"UDP", true},
      {L"Serial Cable", true},
      {L"TCP/IP", true},
      {L"Modem", false},
      {L"Undefined", false},
  };
  for (const auto& c : cases) {
    XMLAsciiIO record = Record(7, L"F,EASTING", {L"EASTING"});
    record.Comms.ConnectionType = c.type;
    // Differs from the default of 1000, so the test can tell a loaded rate from an untouched one.
    record.Rate = 250;
    MachineFile machine(record);
    CAsciiIO io(machine.file);
    EXPECT_EQ(io.Comms() != nullptr, c.taken) << std::wstring(c.type);
    EXPECT_EQ(std::wstring(io.FormatString()), c.taken ? L"F,EASTING" : L"") << std::wstring(c.type);
    EXPECT_EQ(io.SendRate(), c.taken ? 250u : 1000u) << std::wstring(c.type);
    EXPECT_EQ(io.SlowRate(), 0u);
  }
  MachineFile none;
  CAsciiIO io(none.file);
  EXPECT_EQ(io.Comms(), nullptr);
  EXPECT_EQ(io.SendRate(), 1000u);
  EXPECT_EQ(io.SlowRate(), 0u) << "no record: always send";
  EXPECT_TRUE(io.OpenComms()) << "true even without a transport";
  // The result of OpenComms doesn't tell whether there is a connection; callers have to ask
  // CommsIsConnected.
  EXPECT_FALSE(io.CommsIsConnected());
  EXPECT_EQ(std::wstring(io.Identifier()), L"ASCIIIO");
  EXPECT_EQ(io.StringID(), 15050u);
  CString name;
  EXPECT_TRUE(name.LoadString(io.StringID()));
  EXPECT_EQ(std::wstring(name), L"Ascii IO");
}

// Loading turns NORTHING2 into N2ORTHING and <<CR>><<LF>> into the real characters, in the format
// and in the identifier list alike. Saving has to undo both, or the file would change with each
// load and save.
TEST(AsciiIORecord, SavingKeepsTheStoredSpellingsAndReadsBackEveryField)
{
  XMLAsciiIO record = Record(4321, L"$A,NORTHING2,EASTING<<CR>><<LF>>", {L"NORTHING2", L"EASTING"});
  record.Rate = 200;
  record.RateWithoutMovement = 30000;
  record.Movement = 0.25;
  record.InvertRoll = true;
  MachineFile machine(record);
  CAsciiIO io(machine.file);
  EXPECT_EQ(std::wstring(io.FormatString()), L"$A,N2ORTHING,EASTING\r\n");
  EXPECT_EQ(io.GetDataIdentifiers(), (std::vector<CString>{L"N2ORTHING", L"EASTING"}));

  MachineFile saved;
  io.BuildXML(saved.file);
  io.BuildXML(saved.file); // rewrites the one record
  XMLAsciiIO read;
  ASSERT_TRUE(saved.file.ExtractRecord(read, 0, nullptr));
  EXPECT_FALSE(saved.file.ExtractRecord(read, 1, nullptr)) << "one record";
  EXPECT_EQ(std::wstring(read.Format), L"$A,NORTHING2,EASTING<<CR>><<LF>>");
  EXPECT_EQ(read.Identifier, record.Identifier);
  EXPECT_EQ(read.Rate, 200u);
  EXPECT_EQ(read.RateWithoutMovement, 30000u);
  EXPECT_EQ(read.Movement, 0.25);
  EXPECT_TRUE(read.InvertRoll);
  EXPECT_EQ(std::wstring(read.Comms.ConnectionType), L"UDP");
  EXPECT_EQ(read.Comms.DestinationPort, 4321);

  // Without a transport BuildXML must not create a record, so a machine that has no such device
  // doesn't gain one by being saved.
  MachineFile none;
  CAsciiIO empty(none.file);
  MachineFile untouched;
  empty.BuildXML(untouched.file);
  EXPECT_FALSE(untouched.file.ExtractRecord(read, 0, nullptr)) << "no transport: nothing written";
}

// A change of transport kind replaces the transport and reopens the device on the new one.
TEST_F(AsciiIOTest, ANewTransportWhileOpenReopensTheDevice)
{
  Make(Record(peer_.Port(), L"L", {}));
  EXPECT_EQ(Period(), "L");
  XMLAsciiIO serial = Record(0, L"S", {});
  // Starts from an empty XMLComms so that none of the UDP settings from Record carry over.
  serial.Comms = XMLComms();
  serial.Comms.ConnectionType = L"Serial Cable";
  serial.Comms.ComPortNum = 250; // no such line
  MachineFile toSerial(serial);
  io_->UpdateParametersFromXML(toSerial.file);
  EXPECT_FALSE(io_->CommsIsConnected()) << "the new line does not open";
  EXPECT_EQ(std::wstring(io_->Comms()->Identifier()), L"Serial");

  UdpPeer other;
  MachineFile toUdp(Record(other.Port(), L"M", {}));
  // Counted before the update, because the update itself starts the new send thread. OpenComms
  // isn't called: the device stays meant to be open although the serial line failed, and connects
  // as soon as a record gives it a working transport.
  const std::size_t waits = clock_.WaitCount();
  io_->UpdateParametersFromXML(toUdp.file);
  EXPECT_TRUE(io_->CommsIsConnected());
  ASSERT_TRUE(clock_.AwaitWaits(waits + 1)) << "a new send thread";
  ASSERT_TRUE(clock_.Cycle());
  EXPECT_EQ(other.Receive(kPatience), "M");
  EXPECT_FALSE(peer_.Receive(0ms));
}

TEST_F(AsciiIOTest, CloseStopsTheSendThreadAndOpenStartsItAgain)
{
  Make(Record(peer_.Port(), L"C", {}));
  EXPECT_TRUE(io_->CloseComms());
  EXPECT_FALSE(io_->CommsIsConnected());
  EXPECT_TRUE(io_->CloseComms()) << "closing twice";
  const std::size_t waits = clock_.WaitCount();
  EXPECT_TRUE(io_->OpenComms());
  EXPECT_TRUE(io_->OpenComms()) << "already open: no second thread";
  ASSERT_TRUE(clock_.AwaitWaits(waits + 1));
  // The latest wait is the short first one and not the rate of 1000, which shows a thread that has
  // just started.
  EXPECT_EQ(clock_.Waits().back(), 50u) << "a new thread";
  EXPECT_EQ(Period(), "C");
}

// The machine's threads fill and ask for packets while the send thread sends every
// millisecond, the device is closed and opened again and its record is loaded again (the second
// record another transport kind, so the transport is replaced under the send thread).
TEST(AsciiIOThreads, SettersPacketsLoadingAndTheSendThreadTogether)
{
  UdpPeer peer;
  MachineFile machine(Record(peer.Port(), L"$P,TIMESTAMP,NORTHING,EASTING,HRMS<<LF>>",
                             {L"TIMESTAMP", L"NORTHING", L"EASTING"}));
  XMLAsciiIO tcp = Record(peer.Port(), L"$T,NORTHING", {L"NORTHING"});
  tcp.Comms.ConnectionType = L"TCP/IP";
  tcp.Comms.IPAddress = UdpPeer::Address();
  tcp.Comms.Port = 9; // nothing listens: the open fails at once
  MachineFile other(tcp);
  CAsciiIO io(machine.file);
  io.SetSendRate(1);
  // Positions advance by 0.01 m a step, so the machine keeps crossing the 0.05 m limit and both
  // the moving and the standing branch come into play.
  io.SetSlowRate(5, 0.05);
  io.OpenComms();
  std::atomic<int> running{4};
  std::thread positions([&] {
    for (int i = 0; i < 3000; ++i) {
      CGeoPoint p(100.0 + 0.01 * i, 200.0, 10.0);
      io.SetPosition(p, 0.01, 0.02, '4', 'F');
      io.SendPacket();
    }
    --running;
  });
  std::thread data([&] {
    for (int i = 0; i < 3000; ++i) {
      io.SetData(L"HRMS", L"0.5");
      io.SetPowerGISData(0.1, 1.0, 2.0, 3.0, '1', i % 2 == 0, i, 0.5);
      io.SetSendRate(1 + i % 3);
    }
    --running;
  });
  std::thread toggler([&] {
    for (int i = 0; i < 50; ++i) {
      io.CloseComms();
      io.OpenComms();
      // Empties the peer's socket while the test runs, so that unread packets don't pile up there.
      peer.Drain();
    }
    --running;
  });
  std::thread loader([&] {
    for (int i = 0; i < 20; ++i) {
      io.UpdateParametersFromXML(other.file);
      // Each round ends on the UDP record; after the join the device is thus back on a transport
      // that can connect.
      io.UpdateParametersFromXML(machine.file);
      // Loading brings back the record's own rates, 1000 and no standstill period, so the fast
      // ones are set again each round.
      io.SetSlowRate(5, 0.05);
      io.SetSendRate(1);
    }
    --running;
  });
  positions.join();
  data.join();
  toggler.join();
  loader.join();
  EXPECT_EQ(running.load(), 0);
  io.OpenComms();
  EXPECT_TRUE(io.CommsIsConnected());
  EXPECT_TRUE(peer.Receive(kPatience)) << "still sending";
  io.CloseComms();
}

} // namespace
} // namespace asciiiotest
