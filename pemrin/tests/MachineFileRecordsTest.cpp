#include "MachineFileTestSupport.h"

#include <arpa/inet.h>
#include <cmath>

using machinefile_test::Load;
using machinefile_test::TestMachineFile;
using machinefile_test::W;

namespace {

const wchar_t* const kMachine = L"<Machine name=\"M\"><Type>T</Type></Machine>";

class MachineFileRecords : public testing::Test {
protected:
  void SetUp() override { Load(file_, kMachine); }
  // Machine 0 holding `body` after its header.
  void Machine(const std::wstring& body)
  {
    Load(file_, L"<Machine name=\"M\"><Type>T</Type>" + body + L"</Machine>");
  }
  std::wstring Text(const wchar_t* xpath) { return W(file_.SelectTextNodes(xpath)); }

  TestMachineFile file_;
};

} // namespace

// ---- shared record rules ----

TEST(MachineFileRecordRules, ClosedDocumentTexts)
{
  struct Case {
    const char* what;
    std::function<bool(TestMachineFile&)> call;
    const wchar_t* text;
  };
  const Case cases[] = {
      {"comms create", [](TestMachineFile& f) { return f.CreateRecord(XMLComms()); },
       L"CreateRecord (CommsData): No DOM Document open"},
      {"comms extract",
       [](TestMachineFile& f) {
         XMLComms r;
         return f.ExtractRecord(r);
       },
       L"CommsData: No DOM Document open"},
      {"comms remove", [](TestMachineFile& f) { return f.RemoveRecord(XMLComms()); },
       L"Remove CComms Record: No DOM Document open"},
      {"sensor remove", [](TestMachineFile& f) { return f.RemoveRecord(XMLPositionSensor()); },
       L"Remove Position Sensor Record: No DOM Document open"},
      {"pzGPS by name", [](TestMachineFile& f) { return f.RemoveRecord(L"Rover", XMLpzGPS()); },
       L"pzGPS: No DOM Document open"},
      {"pzGPS remove", [](TestMachineFile& f) { return f.RemoveRecord(XMLpzGPS()); },
       L"Remove pzGPS Record: No DOM Document open"},
      {"sorvik by name",
       [](TestMachineFile& f) {
         XMLSorvik r;
         return f.ExtractRecord(L"Rover", r);
       },
       L"Sorvik: No DOM Document open"},
      {"tarvello create", [](TestMachineFile& f) { return f.CreateRecord(XMLTarvello()); },
       L"CreateRecord (XMLTarvello): No DOM Document open"},
      {"tarvello modify", [](TestMachineFile& f) { return f.ModifyRecord(XMLTarvello(), true); },
       L"XMLTarvello: No DOM Document open"},
      {"dimensions create", [](TestMachineFile& f) { return f.CreateRecord(XMLVehicleDimensions()); },
       L"CreateRecord (XMLVehicleDimensions): No DOM Document open"},
      {"dimensions remove", [](TestMachineFile& f) { return f.RemoveRecord(XMLVehicleDimensions()); },
       L"Remove XMLVehicleDimensions Record: No DOM Document open"},
      {"scraper modify", [](TestMachineFile& f) { return f.ModifyRecord(XMLAgScraper(), true); },
       L"XMLAgScraper: No DOM Document open"},
      {"wear extract",
       [](TestMachineFile& f) {
         BladeWearAdjustment2D r;
         return f.ExtractRecord(r);
       },
       L"ExtractRecord TwoDimensionalWearAdjustment: No DOM Document open"},
      {"wear remove", [](TestMachineFile& f) { return f.RemoveRecord(BladeWearAdjustment2D()); },
       L"RemoveRecord TwoDimensionalWearAdjustment: No DOM Document open"},
      {"poi remove", [](TestMachineFile& f) { return f.RemoveRecord(XMLOffset3D()); },
       L"Remove PointOfInterest Record: No DOM Document open"},
      {"implement create", [](TestMachineFile& f) { return f.CreateRecord(XMLImplement()); },
       L"CreateRecord (Implement): No DOM Document open"},
      {"implement modify", [](TestMachineFile& f) { return f.ModifyRecord(XMLImplement(), true); },
       L"Implement: No DOM Document open"},
      {"implement remove", [](TestMachineFile& f) { return f.RemoveRecord(XMLImplement()); },
       L"Remove Implement Record: No DOM Document open"},
      {"set point modify", [](TestMachineFile& f) { return f.ModifyRecord(XMLGradeSetPoint()); },
       L"GradeSetPoint: No DOM Document open"},
      {"road feature remove", [](TestMachineFile& f) { return f.RemoveRecord(XMLRoadFeature()); },
       L"Remove RoadFeature Record: No DOM Document open"},
  };
  for (const Case& c : cases) {
    TestMachineFile file;
    EXPECT_FALSE(c.call(file)) << c.what;
    EXPECT_EQ(W(file.LastError()), c.text) << c.what;
  }
}

