// Reads what an X server shows in a top-level window, found by its name. Kept apart from the
// test so that the X library's macros stay out of it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace xgrab {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels; // 0xRRGGBB, rows top-down
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Whether the X library was available when this was built.
bool Available();
// The window named `name` on X display `display` (":91"); empty when there is none.
Picture GrabNamedWindow(const std::string& display, const std::string& name);
// The window of X id `window`; empty when it is not there or not shown, also when it went after
// its id was found (an X error then fails the grab instead of ending the process).
Picture GrabWindow(const std::string& display, unsigned long window);

// Sends the window named `name` a key event (a press, or a release) of the key `keysym` (an X key
// name, "h") as the server would deliver it, from a connection of this process, and waits until
// the server has handled it. False when the window is not there or the key is unknown.
bool SendKey(const std::string& display, const std::string& name, const std::string& keysym, bool press);

// The text property `property` ("_VELMORA_ACTIVE_CAPTION") of the window named `name`, as UTF-8;
// empty when the window or the property is not there.
std::string TextProperty(const std::string& display, const std::string& name, const std::string& property);

// Asks the program that owns the window named `name` whether it is quiet, and waits up to
// `timeoutMs` for its answer: it sets the window's property "_VELMORA_QUIET_ASKED" to a text of
// its own, and the program copies that text into "_VELMORA_QUIET" once it has handled every event
// the server sent it before the question and shown what they drew. True when the answer came;
// false at once when the window goes before it (the question then stands on no window: asking
// again finds the program's window of the moment).
// Every key or pointer event sent before the call (by a program that has ended, or through this
// process's own connections) has then reached the program and been handled.
bool WaitQuiet(const std::string& display, const std::string& name, int timeoutMs);

// A black window of another program over part of the display, as a message box of a second
// copy would be: raised and given the keyboard (to be lost with it: the focus reverts to none).
// It goes with the object.
class Cover {
public:
  // Black, or filled with `rgb` (0xRRGGBB, in the screen's nearest colour at its depth).
  Cover(const std::string& display, int x, int y, int width, int height, uint32_t rgb = 0);
  ~Cover();
  Cover(const Cover&) = delete;
  Cover& operator=(const Cover&) = delete;
  bool Shown() const { return m_window != 0; }
  // The window's X id (0 when it could not be made).
  unsigned long Id() const { return m_window; }

private:
  void* m_display = nullptr;
  unsigned long m_window = 0;
};

// What the desktop has seen of top-level windows since the watch began: the windows mapped on
// the root (a window that appears) and those destroyed after being mapped (one that goes).
// Every client's windows count, this process's covers among them: a test reads it before it makes
// any.
class TopLevelWatch {
public:
  explicit TopLevelWatch(const std::string& display);
  ~TopLevelWatch();
  TopLevelWatch(const TopLevelWatch&) = delete;
  TopLevelWatch& operator=(const TopLevelWatch&) = delete;
  struct Seen {
    int mapped = 0;
    int destroyedAfterMapping = 0;
  };
  // Reads every notice the server has sent so far (a round trip first).
  Seen Read();

private:
  void* m_display = nullptr;
  std::vector<unsigned long> m_mapped;
  Seen m_seen;
};

} // namespace xgrab
