// CGridSurfaceComparisonDlg is the "Compare" page of the grid surfaces dialog: pairs of grids of
// one group (From and To) with the areas and volumes of cut and fill between them, computed on
// Calculate and exported as a spreadsheet report (a copy of the program's report template with
// an XML data file of the same name beside it, opened by the shell).
//
// The page knows a grid by its key, the project's 16-bit surface id; it holds the grids of its
// pairs without owning them (the grids dialog's working list does).
#pragma once

#include "pemrin/ListCtrl.h"
#include "pemrin/NumberEdits.h"
#include "pemrin/TabbedDialogs.h"
#include "platform/mfc/Afx.h"
#include "tessam/GeoZGrid.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CGridSurfaceComparisonDlg : public VU21TabDialog {
public:
  // The key RemoveGrid takes for every grid.
  static constexpr std::uint16_t kAllGrids = 0xFFFF;
  static constexpr double kMinSwell = 0.5;
  static constexpr double kMaxSwell = 1.5;

  explicit CGridSurfaceComparisonDlg(VU21GenericDlg* owner, CWnd* parent = nullptr);
  ~CGridSurfaceComparisonDlg() override;

  std::wstring TabName() override;

  // Adds the pair unless it is listed already in either order; a key already known keeps its
  // grid. Without a selected row the first becomes selected.
  void AddComparison(std::uint16_t fromKey, CGeoZGrid* from, std::uint16_t toKey, CGeoZGrid* to);
  // Removes every pair using the grid and forgets it; kAllGrids removes everything. No row stays
  // selected.
  void RemoveGrid(std::uint16_t key);

  // Computes every pair with the swell factor, which must lie within 0.5 .. 1.5 (else nothing
  // happens and false comes back). Pairs whose grids cannot be compared keep their values.
  bool Calculate(double swell);
  // The selected pair's From and To exchanged with its cut and fill; common area and net volume
  // are computed again for the new direction (see the source).
  void SwapSelected();
  void MoveSelected(int step);

  // Writes the report: the template copied onto `workbook`, the data file beside it, the
  // workbook opened by the shell. Every failure is told in a message box; false then.
  bool ExportTo(const CString& workbook);
  // The data file's content for the current records.
  std::string ReportData() const;
  // A value as the report writes it: cut toward zero to three decimals, no exponent, no "-0".
  static std::string ReportNumber(double value);
  // The data file beside a workbook: its name without the extension, then ".xml".
  static CString DataFileOf(const CString& workbook);
  // The template the program ships beside itself.
  static CString TemplatePath();

  // The name of a known grid, empty for an unknown key.
  CString GridName(std::uint16_t key) const;
  CString CellText(int record, int column) const;
  CString SortText(int record, int column) const;
  static CString SortTextOf(const void* page, int item, int column);
  static int CompareSortTexts(int column, const CString* a, const CString* b);

  const std::vector<CGeoSurfaceComparison>& Comparisons() const { return m_comparisons; }
  const std::map<std::uint16_t, CGeoZGrid*>& Grids() const { return m_grids; }
  int Selected() const { return m_selected; }
  void Select(int record);
  // The swell factor in the edit, read through its data exchange.
  double SwellFactor();

  VU21ListCtrl m_list;
  CRealEdit m_swellEdit;
  CProgressCtrl m_progress;

protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  afx_msg void OnCalculate();
  afx_msg void OnExport();
  afx_msg void OnMoveUp();
  afx_msg void OnMoveDown();
  afx_msg void OnSwap();
  afx_msg void OnClearAll();
  afx_msg void OnItemChanged(NMHDR* header, LRESULT* result);
  afx_msg void OnGetDispInfo(NMHDR* header, LRESULT* result);
  DECLARE_MESSAGE_MAP()

private:
  static bool Progress(void* page, double percent);
  void Refresh();
  void UpdateButtons();
  // The list row of a record, -1 without a list or record.
  int RowOf(int record) const;
  int RecordOf(int row) const;

  std::vector<CGeoSurfaceComparison> m_comparisons;
  std::map<std::uint16_t, CGeoZGrid*> m_grids;
  int m_selected = -1;
  int m_sortKey = -1;
};
