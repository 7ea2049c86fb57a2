/*
 * Takes a project's grids or TINs out as a list of entries, edits that list the way a user would,
 * and puts it back in place of the project's own surfaces. SurfaceEntryCopies hands out copies, so
 * an edit reaches the project through ReplaceSurfaces. The tests then read the project again for
 * count, order, flags and current surface.
 */
#include "velmora/commands/CommandSupport.h"
#include "velmora/commands/SurfaceLists.h"

#include "project/QJ3File.h"
#include "project/QJ3Surface.h"
#include "tessam/GeoTIN.h"
#include "tessam/GeoZGrid.h"

#include <gtest/gtest.h>

using namespace velmora::commands;

namespace {

// Returns a raw pointer that no test deletes; it goes straight to the project it is added to.
CGeoZGrid* NamedGrid(const wchar_t* name)
{
  auto* grid = new CGeoZGrid;
  grid->SetGrid(0.0, 0.0, 0.0, 1.0, 2, 2);
  grid->SetName(CString(name));
  return grid;
}

CGeoTIN* NamedTin(const wchar_t* name)
{
  auto* tin = new CGeoTIN;
  tin->SetName(CString(name));
  return tin;
}

} // namespace

TEST(SurfaceLists, GridListShowsOnlyTheSelectedGridAndMakesItCurrent)
{
  CQJ3File project;
  for (const wchar_t* name : {L"A", L"B", L"C"})
    AddCurrentGrid(project, NamedGrid(name));
  // Starts from index 0, so that the index 1 found at the end can come from ReplaceSurfaces alone.
  project.SetCurrentGridIndex(0);
  SurfaceEntries entries = SurfaceEntryCopies(project, geosurf_Grid);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_NE(entries[1]->Child(), project.Grid(1)); // a copy, not the project's grid
  // Turns true if the callback runs at a moment when the project has no current grid.
  bool cleared = false;
  EXPECT_TRUE(ReplaceSurfaces(project, geosurf_Grid, entries, 1, ListVisibility::OnlySelectedVisible,
                              [&] { cleared = project.CurrentGrid() == nullptr; }));
  EXPECT_TRUE(cleared);
  EXPECT_TRUE(entries.empty());
  ASSERT_EQ(project.NumberOfGrids(), 3u);
  EXPECT_EQ(project.CurrentGridIndex(), 1u);
  EXPECT_STREQ(project.CurrentGrid()->Name().GetString(), L"B");
  for (std::uint16_t i = 0; i < 3; ++i)
    EXPECT_EQ(project.Surface(project.ChildSurfaceIndex(geosurf_Grid, i))->Flags(), i == 1 ? 0x100 : 0x200);
}

TEST(SurfaceLists, TinListKeepsEditedOrderFlagsAndIds)
{
  CQJ3File project;
  project.AddTin(NamedTin(L"First"), 0xFFFF, 0x100, 0, 0);
  project.AddTin(NamedTin(L"Second"), 0xFFFF, 0x200, 0, 0);
  project.SetCurrentTinIndex(0);
  // Read before the swap; the surface must carry this id along to index 0.
  const std::uint16_t secondId = project.Surface(project.ChildSurfaceIndex(geosurf_TIN, 1))->Id();
  SurfaceEntries entries = SurfaceEntryCopies(project, geosurf_TIN);
  std::swap(entries[0], entries[1]);
  entries[0]->Child()->SetName(CString(L"Renamed"));
  // The selection stays at index 0, now another TIN: the index is what counts.
  EXPECT_FALSE(ReplaceSurfaces(project, geosurf_TIN, entries, 0, ListVisibility::AsEdited));
  ASSERT_EQ(project.NumberOfTins(), 2u);
  EXPECT_STREQ(project.Tin(0)->Name().GetString(), L"Renamed");
  const CQJ3Surface* first = project.Surface(project.ChildSurfaceIndex(geosurf_TIN, 0));
  EXPECT_EQ(first->Flags(), 0x200);
  EXPECT_EQ(first->Id(), secondId);
  EXPECT_STREQ(project.CurrentTin()->Name().GetString(), L"Renamed");
}

TEST(SurfaceLists, RemovingEveryEntryLeavesNoCurrentSurface)
{
  CQJ3File project;
  AddCurrentTin(project, NamedTin(L"Only"));
  SurfaceEntries entries = SurfaceEntryCopies(project, geosurf_TIN);
  entries.clear(); // the dialog removed it; a cancelled list is dropped the same way
  // With no entry left the selection is -1. The current index goes from 0 to none, which counts as
  // a change, so the result is true.
  EXPECT_TRUE(ReplaceSurfaces(project, geosurf_TIN, entries, -1, ListVisibility::AsEdited));
  EXPECT_EQ(project.NumberOfTins(), 0u);
  EXPECT_EQ(project.CurrentTin(), nullptr);
}
