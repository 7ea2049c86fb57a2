// A machine holding every receiver and mounted-sensor record: written, read back and written again,
// and hostile files read without faults.
#include "MachineFileTestSupport.h"

#include <arpa/inet.h>

using machinefile_test::TestMachineFile;
using machinefile_test::W;

namespace {

// Builds a set of sensor records, writes it through CXMLMachineFile, reads it back over
// differently filled records and compares the two sets. Sample, Write and Read all work on this
// one struct, so a record added here needs a place in each of them. The first test writes the read
// set again and compares the bytes; the second modifies a written file with equal values. The last
// uses the same sample as search keys and as data written over malformed sensors.
struct SensorRecords {
  XMLMachine header;
  XMLGPS gps;
  XMLGPS secondGps;
  XMLTotalStation station;
  XMLKorvelmMC home;
  XMLFenmarl fenmarl;
  XMLTervascLPS longLink;
  std::vector<XMLInclinometer> inclinometers{2};
  XMLDistanceSensor distance;
  XMLRotationSensor rotation;
  XMLAPSSensors tiltSensors;
  std::vector<XMLSlopeSensor> slopes{2};
  XMLTnrCompass compass;
  XMLImuCompass imu;
  XMLHobrisk laser;
  // Compares member by member, and vectors by size and then by element, so a new field joins the
  // comparison without more code. Doubles must match exactly, which means a sample value has to
  // survive its text form in the file.
  bool operator==(const SensorRecords&) const = default;
};

SensorRecords Sample()
{
  SensorRecords m;
  // Angle brackets, and the ampersand in BTTervascBasePin below, are markup in XML. The texts come
  // back equal only if writing escapes them and reading undoes it.
  m.header.Name = L"Excavator <E1>";
  m.gps.Name = L"Left";
  m.gps.Antenna.Name = L"Main";
  m.gps.SecondAntenna.Name = L"Aux";
  m.gps.SecondAntenna.EbriskOrientationOffset = -1.5;
  m.gps.Radio.GSMModemNumber = L"+49 <1>";
  m.gps.Radio.GSMModemPIN = L"0000";
  m.gps.Radio.UDPComPortNum = 2;
  m.gps.Radio.UDPPort = 65535;
  m.gps.Radio.BaseStationIndex = 0;
  m.gps.Radio.IPModem.Servers = {{L"a", 2101}, {L"b", 2102}};
  m.gps.Radio.IPModem.SimPin = L"4321";
  m.gps.Radio.Serial.BaudRate = {38400};
  m.gps.Comms.ConnectionType = L"TCP Client";
  // inet_addr gives the address in network byte order, so the record holds the bytes 10, 1, 2, 3
  // in that order in memory.
  m.gps.Comms.IPAddress = inet_addr("10.1.2.3");
  m.gps.BTTervascBasePin = L"p&w";
  // The largest unsigned 32-bit value; a path through a signed int would lose it. ElevationMask on
  // the next line holds the largest signed one.
  m.gps.Flags = 4294967295u;
  m.gps.ElevationMask = 2147483647;
  // Below the smallest normal double, about 2.2e-308. Six fixed decimals would turn it into 0, so
  // this field needs a text form that keeps the exponent.
  m.gps.DualSlopeOffset = 2e-308;
  m.secondGps.Name = L"Right";
  m.secondGps.RoverQZSS = false;
  m.station.Name = L"TS";
  m.station.Type.Empty(); // written as "TotalStation"
  m.station.TrackSpeed = -1;
  // The file keeps six decimals; the default search limits hold more.
  m.station.SearchLimitL = m.station.SearchLimitR = 0.785398;
  m.station.SearchLimitU = m.station.SearchLimitD = 0.349066;
  m.station.ReflectorType = 3;
  m.home.HomeH = 0.5;
  m.home.HomeV = 1.570796;
  m.fenmarl.Name = L"Laser";
  m.fenmarl.RadioType = L"900";
  m.longLink.PrimaryLPSName = L"A";
  m.longLink.LeftLPSTransitionRate = 0.25;
  m.longLink.TransitionErrors.resize(2);
  m.longLink.TransitionErrors[1].Northing = -3.5;
  m.inclinometers[0].MountedOn = L"Body";
  m.inclinometers[0].Config = {{L"a", L"1"}, {L"b", L""}};
  m.inclinometers[1].MountedOn = L"Boom";
  m.inclinometers[1].SerialNumber = 4294967295u;
  // Aggregate initialisation follows the order of the members, so reordering the fields of this
  // type or of the rotation sensor changes what these lines mean.
  m.distance = {L"Head", L"Ext", L"D", 4, 1};
  m.rotation = {L"BoomSwing", L"BoomSwing", L"R", 9};
  m.tiltSensors.Sensors.resize(2);
  m.tiltSensors.Sensors[1].Serial = L"S2";
  m.slopes[0].Name = L"Cross";
  m.slopes[0].MountPoint = L"Body";
  // Both slope sensors have the same name and leave the axis at its default. The mount point alone
  // tells them apart, and Read sets it as part of the key.
  m.slopes[1].Name = L"Cross";
  m.slopes[1].MountPoint = L"Implement";
  m.slopes[1].LockedSlope = 0.02;
  m.compass.SoftIronZY = 0.125;
  m.compass.Enabled = true;
  m.imu.StasisEnergy = 0.5;
  m.laser.LaserConnectionType = L"CAN";
  return m;
}

// ASSERT_TRUE needs a function returning void and leaves only this helper, so after a failure the
// calling test still runs its next lines.
void Write(CXMLMachineFile& file, const SensorRecords& m)
{
  ASSERT_TRUE(file.NewDocument());
  ASSERT_TRUE(file.CreateHeader(m.header));
  ASSERT_TRUE(file.CreateRecord(m.gps));
  ASSERT_TRUE(file.CreateRecord(m.secondGps));
  ASSERT_TRUE(file.CreateRecord(m.station));
  // The home values go into the sensor named by the first argument, so the station must already
  // have been created.
  ASSERT_TRUE(file.ModifyRecord(m.station.Name, m.home));
  ASSERT_TRUE(file.CreateRecord(m.fenmarl));
  ASSERT_TRUE(file.CreateRecord(m.longLink));
  for (const auto& inclinometer : m.inclinometers)
    ASSERT_TRUE(file.CreateRecord(inclinometer));
  ASSERT_TRUE(file.CreateRecord(m.distance));
  ASSERT_TRUE(file.CreateRecord(m.rotation));
  ASSERT_TRUE(file.CreateRecord(m.tiltSensors));
  for (const auto& slope : m.slopes)
    ASSERT_TRUE(file.CreateRecord(slope));
  ASSERT_TRUE(file.CreateRecord(m.compass));
  ASSERT_TRUE(file.CreateRecord(m.imu));
  ASSERT_TRUE(file.CreateRecord(m.laser));
}

// Reads every record into records whose values differ from what the file holds; the keys of the
// searches are set as a caller sets them.
SensorRecords Read(CXMLMachineFile& file)
{
  // The function returns a value, so its checks are EXPECT_TRUE; a failed extraction is reported
  // and the remaining ones still run.
  SensorRecords m;
  m.gps.Name = L"Left";
  m.gps.RoverBeidou = false;
  m.secondGps.Name.Empty();
  m.secondGps.ElevationMask = 1;
  m.station.Type = L"TotalStation";
  m.station.TrackIndicator = false;
  m.station.SearchLimitL = 1.0;
  m.fenmarl.Name.Empty();
  // Starts with five entries where the file holds two. The extraction has to shrink the vector, or
  // the comparison with the sample fails on size. The seven tilt sensors below work the same way.
  m.longLink.TransitionErrors.resize(5);
  m.inclinometers[0].MountedOn = L"Body";
  m.inclinometers[0].Config = {{L"z", L"z"}};
  m.inclinometers[1].MountedOn = L"Boom";
  m.inclinometers[1].PitchOffset = 9.0;
  m.distance.Termination = 7;
  m.rotation.NodeID = 7;
  m.tiltSensors.Sensors.resize(7);
  m.slopes[0] = {};
  m.slopes[0].Name = L"Cross";
  m.slopes[0].MountPoint = L"Body";
  m.slopes[1].Name = L"Cross";
  m.slopes[1].MountPoint = L"Implement";
  m.compass.Enabled = false;
  m.imu.StasisEnergy = 9.0;
  m.laser.Use2DMode = true;
  EXPECT_TRUE(file.ExtractHeader(m.header, 0));
  EXPECT_TRUE(file.ExtractRecord(m.gps)) << W(file.LastError());
  // The name is empty, so the index decides. It counts from zero: 0 would be "Left", and 1 has to
  // deliver "Right".
  EXPECT_TRUE(file.ExtractRecord(m.secondGps, 1));
  EXPECT_TRUE(file.ExtractRecord(m.station)) << W(file.LastError());
  // Uses the name that the extraction just above has filled in from the file, so these two calls
  // cannot change places.
  EXPECT_TRUE(file.ExtractRecord(m.station.Name, m.home));
  EXPECT_TRUE(file.ExtractRecord(m.fenmarl));
  EXPECT_TRUE(file.ExtractRecord(m.longLink));
  for (auto& inclinometer : m.inclinometers)
    EXPECT_TRUE(file.ExtractRecord(inclinometer));
  EXPECT_TRUE(file.ExtractRecord(m.distance));
  EXPECT_TRUE(file.ExtractRecord(m.rotation));
  EXPECT_TRUE(file.ExtractRecord(m.tiltSensors));
  for (auto& slope : m.slopes)
    EXPECT_TRUE(file.ExtractRecord(slope));
  EXPECT_TRUE(file.ExtractRecord(m.compass));
  EXPECT_TRUE(file.ExtractRecord(m.imu));
  EXPECT_TRUE(file.ExtractRecord(m.laser));
  // Values the reader sets that the writer does not hold.
  EXPECT_EQ(m.gps.PresentFields, 3u);
  EXPECT_EQ(m.station.PresentFields, 3);
  // Sample leaves these fields at their defaults and equality includes them, so they go back to
  // zero once checked.
  m.gps.PresentFields = m.secondGps.PresentFields = 0;
  m.station.PresentFields = 0;
  // The file holds "TotalStation" where the sample has an empty type. Clearing it restores
  // equality and gives the second Write the same input as the first.
  m.station.Type.Empty();
  return m;
}

} // namespace

