// The simulators of the two code-correction receivers: CHalvexCodeDiffGPSSimulator for the
// code-differential receiver and CSBASGPSSimulator for the SBAS receiver. Each joins the GNSS
// simulator and its receiver class over one receiver object, so a simulated machine records and
// shows the receiver's own type while the positions come from the simulator's motion model. The
// receiver is connected from construction on and no device is attached: every receiver command
// is accepted without being sent, so the receiver class's command operations all succeed.
//
// Who answers: the simulator its positions, motion, receiver queries (including the rover set-up)
// and close; the receiver class its identity, menus, diagnostics, position rules and motion
// commands; the driver its fast positioning and position output (the RTK rules).
#pragma once

#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/gnss/ReceiverVariants.h"

// What both simulators share, over the receiver class `Receiver`.
template <class Receiver> class CDifferentialGPSSimulatorT : public CGPSSimulator, public Receiver {
public:
  ~CDifferentialGPSSimulatorT() override;

  static CString StaticIdentifier() { return Receiver::StaticIdentifier(); }
  CString Identifier() const override { return Receiver::Identifier(); }
  UINT StringID() const override { return Receiver::StringID(); }

  // --- Fixed answers ---
  bool Simulator() override { return true; }
  bool UsesDifferentialCorrections() override { return true; }
  bool HasElevationValveControl() override { return false; }
  bool HasSlopeValveControl() override { return true; }
  bool IsSorvikSensor() override { return false; }
  int LinkCorrectionAge() override { return 1; }
  double LinkQuality() override { return 100.0; }
  int LinkCorrectionType() override { return 0; }
  bool SendJCommand(jgps_CommandType, bool = false) override { return true; }
  void SetValveControlInterface(CValveControlInterface*) override {}
  void EnhanceCutFill(double, double&, double&) override {}
  void ProjectChanged() override {}
  void WaitForProjectChangeFinish() override {}
  double PosRMS() override { return CGPSSimulator::PosRMS(); }

  // --- The receiver class's answers ---
  void UpdateVeskLogFlags(UINT& flags) override { Receiver::UpdateVeskLogFlags(flags); }
  void GetDiagnosticPages(std::vector<VU21TabDialog*>& pages, VU21GenericDlg* sheet) override
  {
    Receiver::GetDiagnosticPages(pages, sheet);
  }
  void EndDiagnostics() override { Receiver::EndDiagnostics(); }
  int GetControlMenuIDs(int first, std::vector<MenuTree>& menus) override
  {
    return Receiver::GetControlMenuIDs(first, menus);
  }
  int GetToolMenuIDs(int first, std::vector<MenuTree>& menus) override { return Receiver::GetToolMenuIDs(first, menus); }
  UINT GetSetupMenuFlags() override { return Receiver::GetSetupMenuFlags(); }
  bool PositionDataValid(CString& text, bool differential) override
  {
    return Receiver::PositionDataValid(text, differential);
  }
  using CGPS::PositionDataValid;
  // The simulator's close: the simulation stops; no "dm" goes to a device that is not there.
  bool CloseComms() override { return CGPSSimulator::CloseComms(); }
  bool SetMotionStatic() override { return Receiver::SetMotionStatic(); }
  bool SetMotionRoving() override { return Receiver::SetMotionRoving(); }
  bool CheckAcceptablePositionQuality() override { return Receiver::CheckAcceptablePositionQuality(); }

  // --- The driver's answers ---
  bool StartFastPositioning() override { return CGPS::StartFastPositioning(); }
  bool StopFastPositioning() override { return CGPS::StopFastPositioning(); }
  bool SetPositionOutput(bool output) override { return CGPS::SetPositionOutput(output); }
  jgps_CommandType BinaryMessagingCommand() override { return CGPS::BinaryMessagingCommand(); }

  // The driver's status button, brought up to date from the driver's state (and refreshed by
  // the simulator that does so).
  CSensorButton* GetButton(CWnd* parent, UINT id) override;

protected:
  CDifferentialGPSSimulatorT(const CString& name, CXMLMachineFile& file, HANDLE changeEvent, CGeoPoint& start,
                             std::vector<CPositionSensorSimulator*> others, bool playback);

  // The simulated connection: connected with a valid code-differential fix (7).
  bool OpenSensorComms(bool first) override;
  bool SetRoverMode() override { return CGPSSimulator::SetRoverMode(); }
  // Brings an existing status button up to date as connected; none by default. Called under the
  // driver's connection lock.
  virtual void RefreshButton() {}
  // The constructor's last steps, once the whole object exists.
  void Connect();
};

class CHalvexCodeDiffGPSSimulator : public CDifferentialGPSSimulatorT<CHalvexCodeDifferentialGPS> {
public:
  CHalvexCodeDiffGPSSimulator(const CString& name, CXMLMachineFile& file, HANDLE changeEvent, CGeoPoint& start,
                              std::vector<CPositionSensorSimulator*> others);
  // The simulation thread calls this class's answers: it stops before they go.
  ~CHalvexCodeDiffGPSSimulator() override
  {
    StopSimulationThread();
    StopThreads();
  }

  WORD PosFix() override { return 0x07; }
  double PosHorzRMS() override { return 0.2; }
  double PosVertRMS() override { return 0.4; }
  bool UsesSatelliteBasedDifferentialCorrections() override { return false; }
};

class CSBASGPSSimulator : public CDifferentialGPSSimulatorT<CHalvexSBASGPS> {
public:
  CSBASGPSSimulator(const CString& name, CXMLMachineFile& file, HANDLE changeEvent, CGeoPoint& start,
                    std::vector<CPositionSensorSimulator*> others, bool playback);
  // The simulation thread calls this class's answers: it stops before they go.
  ~CSBASGPSSimulator() override
  {
    StopSimulationThread();
    StopThreads();
  }

  double PosHorzRMS() override { return 0.4; }
  double PosVertRMS() override { return 0.6; }
  bool UsesSatelliteBasedDifferentialCorrections() override { return true; }
  bool NeedAPreciseFixForHeadingCalcs() override { return false; }

protected:
  void RefreshButton() override;
};
