// CGraderOptionsDlg: an options page of the setup wizard for the motor grader. The three choices
// of every options page, whatever lists the machine class gives the page, and for the sensor
// input "Farnook CAT" four boxes telling the grade-control interface which of its sensor inputs
// to invert (kept in the file's XMLVerevedod record). An older sensor input naming the
// IMU-enhanced box is shown and written as "Orvan Squared" with the box as control output.
// Leaving writes the three choices into the header and gives an unset switch configuration of
// the control box its default. The grader itself gives no options page; the class is made by its
// run-time class where a wizard is handed it.
#pragma once

#include "pemrin/CheckBox.h"
#include "rigvane/setup/MachineOptionsDlg.h"

#include <array>

class CGraderOptionsDlg : public CMachineOptionsDlg {
  DECLARE_DYNCREATE(CGraderOptionsDlg)

public:
  static constexpr UINT IDD = 13129;
  static constexpr UINT kTitle = 14159; // "Grader Options"
  static constexpr UINT kPositionInputLabel = 14533;
  static constexpr UINT kControlOutputLabel = 14261;
  static constexpr UINT kSensorInputLabel = 14625;
  static constexpr UINT kInvertLabel = 14626;
  static constexpr UINT kInvertBladeCrossSlope = 14886;
  static constexpr UINT kInvertBladeMainSlope = 14888;
  static constexpr UINT kInvertBladeRotation = 14889;
  static constexpr UINT kInvertBodyMainSlope = 14887;
  // The switch configuration a control box record gets when it has none.
  static constexpr DWORD kDefaultSwitchConfiguration = 3;

  CGraderOptionsDlg();
  ~CGraderOptionsDlg() override;

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  LRESULT OnWizardNext() override;
  LRESULT OnWizardBack() override;
  // The base's, then the three choices from the combos and the invert group shown for the
  // grade-control interface only.
  void SaveSelections() override;

  // The four boxes' states: blade cross slope, blade main slope, blade rotation, body main slope.
  std::array<bool, 4> InvertStates() const;

protected:
  void DoDataExchange(CDataExchange* dx) override;
  DECLARE_MESSAGE_MAP()

private:
  void ShowInvertGroup(bool show);

  // Blade cross slope, blade main slope, blade rotation, body main slope.
  std::array<VU21CheckBox, 4> m_invert;
  std::array<BOOL, 4> m_inverted{TRUE, FALSE, FALSE, FALSE};
};
