// The receiver's hooks for the machine screens: its status button and the values forwarded to
// it, its dialogs, its menu entries, its slope sensors and the few answers derived for the
// screens (heights, reversing, menu flags). The dialogs of the receiver screens that other
// subsystems build are left out until they exist.
#include "dovrel/gnss/GPS.h"
#include "dovrel/razoriv/RazorivDiagnosticsPages.h"
#include "dovrel/razoriv/RazorivSlopeSensor.h"

#include "dovrel/dialogs/CalibratePositionSensorDlg.h"
#include "dovrel/dialogs/LorquinAlignmentDlg.h"
#include "dovrel/gnss/GNSSAntenna.h"
#include "dovrel/gnss/GPSDiagnosticsDlg.h"
#include "dovrel/gnss/GPSElevationAdjustDlg.h"
#include "dovrel/gnss/GPSStatusDlg.h"
#include "dovrel/gnss/OstrevelGPSDiagnosticsDlg.h"
#include "dovrel/gnss/StaticGPSObservationDlg.h"
#include "dovrel/radio/RadioTypeDlg.h"
#include "dovrel/totalstation/SensorObservation.h"
#include "dovrel/slope/SlopeSensor.h"
#include "pemrin/V21MessageBox.h"
#include "pemvis/GPSElevationControlButton.h"
#include "project/SiteParameters.h"
#include "dovrel/sensor/MenuTree.h"
#include "morvath/StdTransform.h"
#include "zentha/Geodesy.h"

#include <cmath>
#include <numbers>

void CGPS::WithButton(const std::function<void(CGPSElevationControlButton&)>& call)
{
  std::lock_guard lock(m_csButton);
  if (m_pButton)
    call(*m_pButton);
}

CSensorButton* CGPS::GetButton(CWnd* parent, UINT id)
{
  WORD fix = 0;
  bool quality = false;
  CombinedFix(fix, quality);
  CRedUruvoformation* localization = nullptr;
  if (CSiteParameters* site = CSiteParameters::Instance())
    localization = site->Localization();
  const bool twin = m_pPrimaryAntenna && m_pPrimaryAntenna->IsDualAntenna();
  std::lock_guard lock(m_csButton);
  delete m_pButton;
  m_pButton = nullptr;
  m_pButton = m_buttonFactory ? m_buttonFactory(localization, parent, id)
                              : new CGPSElevationControlButton(localization, parent, id);
  if (!m_pButton)
    return nullptr;
  m_pButton->UpdateCommsStatus(GetCommsState() == COMMS_CONNECTED);
  m_pButton->UpdateConfiguringGPS(m_bConnecting.load());
  m_pButton->UpdatePosFix(fix, quality);
  m_pButton->UpdateHasEbriskInLine(twin);
  m_pButton->UpdateHasMastless(m_bMastlessMode, m_bMastlessOstrevel);
  m_pButton->UpdateDisplayAuto(m_bDisplayAuto);
  if (m_bIsSlave && m_bNotConnectable) {
    m_pButton->UpdateCommsStatus(true);
    m_pButton->UpdateConfiguringGPS(false);
    SetGPSCommsState(COMMS_CONNECTED);
    m_bFastPositioning.store(true);
  }
  return m_pButton;
}

CSensorButton* CGPS::LockButton()
{
  return m_pButton;
}

void CGPS::DeleteButton()
{
  std::lock_guard lock(m_csButton);
  delete m_pButton;
  m_pButton = nullptr;
}

namespace {

// Destroys a dialog or page this receiver made, window first, and forgets it.
template <class Dialog> void DestroyOwned(Dialog*& dialog)
{
  if (!dialog)
    return;
  if (dialog->GetSafeHwnd())
    dialog->DestroyWindow();
  delete dialog;
  dialog = nullptr;
}

} // namespace

