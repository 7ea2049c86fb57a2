// CParkBully: the CAN link to the controller of a Park Bully machine (29-bit identifiers at
// 250 kbit/s). The machine model hands it elevation corrections of four legs and the cross-track
// errors and leg angles of a front and a rear track; it writes them as centred commands into
// the elevation and steering frames and sends them in its two cycles
// (park_bully::CommandController). It reads nothing from the bus, has no gains, no slope input,
// no valve operations and no cab menu.
//
// The class is abstract: a library user derives from it and supplies SetUseSteeringControl,
// SetSteeringWorkingWindow, SetSteeringWorkingWindowTimeout, SetWorkingWindowTimeout and
// SetUseElevationControl.
//
// Threads: setters and cycles run on the machine model's thread, the diagnostics page on the UI
// thread (it reads the kept bytes and values and edits the multipliers, the track length and the
// pzGPS loss time-out).
#pragma once

#include "dovrel/machine_controllers/ParkBullyController.h"

class CParkBullyDiagnosticsDlg;

// The interfaces of the Park Bully controller, in their order.
struct CParkBullyBases : public CImplementControlInterface,
                         public CSteeringControlInterface,
                         public CHalvexCAN {};

class CParkBully : public park_bully::CommandController<CParkBullyBases> {
public:
  static constexpr UINT IDS_PARK_BULLY = 15641;
  static constexpr int kPacketBytes = 16;

  // The file is not read here: the owner calls UpdateParametersFromXML.
  explicit CParkBully(CXMLMachineFile& file);
  ~CParkBully() override;
  CParkBully(const CParkBully&) = delete;
  CParkBully& operator=(const CParkBully&) = delete;

  static CString StaticIdentifier() { return L"ParkBully"; }

  // ---- CControlInterface ----
  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return IDS_PARK_BULLY; }
  void BuildXML(CXMLMachineFile& file) override;
  void UpdateParametersFromXML(CXMLMachineFile& file) override;
  void GetDiagnosticPages(std::vector<VU21TabDialog*>& pages, VU21GenericDlg* sheet) override;
  using CHalvexCAN::GetDiagnosticPages;
  void EndDiagnostics() override;

  bool FrontAndRearControl() override { return false; }

  // ---- pages ----
  // The elevation data (neutral while stopped) and the steering frame's eight bytes.
  virtual void GetPacketContents(std::vector<BYTE>& bytes);
  virtual void GetPacketCounts(int& elevation, int& steering, int& stop);
  virtual void GetDiagnosticData(double& frontLegAngle, double& frontError, double& rearLegAngle,
                                 double& rearError, double& velocity, bool& stopped, bool& reversing);

private:
  CParkBullyDiagnosticsDlg* m_page = nullptr;
};
