#include "velmora/cameras/CameraConnection.h"
#include "velmora/cameras/CameraManager.h"
#include "velmora/tests/support/CameraTestServer.h"

#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

using velmora::cameras::CameraChannel;
using velmora::cameras::CameraConnection;
using velmora::cameras::CameraLogin;
using velmora::cameras::CameraManager;
using velmora::cameras::CameraTarget;
using velmora::testsupport::CameraPreset;
using velmora::testsupport::CameraTestServer;

namespace {

constexpr std::uint32_t kLoopback = 0x7F000001;
constexpr std::chrono::seconds kWait{10};

// A manager with one camera on the test's peer, its requests limited to test times.
struct Camera {
  explicit Camera(CameraTestServer& server)
  {
    platform::net::InternetLimits limits;
    limits.connectTimeoutMs = 2000;
    limits.requestTimeoutMs = 5000;
    limits.maxBodyBytes = 64 * 1024;
    manager.SetLimits(limits);
    EXPECT_TRUE(manager.AddOrUpdateCamera(3, 12, L"Gate", kLoopback, server.Port()));
    camera = manager.FindCamera(3);
  }
  CameraManager manager;
  CameraConnection* camera = nullptr;
};

std::string Root()
{
  return "camera-cgi/";
}

} // namespace

TEST(CameraConnection, CommandsSendTheirPathsAndQueries)
{
  struct Case {
    std::function<bool(CameraConnection&)> command;
    std::string path;
  };
  const std::string ptz = Root() + "com/ptz.cgi?";
  const std::string update = Root() + "operator/param.cgi?action=update&";
  const Case cases[] = {
      {[](CameraConnection& c) { return c.SetAutoFocus(true); }, ptz + "autofocus=on"},
      {[](CameraConnection& c) { return c.SetAutoFocus(false); }, ptz + "autofocus=off"},
      {[](CameraConnection& c) { return c.SetAutoIris(true); }, ptz + "autoiris=on"},
      {[](CameraConnection& c) { return c.SetAutoIris(false); }, ptz + "autoiris=off"},
      {[](CameraConnection& c) { return c.SetBackLight(true); }, update + "PTZ.Various.V1.BackLight=true"},
      {[](CameraConnection& c) { return c.SetBackLight(false); }, update + "PTZ.Various.V1.BackLight=false"},
      {[](CameraConnection& c) { return c.SetPreset(L"Yard East", true); },
       ptz + "setserverpresetname=Yard%20East&home=yes"},
      {[](CameraConnection& c) { return c.SetPreset(L"Pit", false); }, ptz + "setserverpresetname=Pit"},
      {[](CameraConnection& c) { return c.SetPreset(L"a&home=yes", false); },
       ptz + "setserverpresetname=a%26home%3Dyes"},
      {[](CameraConnection& c) { return c.GotoPreset(L"Yard East"); },
       ptz + "gotoserverpresetname=Yard%20East"},
      {[](CameraConnection& c) { return c.RemovePreset(L"Yard East"); },
       ptz + "removeserverpresetname=Yard%20East"},
      {[](CameraConnection& c) { return c.GotoHome(); }, ptz + "move=home"},
      {[](CameraConnection& c) { return c.Move(L"Left"); }, ptz + "move=left"},
      {[](CameraConnection& c) { return c.Move(L"down"); }, ptz + "move=down"},
      {[](CameraConnection& c) { return c.Center(320, 240, 0, 0); }, ptz + "center=320,240"},
      {[](CameraConnection& c) { return c.Center(-3, 17, 704, 576); },
       ptz + "center=-3,17&imagewidth=704&imageheight=576"},
      {[](CameraConnection& c) { return c.Center(5, 6, 0, 480); },
       ptz + "center=5,6&imagewidth=0&imageheight=480"},
      {[](CameraConnection& c) { return c.SetZoom(0); }, ptz + "zoom=1"},
      {[](CameraConnection& c) { return c.SetZoom(100); }, ptz + "zoom=9999"},
      {[](CameraConnection& c) { return c.SetZoom(50); }, ptz + "zoom=5000"},
      {[](CameraConnection& c) { return c.CheckConnection(); }, ptz + "info=1"},
  };
  CameraTestServer server;
  Camera cam(server);
  for (const Case& c : cases) {
    const std::size_t before = server.Paths().size();
    EXPECT_TRUE(c.command(*cam.camera)) << c.path;
    const auto paths = server.Paths();
    ASSERT_EQ(paths.size(), before + 1) << c.path;
    EXPECT_EQ(paths.back(), c.path);
  }
  EXPECT_EQ(server.Connections(), 1) << "one kept connection for every request";
  const auto requests = server.Requests();
  EXPECT_EQ(requests.size(), std::size(cases) + 1) << "one challenge, then every request with the login";
  EXPECT_EQ(requests.front().headers.count("authorization"), 0u);
  EXPECT_EQ(server.Presets().size(), 2u);
}

