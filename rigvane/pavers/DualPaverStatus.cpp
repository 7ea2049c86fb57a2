// The dual paver's small status operations: the choice of the current screed by name, the error
// text over the plan view, the status texts, the 3D status of the 2D elevation buttons and the
// swap to the standby total stations.
#include "rigvane/pavers/DualPaver.h"

#include "dovrel/elevation2d/2DElevationSensor.h"
#include "dovrel/gnss/GPS.h"
#include "pemrin/QuantityUnits.h"

#include "dovrel/implement/Screed.h"
#include "dovrel/mc/LPS.h"
#include "dovrel/totalstation/KorvelmMC.h"
#include "pemrin/SensorMountPoint.h"
#include "platform/base/Sync.h"
#include "zentha/GeoTypes.h"

bool CDualPaver::SetCurrentScreed(const CString& name)
{
  // The UI thread chooses the screed while the event thread reads its widths: the change is
  // made between two of its passes.
  CSingleLock pass(&m_eventProcessingLock, TRUE);
  const auto found = m_screeds.find(name);
  if (found == m_screeds.end())
    return false;
  m_currentScreedName = name;
  // Another width: the right side is placed again by the next left pass, before control data
  // are worked out against the old one.
  m_rightSidePlaced = false;
  if (m_screed) {
    const DualPaverScreed& entry = found->second;
    m_screed->SetWidth(entry.width);
    m_screed->SetLeftWidth(entry.leftWidth == GEO_UNSET ? entry.width / 2.0 : entry.leftWidth);
  }
  return true;
}

// ---- Error message ----

std::map<CString, unsigned> CDualPaver::LPSStateA()
{
  CSingleLock states(&m_lpsStateLock, TRUE);
  return m_lpsStateA;
}

std::map<CString, unsigned> CDualPaver::LPSStateB()
{
  CSingleLock states(&m_lpsStateLock, TRUE);
  return m_lpsStateB;
}

CString CDualPaver::GetErrorMessage()
{
  CString online, offline;
  if (m_primaryLPS && m_secondaryLPS) {
    const DWORD now = Now();
    const auto recent = [&](const std::map<CString, unsigned>& times, CString& names) {
      for (const auto& [name, tick] : times) {
        if (name == m_primaryLPS->Name() || name == m_secondaryLPS->Name())
          continue;
        if (now - tick < m_dualTiming.NoticeTime) {
          if (!names.IsEmpty())
            names += L", ";
          names += name;
        }
      }
    };
    CSingleLock states(&m_lpsStateLock, TRUE);
    recent(m_lpsStateA, online);
    recent(m_lpsStateB, offline);
  }
  if (online == offline) {
    online.Empty();
    offline.Empty();
  }
  if (!online.IsEmpty() || !offline.IsEmpty()) {
    CString message;
    if (!online.IsEmpty())
      message = online + L": Now Online";
    if (!offline.IsEmpty()) {
      if (!message.IsEmpty())
        message += L", ";
      message += offline + L": Now Offline";
    }
    return message;
  }
  if (m_prismSeparationError)
    return L"Prism Separation Error";
  return CString();
}

// ---- Status texts and buttons ----

namespace {

constexpr int kTextBuffer = 65;
constexpr const wchar_t* kUnknownText = L" ?";

bool LeftMount(SensorMountPoint mount) { return mount == 1 || mount == 5; }
bool RightMount(SensorMountPoint mount) { return mount == 2 || mount == 6; }

} // namespace

void CDualPaver::DoMachineTextUpdate(bool clear)
{
  CMachine::DoMachineTextUpdate(clear);
  std::lock_guard hold(m_machineTextLock);
  StatusTexts& texts = m_paverTexts;
  if (clear || !m_screed) {
    texts = StatusTexts{};
    return;
  }
  CQuantityUnits* units = CQuantityUnits::Instance();
  wchar_t buffer[kTextBuffer] = {};
  const auto vertical = [&](double value) {
    return units ? CString(units->FormatVDistance(value, units->VDistPrecision(), buffer, kTextBuffer)) : CString();
  };
  double slope = 0.0;
  m_screed->GetCrossSlope(slope);
  texts.designSlope.Format(L"D%s", units ? units->FormatGrade(slope, 1, buffer, kTextBuffer) : L"");
  if (CanDoThicknessControl()) {
    for (C2DElevationSensor* sensor : m_2DElevationSensors) {
      if (!sensor)
        continue;
      if (LeftMount(sensor->MountPoint()))
        texts.leftThickness = vertical(sensor->ThicknessOffset());
      else if (RightMount(sensor->MountPoint()))
        texts.rightThickness = vertical(sensor->ThicknessOffset());
    }
  } else {
    texts.leftThickness = kUnknownText;
    texts.rightThickness = kUnknownText;
  }
  if (!m_insertPoints.empty())
    texts.insertDistance = L"== " + vertical(m_inserter.distance);
  else
    texts.insertDistance = kUnknownText;
}

