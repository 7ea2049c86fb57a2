#include "dovrel/mc/ExcavatorPose.h"

#include "zentha/GeoTypes.h"

#include <gtest/gtest.h>

TEST(ExcavatorPose, NeverReportsOnlineAndIgnoresUpdates)
{
  {
    mc::ExcavatorPose pose("excavator");
    EXPECT_FALSE(pose.IsOnline());
    pose.UpdatePose(geo_nee{100.0, 200.0, 30.0}, 1, 2, 3, 4, 5, 6, 7, 8);
    EXPECT_FALSE(pose.IsOnline());
  } // destroyed with no handle: nothing to close
}
