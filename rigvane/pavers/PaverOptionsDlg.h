// CPaverOptionsDlg: the setup wizard's options page of every two-sided paving machine (and of
// the other tracked machines that reuse it). The user picks a position input, a control output
// and a sensor input, each combo filtered by the valid combinations against the other two; beside
// them a configuration picker (the layout picture of the chosen control output, stepped with "<"
// and ">"), the body colour, an implement length, a cross-track check box and the advanced
// options dialog. The page reads the machine file on every activation and writes its choices when
// it is left.
//
// The creating machine fills the base page's lists (position inputs, control interfaces with
// their three flags, sensor inputs as auxiliary systems, valid combinations), the configurations
// and the public settings below before the wizard shows the page. Of a control interface's flags
// this page reads the first (the interface is also offered as a sensor input) and the second (the
// sensor input is the control interface itself: the sensor choice is hidden).
#pragma once

#include "pemrin/DistanceEdit.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/GdiObject.h"
#include "rigvane/setup/MachineOptionsDlg.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

class VU21BitmapButton;

// One layout picture of a control output: the bitmap, whether the machine has four tracks and
// where its control point is (0: at the front of the machine).
struct PaverConfiguration {
  UINT bitmapId = 0;
  bool fourTrack = true;
  int controlPosition = 2;
  bool operator==(const PaverConfiguration&) const = default;
};

class CPaverOptionsDlg : public CMachineOptionsDlg {
  DECLARE_DYNCREATE(CPaverOptionsDlg)
public:
  static constexpr UINT IDD = 13157;
  static constexpr UINT kPositionInputLabel = 14533;
  static constexpr UINT kControlOutputLabel = 14261;
  static constexpr UINT kSensorInputLabel = 14625;
  static constexpr UINT kConfigurationLabel = 14249;
  static constexpr UINT kPictureFrame = 14029;
  static constexpr UINT kLengthLabel = 14604;
  static constexpr UINT kLength = 13917;
  static constexpr UINT kCrossTrackOnly = 13285;
  static constexpr UINT kBodyColour = 13083;
  static constexpr UINT kPrevious = 13123;
  static constexpr UINT kNext = 13153;
  static constexpr UINT kAdvanced = 13199;
  // The bitmap whose layout measures a roller rather than a pan.
  static constexpr UINT kRollerBitmap = 13341;
  // A body colour of this value is no colour chosen: it is never written.
  static constexpr COLORREF kNoColour = 0xFFFFFF;
  // What GetCurrentConfiguration answers without a configuration at the index.
  static constexpr PaverConfiguration kDefaultConfiguration{0, true, 2};

  CPaverOptionsDlg();
  ~CPaverOptionsDlg() override;

  // ---- Settings of the creating machine ----
  // The implement record whose Length and ControlAtFront the page edits.
  CString m_implementName = L"Screed";
  COLORREF m_bodyColour = kNoColour;
  UINT m_titleId = 13265;
  bool m_showLengthEdit = false;
  // Hidden, the check box is unchecked and cross-track-only steering is set in the advanced dialog.
  bool m_showCrossTrackCheck = false;
  bool m_showBodyColourButton = true;
  // Writes the sensor input as one taken from the control interface (see OnKillActive).
  bool m_sensorInputForced = false;

  // ---- Configurations ----
  virtual void ClearConfigurations();
  // Appends to the control interface's list (made when new); the index goes back to 0.
  virtual void AddConfiguration(const CString& controlInterface, UINT bitmapId, bool fourTrack,
                                int controlPosition);
  // The configuration of the chosen control output at the current index; kDefaultConfiguration
  // when it has none there.
  PaverConfiguration GetCurrentConfiguration() const;
  // Loads the picture of entry `index` of the chosen control output, when it has one there.
  void ShowConfiguration(int index);

