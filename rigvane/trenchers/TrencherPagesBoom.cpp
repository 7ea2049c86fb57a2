/*
 * Moves the boom settings between the machine file and the edits, and keeps the angle consistent
 * with the three lengths. OnSetActive reads the records and infers from the stored angle whether
 * it is typed or computed; while computed, each length change runs OnGeometryChanged, which takes
 * a new angle or restores the last accepted lengths. m_manual holds that mode, m_storedAngle the
 * angle written in geometry mode, and m_filling silences the change handler while the page writes
 * its own edits. OnKillActive writes the trencher record first, then the propulsion and dimension
 * records derived from the same values.
 */
#include "rigvane/trenchers/TrencherPagesBoom.h"

#include "dovrel/implement/TrencherAttachment.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/V21MessageBox.h"
#include "pemrin/XMLMachineFile.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"
#include "rigvane/setup/GnssPageSupport.h"
#include "rigvane/trenchers/TrencherPagesSupport.h"

#include <Poco/Logger.h>

#include <cmath>

using trencher_pages::kUnset;
using trencher_pages::Tidy;

namespace {

// TrencherBoomAngle refuses shorter booms and OnGeometryChanged picks its message by the same
// bound, so both must go on using this constant.
constexpr double kShortestBoom = 1e-5;
constexpr double kAngleTolerance = 0.001;
constexpr double kDimensionsMargin = 1.25;
const wchar_t* const kLeftLeg = L"Left Leg";
const wchar_t* const kRightLeg = L"Right Leg";

Poco::Logger& Log() { return Poco::Logger::get("Rigvane.Trencher"); }

} // namespace

// The angle is in radians, negative when the pivot lies lower than the wheel radius. For a boom of
// 5, a pivot height of 1.5 and a wheel radius of 0.5 the ratio is 0.2 and the angle about 0.2014.
// A pivot height of 7 gives 1.3, which has no arcsine, so there is no result.
std::optional<double> TrencherBoomAngle(double boomLength, double pivotHeight, double wheelRadius)
{
  if (std::fabs(boomLength) < kShortestBoom)
    return std::nullopt;
  const double ratio = (pivotHeight - wheelRadius) / boomLength;
  if (!(std::fabs(ratio) <= 1.0)) // also refuses a ratio that is not a number
    return std::nullopt;
  return std::asin(ratio);
}

bool AnglesAgree(double entered, double computed)
{
  // A computed angle of zero, or one tiny beside the typed one, cannot serve as a divisor, so the
  // typed angle is measured against zero instead: with 0 computed, 0.0005 agrees and 0.002 does
  // not.
  if (std::fabs(computed) * 1e7 <= std::fabs(entered))
    return std::fabs(entered) < kAngleTolerance;
  // With 0.2014 computed, 0.2015 is off by about 0.0005 of its size and agrees, while 0.2020 is
  // off by about 0.003 and does not. Angles of opposite sign give a negative ratio and so
  // disagree.
  return std::fabs(entered / computed - 1.0) < kAngleTolerance;
}

// The track-to-pivot edit has no change handler because that distance plays no part in the angle.
IMPLEMENT_DYNCREATE(CTrencherDlg, CRigvanePage)

BEGIN_MESSAGE_MAP(CTrencherDlg, CRigvanePage)
ON_EN_CHANGE(CTrencherDlg::kBoomLength, &CTrencherDlg::OnGeometryChanged)
ON_EN_CHANGE(CTrencherDlg::kPivotHeight, &CTrencherDlg::OnGeometryChanged)
ON_EN_CHANGE(CTrencherDlg::kWheelRadius, &CTrencherDlg::OnGeometryChanged)
ON_BN_CLICKED(CTrencherDlg::kMode, &CTrencherDlg::OnModeClicked)
ON_WM_PAINT()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CTrencherDlg::CTrencherDlg() : CRigvanePage(IDD) {}

CTrencherDlg::~CTrencherDlg()
{
  delete m_modeButton;
}

CLengthEdit& CTrencherDlg::Edit(UINT id)
{
  switch (id) {
  case kPivotHeight: return m_pivotHeight;
  case kWheelRadius: return m_wheelRadius;
  case kTrackToPivot: return m_trackToPivot;
  default: return m_boomLength;
  }
}