CDualPaver::StatusTexts CDualPaver::PaverTexts()
{
  std::lock_guard hold(m_machineTextLock);
  return m_paverTexts;
}

void CDualPaver::Send3DStatusTo2DElevationButtons()
{
  if (!m_secondarySensor->IsHeadingOnly() || !m_secondaryGPS) {
    CMachine::Send3DStatusTo2DElevationButtons();
    return;
  }
  if (!CanDoThicknessControl())
    return;
  for (C2DElevationSensor* sensor : m_2DElevationSensors) {
    if (!sensor)
      continue;
    const SensorMountPoint mount = sensor->MountPoint();
    if ((LeftMount(mount) && ThicknessOnLeft()) || (RightMount(mount) && ThicknessOnRight()))
      m_secondaryGPS->Update2DElevation3DButton(sensor);
  }
}

// ---- Swapping to the standby stations ----

void CDualPaver::SwapActivePositionSensors()
{
  // The event pass reads the sensors swapped here: no pass runs meanwhile.
  CSingleLock pass(&m_eventProcessingLock, TRUE);
  const CPositionSensor* const primaryBefore = m_primarySensor;
  const CPositionSensor* const secondaryBefore = m_secondarySensor;
  if (IsTervasc(m_positionInput)) {
    InhibitControlLoop(true);
    mc::CLPS* newPrimary = nullptr;
    if (m_primaryLPS && IsStandby(m_primaryLPS)) {
      for (auto& [name, lps] : m_lpsByName) {
        if (IsStandby(lps) || lps == m_secondaryLPS)
          continue;
        // The station taken over from is no longer the primary side.
        if (auto* previous = dynamic_cast<mc::CLPS*>(m_primaryLPS))
          previous->SetIsPrimary(false);
        lps->SetIsPrimary(true);
        lps->SetChangeEvent(m_positionEvent);
        lps->SetMountPosition(m_sensorMount);
        m_primaryLPS = lps;
        m_primarySensor = lps;
        newPrimary = lps;
        break;
      }
    }
    if (m_secondaryLPS && IsStandby(m_secondaryLPS)) {
      for (auto& [name, lps] : m_lpsByName) {
        if (IsStandby(lps) || lps == m_primaryLPS)
          continue;
        lps->SetIsPrimary(false);
        lps->SetChangeEvent(m_rightPositionEvent);
        lps->SetMountPosition(SMP_IMPLEMENT_RIGHT);
        m_secondaryLPS = lps;
        m_secondarySensor = lps;
        break;
      }
    }
    if (newPrimary)
      newPrimary->SetAuxiliaryLPS(dynamic_cast<mc::CLPS*>(m_secondaryLPS), false, false);
  } else {
    if (!m_leftTS && !m_rightTS && !m_leftStandbyTS && !m_rightStandbyTS)
      return;
    InhibitControlLoop(true);
    const auto swapSide = [this](CTotalStation* main, CTotalStation* standby, CPositionSensor*& active) {
      if (!main || !standby)
        return;
      CTotalStation* now = IsStandby(main) ? standby : main;
      CTotalStation* other = now == main ? standby : main;
      if (standby->InUse())
        now->SetElevationOffset(other->AdditionalElevationOffset());
      active = now;
    };
    swapSide(m_leftTS, m_leftStandbyTS, m_primaryLPS);
    swapSide(m_rightTS, m_rightStandbyTS, m_secondaryLPS);
    if (m_primaryLPS)
      m_primarySensor = m_primaryLPS;
    if (m_secondaryLPS)
      m_secondarySensor = m_secondaryLPS;
  }
  // The right side's frame came from a sensor that is no longer the active one: the next left
  // pass places it again from the sensors now in use.
  if (m_primarySensor != primaryBefore || m_secondarySensor != secondaryBefore)
    m_rightSidePlaced = false;
  SetupScreed();
  InhibitControlLoop(false);
}
