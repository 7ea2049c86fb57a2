// CGPSImplementDlg: the setup page on which the user says where a GNSS antenna (or a total-station
// prism) sits on the implement: its height (entered as the slant distance to the antenna's rim by
// default), its distance inside and behind, the implement width, for some machines the distance
// to the machine's rear or front, and the antenna model. Leaving writes the antenna's named
// offset point into the implement record, the model and mounting into the receiver record (a
// total-station record in total-station mode) and, for some families, the machine's dimensions
// and the mastless-dozer geometry. The machine families build one page per antenna and set its
// public settings after construction.
//
// The capability bits the page hands the antenna catalogue are the catalogue's to read; the page
// only passes them. A slant shorter than the horizontal distance to the antenna's rim has no
// height: Next refuses it, and leaving by any other way keeps the stored height.
#pragma once

#include "pemrin/ComboBox.h"
#include "pemrin/DistanceEdit.h"
#include "pemrin/TabbedDialogs.h"
#include "pemrin/machinefile/XMLBodyRecords.h"
#include "pemrin/machinefile/XMLImplementRecords.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "rigvane/setup/RigvanePage.h"

#include <array>
#include <memory>
#include <optional>
#include <vector>

class CGNSSAntenna;

class CGPSImplementDlg : public CRigvanePage {
public:
  static constexpr UINT IDD = 13126;
  // Control ids of the template.
  static constexpr UINT kHeight = 13452;
  static constexpr UINT kInside = 13647;
  static constexpr UINT kBehind = 13462;
  static constexpr UINT kWidth = 14017;
  static constexpr UINT kToRearFront = 13989;
  static constexpr UINT kHeightLabel = 14363;
  static constexpr UINT kInsideLabel = 14503;
  static constexpr UINT kBehindLabel = 14490;
  static constexpr UINT kWidthLabel = 14733;
  static constexpr UINT kToRearFrontLabel = 14693;
  static constexpr UINT kModel = 13302;
  static constexpr UINT kModelLabel = 14166;
  static constexpr UINT kTabs = 14743;
  static constexpr UINT kPicture = 14027;
  // The pictures whose machines keep the width as the mastless record's track-to-track distance.
  static constexpr UINT kDualAntennaPicture = 13370;
  static constexpr UINT kDualDrumPicture = 13371;

  // The five values, in this order, in GeometryChanged's snapshots.
  enum Value { kValueHeight, kValueInside, kValueBehind, kValueWidth, kValueToRearFront, kValueCount };

  CGPSImplementDlg();
  ~CGPSImplementDlg() override;

  // ---- Set by the machine family ----
  CString m_gpsName = L"Implement Middle";
  CString m_gpsType;
  CString m_mountedOn = L"Blade";
  CString m_antennaName = L"Antenna";
  CString m_implementName = L"Blade";
  CString m_implementType;
  CString m_radioSourceName;
  CString m_insideLabel;
  CString m_aboveLabel;
  CString m_behindLabel;
  CString m_fixedAntennaType;
  UINT m_titleID = 13196;
  UINT m_bitmapID = 13140;
  int m_insideSign = 0; // 0 "Right (2)", 1 "Left (2)" negated, 2 "Inside (2)", 3 "Inside (2)" negated
  bool m_behindNegated = false;
  bool m_firstAntenna = true;
  bool m_secondaryComms = false;
  bool m_hideWidth = false;
  bool m_hideAbove = false;
  bool m_slantAbove = true;
  bool m_listSecondAntennas = true;
  bool m_mastless = false;
  bool m_toRear = false;
  bool m_toFront = false;
  CString m_toFrontElement;
  bool m_measurementLock = false;
  bool m_setKordelControl = false;
  bool m_totalStation = false;
  bool m_nameFromLPS = false;
  bool m_widthFromMachine = false;
  double m_defaultWidth = 2.0;

  // The offsets shown when the implement has no point for this antenna; with `keepOnNewMachine`
  // a new machine's page shows them instead of reading the implement record.
  void SetDefaults(double height, double inside, double behind, bool keepOnNewMachine);

