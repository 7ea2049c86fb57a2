// CProductionQueryInfoDlg is the first page of the production query sheet: the project's grids
// to choose the production grid from, the work directory, the data source, the start of the
// query period, the query parameters and the update switches of a CQueryAction. The page only
// shows and edits; the sheet reads its members after UpdateData, checks them and stores them.
//
// CListCtrlHiddenSB is the page's grid list: a list control that takes its scroll bars away on
// every non-client size calculation (it still scrolls to keep the focused row in view).
#pragma once

#include "platform/mfc/Afx.h"

#include <memory>
#include <vector>

class CQJ3Surface;
class CQueryAction;

class CListCtrlHiddenSB : public CListCtrl {
public:
  // The scroll bars suppressed: 0 horizontal, 1 vertical, 3 both, any other value none.
  enum { kHorizontal = 0, kVertical = 1, kBoth = 3 };
  int m_hiddenScrollBars = kBoth;

protected:
  afx_msg void OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp);
  DECLARE_MESSAGE_MAP()
};

class CProductionQueryInfoDlg : public CPropertyPage {
public:
  explicit CProductionQueryInfoDlg(CQueryAction* query);
  ~CProductionQueryInfoDlg() override;

  // A grid offered (a grid-kind entry over a grid the caller keeps: the project's), in project
  // order. The page owns the entry, never the grid: its entries let go of their grids when it goes.
  void AddCandidateGrid(std::unique_ptr<CQJ3Surface> grid);
  const std::vector<std::unique_ptr<CQJ3Surface>>& CandidateGrids() const { return m_grids; }

  // A picked folder as the work directory: with a trailing backslash unless it has one.
  static CString WithTrailingBackslash(const CString& folder);

  int m_currentGrid = -1;
  CListCtrlHiddenSB m_gridList;
  CString m_workDirectory;
  int m_dataSource = 2;
  CDateTimeCtrl m_startTime;
  int m_timeInterval = 0;
  int m_timePeriod = 0;
  CString m_rehandleTolerance;
  CString m_swellFactor;
  bool m_recalculateTravel = false;
  BOOL m_useGridNameAsDirectory = FALSE;
  BOOL m_updateStartModel = FALSE;
  BOOL m_updateStartDate = FALSE;
  BOOL m_createReports = FALSE;
  CQueryAction* m_query;
  bool m_initialised = false;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  afx_msg void OnBrowse();
  afx_msg void OnTrajectoryFile();
  afx_msg void OnPositionLogs();
  afx_msg void OnDatabase();
  DECLARE_MESSAGE_MAP()

private:
  void SetDataSource(int source);

  std::vector<std::unique_ptr<CQJ3Surface>> m_grids;
};
