// What the tests that run a program on a private X server (Xvfb) share: child processes, the
// server itself, the "key=value" report a program writes, boxes of screen pixels, saved PNG
// pictures and xdotool.
#pragma once

#include "testsupport/ChildProcess.h"
#include "testsupport/XScreenGrab.h"
#include "testsupport/XServer.h"

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace xvfbtest {

namespace fs = std::filesystem;

using Child = testsupport::ChildProcess;
using testsupport::ReadAll;

// An Xvfb server of 1280 x 800 pixels on a display it chooses itself.
class XServer : public testsupport::XServer {
public:
  using testsupport::XServer::XServer;
  // ":<number>"
  std::string Name() const { return Display(); }
};

// The "key=value" lines of a program's output, once `key` has appeared (or the time is up).
std::map<std::string, std::string> WaitForReport(const fs::path& path, const std::string& key,
                                                 std::chrono::milliseconds timeout);

// Waits until the latest "key=value" line for `key` carries `value`; whether it came in time.
bool WaitForValue(const fs::path& path, const std::string& key, const std::string& value,
                  std::chrono::milliseconds timeout);

struct Box {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  int CentreX() const { return (left + right) / 2; }
  int CentreY() const { return (top + bottom) / 2; }
};

// "<left>,<top>,<right>,<bottom>"; an empty box when the text is not one.
Box ParseBox(const std::string& text);

xgrab::Picture LoadPng(const fs::path& path);
// Whether a 0xRRGGBB colour is dark enough to be text.
bool IsDark(uint32_t c);
// How many pixels of the box are dark.
int DarkPixels(const xgrab::Picture& p, const Box& b);

// Runs xdotool on the X display with `args`; false when it failed.
bool XDo(const XServer& server, const std::string& args);
// The standard output of xdotool with `args`.
std::string XDoOutput(const XServer& server, const std::string& args);
// Whether xdotool can be run.
bool HaveXDo();

// Where the program's window that holds its whole screen (named "Velmora") sits on the X display.
struct Origin {
  int x = 0;
  int y = 0;
};
Origin ScreenWindowOrigin(const XServer& server);
// Moves the pointer to the program's screen point (x, y) and clicks the left button.
bool ClickAt(const XServer& server, Origin origin, int x, int y);

} // namespace xvfbtest
