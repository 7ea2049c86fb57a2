// The excavator's control-box deployment, behind the fake component runtime and a deployment
// manager: the template and document the records call for, as the runtime receives them
// (golden JSON in tests/data/ExcavatorDeployment/, one file per case; the runtime's stand-in
// templates beside them), the records that have none, the reading of the writer's version that
// decides the pivot offsets' sign, the texts going in through the ANSI code page, the inclinometer
// sources and the sensor configuration updater, and changing the stick inclinometer of a running
// deployment.
#include "rigvane/excavators/ExcavatorDeployment.h"

#include "dovrel/mc/DeploymentManager.h"
#include "dovrel/mc/InclinometerEnumerator.h"
#include "dovrel/tests/mc/McTestSupport.h"
#include "dovrel/tests/mc/RuntimeFixture.h"
#include "dovrel/tests/support/NullFileTransfer.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLBoomRecords.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "platform/base/CodePage.h"
#include "rigvane/dozers/SensorConfigUpdater.h"
#include "runtime_client/ComponentFactory.h"
#include "runtime_client/DeploymentSpecification.h"
#include "runtime_client/tests/support/FakeRuntime.h"
#include "runtime_client/tests/support/JsonText.h"
#include "testsupport/FuzzSeeds.h"
#include "testsupport/WaitFor.h"
#include "zentha/Paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace excavator_deployment_test {

using mctest::SameJson;

