/*
 * Every LED request below is a small lambda passed to WithConnected, which takes the lock, checks
 * the box and runs the lambda on it. SetControlInterface takes the same lock, so once it returns
 * no request is still using the previous box.
 */
#include "dovrel/implement/LEDController.h"

#include "dovrel/implement/LEDControlInterface.h"

void CLEDController::SetControlInterface(CLEDControlInterface* leds)
{
  std::lock_guard<std::mutex> hold(m_lock);
  m_leds = leds;
}

template <class Request> bool CLEDController::WithConnected(Request request)
{
  // The lock is held through the box's own call. std::mutex is not recursive, so a box must not
  // call back into this controller from a request.
  std::lock_guard<std::mutex> hold(m_lock);
  if (!m_leds || m_leds->ControlCommsState() != COMMS_CONNECTED)
    return false;
  return request(*m_leds);
}

bool CLEDController::SetLeftKnobArrowsON()
{
  return WithConnected([](CLEDControlInterface& leds) { return leds.SetLeftLED(kArrowPattern); });
}

bool CLEDController::ClearLeftLEDs()
{
  return WithConnected([](CLEDControlInterface& leds) { return leds.ClearLeftLED(); });
}

bool CLEDController::SetRightKnobArrowsON()
{
  return WithConnected([](CLEDControlInterface& leds) { return leds.SetRightLED(kArrowPattern); });
}

bool CLEDController::ClearRightLEDs()
{
  return WithConnected([](CLEDControlInterface& leds) { return leds.ClearRightLED(); });
}

bool CLEDController::LEDRange(unsigned short& range)
{
  return WithConnected([&range](CLEDControlInterface& leds) {
    range = leds.LEDRange();
    return true;
  });
}

bool CLEDController::SetLEDRange(unsigned short range)
{
  return WithConnected([range](CLEDControlInterface& leds) { return leds.SetLEDRange(range); });
}
