// CVirtualMachine: a machine that works somewhere else, shown in the office (a site client's
// machine reported through the site service, a machine replayed from a position log, a machine
// simulated in the 3D view). It owns a real machine of the right class, switched into
// simulation, and stands in front of it: drawing, identity, design and cut/fill questions go to
// the wrapped machine; everything that would touch hardware, menus, sensor buttons or control
// loops gets a fixed answer that reports nothing there.
//
// Its own base part is a default-constructed machine (no name, default geometry, the base's null
// components): the pose, body, components and name questions are answered from it, not from the
// wrapped machine. Its own window list (Attach, Detach, NotifyAll) is separate from the wrapped
// machine's.
//
// Threads: the user-interface thread (construction, the site positions handed to
// UpdateFromVeskMachineData, the office simulation tick, drawing, destruction). The simulation
// step holds the wrapped machine's event-processing lock, which its playback thread holds for
// each played record; nothing else takes a lock.
// The dozer production makes its dozers' virtual machines on its worker thread, where they stay
// until the worker has ended.
#pragma once

#include "rigvane/machine/Machine.h"

#include <vector>

class CVirtualMachine : public CMachine {
public:
  // Takes ownership of `machine` (never null), switches it into simulation and turns every one
  // of its position sensors virtual.
  explicit CVirtualMachine(CMachine* machine);
  // Deletes the wrapped machine, then the base.
  ~CVirtualMachine() override;
  CVirtualMachine(const CVirtualMachine&) = delete;
  CVirtualMachine& operator=(const CVirtualMachine&) = delete;

  CMachine* Machine() const { return m_machine; }

  // One simulation step of the wrapped machine: its GNSS or total-station simulator moves (not
  // while it replays a log; a machine with neither simulator is left as it is), then its heading,
  // slopes, position and control data follow the primary sensor's position.
  void EmulatePositionChangeEvent();

  // ---- Forwarded unchanged to the wrapped machine ----
  void ChangePosition(CGeoPoint& position) override;
  void BuildXML(CXMLMachineFile& file) override;
  void UpdateParametersFromXML(CXMLMachineFile& file) override;
  CString Identifier() const override;
  UINT StringID() const override;
  bool PlatformOK() const override;
  void GetSetupPages(std::vector<CRigvanePage*>& pages, const CString& sensorId, SensorMountPoint mountPoint, CMachineOptionsDlg* options) override;
  void AddButtonTemplate(CWnd* parent, std::vector<unsigned>& templateIds, bool populate) override;
  void AddButtonTemplate(CWnd* parent, unsigned templateId) override;
  bool SorvikUsed() override;
  bool PrimaryPointOfInterest(CGeoPoint& point, bool grid) override;
  bool PrimaryPointOfInterest(PointOfInterestType type, CGeoPoint& point, bool grid) override;
  bool GetLatestCutFill(double& cutFill, double& enhanced) override;
  void SetAdditionalSteerOffset(double offset) override;
  double AdditionalSteerOffset() override;
  void SetElevationSurface(CGeoSurface* surface, bool extend) override;
  double SelectedImplementCrossSlope() override;
  double SelectedImplementDZ() override;
  double LeftCutFill() override;
  double RightCutFill() override;
  CString GetPOINames(std::vector<CString>& names) override;
  CString GetPOINames(const CString& implement, std::vector<CString>& names) override;
  void GetPOINames(std::vector<PointOfInterestName>& list) override;
  PointOfInterestName GetPOINames(PointOfInterestType type, std::vector<PointOfInterestName>& list) override;
  CString GetPrimaryPOIName() override;
  CGeoPoint CalculatePOIPosition(const CString& implement, const CString& name) override;
  void UpdateFromVeskMachineData(const qelv_vesk::VeskMachinePosition& record) override;

  // ---- Forwarded with a change ----
  // Draws the wrapped machine with render bits 0 (outlines only) and 1 (cross-hairs) cleared,
  // then sets again each of the two that was set.
  void DrawPlanToDC(CDC* dc, COLORREF background, MachineToWindowFn toWindow, void* view) override;
  // The wrapped machine's steering road, extended beyond its ends.
  virtual void SetSteeringSurface(CGeoRoad* road);
  using CMachine::SetSteeringSurface;
  // The wrapped machine's navigation data (these hide the base's own).
  bool GetNavigationDataFront(double& station, double& crossTrack, double& value, bool& flag);
  bool GetNavigationDataRear(double& station, double& crossTrack, double& value, bool& flag);
  using CMachine::GetNavigationDataFront;

