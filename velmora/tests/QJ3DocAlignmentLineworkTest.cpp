// The project document's alignment and linework commands through its command routing: what they
// enable, the confirmation and messages they show, the undo steps they record, and the file
// commands after their dialog.
#include "velmora/QJ3Doc.h"

#include "platform/mfc/WinApp.h"
#include "project/AutocadFile.h"
#include "project/LN3File.h"
#include "project/QJ3File.h"
#include "project/tests/QJ3TestSupport.h"
#include "tessam/road/GeoRoad.h"
#include "velmora/resources/VelmoraResource.h"
#include "velmora/tests/QJ3DocTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace fs = std::filesystem;
using qj3_test::AddPolyline;
using velmora::test::DocFixture;
using velmora::test::TestDoc;

namespace {

class QJ3DocAlignmentLinework : public DocFixture {
protected:
  void SetUp() override
  {
    DocFixture::SetUp();
    doc = NewDocument(L".qj3");
    ASSERT_NE(doc, nullptr);
    layer = doc->Project()->CreateNewLayer(L"A", 1, nullptr, nullptr);
  }
  CQJ3File& P() { return *doc->Project(); }
  // A straight alignment north from (0, 0) made current.
  void AddAlignment()
  {
    AddPolyline(P(), layer, {{0, 0, 0, 0}, {10, 0, 0, 0}});
    auto* road = new CGeoRoad();
    road->SetName(CString(L"Road"));
    P().ConvertPolylineToRoad(layer, 0, road, 15.24);
    P().AddAlignment(road, 0xFFFF, 0x100, 0, 0);
    P().SetCurrentAlignmentIndex(0);
    P().DeletePLine(layer, 0);
    P().PurgeDeletedPLines();
  }

  std::unique_ptr<TestDoc> doc;
  std::uint16_t layer = 0;
};

TEST_F(QJ3DocAlignmentLinework, AlignmentItemsNeedACurrentAlignment)
{
  EXPECT_FALSE(doc->Enabled(ID_VIEW_ALIGNMENT_TABLE));
  EXPECT_FALSE(doc->Enabled(ID_ALIGNMENT_REVERSE_STATIONING));
  EXPECT_FALSE(doc->Enabled(ID_ALIGNMENT_EXPORT_RD3));
  P().AddAlignment(new CGeoRoad(), 0xFFFF, 0x100, 0, 0);
  P().SetCurrentAlignmentIndex(0);
  // The alignment and profile tables are not part of the program: nothing would open them.
  EXPECT_FALSE(doc->Enabled(ID_VIEW_ALIGNMENT_TABLE));
  EXPECT_FALSE(doc->Enabled(ID_VIEW_PROFILE_TABLE));
  EXPECT_TRUE(doc->Enabled(ID_ALIGNMENT_REVERSE_STATIONING));
  EXPECT_FALSE(doc->Enabled(ID_ALIGNMENT_EXPORT_RD3)); // no horizontal elements
}

TEST_F(QJ3DocAlignmentLinework, ReversalAsksAndIsUndone)
{
  AddAlignment();
  doc->PushUndoState(700, 701);
  std::vector<std::wstring> asked;
  int answer = IDCANCEL;
  platform::mfc::SetMessageBoxHook([&](HWND, LPCWSTR text, LPCWSTR, UINT) {
    asked.emplace_back(text);
    return answer;
  });
  ASSERT_TRUE(doc->Command(ID_ALIGNMENT_REVERSE_STATIONING));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], L"This will move the point of beginning to the other end of the alignment. Confirm this "
                      L"reversal ?");
  EXPECT_NEAR(P().CurrentAlignment()->StartPtHorizontal().Northing(), 0.0, 1e-9); // cancelled
  EXPECT_EQ(doc->UndoState().textId, 700u);

  answer = IDOK;
  doc->Command(ID_ALIGNMENT_REVERSE_STATIONING);
  EXPECT_NEAR(P().CurrentAlignment()->StartPtHorizontal().Northing(), 10.0, 1e-9);
  EXPECT_EQ(doc->UndoState().textId, static_cast<UINT>(IDS_UNDO_STATIONING_REVERSAL));
  EXPECT_EQ(doc->UndoState().text, L"&Undo stationing reversal\tCtrl+Z");
  doc->Undo();
  ASSERT_NE(P().CurrentAlignment(), nullptr);
  EXPECT_NEAR(P().CurrentAlignment()->StartPtHorizontal().Northing(), 0.0, 1e-9);
}

