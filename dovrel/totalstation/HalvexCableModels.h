// Two more of the maker's conventional models reached by serial cable only: the Harbisk, which
// offers rates up to 38400 baud, and the Ilvernow, which acknowledges with the lone ACK byte sent
// through the checksummed frame. Both propose 7 data bits, one stop bit and even parity and leave
// the parity-bit selection of 8-bit words closed; neither measures reflectorless beyond what the
// conventional station answers.
#pragma once

#include "dovrel/totalstation/HalvexSeriesModels.h"

namespace seriesstrings {
constexpr UINT kHarbisk = 15377;  // "Harbisk"
constexpr UINT kIlvernow = 15378; // "Ilvernow"
} // namespace seriesstrings

class CHarbisk : public CHalvexSeriesTS {
public:
  using CHalvexSeriesTS::CHalvexSeriesTS;
  static CString StaticIdentifier() { return L"Harbisk"; }
  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return seriesstrings::kHarbisk; }
  bool EightBitParitySelectionAllowed() override { return false; }
  bool CanReflectorless() override { return CHalvexTS::CanReflectorless(); }

protected:
  const SeriesSerialProfile& Profile() override;
};

class CIlvernow : public CHalvexSeriesTS {
public:
  using CHalvexSeriesTS::CHalvexSeriesTS;
  static CString StaticIdentifier() { return L"Ilvernow"; }
  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return seriesstrings::kIlvernow; }
  bool EightBitParitySelectionAllowed() override { return false; }
  bool CanReflectorless() override { return CHalvexTS::CanReflectorless(); }
  // ACK (0x06) framed with the station's checksum and line ending.
  void SendAckResponse() override;

protected:
  const SeriesSerialProfile& Profile() override;
};
