// CInserterDlg: the settings of a slip-form paver's bar inserter. Its "POI" page sets, for each
// kind of bar, how far ahead of (positive) or behind (negative) the paving implement the bar goes,
// on a slider and an edit beside a plan sketch of the machine; its "Points" page sets where along
// an alignment bars go: from a start station, an end station and an interval, or from a list of
// stations imported from a text file of a flash drive (kept as the data folder's inserter points
// file once OK is pressed).
//
// The dialog only edits values: the creator sets the public members, opens it and reads them
// back after OK; they change only on OK.
#pragma once

#include "pemrin/DistanceEdit.h"
#include "pemrin/TabbedDialogs.h"
#include "platform/mfc/CommonControls.h"
#include "platform/mfc/Controls.h"
#include "platform/mfc/GdiObject.h"
#include "rigvane/pavers/DualPaver.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

class CInserterDlg;
class CQJ3File;
class VU21BitmapButton;

// The kinds of insertion; the index is the insert code and the index of the offsets.
enum inserter_Kind : unsigned {
  inserter_Custom = 0,
  inserter_DowelBar = 1,
  inserter_TieBar = 2,
  inserter_LeftSideBar = 3,
  inserter_RightSideBar = 4,
  inserter_PaintOnly = 5,
  inserter_KindCount = 6,
};

namespace inserter {

// The value of a station, end or interval that is not set.
constexpr double kUnset = 2e-308;
// The interval between generated stations must be more than this, metres: the paver makes no
// stations at or below it.
constexpr double kMinInterval = 0.05;
// Fewer points than this in an imported file mean it was not a list of stations.
constexpr std::size_t kMinImportedPoints = 4;

// The string id of a kind's name ("Custom", "Dowel Bar", ...).
UINT KindTextId(unsigned kind);
// The offset a slider position (0 at the top, 100 at the bottom) stands for: the middle is 0,
// the top +range / 2, the bottom -range / 2.
double SliderToOffset(int position, double range);
// The slider position of an offset: 50 less offset x 100 / range truncated toward zero.
int OffsetToSlider(double offset, double range);
// Whether start, end and interval may be kept: all unset, or a start and an end both set and
// different, and an interval of more than 5 cm.
bool MeasurementsValid(double start, double end, double interval);

// The plan sketch of the machine in a client area of the given size: the shapes to draw, in the
// area's pixels (y downward), each with its colour and pen width.
struct SketchShape {
  enum Kind { Rectangle, Line } kind = Line;
  CRect rect; // a rectangle, or a line from (left, top) to (right, bottom)
  COLORREF colour = 0;
  int penWidth = 1;
};
struct SketchInput {
  std::array<double, inserter_KindCount> offsets{};
  double range = 4.0;
  double width = 6.0;
  double length = 2.0;
  bool fourTrack = true;
  // Longitudinal, lateral for tracks 1 to 4.
  std::array<double, 8> tracks{2.6, -3.8, 2.6, 3.8, -0.2, -3.8, -0.2, 3.8};
};
// The tracks come first (one per track drawn), then the implement, then the offset marks.
std::vector<SketchShape> SketchShapes(const SketchInput& input, int areaWidth, int areaHeight);

} // namespace inserter

// The "POI" page: the offset of each kind.
class CInserterPOIDlg : public VU21TabDialog {
public:
  static constexpr UINT IDD = 13241;
  static constexpr UINT kType = 15513;
  static constexpr UINT kTypeLabel = 15520;
  static constexpr UINT kOffset = 13813;
  static constexpr UINT kSlider = 15517;
  static constexpr UINT kAheadLabel = 14489;
  static constexpr UINT kBehindLabel = 14494;
  static constexpr UINT kSketch = 14026;

  CInserterPOIDlg(CInserterDlg& dialog, double range);
  ~CInserterPOIDlg() override;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  int OnKillActive() override { return 1; }
  int OnSetActive() override { return 1; }

  // Copied in when the dialog opens, read back on OK.
  std::array<double, inserter_KindCount> m_offsets{};
  double m_width = 6.0;
  double m_length = 2.0;
  bool m_fourTrack = true;
  std::array<double, 8> m_tracks{};

  unsigned SelectedKind() const { return m_kind; }
  const std::vector<inserter::SketchShape>& Sketch() const { return m_shapes; }

protected:
  afx_msg void OnVScroll(UINT code, UINT position, CScrollBar* bar);
  afx_msg void OnChangeOffset();
  afx_msg void OnSelchangeType();
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  void ShowOffset();
  void Redraw();

  CInserterDlg& m_dialog;
  double m_range;
  unsigned m_kind = inserter_DowelBar;
  bool m_updating = false;
  CComboBox m_type;
  CSliderCtrl m_slider;
  CHorizontalDistanceEdit m_offset;
  std::vector<inserter::SketchShape> m_shapes;
  CBitmap m_bitmap;
  CRect m_area;
};

// The "Points" page: the alignment, the kind and the stations of the points.
class CInserterPointsDlg : public VU21TabDialog {
public:
  static constexpr UINT IDD = 13243;
  static constexpr UINT kAlignment = 15512;
  static constexpr UINT kAlignmentLabel = 14132;
  static constexpr UINT kType = 15513;
  static constexpr UINT kTypeLabel = 15520;
  static constexpr UINT kStart = 15515;
  static constexpr UINT kStartLabel = 15519;
  static constexpr UINT kEnd = 15514;
  static constexpr UINT kEndLabel = 15518;
  static constexpr UINT kInterval = 15516;
  static constexpr UINT kIntervalLabel = 14294;
  static constexpr UINT kList = 14841;
  static constexpr UINT kImport = 13103;
  static constexpr UINT kManual = 13093;

