// CSnowGroomer: a snow groomer on tracks, a GNSS receiver on the body or one on each side of it.
// Its as-built record follows the body (the body frame and the body's left and right points);
// it gives no elevation guidance and no steering set points, and can be anchored to a point (a
// winch anchor).
//
// The answers here are the type's own; its family extends the class with its implement, sensors,
// pages and drawing.
#pragma once

#include "rigvane/machine/Machine.h"

class CSnowGroomer : public CMachine {
public:
  CSnowGroomer(const CString& name, CXMLMachineFile& file);
  ~CSnowGroomer() override;

  static CString StaticIdentifier() { return L"SnowGroomer"; }
  static constexpr UINT kStringId = 14009;

  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return kStringId; }
  UINT MenuIconID() const override { return 0; }
  bool PlatformOK() const override { return true; }
  // The family's setup pages are not part of this build: nothing is appended.
  void GetSetupPages(std::vector<CRigvanePage*>&, const CString&, SensorMountPoint, CMachineOptionsDlg*) override {}
  // The family's simulator is not part of this build: nothing is simulated; false.
  bool StartSimulator() override { return false; }

  bool CanUseGPS() override { return true; }
  bool SensorMachineBodyOK(const CString&) override { return true; }
  bool SensorBodyLeftAndRightMountOK(const CString&) override { return true; }
  // The machine's body frame.
  CGeo7PTrans* AsBuiltReferenceFrame() override { return &Body(); }
  bool AsBuiltEdgeLeft(CGeoPoint& point, bool grid) override { return BodyLeftPOI(point, grid); }
  bool AsBuiltEdgeRight(CGeoPoint& point, bool grid) override { return BodyRightPOI(point, grid); }
  bool CanDoElevationGuidance() override { return false; }
  bool CanDoSteeringSetpoints() override { return false; }
  bool CanDoLightBars() override { return true; }
  // An angle in radians brought into [-pi, pi] by at most one turn either way (the implement's
  // rule): above pi one turn is taken off, then below -pi one turn is added.
  static double NormaliseSensorAngle(double angle);

  // The body's left and right points of interest: the edges of the machine's implement (the
  // family's body implement once it is fitted); false while it has none.
  virtual bool BodyLeftPOI(CGeoPoint& point, bool grid);
  virtual bool BodyRightPOI(CGeoPoint& point, bool grid);

  void SetAnchorPoint(const CGeoPoint& point) { m_anchor = point; }
  // The anchor point holds a valid 2D grid position.
  bool IsAnchored() { return m_anchor.Ok2DGrid(); }

protected:
  // The factory makes the prototypes it asks.
  friend class CMachineFactory;
  // A bare machine, used to ask the type for its properties.
  CSnowGroomer() = default;

private:
  CGeoPoint m_anchor;
};
