// CHobriskDiagnosticsDlg: a tab page that shows the state of a laser receiver that reports where
// the beam strikes it: the laser height, the strike position, the receiver's mode, buzzer and
// battery, and six on/off states. The receiver is reached directly, as a generic laser sensor or
// through the sensor hub; the page refreshes itself on a timer.
#pragma once

#include "pemrin/CheckBox.h"
#include "pemrin/DistanceEdit.h"
#include "pemrin/TabbedDialogs.h"

#include <array>

class CHalvexHobrisk;
class ILaserSensor;
namespace vendrak {
class CHobriskSensor;
}

class CHobriskDiagnosticsDlg : public VU21TabDialog {
public:
  static constexpr UINT IDD = 15066;
  static constexpr UINT kRefreshTimer = 69;
  static constexpr UINT kRefreshMs = 100;
  static constexpr UINT kLaserHeight = 15639;
  static constexpr std::size_t kRadioCount = 26;
  static constexpr std::size_t kCheckCount = 6;

  CHobriskDiagnosticsDlg(CHalvexHobrisk* receiver, VU21GenericDlg* parent);
  CHobriskDiagnosticsDlg(ILaserSensor* sensor, VU21GenericDlg* parent);
  CHobriskDiagnosticsDlg(vendrak::CHobriskSensor* sensor, VU21GenericDlg* parent);

  std::wstring TabName() override { return {}; }
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  // The indicators' control ids: the 26 radio buttons, then the six check boxes.
  static const std::array<UINT, kRadioCount>& RadioIds();
  static const std::array<UINT, kCheckCount>& CheckIds();

  // Clears every indicator. The hub receiver's refresh does this; which receiver state each
  // indicator would show is not known to the page.
  void SetData();
  void SetDataDostrel();
  void SetDataCO() {}

protected:
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  void ClearIndicators();

  CVerticalDistanceEdit m_laserHeight;
  std::array<VU21RadioButton, kRadioCount> m_radios;
  std::array<VU21CheckBox, kCheckCount> m_checks;
  CHalvexHobrisk* m_pReceiver = nullptr;
  ILaserSensor* m_pLaserSensor = nullptr;
  vendrak::CHobriskSensor* m_pHubSensor = nullptr;
};