TEST_F(QJ3DocAlignmentLinework, Rd3ExportKeepsTheWritersCode)
{
  AddAlignment();
  EXPECT_TRUE(doc->Enabled(ID_ALIGNMENT_EXPORT_RD3));
  const fs::path good = Folder() / "out.rd3";
  doc->ExportAlignmentRD3(Wide(good), L"out");
  CGeoRoad back;
  georoad_Error error{};
  ASSERT_TRUE(back.Read(good.wstring().c_str(), &error));
  EXPECT_EQ(back.Name(), CString(L"out"));
  EXPECT_EQ(doc->m_nRD3Error, 0);
  EXPECT_TRUE(Messages().empty());
  const fs::path missing = Folder() / "missing" / "out.rd3";
  doc->ExportAlignmentRD3(Wide(missing), L"out");
  EXPECT_EQ(doc->m_nRD3Error, georoad_ErrorCreate);
  ASSERT_EQ(Messages().size(), 1u) << "the user is told the file was not written";
  EXPECT_NE(Messages()[0].find(missing.wstring()), std::wstring::npos);
}

TEST_F(QJ3DocAlignmentLinework, LineworkItemsFollowTheSelection)
{
  AddPolyline(P(), layer, {{0, 0, 0, 0}, {10, 0, 0, 0}});
  AddPolyline(P(), layer, {{10, 0, 0, 0}, {20, 0, 0, 0}}, true);
  for (UINT id : {ID_LINEWORK_EXPLODE, ID_LINEWORK_JOIN, ID_LINEWORK_CLOSE, ID_LINEWORK_UNCLOSE,
                  ID_LINEWORK_EXPORT_LN3, ID_LINEWORK_EXPORT_DRAWING})
    EXPECT_FALSE(doc->Enabled(id)) << id;
  // Labels alone are enough for a drawing.
  P().AddLabel(L"kerb", layer, geo_nee{5, 5, 0}, 1.0, 0.0, 0, 0);
  P().SelectLabel(layer, 0);
  EXPECT_TRUE(doc->Enabled(ID_LINEWORK_EXPORT_DRAWING));
  EXPECT_FALSE(doc->Enabled(ID_LINEWORK_EXPORT_LN3));
  EXPECT_TRUE(doc->Enabled(ID_LINEWORK_SELECT_ALL));
  EXPECT_TRUE(doc->Enabled(ID_LINEWORK_IMPORT_LN3));
  EXPECT_TRUE(doc->Enabled(ID_LINEWORK_IMPORT_DRAWING));
  P().SelectPLine(layer, 0);
  EXPECT_TRUE(doc->Enabled(ID_LINEWORK_EXPLODE));
  EXPECT_TRUE(doc->Enabled(ID_LINEWORK_CLOSE));
  EXPECT_FALSE(doc->Enabled(ID_LINEWORK_UNCLOSE));
  EXPECT_FALSE(doc->Enabled(ID_LINEWORK_JOIN));
  doc->Command(ID_LINEWORK_CLOSE);
  EXPECT_TRUE(P().PLineClosed(layer, 0));
  EXPECT_EQ(doc->UndoState().text, L"&Undo Close Polyline\tCtrl+Z");
  EXPECT_FALSE(doc->Enabled(ID_LINEWORK_CLOSE));
  EXPECT_TRUE(doc->Enabled(ID_LINEWORK_UNCLOSE));
  doc->Command(ID_LINEWORK_UNCLOSE);
  EXPECT_FALSE(P().PLineClosed(layer, 0));
  EXPECT_EQ(doc->UndoState().text, L"&Undo Unclose Polyline\tCtrl+Z");

  P().ClearSelection(qjfile_AllLayers, qjfile_MainSelection);
  doc->Command(ID_LINEWORK_SELECT_ALL);
  EXPECT_EQ(P().TotalNumberSelectedPLines(), 2u);
  EXPECT_TRUE(doc->Enabled(ID_LINEWORK_JOIN));
  EXPECT_FALSE(doc->Enabled(ID_LINEWORK_EXPLODE));
  EXPECT_EQ(doc->UndoState().text, L"&Undo Unclose Polyline\tCtrl+Z"); // selecting takes no step
}

