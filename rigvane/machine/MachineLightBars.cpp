// The machine's light bars and the settings of its on-screen grade and steering indicators.
//
// The light-bar set-up places the machine's bars in m_lightBars; SetupLightBars hands each bar
// to the implement or the propulsion by the name its record gives (what the bar shows). The
// indicator setters run on the user-interface thread; they store under the event-processing
// lock, so that a save the event thread makes (a preset step) never reads a half-set value.
#include "rigvane/machine/Machine.h"

#include "dovrel/implement/Implement.h"
#include "dovrel/propulsion/Propulsion.h"

namespace {

// Where a bar goes, by the name of what it shows.
enum class LightBarTarget {
  None,
  ImplementLeft,
  ImplementRight,
  Slope,
  Heading,
  Mainfall,
  CutFill,
  Steering
};

LightBarTarget TargetOf(const CString& name)
{
  struct Entry {
    const wchar_t* name;
    LightBarTarget target;
  };
  static const Entry entries[] = {
      {L"Implement Left", LightBarTarget::ImplementLeft},
      {L"CutFillLeft", LightBarTarget::ImplementLeft},
      {L"Implement Right", LightBarTarget::ImplementRight},
      {L"CutFillRight", LightBarTarget::ImplementRight},
      {L"Slope", LightBarTarget::Slope},
      {L"Direction", LightBarTarget::Heading},
      {L"Mainfall", LightBarTarget::Mainfall},
      {L"CutFill", LightBarTarget::CutFill},
      {L"Steering", LightBarTarget::Steering},
  };
  for (const Entry& e : entries)
    if (name == e.name)
      return e.target;
  return LightBarTarget::None;
}

} // namespace

void CMachine::SetupLightBars()
{
  m_implement->RemoveLightBars();
  m_propulsion->RemoveLightBars();
  {
    CSingleLock lock(&m_lightBarLock, TRUE);
    for (const LightBarEntry& entry : m_lightBars) {
      if (!entry.lightBar)
        continue;
      switch (TargetOf(entry.settings.Name)) {
      case LightBarTarget::ImplementLeft:
        m_implement->AddLeftLightBar(entry.lightBar);
        break;
      case LightBarTarget::ImplementRight:
        m_implement->AddRightLightBar(entry.lightBar);
        break;
      case LightBarTarget::Slope:
        m_implement->AddSlopeLightBar(entry.lightBar);
        break;
      case LightBarTarget::Heading:
        m_implement->AddHeadingLightBar(entry.lightBar);
        break;
      case LightBarTarget::Mainfall:
        m_implement->AddMainfallLightBar(entry.lightBar);
        break;
      case LightBarTarget::CutFill:
        m_implement->AddCutFillLightBar(entry.lightBar);
        break;
      case LightBarTarget::Steering:
        m_propulsion->AddSteeringLightBar(entry.lightBar);
        break;
      case LightBarTarget::None:
        break;
      }
    }
  }
  TurnOffLightBars();
}

void CMachine::TurnOffLightBars()
{
  m_propulsion->TurnOffLightBars();
  m_implement->TurnOffElevationLightBars();
  m_implement->TurnOffSlopeLightBars();
  m_implement->TurnOffMainfallLightBars();
}

// The base machine drives no bars of its own on a pass; machine families that do override these.
void CMachine::UpdateLightBars(bool) {}
std::set<ILightBar*> CMachine::Update2DLightBars()
{
  return {};
}
void CMachine::SetAuto(bool, bool) {}
void CMachine::SetLightBarBrightness() {}

// ---- indicator settings ----

namespace {

// Stores `value` into `member` under `lock`; true when it changed.
template <class T> bool StoreChanged(CCriticalSection& lock, T& member, T value)
{
  CSingleLock hold(&lock, TRUE);
  if (member == value)
    return false;
  member = value;
  return true;
}

} // namespace

void CMachine::SetLeftGradeLateralOffset(double offset)
{
  if (SinglePointImplement())
    return;
  StoreChanged(m_eventProcessingLock, m_leftGradeLateralOffset, offset);
  SaveXML(true);
}

void CMachine::SetRightGradeLateralOffset(double offset)
{
  if (SinglePointImplement())
    return;
  StoreChanged(m_eventProcessingLock, m_rightGradeLateralOffset, offset);
  SaveXML(true);
}

void CMachine::SetGradeIndicatorExtents(double extents)
{
  if (StoreChanged(m_eventProcessingLock, m_gradeIndicatorExtents, extents))
    SaveXML(true);
}

void CMachine::SetGradeIndicatorDeadband(double deadband)
{
  if (StoreChanged(m_eventProcessingLock, m_gradeIndicatorDeadband, deadband))
    SaveXML(true);
}

void CMachine::SetGradeIndicatorInverted(bool inverted)
{
  if (StoreChanged(m_eventProcessingLock, m_gradeIndicatorInverted, inverted))
    SaveXML(true);
}

void CMachine::SetGradeIndicatorArrowStyle(bool arrows)
{
  if (StoreChanged(m_eventProcessingLock, m_gradeIndicatorArrowStyle, arrows ? 1 : 0))
    SaveXML(true);
}

void CMachine::SetGradeSetPointIncrement(double increment)
{
  if (StoreChanged(m_eventProcessingLock, m_gradeSetPointIncrement, increment))
    SaveXML(true);
}

void CMachine::EnableGradeSetPointArrowsLeft(bool enable)
{
  if (StoreChanged(m_eventProcessingLock, m_gradeSetPointArrowsLeftEnabled, enable))
    SaveXML(true);
}

void CMachine::EnableGradeSetPointArrowsRight(bool enable)
{
  if (StoreChanged(m_eventProcessingLock, m_gradeSetPointArrowsRightEnabled, enable))
    SaveXML(true);
}

void CMachine::EnableSteeringSetPointArrows(bool enable)
{
  if (StoreChanged(m_eventProcessingLock, m_steeringSetPointArrowsEnabled, enable))
    SaveXML(true);
}

void CMachine::SetSteeringSetPointIncrement(double increment)
{
  if (StoreChanged(m_eventProcessingLock, m_steeringSetPointIncrement, increment))
    SaveXML(true);
}

void CMachine::SetSteeringSetPointOffset(double offset)
{
  if (StoreChanged(m_eventProcessingLock, m_steeringSetPointOffset, offset))
    SaveXML(true);
}

void CMachine::SetSteeringExtents(double extents)
{
  if (StoreChanged(m_eventProcessingLock, m_steeringExtents, extents))
    SaveXML(true);
}

void CMachine::SetSteeringZone1(double zone)
{
  if (StoreChanged(m_eventProcessingLock, m_steeringZone1, zone))
    SaveXML(true);
}

void CMachine::SetSteeringZone2(double zone)
{
  if (StoreChanged(m_eventProcessingLock, m_steeringZone2, zone))
    SaveXML(true);
}

void CMachine::SetSteeringFlags(WORD flags)
{
  if (StoreChanged(m_eventProcessingLock, m_steeringFlags, flags))
    SaveXML(true);
}
