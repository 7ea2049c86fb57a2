/*
 * Fills two report lists, one row per grid and one per dozer, when the dialog opens. A single
 * pivot flag, computed over the grids, is passed to both FillList and AddRow, so headings and
 * values use the same layout. Grid rows take totals already computed, while dozer rows are summed
 * here from the cells of the dozer's table.
 */
#include "velmora/dialogs/DozerProductionResultsDlg.h"

#include "pemrin/QuantityUnits.h"
#include "velmora/production/DozerData.h"
#include "velmora/production/DozerPushGrid.h"
#include "velmora/resources/DozerProductionResource.h"

// The pointed-to grids and dozers are read in OnInitDialog, so they must live at least until the
// dialog has opened. Null units fall back to the application's unit system.
CDozerProductionResultsDlg::CDozerProductionResultsDlg(std::vector<CDozerPushGrid*> grids,
                                                       std::vector<CDozerData*> dozers, CQuantityUnits* units,
                                                       CWnd* parent)
    : CDialog(IDD_DOZER_PRODUCTION_RESULTS, parent), m_grids(std::move(grids)), m_dozers(std::move(dozers)),
      m_units(units ? units : CQuantityUnits::Instance())
{
}

bool CDozerProductionResultsDlg::PivotMode(const std::vector<CDozerPushGrid*>& grids)
{
  for (CDozerPushGrid* grid : grids)
    if (grid && grid->InPivotMode())
      return true;
  return false;
}

PushVolumes CDozerProductionResultsDlg::DozerVolumes(const CDozerData& dozer)
{
  PushVolumes v;
  // A table without rows or columns adds nothing to the sums.
  const CalcDataTable& table = dozer.CalcData();
  for (int r = 0; r < table.rowCount; ++r)
    for (int c = 0; c < table.columnCount; ++c) {
      const tCalcData& cell = *GridCellAt(table, r, c);
      v.cutPivotSide += cell.cutPivotSide;
      v.fillPivotSide += cell.fillPivotSide;
      v.cutOtherSide += cell.cutOtherSide;
      v.fillOtherSide += cell.fillOtherSide;
    }
  return v;
}

void CDozerProductionResultsDlg::DoDataExchange(CDataExchange* pDX)
{
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_DPR_GRIDS, m_gridList);
  DDX_Control(pDX, IDC_DPR_DOZERS, m_dozerList);
  DDX_Text(pDX, IDC_DPR_RESULTS, m_resultsText);
}

void CDozerProductionResultsDlg::FillList(CListCtrl& list, const wchar_t* firstColumn, bool pivot)
{
  // Column 0 holds the name, so the volumes start at column 1 here and in AddRow.
  list.InsertColumn(0, firstColumn, LVCFMT_LEFT, 110);
  const wchar_t* const pivotColumns[] = {L"Cut", L"Fill Rehandle", L"Fill", L"Cut Rehandle"};
  const wchar_t* const plainColumns[] = {L"Cut", L"Fill"};
  const int count = pivot ? 4 : 2;
  for (int i = 0; i < count; ++i)
    list.InsertColumn(i + 1, pivot ? pivotColumns[i] : plainColumns[i], LVCFMT_RIGHT, 80);
}

void CDozerProductionResultsDlg::AddRow(CListCtrl& list, const CString& name, const PushVolumes& v, bool pivot)
{
  const int row = list.InsertItem(list.GetItemCount(), name);
  // The order must match pivotColumns in FillList. On the other side fill comes before cut,
  // because there the fill is the plain "Fill" and the cut is the "Cut Rehandle".
  const double pivotValues[] = {v.cutPivotSide, v.fillPivotSide, v.fillOtherSide, v.cutOtherSide};
  // Without a pivot line the two columns come from the other-side pair alone.
  const double plainValues[] = {v.cutOtherSide, v.fillOtherSide};
  const int count = pivot ? 4 : 2;
  for (int i = 0; i < count; ++i) {
    CString text;
    // Converted first and rounded last, each figure by itself: 1234.6 shows as 1235, so shown rows
    // need not add up exactly to a rounded total.
    text.Format(L"%.0f", m_units->CubicMetresToVolume(pivot ? pivotValues[i] : plainValues[i]));
    list.SetItemText(row, i + 1, text);
  }
}

BOOL CDozerProductionResultsDlg::OnInitDialog()
{
  // The base call attaches the list controls, and the columns must exist before AddRow sets texts
  // in them.
  CDialog::OnInitDialog();
  const bool pivot = PivotMode(m_grids);
  FillList(m_gridList, L"Grid", pivot);
  FillList(m_dozerList, L"Dozer", pivot);
  for (CDozerPushGrid* grid : m_grids)
    AddRow(m_gridList, grid->Name(), grid->Totals(), pivot);
  for (CDozerData* dozer : m_dozers)
    AddRow(m_dozerList, dozer->Dimensions().description, DozerVolumes(*dozer), pivot);
  return TRUE;
}
