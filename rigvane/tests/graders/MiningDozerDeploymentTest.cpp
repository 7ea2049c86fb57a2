// The mining dozer's control-box deployment, behind the fake component runtime and a deployment
// manager: the library's base document with the machine file's properties written over it
// (golden JSON in tests/data/MiningDozerDeployment/: per case, the component values that differ
// from the base document, runtime_client/templates/MiningDozer.json; "//" notes the case), only on the
// control box's inputs; the login reaches the box and no trace; the updater of the body inclinometer.
#include "rigvane/graders/MiningDozerDeployment.h"

#include "dovrel/mc/DeploymentManager.h"
#include "dovrel/tests/mc/McTestSupport.h"
#include "dovrel/tests/mc/RuntimeFixture.h"
#include "dovrel/tests/support/NullFileTransfer.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLGeometryRecords.h"
#include "pemrin/machinefile/XMLImplementRecords.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "pemrin/machinefile/XMLMountedSensorRecords.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "rigvane/dozers/SensorConfigUpdater.h"
#include "runtime_client/tests/support/FakeRuntime.h"
#include "runtime_client/tests/support/JsonText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace mining_dozer_deployment_test {
namespace {

// Reads in binary, so the bytes come back as stored, without line-end translation. A path that
// cannot be opened gives an empty text and no failure here; the trouble then shows only where the
// text is used.
std::string FileText(const std::filesystem::path& path)
{
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// `name` is the file's name inside the deployment tests' own folder, such as "full.json". The
// folder hangs off the VELMORA_TEST_DATA macro, not off the working directory, so the test can be
// started from anywhere when the macro holds an absolute path.
std::string GoldenText(const std::string& name)
{
  return FileText(std::filesystem::path(VELMORA_TEST_DATA) / "MiningDozerDeployment" / name);
}

// The base document as the source tree holds it, read apart from the library's resource.
Json::Value BaseDocument()
{
  return rctest::JsonOf(FileText(std::filesystem::path(VELMORA_TEST_DATA) / ".." / ".." / ".." /
                                 "runtime_client" / "templates" / "MiningDozer.json"));
}

// Objects merge member by member; any other value replaces what is there.
void Overlay(Json::Value& base, const Json::Value& over)
{
  // The recursion ends as soon as either side is not an object. Over {"a":{"b":1,"c":2}}, the
  // value {"a":{"b":5}} gives {"a":{"b":5,"c":2}}, whereas an array is replaced whole and not
  // element by element.
  if (!over.isObject() || !base.isObject()) {
    base = over;
    return;
  }
  // `base[name]` creates a null member when the base lacks the name, and the call then fills it. A
  // golden file can therefore add members and change them, but leaving one out keeps the base's
  // value.
  for (const std::string& name : over.getMemberNames())
    Overlay(base[name], over[name]);
}

XMLOffset3D Point(const wchar_t* name, double ahead, double right, double above)
{
  XMLOffset3D point;
  point.Name = name;
  point.Ahead = ahead;
  point.Right = right;
  point.Above = above;
  return point;
}

// The two antennas stand at the same height, 1.6 either side of the centre line; Right is negative
// to the left. The names are part of the test, since the cases below expect the antennas to be
// told apart by name and not by their place in the list.
const std::vector<XMLOffset3D> kTwoAntennas = {Point(L"Implement Left", 0.0, -1.6, 3.2),
                                               Point(L"Implement Right", 0.0, 1.6, 3.2)};

// The defaults describe a complete file, the one that gives full.json, so a case states only what
// it changes. The text members are bare pointers that own nothing. They must point at string
// literals, because MachineFile reads them after the lambda that set them has returned.
struct Dozer {
  const wchar_t* sensorInput = L"DOSTREL-SLR4";
  const wchar_t* positionInput = L"DOSTREL-SLR4";
  std::vector<XMLOffset3D> bladePoints = kTwoAntennas;
  bool blade = true;    // a "Blade" implement record with `bladePoints`
  bool bodyCOR = true;  // the "body COR" record (Ahead 1.25, Right -0.5)
  bool receiver = true; // a GNSS record on the header's mount point
  const wchar_t* user = L"miner";
  const wchar_t* password = L"s3cret-pw";
  const wchar_t* mountPoint = L"RTCM3_MINE";
  const wchar_t* correctionType = L"RTCM30";
};

// Serves both as the header's mount point and as the main receiver's name. The two must stay
// equal, since that match is what singles out the main receiver's record.
constexpr const wchar_t* kMount = L"Body Front and Rear";

// Builds the whole file in memory, with no disk involved. Switching off `bodyCOR`, `blade` or
// `receiver` leaves the record out altogether instead of writing an empty one, so those cases test
// a missing record.
std::unique_ptr<CXMLMachineFile> MachineFile(const Dozer& d)
{
  auto file = std::make_unique<CXMLMachineFile>();
  file->NewDocument();
  XMLMachine header;
  header.Type = L"Mining Dozer";
  header.Name = L"Dozer 7";
  header.CurrentSensorInput = d.sensorInput;
  header.CurrentPositionInput = d.positionInput;
  header.CurrentSensorType = L"GPS";
  header.CurrentMountPoint = kMount;
  file->CreateHeader(header);
  if (d.bodyCOR) {
    // The height 9.0 differs from the antennas' 3.2, so a height taken from the wrong record
    // cannot pass unnoticed as the right one.
    XMLOffset3D centre = Point(L"body COR", 1.25, -0.5, 9.0);
    file->CreateRecord(centre);
  }
  if (d.blade) {
    XMLImplement blade;
    blade.Name = L"Blade";
    blade.PointsOfInterest = d.bladePoints;
    file->CreateRecord(blade);
  }
  if (d.receiver) {
    // Another receiver first: the main one is found by the header's mount point.
    XMLGPS other;
    // Its server and password differ from the main receiver's, so picking this record would change
    // the login in the deployment.
    other.Name = L"Body Rear";
    other.Radio.IPModem.ServerName = L"other.example";
    other.Radio.IPModem.NTRIPPassword = L"not-this-one";
    file->CreateRecord(other);
    XMLGPS main;
    main.Name = kMount;
    main.Radio.CorrectionType = d.correctionType;
    main.Radio.IPModem.ServerName = L"caster.example";
    main.Radio.IPModem.ServerPort = 2101;
    main.Radio.IPModem.NTRIPUsername = d.user;
    main.Radio.IPModem.NTRIPPassword = d.password;
    main.Radio.IPModem.CurrentNTRIPMountPoint = d.mountPoint;
    file->CreateRecord(main);
  }
  return file;
}

// The tests share one path: UploadDeployment hands the deployment to the manager, Load sends it to
// the fixture's fake runtime, and DeploymentPosts picks it out of the requests recorded there.
// Reading the posts before Load would find none.
class MiningDozerDeploymentTest : public mctest::RuntimeFixture {
protected:
  // A manager that sends only when the test calls Load: the deployment goes out within that
  // call, so nothing waits on the manager's passes.
  std::unique_ptr<mc::DeploymentManager> OnDemand()
  {
    mc::DeploymentManager::Settings settings;
    // Address and ports lead to the fixture's own runtime, with the port numbers asked for at run
    // time. That is why the manager's requests turn up in the record DeploymentPosts reads.
    settings.address = "127.0.0.1";
    settings.restPort = static_cast<std::uint16_t>(runtime.HttpPort());
    settings.receiverPort = 0;
    settings.senderPort = static_cast<std::uint16_t>(runtime.UdpPort());
    settings.open = false;
    return std::make_unique<mc::DeploymentManager>(settings,
                                                   std::make_unique<dovreltest::NullFileTransfer>());
  }

  // `rfind` with position 0 is a prefix test, so a target such as "deployment/x" is listed too.
  // The first test can therefore check the exact target itself. The requests come back as copies
  // in the order they are held and do not change when the runtime's record is cleared.
  std::vector<rctest::HttpRequest> DeploymentPosts() const
  {
    std::vector<rctest::HttpRequest> posts;
    for (const rctest::HttpRequest& request : runtime.RequestsOf("POST"))
      if (request.target.rfind("deployment", 0) == 0)
        posts.push_back(request);
    return posts;
  }
};

TEST_F(MiningDozerDeploymentTest, TheFileWritesItsPropertiesOverTheBaseDocument)
{
  struct Case {
    const char* what;
    Dozer dozer;
    const char* golden; // null: no deployment for this file
  };
  // Each call starts from a fresh default Dozer and returns it by value, so no case inherits a
  // change from the one before.
  const auto with = [](auto change) {
    Dozer d;
    change(d);
    return d;
  };
  // Cases that name the same golden file claim that their machine files are equivalent. A third
  // point of interest and a missing blade record both expect three_points.json: in either case the
  // base's antenna values stay.
  const Case cases[] = {
      {"two antennas, centre, receiver", Dozer{}, "full.json"},
      {"the box's name in other case",
       with([](Dozer& d) { d.sensorInput = d.positionInput = L"Dostrel-SLR4"; }), "full.json"},
      {"three points of interest keep the base's",
       with([](Dozer& d) { d.bladePoints.push_back(Point(L"Blade Middle", 0.0, 0.0, 3.2)); }),
       "three_points.json"},
      {"antennas listed right first", with([](Dozer& d) {
         // The offsets travel with their names, so swapping the order must still give full.json.
         d.bladePoints = {kTwoAntennas[1], kTwoAntennas[0]};
       }),
       "full.json"},
      {"one antenna of another name: its values are not taken",
       with([](Dozer& d) { d.bladePoints[1] = Point(L"Rear", 5.0, 5.0, 5.0); }), "left_only.json"},
      {"no blade record", with([](Dozer& d) { d.blade = false; }), "three_points.json"},
      {"no centre of rotation", with([](Dozer& d) { d.bodyCOR = false; }), "no_centre.json"},
      {"no receiver: the base's corrections stay", with([](Dozer& d) { d.receiver = false; }),
       "no_receiver.json"},
      {"no user name: the login is still used, texts through the ANSI code page", with([](Dozer& d) {
         // The umlauts exist in a Western ANSI code page and the Chinese character does not, so
         // under such a page the case also covers a character the conversion cannot keep.
         d.user = L"";
         d.password = L"p\u00e4ss \u4e2d";
         d.mountPoint = L"M\u00fcnster";
         d.correctionType = L"CMR";
       }),
       "no_user_ansi.json"},
      {"sensor input off the box", with([](Dozer& d) { d.sensorInput = L"Generic"; }), nullptr},
      {"position input off the box", with([](Dozer& d) { d.positionInput = L"Hublen-SLR4"; }), nullptr},
      {"neither on the box", with([](Dozer& d) { d.sensorInput = d.positionInput = L"None"; }), nullptr},
  };
  const Json::Value base = BaseDocument();
  // Stops the test before any case runs if the base document was not read or has changed shape.
  // `isObject` stands first so that the members are looked up only in an object. Adding a
  // component or a connection to the base means changing these counts too.
  ASSERT_TRUE(base.isObject() && base["components"].size() == 26 && base["connections"].size() == 41);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // All cases share one runtime. Without this, the posts of earlier cases would still be there
    // and the count of one would fail from the second deployment on.
    runtime.ClearRequests();
    auto manager = OnDemand();
    int requests = 0;
    // Declared after `manager` and `requests`, so it disconnects before either is destroyed and
    // the lambda never counts into a variable that is gone.
    boost::signals2::scoped_connection counting = manager->StatusUpdated.connect([&] { ++requests; });
    auto file = MachineFile(c.dozer);

    // The second argument is a text that would stand out if it were used; the other tests pass an
    // empty one.
    EXPECT_EQ(MiningDozerDeployment::UploadDeployment(*manager, L"not read", *file), c.golden != nullptr);
    // Checked before Load, so updates raised during the sending cannot enter the count.
    EXPECT_EQ(requests, c.golden ? 1 : 0) << "one request for a deployment, none without";
    // Load must succeed even when there is nothing to send. Otherwise a failed Load could pass for
    // the missing post that the cases without a golden expect.
    ASSERT_TRUE(manager->Load());

    const std::vector<rctest::HttpRequest> posts = DeploymentPosts();
    if (!c.golden) {
      EXPECT_TRUE(posts.empty());
      continue;
    }
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].target, "deployment") << "the box's deployment is replaced, not built from a template";
    // A fresh copy for each case, because Overlay writes into its first argument. Only the
    // components are overlaid, so the connections and all else in the document must arrive exactly
    // as in the base.
    Json::Value expected = base;
    Overlay(expected["components"], rctest::JsonOf(GoldenText(c.golden))["components"]);
    EXPECT_TRUE(mctest::SameJson(rctest::JsonOf(posts[0].body), expected.toStyledString()));
  }
}

