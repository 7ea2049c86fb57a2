#include "dovrel/dialogs/HobriskElevationAdjustDlg.h"

#include "dovrel/compass/TnrCompass.h"
#include "dovrel/dialogs/DialogParts.h"
#include "dovrel/implement/KnobEmuButtonDlg.h"
#include "dovrel/sensor/PositionSensor.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/FeedbackSounds.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/V21MessageBox.h"
#include "platform/base/WinTime.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/MessageMap.h"
#include "project/QJ3File.h"
#include "project/QJ3Surface.h"
#include "project/SiteParameters.h"
#include "tessam/road/GeoRoad.h"

using sensordlg::MakeTextButton;
using sensordlg::Text;

namespace {

constexpr double kUnset = 2e-308;

// Texts of the string table.
constexpr UINT IDS_SET = 15130;
constexpr UINT IDS_ZERO = 15142;
constexpr UINT IDS_SAVE_CHANGES = 15754;
constexpr UINT IDS_ADJUST_ELEVATION = 15883;
constexpr UINT IDS_SET_POINT = 16733;
constexpr UINT IDS_BUCKET_ELEVATION = 16881;
constexpr UINT IDS_COMPASS = 16882;
constexpr UINT IDS_ZERO_TO_BUCKET = 16883;
constexpr UINT IDS_ZERO_TO_LASER = 16884;
constexpr UINT IDS_MOVE_TO_SLOPE_REFERENCE = 16885;
constexpr UINT IDS_SURFACE_REFERENCE_LOST = 16886;

// The order of the dialog's buttons.
enum ButtonIndex { SET, ZERO, ZERO_BUCKET, ZERO_LASER, ZERO_COMPASS };

// The current design surface of the site's project, if any.
CQJ3Surface* CurrentDesignSurface()
{
  CSiteParameters* site = CSiteParameters::Instance();
  CQJ3File* project = site ? site->m_pProject : nullptr;
  return project ? project->CurrentSurface() : nullptr;
}

// The road behind the current design surface, when that surface is a road.
CGeoRoad* CurrentRoad()
{
  CQJ3Surface* surface = CurrentDesignSurface();
  CGeoSurfaceImpl* child = surface ? surface->Child() : nullptr;
  if (!child || child->GetSurfaceType() != geosurf_Road)
    return nullptr;
  return static_cast<CGeoRoad*>(child);
}

} // namespace

BEGIN_MESSAGE_MAP(CHobriskElevationAdjustDlg, CSensorAdjustDlg)
ON_WM_DESTROY()
ON_WM_PAINT()
ON_BN_CLICKED(CHobriskElevationAdjustDlg::kTitle, &CHobriskElevationAdjustDlg::OnButtonTitle)
ON_BN_CLICKED(CHobriskElevationAdjustDlg::kOk, &CHobriskElevationAdjustDlg::OnButtonOk)
ON_BN_CLICKED(CHobriskElevationAdjustDlg::kCancel, &CHobriskElevationAdjustDlg::OnButtonCancel)
ON_BN_CLICKED(CHobriskElevationAdjustDlg::kSet, &CHobriskElevationAdjustDlg::OnButtonSetExtra)
ON_EN_CHANGE(CHobriskElevationAdjustDlg::kExtraOffset, &CHobriskElevationAdjustDlg::OnChangeEditExtraOffset)
ON_BN_CLICKED(CHobriskElevationAdjustDlg::kZero, &CHobriskElevationAdjustDlg::OnButtonSetZero)
ON_BN_CLICKED(CHobriskElevationAdjustDlg::kZeroBucket, &CHobriskElevationAdjustDlg::OnButtonZeroBucket)
ON_BN_CLICKED(CHobriskElevationAdjustDlg::kZeroLaser, &CHobriskElevationAdjustDlg::OnButtonZeroLaser)
ON_BN_CLICKED(CHobriskElevationAdjustDlg::kZeroCompass, &CHobriskElevationAdjustDlg::OnButtonZeroCompass)
ON_MESSAGE(CKnobEmuButtonDlg::kKnobMessage, &CHobriskElevationAdjustDlg::OnRotaryKnobLeft)
ON_MESSAGE(CHobriskElevationAdjustDlg::kUpdateMessage, &CHobriskElevationAdjustDlg::OnUpdate)
END_MESSAGE_MAP()

