// CComplexSlopeDlg: the excavator's complex slope, a cross-section of straight elements on both
// sides of a centre point. The operator lists, adds, edits and deletes the elements of the left
// and the right side (each through the slope element dialog), picks one point and one element of
// the cross-section as the slope's reference and names the slope. The dialog changes no project
// data: after OK the owner reads the two templates and the two names and builds or renames the
// slope surface itself. The reference is kept per slope name in the site parameters.
//
// Points and elements are numbered with a sign, negative on the left: point 0 is the centre, +k
// the outer end of right element k-1, -k the outer end of left element k-1; element k >= 0 is
// right element k, element -k is left element k-1.
//
// CComplexSlopeStationingDlg asks for the station at which a complex slope applies and whether
// it is taken from the left.
#pragma once

#include "pemrin/DistanceEdit.h"
#include "pemrin/GenericDlg.h"
#include "pemrin/StringEdit.h"
#include "platform/mfc/CommonControls.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/GdiObject.h"
#include "rigvane/dialogs/SlopeElementDlg.h"
#include "tessam/road/GeoTemplate.h"

#include <array>
#include <memory>
#include <optional>
#include <vector>

class CGeoRoad;
class CMachine;

namespace complex_slope {

// The profile's drawing: the scale, the base line, and the pixel of each point that has one.
struct ProfileLayout {
  double scale = 0.0;
  int y0 = 0;
  // By point number + nL (left outermost first); empty where the element gives no point.
  std::vector<std::optional<CPoint>> points;
  // The points in drawing order (those that exist).
  std::vector<CPoint> polyline;
};
// The pixels of the cross-section in a canvas of w x h pixels. With every element of zero length
// the scale is a fixed 100 pixels per metre.
ProfileLayout Layout(const CGeoTemplate& left, const CGeoTemplate& right, int w, int h);
constexpr double kFixedScale = 100.0;

// The reference point's and element's ranges: -nL ... nR and -nL ... nR-1 (0 with both sides
// empty).
int ClampPoint(int point, int nLeft, int nRight);
int ClampElement(int element, int nLeft, int nRight);

} // namespace complex_slope

class CComplexSlopeDlg : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 13050;
  static constexpr UINT kTitle = 13199;
  static constexpr UINT kOk = 13143;
  static constexpr UINT kCancel = 13091;
  static constexpr UINT kList = 14040;
  static constexpr UINT kNameEdit = 13799;
  static constexpr UINT kProfile = 14368;
  static constexpr UINT kMarkerSize = 13021;
  static constexpr UINT kAdd = 13076;
  static constexpr UINT kEdit = 13112;
  static constexpr UINT kDelete = 13102;
  static constexpr UINT kPrevPoint = 13122;
  static constexpr UINT kNextPoint = 13140;
  static constexpr UINT kPrevElement = 13121;
  static constexpr UINT kNextElement = 13139;

  // Takes the templates at the road's first station with 3D data and the road's name; a null road
  // is an empty one.
  CComplexSlopeDlg(CMachine* machine, CGeoRoad* road, CWnd* parent = nullptr, UINT id = 0);
  ~CComplexSlopeDlg() override;

  BOOL OnInitDialog() override;
  // False when both templates are as the dialog was built with.
  bool TemplatesChanged() const;
  // The profile canvas's pixel at (x, y).
  COLORREF ProfilePixel(int x, int y) const;
  CSize ProfileSize() const { return m_profile.Size(); }
  CListCtrl& List() { return m_list; }

  CMachine* m_pMachine;
  CGeoTemplate m_LeftTemplate;
  CGeoTemplate m_RightTemplate;
  CGeoTemplate m_InitialLeftTemplate;
  CGeoTemplate m_InitialRightTemplate;
  CString m_strName;
  CString m_strInitialName;
  int m_nSelectedPoint = 0;
  int m_nSelectedElement = 0;
  // Passed on to the slope element dialog: the excavator's observation step.
  SlopeObserver m_observe;

protected:
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override { OnButtonOk(); }
  void OnCancel() override { OnButtonCancel(); }
  afx_msg void OnButtonOk();
  afx_msg void OnButtonCancel();
  afx_msg void OnButtonAdd();
  afx_msg void OnButtonEdit();
  afx_msg void OnButtonDelete();
  afx_msg void OnButtonPrevPt();
  afx_msg void OnButtonNextPt();
  afx_msg void OnButtonPrevElement();
  afx_msg void OnButtonNextElement();
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

  void RefreshList();
  void DrawProfile();

private:
  void Clamp();
  int SelectedRow() const;
  // The side and index of the element shown in `row`.
  CGeoTemplate& RowElement(int row, bool& left, int& index);
  void SelectRow(int row);
  void ReferenceMoved();

  CListCtrl m_list;
  CNameEdit m_name;
  std::vector<std::unique_ptr<VU21BitmapButton>> m_buttons;
  CRect m_profile;
  slope_picture::CMemoryBitmap m_canvas;
  slope_picture::CMemoryBitmap m_marker;
  CSize m_markerSize;
};

class CComplexSlopeStationingDlg : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 13017;
  static constexpr UINT kTitle = 13199;
  static constexpr UINT kOk = 13143;
  static constexpr UINT kCancel = 13091;
  static constexpr UINT kMinimum = 13957;
  static constexpr UINT kMaximum = 13956;
  static constexpr UINT kStation = 13939;
  static constexpr UINT kFromLeft = 14085;
  static constexpr UINT kFromRight = 14089;

  CComplexSlopeStationingDlg(double minimum, double maximum, double station, bool fromLeft, CWnd* parent = nullptr);
  ~CComplexSlopeStationingDlg() override;

  BOOL OnInitDialog() override;

  double m_dStation;
  bool m_bFromLeft;

protected:
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;
  void OnCancel() override;
  DECLARE_MESSAGE_MAP()

private:
  CStationingEdit m_minimum;
  CStationingEdit m_maximum;
  CStationingEdit m_station;
};