TEST(CameraConnection, ZoomOutsideItsRangeSendsNothing)
{
  CameraTestServer server;
  Camera cam(server);
  ASSERT_TRUE(cam.camera->SetZoom(30));
  for (int level : {101, -1, 1000}) {
    EXPECT_FALSE(cam.camera->SetZoom(level));
    EXPECT_EQ(cam.camera->Zoom(), 30) << "the level stays";
  }
  EXPECT_EQ(server.Paths().size(), 1u);
  // Steps go from the level last sent or read.
  const std::pair<int, int> steps[] = {{1, 35}, {1, 40}, {-1, 35}, {-1, 30}};
  for (const auto& [direction, level] : steps) {
    ASSERT_TRUE(cam.camera->StepZoom(direction));
    EXPECT_EQ(cam.camera->Zoom(), level);
  }
  EXPECT_EQ(server.Paths().back(), Root() + "com/ptz.cgi?zoom=3000");
}

TEST(CameraConnection, QueriesReadTheCamerasReplies)
{
  CameraTestServer server;
  Camera cam(server);
  CameraConnection& c = *cam.camera;
  struct Image {
    const char* type;
    const char* square;
    const char* resolution;
    bool read;
    int width, height;
  };
  const Image images[] = {{"NTSC", "no", "2CIF", true, 704, 480},
                          {"PAL", "yes", "QCIF", true, 160, 144},
                          {"PAL", "no", "4CIF", true, 704, 576},
                          {"PAL", "no", "HD", false, -1, -1}};
  for (const Image& i : images) {
    server.SetParameter("ImageSource.I0.Video.DetectedType", i.type);
    server.SetParameter("Image.I0.Appearance.SquarePixelEnabled", i.square);
    server.SetParameter("Image.I0.Appearance.Resolution", i.resolution);
    int width = -1, height = -1;
    EXPECT_EQ(c.GetImageSize(width, height), i.read) << i.resolution;
    EXPECT_EQ(width, i.width);
    EXPECT_EQ(height, i.height);
  }
  EXPECT_EQ(server.Paths().back(),
            Root() + "operator/param.cgi?action=list&group=ImageSource.I0.Video.DetectedType,"
                     "Image.I0.Appearance.SquarePixelEnabled,Image.I0.Appearance.Resolution");

  struct Flag {
    const char* key;
    const char* value;
    bool on;
  };
  const Flag flags[] = {{"autofocus", "on", true},
                        {"autofocus", "OFF", false},
                        {"autofocus", "ON", true},
                        {"autoiris", "on", true},
                        {"autoiris", "off", false}};
  for (const Flag& f : flags) {
    server.SetPosition(f.key, f.value);
    bool on = !f.on;
    EXPECT_TRUE(std::string(f.key) == "autofocus" ? c.GetAutoFocus(on) : c.GetAutoIris(on)) << f.key;
    EXPECT_EQ(on, f.on) << f.key << "=" << f.value;
  }
  for (const char* value : {"true", "TRUE", "false", "1"}) {
    server.SetParameter("PTZ.Various.V1.BackLight", value);
    bool on = false;
    ASSERT_TRUE(c.GetBackLight(on)) << value;
    EXPECT_EQ(on, std::string(value) == "true" || std::string(value) == "TRUE") << value;
  }

  server.SetPresets({{1, "Gate"}, {2, "Yard East"}, {5, "a&b"}}, 2);
  std::vector<CString> names;
  int home = 9;
  ASSERT_TRUE(c.GetPresets(names, home));
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names[1], L"Yard East");
  EXPECT_EQ(names[2], L"a&b");
  EXPECT_EQ(home, 1);
  const auto paths = server.Paths();
  EXPECT_EQ(paths[paths.size() - 2], Root() + "com/ptz.cgi?query=presetposall");
  EXPECT_EQ(paths.back(), Root() + "operator/param.cgi?action=list&group=PTZ.Preset.P0.HomePosition");
  server.SetPresets({{1, "Gate"}}, -1);
  EXPECT_FALSE(c.GetPresets(names, home)) << "no home position: its reply has no pair";

  for (const auto& [value, level] :
       std::vector<std::pair<const char*, int>>{{"4999", 49}, {"9999", 100}, {"1", 0}}) {
    server.SetPosition("zoom", value);
    ASSERT_TRUE(c.QueryZoom()) << value;
    EXPECT_EQ(c.Zoom(), level) << value;
  }
  server.SetPosition("zoom", "wide");
  EXPECT_FALSE(c.QueryZoom());
  EXPECT_EQ(c.Zoom(), 0) << "an unreadable zoom keeps the level";
}

