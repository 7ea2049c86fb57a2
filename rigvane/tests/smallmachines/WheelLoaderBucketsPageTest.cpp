// The wheel loader's bucket list page in the running setup wizard, with clicks: the record's
// buckets with the current one chosen, Edit and New through an editor of the test and through the
// bucket wizard itself run modally, Delete after its question removing the first of two of a name,
// Next making the selected bucket current, and a file without a wheel loader record left without
// one.
#include "rigvane/smallmachines/WheelLoaderBucketsDlg.h"

#include "pemrin/QuantityUnits.h"
#include "rigvane/tests/excavators/ExcavatorPagesTestSupport.h"
#include "rigvane/tests/smallmachines/WheelLoaderTestSupport.h"
#include "testsupport/ModalScript.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace wheelloader_buckets_page_test {

using Page = CWheelLoaderBucketsDlg;
using Names = std::vector<std::wstring>;

// Takes the width before the length, the reverse of loadertest::Bucket. Bucket(L"Rock", 2.5,
// 1.2345) is therefore 2.5 wide and 1.2345 long. Both are doubles, so a swapped pair would still
// compile.
XMLWheelLoaderBucket Bucket(const wchar_t* name, double width = 3.0, double length = 1.0)
{
  return loadertest::Bucket(name, length, width);
}

// The editor installed by Open reads `result` and `editorAnswer` from this fixture at the moment
// of the click, so a test can change them between clicks without opening the page again.
class WheelLoaderBucketsPage : public excavatorpagetest::ExcavatorPagesFixture {
protected:
  void SetUp() override
  {
    ExcavatorPagesFixture::SetUp();
    // The column checks compare finished text such as 2.500m, so the display unit has to be fixed
    // before a page fills its list.
    UseMetres();
  }
  void Store(std::vector<XMLWheelLoaderBucket> buckets, const wchar_t* current)
  {
    XMLWheelLoader loader;
    loader.Buckets = std::move(buckets);
    // The name is stored without a check against the buckets, which lets a test store a current
    // name that no bucket has.
    loader.CurrentBucket = current;
    // A failed assertion here leaves Store but not the calling test, which would then go on with
    // the old file.
    ASSERT_TRUE(File().ModifyRecord(loader, true));
  }
  // Reads the record from the file on each call, so the tests see what the page has written and
  // not what it holds in memory. The check is an EXPECT because ASSERT needs a function returning
  // void.
  XMLWheelLoader Stored()
  {
    XMLWheelLoader loader;
    EXPECT_TRUE(File().ExtractRecord(loader));
    return loader;
  }
  // Keeps the stored order and repeated names, so comparing the result also checks where a bucket
  // was put.
  static Names NamesOf(const XMLWheelLoader& loader)
  {
    Names names;
    for (const XMLWheelLoaderBucket& b : loader.Buckets)
      names.emplace_back(b.Name.GetString());
    return names;
  }
  // The editor of the test: records what it was asked and answers with `result`.
  Page* Open()
  {
    return OpenOn<Page>([this](Page& page) {
      page.SetBucketEditor(
          [this](const CString& name, const CString& newName, XMLWheelLoaderBucket& bucket, CWnd*) {
            // The two names are joined by a slash. Edit passes an empty new name and gives "B/",
            // while New gives "B2/Bucket".
            asked.emplace_back(name.GetString() + std::wstring(L"/") + newName.GetString());
            // The bucket is overwritten even when the answer is IDCANCEL, so the cancel checks
            // show that the page drops a changed bucket and not merely an untouched one.
            bucket = result;
            return editorAnswer;
          });
    });
  }
  static std::vector<std::wstring> Column(Page& page, int column)
  {
    std::vector<std::wstring> texts;
    for (int row = 0; row < page.List().GetItemCount(); ++row)
      texts.emplace_back(page.List().GetItemText(row, column).GetString());
    return texts;
  }
  // Gives -1 when no row is selected.
  static int Selected(Page& page) { return page.List().GetNextItem(-1, LVNI_SELECTED); }
  static void SelectRow(Page& page, int row)
  {
    // Index -1 addresses all rows of a list control. Clearing them first leaves at most one row
    // selected, and a negative `row` leaves none.
    page.List().SetItemState(-1, 0, LVIS_SELECTED);
    if (row >= 0)
      page.List().SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
  }

  std::vector<std::wstring> asked;
  XMLWheelLoaderBucket result = Bucket(L"From editor", 2.0, 1.25);
  INT_PTR editorAnswer = IDOK;
};

