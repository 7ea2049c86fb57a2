// CVodozoriDozer: the dozer whose blade position comes from the machine maker's own sensing. The
// machine's controller works out the cutting-edge ends, the track geometry and its status and
// hands them to the GNSS receiver (CGPS); the dozer reads them back each position pass, keeps the
// body geometry in its own machine-file record ("KomatsuAdvanced"), draws its tracks from it and
// reports it to the site client, the position log and the as-built layer.
//
// It keeps the base dozer's sensors and control path; the blade is a CDozer6WayBlade whose two
// corners are set from the receiver.
//
// Threads: as CBullDozer. The guidance steps (CalcMainCrossSlope, CalcHeading, UpdateBodyTrans,
// UpdateCutFill) run on the event thread; the outlines are rebuilt under the drawing lock. The
// remembered body data, alarm bit and step flags are process-wide (shared by every instance), as
// the controller is one per process.
//
// Files: VodozoriDozer.cpp (model, record, site record, log, as-built), VodozoriDozerGuidance.cpp
// (receiver step, heading, cut/fill), VodozoriDozerDrawing.cpp (outlines).
#pragma once

#include "rigvane/dozers/BullDozer.h"

#include <array>

class CDozer6WayBlade;
struct XMLVodozori;

class CVodozoriDozer : public CBullDozer {
public:
  CVodozoriDozer(const CString& name, CXMLMachineFile& file);
  ~CVodozoriDozer() override;

  static CString StaticIdentifier() { return L"VodozoriDozer"; }
  // The implement's name, as the blade and its machine-file record.
  static constexpr const wchar_t* kBladeName = L"Vodozori Blade";
  // The window message that tells the views the controller's status texts changed.
  static constexpr UINT kStatusChangedMessage = 0x802D;
  // The combined sensor button's combination id.
  static constexpr unsigned kSensorCombination = 13005;
  // The log slots hold lengths of up to +-10 m in 16-bit words.
  static constexpr double kLogRange = 10.0;

  // A point in the maker's frame (X forward, Y to the left, Z up), metres.
  struct MakerPoint {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    bool operator==(const MakerPoint&) const = default;
  };
  // The seventeen body values the receiver reports.
  struct BodyGeometry {
    MakerPoint idlerLeft{2.2, 0.94, -2.549};
    MakerPoint idlerRight{2.2, -0.94, -2.549};
    MakerPoint sprocketLeft{-0.545, 0.94, -2.471};
    MakerPoint sprocketRight{-0.545, -0.94, -2.471};
    double idlerToGroundLeftZ = -0.45;
    double idlerToGroundRightZ = -0.45;
    double sprocketToGroundLeftZ = -0.5;
    double sprocketToGroundRightZ = -0.5;
    double trackShoeWidth = 0.5;
    bool operator==(const BodyGeometry&) const = default;
  };
  // Fifteen values kept for the outside maker's slope system; nothing that runs fills them.
  struct D51QelvtoWEData {
    std::array<double, 15> values;
    D51QelvtoWEData() { values.fill(2e-308); }
  };

  // ---- CBullDozer overrides ----
  void SetupSlopeSensor(const CString&) override {}
  // The blade width / 3.
  double ScaleY() override;
  // A hook of the outside maker's slope system: fills the last three QelvtoWE values from the
  // blade's cross slope and the two edge cut/fills and reports whether all three were set.
  bool CalcRazorivControlData(CGPS& gps) override;

