/*
 * Chooses a status picture from the line and battery state and hands it over in a memory device
 * context. The owner sets m_lineState before SetBatteryStatusImage, then takes m_imageDC or has
 * QueryPowerState delete it. The remaining methods turn states into texts and volts into a
 * percentage.
 */
#include "pemrin/DevicePowerStatus.h"

#include "pemrin/PemrinStrings.h"

#include <cmath>

CDevicePowerStatus::CDevicePowerStatus(HWND window) : m_window(window) {}

CDevicePowerStatus::~CDevicePowerStatus() = default;

void CDevicePowerStatus::SetBatteryStatusImage(int batteryState)
{
  UINT id = 10026;
  // Line power decides first: the battery state counts only when m_lineState is 0.
  if (m_lineState == 1) {
    id = 10022;
  } else if (m_lineState == 0) {
    switch (batteryState) {
    case 1:
      id = 10023;
      break;
    case 2:
      id = 10024;
      break;
    case 4:
      id = 10025;
      break;
    default:
      id = 10026;
      break;
    }
  }
  m_imageId = id;
  HINSTANCE module = AfxFindResourceHandle(MAKEINTRESOURCE(id), RT_BITMAP);
  HBITMAP bitmap = module ? ::LoadBitmapW(module, MAKEINTRESOURCE(id)) : nullptr;
  if (!bitmap) {
    // No picture: the owner keeps the one it has.
    m_imageDC = nullptr;
    m_imageWidth = m_imageHeight = 0;
    return;
  }
  BITMAP info{};
  ::GetObjectW(bitmap, sizeof(info), &info);
  auto* dc = new CDC;
  dc->CreateCompatibleDC(nullptr);
  // FromHandle gives a wrapper that does not own the bitmap, so the handle lives on as the
  // context's selected object, where QueryPowerState finds it.
  dc->SelectObject(CBitmap::FromHandle(bitmap));
  m_imageDC = dc;
  m_imageWidth = info.bmWidth;
  m_imageHeight = info.bmHeight;
}

bool CDevicePowerStatus::QueryPowerState(bool)
{
  if (m_imageDC) {
    // The picture's bitmap goes with its context.
    HGDIOBJ bitmap = ::GetCurrentObject(m_imageDC->GetSafeHdc(), OBJ_BITMAP);
    // The context goes first, because a bitmap cannot be deleted while selected into one.
    m_imageDC->DeleteDC();
    ::DeleteObject(bitmap);
    delete m_imageDC;
    m_imageDC = nullptr;
  }
  return true;
}

void CDevicePowerStatus::SuspendDevice()
{
  m_statusMessage = L"not implemented";
}

CString CDevicePowerStatus::GetPowerLineState(int state) const
{
  switch (state) {
  case 0:
    return PemrinString(10190);
  case 1:
    return PemrinString(10189);
  default:
    return PemrinString(10191);
  }
}

CString CDevicePowerStatus::GetBatteryState(int batteryState) const
{
  switch (batteryState) {
  case 1:
    return PemrinString(10185);
  case 2:
    return PemrinString(10186);
  case 4:
    return PemrinString(10187);
  default:
    return PemrinString(10188);
  }
}

int CDevicePowerStatus::GetBatteryVoltagePercent(unsigned long volts)
{
  // Each volt above 6.3 counts 50 percent: 7 gives 35, 8 gives 85.
  return static_cast<int>(std::trunc((static_cast<double>(volts) - 6.3) * 0.5 * 100));
}
