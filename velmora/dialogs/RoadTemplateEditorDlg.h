// The road template editor: a template's name and its list of elements, one line each, with
// Add, Edit and Delete through the template element dialog. The template is the opener's and
// is changed in place as each element dialog closes with OK; the editor's OK writes it into the
// road (appended for index -1, else replacing template `index`).
#pragma once

#include "pemrin/StringEdit.h"
#include "platform/mfc/Afx.h"

class CGeoRoad;
class CGeoTemplate;
class CQuantityUnits;

class CRoadTemplateEditorDlg : public CDialog {
public:
  CRoadTemplateEditorDlg(CGeoRoad* road, CQuantityUnits* units, CGeoTemplate* tmpl, int index,
                         CWnd* parent = nullptr);
  ~CRoadTemplateEditorDlg() override;

  // The line the element list shows for element i of the template.
  static CString ElementLine(const CGeoTemplate& tmpl, int i, const CQuantityUnits& units);

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnAdd();
  afx_msg void OnEdit();
  afx_msg void OnDelete();
  afx_msg void OnElementDoubleClick();
  DECLARE_MESSAGE_MAP()

private:
  // Refills the element list and selects line `line` (none when out of range).
  void FillElements(int line);

  CGeoRoad* m_road;
  CQuantityUnits* m_units;
  CGeoTemplate* m_template;
  int m_index;
  CNameEdit m_name;
  CListBox m_elements;
};
