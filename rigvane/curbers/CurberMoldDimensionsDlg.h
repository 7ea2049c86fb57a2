// CCurberMoldDimensionsDlg ("Mold Offsets"): the entry dialog of one curb mold, its name and five
// dimensions (ahead, left, below, length, width), in the user's length unit beside the mold's
// picture. The caller fills the members before showing the dialog and reads them after OK; the
// dialog stores nothing until every dimension but the width and the name are entered.
//
// The dialog shows and stores the values as given: the caller turns the record's fields into
// what is shown (the mold lists negate Ahead) and back.
#pragma once

#include "pemrin/DistanceEdit.h"
#include "pemrin/GenericDlg.h"
#include "pemrin/StringEdit.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/GdiObject.h"
#include "zentha/GeoTypes.h"

class CCurberMoldDimensionsDlg : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 13023;
  static constexpr UINT kLeft = 13647, kAhead = 13462, kBelow = 13452, kLength = 13775, kWidth = 14016;
  static constexpr UINT kName = 13797;
  static constexpr UINT kNameLabel = 14470, kBelowLabel = 14363, kLeftLabel = 14503, kAheadLabel = 14490,
                        kLengthLabel = 14435, kWidthLabel = 14732;
  static constexpr UINT kPicture = 14026;
  static constexpr UINT kOk = 13143, kCancel = 13091, kTitle = 13199;
  static constexpr UINT kMoldPicture = 13185;

  explicit CCurberMoldDimensionsDlg(CWnd* parent = nullptr);
  ~CCurberMoldDimensionsDlg() override;

  // ---- Filled by the caller, read back after OK ----
  CString m_name;
  double m_ahead = GEO_UNSET;
  double m_left = GEO_UNSET;
  double m_below = GEO_UNSET;
  double m_length = GEO_UNSET;
  double m_width = GEO_UNSET;
  DWORD m_bitmapId = kMoldPicture;

  BOOL OnInitDialog() override;
  // Refuses an empty name or an empty ahead, below, left or length; the width may stay empty.
  void OnOK() override;
  void OnCancel() override;

  bool PictureLoaded() const { return m_bitmap.m_hObject != nullptr; }

protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  void ReleasePicture();

  CLengthEdit m_leftEdit, m_aheadEdit, m_belowEdit, m_lengthEdit, m_widthEdit;
  CNameEdit m_nameEdit;
  CDC m_memDC;
  CBitmap m_bitmap;
  CBitmap* m_oldBitmap = nullptr;
  RECT m_pictureRect{};
};
