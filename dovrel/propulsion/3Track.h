// C3Track: the propulsion of a machine on three legs (curbers): one right leg and a front and a
// rear left leg. It adds the legs with their offsets and the leg angle each needs to follow a
// turning radius, keeping the last angles; it draws no outline of its own.
#pragma once

#include "dovrel/propulsion/LegGeometry.h"
#include "dovrel/propulsion/Propulsion.h"

#include <array>

class C3Track : public CPropulsion {
public:
  static constexpr const wchar_t* kRightLeg = L"Right Leg";
  static constexpr const wchar_t* kFrontLeftLeg = L"Front Left Leg";
  static constexpr const wchar_t* kRearLeftLeg = L"Rear Left Leg";
  static constexpr UINT kStringId = 15667;

  // Reads the "Propulsion" record.
  explicit C3Track(CXMLMachineFile& file);
  ~C3Track() override;

  static CString StaticIdentifier() { return L"3Track"; }
  CString Identifier() const override;
  UINT StringID() const override;
  // False, angle 0, for a name that is not one of the three legs. The right leg's angle zeroes the
  // kept front-left angle and the front-left one the right; with cross-track only a turning angle
  // is reduced to +-1e-6.
  bool LegAngle(CString leg, double radius, double& angle, double lateral, double ahead) override;
  // The front left leg's ahead offset.
  double SoftWandDefault() override;

  using Leg = legs::LegOffset;
  // Moves the named leg (a calibration's result); false for a name that is none of the legs.
  bool SetLeg(const CString& name, const Leg& leg);
  Leg RightLeg() const { return m_right; }
  Leg FrontLeftLeg() const { return m_frontLeft; }
  Leg RearLeftLeg() const { return m_rearLeft; }
  double FrontLeftAngle() const { return m_frontLeftAngle; }
  double RearLeftAngle() const { return m_rearLeftAngle; }
  double RightAngle() const { return m_rightAngle; }

protected:
  void ExtractOffsetData(const std::vector<XMLOffset2D>& offsets) override;
  void BuildOffsetData(std::vector<XMLOffset2D>& offsets) override;

private:
  // The legs in the order of their records.
  std::array<legs::NamedLeg, 3> Legs()
  {
    return {{{kRightLeg, &m_right}, {kFrontLeftLeg, &m_frontLeft}, {kRearLeftLeg, &m_rearLeft}}};
  }

  Leg m_right{3.0, 3.0};
  Leg m_frontLeft{6.0, 0.0};
  Leg m_rearLeft{0.0, 0.0};
  double m_frontLeftAngle = 0.0;
  double m_rearLeftAngle = 0.0;
  double m_rightAngle = 0.0;
};
