// CGenericElevation: the simplest guided machine. One GNSS receiver named "Cab" gives its
// position; the elevation of its primary point of interest is guided against the design surface
// (the cut/fill goes to its implement). It steers nothing of its own, offers navigation, and
// carries the placeholder outline of a machine without a picture of its own.
//
// Its simulator replaces the receiver by a GNSS simulator built from the machine's own
// configuration, starting at (0, 0, 0).
#pragma once

#include "rigvane/machine/Machine.h"

#include <memory>

class CGNSSRadioDlg;
struct GPSSimulatorSeams;

class CGenericElevation : public CMachine {
public:
  CGenericElevation(const CString& name, CXMLMachineFile& file);
  ~CGenericElevation() override;

  static CString StaticIdentifier() { return L"Generic Elevation"; }
  static constexpr UINT kStringId = 13463;
  // The receiver's name in the machine file.
  static constexpr const wchar_t* kReceiverName = L"Cab";

  // The type writes no record of its own.
  void BuildXML(CXMLMachineFile& file) override;
  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return kStringId; }
  UINT MenuIconID() const override { return 0; }
  bool PlatformOK() const override { return true; }
  bool CanUseGPS() override { return true; }
  // No sensor may be mounted on the cab, although the receiver is named so.
  bool SensorOnCabOK(const CString&) override { return false; }
  // Empties the list and appends the radio page of the receiver "Cab" and the switches page (the
  // machine factory takes the pages it is handed as its own).
  void GetSetupPages(std::vector<CRigvanePage*>& pages, const CString& sensorId, SensorMountPoint mountPoint, CMachineOptionsDlg* options) override;
  bool AllowNavigation() override { return true; }
  // Replaces the receiver by a simulator made from the machine's own configuration; true.
  bool StartSimulator() override;
  // Cut/fill at the primary point of interest against the receiver's design surface, handed to
  // the implement; false (nothing changes) when there is no design below the point.
  bool CalcControlData() override;

  // The clock and tick of the simulator StartSimulator makes (the system's by default).
  void SetSimulatorSeams(const GPSSimulatorSeams& seams);
  // The receiver (a simulator after StartSimulator).
  CPositionSensor* Receiver() const { return m_gps; }

protected:
  // A bare machine, used to ask the type for its properties: no receiver.
  CGenericElevation();

  CPositionSensor* m_gps = nullptr;
  CGNSSRadioDlg* m_radioPage = nullptr; // made by GetSetupPages; the factory owns it

private:
  std::unique_ptr<GPSSimulatorSeams> m_simulatorSeams;
};
