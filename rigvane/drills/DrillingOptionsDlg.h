// CDrillingOptionsDlg: the drill rig's drilling options, opened from its control menu. The
// operator picks where the hole's direction comes from (the pattern, square to the alignment or
// a manual bearing) and where its angle comes from (the pattern or a manual inclination), and
// types the manual values. The dialog only collects the choices: nothing in the machine reads
// them, and OK or Cancel change nothing in the machine.
//
// UI thread only.
#pragma once

#include "pemrin/AngleEdit.h"
#include "pemrin/ComboBox.h"
#include "pemrin/GenericDlg.h"
#include "zentha/GeoTypes.h"

class CDrillingOptionsDlg : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 13054;
  static constexpr UINT kTitle = 13199;
  static constexpr UINT kOk = 13143;
  static constexpr UINT kCancel = 13091;
  static constexpr UINT kDirection = 13595;
  static constexpr UINT kInclination = 13723;
  static constexpr UINT kDirectionSource = 13318;
  static constexpr UINT kAngleSource = 13319;
  static constexpr UINT kDirectionSourceLabel = 14302;
  static constexpr UINT kAngleSourceLabel = 14303;
  static constexpr UINT kDirectionLabel = 14292;
  static constexpr UINT kInclinationLabel = 14377;
  // The entries of the two source combos.
  enum DirectionSource : int { kDirectionFromPattern, kDirectionSquareToAlignment, kDirectionManual };
  enum AngleSource : int { kAngleFromPattern, kAngleManual };

  explicit CDrillingOptionsDlg(CWnd* parent = nullptr);
  ~CDrillingOptionsDlg() override;

  // After OK: the sources chosen and the manual values (radians; GEO_UNSET for an empty edit).
  int m_directionSource = kDirectionFromPattern;
  int m_angleSource = kAngleFromPattern;
  double m_direction = GEO_UNSET;
  double m_inclination = GEO_UNSET;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  void OnCancel() override;

private:
  // The manual inclination with one decimal.
  class CInclinationEdit : public CSignedAngleDegreesEdit {
  public:
    CInclinationEdit() { m_precision = 1; }
  };

  CBearingEdit m_directionEdit;
  CInclinationEdit m_inclinationEdit;
  VU21ComboBox m_directionCombo;
  VU21ComboBox m_angleCombo;

  DECLARE_MESSAGE_MAP()
};
