// The dialogs that edit the laser-beam settings of laser-augmented receivers: which transmitter
// channel a receiver listens to, its beam sensor's sensitivity and port, two options of the
// laser-aided solution, and (in the hand-off dialog) what the receiver does when it changes
// between transmitters.
//
// CSorvikReceiverPage edits one receiver as a tab page, CAllSorvikReceiverPage every receiver of
// a machine at once, CSorvikReceiverSheet hosts such pages, CSorvikRXSetupDlg and
// CSorvikStationDlg edit one receiver stand-alone, and CSorvikHandoffDlg edits the hand-off
// rules. None of them owns the settings it edits; the receiver sends them on when confirmed.
#pragma once

#include "pemrin/ComboBox.h"
#include "pemrin/GenericDlg.h"
#include "pemrin/NumberEdits.h"
#include "pemrin/TabbedDialogs.h"

#include <memory>
#include <string>
#include <vector>

class CSorvikReceiverParams;
class VU21BitmapButton;

// Control ids the receiver dialogs share.
namespace sorvik_rx {
constexpr UINT kOk = 15074;
constexpr UINT kCancel = 15020;
constexpr UINT kTitle = 15139;
constexpr UINT kChannel = 15321;
constexpr UINT kSensitivity = 15268;
constexpr UINT kPort = 15293;
constexpr UINT kAided = 15211;
constexpr UINT kWeighted = 15212;
constexpr UINT kFirmware = 15522;
constexpr UINT kAdvanced = 15048;
constexpr int kPortCount = 4;
} // namespace sorvik_rx

class CSorvikHandoffDlg : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 15035;
  static constexpr UINT kHeightCompensation = 15274;
  static constexpr UINT kLossStrategy = 15281;
  static constexpr UINT kSearchTime = 15789;
  static constexpr UINT kHoldTime = 15609;

  CSorvikHandoffDlg(CSorvikReceiverParams* settings, CWnd* parent, UINT id = IDD);
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

protected:
  void OnOK() override;
  void OnCancel() override;
  DECLARE_MESSAGE_MAP()

private:
  CSorvikReceiverParams* m_pSettings;
  VU21ComboBox m_heightCompensation;
  VU21ComboBox m_lossStrategy;
  CRealEdit m_searchTime;
  CRealEdit m_holdTime;
};

class CSorvikReceiverPage : public VU21TabDialog {
  DECLARE_DYNCREATE(CSorvikReceiverPage)
public:
  static constexpr UINT IDD = 15038;

  CSorvikReceiverPage(CSorvikReceiverParams* settings, VU21GenericDlg* parent);
  CSorvikReceiverPage();
  ~CSorvikReceiverPage() override;

  virtual void SetPageName(const std::wstring& name) { m_name = name; }
  virtual std::wstring PageName() { return m_name; }
  CSorvikReceiverParams* Settings() const { return m_pSettings; }

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  int OnSetActive() override;
  int OnKillActive() override;

protected:
  afx_msg void OnAdvanced();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  // The sheet points its pages at the copies it edits.
  friend class CSorvikReceiverSheet;
  CSorvikReceiverParams* m_pSettings = nullptr;
  std::wstring m_name;
  VU21ComboBox m_channel;
  VU21ComboBox m_sensitivity;
  VU21ComboBox m_port;
  VU21BitmapButton* m_pAdvanced = nullptr;
};

class CAllSorvikReceiverPage : public VU21TabDialog {
  DECLARE_DYNCREATE(CAllSorvikReceiverPage)
public:
  static constexpr UINT IDD = 15038;

  CAllSorvikReceiverPage(std::vector<CSorvikReceiverParams*> settings, VU21GenericDlg* parent);
  CAllSorvikReceiverPage();
  ~CAllSorvikReceiverPage() override;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  int OnSetActive() override;
  int OnKillActive() override;

protected:
  afx_msg void OnAdvanced();
  afx_msg void OnAidedClicked();
  afx_msg void OnWeightedClicked();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  std::vector<CSorvikReceiverParams*> m_settings;
  // A box once clicked is written to every receiver on every later page change.
  bool m_bAidedClicked = false;
  bool m_bWeightedClicked = false;
  VU21ComboBox m_channel;
  VU21ComboBox m_sensitivity;
  VU21ComboBox m_port;
  VU21BitmapButton* m_pAdvanced = nullptr;
};

// Hosts receiver pages and a page for all of them over a tab control. Each page edits a copy of
// its receiver's settings; OK hands every copy back to the receiver it came from (all-receivers
// page edits included), Cancel leaves the receivers as they were.
class CSorvikReceiverSheet : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 15036;
  static constexpr UINT kTabs = 16332;

  CSorvikReceiverSheet(CWnd* parent, UINT id = IDD);
  ~CSorvikReceiverSheet() override;

  // The sheet takes the page; the page's settings become the sheet's working copy's target.
  void AddSorvikReceiverPage(CSorvikReceiverPage* page);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  CAllSorvikReceiverPage* AllPage() const { return m_pAllPage.get(); }

protected:
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  std::vector<std::unique_ptr<CSorvikReceiverPage>> m_pages;
  // The receivers' own settings, in page order, and the copies the pages edit.
  std::vector<CSorvikReceiverParams*> m_targets;
  std::vector<std::unique_ptr<CSorvikReceiverParams>> m_owned;
  std::unique_ptr<CAllSorvikReceiverPage> m_pAllPage;
  // Last, so that it goes (taking the page windows with it) before the pages do.
  VU21TabbedDialogs m_tabs;
};

class CSorvikRXSetupDlg : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 15071;
  static constexpr UINT kChannel = 15322;
  static constexpr UINT kAided = 15210;
  static constexpr UINT kWeighted = 15240;
  static constexpr UINT kPortLabel = 16095;
  static constexpr UINT kSensitivityLabel = 16270;
  static constexpr UINT kChannelLabel = 16028;
  static constexpr UINT kFirmwareLabel = 16070;
  static constexpr UINT kAdvancedGroup = 15998;

  CSorvikRXSetupDlg(CSorvikReceiverParams* settings, CWnd* parent);
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  bool m_bShowPort = true;
  bool m_bSettingsChanged = false;
  bool m_bSensitivityChanged = false;

protected:
  void OnOK() override;
  void OnCancel() override;
  DECLARE_MESSAGE_MAP()

private:
  CSorvikReceiverParams* m_pSettings;
  VU21ComboBox m_channel;
  VU21ComboBox m_sensitivity;
  VU21ComboBox m_port;
};

class CSorvikStationDlg : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 15037;

  CSorvikStationDlg(CSorvikReceiverParams* settings, CWnd* parent, UINT id = IDD);
  ~CSorvikStationDlg() override;
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

protected:
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnAdvanced();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  CSorvikReceiverParams* m_pSettings;
  VU21ComboBox m_channel;
  VU21ComboBox m_sensitivity;
  VU21ComboBox m_port;
  VU21BitmapButton* m_pAdvanced = nullptr;
};
