// The attachments page's setup-wizard form in a running setup wizard, with the test's editor in
// place of the bucket wizard: New shows a provisional row that a cancelled definition leaves
// until the next fill, and Edit on that row (beyond the record's list) appends and makes the
// attachment current; Delete of a name the record lists twice removes the first only; Next keeps
// the record's current attachment as it was.
#include "rigvane/excavators/ExcavatorCompassDlg.h"

#include "pemrin/QuantityUnits.h"
#include "rigvane/tests/excavators/AttachmentListSupport.h"
#include "rigvane/tests/excavators/ExcavatorPagesTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace excavator_compass_page_test {

using Page = CExcavatorCompassDlg;
using attachmentlisttest::Attachment;
using attachmentlisttest::Column;
using attachmentlisttest::Names;
using attachmentlisttest::SelectRow;

class ExcavatorCompassPageTest : public excavatorpagetest::ExcavatorPagesFixture {
protected:
  void SetUp() override
  {
    ExcavatorPagesFixture::SetUp();
    UseMetres();
  }
  void Store(std::vector<XMLExcavatorAttachment> attachments, const wchar_t* current)
  {
    XMLExcavator excavator;
    excavator.Attachments = std::move(attachments);
    excavator.CurrentBucket = current;
    WriteExcavator(excavator);
  }
  Page* Open()
  {
    return OpenOn<Page>([this](Page& page) {
      page.SetAttachmentEditor([this](const CString&, XMLExcavatorAttachment& attachment, CWnd*) {
        attachment = result;
        return editorAnswer;
      });
    });
  }
  XMLExcavatorAttachment result = Attachment(L"Fresh", 2.0);
  INT_PTR editorAnswer = IDOK;
};

TEST_F(ExcavatorCompassPageTest, ACancelledNewLeavesItsRowAndEditOnItAppends)
{
  Store({Attachment(L"A"), Attachment(L"B")}, L"A");
  Page* page = Open();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(Text(SheetWindow()), L"Excavator Attachments");
  editorAnswer = IDCANCEL;
  Click(*page, Page::kNew);
  EXPECT_EQ(Column(*page, 0), (std::vector<std::wstring>{L"A", L"B", L"None"}))
      << "the provisional row stays";
  EXPECT_EQ(Column(*page, 1)[2].substr(0, 5), L"1.000");
  EXPECT_EQ(Column(*page, 2)[2].substr(0, 5), L"1.500");
  EXPECT_EQ(page->List().GetSelectionMark(), 2);
  EXPECT_EQ(Names(ReadExcavator()), (std::vector<std::wstring>{L"A", L"B"}));

  // Edit on the provisional row: beyond the record's list, so appended and made current.
  editorAnswer = IDOK;
  SelectRow(*page, 2);
  Click(*page, Page::kEdit);
  const XMLExcavator edited = ReadExcavator();
  EXPECT_EQ(Names(edited), (std::vector<std::wstring>{L"A", L"B", L"Fresh"}));
  EXPECT_EQ(edited.CurrentBucket, L"Fresh");
  EXPECT_EQ(Column(*page, 0), (std::vector<std::wstring>{L"A", L"B", L"Fresh"})) << "refilled";

  // Next keeps the current attachment as the buttons left it, whatever row is selected.
  SelectRow(*page, 0);
  PressNext();
  ASSERT_EQ(ActivePage(), after);
  EXPECT_EQ(ReadExcavator().CurrentBucket, L"Fresh");
}

TEST_F(ExcavatorCompassPageTest, DeletingANameListedTwiceRemovesTheFirstOnly)
{
  Store({Attachment(L"Twin", 1.0), Attachment(L"Other"), Attachment(L"Twin", 3.0)}, L"Other");
  Page* page = Open();
  ASSERT_NE(page, nullptr);
  SelectRow(*page, 2); // the second "Twin" row: the name decides
  answer = IDYES;
  Click(*page, Page::kDelete);
  const XMLExcavator left = ReadExcavator();
  ASSERT_EQ(Names(left), (std::vector<std::wstring>{L"Other", L"Twin"}));
  EXPECT_EQ(left.Attachments[1].Width, 3.0) << "the second one stays";
  // A No keeps everything.
  answer = IDNO;
  SelectRow(*page, 0);
  Click(*page, Page::kDelete);
  EXPECT_EQ(Names(ReadExcavator()), (std::vector<std::wstring>{L"Other", L"Twin"}));
}

} // namespace excavator_compass_page_test
