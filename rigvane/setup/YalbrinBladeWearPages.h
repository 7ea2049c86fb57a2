// The wizard pages of the Yalbrin 3D blade sensor's cutting-edge measurements:
//
//   CYalbrinBladeWearSetupDlg  (13235) the blade geometry: slant and above distances measured at
//                              one bolt with the blade on a rigid planar surface, and the third
//                              side derived from them, sqrt(slant² - above²)
//   CYalbrinBladeWearEntryDlg  (13236) one measured wear distance
//   CYalbrinBladeWearBoltsDlg  (13234) which bolts to mark (its two distances pass through)
//   CYalbrinWarningDlg         (13234) one instruction text with a picture
//
// The pages hold their values as plain members that the wizard's owner reads after the sheet
// has closed. Each knows its index in the sheet and whether it is the last one, and sets the
// sheet's buttons from that; Next and Back move the sheet by index. Distances are metres, and
// GEO_UNSET (2e-308) marks an empty field.
#pragma once

#include "pemrin/DistanceEdit.h"
#include "pemrin/WizardSheet.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/GdiObject.h"

// What the four pages share: the sheet pointer and position, the buttons set on activation, the
// moves of Back and Next by index, the picture drawn at control 14026 with pure blue left out, and
// the text font of control 14540.
class CYalbrinWizardPage : public CWizardPage {
public:
  static constexpr UINT kPictureFrame = 14026;
  static constexpr UINT kText = 14540;
  static constexpr int kTextPoints = 14;

  ~CYalbrinWizardPage() override;

  // The sheet the page belongs to; its owner sets it before the sheet is shown (without one the
  // page uses the sheet that holds it).
  CPropertySheet* m_pWizard = nullptr;
  int m_nPageIndex = 0;
  bool m_bLastPage = false;
  CString m_strTitle;

  // The buttons the page gives the sheet on activation (PSWIZB_ flags).
  DWORD WizardButtons() const;
  // Where the picture is drawn, relative to the page; and whether its bitmap was loaded.
  CRect PicturePosition() const { return m_pictureRect; }
  bool PictureLoaded() const { return m_pictureLoaded; }
  UINT PictureId() const { return m_pictureId; }

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  LRESULT OnWizardBack() override;
  LRESULT OnWizardNext() override;

protected:
  CYalbrinWizardPage(UINT templateId, UINT pictureId, int pageIndex, bool lastPage, bool textFont);

  CPropertySheet* Sheet();
  // Activates the page at the given index of the sheet; -1 keeps the framework from moving on.
  LRESULT GoTo(int index);
  void SetSheetTitle(const CString& title);
  // Loads the picture into the memory DC (nothing is drawn when it is missing).
  void LoadPicture();

  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

  UINT m_pictureId;
  CRect m_pictureRect;
  CFont m_textFont;

private:
  void ReleasePicture();

  bool m_withTextFont;
  CDC m_memDC;
  CBitmap m_picture;
  bool m_pictureLoaded = false;
  HGDIOBJ m_previousBitmap = nullptr;
};

class CYalbrinBladeWearSetupDlg : public CYalbrinWizardPage {
public:
  static constexpr UINT IDD = 13235;
  static constexpr UINT kSlant = 14013;
  static constexpr UINT kSlantLabel = 14920;
  static constexpr UINT kAbove = 14008;
  static constexpr UINT kAboveLabel = 14723;
  static constexpr UINT kPicture = 13400;

  CYalbrinBladeWearSetupDlg(CString title, double slant, double above, double horizontal, int pageIndex,
                            bool lastPage);
  ~CYalbrinBladeWearSetupDlg() override;

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  LRESULT OnWizardBack() override;
  LRESULT OnWizardNext() override;
  BOOL OnWizardFinish() override;

  // The results.
  double m_dSlant;
  double m_dAbove;
  double m_dHorizontal;

  CVerticalDistanceEdit m_slantEdit;
  CVerticalDistanceEdit m_aboveEdit;

protected:
  void DoDataExchange(CDataExchange* pDX) override;

private:
  // Takes the two edits when they make a geometry, else says why not and answers false.
  bool AcceptMeasurements();
};

class CYalbrinBladeWearEntryDlg : public CYalbrinWizardPage {
public:
  static constexpr UINT IDD = 13236;
  static constexpr UINT kValue = 14013;
  static constexpr UINT kValueLabel = 14920;
  static constexpr UINT kPicture = 13399;

  CYalbrinBladeWearEntryDlg(CString title, double value, int pageIndex, bool lastPage);
  ~CYalbrinBladeWearEntryDlg() override;

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  LRESULT OnWizardBack() override;
  LRESULT OnWizardNext() override;
  BOOL OnWizardFinish() override;

  // The result.
  double m_dValue;

  CVerticalDistanceEdit m_valueEdit;

protected:
  void DoDataExchange(CDataExchange* pDX) override;

private:
  bool AcceptValue();
};

class CYalbrinBladeWearBoltsDlg : public CYalbrinWizardPage {
public:
  static constexpr UINT IDD = 13234;
  static constexpr UINT kEdgeToBolt = 14815;
  static constexpr UINT kBoltSpacing = 14816;
  static constexpr UINT kEdgeToBoltLabel = 14781;
  static constexpr UINT kBoltSpacingLabel = 14782;
  static constexpr UINT kSecondText = 14541;
  static constexpr UINT kPicture = 13401;
  static constexpr UINT kApplyPicture = 13411;
  static constexpr int kTextHeight = 100;
  static constexpr int kPictureRise = 80;

  // `apply`: the page takes the two distances from its edits on leaving (no caller asks it).
  CYalbrinBladeWearBoltsDlg(double edgeToBolt, double boltSpacing, bool apply, int pageIndex, bool lastPage);
  ~CYalbrinBladeWearBoltsDlg() override;

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;

  double m_dEdgeToBolt;
  double m_dBoltSpacing;
  bool m_bApply;

  CHorizontalDistanceEdit m_edgeToBoltEdit;
  CHorizontalDistanceEdit m_boltSpacingEdit;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
};

class CYalbrinWarningDlg : public CYalbrinWizardPage {
public:
  static constexpr UINT IDD = 13234;

  CYalbrinWarningDlg(CString title, CString text, unsigned pictureId, int pageIndex, bool lastPage);
  ~CYalbrinWarningDlg() override;

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;

  CString m_strText;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
};
