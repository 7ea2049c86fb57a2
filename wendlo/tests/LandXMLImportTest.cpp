// LandXML files through the whole import: the field-data plug-in loaded by name from the
// program's folder, the worker and the conversion into a project's roads.
#include "project/QJ3File.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/road/GeoTemplate.h"
#include "wendlo/IEImport.h"
#include "wendlo/tests/ImportTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using wendlo::test::RecordingCallback;
using wendlo::test::ScratchFolder;

namespace {

// A 100 m alignment with a grade surface of three zones on its left, from the centre line out: a
// 3.5 m lane falling at 2 %, a 1.5 m shoulder given by its fall of 0.05 and a 2 m verge falling at
// 25 %, all in the file's units.
std::string GradeZoneDocument(const std::string& units)
{
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
         "<LandXML xmlns=\"http://www.landxml.org/schema/LandXML-1.2\" version=\"1.2\">\r\n" +
         units +
         "<Alignments><Alignment name=\"A\" staStart=\"0\" length=\"100\"><CoordGeom>"
         "<Line><Start>0 0</Start><End>0 100</End></Line></CoordGeom></Alignment></Alignments>\r\n"
         "<GradeModel><GradeSurface name=\"GS\" alignmentRef=\"A\"><Zones side=\"left\">"
         "<Zone name=\"lane\" staStart=\"0\" staEnd=\"100\" startWidth=\"3.5\" startVertValue=\"-2\" "
         "startVertType=\"slope\"/>"
         "<Zone name=\"shoulder\" staStart=\"0\" staEnd=\"100\" startWidth=\"1.5\" startVertValue=\"-0.05\" "
         "startVertType=\"height\"/>"
         "<Zone name=\"verge\" staStart=\"0\" staEnd=\"100\" startWidth=\"2\" startVertValue=\"-25\" "
         "startVertType=\"slope\"/>"
         "</Zones></GradeSurface></GradeModel>\r\n"
         "</LandXML>\r\n";
}

struct Element {
  double width;
  double rise;
};

} // namespace

// Each zone becomes one element of the road's template, as wide as the zone and rising by its
// slope across that width, or by its height; the next zone starts where the one before ends.
TEST(LandXMLImport, GradeZonesBecomeTemplateElementsOfTheirWidthAndRise)
{
  const double foot = 0.3048;
  const struct {
    const char* what;
    std::string units;
    std::vector<Element> elements;
  } cases[] = {
      {"metres", "", {{3.5, -0.07}, {1.5, -0.05}, {2.0, -0.5}}},
      {"feet",
       "<Units><Imperial linearUnit=\"foot\"/></Units>\r\n",
       {{3.5 * foot, -0.07 * foot}, {1.5 * foot, -0.05 * foot}, {2.0 * foot, -0.5 * foot}}},
      {"millimetre heights",
       "<Units><Metric linearUnit=\"meter\" heightUnit=\"millimeter\"/></Units>\r\n",
       {{3.5, -0.07}, {1.5, -0.00005}, {2.0, -0.5}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder folder;
    const auto path = folder.Write("zones.xml", GradeZoneDocument(c.units));
    RecordingCallback callback;
    CQJ3File project;
    CIEImport import;
    ASSERT_TRUE(import.ReadFromFile(&callback, &project, path.wstring().c_str(), IMPORT_LANDXML, 1ul << 8));
    ASSERT_TRUE(callback.WaitForEnd());
    import.Cleanup();

    ASSERT_EQ(project.NumberOfAlignments(), 1);
    CGeoRoad* road = project.Alignment(0);
    // One application at each end of the zones, both on the left.
    ASSERT_EQ(road->NumberTemplateApplications(), 2);
    for (int a = 0; a < road->NumberTemplateApplications(); ++a) {
      CString name;
      double station = 0.0;
      int side = 0;
      int index = -1;
      ASSERT_TRUE(road->GetNthTemplateApplication(a, name, station, side, &index));
      EXPECT_EQ(side, geodef_LeftSide);
      CGeoTemplate shape;
      ASSERT_TRUE(road->GetNthTemplate(road->GetTemplateIndex(name), &shape));
      ASSERT_EQ(shape.NumberElements(), static_cast<int>(c.elements.size()));
      for (int i = 0; i < shape.NumberElements(); ++i) {
        rd3def_TemplateElement element{};
        shape.GetElement(i, element);
        EXPECT_NEAR(element.params[0], c.elements[static_cast<std::size_t>(i)].width, 1e-9) << a << " " << i;
        EXPECT_NEAR(element.params[1], c.elements[static_cast<std::size_t>(i)].rise, 1e-9) << a << " " << i;
      }
    }
  }
}
