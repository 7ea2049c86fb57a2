// CKordel: the control-box system as the tuning dialogs see it -- a valve, switch and LED
// controller that also keeps the smart link, the blade time constant and the mainfall cut-out
// and can reset its permanent memory. The control-box controller implements these operations
// with its own packets; the dialogs hold only this interface.
#pragma once

#include "dovrel/implement/LEDControlInterface.h"
#include "dovrel/implement/SwitchControlInterface.h"
#include "dovrel/implement/ValveControlInterface.h"

class CKordel : public CValveControlInterface, public CSwitchControlInterface, public CLEDControlInterface {
public:
  // The value a setting reads when the box gives none.
  static constexpr unsigned short kNoValue = 0xFFFF;

  // Tells the box to reset its permanent memory to factory defaults; true when it did.
  virtual bool ResetEEPROM() = 0;
  // Store the value and send it to the box; false when the box does not answer.
  virtual bool SetSmartLink(unsigned short value) = 0;
  virtual bool SetBladeTimeConstant(unsigned short value) = 0;
  virtual bool SetMainfallCutOut(unsigned short value) = 0;
  // Ask the box; the stored value when it does not answer.
  virtual unsigned short SmartLink() = 0;
  virtual unsigned short BladeTimeConstant() = 0;
  virtual unsigned short MainfallCutOut() = 0;
};
