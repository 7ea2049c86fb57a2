// CTarvelloFileTransferDlg: the page that sends design data to machines through the site client:
// the whole open project, a selection made with the project wizard, or another design file. It
// writes a copy that carries the sender as owner id and the message as description, hands it to
// the site client with the send flags of what it holds and of the chosen options, deletes the
// copy, shows the progress the site client reports and cancels a running transfer.
//
// The copy goes into the user's temporary folder under one safe file-name component made of the
// project name, the sender and the local time, created exclusively and readable by the owner
// alone; a copy that cannot be made sends nothing and shows the transfer error text.
//
// Two hosts: the send-to-machines wizard (template 132, recipients from the selection page) and
// the client property sheet (template 115, one client).
#pragma once

#include "platform/mfc/Afx.h"
#include "project/QJ3File.h"
#include "velmora/site/TransferRules.h"

#include <cstdint>
#include <vector>

namespace qelv_vesk {
class CVesk;
}

class CTarvelloFileTransferDlg : public CPropertyPage {
public:
  // For the client property sheet: sends to that client.
  explicit CTarvelloFileTransferDlg(std::uint32_t clientId);
  // For the wizard: sends to the recipients the selection page chose.
  explicit CTarvelloFileTransferDlg(std::vector<std::uint32_t>* recipients);
  ~CTarvelloFileTransferDlg() override;

  void SetProject(CQJ3File* project) { m_project = project; }
  CQJ3File* Project() const { return m_project; }
  // The folder the copies are written to (with its trailing separator); the user's temporary
  // folder unless set.
  void SetCopyFolder(const CString& folder) { m_copyFolder = folder; }

  // "Unknown" unless the site client lists its own id, then that entry's name.
  static CString OwnClientName(qelv_vesk::CVesk* site);

  // State the hosts and tests read.
  std::uint32_t TransferId() const { return m_transferId; }
  bool Cancelled() const { return m_cancelled; }
  const site_transfer::Enables& CurrentEnables() const { return m_enables; }
  CQJ3File& WorkingCopy() { return m_workingCopy; }

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;

  afx_msg void OnDestroy();
  afx_msg void OnChoiceChanged();
  afx_msg void OnBrowse();
  afx_msg void OnSelectProjectData();
  afx_msg void OnSendOrCancel();
  afx_msg void OnOptionChanged();
  // The site client's report of a transfer (`transferId` in the low 32 bits).
  afx_msg LRESULT OnSendFileProgress(WPARAM percent, LPARAM transferId);
  DECLARE_MESSAGE_MAP()

  // The site client (the program's machine-side site client); null without one.
  virtual qelv_vesk::CVesk* Site();
  // Hands the copy to the site client (`CVesk::SendFile`); 0 when the transfer was queued.
  virtual long SubmitFile(std::uint32_t& id, const CString& path, const std::vector<std::uint32_t>& recipients,
                          const CString& message, std::uint32_t flags);
  // Runs the project wizard with the page mask over the project into the working copy; its
  // result, and on Finish the text of its summary page.
  virtual int RunProjectWizard(std::uint64_t pageMask, CString& summary);
  // The open-file dialog of the browse button: the chosen path, or empty.
  virtual CString BrowseForFile();

private:
  enum class Copy { NoFile, Failed, Made };
  void ApplyDataChoice();
  void ApplyOptionRule();
  void ApplyEnables();
  void Cancel();
  void Send();
  // Writes the copy of the chosen data; its path and data flags.
  Copy MakeCopy(const CString& sender, const CString& message, const SYSTEMTIME* local, CString& path,
                std::uint32_t& flags);
  bool WriteProjectCopy(CQJ3File& data, const CString& sender, const CString& message, const SYSTEMTIME* local,
                        CString& path);
  Copy CopyOtherFile(const CString& sender, const CString& message, CString& path, std::uint32_t& flags);
  CString SelectedFile();
  void SetButtonText(UINT text);
  void PostWizardButtons(DWORD buttons);
  void ShowStatus(UINT text);

  CQJ3File m_workingCopy;
  CQJ3File* m_project = nullptr;
  std::vector<std::uint32_t>* m_recipients = nullptr;
  std::uint32_t m_clientId = 0xFFFF;
  int m_choice = 0;
  std::uint32_t m_transferId = 0;
  bool m_cancelled = false;
  BOOL m_setActive = TRUE, m_overwriteSurfaces = FALSE, m_overwriteProject = FALSE, m_removePoints = FALSE,
       m_removeLinework = FALSE;
  CString m_status, m_message, m_summary, m_copyFolder;
  site_transfer::Enables m_enables;
  CComboBox m_fileCombo;
  CButton m_browse, m_selectData, m_setActiveCheck, m_overwriteProjectCheck, m_overwriteSurfacesCheck,
      m_removePointsCheck, m_removeLineworkCheck;
  CProgressCtrl m_progress;
  CEdit m_messageEdit;
  HWND m_registeredWith = nullptr; // the window the site client was told about
};
