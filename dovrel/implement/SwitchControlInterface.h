// CSwitchControlInterface: how a machine reads the operator's switches (auto, raise, lower,
// momentary, survey and reverse, left and right) from a machine controller or a switch box. The
// controllers implement it beside their other control interfaces; it has no state of its own.
//
// Contract of every implementation: a switch query takes the implementation's lock, copies the
// switch's state and press count, sets the stored count to 0 and releases the lock. Queries come
// from the machine's thread (about every 100 ms); the controllers' receive threads update the
// states under the same lock.
#pragma once

#include "dovrel/sensor/ControlInterface.h"
#include "platform/base/WinTypes.h"

// One switch as the controller last saw it.
struct SwitchData {
  // Four one-byte flags: [0] the switch is available, [2] it is on, and for the survey switches
  // [1] as well; the other bytes are the controllers'.
  BYTE State[4] = {};
  // Presses counted since the previous query of this switch.
  INT Count = 0;

  bool Available() const { return State[0] != 0; }
  bool On() const { return State[2] != 0; }
};
static_assert(sizeof(SwitchData) == 8, "two 32-bit words");

// The kind of switch input.
enum SwitchConfiguration : ULONG {
  SWITCH_CONFIG_NONE = 0,
  SWITCH_CONFIG_SIMPLE = 1,
  SWITCH_CONFIG_SIMPLE_DUAL = 2,
  SWITCH_CONFIG_SMARTKNOB = 3, // also what a CAN controller without a switch device reports
  SWITCH_CONFIG_RSI = 4,
  SWITCH_CONFIG_CAN_INPUT = 5,
  SWITCH_CONFIG_SIMPLE_MOMENTARY = 6,
  SWITCH_CONFIG_SMART_MOMENTARY = 7,
  SWITCH_CONFIG_SMART_MOMENTARY_DUAL = 8,
};

class CSwitchControlInterface : public virtual CControlInterface {
public:
  CSwitchControlInterface() = default;
  CSwitchControlInterface(const CSwitchControlInterface& other) : CControlInterface(other) {}
  CSwitchControlInterface& operator=(const CSwitchControlInterface& other)
  {
    CControlInterface::operator=(other);
    return *this;
  }
  ~CSwitchControlInterface() override = default;

  virtual SwitchData ReverseSwitch() = 0;
  virtual SwitchData AutoLeftSwitch() = 0;
  virtual SwitchData AutoRightSwitch() = 0;
  virtual SwitchData AutoSideShiftSwitch() = 0;
  virtual SwitchData RaiseLeftSwitch() = 0;
  virtual SwitchData RaiseRightSwitch() = 0;
  virtual SwitchData LowerLeftSwitch() = 0;
  virtual SwitchData LowerRightSwitch() = 0;
  virtual SwitchData MomentaryLeftSwitch() = 0;
  virtual SwitchData MomentaryRightSwitch() = 0;
  virtual SwitchData SurveyLeftSwitch() = 0;
  virtual SwitchData SurveyRightSwitch() = 0;
  // True when the controller accepted the configuration.
  virtual bool SetSwitchConfiguration(SwitchConfiguration configuration) = 0;
  virtual ULONG GetSwitchConfiguration() = 0;
  virtual void SetSimpleSwitchTypeDual(bool dual) = 0;
  // The implementation signals `event` when a switch changes.
  virtual void SetSwitchChangeEvent(HANDLE event) = 0;
  // True while the switch states may be used.
  virtual bool SwitchDataIsValid() = 0;
};
