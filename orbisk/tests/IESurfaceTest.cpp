/*
 * Exercises a triangle surface and a parcel, which treat pointers in opposite ways. The surface
 * owns the triangles handed to it and deletes them, while a triangle refers to its corners by
 * index into the surface's position list, so positions and faces have to be built in step. The
 * parcel merely refers to its boundary and central point, and its copies share them. Out-of-range
 * indexes and null pointers are passed on purpose to fix how each call answers them.
 */
#include "orbisk/ieObjects/IESurface.h"
#include "orbisk/ieObjects/IEAlignmentParts.h"
#include "orbisk/ieObjects/IEParcel.h"
#include "orbisk/ieObjects/IEPoints.h"

#include <gtest/gtest.h>

using Text = qelv_text::CQelvStringT<wchar_t>;

namespace {

// Counts destructor runs. The surface deletes through CIETriangle pointers, so the count rises
// only because the base destructor is virtual.
int g_destroyed = 0;
struct CountedTriangle : CIETriangle {
  ~CountedTriangle() override { ++g_destroyed; }
};

// Returns a heap triangle for AddTriangle to take over; a caller that keeps it must delete it.
CIETriangle* Face(int a, int b, int c)
{
  auto* triangle = new CountedTriangle;
  triangle->SetPosition(CIETriangle::CORNER_1, a);
  triangle->SetPosition(CIETriangle::CORNER_2, b);
  triangle->SetPosition(CIETriangle::CORNER_3, c);
  return triangle;
}

} // namespace

TEST(IETriangle, CornersStartUnsetAndCopy)
{
  CIETriangle triangle;
  for (int corner = 0; corner < 3; ++corner)
    EXPECT_EQ(triangle.GetPosition(static_cast<CIETriangle::EPositionNumber>(corner)), -1);
  triangle.SetPosition(CIETriangle::CORNER_2, 7);
  // Number 3 is one past the last corner. The write is dropped, and corner 3 still reads -1 in the
  // copy below.
  triangle.SetPosition(static_cast<CIETriangle::EPositionNumber>(3), 9);
  CIETriangle copy(triangle);
  EXPECT_EQ(copy.GetPosition(CIETriangle::CORNER_2), 7);
  EXPECT_EQ(copy.GetPosition(CIETriangle::CORNER_3), -1);
  CIETriangle assigned;
  assigned = triangle;
  EXPECT_EQ(assigned.GetPosition(CIETriangle::CORNER_2), 7);
}

TEST(IESurface, BuildsFacesOverItsPositions)
{
  g_destroyed = 0;
  {
    CIESurface surface;
    surface.SetName(Text(L"Ground"));
    EXPECT_EQ(surface.GetName(), L"Ground");
    // Faces added one at a time append their corners and index from the count before.
    for (int face = 0; face < 2; ++face) {
      // The base is read before the three positions are added: 0 for the first face, 3 for the
      // second, whose corners are then 3, 4 and 5.
      const int base = surface.GetNumberOfPositions();
      surface.AddPosition(CIEPosition3D(0, 0, face));
      surface.AddPosition(CIEPosition3D(10, 0, face));
      surface.AddPosition(CIEPosition3D(0, 10, face));
      surface.AddTriangle(Face(base, base + 1, base + 2));
    }
    // Null is not stored, so the triangle count stays at 2.
    surface.AddTriangle(nullptr);
    EXPECT_EQ(surface.GetNumberOfPositions(), 6);
    EXPECT_EQ(surface.GetNumberOfTriangles(), 2);
    EXPECT_EQ(surface.GetTriangleAt(1)->GetPosition(CIETriangle::CORNER_1), 3);
    EXPECT_EQ(surface.GetTriangleAt(2), nullptr);
    EXPECT_EQ(surface.GetTriangleAt(-1), nullptr);
    EXPECT_EQ(surface.GetPositionAt(4), CIEPosition3D(10, 0, 1));
    surface.SetPositionAt(4, CIEPosition3D(11, 1, 2));
    EXPECT_EQ(static_cast<const CIESurface&>(surface).GetPositionAt(4), CIEPosition3D(11, 1, 2));
  }
  // Leaving the block destroyed the surface and, with it, both triangles exactly once.
  EXPECT_EQ(g_destroyed, 2);
}

