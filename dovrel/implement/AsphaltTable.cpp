// CAsphaltTable: the extending screed table -- extensions read from and sent to the controller,
// its edge points, road features, cross-track of its edges, menus and thickness keypad.
#include "dovrel/implement/AsphaltTable.h"

#include "dovrel/implement/BladeControlDlg.h"
#include "dovrel/implement/ImplementControlInterface.h"
#include "dovrel/sensor/MenuTree.h"
#include "dovrel/slope/NoSlopeSensor.h"
#include "dovrel/slope/SlopeSensor.h"
#include "pemrin/NumericKeypad.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/CreatedByVersion.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/road/GeoRoadIterator.h"
#include "tessam/road/GeoTemplate.h"
#include "zentha/Geodesy.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cwchar>
#include <numbers>
#include <utility>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr int kRoadFeatureType = 22;

void SetFeature(geotemp_RoadFeature& feature, const wchar_t* name, int index, int side)
{
  // wcsncpy writes no terminator when the name has 33 or more characters, so the next line sets
  // one; longer names are cut to 33.
  std::wcsncpy(feature.name, name, 33);
  feature.name[33] = L'\0';
  feature.elementIndex = index;
  feature.side = side;
  feature.type = kRoadFeatureType;
}

// A whole number of percent, surrounded by nothing but blanks; a text that is no number is refused
// rather than read as 0.
bool ReadPercent(const CString& text, int& percent)
{
  const wchar_t* start = text.GetString();
  wchar_t* end = nullptr;
  // wcstol sets errno on overflow but never clears it, so an old ERANGE would make a good number
  // look out of range.
  errno = 0;
  const long value = std::wcstol(start, &end, 10);
  if (end == start || errno == ERANGE || value < INT_MIN || value > INT_MAX)
    return false;
  while (*end == L' ' || *end == L'\t')
    ++end;
  if (*end != L'\0')
    return false;
  percent = static_cast<int>(value);
  return true;
}

// Version 10 of the program stored the antenna offsets of the table from its edges, later versions
// from its middle; a file without a version is taken as that old. Only the major number counts:
// "12.10.300" names version 12, whose offsets are already in the later form (read as old, they
// would move by half the width on every load).
bool IsLegacyOffsetsVersion(const CString& createdBy)
{
  if (createdBy.IsEmpty())
    return true;
  int major = 0;
  // A version text whose major number cannot be read counts as the later form, unlike an empty
  // one.
  return CreatedByMajorVersion(createdBy, major) && major == 10;
}

} // namespace

CAsphaltTable::CAsphaltTable(CString name, CXMLMachineFile& file) : CScreed(name, file)
{
  m_bitmapId = 15001;
  m_bladeControlEnabled = true;
  // These defaults match the default extensions of 1.25 on each side: each antenna stands above
  // its own edge, measured from the middle of a table 2.5 wide.
  m_leftRight = -1.25;
  m_rightRight = 1.25;
  m_width = m_leftExtension + m_rightExtension;
  SetFeature(m_leftFeature, L"ScreedLeft", 0, 1);
  SetFeature(m_rightFeature, L"ScreedRight", 1, 2);
  // While the base constructor runs, virtual calls do not reach this class, so its own version is
  // called here. It comes after the defaults so that they cannot overwrite what the file gives.
  CAsphaltTable::UpdateParametersFromXML(file);
}

CAsphaltTable::~CAsphaltTable()
{
  CloseKeypad();
}

CString CAsphaltTable::Identifier() const
{
  return StaticIdentifier();
}

void CAsphaltTable::UpdateParametersFromXML(CXMLMachineFile& file)
{
  XMLMachine header;
  // Emptied first, so that a header without a version is seen as having none and is treated as the
  // old form, just like a missing header.
  header.CreatedBy.Empty();
  const bool found = file.ExtractHeader(header, 0);
  // SetAntennaOffsets decides by this flag whether to convert, so it has to be right before the
  // base class works through the file.
  m_legacyOffsets = !found || IsLegacyOffsetsVersion(header.CreatedBy);
  CScreed::UpdateParametersFromXML(file);
}

bool CAsphaltTable::AutoSlopeFromDesign()
{
  return false;
}