  // True when exactly one of the activation's model and the last exit's model is a dual-antenna
  // model (both must exist).
  bool ReloadRequired() override;
  // True when one of the five values captured at the first activation differs from the value
  // written at the last exit.
  bool GeometryChanged() override;
  // Writes everything and reads it back, the page hidden meanwhile; 0.
  LRESULT OnWizardSensor() override;

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  LRESULT OnWizardNext() override;

  // The stored height of a slant `slant` to the rim of an antenna of radius `radius` whose
  // point lies `ahead` ahead: nothing when the slant is shorter than the horizontal distance.
  static std::optional<double> HeightOfSlant(double slant, double radius, double ahead);
  // The slant shown for height `height` (the same quantities).
  static double SlantOfHeight(double height, double radius, double ahead);
  // The front antenna's height over the track line of a mastless dozer measured by its two slant
  // heights `left` and `right` and the base `base` between the tracks' measuring points.
  static double HeightOverTrackLine(double left, double right, double base);

  // ---- Controls and state, for the tests ----
  CLengthEdit& Edit(Value value) { return *m_edits[value]; }
  VU21ComboBox& ModelCombo() { return m_model; }
  VU21TabCtrl& Tabs() { return m_tabs; }
  const CGNSSAntenna* ActivationModel() const { return m_activationModel.get(); }
  const CGNSSAntenna* ExitModel() const { return m_exitModel.get(); }

protected:
  // The names of the implement's measurement sets. The implement record holds none yet, so the
  // page sees none; a family whose calibration stores them answers here.
  virtual std::vector<CString> MeasurementSets(const XMLImplement& implement) const;

  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  afx_msg void OnTabChanging(NMHDR* header, LRESULT* result);
  afx_msg void OnTabChanged(NMHDR* header, LRESULT* result);
  afx_msg void OnModelChanged();
  DECLARE_MESSAGE_MAP()

private:
  struct Geometry {
    double radius = 0.0;
    double vOffset = 0.0;
  };

  // ---- Activation ----
  void NameFromLPS();
  XMLImplement ReadImplement() const;
  void TakeImplementDefaults(const XMLImplement& implement);
  double ToRearFrontValue(const XMLImplement& implement) const;
  void FillModels();
  double WidthValue(const XMLImplement& implement) const;
  void ShowInsideAndBehind();
  void ApplyMeasurementLock(const XMLImplement& implement);
  // Shows the controls the settings show (all hidden when `show` is false).
  void ShowControls(bool show);
  bool WidthShown() const { return !m_hideWidth; }
  bool ToRearFrontShown() const { return m_toRear || m_toFront; }
  bool ModelShown() const;

  // ---- Leaving ----
  void WriteControlType();
  void WriteTotalStation();
  void WriteReceiver();
  CString ChosenModel();
  void WriteImplement();
  void WriteWidth(XMLImplement& implement);
  void WriteOffsetPoint(XMLImplement& implement);
  void WriteToRear(XMLImplement& implement);
  void WriteMastless(const XMLOffset3D& point);
  void WriteVehicleDimensions(const XMLVehicleDimensions& dimensions);

  // ---- Next ----
  bool Incomplete() const;
  bool MastlessGeometryValid() const;
  bool SlantValid();
  std::array<double, kValueCount> Values() const;
  // The model's radius and vertical offset (0 without a model or in total-station mode).
  Geometry ModelGeometry(const CGNSSAntenna* model) const;
  double PointAhead() const;

  double m_defaultHeight = 0.0;
  double m_defaultInside = 0.0;
  double m_defaultBehind = 0.0;

  std::unique_ptr<CGNSSAntenna> m_activationModel;
  std::unique_ptr<CGNSSAntenna> m_exitModel;
  Geometry m_shownGeometry; // of the model of the last activation
  int m_confirmedIndex = -1;
  bool m_hasSecondAntenna = false;
  std::array<double, kValueCount> m_firstValues;
  std::array<double, kValueCount> m_writtenValues;

  CLengthEdit m_height;
  CLengthEdit m_inside;
  CLengthEdit m_behind;
  CLengthEdit m_width;
  CLengthEdit m_toRearFront;
  std::array<CLengthEdit*, kValueCount> m_edits;
  VU21ComboBox m_model;
  VU21TabCtrl m_tabs;

  CDC m_memDC;
  CBitmap m_bitmap;
  CBitmap* m_oldBitmap = nullptr;
  RECT m_pictureRect{};
};
