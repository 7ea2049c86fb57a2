// CDxfFile on drawings as a CAD producer writes them (python3-ezdxf): R12, R2000 and R2018,
// ASCII and binary.
#include "orbisk/ieObjects/IEAutoCADUtils.h"
#include "pemrin/QuantityUnits.h"
#include "ravenda/tests/support/ProducerDrawings.h"
#include "wendlo/DxfFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace dxffileproducer {

// Keeps the low byte of each character, which is enough for the plain ASCII names and labels in
// these drawings. A null pointer gives an empty string.
std::string Narrow(const wchar_t* text)
{
  std::string out;
  for (const wchar_t* p = text; p && *p; ++p)
    out += static_cast<char>(*p);
  return out;
}

// Prints north before east, so a DXF point with x 1 and y 2 shows as (2 1 ...). With 17
// significant digits two different doubles never print alike, and whole numbers still come out
// short. Three numbers of at most 24 characters fit the buffer easily.
std::string Nee(const geo_nee& p)
{
  char buffer[100];
  std::snprintf(buffer, sizeof buffer, "(%.17g %.17g %.17g)", p.north, p.east, p.elev);
  return buffer;
}

// Every entity the reader reports in the ENTITIES section, one line each.
std::string Describe(const std::wstring& path, CQuantityUnits* units)
{
  CDxfFile file;
  dxffile_Error error = dxffile_Stopped;
  // StartLoad runs only if Open succeeded. The fixed text returned on failure then shows up as a
  // plain mismatch in the caller's comparison.
  if (file.Open(path.c_str(), units, &error) != 1 || file.StartLoad(&error, 0) != 1)
    return "not opened";
  std::string out;
  const CIEAutoCADUtils palette;
  try {
    // The loop ends normally when LoadNextEntity returns something other than 1 at the end of the
    // section. Running out of file throws instead, and the catch below turns that into a line of
    // its own, so the entities read so far still show.
    while (file.LoadNextEntity() == 1) {
      CString layer;
      DWORD colour = 0;
      std::string line;
      switch (file.EntityType()) {
      case DXF_ENTITY_POINT: {
        dxf_point p{};
        file.GetEntity(DXF_ENTITY_POINT, &p, &layer, &colour);
        line = "point " + Nee(p.point);
        break;
      }
      case DXF_ENTITY_LINE: {
        dxf_line l{};
        file.GetEntity(DXF_ENTITY_LINE, &l, &layer, &colour);
        line = "line " + Nee(l.start) + " " + Nee(l.end);
        break;
      }
      case DXF_ENTITY_TEXT: {
        dxf_text t{};
        file.GetEntity(DXF_ENTITY_TEXT, &t, &layer, &colour);
        char buffer[60];
        std::snprintf(buffer, sizeof buffer, " h%g r%g", t.height, t.rotation);
        line = "text '" + Narrow(t.text) + "' " + Nee(t.point) + buffer;
        break;
      }
      case DXF_ENTITY_VERTEX: {
        dxf_vertex v{};
        file.GetEntity(DXF_ENTITY_VERTEX, &v, &layer, &colour);
        line = "vertex " + Nee(v.point);
        break;
      }
      case DXF_ENTITY_3DFACE: {
        dxf_3dface f{};
        file.GetEntity(DXF_ENTITY_3DFACE, &f, &layer, &colour);
        line = "face " + Nee(f.corner[0]) + " " + Nee(f.corner[1]) + " " + Nee(f.corner[2]);
        break;
      }
      // No GetEntity call is made here or for the two seqend kinds, so layer stays empty and these
      // lines carry no layer prefix.
      case DXF_ENTITY_POLYLINE:
        line = "polyline";
        break;
      case DXF_ENTITY_SEQEND:
      case DXF_ENTITY_SEQEND_CLOSED:
        line = file.EntityType() == DXF_ENTITY_SEQEND ? "seqend" : "seqend closed";
        break;
      default:
        line = "other " + std::to_string(file.EntityType());
        break;
      }
      if (!layer.IsEmpty()) {
        int colourIndex = -1;
        // Turns the RGB value back into a palette index by trying all 256. The first match wins,
        // so a colour that occurs twice gives the lower index, and one outside the palette stays
        // at -1.
        for (int i = 0; i < 256 && colourIndex < 0; ++i)
          if (palette.Convert256ToRGB(i) == colour)
            colourIndex = i;
        line = "[" + Narrow(layer.GetString()) + " c" + std::to_string(colourIndex) + "] " + line;
      }
      out += line + "\n";
    }
  } catch (const FGETS_EXCEPTION&) {
    out += "end of file inside the entities\n";
  }
  return out;
}

