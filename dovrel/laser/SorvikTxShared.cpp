/*
 * Gives the transmitter dialogs their access to the project, the site calibration and the
 * receiver. Project data is reached through the CSiteParameters singleton on each call, and a
 * missing site, project or calibration yields null, zero, an empty name or an unset position,
 * which callers must expect. Stations refer to control points only by position: a point's grid
 * coordinates are converted to WGS84 and compared with the station's. The combo and list fillers
 * share index conventions with the code that reads the controls back.
 */
#include "dovrel/laser/SorvikTxShared.h"

#include "dovrel/gnss/ReceiverVariants.h"
#include "morvath/StdTransform.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/V21MessageBox.h"
#include "platform/base/WinTime.h"
#include "platform/mfc/CommonControls.h"
#include "platform/mfc/Controls.h"
#include "project/QJ3File.h"
#include "project/SiteParameters.h"
#include "project/SorvikTransmitterParams.h"
#include "tessam/GeoPoint.h"
#include "zentha/Ellipsoid.h"

namespace sorvik_ui {

namespace {

// Applies to each step of ConfigureReceiver separately, so one call may send up to 15 commands.
constexpr int kTries = 5;

jp_Calvoro::CStdTransform* Calibration()
{
  CSiteParameters* site = CSiteParameters::Instance();
  return site ? site->Localization() : nullptr;
}

// An exact comparison with the marker value; a coordinate of 0 counts as set.
bool IsSet(double v)
{
  return v != GEO_UNSET;
}

} // namespace

CQJ3File* Project()
{
  CSiteParameters* site = CSiteParameters::Instance();
  return site ? site->m_pProject : nullptr;
}

// Points at the project's own vector, so changes through it are changes to the project. Adding or
// erasing stations invalidates references to its elements.
std::vector<CSorvikTransmitterParams>* Stations()
{
  CQJ3File* project = Project();
  return project ? &project->SorvikStationData() : nullptr;
}

bool SiteCalibrated()
{
  CSiteParameters* site = CSiteParameters::Instance();
  return site && site->LocalizationIsCalibrated();
}

geo_llh StationPosition(const CSorvikTransmitterParams& station)
{
  return {station.m_latitude, station.m_longitude, station.m_height};
}

// All three values are needed; a station with latitude and longitude but no height has no
// position.
bool HasPosition(const CSorvikTransmitterParams& station)
{
  return IsSet(station.m_latitude) && IsSet(station.m_longitude) && IsSet(station.m_height);
}

void SetPosition(CSorvikTransmitterParams& station, const geo_llh& position)
{
  station.m_latitude = position.lat;
  station.m_longitude = position.lon;
  station.m_height = position.height;
}

void ClearPosition(CSorvikTransmitterParams& station)
{
  SetPosition(station, {GEO_UNSET, GEO_UNSET, GEO_UNSET});
}

int CalibrationPointCount()
{
  jp_Calvoro::CStdTransform* calibration = Calibration();
  return calibration ? calibration->NumberOfPoints() : 0;
}

CString CalibrationPointName(int index)
{
  jp_Calvoro::CStdTransform* calibration = Calibration();
  const morvath_CalibrationPoint* point = calibration ? calibration->NthPoint(index) : nullptr;
  return point ? CString(point->name) : CString();
}

// Converts the point's local grid coordinates through the current calibration on every call, so
// the result can shift when the calibration changes and a stored station position may then stop
// matching.
geo_llh CalibrationPointPosition(int index)
{
  jp_Calvoro::CStdTransform* calibration = Calibration();
  const morvath_CalibrationPoint* point = calibration ? calibration->NthPoint(index) : nullptr;
  if (!point)
    return {GEO_UNSET, GEO_UNSET, GEO_UNSET};
  CGeoPoint grid;
  grid.SetTransformation(*calibration);
  grid.SetGrid(point->local);
  geo_llh position{};
  return grid.GetWGS84(position);
}

// Returns the lowest index if several points share the position, or -1 if none does. Each step
// converts one point, so the cost grows with the calibration.
int CalibrationPointAt(const geo_llh& position)
{
  const int count = CalibrationPointCount();
  for (int i = 0; i < count; ++i)
    if (llh_equal(CalibrationPointPosition(i), position))
      return i;
  return -1;
}

int StationOnChannel(const std::vector<CSorvikTransmitterParams>& stations, int channel)
{
  // Tested before the cast, because a negative channel would become a large unsigned number.
  return channel < 1
             ? -1
             : CSorvikTransmitterParams::TransmitterOnChannel(stations, static_cast<unsigned>(channel));
}

// Item data carries the station's index, or -1 for the inactive entry, because rows are offset: in
// an unsorted combo station 0 sits in row 1. The indexes go stale once stations are added or
// deleted, and no entry is selected here.
void FillTransmitterCombo(CComboBox& combo, const std::vector<CSorvikTransmitterParams>& stations)
{
  combo.ResetContent();
  combo.SetItemData(combo.AddString(L"Channel not active"), static_cast<DWORD_PTR>(-1));
  for (std::size_t i = 0; i < stations.size(); ++i)
    combo.SetItemData(combo.AddString(stations[i].m_name), i);
}

void FillMeasuredToCombo(CComboBox& combo)
{
  combo.ResetContent();
  combo.SetItemData(combo.AddString(L"Base"), 0);
  combo.SetItemData(combo.AddString(L"Mark/Slant"), 1);
  // Selects by row, which agrees with the item data because the entries are also in alphabetical
  // order.
  combo.SetCurSel(1);
}

void FillTypeCombo(CComboBox& combo)
{
  combo.ResetContent();
  combo.SetItemData(combo.AddString(L"Durvane"), 0);
  combo.SetItemData(combo.AddString(L"Kasnio"), 1);
  combo.SetItemData(combo.AddString(L"Pellarn"), 2);
  combo.SetCurSel(0);
}

// Stores no item data: the row itself is the calibration point's index, so the combo must not be
// sorted.
void FillControlPointCombo(CComboBox& combo)
{
  combo.ResetContent();
  const int count = CalibrationPointCount();
  for (int i = 0; i < count; ++i)
    combo.AddString(CalibrationPointName(i));
}

void SelectControlPointAt(CComboBox& combo, const geo_llh& position)
{
  const int at = CalibrationPointAt(position);
  // The count check covers a combo filled before the calibration gained points. Passing -1 clears
  // the selection.
  combo.SetCurSel(at >= 0 && at < combo.GetCount() ? at : -1);
}

// Zero means no calibration time and gives an empty cell. Other values are cut to whole seconds,
// so 1999 ms becomes second 1, and shown in local time and the locale's format.
CString AdjustedText(unsigned long long epochMs)
{
  if (epochMs == 0)
    return {};
  return CTime(static_cast<std::int64_t>(epochMs / 1000)).Format(L"%x %X");
}

// Rows follow the vector's order, since the setup page uses a row number directly as a station
// index.
void FillTransmitterList(CListCtrl& list, const std::vector<CSorvikTransmitterParams>& stations)
{
  list.DeleteAllItems();
  for (std::size_t i = 0; i < stations.size(); ++i) {
    const int row = list.InsertItem(static_cast<int>(i), stations[i].m_name);
    list.SetItemText(row, 1, stations[i].m_identifier);
    list.SetItemText(row, 2, AdjustedText(stations[i].m_calibrationTime));
  }
}

void StationGeoidSlopes(double& slopeNorth, double& slopeEast)
{
  slopeNorth = slopeEast = 0.0;
  const std::vector<CSorvikTransmitterParams>* stations = Stations();
  jp_Calvoro::CStdTransform* calibration = Calibration();
  if (!stations || !calibration)
    return;
  for (const CSorvikTransmitterParams& s : *stations)
    if (s.m_stationSetUp && HasPosition(s)) {
      // A failed call may have written one of the slopes, so both are reset. Only the first
      // station that is set up and has a position is used, even if its slopes cannot be computed.
      if (!calibration->GeoidSlopes(s.m_latitude, s.m_longitude, s.m_height, slopeNorth, slopeEast))
        slopeNorth = slopeEast = 0.0;
      return;
    }
}

bool ConfigureReceiver(CpzGPS& receiver, bool uploadTransmitters, bool& configured)
{
  double first = 0.0, second = 0.0;
  StationGeoidSlopes(first, second);
  // Read before the stop below, as the last step needs the earlier state.
  const bool fast = receiver.FastPositioningActive();
  for (int i = 0; i < kTries && !receiver.StopFastPositioning(); ++i) {
  }
  configured = false;
  for (int i = 0; i < kTries && !configured; ++i)
    configured = receiver.SetSorvikRover(nullptr, second, first, uploadTransmitters, false);
  if (!configured)
    return false;
  bool restored = false;
  for (int i = 0; i < kTries && !restored; ++i)
    restored = fast ? receiver.StartFastPositioning() : receiver.StopFastPositioning();
  // False with configured set to true means the settings were accepted but the fast positioning
  // state could not be restored.
  return restored;
}

// The caller owns the returned button and must delete it.
VU21BitmapButton* TextButton(CWnd* parent, unsigned id, const wchar_t* text)
{
  constexpr COLORREF kDefault = static_cast<COLORREF>(-1);
  auto* button =
      new VU21BitmapButton(parent, id, text, kDefault, kDefault, kDefault, nullptr, kDefault, 0, false);
  if (button->GetSafeHwnd())
    button->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  return button;
}

// Accepts null and windowless buttons, so ShowRowButtons needs no checks of its own.
void Show(CWnd* window, bool show)
{
  if (window && window->GetSafeHwnd())
    window->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

int Message(CWnd* parent, const CString& text, unsigned type)
{
  return V21MessageBox(L"", text, type, parent);
}

} // namespace sorvik_ui