CHobriskElevationAdjustDlg::CHobriskElevationAdjustDlg(CPositionSensor* sensor, CTnrCompass* compass,
                                                       double setPoint, CWnd* parent, UINT centreControlId)
    : CSensorAdjustDlg(nullptr, IDD, parent, centreControlId), m_dSetPoint(setPoint), m_pSensor(sensor),
      m_pCompass(compass)
{
  m_editHeading.m_value = 0.0;
  m_editElevation.m_value = kUnset;
  m_editExtraOffset.m_value = 0.0;
}

CHobriskElevationAdjustDlg::~CHobriskElevationAdjustDlg()
{
  EndControls();
}

void CHobriskElevationAdjustDlg::EndControls()
{
  sensordlg::EndKnob(m_knobWindow, m_pKnobEmulator);
  sensordlg::DeleteButtons(m_buttons);
}

void CHobriskElevationAdjustDlg::DoDataExchange(CDataExchange* pDX)
{
  CSensorAdjustDlg::DoDataExchange(pDX);
  DDX_BearingControl(pDX, kHeading, m_editHeading);
  DDX_VerticalDistanceControl(pDX, kElevation, m_editElevation);
  DDX_VerticalDistanceControl(pDX, kExtraOffset, m_editExtraOffset);
  DDX_Control(pDX, kCompassLabel, m_labelCompass);
}

VU21BitmapButton* CHobriskElevationAdjustDlg::Button(UINT id) const
{
  return sensordlg::FindButton(m_buttons, id);
}

bool CHobriskElevationAdjustDlg::SetHighlighted() const
{
  const VU21BitmapButton* button = m_buttons[SET];
  return button && button->FaceColor() == sensordlg::kHighlightFace;
}

void CHobriskElevationAdjustDlg::Show(UINT id, bool show)
{
  sensordlg::ShowControl(*this, m_buttons, id, show);
}

void CHobriskElevationAdjustDlg::Redisplay(CQuantityEdit& edit)
{
  sensordlg::Redisplay(edit, m_writing);
}

BOOL CHobriskElevationAdjustDlg::OnInitDialog()
{
  // The dialog fills its edits until it is set up: their change notifications are not typing.
  m_writing = true;
  CSensorAdjustDlg::OnInitDialog();

  SetDlgItemText(kElevationLabel, Text(IDS_BUCKET_ELEVATION));
  SetDlgItemText(kSetPointLabel, Text(IDS_SET_POINT));
  SetDlgItemText(kCompassLabel, Text(IDS_COMPASS));
  SetOKCancelButtons(kOk, kCancel);
  CString title = Text(IDS_ADJUST_ELEVATION);
  SetTitle(kTitle, title);

  m_buttons[SET] = MakeTextButton(this, kSet, Text(IDS_SET));
  m_buttons[ZERO] = MakeTextButton(this, kZero, Text(IDS_ZERO));
  m_buttons[ZERO_BUCKET] = MakeTextButton(this, kZeroBucket, Text(IDS_ZERO_TO_BUCKET));
  m_buttons[ZERO_LASER] = MakeTextButton(this, kZeroLaser, Text(IDS_ZERO_TO_LASER));
  m_buttons[ZERO_COMPASS] = MakeTextButton(this, kZeroCompass, Text(IDS_ZERO));
  m_normalFace = m_buttons[SET]->FaceColor();
  // Zeroing to the bucket needs a design to work to; the laser and compass rows come with the
  // laser and the compass.
  Show(kZeroBucket, CurrentDesignSurface() != nullptr);
  Show(kZeroLaser, false);
  Show(kZeroCompass, false);
  Show(kCompassLabel, false);
  Show(kHeading, false);

  m_bKnobMode = true;
  m_nLastKnobPosition = kNoKnobPosition;
  m_dwLastKnobTime = 0;
  // A detent is a millimetre in metric units, else a hundredth of the vertical unit.
  const CQuantityUnits* units = CQuantityUnits::Instance();
  m_dKnobStep = units->VerticalDistance() != vdist_Meters ? units->VDistanceToMetres(0.01) : 0.001;

  m_dOpeningOffset = m_pSensor ? m_pSensor->AdditionalElevationOffset() : 0.0;
  m_editExtraOffset.m_value = m_dOpeningOffset;
  UpdateData(FALSE);
  m_writing = false;

  m_pKnobEmulator = sensordlg::MakeHiddenKnob(this, m_knobWindow);
  sensordlg::ShowKnobBeside(m_pKnobEmulator, m_knobWindow, GetDlgItem(kExtraOffset));
  sensordlg::Highlight(m_buttons[SET], true, m_normalFace);
  m_window.store(m_hWnd);
  return TRUE;
}

