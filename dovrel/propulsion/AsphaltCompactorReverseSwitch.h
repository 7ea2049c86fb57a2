// CAsphaltCompactorReverseSwitch: the reverse switch of an asphalt compactor. It has no hardware
// of its own: the compactor machine sets whether one is installed and whether the machine is
// reversing from the direction its compaction sensor reports. The position sensor's own
// reversing logic is left alone.
#pragma once

#include "dovrel/implement/ReverseSwitch.h"

class CAsphaltCompactorReverseSwitch : public CReverseSwitch {
public:
  // The file is not read.
  explicit CAsphaltCompactorReverseSwitch(CXMLMachineFile& file);
  CAsphaltCompactorReverseSwitch(const CAsphaltCompactorReverseSwitch& other) = default;
  CAsphaltCompactorReverseSwitch& operator=(const CAsphaltCompactorReverseSwitch& other) = default;
  ~CAsphaltCompactorReverseSwitch() override;

  static CString StaticIdentifier() { return L"AsphaltCompactorReverseSwitch"; }
  CString Identifier() const override;
  bool ReverseSwitchInstalled() override;
  bool ReverseSwitchEnabled() override;

  // The two flags are independent of each other.
  void SetInstalled(bool installed) { m_installed = installed; }
  void SetEnabled(bool enabled) { m_enabled = enabled; }

private:
  bool m_installed = false;
  bool m_enabled = false;
};
