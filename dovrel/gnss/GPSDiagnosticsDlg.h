// CGPSDiagnosticsDlg: the "GPS" page of the diagnostics window of a GNSS receiver. It shows the
// receiver's latest WGS84 latitude, longitude and height and keeps them current on each of the
// receiver's 10 Hz position messages while the receiver is connected; otherwise the last values
// stay. UI thread only.
#pragma once

#include "pemrin/DistanceEdit.h"
#include "pemrin/LatitudeEdit.h"
#include "pemrin/TabbedDialogs.h"

class CGPS;

class CGPSDiagnosticsDlg : public VU21TabDialog {
public:
  static constexpr UINT IDD = 15121;
  enum : UINT {
    kLatitude = 16447, kLongitude = 16449, kHeight = 16451, kLatitudeLabel = 16446, kLongitudeLabel = 16448,
    kHeightLabel = 16450, kStatusGroup = 16292, kSettingsGroup = 16274,
  };

  CGPSDiagnosticsDlg(CGPS* gps, VU21GenericDlg* window);
  ~CGPSDiagnosticsDlg() override;

  std::wstring TabName() override { return L"GPS"; }
  BOOL OnInitDialog() override;

  CLatitudeEdit m_editLatitude;
  CLongitudeEdit m_editLongitude;
  CVerticalDistanceEdit m_editHeight;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg LRESULT OnPositionUpdate(WPARAM, LPARAM);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  CGPS* m_pGPS;
  bool m_attached = false;
};
