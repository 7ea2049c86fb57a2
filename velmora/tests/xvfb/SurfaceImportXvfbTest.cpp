// The running program on a private X server (Xvfb), started without a file so that it makes a new
// project, driven with the keyboard: TIN > Import TIN > "From LandXML file..." and "From Autocad
// file..." bring a surface each into the new project, File > Save As writes it as a QJ3, and
// Alignment > Import alignment > "From LandXML file..." on a file without alignments offers the
// import log. The saved project is read back with the project file class. After File > New, a
// LandXML file of one TIN is drawn on the plan in the TIN's colour where its edges lie, and the
// TIN can be exported at once as the current one.
#include "project/QJ3File.h"
#include "tessam/GeoTIN.h"
#include "velmora/tests/xvfb/ProgramOnX.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The LandXML surface: a grid of kLxSide x kLxSide points 2 m apart, point ids from 101 (not 1..n),
// two faces per cell. Its height at a grid node.
constexpr int kLxSide = 40;
double LxHeight(int row, int column)
{
  return 100 + 0.25 * row + 0.125 * column + ((row * 7 + column * 3) % 5) * 0.01;
}
constexpr double kLxNorth = 6000, kLxEast = 2000;

// Writes the surface as a producer writes LandXML 1.2: declaration with encoding, xmlns, CR LF,
// a comment; "P" holds northing, easting, elevation.
void WriteLandXmlSurface(const fs::path& file)
{
  std::ofstream out(file, std::ios::binary);
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
         "<LandXML xmlns=\"http://www.landxml.org/schema/LandXML-1.2\" version=\"1.2\">\r\n"
         "<!-- exported surface -->\r\n"
         "<Units><Metric linearUnit=\"meter\" areaUnit=\"squareMeter\" volumeUnit=\"cubicMeter\"/></Units>\r\n"
         "<Surfaces>\r\n<Surface name=\"Subgrade LX\">\r\n<Definition surfType=\"TIN\">\r\n<Pnts>\r\n";
  char line[160];
  const auto id = [](int row, int column) { return 101 + row * kLxSide + column; };
  for (int r = 0; r < kLxSide; ++r)
    for (int c = 0; c < kLxSide; ++c) {
      std::snprintf(line, sizeof line, "<P id=\"%d\">%.3f %.3f %.3f</P>\r\n", id(r, c), kLxNorth + 2.0 * r,
                    kLxEast + 2.0 * c, LxHeight(r, c));
      out << line;
    }
  out << "</Pnts>\r\n<Faces>\r\n";
  for (int r = 0; r + 1 < kLxSide; ++r)
    for (int c = 0; c + 1 < kLxSide; ++c) {
      std::snprintf(line, sizeof line, "<F>%d %d %d</F>\r\n<F>%d %d %d</F>\r\n", id(r, c), id(r, c + 1),
                    id(r + 1, c + 1), id(r, c), id(r + 1, c + 1), id(r + 1, c));
      out << line;
    }
  out << "</Faces>\r\n</Definition>\r\n</Surface>\r\n</Surfaces>\r\n</LandXML>\r\n";
}

// The drawing's surface: 3DFACEs (triangles, the fourth corner repeating the third) on layer
// "Ditch" over a grid of kDxfSide x kDxfSide points 5 drawing units apart; x is east, y north.
constexpr int kDxfSide = 25;
double DxfHeight(int row, int column)
{
  return 50 + 0.5 * row - 0.2 * column;
}
constexpr double kDxfX = 3000, kDxfY = 7000;

