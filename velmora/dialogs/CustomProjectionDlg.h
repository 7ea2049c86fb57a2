// CCustomProjectionDlg defines a user projection (name, region, one of seven projection types
// with its parameters, a datum and a note) and adds it to the process-wide coordinate-system
// catalogue on OK. Its "..." button opens CCustomDatumDlg, which defines a user datum that the
// projection's OK adds to the catalogue first and then uses. Cancel of either dialog leaves the
// catalogue as it was.
#pragma once

#include "platform/base/Collections.h"
#include "platform/base/String.h"
#include "platform/mfc/Afx.h"
#include "platform/mfc/CommonControls.h"

#include <vector>

class CQuantityUnits;

// What the dialogs ask of the coordinate-system catalogue and hand to it. Shared() forwards to
// the process-wide catalogue; a test puts its own in place to see what the dialogs hand over.
class CustomProjectionCatalogue {
public:
  virtual ~CustomProjectionCatalogue() = default;
  static CustomProjectionCatalogue& Shared();

  virtual std::vector<CString> DatumNames() const;
  virtual std::vector<CString> EllipsoidNames() const;
  virtual bool ProjectionExists(const CString& name) const;
  virtual bool IsUserProjection(const CString& name) const;
  virtual bool DatumExists(const CString& name) const;
  virtual bool IsUserDatum(const CString& name) const;
  // shifts in metres, rotations in arc seconds.
  virtual bool AddDatum(const CString& name, const double* shifts, const double* rotations, double scale,
                        const CString& ellipsoid, const CString& note);
  virtual bool AddProjection(const CString& name, const CString& region, const CString& type, int count,
                             const double* parameters, const CString& datum, const CString& note);
  // Takes a user datum out of the catalogue again.
  virtual bool RemoveDatum(const CString& name);
};

// The projection types in the order of the type list.
enum customProjection_Type : int {
  customProjection_TransverseMercator = 0,
  customProjection_LambertConformalConic = 1,
  customProjection_DoubleStereographic = 2,
  customProjection_AlbersEqualArea = 3,
  customProjection_CassiniSoldner = 4,
  customProjection_ObliqueMercator = 5,
  customProjection_Stereographic = 6,
};

class CCustomDatumDlg : public CDialog {
public:
  explicit CCustomDatumDlg(CWnd* parent = nullptr);
  ~CCustomDatumDlg() override;

  CString m_name;
  CString m_ellipsoid;                       // "WGS84" when constructed
  CString m_note;                            // at most 256 characters
  double m_dx = 0.0, m_dy = 0.0, m_dz = 0.0; // metres
  double m_rx = 0.0, m_ry = 0.0, m_rz = 0.0; // arc seconds
  double m_scale = 1.0;
  bool m_newDatum = false; // set by OK: the fields define a datum to add

  // The catalogue asked (the process-wide one unless the opener sets another).
  CustomProjectionCatalogue* m_pCatalogue = nullptr;

  CComboBox m_ellipsoids;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;

private:
  CustomProjectionCatalogue& Catalogue() const;
};

class CCustomProjectionDlg : public CDialog {
public:
  explicit CCustomProjectionDlg(CWnd* parent = nullptr);
  ~CCustomProjectionDlg() override;

  // The definition, angles in radians, distances in metres.
  CString m_name;   // at most 32 characters
  CString m_region; // at most 32 characters
  CString m_note;   // at most 256 characters
  double m_originLatitude = 0.0;
  double m_originLongitude = 0.0;
  double m_centralMeridian = 0.0;
  double m_axisAzimuth = 0.0;
  double m_northParallel;
  double m_southParallel;
  double m_originNorthing = 0.0;
  double m_originEasting = 0.0;
  double m_scale = 1.0;
  // The custom datum: translations (m), rotations (arc seconds), scale; name, ellipsoid, note.
  double m_datumDX = 0.0, m_datumDY = 0.0, m_datumDZ = 0.0;
  double m_datumRX = 0.0, m_datumRY = 0.0, m_datumRZ = 0.0;
  double m_datumScale = 1.0;
  CString m_datumName;
  CString m_datumEllipsoid;
  CString m_datumNote;
  bool m_customDatumDefined = false;
  // An in-place edit of a parameter is open.
  bool m_editing = false;
  // The catalogue's datum names, sorted without regard to case (filled on opening).
  std::vector<CString> m_catalogueDatums;

  // The catalogue changed on OK (the process-wide one unless the opener sets another) and the
  // unit system of the values (the shared instance unless the opener sets one).
  CustomProjectionCatalogue* m_pCatalogue = nullptr;
  CQuantityUnits* m_pUnits = nullptr;

  CComboBox m_type;
  CListCtrl m_parameters;
  CComboBox m_datums;

  // The rows the selected type shows: their labels, and their values in the shown form and in
  // the edit form.
  int SelectedType() const;
  static int RowCount(int type);
  static const wchar_t* RowLabel(int type, int row);
  static const wchar_t* TypeCode(int type);
  CString RowValueText(int row) const;
  CString RowEditText(int row) const;
  // Parses `text` into the parameter of `row` as the row's kind of value wants it.
  void SetRowValue(int row, const CString& text);
  // The parameters in the catalogue's order for the selected type; their count (5 or 6).
  int CatalogueParameters(double* parameters) const;
  // Rebuilds the rows of the selected type.
  void FillParameterList();
  // Opens the in-place edit over the value cell of `row` (none for a row the type lacks).
  void StartEdit(int row);

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;

  afx_msg void OnTypeChange();
  afx_msg void OnCustomDatum();
  afx_msg void OnClickParameters(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnKeyDownParameters(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnEndEdit(NMHDR* pNMHDR, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()

private:
  CustomProjectionCatalogue& Catalogue() const;
  double* RowParameter(int row);
  const double* RowParameter(int row) const;
  void SelectRow(int row);
};