TEST(CameraConnection, AReplyWithoutTheKeyReadsAsOff)
{
  CameraTestServer server;
  Camera cam(server);
  server.SetReply(Root() + "com/ptz.cgi?query=position", 200, "pan=1\r\n");
  bool on = true;
  EXPECT_TRUE(cam.camera->GetAutoFocus(on));
  EXPECT_FALSE(on);
  server.SetReply(Root() + "operator/param.cgi?action=list&group=PTZ.Various.V1.BackLight", 200,
                  "PTZ.Various.V1.BackLight=true\r\nother=1\r\n");
  EXPECT_FALSE(cam.camera->GetBackLight(on)) << "exactly one pair";
  server.SetReply(Root() + "com/ptz.cgi?query=position", 200, "no pairs at all");
  EXPECT_FALSE(cam.camera->GetAutoIris(on));
}

TEST(CameraConnection, RefusedOrMissingIsFalseWithNoReply)
{
  struct Case {
    const char* what;
    int status;
    bool wrongLogin;
  };
  const Case cases[] = {{"login refused", 401, true},
                        {"unknown path", 404, false},
                        {"camera error", 500, false},
                        {"bad request", 400, false}};
  for (const Case& c : cases) {
    CameraTestServer server;
    Camera cam(server);
    if (c.wrongLogin)
      cam.manager.SetLogin({L"qelv_adm_ptz", L"not the password"});
    else
      server.SetReply(Root() + "com/ptz.cgi?info=1", c.status, "error text\r\na=1\r\n");
    CameraHttpRequest request(L"camera-cgi/com/ptz.cgi?info=1");
    EXPECT_FALSE(cam.camera->SendRequest(request)) << c.what;
    EXPECT_EQ(request.statusCode, 0u) << c.what;
    EXPECT_TRUE(request.response.empty()) << c.what;
    EXPECT_FALSE(cam.camera->CheckConnection()) << c.what;
    bool on;
    EXPECT_EQ(cam.camera->GetAutoFocus(on), !c.wrongLogin)
        << "only the refused login fails every request: " << c.what;
  }
  CameraTestServer server;
  Camera cam(server);
  CameraHttpRequest unknown(L"camera-cgi/nothing.cgi");
  EXPECT_FALSE(cam.camera->SendRequest(unknown)) << "the peer's own 404";
  CameraHttpRequest known(L"camera-cgi/com/ptz.cgi?info=1");
  ASSERT_TRUE(cam.camera->SendRequest(known));
  EXPECT_EQ(known.statusCode, 200u);
  EXPECT_NE(known.response.find(L"Available commands"), std::wstring::npos);
}

TEST(CameraConnection, NoAnswerIsFalse)
{
  int port;
  {
    CameraTestServer gone;
    port = gone.Port();
  }
  CameraManager manager;
  platform::net::InternetLimits limits;
  limits.connectTimeoutMs = 200;
  limits.requestTimeoutMs = 200;
  manager.SetLimits(limits);
  ASSERT_TRUE(manager.AddOrUpdateCamera(1, 1, L"Gone", kLoopback, port));
  EXPECT_FALSE(manager.FindCamera(1)->CheckConnection());
}

