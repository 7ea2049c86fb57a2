// The project document's alignment import commands driven through the command routing, with the
// file dialog answered by typing into it and the question answered through the message-box hook.
#include "platform/gui/CommDlg.h"
#include "platform/mfc/WinApp.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/tests/road/RoadSurfaceSupport.h"
#include "testsupport/ModalScript.h"
#include "velmora/resources/ProjectLinkResource.h"
#include "velmora/tests/QJ3DocTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using velmora::test::DocFixture;

class QJ3DocAlignmentImports : public DocFixture {
protected:
  // An RD3 file of a straight road of the given name and length.
  CString Road(const char* file, const wchar_t* name, double length)
  {
    CGeoRoad road;
    roadtest::StraightRoad(road, length);
    road.SetName(CString(name));
    georoad_Error error{};
    EXPECT_EQ(road.Write(Wide(Folder() / file).GetString(), &error), 1);
    return Wide(Folder() / file);
  }

  // Runs the command with the file dialog given `typed` as its file name.
  void RunWithFileName(velmora::test::TestDoc& doc, UINT command, const CString& typed)
  {
    testsupport::ModalScript script;
    script.Run({[typed] {
      HWND dialog = ::GetActiveWindow();
      ::SetDlgItemTextW(dialog, platform::gui::kFileNameEditId, typed.GetString());
      ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    }});
    EXPECT_TRUE(doc.Command(command));
    EXPECT_FALSE(script.GaveUp()) << "the file dialog needed cancelling";
  }
};

} // namespace

TEST_F(QJ3DocAlignmentImports, RD3CommandAsksAboutTheSameNameAndTakesACheckpoint)
{
  const CString file = Road("main.rd3", L"Main", 300);
  auto doc = NewDocument(L".qj3");
  ASSERT_TRUE(doc);
  auto* existing = new CGeoRoad();
  roadtest::StraightRoad(*existing, 100);
  existing->SetName(CString(L"Main"));
  doc->m_pQJ3File->AddAlignment(existing, 0xFFFF, 0x100, 0, 0);

  std::vector<std::wstring> asked;
  platform::mfc::SetMessageBoxHook([&](HWND, LPCWSTR text, LPCWSTR, UINT type) {
    asked.emplace_back(text ? text : L"");
    EXPECT_EQ(type & 0x0F, UINT(MB_YESNOCANCEL));
    return IDYES;
  });
  RunWithFileName(*doc, ID_IMPORT_ALIGNMENT_RD3, file);

  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], L"A road surface with name \"Main\" already exists! Overwrite?");
  ASSERT_EQ(doc->m_pQJ3File->NumberOfAlignments(), 1u);
  EXPECT_NEAR(doc->m_pQJ3File->Alignment(0)->EndStationHorizontal(), 300.0, 1e-6);
  EXPECT_EQ(doc->m_pQJ3File->CurrentAlignmentIndex(), 0u);
  EXPECT_EQ(doc->UndoState().textId, UINT(IDS_UNDO_IMPORT_ALIGNMENT));
}

// A file that does not read is told as every import from a file tells it, and as nothing came in
// there is no undo step: an Undo would otherwise seem to do nothing.
TEST_F(QJ3DocAlignmentImports, RD3CommandThatReadsNothingSaysSoAndTakesNoCheckpoint)
{
  std::ofstream(Folder() / "broken.rd3") << "not a road";
  auto doc = NewDocument(L".qj3");
  ASSERT_TRUE(doc);
  const int undoBefore = doc->CurrentUndoIndex();
  const UINT undoTextBefore = doc->UndoState().textId;
  RunWithFileName(*doc, ID_IMPORT_ALIGNMENT_RD3, Wide(Folder() / "broken.rd3"));
  EXPECT_EQ(doc->m_pQJ3File->NumberOfAlignments(), 0u);
  EXPECT_NE(doc->m_nRD3Error, 0);
  CString said;
  said.Format(L"The file %s could not be read (RD3 file error %d).",
              Wide(Folder() / "broken.rd3").GetString(), doc->m_nRD3Error);
  EXPECT_EQ(Messages(), (std::vector<std::wstring>{said.GetString()}));
  EXPECT_EQ(doc->CurrentUndoIndex(), undoBefore);
  EXPECT_EQ(doc->UndoState().textId, undoTextBefore);
  EXPECT_FALSE(doc->IsModified());
}