TEST_F(MachineFileRecords, RecordsGoBelowTheMachineOrTheRoot)
{
  ASSERT_TRUE(file_.CreateRecord(XMLPayload()));
  EXPECT_EQ(file_.Count(L"Machine/Payload"), 1);
  TestMachineFile rootOnly;
  ASSERT_TRUE(rootOnly.NewDocument());
  ASSERT_TRUE(rootOnly.CreateRecord(XMLPayload()));
  EXPECT_EQ(rootOnly.Count(L"Payload"), 1);
}

TEST_F(MachineFileRecords, NotFoundTextsCarryTheContextAndOffset)
{
  XMLPayload payload;
  EXPECT_FALSE(file_.ExtractRecord(payload, 0));
  EXPECT_EQ(W(file_.LastError()), L"Extract Record: Could not find DOM Node <Payload>");
  ASSERT_TRUE(file_.CreateRecord(payload));
  EXPECT_FALSE(file_.ExtractRecord(payload, 1));
  EXPECT_EQ(W(file_.LastError()), L"Extract Record: Could not find DOM Node <Payload> offset 1");
  EXPECT_FALSE(file_.ModifyRecord(payload, false, 1));
  EXPECT_EQ(W(file_.LastError()), L"Modify Record: Could not find DOM Node <Payload> offset 1");
  EXPECT_FALSE(file_.RemoveRecord(payload, 3));
  EXPECT_EQ(W(file_.LastError()), L"Remove Record: Could not find DOM Node <Payload> offset 3");
}

TEST_F(MachineFileRecords, ValueEncodingsAndNoValueMarks)
{
  XMLRangePoleDimensions pole;
  pole.MeasureToBase = 2147483647;
  pole.Height = 2e-308;
  XMLAgScraper scraper;
  scraper.Scrapers = 4294967295u;
  ASSERT_TRUE(file_.CreateRecord(pole));
  ASSERT_TRUE(file_.CreateRecord(scraper));
  EXPECT_EQ(Text(L"Machine/RangePoleDimensions/*/text()"), L"NULLNULL");
  EXPECT_EQ(Text(L"Machine/AgScraper/Scrapers/text()"), L"NULL");
  XMLRangePoleDimensions back;
  XMLAgScraper scraperBack;
  ASSERT_TRUE(file_.ExtractRecord(back));
  ASSERT_TRUE(file_.ExtractRecord(scraperBack));
  EXPECT_EQ(back.MeasureToBase, 2147483647);
  EXPECT_EQ(back.Height, 2e-308);
  EXPECT_EQ(scraperBack.Scrapers, 4294967295u);
}

TEST_F(MachineFileRecords, ModifyWithCreateFlagCreatesOrFails)
{
  XMLVehicleDimensions d;
  EXPECT_FALSE(file_.ModifyRecord(d, false));
  EXPECT_EQ(W(file_.LastError()), L"Modify Record: Could not find DOM Node <Dimensions>");
  EXPECT_EQ(file_.Count(L"Machine/Dimensions"), 0);
  ASSERT_TRUE(file_.ModifyRecord(d, true));
  EXPECT_EQ(file_.Count(L"Machine/Dimensions"), 1);
  EXPECT_EQ(Text(L"Machine/Dimensions/*/text()"), L"2.5000005.0000003.000000"); // width, length, height
}