std::string DataText(const std::string& name)
{
  std::ifstream in(std::filesystem::path(VELMORA_TEST_DATA) / "ExcavatorDeployment" / name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// An inclinometer on the box's CANopen bus monitor, as the bus source writes one.
XMLInclinometer BusInclinometer(const wchar_t* mountedOn, const wchar_t* name, int nodeId, int serial)
{
  XMLInclinometer record = MountedInclinometer(mountedOn, name);
  record.Type = L"kelvrun";
  record.FactoryType = L"mclib:bus_monitor";
  record.NodeID = static_cast<DWORD>(nodeId);
  record.FilterLevel = 2.0;
  record.Config[L"component_type"] = L"kelvrun";
  record.Config[L"connection_type"] = L"canopen";
  record.Config[L"bus_monitor"] = L"canbus";
  CString connection;
  connection.Format(L"{\"node_id\": %d, \"sn\": %d}", nodeId, serial);
  record.Config[L"connection"] = connection;
  return record;
}

// The records of one machine file, with values that tell every sum and sign apart.
struct Records {
  XMLMachine header;
  XMLExcavator excavator;
  XMLTotalStation station;
  XMLGPS gps;
  XMLImuCompass compass;
};

Records Excavator(const wchar_t* sensorInput, const wchar_t* sensorType, const wchar_t* mountPoint)
{
  Records r;
  r.header.Type = L"Excavator";
  r.header.Name = L"Excavator 1";
  r.header.CreatedBy = L"Rigvane: 12.10.300 (build host)";
  r.header.CurrentSensorInput = sensorInput;
  r.header.CurrentSensorType = sensorType;
  r.header.CurrentMountPoint = mountPoint;
  r.header.CurrentPositionInput = L"Generic";
  r.header.CurrentControlType = L"None";

  XMLExcavator& e = r.excavator;
  e.BoomLength = 5.75;
  e.StickLength = 2.875;
  e.BoomSensor = BusInclinometer(L"Boom", L"boom", 12, 4711);
  e.StickSensor = BusInclinometer(L"Stick", L"stick", 16, 4712);
  e.BoomPivotHeightAboveTracks = 1.625;
  e.BoomPivotAheadOfCenterOfRotation = 0.5;
  e.BoomPivotRightOfCenterOfRotation = 0.125;
  e.BodySensorPitchOffset = 0.015625;
  e.BodySensorRollOffset = -0.03125;
  e.MainOffsetAbove = 2.5;
  e.MainOffsetAhead = -1.25;
  e.MainOffsetRight = -0.75;
  e.AuxOffsetAbove = 2.25;
  e.AuxOffsetAhead = -1.5;
  e.AuxOffsetRight = 0.875;
  e.IMUOffsetAhead = 0.25;
  e.IMUOffsetRight = -0.0625;
  e.Flags = 0x0002; // a secondary boom

  r.station.MaxRovingHRMS = 0.02;
  r.gps.RoverBeidou = false;
  r.gps.RoverQZSS = false;
  r.gps.ReferenceStationManufacturer = L"Pomvera";
  r.gps.Radio.CorrectionType = L"CMR";
  return r;
}

// The current attachment, another before it, one with the current name after it (not taken).
void AddAttachments(XMLExcavator& excavator, WORD flags)
{
  XMLExcavatorAttachment other;
  other.Name = L"Ditching";
  other.Length = 9.0;
  XMLExcavatorAttachment current;
  current.Name = L"Grading";
  current.Flags = flags;
  current.TiltSensor = BusInclinometer(L"Tilt", L"bucket_attitude", 20, 4713);
  current.Length = 1.75;
  current.Width = 2.25;
  current.TiltPivotOffset = 0.375;
  current.RotatorPivotOffset = 0.5625;
  // Angles the machine file stores exactly.
  current.BaseAngle = 0.5;
  current.SensorRotationOffset = -0.25;
  XMLExcavatorAttachment twin = current;
  twin.Length = 7.0;
  twin.TiltSensor = BusInclinometer(L"Tilt", L"bucket_attitude", 24, 4714);
  excavator.Attachments = {other, current, twin};
  excavator.CurrentBucket = L"Grading";
}

// The records as a machine file holds them (UTF-8 text).
std::string MachineFileText(const Records& r)
{
  CXMLMachineFile file;
  file.NewDocument();
  file.CreateHeader(r.header);
  file.CreateRecord(r.excavator);
  XMLTotalStation station = r.station;
  station.Name = r.header.CurrentSensorType;
  file.CreateRecord(station);
  file.CreateRecord(r.gps);
  file.CreateRecord(r.compass);
  return file.WriteToStringUtf8(false).GetString();
}

class ExcavatorDeploymentTest : public mctest::RuntimeFixture {
protected:
  void SetUp() override
  {
    m_version = _halvexApplicationVersion();
    _setHalvexApplicationVersion(L"12.10.300");
    const Json::Value templates = rctest::JsonOf(DataText("templates.json"));
    for (const std::string& name : templates.getMemberNames())
      if (name != "//")
        runtime.SetTemplate(name, templates[name]);
    runtime.AddComponent("canbus", "bus_monitor", "canopen");
    runtime.SetComponentStatus("canbus", rctest::JsonOf(R"({"online": true, "devices": [
        {"type": "kelvrun", "connection": {"node_id": 12, "sn": 4711}},
        {"type": "kelvrund", "connection": {"node_id": 16, "sn": 4712}}]})"));
  }

  void TearDown() override { _setHalvexApplicationVersion(m_version.c_str()); }

  // A manager that sends only when the test calls Load: the deployment handed over goes out
  // within that call, so nothing waits on the manager's passes.
  std::unique_ptr<mc::DeploymentManager> OnDemand()
  {
    mc::DeploymentManager::Settings settings;
    settings.address = "127.0.0.1";
    settings.restPort = static_cast<std::uint16_t>(runtime.HttpPort());
    settings.receiverPort = 0;
    settings.senderPort = static_cast<std::uint16_t>(runtime.UdpPort());
    settings.open = false;
    return std::make_unique<mc::DeploymentManager>(settings,
                                                   std::make_unique<dovreltest::NullFileTransfer>());
  }

  std::vector<rctest::HttpRequest> DeploymentPosts() const
  {
    std::vector<rctest::HttpRequest> posts;
    for (const rctest::HttpRequest& request : runtime.RequestsOf("POST"))
      if (request.target.rfind("deployment", 0) == 0)
        posts.push_back(request);
    return posts;
  }

  // The component's type as the runtime runs it; empty when it runs no such component.
  std::string TypeOf(const std::string& name) const
  {
    return runtime.HasComponent(name) ? runtime.ComponentProperties(name)["system"]["type"].asString()
                                      : std::string();
  }

  static bool Upload(mc::DeploymentManager& manager, const Records& r)
  {
    return ExcavatorDeployment::UploadDeployment(manager, r.header, r.excavator, r.station, r.gps, r.compass,
                                                 false);
  }

private:
  std::wstring m_version;
};

// The header and records of each golden case.
struct GoldenCase {
  const char* golden;
  Records records;
};

std::vector<GoldenCase> GoldenCases()
{
  std::vector<GoldenCase> cases;
  {
    // One receiver on the boom side: the single-receiver template, no dual components; the main
    // receiver is not in use; an empty manufacturer goes as "automatic"; an attachment with the
    // tilt and tilt-rotator bits is a tilt rotator.
    Records r = Excavator(L"PINDLOW", L"GPS", L"Body Left");
    r.header.CurrentControlType = L"Kordel";
    r.gps.ReferenceStationManufacturer.Empty();
    r.gps.Radio.RadioType = L"Halvex Direct Network";
    AddAttachments(r.excavator, 0x0005);
    cases.push_back({"pindlow_single.json", r});
  }
  {
    // Two receivers on the body, a UHF radio of the box's own kind.
    Records r = Excavator(L"PINDLOW", L"GPS", L"Body");
    r.gps.Radio.RadioType = L"MC Vantrel UHF";
    r.gps.Radio.CorrectionType = L"RTCM30";
    AddAttachments(r.excavator, 0x0001);
    cases.push_back({"pindlow_dual.json", r});
  }
  {
    // Two receivers and the IMU body sensor, corrections over the network link.
    Records r = Excavator(L"PINDLOW", L"GPS", L"Body");
    r.excavator.BodySensor.FactoryType = L"Yorvask-IMU";
    r.excavator.BodySensor.Name = L"body";
    r.gps.Radio.RadioType = L"Halvex Direct Network";
    r.gps.Radio.CorrectionType = L"RTCM30";
    r.gps.Radio.IPModem.ServerName = L"caster.example.net";
    r.gps.Radio.IPModem.ServerPort = 2101;
    r.gps.Radio.IPModem.NTRIPUsername = L"rover7";
    r.gps.Radio.IPModem.NTRIPPassword = L"s3cret pass";
    r.gps.Radio.IPModem.CurrentNTRIPMountPoint = L"VRS_32";
    cases.push_back({"pindlow_dual_imu_ntrip.json", r});
  }
  {
    // The external digital radio with parity code 1 ("none").
    Records r = Excavator(L"PINDLOW", L"GPS", L"Body");
    r.gps.Radio.RadioType = L"Alinco Digital External";
    r.gps.Radio.BaudRate = 19200;
    r.gps.Radio.Serial.DataBits = 7;
    r.gps.Radio.Serial.StopBits = 1;
    r.gps.Radio.Serial.Parity = 1;
    cases.push_back({"pindlow_dual_alinco.json", r});
  }
  {
    // A radio the table does not know: no suffix, no radio properties.
    Records r = Excavator(L"PINDLOW", L"GPS", L"Body");
    r.gps.Radio.RadioType = L"Halvex Digital UHF 2";
    cases.push_back({"pindlow_dual_unknown_radio.json", r});
  }
  {
    // The station on the Pindlow box, the long-range component kind.
    Records r = Excavator(L"PINDLOW", L"TotalStation", L"Pole");
    r.station.McComponentType = 1;
    r.station.Comms.ConnectionType = L"Serial";
    r.station.Comms.LRBluetoothMACAddress = L"00:1a:7d:da:71:13";
    r.station.Comms.LRBluetoothPIN = L"8402";
    cases.push_back({"pindlow_station_quandrel.json", r});
  }
  {
    // Receivers over the network link of the Dostrel box with the frequency-hopping radio: the
    // inclinometers only.
    Records r = Excavator(L"DOSTREL-SLR4", L"GPS", L"Body");
    r.header.CurrentControlType = L"Kordel";
    r.gps.Radio.RadioType = L"Farnook FH915";
    AddAttachments(r.excavator, 0x0004);
    cases.push_back({"dostrel_network_fh915.json", r});
  }
  {
    // The station on the Dostrel box on the long-range link, written by a version that stored
    // the pivot offsets reversed; the body IMU of the station kind.
    Records r = Excavator(L"DOSTREL-SLR4", L"TotalStation", L"Pole");
    r.header.CurrentPositionInput = L"DOSTREL-SLR4";
    r.header.CreatedBy = L"Rigvane: 12.05.100 (build host)";
    r.excavator.BodySensor.FactoryType = L"LPS-EPSON-EKF";
    r.excavator.BodySensor.Name = L"body";
    r.excavator.BodySensor.Orientation = 3;
    r.station.McComponentType = 0;
    r.station.Comms.ConnectionType = L"LRBluetooth 2";
    r.station.Comms.LRBluetoothMACAddress = L"00:1a:7d:da:71:14";
    r.station.Comms.LRBluetoothPIN = L"0000";
    cases.push_back({"dostrel_station.json", r});
  }
  return cases;
}

TEST_F(ExcavatorDeploymentTest, TheRecordsPickTheTemplateAndItsSpecificationAsTheRuntimeReceivesThem)
{
  for (const GoldenCase& c : GoldenCases()) {
    SCOPED_TRACE(c.golden);
    runtime.ClearRequests();
    auto manager = OnDemand();
    int requests = 0;
    boost::signals2::scoped_connection counting = manager->StatusUpdated.connect([&] { ++requests; });

    EXPECT_TRUE(Upload(*manager, c.records));
    EXPECT_EQ(requests, 1) << "one deployment handed over";
    ASSERT_TRUE(manager->Load());

    const std::vector<rctest::HttpRequest> posts = DeploymentPosts();
    const Json::Value golden = rctest::JsonOf(DataText(c.golden));
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].target, "deployment/from_template/" + golden["template"].asString());
    EXPECT_TRUE(SameJson(rctest::JsonOf(posts[0].body), golden["specification"].toStyledString()));

    // The same records stored in a machine file and read back, as the fuzz target reads its
    // input, make the same deployment; the file is left as a seed of that target.
    const std::string text = MachineFileText(c.records);
    testsupport::LeaveFuzzSeed("excavatordeployment",
                               std::filesystem::path(c.golden).stem().string() + ".xml", text);
    CXMLMachineFile file;
    ASSERT_TRUE(file.ReadFromString(platform::FromUtf8(text)));
    Records read;
    ASSERT_TRUE(file.ExtractHeader(read.header, 0));
    ASSERT_TRUE(file.ExtractRecord(read.excavator, 0));
    read.station.Name = read.header.CurrentSensorType;
    ASSERT_TRUE(file.ExtractRecord(read.station, 0));
    ASSERT_TRUE(file.ExtractRecord(read.gps, 0));
    std::string name;
    mc::DeploymentSpecification specification;
    ASSERT_TRUE(ExcavatorDeployment::BuildDeployment(*manager, read.header, read.excavator, read.station,
                                                     read.gps, name, specification));
    EXPECT_EQ(name, golden["template"].asString());
    EXPECT_TRUE(SameJson(specification.Spec(), golden["specification"].toStyledString()));
  }
}

