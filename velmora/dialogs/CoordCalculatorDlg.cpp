/*
 * Converts one point between geodetic and projected grid coordinates, and writes the result as a
 * text report. Choosing a leaf of the projection tree refills the datum list, but nothing is
 * computed before OnConvert, which reads the edits, sets up the dialog's own transformation, runs
 * the direct or inverse chain and shows the outcome. m_grid, m_separation and the geocentric
 * arrays hold values between calls, with GEO_UNSET for an empty one. OnInitDialog makes the unit
 * system and the transformation; OnDestroy releases them. OnSave gathers control texts and members
 * for FormatCoordCalculatorReport.
 */
#include "velmora/dialogs/CoordCalculatorDlg.h"

#include "morvath/ProjectionFactory.h"
#include "morvath/ProjectionSystem.h"
#include "morvath/StdTransform.h"
#include "pemrin/QuantityUnits.h"
#include "platform/base/AtomicFile.h"
#include "platform/base/WinTime.h"
#include "platform/mfc/CommonDialogs.h"
#include "velmora/StringManager.h"
#include "velmora/resources/CoordCalculatorResource.h"
#include "zentha/GeoTypes.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <numbers>
#include <string>

namespace {

// The open-file and save-file dialogs: no read-only box, sizable; the save dialog asks before
// it overwrites.
constexpr DWORD kOpenFlags = OFN_HIDEREADONLY | OFN_ENABLESIZING;
constexpr DWORD kSaveFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_ENABLESIZING;

// The conversion goes to an ANSI code page, so characters that page lacks do not survive in the
// report.
std::string Narrow(const CString& text)
{
  return std::string(CStringA(text).GetString());
}

std::string Label(UINT id)
{
  return Narrow(velmora::ResourceString(id));
}

// Formats in two passes, the first only to learn the length, so a long path or name is never cut
// off by a fixed buffer.
void Append(std::string& out, const char* format, ...)
{
  va_list args;
  va_start(args, format);
  // The first vsnprintf uses up its argument list, so the second pass needs a copy taken
  // beforehand.
  va_list again;
  va_copy(again, args);
  const int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  // A negative length means a formatting error and zero means no text; in both cases nothing is
  // appended.
  if (length > 0) {
    // The extra character is room for the terminator vsnprintf writes, and the resize drops it
    // again: a 4-character piece is formatted into 5 and cut back to 4.
    std::string piece(static_cast<std::size_t>(length) + 1, '\0');
    std::vsnprintf(piece.data(), piece.size(), format, again);
    piece.resize(static_cast<std::size_t>(length));
    out += piece;
  }
  va_end(again);
}

// The largest separation (m) that shows as 0.000.
constexpr double kZeroSeparation = 0.0005;

// The exact comparison works because GEO_UNSET is stored as a marker, not computed. NaN and
// infinities count as unset too, so a failed calculation is not taken for a coordinate.
bool Unset(double value)
{
  return value == GEO_UNSET || !std::isfinite(value);
}

} // namespace

// ----- The report ---------------------------------------------------------------------------------

