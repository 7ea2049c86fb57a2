// The trencher antenna mounts page in the running setup wizard on the headless screen: which
// offsets each mount point shows, reads and writes (the rest of the record untouched), the
// auxiliary antenna's distance to the left stored as its offset to the right, the record made
// when the file has none, and a missing offset keeping the page.
#include "rigvane/trenchers/TrencherPagesMounts.h"

#include "rigvane/tests/excavators/ExcavatorPagesTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace trencher_mounts_page_test {

using Page = CTrencherGPSAntennaMounts;

// Each test puts a trencher record in the file, or leaves it out, then opens the page for one
// mount point and compares the record after Next. The mount point decides which edits are visible,
// and a hidden edit's offset must come back from the file as it was.
class TrencherMountsPageTest : public excavatorpagetest::ExcavatorPagesFixture {
protected:
  void SetUp() override
  {
    ExcavatorPagesFixture::SetUp();
    UseMetres();
  }
  // The four offsets all differ, so a value written to the wrong field shows up. The boom length
  // is not edited on this page and stands for the rest of the record.
  static XMLTrencher Stored()
  {
    XMLTrencher trencher;
    trencher.MainOffsetAhead = 1.5;
    trencher.MainOffsetRight = -0.25;
    trencher.AuxOffsetAhead = -2.0;
    trencher.AuxOffsetRight = 0.6;
    trencher.BoomLength = 3.3;
    return trencher;
  }
  // The lambda copies both arguments, so it does not depend on this call's locals. The page's
  // members are set there, by way of OpenOn, because the edits shown depend on them.
  Page* OpenAt(SensorMountPoint mount, bool cuttingWheel = false)
  {
    return OpenOn<Page>([=](Page& page) {
      page.m_mountPoint = mount;
      page.m_cuttingWheel = cuttingWheel;
    });
  }
  XMLTrencher ReadTrencher()
  {
    XMLTrencher trencher;
    EXPECT_TRUE(File().ExtractRecord(trencher));
    return trencher;
  }
  // A window counts as visible only if its parents are visible too, so this is meaningful only
  // while the page is the active one. A control that does not exist also reads as not shown.
  static bool Shown(CWnd& page, UINT id) { return ::IsWindowVisible(::GetDlgItem(page.m_hWnd, static_cast<int>(id))); }
};

TEST_F(TrencherMountsPageTest, EachMountPointEditsItsOwnOffsets)
{
  // For the body and boom, 0.9 typed everywhere gives a main right of 0.9, an auxiliary ahead of
  // 0.9 and an auxiliary right of -0.9, since that edit measures to the left. The main ahead has
  // no visible edit there and keeps its stored 1.5.
  const struct {
    SensorMountPoint mount;
    bool cuttingWheel;
    bool mainAhead, mainRight, auxAhead, auxLeft; // shown
    int bitmap;
    // The record after typing 0.9 into every shown edit.
    double writtenMainAhead, writtenMainRight, writtenAuxAhead, writtenAuxRight;
  } cases[] = {
      {SMP_BODY, false, true, true, false, false, 13366, 0.9, 0.9, -2.0, 0.6},
      {SMP_BODY, true, true, true, false, false, 13369, 0.9, 0.9, -2.0, 0.6},
      {SMP_BODY_AND_BOOM, false, false, true, true, true, 13367, 1.5, 0.9, 0.9, -0.9},
      {SMP_BODY_AND_BOOM, true, false, true, true, true, 13368, 1.5, 0.9, 0.9, -0.9},
      {SMP_BODY_FRONT_AND_REAR, false, true, true, true, true, 13300, 0.9, 0.9, 0.9, -0.9},
      {SMP_BODY_FRONT_AND_REAR, true, true, true, true, true, 13282, 0.9, 0.9, 0.9, -0.9},
      // Nothing shown: the main right goes through as it was read.
      {SMP_BOOM, false, false, false, false, false, 13358, 1.5, -0.25, -2.0, 0.6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mount << (c.cuttingWheel ? " wheel" : ""));
    // Closing the wizard comes before dropping the file it works on; the new file then gets the
    // stored record again, so no case sees the 0.9 typed in the one before.
    CloseWizard();
    file.reset();
    ASSERT_TRUE(File().ModifyRecord(Stored(), true));
    Page* page = OpenAt(c.mount, c.cuttingWheel);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Text(SheetWindow()), L"Trencher Antenna Mounting");
    EXPECT_EQ(page->BitmapId(), c.bitmap);
    EXPECT_TRUE(page->PictureLoaded());
    // Each edit is paired with its label because both must appear and vanish together. The same
    // table later tells which edits to type into.
    const struct {
      UINT edit, label;
      bool shown;
    } edits[] = {{Page::kMainAhead, Page::kMainAheadLabel, c.mainAhead},
                 {Page::kMainRight, Page::kMainRightLabel, c.mainRight},
                 {Page::kAuxAhead, Page::kAuxAheadLabel, c.auxAhead},
                 {Page::kAuxLeft, Page::kAuxLeftLabel, c.auxLeft}};
    for (const auto& e : edits) {
      EXPECT_EQ(Shown(*page, e.edit), e.shown) << e.edit;
      EXPECT_EQ(Shown(*page, e.label), e.shown) << e.label;
    }
    // What is shown is the record's, the auxiliary antenna as its distance to the left.
    if (c.mainAhead) {
      EXPECT_DOUBLE_EQ(page->Edit(Page::kMainAhead).m_value, 1.5);
    }
    // Checked for every mount point, even on the boom where the edit is hidden: it is filled all
    // the same, which lets -0.25 go back to the record unchanged.
    EXPECT_DOUBLE_EQ(page->Edit(Page::kMainRight).m_value, -0.25);
    if (c.auxLeft) {
      EXPECT_DOUBLE_EQ(page->Edit(Page::kAuxAhead).m_value, -2.0);
      // The record says 0.6 to the right, which is -0.6 to the left.
      EXPECT_DOUBLE_EQ(page->Edit(Page::kAuxLeft).m_value, -0.6);
    }
    for (const auto& e : edits)
      if (e.shown)
        Retype(*page, e.edit, L"0.9");
    PressNext();
    // On the boom nothing was typed and no edit is visible, yet Next must still leave the page.
    ASSERT_EQ(ActivePage(), after);
    const XMLTrencher written = ReadTrencher();
    EXPECT_DOUBLE_EQ(written.MainOffsetAhead, c.writtenMainAhead);
    EXPECT_DOUBLE_EQ(written.MainOffsetRight, c.writtenMainRight);
    EXPECT_DOUBLE_EQ(written.AuxOffsetAhead, c.writtenAuxAhead);
    EXPECT_DOUBLE_EQ(written.AuxOffsetRight, c.writtenAuxRight);
    EXPECT_DOUBLE_EQ(written.BoomLength, 3.3) << "the rest of the record stays";
  }
}

