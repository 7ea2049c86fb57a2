// The rotary mixer model: construction from the machine file, its records, its sensor buttons,
// its context menu and its simulator.
#include "rigvane/pavers/RotaryMixer.h"

#include "dovrel/gnss/GPS.h"
#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/implement/Implement.h"
#include "dovrel/implement/MixerDrum.h"
#include "dovrel/implement/NoImplement.h"
#include "dovrel/propulsion/NoPropulsion.h"
#include "dovrel/propulsion/Wheels.h"
#include "dovrel/sensor/MenuTree.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLGeometryRecords.h"
#include "pemrin/machinefile/XMLImplementRecords.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "platform/base/Sync.h"
#include "rigvane/haul/TruckSensorButtons.h"
#include "rigvane/machine/MachineMenuTypes.h"
#include "rigvane/machine/NoPositionSensor.h"
#include "rigvane/setup/RigvanePage.h"

#include <cmath>
#include <numbers>

namespace rotary_mixer_model {

constexpr const wchar_t* kBodyName = L"Body";
constexpr const wchar_t* kMainAntenna = CMixerDrum::kMainAntenna;
constexpr const wchar_t* kAuxAntenna = CMixerDrum::kAuxAntenna;
// Set after the drum has been built from the file, so it replaces the width the drum had until
// then.
constexpr double kDrumWidth = 2.6;
// The receiver's and the path estimator's motion limits.
constexpr double kMaxVelocity = 15.0;
constexpr double kMaxTurnVelocity = 3.0;
constexpr DWORD kUpdateRateMs = 100;
constexpr int kSensorRegressionCount = 20;
constexpr double kSensorMinTolerance = 0.005;
constexpr int kPathRegressionCount = 5;
constexpr double kPathMinTolerance = 0.3;
constexpr unsigned kElevationOnlyCombination = 13010;
constexpr UINT kFocusBodyText = 13437;       // "Focus body (%s)"
constexpr UINT kFocusAttachmentText = 13424; // "Focus Attachment"

bool IsSet(double value)
{
  // Two different markers mean "no value": one belongs to the file records, the other to the
  // geometry code.
  return value != XML_NULL_DOUBLE && value != GEO_UNSET;
}

MenuTree Entry(const CString& text, bool ticked)
{
  MenuTree entry;
  entry.commandId = 0;
  entry.text = text;
  entry.ticked = ticked;
  return entry;
}

CString Loaded(UINT id, const wchar_t* fallback)
{
  CString text;
  if (!text.LoadString(id) || text.IsEmpty())
    text = fallback;
  return text;
}

} // namespace rotary_mixer_model

using namespace rotary_mixer_model;

// A prototype gets no parts: receiver, wheels and drum stay null, and UpdateParametersFromXML,
// BuildXML and CalcControlData test for that.
CRotaryMixer::CRotaryMixer() : m_simulatorSeams(std::make_unique<GPSSimulatorSeams>()) {}

CRotaryMixer::CRotaryMixer(const CString& name, CXMLMachineFile& file)
    : CMachine(name, file), m_simulatorSeams(std::make_unique<GPSSimulatorSeams>())
{
  // When a constructor throws, the destructor of this class does not run, but that of CMachine
  // does. The parts made so far are therefore freed here, and the base's pointers to them
  // redirected, before the exception goes on.
  try {
    XMLGPS record;
    record.Name = kBodyName;
    file.ExtractRecord(record, 0);
    m_gnss = new CGPS(kBodyName, file, m_positionEvent);
    // On the body, in the middle.
    m_gnss->SetMountPosition(0);
    m_positionSensors.push_back(m_gnss);
    m_primarySensor = m_gnss;
    m_gnss->SetMotionParameters(kMaxVelocity, kMaxTurnVelocity, kUpdateRateMs, kSensorRegressionCount,
                                kSensorMinTolerance);

    m_wheels = new CWheels(file);
    m_propulsion = m_wheels;

    m_drum = new CMixerDrum(CMixerDrum::StaticIdentifier(), file);
    m_implement = m_drum;
    m_drum->SetWidth(kDrumWidth);

    m_path.SetMaxExpectedVelocities(kMaxVelocity, kMaxTurnVelocity);
    m_path.SetExpectedUpdateRate(kUpdateRateMs);
    m_path.SetMaxRegressionCount(kPathRegressionCount);
    m_path.SetMinPosTolerance(kPathMinTolerance);
    m_twinBaselineAngle = 0.0;
  } catch (...) {
    ReleaseMixerParts();
    throw;
  }
}

