// CNiveltronic3D: the CAN link (250 kbit/s, 11-bit identifiers) to the outside Niveltronic
// levelling controller -- the Navitronic CAN controller without steering. It sends the
// elevation frame 0x323 (side elevations or cross slope, velocity), the stationing frame 0x243
// and the status frame 0x263, and takes the two main slopes with two 2D elevations (0x2C3) and
// the controller's status (0x3C3); it sends no steering frame, ignores the table-extension frame
// 0x1C3 and reports no table extension.
//
// Threads: see navitronic_can::ControllerCore, which holds the frames and the state.
#pragma once

#include "dovrel/machine_controllers/NavitronicCANBase.h"

// Where the 3D sensor sits: on the screed's left, on its right, or elsewhere.
enum Niveltronic3DSensorMounting : int {
  NIVELTRONIC_3D_SENSOR_LEFT = 0,
  NIVELTRONIC_3D_SENSOR_RIGHT = 1,
  NIVELTRONIC_3D_SENSOR_OTHER = 2,
};

class CNiveltronic3D : public CNavitronicCANBase {
public:
  static constexpr UINT IDS_NIVELTRONIC_3D = 16146;

  // The file is not read here: the owner calls UpdateParametersFromXML.
  CNiveltronic3D(CXMLMachineFile& file, Niveltronic3DSensorMounting mounting);

  static CString StaticIdentifier() { return L"Niveltronic3D"; }
  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return IDS_NIVELTRONIC_3D; }

  // The pzGPS loss time-out, with two pzGPS receivers only; the id is taken either way.
  int GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus) override;
  bool MenuRequest(UINT id, CWnd** dialog, CWnd* parent, UINT arg, UINT& result) override;
  bool EndMenuRequest(UINT id, int result, bool& changed) override;
  void GetDiagnosticPages(std::vector<VU21TabDialog*>& pages, VU21GenericDlg* sheet) override;
  using CHalvexCAN::GetDiagnosticPages;

  // Sent 0x323, 0x243, 0x263; a counter that stays 0; received 0x2C3, 0x3C3.
  virtual void GetPacketCounts(int& elevation, int& stationing, int& status, int& unused, int& slopes,
                               int& controllerStatus);

  // No steering gains.
  bool CanDoSteerinGain() override { return false; }
  double SteeringGainFront() override { return 0.0; }
  double SteeringGainRear() override { return 0.0; }
  double CrossTrackGainFront() override { return 0.0; }
  double CrossTrackGainRear() override { return 0.0; }
  void SetSteeringGainFront(double) override {}
  void SetSteeringGainRear(double) override {}
  void SetCrossTrackGainFront(double) override {}
  void SetCrossTrackGainRear(double) override {}
};
