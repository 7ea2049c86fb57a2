// CMiningDozer: a dozer of the mine, its receivers at the front and rear of the body only. It
// uses plain GNSS alone, has no 3D view and no slope button.
//
// The answers here are the type's own; its family extends the class with its implement, sensors,
// pages and drawing.
#pragma once

#include "rigvane/machine/Machine.h"

class CMiningDozer : public CMachine {
public:
  CMiningDozer(const CString& name, CXMLMachineFile& file);
  ~CMiningDozer() override;

  static CString StaticIdentifier() { return L"Mining Dozer"; }
  static constexpr UINT kStringId = 13670;

  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return kStringId; }
  UINT MenuIconID() const override { return 0; }
  bool PlatformOK() const override { return true; }
  // The family's setup pages are not part of this build: nothing is appended.
  void GetSetupPages(std::vector<CRigvanePage*>&, const CString&, SensorMountPoint, CMachineOptionsDlg*) override {}
  // The family's simulator is not part of this build: nothing is simulated; false.
  bool StartSimulator() override { return false; }

  bool CanUseAugmentedGPS() override { return false; }
  bool CanUseGenericNMEAGPS() override { return false; }
  bool CanUseCodeDifferentialGPS() override { return false; }
  bool CanUsePrism() override { return false; }
  bool CanUsepzGPS() override { return false; }
  bool Allow3DView() override { return false; }
  bool SensorMachineBodyOK(const CString&) override { return false; }
  bool SensorMidMountOK(const CString&) override { return false; }
  bool SensorLeftAndRightMountOK(const CString&) override { return false; }
  bool SensorBodyFrontAndRearMountOK(const CString&) override { return true; }
  bool AllowSlopeButton() override { return false; }

protected:
  // The factory makes the prototypes it asks.
  friend class CMachineFactory;
  // A bare machine, used to ask the type for its properties.
  CMiningDozer() = default;
};
