// Fixtures for the surface handle, iterator and cut/fill tests: a scratch folder, a private
// registry file, and surfaces built from linear functions.
#pragma once

#include "FileTestSupport.h"

#include "platform/base/Registry.h"
#include "tessam/GeoPlane.h"
#include "tessam/GeoPolyLine.h"
#include "tessam/GeoTIN.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace surfacetest {

using filetest::Bytes;
namespace fs = std::filesystem;

// A scratch folder and a registry file of the test's own.
class ScratchTest : public filetest::ScratchFolderTest {
protected:
  void SetUp() override
  {
    ScratchFolderTest::SetUp();
    ::setenv("VELMORA_REGISTRY_FILE", (dir_ / "registry.dat").c_str(), 1);
    platform::RegistryReloadForTest();
  }
  void TearDown() override
  {
    ::unsetenv("VELMORA_REGISTRY_FILE");
    platform::RegistryReloadForTest();
    ScratchFolderTest::TearDown();
  }
};

using Linear = std::function<double(double north, double east)>;

// A TIN over the rectangle [n0, n1] x [e0, e1] with its corners and a regular lattice of
// `steps` intervals each way, elevations from f, triangulated over its hull with its outline as
// the region.
inline void RectangleTIN(CGeoTIN& tin, double n0, double e0, double n1, double e1, const Linear& f, int steps = 4)
{
  std::vector<geo_nee> points;
  for (int i = 0; i <= steps; ++i)
    for (int j = 0; j <= steps; ++j) {
      const double n = n0 + (n1 - n0) * i / steps, e = e0 + (e1 - e0) * j / steps;
      points.push_back(geo_nee{n, e, f(n, e)});
    }
  tin.AddPoints(static_cast<std::uint32_t>(points.size()), points.data(), nullptr, GEOTIN_PT_ACTIVE);
  geotin_Error error = geotin_NoError;
  ASSERT_EQ(tin.Triangulate(CGeoTIN::kConvexHull, 0, 0, &error), 1) << error;
  ASSERT_TRUE(tin.IsAUsefulSurface());
}

inline CGeoPolyLine Rectangle(double n0, double e0, double n1, double e1)
{
  const geo_nee p[4] = {{n0, e0, 0}, {n1, e0, 0}, {n1, e1, 0}, {n0, e1, 0}};
  return CGeoPolyLine(p, 4, 1);
}

} // namespace surfacetest
