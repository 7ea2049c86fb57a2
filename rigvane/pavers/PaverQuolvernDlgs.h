// The setup page of the Quolvern sonic and elevation system on a two-sided paver:
// CQuolvernSonicDlg, on which the user places the left and the right sonic sensor on the screed
// (ahead and to the side of each). The page reads the paver record's two sonic offsets on every
// activation and writes them when it is left; on a new machine leaving also sets up the grade
// indicator for the sonic readings (its increments by the user's length unit) and switches on
// the sonic texts of the plan view.
#pragma once

#include "pemrin/DistanceEdit.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/GdiObject.h"
#include "rigvane/setup/RigvanePage.h"

#include <array>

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

protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  void ReleasePicture();

  std::array<CLengthEdit, 4> m_edits;
  CDC m_memDC;
  CBitmap m_bitmap;
  CBitmap* m_oldBitmap = nullptr;
  RECT m_pictureRect{};
};
