#include "MachineFileTestSupport.h"

#include <arpa/inet.h>

using machinefile_test::TestMachineFile;
using machinefile_test::W;

namespace {

// One value of every record kind of the file, unset values included.
struct MachineRecords {
  XMLMachine header;
  XMLPositionSensor sensor;
  XMLpzGPS gains;
  XMLSorvik sorvik;
  XMLSerialConnection serial;
  XMLIPModem modem;
  XMLGNSSAntenna antenna;
  XMLTarvello tarvello;
  XMLOffset3D poi;
  XMLOffset2D offset;
  XMLTiltOffset tilt;
  BladeWearAdjustment2D wear;
  XMLVehicleDimensions dimensions;
  XMLRangePoleDimensions pole;
  XMLPaverScreed screed;
  XMLPayload payload;
  XMLAgScraper scraper;
  XMLImplement implement;
  XMLRoadFeature feature;
  XMLGradeSetPoint setPoint;

  bool operator==(const MachineRecords&) const = default;
};

MachineRecords Sample()
{
  MachineRecords m;
  m.header.Name = L"Dozer <D6> & \"Co\"";
  m.header.Type = L"Dozer";
  m.header.ElevationImplement = L"Blade";
  m.header.SectionViewTextMid = 4294967295u;
  m.header.SetPointIndex = -3;
  m.header.PathRegressionPointSeparation = 2e-308;
  m.sensor.Name = L"Rover";
  m.sensor.Type = L"pzGPS";
  m.sensor.MountedOn = L"CabLeft";
  m.sensor.Comms.ConnectionType = L"TCP Client";
  m.sensor.Comms.IPAddress = inet_addr("192.168.10.20");
  m.sensor.Comms.BaudRate = {38400, 9600};
  m.sensor.Comms.Password = L"p&w<";
  m.sensor.Comms.UdpPassword = m.sensor.Comms.Password;
  m.gains.GainStep = 2147483647;
  m.sorvik.Gain = 4;
  m.sorvik.HeightCompensation = L"Auto";
  m.serial.BaudRate = {115200};
  m.modem.ServerName = L"caster.example";
  m.modem.Servers = {{L"a", 2101}};
  m.modem.MountPoints = {{L"RTCM3", 2101, false, true}};
  m.antenna.Name = L"Main";
  m.antenna.EbriskPitchOffset = -0.001;
  m.poi.Name = L"Tip";
  m.poi.Right = 2e-308;
  m.offset.Name = L"Sonic";
  m.tilt.Name = L"Frame";
  m.wear.Name = L"Edge";
  m.wear.Values = {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 2e-308};
  m.screed.Name = L"Main";
  m.payload.Name = L"Beam";
  m.scraper.Scrapers = 3;
  m.implement.PointsOfInterest = {{L"L", 1, 0.0, 0.0, -1.0}};
  m.implement.RoadFeatures = {{L"All", L"Crown", 0, 0, 0}};
  m.implement.WearAdjustments[L"Edge"] = m.wear;
  m.feature.Name = L"Shoulder";
  m.setPoint.ComboID = 4294967295u;
  m.setPoint.Slope = -0.02;
  return m;
}

void Write(CXMLMachineFile& file, const MachineRecords& m)
{
  ASSERT_TRUE(file.NewDocument());
  ASSERT_TRUE(file.CreateHeader(m.header));
  ASSERT_TRUE(file.CreateRecord(m.sensor));
  ASSERT_TRUE(file.ModifyRecord(m.sensor.Name, m.gains));
  ASSERT_TRUE(file.ModifyRecord(m.sensor.Name, m.sorvik));
  ASSERT_TRUE(file.CreateRecord(m.serial));
  ASSERT_TRUE(file.CreateRecord(m.modem));
  ASSERT_TRUE(file.CreateRecord(m.antenna));
  ASSERT_TRUE(file.CreateRecord(m.tarvello));
  ASSERT_TRUE(file.CreateRecord(m.poi));
  ASSERT_TRUE(file.CreateRecord(m.offset));
  ASSERT_TRUE(file.CreateRecord(m.tilt));
  ASSERT_TRUE(file.CreateRecord(m.wear));
  ASSERT_TRUE(file.CreateRecord(m.dimensions));
  ASSERT_TRUE(file.CreateRecord(m.pole));
  ASSERT_TRUE(file.CreateRecord(m.screed));
  ASSERT_TRUE(file.CreateRecord(m.payload));
  ASSERT_TRUE(file.CreateRecord(m.scraper));
  ASSERT_TRUE(file.CreateRecord(m.implement));
  ASSERT_TRUE(file.CreateRecord(m.feature));
  ASSERT_TRUE(file.CreateRecord(m.setPoint));
}

// Reads every record into records whose values all differ from what the file holds.
MachineRecords Read(CXMLMachineFile& file)
{
  MachineRecords m;
  m.header.Name = L"x";
  m.sensor.Name = L"Rover";
  m.implement.Name.Empty();
  m.implement.Width = 99.0;
  m.scraper.Scrapers = 77;
  m.setPoint.Slope = 5.0;
  m.tarvello.PosUpdateMaxTimeIntervalOverride = 5;
  EXPECT_TRUE(file.ExtractHeader(m.header, 0)) << W(file.LastError());
  EXPECT_TRUE(file.ExtractRecord(m.sensor));
  EXPECT_TRUE(file.ExtractRecord(L"Rover", m.gains));
  EXPECT_TRUE(file.ExtractRecord(L"Rover", m.sorvik));
  EXPECT_TRUE(file.ExtractRecord(m.serial));
  EXPECT_TRUE(file.ExtractRecord(m.modem));
  EXPECT_TRUE(file.ExtractRecord(m.antenna));
  EXPECT_TRUE(file.ExtractRecord(m.tarvello));
  EXPECT_TRUE(file.ExtractRecord(m.poi));
  EXPECT_TRUE(file.ExtractRecord(m.offset));
  EXPECT_TRUE(file.ExtractRecord(m.tilt));
  EXPECT_TRUE(file.ExtractRecord(m.wear));
  EXPECT_TRUE(file.ExtractRecord(m.dimensions));
  EXPECT_TRUE(file.ExtractRecord(m.pole));
  EXPECT_TRUE(file.ExtractRecord(m.screed));
  EXPECT_TRUE(file.ExtractRecord(m.payload));
  EXPECT_TRUE(file.ExtractRecord(m.scraper));
  EXPECT_TRUE(file.ExtractRecord(m.implement));
  EXPECT_TRUE(file.ExtractRecord(m.feature));
  EXPECT_TRUE(file.ExtractRecord(m.setPoint));
  return m;
}

} // namespace

