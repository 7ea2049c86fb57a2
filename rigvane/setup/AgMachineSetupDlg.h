// CAgMachineSetupDlg: the setup page on which the user chooses how an agricultural scraper
// machine is built: a single or a dual scraper system, and its operator switches (simple
// auto/manual switches, smart knobs or the remote switch interface). Leaving the page writes the
// scraper count and the control box's switch configuration by modifying their records only (a
// file without them gains none), creates the rear scraper's receiver and implement records for a
// dual system (when missing) or removes them for a single one, and adds or removes the wizard's
// jump past the rear scraper's pages.
#pragma once

#include "rigvane/setup/DialogCheckBox.h"
#include "rigvane/setup/RigvanePage.h"

class CAgMachineSetupDlg : public CRigvanePage {
public:
  static constexpr UINT IDD = 13035;
  static constexpr UINT kSingle = 14093;      // first of the scraper system group
  static constexpr UINT kDual = 14080;
  static constexpr UINT kSimple = 14092;      // first of the switch group
  static constexpr UINT kSmartKnobs = 14094;
  static constexpr UINT kRemoteSwitch = 14090;
  static constexpr UINT kTitleButton = 13199; // hidden; shows the advanced option dialog
  // Values of m_scraperSystem and m_switchType.
  enum ScraperSystem { SingleScraper = 0, DualScraper = 1 };
  enum SwitchType { SimpleSwitches = 0, SmartKnobs = 1, RemoteSwitchInterface = 2 };

  CAgMachineSetupDlg();
  ~CAgMachineSetupDlg() override;

  DWORD WizardButtons() override;
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  LRESULT OnWizardNext() override;

  // ---- Set by the creator ----
  // The page after which a single-scraper machine jumps; null: no jump is managed.
  CRigvanePage* m_jumpFromPage = nullptr;
  // The page jumped to; null: the wizard's finished page.
  CPropertyPage* m_jumpToPage = nullptr;
  CString m_rearGPSName;       // the rear scraper's receiver record
  CString m_rearImplementName; // the rear scraper's implement record

  int m_scraperSystem = SingleScraper;
  int m_switchType = SmartKnobs;
  CDialogCheckBox m_checkBoxDialog;

protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnTitleButton();
  DECLARE_MESSAGE_MAP()

private:
  void ReadRecords();
  // The jump target as the flipper knows pages; null when it is not a setup page.
  CRigvanePage* JumpTarget() const;
  void CreateRearRecords();
  void RemoveRearRecords();
  void WriteScraperCount();
  void WriteControlBox();
};