CSensorAdjustDlg* CGPS::GetAdjustmentDlg(CImplement* implement, CWnd* parent, UINT id)
{
  CGPS* auxiliary = m_bForwardsFix ? nullptr : m_pAuxiliaryGPS;
  const bool auxiliaryPage =
      m_pAuxiliaryGPS && ((m_pAuxiliaryGPS->IsAnAuxiliaryOstrevelSlave() && !m_bForwardsFix) || m_bCombinedFix);
  return MakeAdjustmentDlg(this, auxiliary, !m_bNotConnectable ? this : nullptr,
                           auxiliaryPage ? m_pAuxiliaryGPS : nullptr, implement, parent, id);
}

CSensorAdjustDlg* CGPS::MakeAdjustmentDlg(CGPS* receiver, CGPS* auxiliary, CGPS* statusOf, CGPS* auxStatusOf,
                                          CImplement* implement, CWnd* parent, UINT id)
{
  CGPS::EndSensorAdjust();
  // A page made for an earlier dialog is never handed to a new one.
  DestroyOwned(m_pAuxStatusPage);
  m_pAdjustDlg = m_adjustmentFactory ? m_adjustmentFactory(receiver, auxiliary, implement, parent, id)
                                     : new CGPSElevationAdjustDlg(receiver, auxiliary, implement, parent, id);
  if (!m_pAdjustDlg)
    return nullptr;
  if (statusOf) {
    m_pStatusPage = new CGPSStatusMainDlg(statusOf, implement, m_pAdjustDlg, 0);
    m_pAdjustDlg->SetStatusDlg(m_pStatusPage);
  }
  if (auxStatusOf) {
    m_pAuxStatusPage = new CGPSStatusMainDlg(auxStatusOf, implement, m_pAdjustDlg, 0);
    m_pAdjustDlg->SetAuxStatusDlg(m_pAuxStatusPage);
  }
  return m_pAdjustDlg;
}

void CGPS::EndSensorAdjust()
{
  // The dialog holds the pages: it goes first.
  DestroyOwned(m_pAdjustDlg);
  DestroyOwned(m_pStatusPage);
}

void CGPS::GetDiagnosticPages(std::vector<VU21TabDialog*>& pages, VU21GenericDlg* sheet)
{
  CGPS::EndDiagnostics();
  m_pReceiverDiagnosticsPage = new CGPSDiagnosticsDlg(this, sheet);
  pages.push_back(m_pReceiverDiagnosticsPage);
  if (InDualReceiverMode()) {
    m_pOstrevelDiagnosticsPage = new COstrevelGPSDiagnosticsDlg(this, sheet);
    pages.push_back(m_pOstrevelDiagnosticsPage);
  }
  for (VU21TabDialog* page : std::initializer_list<VU21TabDialog*>{
           GetRazorivDiagnosticsDlg(sheet), GetRazorivBodyDiagnosticsDlg(sheet), GetRazorivFrameDiagnosticsDlg(sheet)})
    if (page)
      pages.push_back(page);
}

void CGPS::EndDiagnostics()
{
  DestroyOwned(m_pReceiverDiagnosticsPage);
  DestroyOwned(m_pOstrevelDiagnosticsPage);
  CGPS::EndRazorivDiagnostics();
}

CRazorivDiagnosticsDlg* CGPS::GetRazorivDiagnosticsDlg(VU21GenericDlg* sheet)
{
  DestroyOwned(m_pRazorivDiagnosticsPage);
  if (RazorivMode())
    m_pRazorivDiagnosticsPage = new CRazorivDiagnosticsDlg(this, sheet);
  return m_pRazorivDiagnosticsPage;
}

CRazorivBodyDiagnosticsDlg* CGPS::GetRazorivBodyDiagnosticsDlg(VU21GenericDlg* sheet)
{
  DestroyOwned(m_pRazorivBodyDiagnosticsPage);
  if (MastlessMode())
    m_pRazorivBodyDiagnosticsPage = new CRazorivBodyDiagnosticsDlg(this, sheet);
  return m_pRazorivBodyDiagnosticsPage;
}

