// CGenericNMEAGPS: the position sensor for a GNSS receiver of no particular make. It stands in
// the machine's sensor list with its own identity, shows its status button, keeps its settings
// in the machine file and answers the quality questions from the receiver state. The receiver
// has no live link here: every connection attempt ends in the not-responding report (string
// 15710, to the connecting dialog, the observer and the sensor log) and the sensor never
// connects.
#pragma once

#include "dovrel/gnss/AutonomousGPS.h"

class CGenericNMEAGPS : public CAutonomousGPS {
public:
  static constexpr int kReceiverType = 11;

  CGenericNMEAGPS(const CString& name, CXMLMachineFile& file, HANDLE changeEvent, ButtonFactory buttonFactory = {});
  ~CGenericNMEAGPS() override;

  static CString StaticIdentifier() { return L"GenericNMEAGPS"; }
  CString Identifier() const override { return StaticIdentifier(); }
  // The button shows the link down, the sensor closes (the receiver's own closing is not run),
  // the satellite list empties; always true.
  bool CloseComms() override;

protected:
  // The connection attempt: the not-responding report (nothing when the user cancelled); false.
  bool OpenSensorComms(bool flag) override;
};
