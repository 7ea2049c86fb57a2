// A receiver lowers an observation's point by the height it is given, in both forms, and leaves
// the rest of the caller's record, its requests included, as it was.
#include "GPSTestSupport.h"

#include "dovrel/totalstation/SensorObservation.h"

#include <gtest/gtest.h>

namespace gps_observation_reduction_test {

using gnsstest::MachineFileWith;

TEST(GPSObservationReduction, BothFormsLowerThePointByTheHeight)
{
  XMLGPS record;
  record.Name = L"Body";
  auto file = MachineFileWith(record);
  gnsstest::TestGPS gps(L"Body", *file, nullptr);

  CGeoPoint point(1000.0, 2000.0, 35.0);
  gps.ReduceObservation(point, 1.8);
  EXPECT_DOUBLE_EQ(point.Elevation(), 33.2);
  EXPECT_EQ(point.Northing(), 1000.0);

  SensorObservation observation;
  EXPECT_FALSE(observation.reduceBySensorHeight);
  EXPECT_FALSE(observation.moveToPrimaryPOI);
  observation.point = CGeoPoint(1000.0, 2000.0, 35.0);
  observation.reduceBySensorHeight = true;
  observation.requiredCount = 3;
  gps.ReduceObservation(observation, 1.8);
  EXPECT_DOUBLE_EQ(observation.point.Elevation(), 33.2);
  EXPECT_EQ(observation.point.Easting(), 2000.0);
  EXPECT_TRUE(observation.reduceBySensorHeight);
  EXPECT_FALSE(observation.moveToPrimaryPOI);
  EXPECT_EQ(observation.requiredCount, 3);
}

} // namespace gps_observation_reduction_test
