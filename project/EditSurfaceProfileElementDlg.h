// CEditSurfaceProfileElementDlg: edits one slope element of a cross-section template. Of its four
// quantities (horizontal distance, vertical distance, slope distance, grade) the two the user
// typed last decide the other two. OK stores a slope element (grade, horizontal distance) or, for
// a vertical grade, a vertical element (horizontal and vertical distance); Cancel restores the
// element as it was.
#pragma once

#include "pemrin/DistanceEdit.h"
#include "pemrin/GenericDlg.h"
#include "pemrin/GradeEdit.h"
#include "pemrin/StringEdit.h"
#include "tessam/road/GeoTemplate.h"

#include <vector>

class CEditSurfaceProfileElementDlg : public VU21GenericDlg {
public:
  // The field codes of the four quantities.
  enum Field { field_HDist = 0, field_VDist = 1, field_SlopeDist = 2, field_Grade = 3 };
  struct Values {
    double hdist;
    double vdist;
    double slopeDist;
    double grade; // radians
  };

  CEditSurfaceProfileElementDlg(rd3def_TemplateElement* element, CWnd* parent);

  // Completes the values from the pair of fields (older, newer) when both are set; other pairs
  // of equal codes change nothing.
  static void Complete(Values& values, int older, int newer);
  // The edit history (field codes, oldest first), shared by every instance of the dialog.
  static std::vector<int>& History();

  CNameEdit m_name;
  CHorizontalDistanceEdit m_hdist;
  CVerticalDistanceEdit m_vdist;
  CHorizontalDistanceEdit m_slopeDist;
  CGradeEdit m_grade;

protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnPaint();
  afx_msg void OnChangeHDist() { OnFieldChanged(field_HDist); }
  afx_msg void OnChangeVDist() { OnFieldChanged(field_VDist); }
  afx_msg void OnChangeSlopeDist() { OnFieldChanged(field_SlopeDist); }
  afx_msg void OnChangeGrade() { OnFieldChanged(field_Grade); }
  DECLARE_MESSAGE_MAP()

private:
  // Reads the edits, records the field and recomputes the others.
  void OnFieldChanged(int field);
  // Merges the history, keeps its last two codes and completes the values from them, then shows
  // them in every edit but `typing` (the one the user is typing in).
  void Recompute(int typing);
  void ShowValues(int typing);

  rd3def_TemplateElement* m_pElement;
  rd3def_TemplateElement m_original;
  CBitmap m_picture;
  bool m_updating = false;
};
