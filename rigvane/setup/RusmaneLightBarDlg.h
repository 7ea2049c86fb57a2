// CRusmaneLightBarDlg: the modal counterpart of the external light bars page. It offers the same
// choices for the top, left and right bars but works on a list of light-bar entries its owner hands
// in (SetLightBars) and takes back after OK (GetLightBars): the controls start from the entries of
// the three bars, and OK replaces the list with one fresh entry per bar in use.
#pragma once

#include "pemrin/GenericDlg.h"
#include "rigvane/machine/Machine.h"
#include "rigvane/setup/RusmaneLightBarWizardDlg.h"

#include <array>
#include <vector>

class CRusmaneLightBarDlg : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 13130;
  static constexpr UINT kTitle = 13199;
  static constexpr UINT kOk = 13143;
  static constexpr UINT kCancel = 13091;

  explicit CRusmaneLightBarDlg(CWnd* parent = nullptr);
  ~CRusmaneLightBarDlg() override;

  // The owner's setters (see CRusmaneLightBars).
  void AddQuantity(int bar, const CString& key) { m_bars.AddQuantity(bar, key); }
  void SetPrecisions(int bar, int group, const std::array<double, 10>& values)
  {
    m_bars.SetPrecisions(bar, group, values);
  }
  void SetLightBars(const std::vector<LightBarEntry>& entries) { m_entries = entries; }
  void GetLightBars(std::vector<LightBarEntry>& entries) const { entries = m_entries; }

  BOOL OnInitDialog() override;

protected:
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;
  void OnCancel() override;
  DECLARE_MESSAGE_MAP()

private:
  CRusmaneLightBars m_bars;
  CRusmaneBarControls m_controls;
  std::vector<LightBarEntry> m_entries;
};