TEST_F(MachineFileRecords, ModifyAppendsAMissingChildAndRebuildsABrokenOne)
{
  Machine(L"<Dimensions><Width>1</Width><Length>2</Length></Dimensions>");
  XMLVehicleDimensions d;
  d.Height = 4.0;
  ASSERT_TRUE(file_.ModifyRecord(d, false));
  EXPECT_EQ(Text(L"Machine/Dimensions/*[3]/text()"), L"4.000000");

  Machine(L"<Dimensions><Width><x/></Width></Dimensions><Dimensions><Width>9</Width></Dimensions>");
  EXPECT_FALSE(file_.ModifyRecord(d, false));
  ASSERT_TRUE(file_.ModifyRecord(d, true));
  // Every copy was removed and one written afresh.
  EXPECT_EQ(file_.Count(L"Machine/Dimensions"), 1);
  EXPECT_EQ(Text(L"Machine/Dimensions/Width/text()"), L"2.500000");
}

TEST_F(MachineFileRecords, HostileValuesFailWithoutCrashing)
{
  Machine(
      L"<RangePoleDimensions><MeasureToBase>12abc</MeasureToBase><Height>high</Height></RangePoleDimensions>"
      L"<AgScraper><Scrapers>99999999999999999999</Scrapers></AgScraper>"
      L"<AgScraper><Scrapers>-1</Scrapers></AgScraper>"
      L"<Payload><Name><b>bold</b></Name><Height>1e400</Height><Width></Width></Payload>");
  XMLRangePoleDimensions pole;
  EXPECT_FALSE(file_.ExtractRecord(pole));
  EXPECT_EQ(W(file_.LastError()), L"Extract Int Element (MeasureToBase): value out of range");
  EXPECT_EQ(pole.MeasureToBase, 1);
  EXPECT_EQ(pole.Height, 0.0); // text that is no number reads as 0
  XMLAgScraper scraper;
  EXPECT_FALSE(file_.ExtractRecord(scraper, 0));
  EXPECT_EQ(W(file_.LastError()), L"Extract DWORD Element (Scrapers): value out of range");
  EXPECT_FALSE(file_.ExtractRecord(scraper, 1));
  EXPECT_EQ(scraper.Scrapers, 1u);
  XMLPayload payload;
  payload.Name = L"kept";
  EXPECT_FALSE(file_.ExtractRecord(payload));
  EXPECT_EQ(W(payload.Name), L"kept");
  EXPECT_TRUE(std::isinf(payload.Height));
  EXPECT_EQ(payload.Width, 0.0);
}

// ---- connection and position-sensor records ----

TEST_F(MachineFileRecords, BaudRatesStopAtTheFirstInvalidRate)
{
  XMLPositionSensor sensor;
  sensor.Name = L"Rover";
  sensor.Type = L"GPS";
  sensor.Comms.ConnectionType = L"Serial";
  sensor.Comms.BaudRate = {115200, 57600, 1234, 9600};
  ASSERT_TRUE(file_.CreateRecord(sensor));
  EXPECT_EQ(Text(L"Machine/PositionSensor/BaudRate/text()"), L"11520057600");
  XMLPositionSensor back;
  back.Comms.BaudRate = {1, 2, 3, 4};
  ASSERT_TRUE(file_.ExtractRecord(back));
  EXPECT_EQ(back.Comms.BaudRate[0], 115200u);
  EXPECT_EQ(back.Comms.BaudRate[1], 57600u);
  EXPECT_EQ(back.Comms.BaudRate[2], 3u);

  XMLComms comms = sensor.Comms;
  comms.BaudRate = {12345, 9600};
  ASSERT_TRUE(file_.ModifyRecord(comms, 0, file_.Node(L"Machine/PositionSensor")));
  EXPECT_EQ(file_.Count(L"Machine/PositionSensor/BaudRate"), 0);
}

TEST_F(MachineFileRecords, ConnectionKindDecidesTheRequiredChildren)
{
  struct Case {
    const wchar_t* type;
    const wchar_t* missing;
    bool result;
  };
  const Case cases[] = {{L"TCP", L"ListenPort", true},     {L"UDP", L"ListenPort", false},
                        {L"TCP", L"Port", false},          {L"Serial", L"Port", true},
                        {L"Serial", L"DaisyPort", false},  {L"LRBluetooth", L"LRBluetoothPIN", false},
                        {L"UDP", L"LRBluetoothPIN", true}, {L"Undefined", L"ConnectionType", false}};
  for (const Case& c : cases) {
    XMLPositionSensor sensor;
    sensor.Name = L"S";
    sensor.Type = L"GPS";
    sensor.Comms.ConnectionType = c.type;
    Load(file_, kMachine);
    ASSERT_TRUE(file_.CreateRecord(sensor));
    ASSERT_TRUE(file_.RemoveElement(file_.Node(L"Machine/PositionSensor"), c.missing, 0));
    XMLComms back;
    EXPECT_EQ(file_.ExtractRecord(back, 0, file_.Node(L"Machine/PositionSensor")), c.result)
        << W(c.type) << " " << W(c.missing);
  }
}

