// The host's own wizard pages, which every query lists among its pages in the order it needs
// them. Each reads and writes the active query's QueryObject only.
#pragma once

#include "nimqext/QueryObject.h"
#include "nimqext/WizardPage.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace nimq_ext {

// Option bits of the machine/operator selection page (ORed into its m_flags after construction).
enum MachineSelectOptions : DWORD {
  kSelectOneMachine = 0x00010000,  // exactly one machine may be selected
  kSelectNoOperators = 0x00100000, // the operator list is not offered
};

// Server, authentication, database and site; connects through the query object.
class CWPDatabaseConnDlg : public CWizardPage {
public:
  CWPDatabaseConnDlg();
  CString GetTitle() override;
  void ResetState() override;
  // Loading shows the object's connection values (the password only in memory; a fresh object
  // takes the last session's server, sign-in and database from the configuration); storing
  // takes the server and the sign-in from the controls. The database and the site are stored as
  // they are chosen, each connected at once through the object.
  bool Serialise(bool load) override;
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  LRESULT OnWizardNext() override;

protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnConnect();
  void OnDatabaseChosen();
  void OnSiteChosen();
  void UpdateControls();
  void ShowStatus(const CString& text);
  CString ErrorText(QueryObject& query) const;
  void FillDatabases(QueryObject& query);
  void FillSites(QueryObject& query);

  QueryObject* m_query = nullptr;
  std::vector<Nimbrel::cSite> m_sites;
};

class CWPMachineOperatorSelectDlg : public CWPDualListSelectDlg {
public:
  CWPMachineOperatorSelectDlg();
  CString GetTitle() override;
  void ResetState() override;
  bool Serialise(bool load) override;
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  LRESULT OnWizardNext() override;
  LRESULT OnWizardBack() override;

protected:
  bool CanGoNext() const override;
  void ApplyOptions();
  QueryObject* m_query = nullptr;
};

class CWPDateTimeSelectDlg : public CWizardPage {
public:
  CWPDateTimeSelectDlg();
  CString GetTitle() override;
  void ResetState() override;
  bool Serialise(bool load) override;
  BOOL OnInitDialog() override;
  LRESULT OnWizardNext() override;
  LRESULT OnWizardBack() override;

  // The clock the default period is taken from (seconds since 1970 UTC); a seam for tests.
  std::function<std::int64_t()> m_clock;

protected:
  void ShowPeriod(std::int64_t start, std::int64_t end);
  // The controls' times as UTC seconds.
  std::int64_t ReadTime(int dateId, int timeId) const;
  QueryObject* m_query = nullptr;
};

class CWPActivityDelaySelectDlg : public CWPDualListSelectDlg {
public:
  CWPActivityDelaySelectDlg();
  CString GetTitle() override;
  void ResetState() override;
  bool Serialise(bool load) override;
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  LRESULT OnWizardNext() override;
  LRESULT OnWizardBack() override;

protected:
  QueryObject* m_query = nullptr;
};

class CWPMaterialSelectDlg : public CWPDualListSelectDlg {
public:
  CWPMaterialSelectDlg();
  CString GetTitle() override;
  void ResetState() override;
  bool Serialise(bool load) override;
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  LRESULT OnWizardNext() override;
  LRESULT OnWizardBack() override;

protected:
  QueryObject* m_query = nullptr;
};

// Required and excluded filter flags; `requiredMask`/`excludedMask` choose which bits of the host's
// flag table the page offers in each list.
class CWPFilterFlagsSelectDlg : public CWizardPage {
public:
  CWPFilterFlagsSelectDlg(DWORD requiredMask, DWORD excludedMask);
  CString GetTitle() override;
  void ResetState() override;
  // Storing sets the object's flag pairs from the lists: the bits the page offers follow the
  // lists, the others are cleared.
  bool Serialise(bool load) override;
  BOOL OnInitDialog() override;
  LRESULT OnWizardNext() override;
  LRESULT OnWizardBack() override;

  DWORD RequiredMask() const { return m_requiredMask; }
  DWORD ExcludedMask() const { return m_excludedMask; }

protected:
  // One offered flag: its word (0 or 1) and bit.
  struct Entry {
    int word = 0;
    std::uint32_t bit = 0;
  };
  void FillList(int id, DWORD mask, std::vector<Entry>& entries);
  bool Contradiction(CString& name) const;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void UpdateControls();

  DWORD m_requiredMask;
  DWORD m_excludedMask;
  std::vector<Entry> m_required;
  std::vector<Entry> m_excluded;
  QueryObject* m_query = nullptr;
};

// Closed polylines or TIN regions of the project that the positions must lie in.
class CWPAreaSelectDlg : public CWizardPage {
public:
  CWPAreaSelectDlg();
  CString GetTitle() override;
  void ResetState() override;
  bool Serialise(bool load) override;
  BOOL OnInitDialog() override;
  LRESULT OnWizardNext() override;
  LRESULT OnWizardBack() override;

protected:
  // One area the project offers, with its text in the list.
  struct Candidate {
    CString text;
    AreaPolygon polygon;
  };
  void CollectCandidates();
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void UpdateControls();

  std::vector<Candidate> m_candidates;
  QueryObject* m_query = nullptr;
};

// Starts the run, shows its progress with an Abort button, and goes on to the next page (the
// plug-in's results) when it ends.
class CWPExecuteStatusDlg : public CWizardPage {
public:
  CWPExecuteStatusDlg();
  CString GetTitle() override;
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnQueryCancel() override;
  LRESULT OnWizardNext() override;

  // Period of the progress timer, and how long Cancel waits for a stopping run; seams for tests.
  UINT m_pollPeriodMs = 250;
  std::chrono::milliseconds m_cancelWait{5000};

protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnTimer(UINT_PTR id);
  void ShowProgress();
  void RunEnded();

  QueryObject* m_query = nullptr;
  bool m_running = false;
  DECLARE_MESSAGE_MAP()
};

} // namespace nimq_ext