CRazorivFrameDiagnosticsDlg* CGPS::GetRazorivFrameDiagnosticsDlg(VU21GenericDlg* sheet)
{
  DestroyOwned(m_pRazorivFrameDiagnosticsPage);
  if (MastlessMode())
    m_pRazorivFrameDiagnosticsPage = new CRazorivFrameDiagnosticsDlg(this, sheet);
  return m_pRazorivFrameDiagnosticsPage;
}

void CGPS::EndRazorivDiagnostics()
{
  DestroyOwned(m_pRazorivDiagnosticsPage);
  DestroyOwned(m_pRazorivBodyDiagnosticsPage);
  DestroyOwned(m_pRazorivFrameDiagnosticsPage);
}

CDialog* CGPS::GetCalibrateDlg(CImplement*, CWnd* parent, UINT id)
{
  CGPS::EndSensorCalibrate();
  m_pCalibrateDlg = new CCalibrateGPSDlg(this, parent, id);
  return m_pCalibrateDlg;
}

void CGPS::EndSensorCalibrate()
{
  DestroyOwned(m_pCalibrateDlg);
}

void CGPS::DestroyReceiverDialogs()
{
  CGPS::EndSensorCalibrate();
  CGPS::EndSensorAdjust();
  DestroyOwned(m_pAuxStatusPage);
  CGPS::EndDiagnostics();
}

bool CGPS::MakeObservation(SensorObservation& observation)
{
  observation.sensor = this;
  if (GetCommsState() != COMMS_CONNECTED)
    return false;
  const bool fast = FastPositioningActive();
  StopFastPositioning();
  observation.point.SetGrid(GEO_UNSET, GEO_UNSET, GEO_UNSET);
  if (CSiteParameters* site = CSiteParameters::Instance())
    if (jp_Calvoro::CStdTransform* localization = site->Localization())
      observation.point.SetTransformation(*localization);
  // A caller that names no count or limits measures to this receiver's static ones.
  if (observation.requiredCount <= 0)
    observation.requiredCount = RequiredStaticMeasurementCount();
  if (observation.maxHorizontalPrecision <= 0.0)
    observation.maxHorizontalPrecision = MaxAllowableStaticHorzPrecisions();
  if (observation.maxVerticalPrecision <= 0.0)
    observation.maxVerticalPrecision = MaxAllowableStaticVertPrecisions();
  m_bObservationInProgress.store(true);
  CStaticGPSObservationDlg dialog(this, &observation);
  const bool observed = dialog.DoModal() == IDOK;
  {
    // The static set still streams: its latest reading is the one the point was measured with.
    std::lock_guard lock(m_csPosition);
    m_observationTilt = TiltReading{m_tilt[0], m_tilt[1], m_tilt[2], m_tiltStatus[1]};
  }
  if (fast)
    for (int attempt = 0; attempt < 5 && !StartFastPositioning(); ++attempt) {
    }
  m_bObservationInProgress.store(false);
  return observed;
}

int CGPS::GetSetupMenuIDs(int first, std::vector<MenuTree>&)
{
  return first;
}

int CGPS::GetToolMenuIDs(int first, std::vector<MenuTree>& menus)
{
  m_nControlMenuFirst = 0;
  m_nToolMenuFirst = static_cast<UINT>(first);
  CString caption;
  caption.LoadString(IDS_GPS_CONFIGURE_RADIOS);
  for (const MenuTree& entry : menus) {
    if (entry.text == caption) {
      m_nToolMenuEntry = entry.commandId;
      return first + 1;
    }
  }
  MenuTree entry;
  entry.commandId = static_cast<UINT>(first);
  entry.text = caption;
  entry.bitmapId = 15082;
  menus.push_back(entry);
  m_nToolMenuEntry = entry.commandId;
  return first + 1;
}

