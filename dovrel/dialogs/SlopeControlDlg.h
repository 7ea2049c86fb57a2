// CSlopeControlDlg: "Slope Control" ("Paver Control" for a screed that asks for it), where the
// operator sets how a paver screed or a curb mold controls its cross slope and its main slopes
// against the design: the design slope, the design plus a slope offset, the design plus a height, or a locked
// slope. Its normal tab edits the implement's three offset records directly; its advanced tab
// takes the elevations at the machine's four track points and derives the slopes from them.
//
// A mold has one main slope: its form of the dialog has no secondary row and no independent box,
// and leaves the secondary record alone.
//
// UI thread only. The records are the implement's; the dialog keeps copies to take back on
// Cancel.
#pragma once

#include "dovrel/implement/ImplementOffsetControl.h"
#include "pemrin/DistanceEdit.h"
#include "pemrin/GradeEdit.h"
#include "pemrin/TabbedDialogs.h"
#include "platform/mfc/Controls.h"
#include "platform/mfc/GdiObject.h"
#include "zentha/GeoTypes.h"

#include <array>

class CImplement;
class CKnobEmuButtonDlg;
class CMold;
class CPropulsion;
class CQuantityUnits;
class CScreed;
class VU21BitmapButton;

// A knob-driven edit value of the two tabs: its typed text is read by the tab itself.
class CSlopeControlGradeEdit : public CPercentGradeEdit {
public:
  double Parse(const wchar_t* text) { return ParseText(text); }
};

class CSlopeControlNormalDlg : public VU21TabDialog {
public:
  static constexpr UINT IDD = 15045;
  static constexpr UINT kCrossCombo = 15255, kMainCombo = 15280, kSecondaryCombo = 15305;
  static constexpr UINT kCrossDesign = 15331, kMainDesign = 15936, kSecondaryDesign = 15990;
  static constexpr UINT kCrossSlope = 15449, kMainSlope = 15670, kSecondarySlope = 15792;
  static constexpr UINT kCrossHeight = 15447, kMainHeight = 15668, kSecondaryHeight = 15791;
  static constexpr UINT kCrossSet = 15103, kMainSet = 15111, kSecondarySet = 15120;
  static constexpr UINT kCrossLabel = 16039, kMainLabel = 16161, kSecondaryLabel = 16269;
  static constexpr UINT kIndependent = 15185;
  // One knob step: this many radians on a slope.
  static constexpr double kSlopeStep = 0.0001;
  enum RowIndex : int { ROW_CROSS = 0, ROW_MAIN = 1, ROW_SECONDARY = 2, ROW_NONE = 3 };

  CSlopeControlNormalDlg(CScreed* screed, VU21GenericDlg* owner);
  CSlopeControlNormalDlg(CMold* mold, VU21GenericDlg* owner);
  ~CSlopeControlNormalDlg() override;

  void SetHeightStep(double step) { m_heightStep = step; }
  // Writes the rows into the implement's records.
  void ApplyToImplement();
  // Fills the rows from the records.
  void InitData();

  int KnobRow() const { return m_knobRow; }
  bool Independent() const { return m_independent; }
  CKnobEmuButtonDlg* Knob() const { return m_knob; }
  VU21BitmapButton* SetButton(int row) const { return m_set[static_cast<size_t>(row)]; }

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

protected:
  afx_msg void OnDestroy();
  afx_msg void OnCrossSelect() { OnSelect(ROW_CROSS); }
  afx_msg void OnMainSelect() { OnSelect(ROW_MAIN); }
  afx_msg void OnSecondarySelect() { OnSelect(ROW_SECONDARY); }
  afx_msg void OnCrossSet() { ToggleKnob(ROW_CROSS); }
  afx_msg void OnMainSet() { ToggleKnob(ROW_MAIN); }
  afx_msg void OnSecondarySet() { ToggleKnob(ROW_SECONDARY); }
  afx_msg void OnIndependent();
  afx_msg LRESULT OnKnob(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

private:
  friend class CSlopeControlDlg;
  CSlopeControlNormalDlg(CImplement* implement, CScreed* screed, VU21GenericDlg* owner);
  struct Row {
    UINT combo, design, slope, height, set;
    CSlopeControlGradeEdit slopeEdit;
    CVerticalDistanceEdit heightEdit;
    CPercentGradeEdit designEdit;
    CComboBox box;
    // 0 none, 1 the slope edit, 2 the height edit.
    int active = 0;
  };
  CImplementOffsetControl& Record(int row);
  void OnSelect(int row);
  void ShowRow(int row, bool show);
  void ToggleKnob(int row);
  void KnobOff();
  void ReadTyped(int row);
  void Apply(int row);
  void Redisplay(CQuantityEdit& edit);

  CImplement* m_implement;
  CScreed* m_screed; // null on a mold
  bool m_independent = false;
  int m_knobRow = ROW_NONE;
  int m_lastKnobCount = 2147483647;
  double m_heightStep = 0.01;
  bool m_writing = false;
  CQuantityUnits* m_units;
  std::array<Row, 3> m_rows;
  std::array<VU21BitmapButton*, 3> m_set{};
  COLORREF m_normalFace = 0;
  CKnobEmuButtonDlg* m_knob = nullptr;
  HWND m_knobWindow = nullptr;
};

class CSlopeControlAdvancedDlg : public VU21TabDialog {
public:
  static constexpr UINT IDD = 15044;
  static constexpr UINT kTrackEdits[4] = {15538, 15541, 15745, 15748};
  static constexpr UINT kPlus[4] = {15109, 15120, 15118, 15119};
  static constexpr UINT kMinus[4] = {15107, 15108, 15116, 15117};
  static constexpr UINT kSkewEdit = 15591, kSkewMinus = 15122, kSkewPlus = 15121, kZero = 15123;
  static constexpr UINT kHeadingLabel = 16129, kIllustration = 15923;
  // Slopes closer than this to a record's leave the record alone.
  static constexpr double kSlopeTolerance = 0.0001;

