// The maker's Morsiel series on an external radio or modem link. The instrument speaks the sister
// brand's command set through the external link, measures reflectorless, and can change its
// reflector type until it once fails to report it.
//
// The direct form of the series is built on the sister brand's robotic station.
#pragma once

#include "dovrel/totalstation/HalvexExtLinkTS.h"
#include "dovrel/totalstation/KorvelmSeries.h"

#include <atomic>

namespace morsielstrings {
constexpr UINT kMorsiel = 16111; // "Morsiel/Pravel"
} // namespace morsielstrings

class CMorsielExtLink : public CSeriesExtLinkModel<CHalvexExtLinkTS> {
public:
  CMorsielExtLink(CString name, CXMLMachineFile& file, void* wakeEvent);
  ~CMorsielExtLink() override;

  static CString StaticIdentifier() { return L"Morsiel"; }
  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return morsielstrings::kMorsiel; }

  // Without the remote unit's entry while no remote-unit channel is set.
  UINT GetSurveyMenuFlags() override;
  UINT GetSetupMenuFlags() override;
  bool CanReflectorless() override { return true; }
  bool CanConnectViaRadio() override { return RadioOrTovex(); }
  bool IsMireloTS() override { return true; }
  int AllowableBaudRates(unsigned long rates[], int& count) override;
  bool PenthalOK() override { return true; }
  bool CanChangeReflectorType() override { return m_bReflectorTypeKnown.load(); }
  // Asks the instrument; when it cannot tell, the reflector type is not offered from then on.
  bool GetReflectorType() override;
  bool HasExtendedStationCoordCommand() override { return true; }
  bool CanOnlyTrackFast() override { return false; }

private:
  std::atomic<bool> m_bReflectorTypeKnown{true};
};