  // ---- CMachine overrides ----
  void BuildXML(CXMLMachineFile& file) override;
  void UpdateParametersFromXML(CXMLMachineFile& file) override;
  CString Identifier() const override { return StaticIdentifier(); }
  bool IsExclusive() override { return true; }
  bool Allow3DView() override { return false; }
  void GetSetupPages(std::vector<CRigvanePage*>& pages, const CString& sensorId, SensorMountPoint mountPoint,
                     CMachineOptionsDlg* options) override;
  void GetDiagnosticPages(std::vector<VU21TabDialog*>&, VU21GenericDlg*) override {}
  void EndDiagnostics() override {}
  double LeftCutFill() override;
  double RightCutFill() override;
  bool UpdateScreenTextOnIdle() override { return true; }
  CGeo7PTrans* AsBuiltReferenceFrame() override { return &m_bodyTrans; }
  bool AsBuiltEdgeLeft(CGeoPoint& point, bool grid) override;
  bool AsBuiltEdgeRight(CGeoPoint& point, bool grid) override;
  bool GetAsBuiltShapes(std::vector<WORD>& shapes, std::vector<CGeoPoint>& points, bool edgeFlag, bool grid) override;
  void EncodeLogAngles(mblog_Position* record, WORD values[5]) override;
  void DecodeLogAngles(mblog_Position* record, const WORD values[5]) override;
  void UpdateCutFill() override;
  void CalcHeading(double interval) override;
  void CalcMainCrossSlope(CGeoPoint& point) override;
  void PopulateSensorButtonList() override;
  void UpdateVeskMachineData(qelv_vesk::VeskMachinePosition& record) override;
  void UpdateFromVeskMachineData(const qelv_vesk::VeskMachinePosition& record) override;
  void OnDoMachineLogging(mblog_Position* record) override;
  void CreateDrawingPolys() override;
  // The blade's footprint along its measured edges, the tracks, the front outline (blade type
  // other than 0), the body and the cab.
  void DrawPlanToDC(CDC* dc, COLORREF background, MachineToWindowFn toWindow, void* view) override;
  CSensorAdjustDlg* GetSlopeAdjustDlg() override { return nullptr; }

protected:
  void UpdateBodyTrans(CGeoPoint& position) override;

public:
  // ---- Read access ----
  CDozer6WayBlade* VodozoriBlade() const { return m_vodozoriBlade; }
  const BodyGeometry& Geometry() const { return m_geometry; }
  void SetGeometry(const BodyGeometry& geometry) { m_geometry = geometry; }
  geo_vector GetIdlerLeft() const { return {m_geometry.idlerLeft.x, m_geometry.idlerLeft.y, m_geometry.idlerLeft.z}; }
  double GetIdlerToGroundLeft() const { return m_geometry.idlerToGroundLeftZ; }
  D51QelvtoWEData GetD51QelvtoWEData() const { return m_qelvtoWE; }
  double CuttingEdgeLengthDefault() const { return m_cuttingEdgeLengthDefault; }
  double CuttingEdgeLength() const { return m_cuttingEdgeLength; }
  double TrackRollerLinkageHeightDefault() const { return m_trackRollerLinkageHeightDefault; }
  double TrackRollerLinkageHeight() const { return m_trackRollerLinkageHeight; }
  double PitchingRodLengthDefault() const { return m_pitchingRodLengthDefault; }
  double PitchingRodLength() const { return m_pitchingRodLength; }
  int BladeType() const { return m_bladeType; }
  int BladeLoad() const { return m_bladeLoad; }
  int CuttingMode() const { return m_cuttingMode; }
  bool DiggingMode() const { return m_diggingMode; }
  bool LeftEdgeValid() const { return m_leftEdgeValid; }
  bool RightEdgeValid() const { return m_rightEdgeValid; }
  CString LastSystemError() const { return m_lastSystemError; }
  CString LastCylinderResetting() const { return m_lastCylinderResetting; }
  // The front outlines (own lists), in the machine frame: profile, then plan.
  std::vector<CGeoPoint> FrontProfileOutline();
  std::vector<CGeoPoint> FrontPlanOutline();

  // The outer bottom corners of the tracks in the machine frame (northing, easting, elevation):
  // idler left, sprocket left, idler right, sprocket right.
  void TrackGroundPoints(CGeoPoint& idlerLeft, CGeoPoint& sprocketLeft, CGeoPoint& idlerRight,
                         CGeoPoint& sprocketRight) const;

  // The machine is reversing when the grid divergence between the implement's heading and the
  // travelled bearing exceeds a quarter turn (exactly a quarter turn is not reversing).
  static bool ReversingByDivergence(double implementHeading, double travelBearing);

  // Forgets the process-wide memory of the receiver step (body data, alarm bit, step flags): the
  // next step starts as the first one in the process.
  static void ResetSharedReceiverMemory();

protected:
  friend class CMachineFactory;
  CVodozoriDozer();

  // Sounds the success beep (the alarm's bit 0 set); a seam for the tests.
  virtual void SoundAlarmBeep();

  // The record filled from the members, and the members from a record.
  XMLVodozori RecordFromMembers() const;
  void MembersFromRecord(const XMLVodozori& record);
  // The receiver's part of CalcMainCrossSlope.
  void ReceiverStep(CGPS* gps);
  // The simulated body while the simulator runs.
  void SimulatedBody(CGeoPoint& point);
  // The body reference point: the receiver's body antenna (when not simulating and it converts),
  // else the base dozer's body point.
  CGeoPoint BodyReferencePoint();
  // One side's cut/fill (right: the mirror image).
  double SideCutFill(bool right);

