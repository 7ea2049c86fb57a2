// CTowScraper: a scraper bowl towed behind a tractor, its sensor in the middle of the bowl's
// cutting edge, guided with light bars. Not offered on this platform.
//
// The answers here are the type's own; its family extends the class with its implement, sensors,
// pages and drawing.
#pragma once

#include "rigvane/machine/Machine.h"

class CTowScraper : public CMachine {
public:
  CTowScraper(const CString& name, CXMLMachineFile& file);
  ~CTowScraper() override;

  static CString StaticIdentifier() { return L"TowScraper"; }
  static constexpr UINT kStringId = 14237;

  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return kStringId; }
  UINT MenuIconID() const override { return 0; }
  bool PlatformOK() const override { return false; }
  // The family's setup pages are not part of this build: nothing is appended.
  void GetSetupPages(std::vector<CRigvanePage*>&, const CString&, SensorMountPoint, CMachineOptionsDlg*) override {}
  // The family's simulator is not part of this build: nothing is simulated; false.
  bool StartSimulator() override { return false; }

  bool CanUsepzGPS() override { return true; }
  bool CanUseGPS() override { return true; }
  bool CanUsePrism() override { return true; }
  bool SensorMidMountOK(const CString&) override { return true; }
  bool CanDoLightBars() override { return true; }

protected:
  // The factory makes the prototypes it asks.
  friend class CMachineFactory;
  // A bare machine, used to ask the type for its properties.
  CTowScraper() = default;
};
