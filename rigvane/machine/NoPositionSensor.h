// CNoPositionSensor: the position sensor of a machine without one. A machine holds exactly one
// and uses it as its primary and secondary sensor until sensors from the machine file replace
// them, so that no caller has to test for a missing sensor. It is built without a machine file,
// a change event or a link, never opens a link, never starts a thread and never signals the
// machine; every answer says that nothing is there.
#pragma once

#include "dovrel/sensor/PositionSensor.h"

class CNoPositionSensor : public CPositionSensor {
public:
  static constexpr const wchar_t* kIdentifier = L"NoPositionSensor";

  CNoPositionSensor() = default;
  ~CNoPositionSensor() override;

  bool CloseComms() override { return false; }
  CommsState GetCommsState() override { return COMMS_DISCONNECTED; }
  bool CommsConnected() override { return false; }
  CConnectingToSensorDlg* ConnectionDialog(CString, CWnd*) override { return nullptr; }
  void ReleaseConnectionDlg() override {}
  CSensorButton* GetButton(CWnd*, UINT) override { return nullptr; }
  CSensorButton* LockButton() override { return nullptr; }
  void DeleteButton() override {}
  // The point is dropped; no change event is signalled.
  void NewPosition(const CGeoPoint&) override {}
  // False; the reason text is left as it was.
  bool PositionDataValid(CString&, bool) override { return false; }
  bool Simulator() override { return false; }
  CString Identifier() const override { return kIdentifier; }
  void BuildXML(CXMLMachineFile&) override {}
  void UpdateParametersFromXML(CXMLMachineFile&, bool& changed) override { changed = false; }
  UINT StringID() const override { return 0; }
  UINT GetSetupMenuFlags() override { return 0; }
  double MaxAllowableStaticHorzPrecisions() override { return 0.0; }
  double MaxAllowableStaticVertPrecisions() override { return 0.0; }
  double MaxAllowableMovingHorzPrecisions() override { return 0.0; }
  double MaxAllowableMovingVertPrecisions() override { return 0.0; }
  double MaxAllowableControlHorzPrecisions() override { return 0.0; }
  double MaxAllowableControlVertPrecisions() override { return 0.0; }
  bool IsLocalizationRequiredAndNotAvailable() override { return false; }
  double PosHorzRMS() override { return 0.0; }
  double PosVertRMS() override { return 0.0; }
  CString GetSensorType() override { return kIdentifier; }
  bool Installed() override { return false; }
  void LogSensorData() override {}
  // The position with its time: false, and neither output is written.
  virtual bool GetPosition(CGeoPoint&, double&) { return false; }
  using CPositionSensor::GetPosition;

protected:
  // The link is never opened.
  bool OpenSensorComms(bool) override { return false; }
};
