// CAsphaltPaver: the asphalt paver. A dual paver whose screed is an asphalt table (a screed with
// a left and a right extension); the same table is the dual paver's screed and the machine's
// implement, and the dual paver deletes it. The machine factory makes it as "Asphalt Paver".
//
// What it adds to the dual paver: the table read from the file's first implement record, the
// angle of the line between the two screed sensors (used by the heading), its capability answers,
// the elevation control point of the mixed 3D/2D modes, the body dimensions from the two-track
// legs, the steering bump that also moves the table's steering offsets, the laid volume, the
// sensor-button combinations of the "Quolvern" input and the cab menus of the screed list and the
// steering options. The heading and the steering with an outside leveling and steering controller
// of the Navitronic family are AsphaltPaverSteering.cpp; the outlines and the three views are
// AsphaltPaverDrawing.cpp; the setup pages AsphaltPaverPages.cpp; the two dual-calibration
// wizards AsphaltPaverCalibration.cpp.
//
// Threads: the UI thread constructs, builds the menus, draws and destroys; the machine's event
// thread runs the heading, the steering and the volume step. The two controller link flags are
// written by the steering and read by the drawing, so they are atomics.
#pragma once

#include "rigvane/pavers/DualPaver.h"
#include "tessam/GeoPoint.h"

#include <atomic>
#include <map>
#include <vector>

class CAsphaltTable;
class CAsphaltSteeringOptionsDlg;
class CAsphaltScreedsEditDlg;
class CCalibrateDualMachineDlg;

class CAsphaltPaver : public CDualPaver {
public:
  // ---- Identity ----
  static CString StaticIdentifier() { return L"Asphalt Paver"; }
  static constexpr UINT kStringId = 13113;   // "Asphalt Paver"
  static constexpr UINT kMenuIconId = 13004;
  static constexpr UINT kNavitronicSlopeBitmapId = 13009;
  static constexpr UINT kSlopeBitmapId = 13001;
  static constexpr UINT kScreedMenuTextId = 13889;     // "Screed"
  static constexpr UINT kScreedEditMenuTextId = 13048; // "Add/Edit..."
  static constexpr UINT kScreedsEditPictureId = 13336;
  // The serial controller gets one message per this many milliseconds of the machine's clock at
  // most (the CAN controllers get their distances on every position).
  static constexpr DWORD kSerialSendInterval = 2000;
  // Ram-to-prism distances with a single screed sensor: on the sensor's side and the other side.
  static constexpr double kRamPrismSensorSide = -0.2;
  static constexpr double kRamPrismOtherSide = 2.7;

