// CCompactorOptionsDlg: the soil compactor's options page in the machine setup wizard. Beside the
// three choices of every options page it offers, when the sensor input is the sensor hub, the
// hub's tilt sensors to pick the body inclinometer by node, with a CONFIGURE button that takes
// the picked node. The chosen node, the filter, orientation and the tilt offsets go to the hub's
// sensor when the page is left; the page writes no inclinometer or offsets to the machine file.
#pragma once

#include "pemrin/machinefile/XMLMountedSensorRecords.h"
#include "rigvane/setup/MachineOptionsDlg.h"

#include <memory>

class VU21BitmapButton;

class CCompactorOptionsDlg : public CMachineOptionsDlg {
  DECLARE_DYNCREATE(CCompactorOptionsDlg)

public:
  static constexpr UINT IDD = 13016;
  static constexpr UINT kTitle = 14115; // "Compactor Options"
  static constexpr UINT kSensorIdList = 13381;
  static constexpr UINT kSensorIdLabel = 14686;
  static constexpr UINT kConfigure = 13185;
  static constexpr UINT kPositionInputLabel = 14533;
  static constexpr UINT kSensorInputLabel = 14625;

  CCompactorOptionsDlg();
  ~CCompactorOptionsDlg() override;

  // The compactor's position inputs, sensor inputs, its one control interface and the
  // combinations that keep a sensor input from a position input.
  static void FillChoices(CMachineOptionsDlg& page);

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  LRESULT OnWizardBack() override;
  LRESULT OnWizardNext() override;

  // Refills the sensor-ID list: "?" first, then the hub's tilt sensors that are online or carry
  // the record's node, then the record's node as a number when no hub sensor carried it. The
  // selection goes to the record's node (`keepStored`) or to the node selected before.
  void FillSensorIdList(bool keepStored);

  // ---- State, for the tests ----
  const XMLInclinometer& Inclinometer() const { return m_inclinometer; }
  double PitchOffset() const { return m_pitchOffset; }
  double RollOffset() const { return m_rollOffset; }
  VU21ComboBox& SensorIdList() { return m_sensorIdList; }
  VU21BitmapButton* ConfigureButton() const { return m_configure.get(); }

protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnDestroy();
  afx_msg void OnSensorInputChanged();
  afx_msg void OnSensorIdChanged();
  afx_msg void OnConfigure();
  DECLARE_MESSAGE_MAP()

private:
  void ShowConfigure(bool show);
  void ShowSensorIdList(bool show);

  VU21ComboBox m_sensorIdList;
  XMLInclinometer m_inclinometer;
  double m_pitchOffset = 0.0;
  double m_rollOffset = 0.0;
  std::unique_ptr<VU21BitmapButton> m_configure;
};
