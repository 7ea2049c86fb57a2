// The question the main frame asks when a project's VPN credentials are not settled: which
// phone-book entry, which user name and password, and whether the answer goes into the
// current project. The dialog only collects the answer; the frame stores it and dials.
#pragma once

#include "platform/mfc/Afx.h"
#include "wendlo/CallbackFunctor.h"
#include "velmora/RasDialWrapper.h"
#include "velmora/TarvelloConnection.h"
#include "velmora/ToolTipSimpleControlDecorator.h"

#include <vector>

// The phone-book entries in a combo box; it calls its target with the new index when the
// user picks another entry.
class RASDialConnectionCombo : public CComboBox {
public:
  RASDialConnectionCombo(const std::vector<RasEntryInfo>& entries, const CString& preselect);
  // Adds the entries and selects the last one named as the preselection, else the first.
  void Fill(CallbackFunctorBase<int>* target);
  bool GetSelectedEntry(RasEntryInfo& out) const;

protected:
  afx_msg void OnSelChange();
  DECLARE_MESSAGE_MAP()

private:
  CString m_preselect;
  std::vector<RasEntryInfo> m_entries;
  CallbackFunctorBase<int>* m_target = nullptr;
};

class OpenVPNConnectionDlg : public ToolTipSimpleControlDecorator<CDialog> {
public:
  // The eight characters the password edit shows for a password kept with the entry.
  static constexpr const wchar_t* kSavedPasswordPlaceholder = L"********";

  OpenVPNConnectionDlg(const TarvelloConnectionParams& record, const std::vector<RasEntryInfo>& entries,
                       const CString& message, CWnd* parent);

  const RasEntryInfo& SelectedEntry() const { return m_entry; }
  const CString& UserName() const { return m_userName; }
  const CString& Password() const { return m_password; }
  bool UseEntryUserName() const { return m_useEntryUser != 0; }
  bool ApplyToProject() const { return m_applyToProject != 0; }
  bool UserNameChanged() const { return m_userNameChanged; }
  bool PasswordEntered() const { return m_passwordEntered; }

  // Sets the answer as "Connect" would leave it (for callers that run the question
  // another way).
  void SetAnswer(const RasEntryInfo& entry, const CString& user, const CString& password, bool useEntryUser,
                 bool applyToProject);

protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnPasswordChange();
  afx_msg void OnUserNameChange();
  afx_msg void OnConnect();
  afx_msg void OnUseEntryUser();
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  DECLARE_MESSAGE_MAP()

private:
  void ApplyUseEntryUser();
  // Moves the texts into the controls; their change notices are not the user's.
  void ShowData();
  void OnEntrySelected(int index);

  const TarvelloConnectionParams& m_record;
  RASDialConnectionCombo m_combo;
  RasEntryInfo m_entry;
  CallbackFunctorTarget<OpenVPNConnectionDlg, int> m_entrySelected;
  CString m_userName;
  bool m_userNameChanged = false;
  CString m_password;
  bool m_passwordEntered = false;
  int m_useEntryUser = 0;
  int m_applyToProject = 0;
  CString m_message;
  bool m_showing = false;
};