TEST_F(ExcavatorDeploymentTest, RecordsWithoutAnExcavatorDeploymentHandNothingOver)
{
  struct Case {
    const char* what;
    const wchar_t* sensorInput;
    const wchar_t* sensorType;
    const wchar_t* positionInput;
  };
  const Case cases[] = {
      {"receivers with the Dostrel box as position input", L"DOSTREL-SLR4", L"GPS", L"DOSTREL-SLR4"},
      {"no sensor input", L"", L"GPS", L"Generic"},
      {"another sensor input", L"Kordel", L"TotalStation", L"DOSTREL-SLR4"},
      {"the box named in other case", L"pindlow", L"GPS", L"Generic"},
      {"the other box named in other case", L"Dostrel-SLR4", L"TotalStation", L"DOSTREL-SLR4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    runtime.ClearRequests();
    auto manager = OnDemand();
    int requests = 0;
    boost::signals2::scoped_connection counting = manager->StatusUpdated.connect([&] { ++requests; });
    Records r = Excavator(c.sensorInput, c.sensorType, L"Body");
    r.header.CurrentPositionInput = c.positionInput;
    EXPECT_FALSE(Upload(*manager, r));
    EXPECT_EQ(requests, 0);
    ASSERT_TRUE(manager->Load());
    EXPECT_TRUE(DeploymentPosts().empty());
  }
}

TEST_F(ExcavatorDeploymentTest, TheWritersVersionDecidesThePivotOffsetsSign)
{
  struct Case {
    const wchar_t* createdBy;
    bool parsed;
    int major, minor, build;
    bool reversed;
  };
  const Case cases[] = {
      {L"Rigvane: 12.05.100 (build host)", true, 12, 5, 100, true},
      {L"Rigvane: 12.1.283 (build host)", true, 12, 10, 283, true},
      {L"Rigvane: 12.1.284 (build host)", true, 12, 10, 284, false},
      {L"Rigvane: 11.9.0 (build host)", true, 11, 90, 0, false},
      {L"Rigvane: 13.0.9 (x)", true, 13, 0, 9, true},
      {L"Rigvane: 12.11.0 (x)", true, 12, 110, 0, false},
      {L"Rigvane:  12 . 05 . 7b (x)", true, 12, 5, 7, true},  // parts trimmed, leading digits
      {L"Rigvane: 12.x.1 (x)", true, 12, 0, 1, true},         // no digits: 0
      {L"Rigvane (12.05.100): build", false, 0, 0, 0, false}, // the "(" before the ":"
      {L": 12.05.100 (x)", false, 0, 0, 0, false},            // the ":" first
      {L"Rigvane 12.05.100 (x)", false, 0, 0, 0, false},      // no ":"
      {L"Rigvane: 12.05.100", false, 0, 0, 0, false},         // no "("
      {L"Rigvane: 12.05 (x)", false, 0, 0, 0, false},         // two parts
      {L"Rigvane: 12.05.100.1 (x)", false, 0, 0, 0, false},   // four parts
      {L"", false, 0, 0, 0, false},
  };
  auto manager = OnDemand();
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::ToUtf8(c.createdBy));
    int major = -1, minor = -1, build = -1;
    ASSERT_EQ(ExcavatorDeployment::ParseCreatedByVersion(c.createdBy, major, minor, build), c.parsed);
    if (c.parsed) {
      EXPECT_EQ(major, c.major);
      EXPECT_EQ(minor, c.minor);
      EXPECT_EQ(build, c.build);
    }
    XMLMachine header;
    header.CreatedBy = c.createdBy;
    EXPECT_EQ(ExcavatorDeployment::HasReversedPivotOffsets(header), c.reversed);

    // The station deployment of the Dostrel box follows it: the pivot (0.5 ahead, 0.125 right)
    // is added to the antenna's offsets (-1.25, -0.75) with its sign or against it.
    Records r = Excavator(L"DOSTREL-SLR4", L"TotalStation", L"Pole");
    r.header.CurrentPositionInput = L"DOSTREL-SLR4";
    r.header.CreatedBy = c.createdBy;
    std::string name;
    mc::DeploymentSpecification specification;
    ASSERT_TRUE(ExcavatorDeployment::BuildDeployment(*manager, r.header, r.excavator, r.station, r.gps, name,
                                                     specification));
    EXPECT_EQ(name, "lps_excavator");
    const Json::Value& vector = specification.ComponentProperties("uskrenn")["vector"];
    EXPECT_DOUBLE_EQ(vector["x"].asDouble(), c.reversed ? -0.875 : -0.625);
    EXPECT_DOUBLE_EQ(vector["y"].asDouble(), c.reversed ? -1.75 : -0.75);
  }
}

