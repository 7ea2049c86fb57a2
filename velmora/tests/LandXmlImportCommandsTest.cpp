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

#include <gtest/gtest.h>

#include <fstream>


namespace {

const char kSurface[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                        "<LandXML xmlns=\"http://www.landxml.org/schema/LandXML-1.2\" version=\"1.2\">\r\n"
                        "<Surfaces><Surface name=\"Ground\"><Definition surfType=\"TIN\">\r\n"
                        "<Pnts><P id=\"7\">0 0 10</P><P id=\"8\">0 10 11</P><P id=\"9\">10 0 12</P>"
                        "<P id=\"10\">10 10 13</P></Pnts>\r\n"
                        "<Faces><F>7 8 9</F><F>8 10 9</F></Faces>\r\n"
                        "</Definition></Surface></Surfaces>\r\n</LandXML>\r\n";

class LandXmlImportCommands : public velmora::test::ImportCommandFixture {};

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
