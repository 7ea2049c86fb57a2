// Diagnostics pages: tab pages of a sensor's diagnostics window.
//   CDiagnosticsDlg      a page of labelled value boxes, refreshed five times a second (timer 70,
//                        200 ms) from live values while its window exists
//   CGyroDiagnosticsDlg  the gyro attitude reading (template 15109, tab "Gyro")
//   CHDDiagnosticsDlg    the dual-receiver attitude reading with its circle fit (template 15110,
//                        tab "Uskrenn")
// The reading a page shows is the caller's: it stays alive and current while the page lives,
// and the page reads it on the UI thread without a lock.
#pragma once

#include "dovrel/gnss/EditBox.h"
#include "pemrin/TabbedDialogs.h"

#include <memory>
#include <vector>

namespace mc {
struct CSensorData;
struct CDravikAttitudeData;
} // namespace mc

class CDiagnosticsDlg : public VU21TabDialog {
public:
  static constexpr UINT_PTR kRefreshTimer = 70;
  static constexpr UINT kRefreshPeriod = 200;

  CDiagnosticsDlg(int templateId, VU21GenericDlg* parent);
  ~CDiagnosticsDlg() override;

  // Appends a box; the page owns it.
  void Add(CEditBox* box);
  const std::vector<std::unique_ptr<CEditBox>>& Boxes() const { return m_boxes; }
  // The generic data exchange, then every box's.
  void Init(CDataExchange* pDX);
  // The generic initialisation, the labels into their controls, the refresh timer.
  void Set();
  // Every box copies its live value.
  void Update();
  // The generic destroy handling, then the timer ends.
  void Finish();
  // Lets a derived page set its own texts after the labels.
  virtual void InitDialog() {}
  // The refresh timer's period in ms (kRefreshPeriod unless set), for a page not yet open.
  void SetRefreshPeriod(UINT ms) { m_refreshPeriod = ms; }

  BOOL OnInitDialog() override;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  std::vector<std::unique_ptr<CEditBox>> m_boxes;
  UINT m_refreshPeriod = kRefreshPeriod;
};

class CGyroDiagnosticsDlg : public CDiagnosticsDlg {
public:
  static constexpr int kTemplate = 15109;
  static constexpr UINT kLogButton = 16345;

  CGyroDiagnosticsDlg(mc::CSensorData* data, VU21GenericDlg* parent);
  std::wstring TabName() override { return L"Gyro"; }
  void InitDialog() override;

protected:
  afx_msg void OnLog() {}
  DECLARE_MESSAGE_MAP()

private:
  mc::CSensorData* m_pData;
  // The four rows the page keeps empty.
  std::wstring m_empty;
};

class CHDDiagnosticsDlg : public CDiagnosticsDlg {
public:
  static constexpr int kTemplate = 15110;
  static constexpr UINT kLogButton = 16375;

  CHDDiagnosticsDlg(mc::CDravikAttitudeData* data, VU21GenericDlg* parent);
  std::wstring TabName() override { return L"Uskrenn"; }
  void InitDialog() override;

protected:
  afx_msg void OnLog() {}
  DECLARE_MESSAGE_MAP()

private:
  mc::CDravikAttitudeData* m_pData;
};
