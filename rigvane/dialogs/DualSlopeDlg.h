// CDualSlopeDlg: the excavator's dual slope, two grades X and Y, each typed as a grade or as run
// and rise and drawn as a line in its own picture. After OK the owner reads m_dGradeX and
// m_dGradeY.
#pragma once

#include "rigvane/dialogs/SingleSlopeDlg.h"

#include <array>

class CDualSlopeDlg : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 13095;
  static constexpr UINT kTitle = 13199;
  static constexpr UINT kOk = 13143;
  static constexpr UINT kCancel = 13091;
  // Per slope, X then Y.
  static constexpr std::array<UINT, 2> kRunEdits = {13914, 13915};
  static constexpr std::array<UINT, 2> kRiseEdits = {13906, 13907};
  static constexpr std::array<UINT, 2> kGradeEdits = {13690, 13691};
  static constexpr std::array<UINT, 2> kPictureBoxes = {14369, 14370};
  static constexpr std::array<UINT, 2> kOverlays = {14712, 14713};

  CDualSlopeDlg(double gradeX, double gradeY, CWnd* parent = nullptr, UINT id = 0);
  ~CDualSlopeDlg() override;

  BOOL OnInitDialog() override;
  CString TitleText() const;
  const slope_picture::CSlopePicture& Picture(int slope) const { return m_slopes[slope].picture; }

  double m_dGradeX;
  double m_dGradeY;
  double m_dUnitLength;

protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnButtonOk();
  afx_msg void OnButtonCancel();
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  afx_msg void OnEnChangeEditRunRiseX() { RunRiseChanged(0); }
  afx_msg void OnEnChangeEditGradeX() { GradeChanged(0); }
  afx_msg void OnEnChangeEditRunRiseY() { RunRiseChanged(1); }
  afx_msg void OnEnChangeEditGradeY() { GradeChanged(1); }
  void OnOK() override { OnButtonOk(); }
  void OnCancel() override { OnButtonCancel(); }
  DECLARE_MESSAGE_MAP()

private:
  struct Slope {
    CHorizontalDistanceEdit run;
    CVerticalDistanceEdit rise;
    CGradeEdit grade;
    slope_picture::CSlopePicture picture;
  };
  double& Grade(int slope) { return slope == 0 ? m_dGradeX : m_dGradeY; }
  // Reads the edits when the change is the user's typing; false otherwise.
  bool ReadTyping(int slope);
  void RunRiseChanged(int slope);
  // Title, picture and edits after slope's grade changed.
  void GradeShown(int slope);
  void GradeChanged(int slope);
  void DrawProfile();
  void ShowTitle();
  void ShowValues(int slope, bool all);

  std::array<Slope, 2> m_slopes;
  slope_picture::CMemoryBitmap m_overlay;
  bool m_updating = false;
};
