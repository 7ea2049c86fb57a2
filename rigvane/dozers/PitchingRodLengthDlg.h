// CPitchingRodLengthDlg: the Vodozori dozer's dialog for the length of the blade's pitch rod,
// beside a picture of the rod (bitmap 13128 for picture selector 1, 13127 otherwise). The length
// is metres, 2e-308 (an empty edit) for none; OK with an empty edit is refused and the dialog
// stays open.
//
// The dozer presets the length (PresetLength: the stored length, or the receiver's default when
// none is stored), runs the dialog and hands its result to Apply, which takes the length into the
// record, sends it to the controller and saves the machine file.
#pragma once

#include "pemrin/DistanceEdit.h"
#include "pemrin/GenericDlg.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/GdiObject.h"

#include <functional>

class CGPS;
struct XMLVodozori;

class CPitchingRodLengthDlg : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 13160;
  static constexpr UINT kTitle = 13199;
  static constexpr UINT kText = 14540;
  static constexpr UINT kLengthLabel = 14435;
  static constexpr UINT kLength = 13775;
  static constexpr UINT kPictureFrame = 14026;
  static constexpr UINT kOk = 13143;
  static constexpr UINT kCancel = 13091;
  static constexpr UINT kPicture = 13127;
  static constexpr UINT kPictureSelected = 13128; // picture selector 1
  static constexpr UINT kNullValue = 13713;       // "Null value not allowed"
  static constexpr double kUnset = 2e-308;

  explicit CPitchingRodLengthDlg(CWnd* parent = nullptr, UINT centreControlId = 0);
  ~CPitchingRodLengthDlg() override;

  // Shown on opening; after OK the length entered.
  double m_length = kUnset;
  // 1 selects the second picture.
  int m_pictureSelector = 0;

  // The record's pitch rod length; when it has none, the receiver's default (where reported)
  // becomes the record's length. `gps` may be null.
  static double PresetLength(XMLVodozori& record, CGPS* gps);
  // With result IDOK: the dialog's length into the record and, with a receiver, sent to it and the
  // file saved through `save`. True when the length was taken.
  bool Apply(INT_PTR result, XMLVodozori& record, CGPS* gps, const std::function<bool()>& save) const;

  UINT PictureId() const { return m_pictureSelector == 1 ? kPictureSelected : kPicture; }
  bool PictureLoaded() const { return m_bitmap.m_hObject != nullptr; }
  const RECT& PictureRect() const { return m_pictureRect; }
  CHorizontalDistanceEdit& LengthEdit() { return m_lengthEdit; }

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  void OnCancel() override;

protected:
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  void ReleasePicture();

  CHorizontalDistanceEdit m_lengthEdit;
  CDC m_memDC;
  CBitmap m_bitmap;
  CBitmap* m_oldBitmap = nullptr;
  RECT m_pictureRect{};
};