TEST_F(MachineFileRecords, ConnectionTextsAndAddresses)
{
  Machine(L"<PositionSensor><Name>S</Name><Type>GPS</Type><ConnectionType>UDP</ConnectionType>"
          L"<UseRTS>YES</UseRTS><ListenIPAddress>10.1.2.3</ListenIPAddress><ListenPort>70000</ListenPort>"
          L"<DestinationIPAddress>192.168.0.9</DestinationIPAddress><DestinationPort>5</DestinationPort>"
          L"<Password>pw</Password></PositionSensor>");
  XMLPositionSensor s;
  s.Comms.UseRTS = true;
  ASSERT_TRUE(file_.ExtractRecord(s));
  EXPECT_FALSE(s.Comms.UseRTS); // only "yes" exactly
  EXPECT_EQ(s.Comms.ListenIPAddress, inet_addr("10.1.2.3"));
  EXPECT_EQ(s.Comms.ListenPort, static_cast<WORD>(70000)); // cut to the field's width
  EXPECT_EQ(W(s.Comms.UdpPassword), L"pw");
  EXPECT_EQ(s.Comms.BaudRateIndex, 0);

  s.Comms.IPAddress = inet_addr("10.1.2.3");
  s.Comms.UseRTS = true;
  ASSERT_TRUE(file_.ModifyRecord(s.Comms, 0, file_.Node(L"Machine/PositionSensor")));
  EXPECT_EQ(Text(L"Machine/PositionSensor/IPAddress/text()"), L"10.1.2.3");
  EXPECT_EQ(Text(L"Machine/PositionSensor/UseRTS/text()"), L"yes");
}

TEST_F(MachineFileRecords, BluetoothWritesCountOnlyForBluetoothConnections)
{
  for (const wchar_t* type : {L"TCP", L"LRBluetooth"}) {
    Machine(L"<PositionSensor><LRBluetoothPIN><x/></LRBluetoothPIN></PositionSensor>");
    XMLComms comms;
    comms.ConnectionType = type;
    EXPECT_EQ(file_.ModifyRecord(comms, 0, file_.Node(L"Machine/PositionSensor")), W(type) == L"TCP")
        << W(type);
  }
}

TEST_F(MachineFileRecords, PositionSensorsAreFoundByNameTypeOrIndex)
{
  Machine(L"<PositionSensor><Name>A</Name><Type>GPS</Type></PositionSensor>"
          L"<PositionSensor><Name>B</Name><Type>Laser</Type></PositionSensor>"
          L"<PositionSensor><Name>C</Name><Type>GPS</Type></PositionSensor>");
  XMLPositionSensor s;
  s.Type = L"Laser";
  ASSERT_TRUE(file_.ExtractRecord(s));
  EXPECT_EQ(W(s.Name), L"B");
  s.Name = L"C";
  ASSERT_TRUE(file_.ExtractRecord(s));
  EXPECT_EQ(W(s.Type), L"GPS");
  s.Name = L"Z";
  EXPECT_FALSE(file_.ExtractRecord(s));
  EXPECT_EQ(W(s.Name), L"Z");
  ASSERT_TRUE(file_.ExtractRecord(s, 2));
  EXPECT_EQ(W(s.Name), L"C");

  XMLPositionSensor renamed;
  renamed.Name = L"Rover";
  ASSERT_TRUE(file_.ModifySensorName(renamed, L"B"));
  EXPECT_FALSE(file_.ModifySensorName(renamed, L"B"));
  EXPECT_EQ(W(file_.LastError()), L"Modify Record: Could not find DOM Node <PositionSensor> offset 3");
  renamed.Type = L"TotalStation";
  ASSERT_TRUE(file_.ModifyRecord(renamed));
  EXPECT_EQ(Text(L"Machine/PositionSensor[2]/*/text()"), L"RoverTotalStation");
  renamed.Name.Empty();
  EXPECT_FALSE(file_.ModifyRecord(renamed, 3));
}