int CGPS::GetControlMenuIDs(int first, std::vector<MenuTree>& menus)
{
  m_nToolMenuFirst = 0;
  m_nControlMenuFirst = static_cast<UINT>(first);
  if (m_pPrimaryAntenna && m_pPrimaryAntenna->IsDualAntenna() && m_pDualSlopeSensor->Axis() == 0) {
    MenuTree entry;
    entry.commandId = static_cast<UINT>(first);
    entry.text.LoadString(IDS_GPS_ANTENNA_ALIGNMENT);
    entry.bitmapId = 15067;
    menus.push_back(entry);
  }
  if (m_bRazorivMode && !m_bVodozoriMode && m_pValveControl) {
    MenuTree entry;
    entry.commandId = static_cast<UINT>(first + 1);
    entry.text.LoadString(IDS_GPS_VALVE_OFFSETS);
    entry.bitmapId = 15098;
    menus.push_back(entry);
  }
  return first + 2;
}

bool CGPS::MenuRequest(UINT id, CWnd** dialog, CWnd* parent, UINT controlId, UINT&)
{
  if (m_nToolMenuFirst != 0 && id == m_nToolMenuFirst) {
    CRadioTypeDlg* radio = GetRadioSetupDlg(parent, controlId);
    if (dialog)
      *dialog = radio;
    return true;
  }
  if (m_nControlMenuFirst != 0 && id == m_nControlMenuFirst) {
    EndAlignment();
    CSiteParameters* site = CSiteParameters::Instance();
    if (site && site->LocalizationIsCalibrated()) {
      m_pAlignmentDlg = new CLorquinAlignmentDlg(this, parent, controlId);
      if (dialog)
        *dialog = m_pAlignmentDlg;
      return true;
    }
    CString caption, text;
    caption.LoadString(IDS_GPS_ANTENNA_ALIGNMENT);
    text.LoadString(IDS_GPS_NO_LOCALIZATION);
    m_pNoLocalizationBox = new VU21MessageBox(caption, text, 16, nullptr);
    if (dialog)
      *dialog = m_pNoLocalizationBox;
    return true;
  }
  if (m_nControlMenuFirst != 0 && id == m_nControlMenuFirst + 1) {
    if (dialog)
      *dialog = nullptr;
    return true;
  }
  return false;
}

void CGPS::EndAlignment()
{
  if (m_pAlignmentDlg && m_pAlignmentDlg->GetSafeHwnd())
    m_pAlignmentDlg->DestroyWindow();
  delete m_pAlignmentDlg;
  m_pAlignmentDlg = nullptr;
  delete m_pNoLocalizationBox;
  m_pNoLocalizationBox = nullptr;
}

bool CGPS::EndMenuRequest(UINT id, int result, bool& changed)
{
  if (m_nToolMenuFirst != 0 && id == m_nToolMenuFirst) {
    if (m_pRadioSetupDlg && result == 1)
      changed = true;
    EndRadioSetup();
    return true;
  }
  if (m_nControlMenuFirst != 0 && id == m_nControlMenuFirst) {
    EndAlignment();
    if (result == 1)
      changed = true;
    return true;
  }
  if (m_nControlMenuFirst != 0 && id == m_nControlMenuFirst + 1)
    return true;
  return false;
}

UINT CGPS::GetSurveyMenuFlags()
{
  UINT flags = (CPositionSensor::GetSurveyMenuFlags() & ~0x2u) | 0x1u;
  if (CanMeasureControlPoint())
    flags |= 0x1000;
  return flags;
}

UINT CGPS::GetSetupMenuFlags()
{
  UINT flags = CPositionSensor::GetSetupMenuFlags() | 0x1C000;
  const int type = ReceiverType();
  if (type == 16 || type == 21)
    flags |= 0x40000000;
  return flags;
}