TEST(MachineFileSensorRoundTrip, WrittenReadAndWrittenAgainIsByteIdentical)
{
  SensorRecords written = Sample();
  CXMLMachineFile first;
  Write(first, written);
  CStringA bytes = first.WriteToStringUtf8(true);

  CXMLMachineFile reader;
  ASSERT_TRUE(reader.ReadFromString(CString(bytes.GetString())));
  SensorRecords read = Read(reader);
  EXPECT_EQ(read, written);

  CXMLMachineFile second;
  // Writes what was read, not the sample, so equal bytes also cover details that record equality
  // might not show.
  Write(second, read);
  // EXPECT_STREQ compares the characters; EXPECT_EQ on two char pointers would compare addresses.
  EXPECT_STREQ(second.WriteToStringUtf8(true).GetString(), bytes.GetString());
  machinefile_test::SaveFuzzSeed("every-sensor.xml", bytes.GetString());
}

TEST(MachineFileSensorRoundTrip, ModifyingWithTheSameValuesChangesNothing)
{
  SensorRecords m = Sample();
  TestMachineFile file;
  Write(file, m);
  const std::wstring before = file.Text();
  ASSERT_TRUE(file.ModifyRecord(m.gps));
  ASSERT_TRUE(file.ModifyRecord(m.secondGps));
  // The true argument is the create flag. With it a search that misses could add a second record
  // instead of failing, which is why elements are counted below.
  ASSERT_TRUE(file.ModifyRecord(m.station, true));
  ASSERT_TRUE(file.ModifyRecord(m.station.Name, m.home));
  ASSERT_TRUE(file.ModifyRecord(m.fenmarl));
  ASSERT_TRUE(file.ModifyRecord(m.longLink, true));
  for (const auto& inclinometer : m.inclinometers)
    ASSERT_TRUE(file.ModifyRecord(inclinometer, true));
  ASSERT_TRUE(file.ModifyRecord(m.distance, true));
  ASSERT_TRUE(file.ModifyRecord(m.rotation, true));
  ASSERT_TRUE(file.ModifyRecord(m.tiltSensors, true));
  for (const auto& slope : m.slopes)
    ASSERT_TRUE(file.ModifyRecord(slope));
  ASSERT_TRUE(file.ModifyRecord(m.compass));
  ASSERT_TRUE(file.ModifyRecord(m.imu));
  ASSERT_TRUE(file.ModifyRecord(m.laser, true));
  // The two GPS receivers, the station and the Fenmarl record share this element name, which makes
  // four. The home values add none, as they live inside the station.
  EXPECT_EQ(file.Count(L"Machine/PositionSensor"), 4);
  EXPECT_EQ(file.Count(L"Machine/Inclinometer"), 2);
  EXPECT_EQ(file.Count(L"Machine/SlopeSensor"), 2);
  EXPECT_EQ(Read(file), m);
}