std::string FormatCoordCalculatorReport(const CoordCalculatorReport& r)
{
  // The text is built with bare line feeds and gets its carriage returns in one pass at the end,
  // so the formats here must not contain carriage returns of their own.
  std::string text;
  Append(text, "%s: %s\n", Label(IDS_CC_RUNTIME).c_str(), Narrow(r.runtime).c_str());
  Append(text, "%s: %s\n\n", Label(IDS_CC_FILE_NAME).c_str(), Narrow(r.path).c_str());
  Append(text, "%s%s\n\n", Label(IDS_CC_PROJECTION_PREFIX).c_str(), Narrow(r.projectionName).c_str());
  Append(text, "%s%s\n", Label(IDS_CC_ELLIPSOID_PREFIX).c_str(), Narrow(r.ellipsoidName).c_str());
  Append(text, "a = %11.3lf m, 1/f = %13.9lf\n\n", r.semiMajorAxis, r.inverseFlattening);
  Append(text, "%s%s\n", Label(IDS_CC_DATUM_PREFIX).c_str(), Narrow(r.datumName).c_str());
  Append(text, "%s R1 = %9.5lf\", R2 = %9.5lf\", R3 = %9.5lf\"\n", Label(IDS_CC_ROTATIONS).c_str(),
         r.rotations[0], r.rotations[1], r.rotations[2]);
  Append(text, "%s T1 = %6.3lf m, T2 = %6.3lf m, T3 = %6.3lf m\n", Label(IDS_CC_TRANSLATIONS).c_str(),
         r.translations[0], r.translations[1], r.translations[2]);
  // The scale is printed as its difference from one: a stored 0.000001 appears as 0.9999990000.
  Append(text, "%s s = %12.10lf\n\n", Label(IDS_CC_SCALE).c_str(), 1.0 - r.scale);
  // At most one geoid line is written. A geoid in use wins even if a separation is set; without
  // one, a separation of 41.25 gets the manual-entry label and 0.0003 gets no line.
  if (r.geoidInUse)
    Append(text, "%s%s (%s)\n\n", Label(IDS_CC_GEOID_PREFIX).c_str(), Narrow(r.geoidName).c_str(),
           Narrow(r.geoidDatumName).c_str());
  // A separation that shows as zero is the rounding of a conversion without a geoid, not an entry.
  else if (!Unset(r.separation) && std::fabs(r.separation) >= kZeroSeparation)
    Append(text, "%s%s\n\n", Label(IDS_CC_GEOID_PREFIX).c_str(), Label(IDS_CC_MANUAL_ENTRY).c_str());
  Append(text, "%s (%s)\n", Label(IDS_CC_GRID_COORDINATES).c_str(), Narrow(r.projectionName).c_str());
  // The first and second texts arrive in display order already, so only their labels are swapped
  // here, never the values.
  const bool eastFirst = r.coordOrder == coords_ENE || r.coordOrder == coords_XYZ;
  Append(text, "%-11s %12s\n", Label(eastFirst ? IDS_CC_EAST : IDS_CC_NORTH).c_str(),
         Narrow(r.first).c_str());
  Append(text, "%-11s %12s\n", Label(eastFirst ? IDS_CC_NORTH : IDS_CC_EAST).c_str(),
         Narrow(r.second).c_str());
  Append(text, "%-11s %12s\n\n", Label(IDS_CC_ELEVATION).c_str(), Narrow(r.elevation).c_str());
  Append(text, "%-11s %12s\n\n", Label(IDS_CC_GEOID_HEIGHT).c_str(), Narrow(r.separationText).c_str());
  const auto geodetic = [&](const CString& lat, const CString& lon, const CString& height) {
    Append(text, "%-16s %-17s\n", Label(IDS_CC_LATITUDE).c_str(), Narrow(lat).c_str());
    Append(text, "%-16s %-17s\n", Label(IDS_CC_LONGITUDE).c_str(), Narrow(lon).c_str());
    Append(text, "%-16s %-17s\n\n", Label(IDS_CC_ELLIPSOIDAL_HEIGHT).c_str(), Narrow(height).c_str());
  };
  // Unset geocentric values print as the tiny number they hold, "0.000".
  const auto ecef = [&](const double xyz[3]) {
    Append(text, "%s %12.3lf m\n", Label(IDS_CC_X).c_str(), xyz[0]);
    Append(text, "%s %12.3lf m\n", Label(IDS_CC_Y).c_str(), xyz[1]);
    Append(text, "%s %12.3lf m\n\n", Label(IDS_CC_Z).c_str(), xyz[2]);
  };
  Append(text, "%s (WGS84)\n", Label(IDS_CC_GEODETIC_COORDINATES).c_str());
  geodetic(r.wgsLatitude, r.wgsLongitude, r.wgsHeight);
  Append(text, "%s (WGS84)\n", Label(IDS_CC_ECEF_COORDINATES).c_str());
  ecef(r.wgsEcef);
  Append(text, "%s (%s)\n", Label(IDS_CC_GEODETIC_COORDINATES).c_str(), Narrow(r.datumName).c_str());
  geodetic(r.localLatitude, r.localLongitude, r.localHeight);
  Append(text, "%s (%s)\n", Label(IDS_CC_ECEF_COORDINATES).c_str(), Narrow(r.datumName).c_str());
  ecef(r.localEcef);

  // Text-mode line ends.
  std::string out;
  // The extra sixteenth is only an estimate of the carriage returns to come: 1600 characters
  // reserve 1700, and the string still grows if there are more lines.
  out.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    if (c == '\n')
      out += '\r';
    out += c;
  }
  return out;
}

// ----- The dialog ---------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CCoordCalculatorDlg, CDialog)
ON_WM_DESTROY()
ON_BN_CLICKED(IDC_CC_DIRECT, &CCoordCalculatorDlg::OnDirect)
ON_BN_CLICKED(IDC_CC_INVERSE, &CCoordCalculatorDlg::OnInverse)
ON_BN_CLICKED(IDC_CC_INPUT_WGS, &CCoordCalculatorDlg::OnInputWgs)
ON_BN_CLICKED(IDC_CC_INPUT_LOCAL, &CCoordCalculatorDlg::OnInputLocal)
ON_BN_CLICKED(IDC_CC_CONVERT, &CCoordCalculatorDlg::OnConvert)
ON_BN_CLICKED(IDC_CC_GEOID_BROWSE, &CCoordCalculatorDlg::OnBrowseGeoid)
ON_BN_CLICKED(IDC_CC_SAVE, &CCoordCalculatorDlg::OnSave)
ON_NOTIFY(TVN_SELCHANGED, IDC_CC_PROJECTION_TREE, &CCoordCalculatorDlg::OnProjectionChanged)
ON_CBN_SELENDOK(IDC_CC_DATUM_LIST, &CCoordCalculatorDlg::OnDatumSelected)
ON_CBN_SELENDOK(IDC_CC_COORD_ORDER, &CCoordCalculatorDlg::OnOrderSelected)
END_MESSAGE_MAP()

