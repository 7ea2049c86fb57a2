/*
 * Runs a static observation in a dialog: it collects receiver positions until the required number
 * has been accepted, then closes itself with their weighted mean in the caller's
 * SensorObservation. Position messages drive the measuring through OnPosition1Hz, which stores,
 * tests, accumulates and finally reduces, while a timer only refreshes the progress, duration and
 * status. The observation's kind field serves as the running count of accepted measurements, and
 * the m_W and m_b sums belong to that count. The dialog attaches to the receiver when it opens and
 * detaches when it is destroyed; finishing and cancelling both put the receiver back to roving.
 */
#include "dovrel/gnss/StaticGPSObservationDlg.h"

#include "dovrel/gnss/GPS.h"
#include "dovrel/sensor/PositionSensor.h"
#include "dovrel/sensor/SensorClock.h"
#include "dovrel/totalstation/SensorObservation.h"
#include "morvath/GeoMatrix.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/QuantityUnits.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"
#include "zentha/Ellipsoid.h"
#include "zentha/GeoTypes.h"

#include <climits>
#include <cmath>
#include <initializer_list>

namespace {

// String-table texts of the dialog.
enum : UINT {
  IDS_SATS_USED = 15628,
  IDS_H_PRECISION = 15413,
  IDS_V_PRECISION = 16027,
  IDS_DURATION = 15267,
  IDS_MEASUREMENTS = 15520,
  IDS_OK = 15631,
  IDS_CANCEL = 15152,
  IDS_WAITING_FOR_SATELLITES = 15610,
  IDS_INITIALIZED_PZ = 15308,
  IDS_INITIALIZED = 15307,
  IDS_INITIALIZING_PZ = 15311,
  IDS_INITIALIZING = 15310,
  IDS_DGPS = 15245,
  IDS_WAITING_FOR_CORRECTIONS = 15055,
  IDS_TILT_OVER = 16139,
  IDS_MAGNETIC_INTERFERENCE = 16144,
  IDS_MEASURING = 15347,
};

// The labels of the template and the strings they show.
constexpr struct {
  UINT control;
  UINT text;
} kLabels[] = {{16260, IDS_SATS_USED}, {16142, IDS_H_PRECISION}, {16327, IDS_V_PRECISION},
               {16055, IDS_DURATION},  {16176, IDS_MEASUREMENTS}};

// Bits of the receiver's fix word. Several can be set at once, so they are tested by mask and not
// by equality.
constexpr WORD kFixValid = 0x02;
constexpr WORD kFixDifferential = 0x04;
constexpr WORD kFixFloat = 0x08;
constexpr WORD kFixFixed = 0x10;
constexpr WORD kFixAided = 0x20;
// Marks an integer without a value, as GEO_UNSET does for doubles; it must be ruled out before a
// magnitude is compared with a limit.
constexpr int kUnsetInt = INT_MAX;

CString Text(UINT id)
{
  CString text;
  text.LoadString(id);
  return text;
}

// A base button's face and window text become the string `id`, in the base's default colours.
void Caption(VU21BitmapButton* button, UINT id)
{
  if (!button || !button->m_hWnd)
    return;
  constexpr COLORREF kDefault = 0xFFFFFFFF;
  const CString text = Text(id);
  button->Update(text, kDefault, kDefault, kDefault, nullptr, kDefault, TRUE);
  button->SetWindowText(text);
}

// The symmetric 3 x 3 matrix of six distinct elements.
CGeoMatrix Symmetric(double xx, double yy, double zz, double xy, double xz, double yz)
{
  CGeoMatrix m(3, 3);
  const double rows[3][3] = {{xx, xy, xz}, {xy, yy, yz}, {xz, yz, zz}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      m.Set(r, c, rows[r][c]);
  return m;
}

} // namespace

BEGIN_MESSAGE_MAP(CStaticGPSObservationDlg, VU21GenericDlg)
ON_WM_DESTROY()
ON_WM_TIMER()
ON_MESSAGE(PSM_NEW_POSITION_SLOW, &CStaticGPSObservationDlg::OnPosition1Hz)
ON_BN_CLICKED(CStaticGPSObservationDlg::kOk, &CStaticGPSObservationDlg::OnOK)
ON_BN_CLICKED(CStaticGPSObservationDlg::kCancel, &CStaticGPSObservationDlg::OnCancel)
END_MESSAGE_MAP()

CStaticGPSObservationDlg::CStaticGPSObservationDlg(CGPS* receiver, SensorObservation* observation, CWnd* parent,
                                                   UINT centreControlId)
    : CStaticGPSObservationDlg(false, receiver, observation, parent, centreControlId)
{
}

// The receiver and observation are used later without a null check, so both must be valid and
// outlive the dialog. In grid mode each single position is stored as a grid point, otherwise as
// WGS84.
CStaticGPSObservationDlg::CStaticGPSObservationDlg(bool gridMode, CGPS* receiver, SensorObservation* observation,
                                                   CWnd* parent, UINT centreControlId)
    : VU21GenericDlg(IDD, parent, centreControlId), m_gps(receiver), m_observation(observation),
      m_gridMode(gridMode)
{
  CQuantityUnits* units = CQuantityUnits::Instance();
  for (CQuantityEdit* edit : std::initializer_list<CQuantityEdit*>{&m_satellites, &m_horizontal, &m_vertical,
                                                                    &m_duration, &m_measurements})
    edit->SetUnits(units);
  m_satellites.m_value = kUnsetInt;
  m_horizontal.m_value = GEO_UNSET;
  m_vertical.m_value = GEO_UNSET;
  m_duration.m_value = 0;
  m_measurements.m_value = 0;
}

CStaticGPSObservationDlg::~CStaticGPSObservationDlg() = default;

void CStaticGPSObservationDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21GenericDlg::DoDataExchange(pDX);
  DDX_IntegerControl(pDX, kSatellites, m_satellites);
  DDX_HorizontalDistanceControl(pDX, kHorizontalPrecision, m_horizontal);
  DDX_VerticalDistanceControl(pDX, kVerticalPrecision, m_vertical);
  DDX_IntegerControl(pDX, kDuration, m_duration);
  DDX_IntegerControl(pDX, kMeasurements, m_measurements);
  DDX_Control(pDX, kProgress, m_progress);
}

