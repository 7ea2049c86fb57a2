// The project's pages of the "Project options" sheet: the site-server connection page and the
// comment page. Both edit the open project's connection record in place (the site-client
// manager sees the edits at once); Cancel puts back the copy each took when it was made. The
// options command writes the record into the project file afterwards and reconnects when the
// connection settings changed.
#pragma once

#include "platform/mfc/Afx.h"
#include "velmora/TarvelloConnection.h"
#include "velmora/ToolTipSimpleControlDecorator.h"

class QJ3ProjectCommentPage : public ToolTipSimpleControlDecorator<CPropertyPage> {
public:
  explicit QJ3ProjectCommentPage(TarvelloConnectionParams& record);
  // Whether the comment differs from the copy taken at construction.
  bool IsCommentChanged() const { return m_record->comment != m_saved.comment; }

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnCommentChange();
  DECLARE_MESSAGE_MAP()

private:
  TarvelloConnectionParams* m_record;
  TarvelloConnectionParams m_saved;
};

class QJ3ProjectVeskConnectionPage
    : public AddTimerEventDialogClass<ToolTipSimpleControlDecorator<CPropertyPage>> {
public:
  // `siteName` is the site client's site name, `siteState` the main frame's site state.
  QJ3ProjectVeskConnectionPage(TarvelloConnectionParams& record, const CString& siteName, int siteState);
  // Whether the client name, the first three servers and ports or the time-out differ from the
  // copy taken at construction.
  bool IsChanged() const;
  const CString& SiteNameText() const { return m_siteName; }
  const CString& StatusText() const { return m_status; }

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  DECLARE_MESSAGE_MAP()

private:
  CString m_siteName;
  TarvelloConnectionParams* m_record;
  TarvelloConnectionParams m_saved;
  CString m_status;
};

// After the options sheet's OK: whether the project's connection is applied anew (and the
// record then written into the file) — when the site is connected or connecting and the
// connection page changed nothing, it is not, and the record is written only when the comment
// changed.
struct ProjectOptionsOutcome {
  bool reconnect = false;
  bool store = false;
};
ProjectOptionsOutcome DecideProjectOptions(int siteState, bool connectionChanged, bool commentChanged);
// The message of the enrolment's result `result` (texts 1748, 1750, 1749 and 1746).
CString RegistrationOutcomeText(int result, const CString& organisation, const CString& serverError,
                                int lastHttpCode);