CCoordCalculatorDlg::CCoordCalculatorDlg(jp_Calvoro::CStdTransform* transformation, CWnd* parent)
    : CDialog(IDD_COORD_CALCULATOR, parent), m_separation(GEO_UNSET)
{
  for (int i = 0; i < 3; ++i)
    m_wgsEcef[i] = m_localEcef[i] = GEO_UNSET;
  m_grid.SetGrid(GEO_UNSET, GEO_UNSET, GEO_UNSET);
  if (!transformation)
    return;
  // Only texts are taken from the caller's transformation; the pointer is not stored, and
  // conversions run on the dialog's own instance.
  if (jp_Calvoro::CProjectionSystem* projection = transformation->GetProjection()) {
    m_projectionId = projection->GetProjectionID().Left(kMaxProjectionId);
    // Kept so that FillDatums can preselect this datum whenever the chosen projection offers it.
    m_callerDatum = projection->GetDatumName();
  }
  m_geoidPath = transformation->GetGeoidFilePath();
}

CCoordCalculatorDlg::~CCoordCalculatorDlg()
{
  // Releases a unit system that OnDestroy has not already released; the pointer is cleared at both
  // places so that one instance is not released twice.
  CQuantityUnits::DestroyLocalInstance(m_pUnits);
  m_pUnits = nullptr;
}

INT_PTR CCoordCalculatorDlg::RunFileDialog(CFileDialog& dialog)
{
  return dialog.DoModal();
}

void CCoordCalculatorDlg::DoDataExchange(CDataExchange* pDX)
{
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_CC_PROJECTION_TREE, m_tree);
  DDX_Control(pDX, IDC_CC_DATUM_LIST, m_datums);
  DDX_Control(pDX, IDC_CC_GEOID_FILE, m_geoidFile);
  DDX_Control(pDX, IDC_CC_PROJECTION_LABEL, m_projectionLabel);
  DDX_Control(pDX, IDC_CC_ELLIPSOID_LABEL, m_ellipsoidLabel);
  DDX_Control(pDX, IDC_CC_DATUM_LABEL, m_datumLabel);
  DDX_Control(pDX, IDC_CC_GEOID_LABEL, m_geoidLabel);
  DDX_Control(pDX, IDC_CC_LOCAL_HEADING, m_localHeading);
  DDX_Control(pDX, IDC_CC_FIRST_LABEL, m_firstLabel);
  DDX_Control(pDX, IDC_CC_SECOND_LABEL, m_secondLabel);
  DDX_Control(pDX, IDC_CC_ELEVATION_LABEL, m_elevationLabel);
  DDX_LatitudeControl(pDX, IDC_CC_WGS_LATITUDE, m_wgsLatitude);
  DDX_LongitudeControl(pDX, IDC_CC_WGS_LONGITUDE, m_wgsLongitude);
  DDX_VerticalDistanceControl(pDX, IDC_CC_WGS_HEIGHT, m_wgsHeight);
  DDX_LatitudeControl(pDX, IDC_CC_LOCAL_LATITUDE, m_localLatitude);
  DDX_LongitudeControl(pDX, IDC_CC_LOCAL_LONGITUDE, m_localLongitude);
  DDX_VerticalDistanceControl(pDX, IDC_CC_LOCAL_HEIGHT, m_localHeight);
  DDX_HorizontalDistanceControl(pDX, IDC_CC_FIRST, m_first);
  DDX_HorizontalDistanceControl(pDX, IDC_CC_SECOND, m_second);
  DDX_VerticalDistanceControl(pDX, IDC_CC_ELEVATION, m_elevation);
  // The conversion code works with m_separation, not with the edit's value. The member is
  // therefore copied into the edit before it is displayed, and back only after the edit has been
  // read.
  if (!pDX->m_bSaveAndValidate)
    m_separationEdit.m_value = m_separation;
  DDX_VerticalDistanceControl(pDX, IDC_CC_SEPARATION, m_separationEdit);
  if (pDX->m_bSaveAndValidate)
    m_separation = m_separationEdit.m_value;
  // The grid point takes the edits' values in the order they were shown in; only then does the
  // order list store a newly chosen order.
  DDX_CoordinateControl(pDX, IDC_CC_COORDINATE_ENTRY, m_coordinates);
  DDX_CoordDisplayControl(pDX, IDC_CC_COORD_ORDER, m_order);
}

