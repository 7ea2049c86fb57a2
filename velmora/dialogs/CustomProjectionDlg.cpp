/*
 * Lets the user define a map projection, optionally on a datum of their own, and stores both
 * through a catalogue that wraps the projection factory. One table per projection type drives the
 * parameter rows, their editing and the order in which the values reach the catalogue. The values
 * live in dialog members shared by all types, and each edit writes to a member and then rebuilds
 * the list from the members. The datum dialog only collects its values; the projection dialog's
 * OnOK writes the datum first and the projection after it, because the projection refers to the
 * datum by name.
 */
#include "velmora/dialogs/CustomProjectionDlg.h"

#include "morvath/ProjectionFactory.h"
#include "pemrin/InPlaceEditors.h"
#include "pemrin/QuantityUnits.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/WaitCursor.h"
#include "velmora/StringManager.h"
#include "velmora/resources/CustomProjectionResource.h"
#include "zentha/GeoTypes.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <cwctype>

namespace {

// In radians. The standard parallels start at plus and minus this angle, so they lie four degrees
// apart and the untouched values pass the equal-parallels test in OnOK.
constexpr double kTwoDegrees = 0.0349065850437651;
// One arc second in radians: standard parallels closer than this are the same parallel.
constexpr double kOneArcSecond = 4.84813681109536e-6;

// The parameters a projection type shows and hands to the catalogue.
enum Parameter {
  // These values are only tags for the rows. The order in which parameters are shown or stored
  // comes from the lists in Types(), not from this enumeration.
  par_OriginLatitude,
  par_OriginLongitude,
  par_CentralMeridian,
  par_AxisAzimuth,
  par_NorthParallel,
  par_SouthParallel,
  par_OriginNorthing,
  par_OriginEasting,
  par_Scale,
};

// The kind decides which unit formatter and parser a row uses, so display, edit text and parsing
// of a row must all go through KindOf to agree.
enum ParameterKind { kind_Latitude, kind_Longitude, kind_Distance, kind_Scale };

ParameterKind KindOf(Parameter p)
{
  switch (p) {
  case par_OriginLatitude:
  case par_NorthParallel:
  case par_SouthParallel:
    return kind_Latitude;
  case par_OriginLongitude:
  case par_CentralMeridian:
  // The azimuth is formatted and parsed like a longitude.
  case par_AxisAzimuth:
    return kind_Longitude;
  case par_OriginNorthing:
  case par_OriginEasting:
    return kind_Distance;
  case par_Scale:
    // Scale leaves the switch and shares the final return, which also gives the function a result
    // for a value outside the enumeration.
    break;
  }
  return kind_Scale;
}

const wchar_t* LabelOf(Parameter p)
{
  switch (p) {
  case par_OriginLatitude:
    return L"Origin latitude";
  case par_OriginLongitude:
    return L"Origin longitude";
  case par_CentralMeridian:
    return L"Central meridian";
  case par_AxisAzimuth:
    return L"Axis Azimuth";
  case par_NorthParallel:
    return L"North standard parallel";
  case par_SouthParallel:
    return L"South standard parallel";
  case par_OriginNorthing:
    return L"Origin northing";
  case par_OriginEasting:
    return L"Origin easting";
  case par_Scale:
    break;
  }
  return L"Scale";
}

struct TypeInfo {
  const wchar_t* name;
  const wchar_t* code;
  std::vector<Parameter> rows;      // in the order shown
  std::vector<Parameter> catalogue; // in the order the catalogue takes them
};

// The table is built on the first call and shared afterwards. An entry's position is its type
// number: it is the index in the type combo and is compared with the customProjection_ constants
// in OnOK, so entries can't be reordered on their own.
const std::vector<TypeInfo>& Types()
{
  static const std::vector<TypeInfo> types = [] {
    const std::vector<Parameter> conicRows = {par_NorthParallel,   par_SouthParallel, par_OriginLatitude,
                                              par_OriginLongitude, par_OriginEasting, par_OriginNorthing};
    // The catalogue order differs from the shown order. The rows start north parallel, south
    // parallel, latitude, longitude, while the catalogue takes south, north, longitude, latitude;
    // easting and northing come last in both.
    const std::vector<Parameter> conicOrder = {par_SouthParallel,  par_NorthParallel, par_OriginLongitude,
                                               par_OriginLatitude, par_OriginEasting, par_OriginNorthing};
    const std::vector<Parameter> stereo = {par_OriginLatitude, par_OriginLongitude, par_Scale,
                                           par_OriginEasting, par_OriginNorthing};
    const std::vector<Parameter> transverse = {par_CentralMeridian, par_Scale, par_OriginLatitude,
                                               par_OriginEasting, par_OriginNorthing};
    const std::vector<Parameter> cassini = {par_OriginLatitude, par_OriginLongitude, par_AxisAzimuth,
                                            par_OriginEasting, par_OriginNorthing};
    return std::vector<TypeInfo>{
        {L"Transverse Mercator", L"TMERC", transverse, transverse},
        {L"Lambert Conformal Conic", L"LC", conicRows, conicOrder},
        {L"Double Stereographic", L"DSTER", stereo, stereo},
        {L"Albers Equal Area", L"AlbersConic", conicRows, conicOrder},
        {L"Cassini-Soldner", L"CASSINI", cassini, cassini},
        {L"Oblique Mercator",
         L"OM",
         {par_AxisAzimuth, par_Scale, par_OriginLatitude, par_OriginLongitude, par_OriginEasting,
          par_OriginNorthing},
         {par_AxisAzimuth, par_Scale, par_OriginLongitude, par_OriginLatitude, par_OriginEasting,
          par_OriginNorthing}},
        {L"Stereographic", L"STER", stereo, stereo},
    };
  }();
  return types;
}

// An index outside the table is pulled to its nearest end: with seven types, -1 gives entry 0 and
// 7 gives entry 6. Callers therefore get a valid entry for whatever number they pass.
const TypeInfo& TypeAt(int type)
{
  const auto& types = Types();
  return types[static_cast<std::size_t>(std::clamp(type, 0, static_cast<int>(types.size()) - 1))];
}

// Guards the row lookups. Transverse Mercator has five rows, so 0 to 4 pass, while 5, or the -1 of
// a list without a selection, fails.
bool HasRow(int type, int row)
{
  return row >= 0 && row < static_cast<int>(TypeAt(type).rows.size());
}

// Case-insensitive order of datum names.
bool LessNoCase(const CString& a, const CString& b)
{
  return a.CompareNoCase(b) < 0;
}

std::vector<CString> ToVector(const CStringArray& names)
{
  std::vector<CString> out;
  for (INT_PTR i = 0; i < names.GetSize(); ++i)
    out.push_back(names.GetAt(i));
  return out;
}

// The format must hold exactly one %s. The name is passed as an argument and not as part of the
// format, so a percent sign in it is shown as typed.
CString Formatted(const wchar_t* format, const CString& name)
{
  CString text;
  text.Format(format, name.GetString());
  return text;
}

} // namespace

