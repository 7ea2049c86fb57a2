// The KOF and control-point (DC, LOC) import commands of the project document: the open dialog,
// the background import through the field-data plug-in and the merge into the project with its
// undo step.
#include "orbisk/ieObjects/IEData.h"
#include "platform/gui/CommDlg.h"
#include "project/QJ3File.h"
#include "testsupport/ModalScript.h"
#include "velmora/BackgroundImport.h"
#include "velmora/resources/ProjectLinkResource.h"
#include "velmora/tests/ImportCommandFixture.h"
#include "velmora/tests/ScriptedImportReader.h"

#include <gtest/gtest.h>

#include <fstream>


namespace {

// Runs import commands on a fresh document for each case and checks what reaches the project,
// which undo step is offered and which messages appear. The work goes on in the background, so
// each test starts an import and then pumps messages until the expected state shows, before it
// asserts or undoes anything. The sample text serves the point test, the linework test and one
// failure case.
const char kKof[] = " 00 job\r\n"
                    " 05 P1         TREE     6650000.000  600000.000   12.000\r\n"
                    " 05 P2         TREE     6650010.000  600010.000   13.000\r\n"
                    " 09_91\r\n"
                    " 05 L1         KANT     6650020.000  600020.000   14.000\r\n"
                    " 05 L2                  6650030.000  600030.000   15.000\r\n"
                    " 09_99\r\n";

class KofImportCommands : public velmora::test::ImportCommandFixture {
protected:
  static std::uint32_t PointsOf(CQJ3File& project, const wchar_t* layer)
  {
    const std::uint16_t index = project.NamedLayerIndex(layer);
    // A layer the project does not have gives 0xFFFF. Turning that into 0 keeps it from being used
    // as a layer index, and lets a poll before the merge and the check after an undo treat a
    // missing layer like an empty one.
    return index == 0xFFFF ? 0 : project.NumberOfPoints(index, 0);
  }
};

} // namespace

TEST_F(KofImportCommands, PointsArriveInTheProjectAndUndoRemovesThem)
{
  auto doc = NewDocument(L".qj3");
  ASSERT_NE(doc, nullptr);
  RunWithFile(*doc, ID_POINTS_IMPORT_KOF, Write("site.kof", kKof));
  // Both conditions matter: an import that is not running says nothing about its points having
  // arrived. P1 and P2 carry TREE, hence 2; L1 carries KANT and is not counted.
  ASSERT_TRUE(velmora::test::PumpUntil([&] { return !doc->BackgroundImport().IsRunning() && PointsOf(*doc->Project(), L"TREE") == 2; }));
  // Undo reverts whatever step is on offer, so it has to wait until that is the one for the added
  // points.
  ASSERT_TRUE(velmora::test::PumpUntil([&] { return doc->UndoState().textId == static_cast<UINT>(IDS_UNDO_ADD_POINTS); }));
  doc->Undo();
  EXPECT_EQ(PointsOf(*doc->Project(), L"TREE"), 0u);
  EXPECT_TRUE(Messages().empty());
}

TEST_F(KofImportCommands, LineworkArrivesInTheProject)
{
  auto doc = NewDocument(L".qj3");
  ASSERT_NE(doc, nullptr);
  RunWithFile(*doc, ID_LINEWORK_IMPORT_KOF, Write("lines.kof", kKof));
  ASSERT_TRUE(velmora::test::PumpUntil([&] {
    // Looked up anew on each poll, because the layer may not exist until the merge has run.
    const std::uint16_t edge = doc->Project()->NamedLayerIndex(L"KANT");
    return edge != 0xFFFF && doc->Project()->NumberOfPLines(edge, 0) == 1;
  }));
  const std::uint16_t edge = doc->Project()->NamedLayerIndex(L"KANT");
  // The two vertices are L1 and L2, the records between 09_91 and 09_99. L2 has a blank code
  // field, yet it belongs to the line on L1's layer.
  EXPECT_EQ(doc->Project()->PLineVCount(edge, 0), 2);
  ASSERT_TRUE(velmora::test::PumpUntil([&] { return doc->UndoState().textId == static_cast<UINT>(IDS_UNDO_ADD_LINEWORK); }));
}

