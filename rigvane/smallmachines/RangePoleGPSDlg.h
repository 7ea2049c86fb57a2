// CRangePoleGPSDlg: the setup page of a range pole carrying a GNSS receiver: which antenna sits
// on the pole, its height, the antenna point the height was measured to (base, or rim or slant
// point) and the serial port of the receiver. A tabbed page: the Dimensions tab holds the
// fields, the Image tab shows how to measure the chosen antenna.
//
// Read from the wizard's file on every activation (the pole's receiver record and dimensions),
// written back on every exit. An antenna built into the controller has no connection to choose;
// one that allows a single port leaves only that port among ports 1 to 9. Next refuses an empty
// height.
#pragma once

#include "pemrin/ComboBox.h"
#include "pemrin/DistanceEdit.h"
#include "pemrin/TabbedDialogs.h"
#include "pemvis/COMPortCombo.h"
#include "rigvane/setup/RigvanePage.h"

#include <memory>

class CGNSSAntenna;
class CImageTab;
class CRangePoleGPSDlg;

class CRangePoleGPSDlgDimensionsTab : public VU21TabDialog {
public:
  static constexpr UINT IDD = 13163;
  static constexpr UINT kAntenna = 13293;
  static constexpr UINT kHeight = 13705;
  static constexpr UINT kMeasuredTo = 13350;
  static constexpr UINT kConnection = 13313;
  static constexpr UINT kAntennaLabel = 14138;
  static constexpr UINT kHeightLabel = 14362;
  static constexpr UINT kMeasuredToLabel = 14474;
  static constexpr UINT kConnectionLabel = 14252;

  explicit CRangePoleGPSDlgDimensionsTab(CRangePoleGPSDlg* page);
  ~CRangePoleGPSDlgDimensionsTab() override;

  BOOL OnInitDialog() override;
  int OnSetActive() override { return 1; }
  int OnKillActive() override { return 1; }

  void Load();
  void Save();

  // ---- Controls, for the tests and the page ----
  VU21ComboBox& AntennaCombo() { return m_antenna; }
  CLengthEdit& HeightEdit() { return m_height; }
  VU21ComboBox& MeasuredToCombo() { return m_measuredTo; }
  CCOMPortCombo& ConnectionCombo() { return m_connection; }

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnAntennaChanged();
  afx_msg void OnMeasuredToChanged();
  afx_msg void OnConnectionChanged();
  DECLARE_MESSAGE_MAP()

private:
  // The antenna chosen in the combo, made from the catalogue; null when none.
  std::unique_ptr<CGNSSAntenna> SelectedAntenna();
  void ShowPicture();
  void RefreshMeasuredTo();
  void RefreshPorts(int port);
  void ShowConnection(bool show);

  CRangePoleGPSDlg* m_page;
  VU21ComboBox m_antenna;
  CLengthEdit m_height;
  VU21ComboBox m_measuredTo;
  CCOMPortCombo m_connection;
};

class CRangePoleGPSDlg : public CRigvanePage {
public:
  static constexpr UINT IDD = 13162;
  static constexpr UINT kTabs = 14744;

  CRangePoleGPSDlg();
  ~CRangePoleGPSDlg() override;

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  LRESULT OnWizardNext() override;
  DWORD WizardButtons() override { return 3; }

  // ---- Set by the machine before the page is shown ----
  CString m_sensorName = L"Pole";
  CString m_sensorIdentifier = L"GPS";
  CString m_machineType = L"Range Pole";
  // The receiver's serial port, and the port list's selection when it was last filled.
  BYTE m_port = 1;
  int m_connectionIndex = -1;

  CRangePoleGPSDlgDimensionsTab* Dimensions() const { return m_dimensions.get(); }
  CImageTab* Image() const { return m_image.get(); }
  VU21TabbedDialogs& Tabs() { return m_tabs; }

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  VU21TabbedDialogs m_tabs;
  std::unique_ptr<CRangePoleGPSDlgDimensionsTab> m_dimensions;
  std::unique_ptr<CImageTab> m_image;
};
