// CVodozoriOptionsDlg: the setup wizard's options page of the Vodozori dozer. The dozer's
// controller supplies everything the other families choose here, so the page only names the
// configuration and fixes the three choices: position input and control type "Kordel", sensor
// input "Orvan Squared" (the three combos of the template stay hidden). A rename is written into
// the machine file's header on leaving and makes the machine need a rebuild.
#pragma once

#include "pemrin/StringEdit.h"
#include "rigvane/setup/MachineOptionsDlg.h"

class CVodozoriOptionsDlg : public CMachineOptionsDlg {
  DECLARE_DYNCREATE(CVodozoriOptionsDlg)
public:
  static constexpr UINT IDD = 13033;
  static constexpr UINT kNameLabel = 13409;
  static constexpr UINT kName = 13799;
  static constexpr UINT kNameLabelText = 13274; // "Configuration name:"
  static constexpr UINT kTitle = 13547;         // the sheet's title while the page is shown
  static constexpr const wchar_t* kFixedPositionInput = L"Kordel";
  static constexpr const wchar_t* kFixedControlType = L"Kordel";
  static constexpr const wchar_t* kFixedSensorInput = L"Orvan Squared";

  CVodozoriOptionsDlg();
  ~CVodozoriOptionsDlg() override;

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  LRESULT OnWizardNext() override;
  LRESULT OnWizardBack() override;
  // True once the configuration was renamed since the page was made.
  bool ReloadRequired() override;

  // The configuration name as the page found it, for the tests.
  const CString& InitialName() const { return m_initialName; }

protected:
  void DoDataExchange(CDataExchange* dx) override;

private:
  // The current machine's header name (m_machineName while the file has none).
  CString HeaderName();
  // The fixed choices into the wizard's statics.
  void FixChoices();

  CNameEdit m_nameEdit;
  CString m_initialName;
};