  CAsphaltPaver(const CString& name, CXMLMachineFile& file);
  // Stops the avoidance and event threads before any part goes, deletes the cab dialogs; the
  // dual paver deletes the table with its screed.
  ~CAsphaltPaver() override;

  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return kStringId; }
  UINT MenuIconID() const override { return kMenuIconId; }
  // "AsphaltTable".
  CString GetImplementName() override;

  // ---- Capability answers ----
  bool CanUseQuolvern() override { return true; }
  bool ExtendRoadBeyondExtents() override { return true; }
  bool UsesSoftwand() override { return true; }
  // The sensors, mount points and cab features an asphalt paver offers.
  bool CanUseGPS() override { return true; }
  bool CanUsePrism() override { return true; }
  bool CanUseLPSAndGPS() override { return true; }
  bool CanUsepzGPSAndGPS() override { return true; }
  bool SensorLeftMountOK(const CString&) override { return true; }
  bool SensorRightMountOK(const CString&) override { return true; }
  bool ShortcutsNoTopRow() override { return true; }
  bool CanDoSteeringSetpoints() override { return true; }
  bool AllowGradeArrows() override { return true; }
  bool RaiseImplementViewPoint() override { return true; }
  bool AllowSlopeButton() override { return true; }
  bool ScreedRearIsAlwaysPerpendicular() override { return true; }
  bool CanDoLightBars() override { return true; }
  bool ShowTSInPlan() override { return false; }
  bool UsePaverValveControl() override { return true; }
  bool PlanLeftTextAtTop() override { return false; }
  // 13009 for the "Navitronic" and "NavitronicCAN" controllers, else 13001.
  UINT SlopeControlBitmapID() override;
  // The table's.
  double ThicknessPercentage() override;
  double SensorLagFactor() override;

  // ---- Persistence (AsphaltPaver.cpp) ----
  // The dual paver's update, then the sensor-baseline angle, then cross-track-only steering for
  // the Navitronic family.
  void UpdateParametersFromXML(CXMLMachineFile& file) override;

  // ---- Sensor combinations and control modes (AsphaltPaver.cpp) ----
  // The dual paver's, then, with blade control on and no best-fit control, the elevation
  // control point of the mixed 3D/2D modes (13018, 13019).
  void ComboIDChange(unsigned combination) override;
  // The dual paver's list, or the six buttons and combinations of the "Quolvern" input.
  void PopulateSensorButtonList() override;

  // ---- Geometry and calibration (AsphaltPaver.cpp) ----
  // Body width and length from the two-track legs (a leg at 0.0 lateral becomes -/+1.25); a
  // four-track paver keeps the dual paver's body.
  void UpdateBodyDimension() override;
  // The lateral offsets of the two-track legs the body and the outlines use: a leg at 0.0
  // stands at -1.25 (left) or +1.25 (right); 0.0 without a two-track propulsion.
  double LeftTrackOffset() const;
  double RightTrackOffset() const;
  // The machine's bump, then the table's two steering offsets by the same step.
  void BumpSteering(bool right) override;
  // The dialog's six results to the table (first sensor height, ahead, right, then the second
  // sensor's), then the outlines; nothing for a null dialog.
  void DualCalibrationComplete(CCalibrateDualMachineDlg* dialog);
  using CMachine::DualCalibrationComplete;
  // The second sensor's offsets relative to the first (ahead, right, up) for the simulator.
  bool GetSimulatedSensorOffsetPoint(CGeoPoint& point) override;
  // The machine configuration to a CSNet steering interface (nothing for another one).
  void SetupMachineConfiguration() override;
  // The angle of the line from the first to the second screed sensor from their stored offsets
  // (pi/2 when they stand side by side within 0.01 m), in [0, pi); turned by pi (normalised)
  // when the secondary receiver is heading-only on a machine mounted "Implement Right".
  static double SensorBaselineAngle(double leftAhead, double leftRight, double rightAhead, double rightRight,
                                    bool headingOnlyOnRight);

  // ---- Volume (AsphaltPaver.cpp) ----
  void SetMaterialThickness(double thickness) override { m_materialThickness.store(thickness); }
  double GetMaterialThickness() override { return m_materialThickness.load(); }
  void StartStopVolumeCalcs(bool start) override { m_volumeCalcsInProgress.store(start); }
  bool VolumeCalcsInProgress() override { return m_volumeCalcsInProgress.load(); }
  double GetCumulativeVolume() override { return m_cumulativeVolume.load(); }
  // Volume 0 and both previous points unset (between two event passes).
  void ResetVolumeCalcs() override;
  // One volume step between the previous and these edge points over the table width (within
  // an event pass, or between two).
  void CalculateCumulativeVolume(CGeoPoint& left, CGeoPoint& right, double width);
  using CMachine::CalculateCumulativeVolume;
  // The dual paver's handling, then the volume step on the right-side position event.
  void EventOccurred(HANDLE event) override;

  // ---- Heading and steering (AsphaltPaverSteering.cpp) ----
  // The path heading, or with a secondary sensor the two-sensor heading corrected by the
  // masts' lean; given to the table.
  void CalcHeading(double time) override;
  // The ram-to-prism distances and link flags of a Navitronic-family controller, the table
  // extensions and the cross-track and radius of the table's reference point; the dual paver's
  // steering for any other controller.
  void CalcSteering(CGeoPoint& position) override;
  // The two distances and the single-sensor flag for the machine's mount point.
  void RamPrismDistances(double& first, double& second, bool& fixed);
  // The outside leveling controller's link, and its link to this system, are down (any thread).
  bool NiveltronicCommsLost() const { return m_niveltronicCommsLost.load(); }
  bool PCCommsLost() const { return m_pcCommsLost.load(); }

  // ---- Cab menus (AsphaltPaver.cpp) ----
  // The dual paver's entries, then the screed list: under the table's blade-control entry when
  // the menu has it (renamed "Screed"), else as a new top-level "Screed" entry.
  int GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus) override;
  bool MenuRequest(unsigned id, CWnd** dialogOut, CWnd* parent, unsigned dialogId, unsigned& result) override;
  bool EndMenuRequest(unsigned id, int result, bool& save) override;
  int ScreedMenuBaseID() const { return m_screedMenuBaseID; }
  int ScreedEditMenuID() const { return m_screedEditMenuID; }
  const std::map<int, CString>& ScreedMenuMap() const { return m_screedMenuMap; }

  // ---- Outlines (AsphaltPaverDrawing.cpp) ----
  // The profile and plan outlines in the implement's frame, rebuilt when the geometry changes.
  void CreateDrawingPolys() override;

  // ---- Drawing (AsphaltPaverDrawing.cpp) ----
  void DrawPlanToDC(CDC* dc, COLORREF background, MachineToWindowFn toWindow, void* view) override;
  void DrawProfileToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans) override;
  void DrawSectionToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans) override;
  void SectionDrawBody(CDC* dc, CGeo7PTrans& viewTrans) override;
  // A sensor mast of height h in the section view, at (right, ahead, up) of the first frame.
  void SectionDrawPole(CDC* dc, double height, CGeo7PTrans& first, CGeo7PTrans& second, double right,
                       double ahead, double up);

  // ---- Setup pages (AsphaltPaverPages.cpp) ----
  CMachineOptionsDlg* GetOptionsPage(const CString& sensorId, SensorMountPoint mount) override;
  void GetSetupPages(std::vector<CRigvanePage*>& pages, const CString& sensorId, SensorMountPoint mount,
                     CMachineOptionsDlg* options) override;
  using CDualPaver::ShowSlopeControlDlg;

  // ---- Dual calibration wizards (AsphaltPaverCalibration.cpp) ----
  // The range-pole sheet: the heading point, the two edges and the two sides' results.
  void SetupDualCalibrateWizard(CWnd* parent) override;
  // The dual paver's station sheet with the asphalt paver's pictures.
  void SetupDualCalibrateTSWizard(CWnd* parent) override;

  // ---- Read-only views (pages, drawing, tests) ----
  CAsphaltTable* AsphaltTable() const { return m_asphaltTable; }
  // The table's stored dual-calibration offsets (the right offsets relative to the extensions).
  struct StoredOffsets {
    double leftAbove = 0.0, leftAhead = 0.0, leftRight = 0.0;
    double rightAbove = 0.0, rightAhead = 0.0, rightRight = 0.0;
  };
  StoredOffsets TableOffsets() const;
  // Copies of the previous volume step's points.
  CGeoPoint LastLeftVolumePoint();
  CGeoPoint LastRightVolumePoint();
  DWORD LastSteeringSendTick() const { return m_lastSteeringSendTick; }

