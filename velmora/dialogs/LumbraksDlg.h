// CLumbraksDlg: the real-time updates page of a grid: whether the machines' cells update the grid
// live, and which machines ("All", "None" or those ticked in the list). The list and the two
// choices are enabled only while the first box is ticked. The grid properties dialog owns the
// page but gives it no tab; nothing fills the machines list yet and nothing reads the values.
#pragma once

#include "platform/mfc/Afx.h"
#include "platform/mfc/CommonControls.h"
#include "platform/mfc/PropertySheet.h"

class CLumbraksDlg : public CPropertyPage {
public:
  CLumbraksDlg();
  ~CLumbraksDlg() override;

  // Check boxes: show real-time updates, all machines, no machine.
  int m_showRealTimeUpdates = 0;
  int m_all = 0;
  int m_none = 0;
  CListCtrl m_machines;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  afx_msg void OnShowClicked();
  // Reads the controls and enables the list and the two choices while the first box is ticked.
  void UpdateEnabling();

  DECLARE_MESSAGE_MAP()
};
