// The snow groomer's data output: the record form its configured format asks for (the body's two
// edges for a format naming a second point, else the body centre, with the default record when
// none is configured), the values each record carries and the fix quality letter. The output
// sends to a UDP peer on loopback every 10 ms (its send period, a seam); the test takes the first
// record that carries the pass's values.
#include "rigvane/tests/smallmachines/SnowGroomerTestSupport.h"

#include "dovrel/tests/support/UdpPeer.h"
#include "pemrin/machinefile/XMLControllerRecords.h"

#include <gtest/gtest.h>

#include <chrono>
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
  EXPECT_EQ(f.groomer->AsciiOutput()->FormatString(),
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
    const CString format = CString(L"L=NORTHING,EASTING,ELEVATION R=") + second + L",E2ASTING,E2LEVATION Q=QUALITYFACTOR";
    OutputFixture f(format, {L"NORTHING", L"EASTING", L"ELEVATION", second, L"E2ASTING", L"E2LEVATION",
                             L"QUALITYFACTOR"});
    EXPECT_TRUE(f.groomer->TwoEdgeOutput());
  }
  OutputFixture f(L"L=NORTHING,EASTING,ELEVATION R=N2ORTHING,E2ASTING,E2LEVATION Q=QUALITYFACTOR",
                  {L"NORTHING", L"EASTING", L"ELEVATION", L"N2ORTHING", L"E2ASTING", L"E2LEVATION", L"QUALITYFACTOR"});
  f.receiver->fix = 0x08;
  const CString line = f.Pass();
  EXPECT_EQ(line.Find(L"L=999.500,1996.150,98.500 R=999.500,1999.750,98.500 Q=I"), 0) << CStringA(line).GetString();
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

} // namespace groomer_output_test
