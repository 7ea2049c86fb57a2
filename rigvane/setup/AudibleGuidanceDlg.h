// CAudibleGuidanceDlg: the setup page on which the operator's audible grade guidance is set: for
// each grade band (above, on, below grade) a tone (none or one of eight), how long it sounds and
// pauses, and for the above and below bands the deviation range in which it sounds. The page
// edits the machine file's audible-guidance record: read on every activation (the record's
// defaults when the file has none), written on every exit (created when missing). A test button
// per band plays the band's tone through the process's audible guidance.
#pragma once

#include "pemrin/ComboBox.h"
#include "pemrin/DistanceEdit.h"
#include "pemrin/NumberEdits.h"
#include "pemrin/machinefile/XMLGuidanceRecords.h"
#include "rigvane/setup/RigvanePage.h"

#include <array>
#include <memory>

class VU21BitmapButton;

class CAudibleGuidanceDlg : public CRigvanePage {
public:
  static constexpr UINT IDD = 13006;
  // The bands, in the order the page checks them.
  enum Band { Above = 0, OnGrade = 1, Below = 2 };
  static constexpr int kBands = 3;
  // Per band: tone combo, on-time and off-time edits (seconds), test button.
  static constexpr std::array<UINT, kBands> kToneCombo = {13290, 13358, 13299};
  static constexpr std::array<UINT, kBands> kOnEdit = {13455, 13826, 13486};
  static constexpr std::array<UINT, kBands> kOffEdit = {13454, 13825, 13485};
  static constexpr std::array<UINT, kBands> kTestButton = {13192, 13195, 13194};
  // The range edits of the above and below bands (metres).
  static constexpr UINT kAboveFrom = 13453;
  static constexpr UINT kAboveTo = 13456;
  static constexpr UINT kBelowFrom = 13484;
  static constexpr UINT kBelowTo = 13487;
  static constexpr UINT kVolume = 14799;
  static constexpr UINT kVolumeLabel = 14793;
  // How often a test button repeats its tone.
  static constexpr uint32_t kTestRepetitions = 3;

  CAudibleGuidanceDlg();
  ~CAudibleGuidanceDlg() override;

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  LRESULT OnWizardNext() override;

  // The record as the page last read or wrote it.
  const XMLAudibleGuidance& Record() const { return m_record; }
  VU21BitmapButton* TestButton(Band band) const { return m_testButtons[band].get(); }

protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnTestAbove();
  afx_msg void OnTestOnGrade();
  afx_msg void OnTestBelow();
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  void ShowRecord();
  void TakeControls();
  // True when a field of `band` is empty.
  bool BandIncomplete(Band band) const;
  void PlayTest(Band band);
  // A seconds edit exchanged so that a value shown unchanged keeps its full precision (the
  // display has one decimal).
  void ExchangeSeconds(CDataExchange* dx, UINT id, CRealEdit& edit);

  XMLAudibleGuidance m_record;
  std::array<VU21ComboBox, kBands> m_tones;
  std::array<CRealEdit, kBands> m_onTimes;
  std::array<CRealEdit, kBands> m_offTimes;
  CLengthEdit m_aboveFrom;
  CLengthEdit m_aboveTo;
  CLengthEdit m_belowFrom;
  CLengthEdit m_belowTo;
  CPercentEdit m_volume;
  std::array<std::unique_ptr<VU21BitmapButton>, kBands> m_testButtons;
};