TEST_F(MachineFileRecords, SorvikGainConservatismAndSensorLookup)
{
  Machine(L"<PositionSensor><Name>R</Name><Type>Laser</Type></PositionSensor>"
          L"<PositionSensor><Name>R</Name><Type>pzGPS</Type><Sorvik><Gain>Auto</Gain><Conservatism>0</"
          L"Conservatism>"
          L"</Sorvik></PositionSensor>"
          L"<PositionSensor><Name>Q</Name><Type>pzGPS</Type><Sorvik/><Sorvik><Gain>12</Gain></Sorvik>"
          L"</PositionSensor>");
  XMLSorvik s;
  s.Gain = 3;
  s.Conservatism = 7;
  EXPECT_FALSE(file_.ExtractRecord(L"R", s)); // found, but most children are missing
  EXPECT_EQ(s.Gain, 9);
  EXPECT_EQ(s.Conservatism, 50);
  s.Gain = 4;
  EXPECT_FALSE(file_.ExtractRecord(L"", s, 1)); // the second pzGPS sensor and its second Sorvik
  EXPECT_EQ(s.Gain, 4);
  EXPECT_FALSE(file_.ExtractRecord(L"Nobody", s));
  EXPECT_EQ(W(file_.LastError()), L"Extract Record: Could not find DOM Node <PositionSensor> offset 3");

  XMLSorvik full;
  full.Gain = 3;
  ASSERT_TRUE(file_.ModifyRecord(L"R", full));
  EXPECT_EQ(Text(L"Machine/PositionSensor[2]/Sorvik/Gain/text()"), L"3");
  ASSERT_TRUE(file_.RemoveRecord(L"R", full));
  EXPECT_EQ(file_.Count(L"Machine/PositionSensor[2]/Sorvik"), 0);
  EXPECT_EQ(file_.Count(L"Machine/PositionSensor[3]/Sorvik"), 2);
}

TEST_F(MachineFileRecords, PzGPSSettingsLiveInTheSensorElement)
{
  Machine(L"<PositionSensor><Name>G</Name><Type>pzGPS</Type></PositionSensor>");
  XMLpzGPS gains;
  gains.GainVariable = true;
  gains.VelocityStep = 0.75;
  ASSERT_TRUE(file_.ModifyRecord(L"G", gains)); // missing: removed and written anew
  EXPECT_EQ(Text(L"Machine/PositionSensor/GainVariable/text()"), L"yes");
  XMLpzGPS back;
  ASSERT_TRUE(file_.ExtractRecord(L"G", back));
  EXPECT_TRUE(back.GainVariable);
  EXPECT_EQ(back.VelocityStep, 0.75);
  IXMLDOMNodePtr sensor = file_.Node(L"Machine/PositionSensor");
  ASSERT_TRUE(file_.RemoveElement(sensor, L"LastpzGPSTransmitterPort", 0));
  EXPECT_FALSE(file_.RemoveRecord(gains, 0, sensor));
  EXPECT_EQ(Text(L"Machine/PositionSensor/*/text()"), L"GpzGPS");
}

TEST_F(MachineFileRecords, ConnectionRemovalTakesTheSetAndLeavesTheRest)
{
  Machine(L"<PositionSensor><Name>N</Name><Port>1</Port><IPAddress>1.2.3.4</IPAddress><Type>T</Type>"
          L"</PositionSensor><PositionSensor><Name>E</Name></PositionSensor>");
  ASSERT_TRUE(file_.RemoveRecord(XMLComms(), 0, file_.Node(L"Machine/PositionSensor")));
  EXPECT_EQ(Text(L"Machine/PositionSensor[1]/*/text()"), L"NT");
  EXPECT_FALSE(file_.RemoveRecord(XMLComms(), 0, file_.Node(L"Machine/PositionSensor[2]")));
  EXPECT_EQ(W(file_.LastError()), L"Remove Record: Could not find DOM Node <LRBluetoothPIN>");
}

