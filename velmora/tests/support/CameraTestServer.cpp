/*
 * Plays a network camera for tests, keeping its parameters, head position, presets and current
 * frame in memory. Requests reach Answer, which records the target, may hold the reply, and then
 * sends a reply set by the test or passes the request to Ptz, Param or the frame stream. Tests
 * arrange and read the same state through the setters and getters, so what a request changed can
 * be checked afterwards. That state is guarded by m_lock, which is not recursive: code that holds
 * it must not call a method that takes it.
 */
#include "velmora/tests/support/CameraTestServer.h"

#include "velmora/cameras/CameraCgi.h"

#include <jpeglib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace velmora::testsupport {

using ::testsupport::KeepAliveHttpServer;
using ::testsupport::KeptHttpReply;
using ::testsupport::KeptHttpRequest;

namespace {

// Narrows each wide character to one char, which is right only while the root is plain ASCII.
std::string Root()
{
  const std::wstring wide = velmora::cameras::kCgiRoot;
  return std::string(wide.begin(), wide.end());
}

// Turns "Gate%202" into "Gate 2". A "%" without two characters after it, as in "100%", is copied
// as it stands.
std::string Decode(const std::string& text)
{
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      const std::string hex = text.substr(i + 1, 2);
      char* end = nullptr;
      const long v = std::strtol(hex.c_str(), &end, 16);
      // Both digits must have been read: for "%2x" strtol stops after the "2", so the "%" is kept
      // as an ordinary character. After a decoded pair, the skip of 2 and the loop's own step pass
      // all three characters.
      if (end == hex.c_str() + 2) {
        out.push_back(static_cast<char>(v));
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

// Encodes spaces only; other characters, "%" included, go out unchanged.
std::string BlanksAsPercent(const std::string& text)
{
  std::string out;
  for (char c : text)
    out += c == ' ' ? std::string("%20") : std::string(1, c);
  return out;
}

// The query's parameters in order; a parameter without "=" has an empty value.
std::vector<std::pair<std::string, std::string>> Split(const std::string& query)
{
  std::vector<std::pair<std::string, std::string>> out;
  std::size_t at = 0;
  // The check for an empty query keeps it from yielding one pair with an empty name.
  while (at <= query.size() && !query.empty()) {
    const std::size_t amp = query.find('&', at);
    const std::string part = query.substr(at, amp == std::string::npos ? std::string::npos : amp - at);
    const std::size_t eq = part.find('=');
    // Cuts at the first "=", so "a=1&b&c=x=y" gives (a, 1), (b, empty) and (c, x=y). Without "=",
    // eq is npos and the first substr takes the whole part.
    out.emplace_back(part.substr(0, eq), eq == std::string::npos ? std::string() : part.substr(eq + 1));
    if (amp == std::string::npos)
      break;
    at = amp + 1;
  }
  return out;
}

const char kLines[] = "\r\n";

} // namespace

CameraTestServer::CameraTestServer()
    : m_parameters{{"ImageSource.I0.Video.DetectedType", "PAL"},
                   {"Image.I0.Appearance.SquarePixelEnabled", "no"},
                   {"Image.I0.Appearance.Resolution", "4CIF"},
                   {"PTZ.Various.V1.BackLight", "false"}},
      m_position{{"pan", "0.00"}, {"tilt", "0.00"}, {"zoom", "1"}, {"autofocus", "on"}, {"autoiris", "on"}},
      m_http([this](const KeptHttpRequest& r) { return Answer(r); })
{
  // Encodes a first frame here, so a stream has a picture to send before a test chooses a colour.
  SetFrameColour(200, 40, 20);
  const std::wstring user = velmora::cameras::kDefaultUserName;
  const std::wstring password = velmora::cameras::kDefaultPassword;
  // Digest login with the default account applies from the start; a test that needs other
  // credentials or schemes calls RequireLogin.
  m_http.RequireLogin(std::string(user.begin(), user.end()), std::string(password.begin(), password.end()),
                      KeepAliveHttpServer::kDigest);
}

CameraTestServer::~CameraTestServer()
{
  Stop();
}

void CameraTestServer::RequireLogin(const std::string& user, const std::string& password, unsigned schemes)
{
  m_http.RequireLogin(user, password, schemes);
}

std::vector<std::string> CameraTestServer::Paths() const
{
  std::lock_guard<std::mutex> hold(m_lock);
  return m_paths;
}

void CameraTestServer::SetParameter(const std::string& name, const std::string& value)
{
  std::lock_guard<std::mutex> hold(m_lock);
  m_parameters[name] = value;
}

// An unknown name and a parameter whose value is empty both give an empty string. Using find keeps
// the lookup from adding an entry.
std::string CameraTestServer::Parameter(const std::string& name) const
{
  std::lock_guard<std::mutex> hold(m_lock);
  const auto at = m_parameters.find(name);
  return at == m_parameters.end() ? std::string() : at->second;
}

void CameraTestServer::SetPosition(const std::string& key, const std::string& value)
{
  std::lock_guard<std::mutex> hold(m_lock);
  // A linear search over a list, because the position query answers in this order. A known key
  // keeps its place and a new one goes to the end.
  for (auto& [k, v] : m_position)
    if (k == key) {
      v = value;
      return;
    }
  m_position.emplace_back(key, value);
}

std::string CameraTestServer::Position(const std::string& key) const
{
  std::lock_guard<std::mutex> hold(m_lock);
  for (const auto& [k, v] : m_position)
    if (k == key)
      return v;
  return {};
}

// The home value is a preset's number, not its index in the list, and a negative one means that no
// home is set. It is not checked against the presets given.
void CameraTestServer::SetPresets(std::vector<CameraPreset> presets, int home)
{
  std::lock_guard<std::mutex> hold(m_lock);
  m_presets = std::move(presets);
  m_home = home;
}

std::vector<CameraPreset> CameraTestServer::Presets() const
{
  std::lock_guard<std::mutex> hold(m_lock);
  return m_presets;
}

int CameraTestServer::HomePreset() const
{
  std::lock_guard<std::mutex> hold(m_lock);
  return m_home;
}

// The target is matched whole, query included and without the leading slash. A reply set here
// stays in force for later requests too, and takes the place of the camera's own handling.
void CameraTestServer::SetReply(const std::string& target, int status, const std::string& body)
{
  std::lock_guard<std::mutex> hold(m_lock);
  m_replies[target] = {status, body};
}

void CameraTestServer::HoldReplies(const std::string& target)
{
  std::lock_guard<std::mutex> hold(m_lock);
  m_holds.push_back(target);
  // Clears an earlier release; otherwise the wait in Answer would end at once.
  m_release = false;
}

void CameraTestServer::ReleaseHeld()
{
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_release = true;
    // With the targets forgotten, later requests for them are answered without waiting. HeldCount
    // may stay above zero for a moment, until the woken requests have taken the lock again.
    m_holds.clear();
  }
  m_released.notify_all();
}

int CameraTestServer::HeldCount() const
{
  std::lock_guard<std::mutex> hold(m_lock);
  return m_held;
}

void CameraTestServer::SetFrameColour(std::uint8_t red, std::uint8_t green, std::uint8_t blue, int width,
                                      int height)
{
  // Encoded before the lock is taken, so requests are not kept waiting by the compression.
  const std::string jpeg = EncodeJpeg(red, green, blue, width, height);
  std::lock_guard<std::mutex> hold(m_lock);
  m_frame = jpeg;
}

std::string CameraTestServer::FrameJpeg() const
{
  std::lock_guard<std::mutex> hold(m_lock);
  return m_frame;
}

void CameraTestServer::SetFrameLimit(int frames)
{
  std::lock_guard<std::mutex> hold(m_lock);
  m_frameLimit = frames;
}

// Makes a picture of one colour. Width and height must be positive, since libjpeg treats an empty
// image as an error and its standard handler ends the process. The compression is lossy, so
// decoded pixels may differ slightly from the colour given.
std::string CameraTestServer::EncodeJpeg(std::uint8_t red, std::uint8_t green, std::uint8_t blue, int width,
                                         int height)
{
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // The defaults depend on the input colour space, so that is set first; they also reset the
  // quality, so that is set after them.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 95, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<unsigned char> row(static_cast<std::size_t>(width) * 3);
  for (int x = 0; x < width; ++x) {
    row[3 * x] = red;
    row[3 * x + 1] = green;
    row[3 * x + 2] = blue;
  }
  // Every line of the picture is the same, so one row buffer serves them all.
  while (info.next_scanline < info.image_height) {
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  // The library allocates the buffer and may replace it as it grows; pointer and size are final
  // only after jpeg_finish_compress. The bytes are copied out before the caller's duty to free the
  // buffer is met below.
  std::string jpeg(reinterpret_cast<const char*>(buffer), size);
  jpeg_destroy_compress(&info);
  std::free(buffer);
  return jpeg;
}

// Gives the picture's size and its top left pixel, decoding just one line. On a false return the
// output arguments are left as they were.
bool CameraTestServer::DecodeJpeg(const std::string& jpeg, Pixel& first, int& width, int& height)
{
  jpeg_decompress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  // The library's errors end the process by default: a broken frame is a test failure, and a
  // frame here is always whole.
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(jpeg.data()),
               static_cast<unsigned long>(jpeg.size()));
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  // Has to stand between reading the header, which sets a default, and starting the decompression.
  // It ensures three bytes per pixel, on which the row size relies.
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  width = static_cast<int>(info.output_width);
  height = static_cast<int>(info.output_height);
  std::vector<unsigned char> row(static_cast<std::size_t>(width) * 3);
  JSAMPROW rows[1] = {row.data()};
  jpeg_read_scanlines(&info, rows, 1);
  first = {row[0], row[1], row[2]};
  // Abort rather than finish: jpeg_finish_decompress raises an error while lines remain unread.
  jpeg_abort_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

KeptHttpReply CameraTestServer::Answer(const KeptHttpRequest& request)
{
  // Drops the leading slash, so "/a?b=1" is recorded and matched as "a?b=1". The target must not
  // be empty.
  const std::string target = request.target.substr(1);
  {
    std::unique_lock<std::mutex> hold(m_lock);
    // Recorded before any wait, so a test can see that a request has arrived while its reply is
    // still held.
    m_paths.push_back(target);
    if (std::find(m_holds.begin(), m_holds.end(), target) != m_holds.end()) {
      ++m_held;
      // The wait gives up m_lock, so tests and other requests go on meanwhile. Fixed replies are
      // looked up afterwards, so one set during the hold is the one sent.
      m_released.wait(hold, [this] { return m_release; });
      --m_held;
    }
    const auto fixed = m_replies.find(target);
    if (fixed != m_replies.end())
      return KeptHttpReply(fixed->second.first, fixed->second.second);
  }
  const std::string root = Root();
  const std::string path = request.path.substr(1);
  std::map<std::string, std::string> query;
  // emplace keeps the first value of a repeated parameter.
  for (const auto& [k, v] : Split(request.query))
    query.emplace(k, v);
  if (path == root + "com/ptz.cgi")
    return Ptz(query, request.query);
  if (path == root + "operator/param.cgi")
    return Param(query, request.query);
  if (path == root + kStreamPath) {
    std::string frame;
    int limit;
    {
      std::lock_guard<std::mutex> hold(m_lock);
      limit = m_frameLimit;
    }
    // The counter is shared so that copies of the callback count the same stream. The limit is
    // read once per request: with 2, two parts are sent and the third call ends the stream; 0 or
    // less sets no end.
    auto sent = std::make_shared<int>(0);
    return KeptHttpReply::Stream(std::string("multipart/x-mixed-replace; boundary=") + kBoundary,
                                 [this, sent, limit](std::string& part) {
                                   if (limit > 0 && *sent >= limit)
                                     return false;
                                   ++*sent;
                                   // Fetched anew for each part, so a colour changed during a
                                   // stream shows in its next frame. FrameJpeg takes the lock
                                   // itself, so the callback must run without it.
                                   const std::string jpeg = FrameJpeg();
                                   part = std::string("--") + kBoundary +
                                          "\r\nContent-Type: image/jpeg\r\nContent-Length: " +
                                          std::to_string(jpeg.size()) + "\r\n\r\n" + jpeg + "\r\n";
                                   return true;
                                 });
  }
  return KeptHttpReply(404, "not found\n");
}

// The first matching command wins and the rest of the query is ignored, so the order of the checks
// matters.
KeptHttpReply CameraTestServer::Ptz(const std::map<std::string, std::string>& query, const std::string&)
{
  std::lock_guard<std::mutex> hold(m_lock);
  auto has = [&](const char* key) { return query.count(key) != 0; };
  if (has("info"))
    return {200, "Available commands:\r\nmove=home|left|right|up|down\r\nzoom=1..9999\r\ncenter=x,y\r\n"};
  if (has("query")) {
    const std::string what = query.at("query");
    std::string body;
    if (what == "position") {
      for (const auto& [k, v] : m_position)
        body += k + "=" + v + kLines;
    } else if (what == "presetposall") {
      for (const CameraPreset& p : m_presets)
        body += "presetposno" + std::to_string(p.number) + "=" + BlanksAsPercent(p.name) + kLines;
    } else {
      return {400, "unknown query\n"};
    }
    return {200, body};
  }
  // Used instead of SetPosition, which would lock again. It also differs in ignoring a key that is
  // not in the list.
  auto setPosition = [&](const std::string& key, const std::string& value) {
    for (auto& [k, v] : m_position)
      if (k == key)
        v = value;
  };
  // One request changes one of these: "zoom=5&autofocus=off" sets autofocus and leaves the zoom
  // alone.
  for (const char* key : {"autofocus", "autoiris", "zoom"})
    if (has(key)) {
      setPosition(key, query.at(key));
      return {200, ""};
    }
  // Accepted without changing the stored position.
  if (has("move") || has("center"))
    return {200, ""};
  if (has("setserverpresetname")) {
    const std::string name = Decode(query.at("setserverpresetname"));
    auto at = std::find_if(m_presets.begin(), m_presets.end(),
                           [&](const CameraPreset& p) { return p.name == name; });
    // A known name keeps its number and can still become home. A new one gets the highest number
    // plus one, so after presets 1 and 4 comes 5, and gaps are not filled.
    if (at == m_presets.end()) {
      int number = 1;
      for (const CameraPreset& p : m_presets)
        number = std::max(number, p.number + 1);
      m_presets.push_back({number, name});
      // push_back may move the elements, so the iterator is taken again.
      at = m_presets.end() - 1;
    }
    if (has("home") && query.at("home") == "yes")
      m_home = at->number;
    return {200, ""};
  }
  if (has("removeserverpresetname")) {
    const std::string name = Decode(query.at("removeserverpresetname"));
    for (auto it = m_presets.begin(); it != m_presets.end(); ++it)
      if (it->name == name) {
        // Compared before the erase, which invalidates the iterator. Removing the home preset
        // leaves no home, and an unknown name changes nothing but still gets 200.
        if (it->number == m_home)
          m_home = -1;
        m_presets.erase(it);
        break;
      }
    return {200, ""};
  }
  if (has("gotoserverpresetname"))
    return {200, ""};
  return {400, "unknown command\n"};
}

KeptHttpReply CameraTestServer::Param(const std::map<std::string, std::string>& query, const std::string& raw)
{
  std::lock_guard<std::mutex> hold(m_lock);
  const auto action = query.find("action");
  if (action == query.end())
    return {400, "# Error: no action\r\n"};
  if (action->second == "list") {
    const auto group = query.find("group");
    if (group == query.end())
      return {400, "# Error: no group\r\n"};
    std::string body;
    std::size_t at = 0;
    const std::string& names = group->second;
    while (at <= names.size()) {
      const std::size_t comma = names.find(',', at);
      const std::string name = names.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
      // The home position comes from m_home, not from the parameters. With home 2 the line ends in
      // "=2"; with no home the name is left out without an error line.
      if (name == "PTZ.Preset.P0.HomePosition") {
        if (m_home >= 0)
          body += name + "=" + std::to_string(m_home) + kLines;
      } else if (m_parameters.count(name)) {
        body += name + "=" + m_parameters.at(name) + kLines;
      } else {
        // An unknown name gives an error line inside a 200 reply, and the names after it are still
        // answered.
        body += "# Error: Error -1 getting param in group '" + name + "'" + kLines;
      }
      if (comma == std::string::npos)
        break;
      at = comma + 1;
    }
    return {200, body};
  }
  if (action->second == "update") {
    // Walks the raw query instead of the map, so the last value of a repeated name wins. Names not
    // known before are added.
    for (const auto& [k, v] : Split(raw))
      if (k != "action")
        m_parameters[k] = v;
    return {200, "OK\r\n"};
  }
  return {400, "# Error: unknown action\r\n"};
}

} // namespace velmora::testsupport
