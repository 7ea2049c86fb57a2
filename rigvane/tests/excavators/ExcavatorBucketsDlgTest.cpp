// The excavator attachments page in the running setup wizard, with clicks: the list of the
// record's attachments with their widths and lengths in the user's length unit, New and Edit
// through an editor of the test (the bucket definition's place), Delete after its question, and
// Next making the selected attachment current.
#include "rigvane/excavators/ExcavatorBucketsDlg.h"

#include "pemrin/BitmapButton.h"
#include "pemrin/QuantityUnits.h"
#include "rigvane/tests/excavators/AttachmentListSupport.h"
#include "rigvane/tests/excavators/ExcavatorPagesTestSupport.h"
#include "testsupport/ModalScript.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace excavator_buckets_page_test {

using Page = CExcavatorBucketsDlg;
using attachmentlisttest::Attachment;
using attachmentlisttest::Column;
using attachmentlisttest::Names;
using attachmentlisttest::SelectRow;

// Each test writes an excavator record with Store, opens the page over it, drives it by clicks,
// and then compares the list on screen with the record read back from the file. Store has to come
// before Open, because the page fills its list from the record when it is shown. The three members
// at the end are shared with the editor installed by Open: a test sets the answer through them and
// reads back what the page asked for.
class ExcavatorBucketsPageTest : public excavatorpagetest::ExcavatorPagesFixture {
protected:
  void SetUp() override
  {
    ExcavatorPagesFixture::SetUp();
    // The unit setting lives in a singleton and outlasts a test. The width and length test leaves
    // it on feet, so each test starts by putting it back to metres.
    CQuantityUnits::Instance()->SetLength(length_Meters);
  }
  // `current` is stored as given and is not checked against the names in `attachments`.
  void Store(std::vector<XMLExcavatorAttachment> attachments, const wchar_t* current)
  {
    XMLExcavator excavator;
    excavator.Attachments = std::move(attachments);
    excavator.CurrentBucket = current;
    WriteExcavator(excavator);
  }
  // The editor of the test: records the names it was asked for and answers with `result`.
  Page* Open()
  {
    // The editor captures the fixture, not copies of its members, so a test may change `result` or
    // `editorAnswer` after Open and the next click uses the new values.
    return OpenOn<Page>([this](Page& page) {
      page.SetAttachmentEditor([this](const CString& name, XMLExcavatorAttachment& attachment, CWnd*) {
        asked.emplace_back(name.GetString());
        // The attachment is overwritten even when the answer is IDCANCEL, so the cancel test also
        // shows that the page drops what a cancelled editor left in it.
        attachment = result;
        return editorAnswer;
      });
    });
  }
  // The search starts before the first row, and the result is -1 when no row is selected.
  static int Selected(Page& page) { return page.List().GetNextItem(-1, LVNI_SELECTED); }

  std::vector<std::wstring> asked;
  XMLExcavatorAttachment result = Attachment(L"From editor", 2.0, 2.5);
  INT_PTR editorAnswer = IDOK;
};

TEST_F(ExcavatorBucketsPageTest, WithNoAttachmentsTheListIsEmptyAndNextWritesNothing)
{
  WriteExcavator(XMLExcavator{});
  Page* page = Open();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->List().GetItemCount(), 0);
  EXPECT_EQ(Text(SheetWindow()), L"Excavator Attachments");
  // Taken after the page has opened, so the comparison covers only what Next does.
  const std::wstring before = FileText();
  PressNext();
  EXPECT_EQ(ActivePage(), after);
  EXPECT_EQ(FileText(), before);
}

TEST_F(ExcavatorBucketsPageTest, TheListShowsTheColumnsAndChoosesTheCurrentAttachment)
{
  // The current attachment is the second one, so a page that simply chose the first row would
  // fail.
  Store({Attachment(L"Ditch", 1.2345, 0.9), Attachment(L"Trench", 0.6, 1.1)}, L"Trench");
  Page* page = Open();
  ASSERT_NE(page, nullptr);
  CHeaderCtrl* header = page->List().GetHeaderCtrl();
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->GetItemCount(), 3);
  EXPECT_EQ(Column(*page, 0), (std::vector<std::wstring>{L"Ditch", L"Trench"}));
  EXPECT_EQ(Selected(*page), 1) << "the current attachment's row is chosen";
  // The list control keeps its selection mark apart from the selected state, so both are checked.
  EXPECT_EQ(page->List().GetSelectionMark(), 1);
  ASSERT_NE(page->Button(Page::kNew), nullptr);
  EXPECT_EQ(Text(page->Button(Page::kNew)->m_hWnd), L"New...");
  EXPECT_EQ(Text(page->Button(Page::kEdit)->m_hWnd), L"Edit...");
  EXPECT_EQ(Text(page->Button(Page::kDelete)->m_hWnd), L"Delete");
}

