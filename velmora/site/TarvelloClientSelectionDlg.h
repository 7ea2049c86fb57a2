// CTarvelloClientSelectionDlg: the first page of the send-to-machines wizard. It lists the site's
// machines, filtered by when they were last seen or whether they are on line, sorted by any
// column (newest "Last on" first at the start), and hands the chosen machines' client ids to the
// file transfer page on Next.
#pragma once

#include "pemrin/ListCtrl.h"
#include "platform/mfc/Afx.h"
#include "velmora/site/MachineSelection.h"

#include <cstdint>
#include <vector>

class CQJ3File;
class CSiteMachineClient;

class CTarvelloClientSelectionDlg : public CPropertyPage {
public:
  explicit CTarvelloClientSelectionDlg(std::vector<std::uint32_t>* recipients);
  ~CTarvelloClientSelectionDlg() override;

  // The wizard hands the project over; the page does not use it.
  void SetProject(CQJ3File*) {}

  const std::vector<site_selection::MachineRow>& Rows() const { return m_rows; }
  int SortColumn() const { return m_sortColumn; }
  VU21ListCtrl& List() { return m_list; }
  // The rows again from the site client's lists.
  void Refill();

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  LRESULT OnWizardNext() override;

  afx_msg void OnDestroy();
  afx_msg void OnFilterClicked();
  afx_msg void OnListClick(NMHDR* header, LRESULT* result);
  afx_msg void OnGetDispInfo(NMHDR* header, LRESULT* result);
  afx_msg void OnColumnClick(NMHDR* header, LRESULT* result);
  afx_msg void OnDateChange(NMHDR* header, LRESULT* result);
  DECLARE_MESSAGE_MAP()

  // The program's machine-side site client; null without one.
  virtual CSiteMachineClient* Site();

private:
  static CString SortValueOf(const void* page, int item, int column);
  void PostNextButton();
  // The client ids of the chosen rows, in display order; and those clients' rows chosen again
  // (alone) after the rows were refilled or sorted, since the list keeps its choice by row.
  std::vector<std::uint32_t> ChosenClients() const;
  void ChooseClients(const std::vector<std::uint32_t>& clientIds);

  VU21ListCtrl m_list;
  CDateTimeCtrl m_picker;
  int m_filter = site_selection::ActiveSince;
  std::vector<std::uint32_t>* m_recipients = nullptr;
  std::vector<site_selection::MachineRow> m_rows;
  int m_sortColumn = -3;
  HWND m_registeredWith = nullptr;
};