BOOL CCoordCalculatorDlg::OnInitDialog()
{
  // An instance left from an earlier opening is released before the pointer is overwritten.
  CQuantityUnits::DestroyLocalInstance(m_pUnits);
  m_pUnits = CQuantityUnits::LocalInstance();
  // The base class call below runs DoDataExchange, which puts the edits' values on screen, so
  // units and unset values have to be in place before it. The controls have no windows until that
  // call, so everything that touches them comes after it.
  for (VU21Edit* edit : std::initializer_list<VU21Edit*>{
           &m_wgsLatitude, &m_wgsLongitude, &m_wgsHeight, &m_localLatitude, &m_localLongitude, &m_localHeight,
           &m_first, &m_second, &m_elevation, &m_separationEdit})
    edit->SetUnits(m_pUnits);
  m_wgsLatitude.m_value = m_wgsLongitude.m_value = m_wgsHeight.m_value = GEO_UNSET;
  m_localLatitude.m_value = m_localLongitude.m_value = m_localHeight.m_value = GEO_UNSET;
  m_separationEdit.m_value = GEO_UNSET;
  CDialog::OnInitDialog();

  // The radio buttons are set before OnDirect runs, because it reads them to decide which geodetic
  // fields can be edited.
  CheckRadioButton(IDC_CC_DIRECT, IDC_CC_INVERSE, IDC_CC_DIRECT);
  CheckRadioButton(IDC_CC_INPUT_WGS, IDC_CC_INPUT_LOCAL, IDC_CC_INPUT_WGS);
  OnDirect();
  // There is nothing to save until OnConvert has run, which enables the button.
  if (CWnd* save = GetDlgItem(IDC_CC_SAVE))
    save->EnableWindow(FALSE);
  SetEditable(m_localLatitude, false);
  SetEditable(m_localLongitude, false);
  SetEditable(m_localHeight, false);
  SetEditable(m_separationEdit, false);

  m_projectionLabel.SetWindowText(L"");
  m_ellipsoidLabel.SetWindowText(L"");
  m_datumLabel.SetWindowText(velmora::ResourceString(IDS_CC_DATUM_PREFIX));
  m_datums.AddString(L"");
  m_geoidLabel.SetWindowText(L"");
  m_localHeading.SetWindowText(velmora::ResourceString(IDS_CC_LOCAL));

  for (int i = 0; i < 3; ++i)
    m_wgsEcef[i] = m_localEcef[i] = GEO_UNSET;
  // Provisional: a path alone sets the flag here. OnConvert sets it again from the outcome when it
  // loads the file.
  m_geoidInUse = !m_geoidPath.IsEmpty();
  m_geoidFile.SetWindowText(m_geoidPath);
  m_selected = -1;
  m_grid.SetGrid(GEO_UNSET, GEO_UNSET, GEO_UNSET);

  BindCoordinates();
  m_order.Initialise(m_pUnits);

  m_transform = std::make_unique<jp_Calvoro::CStdTransform>();
  // The NADCON mode is a static setting of CProjectionSystem, not part of one transformation, so
  // it is remembered here and put back in OnDestroy.
  m_nadconMode = jp_Calvoro::CProjectionSystem::IsNadconMode();
  m_transform->SetReferenceFrameRotation(Rotation());

  // The identifier to find is held apart: a selection change while the tree is refilled empties
  // the dialog's own.
  const CString wanted = m_projectionId;
  HTREEITEM found = nullptr;
  // Fills the tree together with m_ids and m_names; a leaf's item data is its index into both,
  // which SelectProjection depends on.
  jp_Calvoro::GetProjectionFactory().GetProjectionTree(&m_tree, wanted.GetString(), &m_ids, found, 0,
                                                       &m_names, nullptr, nullptr);
  m_datums.SetCurSel(0);
  if (found) {
    // Selecting the item sends TVN_SELCHANGED, and through it SelectProjection sets m_selected and
    // the identifier.
    m_tree.SelectItem(found);
    m_tree.EnsureVisible(found);
  }
  // Called directly as well, so that the datum list and the labels are filled in when the wanted
  // projection was not found and no item was selected.
  FillDatums();
  UpdateData(FALSE);
  return TRUE;
}

void CCoordCalculatorDlg::OnDestroy()
{
  CDialog::OnDestroy();
  CQuantityUnits::DestroyLocalInstance(m_pUnits);
  m_pUnits = nullptr;
  // The edits are members and outlive the window, so each must give up its pointer to the released
  // unit system.
  for (VU21Edit* edit : std::initializer_list<VU21Edit*>{
           &m_wgsLatitude, &m_wgsLongitude, &m_wgsHeight, &m_localLatitude, &m_localLongitude, &m_localHeight,
           &m_first, &m_second, &m_elevation, &m_separationEdit})
    edit->SetUnits(nullptr);
  jp_Calvoro::CProjectionSystem::SetNADCONMode(m_nadconMode);
  m_transform.reset();
}

// Read-only rather than disabled, so that results can still be selected and copied. The handle
// test lets it be called while the edit has no window.
void CCoordCalculatorDlg::SetEditable(CEdit& edit, bool editable)
{
  if (edit.m_hWnd)
    edit.SetReadOnly(editable ? FALSE : TRUE);
}

// Ties m_grid to the three edits and their labels. It is run again after a change of coordinate
// order, which decides what the first and second edits stand for.
void CCoordCalculatorDlg::BindCoordinates()
{
  m_coordinates.Initialise(&m_grid, &m_first, &m_second, &m_elevation, &m_firstLabel, &m_secondLabel,
                           &m_elevationLabel, m_pUnits, false, 0, coordedit_Words);
}

