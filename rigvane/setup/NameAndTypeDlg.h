// CNameAndTypeDlg: the setup wizard's first page. The user names the configuration and picks the
// machine type, the position sensor type, its mounting location and the length unit; leaving the
// page brings the machine file in line with the choices (a new type replaces the machine, a new
// sensor or location removes or converts the position-sensor records that no longer fit), and
// Next asks the machine factory for the type's options and setup pages and rebuilds the wizard's
// page list.
#pragma once

#include "pemrin/ComboBox.h"
#include "pemrin/StringEdit.h"
#include "pemrin/UnitCombos.h"
#include "rigvane/machine/MachineFactory.h"
#include "rigvane/setup/RigvanePage.h"

#include <vector>

class CNameAndTypeDlg : public CRigvanePage {
  // Made by its run-time class, the page is for the machine "New".
  DECLARE_DYNCREATE(CNameAndTypeDlg)
public:
  static constexpr UINT IDD = 13065;
  static constexpr UINT kName = 13799;
  static constexpr UINT kMachineType = 13349;
  static constexpr UINT kSensorType = 13390;
  static constexpr UINT kLocation = 13388;
  static constexpr UINT kUnits = 13351;
  static constexpr UINT kPicturePlaceholder = 14761;
  static constexpr UINT kPicture = 13023;
  // The labels' controls, each showing the string of its own id.
  static constexpr UINT kLabels[5] = {13409, 14459, 14613, 14471, 14718};

  explicit CNameAndTypeDlg(const CString& machineName = L"New");
  ~CNameAndTypeDlg() override;

  DWORD WizardButtons() override;
  bool ReloadRequired() override;

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  LRESULT OnWizardNext() override;

  // The identifiers in force since the page was last left (type, sensor, location).
  const CString& TypeInForce() const { return m_typeInForce; }
  const CString& SensorInForce() const { return m_sensorInForce; }
  const CString& LocationInForce() const { return m_locationInForce; }

  CDescriptionEdit& NameEdit() { return m_nameEdit; }
  VU21ComboBox& MachineTypeCombo() { return m_typeCombo; }
  VU21ComboBox& SensorTypeCombo() { return m_sensorCombo; }
  VU21ComboBox& LocationCombo() { return m_locationCombo; }

protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnMachineTypeChosen();
  afx_msg void OnSensorTypeChosen();
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

  // The identifiers of the chosen entries ("" without a choice); the location as its identifier.
  CString ChosenType() const;
  CString ChosenSensor() const;
  CString ChosenLocation() const;
  SensorMountPoint ChosenMountPoint() const;
  // Refills the location combo (and with `sensors`, the sensor combo) from the factory's answer
  // for the chosen type and `sensorText`, selecting the remembered texts (else item 0).
  void AskForSensors(const CString& sensorText, const CString& locationText, bool sensors);

  // The steps of leaving the page that bring the file in line with the choices.
  void RebuildMachine(const CString& name, const CString& type, const CString& sensor,
                      const CString& location);
  void ChangeSensorType(const CString& sensor, const CString& location);
  void MoveSensor(const CString& sensor, const CString& location);
  // Removes every position-sensor record but the total-station ones not on a serial cable.
  void KeepNetworkTotalStations();
  void RemovePositionSensors();
  void ClearImplementOffsets();

  CDescriptionEdit m_nameEdit;
  VU21ComboBox m_typeCombo;
  VU21ComboBox m_sensorCombo;
  VU21ComboBox m_locationCombo;
  CLengthUnitsCombo m_unitsCombo;
  std::vector<MachineTypePair> m_machineTypes;
  std::vector<SensorTypePair> m_sensorTypes;
  std::vector<SensorLocationPair> m_locations;
  CString m_initialType, m_initialSensor, m_initialLocation;
  CString m_typeInForce, m_sensorInForce, m_locationInForce;
  bool m_leftOnce = false;
  bool m_reload = false;
  CDC m_memDC;
  CBitmap m_bitmap;
  CBitmap* m_oldBitmap = nullptr;
  RECT m_pictureRect{};
};
