// CSetupTotalStationRangepoleDlg: the small dialog with which the user of a running range pole
// tracked by a total station changes the prism height above the pole tip, the prism constant
// (offset) and the reflector type, and pushes constant and reflector type to the instrument. The
// pole makes it on request and the caller shows it; neither the pole nor the station is owned.
//
// OK refuses an empty value and a constant beyond +/-0.099 m (the message names the limit in the
// user's length unit). In reflectorless mode OK changes nothing. An instrument that already has
// the chosen reflector type and constant is sent nothing.
#pragma once

#include "pemrin/ComboBox.h"
#include "pemrin/DistanceEdit.h"
#include "pemrin/GenericDlg.h"
#include "pemrin/UnitCombos.h"

class CPositionSensor;
class CRangePole;
class CTotalStation;

class CSetupTotalStationRangepoleDlg : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 13171;
  // Control ids of the template.
  static constexpr UINT kUnits = 13334;
  static constexpr UINT kHeight = 13853;
  static constexpr UINT kConstant = 13854;
  static constexpr UINT kConstantLabel = 14488;
  static constexpr UINT kHeightLabel = 14362;
  static constexpr UINT kNote = 14501;
  static constexpr UINT kUnitsLabel = 14718;
  static constexpr UINT kHeightText = 14466;
  static constexpr UINT kReflector = 14863;
  static constexpr UINT kOk = 13143;
  static constexpr UINT kCancel = 13091;
  // Texts of the string table.
  static constexpr UINT kNullValue = 13713;   // "Null value not allowed"
  static constexpr UINT kOffsetRange = 13722; // "Offset value has to be between +%s and -%s"
  // The largest prism constant (either sign) the instrument takes, metres.
  static constexpr double kMaxConstant = 0.099;

  CSetupTotalStationRangepoleDlg(CRangePole* pole, CPositionSensor* station, CWnd* parent = nullptr);
  ~CSetupTotalStationRangepoleDlg() override;

  BOOL OnInitDialog() override;
  void OnOK() override;

  // ---- Controls, for the tests ----
  CLengthEdit& HeightEdit() { return m_height; }
  CLengthEditmm& ConstantEdit() { return m_constant; }
  VU21ComboBox& ReflectorCombo() { return m_reflector; }

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnUnitsChanged();
  DECLARE_MESSAGE_MAP()

private:
  // The caption of the site's message boxes.
  UINT CaptionId() const;
  // Sends the reflector type and constant the instrument lacks (step after the range check).
  void SendToInstrument(CTotalStation& station, double constant);

  CLengthUnitsCombo m_units;
  CLengthEdit m_height;
  CLengthEditmm m_constant;
  CStatic m_constantLabel;
  CStatic m_heightLabel;
  CStatic m_note;
  VU21ComboBox m_reflector;
  CTotalStation* m_station = nullptr;
  CRangePole* m_pole = nullptr;
};