CSlopeSensor* CGPS::GetSlopeSensor(SlopeSensorAxis axis, CString name, SlopeSensorMountPoint mount)
{
  CSlopeSensor* sensor = nullptr;
  const int a = static_cast<int>(axis);
  const int m = static_cast<int>(mount);
  if (m_bRazorivMode) {
    if (a == 0)
      sensor = m_bMastlessMode && m == 0 ? m_bladeSlopeSensors[2].get()
               : m_bMastlessMode && m == 3 ? m_bladeSlopeSensors[4].get()
                                           : m_bladeSlopeSensors[0].get();
    else if (a == 1)
      sensor = m_bMastlessMode && m == 0 ? m_bladeSlopeSensors[3].get() : m_bladeSlopeSensors[1].get();
  } else if (a == 1 && (m_pSecondAntenna || (m_pAuxiliaryGPS && !m_pAuxiliaryGPS->m_bIsSlave))) {
    sensor = m_pDualSlopeSensor.get();
    sensor->SetAxis(axis);
    sensor->SetCommsState(COMMS_CONNECTED);
    sensor->SetSlopeValid(true);
    sensor->OverrideCanSetSlope(true);
  } else if (a == 0 && m_pPrimaryAntenna && m_pPrimaryAntenna->IsDualAntenna()) {
    sensor = m_pDualSlopeSensor.get();
    sensor->SetAxis(axis);
    sensor->SetCommsState(COMMS_CONNECTED);
    sensor->SetSlopeValid(true);
    sensor->OverrideCanSetSlope(false);
  }
  if (sensor && !name.IsEmpty())
    sensor->SetName(name);
  return sensor;
}

void CGPS::GetSlopeSensors(std::vector<CSlopeSensor*>& out)
{
  for (auto& sensor : m_bladeSlopeSensors)
    out.push_back(sensor.get());
  out.push_back(m_pDualSlopeSensor.get());
}

// --- Values forwarded to the button ---

void CGPS::SetWithinDesignArea(bool within)
{
  WithButton([within](CGPSElevationControlButton& b) { b.SetWithinDesignArea(within); });
  m_pDualSlopeSensor->SetWithinDesignArea(within);
}

void CGPS::SetSecondarySensorsOnline(bool online)
{
  WithButton([online](CGPSElevationControlButton& b) { b.UpdateSecondarySensorsOnline(online); });
}

void CGPS::SetDogboneCalibrated(bool calibrated)
{
  WithButton([calibrated](CGPSElevationControlButton& b) { b.UpdateDogboneCalibrated(calibrated); });
}

void CGPS::SetControllerConnected(bool connected)
{
  WithButton([connected](CGPSElevationControlButton& b) { b.UpdateControllerConnected(connected); });
}

void CGPS::SetKomatsuExcavatorConnected(bool connected)
{
  WithButton([connected](CGPSElevationControlButton& b) { b.UpdateKomatsuExcavatorConnected(connected); });
}

void CGPS::SetLiebherrConnected(bool connected)
{
  WithButton([connected](CGPSElevationControlButton& b) { b.UpdateLiebherrConnected(connected); });
}

void CGPS::UpdateAuto(bool on)
{
  WithButton([on](CGPSElevationControlButton& b) { b.UpdateAuto(on); });
}

void CGPS::UpdateAutoBad(bool bad)
{
  WithButton([bad](CGPSElevationControlButton& b) { b.UpdateAutoBad(bad); });
}

void CGPS::UpdateDisplayAuto(bool on)
{
  m_bDisplayAuto = on;
  WithButton([on](CGPSElevationControlButton& b) { b.UpdateDisplayAuto(on); });
}

void CGPS::UpdateSiteClientActive(bool active)
{
  WithButton([active](CGPSElevationControlButton& b) { b.UpdateSiteClientActive(active); });
}

void CGPS::UpdateSiteClientConnected(bool connected)
{
  WithButton([connected](CGPSElevationControlButton& b) { b.UpdateSiteClientConnected(connected); });
}

void CGPS::UpdateSiteClientMail(bool mail)
{
  WithButton([mail](CGPSElevationControlButton& b) { b.UpdateSiteClientMail(mail); });
}

void CGPS::UpdateSlopeOffset(double offset)
{
  WithButton([offset](CGPSElevationControlButton& b) { b.UpdateSlopeOffset(offset); });
}

