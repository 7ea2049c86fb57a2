// CRangePole: a survey range pole carried by hand, with a GNSS receiver or a prism on top. It
// is offered only on the handheld that carries it (device model 16), stakes out points and is
// not drawn as a machine on screen.
//
// The answers here are the type's own; its family extends the class with its implement, sensors,
// pages and drawing.
#pragma once

#include "rigvane/machine/Machine.h"

class CRangePole : public CMachine {
public:
  CRangePole(const CString& name, CXMLMachineFile& file);
  ~CRangePole() override;

  static CString StaticIdentifier() { return L"Range Pole"; }
  static constexpr UINT kStringId = 13835;

  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return kStringId; }
  UINT MenuIconID() const override { return 0; }
  bool PlatformOK() const override;
  // The family's setup pages are not part of this build: nothing is appended.
  void GetSetupPages(std::vector<CRigvanePage*>&, const CString&, SensorMountPoint, CMachineOptionsDlg*) override {}
  // The family's simulator is not part of this build: nothing is simulated; false.
  bool StartSimulator() override { return false; }

  // The handheld device model on which the range pole is offered.
  static constexpr int kRangePoleHandheld = 16;

  bool CanUseGPS() override { return true; }
  bool CanUsepzGPS() override { return true; }
  bool CanUsePrism() override { return true; }
  bool CanUseAugmentedGPS() override { return true; }
  bool CanUseBuiltInGPSSensor() override { return true; }
  bool CanUseCodeDifferentialGPS() override { return true; }
  bool CanUseGenericNMEAGPS() override { return false; }
  bool SensorTopOfPoleOK(const CString&) override { return true; }
  // No control menu: nothing is added; -1.
  int GetControlMenuIDs(int, std::vector<MenuTree>&) override { return -1; }
  bool CanStakeoutPoint() override { return true; }
  bool ShowMachineOnScreen() override { return false; }

  double PoleHeight() const { return m_poleHeight; }
  void SetPoleHeight(double height) { m_poleHeight = height; }
  // The pole height is measured to the antenna's base (measure mode 1).
  bool MeasureToBase() const { return m_measureMode == 1; }

protected:
  // The factory makes the prototypes it asks.
  friend class CMachineFactory;
  // A bare machine, used to ask the type for its properties.
  CRangePole() = default;

private:
  double m_poleHeight = 0.0;
  int m_measureMode = 0;
};
