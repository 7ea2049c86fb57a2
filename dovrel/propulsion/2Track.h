// C2Track: the propulsion of a machine on two tracks or legs, left and right (dozers, excavators,
// drills, trenchers, test and custom machines). It adds the two legs with their offsets, the leg
// angle for a turning radius, and the plan and side outlines the machine views draw. It takes
// its steering azimuth ahead of the control point, where the other types take it at the point.
#pragma once

#include "dovrel/propulsion/LegGeometry.h"
#include "dovrel/propulsion/Propulsion.h"

#include <array>

class C2Track : public CPropulsion {
public:
  static constexpr const wchar_t* kLeftLeg = L"Left Leg";
  static constexpr const wchar_t* kRightLeg = L"Right Leg";
  static constexpr UINT kStringId = 15666;

  // Reads the "Propulsion" record.
  explicit C2Track(CXMLMachineFile& file);
  ~C2Track() override;

  static CString StaticIdentifier() { return L"2Track"; }
  CString Identifier() const override;
  UINT StringID() const override;
  // False, angle 0, for a name that is not one of the two legs.
  bool LegAngle(CString leg, double radius, double& angle, double lateral, double ahead) override;
  // Twice the left leg's ahead offset.
  double SoftWandDefault() override;
  // Rebuilds the two track rectangles about the left and right reference points and the side
  // outline; `size` lengthens the tracks to 1.2 times it at least.
  void CreateDrawingPolys(CGeoPoint& left, CGeoPoint& right, double size) override;
  int NumberOfPlanParts() override;
  int NumberOfProfileParts() override;
  bool PlanPart(int index, std::vector<CGeoPoint>& part) override;
  bool ProfilePart(int index, std::vector<CGeoPoint>& part) override;
  bool AzimuthAtCrossTrackPoint() override;

  using Leg = legs::LegOffset;
  Leg LeftLeg() const { return m_left; }
  Leg RightLeg() const { return m_right; }
  // Moves the named leg ("Left Leg" or "Right Leg") to `ahead` of the machine's origin, its
  // offset right kept (a machine whose track pivot sits behind the tracks' middle places its legs
  // from its own dimensions); false, nothing changed, for any other name.
  bool SetLegAhead(const CString& leg, double ahead);

protected:
  void ExtractOffsetData(const std::vector<XMLOffset2D>& offsets) override;
  void BuildOffsetData(std::vector<XMLOffset2D>& offsets) override;

private:
  // The legs in the order of their records.
  std::array<legs::NamedLeg, 2> Legs() { return {{{kLeftLeg, &m_left}, {kRightLeg, &m_right}}}; }

  Leg m_left{1.5, 0.0};
  Leg m_right{1.5, 0.0};
  std::vector<CGeoPoint> m_plan[2];    // left, right; under m_drawingLock
  std::vector<CGeoPoint> m_profile[1]; // under m_drawingLock
};
