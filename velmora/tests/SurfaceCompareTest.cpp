/*
 * Builds small squares and flat planes whose overlap is known beforehand and compares them, either
 * with a surface read from a file or with another one in the project. The fixture holds the
 * project, the two paths and the error value that the comparisons share. A test first makes one
 * surface current, then supplies the other, and checks the outcome together with the hand-over
 * file, which is to hold a model when the outcome is Written. Several tests also check that the
 * project still has its own surfaces afterwards. The last test covers the conditions under which a
 * comparison is offered at all.
 */
#include "velmora/commands/CommandSupport.h"
#include "velmora/commands/SurfaceCompare.h"

#include "project/QJ3File.h"
#include "tessam/GeoCutFillTIN.h"
#include "tessam/GeoPlane.h"
#include "tessam/GeoTIN.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

using namespace velmora::commands;

namespace {

// Makes a level square with sides of 10 from two triangles that share a diagonal. The caller owns
// the result: the tests hand it to the project or keep it in a unique_ptr.
CGeoTIN* Square(double north, double east, double elevation, const wchar_t* name)
{
  auto* tin = new CGeoTIN;
  // Three corners per triangle, not shared ones, so the two triangles counted in the call below
  // need six entries here.
  const geo_nee corners[] = {{north, east, elevation},      {north + 10, east, elevation},
                             {north, east + 10, elevation}, {north + 10, east, elevation},
                             {north + 10, east + 10, elevation}, {north, east + 10, elevation}};
  geotin_Error error = geotin_NoError;
  EXPECT_TRUE(tin->CreateTriangles(2, corners, nullptr, nullptr, &error, 0.0));
  tin->SetName(CString(name));
  return tin;
}

// The bounded plane covers 0 to 10 in both directions, the same ground as Square(0, 0, ...), so
// the two overlap completely. The caller owns the plane.
CGeoPlane* FlatPlane(double elevation, bool bounded)
{
  auto* plane = new CGeoPlane;
  plane->SetFlatPlane(geo_nee{0, 0, elevation});
  if (bounded) {
    CGeoPolyLine boundary;
    boundary.Add(CGeoPoint(0, 0, elevation));
    boundary.Add(CGeoPoint(10, 0, elevation));
    boundary.Add(CGeoPoint(10, 10, elevation));
    boundary.Add(CGeoPoint(0, 10, elevation));
    plane->SetPerimeter(boundary);
  }
  return plane;
}

// The process id in both file names keeps test programs running at the same time from using each
// other's files.
struct Comparison : ::testing::Test {
  Comparison()
      : handOver(std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + "-cf1.cf3")),
        file(std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + "-other.tn3"))
  {
  }
  ~Comparison() override
  {
    // Removing a path that does not exist is no error, so tests that wrote neither file need no
    // special case.
    std::filesystem::remove(handOver);
    std::filesystem::remove(file);
  }
  ComparisonOutcome WithFile(bool plane)
  {
    return CompareWithSurfaceFile(project, plane, file.wstring().c_str(), handOver.wstring().c_str(), &error, nullptr);
  }
  CQJ3File project;
  std::filesystem::path handOver, file;
  geotin_Error error = geotin_NoError;
};

} // namespace

TEST_F(Comparison, OverlappingTinFileWritesTheCutFillModel)
{
  AddCurrentTin(project, Square(0, 0, 10, L"Design"));
  // The squares cover 0 to 10 and 2 to 12, so they share 8 by 8 at heights 10 and 12. This TIN
  // stays outside the project and reaches the comparison through the file alone.
  std::unique_ptr<CGeoTIN> other(Square(2, 2, 12, L"Ground"));
  ASSERT_TRUE(other->Write(file.wstring().c_str(), &error));
  ASSERT_EQ(WithFile(false), ComparisonOutcome::Written);
  CGeoCutFillTIN model;
  ASSERT_TRUE(model.Read(handOver.wstring().c_str(), &error));
  EXPECT_GT(model.NumberOfTriangles(), 0u);
  EXPECT_EQ(project.NumberOfTins(), 1u); // the project's TIN survives the comparison
  EXPECT_EQ(project.CurrentTin()->NumberOfTriangles(), 2u);
}