TEST(MachineFileSensorRoundTrip, HostileFilesGiveFalseNotFaults)
{
  struct Case {
    const char* what;
    const wchar_t* body;
  };
  // The overflow case sits just past the limits: 4294967296 is one more than an unsigned 32-bit
  // field holds, and 2147483648 one more than a signed one.
  const Case cases[] = {
      {"text in numbers", L"<PositionSensor><Name>Left</Name><Type>GPS</Type><Flags>many</Flags>"
                          L"<GNSSRadio><ComPortNum>x</ComPortNum><UDPPort>y</UDPPort></GNSSRadio>"
                          L"</PositionSensor><Inclinometer><NodeID>-</NodeID></Inclinometer>"},
      {"32-bit overflow", L"<PositionSensor><Name>TS</Name><Type>TotalStation</Type>"
                          L"<TrackSpeed>4294967296</TrackSpeed><EDMLevel>99999999999</EDMLevel>"
                          L"</PositionSensor><Inclinometer><SerialNumber>4294967296</SerialNumber>"
                          L"</Inclinometer><GNSSRadio><BaseStationIndex>2147483648</BaseStationIndex>"
                          L"</GNSSRadio>"},
      {"elements where text belongs",
       L"<PositionSensor><Name><b/></Name><Type><t/></Type><GNSSAntenna><Name><x/></Name></GNSSAntenna>"
       L"</PositionSensor><Inclinometer><MountedOn><m/></MountedOn><Config><Item><Name><n/></Name>"
       L"</Item></Config></Inclinometer><SlopeSensor><Axis><a/></Axis></SlopeSensor>"
       L"<APSSensors><APSTiltSensor><Name><x/></Name></APSTiltSensor></APSSensors>"},
      {"sensors without Type", L"<PositionSensor><Name>Left</Name></PositionSensor>"
                               L"<PositionSensor><Name>TS</Name></PositionSensor>"
                               L"<PositionSensor><Name>Laser</Name></PositionSensor>"},
  };
  for (const Case& c : cases) {
    TestMachineFile file;
    machinefile_test::Load(file, L"<Machine name=\"M\">" + std::wstring(c.body) + L"</Machine>");
    SensorRecords m = Sample();
    // Sample leaves the type empty, so it is set here to serve as a search key, as in Read.
    m.station.Type = L"TotalStation";
    EXPECT_FALSE(file.ExtractRecord(m.gps)) << c.what;
    XMLGPS byType;
    EXPECT_FALSE(file.ExtractRecord(byType, 1)) << c.what;
    EXPECT_FALSE(file.ExtractRecord(m.station, 1)) << c.what;
    EXPECT_FALSE(file.ExtractRecord(m.fenmarl)) << c.what;
    EXPECT_FALSE(file.ExtractRecord(m.inclinometers[0], 0)) << c.what;
    EXPECT_FALSE(file.ExtractRecord(m.longLink)) << c.what;
    EXPECT_FALSE(file.ExtractRecord(m.slopes[0], 0)) << c.what;
    XMLGNSSRadio radio;
    // The results of this call and of those below are not checked; the calls only have to return,
    // whatever the body holds.
    file.ExtractRecord(radio);
    file.ExtractRecord(m.tiltSensors);
    // Writing over whatever is there never faults either.
    file.ModifyRecord(m.gps);
    file.ModifyRecord(m.station, true);
    file.ModifyRecord(m.inclinometers[0], true);
    file.ModifyRecord(m.slopes[0]);
    file.ModifyRecord(radio);
    file.RemoveRecord(m.station);
    file.RemoveRecord(m.gps);
    // Subtracting the array start from the element's address gives the case number, 0 to 3. This
    // works only while the loop variable is a reference; a copy would lie outside the array.
    machinefile_test::SaveFuzzSeed(std::string("hostile-sensor-") + std::to_string(&c - cases) + ".xml",
                                   CStringA(file.WriteToStringUtf8(false)).GetString());
  }
}