TEST(IESurface, ClearDropsFacesAndPositionsAndKeepsTheName)
{
  CIESurface surface;
  surface.SetName(qelv_text::CQelvStringT<wchar_t>(L"Ground"));
  for (int i = 0; i < 3; ++i)
    surface.AddPosition(CIEPosition3D(i, i, i));
  surface.AddTriangle(new CIETriangle());
  surface.Clear();
  EXPECT_EQ(surface.GetNumberOfPositions(), 0);
  EXPECT_EQ(surface.GetNumberOfTriangles(), 0);
  EXPECT_EQ(surface.GetTriangleAt(0), nullptr);
  EXPECT_EQ(surface.GetName(), qelv_text::CQelvStringT<wchar_t>(L"Ground"));
  // A cleared surface can be filled again, with indexes starting from 0.
  surface.AddPosition(CIEPosition3D(1, 2, 3));
  EXPECT_EQ(surface.GetNumberOfPositions(), 1);
}

TEST(IESurface, SetNumberOfPositionsResizesInOneStep)
{
  CIESurface surface;
  surface.AddPosition(CIEPosition3D(1, 2, 3));
  surface.AddPosition(CIEPosition3D(4, 5, 6));
  // Growing from 2 to 4 keeps the old positions and fills the rest with default ones. Shrinking
  // cuts from the end, and a negative count is taken as zero.
  surface.SetNumberOfPositions(4);
  ASSERT_EQ(surface.GetNumberOfPositions(), 4);
  EXPECT_EQ(surface.GetPositionAt(1), CIEPosition3D(4, 5, 6));
  EXPECT_EQ(surface.GetPositionAt(3), CIEPosition3D());
  surface.SetNumberOfPositions(1);
  ASSERT_EQ(surface.GetNumberOfPositions(), 1);
  EXPECT_EQ(surface.GetPositionAt(0), CIEPosition3D(1, 2, 3));
  surface.SetNumberOfPositions(-3);
  EXPECT_EQ(surface.GetNumberOfPositions(), 0);
}

TEST(IEParcel, RefersToItsBoundaryAndCentralPoint)
{
  CIEHorizontalAlignment boundary;
  CIEDesignPoint centre;
  CIEDesignPoint* point = &centre;
  CIEParcel parcel;
  EXPECT_EQ(parcel.GetType(), IE_PARCEL);
  EXPECT_EQ(parcel.GetHAlignment(), nullptr);
  EXPECT_EQ(parcel.GetCentralPoint(), nullptr);
  EXPECT_TRUE(parcel.GetName().IsEmpty());

  parcel.SetHAlignment(&boundary);
  // A null boundary is ignored and the old one stays, whereas a null central point further down
  // does clear the reference.
  parcel.SetHAlignment(nullptr);
  EXPECT_EQ(parcel.GetHAlignment(), &boundary);
  parcel.SetCentralPoint(point);
  parcel.SetName(Text(L"Lot 7"));

  CIEParcel copy(parcel);
  // Copies share the boundary and the point, which are locals here, so they must outlive the
  // parcels that are read.
  EXPECT_EQ(copy.GetHAlignment(), &boundary);
  EXPECT_EQ(copy.GetCentralPoint(), point);
  EXPECT_EQ(copy.GetName(), L"Lot 7");
  parcel.SetCentralPoint(nullptr);
  EXPECT_EQ(parcel.GetCentralPoint(), nullptr);
  CIEParcel assigned;
  assigned = copy;
  EXPECT_EQ(assigned.GetCentralPoint(), point);
  EXPECT_EQ(static_cast<const IIEObjInterface&>(assigned).GetType(), IE_PARCEL);
}
