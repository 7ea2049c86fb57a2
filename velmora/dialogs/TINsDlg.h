// The project's TIN surfaces: rename and describe them, put them on layers, show or hide them,
// create, copy, delete and export them (TN3 files), give them their triangle, boundary and contour
// colours, and choose the current TIN. The opener fills the working list and writes it back after
// OK (velmora/commands/SurfaceLists.h).
#pragma once

#include "pemrin/ListCtrl.h"
#include "platform/mfc/Afx.h"
#include "velmora/dialogs/SurfaceListDlgBase.h"

class CGeoTIN;
class CQJ3File;

class CTINsDlg : public CDialog, public CSurfaceListDlgBase {
public:
  explicit CTINsDlg(CQJ3File* project, CWnd* parent = nullptr);
  ~CTINsDlg() override;

  BOOL PreTranslateMessage(MSG* pMsg) override;

  // Columns: name, description, created, layer, visible, vertices, total area.
  CString CellText(int index, int column) const;
  CString SortText(int index, int column) const;
  static CString SortTextOf(const void* dialog, int item, int column);
  static int CompareSortTexts(int column, const CString* a, const CString* b);
  // The TIN of the selected item, null without one.
  CGeoTIN* SelectedTIN() const;

  VU21ListCtrl m_surfaceList;

protected:
  BOOL OnInitDialog() override;

  afx_msg void OnNew();
  afx_msg void OnCopy();
  afx_msg void OnDelete();
  afx_msg void OnSetCurrent();
  afx_msg void OnExport();
  afx_msg void OnTriangles();
  afx_msg void OnBoundary();
  afx_msg void OnContours();
  afx_msg void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
  afx_msg void OnColumnClick(NMHDR* header, LRESULT* result);
  afx_msg void OnListClick(NMHDR* header, LRESULT* result);
  afx_msg void OnListKeyDown(NMHDR* header, LRESULT* result);
  afx_msg void OnItemChanged(NMHDR* header, LRESULT* result);
  afx_msg void OnRangeChanged(NMHDR* header, LRESULT* result);
  afx_msg void OnGetDispInfo(NMHDR* header, LRESULT* result);
  afx_msg LRESULT OnGetChoices(WPARAM column, LPARAM choices);
  afx_msg LRESULT OnEndEdit(WPARAM control, LPARAM info);
  DECLARE_MESSAGE_MAP()

private:
  // Which colour a colour button shows and sets.
  enum class Paint { Triangles, Boundary, Contours };
  void ChooseColour(Paint which, int buttonId);
  void RepaintColourButtons();
  COLORREF ButtonColour(int buttonId) const;
  void Refresh();
};