// The station deployment of the Dostrel box writes the station's link only on a long-range
// Bluetooth port (the comms type's first 11 characters, in that case), and the body's offsets
// only for the station kind of body IMU; the IMU offsets of the box always.
TEST_F(ExcavatorDeploymentTest, TheDostrelStationWritesTheLinkAndTheBodyOnlyForTheirKinds)
{
  struct Case {
    const wchar_t* comms;
    const wchar_t* bodyType;
    bool link;
    bool body;
  };
  const Case cases[] = {
      {L"LRBluetooth", L"LPS-EPSON-EKF", true, true},  {L"LRBluetooth 2", L"", true, false},
      {L"lrBluetooth", L"LPS-EPSON-EKF", false, true}, {L"LRBlue", L"EPSON-EKF", false, false},
      {L"Serial", L"Yorvask-IMU", false, false},       {L"", L"lps-epson-ekf", false, false},
  };
  auto manager = OnDemand();
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::ToUtf8(CString(c.comms) + L" / " + c.bodyType));
    Records r = Excavator(L"DOSTREL-SLR4", L"TotalStation", L"Pole");
    r.header.CurrentPositionInput = L"DOSTREL-SLR4";
    r.station.Comms.ConnectionType = c.comms;
    r.station.Comms.LRBluetoothMACAddress = L"00:1a:7d:da:71:15";
    r.station.Comms.LRBluetoothPIN = L"1234";
    r.excavator.BodySensor.FactoryType = c.bodyType;
    std::string name;
    mc::DeploymentSpecification specification;
    ASSERT_TRUE(ExcavatorDeployment::BuildDeployment(*manager, r.header, r.excavator, r.station, r.gps, name,
                                                     specification));
    EXPECT_EQ(name, "lps_excavator");
    const Json::Value& components = specification.Spec()["components"];
    EXPECT_EQ(components.isMember("total_station"), c.link);
    if (c.link) {
      EXPECT_EQ(components["total_station"]["properties"]["connection"]["auth_code"].asString(), "1234");
    }
    EXPECT_EQ(components.isMember("body"), c.body);
    EXPECT_TRUE(components.isMember("body_imu_offset"));
    EXPECT_TRUE(components.isMember("uskrenn"));
    EXPECT_FALSE(components.isMember("system")) << "the Dostrel box has no system component";
  }
}

