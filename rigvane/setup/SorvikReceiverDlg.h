// CSorvikReceiverDlg: the setup page of the laser receiver of a laser-aided GNSS receiver: the
// serial port through which the receiver's laser part talks, its sensitivity, the transmitter
// channels it listens to, and two options of the laser aiding (aided initialisation, weighted
// elevations). "Advanced..." edits the receiver's hand-off parameters. The page reads the laser
// receiver record of the receiver named by the page (else of the first or second laser-aided
// receiver) and writes it under the page's name on every exit; Next refuses the receiver's radio
// port.
#pragma once

#include "pemrin/CheckBox.h"
#include "pemrin/ComboBox.h"
#include "rigvane/setup/RigvanePage.h"

class CSorvikReceiverDlg : public CRigvanePage {
public:
  // The page's template.
  static constexpr UINT IDD = 13066;
  static constexpr UINT kChannels = 13405;
  static constexpr UINT kPort = 13354;
  static constexpr UINT kSensitivity = 13353;
  static constexpr UINT kAidedInit = 13258;
  static constexpr UINT kWeightedElevations = 13215;
  static constexpr UINT kPortLabel = 14347;
  static constexpr UINT kSensitivityLabel = 14612;
  static constexpr UINT kChannelsLabel = 14242;
  static constexpr UINT kAdvancedLabel = 14129;
  static constexpr UINT kAdvanced = 13117;
  // The antenna that carries the laser receiver itself: its receiver has no port to choose.
  static constexpr const wchar_t* kLaserAntenna = L"Halvex Hesnorv";

  CSorvikReceiverDlg();
  ~CSorvikReceiverDlg() override;

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  LRESULT OnWizardNext() override;

  // ---- Set by the creator before the page is shown ----
  CString m_name = L"Implement Left";
  CString m_receiverType; // finds the receiver's record for the antenna test
  int m_titleId = 13693;

protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnAdvanced();
  DECLARE_MESSAGE_MAP()

private:
  // The receiver's laser record: by the page's name, else of the first, else of the second
  // laser-aided receiver; the defaults when none has one.
  XMLSorvik ReadRecord();

  VU21ComboBox m_channels;
  VU21ComboBox m_port;
  VU21ComboBox m_sensitivity;
  VU21CheckBox m_aidedInit;
  VU21CheckBox m_weightedElevations;
};
