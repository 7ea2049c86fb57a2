// The DXF importer on drawings as a CAD producer writes them (python3-ezdxf): R12, R2000 and
// R2018, ASCII and binary.
#include "orbisk/ieObjects/IEArc.h"
#include "orbisk/ieObjects/IEAutoCADUtils.h"
#include "orbisk/ieObjects/IECodes.h"
#include "orbisk/ieObjects/IEDataDictionary.h"
#include "orbisk/ieObjects/IELayer.h"
#include "orbisk/ieObjects/IEPoints.h"
#include "orbisk/ieObjects/IEPolyLine.h"
#include "orbisk/ieObjects/IESurface.h"
#include "ravenda/tests/DxfTestSupport.h"
#include "ravenda/tests/support/ProducerDrawings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>

using namespace dxftest;

namespace dxfproducer {

// Each wide character is cut down to one char, which keeps ASCII text intact but not anything
// beyond it. That is enough for the layer and block names compared here. The null test on p lets a
// null string come out empty.
std::string Narrow(const CString& text)
{
  std::string out;
  for (const wchar_t* p = text.GetString(); p && *p; ++p)
    out += static_cast<char>(*p);
  return out;
}

// The width starts at -1, so an object with no draw properties, or with properties of another
// kind, prints as w-1 and stands out. A dynamic_cast of a null pointer gives null, so both cases
// end at the same test.
int LineWidth(const CIEObject* object)
{
  int width = -1;
  const auto* p = dynamic_cast<const CIEDrawLineProperties*>(object->GetDrawProperties());
  if (p)
    p->GetWidth(width);
  return width;
}

// Seventeen significant digits tell any two different doubles apart, so equal text means equal
// values. Negative zero prints as "-0" and therefore differs from "0", although the two compare
// equal as numbers.
std::string Number(double value)
{
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.17g", value);
  return buffer;
}

// x is printed first and holds north, so a drawing point (100, 200) appears as (200 100 ...).
std::string Station(const CIEStation& s)
{
  return "(" + Number(s.x) + " " + Number(s.y) + " " + Number(s.z) + " b" + Number(s.GetBulge()) + ")";
}

// Every interchange object and surface of the import, one line each, all values in full.
std::string Describe(DxfRun& run)
{
  std::string out;
  // An import that made no dataset gives an empty text, and Dataset() is not called.
  if (run.data.GetNumberOfDatasets() == 0)
    return out;
  // The loop has no count; it ends at the first index for which GetObjectAt returns null.
  for (int i = 0; const CIEObject* object = run.Dataset().GetObjectAt(i); ++i) {
    const std::string layer = object->GetLayer() ? Narrow(object->GetLayer()->GetName()) : "-";
    // An empty name has the terminator at index 0, so unnamed objects are kept.
    if (object->GetName().GetString()[0] == L'_')
      continue; // the package's own arrow-head blocks
    // The state number separates block definitions from drawn objects: in the expected texts the
    // PIPE block's own lines carry s0, and model space and inserted lines carry s1.
    const std::string head = "[" + layer + " '" + Narrow(object->GetName()) + "' s" +
                             std::to_string(static_cast<int>(object->GetStateType())) + "] ";
    if (const auto* point = dynamic_cast<const CIEDesignPoint*>(object)) {
      out += head + "point " + Station(point->GetStation()) + "\n";
    } else if (const auto* arc = dynamic_cast<const CIEArc*>(object)) {
      out += head + "arc " + Station(arc->GetStation()) + " r" + Number(arc->GetData(CIEArc::ARC_RADIUS)) + " " +
             Number(arc->GetData(CIEArc::ARC_START_ANGLE)) + ".." + Number(arc->GetData(CIEArc::ARC_END_ANGLE)) + "\n";
    } else if (const auto* line = dynamic_cast<const CIEPolyLine*>(object)) {
      out += head + (line->IsClosed() ? "closed line" : "line");
      for (int s = 0; s < line->GetNumberOfStations(); ++s)
        out += " " + Station(line->GetStation(s));
      // Only the number of codes is printed, so a code with a wrong name or value would not change
      // this text.
      out += " codes" + std::to_string(line->GetNumberOfCodes()) + " w" + std::to_string(LineWidth(line)) + "\n";
    } else {
      // An object of any other type still gets a line, so an unexpected one makes the comparison
      // fail instead of vanishing.
      out += head + "other\n";
    }
  }
  for (int i = 0; i < run.Dataset().GetNumberOfSurfaces(); ++i) {
    const CIESurface* surface = run.Dataset().GetSurfaceAt(i);
    out += "surface " + std::to_string(surface->GetNumberOfTriangles()) + " triangles";
    // Positions are listed in stored order without merging: two triangles sharing a corner show it
    // twice, as (0 1 2) does in the expected text.
    for (int p = 0; p < surface->GetNumberOfPositions(); ++p) {
      const auto& q = surface->GetPositionAt(p);
      out += " (" + Number(q.x) + " " + Number(q.y) + " " + Number(q.z) + ")";
    }
    out += "\n";
  }
  return out;
}

// The drawings are produced once and shared by the tests of the suite, which only read them. A
// production error is reported from SetUp, where the fatal assertion keeps the test body from
// running on missing bytes.
class DXFProducerDrawings : public ::testing::Test {
protected:
  static void SetUpTestSuite() { s_drawings = std::make_unique<producertest::ProducerDrawings>("ravenda"); }
  static void TearDownTestSuite() { s_drawings.reset(); }
  void SetUp() override { ASSERT_EQ(s_drawings->Error(), ""); }