TEST_F(Comparison, TinFileElsewhereDoesNotOverlap)
{
  AddCurrentTin(project, Square(0, 0, 10, L"Design"));
  // This square starts at 500, far beyond the project's square, which ends at 10.
  std::unique_ptr<CGeoTIN> other(Square(500, 500, 12, L"Ground"));
  ASSERT_TRUE(other->Write(file.wstring().c_str(), &error));
  EXPECT_EQ(WithFile(false), ComparisonOutcome::NoOverlap);
  EXPECT_FALSE(std::filesystem::exists(handOver));
}

TEST_F(Comparison, UnreadableFileEndsSilently)
{
  AddCurrentTin(project, Square(0, 0, 10, L"Design"));
  // The test writes no surface file, so the path names nothing; this must come back as an outcome
  // and leave the project alone.
  EXPECT_EQ(WithFile(false), ComparisonOutcome::Unreadable);
}

TEST_F(Comparison, TwoUnboundedPlanesAskForABoundary)
{
  AddCurrentPlane(project, FlatPlane(5, false));
  project.AddPlane(FlatPlane(6, false), 0xFFFF, 0x100, 0, 0);
  const ComparisonCandidates candidates = ComparisonCandidatesOf(project, true);
  // Two planes are in the project, but the current one is not a candidate for comparison with
  // itself.
  ASSERT_EQ(candidates.planes.size(), 1u);
  // The group and the index 0 name the first entry of candidates.planes, so the candidates must
  // come from the project as it stands at the call.
  EXPECT_EQ(CompareWithProjectSurface(project, true, candidates, kComparePlanes, 0, handOver.wstring().c_str(), &error,
                                      nullptr),
            ComparisonOutcome::PlanesWithoutBoundary);
  EXPECT_EQ(project.NumberOfPlanes(), 2u);
}

TEST_F(Comparison, PlaneAgainstTinOfTheProject)
{
  AddCurrentPlane(project, FlatPlane(5, true));
  project.AddTin(Square(0, 0, 8, L"Ground"), 0xFFFF, 0x100, 0, 0);
  const ComparisonCandidates candidates = ComparisonCandidatesOf(project, true);
  ASSERT_EQ(candidates.tins.size(), 1u);
  EXPECT_EQ(CompareWithProjectSurface(project, true, candidates, kCompareTins, 0, handOver.wstring().c_str(), &error,
                                      nullptr),
            ComparisonOutcome::Written);
  EXPECT_EQ(project.Tin(0)->NumberOfTriangles(), 2u);
  EXPECT_NE(project.CurrentPlane(), nullptr);
}

TEST(ComparisonRules, OneTinAloneHasNothingToCompareWith)
{
  CQJ3File project;
  EXPECT_FALSE(CanCompareTinWithProject(project));
  AddCurrentTin(project, Square(0, 0, 10, L"Only"));
  EXPECT_FALSE(CanCompareTinWithProject(project));
  EXPECT_TRUE(ComparisonCandidatesOf(project, false).tins.empty());
  project.AddPlane(FlatPlane(5, true), 0xFFFF, 0x100, 0, 0);
  EXPECT_TRUE(CanCompareTinWithProject(project));
  // The plane was added without being made current. A TIN can already be compared with it, while
  // comparing from the plane's side has to wait until an index is set.
  EXPECT_FALSE(CanComparePlaneWithProject(project)); // no current plane yet
  project.SetCurrentPlaneIndex(0);
  EXPECT_TRUE(CanComparePlaneWithProject(project));
  // The name itself is 8 characters long, so the folder in front of it is left open.
  EXPECT_EQ(CutFillHandOverPath().Right(8), CString(L"~cf1.cf3"));
}