TEST_F(MachineFileRecords, IPModemListsSkipIncompleteEntries)
{
  XMLIPModem modem;
  modem.ServerName = L"caster";
  modem.Servers = {{L"a", 1}, {L"b", 2}};
  modem.MountPoints = {{L"VRS", 2101, true, false}};
  ASSERT_TRUE(file_.CreateRecord(modem));
  ASSERT_TRUE(file_.RemoveElement(file_.Node(L"Machine/IPModem/Server"), L"Port", 0));
  XMLIPModem back;
  back.Servers = {{L"old", 9}};
  ASSERT_TRUE(file_.ExtractRecord(back));
  ASSERT_EQ(back.Servers.size(), 1u);
  EXPECT_EQ(W(back.Servers[0].Name), L"b");
  ASSERT_EQ(back.MountPoints.size(), 1u);
  EXPECT_TRUE(back.MountPoints[0].IsVRS);

  modem.Servers = {{L"c", 3}};
  ASSERT_TRUE(file_.ModifyRecord(modem));
  EXPECT_EQ(Text(L"Machine/IPModem/Server/Name/text()"), L"c");
}

TEST_F(MachineFileRecords, SerialAndAntennaModifyTheIndexedElement)
{
  XMLSerialConnection serial;
  XMLGNSSAntenna antenna;
  antenna.Name = L"Left";
  ASSERT_TRUE(file_.CreateRecord(serial));
  ASSERT_TRUE(file_.CreateRecord(antenna));
  antenna.Name = L"Right";
  ASSERT_TRUE(file_.CreateRecord(antenna));
  antenna.EbriskPitchOffset = 0.125;
  ASSERT_TRUE(file_.ModifyRecord(antenna, 1));
  EXPECT_EQ(Text(L"Machine/GNSSAntenna[2]/EbriskPitchOffset/text()"), L"0.125000");
  EXPECT_FALSE(file_.ModifyRecord(antenna, 2));
  serial.UseRTS = true;
  serial.BaudRate = {19200};
  ASSERT_TRUE(file_.ModifyRecord(serial));
  EXPECT_EQ(Text(L"Machine/Serial/UseRTS/text()"), L"yes");
  EXPECT_EQ(Text(L"Machine/Serial/BaudRate/text()"), L"19200");
}

TEST(MachineFileDefaults, ConnectionPasswordIsASetting)
{
  EXPECT_EQ(W(XMLComms().Password), L"QZJ");
  SetDefaultConnectionPassword(L"site-7");
  EXPECT_EQ(W(XMLComms().Password), L"site-7");
  EXPECT_EQ(W(XMLComms().UdpPassword), L"site-7");
  SetDefaultConnectionPassword(L"QZJ");
}

// ---- geometry records ----

TEST_F(MachineFileRecords, NamedOffsetsAreFoundByNameAtIndexZero)
{
  Machine(L"<PointOfInterest><Name>Bucket</Name><Ahead>1</Ahead><Above>2</Above><Right>3</Right>"
          L"<StringID>4</StringID></PointOfInterest>"
          L"<PointOfInterest><Name>Blade</Name><Ahead>5</Ahead><Above>6</Above><Right>7</Right></"
          L"PointOfInterest>");
  XMLOffset3D poi;
  poi.Name = L"Blade";
  poi.StringID = 42;
  ASSERT_TRUE(file_.ExtractRecord(poi));
  EXPECT_EQ(poi.Ahead, 5.0);
  EXPECT_EQ(poi.StringID, 42); // optional and missing
  poi.Name = L"Tip";
  EXPECT_FALSE(file_.ExtractRecord(poi));
  ASSERT_TRUE(file_.ExtractRecord(poi, 1));
  EXPECT_EQ(W(poi.Name), L"Blade");

  poi.Right = -1.0;
  ASSERT_TRUE(file_.ModifyRecord(poi));
  EXPECT_EQ(Text(L"Machine/PointOfInterest[2]/Right/text()"), L"-1.000000");
  EXPECT_FALSE(file_.ModifyRecord(poi, 2));
}

