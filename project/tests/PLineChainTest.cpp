// Chaining polylines end to end: the order of the four end tests, the order of the candidates,
// the tolerance, and the walk's joints at the midpoints.
#include "project/PLineChain.h"

#include "project/QJ3File.h"
#include "project/tests/QJ3TestSupport.h"
#include "zentha/Geodesy.h"

#include <gtest/gtest.h>

namespace {

using qj3_test::AddPolyline;
using qj3_test::V;

class PLineChain : public ::testing::Test {
protected:
  std::vector<qj3_pline_entry> Entries(std::initializer_list<std::uint16_t> plines)
  {
    std::vector<qj3_pline_entry> out;
    for (std::uint16_t p : plines) {
      qj3_pline_entry e;
      EXPECT_TRUE(qjfile_chain::MakeEntry(f, a, p, e));
      out.push_back(e);
    }
    return out;
  }

  CQJ3File f;
  std::uint16_t a = f.CreateNewLayer(CString(L"A"), 1, nullptr, nullptr);
};

struct ChainCase {
  const char* what;
  std::vector<std::vector<V>> lines; // the first is the seed
  std::vector<std::uint16_t> order;  // polylines in chain order
  std::vector<int> reversed;         // by chain position
};

TEST_F(PLineChain, EachCandidateTakesTheFirstEndTestThatHolds)
{
  const std::vector<V> seed{{0, 0, 0, 0}, {10, 0, 0, 0}};
  const std::vector<ChainCase> cases{
      {"a: start at the chain's start goes in front, reversed", {seed, {{0, 0, 0, 0}, {-10, 0, 0, 0}}}, {1, 0}, {1, 0}},
      {"b: end at the chain's start goes in front", {seed, {{-10, 0, 0, 0}, {0, 0, 0, 0}}}, {1, 0}, {0, 0}},
      {"c: start at the chain's end goes behind", {seed, {{10, 0, 0, 0}, {20, 0, 0, 0}}}, {0, 1}, {0, 0}},
      {"d: end at the chain's end goes behind, reversed", {seed, {{20, 0, 0, 0}, {10, 0, 0, 0}}}, {0, 1}, {0, 1}},
      {"a wins over c and d for a candidate touching both ends",
       {seed, {{0, 0, 0, 0}, {5, 5, 0, 0}, {10, 0, 0, 0}}}, {1, 0}, {1, 0}},
      {"b wins over c", {seed, {{10, 0, 0, 0}, {5, 5, 0, 0}, {0, 0, 0, 0}}}, {1, 0}, {0, 0}},
      {"the chain grows at both ends whatever the selection order",
       {{{10, 0, 0, 0}, {20, 0, 0, 0}}, {{0, 0, 0, 0}, {10, 0, 0, 0}}, {{30, 0, 0, 0}, {20, 0, 0, 0}}},
       {1, 0, 2}, {0, 0, 1}},
      {"a later candidate that matches is taken after an earlier one that does not yet",
       {seed, {{30, 0, 0, 0}, {20, 0, 0, 0}}, {{10, 0, 0, 0}, {20, 0, 0, 0}}}, {0, 2, 1}, {0, 0, 1}},
  };
  for (const ChainCase& c : cases) {
    SCOPED_TRACE(c.what);
    CQJ3File g;
    const std::uint16_t l = g.CreateNewLayer(CString(L"L"), 1, nullptr, nullptr);
    std::vector<qj3_pline_entry> chain;
    for (const auto& line : c.lines) {
      qj3_pline_entry e;
      ASSERT_TRUE(qjfile_chain::MakeEntry(g, l, AddPolyline(g, l, line), e));
      chain.push_back(e);
    }
    ASSERT_TRUE(qjfile_chain::ChainEntries(chain, 0.001));
    ASSERT_EQ(chain.size(), c.order.size());
    for (std::size_t i = 0; i < chain.size(); ++i) {
      EXPECT_EQ(chain[i].pline, c.order[i]) << i;
      EXPECT_EQ(chain[i].reversed, c.reversed[i]) << i;
      EXPECT_EQ(chain[i].placed, 1u);
    }
    // Consecutive entries meet end to start.
    for (std::size_t i = 0; i + 1 < chain.size(); ++i)
      EXPECT_LE(geo_horz_dist(chain[i].end, chain[i + 1].start), 0.001);
  }
}

TEST_F(PLineChain, EarliestSelectedNeighbourWinsAndABranchIsNotContiguous)
{
  AddPolyline(f, a, {{0, 0, 0, 0}, {10, 0, 0, 0}});
  AddPolyline(f, a, {{10, 0, 0, 0}, {20, 0, 0, 0}});
  AddPolyline(f, a, {{10, 0, 0, 0}, {10, 10, 0, 0}});
  std::vector<qj3_pline_entry> chain = Entries({0, 1, 2});
  EXPECT_FALSE(qjfile_chain::ChainEntries(chain, 0.001));
  EXPECT_EQ(chain[1].pline, 1); // placed before the branch was tried

  chain = Entries({0, 2, 1});
  EXPECT_FALSE(qjfile_chain::ChainEntries(chain, 0.001));
  EXPECT_EQ(chain[1].pline, 2);
}

TEST_F(PLineChain, EndsMeetWithinTheToleranceInclusive)
{
  AddPolyline(f, a, {{0, 0, 0, 0}, {10, 0, 0, 0}});
  AddPolyline(f, a, {{10.0005, 0, 5, 0}, {20, 0, 0, 0}}); // elevation plays no part
  AddPolyline(f, a, {{10.002, 0, 0, 0}, {20, 0, 0, 0}});
  std::vector<qj3_pline_entry> chain = Entries({0, 1});
  EXPECT_TRUE(qjfile_chain::ChainEntries(chain, 0.001));
  chain = Entries({0, 2});
  EXPECT_FALSE(qjfile_chain::ChainEntries(chain, 0.001));
  chain = Entries({0, 2});
  EXPECT_TRUE(qjfile_chain::ChainEntries(chain, 0.0025));
}

TEST_F(PLineChain, EntriesNeedAPolylineWithVertices)
{
  qj3_pline_entry e;
  const std::uint16_t empty = f.CreateNewPLine(a, 0, 0, 0);
  EXPECT_FALSE(qjfile_chain::MakeEntry(f, a, empty, e));
  EXPECT_FALSE(qjfile_chain::MakeEntry(f, a, 7, e));
  EXPECT_FALSE(qjfile_chain::MakeEntry(f, 9, 0, e));
}

TEST_F(PLineChain, WalkJoinsAtMidpointsSkipsEqualPairsAndTakesTheStoredBulgeVertex)
{
  // Walked backwards, the second line's arc segment starts at its stored vertex 1.
  AddPolyline(f, a, {{0, 0, 0, 0}, {10, 0, 2, 0}});
  AddPolyline(f, a, {{20, 0, 0, 0}, {10.0004, 0, 3.0002, 0.5}, {10.0008, 0, 4, 0}});
  std::vector<qj3_pline_entry> chain = Entries({0, 1});
  ASSERT_TRUE(qjfile_chain::ChainEntries(chain, 0.001));
  ASSERT_EQ(chain[1].reversed, 1);

  std::vector<qjfile_chain::Segment> segments;
  std::vector<geo_nee> ends;
  qjfile_chain::WalkChain(
      f, chain, [&](const qjfile_chain::Segment& s) { segments.push_back(s); },
      [&](const qj3_pline_entry&, const geo_nee& end, bool) { ends.push_back(end); });
  // Joint: the midpoint (10.0004, 0, 3) of (10, 0, 2) and (10.0008, 0, 4), which the next
  // vertex (10.0004, 0, 3.0002) equals within half a millimetre, so that pair adds nothing; the
  // pair after it is the stored segment from vertex 0.
  ASSERT_EQ(segments.size(), 2u);
  EXPECT_NEAR(segments[0].to.north, 10.0004, 1e-12);
  EXPECT_NEAR(segments[0].to.elev, 3.0, 1e-12);
  EXPECT_EQ(segments[0].storedVertex, 0);
  EXPECT_NEAR(segments[1].from.north, 10.0004, 1e-12);
  EXPECT_EQ(segments[1].to.north, 20.0);
  EXPECT_EQ(segments[1].storedVertex, 0);
  ASSERT_EQ(ends.size(), 2u);
  EXPECT_NEAR(ends[0].north, 10.0004, 1e-12);
  EXPECT_EQ(ends[1].north, 20.0);
}

} // namespace