bool CAsphaltTable::GetMainSlope(double& slope)
{
  slope = m_lastMainSlopeLeft;
  return true;
}

bool CAsphaltTable::GetMainSlopeRight(double& slope)
{
  // The right side reports the same value as the left. The qualified call keeps an override of
  // GetMainSlope in a derived class from changing this answer.
  return CAsphaltTable::GetMainSlope(slope);
}

CGeoPoint CAsphaltTable::RightControlOffset()
{
  // The right control point lies one full table width to the right of the left one: extensions of
  // 1.25 and 1.5 give 2.75.
  return CGeoPoint(0.0, m_leftExtension + m_rightExtension, 0.0);
}

void CAsphaltTable::SetLeftWidth(double width)
{
  m_leftWidth = width;
  // SetupPOIs divides the unchanged total width anew: with a width of 2.5, a left width of 1.0
  // leaves 1.5 for the right.
  SetupPOIs();
}

double CAsphaltTable::LeftExtension()
{
  return m_leftExtension;
}

double CAsphaltTable::RightExtension()
{
  return m_rightExtension;
}

// ---- Extensions -------------------------------------------------------------------------------

bool CAsphaltTable::SetExtension(int side, double offset)
{
  CImplementControlInterface* controller = ConnectedController();
  if (!controller)
    return false;
  // Each side has a pair of limits: the first blocks negative offsets, the second positive ones.
  // With only the second set, 0.02 is sent as 0 while -0.02 still goes out, so the table can move
  // away from its limit. The call returns true in both cases.
  const bool* limits = &m_limits[side == IMPLEMENT_CONTROL_LEFT ? 0 : 2];
  if ((offset < 0.0 && limits[0]) || (offset > 0.0 && limits[1]))
    offset = 0.0;
  controller->SetTableExtension(static_cast<ImplementControlPosition>(side), offset);
  return true;
}

bool CAsphaltTable::SetTableExtensionOffsetLeft(double offset, bool)
{
  return SetExtension(IMPLEMENT_CONTROL_LEFT, offset);
}

bool CAsphaltTable::SetTableExtensionOffsetRight(double offset, bool)
{
  return SetExtension(IMPLEMENT_CONTROL_RIGHT, offset);
}

// Takes over the extensions the controller reports, the total width and, on a change, the edge
// points. The limits for SetExtension are refreshed by the same calls, even when the lengths are
// then rejected.
void CAsphaltTable::ReadExtensions()
{
  CImplementControlInterface* controller = Controller();
  if (!controller)
    return;
  // Starting from the present values means that an output the controller leaves alone counts as no
  // change.
  double left = m_leftExtension, right = m_rightExtension;
  controller->GetTableExtension(IMPLEMENT_CONTROL_LEFT, left, m_limits[0], m_limits[1]);
  controller->GetTableExtension(IMPLEMENT_CONTROL_RIGHT, right, m_limits[2], m_limits[3]);
  // A zero or non-finite length on either side rejects both, so the width is never the sum of a
  // good and a bad reading.
  if (left == 0.0 || right == 0.0 || !std::isfinite(left) || !std::isfinite(right))
    return;
  const bool changed = left != m_leftExtension || right != m_rightExtension;
  m_leftExtension = left;
  m_rightExtension = right;
  m_width = left + right;
  if (changed)
    UpdatePOIs();
}

