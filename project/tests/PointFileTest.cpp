// The point file object: naming, layers, points, deletion, selection, the sorted list and the
// remembered file.
#include "project/PointFile.h"

#include "platform/base/Registry.h"
#include "project/tests/ProjectTestSupport.h"
#include "tessam/GeoPoint.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using project_test::TempFolder;

// The first run of digits counts up and keeps its leading zeros, growing only on a carry: P009
// gives P010, 99 gives 100. Without digits the last letter moves to the next character code, so Z
// gives [, and signs behind it stay, as in A-. A name with neither letter nor digit is returned
// unchanged.
TEST(PointFileNames, IncrementPtNameAdvancesTheFirstNumberOrTheLastLetter)
{
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"P009", L"P010"}, {L"A9B", L"A10B"}, {L"12-3", L"13-3"}, {L"AB", L"AC"}, {L"Z", L"["},
      {L"", L""},         {L"7", L"8"},      {L"007", L"008"},   {L"A", L"B"},   {L"X1Y2", L"X2Y2"},
      {L"---", L"---"},   {L"99", L"100"},   {L"A-", L"B-"},     {L"z9", L"z10"},
      {L"P99999999999", L"P100000000000"}, // beyond 32 bits the digits still count up
  };
  for (const auto& [before, after] : cases) {
    CString name(before);
    EXPECT_EQ(CPointFile::IncrementPtName(name), CString(after)) << before;
  }
}

// Unlike IncrementPtName this looks at the end of the name: trailing white space is dropped, then
// a closing number counts up, and a name without one gets a 1 appended. Leading zeros are not kept
// as such: A00 gives A1, while A09 gives A10 through the carry.
TEST(PointFileNames, PointNameIncrementCountsTheTrailingNumber)
{
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"A1B", L"A1B1"}, {L"10 ", L"11"}, {L"   ", L""}, {L"", L""},       {L"PT12", L"PT13"},
      {L"A09", L"A10"},  {L"99", L"100"}, {L"ABC", L"ABC1"}, {L"A00", L"A1"}, {L"X\t", L"X1"},
  };
  for (const auto& [before, after] : cases) {
    CPointName name(before);
    ++name;
    EXPECT_EQ(static_cast<const CString&>(name), CString(after)) << before;
  }
  // A blank name becomes empty and stays so on the second step; it must not turn into 1.
  CPointName blank(L"  ");
  ++blank;
  ++blank;
  EXPECT_TRUE(blank.IsEmpty());
}

TEST(PointFile, LayersAreCreatedUpToFourHundred)
{
  CPointFile f;
  // Each call returns the new layer's index, 0 to 399, and equal names are accepted.
  for (int i = 0; i < 400; ++i)
    ASSERT_EQ(f.CreateNewLayer(CString(L"L"), 1, nullptr, nullptr, 1), i);
  // A refused layer is reported as 0xFFFF, the same value NamedLayerIndex gives for an unknown
  // name, and the count stays at 400.
  EXPECT_EQ(f.CreateNewLayer(CString(L"one too many"), 1, nullptr, nullptr, 1), 0xFFFF);
  EXPECT_EQ(f.NumberOfLayers(), 400);

  CPointFile g;
  // The name has 70 characters and is cut to 64 when stored.
  const std::uint16_t named = g.CreateNewLayer(CString(std::wstring(70, L'x').c_str()), 9, L"A1", L"Desc", 0x1);
  EXPECT_EQ(g.LayerName(named).GetLength(), 64);
  EXPECT_EQ(g.LayerState(named), 0x3); // a next point name sets bit 1
  EXPECT_EQ(g.NextPtName(named), CString(L"A1"));
  EXPECT_EQ(g.LastPtDescriptor(named), CString(L"Desc"));
  EXPECT_EQ(g.LayerColor(named), qelv_util::ColorPalette()[9]);
  EXPECT_TRUE(g.SymbolPixel(named, 8, 8));  // the default symbol: a 3 x 3 square in the middle
  // The square covers 7 to 9 in both directions, so 6 is just outside it.
  EXPECT_FALSE(g.SymbolPixel(named, 6, 8));
  // 39 modulo 32 is 7, the first column of the square.
  EXPECT_TRUE(g.SymbolPixel(named, 7, 39)); // columns count modulo 32
  EXPECT_EQ(g.NamedLayerIndex(g.LayerName(named) + CString(L"tail")), named); // compared on 64 characters
  EXPECT_EQ(g.NamedLayerIndex(CString(L"nope")), 0xFFFF);
  // Only layer 0 exists here; asking for the names of a missing layer gives an empty string.
  EXPECT_EQ(g.LayerName(5), CString());
  EXPECT_EQ(g.LastPtName(5), CString());
}

