// CNoSlopeSensor: the stand-in slope sensor named "None". Implements and machines hold two of
// them (main and cross) in place of missing sensors, so that their sensor pointers are never
// null. It keeps a pushed slope of its own (the no-value marker at first), takes no controller,
// is never in use and is never written to the machine file.
#pragma once

#include "dovrel/slope/SlopeSensor.h"

#include <atomic>

class CNoSlopeSensor : public CSlopeSensor {
public:
  explicit CNoSlopeSensor(CXMLMachineFile& file);

  static CString StaticIdentifier() { return L"None"; }
  CString Identifier() const override;

  // Keeps the value as its own slope; the base's slope and events are not touched.
  void NewSlope(double slope) override;
  // The base's simulated slope while a simulation runs, otherwise its own; always true.
  bool GetSlope(double& slope) override;
  void SetControlInterface(CSlopeControlInterface* controller) override;
  void BuildXML(CXMLMachineFile& file) override;
  bool InUse() override;

protected:
  void CalculateSlope() override;

private:
  std::atomic<double> m_ownSlope{2e-308};
};