TEST_F(WheelLoaderBucketsPage, TheListShowsTheBucketsAndChoosesTheLastOfTheCurrentName)
{
  const struct {
    const wchar_t* current;
    int chosen;
  } cases[] = {{L"Rock", 2}, {L"Light", 1}, {L"Gone", 0}};
  // "Rock" stands in rows 0 and 2 and row 2 is chosen, so the last match wins. "Gone" matches no
  // bucket and falls back to row 0.
  for (const auto& c : cases) {
    SCOPED_TRACE(CStringA(c.current).GetString());
    // The wizard of the previous turn has to go before the file is stored anew, because a page
    // fills its list when it opens.
    CloseWizard();
    Store({Bucket(L"Rock", 2.5, 1.2345), Bucket(L"Light"), Bucket(L"Rock", 2.8)}, c.current);
    Page* page = Open();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Column(*page, 0), (Names{L"Rock", L"Light", L"Rock"}));
    EXPECT_EQ(Column(*page, 1), (Names{L"2.500m", L"3.000m", L"2.800m"}));
    // The double nearest to 1.2345 lies just below it, so three decimals give 1.234 and not 1.235.
    EXPECT_EQ(Column(*page, 2)[0], L"1.234m");
    EXPECT_EQ(Selected(*page), c.chosen);
    // A list control keeps the selection mark apart from the selected state, so both are checked.
    EXPECT_EQ(page->List().GetSelectionMark(), c.chosen);
  }
  EXPECT_EQ(Text(SheetWindow()), L"WheelLoader Buckets");
}

TEST_F(WheelLoaderBucketsPage, NextMakesTheSelectedBucketCurrent)
{
  Store({Bucket(L"A"), Bucket(L"B")}, L"A");
  Page* page = Open();
  ASSERT_NE(page, nullptr);
  // Selecting a row does not go through a button, so the new current name below can be put down to
  // Next.
  SelectRow(*page, 1);
  PressNext();
  EXPECT_EQ(ActivePage(), after);
  EXPECT_EQ(Stored().CurrentBucket, CString(L"B"));
}

TEST_F(WheelLoaderBucketsPage, EditReplacesTheRowAndNewAppendsACopyOfTheSelectedNamedBucket)
{
  Store({Bucket(L"A"), Bucket(L"B"), Bucket(L"C")}, L"A");
  Page* page = Open();
  ASSERT_NE(page, nullptr);
  SelectRow(*page, 1);
  // The edited bucket comes back under another name. The current name has to follow it to "B2", or
  // it would name no bucket in the record.
  result = Bucket(L"B2", 2.2);
  Click(*page, Page::kEdit);
  EXPECT_EQ(NamesOf(Stored()), (Names{L"A", L"B2", L"C"}));
  EXPECT_EQ(Stored().CurrentBucket, CString(L"B2"));
  EXPECT_EQ(Selected(*page), 1);

  // Row 1 is still selected after the edit, so New is asked to start from "B2".
  result = Bucket(L"Bucket", 1.9);
  Click(*page, Page::kNew);
  EXPECT_EQ(NamesOf(Stored()), (Names{L"A", L"B2", L"C", L"Bucket"}));
  EXPECT_EQ(Stored().CurrentBucket, CString(L"Bucket"));
  EXPECT_EQ(Selected(*page), 3);
  EXPECT_EQ(asked, (Names{L"B/", L"B2/Bucket"})) << "New starts from the selected bucket, renamed";

  // A cancelled editor changes nothing.
  const std::wstring before = FileText();
  // Compares the whole file text, so a rewrite of some field other than the names or the current
  // bucket would be noticed too.
  editorAnswer = IDCANCEL;
  Click(*page, Page::kNew);
  Click(*page, Page::kEdit);
  EXPECT_EQ(FileText(), before);
}

TEST_F(WheelLoaderBucketsPage, DeleteAsksAndRemovesTheFirstBucketOfTheName)
{
  // The two "Rock" buckets differ in width, which is how the survivor is told from the one
  // removed.
  Store({Bucket(L"A"), Bucket(L"Rock", 2.0), Bucket(L"Rock", 2.8)}, L"A");
  Page* page = Open();
  ASSERT_NE(page, nullptr);
  SelectRow(*page, 2);
  // Sets the reply to the question box before the click, since the box is answered while the click
  // is being handled.
  answer = IDNO;
  Click(*page, Page::kDelete);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"Delete attachment.\nAre you sure?");
  EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
  EXPECT_EQ(NamesOf(Stored()).size(), 3u) << "No keeps it";
  // Selects the row again so that the second Delete starts from the same state, whatever the
  // refused one did to the list.
  SelectRow(*page, 2);
  answer = IDYES;
  Click(*page, Page::kDelete);
  const XMLWheelLoader left = Stored();
  ASSERT_EQ(NamesOf(left), (Names{L"A", L"Rock"}));
  EXPECT_EQ(left.Buckets[1].Width, 2.8) << "the first of the two went, though the second was selected";
  EXPECT_EQ(Column(*page, 0), (Names{L"A", L"Rock"}));
}

