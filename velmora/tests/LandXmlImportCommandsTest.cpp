// The LandXML import commands of the project document: TIN > Import TIN and Alignment > Import
// alignment, each through its open dialog, the field-data plug-in and the merge of its kind.
#include "platform/gui/CommDlg.h"
#include "project/QJ3File.h"
#include "tessam/GeoTIN.h"
#include "testsupport/ModalScript.h"
#include "velmora/BackgroundImport.h"
#include "velmora/resources/ProjectLinkResource.h"
#include "velmora/resources/VelmoraResource.h"
#include "velmora/tests/ImportCommandFixture.h"
#include "velmora/tests/ScriptedImportReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

const char kSurface[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                        "<LandXML xmlns=\"http://www.landxml.org/schema/LandXML-1.2\" version=\"1.2\">\r\n"
                        "<Surfaces><Surface name=\"Ground\"><Definition surfType=\"TIN\">\r\n"
                        "<Pnts><P id=\"7\">0 0 10</P><P id=\"8\">0 10 11</P><P id=\"9\">10 0 12</P>"
                        "<P id=\"10\">10 10 13</P></Pnts>\r\n"
                        "<Faces><F>7 8 9</F><F>8 10 9</F></Faces>\r\n"
                        "</Definition></Surface></Surfaces>\r\n</LandXML>\r\n";

class LandXmlImportCommands : public velmora::test::ImportCommandFixture {};

// A grid of 10 by 10 points, 10 m apart, two faces a cell; the points whose ids are keys of `bad`
// carry the value text given instead of their own.
struct Grid {
  static constexpr int kSide = 10;
  std::vector<std::array<int, 3>> faces;
  std::set<std::tuple<double, double, double>> good; // the points the import must keep, exactly
  std::string document;

  explicit Grid(const std::vector<std::pair<int, const char*>>& bad)
  {
    auto isBad = [&](int id) {
      return std::any_of(bad.begin(), bad.end(), [id](auto& b) { return b.first == id; });
    };
    document = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
               "<LandXML xmlns=\"http://www.landxml.org/schema/LandXML-1.2\" version=\"1.2\">\r\n"
               "<Surfaces><Surface name=\"Ground\"><Definition surfType=\"TIN\">\r\n<Pnts>\r\n";
    for (int r = 0; r < kSide; ++r)
      for (int c = 0; c < kSide; ++c) {
        const int id = r * kSide + c + 1;
        const double n = 6650000.0 + 10 * r, e = 600000.0 + 10 * c, z = 100.0 + r + 0.25 * c;
        char values[96];
        std::snprintf(values, sizeof values, "%.3f %.3f %.3f", n, e, z);
        const auto found = std::find_if(bad.begin(), bad.end(), [id](auto& b) { return b.first == id; });
        document += "<P id=\"" + std::to_string(id) + "\">" + (found != bad.end() ? found->second : values) +
                    "</P>\r\n";
        if (found == bad.end())
          good.insert({n, e, z});
      }
    document += "</Pnts>\r\n<Faces>\r\n";
    for (int r = 0; r + 1 < kSide; ++r)
      for (int c = 0; c + 1 < kSide; ++c) {
        const int a = r * kSide + c + 1;
        faces.push_back({a, a + 1, a + kSide + 1});
        faces.push_back({a, a + kSide + 1, a + kSide});
      }
    for (const auto& f : faces)
      document +=
          "<F>" + std::to_string(f[0]) + " " + std::to_string(f[1]) + " " + std::to_string(f[2]) + "</F>\r\n";
    document += "</Faces>\r\n</Definition></Surface></Surfaces>\r\n</LandXML>\r\n";
    for (const auto& f : faces)
      refusedFaces += isBad(f[0]) || isBad(f[1]) || isBad(f[2]) ? 1 : 0;
  }
  int refusedFaces = 0;
};

std::set<std::tuple<double, double, double>> PointsOf(const CGeoTIN& tin)
{
  std::set<std::tuple<double, double, double>> points;
  for (std::uint32_t p = 0; p < tin.NumberOfPoints(); ++p) {
    const geo_nee& at = tin.NthPoint(p)->nee;
    points.insert({at.north, at.east, at.elev});
  }
  return points;
}

} // namespace

TEST_F(LandXmlImportCommands, TinSurfacesArriveInTheProject)
{
  auto doc = NewDocument(L".qj3");
  ASSERT_NE(doc, nullptr);
  RunWithFile(*doc, ID_TIN_IMPORT_LANDXML, Write("ground.xml", kSurface));
  ASSERT_TRUE(velmora::test::PumpUntil(
      [&] { return !doc->BackgroundImport().IsRunning() && doc->Project()->NumberOfTins() == 1; }));
  const CGeoTIN* tin = doc->Project()->Tin(0);
  ASSERT_NE(tin, nullptr);
  EXPECT_EQ(tin->NumberOfPoints(), 4u);
  EXPECT_EQ(tin->NumberOfTriangles(), 2u);
}

