// The long-link total-station simulator.
#include "dovrel/mc/TervascLPSSimulator.h"

#include <cstdlib>
#include <utility>

// Delegates to the deferring constructor, then puts the clock and noise source in place before
// opening the comms. Once the delegate returns the object counts as constructed, so an exception
// from this body still runs the destructor and its CloseComms.
CTervascLPSSimulator::CTervascLPSSimulator(CString name, CXMLMachineFile& file, HANDLE positionEvent,
                                           CGeoPoint& initialPos,
                                           std::vector<CPositionSensorSimulator*> simulators, CString,
                                           const TervascSimulatorSeams& seams)
    : CTervascLPSSimulator(DeferOpen{}, name, file, positionEvent, initialPos, std::move(simulators))
{
  if (seams.Clock)
    SetStationClock(seams.Clock);
  m_random = seams.Random;
  // Stays last: the update thread may call Noise() as soon as it runs, and Noise() itself takes no
  // lock to read m_random.
  OpenSensorComms(true);
}

CTervascLPSSimulator::CTervascLPSSimulator(DeferOpen, CString name, CXMLMachineFile& file, HANDLE positionEvent,
                                           CGeoPoint& initialPos, std::vector<CPositionSensorSimulator*> simulators)
    : CStationSimulatorCore(name, file, positionEvent, initialPos, simulators, false)
{
  m_bCourseOnlyInUTurn = true;
  std::lock_guard<std::mutex> hold(m_targetLock);
  m_station = {GEO_UNSET, GEO_UNSET, GEO_UNSET};
}

CTervascLPSSimulator::~CTervascLPSSimulator()
{
  // The update thread calls this class's answers: it ends before any part goes.
  CloseComms();
}

bool CTervascLPSSimulator::KeyPressed(unsigned char key)
{
  // The mutex is recursive, so code under the base handler can take it again on this thread.
  std::lock_guard<std::recursive_mutex> hold(m_simLock);
  return CPositionSensorSimulator::KeyPressed(key);
}

int CTervascLPSSimulator::Noise()
{
  return m_random ? m_random() : std::rand();
}
