// Typing into a control of a demo program on the X server. A key goes to the control that holds
// the keyboard focus when the program takes the key in, and a click moves the focus only when the
// program handles the click, later: keys pressed straight after a click can reach the control
// that had the focus before, or none. So the keys wait for the demo's report that the focus is in
// the clicked control ("focus=<key>"), and are pressed again when the demo does not report the
// text they make ("<key>.text=<text>").
#pragma once

#include "pemrin/tests/xvfb/XvfbSession.h"
#include "testsupport/WaitFor.h"

#include <chrono>
#include <map>
#include <sstream>
#include <string>

namespace xvfbtest {

// The keys that type `text` (digits, letters, '.' and '-'), each but the first after a space.
inline std::string TextKeys(const std::string& text)
{
  std::string keys;
  for (char c : text) {
    if (!keys.empty())
      keys += ' ';
    keys += c == '.' ? std::string("period") : c == '-' ? std::string("minus") : std::string(1, c);
  }
  return keys;
}

// The keys that clear an edit of up to 12 characters (End, then BackSpace) and type `text`
// (digits, letters, '.' and '-').
inline std::string ClearAndTypeKeys(const std::string& text)
{
  std::string keys = "End";
  for (int i = 0; i < 12; ++i)
    keys += " BackSpace";
  return text.empty() ? keys : keys + " " + TextKeys(text);
}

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

// The position of `text` in a combo's entries as a demo reports them ("|"-joined), or of the first
// entry that starts with it when `prefixOnly`; -1 when absent.
inline int EntryIndex(const std::string& items, const std::string& text, bool prefixOnly = false)
{
  std::istringstream in(items);
  std::string item;
  for (int i = 0; std::getline(in, item, '|'); ++i)
    if (prefixOnly ? item.rfind(text, 0) == 0 : item == text)
      return i;
  return -1;
}

// Clicks the combo the demo reported under `key`, which drops its list, waits for the focus there
// and takes entry `item` with the keys (Home, Down `item` times, F4); empty when the keys went in,
// else what failed with the demo's output. A click that comes while the list of the combo picked
// before is still closing goes to that list, so the click is made again (`tries` times at most)
// until the focus is reported in the combo. When the demo reports the combo's list
// ("<key>.dropped"), the keys wait for the list to be down (the focus may have been in the combo
// before the click was taken) and the pick ends when the list is closed again, so that the next
// click reaches the control it is meant for rather than the list.
inline std::string PickEntry(const XServer& x, XServer::Origin origin, const std::string& window,
                             const std::map<std::string, std::string>& report, const fs::path& out,
                             const std::string& key, int item, int tries = 3)
{
  using namespace std::chrono_literals;
  if (item < 0)
    return "no entry to pick in " + key;
  // A key goes where the focus is when the program takes it in: not before the click has.
  const std::string dropped = key + ".dropped";
  const bool listReported = testsupport::ReadReport(out).count(dropped) > 0;
  bool focused = false;
  for (int i = 0; i < tries && !focused; ++i) {
    if (!ClickReported(x, origin, report, key))
      return "no box " + key;
    focused = WaitForValue(out, "focus", key, 10s) && (!listReported || WaitForValue(out, dropped, "1", 10s));
  }
  if (!focused)
    return "no focus in " + key + (listReported ? " or its list not down" : "") + "\n" + ReadAll(out);
  std::string keys = "Home";
  for (int i = 0; i < item; ++i)
    keys += " Down";
  if (!x.KeysInto(window, keys + " F4"))
    return "keys into " + key + " not sent";
  if (listReported && !WaitForValue(out, dropped, "0", 30s))
    return "the list of " + key + " stayed down\n" + ReadAll(out);
  return {};
}

} // namespace xvfbtest
