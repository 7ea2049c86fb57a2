// CRadioSetupDlg: the frame the SL-command radios' configuration dialogs share (the Satel
// 3AS/M3 dialog, the two channel-table dialogs and the Bolvarn dialog).
//
// The dialog opens a set-up link to the radio (through the receiver's pipes, or on a port of
// this computer by name), posts itself kConnectMessage from OnInitDialog so that it is painted
// before connecting, and on that message connects and reads the radio's settings into its
// combos (each read tried up to kReadTries times). "Set" writes every setting whose combo has a
// selection, asks the radio to store them and closes the link; a failed write shows its message
// and the next write still follows. Cancel closes the link without writing.
//
// A dialect derives from this class and gives its link, its title, its combos, its reads and its
// writes. The link's notify window is the dialog's parent, which hears of each baud rate tried.
#pragma once

#include "dovrel/radio/RadioDlgFrame.h"
#include "dovrel/radio/RadioSetupLink.h"

#include <memory>

class CRadioSetupDlg : public CRadioDlgFrame {
public:
  static constexpr UINT kConnectMessage = 0x8017;
  static constexpr int kReadTries = 6;

  ~CRadioSetupDlg() override;

  BOOL OnInitDialog() override;

  CRadioSetupLink* SetupLink() const { return m_link.get(); }
  void SetLinkWaits(const RadioSetupLinkWaits& waits);

protected:
  using CRadioDlgFrame::CRadioDlgFrame;

  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnDestroy();
  afx_msg LRESULT OnRadioConnect(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  virtual CString DialogTitle() const = 0;
  virtual CString LinkFailureText() const = 0;
  virtual std::unique_ptr<CRadioSetupLink> CreateLink() = 0;
  virtual void SetCaptions() = 0;
  virtual void FillCombos() = 0;
  virtual UINT ConnectMessage() const { return kConnectMessage; }
  virtual bool HidesOwnProgress() const { return true; }
  virtual void ReadSettings() = 0;
  virtual void ConnectFailed() {}
  virtual void WriteSettings() = 0;
  virtual void CloseAfterSet() { m_link->CommsClose(); }

  template <class Link> std::unique_ptr<CRadioSetupLink> MakeLink() const
  {
    return MakeRadioLink<Link, CRadioSetupLink>();
  }
  template <class Link> Link& LinkAs() const { return static_cast<Link&>(*m_link); }

private:
  std::unique_ptr<CRadioSetupLink> m_link;
  bool m_hasLinkWaits = false;
  RadioSetupLinkWaits m_linkWaits;
};
