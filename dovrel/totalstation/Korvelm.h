// The maker's Korvelm total station in its two forms: CKorvelm on its own serial cable or the
// handheld's built-in radio, CKorvelmExtLink on an external radio or modem link. The external-
// link form is known to the framework by the generic identifier "TotalStation"; both show the
// model's name.
#pragma once

#include "dovrel/totalstation/HalvexExtLinkTS.h"
#include "dovrel/totalstation/KorvelmSeries.h"

namespace korvelmstrings {
constexpr UINT kKorvelm = 15380; // "Korvelm"
} // namespace korvelmstrings

class CKorvelm : public CSeriesModel<CHalvexRoboticTS> {
public:
  CKorvelm(CString name, CXMLMachineFile& file, void* wakeEvent);
  ~CKorvelm() override;

  static CString StaticIdentifier() { return L"Korvelm"; }
  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return korvelmstrings::kKorvelm; }

  UINT GetSetupMenuFlags() override;
  // On the handheld's built-in radio port.
  bool CanConnectViaRadio() override;
  int AllowableBaudRates(unsigned long rates[], int& count) override;
  bool HasExtendedStationCoordCommand() override { return true; }
  // How long the lock waits for the tracking mode on a serial cable.
  void SetCableLockWait(int ms) { m_cableLockWait = ms; }

protected:
  int LockWait() override;

private:
  int m_cableLockWait = 3000;
};

class CKorvelmExtLink : public CSeriesExtLinkModel<CHalvexExtLinkTS> {
public:
  CKorvelmExtLink(CString name, CXMLMachineFile& file, void* wakeEvent);
  ~CKorvelmExtLink() override;

  static CString StaticIdentifier() { return kTotalStationIdentifier; }
  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return korvelmstrings::kKorvelm; }

  UINT GetSetupMenuFlags() override;
  // On the handheld's built-in radio port or the remote unit's modem.
  bool CanConnectViaRadio() override { return RadioOrTovex(); }
  int AllowableBaudRates(unsigned long rates[], int& count) override;
  bool CanTurnToTarget() override { return true; }
  bool HasExtendedStationCoordCommand() override { return true; }
};
