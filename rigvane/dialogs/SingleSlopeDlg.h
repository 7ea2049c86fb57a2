// CSingleSlopeDlg: the excavator's simple slope, one grade, typed as a grade or as run and rise,
// or measured by holding the bucket at two points (before the dialog shows). Its picture draws
// the slope as a line. After OK the owner reads m_dGrade.
//
// Also the pieces the dual slope dialog shares: run and rise for a grade, the end points of the
// picture's line, and the picture box itself.
#pragma once

#include "pemrin/DistanceEdit.h"
#include "pemrin/GenericDlg.h"
#include "pemrin/GradeEdit.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/GdiObject.h"
#include "rigvane/dialogs/SlopeElementDlg.h"

#include <initializer_list>

class CMachine;

namespace slope_picture {

// Run and rise for grade `grade` (radians) with unit length `unit`: the smaller of the two is one
// unit length and the sign sits on the larger one; exactly 90 degrees is run 0, rise one unit.
void RunRise(double grade, double unit, double& run, double& rise);
// The unit length of the run and rise: 1 m with metres as horizontal distance unit, else 1 ft.
double UnitLength();
// The overlay bitmap of the slope pictures.
constexpr UINT kOverlayBitmap = 13187;
// The end points of the line of grade `grade` in a box of w x h pixels; a positive grade rises
// to the right.
void LineEnds(double grade, int w, int h, CPoint& a, CPoint& b);
// Shows the values of `edits`, except in `typing` (the edit that has the focus while the user types).
void ShowEdits(std::initializer_list<CQuantityEdit*> edits, const CWnd* typing);

// One picture box: a canvas the size of a control's client area, the slope's line drawn into it,
// and the overlay bitmap at another control, both copied to the dialog when it paints.
class CSlopePicture {
public:
  void Create(CWnd& dialog, UINT boxId, UINT overlayId);
  void Draw(double grade);
  // Copies the canvas to the box and ANDs `overlay` (white transparent) at its place.
  void Paint(CDC& dc, CMemoryBitmap& overlay);
  void Invalidate(CWnd& dialog);
  void Release() { m_canvas.Release(); }
  // The canvas's pixel at (x, y) of the box.
  COLORREF Pixel(int x, int y) const { return m_canvas.Pixel(x, y); }
  CSize Size() const { return m_box.Size(); }

private:
  CRect m_box;      // the box in the dialog's client coordinates
  CPoint m_overlay; // the overlay's top left corner, client coordinates
  CMemoryBitmap m_canvas;
};

} // namespace slope_picture

class CSingleSlopeDlg : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 13172;
  static constexpr UINT kTitle = 13199;
  static constexpr UINT kOk = 13143;
  static constexpr UINT kCancel = 13091;
  static constexpr UINT kRunEdit = 13913;
  static constexpr UINT kRiseEdit = 13905;
  static constexpr UINT kGradeEdit = 13689;
  static constexpr UINT kPictureBox = 14368;
  static constexpr UINT kOverlay = 14711;

  CSingleSlopeDlg(CMachine* machine, bool measure, double grade, CWnd* parent = nullptr, UINT id = 0);
  ~CSingleSlopeDlg() override;

  BOOL OnInitDialog() override;
  // Measures the slope with the bucket at two points; false when anything was cancelled or the
  // bucket did not move.
  bool MeasureSlope();
  // The title for the current grade.
  CString TitleText() const;
  const slope_picture::CSlopePicture& Picture() const { return m_picture; }

  double m_dGrade;
  CMachine* m_pMachine;
  bool m_bMeasure;
  double m_dUnitLength;
  double m_dMeasuredRun;
  double m_dMeasuredRise;
  // The excavator's observation step; without it nothing can be measured.
  SlopeObserver m_observe;

protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnButtonOk();
  afx_msg void OnButtonCancel();
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  afx_msg void OnEnChangeEditRunRise();
  afx_msg void OnEnChangeEditGrade();
  void OnOK() override { OnButtonOk(); }
  void OnCancel() override { OnButtonCancel(); }
  DECLARE_MESSAGE_MAP()

private:
  void DrawProfile();
  void ShowTitle();
  // Shows every value, or all but the one being typed in.
  void ShowValues(bool all);

  CHorizontalDistanceEdit m_run;
  CVerticalDistanceEdit m_rise;
  CGradeEdit m_grade;
  slope_picture::CSlopePicture m_picture;
  slope_picture::CMemoryBitmap m_overlay;
  bool m_updating = false;
};
