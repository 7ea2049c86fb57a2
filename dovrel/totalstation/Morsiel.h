// The maker's Morsiel series. CMorsiel, on its own serial cable or the handheld's built-in radio,
// is the sister brand's robotic station under the series' name, rates and serial answers; it is
// woken with "*PON" when the robotic station's ping finds it asleep. CMorsielExtLink, on an
// external radio or modem link, speaks the sister brand's command set through the external link,
// measures reflectorless, and can change its reflector type until it once fails to report it.
#pragma once

#include "dovrel/totalstation/HalvexExtLinkTS.h"
#include "dovrel/totalstation/KorvelmSeries.h"
#include "dovrel/totalstation/MireloRoboticTS.h"

#include <atomic>

namespace morsielstrings {
constexpr UINT kMorsiel = 16111; // "Morsiel/Pravel"
} // namespace morsielstrings

class CMorsiel : public CMireloRoboticTS {
public:
  CMorsiel(CString name, CXMLMachineFile& file, void* wakeEvent);
  ~CMorsiel() override;

  static CString StaticIdentifier() { return L"Morsiel"; }
  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return morsielstrings::kMorsiel; }

  // The station's set-up entries, with the radio configuration on the handheld's radio port.
  UINT GetSetupMenuFlags() override;
  bool CanReflectorless() override { return true; }
  // On the handheld's built-in radio port.
  bool CanConnectViaRadio() override;
  // 38400 on the handheld's radio, else 1200 to 38400 proposing 9600.
  int AllowableBaudRates(unsigned long rates[], int& count) override;
  bool EightDataBitsAllowed() override { return true; }
  bool OneStopBitAllowed() override { return true; }
  bool NoParityAllowed() override { return true; }
  bool SevenDataBitsAllowed() override { return !IsRadioConnection(); }
  bool TwoStopBitsAllowed() override { return !IsRadioConnection(); }
  bool OddParityAllowed() override { return !IsRadioConnection(); }
  bool EvenParityAllowed() override { return !IsRadioConnection(); }
  bool SerialCableOK() override { return !IsRadioConnection(); }
  bool SerialExternalOK() override { return !IsRadioConnection(); }
  bool SerialModemOK() override { return false; }
  // The rate list and its default, 8 data bits, and the parity and stop-bit codes 0 and 0.
  void GetDefaultConnectionSettings(unsigned long* rates, int& count, unsigned char* defaultIndex,
                                    unsigned char* dataBits, unsigned char* parity,
                                    unsigned char* stopBits) override;
  // The robotic station's ping; when that fails, "*PON" wakes the instrument.
  bool PingConnection() override;
};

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
