// CSkidSteer: a skid-steer loader or compact track loader carrying a cutting head on its front.
// It is a dual paver whose implement is a cutting head and whose propulsion is the paver's two- or
// four-track model. On top of the paver it sizes the body from the head and the tracks, steers
// each track by its own radius along the steering road, draws its own plan outline (the profile
// and section views draw nothing), offers its own options page and adjusts the paver's setup
// pages.
//
// With a total station and the "Orvan Squared" slope system it reads a second receiver,
// "ebrisk", kept in the paver's slot for an additional receiver; nothing waits on that receiver's
// event (it is read, not waited on).
//
// Threads: as the dual paver: the UI thread constructs, draws and destroys; the machine's event
// thread runs the steering and control steps.
#pragma once

#include "rigvane/pavers/DualPaver.h"
#include "tessam/GeoPoint.h"

#include <vector>

class CCuttingHead;

class CSkidSteer : public CDualPaver {
public:
  static CString StaticIdentifier() { return L"SkidSteer"; }
  static constexpr UINT kStringId = 14533;   // "Skid Steer"
  static constexpr UINT kMenuIconId = 13143; // the menu icon bitmap
  // The name of the second receiver of a total-station skid steer on the "Orvan Squared" system.
  static constexpr const wchar_t* kSecondReceiverName = L"ebrisk";
  // The slope system of the receiver-assisted blade control.
  static constexpr const wchar_t* kOrvanSquared = L"Orvan Squared";
  // The unset marker of the receiver elevation difference.
  static constexpr double kUnset = 2e-308;

  // The factory's prototype: a skid steer of an empty machine file, with no implement.
  CSkidSteer();
  CSkidSteer(const CString& name, CXMLMachineFile& file);
  ~CSkidSteer() override;

  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return kStringId; }
  UINT MenuIconID() const override { return kMenuIconId; }
  CString GetImplementName() override;
  bool RaiseImplementViewPoint() override { return true; }
  bool CanDoSteeringSetpoints() override { return true; }
  // The screen texts follow every idle pass while the receiver drives the blade control; this
  // machine never turns that path on.
  bool UpdateScreenTextOnIdle() override { return false; }
  using CDualPaver::ShowSlopeControlDlg;

  // ---- Setup pages (SkidSteerPages.cpp) ----
  void GetSetupPages(std::vector<CRigvanePage*>& pages, const CString& sensorId, SensorMountPoint mount,
                     CMachineOptionsDlg* options) override;
  CMachineOptionsDlg* GetOptionsPage(const CString& sensorId, SensorMountPoint mount) override;

  // ---- Control menu (SkidSteerPages.cpp) ----
  // The machine base's control menu only (not the paver's); the menu base is the id it returns,
  // and the skid steer claims base + 1 and base + 2 with no entries behind them.
  int GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus) override;
  bool MenuRequest(unsigned id, CWnd** dialogOut, CWnd* parent, unsigned dialogId, unsigned& result) override;
  bool EndMenuRequest(unsigned id, int result, bool& save) override;
  int MenuBase() const { return m_menuBase; }

  // ---- Drawing (SkidSteerDrawing.cpp) ----
  void CreateDrawingPolys() override;
  void DrawPlanToDC(CDC* dc, COLORREF background, MachineToWindowFn toWindow, void* view) override;
  void DrawProfileToDC(CDC*, COLORREF, CGeo7PTrans&) override {}
  void DrawSectionToDC(CDC*, COLORREF, CGeo7PTrans&) override {}
  // Copies of the plan outlines in the machine's frame (northing ahead, easting right).
  std::vector<CGeoPoint> BodyPolygon();
  std::vector<CGeoPoint> LeftTrackPolygon();
  std::vector<CGeoPoint> RightTrackPolygon();

  // ---- Steering and control ----
  // The machine's steering, then each track's radius about the road's centre at the track.
  void CalcSteering(CGeoPoint& point) override;
  void UpdateBodyDimension() override;
  void SetupSlopeSensor() override;

  CCuttingHead* CuttingHead() const { return m_cuttingHead; }
  // The second receiver of a total-station "Orvan Squared" machine (null otherwise).
  CGPS* SecondReceiver() const { return m_auxGPS; }
  double ReceiverElevationDifference() const { return m_receiverElevationDifference; }
  double BodyLength() const { return m_bodyLength; }
  double BodyWidth() const { return m_bodyWidth; }
  double Stationing() const { return m_station; }
  double BodyCrossTrack() const { return m_bodyCrossTrack; }

  // The track radius of a point `offset` right of the road's centre where the road's radius is
  // `roadRadius`: 0 on a straight (2e100), else roadRadius - offset, negated when its sign
  // differs from the sign of the radius at the steering point.
  static double TrackRadius(double roadRadius, double offset, double steeringRadius);

  // The slope page comes with an options page, unless the "Orvan Squared" system was chosen.
  bool ShowSlopeControlDlg(const CString& sensorId, SensorMountPoint mount, CMachineOptionsDlg* options) override;

protected:
  CCuttingHead* m_cuttingHead = nullptr; // also the paver's screed, which the paver deletes

private:
  struct PrototypeTag {};
  CSkidSteer(PrototypeTag, CXMLMachineFile& file);
  // The two-track model's legs (ahead, right) of the left and right track; a four-track model
  // gives its front legs, none the two-track defaults.
  void TrackLegs(double& leftAhead, double& leftRight, double& rightAhead, double& rightRight) const;
  bool KordelControl() const;

  std::vector<CGeoPoint> m_bodyPoly;       // under m_drawLock
  std::vector<CGeoPoint> m_leftTrackPoly;  // under m_drawLock
  std::vector<CGeoPoint> m_rightTrackPoly; // under m_drawLock
  int m_menuBase = 0;
  double m_receiverElevationDifference = kUnset;
};
