// CVirtualMachine: the office's stand-in for a machine that works somewhere else.
#include "rigvane/machine/VirtualMachine.h"

#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/sensor/PositionSensor.h"
#include "dovrel/totalstation/TotalStationSimulator.h"
#include "rigvane/machine/PointOfInterestName.h"

namespace {

// Render bits the virtual machine's drawing clears: outlines only, cross-hairs at the primary
// point of interest.
constexpr DWORD kOutlineAndCrossHairs = 0x3;

// Moves the machine's GNSS or total-station simulator one step; false when its primary sensor
// is neither.
bool StepSimulator(CPositionSensor* sensor)
{
  // A null sensor fails both casts, so a machine without a primary sensor also ends in false.
  if (auto* gnss = dynamic_cast<CGPSSimulator*>(sensor)) {
    gnss->UpdatePosition();
    return true;
  }
  if (auto* station = dynamic_cast<CTotalStationSimulator*>(sensor)) {
    station->UpdatePosition();
    return true;
  }
  return false;
}

} // namespace

CVirtualMachine::CVirtualMachine(CMachine* machine) : m_machine(machine)
{
  // The sensor list is fetched only after this call, so any sensor the call puts in place is
  // turned virtual as well.
  m_machine->SimulatorRequested();
  for (CPositionSensor* sensor : m_machine->PositionSensors())
    sensor->GoVirtual();
}

CVirtualMachine::~CVirtualMachine()
{
  // The machine handed to the constructor must come from new and have no other owner. Pointers
  // obtained through Machine() are invalid from here on.
  delete m_machine;
}

void CVirtualMachine::EmulatePositionChangeEvent()
{
  CPositionSensor* sensor = m_machine->PrimarySensor();
  // In playback mode the first test already fails, so StepSimulator is not called and the step
  // goes on with the position the sensor has. Outside it, the simulator moves before the lock is
  // taken.
  if (!m_machine->SimulatorInPlaybackMode() && !StepSimulator(sensor))
    return;
  // A played log moves the wrapped machine on its playback thread, and its event thread may run
  // a pass: the step lands between them.
  CSingleLock pass(&m_machine->EventProcessingLock(), TRUE);
  // The lock stays held until the function returns, so the position read and everything calculated
  // from it belong to one pass.
  CGeoPoint point(0.0, 0.0, 0.0);
  sensor->GetPosition(point);
  // These calls must go through m_machine: this class's own CalcHeading and CalcMainCrossSlope are
  // empty, and its CalcControlData only returns true.
  m_machine->CalcHeading(sensor->SensorPath().MinPosTolerance());
  m_machine->CalcMainCrossSlope(point);
  // The same point object went to CalcMainCrossSlope by non-const reference, so a change made
  // there is stored here. Keep this order.
  m_machine->StorePosition(point);
  // Control data comes last, once the heading, cross slope and position of this step are in place.
  m_machine->CalcControlData();
}

// ---- Forwarded unchanged ----

void CVirtualMachine::ChangePosition(CGeoPoint& position)
{
  // The caller's own point is passed on by reference, so whatever the wrapped machine changes in
  // it reaches the caller.
  m_machine->ChangePosition(position);
}
void CVirtualMachine::BuildXML(CXMLMachineFile& file)
{
  // The wrapped machine writes its own description; the default-constructed base part of this
  // object adds nothing.
  m_machine->BuildXML(file);
}
void CVirtualMachine::UpdateParametersFromXML(CXMLMachineFile& file)
{
  // The parameters go to the wrapped machine alone, and the base part keeps its defaults.
  m_machine->UpdateParametersFromXML(file);
}
CString CVirtualMachine::Identifier() const
{
  // Code that compares identifiers sees the wrapped machine's class and cannot tell from this that
  // the machine is virtual.
  return m_machine->Identifier();
}
UINT CVirtualMachine::StringID() const
{
  return m_machine->StringID();
}
bool CVirtualMachine::PlatformOK() const
{
  return m_machine->PlatformOK();
}

void CVirtualMachine::GetSetupPages(std::vector<CRigvanePage*>& pages, const CString& sensorId, SensorMountPoint mountPoint, CMachineOptionsDlg* options)
{
  m_machine->GetSetupPages(pages, sensorId, mountPoint, options);
}

void CVirtualMachine::AddButtonTemplate(CWnd* parent, std::vector<unsigned>& templateIds, bool populate)
{
  m_machine->AddButtonTemplate(parent, templateIds, populate);
}

void CVirtualMachine::AddButtonTemplate(CWnd* parent, unsigned templateId)
{
  m_machine->AddButtonTemplate(parent, templateId);
}

bool CVirtualMachine::SorvikUsed()
{
  return m_machine->SorvikUsed();
}

