// The options of a plan view's as-built render modes: the colour list of each mode and, for the
// height-like modes, the band width and centre of the colour ramp. Works on a copy of the
// project's stored render settings and writes it back only on OK, then lets the view's render-mode
// configuration apply it.
#pragma once

#include "pemrin/DistanceEdit.h"
#include "platform/mfc/Afx.h"

#include <json/value.h>

#include <array>
#include <deque>
#include <vector>

class CQuantityUnits;
class VU21BitmapButton;

namespace asbuilt_client_view_orvan {
class RenderCacheConfigureorvan;
}

class CAsBuiltRenderModeOptionsDlg : public CDialog {
public:
  static constexpr int kColourButtons = 13;
  static constexpr int kModeRadios = 10;

  CAsBuiltRenderModeOptionsDlg(asbuilt_client_view_orvan::RenderCacheConfigureorvan& configure, CQuantityUnits& units);
  ~CAsBuiltRenderModeOptionsDlg() override;

  // "%.2X%.2X%.2XFF" of red, green and blue.
  static CString ColorToHex(COLORREF colour);

  asbuilt_client_view_orvan::RenderCacheConfigureorvan& configure;
  Json::Value settings;
  CQuantityUnits& units;
  std::array<VU21BitmapButton*, kColourButtons> colourButtons{};
  CButton restoreButton, addButton, removeButton;
  std::array<CButton, kModeRadios> modeRadios;
  CStatic offsetLabel, intervalLabel;
  CVerticalDistanceEdit offsetEdit, intervalEdit;
  CToolTipCtrl toolTip;
  CRect buttonRowRect;
  std::vector<int> radioModes;
  int currentMode = 0;
  std::deque<COLORREF> colours;
  double offset = 0;
  double interval = 0;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void PostNcDestroy() override;

  void OnColourButton(UINT id);
  void OnRestoreDefaultColours();
  void OnAddColour();
  void OnRemoveColour();
  void OnRenderModeRadio(UINT id);
  void OnIntervalChange();
  void OnOffsetChange();
  void OnIntervalKillFocus();
  void OnOffsetKillFocus();

  DECLARE_MESSAGE_MAP()

private:
  // Each step reports stored settings of the wrong JSON type as a critical error.
  void SelectRenderMode(int mode);
  void LoadModeSettings(int mode);
  void SaveModeSettings(int mode);
  void UpdateColourButtons();
  void ShowCriticalError(const CString& text);
  bool HeightLike() const;
  // Runs step; a JSON type fault of the stored settings becomes a critical error (and false).
  template <typename Step> bool Guarded(Step step);
};