TEST_F(MiningDozerDeploymentTest, TheBodyInclinometerJoinsTheDeployment)
{
  auto manager = OnDemand();
  auto file = MachineFile(Dozer{});
  XMLInclinometer inclinometer;
  inclinometer.Name = MiningDozerDeployment::kBodySensorName;
  inclinometer.FactoryType = L"EPSON-EKF";
  inclinometer.Orientation = 3;
  // The record has to be in the file before UploadDeployment, which takes the file as its source.
  file->CreateRecord(inclinometer);

  ASSERT_TRUE(MiningDozerDeployment::UploadDeployment(*manager, L"", *file));
  ASSERT_TRUE(manager->Load());
  const std::vector<rctest::HttpRequest> posts = DeploymentPosts();
  ASSERT_EQ(posts.size(), 1u);
  // On a const value, looking up a missing member gives null instead of adding it, and null reads
  // as an empty text or 0.0. A missing component thus fails the comparisons below without an
  // exception.
  const Json::Value body = rctest::JsonOf(posts[0].body);
  EXPECT_EQ(body["components"]["body_angle_offset"]["type"].asString(), "ekf_attitude");
  // The file's properties are still written over what the inclinometer added.
  EXPECT_EQ(body["components"]["transformation"]["properties"]["file"].asString(),
            MiningDozerDeployment::kLocalisationFile);
  EXPECT_EQ(body["components"]["ostrevel"]["properties"]["vector"]["y"].asDouble(), 3.2);
}