TEST_F(ExcavatorDeploymentTest, RadioSuffixesParityAndAttachmentTypesFollowTheirTables)
{
  EXPECT_EQ(ExcavatorDeployment::BuildRadioTemplateSuffixes().size(), 7u);
  const std::pair<const wchar_t*, const char*> suffixes[] = {
      {L"MC Vantrel UHF", "vantreluhf"},
      {L"MC Vantrel FH915", "vantrelfh915"},
      {L"Farnook FH915", "satelfh915"},
      {L"MC FH915 external", "satelfh915"},
      {L"MC UHF external", "sateluhf"},
      {L"Alinco Digital External", "alincoexternal"},
      {L"Halvex Direct Network", "ntrip"},
      {L"Farnook UHF", ""},
      {L"farnook FH915", ""},
      {L"", ""},
  };
  for (const auto& [radio, suffix] : suffixes)
    EXPECT_EQ(ExcavatorDeployment::RadioTemplateSuffix(radio), suffix) << platform::ToUtf8(radio);

  const std::pair<WORD, const char*> types[] = {
      {0x0000, "standard"},     {0x0001, "tilt"},     {0x0004, "tilt_rotator"},
      {0x0005, "tilt_rotator"}, {0x0002, "standard"},
  };
  for (const auto& [flags, type] : types)
    EXPECT_STREQ(ExcavatorDeployment::AttachmentTypeName(flags), type) << flags;

  auto manager = OnDemand();
  const std::pair<BYTE, const char*> parities[] = {
      {0, "none"}, {1, "none"}, {2, "even"}, {3, "odd"}, {4, "none"}};
  for (const auto& [code, parity] : parities) {
    Records r = Excavator(L"PINDLOW", L"GPS", L"Body");
    r.gps.Radio.RadioType = L"Alinco Digital External";
    r.gps.Radio.Serial.Parity = code;
    std::string name;
    mc::DeploymentSpecification specification;
    ASSERT_TRUE(ExcavatorDeployment::BuildDeployment(*manager, r.header, r.excavator, r.station, r.gps, name,
                                                     specification));
    EXPECT_EQ(specification.ComponentProperties("alinco")["connection"]["parity"].asString(), parity)
        << int(code);
  }
}