TEST_F(QJ3DocAlignmentLinework, JoinReportsWhatItCannotJoin)
{
  AddPolyline(P(), layer, {{0, 0, 0, 0}, {10, 0, 0, 0}});
  AddPolyline(P(), layer, {{10.002, 0, 0, 0}, {20, 0, 0, 0}});
  const std::uint16_t other = P().CreateNewLayer(L"B", 2, nullptr, nullptr);
  AddPolyline(P(), other, {{20, 0, 0, 0}, {30, 0, 0, 0}});
  P().SelectPLine(layer, 0);
  P().SelectPLine(layer, 1);
  doc->Command(ID_LINEWORK_JOIN);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0], L"Polylines are not contiguous!");
  EXPECT_FALSE(doc->UndoState().enabled);
  P().SelectPLine(other, 0);
  doc->Command(ID_LINEWORK_JOIN);
  ASSERT_EQ(Messages().size(), 2u);
  EXPECT_EQ(Messages()[1], L"All polylines must all be on same layer!");
  EXPECT_EQ(P().NumberOfPLines(layer, 1), 2);

  // Within the tolerance: one polyline, one undo step.
  P().SetPLineVertex(layer, 1, 0, geo_nee{10.0005, 0, 0}, 0.0);
  P().DeselectPLine(other, 0);
  doc->Command(ID_LINEWORK_JOIN);
  EXPECT_EQ(Messages().size(), 2u);
  EXPECT_EQ(P().NumberOfPLines(layer, 1), 1);
  EXPECT_EQ(doc->UndoState().text, L"&Undo join polyline\tCtrl+Z");
  doc->Command(ID_LINEWORK_EXPLODE);
  EXPECT_EQ(P().NumberOfPLines(layer, 1), 2);
  EXPECT_EQ(doc->UndoState().text, L"&Undo explode polyline\tCtrl+Z");
}

// A view of the document that only notes the hints it is updated with.
class LineworkHintSpy : public CView {
public:
  void OnDraw(CDC*) override {}
  void OnUpdate(CView*, LPARAM hint, CObject*) override { hints.push_back(hint); }
  std::vector<LPARAM> hints;
};

// Each linework command from the menu that changes the polylines tells the views, as the plan
// view's context menu items do, so that none goes on drawing the polylines as they were.
TEST_F(QJ3DocAlignmentLinework, EveryLineworkChangeTellsTheViews)
{
  // Three polylines end to end, the first of three vertices.
  AddPolyline(P(), layer, {{0, 0, 0, 0}, {5, 0, 0, 0}, {10, 5, 0, 0}});
  AddPolyline(P(), layer, {{10, 5, 0, 0}, {20, 5, 0, 0}});
  AddPolyline(P(), layer, {{20, 5, 0, 0}, {30, 5, 0, 0}});
  // The fixture owns the document: the spy leaving it must not close it as a last view would.
  doc->m_bAutoDelete = FALSE;
  LineworkHintSpy spy;
  doc->AddView(&spy);
  const struct {
    UINT id;
    std::vector<std::uint16_t> selected;
    std::function<bool()> done;
  } cases[] = {
      {ID_LINEWORK_CLOSE, {0}, [&] { return P().PLineClosed(layer, 0) != 0; }},
      {ID_LINEWORK_UNCLOSE, {0}, [&] { return P().PLineClosed(layer, 0) == 0; }},
      {ID_LINEWORK_EXPLODE, {0}, [&] { return P().NumberOfPLines(layer, 1) == 4; }},
      {ID_LINEWORK_JOIN, {2, 3}, [&] { return P().NumberOfPLines(layer, 1) == 3; }},
  };
  for (const auto& c : cases) {
    P().ClearSelection(qjfile_AllLayers, qjfile_MainSelection);
    for (std::uint16_t pline : c.selected)
      P().SelectPLine(layer, pline);
    ASSERT_TRUE(doc->Enabled(c.id)) << c.id;
    spy.hints.clear();
    doc->Command(c.id);
    ASSERT_TRUE(c.done()) << c.id;
    EXPECT_EQ(spy.hints.size(), 1u) << c.id << ": the views are told once";
  }
  doc->RemoveView(&spy);
}