BOOL CStaticGPSObservationDlg::OnInitDialog()
{
  // The base call comes first because it creates the control bindings that the texts, buttons and
  // progress bar below rely on.
  VU21GenericDlg::OnInitDialog();
  for (const auto& label : kLabels)
    SetDlgItemText(static_cast<int>(label.control), Text(label.text));
  SetOKCancelButtons(kOk, kCancel);
  Caption(m_okButton, IDS_OK);
  Caption(m_cancelButton, IDS_CANCEL);
  if (m_okButton && m_okButton->m_hWnd)
    m_okButton->ShowWindow(SW_HIDE); // the dialog closes itself once the count is reached
  m_measurements.m_value = 0;
  m_duration.m_value = 0;

  // Paired with SetMotionRoving, which both ways of ending the dialog call; a new exit path has to
  // call it too.
  m_gps->SetMotionStatic();
  m_observation->kind = 0;
  m_observation->time = Now();

  SetTimer(kTimer, m_timerPeriod, nullptr);
  m_ticks = 0;
  m_progress.SetRange(0, 100);
  m_progress.SetPos(0);

  ShowValues();
  // Attached last, so that the count, start time and controls are ready before the first position
  // message is handled.
  m_gps->Attach(this);
  m_attached = true;
  return TRUE;
}

DWORD CStaticGPSObservationDlg::Now() const
{
  return m_gps->Clock().TickCount();
}

// An axis without a reading is skipped, so a receiver with no tilt values is not held back. A tilt
// exactly at the limit already counts as over.
bool CStaticGPSObservationDlg::TiltOver() const
{
  // Either axis counts by its size: a level tilted 15 degrees the other way is tilted as much.
  for (const double rotation : {m_gps->GetELCTiltRotX(), m_gps->GetELCTiltRotY()})
    if (rotation != GEO_UNSET && std::fabs(rotation) >= kTiltLimit)
      return true;
  return false;
}