TEST_F(MachineFileRecords, BrokenStringIdIsRepairedWithoutFailing)
{
  Machine(
      L"<PointOfInterest><Name>P</Name><StringID><a/></StringID><StringID><b/></StringID></PointOfInterest>");
  XMLOffset3D poi;
  poi.Name = L"P";
  poi.StringID = 8;
  ASSERT_TRUE(file_.ModifyRecord(poi));
  EXPECT_EQ(file_.Count(L"Machine/PointOfInterest/StringID"), 1);
  EXPECT_EQ(Text(L"Machine/PointOfInterest/StringID/text()"), L"8");
}

TEST_F(MachineFileRecords, BladeWearValuesKeepTheirStoredNames)
{
  BladeWearAdjustment2D wear;
  wear.Name = L"Edge";
  for (int i = 0; i < 7; ++i)
    wear.Values[static_cast<std::size_t>(i)] = i + 0.5;
  ASSERT_TRUE(file_.CreateRecord(wear));
  EXPECT_EQ(Text(L"Machine/TwoDimensionalWearAdjustment/CuttingEdgeVeritcalDistanceFromBolts/text()"),
            L"2.500000");
  EXPECT_EQ(Text(L"Machine/TwoDimensionalWearAdjustment/ChrodDistanceFromCuttingEdge/text()"), L"4.500000");
  EXPECT_EQ(W(BladeWearValueName(7)), L"");
  ASSERT_TRUE(file_.RemoveElement(file_.Node(L"Machine/TwoDimensionalWearAdjustment"),
                                  L"ChrodDistanceFromCuttingEdge", 0));
  BladeWearAdjustment2D back;
  EXPECT_FALSE(file_.ExtractRecord(back));
  EXPECT_EQ(back.Values[6], 6.5);
  EXPECT_EQ(back.Values[4], 0.0);
}

TEST_F(MachineFileRecords, ScreedLeftWidthIsOptional)
{
  Machine(L"<Screed><Name>Main</Name><Width>3</Width></Screed>");
  XMLPaverScreed screed;
  ASSERT_TRUE(file_.ExtractRecord(screed));
  EXPECT_EQ(screed.LeftWidth, 2e-308);
  screed.LeftWidth = 1.0;
  ASSERT_TRUE(file_.ModifyRecord(screed, false));
  EXPECT_EQ(Text(L"Machine/Screed/LeftWidth/text()"), L"1.000000");
}

TEST_F(MachineFileRecords, OffsetAndSetPointModifies)
{
  XMLTiltOffset tilt{L"Frame", 0.1, 0.2};
  XMLOffset2D offset{L"Left", 1.0, 2.0};
  ASSERT_TRUE(file_.CreateRecord(tilt));
  ASSERT_TRUE(file_.CreateRecord(offset));
  tilt.Roll = -0.2;
  offset.Ahead = 3.0;
  ASSERT_TRUE(file_.ModifyRecord(tilt));
  ASSERT_TRUE(file_.ModifyRecord(offset));
  XMLTiltOffset tiltBack{L"Frame"};
  XMLOffset2D offsetBack{L"Left"};
  ASSERT_TRUE(file_.ExtractRecord(tiltBack));
  ASSERT_TRUE(file_.ExtractRecord(offsetBack));
  EXPECT_EQ(tiltBack.Roll, -0.2);
  EXPECT_EQ(offsetBack.Ahead, 3.0);

  Machine(L"<GradeSetPoint><ComboID>1</ComboID></GradeSetPoint>");
  XMLGradeSetPoint point;
  point.Index = 2;
  ASSERT_TRUE(file_.ModifyRecord(point));
  EXPECT_EQ(Text(L"Machine/GradeSetPoint/Index/text()"), L"2");
  EXPECT_FALSE(file_.ModifyRecord(point, 1));
  EXPECT_EQ(W(file_.LastError()), L"Extract Record: Could not find DOM Node <GradeSetPoint> offset 1");

  Machine(L"<RoadFeature><Name>A</Name></RoadFeature><RoadFeature><Name>B</Name></RoadFeature>");
  XMLRoadFeature feature;
  feature.Name = L"B";
  feature.Side = 1;
  ASSERT_TRUE(file_.ModifyRecord(feature)); // by position, not by name
  EXPECT_EQ(Text(L"Machine/RoadFeature[1]/Name/text()"), L"B");
  EXPECT_EQ(Text(L"Machine/RoadFeature[2]/Name/text()"), L"B");
}
