// CRigvane: the machine setup wizard. It edits one open machine file page by page: the user names
// the configuration and picks the machine type, position sensor and mounting location; the type
// then supplies an options page and its own setup pages; a last page says the configuration is
// complete. Pages write into the file when they are left; the wizard never saves it: its caller
// saves the file when RunWizard answers IDOK or ID_WIZFINISH (12325).
//
// The state the pages share lives in CRigvanePage's statics; the wizard creates the sheet, the
// flipper, the first and the completed page, and shows the page the flipper chose. One wizard at
// a time. A new wizard starts from fresh choices (a second run never inherits the first's
// machine type or comms defaults).
#pragma once

#include "rigvane/setup/RigvanePage.h"

#include <functional>
#include <vector>

class CNameAndTypeDlg;

// The last page: "Machine configuration is complete! ...", Back, Next and Finish.
class CCompletedDlg : public CRigvanePage {
public:
  static constexpr UINT IDD = 13049;
  static constexpr UINT kText = 14051;
  CCompletedDlg();
  ~CCompletedDlg() override;

  DWORD WizardButtons() override;
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  LRESULT OnWizardBack() override;
};

class CRigvane {
public:
  CRigvane(const CString& machineName, CXMLMachineFile& file, bool newMachine);
  virtual ~CRigvane();
  CRigvane(const CRigvane&) = delete;
  CRigvane& operator=(const CRigvane&) = delete;

  // Runs the sheet modally: ID_WIZFINISH (12325) after Finish, IDCANCEL after Cancel.
  int RunWizard();
  // Shows the page at `to` (the completed page from the last index on) with its buttons.
  void PageFinished(int from, int to);
  bool ReloadRequired();
  bool GeometryChanged();
  // False when the data folder's "<name>.mx3" exists, is not the open file (or the machine is
  // new) and the user does not choose to overwrite it.
  bool ConfirmOverwrite();

  CNameAndTypeDlg* FirstPage() const { return m_firstPage; }

  // Rebuilds the page list behind `kept` (the first pages of the sheet, in order): every sheet
  // page behind them is removed first, and only then is `request` asked for the new pages, since
  // the factory deletes the pages it handed out before; the non-null pages it appends and the
  // completed page then follow the kept ones in the sheet and in m_pages, help flags cleared.
  static void ReplacePagesBehind(const std::vector<CRigvanePage*>& kept,
                                 const std::function<void(std::vector<CRigvanePage*>&)>& request);

private:
  CNameAndTypeDlg* m_firstPage = nullptr;
};