// Judged only when a tilt reading and a magnitude both exist. Unlike the tilt test, a magnitude
// equal to the limit still passes.
bool CStaticGPSObservationDlg::MagneticInterference() const
{
  const int magnitude = m_gps->GetELCTiltMagnitude();
  return m_gps->GetELCTiltRotX() != GEO_UNSET && magnitude != kUnsetInt && magnitude > kMagnitudeLimit;
}

// Overwrites the observation with the latest position, including ones the tests then reject. In
// grid mode a failed GetPosition leaves the earlier point in place, though the sensor, precisions
// and fix flags are still renewed.
void CStaticGPSObservationDlg::StoreCurrentPosition()
{
  SensorObservation& o = *m_observation;
  const double bias = m_gps->ElevationBias();
  if (m_gridMode) {
    CGeoPoint position;
    if (m_gps->GetPosition(position)) {
      position.AdjustGridElevation(bias);
      o.point = position;
    }
  } else {
    geo_llh wgs84{GEO_UNSET, GEO_UNSET, GEO_UNSET};
    m_gps->GetWGS84(wgs84);
    // Adding the bias to an unset height would turn the marker into an ordinary-looking number.
    if (wgs84.height != GEO_UNSET)
      wgs84.height += bias;
    o.point.SetWGS84(wgs84);
  }
  o.sensor = m_gps;
  o.horizontalPrecision = m_gps->PosHorzRMS();
  o.verticalPrecision = m_gps->PosVertRMS();
  o.fixFlags = m_gps->PosFix();
}

