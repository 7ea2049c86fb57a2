// CRotaryMixer: a rotary mixer, its mixing drum on a boom, guided with a GNSS receiver on the
// body (an auxiliary receiver beside it) and light bars.
//
// The answers here are the type's own; its family extends the class with its implement, sensors,
// pages and drawing.
#pragma once

#include "rigvane/machine/Machine.h"

class CRotaryMixer : public CMachine {
public:
  CRotaryMixer(const CString& name, CXMLMachineFile& file);
  ~CRotaryMixer() override;

  static CString StaticIdentifier() { return L"Rotary Mixer"; }
  static constexpr UINT kStringId = 13871;

  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return kStringId; }
  UINT MenuIconID() const override { return 0; }
  bool PlatformOK() const override { return true; }
  // The family's setup pages are not part of this build: nothing is appended.
  void GetSetupPages(std::vector<CRigvanePage*>&, const CString&, SensorMountPoint, CMachineOptionsDlg*) override {}
  // The family's simulator is not part of this build: nothing is simulated; false.
  bool StartSimulator() override { return false; }

  bool CanUseGPS() override { return true; }
  bool CanUseGPSAux() override { return true; }
  bool SensorMachineBodyOK(const CString&) override { return true; }
  double SectionViewMainSlope() override { return 0.0; }
  // Nothing is added at the control menu's end; the first id comes back.
  int GetControlMenuIDsEnd(int firstId, std::vector<MenuTree>&) override { return firstId; }
  bool CanDoLightBars() override { return true; }
  // An angle in radians brought into [-pi, pi] by at most one turn either way (the implement's
  // rule): above pi one turn is taken off, then below -pi one turn is added.
  static double NormaliseSensorAngle(double angle);

  double MixerBoomAngle() const { return m_boomAngle; }
  double MixerBoomPivotHeight() const { return m_boomPivotHeight; }
  double MixerBoomLength() const { return m_boomLength; }
  void SetMixerBoomPivotHeight(double height) { m_boomPivotHeight = height; }

protected:
  // The factory makes the prototypes it asks.
  friend class CMachineFactory;
  // A bare machine, used to ask the type for its properties.
  CRotaryMixer() = default;

private:
  double m_boomAngle = 0.0;
  double m_boomPivotHeight = 0.0;
  double m_boomLength = 0.0;
};
