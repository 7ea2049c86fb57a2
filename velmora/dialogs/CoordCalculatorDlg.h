// CCoordCalculatorDlg converts one position between geodetic coordinates and the grid coordinates
// of a catalogue map projection, shows it on WGS84 and on the projection's local datum (latitude,
// longitude, ellipsoidal height and geocentric X, Y, Z), optionally applies a geoid model, and
// writes the whole result to a text report. It works on a private transformation and a private
// copy of the unit system, so neither the project nor the application's units change.
//
// The opener gives the project's transformation (or none): only its projection identifier, datum
// name and geoid file path are read, as the initial choice.
#pragma once

#include "pemrin/DistanceEdit.h"
#include "pemrin/LatitudeEdit.h"
#include "pemrin/UnitCombos.h"
#include "platform/base/Collections.h"
#include "platform/mfc/Afx.h"
#include "platform/mfc/CommonControls.h"
#include "tessam/GeoPoint.h"
#include "tessam/controls/CoordinateEdit.h"

#include <memory>
#include <string>

class CFileDialog;
class CQuantityUnits;

namespace jp_Calvoro {
class CStdTransform;
}

// Everything the calculator's report holds, as the dialog shows it.
struct CoordCalculatorReport {
  CString runtime; // the local time as the unit system formats it
  CString path;    // the report's full path
  CString projectionName, ellipsoidName, datumName;
  double semiMajorAxis = 0.0;               // metres
  double inverseFlattening = 0.0;           // 1 / f
  double translations[3] = {0.0, 0.0, 0.0}; // metres
  double rotations[3] = {0.0, 0.0, 0.0};    // arc seconds
  double scale = 0.0;                       // the datum's scale term
  bool geoidInUse = false;
  CString geoidName, geoidDatumName;
  double separation = 0.0; // GEO_UNSET when none
  int coordOrder = 0;      // units_Coords
  // The texts of the grid edits (first, second in the coordinate order), the separation and the
  // geodetic edits.
  CString first, second, elevation, separationText;
  CString wgsLatitude, wgsLongitude, wgsHeight;
  CString localLatitude, localLongitude, localHeight;
  double wgsEcef[3] = {0.0, 0.0, 0.0};   // GEO_UNSET when never computed
  double localEcef[3] = {0.0, 0.0, 0.0}; // GEO_UNSET when never computed
};

// The report as 8-bit text with CR LF line ends.
std::string FormatCoordCalculatorReport(const CoordCalculatorReport& report);

class CCoordCalculatorDlg : public CDialog {
public:
  // The longest projection identifier kept from the caller.
  static constexpr int kMaxProjectionId = 63;

  explicit CCoordCalculatorDlg(jp_Calvoro::CStdTransform* transformation, CWnd* parent = nullptr);
  ~CCoordCalculatorDlg() override;

  // The initial choice copied from the caller, and the current selection.
  const CString& ProjectionId() const { return m_projectionId; }
  const CString& ProjectionName() const { return m_projectionName; }
  const CString& CallerDatum() const { return m_callerDatum; }
  const CString& GeoidPath() const { return m_geoidPath; }
  int SelectedIndex() const { return m_selected; }
  bool GeoidInUse() const { return m_geoidInUse; }
  double Separation() const { return m_separation; }
  const double* WgsEcef() const { return m_wgsEcef; }
  const double* LocalEcef() const { return m_localEcef; }
  CGeoPoint& GridPoint() { return m_grid; }
  // The private transformation and unit system while the dialog is open (null otherwise).
  jp_Calvoro::CStdTransform* PrivateTransformation() const { return m_transform.get(); }
  CQuantityUnits* PrivateUnits() const { return m_pUnits; }

  CTreeCtrl m_tree;
  CCoordDisplayCombo m_order;
  CComboBox m_datums;
  CEdit m_geoidFile;
  CStatic m_projectionLabel, m_ellipsoidLabel, m_datumLabel, m_geoidLabel, m_localHeading;
  CLatitudeEdit m_wgsLatitude, m_localLatitude;
  CLongitudeEdit m_wgsLongitude, m_localLongitude;
  CVerticalDistanceEdit m_wgsHeight, m_localHeight;
  CStatic m_firstLabel, m_secondLabel, m_elevationLabel;
  CHorizontalDistanceEdit m_first, m_second;
  CVerticalDistanceEdit m_elevation, m_separationEdit;
  CCoordinateEdit m_coordinates;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;

  // Runs a file dialog of the calculator (geoid browse, report save); IDOK with the choice in it.
  virtual INT_PTR RunFileDialog(CFileDialog& dialog);

  afx_msg void OnDestroy();
  afx_msg void OnDirect();
  afx_msg void OnInverse();
  afx_msg void OnInputWgs();
  afx_msg void OnInputLocal();
  afx_msg void OnConvert();
  afx_msg void OnBrowseGeoid();
  afx_msg void OnSave();
  afx_msg void OnProjectionChanged(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnDatumSelected();
  afx_msg void OnOrderSelected();
  DECLARE_MESSAGE_MAP()

private:
  void SetEditable(CEdit& edit, bool editable);
  void BindCoordinates();
  void SelectProjection();
  void FillDatums();
  void ApplyDatumSelection();
  // The outputs of a failed conversion step: empty, never the values of an earlier conversion.
  void ClearDirectResults(bool wgsInput);
  void ClearInverseResults();
  bool GridUnset();
  double Rotation() const;
  CString ControlText(int id) const;

  // The caller's choice and the selection.
  CString m_projectionId;
  CString m_projectionName;
  CString m_callerDatum;
  int m_selected = -1;
  CStringArray m_ids, m_names, m_datumNames, m_ellipsoids;

  // The calculator's data.
  CGeoPoint m_grid;
  double m_separation;
  double m_wgsEcef[3];
  double m_localEcef[3];
  CString m_geoidPath;
  bool m_geoidInUse = false;
  // Whether the private transformation's last projection was built (its last SetProjection).
  bool m_projectionBuilt = false;
  int m_nadconMode = 0;

  std::unique_ptr<jp_Calvoro::CStdTransform> m_transform;
  CQuantityUnits* m_pUnits = nullptr;
};