  // ---- Members, in declaration order ----
  unsigned m_menuIdBase = 0;
  CDozer6WayBlade* m_vodozoriBlade = nullptr; // also m_blade and m_implement; owned through m_blade
  BodyGeometry m_geometry;
  double m_cuttingEdgeLengthDefault = 2e-308;
  double m_cuttingEdgeLength = 2e-308;
  double m_trackRollerLinkageHeightDefault = 2e-308;
  double m_trackRollerLinkageHeight = 2e-308;
  double m_pitchingRodLengthDefault = 2e-308;
  double m_pitchingRodLength = 2e-308;
  int m_bladeType = 0;
  int m_bladeLoad = 1;
  int m_cuttingMode = 0;
  CString m_lastSystemError;
  CString m_lastCylinderResetting;
  D51QelvtoWEData m_qelvtoWE;
  bool m_diggingMode = true;
  bool m_leftEdgeValid = false;
  bool m_rightEdgeValid = false;
  // The two front outlines (profile, plan), guarded by the base's drawing lock.
  std::vector<CGeoPoint> m_frontProfile;
  std::vector<CGeoPoint> m_frontPlan;

  // ---- menus ----
  // The cab menu, the two dozing shortcuts, the controller's status message and the options page
  // (VodozoriDozerMenus.cpp). The menu replaces the base dozer's: it builds on CMachine's.
public:
  // The command ids, as offsets from the menu base.
  enum MenuItem : unsigned {
    kPitchRodItem = 0,
    kCalStepAItem = 1,
    kCalStepBItem = 2,
    kWearItem = 3,
    kLoadLightItem = 4,
    kLoadNormalItem = 5,
    kLoadHeavyItem = 6,
    kSmoothStartItem = 7,
    kStraightTravelItem = 8, // accepted, does nothing, not in the menu
    kCuttingCarryItem = 9,
    kCuttingItem = 10,
    kSpreadingItem = 11,
    kSimpleGradingItem = 12,
    kHeightAdjustmentItem = 13,
    kMenuItemCount = 14,
  };

  CMachineOptionsDlg* GetOptionsPage(const CString& sensorId, SensorMountPoint mountPoint) override;
  int GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus) override;
  bool MenuRequest(unsigned id, CWnd** dialogOut, CWnd* parent, unsigned dialogId, unsigned& result) override;
  bool EndMenuRequest(unsigned id, int result, bool& save) override;
  void GetShortcutButtons(CAppShortcutMgr& manager, std::vector<VU21BitmapButton*>& buttons, int& next) override;
  bool OnMachineShortcutButton(VU21BitmapButton* button, unsigned& dialogId, bool& flag,
                               MachineShortcutAction& action) override;
  // The controller's status: its system error (red, 3 s; the success beep when the receiver asks
  // for it), else its cylinder resetting text (grey, no time limit). `timeout` gets the duration
  // in ms, `result` the colour; nothing changes without a receiver or a text.
  void WaitMessage(CString& text, DWORD& timeout, int& result) override;

  unsigned MenuIdBase() const { return m_menuIdBase; }
  VU21BitmapButton* CuttingModeButton() const { return m_cuttingModeButton; }
  VU21BitmapButton* BladeLoadButton() const { return m_bladeLoadButton; }
  // What the menu item at `offset` holds open between its request and its end (null for none):
  // the pitch-rod dialog, the calibration or wear wizard, the height adjustment dialog.
  CWnd* OpenMenuDialog(unsigned offset) const;
  // The shortcut bitmaps of a cutting mode (0-3) and of a blade load (0-2).
  static const wchar_t* CuttingModeBitmap(int mode);
  static const wchar_t* BladeLoadBitmap(int load);

private:
  struct MenuDialogs;
  struct MenuDialogsDeleter {
    void operator()(MenuDialogs* dialogs) const;
  };
  MenuDialogs& Dialogs();
  std::unique_ptr<MenuDialogs, MenuDialogsDeleter> m_menuDialogs;
  VU21BitmapButton* m_cuttingModeButton = nullptr;
  VU21BitmapButton* m_bladeLoadButton = nullptr;
  // ---- drawing ----
public:
  // The blade's side from its measured middle edge, then the front (blade type other than 0),
  // body, hood, cab and spare outlines and the track side through the body frame.
  void DrawProfileToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans) override;
  // The blade seen from behind, lifted by a third of its width along its own up direction, and
  // the red mark of the elevation control point while blade control is in use.
  void DrawSectionToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans) override;
  // The machine's view points, the profile's at the left idler's height ahead on the centre line.
  void GetViewPoints(CGeoPoint& plan, CGeoPoint& profile, CGeoPoint& section) override;
  // The blade's two edges and the sprockets' outer bottom corners, closed, in grid coordinates
  // (without a blade: the idlers' outer bottom corners 0.4 ahead); `distance` is not used.
  bool CreateAvoidancePolygon(CGeoPolyLine& polygon, double distance) override;

private:
  // What one drawing reads of the last position pass, copied under the machine lock.
  struct DrawingState;
  void ReadDrawingState(DrawingState& state);
};
