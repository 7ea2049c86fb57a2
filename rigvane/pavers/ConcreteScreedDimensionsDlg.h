// CConcreteScreedDimensionsDlg: the concrete screed machine's first setup page. The user enters
// where the position sensor or sensors sit on the screed (height above and side offset, per side)
// and how wide the screed is. The sensor positions are kept as the screed implement's points of
// interest named after the sides; a receiver's antenna height is stored with the antenna's own
// vertical offset added (a prism has none), and shown without it.
//
// The page reads the file each time it becomes active and writes it each time it is left, Back
// included. UI thread only.
#pragma once

#include "pemrin/DistanceEdit.h"
#include "rigvane/setup/RigvanePage.h"

class CConcreteScreedDimensionsDlg : public CRigvanePage {
  DECLARE_DYNCREATE(CConcreteScreedDimensionsDlg)
public:
  static constexpr UINT IDD = 13020;
  static constexpr UINT kLeftHeight = 13473;
  static constexpr UINT kLeftOffset = 13475;
  static constexpr UINT kRightHeight = 13472;
  static constexpr UINT kRightOffset = 13474;
  static constexpr UINT kWidth = 14016;
  static constexpr UINT kPicture = 14022;
  static constexpr UINT kBitmap = 13205;
  static constexpr UINT kSheetTitle = 14117;  // "Concrete Screed Offsets"
  static constexpr UINT kIncomplete = 13651; // "Measurement information is not complete !"

  CConcreteScreedDimensionsDlg();
  ~CConcreteScreedDimensionsDlg() override;

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  LRESULT OnWizardNext() override;
  LRESULT OnWizardBack() override;

  // ---- Settings, filled by the machine before the page is shown ----
  CString m_leftRecord = L"Implement Left";
  CString m_rightRecord = L"Implement Right";
  CString m_implementName = L"Screed";
  CString m_antennaRecord = L"Antenna"; // set by the machine; not read here
  bool m_leftShown = true;
  bool m_rightShown = true;
  bool m_totalStation = false;

  CLengthEdit m_leftHeight;
  CLengthEdit m_leftOffset;
  CLengthEdit m_rightHeight;
  CLengthEdit m_rightOffset;
  CLengthEdit m_width;

protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  // The vertical offset of the antenna of the receiver record `name` mounted on `mountedOn`
  // (any mount when empty); 0 for a total station.
  double AntennaOffset(const CString& name, const CString& mountedOn);
  // Writes the receiver record named `record`, created from the wizard's comms defaults when
  // the file has none.
  void StoreReceiver(const CString& record, bool secondary);
  bool Missing(const CLengthEdit& edit) const;

  // The sensors' offsets read from the file (height, side offset).
  double m_leftAbove = 0.0, m_leftRight = 0.0;
  double m_rightAbove = 0.0, m_rightRight = 0.0;
  CDC m_memDC;
  CBitmap m_bitmap;
  CBitmap* m_oldBitmap = nullptr;
  RECT m_pictureRect{};
};