  CSlopeControlAdvancedDlg(CScreed* screed, VU21GenericDlg* owner);
  CSlopeControlAdvancedDlg(CMold* mold, VU21GenericDlg* owner);
  ~CSlopeControlAdvancedDlg() override;

  void SetElevationStep(double step) { m_elevationStep = step; }
  void SetSkewStep(double step) { m_skewStep = step; }
  void SetTrackOffsets(const std::array<double, 8>& offsets) { m_trackOffsets = offsets; }
  void SetBitmapID(UINT id) { m_bitmapId = id; }
  // The machine's propulsion, whose steering skew the skew row shows and changes (not owned;
  // null: the row shows no value and changes nothing).
  void SetPropulsion(CPropulsion* propulsion) { m_propulsion = propulsion; }
  double Skew() const { return m_skew.m_value; }
  // The records from the four track elevations.
  void Apply();
  // The four track elevations from the records.
  void ComputeElevations();

  double TrackElevation(int i) const { return m_track[static_cast<size_t>(i)].m_value; }
  // Gives track point `i` the elevation `value` and applies, as typing it does.
  void SetTrackElevation(int i, double value);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

protected:
  afx_msg void OnDestroy();
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  DECLARE_MESSAGE_MAP()

private:
  friend class CSlopeControlDlg;
  CSlopeControlAdvancedDlg(CImplement* implement, CScreed* screed, VU21GenericDlg* owner);
  void Redisplay(int i);
  void Step(int i, double delta);
  // Shows the skew and hands it to the propulsion.
  void SetSkew(double skew);

  CImplement* m_implement;
  CScreed* m_screed; // null on a mold
  CPropulsion* m_propulsion = nullptr;
  double m_elevationStep = 0.01;
  double m_skewStep = 0.01;
  std::array<double, 8> m_trackOffsets{};
  UINT m_bitmapId = 0;
  CBitmap m_bitmap;
  // The screed's corners and the track points, in the implement's frame (north, east).
  std::array<geo_nee, 4> m_base{};
  std::array<geo_nee, 4> m_trackPoints{};
  double m_length = 0.0;
  double m_width = 0.0;
  bool m_writing = false;
  CQuantityUnits* m_units;
  std::array<CVerticalDistanceEdit, 4> m_track;
  CVerticalDistanceEdit m_skew;
  std::array<VU21BitmapButton*, 11> m_buttons{};
};

class CSlopeControlDlg : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 15043;
  static constexpr UINT kTabs = 16332;
  static constexpr UINT kAdvancedButton = 15006;
  static constexpr UINT kCalibrateButton = 15019;
  static constexpr UINT kTitle = 15139;
  static constexpr UINT kOk = 15074;
  static constexpr UINT kCancel = 15020;
  // An implement this long or shorter has no advanced tab (metres).
  static constexpr double kMinimumAdvancedLength = 0.01;

  CSlopeControlDlg(CScreed* screed, CWnd* parent, UINT centreControlId);
  CSlopeControlDlg(CMold* mold, CWnd* parent, UINT centreControlId);
  ~CSlopeControlDlg() override;

  void SetElevationIncrement(double step);
  void SetTrackOffsets(double t0, double t1, double t2, double t3, double t4, double t5, double t6,
                       double t7);
  void SetBitmapID(UINT id) { m_advancedTab.SetBitmapID(id); }
  void SetPropulsion(CPropulsion* propulsion) { m_advancedTab.SetPropulsion(propulsion); }

  bool Advanced() const { return m_advanced; }
  bool AdvancedAllowed() const { return m_advancedAllowed; }
  CSlopeControlNormalDlg& NormalTab() { return m_normalTab; }
  CSlopeControlAdvancedDlg& AdvancedTab() { return m_advancedTab; }
  VU21TabbedDialogs& Tabs() { return m_tabs; }
  VU21BitmapButton* AdvancedButton() const { return m_advancedButton; }
  VU21BitmapButton* CalibrateButton() const { return m_calibrateButton; }

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

protected:
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnDestroy();
  afx_msg void OnAdvanced();
  afx_msg void OnCalibrate();
  DECLARE_MESSAGE_MAP()

private:
  CSlopeControlDlg(CImplement* implement, CScreed* screed, CWnd* parent, UINT centreControlId);
  void ShowTab(bool advanced);

  CImplement* m_implement;
  CScreed* m_screed; // null on a mold
  bool m_advanced = false;
  bool m_advancedAllowed = false;
  CImplementOffsetControl m_savedCross, m_savedMain, m_savedSecondary;
  CSlopeControlNormalDlg m_normalTab;
  CSlopeControlAdvancedDlg m_advancedTab;
  VU21TabbedDialogs m_tabs;
  VU21BitmapButton* m_advancedButton = nullptr;
  VU21BitmapButton* m_calibrateButton = nullptr;
};

// The mold's slope-control dialog, with the mold's illustration: what a program that hosts the
// mold hands it as its dialog maker (CMold::SetDialogMaker).
CWnd* OpenMoldSlopeControl(CMold& mold, CWnd* parent, UINT centreControlId);
