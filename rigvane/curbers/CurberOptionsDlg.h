// CCurberOptionsDlg: the curber's options page in the machine setup wizard. Beside the three
// choices of every options page (position input, control output, auxiliary system) the user
// picks the machine configuration of the chosen controller: the mold's mounting side and the
// number of tracks, shown as a picture and stepped with a spin button. The page also offers
// "Steering XTrack Only", a sensor placement choice with a CONFIGURE button and, for a Gomaco G+,
// the controller's CAN settings. Leaving the page writes the header choices, the propulsion
// record and the mold's mounting side into the machine file being edited.
//
// The curber fills the lists and the configurations before the wizard shows the page; the
// curber's page list reads the current configuration back.
#pragma once

#include "pemrin/CheckBox.h"
#include "pemrin/ComboBox.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/GdiObject.h"
#include "rigvane/setup/MachineOptionsDlg.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

class VU21BitmapButton;

// One machine configuration of a controller: the mold's mounting side (0 left, 1 mid, 2 right,
// the mold record's "Mounted" values), the picture and whether the machine has four tracks.
struct CurberConfiguration {
  int side = 0;
  UINT picture = 13082;
  bool fourTrack = false;
  bool operator==(const CurberConfiguration&) const = default;
};

class CCurberOptionsDlg : public CMachineOptionsDlg {
  DECLARE_DYNCREATE(CCurberOptionsDlg)
public:
  static constexpr UINT IDD = 13038;
  static constexpr UINT kPositionInputLabel = 14533;
  static constexpr UINT kControlOutputLabel = 14261;
  static constexpr UINT kConfigurationLabel = 14249;
  static constexpr UINT kPlacementLabel = 14620;
  static constexpr UINT kSpinLabel = 14652;
  static constexpr UINT kPictureFrame = 14029;
  static constexpr UINT kSensorPlacement = 13381;
  static constexpr UINT kSpin = 14106;
  static constexpr UINT kCrossTrackOnly = 13285;
  static constexpr UINT kConfigure = 13185;
  static constexpr UINT kAdvanced = 13199;
  // The configuration a page without the controller's list shows.
  static constexpr CurberConfiguration kDefaultConfiguration{0, 13082, false};

  CCurberOptionsDlg();
  ~CCurberOptionsDlg() override;

  // ---- Configurations, in their slot order ----
  virtual void ClearConfigurations();
  // Appends to the control type's list (made when new); its first entry becomes current.
  virtual void AddConfiguration(const CString& controlType, UINT picture, int side, bool fourTrack);
  // The Gomaco G+ CAN settings: the advanced options dialog in its CAN form, preset from the
  // file's record; OK keeps and writes the answers.
  virtual void ShowAdvancedOptions();

  // The configuration shown (the curber's page list takes its picture, side and tracks).
  CurberConfiguration GetCurrentConfiguration() const;

  // The base's refill, and the chosen controller among the auxiliary systems when its first
  // flag says so.
  void FillCombos(const CString& positionInput, const CString& controlType, const CString& sensorInput) override;
  void SaveSelections() override;
  // The base's answer, or a mounting side or CAN settings other than the ones first found.
  bool ReloadRequired() override;

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  LRESULT OnWizardNext() override;
  LRESULT OnWizardBack() override;

  // Asks for the CAN settings (true with the answers on OK); the default runs the advanced
  // paver options dialog in its CAN form. Tests answer it themselves.
  std::function<bool(bool& use125k, bool& use11bit)> m_askCANSettings;

  // ---- State, for the tests ----
  const std::map<CString, std::vector<CurberConfiguration>>& Configurations() const { return m_configurations; }
  UINT ShownPicture() const { return m_shownPicture; }
  bool PictureLoaded() const { return m_bitmap.m_hObject != nullptr; }
  bool Use125k() const { return m_use125k; }
  bool Use11bit() const { return m_use11bit; }
  const CString& FirstGPSMountPoint() const { return m_firstGPSMountPoint; }
  const CString& SecondGPSMountPoint() const { return m_secondGPSMountPoint; }
  VU21ComboBox& SensorPlacementCombo() { return m_placement; }
  VU21BitmapButton* ConfigureButton() const { return m_configure.get(); }

protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnSpinDelta(NMHDR* header, LRESULT* result);
  afx_msg void OnControlTypeChosen();
  afx_msg void OnSensorPlacementChosen();
  afx_msg void OnAuxiliarySystemChosen();
  afx_msg void OnAdvancedClicked();
  afx_msg void OnConfigureClicked();
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  const std::vector<CurberConfiguration>* ListOf(const CString& controlType) const;
  const CurberConfiguration* Current() const;
  // Steps through the chosen controller's list: a negative delta to the next entry, a positive
  // one to the previous, both wrapping.
  void StepConfiguration(int delta);
  void LoadPicture();
  void ReleasePicture();
  void ShowItem(UINT id, bool show);
  void ShowSpin(bool show, UINT label);
  // The position input's and the auxiliary system's selections into the wizard's choices.
  void TakeShownChoices();

  std::map<CString, std::vector<CurberConfiguration>> m_configurations;
  // The current configuration: a list (by its control type) and the place in it.
  CString m_currentList;
  size_t m_currentIndex = 0;
  int m_initialSide = 0;
  bool m_initialSideRecorded = false;
  bool m_initial125k = false;
  bool m_initial11bit = false;
  bool m_use125k = false;
  bool m_use11bit = false;
  UINT m_shownPicture = 0;

  // The identifier of each combo item, by item index.
  std::vector<CString> m_positionNames;
  std::vector<CString> m_controlNames;
  std::vector<CString> m_auxiliaryNames;

  VU21ComboBox m_placement;
  VU21CheckBox m_crossTrack;
  std::unique_ptr<VU21BitmapButton> m_configure;
  CDC m_memDC;
  CBitmap m_bitmap;
  CBitmap* m_oldBitmap = nullptr;
  RECT m_pictureRect{};
};
