// C4Track: the propulsion of a machine on four legs (pavers, curbers, bridge decks, surface
// miners): a front and a rear pair, left and right. It adds the legs with their offsets, the leg
// angle for a turning radius, the plan and side outlines, and the four-leg steering run of each
// position update whose cross-track errors and leg angles go to the steering controller.
#pragma once

#include "dovrel/propulsion/LegGeometry.h"
#include "dovrel/propulsion/Propulsion.h"

#include <array>

class CImplement;
class CNavigationData;

class C4Track : public CPropulsion {
public:
  static constexpr const wchar_t* kFrontRightLeg = L"Front Right Leg";
  static constexpr const wchar_t* kFrontLeftLeg = L"Front Left Leg";
  static constexpr const wchar_t* kRearRightLeg = L"Rear Right Leg";
  static constexpr const wchar_t* kRearLeftLeg = L"Rear Left Leg";
  static constexpr UINT kStringId = 15668;

  // Reads the "Propulsion" record.
  explicit C4Track(CXMLMachineFile& file);
  ~C4Track() override;

  static CString StaticIdentifier() { return L"4Track"; }
  CString Identifier() const override;
  UINT StringID() const override;
  // False, angle 0, for a name that is not one of the four legs; the front pair's angle is kept
  // as the front leg angle, the rear pair's as the rear one.
  bool LegAngle(CString leg, double radius, double& angle, double lateral, double ahead) override;
  // The front left leg's ahead offset, and the rear left leg's.
  double SoftWandDefault() override;
  double RearSoftWandDefault() override;
  // Rebuilds the four leg rectangles (front left and rear left about `left`, the right ones
  // about `right`) and the front and rear side outlines; the size is not used.
  void CreateDrawingPolys(CGeoPoint& left, CGeoPoint& right, double size) override;
  int NumberOfPlanParts() override;
  int NumberOfProfileParts() override;
  // Plan parts 0 front left, 1 front right, 2 rear left, 3 rear right; profile 0 front, 1 rear.
  bool PlanPart(int index, std::vector<CGeoPoint>& part) override;
  bool ProfilePart(int index, std::vector<CGeoPoint>& part) override;

  // The steering of a position update: front, middle and rear cross-track at the implement's
  // point of interest, the front and rear leg angles for the radius there, written to the three
  // navigation records and sent to the steering controller. False, with nothing written or sent,
  // when the cross-track cannot be worked out.
  virtual bool CalcSteering(CImplement* implement, CString poi, double heading, CNavigationData& front,
                            CNavigationData& middle, CNavigationData& rear);
  // Whether CalcSteering turns the plan outlines by the leg angles.
  virtual void SetLegImagesRotate(bool rotate);
  // Rebuilds the four plan rectangles turned by the front and rear leg angles.
  void RotateTracks(double frontAngle, double rearAngle, CGeoPoint& left, CGeoPoint& right);

  using Leg = legs::LegOffset;
  // Moves the named leg (a calibration's result); false for a name that is none of the legs.
  bool SetLeg(const CString& name, const Leg& leg);
  Leg FrontRightLeg() const { return m_frontRight; }
  Leg FrontLeftLeg() const { return m_frontLeft; }
  Leg RearRightLeg() const { return m_rearRight; }
  Leg RearLeftLeg() const { return m_rearLeft; }
  double FrontLegAngle() const { return m_frontAngle; }
  double RearLegAngle() const { return m_rearAngle; }
  bool LegImagesRotate() const { return m_rotateImages; }

protected:
  void ExtractOffsetData(const std::vector<XMLOffset2D>& offsets) override;
  void BuildOffsetData(std::vector<XMLOffset2D>& offsets) override;

private:
  // The legs in the order of their records.
  std::array<legs::NamedLeg, 4> Legs()
  {
    return {{{kFrontRightLeg, &m_frontRight},
             {kFrontLeftLeg, &m_frontLeft},
             {kRearRightLeg, &m_rearRight},
             {kRearLeftLeg, &m_rearLeft}}};
  }
  // LegAngle plus its transition correction; false for an unknown leg.
  bool CorrectedAngle(const wchar_t* leg, double radius, double lateral, double& angle);
  bool PairAngles(double radius, double lateral, double& frontAngle, double& rearAngle);
  // The leg's drawn centre: its offsets from the reference plus the additional offsets.
  CGeoPoint LegCentre(const Leg& leg, CGeoPoint& reference);

  Leg m_frontRight{4.0, 3.0};
  Leg m_frontLeft{4.0, 0.0};
  Leg m_rearRight{0.0, 3.0};
  Leg m_rearLeft{0.0, 0.0};
  double m_frontAngle = 0.0;
  double m_rearAngle = 0.0;
  bool m_rotateImages = false;
  std::vector<CGeoPoint> m_plan[4]; // under m_drawingLock
  std::vector<CGeoPoint> m_profile[2]; // under m_drawingLock
};
