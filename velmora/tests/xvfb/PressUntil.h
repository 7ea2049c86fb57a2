// Pressing a key into the program until it shows its effect: a program whose window has just
// come up and settled may still drop its first key, so the key is pressed again when the effect
// has not come within the look's own time.
#pragma once

namespace xvfbprogram {

// Calls `press()` and then `shown()` (which waits for the effect up to a time of its own) until
// `shown()` holds, `tries` times at most; whether it held.
template <class Press, class Shown> bool PressUntil(Press press, Shown shown, int tries = 4)
{
  for (int i = 0; i < tries; ++i) {
    press();
    if (shown())
      return true;
  }
  return false;
}

} // namespace xvfbprogram