  explicit CInserterPointsDlg(CInserterDlg& dialog);
  ~CInserterPointsDlg() override;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  int OnKillActive() override;
  int OnSetActive() override;

  // Copied in when the dialog opens, read back on OK.
  CString m_alignment;
  unsigned m_kind = inserter_DowelBar;
  double m_start = inserter::kUnset;
  double m_end = inserter::kUnset;
  double m_interval = inserter::kUnset;
  bool m_import = false;
  int m_selection = -1;
  std::vector<InserterPoint> m_points;
  // The points were read from a file in this dialog: OK saves them as the data folder's list.
  bool m_imported = false;

  // Stores the edits, the kind and the alignment's text into the members.
  void StoreControls();
  // Reads an imported file into the points, as the Import button does once a file is chosen.
  void ImportFile(const CString& path);
  VU21BitmapButton* ImportButton() const { return m_importButton.get(); }
  VU21BitmapButton* ManualButton() const { return m_manualButton.get(); }

protected:
  afx_msg void OnImport();
  afx_msg void OnManual();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  void ShowMode();
  void FillList();
  void ShowStored();

  CInserterDlg& m_dialog;
  CComboBox m_alignmentCombo;
  CComboBox m_type;
  CHorizontalDistanceEdit m_startEdit;
  CHorizontalDistanceEdit m_endEdit;
  CHorizontalDistanceEdit m_intervalEdit;
  CListCtrl m_list;
  CFont m_listFont;
  std::unique_ptr<VU21BitmapButton> m_importButton;
  std::unique_ptr<VU21BitmapButton> m_manualButton;
};

class CInserterDlg : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 13240;
  static constexpr UINT kTabs = 14742;
  static constexpr UINT kOk = 13143;
  static constexpr UINT kCancel = 13091;

  // Message and label texts.
  static constexpr UINT IDS_INVALID_MEASUREMENT = 13533;
  static constexpr UINT IDS_IMPORT = 14527;
  static constexpr UINT IDS_CUSTOM = 14614;
  static constexpr UINT IDS_DOWEL_BAR = 14615;
  static constexpr UINT IDS_TIE_BAR = 14616;
  static constexpr UINT IDS_LEFT_SIDE_BAR = 14617;
  static constexpr UINT IDS_RIGHT_SIDE_BAR = 14618;
  static constexpr UINT IDS_PAINT_ONLY = 14619;
  static constexpr UINT IDS_TYPE = 14620;
  static constexpr UINT IDS_AHEAD = 14621;
  static constexpr UINT IDS_BEHIND = 14622;
  static constexpr UINT IDS_START = 14623;
  static constexpr UINT IDS_END = 14624;
  static constexpr UINT IDS_INTERVAL = 14625;
  static constexpr UINT IDS_STATION = 14626;
  static constexpr UINT IDS_MANUAL = 14627;
  static constexpr UINT IDS_POI = 14628;
  static constexpr UINT IDS_POINTS = 14629;
  static constexpr UINT IDS_FAILED_TO_LOAD = 14630;
  static constexpr UINT IDS_FAILED_TO_PARSE = 14631;
  static constexpr UINT IDS_FAILED_TO_SAVE = 14632;

  // `range`: the slider's span in metres (the creator passes twice the implement's length).
  CInserterDlg(double range, CWnd* parent = nullptr, UINT templateId = IDD);
  ~CInserterDlg() override;

  void SetPoints(const std::vector<InserterPoint>& points) { m_points = points; }

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  // The offsets of the kinds, metres, positive ahead of the implement.
  std::array<double, inserter_KindCount> m_offsets{};
  CString m_alignment;
  unsigned m_kind = inserter_DowelBar;
  double m_start = inserter::kUnset;
  double m_end = inserter::kUnset;
  double m_interval = inserter::kUnset;
  bool m_import = false;
  int m_selection = -1;
  double m_width = 6.0;
  double m_length = 2.0;
  bool m_fourTrack = true;
  // Longitudinal and lateral position of tracks 1 to 4 relative to the implement; the lateral
  // one counted outward from the implement's side edge.
  std::array<double, 8> m_tracks{2.6, -3.8, 2.6, 3.8, -0.2, -3.8, -0.2, 3.8};
  std::vector<InserterPoint> m_points;
  // The design whose alignments the points page lists; none lists nothing.
  CQJ3File* m_designFile = nullptr;

  // Chooses the file to import: the flash drive's file list by default. False when the choice
  // was cancelled; after OK the path (empty when no file was selected, which the reader refuses).
  // Tests give their own.
  std::function<bool(CWnd* parent, CString& path)> m_chooseImportFile;

  double Range() const { return m_range; }
  VU21TabbedDialogs& Tabs() { return m_tabs; }
  CInserterPOIDlg* POIPage() const { return m_poiPage.get(); }
  CInserterPointsDlg* PointsPage() const { return m_pointsPage.get(); }

  static CString Text(UINT id);

protected:
  afx_msg void OnBnClickedOk();
  afx_msg void OnBnClickedCancel();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  double m_range;
  VU21TabbedDialogs m_tabs;
  std::unique_ptr<CInserterPOIDlg> m_poiPage;
  std::unique_ptr<CInserterPointsDlg> m_pointsPage;
};