TEST(CameraConnection, PortZeroGoesToTheHttpPort)
{
  CameraChannel channel(CameraManager::DefaultLimits());
  CHttpConnection* connection = channel.Connection({L"127.0.0.1", 0, {}});
  ASSERT_NE(connection, nullptr);
  EXPECT_EQ(connection->Port(), 80);
  EXPECT_EQ(connection->Server(), "127.0.0.1");
  EXPECT_EQ(channel.Connection({L"127.0.0.1", 0, {}}), connection) << "kept for the same target";
  EXPECT_EQ(channel.Connection({L"127.0.0.1", 8080, {}})->Port(), 8080);
}

TEST(CameraConnection, AddressTextIsTheDottedQuadFirstOctetFirst)
{
  CameraManager manager;
  ASSERT_TRUE(manager.AddOrUpdateCamera(1, 1, L"Gate", 0xC0A80A2A, 8080));
  EXPECT_EQ(manager.FindCamera(1)->AddressText(), L"192.168.10.42");
  manager.FindCamera(1)->SetAddress(L"Gate 2", 0x0A000001, 0);
  EXPECT_EQ(manager.FindCamera(1)->AddressText(), L"10.0.0.1");
  EXPECT_EQ(manager.FindCamera(1)->Name(), L"Gate 2");
  EXPECT_EQ(manager.FindCamera(1)->Port(), 0);
}

TEST(CameraConnection, QueriesInModeOneSendNothing)
{
  CameraTestServer server;
  Camera cam(server);
  CameraConnection& c = *cam.camera;
  c.SetMode(1);
  int width = 0, height = 0;
  bool on = false;
  std::vector<CString> names{L"kept"};
  int home = 4;
  EXPECT_FALSE(c.CheckConnection());
  EXPECT_FALSE(c.GetImageSize(width, height));
  EXPECT_FALSE(c.GetAutoFocus(on));
  EXPECT_FALSE(c.GetAutoIris(on));
  EXPECT_FALSE(c.GetBackLight(on));
  EXPECT_FALSE(c.GetPresets(names, home));
  EXPECT_EQ(names.size(), 1u);
  EXPECT_EQ(home, 4);
  EXPECT_FALSE(c.QueryZoom());
  EXPECT_FALSE(c.HasWorker()) << "no worker for queries that send nothing";
  EXPECT_TRUE(server.Requests().empty());
}

TEST(CameraConnection, ModeOneQueuesCommandsToTheWorkerInOrder)
{
  CameraTestServer server;
  Camera cam(server);
  CameraConnection& c = *cam.camera;
  c.SetMode(1);
  ASSERT_TRUE(c.Move(L"left"));
  ASSERT_TRUE(c.Center(10, 20, 640, 480));
  ASSERT_TRUE(c.StepZoom(1));
  ASSERT_TRUE(c.GotoHome());
  EXPECT_EQ(c.Zoom(), 1) << "the level is the record's at once";
  EXPECT_TRUE(c.HasWorker());
  ASSERT_TRUE(testsupport::WaitFor([&] { return c.WorkerDone() == 4; }, kWait));
  const std::string ptz = Root() + "com/ptz.cgi?";
  const std::vector<std::string> expected = {ptz + "move=left",
                                             ptz + "center=10,20&imagewidth=640&imageheight=480",
                                             ptz + "zoom=100", ptz + "move=home"};
  EXPECT_EQ(server.Paths(), expected);
  CameraHttpRequest request(L"camera-cgi/com/ptz.cgi?info=1");
  EXPECT_TRUE(c.SendRequest(request));
  EXPECT_EQ(request.statusCode, 0u) << "a queued request's reply is dropped";
  EXPECT_TRUE(request.response.empty());
  EXPECT_FALSE(c.QueryZoom()) << "queued: no reply to read";
}

TEST(CameraConnection, QueuedCommandsGoToTheWorkerInModeZeroAndLeaveTheModeAsItWas)
{
  CameraTestServer server;
  Camera cam(server);
  CameraConnection& c = *cam.camera;
  ASSERT_EQ(c.Mode(), 0);
  ASSERT_TRUE(c.Center(5, 6, 320, 240, velmora::cameras::Dispatch::Queued));
  ASSERT_TRUE(c.StepZoom(1, velmora::cameras::Dispatch::Queued));
  EXPECT_EQ(c.Mode(), 0);
  EXPECT_TRUE(c.HasWorker());
  ASSERT_TRUE(testsupport::WaitFor([&] { return c.WorkerDone() == 2; }, kWait));
  const std::string ptz = Root() + "com/ptz.cgi?";
  EXPECT_EQ(server.Paths(), (std::vector<std::string>{ptz + "center=5,6&imagewidth=320&imageheight=240",
                                                      ptz + "zoom=100"}));
  // A command in the mode still waits for its answer.
  ASSERT_TRUE(c.Move(L"up"));
  EXPECT_EQ(server.Paths().back(), ptz + "move=up");
  EXPECT_EQ(c.WorkerDone(), 2u);
}