TEST_F(ExcavatorDeploymentTest, ThePlacesFollowTheInputs)
{
  struct Case {
    const wchar_t* sensorInput;
    const wchar_t* positionInput;
    const char* localisation;
  };
  const Case cases[] = {
      {L"PINDLOW", L"Generic", "/home/root/data/localisation.gc3"},
      {L"DOSTREL-SLR4", L"PINDLOW", "/home/root/data/localisation.gc3"},
      {L"DOSTREL-SLR4", L"Generic", "/var/volatile/mnt/data/localisation.gc3"},
      {L"", L"", "/var/volatile/mnt/data/localisation.gc3"},
  };
  for (const Case& c : cases) {
    XMLMachine header;
    header.CurrentSensorInput = c.sensorInput;
    header.CurrentPositionInput = c.positionInput;
    EXPECT_EQ(ExcavatorDeployment::LocalisationFilePath(header), c.localisation);
  }

  // Both receivers are in use on the body and on its two sides, with receivers only.
  struct Use {
    const wchar_t* sensorType;
    const wchar_t* mountPoint;
    bool twoReceivers;
  };
  const Use uses[] = {{L"GPS", L"Body", true},
                      {L"GPS", L"Body Left and Right", true},
                      {L"GPS", L"Body Left", false},
                      {L"GPS", L"", false},
                      {L"TotalStation", L"Body", false}};
  for (const Use& u : uses) {
    SCOPED_TRACE(platform::ToUtf8(u.mountPoint));
    Records r = Excavator(L"PINDLOW", u.sensorType, u.mountPoint);
    mc::DeploymentSpecification specification{Json::Value(Json::objectValue)};
    ExcavatorDeployment::AddSystemProperties(specification, r.header, r.excavator);
    const Json::Value& system = specification.ComponentProperties("system");
    EXPECT_EQ(system["main_gps_in_use"].asBool(), u.twoReceivers);
    EXPECT_EQ(system["aux_gps_in_use"].asBool(), u.twoReceivers);
    EXPECT_EQ(system["hobrisk_in_use"].asBool(), !u.twoReceivers);
    // No current attachment in the list: no implement and no attitude sensor in use.
    EXPECT_FALSE(system["backet_attitude_in_use"].asBool());
    EXPECT_FALSE(system["model"].isMember("implement"));
  }
}

// The machine file's texts reach the box through the ANSI code page (Windows-1252): a character
// the code page has arrives as it is, one it lacks as "?"; the document stays UTF-8 on the way,
// so the bytes after a character beyond ASCII arrive too.
TEST_F(ExcavatorDeploymentTest, TextsGoInThroughTheAnsiCodePage)
{
  auto manager = OnDemand();
  Records r = Excavator(L"PINDLOW", L"GPS", L"Body");
  r.gps.Radio.RadioType = L"Halvex Direct Network";
  r.excavator.BodySensor.FactoryType = L"Yorvask-IMU"; // the template the runtime has
  r.gps.Radio.IPModem.NTRIPUsername = L"J\u00f6rg";
  r.gps.Radio.IPModem.NTRIPPassword = L"\u20ac5\u4e2d!";
  r.gps.Radio.IPModem.CurrentNTRIPMountPoint = L"M\u00fcnster-\u0141\u00f3d\u017a";
  r.gps.ReferenceStationManufacturer = L"Cr\u00e9ation";
  std::string name;
  mc::DeploymentSpecification specification;
  ASSERT_TRUE(ExcavatorDeployment::BuildDeployment(*manager, r.header, r.excavator, r.station, r.gps, name,
                                                   specification));
  const auto check = [](const Json::Value& components) {
    const Json::Value& ntrip = components["ntrip"]["properties"];
    EXPECT_EQ(ntrip["username"].asString(), "J\u00f6rg");
    EXPECT_EQ(ntrip["password"].asString(), "\u20ac"
                                            "5?!");
    EXPECT_EQ(ntrip["mountpoint"].asString(), "M\u00fcnster-?\u00f3d?");
    EXPECT_EQ(components["pomvera"]["properties"]["baseManufacturer"].asString(), "Cr\u00e9"
                                                                                  "ation");
  };
  check(specification.Spec()["components"]);

  ASSERT_TRUE(Upload(*manager, r));
  ASSERT_TRUE(manager->Load());
  const std::vector<rctest::HttpRequest> posts = DeploymentPosts();
  ASSERT_EQ(posts.size(), 1u);
  check(rctest::JsonOf(posts[0].body)["components"]);
}

