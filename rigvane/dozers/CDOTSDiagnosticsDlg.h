// CCDOTSDiagnosticsDlg: the diagnostics tab page of the outside simulator link. Ten times a
// second it shows what the link has last received: the raw bytes and the fields of the last
// surface packet (0x0001) and of the last pose packet (0x0003), and their counts. The grids are
// formatted only when a new surface packet has arrived since they were last shown.
//
// The page runs on the UI thread and reads the link only through its locked read operations; it
// never changes the link. The link outlives the page.
#pragma once

#include "pemrin/AngleEdit.h"
#include "pemrin/DistanceEdit.h"
#include "pemrin/NumberEdits.h"
#include "pemrin/StringEdit.h"
#include "pemrin/TabbedDialogs.h"
#include "platform/mfc/Controls.h"

#include <vector>

class CDOTS;

class CCDOTSDiagnosticsDlg : public VU21TabDialog {
public:
  static constexpr UINT IDD = 13014;
  static constexpr UINT kTabNameString = 13243; // "CDOTS"
  static constexpr UINT_PTR kTimer = 59;
  static constexpr UINT kTimerPeriodMs = 100;

  // The surface packet.
  static constexpr UINT kSurfaceCount = 13430;
  static constexpr UINT kSurfaceRaw = 13429;
  static constexpr UINT kText1 = 13419;
  static constexpr UINT kText2 = 13431;
  static constexpr UINT kSurfaceFlag = 13428;
  static constexpr UINT kValue1 = 13425;
  static constexpr UINT kValue2 = 13426;
  static constexpr UINT kValue3 = 13427;
  static constexpr UINT kValue4 = 13422;
  static constexpr UINT kValue5 = 13423;
  static constexpr UINT kValue6 = 13424;
  static constexpr UINT kDimension1 = 13421;
  static constexpr UINT kDimension2 = 13420;
  static constexpr UINT kFurther1 = 13417;
  static constexpr UINT kFurther2 = 13415;
  static constexpr UINT kGrid1 = 13416;
  static constexpr UINT kGrid2 = 13418;
  // The pose packet.
  static constexpr UINT kPoseCount = 13448;
  static constexpr UINT kPoseRaw = 13447;
  static constexpr UINT kImplementEasting = 13435;
  static constexpr UINT kImplementNorthing = 13436;
  static constexpr UINT kImplementElevation = 13437;
  static constexpr UINT kImplementHeading = 13432;
  static constexpr UINT kImplementMainSlope = 13433;
  static constexpr UINT kImplementCrossSlope = 13434;
  static constexpr UINT kBodyEasting = 13441;
  static constexpr UINT kBodyNorthing = 13442;
  static constexpr UINT kBodyElevation = 13443;
  static constexpr UINT kBodyHeading = 13438;
  static constexpr UINT kBodyMainSlope = 13439;
  static constexpr UINT kBodyCrossSlope = 13440;
  static constexpr UINT kAuto = 13446;
  static constexpr UINT kRaise = 13445;
  static constexpr UINT kLower = 13444;

  CCDOTSDiagnosticsDlg(CDOTS* link, VU21GenericDlg* parent);
  ~CCDOTSDiagnosticsDlg() override;

  std::wstring TabName() override;
  BOOL OnInitDialog() override;
  // One tick of the refresh timer.
  void Tick();
  // The 0x0001 count for which the grids were last shown.
  int LastShownCount() const { return m_lastShownCount; }

  // Each byte as two upper-case hexadecimal digits and a blank.
  static CString HexText(const std::vector<unsigned char>& bytes);
  // Each value with eight decimals and a blank.
  static CString GridText(const std::vector<float>& values);

  // The surface packet's controls.
  CIntegerEdit m_surfaceCount;
  CEdit m_surfaceRaw;
  CEdit m_text1;
  CEdit m_text2;
  CIntegerEdit m_surfaceFlag;
  CHorizontalDistanceEdit m_value1;
  CHorizontalDistanceEdit m_value2;
  CVerticalDistanceEdit m_value3;
  CVerticalAngleEdit m_value4;
  CVerticalAngleEdit m_value5;
  CVerticalAngleEdit m_value6;
  CIntegerEdit m_dimension1;
  CIntegerEdit m_dimension2;
  CHorizontalDistanceEdit m_further1;
  CHorizontalDistanceEdit m_further2;
  CEdit m_grid1;
  CEdit m_grid2;
  // The pose packet's controls.
  CIntegerEdit m_poseCount;
  CEdit m_poseRaw;
  CHorizontalDistanceEdit m_implementEasting;
  CHorizontalDistanceEdit m_implementNorthing;
  CVerticalDistanceEdit m_implementElevation;
  CBearingEdit m_implementHeading;
  CVerticalAngleEdit m_implementMainSlope;
  CVerticalAngleEdit m_implementCrossSlope;
  CHorizontalDistanceEdit m_bodyEasting;
  CHorizontalDistanceEdit m_bodyNorthing;
  CVerticalDistanceEdit m_bodyElevation;
  CBearingEdit m_bodyHeading;
  CVerticalAngleEdit m_bodyMainSlope;
  CVerticalAngleEdit m_bodyCrossSlope;
  CDescriptionEdit m_auto;
  CDescriptionEdit m_raise;
  CDescriptionEdit m_lower;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  CDOTS* m_link;
  int m_lastShownCount = 0;
};