// ----- Catalogue -----------------------------------------------------------------------------------

CustomProjectionCatalogue& CustomProjectionCatalogue::Shared()
{
  // Created on the first call and kept until the program ends, so the reference handed out stays
  // valid for the dialogs.
  static CustomProjectionCatalogue shared;
  return shared;
}

std::vector<CString> CustomProjectionCatalogue::DatumNames() const
{
  CStringArray names;
  jp_Calvoro::GetProjectionFactory().GetDatumList(&names, nullptr);
  return ToVector(names);
}

std::vector<CString> CustomProjectionCatalogue::EllipsoidNames() const
{
  CStringArray names;
  jp_Calvoro::GetProjectionFactory().GetEllipsoidList(&names);
  return ToVector(names);
}

// Like the other wrappers here, turns the factory's numeric answer into a bool: anything but 0
// counts as yes or as success.
bool CustomProjectionCatalogue::ProjectionExists(const CString& name) const
{
  return jp_Calvoro::GetProjectionFactory().DoesProjectionExist(name) != 0;
}

bool CustomProjectionCatalogue::IsUserProjection(const CString& name) const
{
  return jp_Calvoro::GetProjectionFactory().IsUserProjection(name) != 0;
}

bool CustomProjectionCatalogue::DatumExists(const CString& name) const
{
  return jp_Calvoro::GetProjectionFactory().DoesDatumExist(name) != 0;
}

bool CustomProjectionCatalogue::IsUserDatum(const CString& name) const
{
  return jp_Calvoro::GetProjectionFactory().IsUserDatum(name) != 0;
}