  // ---- Combos ----
  // Keeps the entries the valid combinations allow beside the other two choices, offers the
  // chosen control interface as a sensor input where its first flag says so, and hides the
  // sensor input when its second flag makes the control interface the sensor input.
  void FillCombos(const CString& positionInput, const CString& controlType, const CString& sensorInput) override;
  // The three selections into the wizard's choices, then FillCombos with them (no page rebuild).
  void SaveSelections() override;

  // ---- Buttons ----
  virtual void OnAdvancedOptions();
  virtual void OnChangeBodyColor();
  virtual void OnPreviousConfiguration();
  virtual void OnNextConfiguration();

  bool ReloadRequired() override;
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  LRESULT OnWizardNext() override;
  LRESULT OnWizardBack() override;

  // The colour dialog on the current colour: true with the colour chosen on OK. The default runs
  // the palette dialog.
  std::function<bool(COLORREF& colour)> m_chooseColour;

  // ---- State, for the tests and the machine's page list ----
  int CurrentConfigurationIndex() const { return m_configurationIndex; }
  const std::map<CString, std::vector<PaverConfiguration>>& Configurations() const { return m_configurations; }
  bool CrossTrackOnly() const { return m_crossTrackOnly; }
  bool Use125k() const { return m_use125k; }
  bool Use11bit() const { return m_use11bit; }
  bool SensorInputFromControl() const { return m_sensorFromControl; }
  bool AdvancedConfirmed() const { return m_advancedConfirmed; }
  double ImplementLength() const { return m_lengthEdit.m_value; }
  UINT ShownBitmap() const { return m_shownBitmap; }
  // The shown configuration's picture was found among the library's bitmaps.
  bool PictureLoaded() const { return m_bitmap.m_hObject != nullptr; }
  VU21BitmapButton* BodyColourButton() const { return m_colourButton.get(); }

protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnControlOutputSelected();
  afx_msg void OnAdvancedClicked();
  afx_msg void OnBodyColourClicked();
  afx_msg void OnPreviousClicked();
  afx_msg void OnNextClicked();
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  const std::vector<PaverConfiguration>* ConfigurationsOf(const CString& controlInterface) const;
  // "<", ">" and the configuration label shown or hidden together.
  void ShowPicker(bool show);
  // FillCombos until every combo shows its choice; the choices shown become the wizard's.
  void FillAndShow(CString position, CString control, CString sensor);
  // The position-input and sensor-input selections into the wizard's choices.
  void TakeShownChoices();
  void RedrawColourButton();
  void ReleasePicture();
  // The CAN settings of the controller that has them, as the file holds them at the start (once).
  void ReadCANSettings();
  // Appends an entry to the sensor combo (and its names).
  void AppendSensorEntry(const CString& text, const CString& name);

  std::map<CString, std::vector<PaverConfiguration>> m_configurations;
  int m_configurationIndex = 0;
  // The configuration the first activation found in the file (ReloadRequired compares with it).
  int m_firstControlPosition = 2;
  bool m_firstFourTrack = true;
  bool m_firstTaken = false;
  bool m_crossTrackOnly = false;
  bool m_defaultElevation = true;
  bool m_controlAtFront = false;
  bool m_fourTrack = true;
  bool m_initial125k = false;
  bool m_initial11bit = false;
  bool m_use125k = false;
  bool m_use11bit = false;
  bool m_canSettingsRead = false;
  bool m_advancedConfirmed = false;
  bool m_sensorFromControl = false;
  UINT m_shownBitmap = 0;

  // The identifier of each combo item, by item index.
  std::vector<CString> m_positionNames;
  std::vector<CString> m_controlNames;
  std::vector<CString> m_sensorNames;

  CHorizontalDistanceEdit m_lengthEdit;
  std::unique_ptr<VU21BitmapButton> m_colourButton;
  std::unique_ptr<VU21BitmapButton> m_previousButton;
  std::unique_ptr<VU21BitmapButton> m_nextButton;
  CDC m_memDC;
  CBitmap m_bitmap;
  CBitmap* m_oldBitmap = nullptr;
  RECT m_pictureRect{};
};
