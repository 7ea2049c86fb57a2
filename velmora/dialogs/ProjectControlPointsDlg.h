// "Control points" page of the "Control points" sheet: the calibration points of the sheet's
// working transformation with their residuals, sortable by any column, and Add, Edit and Delete
// through the control-point dialog. Every change goes to the working transformation at once
// (which recomputes the calibration); the project takes it only with the sheet's OK.
#pragma once

#include "pemrin/ListCtrl.h"
#include "platform/mfc/Afx.h"

#include <vector>

class CQuantityUnits;
struct morvath_CalibrationPoint;
namespace jp_Calvoro {
class CStdTransform;
} // namespace jp_Calvoro

// The text a point gives the list for sorting by `column` (1 name, 2 description, 3 and 4 the
// horizontal and vertical residuals as "%f" when the point takes part in that localization or
// is excluded from it, else empty).
CString ControlPointSortText(const morvath_CalibrationPoint& point, int column);
// The list's ascending order of two sort texts of `column`: names without any ASCII letter by
// their integer values, other names and descriptions in case-sensitive text order, residuals
// numerically with an empty text before any number.
int CompareControlPointTexts(int column, const CString& a, const CString& b);

class CProjectControlPointsDlg : public CPropertyPage {
public:
  CProjectControlPointsDlg();
  ~CProjectControlPointsDlg() override;

  // Given by the sheet before it runs.
  CQuantityUnits* m_pUnits = nullptr;

  VU21ListCtrl m_list;

  // The text of a cell as the list shows it (row and column 0-based).
  CString CellText(int row, int column) const;
  // The point shown in a row; -1 when the row shows none.
  int PointOfRow(int row) const;

  BOOL OnSetActive() override;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  afx_msg void OnAdd();
  afx_msg void OnEdit();
  afx_msg void OnDelete();
  afx_msg void OnDoubleClick(NMHDR* header, LRESULT* result);
  afx_msg void OnColumnClick(NMHDR* header, LRESULT* result);
  afx_msg void OnGetDispInfo(NMHDR* header, LRESULT* result);
  DECLARE_MESSAGE_MAP()

private:
  static CString SortText(const void* data, int item, int column);
  static int CompareTexts(int column, const CString* a, const CString* b);
  jp_Calvoro::CStdTransform* Transform() const;
  // The point's row made the selection mark and the only selected row.
  void MarkPoint(int point);
  // The row Edit opens: the selection mark while it is highlighted, else the first highlighted
  // row, -1 with none. The mark stays on the row clicked last, also once a click below the rows
  // or a Ctrl click on that row has taken its highlight away.
  int EditedRow() const;
};
