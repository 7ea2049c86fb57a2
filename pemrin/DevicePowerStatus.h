// CDevicePowerStatus: the power state of a battery-powered device, as its owner reports it
// (this desktop system queries no power interface): line power, battery state, their texts and
// the status picture of a battery state, held in a memory device context that the owner takes
// over and deletes.
#pragma once

#include "platform/mfc/Afx.h"

enum device_state : int { device_state_unknown = 3 };

class CDevicePowerStatus {
public:
  explicit CDevicePowerStatus(HWND window = reinterpret_cast<HWND>(-1));
  virtual ~CDevicePowerStatus();

  // Loads the picture of `batteryState` (1 high, 2 low, 4 critical, else unknown) for the line
  // power state into a new memory device context; the previous one is the owner's to delete.
  void SetBatteryStatusImage(int batteryState);
  // Deletes the picture's device context; true.
  bool QueryPowerState(bool ignored);
  device_state QueryDeviceState() const { return device_state_unknown; }
  // Nothing is suspended here: the status message says so.
  void SuspendDevice();

  // 0 battery (DC) power, 1 line (AC) power, any other value unknown.
  int m_lineState = -1;
  CString m_text1;
  CString m_text2;
  CString m_statusMessage;
  CDC* m_imageDC = nullptr;
  double m_imageWidth = 0;
  double m_imageHeight = 0;
  // The picture id chosen by the last SetBatteryStatusImage.
  UINT m_imageId = 0;

protected:
  void SetPowerNotificationMessage() {}
  CString GetPowerLineState(int state) const;
  CString GetBatteryState(int batteryState) const;
  static int GetBatteryVoltagePercent(unsigned long volts);

private:
  HWND m_window;
};