bool CAsphaltTable::CalcControlData(CGeoSurfaceIterator* iterator)
{
  // Comes first because the calculations below work with edge points that a new extension has just
  // moved.
  ReadExtensions();
  if (!TwoSensorMode()) {
    // With one sensor the base result is mirrored into the left-side fields, which are the ones
    // used for this mode.
    const bool within = CScreed::CalcControlData(iterator);
    m_leftElevation = GetLastCalcDz();
    m_leftInDesign = within;
    return within;
  }
  if (!m_bladeControlEnabled)
    return CScreed::CalcControlData(iterator);
  if (m_bestFit) {
    CGeoPoint mid;
    MidEdge(mid, true);
    BestFitAlgorithm(iterator, mid);
  } else {
    SinglePointOnScreedAlgorithm(iterator);
  }
  CSlopeSensor* main = m_mainSensor;
  CSlopeSensor* right = m_rightMainSensor;
  CSlopeSensor* cross = m_crossSensor;
  // The placeholder for an absent main sensor counts as valid, since otherwise a table without
  // that sensor could never have a valid cross slope. A real sensor on either side that loses its
  // slope makes the main slope invalid for the cross sensor.
  const bool mainValid = main == m_noMainSensor || main->SlopeValid();
  cross->SetMainSlopeValid(mainValid && (right == m_noMainSensor || right->SlopeValid()));
  m_withinDesignArea = m_leftInDesign && m_rightInDesign;
  main->SetWithinDesignArea(m_withinDesignArea);
  cross->SetWithinDesignArea(m_withinDesignArea);
  double held = 0.0;
  // A locked slope goes before the design. Without a lock, the last calculated cross slope is used
  // only outside 2D mode and when it is set; in the other cases the target is 0.
  if (cross->LockedSlope(held, false))
    cross->SetDesignSlope(held);
  else
    cross->SetDesignSlope(!m_in2D && m_lastCrossSlopeLeft != GEO_UNSET ? m_lastCrossSlopeLeft : 0.0);
  return m_leftInDesign;
}

// ---- Points -----------------------------------------------------------------------------------

void CAsphaltTable::DualCalibrationComplete(double lA, double lH, double lR, double rA, double rH, double rR)
{
  // Calibration gives the sideways offsets from the table's edges, while the fields hold them from
  // its middle. An antenna right above the left edge comes in as 0 and is stored as -1.25 with an
  // extension of 1.25. GetDualCalibrationOffsets does the reverse, so both must change together.
  m_leftAbove = lA, m_leftAhead = lH, m_leftRight = lR - m_leftExtension;
  m_rightAbove = rA, m_rightAhead = rH, m_rightRight = rR + m_rightExtension;
  if (Controller())
    m_width = m_leftExtension + m_rightExtension;
  SetupPOIs();
}

void CAsphaltTable::GetDualCalibrationOffsets(double& lA, double& lH, double& lR, double& rA, double& rH, double& rR)
{
  lA = m_leftAbove, lH = m_leftAhead, lR = m_leftRight + m_leftExtension;
  rA = m_rightAbove, rH = m_rightAhead, rR = m_rightRight - m_rightExtension;
}

void CAsphaltTable::SetSingleSensorEdges(double ahead, double right, double up)
{
  CGeoPoint middle(ahead, right, up);
  CGeoLine toLeft, toRight;
  // With a single sensor both edges are found from the middle, going left and right at the same
  // height, and both use the same transformation.
  toLeft.Set(middle, geo_normalised_bearing(-kPi / 2), m_leftExtension, 0.0);
  toRight.Set(middle, kPi / 2, m_rightExtension, 0.0);
  CGeoPoint& l = toLeft.EndPt();
  CGeoPoint& r = toRight.EndPt();
  SetPoint(kLeft, kLeftStringId, l.Northing(), l.Easting(), l.Elevation(), &m_trans, false, true);
  SetPoint(kLeftElevation, 0, l.Northing(), l.Easting(), l.Elevation(), &m_trans, false, false);
  SetPoint(kRight, kRightStringId, r.Northing(), r.Easting(), r.Elevation(), &m_trans, false, true);
  SetPoint(kRightElevation, 0, r.Northing(), r.Easting(), r.Elevation(), &m_trans, false, false);
}

