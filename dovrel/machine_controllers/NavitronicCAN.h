// CNavitronicCAN: the CAN link (250 kbit/s, 11-bit identifiers) to the outside Navitronic paver
// controller. The machine model hands it the cross slope or the side elevations, velocity,
// steering radius, cross-track error, table extensions, stationing and the distances from the 3D
// sensor to the two screed sides; they go out in four fixed frames (0x323 elevation, 0x223
// steering, 0x243 stationing, 0x263 status) written on the caller's thread. The controller
// answers with the measured table extensions and cross slope (0x1C3), the two main slopes with
// two 2D elevations (0x2C3) and its status (0x3C3): they feed three slope sensors and the two
// Navitronic 2D sensors this object serves. The cab menu edits the steering offset (sent in the
// stationing frame) and the pzGPS loss time-out.
//
// Threads: see navitronic_can::ControllerCore, which holds the frames and the state.
#pragma once

#include "dovrel/machine_controllers/NavitronicCANBase.h"

// Where the 3D sensor sits: on the screed's left, on its right, or elsewhere.
enum NavitronicCANSensorMounting : int {
  NAVITRONIC_CAN_SENSOR_LEFT = 0,
  NAVITRONIC_CAN_SENSOR_RIGHT = 1,
  NAVITRONIC_CAN_SENSOR_OTHER = 2,
};

class CNavitronicCAN : public CNavitronicCANBase {
public:
  static constexpr UINT IDS_NAVITRONIC_CAN = 15573;
  static constexpr UINT IDS_SET_STEERING_OFFSET = 16029;

  // The file is not read here: the owner calls UpdateParametersFromXML.
  CNavitronicCAN(CXMLMachineFile& file, NavitronicCANSensorMounting mounting);

  static CString StaticIdentifier() { return L"NavitronicCAN"; }
  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return IDS_NAVITRONIC_CAN; }

  // The steering offset at the first id, the pzGPS loss time-out (with two pzGPS receivers only)
  // at the next; both ids are taken either way.
  int GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus) override;
  bool MenuRequest(UINT id, CWnd** dialog, CWnd* parent, UINT arg, UINT& result) override;
  bool EndMenuRequest(UINT id, int result, bool& changed) override;
  void GetDiagnosticPages(std::vector<VU21TabDialog*>& pages, VU21GenericDlg* sheet) override;
  using CHalvexCAN::GetDiagnosticPages;

  // Sent 0x323, 0x223, 0x243, 0x263; received 0x1C3, 0x2C3, 0x3C3.
  virtual void GetPacketCounts(int& elevation, int& steering, int& stationing, int& status, int& extensions,
                               int& slopes, int& controllerStatus);
  // Millivolts, -32767..32767.
  int SteeringOffset() { return m_core.SteeringOffset(); }
};
