// A private X server (Xvfb) for tests that run a program on a real display. The server picks a
// free display itself and says which one once it accepts connections, so nothing is guessed
// and nothing waits longer than the server takes to start.
#pragma once

#include "testsupport/ChildProcess.h"
#include "testsupport/XInput.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <string>

namespace testsupport {

class XServer {
public:
  // Whether Xvfb is installed.
  static bool Installed();
  // Whether the build can work a program through the server (XInput: keys, clicks, searches).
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

  // Runs the input commands `args` (XInput::Run's words) on this display; false when one failed.
  bool XDo(const std::string& args) const;
  // What the commands `args` print (window ids, geometry, names).
  std::string XDoOutput(const std::string& args) const;
  // The input sender on this display, connected on first use.
  XInput& Input() const;

  // Where the window that holds a program's whole screen (named "Velmora") sits on the display,
  // once it is there and shown.
  struct Origin {
    int x = 0;
    int y = 0;
  };
  Origin ScreenWindowOrigin() const;
  // Moves the pointer to the program's screen point (x, y) and clicks the left button; the
  // server sees the move before the click.
  bool ClickAt(Origin origin, int x, int y) const;
  // Focuses the X window `window` (an id a search found), puts the pointer on its corner (5, 5),
  // where it hovers over nothing the keys open, and presses `keys` (keysym names, chords) with
  // `delay` milliseconds between them (the server queues them for the program in order, so the
  // gap only spaces them out and is kept short). Nothing waits for a pointer that is already there.
  bool KeysInto(const std::string& window, const std::string& keys, int delay = 5) const;

private:
  std::unique_ptr<ChildProcess> m_server;
  int m_number = -1;
  mutable std::unique_ptr<XInput> m_input;
  mutable std::mutex m_inputLock;
};

} // namespace testsupport