void CTrencherDlg::DoDataExchange(CDataExchange* dx)
{
  CRigvanePage::DoDataExchange(dx);
  DDX_LengthControl(dx, kBoomLength, m_boomLength);
  DDX_LengthControl(dx, kPivotHeight, m_pivotHeight);
  DDX_LengthControl(dx, kWheelRadius, m_wheelRadius);
  DDX_LengthControl(dx, kTrackToPivot, m_trackToPivot);
  DDX_SignedDegreesControl(dx, kAngle, m_angle);
}

// The answer depends on m_cuttingWheel, so ReadImplement has to run before this is asked.
bool CTrencherDlg::AngleShown() const
{
  return m_mountPoint == SMP_BOOM && !m_cuttingWheel;
}

// Without a file or an implement record the attachment counts as something other than a cutting
// wheel.
void CTrencherDlg::ReadImplement()
{
  XMLImplement implement;
  m_cuttingWheel = m_xml && trencher_pages::ReadFirstImplement(*m_xml, implement) &&
                   implement.Type == CuttingWheel::StaticIdentifier();
}

// On failure the angle is left as the caller set it.
bool CTrencherDlg::CalcBoomSlopeFromGeometry(double& angle) const
{
  const std::optional<double> computed =
      TrencherBoomAngle(m_boomLength.m_value, m_pivotHeight.m_value, m_wheelRadius.m_value);
  if (computed)
    angle = *computed;
  return computed.has_value();
}

void CTrencherDlg::SetModeCaption(UINT textId)
{
  if (m_modeButton && m_modeButton->GetSafeHwnd())
    m_modeButton->SetWindowText(gnss_page::Text(textId));
}

// The caption names the mode a click would switch to, not the current one. The angle is recomputed
// only on a real change from manual to geometry; OnSetActive passes the mode already in force, so
// the angle it read survives.
void CTrencherDlg::SetBoomSlopeMode(bool geometry)
{
  if (geometry) {
    if (m_manual) {
      // Cleared before the call, because OnGeometryChanged computes nothing while the mode is
      // manual.
      m_manual = false;
      OnGeometryChanged();
    }
    SetModeCaption(kEnterValue);
  } else {
    m_manual = true;
    SetModeCaption(kUseGeometry);
  }
  if (m_angle.GetSafeHwnd())
    m_angle.SetReadOnly(!m_manual);
}

BOOL CTrencherDlg::OnInitDialog()
{
  // The first exchange puts text into the edits, which would otherwise reach OnGeometryChanged as
  // if typed.
  m_filling = true;
  CRigvanePage::OnInitDialog();
  gnss_page::SetLabels(*this, {{kBoomLengthLabel, kBoomLengthText},
                               {kPivotHeightLabel, kPivotHeightText},
                               {kWheelRadiusLabel, kWheelRadiusText},
                               {kTrackToPivotLabel, kTrackToPivotText},
                               {kAngleLabel, kAngleText}});
  delete m_modeButton;
  m_modeButton = gnss_page::TextButton(this, kMode, gnss_page::Text(kUseGeometry));
  m_angle.m_value = 0.0;
  m_picture.Show(*this, kPicture, kTrencherBitmap);
  // Must precede the AngleShown test below, which needs the attachment type.
  ReadImplement();
  if (!AngleShown()) {
    for (UINT id : {kAngleLabel, kAngle})
      if (CWnd* control = GetDlgItem(static_cast<int>(id)))
        control->ShowWindow(SW_HIDE);
    // The button is a window of its own over its (hidden) placeholder of the same id.
    if (m_modeButton && m_modeButton->GetSafeHwnd())
      m_modeButton->ShowWindow(SW_HIDE);
  }
  UpdateData(FALSE);
  m_filling = false;
  return TRUE;
}