// The plan draws only the current TIN and the TIN commands work on it: a new project's first
// imported TIN becomes current, without the face the file marks invisible.
TEST_F(LandXmlImportCommands, AnImportedTinBecomesCurrentWithoutItsInvisibleFaces)
{
  const std::string surface =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
      "<LandXML xmlns=\"http://www.landxml.org/schema/LandXML-1.2\" version=\"1.2\">\r\n"
      "<Surfaces><Surface name=\"Ground\"><Definition surfType=\"TIN\">\r\n"
      "<Pnts><P id=\"1\">0 0 10</P><P id=\"2\">0 10 11</P><P id=\"3\">10 0 12</P>"
      "<P id=\"4\">10 10 13</P><P id=\"5\">20 20 14</P></Pnts>\r\n"
      "<Faces><F>1 2 3</F><F>2 4 3</F><F i=\"1\">3 4 5</F></Faces>\r\n"
      "</Definition></Surface></Surfaces>\r\n</LandXML>\r\n";
  auto doc = NewDocument(L".qj3");
  ASSERT_NE(doc, nullptr);
  EXPECT_FALSE(doc->Enabled(ID_TIN_EXPORT_TN3));
  RunWithFile(*doc, ID_TIN_IMPORT_LANDXML, Write("holes.xml", surface));
  ASSERT_TRUE(velmora::test::PumpUntil(
      [&] { return !doc->BackgroundImport().IsRunning() && doc->Project()->NumberOfTins() == 1; }));
  const CGeoTIN* tin = doc->Project()->CurrentTin();
  ASSERT_NE(tin, nullptr) << "the imported TIN is current";
  EXPECT_EQ(tin->NumberOfTriangles(), 2u);
  EXPECT_TRUE(doc->Enabled(ID_TIN_EXPORT_TN3));
}

// The alignment command reads the file through the plug-in and ends with a word to the user: what
// the conversion of roads into the project makes of the document decides which.
TEST_F(LandXmlImportCommands, TheAlignmentCommandRunsTheImportToItsEnd)
{
  auto doc = NewDocument(L".qj3");
  ASSERT_NE(doc, nullptr);
  const std::size_t before = Messages().size();
  RunWithFile(*doc, ID_IMPORT_LANDXML, Write("surface-only.xml", kSurface));
  ASSERT_TRUE(velmora::test::PumpUntil([&] { return !doc->BackgroundImport().IsRunning() && Messages().size() > before; }));
  EXPECT_EQ(doc->Project()->NumberOfAlignments(), 0);
}

// Points whose values are no site's or no numbers are refused, the faces naming them dropped, and
// a file cut inside its faces keeps what was whole: the rest of the surface arrives exactly, and the
// import ends with a message that counts what was refused.
TEST_F(LandXmlImportCommands, RefusedPointsAndFacesAndAnEarlyEndAreCountedAtTheEnd)
{
  const Grid grid({{15, "1e308 600040 105"},
                   {23, "NaN 600020 103"},
                   {47, "6650040 600060 inf"},
                   {66, "6650050 abc 107"},
                   {78, "-1e308 600070 107"}});
  const std::size_t lastFace = grid.document.rfind("<F>");
  const struct {
    const char* name;
    std::string bytes;
    int faces; // the faces the TIN keeps
    int refusedFaces;
    const wchar_t* end; // what the message adds on the file's end
  } cases[] = {
      {"whole.xml", grid.document, int(grid.faces.size()) - grid.refusedFaces, grid.refusedFaces, L""},
      // The last face (89 100 99) names good points only: it is lost to the cut, not refused.
      {"cut.xml", grid.document.substr(0, lastFace + 7), int(grid.faces.size()) - grid.refusedFaces - 1,
       grid.refusedFaces, L" The file ends early: only what was read whole was imported."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto doc = NewDocument(L".qj3");
    ASSERT_NE(doc, nullptr);
    const std::size_t before = Messages().size();
    RunWithFile(*doc, ID_TIN_IMPORT_LANDXML, Write(c.name, c.bytes));
    ASSERT_TRUE(velmora::test::PumpUntil(
        [&] { return !doc->BackgroundImport().IsRunning() && Messages().size() > before; }));
    ASSERT_EQ(doc->Project()->NumberOfTins(), 1);
    const CGeoTIN& tin = *doc->Project()->Tin(0);
    EXPECT_EQ(PointsOf(tin), grid.good);
    EXPECT_EQ(tin.NumberOfTriangles(), std::uint32_t(c.faces));
    const std::wstring expected = L"5 points and " + std::to_wstring(c.refusedFaces) +
                                  L" faces of the file were refused and left out (see the import log)." +
                                  c.end;
    EXPECT_EQ(std::vector<std::wstring>(Messages().begin() + before, Messages().end()),
              std::vector<std::wstring>{expected});
  }
}
