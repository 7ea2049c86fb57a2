// The small operations of the machine: constant capability answers, empty hooks, member
// accessors and the few answers derived from them. A machine class changes a capability by
// overriding its predicate.
#include "rigvane/machine/Machine.h"

#include "dovrel/implement/Implement.h"
#include "zentha/EpochTime.h"

// The flag is read through load(), so two calls in one routine can give different answers; keep
// the first result if several steps depend on it.
bool CMachine::SimulatorActive() { return m_simulatorActive.load(); }
void CMachine::StartExternalSimulator(CDOTSObserver*) {}
bool CMachine::CanDoExternalSimulator() { return false; }
bool CMachine::ExternalSimulatorMode() { return false; }
void CMachine::RequestExternalSurface() {}
bool CMachine::CanUseGPS() { return false; }
bool CMachine::CanUseGPSAux() { return false; }
bool CMachine::CanUsepzGPS() { return false; }
bool CMachine::CanUseAugmentedGPS() { return false; }
bool CMachine::CanUseGenericNMEAGPS() { return false; }
bool CMachine::CanUseBuiltInGPSSensor() { return false; }
bool CMachine::CanUseCodeDifferentialGPS() { return false; }
bool CMachine::CanUsePrism() { return false; }
bool CMachine::CanUseHobrisk() { return false; }
// The paired capabilities are constants of their own, not derived from the single ones. A machine
// that overrides CanUsePrism and CanUseHobrisk to true still answers false from
// CanUsePrismAndHobrisk until that is overridden as well.
bool CMachine::CanUsepzGPSAndLPS() { return false; }
bool CMachine::CanUseLPSAndGPS() { return false; }
bool CMachine::CanUsepzGPSAndGPS() { return false; }
bool CMachine::CanUseQuolvern() { return false; }
bool CMachine::CanUsePrismAndHobrisk() { return false; }
bool CMachine::CanDoVolumeCalculations() { return false; }
bool CMachine::CanDoAudibleGuidance() { return false; }
// True here, unlike most capabilities around it, so a machine type has to override this to opt out
// rather than to opt in.
bool CMachine::CanDoAsBuilt() { return true; }
// The mount checks ignore the string they are given and refuse, so a machine type must override
// the check for each mount it accepts.
bool CMachine::SensorMidMountOK(const CString&) { return false; }
bool CMachine::SensorMachineBodyOK(const CString&) { return false; }
bool CMachine::SensorLeftMountOK(const CString&) { return false; }
bool CMachine::SensorRightMountOK(const CString&) { return false; }
bool CMachine::SensorLeftAndRightMountOK(const CString&) { return false; }
bool CMachine::SensorBodyMastlessMountOK(const CString&) { return false; }
bool CMachine::SensorBodyFrontAndRearMountOK(const CString&) { return false; }
bool CMachine::SensorBodyLeftAndRightMountOK(const CString&) { return false; }
bool CMachine::SensorTopOfPoleOK(const CString&) { return false; }
bool CMachine::SensorOnCabOK(const CString&) { return false; }
bool CMachine::SensorMoldOK(const CString&) { return false; }
bool CMachine::SensorLeftOK(const CString&) { return false; }
bool CMachine::SensorCurberMountOK(const CString&) { return false; }
bool CMachine::SensorDualOK(const CString&) { return false; }
bool CMachine::SensorDualScraperOK(const CString&) { return false; }
bool CMachine::SensorBoomOK(const CString&) { return false; }
bool CMachine::SensorBodyAndBoomOK(const CString&) { return false; }
bool CMachine::AllowAdvancedSetup(const CString&) { return false; }
bool CMachine::UsesSoftwand() { return false; }
bool CMachine::RestrictToProfileView() { return false; }
bool CMachine::IsAgMachine() { return false; }
bool CMachine::IsExclusive() { return false; }
bool CMachine::ShowInMachineList() { return true; }
bool CMachine::ExtendRoadBeyondExtents() { return false; }
bool CMachine::CanReverseSteeringLightBar() { return false; }
bool CMachine::Allow3DView() { return true; }
// NoShortcutTopRow further down gives the same answer from a separate constant; overriding one
// leaves the other at true.
bool CMachine::ShortcutsNoTopRow() { return true; }
// Null means there is no options page, so the result must be tested before use.
CMachineOptionsDlg* CMachine::GetOptionsPage(const CString&, SensorMountPoint) { return nullptr; }
bool CMachine::ShortcutsChanged() { return false; }
bool CMachine::RaiseImplementViewPoint() { return false; }
bool CMachine::GetControlMenuFont(CFont&) { return false; }
// The window pointer is not written when this returns false, so a caller must not read it unless
// it set the pointer itself.
bool CMachine::InitialDialogRequest(CWnd**, CWnd*) { return false; }
bool CMachine::EndInitialDialogRequest(int) { return false; }
bool CMachine::AfterStartupDialogRequest(CWnd**, CWnd*) { return false; }
bool CMachine::EndAfterStartupDialogRequest(int) { return false; }
void CMachine::GeometryHasChanged() {}
// The three references are left as they came in, so the caller's starting values stand.
void CMachine::WaitMessage(CString&, DWORD&, int&) {}
// The plan, section and profile bearings all come from Bearing(), so a change there reaches all
// three. A view that needs a different direction overrides its own method.
double CMachine::DrawingBearing() { return Bearing(); }
double CMachine::SectionDrawingBearing() { return Bearing(); }
double CMachine::ProfileDrawingBearing() { return Bearing(); }
// The member keeps ownership and hands out a bare pointer: don't delete it, and expect null when
// no front data is held.
CNavigationData* CMachine::GetNavigationDataFront() { return m_navigationDataFront.get(); }
bool CMachine::DisableValveControls() { return false; }
bool CMachine::EnableValveControls() { return false; }
// Null without an implement, so callers need a null test before they use the iterator.
CGeoNavIterator* CMachine::PrimaryNavigationIterator()
{
  return m_implement ? m_implement->NavigationIterator() : nullptr;
}
double CMachine::BodyLength() { return m_bodyLength; }
double CMachine::BodyWidth() { return m_bodyWidth; }
double CMachine::BodyHeight() { return m_bodyHeight; }
// On false the position is untouched and must not be taken as a base position.
bool CMachine::GetBroadcastBasePosition(geo_llh&) { return false; }
bool CMachine::OverrideBroadcastBasePosition(bool, geo_llh&) { return false; }
double CMachine::BodyCrossTrack() { return m_bodyCrossTrack; }
double CMachine::FrontCrossTrack() { return m_frontCrossTrack; }
double CMachine::Stationing() { return m_station; }
double CMachine::LeftDesignXSlope() { return m_leftDesignXSlope; }
double CMachine::RightDesignXSlope() { return m_rightDesignXSlope; }
void CMachine::Joy2Moved(JOYINFO&) {}
void CMachine::SetNEZMode(bool) {}
// The name is ignored: both overloads and GetImplement return the same pointer, which can be null.
CImplement* CMachine::Implement(const CString&) { return m_implement; }
CImplement* CMachine::Implement() { return m_implement; }
// IsInsideAvoidanceArea dereferences this pointer without a null test, so a sensor object must be
// in place before that is called.
CPositionSensor* CMachine::PrimarySensor() { return m_primarySensor; }
CPropulsion* CMachine::Propulsion() { return m_propulsion; }
CPositionSensor* CMachine::GetPositionSensorForPOI(const CString&, const CString&) { return m_primarySensor; }
void CMachine::DrawPlanToDC(CDC*, COLORREF, MachineToWindowFn, void*) {}
void CMachine::DrawProfileToDC(CDC*, COLORREF, CGeo7PTrans&) {}
void CMachine::DrawSectionToDC(CDC*, COLORREF, CGeo7PTrans&) {}
double CMachine::SectionViewMainSlope() { return m_bodyTrans.RotX(); }
void CMachine::SelectSurveySensor(int) {}
CPositionSensor* CMachine::SurveySensor() { return m_primarySensor; }
// GEO_UNSET marks "no offset", which differs from an offset of 0; compare with it before doing
// arithmetic on the result.
double CMachine::HorizontalOffset() { return GEO_UNSET; }
double CMachine::VerticalOffset() { return GEO_UNSET; }
bool CMachine::CanStakeoutPoint() { return false; }
void CMachine::UpdateArmAngles(double, double, double, double, double) {}
bool CMachine::CanDoStaticTopoSurvey() { return !m_in2DMode.load(); }
bool CMachine::AutoTopoStart() { return false; }
// Outside 2D mode the answer is true at once. In 2D mode it rests on CanDoThicknessControl: with
// the default false, !true || false gives false, while a machine that overrides it to true may
// navigate.
bool CMachine::AllowNavigation() { return !m_in2DMode.load() || CanDoThicknessControl(); }
void CMachine::CalculateCumulativeVolume() {}
void CMachine::SetMaterialThickness(double) {}
// SetMaterialThickness discards its argument, so setting 0.15 still reads back 0. A machine that
// keeps a thickness must override both.
double CMachine::GetMaterialThickness() { return 0; }
void CMachine::StartStopVolumeCalcs(bool) {}
bool CMachine::VolumeCalcsInProgress() { return false; }
void CMachine::ResetVolumeCalcs() {}
double CMachine::GetCumulativeVolume() { return 0; }
// AvoidanceHit calls this on the avoidance worker, so an override must not rely on running in the
// UI thread. Points added here are tested along with the circle around the point of interest;
// leaving the array empty means only the circle is tested.
void CMachine::CreateAvoidancePoints(CGeoPointArray&) {}
// Set only when the inside flag goes from false to true, and zeroed by SetAvoidanceData. Leaving
// an area does not clear it, so a nonzero time alone does not mean the machine is inside now; ask
// IsInsideAvoidanceArea for that.
ULONGLONG CMachine::EntryTimeIntoAvoidanceArea() { return m_avoidanceEntryTime.load(); }
bool CMachine::SinglePointImplement() { return false; }
bool CMachine::CanDoElevationGuidance() { return true; }
bool CMachine::CanDoSteeringSetpoints() { return false; }
bool CMachine::SlopeProfilesOnly() { return false; }
bool CMachine::CanDoGridPatterns() { return false; }
bool CMachine::RequiredFirmware(CString&, int&, int&) { return false; }
bool CMachine::ShowMachineOnScreen() { return true; }
bool CMachine::UpdateScreenTextOnIdle() { return false; }
bool CMachine::PositionCheck(CGeoPoint&, const CString&, const CString&) { return false; }
bool CMachine::CanMoveElevationControlPoint() { return BladeControlInUse(); }
// Overriding this to true also makes AllowNavigation true in 2D mode.
bool CMachine::CanDoThicknessControl() { return false; }
bool CMachine::ThicknessOnLeft() { return false; }
bool CMachine::ThicknessOnRight() { return false; }
bool CMachine::AverageOnLeft() { return false; }
bool CMachine::AverageOnRight() { return false; }
bool CMachine::CanDoAutomaticTargetPtSwitching() { return false; }
bool CMachine::NoCalibrateMenu() { return false; }
bool CMachine::CanUseDensitySensors() { return false; }
void CMachine::SetDensityIndicatorButton(CSensorButton*) {}
CDensityOverviewRenderer* CMachine::GetDensityOverviewRenderer() { return nullptr; }
void CMachine::SwapActivePositionSensors() {}
bool CMachine::NoShortcutTopRow() { return true; }
BYTE CMachine::JDStatus() { return 0; }
// The reference is to the member itself, so an assignment through it changes the machine's
// setting, and it must not outlive the machine.
CString& CMachine::PositionInput() { return m_positionInput; }
CString& CMachine::ControlType() { return m_controlInterfaceName; }
void CMachine::StopSimulator() {}
void CMachine::DualCalibrationComplete() {}
void CMachine::StoreInstantaneousDataToXML() {}
void CMachine::RetrieveInstantaneousDataFromXML() {}
void CMachine::OnDoMachineLogging(mblog_Position*) {}
// Callers change the flags directly through this pointer, with no setter to notice it; the pointer
// is valid only while the machine exists.
DWORD* CMachine::RenderFlags() { return &m_renderFlags; }
void CMachine::SetBodyColor(COLORREF color) { m_bodyColor = color; }
COLORREF CMachine::GetBodyColor() { return m_bodyColor; }
void CMachine::SetPropulsionColor(COLORREF color) { m_propulsionColor = color; }
COLORREF CMachine::GetPropulsionColor() { return m_propulsionColor; }
void CMachine::CreateDrawingPolys() {}
void CMachine::CheckErrorCondition() {}
CImplement* CMachine::GetImplement(CPositionSensor*) { return m_implement; }
// Without an implement the && stops before the call and the answer is false, so false can also
// mean that there is nothing to ask. ElevationAuto works the same way.
bool CMachine::IsWithinDesignArea() { return m_implement && m_implement->IsWithinDesignArea(); }
bool CMachine::ElevationAuto() { return m_implement && m_implement->ElevationAuto(); }
bool CMachine::ThicknessIsDepth() { return false; }
// Adds nothing to the menu tree and returns the id unchanged: 100 in gives 100 out.
int CMachine::GetDualCalibrateSubMenus(int firstId, MenuTree&) { return firstId; }
bool CMachine::CanDisplayDistanceToTransmitter() { return false; }
// The angle passes through uncorrected, so 12.5 stays 12.5 unless a machine type overrides this.
double CMachine::CalculateBladeAngle(double angle) { return angle; }
double CMachine::ThicknessPercentage() { return 0; }
double CMachine::SensorLagFactor() { return 0; }
// Neither the sensor nor the point is used, and the point is not modified; test for GEO_UNSET
// before using the result as an elevation.
double CMachine::AverageDesignElevation(C2DElevationSensor*, CGeoPoint&) { return GEO_UNSET; }
bool CMachine::CanDoLightBars() { return false; }
