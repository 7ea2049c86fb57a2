// CScreed: a paver screed implement whose two sides are controlled separately. Each side has an
// elevation control point ("Left Elevation", "Right Elevation") and, in the usual set-up, its own
// position sensor with its own transformation (the left one is the implement's, the right and
// the middle (assist) sensor have their own). Per cycle it works out for each side the elevation
// error (design minus screed), the design cross and main slope and whether the side is in design,
// plus a second pair of errors at the other edge of the screed depth (front/rear), and sends
// elevations by position and slopes by side to the implement controller.
//
// One position sensor (single-position-sensor control) or a second one only for heading makes it
// control as the base implement does, with the main slope sent beside it.
//
// 2e-308 marks a value that is not set; a side out of design has its elevation and slopes unset.
//
// Threads: the machine's event thread runs the calculations and the senders; the user-interface
// thread sets the averaging choices (atomics). Geometry, names and modes are set while the event
// thread does not run, as the base implement's are.
#pragma once

#include "dovrel/implement/Implement.h"

#include <array>
#include <atomic>
#include <deque>

class CBladeControlDlg;
enum ImplementControlPosition : int;

class CScreed : public CImplement {
public:
  // Names of the screed's own points.
  static constexpr const wchar_t* kLeftElevation = L"Left Elevation";
  static constexpr const wchar_t* kRightElevation = L"Right Elevation";
  static constexpr const wchar_t* kRightFromLeft = L"Right from Left";
  static constexpr const wchar_t* kLeftFromRight = L"Left from Right";
  static constexpr const wchar_t* kLeftAssist = L"Left Assist";
  static constexpr const wchar_t* kRightAssist = L"Right Assist";
  static constexpr const wchar_t* kMidAssist = L"Mid Assist";
  static constexpr const wchar_t* kLeftSonic = L"Left Sonic";
  static constexpr const wchar_t* kRightSonic = L"Right Sonic";
  static constexpr const wchar_t* kLeftAndRight = L"Implement Left and Right";
  static constexpr UINT kLeftSonicStringId = 16105;
  static constexpr UINT kRightSonicStringId = 16106;

  CScreed(CString name, CXMLMachineFile& file);
  ~CScreed() override;

  // The screed's Elev0Vel0 switch, on from construction; the working windows dialog reads and
  // toggles it directly.
  bool m_bElev0Vel0 = true;

