/*
 * Carries a point's three coordinates into a dialog's quantity edits and back. FirstIsNorth
 * decides which horizontal edit holds north, and loading and saving both ask it, so a value
 * returns to the coordinate it came from. The point, edits, labels and units are borrowed and must
 * stay alive while bound; the observe button is owned. DDX_CoordinateControl must have attached
 * the window before Initialise can make that button.
 */
#include "tessam/controls/CoordinateEdit.h"

#include "pemrin/BitmapButton.h"
#include "pemrin/ControlBinding.h"
#include "pemrin/DistanceEdit.h"
#include "pemrin/QuantityUnits.h"
#include "platform/mfc/DataExchange.h"
#include "tessam/GeoPoint.h"
#include "tessam/TessamStrings.h"

namespace {

// The colours of the observe button: every one the button's default.
constexpr COLORREF kDefaultColour = 0xFFFFFFFF;

// The label texts of the rows (first, second, elevation) by coordinate order and label type.
struct LabelIds {
  UINT first;
  UINT second;
  UINT elevation;
};

constexpr LabelIds kNorthEast[3] = {
    {IDS_TESSAM_NORTH, IDS_TESSAM_EAST, IDS_TESSAM_ELEV},
    {IDS_TESSAM_LETTER_NORTH, IDS_TESSAM_LETTER_EAST, IDS_TESSAM_LETTER_ELEV},
    {IDS_TESSAM_DELTA_NORTH, IDS_TESSAM_DELTA_EAST, IDS_TESSAM_DELTA_ELEV},
};
constexpr LabelIds kEastNorth[3] = {
    {IDS_TESSAM_EAST, IDS_TESSAM_NORTH, IDS_TESSAM_ELEV},
    {IDS_TESSAM_LETTER_EAST, IDS_TESSAM_LETTER_NORTH, IDS_TESSAM_LETTER_ELEV},
    {IDS_TESSAM_DELTA_EAST, IDS_TESSAM_DELTA_NORTH, IDS_TESSAM_DELTA_ELEV},
};
constexpr LabelIds kXY = {IDS_TESSAM_X, IDS_TESSAM_Y, IDS_TESSAM_Z};
constexpr LabelIds kDeltaXY = {IDS_TESSAM_DELTA_X, IDS_TESSAM_DELTA_Y, IDS_TESSAM_DELTA_Z};

void SetLabel(CStatic* label, UINT id)
{
  if (label && label->m_hWnd)
    label->SetWindowText(TessamString(id));
}

void ShowRow(CWnd* wnd, bool show)
{
  if (wnd && wnd->m_hWnd)
    wnd->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

} // namespace

CCoordinateEdit::CCoordinateEdit() = default;

CCoordinateEdit::~CCoordinateEdit()
{
  // The button is the one control owned here; deleting null does nothing when none was made.
  delete m_observeButton;
  if (m_hWnd && ::IsWindow(m_hWnd))
    DestroyWindow();
}

bool CCoordinateEdit::FirstIsNorth() const
{
  // Without units the order falls back to north first, as in SetLabels. coords_XYZSouthAzimuth
  // also puts north first, although its rows are labelled X and Y.
  const int order = m_units ? m_units->Coords() : coords_NEE;
  return order == coords_NEE || order == coords_XYZSouthAzimuth;
}

void CCoordinateEdit::Initialise(CGeoPoint* point, CHorizontalDistanceEdit* first, CHorizontalDistanceEdit* second,
                                 CVerticalDistanceEdit* elevation, CStatic* firstLabel, CStatic* secondLabel,
                                 CStatic* elevationLabel, CQuantityUnits* units, bool observeButton,
                                 std::uint32_t buttonId, coordedit_LabelType labelType)
{
  m_point = point;
  m_first = first;
  m_second = second;
  m_elevation = elevation;
  m_firstLabel = firstLabel;
  m_secondLabel = secondLabel;
  m_elevationLabel = elevationLabel;
  m_units = units;

  // The parent is known only once this edit has a window; before that the button is left out
  // without an error. A second call keeps the button already made.
  CWnd* parent = m_hWnd ? GetParent() : nullptr;
  if (observeButton && parent && !m_observeButton) {
    const CString caption = TessamString(IDS_TESSAM_OBSERVE);
    m_observeButton = new VU21BitmapButton(parent, buttonId, caption, kDefaultColour, kDefaultColour, kDefaultColour,
                                           nullptr, kDefaultColour, 1, false);
  }

  LoadFromPoint(false);
  SetLabels(labelType);
  // Missing units count as two dimensions and hide the row. A hidden edit still takes part in
  // loading and saving, so the elevation survives the round trip.
  const bool threeD = m_units && m_units->Dimension() != dimension_2D;
  ShowRow(m_elevation, threeD);
  ShowRow(m_elevationLabel, threeD);
}

void CCoordinateEdit::SetLabels(coordedit_LabelType labelType)
{
  const int order = m_units ? m_units->Coords() : coords_NEE;
  // Guards the table lookup below: a type outside 0 to 2 leaves the present texts alone.
  // coords_ENE with coordedit_Differences, for example, picks kEastNorth[2]: delta east, delta
  // north, delta elevation.
  const bool known = labelType >= coordedit_Words && labelType <= coordedit_Differences;
  LabelIds ids{};
  if (order == coords_NEE || order == coords_ENE) {
    if (!known)
      return;
    ids = (order == coords_NEE ? kNorthEast : kEastNorth)[labelType];
  } else {
    ids = labelType == coordedit_Differences ? kDeltaXY : kXY;
  }
  SetLabel(m_firstLabel, ids.first);
  SetLabel(m_secondLabel, ids.second);
  SetLabel(m_elevationLabel, ids.elevation);
}

void CCoordinateEdit::LoadFromPoint(bool redisplay)
{
  if (!m_point)
    return;
  const double north = m_point->Northing();
  const double east = m_point->Easting();
  const bool firstIsNorth = FirstIsNorth();
  if (m_first) {
    m_first->m_value = firstIsNorth ? north : east;
    if (redisplay)
      m_first->Refresh();
  }
  if (m_second) {
    m_second->m_value = firstIsNorth ? east : north;
    if (redisplay)
      m_second->Refresh();
  }
  if (m_elevation) {
    m_elevation->m_value = m_point->Elevation();
    if (redisplay)
      m_elevation->Refresh();
  }
}

void CCoordinateEdit::Refresh()
{
  LoadFromPoint(true);
}

void CCoordinateEdit::SaveToPoint()
{
  if (!m_point)
    return;
  // Starting from the point's present values keeps the coordinate of a null edit. With east first,
  // edits of 500 and 1000 give east 500 and north 1000.
  double north = m_point->Northing();
  double east = m_point->Easting();
  double elevation = m_point->Elevation();
  const bool firstIsNorth = FirstIsNorth();
  if (m_first)
    (firstIsNorth ? north : east) = m_first->m_value;
  if (m_second)
    (firstIsNorth ? east : north) = m_second->m_value;
  if (m_elevation)
    elevation = m_elevation->m_value;
  m_point->SetGrid(north, east, elevation);
}

void CCoordinateEdit::EnableObserveButton(int enable)
{
  if (!m_observeButton || !m_observeButton->m_hWnd)
    return;
  m_observeButton->EnableWindow(enable ? TRUE : FALSE);
  const COLORREF text = ::GetSysColor(enable ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
  m_observeButton->Update(TessamString(IDS_TESSAM_OBSERVE), kDefaultColour, kDefaultColour, kDefaultColour, nullptr,
                          text, TRUE);
}

// The first call attaches the dialog control and hides it; later calls only exchange. Saving reads
// each edit's m_value as it stands, so the quantity edits must be exchanged before this. Neither
// direction does anything until Initialise has set a point.
void DDX_CoordinateControl(CDataExchange* pDX, int nIDC, CCoordinateEdit& rControl)
{
  if (!rControl.m_hWnd) {
    control_binding::SubclassOnce(pDX, nIDC, rControl, true);
    rControl.ShowWindow(SW_HIDE);
  }
  if (pDX->m_bSaveAndValidate)
    rControl.SaveToPoint();
  else
    rControl.Refresh();
}
