// The Vodozori dozer's wear wizard: the two wear values the dozer's controller needs, the
// cutting edge length and the track roller linkage height (metres, 2e-308 for none).
//
//   CVodozoriWearWizard    the sheet: the two values of new parts (the defaults the page texts
//                          offer) and the two current values the pages edit
//   CCuttingEdgeHeightDlg  its first page, the cutting edge (13027); the second page is
//                          CRollerLinkageHeightDlg (RollerLinkageHeightDlg.h)
//
// The dozer prepares the sheet from its "KomatsuAdvanced" record and the receiver (Prepare),
// shows it, and hands the sheet's result to Apply: only a Finish (result 1) takes the two values
// into the record, sends them to the controller and saves the machine file.
#pragma once

#include "pemrin/DistanceEdit.h"
#include "pemrin/WizardSheet.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/GdiObject.h"

#include <functional>

class CGPS;
class CCuttingEdgeHeightDlg;
class CRollerLinkageHeightDlg;
struct XMLVodozori;

class CVodozoriWearWizard : public CWizardSheet {
public:
  static constexpr double kUnset = 2e-308;

  CVodozoriWearWizard();
  ~CVodozoriWearWizard() override;

  double m_cuttingEdgeLengthDefault = kUnset;
  double m_trackRollerLinkageHeightDefault = kUnset;
  double m_cuttingEdgeLength = kUnset;
  double m_trackRollerLinkageHeight = kUnset;

  // A wizard without Apply and Help; the two pages in their order, each without its help button
  // and told the sheet. The pages stay the caller's.
  void AddWearPages(CCuttingEdgeHeightDlg& cuttingEdge, CRollerLinkageHeightDlg& rollerLinkage);
  // The receiver's defaults, where it reported them, replace the record's; then the record's
  // two defaults and two current values into the sheet. `gps` may be null.
  void Prepare(XMLVodozori& record, CGPS* gps);
  // With result 1: the two current values into the record and, with a receiver, sent to it
  // (cutting edge, then roller linkage) and the file saved through `save`. Any other result
  // changes nothing. True when the values were taken.
  bool Apply(INT_PTR result, XMLVodozori& record, CGPS* gps, const std::function<bool()>& save) const;
};

// What the two wear pages share: the owning sheet, the height edit, the instruction text and the
// picture at control 14026 drawn with pure blue left out.
class CWearHeightPage : public CWizardPage {
public:
  static constexpr UINT kHeading = 14362;
  static constexpr UINT kText = 14540;
  static constexpr UINT kHeight = 13702;
  static constexpr UINT kPictureFrame = 14026;
  static constexpr UINT kNullValue = 13713; // "Null value not allowed"

  ~CWearHeightPage() override;

  // The sheet the page belongs to, set by its creator (without one the sheet holding the page).
  CVodozoriWearWizard* m_pSheet = nullptr;

  const CString& InstructionText() const { return m_text; }
  double EditValue() const { return m_heightEdit.m_value; }
  const RECT& PictureRect() const { return m_pictureRect; }
  bool PictureLoaded() const { return m_bitmap.m_hObject != nullptr; }
  UINT PictureId() const { return m_pictureId; }

  BOOL OnInitDialog() override;

protected:
  CWearHeightPage(UINT templateId, UINT headingText, UINT titleText, UINT pictureId);

  CVodozoriWearWizard* Sheet();
  // The instruction: `formatId` with the default as a vertical distance, or "???" without one.
  void SetInstruction(UINT formatId, double defaultValue);
  void SetButtons(DWORD flags);
  void MoveTo(int index);
  // The stop-icon refusal of an empty height.
  void RefuseEmpty();

  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

  CVerticalDistanceEdit m_heightEdit;
  CString m_text;

private:
  void ReleasePicture();

  UINT m_headingText;
  UINT m_titleText;
  UINT m_pictureId;
  CDC m_memDC;
  CBitmap m_bitmap;
  CBitmap* m_oldBitmap = nullptr;
  RECT m_pictureRect{};
};

class CCuttingEdgeHeightDlg : public CWearHeightPage {
  DECLARE_DYNCREATE(CCuttingEdgeHeightDlg)
public:
  static constexpr UINT IDD = 13027;
  static constexpr UINT kPicture = 13202;
  static constexpr UINT kHeadingText = 13325; // "Cutting Edge Height"
  // The sheet's title: the heading's text (its own id 14121 names another text of the library).
  static constexpr UINT kTitleText = 13325;
  static constexpr UINT kInstruction = 13326;

  CCuttingEdgeHeightDlg();
  ~CCuttingEdgeHeightDlg() override;

  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  LRESULT OnWizardNext() override;
  LRESULT OnWizardBack() override;
};
