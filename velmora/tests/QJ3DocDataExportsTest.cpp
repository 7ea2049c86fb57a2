// The export commands that stay disabled until the project holds what they write: each is enabled
// once its data is there, and run through the menu routing with a file name typed into its save
// dialog it writes a file that its own reader takes back, or says that the file could not be
// written.
#include "morvath/StdTransform.h"
#include "platform/gui/CommDlg.h"
#include "project/Project.h"
#include "project/PointFile.h"
#include "project/tests/QJ3TestSupport.h"
#include "tessam/GeoPlane.h"
#include "tessam/GeoTIN.h"
#include "tessam/GeoZGrid.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/tests/road/RoadSurfaceSupport.h"
#include "testsupport/ModalScript.h"
#include "velmora/tests/ControlPointFixture.h"
#include "velmora/tests/QJ3DocTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>

namespace fs = std::filesystem;
using velmora::test::DocFixture;
using velmora::test::TestDoc;

namespace data_exports {

// Reads the whole file as raw bytes, with no newline translation. A file that cannot be opened
// gives an empty string, so a caller searching it for text simply finds nothing and its check
// fails.
std::string FileText(const fs::path& file)
{
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The points are selected through the document's own select-all command. The project starts empty,
// so exactly these two are selected, which is the count the PT3 case expects back.
void SelectTwoPoints(TestDoc& doc)
{
  CQJ3File& project = *doc.Project();
  const std::uint16_t layer = project.CreateNewLayer(CString(L"L"), 1, nullptr, nullptr);
  qj3_test::AddGridPoint(project, layer, 1, 2, 3);
  qj3_test::AddGridPoint(project, layer, 4, 5, 6);
  doc.Command(ID_POINTS_SELECT_ALL);
}

// One segment of two vertices on a new layer. Selecting the polyline is what enables the linework
// export.
void SelectAPolyline(TestDoc& doc)
{
  CQJ3File& project = *doc.Project();
  const std::uint16_t layer = project.CreateNewLayer(CString(L"L"), 1, nullptr, nullptr);
  qj3_test::AddPolyline(project, layer, {{0, 0, 1, 0}, {10, 0, 2, 0}});
  project.SelectPLine(layer, 0);
}

// The grid is allocated here and handed to the project without being deleted. Adding it is not
// enough: it is also made current, at index 0, because it is the first grid of a new project.
void AddCurrentGrid(TestDoc& doc)
{
  auto* grid = new CGeoZGrid;
  grid->SetGrid(0, 0, 0, 1, 2, 2);
  // 5.25 is exact in a float, so the text export can be searched for those digits without rounding
  // trouble.
  const float z = 5.25f;
  // Only one node is given a value. The GD3 case therefore expects a data count of 1 and the PT3
  // case a single point.
  grid->SetValue(0, 0, &z, nullptr, nullptr, nullptr, nullptr);
  doc.Project()->AddGrid(grid, 0xFFFF, 0x100, 0, 0);
  doc.Project()->SetCurrentGridIndex(0);
}

// Three points that are not in line fix the plane exactly: elevation = 10 + 0.2 * north + 0.1 *
// east. At their centroid that is the mean of 10, 11 and 12, the 11.0 the PL3 case looks for in
// the file.
void AddBestFitPlane(TestDoc& doc)
{
  CQJ3File& project = *doc.Project();
  const std::uint16_t layer = project.CreateNewLayer(CString(L"L"), 1, nullptr, nullptr);
  for (const geo_nee& p : {geo_nee{0, 0, 10}, geo_nee{0, 10, 11}, geo_nee{10, 0, 12}}) {
    qj3_test::AddGridPoint(project, layer, p.north, p.east, p.elev);
    // The point just added is taken to be the last on its layer, so its index is the count less
    // one. The selection has to be complete before the best fit command below, which works from
    // it.
    project.SelectPoint(layer, project.NumberOfPoints(layer, 1) - 1, qjfile_MainSelection);
  }
  doc.Command(ID_PLANE_BEST_FIT);
}

void AddCurrentTin(TestDoc& doc)
{
  auto* tin = new CGeoTIN;
  // Each three corners in a row make one triangle. The two share the edge from (10, 0) to (0, 10)
  // and together cover a 10 by 10 square, with one corner raised to 2.
  const geo_nee corners[] = {{0, 0, 1}, {10, 0, 1}, {0, 10, 1}, {10, 0, 1}, {10, 10, 2}, {0, 10, 1}};
  geotin_Error error = geotin_NoError;
  EXPECT_TRUE(tin->CreateTriangles(2, corners, nullptr, nullptr, &error, 0.0));
  tin->SetName(CString(L"Pad"));
  doc.Project()->AddTin(tin, 0xFFFF, 0x100, 0, 0);
  doc.Project()->SetCurrentTinIndex(0);
}

void AddCurrentAlignment(TestDoc& doc)
{
  auto* road = new CGeoRoad;
  // The 120 given here is the end station the RD3 case expects back, within 1e-6.
  roadtest::StraightRoad(*road, 120);
  road->SetName(CString(L"Main"));
  doc.Project()->AddAlignment(road, 0xFFFF, 0x100, 0, 0);
  doc.Project()->SetCurrentAlignmentIndex(0);
}

// A file that does not read counts as 0 points. The cases compare with 1 or 2, so a failed read
// cannot pass for a good file.
std::uint32_t PointsIn(const fs::path& file)
{
  CPointFile points;
  ptfile_Error error{};
  return points.Read(file.wstring().c_str(), &error) == 1 ? points.TotalNumberOfPoints() : 0;
}

// One row of the table. addData gets a new, empty document and must leave the command enabled.
struct DataExport {
  // Becomes the test's name suffix, so it must be unique in the table and hold only letters,
  // digits or underscores.
  const char* name;
  UINT command;
  const char* file;
  std::function<void(TestDoc&)> addData;
  // True when the written file holds what the data put there.
  std::function<bool(const fs::path&)> readsBack;
};

class DataExports : public DocFixture, public ::testing::WithParamInterface<DataExport> {};

} // namespace data_exports
using data_exports::DataExport;
using data_exports::DataExports;

TEST_P(DataExports, AreEnabledByTheirDataAndWriteAFileThatReadsBack)
{
  const DataExport& c = GetParam();
  auto doc = NewDocument(L".qj3");
  ASSERT_NE(doc, nullptr);
  // Checked before any data is added; otherwise a command that is always enabled would pass.
  ASSERT_FALSE(doc->Enabled(c.command)) << "enabled with nothing to write";
  c.addData(*doc);
  ASSERT_TRUE(doc->Enabled(c.command));

  const fs::path out = Folder() / c.file;
  testsupport::ModalScript script;
  // The script is set up before the command, since the command does not return while its save
  // dialog is up. The path is captured by value. OK is posted, not sent, so this step returns
  // before the dialog acts on it.
  script.Run({[typed = out.wstring()] {
    HWND dialog = ::GetActiveWindow();
    ::SetDlgItemTextW(dialog, platform::gui::kFileNameEditId, typed.c_str());
    ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  }});
  // True means the command was routed, not that a file was written: the failing exports return
  // true here as well.
  ASSERT_TRUE(doc->Command(c.command));
  EXPECT_FALSE(script.GaveUp()) << "the save dialog needed cancelling";
  ASSERT_TRUE(fs::exists(out));
  EXPECT_TRUE(c.readsBack(out));
  // A good export shows no message; any that came up is reported with its text.
  for (const std::wstring& m : Messages())
    ADD_FAILURE() << "message: " << std::string(m.begin(), m.end());
}

namespace data_exports {
INSTANTIATE_TEST_SUITE_P(
    Commands, DataExports,
    ::testing::Values(
        DataExport{"SelectedPointsAsPT3", ID_POINTS_EXPORT_PT3, "points.pt3", SelectTwoPoints,
                   [](const fs::path& f) { return PointsIn(f) == 2; }},
        DataExport{"SelectedPointsAsDrawing", ID_POINTS_EXPORT_DWG, "points.dxf", SelectTwoPoints,
                   [](const fs::path& f) {
                     // Looks for the entities section and the end marker, so a drawing cut short
                     // fails.
                     const std::string dxf = FileText(f);
                     return dxf.find("ENTITIES") != std::string::npos && dxf.find("EOF") != std::string::npos;
                   }},
        DataExport{"GridAsGD3", ID_GRID_EXPORT_GD3, "grid.gd3", AddCurrentGrid,
                   [](const fs::path& f) {
                     CGeoZGrid back;
                     return back.Read(f.wstring().c_str()) && back.DataCount() == 1;
                   }},
        DataExport{"GridAsPT3", ID_GRID_EXPORT_PT3, "grid.pt3", AddCurrentGrid,
                   [](const fs::path& f) { return PointsIn(f) == 1; }},
        DataExport{"GridAsText", ID_GRID_EXPORT_TEXT, "grid.txt", AddCurrentGrid,
                   [](const fs::path& f) { return FileText(f).find("5.25") != std::string::npos; }},
        DataExport{"PlaneAsPL3", ID_PLANE_EXPORT_PL3, "plane.pl3", AddBestFitPlane,
                   [](const fs::path& f) {
                     CGeoPlane back;
                     geoplane_Error error{};
                     return back.Read(f.wstring().c_str(), &error) == 1 &&
                            std::abs(back.PointOnSurface().elev - 11.0) < 1e-6;
                   }},
        DataExport{"AlignmentAsRD3", ID_ALIGNMENT_EXPORT_RD3, "road.rd3", AddCurrentAlignment,
                   [](const fs::path& f) {
                     CGeoRoad back;
                     georoad_Error error{};
                     return back.Read(f.wstring().c_str(), &error) == 1 &&
                            std::abs(back.EndStationHorizontal() - 120.0) < 1e-6;
                   }},
        DataExport{"ControlPointsAsGC3", ID_EXPORT_CONTROL_POINTS_GC3, "control.gc3",
                   [](TestDoc& d) { velmora::test::CalibrateAround52North(d.Project()->Transformation(), L"CP"); },
                   [](const fs::path& f) {
                     // The project is built on this transformation, and the points it reads are
                     // counted there. It is declared first so that it outlives the project.
                     jp_Calvoro::CStdTransform t;
                     CProject back(&t);
                     project_Error error{};
                     return back.Read(CString(f.wstring().c_str()), &error) == 1 && t.NumberOfPoints() == 3;
                   }}),
    [](const ::testing::TestParamInfo<DataExport>& info) { return std::string(info.param.name); });
} // namespace data_exports

namespace data_exports {

// Has no readsBack, as no file is expected.
struct FailedExport {
  const char* name;
  UINT command;
  const char* file;
  std::function<void(TestDoc&)> addData;
};

// GoogleTest finds this by the argument's namespace and prints the row's name in place of its raw
// bytes.
void PrintTo(const FailedExport& c, std::ostream* out)
{
  *out << c.name;
}

class FailedExports : public DocFixture, public ::testing::WithParamInterface<FailedExport> {};

} // namespace data_exports
using data_exports::FailedExport;
using data_exports::FailedExports;

// A file typed into a folder that is gone cannot be written: the export says so, naming the file,
// and leaves nothing behind.
TEST_P(FailedExports, SayTheFileCouldNotBeWritten)
{
  const FailedExport& c = GetParam();
  auto doc = NewDocument(L".qj3");
  ASSERT_NE(doc, nullptr);
  c.addData(*doc);
  ASSERT_TRUE(doc->Enabled(c.command));

  // Nothing creates the "gone" folder, so the path is well formed but the file cannot be created.
  const fs::path out = Folder() / "gone" / c.file;
  testsupport::ModalScript script;
  script.Run({[typed = out.wstring()] {
    HWND dialog = ::GetActiveWindow();
    ::SetDlgItemTextW(dialog, platform::gui::kFileNameEditId, typed.c_str());
    ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  }});
  ASSERT_TRUE(doc->Command(c.command));
  EXPECT_FALSE(script.GaveUp()) << "the save dialog needed cancelling";
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_NE(Messages()[0].find(out.wstring()), std::wstring::npos) << "the file is named";
  EXPECT_NE(Messages()[0].find(L"could not be written"), std::wstring::npos);
  // Testing the folder covers the file too, and shows that the export does not create missing
  // folders.
  EXPECT_FALSE(fs::exists(Folder() / "gone"));
}

namespace data_exports {
// The same prefix as the first table is allowed because the suite differs. The linework and TIN
// exports appear only here.
INSTANTIATE_TEST_SUITE_P(
    Commands, FailedExports,
    ::testing::Values(
        FailedExport{"SelectedPointsAsPT3", ID_POINTS_EXPORT_PT3, "points.pt3", SelectTwoPoints},
        FailedExport{"SelectedLineworkAsLN3", ID_LINEWORK_EXPORT_LN3, "lines.ln3", SelectAPolyline},
        FailedExport{"GridAsGD3", ID_GRID_EXPORT_GD3, "grid.gd3", AddCurrentGrid},
        FailedExport{"GridAsPT3", ID_GRID_EXPORT_PT3, "grid.pt3", AddCurrentGrid},
        FailedExport{"TinAsTN3", ID_TIN_EXPORT_TN3, "pad.tn3", AddCurrentTin},
        FailedExport{"PlaneAsPL3", ID_PLANE_EXPORT_PL3, "plane.pl3", AddBestFitPlane},
        FailedExport{"AlignmentAsRD3", ID_ALIGNMENT_EXPORT_RD3, "road.rd3", AddCurrentAlignment},
        FailedExport{
            "ControlPointsAsGC3", ID_EXPORT_CONTROL_POINTS_GC3, "control.gc3",
            [](TestDoc& d) { velmora::test::CalibrateAround52North(d.Project()->Transformation(), L"CP"); }}),
    [](const ::testing::TestParamInfo<FailedExport>& info) { return std::string(info.param.name); });
} // namespace data_exports