// Adds one position to the weighted sums, its weight being the inverse of its covariance. In one
// dimension, positions 10 and 20 with variances 1 and 4 get weights 1 and 0.25, giving a weight
// sum of 1.25 and a weighted position sum of 15.
void CStaticGPSObservationDlg::Accumulate()
{
  double xx, yy, zz, xy, yz, xz;
  // This call delivers yz before xz, whereas Symmetric takes xz before yz; swapping them would
  // distort the weights unnoticed.
  m_gps->GetPosCovariance(xx, yy, zz, xy, yz, xz);
  if (xx == GEO_UNSET)
    return;
  CGeoMatrix w = Symmetric(xx, yy, zz, xy, xz, yz);
  // A covariance without an inverse gives no weight: added as it stands it would count as one.
  if (!w.Invert())
    return;
  geo_llh wgs84{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  m_gps->GetWGS84(wgs84);
  geo_vector p{};
  // The checks all come before the first addition, so a position contributes to every sum or to
  // none. Cartesian coordinates are needed because the covariance is in x, y and z.
  if (!_llh2xyz(&wgs84, &p))
    return;
  m_Wxx += w.Get(0, 0);
  m_Wyy += w.Get(1, 1);
  m_Wzz += w.Get(2, 2);
  m_Wxy += w.Get(0, 1);
  m_Wxz += w.Get(0, 2);
  m_Wyz += w.Get(1, 2);
  m_bx += w.Get(0, 0) * p.x + w.Get(0, 1) * p.y + w.Get(0, 2) * p.z;
  m_by += w.Get(1, 0) * p.x + w.Get(1, 1) * p.y + w.Get(1, 2) * p.z;
  m_bz += w.Get(2, 0) * p.x + w.Get(2, 1) * p.y + w.Get(2, 2) * p.z;
}

// Solves for the mean by multiplying the inverted weight sum with the weighted position sum. With
// the sums 1.25 and 15 the inverse is 0.8 and the mean 12; the inverse is also the variance of
// that mean.
void CStaticGPSObservationDlg::Reduce()
{
  CGeoMatrix s = Symmetric(m_Wxx, m_Wyy, m_Wzz, m_Wxy, m_Wxz, m_Wyz);
  if (!s.Invert())
    return; // nothing contributed: the last stored position and precisions stand
  const geo_vector mean{s.Get(0, 0) * m_bx + s.Get(0, 1) * m_by + s.Get(0, 2) * m_bz,
                        s.Get(1, 0) * m_bx + s.Get(1, 1) * m_by + s.Get(1, 2) * m_bz,
                        s.Get(2, 0) * m_bx + s.Get(2, 1) * m_by + s.Get(2, 2) * m_bz};
  geo_llh wgs84{};
  if (!_xyz2llh(&mean, &wgs84, 5e-11))
    return;
  // The mean is of unbiased positions; the result carries the bias as each measurement did.
  wgs84.height += m_gps->ElevationBias();
  SensorObservation& o = *m_observation;
  o.point.SetWGS84(wgs84);
  const double covariance[6] = {s.Get(0, 0), s.Get(1, 1), s.Get(2, 2), s.Get(0, 1), s.Get(0, 2), s.Get(1, 2)};
  double neu[6] = {};
  if (Varxyz2varneu(&mean, covariance, neu)) {
    // Variances add, not deviations: north 0.0009 and east 0.0016 give a horizontal precision of
    // 0.05. If the conversion fails, the precisions of the last single position remain.
    o.horizontalPrecision = std::sqrt(neu[0] + neu[1]);
    o.verticalPrecision = std::sqrt(neu[2]);
  }
}

LRESULT CStaticGPSObservationDlg::OnPosition1Hz(WPARAM, LPARAM)
{
  // A position message can still arrive between EndDialog and the window's destruction; it must
  // not alter the finished result.
  if (m_finished)
    return 0;
  SensorObservation& o = *m_observation;
  const WORD fix = m_gps->PosFix();
  if (!(fix & kFixValid)) {
    m_horizontal.m_value = GEO_UNSET;
    m_vertical.m_value = GEO_UNSET;
    m_measurements.m_value = 0;
    // Without a valid fix the field shows satellites tracked over all six systems; with one it
    // shows PosNumberOfSVs instead.
    m_satellites.m_value = m_gps->TrackNumberOfGPSSVs() + m_gps->TrackNumberOfGLOSVs() +
                           m_gps->TrackNumberOfGalileoSVs() + m_gps->TrackNumberOfSBASSVs() +
                           m_gps->TrackNumberOfQZSSSVs() + m_gps->TrackNumberOfBeidouSVs();
    ShowValues();
    SetStatus(IDS_WAITING_FOR_SATELLITES);
    return 0;
  }

  // Stored before the tests because a caller's qualityTest judges the observation itself and has
  // to see the current position.
  StoreCurrentPosition();
  const bool quality = o.qualityTest ? o.qualityTest(o) : m_gps->CheckAcceptablePositionQuality();
  const bool tilt = TiltOver();
  const bool magnetic = MagneticInterference();
  const double horizontal = m_gps->PosHorzRMS();
  const double vertical = m_gps->PosVertRMS();
  if (quality && !tilt && !magnetic && horizontal <= o.maxHorizontalPrecision &&
      vertical <= o.maxVerticalPrecision) {
    // The sums are cleared with the first accepted measurement, so after a tilt or magnetic reset
    // nothing from the earlier run enters the mean.
    if (o.kind == 0)
      m_Wxx = m_Wyy = m_Wzz = m_Wxy = m_Wxz = m_Wyz = m_bx = m_by = m_bz = 0.0;
    Accumulate();
    ++o.kind;
  }
  // Tilt or magnetic trouble discards the whole run, while poor quality or precision merely skips
  // this position and keeps the count.
  if (tilt || magnetic)
    o.kind = 0;

  m_horizontal.m_value = horizontal;
  m_vertical.m_value = vertical;
  m_measurements.m_value = o.kind;
  m_satellites.m_value = m_gps->PosNumberOfSVs();
  ShowValues();

  // A single measurement needs no mean: with a required count of 1 the position stored above is
  // the result. Reduction must precede EndDialog, since the caller reads the observation
  // afterwards.
  if (o.kind == o.requiredCount && o.kind > 1)
    Reduce();
  if (o.kind >= o.requiredCount) {
    m_finished = true;
    m_gps->SetMotionRoving();
    EndDialog(IDOK);
    return 0;
  }
  SetStatus(StatusFromFix(fix));
  // Written after the fix status so that it replaces it; tilt takes precedence when both apply.
  if (tilt)
    SetStatus(IDS_TILT_OVER);
  else if (magnetic)
    SetStatus(IDS_MAGNETIC_INTERFERENCE);
  return 0;
}

// Tests the best solution first, because a fix word may carry several bits: 0x32 is valid, fixed
// and aided and gives the initialized PZ text, while 0x02 alone means corrections are still
// awaited.
UINT CStaticGPSObservationDlg::StatusFromFix(WORD fix) const
{
  const bool aided = (fix & kFixAided) != 0;
  if (fix & kFixFixed)
    return aided ? IDS_INITIALIZED_PZ : IDS_INITIALIZED;
  if (fix & kFixFloat)
    return aided ? IDS_INITIALIZING_PZ : IDS_INITIALIZING;
  if (fix & kFixDifferential)
    return IDS_DGPS;
  return IDS_WAITING_FOR_CORRECTIONS;
}

void CStaticGPSObservationDlg::SetStatus(UINT stringId)
{
  SetDlgItemText(static_cast<int>(kStatus), Text(stringId));
}

void CStaticGPSObservationDlg::ShowValues()
{
  // FALSE copies from the members to the controls through DoDataExchange, so callers set the
  // m_value members first.
  UpdateData(FALSE);
}

// Runs independently of the position messages, so the time goes on and the waiting status appears
// even when no positions arrive.
void CStaticGPSObservationDlg::OnTimer(UINT_PTR id)
{
  if (id != kTimer || m_finished)
    return;
  const DWORD elapsed = Now() - m_observation->time; // unsigned: right across the counter's wrap
  const int required = m_observation->requiredCount;
  // One measurement a second: the bar fills over the required count's seconds and starts again.
  // A required count of 0 or less has no span (it completes on the first valid position).
  int progress = 0;
  // With 10 required and 12000 ms elapsed, the quotient is 120 and the remainder 20, so the bar is
  // a fifth into its second pass. It shows time, not accepted measurements.
  if (required > 0)
    progress = static_cast<int>(static_cast<double>(elapsed) * 100.0 / (static_cast<double>(required) * 1000.0)) % 100;
  m_progress.SetPos(progress);
  m_duration.m_value = static_cast<int>(elapsed / 1000);
  m_duration.Refresh();
  if (!(m_gps->PosFix() & kFixValid))
    SetStatus(IDS_WAITING_FOR_SATELLITES);
  // Alternating between empty and filled on successive ticks makes the header blink while
  // measuring.
  SetDlgItemText(static_cast<int>(kHeader), m_ticks % 2 == 0 ? CString() : Text(IDS_MEASURING));
  ++m_ticks;
}

// Kept as an override because the Enter key can reach it even with the button hidden, and a
// default handler would end the dialog early.
void CStaticGPSObservationDlg::OnOK()
{
  // Nothing: the dialog closes itself when the observation is complete.
}

// The position and precisions stored so far stay in the observation, so the caller must go by
// IDCANCEL and not by its contents.
void CStaticGPSObservationDlg::OnCancel()
{
  if (m_finished)
    return;
  m_finished = true;
  m_gps->SetMotionRoving();
  EndDialog(IDCANCEL);
}

void CStaticGPSObservationDlg::OnDestroy()
{
  // Detached while the window still exists, so the receiver does not keep a pointer to a destroyed
  // dialog; the flag covers a dialog destroyed before it was attached.
  if (m_attached) {
    m_gps->Detach(this);
    m_attached = false;
  }
  KillTimer(kTimer);
  VU21GenericDlg::OnDestroy();
}