TEST_F(ExcavatorBucketsPageTest, WidthAndLengthShowWithThreeDecimalsInTheUsersLengthUnit)
{
  // In metres 1.2345 shows as 1.234, because the nearest double lies just below the halfway point.
  // In feet, 1.2345 / 0.3048 = 4.0502 and 2.0 / 0.3048 = 6.5617, which show as 4.050 and 6.562.
  const struct {
    units_Length unit;
    const wchar_t* width;
    const wchar_t* length;
  } cases[] = {{length_Meters, L"1.234m", L"2.000m"}, {length_Feet, L"4.050'", L"6.562'"}};
  Store({Attachment(L"Ditch", 1.2345, 2.0)}, L"Ditch");
  Page* page = Open();
  ASSERT_NE(page, nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    CQuantityUnits::Instance()->SetLength(c.unit);
    // The rows hold text already formatted, so the list is filled again after the unit changes.
    page->FillAttachmentList();
    EXPECT_EQ(Column(*page, 1), std::vector<std::wstring>{c.width});
    EXPECT_EQ(Column(*page, 2), std::vector<std::wstring>{c.length});
  }
}

TEST_F(ExcavatorBucketsPageTest, EditingTheSecondOfThreeReplacesItAndMakesItCurrent)
{
  Store({Attachment(L"A"), Attachment(L"B"), Attachment(L"C")}, L"A");
  Page* page = Open();
  ASSERT_NE(page, nullptr);
  // The selected row differs from the current attachment A, which shows that Edit goes by the
  // selection and not by CurrentBucket.
  SelectRow(*page, 1);
  result = Attachment(L"B2", 0.75, 1.25);
  Click(*page, Page::kEdit);
  EXPECT_EQ(asked, std::vector<std::wstring>{L"B"});
  const XMLExcavator excavator = ReadExcavator();
  EXPECT_EQ(Names(excavator), (std::vector<std::wstring>{L"A", L"B2", L"C"}));
  // 0.75 has an exact binary form, so it can be compared for equality after the trip through the
  // file.
  EXPECT_EQ(excavator.Attachments[1].Width, 0.75);
  EXPECT_EQ(excavator.CurrentBucket, L"B2");
  EXPECT_EQ(Column(*page, 0), (std::vector<std::wstring>{L"A", L"B2", L"C"}));
  EXPECT_EQ(Selected(*page), 1);
}

TEST_F(ExcavatorBucketsPageTest, NewAppendsTheAttachmentAsLastAndCurrent)
{
  Store({Attachment(L"A"), Attachment(L"B")}, L"A");
  Page* page = Open();
  ASSERT_NE(page, nullptr);
  Click(*page, Page::kNew);
  EXPECT_EQ(asked, std::vector<std::wstring>{L""}) << "a new attachment starts without a name";
  const XMLExcavator excavator = ReadExcavator();
  EXPECT_EQ(Names(excavator), (std::vector<std::wstring>{L"A", L"B", L"From editor"}));
  EXPECT_EQ(excavator.CurrentBucket, L"From editor");
  EXPECT_EQ(Selected(*page), 2);
}

TEST_F(ExcavatorBucketsPageTest, ACancelledEditorChangesNothing)
{
  Store({Attachment(L"A"), Attachment(L"B")}, L"A");
  Page* page = Open();
  ASSERT_NE(page, nullptr);
  const std::wstring before = FileText();
  editorAnswer = IDCANCEL;
  Click(*page, Page::kNew);
  SelectRow(*page, 1);
  Click(*page, Page::kEdit);
  // Both clicks reached the editor, so the unchanged file is due to its answer and not to a button
  // that did nothing.
  EXPECT_EQ(asked.size(), 2u);
  EXPECT_EQ(FileText(), before);
}

TEST_F(ExcavatorBucketsPageTest, WithoutAnEditorNewAndEditAreDisabled)
{
  Store({Attachment(L"A")}, L"A");
  // An empty editor takes the place of the default one. Delete needs no editor and stays enabled.
  Page* page = OpenOn<Page>([](Page& made) { made.SetAttachmentEditor({}); });
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(page->m_hWnd, Page::kNew)));
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(page->m_hWnd, Page::kEdit)));
  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(page->m_hWnd, Page::kDelete)));
}