BOOL CTrencherDlg::OnSetActive()
{
  m_filling = true;
  XMLTrencher trencher;
  XMLPropulsion propulsion;
  if (m_xml) {
    m_xml->ExtractRecord(trencher);
    m_xml->ExtractRecord(propulsion);
  }
  ReadImplement();
  // The m_last values are the lengths OnGeometryChanged goes back to when a change gives no angle.
  m_pivotHeight.m_value = m_lastPivotHeight = trencher.PivotHeight;
  m_wheelRadius.m_value = m_lastWheelRadius = trencher.WheelRadius;
  m_boomLength.m_value = m_lastBoomLength = trencher.BoomLength;
  if (AngleShown()) {
    m_storedAngle = m_angle.m_value = trencher.BoomSlopeAtZero;
    m_manual = true;
    double computed = 0.0;
    // The mode is inferred, not read: with lengths that give 0.2014, a stored 0.2014 opens in
    // geometry mode and a stored 0.25 in manual mode.
    if (CalcBoomSlopeFromGeometry(computed) && AnglesAgree(trencher.BoomSlopeAtZero, computed))
      m_manual = false;
    // Sets the caption and the edit's lock; the stored angle stays as read.
    SetBoomSlopeMode(!m_manual);
  } else {
    m_storedAngle = 0.0;
  }
  // A cutting wheel's pivot distance is its first leg's Ahead; with no leg there is none to show.
  double trackToPivot = trencher.TrackPivotOffset;
  if (m_cuttingWheel)
    trackToPivot = propulsion.Offsets.empty() ? kUnset : propulsion.Offsets.front().Ahead;
  // The unset mark bypasses Tidy because OnWizardNext recognises an empty edit by exact comparison
  // with kUnset.
  m_trackToPivot.m_value = trackToPivot == kUnset ? kUnset : Tidy(trackToPivot);
  gnss_page::SetSheetTitle(*this, kTitle);
  const int bitmap = m_cuttingWheel ? kCuttingWheelBitmap : kTrencherBitmap;
  m_picture.Show(*this, kPicture, bitmap);
  UpdateData(FALSE);
  m_filling = false;
  return CRigvanePage::OnSetActive();
}

void CTrencherDlg::OnGeometryChanged()
{
  if (m_filling)
    return;
  // The focused edit's text is its current value.
  {
    // Exchanges just the three lengths, so that a change in one of them does not also read the
    // angle and track-to-pivot edits.
    CDataExchange dx(this, TRUE);
    DDX_LengthControl(&dx, kBoomLength, m_boomLength);
    DDX_LengthControl(&dx, kPivotHeight, m_pivotHeight);
    DDX_LengthControl(&dx, kWheelRadius, m_wheelRadius);
  }
  const auto accept = [this] {
    m_lastBoomLength = m_boomLength.m_value;
    m_lastPivotHeight = m_pivotHeight.m_value;
    m_lastWheelRadius = m_wheelRadius.m_value;
  };
  // With no angle following them, the lengths are accepted even if they could form no triangle; in
  // manual mode OnWizardNext asks about that.
  if (!AngleShown() || m_manual) {
    accept();
    return;
  }
  double angle = 0.0;
  if (CalcBoomSlopeFromGeometry(angle)) {
    m_storedAngle = angle;
    accept();
    m_angle.m_value = angle;
    m_filling = true;
    m_angle.Refresh();
    m_filling = false;
    return;
  }
  const bool tooShort = std::fabs(m_boomLength.m_value) < kShortestBoom;
  V21MessageBoxB(kCaption, tooShort ? kBoomTooShort : kBadGeometry, MB_ICONSTOP, this);
  // All three lengths return to the last accepted set: after 5, 1.5 and 0.5, a pivot height
  // changed to 7 is refused and 1.5 comes back.
  m_boomLength.m_value = m_lastBoomLength;
  m_pivotHeight.m_value = m_lastPivotHeight;
  m_wheelRadius.m_value = m_lastWheelRadius;
  // Refreshing rewrites the edits' text, which without the flag would re-enter this handler.
  m_filling = true;
  for (CLengthEdit* edit : {&m_boomLength, &m_pivotHeight, &m_wheelRadius})
    if (edit->GetSafeHwnd())
      edit->Refresh();
  m_filling = false;
}

void CTrencherDlg::OnModeClicked()
{
  // Going to manual needs no check. Going to geometry is tested first, since otherwise
  // OnGeometryChanged would report the failure with the mode already switched.
  if (!m_manual) {
    SetBoomSlopeMode(false);
    return;
  }
  double angle = 0.0;
  if (CalcBoomSlopeFromGeometry(angle))
    SetBoomSlopeMode(true);
  else
    V21MessageBoxB(kCaption, kCannotCompute, MB_ICONSTOP, this);
}