void CAsphaltTable::SetupPOIs()
{
  // Returns the extensions to the configured split of the width. The previous values are set
  // alike, so that UpdatePOIs measures its next move from the points placed here.
  m_leftExtension = m_leftWidth;
  m_rightExtension = m_width - m_leftWidth;
  m_previousLeftExtension = m_leftExtension;
  m_previousRightExtension = m_rightExtension;
  RemoveScreedPOIs();
  const bool right = m_rightSidePrimary;
  // Offsets lead from a point on the table to the antenna; negated they lead from the antenna to
  // that point. The primary side chooses which antenna's offsets place the middle.
  const double mAhead = right ? -m_rightAhead : -m_leftAhead;
  const double mRight = right ? -m_rightRight : -m_leftRight;
  const double mUp = right ? -m_rightAbove : -m_leftAbove;
  SetPoint(kMiddle, kMiddleStringId, mAhead, mRight, mUp, &m_trans, true, true);
  SetSonicPOIs(0.0);
  if (!TwoSensorMode()) {
    SetSingleSensorEdges(mAhead, mRight, mUp);
    return;
  }
  // Each edge is placed from its own antenna. With the defaults, 1.25 - 1.25 = 0 puts the left
  // edge straight below the left antenna, and the right side works out the same way.
  const double lEast = -m_leftRight - m_leftExtension;
  const double rEast = m_rightExtension - m_rightRight;
  SetPoint(kLeft, kLeftStringId, -m_leftAhead, lEast, -m_leftAbove, &m_trans, false, true);
  SetPoint(kLeftElevation, 0, -m_leftAhead, lEast, -m_leftAbove, &m_trans, false, false);
  SetPoint(kRight, kRightStringId, -m_rightAhead, rEast, -m_rightAbove, &m_rightTrans, false, true);
  SetPoint(kRightElevation, 0, -m_rightAhead, rEast, -m_rightAbove, &m_rightTrans, false, false);
}

void CAsphaltTable::UpdatePOIs()
{
  CGeoPoint left, right;
  if (LeftEdge(left, false, false)) {
    // A longer left extension moves the left edge to a smaller easting: from 1.25 to 1.5 it shifts
    // by -0.25. The right edge moves the opposite way.
    const double east = left.Easting() - (m_leftExtension - m_previousLeftExtension);
    SetPoint(kLeft, kLeftStringId, left.Northing(), east, left.Elevation(), &m_trans, true, true);
    SetPoint(kLeftElevation, 0, left.Northing(), east, left.Elevation(), &m_trans, true, false);
  }
  if (RightEdge(right, false, false)) {
    // The right edge belongs to the right antenna's transformation only when there are two
    // sensors, the same choice as in SetupPOIs.
    CGeo7PTrans* trans = TwoSensorMode() ? &m_rightTrans : &m_trans;
    const double east = right.Easting() + (m_rightExtension - m_previousRightExtension);
    SetPoint(kRight, kRightStringId, right.Northing(), east, right.Elevation(), trans, false, true);
    SetPoint(kRightElevation, 0, right.Northing(), east, right.Elevation(), trans, false, false);
  }
  // Remembering the applied extensions keeps the next call from moving the edges by the same
  // change again.
  m_previousLeftExtension = m_leftExtension;
  m_previousRightExtension = m_rightExtension;
}

// ---- Antenna offsets and road features --------------------------------------------------------

void CAsphaltTable::SetAntennaOffsets(std::vector<XMLOffset3D>& offsets)
{
  // The conversion uses the width held at this moment, so the width must be set before old offsets
  // are read.
  const double half = m_width / 2;
  if (m_singlePositionSensorControl) {
    CImplement::SetAntennaOffsets(offsets);
    if (m_legacyOffsets) {
      const double sign = m_rightSidePrimary ? 1.0 : -1.0;
      m_sensorRight += sign * half;
      if (m_auxRight != GEO_UNSET)
        m_auxRight -= sign * half;
    }
  }
  CScreed::SetAntennaOffsets(offsets);
  if (!m_legacyOffsets)
    return;
  // Only an offset the list gives is in the old form: a side it leaves out keeps the value it
  // has, which an earlier read has converted already (converting it again would move that side
  // by half the width on every read of the file).
  const auto given = [&](const wchar_t* name) {
    return std::any_of(offsets.begin(), offsets.end(), [&](const XMLOffset3D& o) { return o.Name == name; });
  };
  // From the edge to the middle: with a width of 2.5, an old left offset of 0.1 becomes -1.15, and
  // an old right offset of 0.1 becomes 1.35.
  if (given(kLeft))
    m_leftRight -= half;
  if (given(kRight))
    m_rightRight += half;
}