TEST_F(ExcavatorBucketsPageTest, TheBucketWizardIsTheEditorUnlessOneIsSet)
{
  Store({Attachment(L"A")}, L"A");
  Page* page = OpenOn<Page>();
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(page->m_hWnd, Page::kNew)));
  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(page->m_hWnd, Page::kEdit)));
}

// New through the bucket wizard itself, run modally over the page and driven by its sheet's
// buttons: Finish stores the defined attachment as the last and current one, Cancel leaves the
// file as it was.
TEST_F(ExcavatorBucketsPageTest, NewRunsTheBucketWizardAndStoresWhatItFinishedWith)
{
  for (const bool finish : {true, false}) {
    SCOPED_TRACE(finish);
    // The second pass must close the wizard left open by the first before the record is written
    // again.
    CloseWizard();
    Store({Attachment(L"A")}, L"A");
    const std::wstring before = FileText();
    Page* page = OpenOn<Page>();
    ASSERT_NE(page, nullptr);
    HWND wizard = nullptr;
    // `wizard` is captured by reference because the first script step fills it in, before any step
    // presses a button.
    const auto press = [&](int id) { sorviktxtest::ClickCentre(::GetDlgItem(wizard, id)); };
    // The click on New does not return until the modal wizard closes, so the steps are queued
    // beforehand and run while it is open.
    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    script.Run({[&] {
                  wizard = ::GetActiveWindow();
                  // The name box belongs to the current page, not to the sheet, so the page's
                  // window is fetched first. The name must be set before Next, which refuses an
                  // empty one.
                  HWND dimensions =
                      reinterpret_cast<HWND>(::SendMessageW(wizard, PSM_GETCURRENTPAGEHWND, 0, 0));
                  ::SetWindowTextW(::GetDlgItem(dimensions, 13540), L"Fresh");
                },
                [&] { press(ID_WIZNEXT); }, [&] { press(ID_WIZNEXT); },
                [&] { press(finish ? ID_WIZFINISH : IDCANCEL); }});
    Click(*page, Page::kNew);
    EXPECT_FALSE(script.GaveUp());
    if (!finish) {
      // Cancel comes on the last page, after a name was entered and two pages were passed, and
      // still nothing is written.
      EXPECT_EQ(FileText(), before);
      continue;
    }
    const XMLExcavator stored = ReadExcavator();
    EXPECT_EQ(Names(stored), (std::vector<std::wstring>{L"A", L"Fresh"}));
    EXPECT_EQ(stored.CurrentBucket, L"Fresh");
    EXPECT_EQ(Column(*page, 0), (std::vector<std::wstring>{L"A", L"Fresh"}));
  }
}

TEST_F(ExcavatorBucketsPageTest, DeletingTheCurrentAttachmentKeepsCurrentBucketAndHighlightsTheFirstRow)
{
  Store({Attachment(L"A"), Attachment(L"B"), Attachment(L"C")}, L"B");
  Page* page = Open();
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(Selected(*page), 1);
  // The same click is made twice, first answered No and then Yes, so the deletion is shown to
  // depend on the answer alone.
  answer = IDNO;
  Click(*page, Page::kDelete);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"Delete attachment.\nAre you sure?");
  EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
  EXPECT_EQ(Names(ReadExcavator()), (std::vector<std::wstring>{L"A", L"B", L"C"})) << "No keeps it";

  answer = IDYES;
  Click(*page, Page::kDelete);
  const XMLExcavator excavator = ReadExcavator();
  EXPECT_EQ(Names(excavator), (std::vector<std::wstring>{L"A", L"C"}));
  // CurrentBucket still holds B, which no longer matches a row, and the selection falls to the
  // first row, A.
  EXPECT_EQ(excavator.CurrentBucket, L"B");
  EXPECT_EQ(Selected(*page), 0);
}

TEST_F(ExcavatorBucketsPageTest, NextMakesTheSelectedAttachmentCurrent)
{
  Store({Attachment(L"A"), Attachment(L"B"), Attachment(L"C")}, L"A");
  Page* page = Open();
  ASSERT_NE(page, nullptr);
  // Selecting a row is not enough to change the record; Next stores the choice.
  SelectRow(*page, 2);
  PressNext();
  EXPECT_EQ(ActivePage(), after);
  EXPECT_EQ(ReadExcavator().CurrentBucket, L"C");
  PressBack();
  EXPECT_EQ(ActivePage(), page);
  EXPECT_EQ(Selected(*page), 2) << "coming back reads the record afresh";
}

} // namespace excavator_buckets_page_test
