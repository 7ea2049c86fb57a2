// The light truck's setup pages: where its reference point lies seen from the cab antenna, with
// the antenna model (CLightTruckDlg); where its front right bumper lies seen from the antenna and
// how long, wide and high it is (CLightTruckDimsDlg); and its options page (CLightTruckOptionsDlg):
// the position input, the sensor input and the body tilt sensor on the sensor hub.
//
// Each page reads its records from the wizard's machine file when it becomes active and writes
// them back when it is left, so the file always holds what the page last showed.
#pragma once

#include "pemrin/ComboBox.h"
#include "pemrin/DistanceEdit.h"
#include "pemrin/TabbedDialogs.h"
#include "pemrin/machinefile/XMLMountedSensorRecords.h"
#include "rigvane/setup/MachineOptionsDlg.h"
#include "rigvane/setup/RigvanePage.h"

#include <memory>

class VU21BitmapButton;

// What the two measurement pages share: the picture beside the edits, the two hidden tabs and
// the refusal of Next while an edit is empty.
class CLightTruckMeasurePage : public CRigvanePage {
public:
  static constexpr UINT kBelow = 13450;
  static constexpr UINT kRight = 13876;
  static constexpr UINT kAhead = 13461;
  static constexpr UINT kBelowLabel = 14362;
  static constexpr UINT kRightLabel = 14502;
  static constexpr UINT kAheadLabel = 14489;
  static constexpr UINT kPicture = 14026;
  static constexpr UINT kTabs = 14744;
  // "Measurement information is not complete !" under its caption.
  static constexpr UINT kIncompleteCaption = 13616;
  static constexpr UINT kIncompleteText = 13651;

  CLightTruckMeasurePage(UINT templateId, UINT titleId, UINT bitmapId);

  CLengthEdit& Below() { return m_below; }
  CLengthEdit& Right() { return m_right; }
  CLengthEdit& Ahead() { return m_ahead; }
  VU21TabCtrl& Tabs() { return m_tabs; }
  // Where the picture is painted, in the page's client coordinates; whether it was loaded.
  const RECT& PictureRect() const { return m_pictureRect; }
  bool PictureLoaded() const { return m_oldBitmap != nullptr; }

  BOOL OnInitDialog() override;
  LRESULT OnWizardBack() override;
  LRESULT OnWizardNext() override;

protected:
  void DoDataExchange(CDataExchange* dx) override;
  // True when one of the page's edits is empty.
  virtual bool Incomplete() const;
  // Selects the first tab, shows the title and the values.
  void ShowPage();
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  afx_msg void OnTabChanging(NMHDR* header, LRESULT* result);
  afx_msg void OnTabChanged(NMHDR* header, LRESULT* result);
  DECLARE_MESSAGE_MAP()

  CLengthEdit m_below;
  CLengthEdit m_right;
  CLengthEdit m_ahead;
  VU21TabCtrl m_tabs;

private:
  UINT m_titleId;
  UINT m_bitmapId;
  CDC m_memDC;
  CBitmap m_bitmap;
  CBitmap* m_oldBitmap = nullptr;
  RECT m_pictureRect{};
};

// The reference-point page. Below (1) is how far the point lies under the antenna less the
// antenna's vertical offset, Right (2) and Ahead (3) how far right of and ahead of the antenna;
// the file's "Primary" holds the antenna seen from the point, Above negated.
class CLightTruckDlg : public CLightTruckMeasurePage {
public:
  static constexpr UINT IDD = 13127;
  static constexpr UINT kTitle = 14173; // "Light Truck Reference Point"
  static constexpr UINT kBitmap = 13207;
  static constexpr UINT kAntenna = 13293;
  static constexpr UINT kAntennaLabel = 14138;
  // A new file's point: above, ahead, right of "Primary".
  static constexpr double kDefaultAbove = 0.0;
  static constexpr double kDefaultAhead = 0.305;
  static constexpr double kDefaultRight = 0.61;

  CLightTruckDlg();

  // The receiver's identifier, set by the truck when it builds its pages.
  CString m_receiverType;

