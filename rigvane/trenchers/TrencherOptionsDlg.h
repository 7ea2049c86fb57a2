// CTrencherOptionsDlg: the trencher's options page in the setup wizard. Besides the three choices
// of every options page (position input, control output, sensor input) the user picks the
// trencher model, from the models offered for the chosen control output, and the attachment type;
// the page writes both into the machine file and hands them to the trencher, whose setup pages
// follow from them. The lists of models and attachment types are registered before the page is
// shown. The trencher itself offers no options page; this one serves where the wizard is given it.
#pragma once

#include "rigvane/setup/MachineOptionsDlg.h"

#include <map>
#include <vector>

class CTrencherOptionsDlg : public CMachineOptionsDlg {
  DECLARE_DYNCREATE(CTrencherOptionsDlg)
public:
  static constexpr UINT IDD = 13184;
  static constexpr UINT kModel = 13352, kModelLabel = 14469, kAttachment = 13024, kAttachmentLabel = 13023;
  static constexpr UINT kPositionLabel = 14533, kControlLabel = 14261, kSensorLabel = 14625;
  static constexpr UINT kTitle = 14216;
  static constexpr UINT kOther = 13733; // the model combo's "no model"

  CTrencherOptionsDlg();
  ~CTrencherOptionsDlg() override;

  // ---- Registration, before the page is shown ----
  void AddModel(const CString& controlType, const CString& model);
  void SetModelAttachments(const CString& model, const std::vector<CString>& attachmentTypes);
  void AddAttachmentType(const CString& displayName, const CString& attachmentType);

  // The first display name (in display-name order) of that type; empty when none.
  CString GetAttachmentDisplayName(const CString& attachmentType) const;
  CString GetAttachmentTypeFromDisplayName(const CString& displayName) const;

  // Set before the dialog opens: the sensor input's label and combo start hidden.
  bool m_hideSensorInput = false;
  // The choices the trencher builds its setup pages from (empty: none).
  CString m_modelName;
  CString m_attachmentType;

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  LRESULT OnWizardNext() override;
  LRESULT OnWizardBack() override;
  bool ReloadRequired() override;
  void FillCombos(const CString& positionInput, const CString& controlType, const CString& sensorInput) override;
  void SaveSelections() override;

  VU21ComboBox& ModelCombo() { return m_model; }
  VU21ComboBox& AttachmentCombo() { return m_attachment; }
  bool ModelShown() const { return m_modelShown; }

protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnModelChosen();
  DECLARE_MESSAGE_MAP()

private:
  // The choices from the combos; a control output standing in for the sensor input is that too.
  void StoreChoices();
  bool ControlIsSensorInput() const;
  CString ChosenModel();
  CString ChosenAttachment();

  VU21ComboBox m_model;
  VU21ComboBox m_attachment;
  std::map<CString, std::vector<CString>> m_modelsByControlType;
  std::map<CString, CString> m_attachmentsByDisplayName;
  std::map<CString, std::vector<CString>> m_attachmentsByModel;
  bool m_modelShown = false;
  bool m_attachmentChanged = false;
};
