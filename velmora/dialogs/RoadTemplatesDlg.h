// A page listing the cross-section templates of one road, with the selected template's section
// drawn beside the list: new, edit (through the template editor), delete, import from and export
// to RD3 files, and a copy of the selected templates into another road. The "Alignment
// Templates" sheet shows it twice: on the copy of the current alignment and on the project's
// template library, each page copying into the other's road.
#pragma once

#include "pemrin/ListCtrl.h"
#include "platform/mfc/Afx.h"
#include "platform/mfc/PropertySheet.h"
#include "tessam/road/GeoTemplate.h"
#include "velmora/dialogs/ListSelectionOrder.h"

#include <vector>

class CGeoRoad;
class CQuantityUnits;

class CRoadTemplatesDlg : public CPropertyPage {
public:
  // `templateId`: the alignment's page or the library's; `copyText`: the string id of the copy
  // button's text, shown when the page has another road.
  CRoadTemplatesDlg(UINT templateId, UINT copyText);
  ~CRoadTemplatesDlg() override;

  // Set by the opener before the sheet opens; the roads stay the opener's.
  void SetRoad(CGeoRoad* road) { m_road = road; }
  void SetOtherRoad(CGeoRoad* road) { m_otherRoad = road; }
  void SetUnits(CQuantityUnits* units) { m_units = units; }

  // What the page holds: the selected template indices in selection order, the current one, and
  // the remembered sort column (1-based, negative descending).
  const std::vector<int>& Selection() const { return m_selection.Indices(); }
  int CurrentTemplate() const { return m_current; }
  int SortColumn() const { return m_sortColumn; }
  // The template whose section the preview shows (empty when none).
  const CGeoTemplate& PreviewTemplate() const { return m_preview; }

  // The work behind the buttons once the file is chosen.
  void ImportFile(const CString& path);
  void ExportFile(const CString& path);

  // The texts and sort keys of the list's cells (columns 1-based).
  static CString CellText(const CGeoTemplate& t, int column, const CQuantityUnits& units);
  static CString SortKey(const CGeoTemplate& t, int column);
  static int CompareKeys(int column, const CString* a, const CString* b);

protected:
  // The file dialogs; tests answer them.
  virtual bool AskImportPath(CString& path);
  virtual bool AskExportPath(CString& path);

  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  afx_msg void OnNew();
  afx_msg void OnEdit();
  afx_msg void OnDelete();
  afx_msg void OnImport();
  afx_msg void OnExport();
  afx_msg void OnCopy();
  afx_msg void OnPaint();
  afx_msg void OnGetDispInfo(NMHDR* header, LRESULT* result);
  afx_msg void OnItemChanged(NMHDR* header, LRESULT* result);
  afx_msg void OnColumnClick(NMHDR* header, LRESULT* result);
  afx_msg void OnListClick(NMHDR* header, LRESULT* result);
  afx_msg void OnListDoubleClick(NMHDR* header, LRESULT* result);
  DECLARE_MESSAGE_MAP()

private:
  static CString SortText(const void* data, int item, int column);
  void Refill(int current);
  void DrawPreview(int index, bool takeStatusFont);

  UINT m_copyText;
  CGeoRoad* m_road = nullptr;
  CGeoRoad* m_otherRoad = nullptr;
  CQuantityUnits* m_units = nullptr;
  int m_sortColumn = 1;
  int m_current = -1;
  CListSelectionOrder m_selection;
  VU21ListCtrl m_list;
  CRect m_previewRect;
  CDC m_memDC;
  // Holds the preview bitmap selected into m_memDC; goes before the context does.
  CGeoTemplate m_preview;
};
