// CLEDController: the small front through which the adjust dialogs light the knob arrows and set
// the LED range of a control box that drives the knobs' LED bars. Every request goes to the box
// only while it is connected; otherwise it answers false and touches nothing.
//
// The interface pointer is read and written under the controller's lock, so a dialog may ask
// while the machine sets or clears the box on another thread. The box itself is not owned.
#pragma once

#include <mutex>

class CLEDControlInterface;

class CLEDController {
public:
  // The knobs' arrow LEDs (bits 20 to 23 of a box's pattern).
  static constexpr unsigned long kArrowPattern = 0xF00000;

  CLEDController() = default;
  CLEDController(const CLEDController&) = delete;
  CLEDController& operator=(const CLEDController&) = delete;
  virtual ~CLEDController() = default;

  virtual void SetControlInterface(CLEDControlInterface* leds);

  bool SetLeftKnobArrowsON();
  bool ClearLeftLEDs();
  bool SetRightKnobArrowsON();
  bool ClearRightLEDs();
  // The box's range into `range` and true; false with `range` untouched.
  bool LEDRange(unsigned short& range);
  bool SetLEDRange(unsigned short range);

private:
  // Runs `request` on the connected box under the lock; false when there is none.
  template <class Request> bool WithConnected(Request request);

  std::mutex m_lock;
  CLEDControlInterface* m_leds = nullptr;
};
