// CEditSlopeElementDlg: edits one straight element of a complex slope's cross-section by its
// horizontal distance H, vertical distance V, grade G and slope distance S. Any two of the four
// give the other two; the two fields changed last are the givens. The history of changed fields is
// kept for the life of the process, shared by every instance, so an opening decides the givens
// from what it loads on top of what earlier openings left.
//
// Instead of typing, the element can be measured with the bucket held at two points A and B: it
// then runs from the northern point to the southern one, and m_bNorthEnd tells the owner that A
// was the southern one. Measuring needs the excavator's observation step (m_observe); without
// one the A and B buttons are disabled.
//
// A left-side element shows and takes its vertical distance and grade as seen from left to right,
// with the sign opposite to the stored one. Results that are not finite (H = V / tan 0, arc cosine
// of a ratio above 1, ...) show empty, and OK refuses them.
#pragma once

#include "pemrin/DistanceEdit.h"
#include "pemrin/GenericDlg.h"
#include "pemrin/GradeEdit.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/GdiObject.h"
#include "tessam/GeoPoint.h"
#include "tessam/road/GeoTemplate.h"

#include <functional>
#include <memory>
#include <vector>

class CMachine;
class VU21BitmapButton;

// One bucket observation: the excavator's observation dialog holds the bucket still over the
// record's required step count and completes it; the caller then reads the bucket's position.
struct SlopeObservation {
  CGeoPoint point;          // unset in all three coordinates until the position is read
  DWORD startTick = 0;      // GetTickCount when the observation began
  int requiredCount = 30;   // steps of the observation dialog
  int completedCount = 0;   // set to the required count once the observation ended with OK
  bool flags[2] = {false, false};
};

// Shows the observation dialog for `observation` over `parent`; true when it ended with OK.
using SlopeObserver = std::function<bool(SlopeObservation& observation, CWnd* parent)>;

namespace slope_measure {

// Message ids shared by the slope dialogs.
constexpr UINT kCaption = 13027;         // the application title (not shown by the box)
constexpr UINT kDidNotMove = 13647;      // the bucket did not move far enough
constexpr UINT kNullValue = 13713;       // "Null value not allowed"
constexpr UINT kNoProject = 13701;       // no current project file
constexpr double kSamePoint = 0.01;      // two observations closer than this are one point

// Observes once with `observe` and reads the machine's primary point of interest in grid
// coordinates into `point`. False (and `point` untouched) when there is no observer or machine,
// the observation is cancelled or the machine has no position.
bool Observe(const SlopeObserver& observe, CMachine* machine, CWnd* parent, CGeoPoint& point);
// The two positions are one point for a slope (within kSamePoint in all three coordinates).
bool SamePoint(const CGeoPoint& a, const CGeoPoint& b);
// True when the site's current project has a file; otherwise shows the no-project message.
bool ProjectOpen(CWnd* parent);

} // namespace slope_measure

namespace slope_picture {

// An X of two strokes, 4 pixels each way, centred on `at` with the selected pen.
void Cross(CDC& dc, CPoint at);

// A bitmap selected into a memory DC of its own: a blank canvas or a bitmap resource.
class CMemoryBitmap {
public:
  CMemoryBitmap() = default;
  CMemoryBitmap(const CMemoryBitmap&) = delete;
  CMemoryBitmap& operator=(const CMemoryBitmap&) = delete;
  ~CMemoryBitmap() { Release(); }

  // A blank bitmap of w x h pixels compatible with the window's screen.
  bool Create(CWnd& window, int w, int h);
  // The bitmap resource `name` (an integer resource through MAKEINTRESOURCE).
  bool Load(CWnd& window, LPCWSTR name);
  void Release();
  // Copies the bitmap at its natural size to `at`, leaving out its pixels of colour
  // `transparent`; nothing until made.
  void DrawTransparent(CDC& dc, CPoint at, COLORREF transparent);
  // Null until made.
  CDC* DC() { return m_dc.m_hDC ? &m_dc : nullptr; }
  COLORREF Pixel(int x, int y) const { return m_dc.m_hDC ? m_dc.GetPixel(x, y) : CLR_INVALID; }
  CSize Size() const { return m_size; }

private:
  bool Select(CWnd& window);
  CDC m_dc;
  CBitmap m_bitmap;
  CBitmap* m_old = nullptr;
  CSize m_size;
};

} // namespace slope_picture

class CEditSlopeElementDlg : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 13055;
  static constexpr UINT kTitle = 13199;
  static constexpr UINT kOk = 13143;
  static constexpr UINT kCancel = 13091;
  static constexpr UINT kHEdit = 13695;
  static constexpr UINT kVEdit = 14004;
  static constexpr UINT kGradeEdit = 13689;
  static constexpr UINT kSlopeEdit = 13916;
  static constexpr UINT kButtonA = 13075;
  static constexpr UINT kButtonB = 13080;
  static constexpr UINT kPicture = 14026;

  // The field codes of the edit history.
  enum Field { kH = 0, kV = 1, kS = 2, kG = 3 };

  CEditSlopeElementDlg(CMachine* machine, CWnd* parent = nullptr, UINT id = 0);
  ~CEditSlopeElementDlg() override;

  BOOL OnInitDialog() override;

  // The codes of the fields changed, oldest first; shared by every instance.
  static std::vector<int>& EditHistory();
  // The current value of a field (metres or radians; 2e-308 when empty).
  double Value(Field field) const;

  rd3def_TemplateElement m_Element;
  bool m_bLeftSide = false;
  bool m_bNorthEnd = false;
  // The excavator's observation step; measuring is offered only when it is set.
  SlopeObserver m_observe;

protected:
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  afx_msg void OnChangeH() { OnFieldChanged(kH); }
  afx_msg void OnChangeV() { OnFieldChanged(kV); }
  afx_msg void OnChangeGrade() { OnFieldChanged(kG); }
  afx_msg void OnChangeSlope() { OnFieldChanged(kS); }
  afx_msg void OnButtonA() { MeasurePoint(true); }
  afx_msg void OnButtonB() { MeasurePoint(false); }
  DECLARE_MESSAGE_MAP()

private:
  void OnFieldChanged(int field);
  void Recalculate(int typing);
  void CalculateFromPoints();
  void MeasurePoint(bool a);
  // Shows every field but `typing` (-1: all).
  void ShowFields(int typing);
  CQuantityEdit& Edit(int field);

  CMachine* m_pMachine;
  CHorizontalDistanceEdit m_h;
  CVerticalDistanceEdit m_v;
  CGradeEdit m_grade;
  CHorizontalDistanceEdit m_slope;
  SlopeObservation m_PointA;
  SlopeObservation m_PointB;
  bool m_bPointAMeasured = false;
  bool m_bPointBMeasured = false;
  bool m_updating = false;
  std::unique_ptr<VU21BitmapButton> m_buttonA;
  std::unique_ptr<VU21BitmapButton> m_buttonB;
  slope_picture::CMemoryBitmap m_picture;
  CPoint m_picturePos;
};
