// CAsphaltScreedDimensionsDlg: one screed of an asphalt paver -- its name, its width and a second
// dimension (by default the width left of the screed's reference, labelled "Left") -- beside a
// picture of the screed. The screed list editor sets the three values before showing it and reads
// them after OK; OK needs a name and a width, and an empty second dimension becomes half the
// width. While the width is typed, a second dimension that holds a value follows it at half the
// width. Cancel leaves the values as they were.
#pragma once

#include "pemrin/DistanceEdit.h"
#include "pemrin/GenericDlg.h"
#include "rigvane/dialogs/SlopeElementDlg.h"

class CAsphaltScreedDimensionsDlg : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 13004;
  static constexpr UINT kTitle = 13199, kOk = 13143, kCancel = 13091;
  static constexpr UINT kName = 13800, kWidth = 14016, kSecond = 14017;
  static constexpr UINT kNameLabel = 14475, kWidthLabel = 14732, kSecondLabel = 14399;
  static constexpr UINT kPicture = 14026;
  // The picture's colour that lets the dialog show through.
  static constexpr COLORREF kTransparent = 0xFF0000;

  // An empty title gives all four texts their defaults: "Asphalt Paver Screeds", "Screed Name:",
  // "Width" and "Left".
  CAsphaltScreedDimensionsDlg(CWnd* owner, UINT centreControlId, CString title, CString nameLabel,
                              CString widthLabel, CString secondLabel, int pictureId);
  ~CAsphaltScreedDimensionsDlg() override;

  // With an empty title, the four texts' defaults (the screed list's too).
  static void DefaultTexts(CString& title, CString& nameLabel, CString& widthLabel, CString& secondLabel);

  BOOL OnInitDialog() override;

  CString m_name;
  double m_dWidth = 2e-308;  // metres; unset: empty
  double m_dSecond = 2e-308; // metres; unset: empty

  // Where the picture is drawn (client pixels) and whether it was loaded; for the tests.
  CPoint PicturePosition() const { return m_picturePos; }
  bool HasPicture() { return m_picture.DC() != nullptr; }

protected:
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnWidthUpdate();
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  CString m_title, m_nameLabel, m_widthLabel, m_secondLabel;
  int m_pictureId;
  CLengthEdit m_widthEdit;
  CHorizontalDistanceEdit m_secondEdit;
  // The width the edit held when last seen, so that only a changed width moves the second.
  double m_widthSeen = 2e-308;
  bool m_showing = false;
  slope_picture::CMemoryBitmap m_picture;
  CPoint m_picturePos;
};