void WriteDrawing(const fs::path& file)
{
  std::ofstream out(file, std::ios::binary);
  out << "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n0\nLAYER\n2\nDitch\n62\n3\n0\nENDTAB\n0\nENDSEC\n"
         "0\nSECTION\n2\nENTITIES\n";
  const auto corner = [&](int code, int row, int column) {
    out << 10 + code << "\n" << kDxfX + 5.0 * column << "\n" << 20 + code << "\n" << kDxfY + 5.0 * row << "\n"
        << 30 + code << "\n" << DxfHeight(row, column) << "\n";
  };
  const auto face = [&](int r0, int c0, int r1, int c1, int r2, int c2) {
    out << "0\n3DFACE\n8\nDitch\n";
    corner(0, r0, c0);
    corner(1, r1, c1);
    corner(2, r2, c2);
    corner(3, r2, c2);
  };
  for (int r = 0; r + 1 < kDxfSide; ++r)
    for (int c = 0; c + 1 < kDxfSide; ++c) {
      face(r, c, r, c + 1, r + 1, c + 1);
      face(r, c, r + 1, c + 1, r + 1, c);
    }
  out << "0\nENDSEC\n0\nEOF\n";
}

// A LandXML file with a surface but no alignments.
void WriteLandXmlWithoutAlignments(const fs::path& file)
{
  std::ofstream(file, std::ios::binary)
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
         "<LandXML xmlns=\"http://www.landxml.org/schema/LandXML-1.0\" version=\"1.0\">\r\n"
         "<Units><Metric linearUnit=\"meter\"/></Units>\r\n"
         "<CgPoints><CgPoint name=\"1\">10 20 30</CgPoint></CgPoints>\r\n</LandXML>\r\n";
}

// One flat TIN: the corners of a kTinWidth x kTinHeight rectangle (east x north) and its centre,
// four triangles fanned around the centre, no colour of its own.
constexpr double kTinEast = 5000, kTinNorth = 8000, kTinWidth = 300, kTinHeight = 200;

void WriteOneTinLandXml(const fs::path& file)
{
  std::ofstream out(file, std::ios::binary);
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
         "<LandXML xmlns=\"http://www.landxml.org/schema/LandXML-1.2\" version=\"1.2\">\r\n"
         "<Units><Metric linearUnit=\"meter\"/></Units>\r\n"
         "<Surfaces>\r\n<Surface name=\"Fan\">\r\n<Definition surfType=\"TIN\">\r\n<Pnts>\r\n";
  const double corners[5][2] = {{0, 0}, {kTinWidth, 0}, {kTinWidth, kTinHeight}, {0, kTinHeight},
                                {kTinWidth / 2, kTinHeight / 2}};
  char line[160];
  for (int i = 0; i < 5; ++i) {
    std::snprintf(line, sizeof line, "<P id=\"%d\">%.3f %.3f 100.000</P>\r\n", i + 1, kTinNorth + corners[i][1],
                  kTinEast + corners[i][0]);
    out << line;
  }
  out << "</Pnts>\r\n<Faces>\r\n<F>1 2 5</F>\r\n<F>2 3 5</F>\r\n<F>3 4 5</F>\r\n<F>4 1 5</F>\r\n"
         "</Faces>\r\n</Definition>\r\n</Surface>\r\n</Surfaces>\r\n</LandXML>\r\n";
}

// A COLORREF (0x00BBGGRR) as the screen grab holds it (0x00RRGGBB).
std::uint32_t GrabColour(std::uint32_t colour)
{
  return ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
}

// The pixels of `colour` in `after` that were not of it in `before`, and their bounds.
struct NewPixels {
  size_t count = 0;
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};
NewPixels NewPixelsOf(const xgrab::Picture& before, const xgrab::Picture& after, std::uint32_t colour)
{
  NewPixels n;
  if (before.width != after.width || before.height != after.height)
    return n;
  for (int y = 0; y < after.height; ++y)
    for (int x = 0; x < after.width; ++x) {
      const size_t i = static_cast<size_t>(y) * after.width + x;
      if ((after.pixels[i] & 0xFFFFFF) != colour || (before.pixels[i] & 0xFFFFFF) == colour)
        continue;
      ++n.count;
      n.left = std::min(n.left, x);
      n.right = std::max(n.right, x);
      n.top = std::min(n.top, y);
      n.bottom = std::max(n.bottom, y);
    }
  return n;
}

