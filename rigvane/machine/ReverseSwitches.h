// The reverse switches defined beside the machine factory. Neither holds data of its own.
//   CI2CReverseSwitch ("Kordel"): the switch of the Kordel controller's I2C bus; it reports no
//     installed switch (the controller's switch box reports the direction instead).
//   COrvanSquaredReverseSwitch ("OrvanSquared"): installed, and it tells the position sensor to
//     treat the machine as reversing. Not in the factory's registry: only code that names it
//     creates it.
#pragma once

#include "dovrel/implement/ReverseSwitch.h"

class CI2CReverseSwitch : public CReverseSwitch {
public:
  // Reads nothing from the file.
  explicit CI2CReverseSwitch(CXMLMachineFile& file) : CReverseSwitch(file) {}
  // Copies nothing: the switch has no state.
  CI2CReverseSwitch(const CI2CReverseSwitch& other) : CReverseSwitch(other) {}
  CI2CReverseSwitch& operator=(const CI2CReverseSwitch&) { return *this; }
  ~CI2CReverseSwitch() override;

  static CString StaticIdentifier() { return L"Kordel"; }
  CString Identifier() const override { return StaticIdentifier(); }
  bool ReverseSwitchInstalled() override { return false; }
};

class COrvanSquaredReverseSwitch : public CReverseSwitch {
public:
  // Reads nothing from the file.
  explicit COrvanSquaredReverseSwitch(CXMLMachineFile& file) : CReverseSwitch(file) {}
  // Copies nothing: the switch has no state.
  COrvanSquaredReverseSwitch(const COrvanSquaredReverseSwitch& other) : CReverseSwitch(other) {}
  COrvanSquaredReverseSwitch& operator=(const COrvanSquaredReverseSwitch&) { return *this; }
  ~COrvanSquaredReverseSwitch() override;

  static CString StaticIdentifier() { return L"OrvanSquared"; }
  CString Identifier() const override { return StaticIdentifier(); }
  bool ReverseSwitchInstalled() override { return true; }
  bool PositionSensorReversing() override { return true; }
};
