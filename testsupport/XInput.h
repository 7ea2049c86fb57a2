// Input to a program on an X server, sent from the test's own process through the server's test
// extension (XTest): keys by their keysym names and chords ("ctrl+o"), typed text, pointer moves
// and button presses, and windows found by name. Every call has reached the server when it
// returns (the server queues the events for the program in the order they were sent), so a test
// starts no helper program and waits for none.
//
// Run takes the command words the tests have always written ("mousemove 10 20 click 1",
// "search --name '^Velmora$' getwindowgeometry", "key --delay 20 alt+f x", "type --delay 5 'a b'")
// and runs them in turn on the one connection.
//
// Threads: one connection, its calls serialised by a lock; any thread may call.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace testsupport {

class XInput {
public:
  using Window = unsigned long;

  // Whether the build has the X library and its test extension.
  static bool Available();

  // Connects to `display` (":91"); Connected says whether that worked and the server has the
  // test extension.
  explicit XInput(const std::string& display);
  ~XInput();
  XInput(const XInput&) = delete;
  XInput& operator=(const XInput&) = delete;
  bool Connected() const;

  // Presses and lets go `chord`: keysym names joined by '+', the modifiers (ctrl, alt, shift,
  // super, or their keysym names) first ("ctrl+o", "alt+f", "Return", "shift+Tab").
  bool Key(const std::string& chord);
  // Only presses, or only lets go, the keys of `chord`.
  bool KeyDown(const std::string& chord);
  bool KeyUp(const std::string& chord);
  // Types `text` (UTF-8), `delayMs` between two characters; a character no key carries is put on
  // a spare key first.
  bool Type(const std::string& text, int delayMs = 0);

  // Moves the pointer to (x, y) on the screen, or to (x, y) inside `window`.
  bool MoveTo(int x, int y);
  bool MoveInWindow(Window window, int x, int y);
  bool ButtonDown(int button);
  bool ButtonUp(int button);
  bool Click(int button);

  // The windows whose name (WM_NAME or _NET_WM_NAME) holds a match of `pattern` (an extended
  // regular expression), in the server's tree order; with `onlyVisible` only those shown.
  std::vector<Window> Search(const std::string& pattern, bool onlyVisible);
  // Gives `window` the keyboard focus; with `sync` waits until the server says it has it.
  bool Focus(Window window, bool sync);
  // The window that has the keyboard focus (0 when none or not connected).
  Window Focused();
  // Where `window`'s corner lies on the screen and its size; false when it is gone.
  bool Geometry(Window window, int& x, int& y, int& width, int& height);
  std::string Name(Window window);

  // Runs a line of command words: key, keydown, keyup, type (each with --delay ms), mousemove
  // (--window w, --sync), click (--repeat n, --delay ms between), mousedown, mouseup, search (--name, --onlyvisible, --sync),
  // windowfocus (--sync), getwindowgeometry, getwindowname. A window argument is an id, "%1" or
  // "%@" (the windows of the last search); a command without one takes the last search's first.
  // Returns what the queries print (a search that ends the line prints its windows' ids), and in
  // `ok` whether every command worked and every word was understood.
  std::string Run(const std::string& line, bool* ok = nullptr);

private:
  struct Connection;
  std::unique_ptr<Connection> m_x;
  std::mutex m_lock;
};

} // namespace testsupport
