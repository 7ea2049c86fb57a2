// What the tests that run a demo program of this folder on a private X server (Xvfb) share:
// starting the program on the server, the "key=value" report it writes, boxes of screen pixels
// and saved PNG pictures.
#pragma once

#include "testsupport/ChildProcess.h"
#include "testsupport/TempFolder.h"
#include "testsupport/WaitFor.h"
#include "testsupport/XScreenGrab.h"
#include "testsupport/XServer.h"

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace xvfbtest {

namespace fs = std::filesystem;

using testsupport::ReadAll;
using testsupport::XServer;

// Why a test on the X server cannot run here (Xvfb or, when `clicks`, the input sender missing); empty
// when it can.
std::string MissingTools(bool clicks);

// A demo program started on the X server with the SDL2 display back end and a 1280 x 800 screen,
// in a temporary folder and a session (VELMORA_SESSION) of its own. Its report and saved screen
// are "<stem>-output.txt" and "<stem>-screen.png" in that folder, which a failed test keeps;
// the screen's path is its first argument.
class Demo {
  testsupport::TempFolder m_temp;

public:
  Demo(const XServer& server, const std::string& program, const std::string& stem,
       const std::vector<std::string>& moreArgs = {});
  Demo(const Demo&) = delete;
  Demo& operator=(const Demo&) = delete;
  bool Started() const { return m_child.Started(); }
  int Wait(std::chrono::milliseconds timeout) { return m_child.Wait(timeout); }
  // Ends a demo that holds its dialog up once its screen is saved ("<shot>.release").
  void Release() const;

  const fs::path shot;
  const fs::path out;

private:
  testsupport::ChildProcess m_child;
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

// Clicks the centre of the box the program reported under `key` (its window at `origin`); false when
// the report has no such box or the box is empty.
bool ClickReported(const XServer& x, XServer::Origin origin, const std::map<std::string, std::string>& report,
                   const std::string& key);

xgrab::Picture LoadPng(const fs::path& path);
// Whether a 0xRRGGBB colour is dark enough to be text.
bool IsDark(uint32_t c);
// How many pixels of the box are dark.
int DarkPixels(const xgrab::Picture& p, const Box& b);

// Where the program's window sits, once the X server shows the demo's dialog: the centre of
// `control` (a box the demo reported as it set the dialog up) no longer shows the desktop that
// the screen's corner shows. A click sent sooner may reach the program before its dialog is up,
// and go nowhere. The window's origin either way.
XServer::Origin ShownOrigin(const XServer& x, const Box& control, std::chrono::milliseconds timeout);

// The X window id of the demo's top window (named "Velmora", as the program's windows are), for
// keys sent to it; empty when there is none.
std::string ProgramWindow(const XServer& x);

// Taps the reported box of each key in turn, each once the program has reported ("typed=") the
// text the key before gave; an empty text when every key was tapped and seen, else what failed.
std::string TapInTurn(const XServer& x, const std::map<std::string, std::string>& report, const fs::path& out,
                      const std::vector<std::pair<std::string, std::string>>& keysAndTyped);

} // namespace xvfbtest
