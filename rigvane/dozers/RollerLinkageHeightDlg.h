// CRollerLinkageHeightDlg: the second and last page of the Vodozori dozer's wear wizard
// (CVodozoriWearWizard): the current height of the track rollers and linkage, with the height of
// new ones as the hint. It offers Back and Finish; an empty height is refused on Next and on
// Finish, and leaving the page copies the edit's value into the sheet whatever it holds.
#pragma once

#include "rigvane/dozers/VodozoriWearWizard.h"

class CRollerLinkageHeightDlg : public CWearHeightPage {
  DECLARE_DYNCREATE(CRollerLinkageHeightDlg)
public:
  static constexpr UINT IDD = 13170;
  static constexpr UINT kPicture = 13203;
  static constexpr UINT kHeadingText = 13868; // "Roller and Linkage Height"
  static constexpr UINT kTitleText = 14204;   // "Track Roller and Linkage Height"
  static constexpr UINT kInstruction = 13869;

  CRollerLinkageHeightDlg();
  ~CRollerLinkageHeightDlg() override;

  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  LRESULT OnWizardNext() override;
  LRESULT OnWizardBack() override;
  BOOL OnWizardFinish() override;
};