// A layer's points move to new storage only when it grows by a share of its size: a fixed step
// would move them once per step, so that filling a layer of millions took time growing with the
// square of its size. Each move shows as a new place of the first point.
TEST(PointFile, ALayerGrowsGeometricallySoItsPointsMoveRarely)
{
  CPointFile f;
  const std::uint16_t layer = f.CreateNewLayer(CString(L"Survey"), 1, nullptr, nullptr, 0);
  constexpr std::uint32_t kPoints = 200000;
  // Held only to compare addresses and not to be read through, since it may point into storage the
  // layer has already left.
  const geo_clip* first = nullptr;
  int moves = 0;
  for (std::uint32_t i = 0; i < kPoints; ++i) {
    // Places the points on a grid of 500 by 400, so that no two coincide: i = 1234 gives north
    // 1234 and east 2002.
    ASSERT_EQ(f.AddNEZ(geo_nee{1000.0 + i % 500, 2000.0 + i / 500, 10.0}, layer, 0, 0), 1);
    const geo_clip* now = f.PointClip(layer, 0);
    // The pointer starts as null, so the first point's first place counts as one of the moves
    // allowed below.
    moves += now != first;
    first = now;
  }
  EXPECT_EQ(f.NumberOfPoints(layer, 1), kPoints);
  EXPECT_LE(moves, 20) << "a fixed step of 1000 points would move them 200 times";
}

