// The snow groomer's control-box deployment, behind the fake component runtime and a deployment
// manager: the navigation deployment the receiver's radio asks for and the properties that go
// with it (golden JSON in tests/data/SnowGroomerDeployment/), the antenna base line only for a
// blade with exactly two antennas, and the sensor configuration updater of the box's input only.
#include "rigvane/smallmachines/SnowGroomerDeployment.h"

#include "dovrel/implements/SnowPlough.h"
#include "dovrel/mc/DeploymentManager.h"
#include "dovrel/tests/mc/McTestSupport.h"
#include "dovrel/tests/mc/RuntimeFixture.h"
#include "dovrel/tests/support/NullFileTransfer.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLBoomRecords.h"
#include "pemrin/machinefile/XMLGeometryRecords.h"
#include "pemrin/machinefile/XMLImplementRecords.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "rigvane/dozers/SensorConfigUpdater.h"
#include "runtime_client/tests/support/FakeRuntime.h"
#include "runtime_client/tests/support/JsonText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace groomer_deployment_test {

using mctest::SameJson;

// Reads the whole file from the SnowGroomerDeployment test data folder. Binary mode keeps the
// bytes as they are, with no line-end translation. A file that cannot be opened raises nothing
// here: the returned text is empty.
std::string GroomerDataText(const std::string& name)
{
  std::ifstream in(std::filesystem::path(VELMORA_TEST_DATA) / "SnowGroomerDeployment" / name,
                   std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The arguments run above, ahead, right, the same order as the z, x, y of the base line vector the
// tests compare. Antenna(L"B", 4, 5, 6) thus lies 4 above, 5 ahead and 6 to the right.
XMLOffset3D Antenna(const wchar_t* name, double above, double ahead, double right)
{
  XMLOffset3D entry;
  entry.Name = name;
  entry.Above = above;
  entry.Ahead = ahead;
  entry.Right = right;
  return entry;
}

// The inputs of one run. The defaults are a complete machine with both antennas, a point of
// interest, a main and an auxiliary receiver, so a test changes just the field it is about.
struct Groomer {
  std::vector<XMLOffset3D> antennas = {Antenna(CSnowPlough::kLeftAntenna, 1.5, 0.5, -1.0),
                                       Antenna(CSnowPlough::kRightAntenna, 1.0, 0.5, 1.0)};
  bool pointOfInterest = true;
  // No value and an empty name are different cases: no value leaves the main record out and gives
  // "sng_navigation", while an empty name still writes the record and gives
  // "sng_navigation_ntrip".
  std::optional<CString> radioType = CString(L"Halvex Digital UHF 2"); // none: no main receiver record
  CString correctionType = L"RTCM30";
  // Differs from the main receiver's type, so that a correction type taken from the wrong record
  // shows in the auxiliary receiver's properties.
  CString auxCorrectionType = L"CMR";
  bool auxiliary = true;
};

// Builds the machine file from nothing and hands it to the caller: the new document first, then
// the header, then the records.
std::unique_ptr<CXMLMachineFile> GroomerFile(const Groomer& g)
{
  auto file = std::make_unique<CXMLMachineFile>();
  file->NewDocument();
  XMLMachine header;
  header.Type = L"SnowGroomer";
  header.Name = L"Groomer 4";
  // The main receiver record below carries this same name; the auxiliary one is named "Body Left".
  header.CurrentMountPoint = L"Body Left and Right";
  header.CurrentSensorInput = L"None";
  file->CreateHeader(header);
  XMLSnowGroomer record;
  record.BodySensorPitchOffset = 0.01;
  record.BodySensorRollOffset = -0.02;
  file->CreateRecord(record);
  XMLImplement blade;
  blade.Name = L"Blade";
  blade.PointsOfInterest = g.antennas;
  file->CreateRecord(blade);
  // The point of interest is a nameless offset record of its own in the file, not one of the
  // blade's points, so it does not count as a third antenna.
  if (g.pointOfInterest)
    file->CreateRecord(Antenna(L"", 3.0, 2.0, 0.25));
  if (g.radioType) {
    XMLGPS main;
    main.Name = L"Body Left and Right";
    main.Radio.RadioType = *g.radioType;
    main.Radio.CorrectionType = g.correctionType;
    main.Radio.IPModem.ServerName = L"caster.example";
    main.Radio.IPModem.ServerPort = 2101;
    main.Radio.IPModem.NTRIPUsername = L"groomer";
    main.Radio.IPModem.NTRIPPassword = L"s3cret";
    main.Radio.IPModem.CurrentNTRIPMountPoint = L"RTCM3_NEAR";
    main.ElevationMask = 10;
    main.ReferenceStationManufacturer = L"Any";
    main.RoverGlonass = false;
    file->CreateRecord(main);
  }
  // The mask, the reference station manufacturer and the Glonass flag all differ from the main
  // record's, so values swapped between the two receivers do not go unnoticed.
  if (g.auxiliary) {
    XMLGPS aux;
    aux.Name = L"Body Left";
    aux.Radio.CorrectionType = g.auxCorrectionType;
    aux.ElevationMask = 15;
    aux.ReferenceStationManufacturer = L"Other";
    aux.RoverGlonass = true;
    file->CreateRecord(aux);
  }
  return file;
}

class SnowGroomerDeploymentTest : public mctest::RuntimeFixture {
protected:
  void SetUp() override { LoadTemplates(); }
  // Kept apart from SetUp because the attitude filter test has to register the templates again
  // after it restarts the runtime.
  void LoadTemplates()
  {
    const Json::Value templates = rctest::JsonOf(GroomerDataText("templates.json"));
    // Each member of the JSON file is one template under its own name; the member called "//" is
    // not registered.
    for (const std::string& name : templates.getMemberNames())
      if (name != "//")
        runtime.SetTemplate(name, templates[name]);
  }
  // A manager that sends only when the test calls Load.
  std::unique_ptr<mc::DeploymentManager> OnDemand()
  {
    mc::DeploymentManager::Settings settings;
    settings.address = "127.0.0.1";
    // The ports are asked of the fake runtime when the manager is made, which is why the manager
    // is created after any restart.
    settings.restPort = static_cast<std::uint16_t>(runtime.HttpPort());
    settings.receiverPort = 0;
    settings.senderPort = static_cast<std::uint16_t>(runtime.UdpPort());
    settings.open = false;
    return std::make_unique<mc::DeploymentManager>(settings,
                                                   std::make_unique<dovreltest::NullFileTransfer>());
  }
  // The one deployment a run posted: its template and its document.
  std::pair<std::string, Json::Value> Posted(const Groomer& g)
  {
    // Forgets the requests of earlier runs, so a test can call this in a loop and still count one
    // post per run.
    runtime.ClearRequests();
    auto manager = OnDemand();
    auto file = GroomerFile(g);
    // The upload comes before Load here, because this manager sends the deployment only with Load.
    EXPECT_TRUE(SnowGroomerDeployment::UploadDeployment(*manager, *file));
    EXPECT_TRUE(manager->Load());
    std::vector<rctest::HttpRequest> posts;
    for (const rctest::HttpRequest& request : runtime.RequestsOf("POST"))
      if (request.target.rfind("deployment", 0) == 0)
        posts.push_back(request);
    EXPECT_EQ(posts.size(), 1u) << "one deployment per run";
    // The count above is an EXPECT, which does not end the run, so the empty case returns here
    // before posts[0] is touched. The caller then gets an empty name and a null document.
    if (posts.empty())
      return {};
    const std::string prefix = "deployment/from_template/";
    // Cuts the prefix off by its length: "deployment/from_template/sng_navigation_uhf" gives
    // "sng_navigation_uhf".
    return {posts[0].target.substr(prefix.size()), rctest::JsonOf(posts[0].body)};
  }
};

TEST_F(SnowGroomerDeploymentTest, TwoAntennasAndNetworkCorrectionsGiveTheNtripDeploymentWithEveryProperty)
{
  // The golden file holds the expected template name and the expected document side by side.
  // SameJson takes the expected side as text, so that part is written out again for the
  // comparison.
  const Json::Value golden = rctest::JsonOf(GroomerDataText("ntrip_two_antennas.json"));
  const auto [name, specification] = Posted(Groomer());
  EXPECT_EQ(name, golden["template"].asString());
  EXPECT_TRUE(SameJson(specification, golden["specification"].toStyledString()));
  // The machine file holds the port as the number 2101, but the deployment has to carry it as a
  // string.
  EXPECT_TRUE(specification["components"]["ntrip"]["properties"]["connection"]["port"].isString());
}

TEST_F(SnowGroomerDeploymentTest, TheRadioPicksTheDeploymentAndOnlyNetworkCorrectionsGetTheCaster)
{
  struct Case {
    std::optional<CString> radio;
    const char* deployment;
  };
  // The radio name is matched with its case: "Farnook UHF" has its own deployment, while "farnook
  // UHF" falls to the network deployment like the empty name. Only a machine without a main record
  // gets the plain one.
  const Case cases[] = {{CString(L"Farnook UHF"), "sng_navigation_uhf"},
                        {CString(L"Farnook FH915"), "sng_navigation_m3tr9"},
                        {CString(L""), "sng_navigation_ntrip"},
                        {CString(L"farnook UHF"), "sng_navigation_ntrip"},
                        {std::nullopt, "sng_navigation"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.deployment);
    Groomer g;
    g.radioType = c.radio;
    const auto [name, specification] = Posted(g);
    EXPECT_EQ(name, c.deployment);
    const Json::Value& components = specification["components"];
    EXPECT_EQ(components.isMember("ntrip"), std::string(c.deployment) == "sng_navigation_ntrip");
    // The correction type goes with the main record, not with the kind of radio: the UHF
    // deployment has it too, and it is absent only when there is no record.
    EXPECT_EQ(components["mainGps"]["properties"].isMember("corrections_type"), c.radio.has_value());
  }
}

TEST_F(SnowGroomerDeploymentTest, CorrectionNamesAndTheAuxiliaryReceiverFollowTheMainOne)
{
  struct Case {
    const wchar_t* correction;
    const char* converted;
  };
  // Names are matched with their case, so "rtcm30" converts to nothing although "RTCM30" gives
  // "rtcm3". For the two empty results an absent property would compare equal as well, since a
  // JSON null reads as an empty string.
  for (const Case& c : {Case{L"RTCM30", "rtcm3"}, Case{L"CMR_PLUS", "cmr"}, Case{L"RTCM21", "rtcm"},
                        Case{L"RTCMVRS", "rtcm"}, Case{L"rtcm30", ""}, Case{L"NONE", ""}}) {
    SCOPED_TRACE(c.converted);
    Groomer g;
    g.correctionType = c.correction;
    const auto [name, specification] = Posted(g);
    const Json::Value& components = specification["components"];
    EXPECT_EQ(components["mainGps"]["properties"]["corrections_type"].asString(), c.converted);
    // The auxiliary record says "CMR" throughout, yet the auxiliary receiver is expected to get
    // the main record's converted type.
    EXPECT_EQ(components["auxGps"]["properties"]["corrections_type"].asString(), c.converted);
    EXPECT_EQ(components["ntrip"]["properties"]["correction_type"]["correction_type"].asString(),
              c.converted);
  }
  // Without the auxiliary record the auxiliary receiver keeps the two fixed properties.
  Groomer g;
  // The main record stays, with RTCM30. The auxiliary receiver still gets no correction type:
  // whether it has one depends on its own record, and which one on the main record.
  g.auxiliary = false;
  const auto [name, specification] = Posted(g);
  EXPECT_TRUE(SameJson(specification["components"]["auxGps"]["properties"],
                       R"({"grid_system": "local", "mode": "ind"})"));
}

TEST_F(SnowGroomerDeploymentTest, TheBaseLineNeedsExactlyTwoAntennasAndTheCentreAPointOfInterest)
{
  struct Case {
    const char* what;
    std::vector<XMLOffset3D> antennas;
    bool pointOfInterest;
    bool baseLine, centre;
    // The expected base line is left antenna minus right antenna, as above, ahead, right. In the
    // last case that is 1.5 - 1.0 = 0.5, 0.5 - 0.5 = 0 and -1.0 - 1.0 = -2.
    double z, x, y;
  };
  // The number of antennas decides, not their names. Two antennas that are neither left nor right
  // still give a base line, but a zero one instead of the difference of A and B; left and right
  // together with a third antenna give none.
  const Case cases[] = {
      {"two others", {Antenna(L"A", 1, 2, 3), Antenna(L"B", 4, 5, 6)}, true, true, true, 0.0, 0.0, 0.0},
      {"three",
       {Antenna(CSnowPlough::kLeftAntenna, 1, 2, 3), Antenna(CSnowPlough::kRightAntenna, 4, 5, 6),
        Antenna(L"C", 0, 0, 0)},
       true,
       false,
       false,
       0,
       0,
       0},
      {"one", {Antenna(CSnowPlough::kRightAntenna, 4, 5, 6)}, true, false, false, 0, 0, 0},
      {"no point of interest",
       {Antenna(CSnowPlough::kLeftAntenna, 1.5, 0.5, -1.0),
        Antenna(CSnowPlough::kRightAntenna, 1.0, 0.5, 1.0)},
       false,
       true,
       false,
       0.5,
       0.0,
       -2.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Groomer g;
    g.antennas = c.antennas;
    g.pointOfInterest = c.pointOfInterest;
    const auto [name, specification] = Posted(g);
    const Json::Value& components = specification["components"];
    // These three components stand or fall together with the base line.
    for (const char* component : {"ostrevel", "body_attitude_ekf", "selector"})
      EXPECT_EQ(components.isMember(component), c.baseLine) << component;
    // The two centre transforms come as a pair and need both the base line and the point of
    // interest: "three" and "one" have the point but no base line, and the last case the reverse.
    EXPECT_EQ(components.isMember("antenna_to_centre"), c.centre);
    EXPECT_EQ(components.isMember("centre_to_antenna"), c.centre);
    if (c.baseLine) {
      EXPECT_TRUE(SameJson(components["ostrevel"]["properties"]["vector"],
                           "{\"z\": " + std::to_string(c.z) + ", \"x\": " + std::to_string(c.x) +
                               ", \"y\": " + std::to_string(c.y) + "}"));
    }
  }
}

TEST_F(SnowGroomerDeploymentTest, TheUpdaterExistsOnlyForTheBoxSensorInput)
{
  auto manager = OnDemand();
  XMLSnowGroomer record;
  // Gives the boom record a node of its own, so that its place between the body and blade records,
  // both left at their defaults, can be told apart below.
  record.BoomSensor.NodeID = 4;
  XMLMachine header;
  for (const wchar_t* input : {L"Vendrak", L"None", L""}) {
    header.CurrentSensorInput = input;
    // The unique_ptr frees an updater that is returned against expectation.
    EXPECT_EQ(std::unique_ptr<mc::SensorConfigUpdater>(
                  SnowGroomerDeployment::CreateSensorConfigUpdater(*manager, header, record)),
              nullptr);
  }
  header.CurrentSensorInput = L"DOSTREL-SLR4";
  std::unique_ptr<mc::SensorConfigUpdater> updater(
      SnowGroomerDeployment::CreateSensorConfigUpdater(*manager, header, record));
  // An ASSERT, because the checks after it dereference the updater; the size is asserted for the
  // same reason before the records are indexed.
  ASSERT_NE(updater, nullptr);
  // The updater refers to the caller's manager. The manager is declared first and so is destroyed
  // after the updater.
  EXPECT_EQ(updater->Manager(), manager.get());
  ASSERT_EQ(updater->Records().size(), 3u);
  EXPECT_EQ(updater->Records()[0], record.BodySensor);
  EXPECT_EQ(updater->Records()[1], record.BoomSensor);
  EXPECT_EQ(updater->Records()[2], record.BladeSensor);
  for (const char* name : {"body_angle_offset", "boom", "blade"})
    EXPECT_NE(updater->FactoryOf(name), nullptr) << name;
}

// The attitude filter is stopped and started again on the new base line when the runtime lists
// it, and nothing is asked of it when it does not (the manager hands out a stand-in for any name).
TEST_F(SnowGroomerDeploymentTest, TheAttitudeFilterRestartsOnlyWhenTheRuntimeListsIt)
{
  for (const bool listed : {true, false}) {
    SCOPED_TRACE(listed);
    // Starts each round with a fresh runtime, so the component added in the first round is not
    // still listed in the second.
    runtime.Restart();
    LoadTemplates();
    if (listed)
      runtime.AddComponent("body_attitude_ekf", "attitude_ekf", "");
    auto manager = OnDemand();
    auto file = GroomerFile(Groomer());
    // The manager knows the runtime's components once it has loaded them.
    ASSERT_TRUE(manager->Load());
    // Drops the requests made by Load, so that only those of the upload are looked at. No Load
    // follows: the state changes have to go out during UploadDeployment itself.
    runtime.ClearRequests();
    EXPECT_TRUE(SnowGroomerDeployment::UploadDeployment(*manager, *file));
    std::vector<std::string> asked;
    for (const rctest::HttpRequest& request : runtime.Requests())
      if (request.target.find("body_attitude_ekf") != std::string::npos)
        asked.push_back(request.method + " " + request.target + " " + request.body);
    // The whole list is compared, so the order counts and any further request naming the filter, a
    // query included, fails the test. The body is a JSON string, hence the quotes around the
    // state.
    if (listed)
      EXPECT_EQ(asked, (std::vector<std::string>{"PUT /components/body_attitude_ekf/state \"Stopped\"",
                                                 "PUT /components/body_attitude_ekf/state \"Running\""}));
    else
      EXPECT_TRUE(asked.empty()) << asked.front();
  }
}

} // namespace groomer_deployment_test