// Half a turn for the south-azimuth order, otherwise zero, also when there is no unit system.
// OnConvert asks again each time, so a changed order takes effect with the next conversion.
double CCoordCalculatorDlg::Rotation() const
{
  return m_pUnits && m_pUnits->Coords() == coords_XYZSouthAzimuth ? std::numbers::pi : 0.0;
}

// Gives an empty text when the dialog has no such control.
CString CCoordCalculatorDlg::ControlText(int id) const
{
  CString text;
  if (CWnd* control = GetDlgItem(id))
    control->GetWindowText(text);
  return text;
}

// ----- Modes ----------------------------------------------------------------------------------------

void CCoordCalculatorDlg::OnDirect()
{
  // Reading the radio buttons again restores the earlier WGS84 or local choice after a spell in
  // inverse mode, since OnInverse disables them without clearing them.
  const bool wgs = IsDlgButtonChecked(IDC_CC_INPUT_WGS) == BST_CHECKED;
  const bool local = IsDlgButtonChecked(IDC_CC_INPUT_LOCAL) == BST_CHECKED;
  SetEditable(m_wgsLatitude, wgs);
  SetEditable(m_wgsLongitude, wgs);
  SetEditable(m_wgsHeight, wgs);
  SetEditable(m_localLatitude, local);
  SetEditable(m_localLongitude, local);
  SetEditable(m_localHeight, local);
  SetEditable(m_first, false);
  SetEditable(m_second, false);
  SetEditable(m_elevation, false);
  SetEditable(m_separationEdit, false);
  for (int id : {IDC_CC_INPUT_WGS, IDC_CC_INPUT_LOCAL})
    if (CWnd* radio = GetDlgItem(id))
      radio->EnableWindow(TRUE);
}

// The grid fields become the input and both geodetic sets become results. The separation field is
// not touched: it is read-only in both modes.
void CCoordCalculatorDlg::OnInverse()
{
  for (CEdit* edit : std::initializer_list<CEdit*>{&m_wgsLatitude, &m_wgsLongitude, &m_wgsHeight,
                                                   &m_localLatitude, &m_localLongitude, &m_localHeight})
    SetEditable(*edit, false);
  SetEditable(m_first, true);
  SetEditable(m_second, true);
  SetEditable(m_elevation, true);
  for (int id : {IDC_CC_INPUT_WGS, IDC_CC_INPUT_LOCAL})
    if (CWnd* radio = GetDlgItem(id))
      radio->EnableWindow(FALSE);
}

// Only one geodetic set is editable at a time, since OnConvert derives the other from it.
void CCoordCalculatorDlg::OnInputWgs()
{
  SetEditable(m_wgsLatitude, true);
  SetEditable(m_wgsLongitude, true);
  SetEditable(m_wgsHeight, true);
  SetEditable(m_localLatitude, false);
  SetEditable(m_localLongitude, false);
  SetEditable(m_localHeight, false);
}

void CCoordCalculatorDlg::OnInputLocal()
{
  SetEditable(m_wgsLatitude, false);
  SetEditable(m_wgsLongitude, false);
  SetEditable(m_wgsHeight, false);
  SetEditable(m_localLatitude, true);
  SetEditable(m_localLongitude, true);
  SetEditable(m_localHeight, true);
}

void CCoordCalculatorDlg::OnOrderSelected()
{
  // This step reads the edits into m_grid under the old order and then stores the new one;
  // rebinding and refreshing afterwards show the same point in its new places. With north 5000 and
  // east 2000, a change from north-first to east-first turns the edits from 5000, 2000 into 2000,
  // 5000. Rebinding first would swap the meaning of the typed numbers.
  UpdateData(TRUE);
  BindCoordinates();
  m_coordinates.Refresh();
}

// ----- Projection and datum ---------------------------------------------------------------------------

void CCoordCalculatorDlg::OnProjectionChanged(NMHDR*, LRESULT* pResult)
{
  SelectProjection();
  if (pResult)
    *pResult = 0;
}

void CCoordCalculatorDlg::SelectProjection()
{
  if (!m_tree.m_hWnd)
    return;
  HTREEITEM item = m_tree.GetSelectedItem();
  CWnd* convert = GetDlgItem(IDC_CC_CONVERT);
  // Only a leaf is a projection. A branch or no selection clears the identifier and disables the
  // Convert button, so an earlier choice cannot be converted by mistake.
  if (!item || m_tree.ItemHasChildren(item)) {
    if (convert)
      convert->EnableWindow(FALSE);
    m_selected = -1;
    m_projectionId.Empty();
    m_projectionName.Empty();
  } else {
    if (convert)
      convert->EnableWindow(TRUE);
    // An index outside m_ids leaves the identifier empty, which OnConvert refuses.
    m_selected = static_cast<int>(m_tree.GetItemData(item));
    m_projectionId = m_selected >= 0 && m_selected < m_ids.GetSize() ? m_ids[m_selected] : CString();
  }
  FillDatums();
}