TEST(PointFile, AddPointStampsTimeAndNamesTheNextPoint)
{
  CPointFile f;
  const std::uint16_t layer = f.CreateNewLayer(CString(L"L"), 1, nullptr, nullptr, ptfile_LayerVisible);
  CGeoPoint p(100.0, 200.0, 3.0);
  FILETIME before{};
  GetSystemTimeAsFileTime(&before);
  // A time of 0 stands for the current time, which is why the clock is read just before this call.
  ASSERT_EQ(f.AddPoint(CString(L"P009"), CString(L"Kerb"), p, layer, ptfile_Grid, 0, 6), 1);
  // A time other than 0 is in milliseconds since 1970: 1000 is one second, or 10,000,000 of the
  // 100 ns units a FILETIME counts.
  ASSERT_EQ(f.AddPoint(CString(L"Q1"), CString(), p, layer, ptfile_Grid, 1000, 6), 1);
  // This overload takes the name as a number: 17 is stored as the text 17, and the next name
  // becomes 18.
  ASSERT_EQ(f.AddPoint(17, CString(L"Wall"), p, layer, 0, 1000, 6), 1);
  // Joins the two 32-bit halves of a FILETIME so that times can be compared as one number.
  const auto ticks = [](FILETIME t) { return (std::uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
  EXPECT_GE(ticks(f.PointCreationTime(layer, 0)), ticks(before));
  EXPECT_EQ(ticks(f.PointCreationTime(layer, 1)), 116444736010000000ull); // 1970-01-01 00:00:01 UTC
  EXPECT_EQ(f.PointName(layer, 2), CString(L"17"));
  EXPECT_EQ(f.LastPtName(layer), CString(L"17"));
  EXPECT_EQ(f.NextPtName(layer), CString(L"18"));
  EXPECT_EQ(f.LastPtDescriptor(layer), CString(L"Wall"));
  EXPECT_EQ(f.PointNEZ(layer, 0).east, 200.0);
  EXPECT_EQ(f.PointNEZ(layer, 2).east, GEO_UNSET); // without the grid flag no coordinates
  // Q1 has a name but no description; the name alone is enough for the text flag.
  EXPECT_EQ(f.PointFlags(layer, 1), ptfile_Grid | ptfile_HasText);
  EXPECT_EQ(f.IsModified(), 1);
  EXPECT_EQ(f.AddPoint(CString(L"X"), CString(), p, 3, ptfile_Grid, 0, 6), 0); // no such layer
  // An empty description empties the layer's last description.
  f.AddPoint(CString(L"R"), CString(), p, layer, ptfile_Grid, 0, 6);
  EXPECT_EQ(f.LastPtDescriptor(layer), CString());
}

TEST(PointFile, DescriptionsDifferingOnlyInCaseShareAnEntry)
{
  // A description is compared with the layer's last entry, not with all of them: Kerb, Wall, Kerb
  // makes three entries. An empty description makes no entry and does not come between its
  // neighbours, so A, empty, a makes one.
  struct Case {
    std::vector<const wchar_t*> descriptions;
    std::uint32_t entries;
  } cases[] = {{{L"Kerb", L"kerb"}, 1}, {{L"Kerb", L"Wall", L"Kerb"}, 3}, {{L"A", L"", L"a"}, 1}};
  for (const Case& c : cases) {
    CPointFile f;
    const std::uint16_t layer = f.CreateNewLayer(CString(L"L"), 1, nullptr, nullptr, 1);
    CGeoPoint p(1, 2, 3);
    for (const wchar_t* d : c.descriptions)
      f.AddPoint(CString(L"N"), CString(d), p, layer, ptfile_Grid, 0, 6);
    EXPECT_EQ(f.NumberOfDescriptions(layer), c.entries);
  }
}

TEST(PointFile, HiddenLayersAreNotListedUntilShownAndRebuilt)
{
  CPointFile f;
  const std::uint16_t hidden = f.CreateNewLayer(CString(L"H"), 1, nullptr, nullptr, 0);
  const std::uint16_t shown = f.CreateNewLayer(CString(L"S"), 1, nullptr, nullptr, ptfile_LayerVisible);
  CGeoPoint p(1, 2, 3);
  f.AddPoint(CString(L"A"), CString(), p, hidden, ptfile_Grid, 0, 6);
  f.AddPoint(CString(L"B"), CString(), p, shown, ptfile_Grid, 0, 6);
  EXPECT_EQ(f.SortedList().GetSize(), 1);
  EXPECT_EQ(f.PointListIndex(hidden, 0), ptlist_NotListed);
  // The new state is followed by a rebuild before the list is read again. The point B, until then
  // alone in the list at 0, moves to 1 because its layer has the higher index.
  f.SetLayerState(hidden, ptfile_LayerVisible);
  f.RebuildSortedPointList();
  ASSERT_EQ(f.SortedList().GetSize(), 2);
  EXPECT_EQ(f.SortedList().Name(0), CString(L"A")); // layer by layer in index order
  EXPECT_EQ(f.SortedList().Layer(1), CString(L"S"));
  EXPECT_EQ(f.PointListIndex(shown, 0), 1);
}

TEST(PointFile, DeletionIsMarkedThenPurged)
{
  CPointFile f;
  const std::uint16_t layer = f.CreateNewLayer(CString(L"L"), 1, nullptr, nullptr, ptfile_LayerVisible);
  for (int i = 0; i < 5; ++i)
    f.AddNEZ(geo_nee{100.0 + i, 200.0, 0.0}, layer, 0, 6);
  f.SelectPoint(layer, 1);
  f.SelectPoint(layer, 4);
  f.DeletePoint(layer, 1);
  // The second argument tells whether deleted points count: 4 without them, 5 with them. Until the
  // purge the deleted point keeps its place, so the other indexes stay valid.
  EXPECT_EQ(f.NumberOfPoints(layer, 0), 4u);
  EXPECT_EQ(f.NumberOfPoints(layer, 1), 5u);
  EXPECT_EQ(f.TotalNumberSelectedPoints(), 1u); // a deleted point leaves the selection
  EXPECT_EQ(f.SortedList().GetSize(), 4);
  EXPECT_EQ(f.PointListIndex(layer, 1), ptlist_NotListed);

  // Purging closes the gap at index 1, and the points behind it move down by one: old point 2, at
  // north 102, becomes point 1, and the selected old point 4 becomes point 3. Indexes held from
  // before the purge are stale.
  f.PurgeDeletedPoints();
  EXPECT_EQ(f.NumberOfPoints(layer, 1), 4u);
  EXPECT_EQ(f.PointNEZ(layer, 1).north, 102.0);
  // The selection follows the point that moved down, and the index finds points where they are.
  ASSERT_EQ(f.TotalNumberSelectedPoints(), 1u);
  EXPECT_EQ(f.Selection().points[0], 3u);
  EXPECT_EQ(f.PointFlags(layer, 3) & ptfile_Selected, ptfile_Selected);
  EXPECT_EQ(f.FindClosestPoint(layer, geo_nee{103.9, 200.0, 0}, 0.5, nullptr, nullptr, 0), 3u);
  EXPECT_EQ(f.SortedList().GetSize(), 4);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(f.PointListIndex(layer, static_cast<std::uint32_t>(i)), i);

  // Deletes the one point still selected, index 3. It is only marked again, so its flags can still
  // be read there: deleted, and no longer selected.
  f.DeleteSelectedPoints();
  EXPECT_EQ(f.TotalNumberSelectedPoints(), 0u);
  EXPECT_EQ(f.NumberOfPoints(layer, 0), 3u);
  EXPECT_EQ(f.PointFlags(layer, 3) & (ptfile_Selected | ptfile_Deleted), ptfile_Deleted);
}

TEST(PointFile, DeletingALayerMovesTheOnesBehindIt)
{
  CPointFile f;
  for (int i = 0; i < 5; ++i) {
    CString name;
    name.Format(L"L%d", i);
    const std::uint16_t layer = f.CreateNewLayer(name, 1, nullptr, nullptr, ptfile_LayerVisible);
    // Layer i gets i + 1 points, so each layer can be told by its count, and the thousands of a
    // northing name the layer it was added to.
    for (int k = 0; k <= i; ++k)
      f.AddNEZ(geo_nee{i * 1000.0 + k, 0.0, 0.0}, layer, 0, 6);
  }
  f.SetDefaultLayer(4);
  // This point lies behind the layer to be deleted and survives, but the selection is emptied all
  // the same.
  f.SelectPoint(3, 0);
  f.DeleteLayer(2);
  EXPECT_EQ(f.NumberOfLayers(), 4);
  EXPECT_EQ(f.LayerName(2), CString(L"L3"));
  EXPECT_EQ(f.LayerName(3), CString(L"L4"));
  EXPECT_EQ(f.DefaultLayer(), 4); // keeps its number
  EXPECT_EQ(f.TotalNumberSelectedPoints(), 0u);
  // The moved layers' indexes moved with them.
  EXPECT_EQ(f.FindClosestPoint(3, geo_nee{4003.0, 0.0, 0.0}, 0.1, nullptr, nullptr, 0), 3u);
  // Layer 2 is now the former L3, whose four points run from 3000 to 3003.
  EXPECT_EQ(f.MaxNorthing(2), 3003.0);
  EXPECT_EQ(f.SortedList().GetSize(), 1 + 2 + 4 + 5);
  f.SetDefaultLayer(1);
  // Deleting the default layer itself sets the default back to 0.
  f.DeleteLayer(1);
  EXPECT_EQ(f.DefaultLayer(), 0);
  f.DeleteLayer(9); // out of range: nothing
  EXPECT_EQ(f.NumberOfLayers(), 3);
  // A layer that does not exist has no extent, which reads as GEO_UNSET.
  EXPECT_EQ(f.MinEasting(7), GEO_UNSET);
}

TEST(PointFile, AMovedPointIsFoundWhereItNowIs)
{
  CPointFile f;
  const std::uint16_t layer = f.CreateNewLayer(CString(L"L"), 1, nullptr, nullptr, ptfile_LayerVisible);
  for (int i = 0; i < 200; ++i)
    f.AddNEZ(geo_nee{double(i), double(i % 10), 0.0}, layer, 0, 6);
  CGeoPoint far(5000.0, 5000.0, 1.0);
  // Point 7 goes from (7, 7) to a place far outside the other points, so a search there can
  // succeed only if the spatial index was updated too.
  ASSERT_EQ(f.SetPoint(layer, 7, CString(L"Moved"), CString(L"far"), far, ptfile_Grid, 3), 1);
  EXPECT_EQ(f.FindClosestPoint(layer, geo_nee{5000.0, 5000.0, 0.0}, 1.0, nullptr, nullptr, 0), 7u);
  EXPECT_EQ(f.PointFlags(layer, 7), ptfile_Grid | ptfile_HasText);
  EXPECT_EQ(f.PointColorIdx(layer, 7), 3);
  EXPECT_EQ(f.PointListIndex(layer, 7), 199); // left the list and came back at its end
  EXPECT_EQ(f.SortedList().GetSize(), 200);
  // The 200 points have indexes 0 to 199, so 200 is one past the end and is refused with 0.
  EXPECT_EQ(f.SetPoint(layer, 200, CString(L"x"), CString(), far, ptfile_Grid, 3), 0);
  // The overload with a numeric name also replaces the description, here with an empty one.
  EXPECT_EQ(f.SetPoint(layer, 7, 12, CString(), far, ptfile_Grid, 3), 1);
  EXPECT_EQ(f.PointName(layer, 7), CString(L"12"));
  EXPECT_EQ(f.PointDescription(layer, 7), CString());
}

// A read file files its layers' points in their indexes on the first search: every search,
// extent and window selection answers as over the points it wrote, a point added before any
// search joins the read ones, and threads searching a fresh read at once all see every point.
TEST(PointFile, AReadFileFindsItsPointsFromTheFirstSearchOnAnyThread)
{
  TempFolder folder;
  CPointFile written;
  std::uint16_t layers[3];
  for (std::uint16_t& layer : layers)
    layer = written.CreateNewLayer(CString(L"L"), 1, nullptr, nullptr, ptfile_LayerVisible);
  // Deals the points out in turn, 1000 to each layer. The factors and moduli scatter them without
  // repeating a place: the pair of remainders recurs only after 701 * 499 = 349799 steps.
  for (int i = 0; i < 3000; ++i)
    written.AddNEZ(geo_nee{6400000.0 + (i * 37) % 701, 512000.0 + (i * 53) % 499, 1.0}, layers[i % 3], 0, 6);
  const CString path = folder.File("points.pt3");
  ASSERT_EQ(written.Write(path, nullptr), 1);
  const geo_nee probes[] = {{6400250.0, 512250.0, 0}, {6400001.0, 512450.0, 0}, {6400655.0, 512003.0, 0}};

  CPointFile back;
  ASSERT_EQ(back.Read(path, nullptr), 1);
  for (std::uint16_t layer : layers) {
    // The extents are asked for before any search, so they too must be right on a freshly read
    // file.
    EXPECT_EQ(back.MinEasting(layer), written.MinEasting(layer));
    EXPECT_EQ(back.MaxNorthing(layer), written.MaxNorthing(layer));
    for (const geo_nee& p : probes)
      EXPECT_EQ(back.FindClosestPoint(layer, p, 50.0, nullptr, nullptr, 0),
                written.FindClosestPoint(layer, p, 50.0, nullptr, nullptr, 0));
  }

  // A new object is read because the earlier one has been searched already; here the point must be
  // added before the first search. It gets index 1000, behind the layer's 1000 read points.
  CPointFile added;
  ASSERT_EQ(added.Read(path, nullptr), 1);
  ASSERT_TRUE(added.AddNEZ(geo_nee{6401000.0, 513000.0, 2.0}, layers[0], 0, 6));
  EXPECT_EQ(added.FindClosestPoint(layers[0], geo_nee{6401000.0, 513000.0, 0}, 1.0, nullptr, nullptr, 0), 1000u);
  EXPECT_EQ(added.FindClosestPoint(layers[0], probes[0], 50.0, nullptr, nullptr, 0),
            written.FindClosestPoint(layers[0], probes[0], 50.0, nullptr, nullptr, 0));

  // Read afresh once more and not touched before the threads start, so that the first search
  // happens on them. Eight threads over three layers make two or three of them meet on each layer.
  CPointFile shared;
  ASSERT_EQ(shared.Read(path, nullptr), 1);
  // Sized before the threads start: each thread writes only its own element, so the results need
  // no lock.
  std::vector<std::uint32_t> found(8);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < found.size(); ++t)
    threads.emplace_back([&, t] {
      found[t] = shared.FindClosestPoint(layers[t % 3], probes[t % 3], 50.0, nullptr, nullptr, 0);
    });
  // The results may be read only after all threads have been joined.
  for (std::thread& t : threads)
    t.join();
  for (std::size_t t = 0; t < found.size(); ++t)
    EXPECT_EQ(found[t], written.FindClosestPoint(layers[t % 3], probes[t % 3], 50.0, nullptr, nullptr, 0)) << t;
}

TEST(PointFile, PointColourFallsBackToTheLayers)
{
  CPointFile f;
  const std::uint16_t layer = f.CreateNewLayer(CString(L"L"), 20, nullptr, nullptr, 1);
  // The index 40 given here does not show: the point takes its layer's colour, 20, until
  // PointSetColorIdx marks a colour of its own as set.
  f.AddNEZ(geo_nee{1, 2, 3}, layer, 0, 40);
  const qelv_util::ColorPalette palette;
  EXPECT_EQ(f.PointColor(layer, 0), palette[20]);
  f.PointSetColorIdx(layer, 0, 41);
  EXPECT_EQ(f.PointIsColorSet(layer, 0), 1);
  EXPECT_EQ(f.PointColor(layer, 0), palette[41]);
  f.PointClearColor(layer, 0);
  EXPECT_EQ(f.PointColor(layer, 0), palette[20]);
  EXPECT_EQ(f.PointClip(layer, 0)->code, 0xFF);
  // There is only point 0, so index 1 gives null, which callers have to expect.
  EXPECT_EQ(f.PointClip(layer, 1), nullptr);
}

TEST(PointFile, AssignmentCopiesLayersPointsAndSelection)
{
  // On the heap so that it can be destroyed before the checks: a copy that still shared storage
  // with its source would fail below.
  auto source = std::make_unique<CPointFile>();
  source->SetName(CString(L"Src"));
  const std::uint16_t layer = source->CreateNewLayer(CString(L"L"), 2, nullptr, nullptr, ptfile_LayerVisible);
  CGeoPoint p(10, 20, 30);
  source->AddPoint(CString(L"A1"), CString(L"Kerb"), p, layer, ptfile_Grid, 0, 6);
  source->AddNEZ(geo_nee{50, 60, 70}, layer, 0, 6);
  source->SelectPoint(layer, 1);
  CPointFile copy;
  copy = *source;
  source.reset();
  EXPECT_EQ(copy.Name(), CString(L"Src"));
  EXPECT_EQ(copy.PointName(layer, 0), CString(L"A1"));
  EXPECT_EQ(copy.PointDescription(layer, 0), CString(L"Kerb"));
  EXPECT_EQ(copy.TotalNumberSelectedPoints(), 1u);
  EXPECT_EQ(copy.SortedList().GetSize(), 2);
  EXPECT_EQ(copy.SortedList().Name(0), CString(L"A1"));
  // The copy's own spatial index must answer. The point has elevation 70 and the probe 0, so with
  // a radius of 1 the height cannot count in the distance.
  EXPECT_EQ(copy.FindClosestPoint(layer, geo_nee{50, 60, 0}, 1.0, nullptr, nullptr, 0), 1u);
}

TEST(PointFile, RemembersItsFileUnderTheRegistryKey)
{
  TempFolder folder;
  const CString key(L"Software\\Halvex\\Orvan\\Test\\Points");
  {
    // Nothing is remembered under the key yet, so the object starts empty.
    CPointFile f(key.GetString());
    EXPECT_EQ(f.NumberOfLayers(), 0);
    f.SetName(CString(L"Remembered"));
    const std::uint16_t layer = f.CreateNewLayer(CString(L"L"), 1, nullptr, nullptr, 1);
    f.AddNEZ(geo_nee{1, 2, 3}, layer, 0, 6);
    ptfile_Error error = ptfile_NoError;
    ASSERT_EQ(f.Write(folder.File("remembered.pt3"), &error), 1);
  }
  HKEY k = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.GetString(), 0, KEY_READ, &k), ERROR_SUCCESS);
  BYTE value[600];
  // The size goes in as the room in the buffer and comes back as the length of the stored value;
  // too small a buffer would make the query fail.
  DWORD type = 0, size = sizeof value;
  ASSERT_EQ(RegQueryValueExW(k, L"Last used", nullptr, &type, value, &size), ERROR_SUCCESS);
  RegCloseKey(k);
  EXPECT_EQ(type, REG_BINARY);
  EXPECT_EQ(size, 522u);
  {
    // The constructor finds the path under the key and reads the file itself, without a call to
    // Read.
    CPointFile again(key.GetString());
    EXPECT_EQ(again.Name(), CString(L"Remembered"));
    EXPECT_EQ(again.NumberOfPoints(0, 1), 1u);
    EXPECT_EQ(again.FilePath(), folder.File("remembered.pt3"));
  }
  // A remembered file that no longer reads leaves the object empty.
  std::filesystem::remove(folder.Native("remembered.pt3"));
  // The key still names the removed file; the constructor must cope with the failed read.
  CPointFile gone(key.GetString());
  EXPECT_EQ(gone.NumberOfLayers(), 0);
}

} // namespace