void CAsphaltTable::SetRoadFeatures(std::vector<XMLRoadFeature>& features)
{
  // Records for other points are skipped, and an edge without a record keeps its feature. If an
  // edge appears twice, the later record wins.
  for (const XMLRoadFeature& record : features) {
    geotemp_RoadFeature* feature = record.ApplysTo == kLeft ? &m_leftFeature
                                   : record.ApplysTo == kRight ? &m_rightFeature
                                                               : nullptr;
    if (!feature)
      continue;
    std::wcsncpy(feature->name, record.Name.GetString(), 33);
    feature->name[33] = L'\0';
    feature->elementIndex = record.Index;
    feature->side = record.Side;
    feature->type = record.Type;
  }
}

void CAsphaltTable::GetRoadFeatures(std::vector<XMLRoadFeature>& features)
{
  // Adds one record for each edge to the end of the list without clearing it, so entries already
  // there stay.
  for (auto [applies, feature] : {std::pair{kLeft, &m_leftFeature}, {kRight, &m_rightFeature}}) {
    XMLRoadFeature record;
    record.ApplysTo = applies;
    record.Name = feature->name;
    record.Index = feature->elementIndex;
    record.Side = feature->side;
    record.Type = feature->type;
    features.push_back(record);
  }
}

// ---- Cross-track of the edges -----------------------------------------------------------------

bool CAsphaltTable::EdgeCrossTrack(CGeoRoadIterator* road, CGeoPoint& edge, const geotemp_RoadFeature& feature,
                                   double& offset, double& station, double& azimuth)
{
  double deltaZ = 0.0, grade = 0.0;
  road->CenterlineDeltas(edge, station, offset, deltaZ, azimuth, grade, nullptr);
  if (station == GEO_UNSET || offset == GEO_UNSET)
    return false;
  CGeoTemplate section;
  road->CalcTemplate(feature.side, station, &section);
  double h = 0.0, v = 0.0;
  section.FeatureOffsets(CString(feature.name), h, v, nullptr);
  // If the section does not have the feature at this station, the edge is measured against the
  // centre line instead of failing.
  if (h == GEO_UNSET || !std::isfinite(h))
    h = 0.0;
  // Here h is the feature's distance out from the centre line, on the left for side 1 and on the
  // right for side 2. A right edge at 3.8 with a feature at 3.5 gives 0.3; a left edge at -3.4
  // with the same distance gives 0.1. Other sides keep the centre line offset.
  offset += feature.side == 1 ? h : feature.side == 2 ? -h : 0.0;
  return true;
}

bool CAsphaltTable::CrossTracks(CGeoRoadIterator* road, double, double heading, CGeoPoint& point, double& leftOffset,
                                double& rightOffset, double& leftStation, double& rightStation)
{
  if (!road || !road->Surface() || road->Surface()->NumberHorizontalElements() == 0)
    return false;
  CGeoPoint a, b;
  if (!LeftEdge(a, true, false) || !RightEdge(b, true, false))
    return false;
  CGeoLine edge(a, b);
  // Measured from the left edge towards the right one, the left extension leads to the table's
  // middle. The point is filled in before the edges are checked against the road, so it can be set
  // even when the call returns false.
  edge.GridHorzPoint(m_leftExtension, point);
  double azimuthA = 0.0, azimuthB = 0.0;
  if (!EdgeCrossTrack(road, a, m_leftFeature, leftOffset, leftStation, azimuthA) ||
      !EdgeCrossTrack(road, b, m_rightFeature, rightOffset, rightStation, azimuthB))
    return false;
  // Compares the heading with the road's direction at the left edge. A heading of 200 degrees on a
  // road at 10 gives 190, which is against the road; 350 degrees gives 340, which is along it.
  const double relative = geo_normalised_bearing(heading - azimuthA);
  const bool against = relative > kPi / 2 && relative < 3 * kPi / 2;
  // Taken off before the signs are turned, so a steering offset counts in the road's direction and
  // not in the machine's.
  leftOffset -= m_additionalOffsetLeft;
  rightOffset -= m_additionalOffsetRight;
  // One sign is turned so that both edges read alike from the machine. With road offsets positive
  // to the right, a positive result means the edge lies inward of its steering line, whichever way
  // the machine drives.
  if (against)
    leftOffset = -leftOffset;
  else
    rightOffset = -rightOffset;
  return true;
}

