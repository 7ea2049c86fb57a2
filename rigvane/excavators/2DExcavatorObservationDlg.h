// C2DExcavatorObservationDlg: the small modal "Measuring..." dialog shown while a slope
// measurement of the setup wizard holds the bucket still for one observation. It paces the
// observation only: a progress bar advances one step per timer tick up to the observation's
// required step count and the dialog then ends with OK; Cancel ends it early. The caller owns
// the observation record and does the measuring.
//
// UI thread only. The tick period is a seam: a test sets it out of reach and sends the ticks.
#pragma once

#include "rigvane/excavators/ExcavatorProgressDlg.h"

struct SlopeObservation;

class C2DExcavatorObservationDlg : public CExcavatorProgressDlg {
public:
  static constexpr UINT kTimerPeriodMs = 100;

  C2DExcavatorObservationDlg(SlopeObservation& observation, CWnd* parent);

protected:
  // The observation's count; a negative count is no steps at all.
  unsigned int Steps() const override;

private:
  SlopeObservation& m_observation;
};
