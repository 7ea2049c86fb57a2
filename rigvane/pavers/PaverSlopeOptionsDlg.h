// CPaverSlopeOptionsDlg: the setup page on which the user picks, for a two-sided paving machine,
// the sensor that gives the cross slope, the sensors that give the main slope on the left and on
// the right, and the source that drives 2D control. The creating machine fills the three choice
// lists before the page has a window. The page also carries the machine's inclinometer records
// and their tilt offsets, keyed "Left" and "Right", through the wizard: two inclinometers on the
// same bus node get the left side's offsets on both sides.
//
// The sensor ID choices of the two sides are shown for sensors that need one ("DO1", "Vendrak");
// the page offers no IDs of its own and its two "CONFIGURE" buttons carry no action yet.
#pragma once

#include "pemrin/ComboBox.h"
#include "pemrin/machinefile/XMLGeometryRecords.h"
#include "pemrin/machinefile/XMLMountedSensorRecords.h"
#include "rigvane/setup/RigvanePage.h"

#include <memory>
#include <vector>

class VU21BitmapButton;

class CPaverSlopeOptionsDlg : public CRigvanePage {
  DECLARE_DYNCREATE(CPaverSlopeOptionsDlg)
public:
  static constexpr UINT IDD = 13158;
  static constexpr UINT kCrossSlopeLabel = 14269;
  static constexpr UINT kCrossSlope = 13379;
  static constexpr UINT kLeftCaption = 14421;
  static constexpr UINT kRightCaption = 14584;
  static constexpr UINT kLeftMainLabel = 14413;
  static constexpr UINT kLeftMain = 13330;
  static constexpr UINT kRightMainLabel = 14575;
  static constexpr UINT kRightMain = 13371;
  static constexpr UINT kLeftIDLabel = 14620;
  static constexpr UINT kLeftID = 13381;
  static constexpr UINT kRightIDLabel = 14621;
  static constexpr UINT kRightID = 13375;
  static constexpr UINT k2DLabel = 14414;
  static constexpr UINT k2D = 13376;
  static constexpr UINT kLeftConfigure = 13185;
  static constexpr UINT kRightConfigure = 13160;
  // Side names of the sensor placements.
  static constexpr UINT kLeftPlacement = 13568;
  static constexpr UINT kRightPlacement = 13848;

  // A choice: the text shown and the name written.
  struct Choice {
    CString text;
    CString name;
  };

  CPaverSlopeOptionsDlg();
  ~CPaverSlopeOptionsDlg() override;

  // ---- Filled by the creating machine (appended in order, no duplicate check) ----
  void AddCrossSlopeSensor(const CString& text, const CString& name);
  void AddMainSlopeSensor(const CString& text, const CString& name);
  void Add2DControl(const CString& text, const CString& name);
  UINT m_titleId = 14190;

  const std::vector<Choice>& CrossSlopeSensors() const { return m_crossSlopeSensors; }
  const std::vector<Choice>& MainSlopeSensors() const { return m_mainSlopeSensors; }
  const std::vector<Choice>& Controls2D() const { return m_controls2D; }

  // True when the 2D control chosen differs from the one the file held.
  bool ReloadRequired() override;

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  LRESULT OnWizardNext() override;
  LRESULT OnWizardBack() override;

  // ---- State, for the tests ----
  const XMLInclinometer& LeftInclinometer() const { return m_leftInclinometer; }
  const XMLInclinometer& RightInclinometer() const { return m_rightInclinometer; }
  const XMLTiltOffset& LeftTilt() const { return m_leftTilt; }
  const XMLTiltOffset& RightTilt() const { return m_rightTilt; }
  const CString& Stored2DControl() const { return m_stored2D; }
  const CString& Chosen2DControl() const { return m_chosen2D; }

protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnSensorSelected();
  afx_msg void OnLeftIDSelected();
  afx_msg void OnRightIDSelected();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  // The ID choices of the sides whose sensors need one, and their "CONFIGURE" buttons.
  void UpdateIDVisibility();
  void IDSelected(bool left);
  void Show(UINT id, bool show);
  void ShowButton(VU21BitmapButton* button, bool show);
  CString SelectedName(VU21ComboBox& combo, const std::vector<Choice>& list) const;

  std::vector<Choice> m_crossSlopeSensors;
  std::vector<Choice> m_mainSlopeSensors;
  std::vector<Choice> m_controls2D;
  XMLInclinometer m_leftInclinometer;
  XMLInclinometer m_rightInclinometer;
  XMLTiltOffset m_leftTilt{L"Left"};
  XMLTiltOffset m_rightTilt{L"Right"};
  CString m_stored2D;
  CString m_chosen2D;

  VU21ComboBox m_crossSlopeCombo;
  VU21ComboBox m_leftMainCombo;
  VU21ComboBox m_rightMainCombo;
  VU21ComboBox m_leftIDCombo;
  VU21ComboBox m_rightIDCombo;
  VU21ComboBox m_2DCombo;
  std::unique_ptr<VU21BitmapButton> m_leftConfigure;
  std::unique_ptr<VU21BitmapButton> m_rightConfigure;
};
