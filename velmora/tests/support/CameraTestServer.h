// A site camera on loopback for the camera tests: its CGI programs below the camera CGI root
// answer the program's requests with key=value lines as a camera does, over kept HTTP/1.1
// connections, after a Digest login (401 with the challenge before it); an unknown path is 404.
// It keeps the state the requests change (zoom, focus, iris, backlight, presets and the home
// preset, the last move or centre), records every path and query it accepted (without the
// leading "/"), and serves a Motion-JPEG stream of small frames of one colour.
#pragma once

#include "testsupport/KeepAliveHttpServer.h"

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace velmora::testsupport {

struct CameraPreset {
  int number;
  std::string name; // as the program named it (blanks as blanks)
};

class CameraTestServer {
public:
  // A camera asking for the login the cameras are delivered with.
  CameraTestServer();
  ~CameraTestServer();
  CameraTestServer(const CameraTestServer&) = delete;
  CameraTestServer& operator=(const CameraTestServer&) = delete;

  int Port() const { return m_http.Port(); }
  void RequireLogin(const std::string& user, const std::string& password,
                    unsigned schemes = ::testsupport::KeepAliveHttpServer::kDigest);
  void Stop()
  {
    ReleaseHeld();
    m_http.Stop();
  }

  // Requests that passed the login, as "camera-cgi/com/ptz.cgi?move=home"; 404s included.
  std::vector<std::string> Paths() const;
  // Every request that came, 401s included.
  std::vector<::testsupport::KeptHttpRequest> Requests() const { return m_http.Requests(); }
  int Connections() const { return m_http.Connections(); }

  // The camera's parameters ("Image.I0.Appearance.Resolution" = "4CIF" ...), read by the
  // parameter lists and changed by updates.
  void SetParameter(const std::string& name, const std::string& value);
  std::string Parameter(const std::string& name) const;
  // The position query's reply lines come from these (pan, tilt, zoom, autofocus, autoiris).
  void SetPosition(const std::string& key, const std::string& value);
  std::string Position(const std::string& key) const;
  void SetPresets(std::vector<CameraPreset> presets, int home);
  std::vector<CameraPreset> Presets() const;
  int HomePreset() const;

  // A fixed answer for one path and query (without the leading "/"), in place of the camera's.
  void SetReply(const std::string& target, int status, const std::string& body);
  // Answers the target only after ReleaseHeld (or the server's stop): a camera slow to answer.
  void HoldReplies(const std::string& target);
  void ReleaseHeld();
  // How many requests for held targets are waiting now.
  int HeldCount() const;

  // The Motion-JPEG stream's path (below the CGI root), the colour of its frames and how many
  // frames it sends before it ends (0: until the client goes).
  static constexpr char kStreamPath[] = "mjpg/video.cgi";
  void SetFrameColour(std::uint8_t red, std::uint8_t green, std::uint8_t blue, int width = 32,
                      int height = 24);
  std::string FrameJpeg() const;
  void SetFrameLimit(int frames);
  static constexpr char kBoundary[] = "frameboundary";

  // The first pixel and the size of a JPEG; false when it does not decode.
  struct Pixel {
    int red, green, blue;
  };
  static bool DecodeJpeg(const std::string& jpeg, Pixel& first, int& width, int& height);
  // A baseline JPEG of one colour (libjpeg, quality 95).
  static std::string EncodeJpeg(std::uint8_t red, std::uint8_t green, std::uint8_t blue, int width,
                                int height);

private:
  ::testsupport::KeptHttpReply Answer(const ::testsupport::KeptHttpRequest& request);
  ::testsupport::KeptHttpReply Ptz(const std::map<std::string, std::string>& query, const std::string& raw);
  ::testsupport::KeptHttpReply Param(const std::map<std::string, std::string>& query, const std::string& raw);

  mutable std::mutex m_lock;
  std::condition_variable m_released;
  bool m_release = false;
  int m_held = 0;
  std::vector<std::string> m_paths;
  std::map<std::string, std::string> m_parameters;
  std::vector<std::pair<std::string, std::string>> m_position;
  std::vector<CameraPreset> m_presets;
  int m_home = -1;
  std::map<std::string, std::pair<int, std::string>> m_replies;
  std::vector<std::string> m_holds;
  std::string m_frame;
  int m_frameLimit = 0;
  ::testsupport::KeepAliveHttpServer m_http; // last: its threads go before the state they read
};

} // namespace velmora::testsupport