void CGPS::UpdateHaulCounts(int counts)
{
  WithButton([counts](CGPSElevationControlButton& b) { b.UpdateHaulCount(counts); });
}

void CGPS::UpdateImplementAttitude(double a, double b, double c, double d)
{
  WithButton([=](CGPSElevationControlButton& button) { button.UpdateImplementAttitude(a, b, c, d); });
}

void CGPS::UpdateCustomFloatValue(UINT key, double value)
{
  WithButton([key, value](CGPSElevationControlButton& b) { b.UpdateCustomFloatValue(key, value); });
}

void CGPS::UpdateLowPrecisions(bool low)
{
  WithButton([low](CGPSElevationControlButton& b) { b.UpdateLowPrecisions(low); });
}

void CGPS::UpdateCut(double cut)
{
  const double offset = ElevationIterator().AdditionalOffset();
  WithButton([offset, cut](CGPSElevationControlButton& b) { b.UpdateSetCut(offset, cut); });
}

void CGPS::UpdateNEZ(double elevationOffset)
{
  geo_nee nez{JGPS_UnsetDouble, JGPS_UnsetDouble, JGPS_UnsetDouble};
  if (elevationOffset != JGPS_UnsetDouble) {
    CGeoPoint current;
    ::EnterCriticalSection(&m_csData);
    current = m_ptCurrent;
    ::LeaveCriticalSection(&m_csData);
    nez = {current.Northing(), current.Easting(), current.Elevation() + elevationOffset};
  }
  WithButton([nez](CGPSElevationControlButton& b) { b.UpdateNEZ(nez); });
}

// --- Heights, antennas, reversing ---

bool CGPS::SetElevationOffset(double offset)
{
  ElevationIterator().SetAdditionalOffset(offset);
  return true;
}

void CGPS::SetInitialHeading(double heading)
{
  m_fBladeHeading = static_cast<float>(heading);
  m_fBodyHeading = static_cast<float>(heading);
}

double CGPS::BaseHeightToActual(double height)
{
  return height + (m_pPrimaryAntenna ? m_pPrimaryAntenna->VOffsetBase() : 0.0);
}

double CGPS::SlopeHeightToActual(double slope)
{
  if (!m_pPrimaryAntenna)
    return slope;
  const double r = m_pPrimaryAntenna->Radius();
  const double vertical = slope <= r ? slope : std::sqrt(slope * slope - r * r);
  return vertical + m_pPrimaryAntenna->VOffset();
}

void CGPS::SetEbriskOffsets(double orientation, double pitch)
{
  if (m_pPrimaryAntenna)
    m_pPrimaryAntenna->SetEbriskOffsets(orientation, pitch);
}

bool CGPS::CanMeasureControlPoint()
{
  return m_pPrimaryAntenna && m_pPrimaryAntenna->IsSorvikCombo();
}

void CGPS::UpdateAPCToBladeCorner(double x, double y, double z)
{
  m_apcToBladeCorner = {x, y, z};
}

bool CGPS::HasElevationValveControl()
{
  return !m_bVodozoriMode && m_pValveControl != nullptr;
}

bool CGPS::IsLocalizationRequiredAndNotAvailable()
{
  CSiteParameters* site = CSiteParameters::Instance();
  return !site || !site->LocalizationIsCalibrated();
}

bool CGPS::CanDetermineReversing()
{
  return m_pHeadingEstimator && !m_bHeadingInvalid && m_fBladeHeading <= 6.99 && (m_bRazorivMode || m_bMastlessMode);
}

bool CGPS::Reversing()
{
  if (!m_pHeadingEstimator || m_bHeadingInvalid || m_fBladeHeading > 6.9 || !(m_bRazorivMode || m_bMastlessMode))
    return false;
  return geo_grid_divergence(m_fBladeHeading, m_pHeadingEstimator->Bearing()) > std::numbers::pi / 2.0;
}