  // Overrides of the base implement.
  bool CalcControlData(CGeoSurfaceIterator* iterator) override;
  void SetStatus(CPositionSensor* sensor, bool left) override;
  bool SendControlData() override;
  bool GetCrossSlope(double& slope) override;
  // (true, true) 2, (true, false) 3, (false, true) 4, (false, false) 5.
  void SetSendElevationOnly(bool left, bool right) override;
  bool SetElevation(double error) override;
  bool SetElevationLeft(double error) override;
  bool SetElevationRight(double error) override;
  static CString StaticIdentifier() { return L"Screed"; }
  CString Identifier() const override;
  void BuildXML(CXMLMachineFile& file) override;
  void UpdateParametersFromXML(CXMLMachineFile& file) override;
  // The screed's menu: four ids from firstId, then the base entries.
  int GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus) override;
  bool MenuRequest(UINT id, CWnd** dialog, CWnd* parent, UINT style, UINT& extra) override;
  bool EndMenuRequest(UINT id, int result, bool& changed) override;
  bool SlopeFixed() override;
  bool MidEdge(CGeoPoint& point, bool transform) override;
  bool LeftEdge(CGeoPoint& point, bool transform, bool fromOther) override;
  bool LeftSonicEdge(CGeoPoint& point, bool transform) override;
  bool RightEdge(CGeoPoint& point, bool transform, bool fromOther) override;
  bool RightSonicEdge(CGeoPoint& point, bool transform) override;
  bool RightEdgeFromLeft(CGeoPoint& point, bool transform) override;
  bool GetPrimaryPOI(CGeoPoint& point, bool transform) override;
  bool GetPOI(CString name, CGeoPoint& point, bool transform) override;
  bool GetPOIandID(CString name, UINT& id, CGeoPoint& point, bool transform) override;
  CString GetPOINames(std::vector<CString>& names) override;
  CString ProcessPOIName(PointOfInterestType type, CString name) override;
  void UpdateTrans(CGeoPoint& position, CString name, double mainSlope, double secondSlope, bool flag, double c,
                   double d) override;
  CGeo7PTrans* GetTransForPOI(CString name) override;
  double GetElevation(SensorMountPoint mountPoint) override;
  void UpdateMainSlopeValid() override;
  void SetAntennaOffsets(std::vector<XMLOffset3D>& offsets) override;
  void SetupPOIs() override;
  void GetAntennaOffsets(std::vector<XMLOffset3D>& offsets) override;
  using CImplement::GetMainSlope;

  // The screed's own operations.
  virtual bool CalcControlDataRight(CGeoSurfaceIterator* iterator);
  virtual bool SetCrossSlopeLeft(double slope);
  virtual bool SetCrossSlopeRight(double slope);
  virtual bool SetMainSlopeLeft(double slope);
  virtual bool SetMainSlopeRight(double slope);
  virtual bool GetCrossSlopeRight(double& slope);
  // False, argument untouched: callers fall back on the left main slope.
  virtual bool GetMainSlopeRight(double& slope);
  virtual bool SendControlDataLeft();
  virtual bool SendControlDataRight();
  virtual double GetLeftElevation();
  virtual double GetRightElevation();
  // The six sensor offsets: left above, ahead, right, then the right sensor's.
  virtual void DualCalibrationComplete(double lA, double lH, double lR, double rA, double rH, double rR);
  virtual void GetDualCalibrationOffsets(double& lA, double& lH, double& lR, double& rA, double& rH, double& rR);
  virtual void SetPositionSensorNames(CString left, CString right);
  virtual void SetMiddlePositionSensorName(CString name);
  virtual void OverridePrimarySensorIsRight(bool right);
  // Null selects the implement's own "None" main sensor.
  virtual void SetRightMainSlopeSensor(CSlopeSensor* sensor);
  virtual CGeo7PTrans* LeftTrans();
  virtual CGeo7PTrans* MidTrans();
  virtual CGeo7PTrans* RightTrans();
  virtual void UseAssistForLeftAndRightEdge(bool on);
  virtual int LeftAverage();
  virtual int RightAverage();
  virtual bool AveragingEnabled();
  virtual void SetLeftAverage(int count);
  virtual void SetRightAverage(int count);
  virtual void SetAveragingEnabled(bool on);
  virtual void SetCanDoAveraging(bool can);
  virtual void SetLeftOrientation(class OrientationSensor* sensor);
  virtual void SetRightOrientation(class OrientationSensor* sensor);
  virtual void SecondarySensorForHeading(bool on);
  virtual void ChangeToGrey();
  virtual void SetFrontRearDistance(double distance);
  // Along-track positions of the left and right elevation points, then of the left and right
  // other edges of the screed.
  virtual void SetOverrideFrontRear(double leftPoint, double rightPoint, double leftEdge, double rightEdge);
  virtual void RunBasicCalcControl(CGeoSurfaceIterator* iterator);
  virtual bool LeftInDesign();
  // The front/rear flag from a screed depth of 0.02 m up, else LeftInDesign.
  virtual bool LeftInDesign2();
  virtual bool RightInDesign();
  virtual bool RightInDesign2();
  virtual void OverrideInDesign(bool left, bool right);
  virtual void SetThicknessMode(bool on);
  virtual int BladeControlMenuID();
  virtual void SetNoSlopeControlDialog(bool first, bool hideSlopeEntry);
  virtual void OverrideAllowSlopeControlMenu(bool allow);
  // Left ahead, left right, right ahead, right right of the sonic points (which follow them).
  virtual void SetSonicOffsets(double leftAhead, double leftRight, double rightAhead, double rightRight);
  // False when any of the four is unset.
  virtual bool GetSonicOffsets(double& leftAhead, double& leftRight, double& rightAhead, double& rightRight);
  virtual void SetUseMiddleOffsets(bool on);
  virtual void SetLeftWidth(double width);
  // The points of interest follow a new width.
  void SetWidth(double width) override;

  // Non-virtual members.
  using CImplement::ChangeSensorOffset;
  void ChangeSensorOffset(double lA, double lH, double lR, double rA, double rH, double rR);
  void SetSinglePositionSensorControl(bool single);
  bool SinglePositionSensorControl() const { return m_singlePositionSensorControl; }
  static bool slope_equal(double a, double b);
  CSlopeSensor* RightMainSlopeSensor() const { return m_rightMainSensor; }
  // The check box the screed control dialog carries (the blade-control dialog flag).
  bool OptionFlag() const { return m_optionFlag; }
  void SetOptionFlag(bool on) { m_optionFlag = on; }
  // The pan mode: "Paver Control" texts in the menu and the slope control dialog.
  bool PaverControlTitle() const { return m_paverControlTitle; }
  void SetPaverControlTitle(bool on) { m_paverControlTitle = on; }
  void SetMainSlopeFromSensor(bool on) { m_mainSlopeFromSensor = on; }
  bool MainSlopeFromSensor() const { return m_mainSlopeFromSensor; }
  void SetCrossSlopeFromImplement(bool on) { m_crossSlopeFromImplement = on; }
  double LeftFrontRearElevation() const { return m_leftFrontRearElevation; }
  double RightFrontRearElevation() const { return m_rightFrontRearElevation; }
  double LeftDesignCrossSlope() const { return m_leftDesignCrossSlope; }
  double RightDesignCrossSlope() const { return m_rightDesignCrossSlope; }
  double LeftDesignMainSlope() const { return m_leftDesignMainSlope; }
  double RightDesignMainSlope() const { return m_rightDesignMainSlope; }
  double FrontRearDistance() const { return m_frontRearDistance; }
  double LastCrossSlopeLeft() const { return m_lastCrossSlopeLeft; }
  double LastCrossSlopeRight() const { return m_lastCrossSlopeRight; }
  double LastMainSlopeLeft() const { return m_lastMainSlopeLeft; }
  double LastMainSlopeRight() const { return m_lastMainSlopeRight; }