TEST_F(MiningDozerDeploymentTest, TheLoginReachesTheBoxAndNoTrace)
{
  auto manager = OnDemand();
  std::vector<std::wstring> traces;
  // Set before UploadDeployment, so what is traced while the deployment is built is caught as well
  // as what Load traces.
  manager->SetDebugTrace([&](const std::wstring& text) { traces.push_back(text); });
  Dozer dozer;
  // Plain ASCII and unlike any other text here, so the same search works in the narrow request
  // body and in the wide traces.
  dozer.password = L"pw-7731-secret";
  auto file = MachineFile(dozer);
  ASSERT_TRUE(MiningDozerDeployment::UploadDeployment(*manager, L"", *file));
  ASSERT_TRUE(manager->Load());
  const std::vector<rctest::HttpRequest> posts = DeploymentPosts();
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_NE(posts[0].body.find("pw-7731-secret"), std::string::npos)
      << "the box logs in to the caster itself";
  for (const std::wstring& trace : traces)
    EXPECT_EQ(trace.find(L"pw-7731-secret"), std::wstring::npos) << std::string(trace.begin(), trace.end());
}

TEST_F(MiningDozerDeploymentTest, OnlyTheBoxsSensorInputHasAnUpdater)
{
  struct Case {
    const wchar_t* sensorInput;
    bool updater;
  };
  const Case cases[] = {{L"DOSTREL-SLR4", true},
                        {L"Dostrel-SLR4", true},
                        {L"Hublen-SLR4", false},
                        {L"None", false},
                        {L"", false}};
  auto manager = OnDemand();
  XMLInclinometer record;
  record.Name = L"Body IMU";
  record.FactoryType = L"EPSON-EKF";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.sensorInput, c.sensorInput + wcslen(c.sensorInput)));
    XMLMachine header;
    header.CurrentSensorInput = c.sensorInput;
    // The sensor input alone decides: the header's position input is left at its default here,
    // while UploadDeployment wants both inputs on the box. The test owns the updater and destroys
    // it before the manager it refers to.
    const std::unique_ptr<mc::SensorConfigUpdater> updater(
        MiningDozerDeployment::CreateSensorConfigUpdater(*manager, header, record));
    // Compares both ways, so an updater for a foreign input fails as surely as a missing one for
    // the box.
    ASSERT_EQ(updater != nullptr, c.updater);
    if (!updater)
      continue;
    EXPECT_EQ(updater->Manager(), manager.get());
    ASSERT_EQ(updater->Records().size(), 1u);
    EXPECT_EQ(updater->Records()[0], record);
    EXPECT_NE(updater->FactoryOf(MiningDozerDeployment::kBodySensorName), nullptr)
        << "the box's own IMU serves the body sensor";
  }
}

} // namespace
} // namespace mining_dozer_deployment_test
