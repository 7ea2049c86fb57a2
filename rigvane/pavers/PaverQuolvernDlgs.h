// The pages of the Quolvern sonic and elevation system on a two-sided paver.
//
// CQuolvernSonicDlg, the setup page on which the user places the left and the right sonic sensor
// on the screed (ahead and to the side of each). The page reads the paver record's two sonic offsets on every
// activation and writes them when it is left; on a new machine leaving also sets up the grade
// indicator for the sonic readings (its increments by the user's length unit) and switches on
// the sonic texts of the plan view.
//
// CQuolvernDiagnosticsDlg, a diagnostics tab of one paver side: ten times a second the raw
// readings the paver keeps for that side (41 distances, a further distance and two counters).
// Only an edit whose value changed is refreshed; a page without a paver never refreshes. The page
// only reads the paver, which outlives it.
#pragma once

#include "pemrin/DistanceEdit.h"
#include "pemrin/NumberEdits.h"
#include "pemrin/TabbedDialogs.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/GdiObject.h"
#include "rigvane/setup/RigvanePage.h"

#include <array>

class CDualPaver;
struct XMLGradeIndicator;

class CQuolvernSonicDlg : public CRigvanePage {
  DECLARE_DYNCREATE(CQuolvernSonicDlg)
public:
  static constexpr UINT IDD = 13225;
  static constexpr UINT kLeftAhead = 13750;
  static constexpr UINT kLeftRight = 13764;
  static constexpr UINT kRightAhead = 13877;
  static constexpr UINT kRightRight = 13893; // shown with its sign reversed
  static constexpr std::array<UINT, 4> kLabels = {14884, 14883, 14882, 14881};
  static constexpr UINT kPictureFrame = 14026;
  static constexpr UINT kPicture = 13343;
  static constexpr UINT kTitle = 14409;
  static constexpr UINT kIncomplete = 13651; // "Measurement information is not complete !"
  static constexpr double kUnset = 2e-308;
  // Bits of the plan view's left and right texts that show the sonic readings.
  static constexpr DWORD kLeftSonicText = 1u << 25;
  static constexpr DWORD kRightSonicText = 1u << 26;

  CQuolvernSonicDlg();
  ~CQuolvernSonicDlg() override;

  // ---- Set by the creating machine ----
  UINT m_titleId = kTitle;
  UINT m_pictureId = kPicture;
  // The two along-track distances are entered as distances behind ("Behind", the stored ahead
  // value negated).
  bool m_distancesBehind = false;

  // The grade indicator a new machine starts with for length unit `unit` (CQuantityUnits code),
  // over `record` as the file holds it.
  static void SonicGradeIndicator(XMLGradeIndicator& record, int unit);

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  LRESULT OnWizardNext() override;
  LRESULT OnWizardBack() override;

  // The four edits in the order of the controls above, as the user sees them.
  double Value(int index) const { return m_edits[static_cast<size_t>(index)].m_value; }
  bool PictureLoaded() const { return m_bitmap.m_hObject != nullptr; }

protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  void ReleasePicture();
  // An along-track distance as shown from as stored, or back (the same negation both ways).
  double AlongShown(double value) const;

  std::array<CLengthEdit, 4> m_edits;
  CDC m_memDC;
  CBitmap m_bitmap;
  CBitmap* m_oldBitmap = nullptr;
  RECT m_pictureRect{};
};

class CQuolvernDiagnosticsDlg : public VU21TabDialog {
public:
  static constexpr UINT IDD = 13232;
  static constexpr int kDistances = 41;
  static constexpr UINT kFirstDistance = 15425;  // distances 0 to 31: 15425 to 15456
  static constexpr UINT kLaterDistance = 15467;  // distances 32 to 40: 15467 to 15475
  static constexpr UINT kSeparateDistance = 13776;
  static constexpr UINT kFirstCounter = 15500;
  static constexpr UINT kSecondCounter = 15501;
  static constexpr UINT_PTR kTimer = 69;
  static constexpr UINT kTimerPeriodMs = 100;
  static constexpr double kUnsetDistance = 2e-308;

  // `paver` may be null; `left` selects the side shown.
  CQuolvernDiagnosticsDlg(CDualPaver* paver, bool left, VU21GenericDlg* parent = nullptr);
  ~CQuolvernDiagnosticsDlg() override;

  // The control of distance `index` (0 to 40).
  static UINT DistanceControl(int index);

  std::wstring TabName() override;
  BOOL OnInitDialog() override;
  // One refresh from the paver (the timer's work).
  void Tick();

  // Edits refreshed since the page was made, for the tests.
  int Refreshes() const { return m_refreshes; }
  double Distance(int index) const { return m_distances[static_cast<size_t>(index)].m_value; }
  double SeparateDistance() const { return m_separate.m_value; }
  int FirstCounter() const { return m_firstCounter.m_value; }
  int SecondCounter() const { return m_secondCounter.m_value; }

protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  template <class Edit, class Value> void Show(Edit& edit, Value value);

  CDualPaver* m_paver;
  bool m_left;
  std::array<CVerticalDistanceEdit, kDistances> m_distances;
  CVerticalDistanceEdit m_separate;
  CIntegerEdit m_firstCounter;
  CIntegerEdit m_secondCounter;
  int m_refreshes = 0;
};