  static std::unique_ptr<producertest::ProducerDrawings> s_drawings;
};
std::unique_ptr<producertest::ProducerDrawings> DXFProducerDrawings::s_drawings;

} // namespace dxfproducer

using dxfproducer::DXFProducerDrawings;
using dxfproducer::Describe;

// The whole import is compared as one text, so a missing, extra or reordered object fails as
// surely as a wrong value. A failed ASSERT leaves the test at once, and the remaining drawings are
// then not checked.
TEST_F(DXFProducerDrawings, EachDrawingImportsTheExpectedObjects)
{
  // Model space in the order drawn (Y becomes north, X east); texts, attribute definitions,
  // paper space and invisible entities are passed over; the block's two lines are inserted
  // moved to (100, 200) and scaled by 2 and 3, each with the attribute's code. Each 3DFACE, of
  // three or four corners, is one triangle of its first three.
  const std::string head = "[0 'PIPE' s0] line (0 0 0 b0) (0 1 0 b0) codes0 w1\n"
                           "[0 'PIPE' s0] line (0 0 0 b0) (2 0 0 b0) codes0 w1\n";
  // Expected from the R12 drawings only, and ahead of the common objects, since order counts.
  const std::string r12Line = "[L3D '' s1] line (0 0 1 b0) (0 10 2 b0) codes0 w1\n";
  const std::string common = "[Road '' s1] line (2 1 3 b0) (5 4 6 b0) codes0 w1\n"
                             "[Kerb '' s1] arc (20 10 0 b0) r5 0..90\n"
                             "[Kerb '' s1] arc (40 30 1 b0) r2.5 0..0\n"
                             "[Road '' s1] point (200 100 5 b0)\n";
  // The last bulge is a negative zero, and "b-0" must stay written that way because the texts are
  // compared character by character.
  const std::string lwpolylines = "[Road '' s1] closed line (0 0 0 b0.25) (0 10 0 b0) (10 10 0 b0) codes0 w1\n"
                                  "[Road '' s1] line (2 -1 -3 b-0.5) (4 -3 -3 b-0) codes0 w1\n";
  // The insert's scale can be followed here: the block line ending at east 1 ends at 100 + 1 * 2 =
  // 102, and the one ending at north 2 ends at 200 + 2 * 3 = 206.
  const std::string tail = "[Kerb '' s1] line (0 0 0 b0.5) (0 5 0 b0) (5 5 0 b0) codes0 w1\n"
                           "[0 'PIPE' s1] line (200 100 0 b0) (200 102 0 b0) codes1 w1\n"
                           "[0 'PIPE' s1] line (200 100 0 b0) (206 100 0 b0) codes1 w1\n"
                           "surface 2 triangles (0 0 1) (0 1 2) (1 1 3) (0 1 2) (0 2 2) (1 2 3)\n";
  for (const char* stem : producertest::kDrawings) {
    // A prefix test, so "r12-bin" counts as R12 too.
    const bool r12 = std::string(stem).starts_with("r12");
    const std::string bytes = s_drawings->Bytes(stem);
    // These two checks prove that the drawing really contains texts; otherwise their absence from
    // the import would show nothing. Binary DXF stores strings as plain bytes, so the search works
    // on both forms.
    ASSERT_NE(bytes.find("TEXT"), std::string::npos) << stem;
    ASSERT_EQ(bytes.find("MTEXT") != std::string::npos, !r12) << stem;
    DxfRun run(bytes, DIST_METERS, TIEJobInfo::CS_IN_JOB_UNITS, TIESettings(), stem);
    ASSERT_EQ(run.result, IER_OK) << stem;
    EXPECT_EQ(Describe(run), head + (r12 ? r12Line + common + tail : common + lwpolylines + tail)) << stem;

    const CIEAutoCADUtils utils;
    CIEDrawDictionary* layers = run.data.GetIEDrawDictionary();
    // Hidden has no object in the expected text, yet its layer must still be imported, and be
    // active. The numbers are colour indexes, turned into RGB by the same utility class before
    // comparing.
    for (const auto& [name, colour] : std::vector<std::pair<const wchar_t*, int>>{{L"Road", 3}, {L"Kerb", 1}, {L"Hidden", 2}}) {
      const CIELayer* layer = layers->FindLayer(name);
      ASSERT_NE(layer, nullptr) << stem;
      EXPECT_TRUE(layer->IsActive()) << stem;
      const auto* line = dynamic_cast<const CIEDrawLineProperties*>(layer->GetDrawProperties(IIEDrawProperties::DRAW_LINE));
      ASSERT_NE(line, nullptr) << stem;
      DWORD rgb = 0;
      EXPECT_TRUE(line->GetColor(rgb)) << stem;
      EXPECT_EQ(rgb, utils.Convert256ToRGB(colour)) << stem;
    }
    // dash has no initial value, so GetDashStyle must be asserted before it is compared. The loop
    // above has already established that Road exists.
    CIEDrawLineProperties::EDashStyleType dash;
    ASSERT_TRUE(dynamic_cast<const CIEDrawLineProperties*>(
                    layers->FindLayer(L"Road")->GetDrawProperties(IIEDrawProperties::DRAW_LINE))
                    ->GetDashStyle(dash))
        << stem;
    EXPECT_EQ(dash, utils.ConvertCustomLineTypeToPredefined(L"DASHED")) << stem;
    // The insert's attribute is a code named after the drawing file.
    CIECodeDescription* file = run.data.GetIEDataDictionary()->FindCodeDiscription(CString(std::wstring(stem, stem + std::strlen(stem)).c_str()));
    // Must be fatal, as the next line dereferences the pointer.
    ASSERT_NE(file, nullptr) << stem;
    EXPECT_NE(file->FindAttrDescription(L"DEPTH"), nullptr) << stem;
  }
}