TEST_F(KofImportCommands, FailuresAreNamedInTheFailureBox)
{
  // The malformed text is a lone 09_99 with no 09_91 before it. The second case passes the
  // well-formed sample, so its failure comes from loading the plug-in and not from the data.
  const struct {
    const char* what;
    int importType;
    std::string bytes;
    const wchar_t* message;
  } cases[] = {
      {"malformed", IMPORT_KOF, " 09_99\r\n", L"Import failed: Invalid format !"},
      // No plug-in of that name beside the program.
      {"missing plug-in", IMPORT_SHAPEFILE, kKof, L"Import failed: Error loading the import DLL"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto doc = NewDocument(L".qj3");
    ASSERT_NE(doc, nullptr);
    // Counted before the start, so that a message from the previous case cannot end the wait. A
    // larger count also guarantees that back() has an element to return.
    const std::size_t before = Messages().size();
    doc->StartBackgroundImport(CString(Write("bad.kof", c.bytes).wstring().c_str()), c.importType, 2,
                               IDS_IMPORTING_POINTS);
    ASSERT_TRUE(velmora::test::PumpUntil([&] { return Messages().size() > before; }));
    EXPECT_EQ(Messages().back(), c.message);
    EXPECT_FALSE(doc->BackgroundImport().IsRunning());
  }
}

// The control-point imports share the KOF commands' dialog and merge machinery.
using ControlPointImportCommands = KofImportCommands;

TEST_F(ControlPointImportCommands, LocalisationFilesAddControlPointsAndUndoRemovesThem)
{
  // A data-collector file: one geodetic and one grid point paired by a localisation record, in
  // the collector's fixed columns.
  const std::string dc =
      "00NMcollector                           11  1  \r\n"
      "66SIG1                  59.912345678    10.745678901         112.500                 1           0.000           0.000\r\n"
      "69KIK1                   6640000.000      590000.000          80.000CP               1           0.000           0.000\r\n"
      "B1  G1              K1              4\r\n";
  // A single point record holds both the geodetic and the local coordinates, so no separate
  // pairing record is needed here.
  const std::string loc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<carlson_xml>\r\n<table>\r\n"
                          "<record id=\"Localization Points\">\r\n<record id=\"Point 12\">\r\n"
                          "<value name=\"Lat\" value=\"59.9\" />\r\n<value name=\"Lon\" value=\"10.7\" />\r\n"
                          "<value name=\"Local_X\" value=\"590000.0\" />\r\n"
                          "<value name=\"Local_Y\" value=\"6640000.0\" />\r\n"
                          "</record>\r\n</record>\r\n</table>\r\n</carlson_xml>\r\n";
  const struct {
    UINT command;
    const char* file;
    // Refers to the strings above, which must outlive this table.
    const std::string& bytes;
  } cases[] = {{ID_IMPORT_CONTROL_POINTS_DC, "site.dc", dc}, {ID_IMPORT_CONTROL_POINTS_LOC, "site.loc", loc}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    auto doc = NewDocument(L".qj3");
    ASSERT_NE(doc, nullptr);
    RunWithFile(*doc, c.command, Write(c.file, c.bytes));
    ASSERT_TRUE(velmora::test::PumpUntil([&] {
      // Either file yields one control point: in the DC data the geodetic and the grid record
      // count together as 1, not 2.
      return !doc->BackgroundImport().IsRunning() && doc->Project()->Transformation().NumberOfPoints() == 1;
    }));
    ASSERT_TRUE(velmora::test::PumpUntil(
        [&] { return doc->UndoState().textId == static_cast<UINT>(IDS_UNDO_ADD_CONTROL_POINTS); }));
    doc->Undo();
    EXPECT_EQ(doc->Project()->Transformation().NumberOfPoints(), 0);
    EXPECT_TRUE(Messages().empty());
  }
}
