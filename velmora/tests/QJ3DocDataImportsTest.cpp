// The import commands of design files run through the menu routing with file names typed into
// their open dialogs: a file that cannot be read is named to the user with its type and the
// reader's code, the project is left as it was, and the other files chosen with it are still read;
// a drawing that gives nothing leaves the project as it was, with no undo step.
#include "platform/gui/CommDlg.h"
#include "project/AutocadFile.h"
#include "project/QJ3File.h"
#include "project/tests/QJ3TestSupport.h"
#include "tessam/GeoTIN.h"
#include "testsupport/ModalScript.h"
#include "velmora/tests/QJ3DocTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using velmora::test::DocFixture;
using velmora::test::TestDoc;

namespace data_imports {

// What a project holds of each kind an import adds.
std::size_t Points(CQJ3File& project)
{
  return project.NumberOfPoints(qjfile_AllLayers, 0);
}
std::size_t Polylines(CQJ3File& project)
{
  return static_cast<std::size_t>(project.NumberOfPLines(qjfile_AllLayers, 0));
}
std::size_t Tins(CQJ3File& project)
{
  return project.NumberOfTins();
}
std::size_t Planes(CQJ3File& project)
{
  return project.NumberOfPlanes();
}
std::size_t Grids(CQJ3File& project)
{
  return project.NumberOfGrids();
}

// Types `text` into the open dialog the next command shows and accepts it.
void TypeIntoOpenDialog(testsupport::ModalScript& script, const std::wstring& text)
{
  script.Run({[text] {
    HWND dialog = ::GetActiveWindow();
    ::SetDlgItemTextW(dialog, platform::gui::kFileNameEditId, text.c_str());
    ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  }});
}

void WriteTin(const fs::path& file, const wchar_t* name)
{
  CGeoTIN tin;
  velmora::test::FillTin(tin);
  tin.SetName(CString(name));
  geotin_Error error = geotin_NoError;
  ASSERT_TRUE(tin.Write(file.wstring().c_str(), &error));
}

struct UnreadImport {
  const char* name;
  UINT command;
  const char* file;
  const wchar_t* type;
  std::function<std::size_t(CQJ3File&)> count; // what the import would have added
  bool coded = true;                           // the reader gives an error code
};

void PrintTo(const UnreadImport& c, std::ostream* out)
{
  *out << c.name;
}

class UnreadImports : public DocFixture, public ::testing::WithParamInterface<UnreadImport> {};

} // namespace data_imports
using data_imports::UnreadImport;
using data_imports::UnreadImports;

// A file that is not of its type, or is not there, is not read: the import says so, naming the
// file, its type and the reader's code, and takes no undo step.
TEST_P(UnreadImports, SayTheFileCouldNotBeRead)
{
  const UnreadImport& c = GetParam();
  auto doc = NewDocument(L".qj3");
  ASSERT_NE(doc, nullptr);
  const fs::path garbled = Folder() / c.file;
  std::ofstream(garbled, std::ios::binary) << "not a design file, only some text\n";
  for (const fs::path& file : {garbled, Folder() / "gone" / c.file}) {
    SCOPED_TRACE(file.string());
    const std::size_t before = Messages().size();
    testsupport::ModalScript script;
    data_imports::TypeIntoOpenDialog(script, file.wstring());
    ASSERT_TRUE(doc->Command(c.command));
    EXPECT_FALSE(script.GaveUp()) << "the open dialog needed cancelling";
    ASSERT_EQ(Messages().size(), before + 1) << "the user is not told";
    const std::wstring& told = Messages().back();
    EXPECT_EQ(
        told.rfind(L"The file " + file.wstring() + L" could not be read (" + c.type + L" file error ", 0), 0u)
        << std::string(told.begin(), told.end());
    if (c.coded) {
      EXPECT_EQ(told.find(L"error 0)"), std::wstring::npos) << "the reader's code is given";
    }
    EXPECT_EQ(c.count(*doc->Project()), 0u);
    EXPECT_FALSE(doc->UndoState().enabled) << "an undo step was taken";
    EXPECT_FALSE(doc->IsModified());
  }
}

namespace data_imports {
INSTANTIATE_TEST_SUITE_P(
    Commands, UnreadImports,
    ::testing::Values(UnreadImport{"PointsFromPT3", ID_POINTS_IMPORT_PT3, "points.pt3", L"PT3", Points},
                      UnreadImport{"LineworkFromLN3", ID_LINEWORK_IMPORT_LN3, "lines.ln3", L"LN3", Polylines},
                      UnreadImport{"TinsFromTN3", ID_TIN_IMPORT_TN3, "pad.tn3", L"TN3", Tins},
                      UnreadImport{"PlaneFromPL3", ID_PLANE_IMPORT_PL3, "pad.pl3", L"PL3", Planes},
                      UnreadImport{"GridFromGD3", ID_GRID_IMPORT_GD3, "pad.gd3", L"GD3", Grids, false}),
    [](const ::testing::TestParamInfo<UnreadImport>& info) { return std::string(info.param.name); });
} // namespace data_imports

namespace data_imports {
class TinFileImports : public DocFixture {};
} // namespace data_imports
using data_imports::TinFileImports;

