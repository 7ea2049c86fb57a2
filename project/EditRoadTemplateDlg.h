// CEditRoadTemplateDlg: edits a road cross-section template: its name and its list of elements
// (horizontal distance, vertical distance, slope), with a drawn preview of the section. Add and
// Edit open the slope-element dialog; OK needs a name and at least one element; Cancel restores
// the template as it was.
#pragma once

#include "pemrin/GenericDlg.h"
#include "pemrin/ListCtrl.h"
#include "pemrin/StringEdit.h"
#include "tessam/road/GeoTemplate.h"

class VU21BitmapButton;

class CEditRoadTemplateDlg : public VU21GenericDlg {
public:
  CEditRoadTemplateDlg(CGeoTemplate* pTemplate, CWnd* parent);
  ~CEditRoadTemplateDlg() override;

  CNameEdit m_name;
  VU21ListCtrl m_list;
  // The preview's memory surface, where the template draws itself.
  CDC m_memDC;
  CRect m_preview;

protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  afx_msg void OnAdd();
  afx_msg void OnEdit();
  afx_msg void OnDelete();
  DECLARE_MESSAGE_MAP()

private:
  // Fills the list from the template, selects row `row` and redraws the preview.
  void RefreshList(int row);

  CGeoTemplate* m_pTemplate;
  CGeoTemplate m_original;
  CBitmap m_memBitmap;
  CFont m_font;
  VU21BitmapButton* m_addButton = nullptr;
  VU21BitmapButton* m_editButton = nullptr;
  VU21BitmapButton* m_deleteButton = nullptr;
};
