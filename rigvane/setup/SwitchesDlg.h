// CSwitchesDlg: the setup page that chooses how the machine's reverse (driving direction) switch
// is read: none, a serial switch on the DSR line of a COM port, or the controller's I2C switch.
// The choice is kept in the machine file's reverse-switch record, whose Type names the switch
// class the machine factory creates. Next tests a serial switch's port: it must not be a GNSS
// radio's port and must open.
#pragma once

#include "pemrin/ComboBox.h"
#include "pemrin/machinefile/XMLControllerSettings.h"
#include "rigvane/setup/RigvanePage.h"

class CSwitchesDlg : public CRigvanePage {
public:
  static constexpr UINT IDD = 13077;
  // Control ids of the template.
  static constexpr UINT kPortLabel = 14304;
  static constexpr UINT kPort = 13320;
  static constexpr UINT kNoSwitch = 14086;
  static constexpr UINT kSerialSwitch = 14079;
  static constexpr UINT kI2CSwitch = 14084;
  // The choices, in the radio group's order.
  enum Choice { kChoiceNone = 0, kChoiceSerial = 1, kChoiceI2C = 2 };

  CSwitchesDlg();

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  LRESULT OnWizardNext() override;

  int Choice() const { return m_choice; }
  VU21ComboBox& PortCombo() { return m_port; }

protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnChoiceClicked();
  DECLARE_MESSAGE_MAP()

private:
  // The reverse-switch record (port 1 when the file has none).
  XMLReverseSwitch ReadRecord() const;
  // The port label and combo are enabled exactly for the serial switch.
  void ApplyEnableRule();
  // The message id refusing serial port `port`, or 0 when it may be used.
  UINT PortRefusal(int port) const;

  int m_choice = -1;
  XMLReverseSwitch m_record;
  VU21ComboBox m_port;
};
