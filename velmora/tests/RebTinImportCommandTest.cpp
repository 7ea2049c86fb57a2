// TIN > Import TIN > "From REB triangle file (*.REB)...": the open dialog, the REB reader and the
// new current TIN named by the file, with its undo step.
#include "platform/gui/CommDlg.h"
#include "project/QJ3File.h"
#include "tessam/GeoTIN.h"
#include "testsupport/ModalScript.h"
#include "velmora/resources/ProjectLinkResource.h"
#include "velmora/tests/QJ3DocTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

using velmora::test::DocFixture;

namespace {

// Four points, two triangles, one break line and a record of another type, CR LF lines.
const char kReb[] = "45      1          0         0      1000\r\n"
                    "45      2      10000         0      2000\r\n"
                    "45      3      10000     10000      3000\r\n"
                    "45      4          0     10000      4000\r\n"
                    "12 job record\r\n"
                    "58                           1         2         3\r\n"
                    "58                           1         3         4\r\n"
                    "49                 1         3\r\n";

// Each test writes a small REB file into the fixture's folder, drives the import command through
// its real open dialog, and then checks the document's project and the messages shown. RunWithFile
// is the shared path: the document and the file must exist as the test wants them before it is
// called, and the results can be read as soon as it returns.
class RebTinImportCommand : public DocFixture {
protected:
  void RunWithFile(velmora::test::TestDoc& doc, const std::filesystem::path& file)
  {
    testsupport::ModalScript script;
    // The step is handed over before the command starts, because the command does not return until
    // the dialog has closed. It runs while the dialog is up, so it holds its own copy of the path.
    script.Run({[typed = file.wstring()] {
      // The dialog is the active window while it runs modally. OK is posted, not sent, so this
      // step returns before the dialog handles it.
      HWND dialog = ::GetActiveWindow();
      ::SetDlgItemTextW(dialog, platform::gui::kFileNameEditId, typed.c_str());
      ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    }});
    // A failed ASSERT leaves only this method; the calling test carries on with its own checks.
    ASSERT_TRUE(doc.Command(ID_TIN_IMPORT_REB));
    EXPECT_FALSE(script.GaveUp()) << "the open dialog needed cancelling";
  }
};

} // namespace

TEST_F(RebTinImportCommand, AddsTheFilesTinAsCurrentAndUndoRemovesIt)
{
  auto doc = NewDocument(L".qj3");
  ASSERT_NE(doc, nullptr);
  const auto file = Folder() / "ground.reb";
  // The temporary stream is destroyed at the end of this statement, so the file is flushed and
  // closed before the import opens it. Binary mode keeps the CR LF pairs as written.
  std::ofstream(file, std::ios::binary) << kReb;
  RunWithFile(*doc, file);
  ASSERT_EQ(doc->Project()->NumberOfTins(), 1u);
  CGeoTIN* tin = doc->Project()->CurrentTin();
  ASSERT_NE(tin, nullptr);
  // The TIN takes the file's name without its folder and extension.
  EXPECT_STREQ(tin->Name().GetString(), L"ground");
  EXPECT_EQ(tin->NumberOfPoints(), 4u);
  EXPECT_EQ(tin->NumberOfTriangles(), 2u);
  // Coordinates in the file are thousandths of the project's unit: 10000 is read as 10.0.
  EXPECT_DOUBLE_EQ(tin->MaxNorthing(), 10.0);
  EXPECT_EQ(doc->UndoState().textId, static_cast<UINT>(IDS_UNDO_IMPORT_TRIANGLES));
  doc->Undo();
  EXPECT_EQ(doc->Project()->NumberOfTins(), 0u);
}

// Triangles that name points the file does not hold are left out and counted to the user; a file
// left with no triangle adds no TIN and says so.
TEST_F(RebTinImportCommand, RecordsNamingMissingPointsAreReportedAndNoTriangleAddsNoTin)
{
  // All cases share points 1 to 3, so a record naming point 9 has no point to refer to. In the
  // first case 1-2-3 stays and 1-3-9 is dropped, which still gives one TIN.
  const struct {
    const char* what;
    const char* records;
    std::size_t tins;
    std::vector<std::wstring> said;
  } cases[] = {
      {"one triangle of two names a missing point",
       "58                           1         2         3\r\n58                           1         3       "
       "  9\r\n",
       1,
       {L"1 triangle or break line records name a point the file does not hold and were left out."}},
      {"every triangle names a missing point",
       "58                           1         2         9\r\n",
       0,
       {L"1 triangle or break line records name a point the file does not hold and were left out.",
        L"The file holds no triangle whose points it holds: no TIN was imported."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new document for each case, so the TIN count starts from zero.
    auto doc = NewDocument(L".qj3");
    ASSERT_NE(doc, nullptr);
    const auto file = Folder() / "missing-points.reb";
    std::ofstream(file, std::ios::binary) << "45      1          0         0      1000\r\n"
                                             "45      2      10000         0      2000\r\n"
                                             "45      3      10000     10000      3000\r\n"
                                          << c.records;
    // Messages gather across the cases, so only those added after this mark belong to this run.
    const std::size_t before = Messages().size();
    RunWithFile(*doc, file);
    EXPECT_EQ(doc->Project()->NumberOfTins(), c.tins);
    const std::vector<std::wstring> said(Messages().begin() + static_cast<std::ptrdiff_t>(before),
                                         Messages().end());
    // Comparing whole lists also fails on an extra message or a different order.
    EXPECT_EQ(said, c.said);
  }
}

// A file that stops early imports what it read before and says that the rest was not read.
TEST_F(RebTinImportCommand, AFileThatEndsEarlyIsReportedWithTheTinOfWhatWasRead)
{
  auto doc = NewDocument(L".qj3");
  ASSERT_NE(doc, nullptr);
  const auto file = Folder() / "cut.reb";
  // The last record stops after its second point number, with no third number and no line end.
  std::ofstream(file, std::ios::binary) << "45      1          0         0      1000\r\n"
                                           "45      2      10000         0      2000\r\n"
                                           "45      3      10000     10000      3000\r\n"
                                           "58                           1         2         3\r\n"
                                           "58                           1         3   ";
  const std::size_t before = Messages().size();
  RunWithFile(*doc, file);
  ASSERT_EQ(doc->Project()->NumberOfTins(), 1u);
  // Only the complete 1-2-3 triangle counts.
  EXPECT_EQ(doc->Project()->Tin(0)->NumberOfTriangles(), 1u);
  const std::vector<std::wstring> said(Messages().begin() + static_cast<std::ptrdiff_t>(before),
                                       Messages().end());
  // The cut record is reported once, as an early end, and not also as a record naming a missing
  // point.
  EXPECT_EQ(said, (std::vector<std::wstring>{
                      L"The file ends early (an empty or cut record): the records after it were not read."}));
}

TEST_F(RebTinImportCommand, UnreadableFileAddsNothing)
{
  auto doc = NewDocument(L".qj3");
  ASSERT_NE(doc, nullptr);
  // This path is never created. The dialog must still close on OK and the command must still
  // return true.
  RunWithFile(*doc, Folder() / "missing.reb");
  EXPECT_EQ(doc->Project()->NumberOfTins(), 0u);
}
