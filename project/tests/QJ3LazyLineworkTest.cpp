// A read project files its polyline index and counts its layers' length totals on first use.
// Each case reads the same file twice: one project has both made at once (as a read did before
// they were deferred), the other leaves them to the first operation, which may be an edit. Both
// then answer alike: the index's edges in the same order, the same picks and selections, and the
// same length totals to the last bit.
#include "morvath/Geo7PTrans.h"
#include "project/QJ3File.h"
#include "project/tests/QJ3TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// Two layers of wavy polylines with arcs, one closed and one deleted: more than 256 segments, so
// the tree splits and the order of filing shows in the answers.
const std::vector<std::uint8_t>& ProjectBytes()
{
  static const std::vector<std::uint8_t> bytes = [] {
    CQJ3File f;
    for (int l = 0; l < 2; ++l) {
      const std::uint16_t layer = f.CreateNewLayer(CString(l ? L"B" : L"A"), 1, nullptr, nullptr);
      for (int p = 0; p < 4; ++p) {
        const std::uint16_t pline = f.CreateNewPLine(layer, 1700000000000ull, 0, 0);
        for (int v = 0; v < 90; ++v) {
          const double n = 1000.0 + p * 6.0 + l * 3.0 + 2.0 * std::sin(v / 5.0);
          const double e = 2000.0 + v * 1.5 + l * 0.7;
          f.AddPLineVertex(layer, pline, geo_nee{n, e, 50.0 + v * 0.1 + p}, v % 3 == 1 ? 0.3 * (p % 2 ? 1 : -1) : 0.0);
        }
      }
      f.ClosePLine(layer, 2);
    }
    f.DeletePLine(1, 3);
    std::vector<std::uint8_t> out;
    f.WriteToMemory(out, nullptr);
    return out;
  }();
  return bytes;
}

void Read(CQJ3File& f)
{
  const std::vector<std::uint8_t>& bytes = ProjectBytes();
  qjfile_Error error = qjfile_NoError;
  ASSERT_TRUE(f.ReadFromMemory(bytes.data(), bytes.size(), &error)) << error;
}

std::string Exact(double value)
{
  char text[40];
  std::snprintf(text, sizeof text, "%a", value);
  return text;
}

std::vector<geo_nee> Square(double n, double e, double half)
{
  return {{n - half, e - half, 0}, {n - half, e + half, 0}, {n + half, e + half, 0}, {n + half, e - half, 0}};
}

std::string Listed(const CQJ3SelectionSet& s)
{
  std::string out;
  for (INT_PTR i = 0; i < s.plines.GetSize(); ++i)
    out += " p" + std::to_string(s.plineLayers[i]) + "." + std::to_string(s.plines[i]);
  for (INT_PTR i = 0; i < s.vertices.GetSize(); ++i)
    out += " v" + std::to_string(s.vertexLayers[i]) + "." + std::to_string(s.vertexPlines[i]) + "." +
           std::to_string(s.vertices[i]);
  return out;
}

// What a user of the project sees of its linework, one line per answer.
std::vector<std::string> Observe(CQJ3File& f)
{
  std::vector<std::string> seen;
  for (std::uint16_t l = 0; l < f.NumberOfLayers(); ++l)
    seen.push_back("lengths " + std::to_string(l) + " " + Exact(f.LayerPLineLength(l, false)) + " " +
                   Exact(f.LayerPLineLength(l, true)));
  const yaqt::CRect root = f.PolyLineIndex().Tree().RootRect();
  seen.push_back("root " + Exact(root.left) + " " + Exact(root.top) + " " + Exact(root.right) + " " +
                 Exact(root.bottom));
  qjfile_EdgeSelection edges;
  f.QueryPolylinesUpdate(yaqt::CRect(-1e300, 1e300, 1e300, -1e300), 0.0, &edges);
  std::string order = "edges";
  for (int i = 0; i < edges.GetSize(); ++i)
    order += " " + std::to_string(edges[i]->Layer()) + "." + std::to_string(edges[i]->Polyline()) + "." +
             std::to_string(edges[i]->StartVertex()) + "-" + std::to_string(edges[i]->EndVertex());
  seen.push_back(order);
  f.QueryPolylinesUpdate(yaqt::CRect(2010, 1015, 2040, 995), 2.0, &edges);
  seen.push_back("coarse window " + std::to_string(edges.GetSize()));
  // Picks (the first hit wins), then rectangles of polylines, vertices and segments.
  const geo_nee picks[] = {{1001, 2030, 0}, {1012, 2060, 0}, {1004.5, 2100.2, 0}};
  for (const geo_nee& at : picks) {
    f.ClearSelection(qjfile_AllLayers, qjfile_MainSelection);
    f.SelectVisiblePLine(at, 1.5, 0);
    seen.push_back("pick" + Listed(*f.Selection(qjfile_MainSelection)));
  }
  const auto rect = Square(1006, 2040, 5);
  f.ClearSelection(qjfile_AllLayers, qjfile_MainSelection);
  f.SelectVisiblePLinesWithinPoly(rect.data(), 4, 0, qjfile_AllLayers, 0);
  seen.push_back("polylines" + Listed(*f.Selection(qjfile_MainSelection)));
  f.ClearSelection(qjfile_AllLayers, qjfile_MainSelection);
  f.SelectVisibleVerticesWithinPoly(rect.data(), 4, 0, qjfile_AllLayers);
  seen.push_back("vertices" + Listed(*f.Selection(qjfile_MainSelection)));
  f.ClearSelection(qjfile_AllLayers, qjfile_MainSelection);
  f.SelectVisibleSegmentsWithinPoly(rect.data(), 4, 1, qjfile_AllLayers);
  seen.push_back("first segment" + Listed(*f.Selection(qjfile_MainSelection)));
  f.ClearSelection(qjfile_AllLayers, qjfile_MainSelection);
  return seen;
}

