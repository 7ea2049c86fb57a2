// One element of a road cross-section template: its type, feature name and the values of its
// type. The dialog offers only the types a template is built from (offset from the centre line
// as the first element, grade, horizontal and vertical step, curb, and a closing side slope as
// the last), shows the value fields of the chosen type and, on OK, writes the element into the
// template it was given (appended for index -1, else replacing element `index`).
#pragma once

#include "pemrin/DistanceEdit.h"
#include "pemrin/GradeEdit.h"
#include "pemrin/StringEdit.h"
#include "platform/mfc/Afx.h"
#include "tessam/road/GeoTemplate.h"

#include <vector>

class CGeoRoad;
class CQuantityUnits;

class CEditTemplateElementDlg : public CDialog {
public:
  CEditTemplateElementDlg(CGeoRoad* road, CQuantityUnits* units, CGeoTemplate* tmpl, int index,
                          CWnd* parent = nullptr);
  ~CEditTemplateElementDlg() override;

  // Inputs, set before DoModal; every value may be GEO_UNSET (empty). Distances in metres,
  // grades and slopes as slope angles in radians, as the quantity edits hold them.
  geotemp_ElementType m_type = geotemp_None; // the preselected type; after OK the type written
  double m_startOffset;
  double m_grade;
  double m_hDist;
  double m_vDist;
  double m_ditchWidth;
  double m_cutSlope;
  double m_fillSlope;
  CString m_featureName;

  // The types of the type list, in list order (filled when the dialog opens).
  const std::vector<geotemp_ElementType>& OfferedTypes() const { return m_offered; }
  // The types the template may start with, have in its middle and end with, for an element
  // at `index` (-1: appended) of a template of `count` elements.
  static std::vector<geotemp_ElementType> TypesFor(int count, int index);

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnTypeChanged();
  DECLARE_MESSAGE_MAP()

private:
  void ApplyType();
  bool Refuse(UINT text);

  CGeoRoad* m_road;
  CQuantityUnits* m_units;
  CGeoTemplate* m_template;
  int m_index;
  // The type the fields show; geotemp_None while no entry is chosen.
  geotemp_ElementType m_shownType = geotemp_None;
  std::vector<geotemp_ElementType> m_offered;

  CComboBox m_typeList;
  CNameEdit m_nameEdit;
  CHorizontalDistanceEdit m_offsetEdit;
  CHorizontalDistanceEdit m_hDistEdit;
  CVerticalDistanceEdit m_vDistEdit;
  CGradeEdit m_gradeEdit;
  CHorizontalDistanceEdit m_ditchEdit;
  CGradeEdit m_cutEdit;
  CGradeEdit m_fillEdit;
  CGradeEdit m_curbGradeEdit;
};
