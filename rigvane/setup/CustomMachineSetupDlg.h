// CCustomMachineSetupDlg: the custom machine's setup page. The user picks the receiver's primary
// antenna and, optionally, an auxiliary antenna with its offset from the primary (right, ahead,
// above). The in-line twin antenna carries both elements itself: choosing it forces the auxiliary
// antenna to "None" and hides the offsets. The page reads the receiver record "Custom GPS" and the
// custom record on every activation and writes both on every exit; it is not left forward with an
// auxiliary antenna chosen and an offset empty.
#pragma once

#include "pemrin/ComboBox.h"
#include "pemrin/DistanceEdit.h"
#include "rigvane/setup/RigvanePage.h"

#include <string>

class CCustomMachineSetupDlg : public CRigvanePage {
public:
  static constexpr UINT IDD = 13026;
  static constexpr UINT kPrimaryAntenna = 13295;
  static constexpr UINT kAuxAntenna = 13296;
  static constexpr UINT kOffsetRight = 13889;
  static constexpr UINT kOffsetAhead = 13464;
  static constexpr UINT kOffsetAbove = 13458;
  static constexpr UINT kPrimaryLabel = 14537;
  static constexpr UINT kAuxLabel = 14148;
  static constexpr UINT kOffsetGroup = 14149;
  static constexpr UINT kRightLabel = 14579;
  static constexpr UINT kAheadLabel = 14131;
  static constexpr UINT kAboveLabel = 14123;
  // Texts of the string table.
  static constexpr UINT IDS_PRIMARY_GPS = 13786;
  static constexpr UINT IDS_AUX_GPS = 13125;
  static constexpr UINT IDS_AUX_OFFSET = 13127;
  static constexpr UINT IDS_OFFSET_RIGHT = 13858;
  static constexpr UINT IDS_OFFSET_AHEAD = 13087;
  static constexpr UINT IDS_OFFSET_ABOVE = 13041;
  static constexpr UINT IDS_TITLE = 13318;
  static constexpr UINT IDS_NONE = 13707;
  static constexpr UINT IDS_ERROR = 13616;
  static constexpr UINT IDS_NULL_VALUE = 13713;
  // The catalogue's suitability flags: every antenna of a receiver, less those the primary (or
  // the auxiliary) element cannot be.
  static constexpr WORD kAntennaRequired = 1;
  static constexpr WORD kPrimaryExcluded = 128;
  static constexpr WORD kAuxExcluded = 144;
  // The antenna that holds both elements in one housing.
  static constexpr const wchar_t* kInLineTwin = L"Halvex Ebrisk InLine";
  // Names of the records the page writes.
  static constexpr const wchar_t* kReceiverName = L"Custom GPS";
  static constexpr const wchar_t* kPrimaryAntennaName = L"Primary Antenna";
  static constexpr const wchar_t* kAuxAntennaName = L"Aux Antenna";
  static constexpr const wchar_t* kAuxOffsetName = L"Aux Antenna from primary";

  CCustomMachineSetupDlg();
  ~CCustomMachineSetupDlg() override;

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  LRESULT OnWizardNext() override;
  LRESULT OnWizardBack() override;

  VU21ComboBox& PrimaryAntenna() { return m_primary; }
  VU21ComboBox& AuxAntenna() { return m_aux; }
  CLengthEdit& OffsetRight() { return m_right; }
  CLengthEdit& OffsetAhead() { return m_ahead; }
  CLengthEdit& OffsetAbove() { return m_above; }

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnPrimaryChanged();
  afx_msg void OnAuxChanged();
  DECLARE_MESSAGE_MAP()

private:
  // The catalogue identifier of the combo's choice ("Unknown" for "None" or no choice).
  static std::wstring ChosenIdentifier(VU21ComboBox& combo);
  bool AuxChosen();
  void ShowOffsets(bool show);
  void WriteReceiverRecord();
  void WriteCustomRecord();

  VU21ComboBox m_primary;
  VU21ComboBox m_aux;
  CLengthEdit m_right;
  CLengthEdit m_ahead;
  CLengthEdit m_above;
};
