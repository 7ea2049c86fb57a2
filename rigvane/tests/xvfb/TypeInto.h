// Typing into a control of a demo program on the X server. A key goes to the control that holds
// the keyboard focus when the program takes the key in, and a click moves the focus only when the
// program handles the click, later: keys pressed straight after a click can reach the control
// that had the focus before, or none. So the keys wait for the demo's report that the focus is in
// the clicked control ("focus=<key>"), and are pressed again when the demo does not report the
// text they make ("<key>.text=<text>").
#pragma once

#include "pemrin/tests/xvfb/XvfbSession.h"

#include <chrono>
#include <map>
#include <string>

namespace xvfbtest {

// Clicks the box the demo reported under `key`, waits for the focus there and presses `keys`
// into `window`, until the demo reports `text` in the control (`tries` times at most); empty
// when it did, else what failed with the demo's output.
inline std::string TypeInto(const XServer& x, XServer::Origin origin, const std::string& window,
                            const std::map<std::string, std::string>& report, const fs::path& out,
                            const std::string& key, const std::string& keys, const std::string& text,
                            int tries = 3)
{
  using namespace std::chrono_literals;
  bool focused = false;
  for (int i = 0; i < tries; ++i) {
    focused = ClickReported(x, origin, report, key) && WaitForValue(out, "focus", key, 15s);
    if (focused && x.KeysInto(window, keys) && WaitForValue(out, key + ".text", text, 15s))
      return {};
  }
  return "typing " + keys + " into " + key + ": no \"" + text + "\"" + (focused ? "" : " (no focus)") + "\n" +
         ReadAll(out);
}

} // namespace xvfbtest