// An import that takes no alignment (its file unreadable, or its name the project's and the
// question answered No or Cancel) leaves the undo list as it was, so the Redo of the step undone
// before it is still there and brings that step back; one that adds or overwrites is its own step.
TEST_F(QJ3DocAlignmentImports, RD3CommandTakesACheckpointOnlyWhenItTookAnAlignment)
{
  const CString first = Road("first.rd3", L"Main", 100);
  const CString main = Road("main.rd3", L"Main", 300);
  const CString side = Road("side.rd3", L"Side", 50);
  const CString extra = Road("extra.rd3", L"Extra", 80);
  std::ofstream(Folder() / "broken.rd3") << "not a road";
  const struct {
    const char* what;
    CString file;
    int answer;
    bool checkpoint;
  } cases[] = {
      {"unreadable", Wide(Folder() / "broken.rd3"), IDYES, false},
      {"name taken, No", main, IDNO, false},
      {"name taken, Cancel", main, IDCANCEL, false},
      {"overwritten in place", main, IDYES, true},
      {"added", extra, IDYES, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto doc = NewDocument(L".qj3");
    ASSERT_TRUE(doc);
    // A first step, then one taken and undone: its Redo is what a later step would drop.
    RunWithFileName(*doc, ID_IMPORT_ALIGNMENT_RD3, first);
    RunWithFileName(*doc, ID_IMPORT_ALIGNMENT_RD3, side);
    ASSERT_EQ(doc->m_pQJ3File->NumberOfAlignments(), 2u);
    doc->Undo();
    ASSERT_EQ(doc->m_pQJ3File->NumberOfAlignments(), 1u);
    ASSERT_TRUE(doc->RedoState().enabled);
    const int undoBefore = doc->CurrentUndoIndex();

    platform::mfc::SetMessageBoxHook([&](HWND, LPCWSTR, LPCWSTR, UINT) { return c.answer; });
    RunWithFileName(*doc, ID_IMPORT_ALIGNMENT_RD3, c.file);
    EXPECT_EQ(doc->CurrentUndoIndex() != undoBefore, c.checkpoint);
    EXPECT_EQ(doc->RedoState().enabled, !c.checkpoint);
    if (!c.checkpoint) {
      doc->Redo();
      EXPECT_EQ(doc->m_pQJ3File->NumberOfAlignments(), 2u) << "the Redo did not bring the undone import back";
    }
  }
}

// The current alignment is the one the machines follow: an import that takes no alignment (its
// file unreadable, or its name the project's and the question answered No or Cancel) leaves it
// current, and one that only overwrites an alignment in place makes that one current, not the
// project's last.
TEST_F(QJ3DocAlignmentImports, RD3CommandMakesCurrentOnlyTheAlignmentItTook)
{
  const CString main = Road("main.rd3", L"Main", 300);
  const CString side = Road("side.rd3", L"Side", 50);
  std::ofstream(Folder() / "broken.rd3") << "not a road";
  const struct {
    const char* what;
    CString file;
    int answer;
    std::uint16_t currentBefore, currentAfter, alignments;
  } cases[] = {
      {"unreadable", Wide(Folder() / "broken.rd3"), IDYES, 0, 0, 2},
      {"name taken, No", main, IDNO, 0, 0, 2},
      {"name taken, Cancel", main, IDCANCEL, 0, 0, 2},
      {"overwritten in place", main, IDYES, 1, 0, 2},
      {"added", side, IDYES, 0, 2, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto doc = NewDocument(L".qj3");
    ASSERT_TRUE(doc);
    for (const wchar_t* name : {L"Main", L"Last"}) {
      auto* road = new CGeoRoad();
      roadtest::StraightRoad(*road, 100);
      road->SetName(CString(name));
      ASSERT_TRUE(doc->m_pQJ3File->AddAlignment(road, 0xFFFF, 0x100, 0, 0));
    }
    doc->m_pQJ3File->SetCurrentAlignmentIndex(c.currentBefore);
    platform::mfc::SetMessageBoxHook([&](HWND, LPCWSTR, LPCWSTR, UINT) { return c.answer; });
    RunWithFileName(*doc, ID_IMPORT_ALIGNMENT_RD3, c.file);
    EXPECT_EQ(doc->m_pQJ3File->NumberOfAlignments(), c.alignments);
    EXPECT_EQ(doc->m_pQJ3File->CurrentAlignmentIndex(), c.currentAfter);
  }
}
