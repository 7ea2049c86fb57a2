// CNoReverseSwitch: the reverse switch of a machine without one ("None"). It is neither installed
// nor enabled, never reports reversing and keeps no state; its record in the machine file is the
// base's, named "None".
#pragma once

#include "dovrel/implement/ReverseSwitch.h"

class CNoReverseSwitch : public CReverseSwitch {
public:
  // Reads nothing from the file.
  explicit CNoReverseSwitch(CXMLMachineFile& file) : CReverseSwitch(file) {}
  // Copies nothing: the switch has no state.
  CNoReverseSwitch(const CNoReverseSwitch& other) : CReverseSwitch(other) {}
  CNoReverseSwitch& operator=(const CNoReverseSwitch&) { return *this; }

  static CString StaticIdentifier() { return L"None"; }

  ~CNoReverseSwitch() override;
  bool ReverseSwitchEnabled() override { return false; }
  CString Identifier() const override { return StaticIdentifier(); }

protected:
  void Reset() override {}
};
