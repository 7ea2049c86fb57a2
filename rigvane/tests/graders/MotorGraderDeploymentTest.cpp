// The grader's control-box deployment, behind the fake component runtime and a deployment
// manager: which named deployment a machine file's choices ask for and the settings that go with
// it (golden JSON in tests/data/MotorGraderDeployment/, one file per deployment case; the
// runtime's stand-in templates beside them), and the choices that have none.
#include "rigvane/graders/MotorGraderDeployment.h"

#include "dovrel/mc/DeploymentManager.h"
#include "dovrel/tests/mc/McTestSupport.h"
#include "dovrel/tests/mc/RuntimeFixture.h"
#include "dovrel/tests/support/NullFileTransfer.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLControllerRecords.h"
#include "runtime_client/tests/support/FakeRuntime.h"
#include "runtime_client/tests/support/JsonText.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace motor_grader_deployment_test {
namespace {

using mctest::SameJson;

// Runs grader choices through the deployment upload and compares what reaches the fake runtime
// with golden JSON. A Grader value is the single source for a case: MachineFile writes it into a
// machine file, and Upload passes the same choices again as arguments. Upload only asks for the
// deployment; the manager's Load sends it, so requests are inspected after Load. The last tests
// check the component's final properties and the text conversion on its own.
std::string DataText(const std::string& name)
{
  // Binary mode hands over the bytes as stored, with no line-end translation. A file that cannot
  // be opened is not reported here; the result is then an empty text.
  std::ifstream in(std::filesystem::path(VELMORA_TEST_DATA) / "MotorGraderDeployment" / name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The machine file's choices and the records that go with them.
struct Grader {
  // The cases fill this struct by position, so the field order is part of their meaning and a new
  // field belongs at the end. A case that sets only a late field must spell out those before it:
  // the inverted GNSS case passes nullptr and two empty texts to reach blade.
  const wchar_t* sensorType;
  const wchar_t* positionInput;
  const wchar_t* controlType;
  const wchar_t* radioType = L"Halvex Digital UHF 2";
  const wchar_t* stationPort = nullptr; // the total station's connection; null: no station record
  const wchar_t* macAddress = L"";
  const wchar_t* authCode = L"";
  bool blade = false; // a blade-control record with every orientation inverted
};

// One mount point serves the header, the station record and the upload argument, so the three
// agree in each case.
constexpr const wchar_t* kMount = L"Implement Left";

std::unique_ptr<CXMLMachineFile> MachineFile(const Grader& grader)
{
  auto file = std::make_unique<CXMLMachineFile>();
  file->NewDocument();
  XMLMachine header;
  header.Type = L"Motor Grader";
  header.Name = L"Grader 1";
  header.CurrentSensorType = grader.sensorType;
  header.CurrentPositionInput = grader.positionInput;
  header.CurrentControlType = grader.controlType;
  header.CurrentMountPoint = kMount;
  file->CreateHeader(header);
  if (grader.stationPort) {
    // Another station first, on the long-range link too: the grader's is found by its name.
    XMLTotalStation other;
    other.Name = L"Spare";
    other.Comms.ConnectionType = L"LRBluetooth";
    // Address and PIN differ from those of every case, so a lookup that took this record instead
    // would show up in the specification.
    other.Comms.LRBluetoothMACAddress = L"ff:ff:ff:ff:ff:ff";
    other.Comms.LRBluetoothPIN = L"9999";
    file->CreateRecord(other);
    XMLTotalStation station;
    // The station record carries the sensor type as its name, here "TotalStation", which is what
    // sets it apart from the spare.
    station.Name = grader.sensorType;
    station.MountedOn = kMount;
    station.Comms.ConnectionType = grader.stationPort;
    station.Comms.LRBluetoothMACAddress = grader.macAddress;
    station.Comms.LRBluetoothPIN = grader.authCode;
    file->CreateRecord(station);
  }
  if (grader.blade) {
    XMLVerevedod record;
    record.InvertCrossSlope = true;
    record.InvertRotation = true;
    record.InvertMainSlope = true;
    file->CreateRecord(record);
  }
  return file;
}

XMLGNSSRadio Radio(const Grader& grader)
{
  XMLGNSSRadio radio;
  radio.RadioType = grader.radioType;
  return radio;
}

class MotorGraderDeploymentTest : public mctest::RuntimeFixture {
protected:
  void SetUp() override
  {
    // The file is one JSON object, template name to template. Its "//" member is a remark and is
    // not registered as a template.
    const Json::Value templates = rctest::JsonOf(DataText("templates.json"));
    for (const std::string& name : templates.getMemberNames())
      if (name != "//")
        runtime.SetTemplate(name, templates[name]);
  }

  // A manager that sends only when the test calls Load: the deployment asked for goes out
  // within that call, so nothing waits on the manager's passes.
  std::unique_ptr<mc::DeploymentManager> OnDemand()
  {
    mc::DeploymentManager::Settings settings;
    settings.address = "127.0.0.1";
    settings.restPort = static_cast<std::uint16_t>(runtime.HttpPort());
    settings.receiverPort = 0;
    settings.senderPort = static_cast<std::uint16_t>(runtime.UdpPort());
    settings.open = false;
    return std::make_unique<mc::DeploymentManager>(settings, std::make_unique<dovreltest::NullFileTransfer>());
  }

  // Keeps the POSTs whose target begins with "deployment", in the order the runtime lists them;
  // rfind with position 0 tests the prefix only.
  std::vector<rctest::HttpRequest> DeploymentPosts() const
  {
    std::vector<rctest::HttpRequest> posts;
    for (const rctest::HttpRequest& request : runtime.RequestsOf("POST"))
      if (request.target.rfind("deployment", 0) == 0)
        posts.push_back(request);
    return posts;
  }

  // Returns whether the choices led to a deployment. The text "not read" fills an argument that
  // must not influence the result.
  bool Upload(mc::DeploymentManager* manager, const Grader& grader, CXMLMachineFile& file)
  {
    return MotorGraderDeployment::UploadDeployment(manager, grader.controlType, L"not read", grader.positionInput,
                                                   grader.sensorType, kMount, file, Radio(grader));
  }
};

TEST_F(MotorGraderDeploymentTest, TheChoicesPickTheNamedDeploymentAndItsSpecification)
{
  struct Case {
    const char* what;
    Grader grader;
    const char* golden; // null: no grader deployment for these choices
  };
  // Two cases may share a golden file, which pins that their difference does not matter. A serial
  // station with an address and PIN and a station without any record both expect
  // ts_serial_dostrel.json, so a missing record counts as serial and a serial station's address
  // stays out. In the code page case "kéy 中1" should arrive as "kéy ?1".
  const Case cases[] = {
      {"GNSS, CAT control, other radio, no blade record", {L"GPS", L"Generic", L"Farnook CAT"}, "gnss_cat.json"},
      {"GNSS, CAT control, frequency-hopping radio, inverted blade",
       {L"GPS", L"Generic", L"Farnook CAT", L"Farnook FH915", nullptr, L"", L"", true},
       "gnss_cat_fh915_inverted.json"},
      {"GNSS, the CAN interface", {L"GPS", L"Generic", L"Cat CAN", L"Farnook FH915"}, nullptr},
      {"GNSS, CAT control type in other case", {L"GPS", L"Generic", L"farnook CAT"}, nullptr},
      {"pzGPS, CAT control", {L"pzGPS", L"Generic", L"Farnook CAT"}, "gnss_cat.json"},
      {"station on a serial port, CAT control",
       {L"TotalStation", L"Generic", L"Farnook CAT", L"", L"Serial", L"00:1a:7d:da:71:13", L"8402"},
       "ts_serial_cat.json"},
      {"station on the long-range link, CAT control",
       {L"TotalStation", L"Dostrel-SLR4", L"Farnook CAT", L"", L"LRBluetooth", L"00:1a:7d:da:71:13", L"8402"},
       "ts_lrbt_cat.json"},
      // The texts narrowed through the ANSI code page: a character it has no byte for is '?'.
      {"station on a long-range port, box position input",
       {L"TotalStation", L"Hublen-SLR4", L"None", L"", L"LRBluetooth 2", L"00:1a:7d:da:71:14", L"k\u00e9y \u4e2d1",
        true},
       "ts_lrbt_hublen.json"},
      {"station on a serial port, the other box position input",
       {L"TotalStation", L"Dostrel-SLR4", L"Kordel", L"", L"Serial", L"00:1a:7d:da:71:14", L"1"},
       "ts_serial_dostrel.json"},
      {"station, no record, box position input", {L"TotalStation", L"Dostrel-SLR4", L"None"},
       "ts_serial_dostrel.json"},
      {"station, generic position input, no CAT control",
       {L"TotalStation", L"Generic", L"Kordel", L"", L"LRBluetooth", L"00:1a:7d:da:71:13", L"8402"}, nullptr},
      {"station, position input in other case", {L"TotalStation", L"dostrel-SLR4", L"None"}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The runtime lives through all cases, so earlier requests must go or the count of one POST
    // below would fail.
    runtime.ClearRequests();
    auto manager = OnDemand();
    int requests = 0;
    // Declared after the counter and the manager, the connection is destroyed before both, so no
    // late signal can reach a dead counter.
    boost::signals2::scoped_connection counting = manager->StatusUpdated.connect([&] { ++requests; });
    auto file = MachineFile(c.grader);

    EXPECT_EQ(Upload(manager.get(), c.grader, *file), c.golden != nullptr);
    // Read before Load, so signals raised while sending are not counted.
    EXPECT_EQ(requests, c.golden ? 1 : 0) << "one request for a deployment, none without";
    // Load has to succeed even when nothing was asked for. A failure here ends the whole test, not
    // just this case.
    ASSERT_TRUE(manager->Load());

    const std::vector<rctest::HttpRequest> posts = DeploymentPosts();
    if (!c.golden) {
      EXPECT_TRUE(posts.empty());
      continue;
    }
    const Json::Value golden = rctest::JsonOf(DataText(c.golden));
    // Must stop on a mismatch, since the next lines index the first post.
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].target, "deployment/from_template/" + golden["template"].asString());
    EXPECT_TRUE(SameJson(rctest::JsonOf(posts[0].body), golden["specification"].toStyledString()));
  }
}

TEST_F(MotorGraderDeploymentTest, WithoutAManagerNothingIsAsked)
{
  // These choices do have a deployment in the table above, so the refusal comes from the null
  // manager alone.
  const Grader grader{L"GPS", L"Generic", L"Farnook CAT"};
  auto file = MachineFile(grader);
  EXPECT_FALSE(Upload(nullptr, grader, *file));
}

TEST_F(MotorGraderDeploymentTest, TheStationsLinkLandsOverTheTemplate)
{
  auto manager = OnDemand();
  const Grader grader{L"TotalStation", L"Hublen-SLR4", L"None", L"", L"LRBluetooth", L"00:1a:7d:da:71:13", L"8402"};
  auto file = MachineFile(grader);
  ASSERT_TRUE(Upload(manager.get(), grader, *file));
  ASSERT_TRUE(manager->Load());
  // The component may appear only after Load has returned, and its properties are read next.
  ASSERT_TRUE(testsupport::WaitFor([&] { return runtime.HasComponent("total_station"); }, mctest::kPatience));
  // Address and code come from the station record; channel and rate have no counterpart in the
  // machine file.
  EXPECT_TRUE(SameJson(runtime.ComponentProperties("total_station"), R"({
      "connection": {"channel": 6, "mac_address": "00:1a:7d:da:71:13", "auth_code": "8402"},
      "rate_hz": 20,
      "system": {"type": "tervasc_lps", "connection": "lrbt"}})"));
}

TEST(MotorGraderDeploymentText, TextsGoThroughTheAnsiCodePage)
{
  struct Case {
    const wchar_t* text;
    const char* utf8;
  };
  // The results are UTF-8: the euro sign is one byte in code page 1252 but three here. Its literal
  // is split because the hex escape would otherwise swallow the 5. The expectations need a code
  // page that has é and the euro sign but not 中.
  const Case cases[] = {
      {L"8402", "8402"}, {L"k\u00e9y", "k\xc3\xa9y"}, {L"\u20ac5", "\xe2\x82\xac" "5"}, {L"\u4e2d", "?"}, {L"", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MotorGraderDeployment::AnsiText(c.text), c.utf8);
}

} // namespace
} // namespace motor_grader_deployment_test
