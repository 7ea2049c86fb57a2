// A private X server (Xvfb) for tests that run a program on a real display. The server picks a
// free display itself and says which one once it accepts connections, so nothing is guessed
// and nothing waits longer than the server takes to start.
#pragma once

#include "testsupport/ChildProcess.h"

#include <chrono>
#include <memory>
#include <string>

namespace testsupport {

class XServer {
public:
  // Whether Xvfb is installed.
  static bool Installed();
  // Whether xdotool, which works a program through the server, is installed.
  static bool XDoInstalled();

  // Starts Xvfb with one screen of `screen` ("1280x800x24").
  explicit XServer(const std::string& screen = "1280x800x24",
                   std::chrono::milliseconds startTimeout = std::chrono::seconds(20));
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  // Whether the server started and accepts connections.
  bool Running() const { return m_number >= 0; }
  // The display's number and its name for DISPLAY (":91").
  int Number() const { return m_number; }
  std::string Display() const
  {
    std::string display = ":";
    display += std::to_string(m_number);
    return display;
  }
  void Stop();

  // Runs xdotool on this display with `args` (shell words); false when it failed.
  bool XDo(const std::string& args) const;
  // What xdotool with `args` writes to its standard output.
  std::string XDoOutput(const std::string& args) const;

  // Where the window that holds a program's whole screen (named "Velmora") sits on the display,
  // once it is there and shown.
  struct Origin {
    int x = 0;
    int y = 0;
  };
  Origin ScreenWindowOrigin() const;
  // Moves the pointer to the program's screen point (x, y) and clicks the left button. One
  // xdotool run takes both, so the server sees the move before the click without a wait.
  bool ClickAt(Origin origin, int x, int y) const;
  // Focuses the X window `window` (an id xdotool found), puts the pointer on its corner (5, 5),
  // where it hovers over nothing the keys open, and presses `keys` (xdotool key names) with
  // `delay` milliseconds between them (the server queues them for the program in order, so the
  // gap only spaces them out). Nothing waits for a pointer that is already there.
  bool KeysInto(const std::string& window, const std::string& keys, int delay = 20) const;

private:
  std::unique_ptr<ChildProcess> m_server;
  int m_number = -1;
};

} // namespace testsupport