bool CustomProjectionCatalogue::AddDatum(const CString& name, const double* shifts, const double* rotations,
                                         double scale, const CString& ellipsoid, const CString& note)
{
  return jp_Calvoro::GetProjectionFactory().AddDatum(name, shifts, rotations, scale, ellipsoid, note) != 0;
}

// The parameters have no names here, so their meaning depends on position alone. They must stand
// in the catalogue order of the given type, as CatalogueParameters writes them, and count must
// match that list.
bool CustomProjectionCatalogue::AddProjection(const CString& name, const CString& region, const CString& type,
                                              int count, const double* parameters, const CString& datum,
                                              const CString& note)
{
  return jp_Calvoro::GetProjectionFactory().AddProjection(name, region, type, count, parameters, datum,
                                                          note) != 0;
}

bool CustomProjectionCatalogue::RemoveDatum(const CString& name)
{
  return jp_Calvoro::GetProjectionFactory().RemoveDatum(name) != 0;
}

// ----- Custom datum --------------------------------------------------------------------------------

CCustomDatumDlg::CCustomDatumDlg(CWnd* parent)
    : CDialog(IDD_CUSTOM_DATUM, parent), m_ellipsoid(velmora::ResourceString(IDS_CPRJ_DEFAULT_ELLIPSOID))
{
}

CCustomDatumDlg::~CCustomDatumDlg() = default;

// A catalogue set by the opener takes precedence; without one the shared catalogue is used.
CustomProjectionCatalogue& CCustomDatumDlg::Catalogue() const
{
  return m_pCatalogue ? *m_pCatalogue : CustomProjectionCatalogue::Shared();
}

void CCustomDatumDlg::DoDataExchange(CDataExchange* pDX)
{
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_CDAT_ELLIPSOID, m_ellipsoids);
  DDX_Text(pDX, IDC_CPRJ_NAME, m_name);
  DDX_Text(pDX, IDC_CPRJ_NOTE, m_note);
  // A DDV check applies to the control exchanged just before it, so it has to stay directly after
  // the note's DDX line.
  DDV_MaxChars(pDX, m_note, 256);
  DDX_Text(pDX, IDC_CDAT_DX, m_dx);
  DDX_Text(pDX, IDC_CDAT_DY, m_dy);
  DDX_Text(pDX, IDC_CDAT_DZ, m_dz);
  DDX_Text(pDX, IDC_CDAT_RX, m_rx);
  DDX_Text(pDX, IDC_CDAT_RY, m_ry);
  DDX_Text(pDX, IDC_CDAT_RZ, m_rz);
  DDX_Text(pDX, IDC_CDAT_SCALE, m_scale);
  // The scale is a factor close to 1, not a difference from 1: 1.000002 is accepted, while 0 or
  // 2.5 makes UpdateData fail and keeps the dialog open.
  DDV_MinMaxDouble(pDX, m_scale, 0.9, 1.1);
}

BOOL CCustomDatumDlg::OnInitDialog()
{
  CDialog::OnInitDialog();
  std::vector<CString> names;
  {
    CWaitCursor wait;
    names = Catalogue().EllipsoidNames();
  }
  if (names.empty()) {
    AfxMessageBox(velmora::ResourceString(IDS_CPRJ_NO_ELLIPSOIDS));
    return TRUE;
  }
  for (const CString& name : names)
    m_ellipsoids.AddString(name);
  // An empty name from the opener falls back to the default ellipsoid.
  const CString wanted =
      m_ellipsoid.IsEmpty() ? velmora::ResourceString(IDS_CPRJ_DEFAULT_ELLIPSOID) : m_ellipsoid;
  for (int i = 0; i < m_ellipsoids.GetCount(); ++i) {
    CString text;
    m_ellipsoids.GetLBText(i, text);
    // The match is exact, including case. If no item matches, the combo stays without a selection
    // and OnOK stores an empty ellipsoid name.
    if (text == wanted) {
      m_ellipsoids.SetCurSel(i);
      break;
    }
  }
  return TRUE;
}