// Whether a pixel within `radius` of (x, y) is of `colour`.
bool ColourNear(const xgrab::Picture& p, int x, int y, std::uint32_t colour, int radius)
{
  for (int v = y - radius; v <= y + radius; ++v)
    for (int u = x - radius; u <= x + radius; ++u)
      if (u >= 0 && v >= 0 && u < p.width && v < p.height &&
          (p.pixels[static_cast<size_t>(v) * p.width + u] & 0xFFFFFF) == colour)
        return true;
  return false;
}

std::string Contents(const fs::path& file)
{
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Whether the TIN holds a point at (north, east, elevation) times `scale` within a millimetre.
bool HasVertex(CGeoTIN& tin, double north, double east, double elevation, double scale = 1)
{
  north *= scale;
  east *= scale;
  elevation *= scale;
  for (std::uint32_t p = 0; p < tin.NumberOfPoints(); ++p) {
    const geo_nee& q = tin.NthPoint(p)->nee;
    if (std::abs(q.north - north) < 1e-3 && std::abs(q.east - east) < 1e-3 && std::abs(q.elev - elevation) < 1e-3)
      return true;
  }
  return false;
}

// The TIN of exactly that name; null when there is none.
CGeoTIN* TinNamed(CQJ3File& project, const wchar_t* name)
{
  const std::uint16_t at = project.FindTin(name);
  CGeoTIN* tin = at == qjfile_None16 ? nullptr : project.Tin(at);
  return tin && tin->Name() == name ? tin : nullptr;
}

class SurfaceImportOnX : public xvfbprogram::ProgramOnX {
protected:
  // Opens a menu with its Alt key, walks it with `walk` once it shows and chooses the item with
  // Return; the screen with the menu open, before the choice.
  xgrab::Picture Choose(const std::string& menuKey, const std::string& walk)
  {
    const xgrab::Picture before = Settled();
    EXPECT_TRUE(xvfbprogram::PressUntil(
        [&] { Keys(menuKey); },
        [&] {
          return ScreenOnce([&](const xgrab::Picture& p) { return Difference(before, p) > 100u; }, 15s)
                     .width > 0;
        }))
        << menuKey << " did not open";
    Keys(walk);
    const xgrab::Picture menu = Settled();
    Keys("Return");
    return menu;
  }
  // The undo snapshots in the program's temporary folder.
  size_t Snapshots()
  {
    size_t n = 0;
    for (const auto& entry : fs::recursive_directory_iterator(m_work / "tmp"))
      n += entry.path().filename().string().rfind("~", 0) == 0;
    return n;
  }
  void WritePpm(const std::string& name)
  {
    const xgrab::Picture p = xgrab::GrabNamedWindow(m_display, "Velmora");
    std::ofstream out(m_work / name, std::ios::binary);
    out << "P6\n" << p.width << " " << p.height << "\n255\n";
    for (uint32_t v : p.pixels) {
      const char rgb[3] = {static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
      out.write(rgb, 3);
    }
  }

};

TEST_F(SurfaceImportOnX, ImportsLandXmlAndDrawingTinsSavesThemAndOffersTheLogWithoutAlignments)
{
  const fs::path landxml = m_work / "subgrade.xml", drawing = m_work / "ditch.dxf",
                 noAlignments = m_work / "points-only.xml", saved = m_work / "imported.qj3";
  WriteLandXmlSurface(landxml);
  WriteDrawing(drawing);
  WriteLandXmlWithoutAlignments(noAlignments);

  auto program = StartProgram();
  ASSERT_TRUE(program->Started());
  ASSERT_TRUE(WaitForWindow(program.get()));
  ASSERT_GT(Settled().width, 0);

  // TIN > Import TIN (the fourth item) > "From LandXML file..." (its fourth item). The view keeps
  // its extent, so the merge is seen by the undo checkpoint it takes (a snapshot file).
  const size_t initial = Snapshots();
  ChooseAndName("alt+t", "Down Down Down Down Right Down Down Down Down", landxml);
  if (!testsupport::WaitFor([&] { return Snapshots() > initial; }, 120s, kLook))
    WritePpm("no-landxml-tin.ppm");
  ASSERT_GT(Snapshots(), initial) << "the LandXML import took no undo checkpoint";

  // TIN > Import TIN > "From Autocad file..." (its third item).
  const size_t withLandXml = Snapshots();
  ChooseAndName("alt+t", "Down Down Down Down Right Down Down Down", drawing);
  if (!testsupport::WaitFor([&] { return Snapshots() > withLandXml; }, 120s, kLook))
    WritePpm("no-drawing-tin.ppm");
  ASSERT_GT(Snapshots(), withLandXml) << "the drawing import took no undo checkpoint";

  // File > Save As.
  ChooseAndName("alt+f", "Down Down Down Down Down", saved);
  ASSERT_TRUE(testsupport::WaitFor([&] { return fs::exists(saved) && fs::file_size(saved) > 0; }, 60s, kLook))
      << "File > Save As wrote nothing";

  // Alignment > Import alignment (the fifth item) > "From LandXML file..." on a file without
  // alignments: the box offering LandXML.log comes up; Cancel closes it.
  const xgrab::Picture beforeOffer = Settled();
  ChooseAndName("alt+a", "Down Down Down Down Down Right Down", noAlignments);
  const xgrab::Picture offer =
      ScreenOnce([&](const xgrab::Picture& p) { return Difference(beforeOffer, p) > 2000u; }, 120s);
  if (offer.width == 0)
    WritePpm("no-offer.ppm");
  ASSERT_GT(offer.width, 0) << "no box offered the log";
  // A box drawn before it has taken the keyboard loses a key pressed at once: pressed again.
  EXPECT_TRUE(xvfbprogram::PressUntil([&] { Keys("Escape"); }, [&] {
    return ScreenOnce([&](const xgrab::Picture& p) { return Difference(beforeOffer, p) < 50u; }, 15s).width > 0;
  })) << "the offer did not close";
  program->Stop();

  CQJ3File project;
  ASSERT_TRUE(project.Read(saved.wstring().c_str(), nullptr, nullptr));
  ASSERT_EQ(project.NumberOfTins(), 2u);
  CGeoTIN* lx = TinNamed(project, L"Subgrade LX");
  ASSERT_NE(lx, nullptr) << "no TIN with the LandXML surface's name";
  EXPECT_EQ(lx->NumberOfPoints(), static_cast<std::uint32_t>(kLxSide * kLxSide));
  EXPECT_EQ(lx->NumberOfTriangles(), static_cast<std::uint32_t>(2 * (kLxSide - 1) * (kLxSide - 1)));
  for (const auto& [r, c] : {std::pair{0, 0}, {kLxSide - 1, kLxSide - 1}, {17, 23}, {kLxSide - 1, 0}})
    EXPECT_TRUE(HasVertex(*lx, kLxNorth + 2.0 * r, kLxEast + 2.0 * c, LxHeight(r, c))) << r << " " << c;
  CGeoTIN* dxf = TinNamed(project, L"Ditch");
  ASSERT_NE(dxf, nullptr) << "no TIN with the drawing layer's name";
  // Drawing units are the project's distance unit (metres, feet or US survey feet) made metres.
  double south = 1e300;
  for (std::uint32_t p = 0; p < dxf->NumberOfPoints(); ++p)
    south = std::min(south, dxf->NthPoint(p)->nee.north);
  const double scale = south / kDxfY;
  EXPECT_TRUE(std::abs(scale - 1) < 1e-9 || std::abs(scale - 0.3048) < 1e-9 || std::abs(scale - 1200.0 / 3937) < 1e-9)
      << "drawing units scaled by " << scale;
  EXPECT_EQ(dxf->NumberOfPoints(), static_cast<std::uint32_t>(kDxfSide * kDxfSide));
  EXPECT_EQ(dxf->NumberOfTriangles(), static_cast<std::uint32_t>(2 * (kDxfSide - 1) * (kDxfSide - 1)));
  for (const auto& [r, c] : {std::pair{0, 0}, {kDxfSide - 1, kDxfSide - 1}, {11, 5}})
    EXPECT_TRUE(HasVertex(*dxf, kDxfY + 5.0 * r, kDxfX + 5.0 * c, DxfHeight(r, c), scale)) << r << " " << c;

  // Read and written again, the file is the same to the byte.
  const fs::path again = m_work / "again.qj3";
  ASSERT_TRUE(project.Write(again.wstring().c_str(), nullptr) != 0);
  EXPECT_TRUE(Contents(again) == Contents(saved)) << "the saved project changed on a second write";
}

// File > New, then TIN > Import TIN > "From LandXML file..." of a file with one TIN: the plan
// draws the TIN's edges in its colour, to one scale both ways, where they lie (two points on the
// inner edges, computed from the drawn rectangle) and not inside its triangles; the TIN is the
// current one, so TIN > Export current TIN surface > "To 3D TIN file (*.TN3)..." is enabled
// and writes it.
TEST_F(SurfaceImportOnX, ALandXmlTinInANewProjectIsDrawnInItsColourAndIsTheCurrentTin)
{
  const fs::path landxml = m_work / "fan.xml", exported = m_work / "fan.tn3";
  WriteOneTinLandXml(landxml);
  auto program = StartProgram();
  ASSERT_TRUE(program->Started());
  ASSERT_TRUE(WaitForWindow(program.get()));
  ASSERT_GT(Settled().width, 0);

  // File > New (its first item).
  Choose("alt+f", "Down");
  const xgrab::Picture empty = Settled();
  ASSERT_GT(empty.width, 0);

  const std::uint32_t colour = GrabColour(CGeoTIN().TriangleColor());
  ChooseAndName("alt+t", "Down Down Down Down Right Down Down Down Down", landxml);
  const xgrab::Picture drawn =
      ScreenOnce([&](const xgrab::Picture& p) { return NewPixelsOf(empty, p, colour).count > 200u; }, 120s);
  if (drawn.width == 0)
    WritePpm("no-tin-drawn.ppm");
  ASSERT_GT(drawn.width, 0) << "the plan shows no edges in the TIN's colour";
  const NewPixels edges = NewPixelsOf(empty, drawn, colour);
  const double scale = (edges.right - edges.left) / kTinWidth;
  ASSERT_GT(scale, 0.2) << "the TIN is drawn too small to tell its edges";
  EXPECT_NEAR(edges.bottom - edges.top, scale * kTinHeight, 2.0) << "the TIN is drawn to two scales";
  const auto x = [&](double east) { return static_cast<int>(std::lround(edges.left + east * scale)); };
  const auto y = [&](double north) { return static_cast<int>(std::lround(edges.bottom - north * scale)); };
  // A quarter of the way from the south-west corner to the centre, and from the north-east one.
  const bool southWest = ColourNear(drawn, x(kTinWidth / 8), y(kTinHeight / 8), colour, 2);
  const bool northEast = ColourNear(drawn, x(kTinWidth * 7 / 8), y(kTinHeight * 7 / 8), colour, 2);
  // Inside the south triangle, far from its edges.
  const bool inside = ColourNear(drawn, x(kTinWidth / 2), y(kTinHeight / 6), colour, 2);
  if (!southWest || !northEast || inside)
    WritePpm("tin-edges.ppm");
  EXPECT_TRUE(southWest) << "no edge a quarter of the way from the south-west corner";
  EXPECT_TRUE(northEast) << "no edge a quarter of the way from the north-east corner";
  EXPECT_FALSE(inside) << "the TIN's colour inside a triangle";

  // TIN > Export current TIN surface (the fifth item) > "To 3D TIN file (*.TN3)..." (its first).
  ChooseAndName("alt+t", "Down Down Down Down Down Right Down", exported);
  ASSERT_TRUE(testsupport::WaitFor([&] { return fs::exists(exported) && fs::file_size(exported) > 0; }, 60s, kLook))
      << "TIN > Export current TIN surface wrote nothing";
  program->Stop();
  CGeoTIN tin;
  geotin_Error error{};
  ASSERT_NE(tin.Read(exported.wstring().c_str(), &error), 0) << "the exported TIN does not read back";
  EXPECT_EQ(tin.NumberOfPoints(), 5u);
  EXPECT_EQ(tin.NumberOfTriangles(), 4u);
}

} // namespace