// A polyline of one vertex has no segment to explode or offset: the menu does not offer either,
// as the plan view's context menu does not, and neither takes it away or copies it unmoved.
TEST_F(QJ3DocAlignmentLinework, ASingleVertexPolylineIsNeitherExplodedNorOffset)
{
  AddPolyline(P(), layer, {{5, 5, 1, 0}});
  P().SelectPLine(layer, 0);
  doc->PushUndoState(700, 701);
  EXPECT_FALSE(doc->Enabled(ID_OFFSET_POLYLINE));
  EXPECT_FALSE(doc->Enabled(ID_LINEWORK_EXPLODE));
  doc->Command(ID_LINEWORK_EXPLODE); // a command that comes all the same
  ASSERT_EQ(P().NumberOfPLines(layer, 1), 1);
  EXPECT_EQ(P().PLineVCount(layer, 0), 1);
  EXPECT_EQ(P().PLineNEZ(layer, 0, 0).elev, 1.0);
  EXPECT_EQ(doc->UndoState().textId, 700u) << "no step for a change not made";
  // With a second vertex both are offered again.
  P().AddPLineVertex(layer, 0, geo_nee{5, 15, 1}, 0.0);
  EXPECT_TRUE(doc->Enabled(ID_OFFSET_POLYLINE));
  EXPECT_TRUE(doc->Enabled(ID_LINEWORK_EXPLODE));
}

TEST_F(QJ3DocAlignmentLinework, Ln3LineworkGoesOutAndComesBackAsOneUndoStep)
{
  AddPolyline(P(), layer, {{0, 0, 1, 0}, {10, 0, 2, 0.25}, {10, 10, 3, 0}});
  P().SelectPLine(layer, 0);
  EXPECT_TRUE(doc->Enabled(ID_LINEWORK_EXPORT_LN3));
  const fs::path file = Folder() / "lines.ln3";
  doc->ExportLineworkLN3(Wide(file), L"lines");
  ASSERT_TRUE(fs::exists(file));

  auto other = NewDocument(L".qj3");
  other->ImportLineworkLN3(Wide(file));
  const std::uint16_t a = other->Project()->NamedLayerIndex(L"A");
  ASSERT_NE(a, 0xFFFF);
  EXPECT_EQ(other->Project()->NumberOfPLines(a, 0), 1);
  EXPECT_EQ(other->Project()->PLineBulge(a, 0, 1), 0.25);
  EXPECT_EQ(other->UndoState().text, L"&Undo add linework\tCtrl+Z");
  other->Undo();
  EXPECT_EQ(other->Project()->NumberOfPLines(qjfile_AllLayers, 0), 0);

  // A file that does not read changes nothing and keeps the reader's code.
  auto third = NewDocument(L".qj3");
  third->ImportLineworkLN3(Wide(Folder() / "missing.ln3"));
  EXPECT_EQ(third->m_nLN3Error, static_cast<std::int32_t>(lnfile_eReadError));
  EXPECT_FALSE(third->UndoState().enabled);
  EXPECT_TRUE(Messages().empty());
}

TEST_F(QJ3DocAlignmentLinework, DrawingLineworkAndTextsAreAdded)
{
  AddPolyline(P(), layer, {{0, 0, 0, 0}, {10, 0, 0, 0.5}, {10, 10, 0, 0}});
  P().AddLabel(L"kerb", layer, geo_nee{5, 5, 0}, 1.0, 0.0, 0, 0);
  P().SelectPLine(layer, 0);
  P().SelectLabel(layer, 0);
  const fs::path file = Folder() / "lines.dxf";
  CAutocadFile writer(1.0);
  qjfile_Error error = qjfile_NoError;
  ASSERT_TRUE(writer.Write(file.wstring().c_str(), &error, &P(), autocad_WriteSelectedLinework));

  auto other = NewDocument(L".qj3");
  other->ImportLineworkDrawing(Wide(file));
  const std::uint16_t a = other->Project()->NamedLayerIndex(L"A");
  ASSERT_NE(a, 0xFFFF);
  ASSERT_EQ(other->Project()->NumberOfPLines(a, 0), 1);
  EXPECT_NEAR(other->Project()->PLineBulge(a, 0, 1), 0.5, 1e-9);
  EXPECT_EQ(other->Project()->NumberOfLabels(a), 1);
  EXPECT_EQ(other->UndoState().text, L"&Undo add linework\tCtrl+Z");
  EXPECT_TRUE(Messages().empty());

  // A DWG drawing is refused with the library's message; the project is as it was, with no step.
  const fs::path dwg = Folder() / "lines.dwg";
  std::ofstream(dwg) << "AC1032";
  auto third = NewDocument(L".qj3");
  third->ImportLineworkDrawing(Wide(dwg));
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_FALSE(Messages()[0].empty());
  EXPECT_EQ(third->Project()->NumberOfPLines(qjfile_AllLayers, 0), 0);
  EXPECT_FALSE(third->UndoState().enabled);
  EXPECT_FALSE(third->IsModified());
}

} // namespace
