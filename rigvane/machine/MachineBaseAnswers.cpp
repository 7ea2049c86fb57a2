// The base answers of the operations the guidance, drawing, menu, sensor-button, point-of-interest,
// site-record and simulator parts of a machine fill: each says that nothing is there (false, no
// object, no value, nothing added) until those parts of the machine are built.
#include "rigvane/machine/Machine.h"

#include "dovrel/implement/Implement.h"
#include "dovrel/sensor/PositionSensor.h"
#include "morvath/Geo7PTrans.h"

void CMachine::ChangePosition(CGeoPoint&) {}
bool CMachine::KeyPressed(unsigned char) { return false; }
bool CMachine::ShowTSInPlan() { return false; }
bool CMachine::AllowPrismSearch() { return false; }
bool CMachine::AllowGradeArrows() { return false; }
void CMachine::GetSensorButtons(std::vector<CSensorButton*>&) {}
void CMachine::DeleteSensorButtons() {}
void CMachine::AddButtonTemplate(CWnd*, std::vector<unsigned>&, bool) {}
void CMachine::AddButtonTemplate(CWnd*, unsigned) {}
bool CMachine::GetSensorAdjustDialog(CSensorButton*, CSensorAdjustDlg**, CWnd*, unsigned) { return false; }
void CMachine::EndSensorAdjust(CSensorButton*, CSensorAdjustDlg*) {}
void CMachine::GetDiagnosticPages(std::vector<VU21TabDialog*>&, VU21GenericDlg*) {}
void CMachine::EndDiagnostics() {}
void CMachine::GetShortcutButtons(CAppShortcutMgr&, std::vector<VU21BitmapButton*>&, int&) {}
bool CMachine::OnMachineShortcutButton(VU21BitmapButton*, unsigned&, bool&, MachineShortcutAction&) { return false; }
void CMachine::GetShortcutDialog(VU21BitmapButton*, VU21GenericDlg** out)
{
  if (out)
    *out = nullptr;
}
void CMachine::EndShortcutDialog(VU21GenericDlg*, unsigned) {}
int CMachine::GetShortcutMenuIDs(VU21BitmapButton*, int, std::vector<MenuTree>&) { return 0; }
bool CMachine::GetTopoPointDetailsDialog(CTopoPointDetailsDlg**, CWnd*, unsigned) { return false; }
void CMachine::EndTopoPointDetailsDialog(CTopoPointDetailsDlg*, unsigned) {}
bool CMachine::SorvikUsed() { return false; }
bool CMachine::ShowCompass() { return false; }
bool CMachine::HasCompass() { return false; }
UINT CMachine::ControlMenuLabelStringID() { return 13297; }
int CMachine::GetControlMenuIDs(int firstId, std::vector<MenuTree>&) { return firstId; }
int CMachine::GetControlMenuIDsEnd(int firstId, std::vector<MenuTree>&) { return firstId; }
int CMachine::GetToolMenuIDs(int firstId, std::vector<MenuTree>&) { return firstId; }
int CMachine::GetContextMenuIDs(ContextSource, int firstId, std::vector<MenuTree>&) { return firstId; }
int CMachine::GetSetupMenuIDs(int firstId, std::vector<MenuTree>&) { return firstId; }
bool CMachine::MenuRequest(unsigned, CWnd**, CWnd*, unsigned, unsigned&) { return false; }
bool CMachine::EndMenuRequest(unsigned, int, bool&) { return false; }
UINT CMachine::GetSurveyMenuFlags() { return 0; }
UINT CMachine::GetSetupMenuFlags() { return 0; }
double CMachine::SelectedImplementDZ() { return m_implement->GetElevation(SensorMountPoint(5)); }
void CMachine::Joy1Moved(JOYINFO&) {}
void CMachine::KnobLeft(double) {}
void CMachine::KnobRight(double) {}
void CMachine::BumpSteering(bool) {}
bool CMachine::CanDoAutoTopoSurvey() { return false; }
bool CMachine::AutoTopoDisabled() { return false; }
void CMachine::SetupTopoUI(CTopoUI*) {}
void CMachine::TopoUIFinished(CTopoUI*) {}
bool CMachine::GetTopoPoints(std::vector<CGeoPoint>&) { return false; }
void CMachine::SetTopoPOI(CString, CString) {}
void CMachine::GetTopoPOI(CString&, CString&) {}
CString CMachine::FirmwareVersion() { return CString(); }
FirmwareStatus CMachine::CheckFirmware() { return FirmwareStatus{}; }
bool CMachine::UpgradeFirmware(bool, CWnd*, unsigned) { return false; }
void CMachine::GetMachineText(std::vector<CString*>&, ContextSource) {}
void CMachine::OnSimulatorPlaybackUpdate() {}
void CMachine::SetSimulatorHeightOffset(double) {}
void CMachine::SetupLightBars() {}
void CMachine::SlopeSetpointBump(int) {}
void CMachine::LeftElevationSetpointBump(int) {}
void CMachine::RightElevationSetpointBump(int) {}
CSensorButton* CMachine::FindSensorButton(const SensorButtonID&) { return nullptr; }
void CMachine::PopulateSensorButtonList() {}
void CMachine::ComboIDChange(unsigned) {}
void CMachine::DoMachineTextUpdate(bool) {}
void CMachine::DrawSectionViewText(CDC*, CGeoPoint&, CGeoPoint&) {}
CSensorAdjustDlg* CMachine::GetSlopeAdjustDlg() { return nullptr; }
void CMachine::EndSlopeAdjustDlg() {}
void CMachine::SetAuto(bool, bool) {}
std::set<ILightBar*> CMachine::Update2DLightBars() { return {}; }
void CMachine::UpdateLightBars(bool) {}
void CMachine::TurnOffLightBars() {}
void CMachine::LeftElevationSurvey() {}
void CMachine::RightElevationSurvey() {}
void CMachine::SlopeSurvey() {}
bool CMachine::SlopeOnLeft() { return false; }
bool CMachine::SlopeOnRight() { return false; }
bool CMachine::Slope3DOnLeft() { return false; }
bool CMachine::Slope3DOnRight() { return false; }
bool CMachine::Slope2DOnLeft() { return false; }
bool CMachine::Slope2DOnRight() { return false; }
bool CMachine::Elevation2DOnLeft() { return false; }
bool CMachine::Elevation2DOnRight() { return false; }
bool CMachine::Elevation3DOnLeft() { return false; }
bool CMachine::Elevation3DOnRight() { return false; }
bool CMachine::Has3DSlope() { return false; }
bool CMachine::ComboSwapSides() { return false; }
bool CMachine::ShowDualCalibrations() { return false; }
void CMachine::Send3DStatusToSlopeButton() {}
void CMachine::Send3DStatusTo2DElevationButtons() {}
bool CMachine::AllowSlopeButton() { return false; }
DWORD* CMachine::GetContextMenuFlags(ContextSource) { return nullptr; }
double CMachine::ImplementSlope(CGeoPoint& from, CGeoPoint& to) { return CGeoLine(from, to).GeoidGrade(); }
