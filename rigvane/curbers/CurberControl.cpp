// CCurber: the per-position work of the event thread beside steering: the online and offline
// marks of the long-link stations and the status of mold and leg.
#include "rigvane/curbers/Curber.h"

#include "dovrel/implement/HydraulicLeg.h"
#include "dovrel/implement/Mold.h"
#include "dovrel/mc/LPS.h"

void CCurber::CalcMainCrossSlope(CGeoPoint& point)
{
  CMachine::CalcMainCrossSlope(point);
  // Each mark holds the tick at which the station last changed to that state and stays put
  // while the state lasts (unsigned comparisons: tick counts wrap).
  const DWORD now = Now();
  {
    std::lock_guard<std::mutex> lock(m_StationMarkLock);
    for (auto& [stationName, station] : m_Stations) {
      DWORD& online = m_StationOnlineTicks[stationName];
      DWORD& offline = m_StationOfflineTicks[stationName];
      if (station->IsConnected()) {
        if (online == 0 || online < offline)
          online = now;
      } else if (offline == 0 || offline < online) {
        offline = now;
      }
    }
  }
  if (m_Mold)
    m_Mold->SetStatus(m_primarySensor, true);
  if (m_Leg)
    m_Leg->SetStatus(m_secondarySensor, false);
}