TEST_F(WheelLoaderBucketsPage, AFileWithoutAWheelLoaderRecordListsNothingAndGetsNone)
{
  // Store is not called here, so the file has no wheel loader record when the page opens.
  Page* page = Open();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->List().GetItemCount(), 0);
  const std::wstring before = FileText();
  // The test's editor answers IDOK with a filled bucket, yet neither this nor Next may create a
  // record to hold it.
  Click(*page, Page::kNew);
  PressNext();
  EXPECT_EQ(FileText(), before);
  XMLWheelLoader none;
  EXPECT_FALSE(File().ExtractRecord(none));
}

// New and Edit through the bucket wizard itself, run modally over the page and driven by its
// sheet's buttons.
TEST_F(WheelLoaderBucketsPage, TheBucketWizardRunsModallyAndItsResultIsStored)
{
  // The width of the last case is not compared, because a cancelled run leaves the loop turn
  // before that check.
  const struct {
    UINT button;
    int selected;
    bool finish;
    Names names;
    double newWidth;
  } cases[] = {
      {Page::kNew, -1, true, {L"Wide", L"Bucket"}, 3.0}, // nothing selected: the default bucket
      {Page::kNew, 0, true, {L"Wide", L"Bucket"}, 4.5},  // a copy of the selected one
      {Page::kEdit, 0, true, {L"Wide"}, 4.5},
      {Page::kNew, 0, false, {L"Wide"}, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.button << " " << c.selected << " " << c.finish);
    CloseWizard();
    // Width 4.5 differs from the default 3.0, so the stored width tells a copy of this bucket from
    // a new default one.
    XMLWheelLoaderBucket wide = Bucket(L"Wide", 4.5);
    Store({wide}, L"Wide");
    const std::wstring before = FileText();
    // No test editor is set this time, so the page uses its own, the bucket wizard.
    Page* page = OpenOn<Page>();
    ASSERT_NE(page, nullptr);
    SelectRow(*page, c.selected);
    // Filled in by the first script step and read by the later ones through `press`, which
    // captures it by reference.
    HWND wizard = nullptr;
    std::wstring shownName;
    const auto press = [&](int id) { sorviktxtest::ClickCentre(::GetDlgItem(wizard, id)); };
    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    // The steps have to be queued before the click. Click does not return until the modal wizard
    // has closed, so they run inside its message loop.
    script.Run({[&] {
                  wizard = ::GetActiveWindow();
                  // The name field belongs to the wizard's current page and not to the sheet, so
                  // the sheet is asked for that page's window first.
                  HWND dimensions =
                      reinterpret_cast<HWND>(::SendMessageW(wizard, PSM_GETCURRENTPAGEHWND, 0, 0));
                  wchar_t text[64] = {};
                  ::GetDlgItemTextW(dimensions, 13540, text, 64);
                  shownName = text;
                },
                [&] { press(ID_WIZNEXT); }, [&] { press(ID_WIZNEXT); },
                [&] { press(c.finish ? ID_WIZFINISH : IDCANCEL); }});
    Click(*page, c.button);
    // Checked first, because the results below mean little if the script did not get through its
    // steps.
    EXPECT_FALSE(script.GaveUp());
    EXPECT_EQ(shownName, c.button == Page::kNew ? L"Bucket" : L"Wide");
    if (!c.finish) {
      EXPECT_EQ(FileText(), before);
      continue;
    }
    const XMLWheelLoader stored = Stored();
    EXPECT_EQ(NamesOf(stored), c.names);
    // The last expected name is the new or edited bucket in each finished case, and that bucket
    // becomes current.
    EXPECT_EQ(stored.CurrentBucket, CString(c.names.back().c_str()));
    EXPECT_EQ(stored.Buckets.back().Width, c.newWidth);
  }
}

TEST(WheelLoaderBucketsPageClass, IsARuntimeClassMadeByName)
{
  // Finds the class by its name text among the registered runtime classes, so a renamed class or a
  // missing registration shows up here.
  CRuntimeClass* runtime = CRuntimeClass::FromName("CWheelLoaderBucketsDlg");
  ASSERT_NE(runtime, nullptr);
  // CreateObject returns a new object that the caller owns, hence the unique_ptr.
  std::unique_ptr<CObject> made(runtime->CreateObject());
  ASSERT_NE(made, nullptr);
  EXPECT_NE(dynamic_cast<CWheelLoaderBucketsDlg*>(made.get()), nullptr);
}

} // namespace wheelloader_buckets_page_test