// Checks the name and hands the values back through the members; nothing is written to the
// catalogue here. A predefined datum can't be replaced, a user datum only after a Yes, and either
// refusal leaves the dialog open for another name.
void CCustomDatumDlg::OnOK()
{
  if (!UpdateData(TRUE))
    return;
  const int selected = m_ellipsoids.GetCurSel();
  if (selected >= 0)
    m_ellipsoids.GetLBText(selected, m_ellipsoid);
  else
    m_ellipsoid.Empty();
  if (Catalogue().DatumExists(m_name)) {
    if (Catalogue().IsUserDatum(m_name)) {
      if (AfxMessageBox(Formatted(L"%s exists in userdatums.xml. Would you like to overwrite it? ", m_name),
                        MB_YESNO) != IDYES)
        return;
    } else {
      AfxMessageBox(Formatted(L"%s exists as a predefined datum. Please select a different name.", m_name));
      return;
    }
  }
  // Tells the opener that the members now describe a datum that still has to be added.
  m_newDatum = true;
  EndDialog(IDOK);
}

// ----- Custom projection ---------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CCustomProjectionDlg, CDialog)
ON_CBN_SELCHANGE(IDC_CPRJ_TYPE, &CCustomProjectionDlg::OnTypeChange)
ON_BN_CLICKED(IDC_CPRJ_CUSTOM_DATUM, &CCustomProjectionDlg::OnCustomDatum)
ON_NOTIFY(NM_CLICK, IDC_CPRJ_PARAMETERS, &CCustomProjectionDlg::OnClickParameters)
ON_NOTIFY(LVN_KEYDOWN, IDC_CPRJ_PARAMETERS, &CCustomProjectionDlg::OnKeyDownParameters)
// The in-place edit reports as the list (its sender), with its own id in the header.
ON_NOTIFY(LVN_ENDLABELEDIT, IDC_CPRJ_PARAMETERS, &CCustomProjectionDlg::OnEndEdit)
END_MESSAGE_MAP()

CCustomProjectionDlg::CCustomProjectionDlg(CWnd* parent)
    : CDialog(IDD_CUSTOM_PROJECTION, parent), m_northParallel(kTwoDegrees), m_southParallel(-kTwoDegrees),
      m_datumEllipsoid(velmora::ResourceString(IDS_CPRJ_DEFAULT_ELLIPSOID)),
      m_pUnits(CQuantityUnits::Instance())
{
}

CCustomProjectionDlg::~CCustomProjectionDlg() = default;

CustomProjectionCatalogue& CCustomProjectionDlg::Catalogue() const
{
  return m_pCatalogue ? *m_pCatalogue : CustomProjectionCatalogue::Shared();
}

void CCustomProjectionDlg::DoDataExchange(CDataExchange* pDX)
{
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_CPRJ_TYPE, m_type);
  DDX_Control(pDX, IDC_CPRJ_PARAMETERS, m_parameters);
  DDX_Control(pDX, IDC_CPRJ_DATUM, m_datums);
  DDX_Text(pDX, IDC_CPRJ_NAME, m_name);
  // DDV_MaxChars also limits the edit itself when the dialog is filled, so typing stops at the
  // limit.
  DDV_MaxChars(pDX, m_name, 32);
  DDX_Text(pDX, IDC_CPRJ_REGION, m_region);
  DDV_MaxChars(pDX, m_region, 32);
  DDX_Text(pDX, IDC_CPRJ_NOTE, m_note);
  DDV_MaxChars(pDX, m_note, 256);
}

int CCustomProjectionDlg::SelectedType() const
{
  // Without a window, or with nothing selected (GetCurSel gives -1), the first type counts as
  // selected. The row methods can therefore be used before the dialog is open.
  const int type = m_type.m_hWnd ? m_type.GetCurSel() : 0;
  return type < 0 ? 0 : type;
}

int CCustomProjectionDlg::RowCount(int type)
{
  return static_cast<int>(TypeAt(type).rows.size());
}

const wchar_t* CCustomProjectionDlg::RowLabel(int type, int row)
{
  return HasRow(type, row) ? LabelOf(TypeAt(type).rows[static_cast<std::size_t>(row)]) : L"";
}

const wchar_t* CCustomProjectionDlg::TypeCode(int type)
{
  return TypeAt(type).code;
}

// The const overload does the lookup. Casting const away is valid because this overload is only
// called on a non-const object.
double* CCustomProjectionDlg::RowParameter(int row)
{
  return const_cast<double*>(static_cast<const CCustomProjectionDlg*>(this)->RowParameter(row));
}