  // ---- Fixed answers: nothing there ----
  bool OpenComms() override { return true; }
  bool CloseComms() override { return true; }
  bool CalcControlData() override { return true; }
  bool KeyPressed(unsigned char) override { return false; }
  bool CanUseGPS() override { return false; }
  bool CanUsepzGPS() override { return false; }
  bool CanUsePrism() override { return false; }
  bool SensorMidMountOK(const CString&) override { return false; }
  bool SensorMachineBodyOK(const CString&) override { return false; }
  bool SensorLeftMountOK(const CString&) override { return false; }
  bool SensorRightMountOK(const CString&) override { return false; }
  bool SensorLeftAndRightMountOK(const CString&) override { return false; }
  bool SensorTopOfPoleOK(const CString&) override { return false; }
  bool SensorOnCabOK(const CString&) override { return false; }
  bool SensorCurberMountOK(const CString&) override { return false; }
  bool RaiseImplementViewPoint() override { return false; }
  bool MenuRequest(unsigned, CWnd**, CWnd*, unsigned, unsigned&) override { return false; }
  bool EndMenuRequest(unsigned, int, bool&) override { return false; }
  bool DisableValveControls() override { return false; }
  bool EnableValveControls() override { return false; }
  bool GetBroadcastBasePosition(geo_llh&) override { return false; }
  bool OverrideBroadcastBasePosition(bool, geo_llh&) override { return false; }
  bool CanStakeoutPoint() override { return false; }
  UINT MenuIconID() const override { return 0; }
  double HorizontalOffset() override { return GEO_UNSET; }
  double VerticalOffset() override { return GEO_UNSET; }
  int GetControlMenuIDs(int firstId, std::vector<MenuTree>&) override { return firstId; }
  int GetToolMenuIDs(int firstId, std::vector<MenuTree>&) override { return firstId; }
  void GetSensorConnectionDlgs(CString, std::vector<CConnectingToSensorDlg*>& dialogs, CWnd*) override;
  void GetSensorButtons(std::vector<CSensorButton*>& out) override { out.clear(); }
  bool GetSensorAdjustDialog(CSensorButton*, CSensorAdjustDlg** out, CWnd*, unsigned) override;
  void SensorConnectFinished() override {}
  void DeleteSensorButtons() override {}
  void EndSensorAdjust(CSensorButton*, CSensorAdjustDlg*) override {}
  virtual void EndSensorAdjust(CSensorButton*, UINT) {}
  void SetNEZMode(bool) override {}
  void DrawSectionToDC(CDC*, COLORREF, CGeo7PTrans&) override {}
  void SelectSurveySensor(int) override {}
  void KnobLeft(double) override {}
  void KnobRight(double) override {}
  // There is nothing of its own to simulate: false.
  bool StartSimulator() override { return false; }
  void DualCalibrationComplete() override {}
  void CalcHeading(double) override {}
  void CalcMainCrossSlope(CGeoPoint&) override {}
  void CalcSteering(CGeoPoint&) override {}
  void HandleSwitches() override {}
  void StoreInstantaneousDataToXML() override {}
  void RetrieveInstantaneousDataFromXML() override {}
  void EventOccurred(HANDLE) override {}
  void PopulateSensorButtonList() override {}
  void ComboIDChange(unsigned) override {}
  void DrawPlanViewPolyline(CDC*, MachineToWindowFn, void*, std::vector<CGeoPoint>&, CGeo7PTrans&) override {}
  void DrawPlanViewPolygon(CDC*, MachineToWindowFn, void*, std::vector<CGeoPoint>&, CGeo7PTrans&) override {}
  virtual void PositionChangeEventOccurred() {}

protected:
  bool CalcControlConditionNotMet() override { return false; }

private:
  CMachine* m_machine = nullptr;
};