void CRotaryMixer::ReleaseMixerParts()
{
  // The base's pointers move to its placeholder objects before the parts are deleted, so that none
  // is left dangling for the base. Deleting a null pointer does nothing, which lets this run after
  // a construction that stopped halfway.
  m_primarySensor = m_noPositionSensor;
  m_positionSensors.clear();
  m_propulsion = m_noPropulsion;
  delete m_gnss;
  m_gnss = nullptr;
  delete m_wheels;
  m_wheels = nullptr;
  m_implement = m_noImplement;
  delete m_drum;
  m_drum = nullptr;
}

CRotaryMixer::~CRotaryMixer()
{
  // The workers and the event thread reach the receiver and the wheels: they stop before those go.
  StopAvoidanceThread();
  ShutDownEventThread(true);
  ReleaseMixerParts();
}

double CRotaryMixer::NormaliseSensorAngle(double angle)
{
  return CImplement::NormaliseSensorAngle(angle);
}

// ---- Machine file ----

void CRotaryMixer::UpdateParametersFromXML(CXMLMachineFile& file)
{
  // A save that reapplies the file reads it on the UI thread while the event thread passes: the
  // record, the pivot, the resting boom and the slopes its passes read change between two of
  // them (the base takes the lock again, recursively).
  CSingleLock pass(&m_eventProcessingLock, TRUE);
  CMachine::UpdateParametersFromXML(file);
  // Starting from a fresh record keeps values of an earlier read from surviving when the new file
  // lacks them.
  m_record = XMLRotaryMixer();
  // A missing record or element keeps the defaults.
  file.ExtractRecord(m_record, 0);
  if (!m_drum)
    return;

  XMLImplement implement;
  implement.Name = m_drum->Name();
  if (file.ExtractRecord(implement, 0)) {
    // Both offsets start at zero, so an antenna the file does not name counts as sitting at the
    // pivot. A main antenna 1.5 behind and 2.0 above the pivot puts m_pivot 1.5 ahead of the
    // origin and 2.0 below it.
    XMLOffset3D main, aux;
    main.Above = main.Ahead = main.Right = 0.0;
    aux.Above = aux.Ahead = aux.Right = 0.0;
    for (const XMLOffset3D& point : implement.PointsOfInterest) {
      if (point.Name == kMainAntenna)
        main = point;
      else if (point.Name == kAuxAntenna)
        aux = point;
    }
    // The antenna offsets are measured from the pivot; the frame's origin is the main antenna.
    m_pivot = CGeoPoint(-main.Ahead, -main.Right, -main.Above);

    if (CGPS* gps = dynamic_cast<CGPS*>(m_gnss)) {
      if (m_record.OstrevelUsed) {
        // The vector runs from the main to the auxiliary antenna and takes right before ahead,
        // another order than the north, east, up of CGeoPoint.
        geo_vector vector{aux.Right - main.Right, aux.Ahead - main.Ahead, aux.Above - main.Above};
        gps->SetDualAntennaVector(vector);
      } else {
        gps->RemoveSecondAntenna();
      }
    }

    if (!m_record.DO1Used) {
      Reset();
      // The angle at which the drum axle reaches the ground.
      const double step = kRestSearchStepDeg * std::numbers::pi / 180.0;
      // With a boom of 3.0 and a pivot height of 1.5 the search stops at k = 598, or -29.9
      // degrees, where the axle is 4.5 mm above the ground; exact contact would be at -30. One
      // step moves this axle by at most 2.6 mm, so it cannot jump the 10 mm wide band. If the boom
      // is too short to reach the ground, the angle stays at the 0 that Reset gave.
      for (int k = 0; -k * kRestSearchStepDeg > -90.0; ++k) {
        const double a = -k * step;
        if (std::fabs(m_record.BoomLength * std::sin(a) + m_record.PivotHeight) < kRestTolerance) {
          m_boomAngle = a;
          break;
        }
      }
    }

    XMLVehicleDimensions dimensions;
    // These values stand in for elements the record lacks. Without any such record m_bodyWidth
    // keeps what it had.
    dimensions.Length = 5.0;
    dimensions.Width = 2.5;
    dimensions.Height = 3.0;
    if (file.ExtractRecord(dimensions, 0))
      m_bodyWidth = dimensions.Width;
  }
  m_drum->SetPrimaryPOI(m_poiName[0]);
  // The outlines are built from the pivot, the boom record and the body width, so this comes after
  // all three are set.
  CreateDrawingPolys();
}