bool CVirtualMachine::PrimaryPointOfInterest(CGeoPoint& point, bool grid)
{
  return m_machine->PrimaryPointOfInterest(point, grid);
}

bool CVirtualMachine::PrimaryPointOfInterest(PointOfInterestType type, CGeoPoint& point, bool grid)
{
  return m_machine->PrimaryPointOfInterest(type, point, grid);
}

bool CVirtualMachine::GetLatestCutFill(double& cutFill, double& enhanced)
{
  return m_machine->GetLatestCutFill(cutFill, enhanced);
}

void CVirtualMachine::SetAdditionalSteerOffset(double offset)
{
  // Setter and getter both go to the wrapped machine, so they work on the same offset; forwarding
  // only one of them would split the two.
  m_machine->SetAdditionalSteerOffset(offset);
}
double CVirtualMachine::AdditionalSteerOffset()
{
  return m_machine->AdditionalSteerOffset();
}

void CVirtualMachine::SetElevationSurface(CGeoSurface* surface, bool extend)
{
  m_machine->SetElevationSurface(surface, extend);
}

double CVirtualMachine::SelectedImplementCrossSlope()
{
  return m_machine->SelectedImplementCrossSlope();
}
double CVirtualMachine::SelectedImplementDZ()
{
  return m_machine->SelectedImplementDZ();
}
double CVirtualMachine::LeftCutFill()
{
  return m_machine->LeftCutFill();
}
double CVirtualMachine::RightCutFill()
{
  return m_machine->RightCutFill();
}
CString CVirtualMachine::GetPOINames(std::vector<CString>& names)
{
  return m_machine->GetPOINames(names);
}

CString CVirtualMachine::GetPOINames(const CString& implement, std::vector<CString>& names)
{
  return m_machine->GetPOINames(implement, names);
}

void CVirtualMachine::GetPOINames(std::vector<PointOfInterestName>& list)
{
  m_machine->GetPOINames(list);
}

PointOfInterestName CVirtualMachine::GetPOINames(PointOfInterestType type,
                                                 std::vector<PointOfInterestName>& list)
{
  return m_machine->GetPOINames(type, list);
}

CString CVirtualMachine::GetPrimaryPOIName()
{
  return m_machine->GetPrimaryPOIName();
}

CGeoPoint CVirtualMachine::CalculatePOIPosition(const CString& implement, const CString& name)
{
  return m_machine->CalculatePOIPosition(implement, name);
}

void CVirtualMachine::UpdateFromVeskMachineData(const qelv_vesk::VeskMachinePosition& record)
{
  // The record is applied to the wrapped machine only. Pose questions put to this object are still
  // answered from its base part, so the new pose has to be asked of Machine().
  m_machine->UpdateFromVeskMachineData(record);
}

// ---- Forwarded with a change ----

void CVirtualMachine::DrawPlanToDC(CDC* dc, COLORREF background, MachineToWindowFn toWindow, void* view)
{
  // This points at the wrapped machine's live flag word, not a copy, so the drawing sees the
  // cleared bits and they have to be put back afterwards.
  DWORD* flags = m_machine->RenderFlags();
  // Flags 0x5 give kept 0x1, are drawn as 0x4 and end as 0x5. Since only the kept bits are set
  // again, a change the drawing makes to the other bits survives.
  const DWORD kept = *flags & kOutlineAndCrossHairs;
  *flags &= ~kOutlineAndCrossHairs;
  m_machine->DrawPlanToDC(dc, background, toWindow, view);
  *flags |= kept;
}

void CVirtualMachine::SetSteeringSurface(CGeoRoad* road)
{
  // The fixed true asks for the road to be extended beyond its ends; callers of this one-argument
  // form cannot choose otherwise.
  m_machine->SetSteeringSurface(road, true);
}

bool CVirtualMachine::GetNavigationDataFront(double& station, double& crossTrack, double& value, bool& flag)
{
  return m_machine->GetNavigationDataFront(station, crossTrack, value, flag);
}

bool CVirtualMachine::GetNavigationDataRear(double& station, double& crossTrack, double& value, bool& flag)
{
  return m_machine->GetNavigationDataRear(station, crossTrack, value, flag);
}

// ---- Fixed answers ----

void CVirtualMachine::GetSensorConnectionDlgs(CString, std::vector<CConnectingToSensorDlg*>& dialogs, CWnd*)
{
  // Pointers the caller already had in the list are dropped without being deleted.
  dialogs.clear();
}

bool CVirtualMachine::GetSensorAdjustDialog(CSensorButton*, CSensorAdjustDlg** out, CWnd*, unsigned)
{
  // A caller may pass null for out. Otherwise the pointer is reset, so no stale dialog is left
  // behind when the false is ignored.
  if (out)
    *out = nullptr;
  return false;
}
