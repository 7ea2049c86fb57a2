// CMachineOptionsDlg: the setup wizard's options page, the base of every machine family's options
// page. Three drop-down choices decide how the machine gets its position and talks to its control
// system: the position input (which control box or receiver feeds the position), the control
// interface (which machine controller is driven) and the auxiliary system. The family's machine
// class builds its page (GetOptionsPage), fills the three lists and the rules, and calls the hooks
// from its activation (see InitChoicesFromXML ... SaveSelections below).
//
// The choices live in the wizard's statics (m_positionInput, m_controlType, m_sensorInput). On
// leaving, the page derives the default connections of the machine's GNSS receivers from the
// position input and writes them into the receivers' records; Next rebuilds the pages behind
// this one from the machine factory.
#pragma once

#include "pemrin/ComboBox.h"
#include "rigvane/setup/RigvanePage.h"

#include <vector>

struct XMLMachine;

// A position input or an auxiliary system: (display text, identifier).
struct MachineOption {
  CString text;
  CString identifier;
};

// A control interface; the three flags are the family page's own (this page only keeps them).
struct ControlInterfaceOption {
  CString text;
  CString identifier;
  bool flags[3] = {false, false, false};
};

// While `positionInput` is chosen, `controlInterface` and `auxiliarySystem` are not offered; while
// `controlInterface` is chosen, `auxiliarySystem` is not. An empty identifier names nothing.
struct OptionRule {
  CString positionInput;
  CString controlInterface;
  CString auxiliarySystem;
};

class CMachineOptionsDlg : public CRigvanePage {
public:
  static constexpr UINT kPositionInput = 13364;
  static constexpr UINT kControlInterface = 13315;
  static constexpr UINT kAuxiliarySystem = 13387;
  // A template with the three combos that a family's options page may use.
  static constexpr UINT kGenericTemplate = 19065;

  explicit CMachineOptionsDlg(UINT templateId);
  ~CMachineOptionsDlg() override;

  // ---- Filled by the machine class that builds the page ----
  // Each appends unless an entry with the same display text is listed already.
  void AddPositionInput(const CString& text, const CString& identifier);
  void AddControlInterface(const CString& text, const CString& identifier, bool flag0, bool flag1,
                           bool flag2);
  void AddAuxiliarySystem(const CString& text, const CString& identifier);
  // Appends a rule (no duplicate check).
  void AddValidCombination(const CString& positionInput, const CString& controlInterface,
                           const CString& auxiliarySystem);
  // The mounting locations of the first and second GPS record that receive the comms defaults
  // (empty: the first GPS record of the type; no second).
  void SetGPSMountPoints(const CString& first, const CString& second);

  const std::vector<MachineOption>& PositionInputs() const { return m_positionInputs; }
  const std::vector<ControlInterfaceOption>& ControlInterfaces() const { return m_controlInterfaces; }
  const std::vector<MachineOption>& AuxiliarySystems() const { return m_auxiliarySystems; }
  const std::vector<OptionRule>& Rules() const { return m_rules; }

  // ---- Hooks the family page calls from its activation, in this order ----
  // Completes the record's current control type, position input and sensor input from the rest
  // of the machine file, then fills each empty choice static from the record.
  virtual void InitChoicesFromXML(XMLMachine& parameters);
  // Writes the comms defaults into the GPS records of sensor type `gnssIdentifier`.
  virtual void ApplyCommsDefaults(const CString& gnssIdentifier);
  // Refills the three combos (the rules narrowing the second and third) and selects the choices.
  virtual void FillCombos(const CString& positionInput, const CString& controlType,
                          const CString& sensorInput);
  // The selected identifiers into the choice statics (a combo without items leaves its static),
  // then FillCombos with them; a choice the refilled lists replaced is stored as replaced. Every
  // choice made in a combo comes here.
  virtual void SaveSelections();

  // True when a stored choice (not empty) differs from its static.
  bool ReloadRequired() override;
  // The comms defaults and the sensor hub's parameters, then the framework's deactivation.
  BOOL OnKillActive() override;
  // Rebuilds the pages behind this one from the factory; answers 1.
  LRESULT OnWizardNext() override;

  // The choices as the family page stored them at its last activation.
  CString m_storedPositionInput;
  CString m_storedControlType;
  CString m_storedSensorInput;

  VU21ComboBox& PositionInputCombo() { return m_positionCombo; }
  VU21ComboBox& ControlInterfaceCombo() { return m_controlCombo; }
  VU21ComboBox& AuxiliarySystemCombo() { return m_auxiliaryCombo; }

protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnSelectionMade();
  DECLARE_MESSAGE_MAP()

  // The position input's default connections into m_primaryCommsDefault and
  // m_secondaryCommsDefault, applied to the receivers' records when the input names them.
  void SetCommsDefaults();
  void StoreSelections();
  // The three choices into the machine file's parameter record (nothing without a file).
  void WriteChoicesToParameters();
  // Closes the sensor hub's connections, or gives it the file's (or the default) parameters when
  // the position input or the auxiliary system is the hub.
  void UpdateSensorHub();

  VU21ComboBox m_positionCombo;
  VU21ComboBox m_controlCombo;
  VU21ComboBox m_auxiliaryCombo;
  CString m_firstGPSMountPoint;
  CString m_secondGPSMountPoint;
  std::vector<MachineOption> m_positionInputs;
  std::vector<ControlInterfaceOption> m_controlInterfaces;
  std::vector<MachineOption> m_auxiliarySystems;
  std::vector<OptionRule> m_rules;
};