// Each version is imported from both forms and the results are compared with each other, not with
// fixed values. Both runs get the name "drawing", so the file name cannot cause a difference.
TEST_F(DXFProducerDrawings, AsciiAndBinaryFormsGiveEqualData)
{
  for (const std::string version : {"r12", "r2000", "r2018"}) {
    DxfRun text(s_drawings->Bytes(version), DIST_METERS, TIEJobInfo::CS_IN_JOB_UNITS, TIESettings(), "drawing");
    DxfRun binary(s_drawings->Bytes(version + "-bin"), DIST_METERS, TIEJobInfo::CS_IN_JOB_UNITS, TIESettings(),
                  "drawing");
    ASSERT_EQ(text.result, IER_OK) << version;
    ASSERT_EQ(binary.result, IER_OK) << version;
    // Two empty descriptions would be equal, so this rules out a match between imports that both
    // produced nothing.
    EXPECT_NE(Describe(text), "") << version;
    EXPECT_EQ(Describe(text), Describe(binary)) << version;
    // Units and layers are compared separately because Describe prints no units and names only
    // layers that have objects.
    EXPECT_EQ(text.data.GetJobInfo().GetDistUnits(), binary.data.GetJobInfo().GetDistUnits()) << version;
    CIEDrawDictionary* a = text.data.GetIEDrawDictionary();
    CIEDrawDictionary* b = binary.data.GetIEDrawDictionary();
    // Fatal because the loop uses the count of a to index b as well.
    ASSERT_EQ(a->GetNumberOfLayers(), b->GetNumberOfLayers()) << version;
    for (int i = 0; i < a->GetNumberOfLayers(); ++i)
      EXPECT_EQ(a->GetLayerAt(i)->GetName(), b->GetLayerAt(i)->GetName()) << version;
  }
}