// Maps a row of the selected type to the member that holds its value, or to null when the type has
// no such row. Types share these members: an origin latitude entered for Stereographic is still
// there after a switch to Cassini-Soldner, and row 0 may mean a different member for each type.
const double* CCustomProjectionDlg::RowParameter(int row) const
{
  const int type = SelectedType();
  if (!HasRow(type, row))
    return nullptr;
  switch (TypeAt(type).rows[static_cast<std::size_t>(row)]) {
  case par_OriginLatitude:
    return &m_originLatitude;
  case par_OriginLongitude:
    return &m_originLongitude;
  case par_CentralMeridian:
    return &m_centralMeridian;
  case par_AxisAzimuth:
    return &m_axisAzimuth;
  case par_NorthParallel:
    return &m_northParallel;
  case par_SouthParallel:
    return &m_southParallel;
  case par_OriginNorthing:
    return &m_originNorthing;
  case par_OriginEasting:
    return &m_originEasting;
  case par_Scale:
    break;
  }
  return &m_scale;
}

CString CCustomProjectionDlg::RowValueText(int row) const
{
  const double* value = RowParameter(row);
  if (!value)
    return CString();
  wchar_t buffer[128] = {};
  switch (KindOf(TypeAt(SelectedType()).rows[static_cast<std::size_t>(row)])) {
  case kind_Latitude:
    return m_pUnits->FormatLatitude(*value, buffer, 128);
  case kind_Longitude:
    return m_pUnits->FormatLongitude(*value, buffer, 128);
  case kind_Distance:
    // The list shows distances with three decimals, whereas the edit text uses the precision of
    // the unit system.
    return m_pUnits->FormatHDistance(*value, 3, buffer, 128);
  case kind_Scale:
    break;
  }
  CString text;
  // Eight decimals in at least ten characters: 0.9996 is shown as 0.99960000.
  text.Format(L"%10.8lf", *value);
  return text;
}

// Gives the text an in-place edit starts with. It uses the unit system's edit formats, and
// SetRowValue parses the result by the same row kind.
CString CCustomProjectionDlg::RowEditText(int row) const
{
  const double* value = RowParameter(row);
  if (!value)
    return CString();
  CString text;
  wchar_t buffer[128] = {};
  switch (KindOf(TypeAt(SelectedType()).rows[static_cast<std::size_t>(row)])) {
  case kind_Latitude: {
    CString edit;
    text.Format(L"%s", m_pUnits->FormatLatitudeForEdit(*value, edit));
    return text;
  }
  case kind_Longitude: {
    CString edit;
    text.Format(L"%s", m_pUnits->FormatLongitudeForEdit(*value, edit));
    return text;
  }
  case kind_Distance:
    return m_pUnits->FormatHDistanceForEdit(*value, m_pUnits->DistancePrecision(), buffer, 128);
  case kind_Scale:
    break;
  }
  text.Format(L"%10.8lf", *value);
  return text;
}

// Parses by the row's kind and stores straight into the member; a row the type lacks is ignored. A
// scale is read up to the first character that does not belong to a number, so an empty text gives
// 0. That is accepted here and refused by OnOK for the types that have a scale.
void CCustomProjectionDlg::SetRowValue(int row, const CString& text)
{
  double* value = RowParameter(row);
  if (!value)
    return;
  switch (KindOf(TypeAt(SelectedType()).rows[static_cast<std::size_t>(row)])) {
  case kind_Latitude:
    *value = m_pUnits->ParseLatitude(text);
    return;
  case kind_Longitude:
    *value = m_pUnits->ParseLongitude(text);
    return;
  case kind_Distance:
    *value = m_pUnits->ParseDistance(text);
    return;
  case kind_Scale:
    break;
  }
  *value = std::wcstod(text.GetString(), nullptr);
}

// Writes the selected type's values in catalogue order and returns how many there are. The
// caller's array must have room for the longest list, which is six values; Transverse Mercator
// fills five.
int CCustomProjectionDlg::CatalogueParameters(double* parameters) const
{
  const TypeInfo& info = TypeAt(SelectedType());
  for (std::size_t i = 0; i < info.catalogue.size(); ++i) {
    switch (info.catalogue[i]) {
    case par_OriginLatitude:
      parameters[i] = m_originLatitude;
      break;
    case par_OriginLongitude:
      parameters[i] = m_originLongitude;
      break;
    case par_CentralMeridian:
      parameters[i] = m_centralMeridian;
      break;
    case par_AxisAzimuth:
      parameters[i] = m_axisAzimuth;
      break;
    case par_NorthParallel:
      parameters[i] = m_northParallel;
      break;
    case par_SouthParallel:
      parameters[i] = m_southParallel;
      break;
    case par_OriginNorthing:
      parameters[i] = m_originNorthing;
      break;
    case par_OriginEasting:
      parameters[i] = m_originEasting;
      break;
    case par_Scale:
      parameters[i] = m_scale;
      break;
    }
  }
  return static_cast<int>(info.catalogue.size());
}