// ---- Cab menu ---------------------------------------------------------------------------------

int CAsphaltTable::GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus)
{
  // MenuRequest and EndMenuRequest recognise an entry by its distance from this base: 1 screed
  // control, 2 slope control, 3 differential compaction, 4 sensor angle compensation. Hidden
  // entries keep their ids, so the range used is always five.
  m_bladeControlMenuId = firstId;
  MenuTree top = MenuEntry(firstId, 15761, 15008);
  if (CanDoBladeControl() && !m_in2D)
    top.children.push_back(MenuEntry(firstId + 1, 15761, 15008));
  if (m_thicknessMode) {
    top.children.push_back(MenuEntry(firstId + 3, 15877, 0));
    top.children.push_back(MenuEntry(firstId + 4, 15824, 0));
  }
  if (m_allowSlopeControlMenu || (TwoSensorMode() && !m_noSlopeControlDialog[1]))
    top.children.push_back(MenuEntry(firstId + 2, 15525, 15087));
  menus.push_back(top);
  return firstId + 5;
}

void CAsphaltTable::CloseKeypad()
{
  // The table owns the keypad, so pointers handed out by MenuRequest or Keypad() end here. Calling
  // this with no keypad open does no harm.
  delete m_keypad;
  m_keypad = nullptr;
  m_keypadId = 0;
}

bool CAsphaltTable::MenuRequest(UINT id, CWnd** dialog, CWnd* parent, UINT style, UINT&)
{
  const int menuId = static_cast<int>(id);
  const int base = m_bladeControlMenuId;
  if (menuId == base + 1) {
    CBladeControlDlg* opened = OpenScreedDialog(parent, style, CBladeControlDlg::MODE_ASPHALT_SCREED);
    if (dialog)
      *dialog = opened;
    return true;
  }
  if (menuId == base + 2) {
    // The old dialog is destroyed before a new one is opened, so that two never exist together. If
    // the opener is missing or returns null, the caller gets a null dialog and false.
    m_slopeDialog.reset();
    if (m_openSlopeDialog)
      m_slopeDialog = m_openSlopeDialog(parent, style);
    if (dialog)
      *dialog = m_slopeDialog.get();
    return m_slopeDialog != nullptr;
  }
  if (menuId == base + 3 || menuId == base + 4) {
    CloseKeypad();
    m_keypad = new CNumericKeypad(parent, 0.0, 0, false, false, true);
    const double value = menuId == base + 3 ? m_differentialCompaction : m_sensorAngleCompensation;
    // Rounded: 0.29 is stored a little below it, and cut it would show 28.
    const double percent = 100.0 * value;
    m_keypad->m_text.Format(L"%ld",
                            std::isfinite(percent) && std::fabs(percent) < 2e9 ? std::lround(percent) : 0L);
    // Remembers which of the two entries opened the keypad, so that its text cannot end up in the
    // other value.
    m_keypadId = id;
    if (dialog)
      *dialog = m_keypad;
    return true;
  }
  return false;
}

bool CAsphaltTable::EndMenuRequest(UINT id, int result, bool& changed)
{
  const int menuId = static_cast<int>(id);
  const int base = m_bladeControlMenuId;
  if (menuId == base + 1) {
    CloseBladeControlDialog(result, changed);
    return true;
  }
  if (menuId == base + 2) {
    // The flag is only ever raised, never cleared, so a change noted earlier by the caller
    // survives a cancelled dialog.
    if (result == IDOK && m_slopeDialog)
      changed = true;
    m_slopeDialog.reset();
    return true;
  }
  if (menuId == base + 3 || menuId == base + 4) {
    int percent = 0;
    // The text has to be read before CloseKeypad deletes the keypad. An entry of 29 is stored as
    // 0.29; a cancelled or unreadable entry keeps the old value, yet the request still counts as
    // handled.
    if (result == IDOK && m_keypad && m_keypadId == id && ReadPercent(m_keypad->m_text, percent)) {
      (menuId == base + 3 ? m_differentialCompaction : m_sensorAngleCompensation) = percent / 100.0;
      changed = true;
    }
    CloseKeypad();
    return true;
  }
  return false;
}