void CRotaryMixer::BuildXML(CXMLMachineFile& file)
{
  if (m_drum) {
    std::vector<CString> names;
    m_poiName[0] = m_drum->GetPOINames(names);
  }
  CMachine::BuildXML(file);
  // The second antenna is blanked after the base has built its part, because this edits a receiver
  // record already in the file and creates none.
  if (!m_record.OstrevelUsed) {
    XMLGPS record;
    record.Name = kBodyName;
    if (file.ExtractRecord(record, 0)) {
      record.SecondAntenna.Name.Empty();
      record.SecondAntenna.Type.Empty();
      file.ModifyRecord(record, 0);
    }
  }
  // Modifying first avoids a second mixer record in a file that has one; a new document, as
  // StartSimulator makes, gets it created.
  if (!file.ModifyRecord(m_record, 0))
    file.CreateRecord(m_record);
}

// ---- Buttons and menus ----

void CRotaryMixer::PopulateSensorButtonList()
{
  m_defaultCombination = kElevationOnlyCombination;
  m_currentCombination = kElevationOnlyCombination;
  truck_buttons::SetReceiverOnlyCombination(m_sensorButtonList, kElevationOnlyCombination, m_gnss);
}

int CRotaryMixer::GetContextMenuIDs(ContextSource source, int, std::vector<MenuTree>& menus)
{
  // The source is remembered even when it is none of those below, which add no entries. Sources 3
  // to 5 use the profile focus, 6 to 8 and 12 the plan focus.
  m_contextSource = source;
  const int s = static_cast<int>(source);
  double focus;
  if (s >= 3 && s <= 5)
    focus = m_record.ProfileViewFocusDistFromBoomPivot;
  else if ((s >= 6 && s <= 8) || s == 12)
    focus = m_record.PlanViewFocusDistFromBoomPivot;
  else
    return 1;
  // Exactly one of the two entries is ticked: the body when a focus distance is set, the
  // attachment otherwise. An unset distance is formatted as 0, so that the marker value does not
  // reach the menu text.
  const bool focusSet = IsSet(focus);
  CString distance;
  wchar_t buffer[65] = {};
  if (const CQuantityUnits* units = CQuantityUnits::Instance())
    distance = units->FormatHDistance(focusSet ? focus : 0.0, 1, buffer, 65);
  CString body;
  body.Format(Loaded(kFocusBodyText, L"Focus body (%s)").GetString(), distance.GetString());
  menus.push_back(Entry(body, focusSet));
  menus.push_back(Entry(Loaded(kFocusAttachmentText, L"Focus Attachment"), !focusSet));
  return 1;
}

// ---- Simulation ----

bool CRotaryMixer::StartSimulator()
{
  // The document is built from the machine as it stands now, so the simulator starts with the
  // current settings and not with those last saved.
  m_primarySensor->CloseComms();
  CXMLMachineFile document;
  document.NewDocument();
  BuildXML(document);

  // The name is copied out because the receiver that holds it is deleted a few lines below.
  const CString name = m_gnss ? m_gnss->Name() : CString(kBodyName);
  // The event thread reads the sensors between its wake-ups: the swap happens within none.
  CSingleLock pass(&m_eventProcessingLock, TRUE);
  // The placeholder takes over and the list is emptied before the delete. Should building the
  // simulator throw, the machine is left with valid pointers and a null m_gnss.
  m_primarySensor = m_noPositionSensor;
  m_positionSensors.clear();
  delete m_gnss;
  m_gnss = nullptr;

  CGeoPoint origin(0.0, 0.0, 0.0);
  const std::vector<CPositionSensorSimulator*> partners;
  auto* simulator = new CGPSSimulator(name, document, m_positionEvent, origin, partners, SimulatorInPlaybackMode(),
                                     CGPS::ButtonFactory{}, CGPS::AdjustmentDlgFactory{}, *m_simulatorSeams);
  XMLImplement implement;
  implement.Name = m_implement->Name();
  // The baseline angle is passed on only for an implement with at least two points of interest.
  if (document.ExtractRecord(implement, 0) && implement.PointsOfInterest.size() >= 2)
    simulator->SetOstrevelOrientationOffset(m_twinBaselineAngle);
  m_gnss = simulator;
  m_primarySensor = m_gnss;
  m_positionSensors.push_back(m_gnss);
  m_gnss->OpenComms(true);
  return true;
}