struct FirstUse {
  const char* name;
  std::function<void(CQJ3File&)> run;
};

const FirstUse kFirstUses[] = {
    {"a search", [](CQJ3File&) {}},
    {"adding a vertex", [](CQJ3File& f) { f.AddPLineVertex(0, 1, geo_nee{1020, 2140, 60}, 0.2); }},
    {"adding to a closed polyline", [](CQJ3File& f) { f.AddPLineVertex(0, 2, geo_nee{1030, 2100, 60}, 0.0); }},
    {"closing", [](CQJ3File& f) { f.ClosePLine(0, 0); }},
    {"unclosing", [](CQJ3File& f) { f.UnclosePLine(1, 2); }},
    {"moving a polyline", [](CQJ3File& f) { f.MovePolyline(1, 0, 3.0, -2.0, 0.5); }},
    {"moving a vertex", [](CQJ3File& f) { f.SetPLineVertex(0, 3, 10, geo_nee{1040, 2020, 55}, GEO_UNSET); }},
    {"deleting a vertex", [](CQJ3File& f) { f.DeletePLineVertex(0, 1, 4); }},
    {"reversing", [](CQJ3File& f) { f.ReversePLine(1, 1); }},
    {"offsetting", [](CQJ3File& f) { f.OffsetPLine(0, 1, 2.0, 0.0); }},
    {"copying a polyline", [](CQJ3File& f) { f.CopyPLine(0, 1, 1); }},
    {"deleting and purging", [](CQJ3File& f) {
       f.DeletePLine(0, 1);
       f.PurgeDeletedPLines();
     }},
    {"deleting a layer", [](CQJ3File& f) { f.DeleteLayer(0); }},
    {"a new layer's polyline", [](CQJ3File& f) {
       const std::uint16_t layer = f.CreateNewLayer(CString(L"C"), 1, nullptr, nullptr);
       qj3_test::AddPolyline(f, layer, {{1003, 2010, 0, 0.4}, {1009, 2044, 0, 0}, {1001, 2070, 0, 0}});
     }},
    {"moving everything", [](CQJ3File& f) {
       CGeo7PTrans shift(10, 20, 0.25);
       f.Transform(shift, nullptr);
     }},
};

TEST(QJ3LazyLinework, AnyFirstUseAnswersAsFilingAtOnceDoes)
{
  for (const FirstUse& use : kFirstUses) {
    SCOPED_TRACE(use.name);
    CQJ3File atOnce, onFirstUse;
    Read(atOnce);
    atOnce.EnsureLinework();
    Read(onFirstUse);
    use.run(atOnce);
    use.run(onFirstUse);
    const std::vector<std::string> expected = Observe(atOnce), seen = Observe(onFirstUse);
    ASSERT_EQ(expected.size(), seen.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
      EXPECT_EQ(seen[i], expected[i]);
    EXPECT_EQ(qj3_test::CheckPolylineIndex(onFirstUse), "");
    // (An offset leaves the layer extents as they were, filed at once or not.)
    EXPECT_EQ(qj3_test::CheckLayerTotals(onFirstUse), qj3_test::CheckLayerTotals(atOnce));
  }
}

// A copy of a project whose filing is pending files its own records; the source stays pending.
TEST(QJ3LazyLinework, ACopyOfAPendingProjectAnswersAsTheFiledOne)
{
  CQJ3File atOnce, pending, copy;
  Read(atOnce);
  atOnce.EnsureLinework();
  Read(pending);
  copy = pending;
  EXPECT_TRUE(pending.PolyLineIndexPending());
  const std::vector<std::string> expected = Observe(atOnce);
  EXPECT_EQ(Observe(copy), expected);
  EXPECT_TRUE(pending.PolyLineIndexPending());
  EXPECT_EQ(Observe(pending), expected);
  qjfile_EdgeSelection edges;
  copy.QueryPolylinesUpdate(yaqt::CRect(-1e300, 1e300, 1e300, -1e300), 0.0, &edges);
  for (int i = 0; i < edges.GetSize(); ++i)
    ASSERT_EQ(edges[i]->Project(), &copy);
}

// Threads that reach the pending work together file and count it once.
TEST(QJ3LazyLinework, ThreadsMakeThePendingWorkOnce)
{
  CQJ3File atOnce, shared;
  Read(atOnce);
  atOnce.EnsureLinework();
  Read(shared);
  std::vector<std::thread> threads;
  std::vector<double> lengths(4);
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      if (t % 2)
        shared.EnsureLinework();
      lengths[t] = shared.LayerPLineLength(1, true);
    });
  for (std::thread& t : threads)
    t.join();
  for (double length : lengths)
    EXPECT_EQ(Exact(length), Exact(atOnce.LayerPLineLength(1, true)));
  EXPECT_EQ(shared.PolyLineIndex().Tree().Count(), atOnce.PolyLineIndex().Tree().Count());
  EXPECT_EQ(Observe(shared), Observe(atOnce));
}

} // namespace
