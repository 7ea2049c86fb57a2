// Metres as the user's horizontal distance unit while a test runs; the unit in force before comes
// back at the end.
#pragma once

#include "pemrin/QuantityUnits.h"

namespace rigvanetest {

class MetreUnits {
public:
  MetreUnits() : m_before(CQuantityUnits::Instance()->HorizontalDistance())
  {
    CQuantityUnits::Instance()->SetHorizontalDistance(hdist_Meters);
  }
  ~MetreUnits() { CQuantityUnits::Instance()->SetHorizontalDistance(m_before); }
  MetreUnits(const MetreUnits&) = delete;
  MetreUnits& operator=(const MetreUnits&) = delete;

private:
  decltype(CQuantityUnits::Instance()->HorizontalDistance()) m_before;
};

} // namespace rigvanetest
