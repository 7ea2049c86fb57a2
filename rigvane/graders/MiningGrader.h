// CMiningGrader: a grader of the mine, its receiver on the cab roof; no pzGPS, no prism and no
// sensor on the blade.
//
// The answers here are the type's own; its family extends the class with its implement, sensors,
// pages and drawing.
#pragma once

#include "rigvane/machine/Machine.h"

class CMiningGrader : public CMachine {
public:
  CMiningGrader(const CString& name, CXMLMachineFile& file);
  ~CMiningGrader() override;

  static CString StaticIdentifier() { return L"Mining Grader"; }
  static constexpr UINT kStringId = 13671;

  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return kStringId; }
  UINT MenuIconID() const override { return 0; }
  bool PlatformOK() const override { return true; }
  // The family's setup pages are not part of this build: nothing is appended.
  void GetSetupPages(std::vector<CRigvanePage*>&, const CString&, SensorMountPoint, CMachineOptionsDlg*) override {}
  // The family's simulator is not part of this build: nothing is simulated; false.
  bool StartSimulator() override { return false; }

  bool CanUsepzGPS() override { return false; }
  bool CanUsePrism() override { return false; }
  bool SensorMidMountOK(const CString&) override { return false; }
  bool SensorLeftMountOK(const CString&) override { return false; }
  bool SensorRightMountOK(const CString&) override { return false; }
  bool SensorLeftAndRightMountOK(const CString&) override { return false; }
  bool SensorOnCabOK(const CString&) override { return true; }

protected:
  // The factory makes the prototypes it asks.
  friend class CMachineFactory;
  // A bare machine, used to ask the type for its properties.
  CMiningGrader() = default;
};