void CCustomProjectionDlg::FillParameterList()
{
  // An angle without a value is shown and kept as 0.
  for (double* angle : {&m_originLatitude, &m_originLongitude, &m_centralMeridian, &m_axisAzimuth,
                        &m_northParallel, &m_southParallel})
    if (*angle == GEO_UNSET)
      *angle = 0.0;
  // The list is rebuilt from the members each time, which also drops the selection, so callers
  // follow up with SelectRow.
  m_parameters.DeleteAllItems();
  const int type = SelectedType();
  for (int row = 0; row < RowCount(type); ++row) {
    const int item = m_parameters.InsertItem(row, RowLabel(type, row));
    m_parameters.SetItemText(item, 1, RowValueText(row));
  }
}

void CCustomProjectionDlg::SelectRow(int row)
{
  // Item -1 addresses all items, so this clears any earlier selection and focus before the one row
  // is marked.
  m_parameters.SetItemState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  m_parameters.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  // The selection mark is what F2 reads to find the row to edit, so it has to move together with
  // the visible selection.
  m_parameters.SetSelectionMark(row);
  m_parameters.EnsureVisible(row, FALSE);
  m_parameters.SetFocus();
}

BOOL CCustomProjectionDlg::OnInitDialog()
{
  // The base call attaches the control members to their windows, so it must come before the first
  // use of the combos and the list.
  CDialog::OnInitDialog();
  for (const TypeInfo& info : Types())
    m_type.AddString(info.name);
  // Selecting from code sends no change notification, so the parameter list is filled explicitly
  // further down.
  m_type.SetCurSel(0);

  {
    CWaitCursor wait;
    m_catalogueDatums = Catalogue().DatumNames();
  }
  if (m_catalogueDatums.empty()) {
    AfxMessageBox(velmora::ResourceString(IDS_CPRJ_DATUMS_PARSE_FAILED));
    return TRUE;
  }
  // Ignores case, and names that differ only in case keep the catalogue's order.
  std::stable_sort(m_catalogueDatums.begin(), m_catalogueDatums.end(), LessNoCase);
  // If no name matches the default, the first datum of the list is selected.
  int wgs84 = 0;
  for (std::size_t i = 0; i < m_catalogueDatums.size(); ++i) {
    const int item = m_datums.AddString(m_catalogueDatums[i]);
    if (m_catalogueDatums[i] == velmora::ResourceString(IDS_CPRJ_DEFAULT_ELLIPSOID))
      wgs84 = item;
  }
  m_datums.SetCurSel(wgs84);

  CRect client;
  m_parameters.GetClientRect(&client);
  m_parameters.InsertColumn(0, L"Name", LVCFMT_LEFT, client.Width() / 2);
  m_parameters.InsertColumn(1, L"Value", LVCFMT_LEFT, client.Width() / 2);
  m_parameters.SetExtendedStyle(m_parameters.GetExtendedStyle() | LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
  FillParameterList();
  SelectRow(0);
  m_editing = false;
  return FALSE; // the list has the focus
}

// Only the rows change with the type; the values stay in the members.
void CCustomProjectionDlg::OnTypeChange()
{
  FillParameterList();
  SelectRow(0);
}

// Opens an edit over the value cell of a row. The edit works on text only: the value is stored
// when OnEndEdit receives its closing notification.
void CCustomProjectionDlg::StartEdit(int row)
{
  if (!HasRow(SelectedType(), row))
    return;
  m_editing = true;
  CRect cell;
  if (!m_parameters.GetItemRect(row, &cell, LVIR_BOUNDS))
    return;
  CRect client;
  m_parameters.GetClientRect(&client);
  const int nameWidth = m_parameters.GetColumnWidth(0);
  const int valueWidth = m_parameters.GetColumnWidth(1);
  // The row's rectangle spans both columns, so the name column is skipped and the right edge is
  // kept inside the list. With columns of 100 in a client area 200 wide, left becomes 104 and
  // right the smaller of 201 and 200.
  cell.left += nameWidth + 4;
  cell.right = std::min<int>(cell.left + valueWidth - 3, client.right);

  LVCOLUMN column{};
  // GetColumn fills only the fields named in the mask, and the format is needed to give the edit
  // the column's alignment.
  column.mask = LVCF_FMT;
  m_parameters.GetColumn(1, &column);
  DWORD alignment = ES_LEFT;
  if ((column.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT)
    alignment = ES_RIGHT;
  else if ((column.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_CENTER)
    alignment = ES_CENTER;

  // The edit deletes itself when it ends, after reporting to this dialog.
  auto* edit = new CInPlaceEdit(row, 1, RowEditText(row), inplaceEdit_Real);
  if (!edit->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL | alignment, cell, &m_parameters,
                    IDC_CPRJ_VALUE_EDIT)) {
    // An edit that got no window will never end and delete itself, so it is deleted here and F2 is
    // enabled again.
    delete edit;
    m_editing = false;
  }
}

void CCustomProjectionDlg::OnClickParameters(NMHDR* pNMHDR, LRESULT* pResult)
{
  *pResult = 0;
  const auto* click = reinterpret_cast<const NMITEMACTIVATE*>(pNMHDR);
  LVHITTESTINFO hit{};
  hit.pt = click->ptAction;
  // The hit test gives -1 for a click outside the rows and also sets the column. Only the value
  // column opens an edit; a click on the name just selects.
  const int row = m_parameters.SubItemHitTest(&hit);
  if (row >= 0 && hit.iSubItem == 1)
    StartEdit(row);
}

void CCustomProjectionDlg::OnKeyDownParameters(NMHDR* pNMHDR, LRESULT* pResult)
{
  *pResult = 0;
  const auto* key = reinterpret_cast<const NMLVKEYDOWN*>(pNMHDR);
  // A second F2 is ignored while an edit is open. With no row marked the mark is -1, which
  // StartEdit turns down.
  if (key->wVKey == VK_F2 && !m_editing)
    StartEdit(m_parameters.GetSelectionMark());
}

void CCustomProjectionDlg::OnEndEdit(NMHDR* pNMHDR, LRESULT* pResult)
{
  *pResult = 0;
  const auto* info = reinterpret_cast<const NMLVDISPINFO*>(pNMHDR);
  // The list's own label editing would send the same notification, so the id tells the in-place
  // edit apart from it.
  if (pNMHDR->idFrom != IDC_CPRJ_VALUE_EDIT)
    return;
  const int row = info->item.iItem;
  // Escape keeps the row's value; any other end takes the text (an empty one, also for a text
  // that is no number, clears the row).
  if (info->item.state != 1)
    SetRowValue(row, info->item.pszText ? CString(info->item.pszText) : CString());
  FillParameterList();
  m_editing = false;
  // Tab and Down move on by one row and stop at the last: from row 4 of five, min(5, 4) stays at
  // 4. Shift+Tab and Up stop at row 0 in the same way. Any other way of ending the edit selects
  // the first row.
  const int last = RowCount(SelectedType()) - 1;
  int next = 0;
  switch (static_cast<int>(info->item.lParam)) {
  case inplaceExit_Tab:
  case inplaceExit_Down:
    next = std::min(row + 1, last);
    break;
  case inplaceExit_ShiftTab:
  case inplaceExit_Up:
    next = std::max(row - 1, 0);
    break;
  default:
    break;
  }
  SelectRow(std::clamp(next, 0, std::max(last, 0)));
}

// Opens the datum dialog on the values of the last accepted one and copies them back only after
// OK, so a cancelled dialog changes nothing. The catalogue is not touched until the projection
// itself is accepted.
void CCustomProjectionDlg::OnCustomDatum()
{
  CCustomDatumDlg datum(this);
  // Both dialogs must ask the same catalogue, or the name check there would not match the later
  // write.
  datum.m_pCatalogue = m_pCatalogue;
  datum.m_dx = m_datumDX;
  datum.m_dy = m_datumDY;
  datum.m_dz = m_datumDZ;
  datum.m_rx = m_datumRX;
  datum.m_ry = m_datumRY;
  datum.m_rz = m_datumRZ;
  datum.m_scale = m_datumScale;
  datum.m_name = m_datumName;
  datum.m_ellipsoid = m_datumEllipsoid;
  datum.m_note = m_datumNote;
  if (datum.DoModal() != IDOK)
    return;
  m_datumDX = datum.m_dx;
  m_datumDY = datum.m_dy;
  m_datumDZ = datum.m_dz;
  m_datumRX = datum.m_rx;
  m_datumRY = datum.m_ry;
  m_datumRZ = datum.m_rz;
  m_datumScale = datum.m_scale;
  m_datumName = datum.m_name;
  m_datumEllipsoid = datum.m_ellipsoid;
  m_datumNote = datum.m_note;
  m_customDatumDefined = datum.m_newDatum;
  // The custom datum is the list's last item, after the catalogue's; a second one replaces it.
  if (m_datums.GetCount() != static_cast<int>(m_catalogueDatums.size()))
    m_datums.DeleteString(static_cast<UINT>(m_datums.GetCount() - 1));
  m_datums.AddString(m_datumName);
  m_datums.SetCurSel(m_datums.GetCount() - 1);
}

// Checks everything that can be checked before the first write, and each refusal leaves the dialog
// open with its values. The order matters from the datum on: it is added before the projection
// that names it.
void CCustomProjectionDlg::OnOK()
{
  CWaitCursor wait;
  if (!UpdateData(TRUE))
    return;
  const int type = SelectedType();
  switch (type) {
  case customProjection_TransverseMercator:
  case customProjection_DoubleStereographic:
  case customProjection_Stereographic:
  case customProjection_ObliqueMercator:
    // Cassini-Soldner and the two conic types have no scale row, so their users could not correct
    // a bad scale and are not asked to.
    if (m_scale <= 0.0) {
      AfxMessageBox(L"Scale must be greater than 0.");
      return;
    }
    break;
  case customProjection_LambertConformalConic:
  case customProjection_AlbersEqualArea:
    // Compares the angles in radians without regard to which is larger. The starting parallels
    // differ by about 0.07, far above the limit of about 0.0000048.
    if (std::fabs(m_northParallel - m_southParallel) < kOneArcSecond) {
      AfxMessageBox(L"North and south standard parallels cannot be the same.");
      return;
    }
    break;
  default:
    break;
  }
  if (m_name.IsEmpty()) {
    AfxMessageBox(L"Name field must not be empty.");
    return;
  }
  if (m_region.IsEmpty()) {
    AfxMessageBox(L"Region field must not be empty.");
    return;
  }
  if (Catalogue().ProjectionExists(m_name)) {
    // A predefined projection can't be replaced, so the overwrite question is asked only for a
    // projection the user added.
    if (!Catalogue().IsUserProjection(m_name)) {
      AfxMessageBox(
          Formatted(L"%s exists as a predefined projection. Please select a different name.", m_name));
      return;
    }
    if (AfxMessageBox(Formatted(L"%s exists in userprojections.xml. Would you like to overwrite it?", m_name),
                      MB_YESNO) != IDYES)
      return;
  }
  CString datumName;
  // A custom datum new to the catalogue is taken out again when its projection cannot be added, so
  // the catalogue keeps both or neither and a second OK starts from the same catalogue.
  bool datumAdded = false;
  if (m_customDatumDefined) {
    // Has to be asked before AddDatum, after which the name would exist in either case.
    datumAdded = !Catalogue().DatumExists(m_datumName);
    const double shifts[3] = {m_datumDX, m_datumDY, m_datumDZ};
    const double rotations[3] = {m_datumRX, m_datumRY, m_datumRZ};
    if (!Catalogue().AddDatum(m_datumName, shifts, rotations, m_datumScale, m_datumEllipsoid, m_datumNote)) {
      AfxMessageBox(L"Program failed to write userdatums.xml file.");
      return;
    }
    datumName = m_datumName;
  } else if (m_datums.GetCurSel() >= 0) {
    m_datums.GetLBText(m_datums.GetCurSel(), datumName);
  }
  // Six is the length of the longest catalogue list in Types(); a type with more parameters needs
  // a larger array here.
  double parameters[6] = {};
  const int count = CatalogueParameters(parameters);
  if (!Catalogue().AddProjection(m_name, m_region, TypeCode(type), count, parameters, datumName, m_note)) {
    if (datumAdded)
      Catalogue().RemoveDatum(m_datumName);
    AfxMessageBox(L"Program failed to write userprojections.xml file.");
    return;
  }
  // Ends the dialog directly, since UpdateData has already run and CDialog::OnOK would repeat it.
  EndDialog(IDOK);
}
