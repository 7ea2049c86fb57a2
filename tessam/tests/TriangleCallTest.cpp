// A failure inside the triangulation library comes back as a status; the process goes on and
// the library can be called again.
#include "tessam/TriangleCall.h"

#include <triangle.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

void FreeOutput(triangulateio& out)
{
  std::free(out.pointlist);
  std::free(out.pointmarkerlist);
  std::free(out.trianglelist);
  std::free(out.segmentlist);
  std::free(out.segmentmarkerlist);
  out = triangulateio{};
}

int Triangulate(std::vector<double> xy, triangulateio& out)
{
  triangulateio in{};
  in.pointlist = xy.data();
  in.numberofpoints = static_cast<int>(xy.size() / 2);
  in.numberofpointattributes = 0;
  out = triangulateio{};
  return tessam_RunTriangle("zQ", &in, &out);
}

TEST(TriangleCall, LibraryFailureReturnsAStatusAndLaterCallsStillWork)
{
  triangulateio out{};
  // Two vertices are too few: the library gives up through its exit function.
  EXPECT_NE(Triangulate({0, 0, 1, 0}, out), 0);
  FreeOutput(out);

  EXPECT_EQ(Triangulate({0, 0, 1, 0, 0, 1, 1, 1}, out), 0);
  EXPECT_EQ(out.numberoftriangles, 2);
  FreeOutput(out);
}

} // namespace
