// CElevatingScraperOptionsDlg: the elevating scraper's options page in the setup wizard. The three
// choices of every options page (how the machine is positioned, which control box drives the
// bowl, where the bowl's cross slope comes from) and nothing of its own; the scraper fills the
// lists and the rules (FillChoices) when it makes the page. Leaving writes the three choices into
// the machine-file header. The page shares its template with another family's options page and
// hides every control of it but the three choices and their labels.
#pragma once

#include "rigvane/setup/MachineOptionsDlg.h"

class CElevatingScraperOptionsDlg : public CMachineOptionsDlg {
  DECLARE_DYNCREATE(CElevatingScraperOptionsDlg)

public:
  static constexpr UINT IDD = 13087;
  static constexpr UINT kTitle = 14137; // "Elevating Scraper Options"
  static constexpr UINT kPositionInputLabel = 14533;
  static constexpr UINT kControlOutputLabel = 14261;
  static constexpr UINT kSensorInputLabel = 14625;

  CElevatingScraperOptionsDlg();
  ~CElevatingScraperOptionsDlg() override;

  // The scraper's position inputs, control outputs, sensor inputs and their combinations.
  static void FillChoices(CMachineOptionsDlg& page);

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  LRESULT OnWizardNext() override;
  LRESULT OnWizardBack() override;

protected:
  afx_msg void OnSensorInputChosen();
  DECLARE_MESSAGE_MAP()
};
