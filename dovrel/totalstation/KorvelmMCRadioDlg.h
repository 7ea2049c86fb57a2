// The radio configuration dialogs of a total station on an external radio link.
//
// CKorvelmMCRadioDlg (template 15025): the radio's channel (1 to 20), its firmware, a connection
// test that shows what the radio outputs, and a reset of the radio to its defaults. It connects
// to the radio on opening and disconnects on destruction; OK keeps the chosen channel in the
// station.
//
// CKorvelmMCRadioTovexDlg: the same for the modem inside the remote-controller unit, without the
// test and the reset, with the unit's channel (1 to 6), its sensitivity and its battery picture.
// The slow part of opening runs once on a timer after the dialog is up.
//
// Both run on the UI thread; every radio exchange goes through the station.
#pragma once

#include "pemrin/ComboBox.h"
#include "pemrin/GenericDlg.h"

#include <string>

class CDevicePowerStatus;
class CTotalStation;

class CKorvelmMCRadioDlg : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 15025;
  static constexpr UINT kChannel = 15250;
  static constexpr UINT kOutput = 15741;
  static constexpr UINT kFirmware = 15739;
  static constexpr UINT kTest = 15137;
  static constexpr UINT kReset = 15086;
  static constexpr UINT kOk = 15074;
  static constexpr UINT kCancel = 15020;
  static constexpr UINT kTitle = 15139;
  static constexpr UINT kChannelLabel = 16026;
  static constexpr UINT kFirmwareLabel = 16070;
  static constexpr UINT kOutputFrame = 16231;
  static constexpr UINT_PTR kTestTimer = 28;
  static constexpr size_t kOutputLimit = 1024;

  CKorvelmMCRadioDlg(CTotalStation* station, CWnd* parent, UINT flag);
  ~CKorvelmMCRadioDlg() override;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  // The pauses of the dialog in milliseconds: after starting the test, and after connecting
  // before the channel is read on a reset.
  void SetPauses(DWORD testStart, DWORD resetSettle)
  {
    m_testStartPause = testStart;
    m_resetSettle = resetSettle;
  }
  // How often the running test appends the radio's output (a tenth of a second).
  void SetTestTick(UINT ms) { m_testTick = ms; }
  bool TestRunning() const { return m_testRunning; }
  const std::wstring& Output() const { return m_output; }
  int RememberedChannel() const { return m_channel; }

protected:
  // The labels, title, buttons, output font and channel list both dialogs open with.
  void OpenCommon();
  // The message box of string `textId` (virtual, so that a test can answer it).
  virtual int Box(UINT textId, UINT type);
  // The radio part of opening; false when the radio could not be read.
  virtual bool ConnectRadio();
  void ReadRadio();
  void StopTest();
  void Append(const std::wstring& text);
  void ClearOutput();
  void Pause(DWORD ms);

  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnChannel();
  afx_msg void OnTest();
  afx_msg void OnReset();
  afx_msg void OnTimer(UINT_PTR id);
  DECLARE_MESSAGE_MAP()

  CTotalStation* m_station;
  VU21ComboBox m_channelCombo;
  CFont m_outputFont;
  std::wstring m_output;
  int m_channel = 0;
  bool m_testRunning = false;
  bool m_inChannelChange = false;
  DWORD m_testStartPause = 500;
  DWORD m_resetSettle = 500;
  UINT m_testTick = 100;
};

class CKorvelmMCRadioTovexDlg : public CKorvelmMCRadioDlg {
public:
  static constexpr UINT kUnitChannel = 15251;
  static constexpr UINT kSensitivity = 15094;
  static constexpr UINT kBattery = 16010;
  static constexpr UINT kUnitChannelLabel = 16027;
  static constexpr UINT kSensitivityLabel = 16237;
  static constexpr UINT_PTR kOpenTimer = 29;

  CKorvelmMCRadioTovexDlg(CTotalStation* station, CWnd* parent, UINT flag);
  ~CKorvelmMCRadioTovexDlg() override;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  // The power-status code of a battery reading: below 829 128 (unknown), 829-838 4 (critical),
  // 839-844 2 (low), 845 and above 1 (high).
  static int BatteryCode(int reading);
  int ShownBatteryCode() const { return m_batteryCode; }
  UINT ShownBatteryImage() const;
  bool Opened() const { return m_opened; }
  // How long after it is shown the dialog reads the remote unit (a tenth of a second, so that it
  // is drawn first); set before it is created.
  void SetOpenDelay(UINT ms) { m_openDelay = ms; }
  int UnitChannel() const { return m_unitChannel; }
  int Sensitivity() const { return m_sensitivity; }

protected:
  bool ConnectRadio() override;
  void OpenSlowPart();
  void ShowSensitivity();

  void OnOK() override;
  afx_msg void OnUnitChannel();
  afx_msg void OnSensitivity();
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()

  VU21ComboBox m_unitCombo;
  CDevicePowerStatus* m_power = nullptr;
  int m_batteryCode = 0;
  int m_unitChannel = 0;
  int m_sensitivity = 0;
  bool m_opened = false;
  UINT m_openDelay = 100;
};