TEST_F(TrencherMountsPageTest, AFileWithoutATrencherRecordGetsOne)
{
  // No record is written beforehand, so the edits start from the values of a newly constructed
  // trencher.
  Page* page = OpenAt(SMP_BODY_FRONT_AND_REAR);
  ASSERT_NE(page, nullptr);
  // A fresh record's auxiliary offset to the right, 1.0, shows as 1.0 to the left negated.
  EXPECT_DOUBLE_EQ(page->Edit(Page::kAuxLeft).m_value, -XMLTrencher{}.AuxOffsetRight);
  Retype(*page, Page::kAuxLeft, L"0.8");
  PressNext();
  ASSERT_EQ(ActivePage(), after);
  XMLTrencher expected;
  expected.AuxOffsetRight = -0.8;
  // The whole record is compared: 0.8 to the left is stored as -0.8, and every other field must
  // equal that of a new record although the page wrote it.
  EXPECT_EQ(ReadTrencher(), expected);
}

TEST_F(TrencherMountsPageTest, AMissingOffsetKeepsThePageAndWritesNothing)
{
  // Each case empties an edit that its mount point shows, since a hidden one cannot be left blank
  // by the user.
  const struct {
    SensorMountPoint mount;
    UINT emptied;
  } cases[] = {{SMP_BODY, Page::kMainRight},          {SMP_BODY, Page::kMainAhead},
               {SMP_BODY_AND_BOOM, Page::kAuxAhead},  {SMP_BODY_AND_BOOM, Page::kAuxLeft},
               {SMP_BODY_FRONT_AND_REAR, Page::kMainAhead}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mount << " " << c.emptied);
    CloseWizard();
    file.reset();
    // Without this the earlier cases' messages would still be counted and the size check below
    // would fail from the second case on.
    boxes.clear();
    ASSERT_TRUE(File().ModifyRecord(Stored(), true));
    Page* page = OpenAt(c.mount);
    ASSERT_NE(page, nullptr);
    // The snapshot already includes the stored record, so any difference later comes from the
    // refused Next.
    const std::wstring before = FileText();
    Retype(*page, c.emptied, L"");
    PressNext();
    EXPECT_EQ(ActivePage(), page);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"Measurement information is not complete !");
    EXPECT_EQ(FileText(), before);
  }
}

TEST(TrencherMountsPage, IsARuntimeClassMadeByName)
{
  // FromName finds a class by its registered name and gives null for an unknown one, hence the
  // assertion before the pointer is used.
  CRuntimeClass* runtime = CRuntimeClass::FromName("CTrencherGPSAntennaMounts");
  ASSERT_NE(runtime, nullptr);
  std::unique_ptr<CObject> made(runtime->CreateObject());
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CRigvanePage)));
}

} // namespace trencher_mounts_page_test