void CCoordCalculatorDlg::FillDatums()
{
  if (!m_datums.m_hWnd)
    return;
  // The list and both arrays are rebuilt together because ApplyDatumSelection uses the list
  // position as an index into m_ellipsoids; the list has to keep the order in which the names are
  // added.
  m_datums.ResetContent();
  m_datumNames.RemoveAll();
  m_ellipsoids.RemoveAll();
  if (m_selected < 0) {
    m_projectionName.Empty();
    m_datums.AddString(L"");
  } else {
    m_projectionName = m_selected < m_names.GetSize() ? m_names[m_selected] : CString();
    jp_Calvoro::GetProjectionFactory().GetAvailableDatumsPerProjection(m_projectionId.GetString(),
                                                                       &m_datumNames, &m_ellipsoids);
    for (int i = 0; i < m_datumNames.GetSize(); ++i) {
      const int item = m_datums.AddString(m_datumNames[i]);
      if (m_datumNames[i] == m_callerDatum)
        m_datums.SetCurSel(item);
    }
  }
  m_projectionLabel.SetWindowText(velmora::ResourceString(IDS_CC_PROJECTION_PREFIX) + m_projectionName);
  // The first row is the fallback when the caller's datum is not among those offered.
  if (m_datums.GetCurSel() < 0)
    m_datums.SetCurSel(0);
  ApplyDatumSelection();
}

void CCoordCalculatorDlg::OnDatumSelected()
{
  ApplyDatumSelection();
}

// Sets the ellipsoid label and the heading over the local fields to suit the chosen datum. No
// numbers change; OnConvert reads the choice from the list itself.
void CCoordCalculatorDlg::ApplyDatumSelection()
{
  const int selected = m_datums.GetCurSel();
  if (selected >= 0 && selected < m_ellipsoids.GetSize())
    m_ellipsoidLabel.SetWindowText(velmora::ResourceString(IDS_CC_ELLIPSOID_PREFIX) + m_ellipsoids[selected]);
  CString datum;
  if (selected >= 0)
    m_datums.GetLBText(selected, datum);
  m_localHeading.SetWindowText(datum);
}

// ----- Geoid -------------------------------------------------------------------------------------------

void CCoordCalculatorDlg::OnBrowseGeoid()
{
  CFileDialog dialog(TRUE, nullptr, nullptr, kOpenFlags, velmora::ResourceString(IDS_CC_GEOID_FILTER), this);
  // Only the path is entered here; the file is loaded by the next OnConvert, just as for a path
  // already shown at opening.
  if (RunFileDialog(dialog) == IDOK)
    m_geoidFile.SetWindowText(dialog.GetPathName());
}

// ----- Convert -----------------------------------------------------------------------------------------

bool CCoordCalculatorDlg::GridUnset()
{
  // One missing value is enough: the inverse conversion needs all three, elevation included.
  return Unset(m_grid.Northing()) || Unset(m_grid.Easting()) || Unset(m_grid.Elevation());
}

// Clears everything a direct conversion produces but keeps the geodetic set the user typed, so it
// can be corrected and tried again.
void CCoordCalculatorDlg::ClearDirectResults(bool wgsInput)
{
  CLatitudeEdit& lat = wgsInput ? m_localLatitude : m_wgsLatitude;
  CLongitudeEdit& lon = wgsInput ? m_localLongitude : m_wgsLongitude;
  CVerticalDistanceEdit& height = wgsInput ? m_localHeight : m_wgsHeight;
  lat.m_value = lon.m_value = height.m_value = GEO_UNSET;
  for (int i = 0; i < 3; ++i)
    m_wgsEcef[i] = m_localEcef[i] = GEO_UNSET;
  m_grid.SetGrid(GEO_UNSET, GEO_UNSET, GEO_UNSET);
  m_separation = GEO_UNSET;
}

// Leaves m_grid alone, because in inverse mode it is the user's input.
void CCoordCalculatorDlg::ClearInverseResults()
{
  m_wgsLatitude.m_value = m_wgsLongitude.m_value = m_wgsHeight.m_value = GEO_UNSET;
  m_localLatitude.m_value = m_localLongitude.m_value = m_localHeight.m_value = GEO_UNSET;
  m_separation = GEO_UNSET;
}

