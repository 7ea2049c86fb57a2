// CRangePolePrismDlg: the setup page of a range pole carrying a prism for a robotic total
// station: the instrument model, the distance from the prism centre to the pole tip, the prism
// constant, the reflector type and the instrument's serial port. A tabbed page: the Dimensions
// tab holds the fields, the Image tab shows how the height is measured.
//
// The fields are read from the wizard's machine file on every activation and written back on
// every exit: the "Pole" total-station record (created when missing), the pole's dimensions
// (the height only; how it was measured stays) and the type of the "Pole" position sensor. A
// model change gives the connection the new model's default serial settings. Next refuses an
// empty height or constant and a constant the chosen model does not take.
#pragma once

#include "pemrin/ComboBox.h"
#include "pemrin/DistanceEdit.h"
#include "pemrin/TabbedDialogs.h"
#include "pemrin/machinefile/XMLSensorRecords.h"
#include "pemvis/COMPortCombo.h"
#include "rigvane/setup/RigvanePage.h"

#include <memory>

class CImageTab;
class CRangePolePrismDlg;
class CTotalStation;

class CRangePolePrismDlgDimensionsTab : public VU21TabDialog {
public:
  static constexpr UINT IDD = 13166;
  static constexpr UINT kInstrument = 13404;
  static constexpr UINT kHeight = 13705;
  static constexpr UINT kConstant = 13852;
  static constexpr UINT kNote = 14501;
  static constexpr UINT kPort = 13313;
  static constexpr UINT kReflector = 14863;
  static constexpr UINT kInstrumentLabel = 14714;
  static constexpr UINT kHeightLabel = 14362;
  static constexpr UINT kConstantLabel = 14538;
  static constexpr UINT kPortLabel = 14252;
  static constexpr UINT kComLabel = 14158;

  explicit CRangePolePrismDlgDimensionsTab(CRangePolePrismDlg* page);
  ~CRangePolePrismDlgDimensionsTab() override;

  BOOL OnInitDialog() override;
  int OnSetActive() override { return 1; }
  int OnKillActive() override { return 1; }

  // The record's values into the controls; the controls' values into the records.
  void Load();
  void Save();

  // The chosen model's identifier ("Unknown" when none is chosen).
  CString SelectedModel();
  // A station of the chosen model, no name and no event; null when none can be made.
  std::unique_ptr<CTotalStation> SelectedStation(const CString& name = CString());

  const XMLComms& LoadedComms() const { return m_loadedComms; }
  const XMLComms& CurrentComms() const { return m_currentComms; }

  // ---- Controls, for the tests and the page ----
  VU21ComboBox& InstrumentCombo() { return m_instrument; }
  CLengthEdit& HeightEdit() { return m_height; }
  CLengthEditmm& ConstantEdit() { return m_constant; }
  CCOMPortCombo& PortCombo() { return m_port; }
  VU21ComboBox& ReflectorCombo() { return m_reflector; }

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnInstrumentChanged();
  DECLARE_MESSAGE_MAP()

private:
  CRangePolePrismDlg* m_page;
  CString m_instrumentType;
  XMLComms m_loadedComms;
  bool m_loadedTaken = false;
  XMLComms m_currentComms;
  VU21ComboBox m_instrument;
  CLengthEdit m_height;
  CLengthEditmm m_constant;
  CCOMPortCombo m_port;
  VU21ComboBox m_reflector;
};

class CRangePolePrismDlg : public CRigvanePage {
public:
  static constexpr UINT IDD = 13164;
  static constexpr UINT kTabs = 14744;
  // The picture of the Image tab.
  static constexpr UINT kPicture = 13278;

  CRangePolePrismDlg();
  ~CRangePolePrismDlg() override;

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  LRESULT OnWizardNext() override;
  // The instrument's connection changed at the last exit.
  bool ReloadRequired() override { return m_reloadRequired; }

  CRangePolePrismDlgDimensionsTab* Dimensions() const { return m_dimensions.get(); }
  CImageTab* Image() const { return m_image.get(); }
  VU21TabbedDialogs& Tabs() { return m_tabs; }

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  VU21TabbedDialogs m_tabs;
  bool m_reloadRequired = false;
  std::unique_ptr<CRangePolePrismDlgDimensionsTab> m_dimensions;
  std::unique_ptr<CImageTab> m_image;
};