TEST(CameraConnection, AQueuedRequestGoesWhereTheCameraWasWhenItWasQueued)
{
  CameraTestServer first, second;
  Camera cam(first);
  CameraConnection& c = *cam.camera;
  const std::string held = Root() + "com/ptz.cgi?move=up";
  first.HoldReplies(held);
  c.SetMode(1);
  ASSERT_TRUE(c.Move(L"up"));
  ASSERT_TRUE(testsupport::WaitFor([&] { return first.HeldCount() == 1; }, kWait));
  ASSERT_TRUE(c.Move(L"down"));
  // The camera moves to another address while the worker is busy with the first request.
  ASSERT_TRUE(cam.manager.AddOrUpdateCamera(3, 12, L"Gate", kLoopback, second.Port()));
  ASSERT_TRUE(c.Move(L"right"));
  first.ReleaseHeld();
  ASSERT_TRUE(testsupport::WaitFor([&] { return c.WorkerDone() == 3; }, kWait));
  EXPECT_EQ(first.Paths(), (std::vector<std::string>{held, Root() + "com/ptz.cgi?move=down"}));
  EXPECT_EQ(second.Paths(), (std::vector<std::string>{Root() + "com/ptz.cgi?move=right"}));
}

TEST(CameraConnection, DestroyedWithRequestsQueuedAndOneUnderWay)
{
  for (int round = 0; round < 3; ++round) {
    CameraTestServer server;
    const std::string held = Root() + "com/ptz.cgi?move=up";
    server.HoldReplies(held);
    auto cam = std::make_unique<Camera>(server);
    CameraConnection& c = *cam->camera;
    c.SetMode(1);
    ASSERT_TRUE(c.Move(L"up"));
    ASSERT_TRUE(testsupport::WaitFor([&] { return server.HeldCount() == 1; }, kWait));
    for (int i = 0; i < 20; ++i)
      ASSERT_TRUE(c.StepZoom(1));
    EXPECT_EQ(c.QueuedCount(), 20u);
    const auto start = std::chrono::steady_clock::now();
    // The request time-out is five seconds: the record goes without waiting it out.
    if (round == 0)
      cam->manager.RemoveCamera(3);
    else if (round == 1)
      cam->manager.Clear();
    else
      cam.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    cam.reset();
    server.Stop();
    EXPECT_EQ(server.Paths(), std::vector<std::string>{held}) << "the queued requests were dropped";
  }
}

TEST(CameraConnection, TheBodyIsReadWholeInBlocksAsAnsiTextUpToTheCap)
{
  CameraTestServer server;
  Camera cam(server);
  struct Case {
    std::size_t length;
    bool read;
  };
  // The cap of the test's camera is 64 KiB; a block is 1024 bytes.
  const Case cases[] = {{0, true},    {1023, true},      {1024, true},          {1025, true},
                        {3000, true}, {64 * 1024, true}, {64 * 1024 + 1, false}};
  for (const Case& c : cases) {
    std::string body;
    std::wstring expected;
    for (std::size_t i = 0; i < c.length; ++i) {
      // Letters, line ends and the ANSI code page's accented letters (0xE9 is e acute).
      const char ch = i % 97 == 5 ? '\xE9' : i % 31 == 30 ? '\n' : static_cast<char>('a' + i % 26);
      body.push_back(ch);
      expected.push_back(ch == '\xE9' ? L'\u00e9' : static_cast<wchar_t>(ch));
    }
    server.SetReply(Root() + "com/ptz.cgi?info=1", 200, body);
    CameraHttpRequest request(L"camera-cgi/com/ptz.cgi?info=1");
    EXPECT_EQ(cam.camera->SendRequest(request), c.read) << c.length;
    EXPECT_EQ(request.response == expected, c.read) << c.length;
    EXPECT_EQ(request.statusCode, c.read ? 200u : 0u) << c.length;
  }
}