// Of several TN3 files chosen at once, each one that cannot be read is named and the ones after it
// are still read, as one undo step; the last TIN read becomes current.
TEST_F(TinFileImports, FilesAfterOneThatCannotBeReadAreStillRead)
{
  auto doc = NewDocument(L".qj3");
  ASSERT_NE(doc, nullptr);
  const fs::path first = Folder() / "first.tn3", broken = Folder() / "broken.tn3",
                 gone = Folder() / "gone.tn3", last = Folder() / "last.tn3";
  data_imports::WriteTin(first, L"First");
  data_imports::WriteTin(last, L"Last");
  std::ofstream(broken, std::ios::binary) << "TN3 in name only";
  testsupport::ModalScript script;
  std::wstring typed;
  for (const fs::path& file : {first, broken, gone, last})
    typed += L"\"" + file.wstring() + L"\" ";
  data_imports::TypeIntoOpenDialog(script, typed);
  ASSERT_TRUE(doc->Command(ID_TIN_IMPORT_TN3));
  EXPECT_FALSE(script.GaveUp()) << "the open dialog needed cancelling";

  CQJ3File& project = *doc->Project();
  ASSERT_EQ(project.NumberOfTins(), 2u) << "a file after one that did not read was dropped";
  EXPECT_STREQ(project.Tin(0)->Name().GetString(), L"First");
  EXPECT_STREQ(project.Tin(1)->Name().GetString(), L"Last");
  EXPECT_EQ(project.CurrentTinIndex(), 1u);
  ASSERT_EQ(Messages().size(), 2u) << "each file not read is named";
  EXPECT_NE(Messages()[0].find(broken.wstring() + L" could not be read (TN3 file error "),
            std::wstring::npos);
  EXPECT_NE(Messages()[1].find(gone.wstring() + L" could not be read (TN3 file error "), std::wstring::npos);
  EXPECT_EQ(doc->UndoState().textId, static_cast<UINT>(IDS_UNDO_IMPORT_TRIANGLES));
  doc->Undo();
  EXPECT_EQ(doc->Project()->NumberOfTins(), 0u) << "the import is one undo step";
}

namespace data_imports {

// A drawing of one point or one polyline only, as the drawing export writes it.
void WriteDrawing(const fs::path& file, int what)
{
  CQJ3File project;
  const std::uint16_t layer = project.CreateNewLayer(CString(L"L"), 1, nullptr, nullptr);
  if (what == autocad_WriteSelectedPoints) {
    qj3_test::AddGridPoint(project, layer, 1, 2, 3);
    project.SelectPoint(layer, 0, qjfile_MainSelection);
  } else {
    qj3_test::AddPolyline(project, layer, {{0, 0, 1, 0}, {10, 0, 2, 0}});
    project.SelectPLine(layer, 0);
  }
  CAutocadFile writer(1.0);
  qjfile_Error error = qjfile_NoError;
  ASSERT_TRUE(writer.Write(file.wstring().c_str(), &error, &project, what));
}

struct EmptyDrawingImport {
  const char* name;
  UINT command;
  const char* file;
  std::function<void(const fs::path&)> write;
  std::function<std::size_t(CQJ3File&)> count; // what the import would have added
  bool coded = true;                           // the reader gives an error code
};

void PrintTo(const EmptyDrawingImport& c, std::ostream* out)
{
  *out << c.name;
}

class EmptyDrawingImports : public DocFixture, public ::testing::WithParamInterface<EmptyDrawingImport> {};

} // namespace data_imports
using data_imports::EmptyDrawingImport;
using data_imports::EmptyDrawingImports;

// A drawing the import takes nothing from (none of what it imports in it, or a drawing the library
// does not read) changes nothing: no undo step is taken and the project is not marked modified.
TEST_P(EmptyDrawingImports, TakeNoUndoStep)
{
  const EmptyDrawingImport& c = GetParam();
  auto doc = NewDocument(L".qj3");
  ASSERT_NE(doc, nullptr);
  const fs::path file = Folder() / c.file;
  c.write(file);
  testsupport::ModalScript script;
  data_imports::TypeIntoOpenDialog(script, file.wstring());
  ASSERT_TRUE(doc->Command(c.command));
  EXPECT_FALSE(script.GaveUp()) << "the open dialog needed cancelling";
  EXPECT_EQ(Messages().size(), 1u) << "the user is told why";
  EXPECT_EQ(c.count(*doc->Project()), 0u);
  EXPECT_FALSE(doc->UndoState().enabled) << "an undo step was taken";
  EXPECT_FALSE(doc->IsModified());
}

namespace data_imports {
void WriteDwg(const fs::path& file)
{
  std::ofstream(file, std::ios::binary) << "AC1032";
}

INSTANTIATE_TEST_SUITE_P(
    Commands, EmptyDrawingImports,
    ::testing::Values(
        EmptyDrawingImport{"PointsFromLineworkOnly", ID_POINTS_IMPORT_DWG, "lines.dxf",
                           [](const fs::path& f) { WriteDrawing(f, autocad_WriteSelectedLinework); }, Points},
        EmptyDrawingImport{"PointsFromDwg", ID_POINTS_IMPORT_DWG, "points.dwg", WriteDwg, Points},
        EmptyDrawingImport{"LineworkFromPointsOnly", ID_LINEWORK_IMPORT_DRAWING, "points.dxf",
                           [](const fs::path& f) { WriteDrawing(f, autocad_WriteSelectedPoints); },
                           Polylines},
        EmptyDrawingImport{"LineworkFromDwg", ID_LINEWORK_IMPORT_DRAWING, "lines.dwg", WriteDwg, Polylines}),
    [](const ::testing::TestParamInfo<EmptyDrawingImport>& info) { return std::string(info.param.name); });
} // namespace data_imports