void CCoordCalculatorDlg::OnConvert()
{
  // The transformation exists only between OnInitDialog and OnDestroy.
  if (!m_transform)
    return;
  // A conversion needs a projection of the catalogue: the marker text, no leaf chosen (the
  // caller's projection was not found) or an identifier the catalogue no longer lists are refused.
  if (m_projectionId == velmora::ResourceString(IDS_CC_REF_ALIGNMENT) || m_selected < 0 ||
      m_projectionId.IsEmpty() || !jp_Calvoro::GetProjectionFactory().DoesProjectionExist(m_projectionId)) {
    AfxMessageBox(velmora::ResourceString(IDS_CC_SELECT_PROJECTION), MB_OK | MB_ICONSTOP);
    return;
  }
  // Comes after the refusals above, so a refused conversion leaves the stored values as they were.
  UpdateData(TRUE);

  CString datum;
  if (m_datums.GetCount() > 0 && m_datums.GetCurSel() >= 0)
    m_datums.GetLBText(m_datums.GetCurSel(), datum);
  // A failure does not return here: the flag makes both chains below fail, which clears their
  // results, and it keeps OnSave from writing a report.
  m_projectionBuilt = m_transform->SetProjection(m_projectionId, datum) != 0;
  m_transform->SetUseProjection(1);

  CString path;
  m_geoidFile.GetWindowText(path);
  if (!path.IsEmpty()) {
    // With a geoid file the old separation is dropped, so the inverse chain adds nothing of its
    // own to the elevation. Without a file it is kept and added there.
    m_separation = GEO_UNSET;
    // An unchanged path keeps the geoid already loaded.
    if (path != m_transform->GetGeoidFilePath()) {
      // A file that does not load leaves no geoid behind, not the one loaded before.
      m_transform->ResetGeoid(TRUE);
      const std::wstring full = path.GetString();
      const std::size_t slash = full.find_last_of(L"\\/");
      // Cuts just after the last slash of either kind: "D:\geo\north.bin" gives the folder
      // "D:\geo\" and the file "north.bin". A bare file name gives an empty folder.
      const std::size_t split = slash == std::wstring::npos ? 0 : slash + 1;
      m_transform->SetGeoidFolder(CString(full.substr(0, split).c_str()));
      m_geoidInUse = m_transform->SetGeoidFile(CString(full.substr(split).c_str()), 1) != 0 &&
                     m_transform->IsGeoidSet() != 0;
    }
  } else {
    m_geoidInUse = false;
    m_transform->ResetGeoid(TRUE);
  }
  m_transform->SetReferenceFrameRotation(Rotation());

  if (IsDlgButtonChecked(IDC_CC_DIRECT) == BST_CHECKED) {
    // WGS84 is also the input when neither radio button is checked.
    const bool wgsInput = IsDlgButtonChecked(IDC_CC_INPUT_LOCAL) != BST_CHECKED;
    double wgs[3] = {m_wgsLatitude.m_value, m_wgsLongitude.m_value, m_wgsHeight.m_value};
    double local[3] = {m_localLatitude.m_value, m_localLongitude.m_value, m_localHeight.m_value};
    const double* input = wgsInput ? wgs : local;
    bool ok = m_projectionBuilt && !Unset(input[0]) && !Unset(input[1]) && !Unset(input[2]);
    // Each step runs only if the one before it succeeded, and all of them work on local arrays.
    // The members change only once the whole chain is through, so a partial result is never shown.
    if (ok)
      ok = (wgsInput ? m_transform->ToLocalDatum(wgs, local) : m_transform->ToWGSDatum(local, wgs)) != 0;
    double wgsEcef[3] = {GEO_UNSET, GEO_UNSET, GEO_UNSET}, localEcef[3] = {GEO_UNSET, GEO_UNSET, GEO_UNSET};
    ok = ok && m_transform->WGS_BLh_to_XYZ(wgs, wgsEcef) != 0 &&
         m_transform->LocalDatum_BLh_to_XYZ(local, localEcef) != 0;
    double north = GEO_UNSET, east = GEO_UNSET, elevation = GEO_UNSET;
    // Forward is given the WGS84 position, which is why local input has to pass through ToWGSDatum
    // first.
    ok = ok && m_transform->Forward(wgs[0], wgs[1], wgs[2], north, east, elevation) != 0 && !Unset(north) &&
         !Unset(east) && !Unset(elevation);
    if (ok) {
      m_wgsLatitude.m_value = wgs[0], m_wgsLongitude.m_value = wgs[1], m_wgsHeight.m_value = wgs[2];
      m_localLatitude.m_value = local[0], m_localLongitude.m_value = local[1],
      m_localHeight.m_value = local[2];
      for (int i = 0; i < 3; ++i) {
        m_wgsEcef[i] = wgsEcef[i];
        m_localEcef[i] = localEcef[i];
      }
      // The separation is ellipsoidal height minus elevation: a height of 150.00 and an elevation
      // of 108.75 give 41.25.
      m_separation = wgs[2] - elevation;
      m_grid.SetGrid(north, east, elevation);
    } else {
      ClearDirectResults(wgsInput);
    }
  } else {
    const double north = m_grid.Northing(), east = m_grid.Easting(), elevation = m_grid.Elevation();
    // Reverse is given elevation plus separation: 108.75 and 41.25 make 150.00. An unset
    // separation counts as zero, so that the marker value never enters the sum.
    const double added = Unset(m_separation) ? 0.0 : m_separation;
    double wgs[3] = {GEO_UNSET, GEO_UNSET, GEO_UNSET}, local[3] = {GEO_UNSET, GEO_UNSET, GEO_UNSET};
    bool ok = m_projectionBuilt && !GridUnset() &&
              m_transform->Reverse(north, east, elevation + added, wgs[0], wgs[1], wgs[2]) != 0 &&
              !Unset(wgs[0]) && !Unset(wgs[1]) && !Unset(wgs[2]);
    ok = ok && m_transform->ToLocalDatum(wgs, local) != 0;
    if (ok) {
      m_wgsLatitude.m_value = wgs[0], m_wgsLongitude.m_value = wgs[1], m_wgsHeight.m_value = wgs[2];
      m_localLatitude.m_value = local[0], m_localLongitude.m_value = local[1],
      m_localHeight.m_value = local[2];
      // Recomputed from the height that came back, so the field shows the separation this result
      // implies, also when a geoid supplied it.
      m_separation = wgs[2] - elevation;
    } else {
      ClearInverseResults();
    }
  }

  // Enabled after a failed attempt too; OnSave does its own check that a projection was built.
  if (CWnd* save = GetDlgItem(IDC_CC_SAVE))
    save->EnableWindow(TRUE);
  CString geoid;
  // Without a geoid the text stays empty, which wipes the name left by an earlier conversion.
  if (m_geoidInUse)
    geoid = velmora::ResourceString(IDS_CC_GEOID_PREFIX) + m_transform->GetGeoidName() + L" (" +
            m_transform->GetGeoidDatumName() + L")";
  m_geoidLabel.SetWindowText(geoid);
  UpdateData(FALSE);
  // A direct conversion writes its result to m_grid and not to the grid edits, so they have to be
  // refreshed from it.
  m_coordinates.Refresh();
}