void CHobriskElevationAdjustDlg::Update(CGeoPoint bucket, CGeoPoint laser, bool laserAvailable, double setPoint)
{
  {
    CSingleLock lock(&m_lock, TRUE);
    m_ptBucket = bucket;
    m_ptLaser = laser;
    m_dSetPoint = setPoint;
    m_bLaserAvailable = laserAvailable;
    if (m_bRecordSecondReference) {
      m_ptSecondReference = bucket;
      m_bRecordSecondReference = false;
    }
  }
  if (const HWND window = m_window.load())
    ::PostMessageW(window, kUpdateMessage, 0, 0);
}

bool CHobriskElevationAdjustDlg::GetReferenceResult(CGeoPoint& first, CGeoPoint& second, bool& toLaser)
{
  CSingleLock lock(&m_lock, TRUE);
  first = m_ptFirstReference;
  second = m_ptSecondReference;
  toLaser = m_bZeroedToLaser;
  return m_bZeroedToLaser || m_bZeroedToBucket;
}

LRESULT CHobriskElevationAdjustDlg::OnUpdate(WPARAM, LPARAM)
{
  Refresh();
  return 0;
}

void CHobriskElevationAdjustDlg::Refresh()
{
  double elevation = kUnset;
  bool laserAvailable = false;
  {
    CSingleLock lock(&m_lock, TRUE);
    elevation = m_ptBucket.Elevation();
    laserAvailable = m_bLaserAvailable;
  }
  m_editElevation.m_value = elevation;
  Redisplay(m_editElevation);
  Show(kZeroLaser, laserAvailable && CurrentDesignSurface() != nullptr);
  if (m_pCompass) {
    m_editHeading.m_value = m_pCompass->GetHeading();
    Redisplay(m_editHeading);
  }
}

void CHobriskElevationAdjustDlg::GiveOffset(double offset)
{
  if (m_pSensor)
    m_pSensor->SetElevationOffset(offset);
  m_editExtraOffset.m_value = offset;
  Redisplay(m_editExtraOffset);
  m_changed = true;
  Refresh();
}

LRESULT CHobriskElevationAdjustDlg::OnRotaryKnobLeft(WPARAM wParam, LPARAM)
{
  if (!wParam)
    return 0;
  const int position = *reinterpret_cast<const int*>(wParam);
  // The knob tells its running count: the first message only gives the count to start from.
  if (m_nLastKnobPosition == kNoKnobPosition) {
    m_nLastKnobPosition = position;
    return 0;
  }
  if (position == m_nLastKnobPosition)
    return 0;
  if (m_bKnobMode) {
    const double current = m_pSensor ? m_pSensor->AdditionalElevationOffset() : m_editExtraOffset.m_value;
    GiveOffset(current + m_dKnobStep * (position - m_nLastKnobPosition));
  }
  m_dwLastKnobTime = ::GetTickCount();
  m_changed = true;
  m_nLastKnobPosition = position;
  return 0;
}

void CHobriskElevationAdjustDlg::OnButtonSetExtra()
{
  m_bKnobMode = !m_bKnobMode;
  if (m_bKnobMode) {
    sensordlg::ShowKnobBeside(m_pKnobEmulator, m_knobWindow, GetDlgItem(kExtraOffset));
  } else if (m_pKnobEmulator && ::IsWindow(m_knobWindow)) {
    m_pKnobEmulator->Hide();
  }
  sensordlg::Highlight(m_buttons[SET], m_bKnobMode, m_normalFace);
  m_editExtraOffset.SetReadOnly(!m_bKnobMode);
  m_nLastKnobPosition = kNoKnobPosition;
  m_writing = true;
  UpdateData(FALSE);
  m_writing = false;
}

