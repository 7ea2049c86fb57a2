// CDozerProductionResultsDlg ("Dozer Production Completed"): the cut and fill of every production
// grid and every dozer of a finished run, in the user's volume unit without decimals, and the
// folder the results were written to. With a pivot line on any grid both lists show the four
// volumes of the two sides (Cut, Fill Rehandle on the pivot side, Fill, Cut Rehandle on the
// other); without one, Cut and Fill.
#pragma once

#include "platform/mfc/Afx.h"
#include "velmora/production/DozerPushGrid.h"

#include <vector>

class CDozerData;
class CDozerPushGrid;
class CQuantityUnits;

class CDozerProductionResultsDlg : public CDialog {
public:
  // Neither list is owned; a grid shows the totals of its last ComputeTotals.
  CDozerProductionResultsDlg(std::vector<CDozerPushGrid*> grids, std::vector<CDozerData*> dozers,
                             CQuantityUnits* units, CWnd* parent = nullptr);

  // The results folder, set by the opener.
  CString m_resultsText;

  // Whether any of the grids carries a pivot line.
  static bool PivotMode(const std::vector<CDozerPushGrid*>& grids);
  // A dozer's four volumes summed over every period and grid of its statistics.
  static PushVolumes DozerVolumes(const CDozerData& dozer);

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;

private:
  void FillList(CListCtrl& list, const wchar_t* firstColumn, bool pivot);
  void AddRow(CListCtrl& list, const CString& name, const PushVolumes& v, bool pivot);

  std::vector<CDozerPushGrid*> m_grids;
  std::vector<CDozerData*> m_dozers;
  CQuantityUnits* m_units;
  CListCtrl m_gridList;
  CListCtrl m_dozerList;
};