TEST(MachineFileRoundTrip, WrittenReadAndWrittenAgainIsByteIdentical)
{
  MachineRecords written = Sample();
  CXMLMachineFile first;
  Write(first, written);
  CStringA bytes = first.WriteToStringUtf8(true);

  CXMLMachineFile reader;
  ASSERT_TRUE(reader.ReadFromString(CString(bytes.GetString())));
  MachineRecords read = Read(reader);
  EXPECT_EQ(read, written);
  EXPECT_EQ(read.header.SectionViewTextMid, 4294967295u);
  EXPECT_EQ(read.poi.Right, 2e-308);
  EXPECT_EQ(read.gains.GainStep, 2147483647);

  CXMLMachineFile second;
  Write(second, read);
  EXPECT_STREQ(second.WriteToStringUtf8(true).GetString(), bytes.GetString());
}

TEST(MachineFileRoundTrip, ModifyingWithTheSameValuesChangesNothing)
{
  MachineRecords m = Sample();
  TestMachineFile file;
  Write(file, m);
  std::wstring before = file.Text();
  ASSERT_TRUE(file.ReadFromString(before.c_str()));
  XMLMachine header;
  ASSERT_TRUE(file.ExtractHeader(header, 0));
  ASSERT_TRUE(file.ModifyRecord(m.implement, false));
  ASSERT_TRUE(file.ModifyRecord(m.poi));
  ASSERT_TRUE(file.ModifyRecord(m.wear));
  ASSERT_TRUE(file.ModifyRecord(m.scraper, false));
  ASSERT_TRUE(file.ModifyRecord(m.tarvello, false));
  ASSERT_TRUE(file.ModifyRecord(m.modem));
  ASSERT_TRUE(file.ModifyRecord(L"Rover", m.sorvik));
  ASSERT_TRUE(file.ModifyRecord(m.sensor.Comms, 0, file.Node(L"Machine/PositionSensor")));
  EXPECT_EQ(Read(file), m);
}

TEST(MachineFileRoundTrip, TruncatedOrHostileFilesFailCleanly)
{
  MachineRecords m = Sample();
  CXMLMachineFile whole;
  Write(whole, m);
  std::wstring text = CString(whole.WriteToStringUtf8(true).GetString()).ToStdString();
  for (std::size_t cut : {text.size() / 4, text.size() / 2, text.size() - 3}) {
    TestMachineFile file;
    EXPECT_FALSE(file.ReadFromString(text.substr(0, cut).c_str())) << cut;
    EXPECT_EQ(W(file.LastError()), L"ReadFromString: Could not read DOM document");
    XMLImplement implement;
    EXPECT_FALSE(file.ExtractRecord(implement));
    EXPECT_EQ(W(file.LastError()), L"Implement: No DOM Document open");
  }

  // Every element of the machine renamed, nested or emptied: readers fail, nothing crashes.
  const wchar_t* hostile[] = {
      L"<HalvexMachinery><Machine name=\"M\"><Type><x/></Type><Implement><Name><y/></Name></Implement>"
      L"<PositionSensor><Name>Rover</Name><Type>pzGPS</Type><GainStep>NaN</"
      L"GainStep><Sorvik><Port>-99999999999"
      L"</Port><Gain/></Sorvik></PositionSensor><IPModem><Server/><Server><Name>a</Name><Port>x</Port></"
      L"Server>"
      L"</IPModem></Machine></HalvexMachinery>",
      L"<HalvexMachinery/>",
      L"<Other><Machine/></Other>",
  };
  for (const wchar_t* body : hostile) {
    TestMachineFile file;
    ASSERT_TRUE(file.ReadFromString(body));
    MachineRecords read;
    read.sensor.Name = L"Rover";
    file.ExtractHeader(read.header, 0);
    EXPECT_FALSE(file.ExtractRecord(read.implement));
    EXPECT_FALSE(file.ExtractRecord(L"Rover", read.gains));
    EXPECT_FALSE(file.ExtractRecord(L"Rover", read.sorvik));
    EXPECT_FALSE(file.ExtractRecord(read.modem));
    EXPECT_TRUE(read.modem.Servers.empty());
    EXPECT_FALSE(file.ExtractRecord(read.setPoint));
    // Writing still works on whatever was read.
    EXPECT_TRUE(file.ModifyRecord(read.implement, true));
    EXPECT_TRUE(file.ModifyRecord(read.scraper, true));
  }
}
