// Puts the process-wide unit system into fixed settings for a test (metres, three decimals,
// percent grades, plain stations, degrees-minutes-seconds bearings, 3D) and back afterwards.
#pragma once

#include "pemrin/QuantityUnits.h"

namespace pemvistest {

class FixedUnits {
public:
  FixedUnits() : m_saved(CQuantityUnits::LocalInstance())
  {
    CQuantityUnits& u = Units();
    u.SetHorizontalDistance(hdist_Meters);
    u.SetVerticalDistance(vdist_Meters);
    u.SetDistancePrecision(prec_3dp);
    u.SetGrade(grade_Percent);
    u.SetGradePrecision(prec_1dp);
    u.SetStationing(stationing_Plain);
    u.SetBearings(bearings_DMS);
    u.SetAngles(angles_DMS);
    u.SetCoords(coords_NEE);
    u.SetDimension(dimension_3D);
  }
  ~FixedUnits()
  {
    Units() = *m_saved;
    CQuantityUnits::DestroyLocalInstance(m_saved);
  }
  FixedUnits(const FixedUnits&) = delete;
  FixedUnits& operator=(const FixedUnits&) = delete;

  static CQuantityUnits& Units() { return *CQuantityUnits::Instance(); }

private:
  CQuantityUnits* m_saved;
};

} // namespace pemvistest