class DxfFileProducerDrawings : public ::testing::Test {
protected:
  // The drawings are made once for the whole suite and shared by its tests, which only read them.
  static void SetUpTestSuite() { s_drawings = std::make_unique<producertest::ProducerDrawings>("wendlo"); }
  static void TearDownTestSuite() { s_drawings.reset(); }
  void SetUp() override
  {
    // A fatal failure here skips the test body and leaves m_units null, which is why TearDown
    // checks the pointer before destroying it.
    ASSERT_EQ(s_drawings->Error(), "");
    m_units = CQuantityUnits::LocalInstance();
    // With metres in both directions the coordinates should come out as the numbers in the
    // drawing.
    m_units->SetHorizontalDistance(hdist_Meters);
    m_units->SetVerticalDistance(vdist_Meters);
  }
  void TearDown() override
  {
    if (m_units)
      CQuantityUnits::DestroyLocalInstance(m_units);
  }

  static std::unique_ptr<producertest::ProducerDrawings> s_drawings;
  CQuantityUnits* m_units = nullptr;
};
std::unique_ptr<producertest::ProducerDrawings> DxfFileProducerDrawings::s_drawings;

} // namespace dxffileproducer

using dxffileproducer::DxfFileProducerDrawings;

// Every form of the drawing reads the same: POINT, LINE, POLYLINE with its VERTEX and SEQEND,
// 3DFACE (three corners), TEXT and the SEQEND after an insert's attributes; the reader knows no
// ARC, CIRCLE, LWPOLYLINE, MTEXT or 3DLINE, and it takes invisible and paper-space entities as
// they come (the last line is paper space). Colours are by layer.
TEST_F(DxfFileProducerDrawings, EveryFormReadsTheSameEntitiesAndLayers)
{
  const std::string expected = "[Road c3] line (2 1 3) (5 4 6)\n"
                               "[Road c3] point (200 100 5)\n"
                               "polyline\n"
                               "[Kerb c1] vertex (0 0 0)\n"
                               "[Kerb c1] vertex (0 5 0)\n"
                               "[Kerb c1] vertex (5 5 0)\n"
                               "seqend\n"
                               "[Road c3] face (0 0 1) (0 1 2) (1 1 3)\n"
                               "[Road c3] face (0 1 2) (0 2 2) (1 2 3)\n"
                               "[Road c3] text 'label' (8 7 0) h1.5 r0\n"
                               "seqend\n"
                               "[Hidden c2] line (0 0 0) (9 9 0)\n"
                               "[Hidden c2] face (0 0 0) (0 1 0) (1 1 0)\n"
                               "[0 c7] line (0 0 0) (50 50 0)\n";
  const CIEAutoCADUtils palette;
  for (const char* stem : producertest::kDrawings) {
    EXPECT_EQ(dxffileproducer::Describe(s_drawings->Path(stem).wstring(), m_units), expected) << stem;

    // A second reader on the same drawing: the layer table is already available after Open,
    // without StartLoad.
    CDxfFile file;
    dxffile_Error error = dxffile_Stopped;
    ASSERT_EQ(file.Open(s_drawings->Path(stem).wstring().c_str(), m_units, &error), 1) << stem;
    for (const auto& [name, index] : std::vector<std::pair<const wchar_t*, int>>{{L"Road", 3}, {L"Kerb", 1}, {L"Hidden", 2}}) {
      const int n = file.LayerIndexByName(name);
      // A name that is not found gives a negative index, which must not reach GetNthLayer.
      ASSERT_GE(n, 0) << stem;
      CString found;
      int on = -1;
      DWORD colour = 0;
      ASSERT_EQ(file.GetNthLayer(n, &found, &on, &colour), 1) << stem;
      EXPECT_EQ(found, CString(name)) << stem;
      EXPECT_EQ(on, 1) << stem;
      EXPECT_EQ(colour, palette.Convert256ToRGB(index)) << stem;
    }
  }
}