// Through the manager's own control thread: a refused upload is asked again, the box ends up
// running the template with the records' properties merged in, and neither the caster's
// password nor the station's code reaches the manager's trace.
TEST_F(ExcavatorDeploymentTest, ARefusedDeploymentIsAskedAgainAndLandsOverTheTemplate)
{
  runtime.Script("POST", "deployment/from_template/pomvera_yorvask_dual_excavator_ntrip",
                 rctest::HttpReply{500, "busy"}, 1);
  auto manager = Connect();
  std::vector<std::wstring> traced;
  std::mutex tracing;
  manager->SetDebugTrace([&](const std::wstring& text) {
    std::lock_guard<std::mutex> hold(tracing);
    traced.push_back(text);
  });
  const GoldenCase ntrip = GoldenCases()[2];
  ASSERT_STREQ(ntrip.golden, "pindlow_dual_imu_ntrip.json");
  ASSERT_TRUE(Upload(*manager, ntrip.records));

  ASSERT_TRUE(testsupport::WaitFor([&] { return runtime.HasComponent("ntrip"); }, mctest::kPatience));
  EXPECT_GE(DeploymentPosts().size(), 2u) << "the refused one and the one that landed";
  EXPECT_TRUE(runtime.HasComponent("canbus_relay"));
  EXPECT_TRUE(SameJson(runtime.ComponentProperties("ntrip"), R"({
      "connection": {"address": "caster.example.net", "port": "2101", "timeout_ms": 3000},
      "use_login": true, "username": "rover7", "password": "s3cret pass", "mountpoint": "VRS_32",
      "correction_type": {"correction_type": "rtcm3"},
      "system": {"type": "corrections_ntrip", "connection": "tcp"}})"));
  manager.reset();
  for (const std::wstring& text : traced) {
    EXPECT_EQ(text.find(L"s3cret"), std::wstring::npos);
    EXPECT_EQ(text.find(L"8402"), std::wstring::npos);
  }
}

TEST_F(ExcavatorDeploymentTest, TheUpdaterExistsOnlyForTheTwoBoxes)
{
  auto manager = OnDemand();
  Records r = Excavator(L"PINDLOW", L"GPS", L"Body");
  for (const wchar_t* input : {L"Kordel", L"None", L"", L"pindlow", L"Dostrel-SLR4", L"Hublen-SLR4"}) {
    SCOPED_TRACE(platform::ToUtf8(input));
    std::unique_ptr<mc::SensorConfigUpdater> updater(ExcavatorDeployment::CreateSensorConfigUpdater(
        *manager, L"PINDLOW", L"GPS", input, L"Kordel", r.excavator));
    EXPECT_EQ(updater, nullptr);
  }

  // The five inclinometers, then the current attachment's tilt sensor (the first of that name).
  AddAttachments(r.excavator, 0x0001);
  for (const wchar_t* input : {L"PINDLOW", L"DOSTREL-SLR4"}) {
    SCOPED_TRACE(platform::ToUtf8(input));
    std::unique_ptr<mc::SensorConfigUpdater> updater(
        ExcavatorDeployment::CreateSensorConfigUpdater(*manager, L"", L"GPS", input, L"None", r.excavator));
    ASSERT_NE(updater, nullptr);
    EXPECT_EQ(updater->Manager(), manager.get());
    const std::vector<XMLInclinometer> expected = {
        r.excavator.BodySensor,  r.excavator.BoomSensor,   r.excavator.SecondaryBoomSensor,
        r.excavator.StickSensor, r.excavator.BucketSensor, r.excavator.Attachments[1].TiltSensor};
    EXPECT_EQ(updater->Records(), expected);
    ASSERT_NE(updater->FactoryOf("boom"), nullptr);
    EXPECT_EQ(updater->FactoryOf("boom")->GetDisplayName(), "kelvrun 12");
    EXPECT_EQ(updater->FactoryOf("stick")->GetNodeID(), 16);
    EXPECT_EQ(updater->FactoryOf("bucket_attitude")->GetNodeID(), 20);
    for (const char* unchosen : {"body", "secondary_boom", "attachment"}) {
      ASSERT_NE(updater->FactoryOf(unchosen), nullptr) << unchosen;
      EXPECT_EQ(updater->FactoryOf(unchosen)->GetDisplayName(), "?");
    }
  }

  // No attachment of the current name: no bucket attitude sensor.
  r.excavator.CurrentBucket = L"Trenching";
  std::unique_ptr<mc::SensorConfigUpdater> updater(ExcavatorDeployment::CreateSensorConfigUpdater(
      *manager, L"", L"GPS", L"PINDLOW", L"None", r.excavator));
  EXPECT_EQ(updater->Records().size(), 5u);
  EXPECT_EQ(updater->FactoryOf("bucket_attitude"), nullptr);
}

