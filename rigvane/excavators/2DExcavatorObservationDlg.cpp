/*
 * Gives the progress dialog base its tick period and a step count read from the caller's
 * observation, which must outlive the dialog.
 */
#include "rigvane/excavators/2DExcavatorObservationDlg.h"

#include "rigvane/dialogs/SlopeElementDlg.h"

C2DExcavatorObservationDlg::C2DExcavatorObservationDlg(SlopeObservation& observation, CWnd* parent)
    : CExcavatorProgressDlg(kTimerPeriodMs, parent), m_observation(observation)
{
}

unsigned int C2DExcavatorObservationDlg::Steps() const
{
  return m_observation.requiredCount > 0 ? static_cast<unsigned int>(m_observation.requiredCount) : 0u;
}