LRESULT CTrencherDlg::OnWizardNext()
{
  // The edits take their values as they are typed: no exchange first.
  for (const CLengthEdit* edit : {&m_boomLength, &m_pivotHeight, &m_wheelRadius, &m_trackToPivot})
    if (edit->m_value == kUnset) {
      V21MessageBoxB(kCaption, kIncomplete, MB_ICONSTOP, this);
      return -1;
    }
  // A typed angle that contradicts the lengths is allowed, but only after the user confirms it; -1
  // keeps the wizard on this page.
  if (AngleShown() && m_manual) {
    double computed = 0.0;
    const bool solvable = CalcBoomSlopeFromGeometry(computed);
    if (!solvable || !AnglesAgree(m_angle.m_value, computed)) {
      const UINT question = solvable ? kDisagrees : kUnsolvable;
      if (V21MessageBoxB(kCaption, question, MB_YESNO | MB_ICONQUESTION, this) != IDYES)
        return -1;
    }
  }
  return CRigvanePage::OnWizardNext();
}

LRESULT CTrencherDlg::OnWizardBack()
{
  return CRigvanePage::OnWizardBack();
}

BOOL CTrencherDlg::OnKillActive()
{
  m_filling = true;
  UpdateData(TRUE);
  m_filling = false;
  if (m_xml) {
    ReadImplement();
    XMLTrencher trencher;
    // Read again before writing, so that fields other pages own, such as the antenna offsets, go
    // back as found.
    m_xml->ExtractRecord(trencher);
    trencher.BoomLength = m_boomLength.m_value;
    trencher.PivotHeight = m_pivotHeight.m_value;
    trencher.WheelRadius = m_wheelRadius.m_value;
    double slope = 0.0;
    if (AngleShown()) {
      // In geometry mode the full-precision value is written, not the edit's, which shows three
      // decimals. If no length changed, that is exactly the angle read from the file.
      slope = m_manual ? m_angle.m_value : m_storedAngle;
    } else if (m_mountPoint == SMP_BODY_AND_BOOM && !m_cuttingWheel) {
      // At this mount point the angle is not shown, yet the heights page needs the slope, so it is
      // computed here, with 0 when the lengths give none. Remaining cases store 0.
      double computed = 0.0;
      slope = CalcBoomSlopeFromGeometry(computed) ? computed : 0.0;
    }
    trencher.BoomSlopeAtZero = slope;
    const double trackToPivot = m_trackToPivot.m_value == kUnset ? kUnset : Tidy(m_trackToPivot.m_value);
    trencher.TrackPivotOffset = trackToPivot;
    if (!m_xml->ModifyRecord(trencher, true))
      Log().error("The boom page could not write the trencher record");

    XMLPropulsion propulsion;
    m_xml->ExtractRecord(propulsion);
    double legDistance = 0.0;
    // Right grows to the right, so the distance is the right leg's value minus the left's: 0.5 and
    // -1 give 1.5.
    for (XMLOffset2D& leg : propulsion.Offsets) {
      leg.Ahead = trackToPivot;
      if (leg.Name == kRightLeg)
        legDistance += leg.Right;
      else if (leg.Name == kLeftLeg)
        legDistance -= leg.Right;
    }
    if (!trencher_pages::StoreRecord(*m_xml, propulsion))
      Log().error("The boom page could not write the propulsion record");

    XMLVehicleDimensions dimensions;
    dimensions.Length = kDimensionsMargin * propulsion.TrackLength;
    dimensions.Width = legDistance;
    dimensions.Height = kDimensionsMargin * trencher.PivotHeight;
    if (!trencher_pages::StoreRecord(*m_xml, dimensions))
      Log().error("The boom page could not write the dimension record");
  }
  m_picture.Release();
  return CRigvanePage::OnKillActive();
}

void CTrencherDlg::OnPaint()
{
  CPaintDC dc(this);
  m_picture.Paint(dc);
}

void CTrencherDlg::OnDestroy()
{
  m_picture.Release();
  delete m_modeButton;
  // Cleared so that the destructor does not delete the button a second time.
  m_modeButton = nullptr;
  CRigvanePage::OnDestroy();
}
