// The G+ controller's two editing dialogs, opened from its cab-menu entries: the main and
// secondary steering points of interest, and the six bridge-deck points. Each shows the values
// it was given in distance edits; OK reads the edits back into the values (which the controller
// then takes), Cancel leaves them as given.
#pragma once

#include "pemrin/DistanceEdit.h"
#include "pemrin/GenericDlg.h"

#include <array>

class CGomacoGPlusPOIDlg : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 15114;
  static constexpr UINT kTitle = 15139;
  static constexpr UINT kOk = 15074;
  static constexpr UINT kCancel = 15020;
  static constexpr UINT kMainX = 13942;
  static constexpr UINT kMainY = 13941;
  static constexpr UINT kSecondaryX = 13875;
  static constexpr UINT kSecondaryY = 13874;

  CGomacoGPlusPOIDlg(double mainX, double mainY, double secondaryX, double secondaryY, CWnd* parent);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  double m_mainX, m_mainY, m_secondaryX, m_secondaryY;

protected:
  void OnOK() override;
  void OnCancel() override;
  DECLARE_MESSAGE_MAP()

private:
  std::array<CHorizontalDistanceEdit, 4> m_edits;
};

class CGomacoGPlusBridgeDeckPOIsDlg : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 15118;
  static constexpr UINT kTitle = 15139;
  static constexpr UINT kOk = 15074;
  static constexpr UINT kCancel = 15020;
  // X1, Y1, X2, Y2 ... X6, Y6.
  static constexpr UINT kFirstEdit = 16443;

  explicit CGomacoGPlusBridgeDeckPOIsDlg(CWnd* parent);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  // Filled by the controller before the dialog is shown, read back after OK.
  std::array<double, 6> m_x{};
  std::array<double, 6> m_y{};

protected:
  void OnOK() override;
  void OnCancel() override;
  DECLARE_MESSAGE_MAP()

private:
  std::array<CHorizontalDistanceEdit, 12> m_edits;
};