void CHobriskElevationAdjustDlg::OnChangeEditExtraOffset()
{
  if (m_writing)
    return;
  // The edit's own texts for the sensor's offset (on taking and leaving the focus) keep it.
  if (sensordlg::KeepUntyped(m_editExtraOffset, m_writing,
                             m_pSensor ? m_pSensor->AdditionalElevationOffset() : m_editExtraOffset.m_value))
    return;
  CString text;
  m_editExtraOffset.GetWindowText(text);
  const double typed = text.IsEmpty() ? kUnset : CQuantityUnits::Instance()->ParseVDistance(text);
  if (typed == kUnset) {
    // An emptied edit is an offset of 0, and shows so.
    GiveOffset(0.0);
    return;
  }
  // The typed text stays as it is while the operator types on.
  m_editExtraOffset.m_value = typed;
  if (m_pSensor)
    m_pSensor->SetElevationOffset(typed);
  m_changed = true;
  Refresh();
}

void CHobriskElevationAdjustDlg::OnButtonSetZero()
{
  GiveOffset(0.0);
}

void CHobriskElevationAdjustDlg::ZeroTo(ZeroTarget target)
{
  const bool toLaser = target == ZeroTarget::Laser;
  CGeoRoad* road = nullptr;
  if (toLaser) {
    // The laser's reference is the design: only a road gives one.
    road = CurrentRoad();
    if (!road)
      return;
  }
  CGeoPoint reference;
  double setPoint = 0.0;
  {
    CSingleLock lock(&m_lock, TRUE);
    reference = toLaser ? m_ptLaser : m_ptBucket;
    setPoint = m_dSetPoint;
  }
  CGeoPoint position;
  if (!m_pSensor || !m_pSensor->GetPosition(position) || !position.Ok3DGrid() || !reference.Ok3DGrid())
    return;
  if (position.Elevation() != kUnset && reference.Elevation() != kUnset) {
    double elevation = position.Elevation() - reference.Elevation();
    if (toLaser)
      elevation += setPoint;
    position.SetGridElevation(elevation);
  }
  m_pSensor->NewPosition(position);

  reference.SetGridElevation(0.0);
  {
    CSingleLock lock(&m_lock, TRUE);
    m_ptFirstReference = reference;
    m_bZeroedToLaser = toLaser;
    m_bZeroedToBucket = !toLaser;
  }
  if (toLaser && road->IsComplexSlope()) {
    // A complex slope needs a second point on the slope: the next bucket position the owner
    // reports, once the operator has moved the bucket there.
    V21MessageBoxB(0, IDS_MOVE_TO_SLOPE_REFERENCE, MB_OK | MB_ICONEXCLAMATION, this);
    CSingleLock lock(&m_lock, TRUE);
    m_bRecordSecondReference = true;
  }
  _successbeep();
}

void CHobriskElevationAdjustDlg::OnButtonZeroBucket()
{
  ZeroTo(ZeroTarget::Bucket);
}

void CHobriskElevationAdjustDlg::OnButtonZeroLaser()
{
  ZeroTo(ZeroTarget::Laser);
}

void CHobriskElevationAdjustDlg::OnButtonZeroCompass()
{
  if (!m_pCompass)
    return;
  m_pCompass->SetZero();
  _successbeep();
  V21MessageBoxB(0, IDS_SURFACE_REFERENCE_LOST, MB_OK | MB_ICONEXCLAMATION, this);
}

void CHobriskElevationAdjustDlg::OnButtonTitle() {}

void CHobriskElevationAdjustDlg::OnButtonOk()
{
  m_writing = true;
  UpdateData(TRUE);
  m_writing = false;
  OnOK();
}

void CHobriskElevationAdjustDlg::OnButtonCancel()
{
  if (m_pSensor && m_pSensor->AdditionalElevationOffset() != m_dOpeningOffset &&
      V21MessageBoxB(0, IDS_SAVE_CHANGES, MB_YESNO | MB_ICONQUESTION, this) == IDNO) {
    m_pSensor->SetElevationOffset(m_dOpeningOffset);
    m_changed = false;
  }
  OnCancel();
}

void CHobriskElevationAdjustDlg::OnPaint()
{
  CPaintDC dc(this);
}

void CHobriskElevationAdjustDlg::OnDestroy()
{
  m_window.store(nullptr);
  EndControls();
  CSensorAdjustDlg::OnDestroy();
}