// ----- Save ----------------------------------------------------------------------------------------------

void CCoordCalculatorDlg::OnSave()
{
  CFileDialog dialog(FALSE, velmora::ResourceString(IDS_CC_REPORT_EXTENSION), nullptr, kSaveFlags,
                     velmora::ResourceString(IDS_CC_REPORT_FILTER), this);
  if (RunFileDialog(dialog) != IDOK)
    return;
  jp_Calvoro::CProjectionSystem* projection = m_transform ? m_transform->GetProjection() : nullptr;
  // Nothing is written unless the last conversion managed to set up its projection.
  if (!projection || !m_projectionBuilt)
    return;

  CoordCalculatorReport report;
  SYSTEMTIME now{};
  ::GetLocalTime(&now);
  wchar_t time[128] = {};
  if (m_pUnits)
    m_pUnits->FormatSystemTime(now, time, -1);
  report.runtime = time;
  report.path = dialog.GetPathName();
  // Receives the shape value turned into an inverse flattening below: 298.257 is kept, 0.0033528
  // becomes about 298.26, and zero or less gives 0 instead of a division by zero.
  double second = 0.0;
  projection->GetEllipsoid(nullptr, report.semiMajorAxis, second);
  // The catalogue gives the ellipsoid's shape as its inverse flattening; a flattening proper is
  // turned round.
  report.inverseFlattening = second > 1.0 ? second : (second > 0.0 ? 1.0 / second : 0.0);
  CString datumName;
  projection->GetDatum(datumName, report.translations, report.rotations, report.scale, nullptr);
  report.projectionName = projection->GetProjectionName();
  report.ellipsoidName = projection->GetEllipsoidName();
  report.datumName = projection->GetDatumName();
  report.geoidInUse = m_geoidInUse;
  report.geoidName = m_transform->GetGeoidName();
  report.geoidDatumName = m_transform->GetGeoidDatumName();
  report.separation = m_separation;
  // Must match the order in which the first and second texts are shown, as the report picks their
  // labels from it.
  report.coordOrder = m_pUnits ? m_pUnits->Coords() : coords_NEE;
  // The texts are copied as displayed, so the report has the same units and rounding as the
  // dialog.
  report.first = ControlText(IDC_CC_FIRST);
  report.second = ControlText(IDC_CC_SECOND);
  report.elevation = ControlText(IDC_CC_ELEVATION);
  report.separationText = ControlText(IDC_CC_SEPARATION);
  report.wgsLatitude = ControlText(IDC_CC_WGS_LATITUDE);
  report.wgsLongitude = ControlText(IDC_CC_WGS_LONGITUDE);
  report.wgsHeight = ControlText(IDC_CC_WGS_HEIGHT);
  report.localLatitude = ControlText(IDC_CC_LOCAL_LATITUDE);
  report.localLongitude = ControlText(IDC_CC_LOCAL_LONGITUDE);
  report.localHeight = ControlText(IDC_CC_LOCAL_HEIGHT);
  // The geocentric values have no control to copy from, so they go over as numbers and the report
  // formats them in metres.
  for (int i = 0; i < 3; ++i) {
    report.wgsEcef[i] = m_wgsEcef[i];
    report.localEcef[i] = m_localEcef[i];
  }
  // The report is complete in memory before the file is touched.
  platform::WriteFileAtomically(std::wstring(report.path.GetString()), FormatCoordCalculatorReport(report));
}
