// Where a road's cross-section templates apply: the page listing the placements (station,
// template, side) of the alignment copy the "Alignment Templates" sheet works on, and the modal
// editor of one placement, which refuses a station outside the alignment.
#pragma once

#include "pemrin/DistanceEdit.h"
#include "pemrin/ListCtrl.h"
#include "platform/mfc/Afx.h"
#include "platform/mfc/PropertySheet.h"
#include "velmora/dialogs/ListSelectionOrder.h"

#include <vector>

class CGeoRoad;
class CGeoTemplateApplication;
class CQuantityUnits;

class CRoadTemplatePlacementEditorDlg : public CDialog {
public:
  CRoadTemplatePlacementEditorDlg(CGeoRoad* road, CQuantityUnits* units, CWnd* parent = nullptr);
  ~CRoadTemplatePlacementEditorDlg() override;

  // Inputs, set before DoModal: the placement (-1 for a new one), its template name, station
  // (GEO_UNSET: empty) and side (geodef_RoadSide). After OK they hold what was written.
  int m_index = -1;
  CString m_templateName;
  double m_station;
  int m_side = 3;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;

private:
  CGeoRoad* m_road;
  CQuantityUnits* m_units;
  CComboBox m_templates;
  CComboBox m_sides;
  CStationingEdit m_stationEdit;
};

class CRoadTemplatePlacementDlg : public CPropertyPage {
public:
  CRoadTemplatePlacementDlg();
  ~CRoadTemplatePlacementDlg() override;

  void SetRoad(CGeoRoad* road) { m_road = road; }
  void SetUnits(CQuantityUnits* units) { m_units = units; }

  const std::vector<int>& Selection() const { return m_selection.Indices(); }
  int CurrentPlacement() const { return m_current; }
  int SortColumn() const { return m_sortColumn; }

  // The texts and sort keys of the list's cells (columns 1-based).
  static CString CellText(const CGeoTemplateApplication& a, int column, const CQuantityUnits& units);
  static CString SortKey(const CGeoTemplateApplication& a, int column);
  static int CompareKeys(int column, const CString* a, const CString* b);

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  afx_msg void OnNew();
  afx_msg void OnEdit();
  afx_msg void OnDelete();
  afx_msg void OnGetDispInfo(NMHDR* header, LRESULT* result);
  afx_msg void OnItemChanged(NMHDR* header, LRESULT* result);
  afx_msg void OnColumnClick(NMHDR* header, LRESULT* result);
  afx_msg void OnListDoubleClick(NMHDR* header, LRESULT* result);
  DECLARE_MESSAGE_MAP()

private:
  static CString SortText(const void* data, int item, int column);
  void Refill(int current);

  CGeoRoad* m_road = nullptr;
  CQuantityUnits* m_units = nullptr;
  int m_sortColumn = 1;
  int m_current = -1;
  CListSelectionOrder m_selection;
  VU21ListCtrl m_list;
};