protected:
  // The empty model (the factory's prototype): the dual paver's empty model, no table.
  CAsphaltPaver();
  friend class CMachineFactory;

  // By the control type and the sensors (AsphaltPaverPages.cpp).
  bool ShowSlopeControlDlg(const CString& sensorId, SensorMountPoint mount, CMachineOptionsDlg* options) override;
  // Adds the screed entries under `entry` from m_screedMenuBaseID; the next free id.
  int AddScreedSubmenus(MenuTree& entry, int firstId);
  // The sensor-baseline angle from the table's stored offsets into the machine.
  void UpdateSensorBaseline();
  // The control type names a Navitronic-family controller ("Navitronic", "NavitronicCAN").
  bool ControlTypeIsNavitronic() const;

  // ---- Table and cab dialogs ----
  CAsphaltTable* m_asphaltTable = nullptr; // also m_screed and the implement; the dual paver deletes it
  CAsphaltSteeringOptionsDlg* m_steeringOptionsDlg = nullptr; // between a menu request and its end
  CAsphaltScreedsEditDlg* m_screedsEditDlg = nullptr;         // likewise

  // ---- Outlines (implement frame; built on the UI thread) ----
  std::vector<CGeoPoint> m_profileFrame;
  std::vector<CGeoPoint> m_profileHood;
  std::vector<CGeoPoint> m_profileHopper;
  std::vector<CGeoPoint> m_profileCab;
  std::vector<CGeoPoint> m_profileRear;
  std::vector<CGeoPoint> m_profileTrack;
  std::vector<CGeoPoint> m_planFront;
  std::vector<CGeoPoint> m_planMiddle;
  std::vector<CGeoPoint> m_planExtra; // never filled
  std::vector<CGeoPoint> m_planFrontLine;
  std::vector<CGeoPoint> m_planLeftTrack;
  std::vector<CGeoPoint> m_planRightTrack;
  std::vector<CGeoPoint> m_planRear;

  // ---- Controller links (written by the steering, read by the drawing) ----
  std::atomic<bool> m_niveltronicCommsLost{false};
  std::atomic<bool> m_pcCommsLost{false};
  // The machine-clock tick of the last serial message (0: none yet); event thread.
  DWORD m_lastSteeringSendTick = 0;

  // ---- Volume: the points under the event-processing lock; the UI sets and reads the rest ----
  CGeoPoint m_lastLeftVolumePoint;
  CGeoPoint m_lastRightVolumePoint;
  std::atomic<double> m_materialThickness{0.0};
  std::atomic<double> m_cumulativeVolume{0.0};
  std::atomic<bool> m_volumeCalcsInProgress{false};

  // ---- Screed list menu ----
  int m_screedMenuBaseID = 0;
  int m_screedEditMenuID = 0;
  std::map<int, CString> m_screedMenuMap; // menu index -> screed name
};
