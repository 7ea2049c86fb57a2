// The sister brand's total-station models: thin classes over its conventional and robotic
// drivers that fix their identifier and display name, the serial settings the connection dialog
// offers and proposes, the connection kinds they accept, and a few protocol details (the "*PON"
// wake-up when the ping goes unanswered, the non-robotic continuous output of the Nostrabel).
//
// "Radio" below is the robotic driver's IsRadioConnection: the handheld's built-in radio port.
#pragma once

#include "dovrel/totalstation/MireloRoboticTS.h"
#include "dovrel/totalstation/SeriesSerialProfile.h"

// A robotic model that is no robot: it measures continuously in a repeat level and reads its
// output for a single measurement; it has no search or tracking of its own.
class CMireloNostrabel : public CWithSerialProfile<CMireloRoboticTS> {
public:
  using CWithSerialProfile::CWithSerialProfile;
  static CString StaticIdentifier() { return L"Mirelo Nostrabel"; }
  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return mirelostrings::kNostrabel; }

  bool IsRobotic() override { return false; }
  bool CanReflectorless() override { return true; }
  UINT GetSurveyMenuFlags() override;
  UINT GetSetupMenuFlags() override;
  bool SetAutoTrackingMode(char, int) override { return true; }
  bool StartContinuousMeasurement() override;
  bool ChangeToSingleMeasurement() override;
  bool TrackAndReadHVD(TS_Measurement& m, TS_EDMLevel level) override;

protected:
  const SeriesSerialProfile& Profile() override;
};

class CMireloObelvan : public CWithSerialProfile<CMireloRoboticTS> {
public:
  using CWithSerialProfile::CWithSerialProfile;
  static CString StaticIdentifier() { return L"Mirelo Obelvan"; }
  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return mirelostrings::kObelvan; }

  bool SerialCableOK() override { return true; }
  bool SerialExternalOK() override { return false; }
  bool SerialModemOK() override { return true; }
  bool SerialRemoteOK() override { return false; }
  bool CanReflectorless() override { return true; }
  bool CanConnectViaRadio() override { return false; }
  bool PingConnection() override;

protected:
  const SeriesSerialProfile& Profile() override;
};

// The robotic models reached through the handheld's built-in radio as well as by cable.
class CMireloRadioModel : public CWithSerialProfile<CMireloRoboticTS> {
public:
  using CWithSerialProfile::CWithSerialProfile;
  bool SevenDataBitsAllowed() override { return !IsRadioConnection(); }
  bool TwoStopBitsAllowed() override { return !IsRadioConnection(); }
  bool OddParityAllowed() override { return !IsRadioConnection(); }
  bool EvenParityAllowed() override { return !IsRadioConnection(); }
  bool EightDataBitsAllowed() override { return true; }
  bool OneStopBitAllowed() override { return true; }
  bool NoParityAllowed() override { return true; }
  bool SerialCableOK() override { return !IsRadioConnection(); }
  bool SerialExternalOK() override { return false; }
  bool SerialModemOK() override { return false; }
  bool SerialRemoteOK() override { return false; }
  bool UlmarOK() override { return true; }
  bool CanReflectorless() override { return true; }
  bool CanConnectViaRadio() override;
  UINT GetSetupMenuFlags() override;
  bool PingConnection() override;

protected:
  const SeriesSerialProfile& Profile() override;
};

class CFenrick : public CMireloRadioModel {
public:
  using CMireloRadioModel::CMireloRadioModel;
  static CString StaticIdentifier() { return L"Fenrick"; }
  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return mirelostrings::kFenrick; }
};

class CWendrast : public CMireloRadioModel {
public:
  using CMireloRadioModel::CMireloRadioModel;
  static CString StaticIdentifier() { return L"Wendrast"; }
  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return mirelostrings::kWendrast; }
  bool SerialExternalOK() override { return !IsRadioConnection(); }
  bool SerialModemOK() override { return true; }
};

class CJastrel : public CCableOnlyProfile<CMireloTS> {
public:
  using CCableOnlyProfile::CCableOnlyProfile;
  static CString StaticIdentifier() { return L"Jastrel"; }
  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return mirelostrings::kJastrel; }

  bool PingConnection() override;

protected:
  const SeriesSerialProfile& Profile() override;
};
