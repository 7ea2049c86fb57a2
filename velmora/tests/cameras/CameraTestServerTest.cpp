// The camera peer itself: its stream is what the video tests compare against.
#include "velmora/tests/support/CameraTestServer.h"
#include "velmora/cameras/CameraConnection.h"

#include "platform/net/Internet.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using velmora::testsupport::CameraTestServer;

namespace {

std::string Fetch(CameraTestServer& server, const char* path, DWORD& status)
{
  CInternetSession session;
  platform::net::InternetLimits limits;
  limits.requestTimeoutMs = 5000;
  session.SetLimits(limits);
  const velmora::cameras::CameraLogin login = velmora::cameras::DefaultCameraLogin();
  std::unique_ptr<CHttpConnection> connection(session.GetHttpConnection(
      L"127.0.0.1", static_cast<INTERNET_PORT>(server.Port()), login.user, login.password));
  std::unique_ptr<CHttpFile> file(connection->OpenRequest(L"GET", CString(path)));
  status = 0;
  if (!file->SendRequest() || !file->QueryInfoStatusCode(status))
    return {};
  std::string body;
  char block[4096];
  for (UINT n; (n = file->Read(block, sizeof block)) > 0;)
    body.append(block, n);
  return body;
}

} // namespace

TEST(CameraTestServer, StreamsFramesOfItsColour)
{
  struct Case {
    int red, green, blue, width, height;
  };
  const Case cases[] = {{200, 40, 20, 32, 24}, {10, 220, 90, 64, 48}, {255, 255, 255, 16, 16}};
  for (const Case& c : cases) {
    CameraTestServer server;
    server.SetFrameColour(static_cast<std::uint8_t>(c.red), static_cast<std::uint8_t>(c.green),
                          static_cast<std::uint8_t>(c.blue), c.width, c.height);
    server.SetFrameLimit(3);
    DWORD status = 0;
    const std::string body = Fetch(server, "camera-cgi/mjpg/video.cgi", status);
    ASSERT_EQ(status, 200u);
    const std::string boundary = std::string("--") + CameraTestServer::kBoundary + "\r\n";
    std::size_t at = 0;
    int frames = 0;
    while ((at = body.find(boundary, at)) != std::string::npos) {
      at += boundary.size();
      const std::size_t headEnd = body.find("\r\n\r\n", at);
      ASSERT_NE(headEnd, std::string::npos);
      const std::string head = body.substr(at, headEnd - at);
      EXPECT_NE(head.find("Content-Type: image/jpeg"), std::string::npos);
      const std::size_t length = std::stoul(head.substr(head.find("Content-Length: ") + 16));
      const std::string jpeg = body.substr(headEnd + 4, length);
      EXPECT_EQ(jpeg, server.FrameJpeg());
      CameraTestServer::Pixel p{};
      int width = 0, height = 0;
      ASSERT_TRUE(CameraTestServer::DecodeJpeg(jpeg, p, width, height));
      EXPECT_EQ(width, c.width);
      EXPECT_EQ(height, c.height);
      EXPECT_NEAR(p.red, c.red, 3);
      EXPECT_NEAR(p.green, c.green, 3);
      EXPECT_NEAR(p.blue, c.blue, 3);
      at = headEnd + 4 + length;
      ++frames;
    }
    EXPECT_EQ(frames, 3);
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].headers.count("authorization"), 0u) << "the stream asks for the login too";
    EXPECT_EQ(requests[1].scheme, "Digest");
  }
}

TEST(CameraTestServer, UnknownPathsAreNotFound)
{
  CameraTestServer server;
  for (const char* path : {"camera-cgi/nothing.cgi", "index.html", "camera-cgi/com/ptz.cgi/extra"}) {
    DWORD status = 0;
    Fetch(server, path, status);
    EXPECT_EQ(status, 404u) << path;
  }
  EXPECT_EQ(server.Paths().size(), 3u);
}
