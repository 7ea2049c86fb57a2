// CTrimmer: a two-track trimmer. It cuts the subgrade with a cutting head and steers along a road
// alignment: a dual paver whose implement is the cutting head. On top of the paver it sizes its
// body from the head and the legs and steers each leg by the road's radius at that leg. The
// profile and section views draw nothing of it.
//
// Threads: as the dual paver: the UI thread constructs and destroys; the machine's event thread
// runs the steering.
#pragma once

#include "rigvane/pavers/DualPaver.h"
#include "tessam/GeoPoint.h"

#include <vector>

class CCuttingHead;

class CTrimmer : public CDualPaver {
public:
  static CString StaticIdentifier() { return L"Trimmer"; }
  static constexpr UINT kStringId = 14251;   // "Trimmer"
  static constexpr UINT kMenuIconId = 13293;
  static constexpr UINT kLayoutPicture = 13305;

  CTrimmer(const CString& name, CXMLMachineFile& file);
  ~CTrimmer() override;

  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return kStringId; }
  UINT MenuIconID() const override { return kMenuIconId; }
  bool RaiseImplementViewPoint() override { return true; }
  bool CanDoSteeringSetpoints() override { return true; }
  CString GetImplementName() override;
  UINT SlopeControlBitmapID() override { return kLayoutPicture; }
  // ---- Drawing (TrimmerDrawing.cpp) ----
  // The body and the two leg strips behind the head (the control box: half the body length
  // each), in the machine frame.
  void CreateDrawingPolys() override;
  void DrawPlanToDC(CDC* dc, COLORREF background, MachineToWindowFn toWindow, void* view) override;
  // Copies of the plan outlines (northing ahead, easting right).
  std::vector<CGeoPoint> BodyPolygon();
  std::vector<CGeoPoint> LeftTrackPolygon();
  std::vector<CGeoPoint> RightTrackPolygon();
  // A trimmer is not drawn in the profile and section views.
  void DrawProfileToDC(CDC*, COLORREF, CGeo7PTrans&) override {}
  void DrawSectionToDC(CDC*, COLORREF, CGeo7PTrans&) override {}

  // ---- Setup pages (TrimmerPages.cpp) ----
  // The dual paver's pages with the trimmer's title, two-leg track layout and pictures; the
  // antenna pages take the fore-aft offset as a distance behind.
  void GetSetupPages(std::vector<CRigvanePage*>& pages, const CString& sensorId, SensorMountPoint mount,
                     CMachineOptionsDlg* options) override;
  // The paver options page with the trimmer's controllers, each on its two-leg layout.
  CMachineOptionsDlg* GetOptionsPage(const CString& sensorId, SensorMountPoint mount) override;

  // The body from the head and the legs (the control box: from the head alone).
  void UpdateBodyDimension() override;
  // The machine's steering, then each leg's correction about the road's centre at that leg;
  // the controller gets the station of the previous pass.
  void CalcSteering(CGeoPoint& point) override;

  // A leg's correction where the road's radius at the leg is `roadRadius` and the leg stands
  // `offset` right of the centreline: 0 off a curve (2e100), else roadRadius - offset, with the
  // sign of the steering radius.
  static double LegCorrection(double roadRadius, double offset, double steeringRadius);

  CCuttingHead* CuttingHead() const { return m_cuttingHead; }
  double BodyLength() const { return m_bodyLength; }
  double BodyWidth() const { return m_bodyWidth; }
  double Stationing() const { return m_station; }
  // The front station and cross-track value the last full steering pass kept; the station is
  // what the controller gets on the next pass.
  double KeptStation() const { return m_keptStation; }
  double FrontCrossTrack() const { return m_frontCrossTrack; }

protected:
  // The factory makes the prototype it asks for the type's properties.
  friend class CMachineFactory;
  CTrimmer();

  CCuttingHead* m_cuttingHead = nullptr; // also the paver's screed, which the paver deletes
  // Kept apart from the machine's stationing, which the machine's own steering step rewrites at
  // the start of every pass: the controller is to get the previous pass's front station.
  double m_keptStation = 2e-308;  // event thread
  double m_frontCrossTrack = 0.0; // event thread
  CuttingHeadOutlines m_outlines; // under m_drawLock

private:
  struct PrototypeTag {};
  CTrimmer(PrototypeTag, CXMLMachineFile& file);
  // The legs (ahead, right) of the two-track model; zero without one.
  void Legs(double& leftAhead, double& leftRight, double& rightAhead, double& rightRight) const;
};