TEST_F(ExcavatorDeploymentTest, TheInclinometerSourcesFollowTheBoxTheSensorAndTheControl)
{
  auto manager = OnDemand();
  ASSERT_TRUE(manager->Load());
  ASSERT_TRUE(manager->Components().RefreshStatuses());
  const auto names = [](mc::InclinometerEnumerator* made) {
    std::unique_ptr<mc::InclinometerEnumerator> enumerator(made);
    std::vector<std::string> listed;
    for (const auto& factory : enumerator->AvailableInclinometers().items)
      listed.push_back(factory->GetDisplayName() + "/" + std::to_string(factory->GetNodeID()));
    return listed;
  };
  const std::vector<std::string> bus = {"?/0", "kelvrun 12/12", "kelvrund 16/16"};
  std::vector<std::string> epson = bus;
  epson.push_back("EPSON-EKF/101");
  std::vector<std::string> lps = bus;
  lps.push_back("EPSON-EKF/302");
  EXPECT_EQ(names(ExcavatorDeployment::BusInclinometerEnumerator(*manager, false)), bus);
  EXPECT_EQ(names(ExcavatorDeployment::BusInclinometerEnumerator(*manager, true)), epson);
  EXPECT_EQ(names(ExcavatorDeployment::PindlowInclinometerEnumerator(*manager, false)), bus);
  EXPECT_EQ(names(ExcavatorDeployment::PindlowInclinometerEnumerator(*manager, true)), epson);
  EXPECT_EQ(names(ExcavatorDeployment::LpsEpsonInclinometerEnumerator(*manager)), lps);
  EXPECT_EQ(names(ExcavatorDeployment::PindlowLpsInclinometerEnumerator(*manager)), bus);

  // The updater's sources are those of the box, the sensor type and the control type.
  struct Case {
    const wchar_t* sensorType;
    const wchar_t* sensorInput;
    const wchar_t* controlType;
    const std::vector<std::string>& listed;
  };
  const Case cases[] = {
      {L"GPS", L"PINDLOW", L"Kordel", epson},        {L"GPS", L"PINDLOW", L"None", bus},
      {L"TotalStation", L"PINDLOW", L"Kordel", bus}, {L"GPS", L"DOSTREL-SLR4", L"Kordel", epson},
      {L"GPS", L"DOSTREL-SLR4", L"None", bus},       {L"TotalStation", L"DOSTREL-SLR4", L"None", lps},
  };
  const Records r = Excavator(L"PINDLOW", L"GPS", L"Body");
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::ToUtf8(CString(c.sensorType) + L" " + c.sensorInput + L" " + c.controlType));
    std::unique_ptr<mc::SensorConfigUpdater> updater(ExcavatorDeployment::CreateSensorConfigUpdater(
        *manager, L"", c.sensorType, c.sensorInput, c.controlType, r.excavator));
    ASSERT_NE(updater, nullptr);
    updater->RefreshAvailable();
    std::vector<std::string> listed;
    for (const auto& factory : updater->Available().items)
      listed.push_back(factory->GetDisplayName() + "/" + std::to_string(factory->GetNodeID()));
    EXPECT_EQ(listed, c.listed);
  }
}

// A running deployment whose stick inclinometer is changed through the updater: the stick's
// record takes the box's own IMU, and the deployment uploaded again runs it under the stick's
// name in place of the bus inclinometer. (The bus source's choice would bind a process-wide
// runtime sensor of that name to this test's manager when written: not chosen here.)
TEST_F(ExcavatorDeploymentTest, ChangingTheStickInclinometerOfARunningDeployment)
{
  auto manager = Connect();
  Records r = Excavator(L"PINDLOW", L"GPS", L"Body Left");
  r.header.CurrentControlType = L"Kordel";
  ASSERT_TRUE(Upload(*manager, r));
  ASSERT_TRUE(testsupport::WaitFor([&] { return runtime.HasComponent("stick"); }, mctest::kPatience));
  EXPECT_EQ(TypeOf("stick"), "kelvrun");
  ASSERT_TRUE(manager->Components().RefreshStatuses());

  std::unique_ptr<mc::SensorConfigUpdater> updater(ExcavatorDeployment::CreateSensorConfigUpdater(
      *manager, L"", r.header.CurrentSensorType, r.header.CurrentSensorInput, r.header.CurrentControlType,
      r.excavator));
  ASSERT_NE(updater, nullptr);
  updater->RefreshAvailable();
  const std::vector<mc::InclinometerFactoryPtr>& offered = updater->Available().items;
  unsigned int imu = 0;
  while (imu < offered.size() && offered[imu]->GetNodeID() != 101)
    ++imu;
  ASSERT_LT(imu, offered.size()) << "the box's IMU is offered with control";
  updater->SelectFactory("stick", imu);
  updater->ApplyConfiguration("stick", r.excavator.StickSensor);
  EXPECT_EQ(r.excavator.StickSensor.FactoryType, L"EPSON-EKF");
  EXPECT_EQ(r.excavator.StickSensor.Name, L"stick");
  EXPECT_EQ(r.excavator.StickSensor.NodeID, 101u);
  // The other sensors keep their choice.
  EXPECT_EQ(updater->FactoryOf("boom")->GetNodeID(), 12);

  ASSERT_TRUE(Upload(*manager, r));
  ASSERT_TRUE(testsupport::WaitFor([&] { return TypeOf("stick") == "ekf_attitude"; }, mctest::kPatience));
  EXPECT_TRUE(runtime.HasComponent("stick_imu"));
  EXPECT_EQ(TypeOf("stick_imu"), "epson550");
  EXPECT_EQ(TypeOf("boom"), "kelvrun");
}

} // namespace excavator_deployment_test