  VU21ComboBox& AntennaCombo() { return m_antenna; }
  // The catalogue's filter pair the page uses for `receiverType`: (required, excluded).
  static std::pair<WORD, WORD> AntennaFilter(const CString& receiverType);

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;

protected:
  void DoDataExchange(CDataExchange* dx) override;

private:
  VU21ComboBox m_antenna;
};

// The dimensions page: the bumper point ("FrontRightBumper") and the body ("Dimensions").
class CLightTruckDimsDlg : public CLightTruckMeasurePage {
public:
  static constexpr UINT IDD = 13128;
  static constexpr UINT kTitle = 14172; // "Light Truck Dimensions"
  static constexpr UINT kBitmap = 13206;
  static constexpr UINT kWidth = 14016;
  static constexpr UINT kHeight = 13785;
  static constexpr UINT kLength = 13798;
  static constexpr UINT kWidthLabel = 14493;
  static constexpr UINT kHeightLabel = 14492;
  static constexpr UINT kLengthLabel = 14491;
  // A new file's bumper point (m).
  static constexpr double kDefaultAbove = 1.79;
  static constexpr double kDefaultAhead = 1.8;
  static constexpr double kDefaultRight = 0.822;

  CLightTruckDimsDlg();

  CLengthEdit& Width() { return m_width; }
  CLengthEdit& Height() { return m_height; }
  CLengthEdit& Length() { return m_length; }

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;

protected:
  void DoDataExchange(CDataExchange* dx) override;
  bool Incomplete() const override;

private:
  CLengthEdit m_width;
  CLengthEdit m_height;
  CLengthEdit m_length;
};

// The options page: the position input (13364), the hidden control interface (13315) and the
// sensor input (13387); for the sensor hub ("Vendrak") and the tilt sensor ("Brelnik") a list of
// the hub's attitude sensors, whose CONFIGURE button takes the chosen node into the page's copy of
// the inclinometer record. Leaving writes a changed node to the file's inclinometer record: the
// truck writes its own copy of the record with the file, which would otherwise keep the old node.
class CLightTruckOptionsDlg : public CMachineOptionsDlg {
  DECLARE_DYNCREATE(CLightTruckOptionsDlg)

public:
  static constexpr UINT IDD = 13016;
  static constexpr UINT kTitle = 14176; // "Light Truck Options"
  static constexpr UINT kTiltSensor = 13381;
  static constexpr UINT kTiltSensorLabel = 14686;
  static constexpr UINT kConfigure = 13185;
  static constexpr UINT kPositionInputLabel = 14533;
  static constexpr UINT kControlInterfaceLabel = 14261;
  static constexpr UINT kSensorInputLabel = 14625;

  CLightTruckOptionsDlg();
  ~CLightTruckOptionsDlg() override;

  // The truck's position inputs, sensor inputs, its one control interface and the combinations.
  static void FillChoices(CMachineOptionsDlg& page);

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  LRESULT OnWizardBack() override;
  LRESULT OnWizardNext() override;

  // ---- State, for the tests ----
  const XMLInclinometer& Inclinometer() const { return m_inclinometer; }
  double PitchOffset() const { return m_pitchOffset; }
  double RollOffset() const { return m_rollOffset; }
  VU21ComboBox& TiltSensorList() { return m_tiltSensor; }
  VU21BitmapButton* ConfigureButton() const { return m_configure.get(); }

protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnDestroy();
  afx_msg void OnSensorInputChosen();
  afx_msg void OnTiltSensorChosen();
  afx_msg void OnConfigure();
  DECLARE_MESSAGE_MAP()

private:
  // The selected sensor input's consequences: the wizard's choice, the hub's record and
  // connection for "Vendrak", the tilt-sensor list shown for "Vendrak" and "Brelnik".
  void ApplySensorInput();
  // Refills the tilt-sensor list preferring the record's node (`preferStored`) or the current
  // selection.
  void FillTiltSensors(bool preferStored);
  void ShowConfigure(bool show);
  void ShowTiltSensor(bool show);
  CString SelectedSensorInput();

  VU21ComboBox m_tiltSensor;
  std::unique_ptr<VU21BitmapButton> m_configure;
  XMLInclinometer m_inclinometer;
  DWORD m_loadedNode = 0;
  double m_pitchOffset = 0.0;
  double m_rollOffset = 0.0;
};