protected:
  // One side of the cycle without a blade-control algorithm.
  void NoBladeControl(CGeoSurfaceIterator* iterator, bool left);
  // The same for the sides asked for, in one pass.
  void NoBladeControlSides(CGeoSurfaceIterator* iterator, bool left, bool right);
  void BestFitAlgorithm(CGeoSurfaceIterator* iterator, CGeoPoint& mid);
  void SinglePointOnScreedAlgorithm(CGeoSurfaceIterator* iterator);

  // Neither single-position-sensor control nor the secondary sensor for heading.
  bool TwoSensorMode() const { return !m_singlePositionSensorControl && !m_secondarySensorForHeading; }
  // The screed heading: square to the line from the left to the right elevation point.
  double ScreedHeading();
  // A side's elevation point moved along track to the other edge of the screed depth, on the grid.
  CGeoPoint OtherEdgePoint(bool left);
  // The along-track depth to the other edge of one side.
  double OtherEdgeDepth(bool left) const;
  // Applies the averaging of one side to a new sample.
  double Average(bool left, double sample);
  void ClearSamples(bool left);
  // The slope senders of both sides: the offset applied, the value kept in `last`.
  bool SendCrossSlope(ImplementControlPosition side, double slope, double& last);
  bool SendMainSlope(ImplementControlPosition side, CImplementOffsetControl& offset, double slope,
                     double& last);
  // Sends one elevation when it is a value a controller can act on.
  void SendElevation(CImplementControlInterface* controller, ImplementControlPosition position, double value);
  // The blade-control dialog of the screed's menu entry, in `mode`.
  CBladeControlDlg* OpenScreedDialog(CWnd* parent, UINT style, int mode);
  // The front/rear value of one side out of its own other-edge point (no cross-section line).
  void FrontRearOfSide(CGeoSurfaceIterator* iterator, bool left, CGeoPoint& edge, double bearing);
  // Sets the implement's cross and main slope from the two design points.
  void SetImplementSlopes(CGeoPoint& leftDesign, double leftCross, double leftMain, CGeoPoint& rightDesign,
                          double rightCross, double rightMain);
  // A cab-menu entry: command id, text string and image.
  static MenuTree MenuEntry(int id, UINT text, UINT bitmap);
  // The point layouts of SetupPOIs. The right sonic point lies `width` right of the right
  // sensor's frame (the extending table keeps its edges in the sensors' frames: 0 there).
  void SetSonicPOIs(double width);
  void SetTwoSensorPOIs();
  void SetMiddleOffsetPOIs();
  void SetBasePOIs();
  void RemoveScreedPOIs();
  void SetPoint(const wchar_t* name, UINT id, double ahead, double right, double up, CGeo7PTrans* trans,
                bool primary, bool listed);
  // The assist point that stands for an edge name when the assist is used, else the name itself.
  CString AssistName(const CString& name) const;
  void SetSideTrans(CGeo7PTrans& trans, CGeoPoint& position, double mainSlope, double crossSlope);
  // The main slope a side sends: the locked value, else (when in design) the design or sensor one.
  bool MainSlopeToSend(bool inDesign, double design, CSlopeSensor* sensor, double& value);
  bool CrossSlopeToSend(bool inDesign, double design, double& value);

  SharedSensorPointer<CSlopeSensor> m_rightMainSensor;
  double m_leftElevation = 0.0;
  double m_rightElevation = 0.0;
  double m_leftFrontRearElevation = 2e-308;
  double m_rightFrontRearElevation = 2e-308;
  double m_leftDesignCrossSlope = 0.0;
  double m_rightDesignCrossSlope = 0.0;
  double m_leftDesignMainSlope = 0.0;
  double m_rightDesignMainSlope = 0.0;
  double m_leftAbove = 0.0268, m_leftAhead = 0.0, m_leftRight = 0.0;
  double m_rightAbove = 0.0268, m_rightAhead = 0.0, m_rightRight = 0.0;
  double m_midAbove = 0.03, m_midAhead = 0.0, m_midRight = 3.0;
  double m_lastMainSlopeLeft = 0.0;
  double m_lastMainSlopeRight = 0.0;
  double m_lastCrossSlopeLeft = 2e-308;
  double m_lastCrossSlopeRight = 2e-308;
  bool m_crossSlopeFromImplement = false;
  bool m_mainSlopeFromSensor = false;
  double m_rightAdditionalOffset = 0.0;
  bool m_optionFlag = true;
  bool m_paverControlTitle = false;
  CGeo7PTrans m_rightTrans;
  CGeo7PTrans m_midTrans;
  bool m_leftInDesign = false;
  bool m_rightInDesign = false;
  bool m_leftFrontRearInDesign = true;
  bool m_rightFrontRearInDesign = true;
  CString m_leftSensorName = L"Implement Left";
  CString m_leftSecondaryName = L"Implement Left Secondary";
  CString m_rightSensorName = L"Implement Right";
  CString m_rightSecondaryName = L"Implement Right Secondary";
  CString m_middleSensorName;
  bool m_singlePositionSensorControl = false;
  bool m_useAssist = false;
  int m_bladeControlMenuId = 0;
  std::atomic<int> m_leftAverageCount{1};
  std::atomic<int> m_rightAverageCount{1};
  std::atomic<bool> m_averagingEnabled{false};
  std::atomic<bool> m_canDoAveraging{false};
  // The samples belong to the event thread; the interface thread's averaging setters mark them
  // stale and the next sample clears them.
  std::deque<double> m_leftSamples;
  std::deque<double> m_rightSamples;
  double m_leftSampleSum = 0.0;
  double m_rightSampleSum = 0.0;
  std::atomic<bool> m_samplesStale{false};
  double m_frontRearDistance = 0.0;
  // Left point, right point, left other edge, right other edge.
  std::array<double, 4> m_overrideFrontRear{2e-308, 2e-308, 2e-308, 2e-308};
  // Left ahead, left right, right ahead, right right.
  std::array<double, 4> m_sonicOffsets{2e-308, 2e-308, 2e-308, 2e-308};
  bool m_secondarySensorForHeading = false;
  bool m_thicknessMode = false;
  bool m_noSlopeControlDialog[2] = {false, false};
  bool m_allowSlopeControlMenu = false;
  bool m_sameFrontRearElevation = false;
  bool m_useMiddleOffsets = false;
};
