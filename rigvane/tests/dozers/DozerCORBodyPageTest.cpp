// The body centre-of-rotation page in a running wizard, with real keys and clicks: what it shows
// for a file with and without the "body COR" point, and what Next, Back and a refused Next write.
#include "rigvane/dozers/DozerCORBodyDlg.h"
#include "rigvane/tests/dozers/DozerPagesTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace dozerpagestest;

class DozerCORBodyPageTest : public DozerPageFixture {
protected:
  XMLOffset3D Stored(int index = 0)
  {
    XMLOffset3D r;
    r.Name = CDozerCORBodyDlg::kRecordName;
    EXPECT_TRUE(file->ExtractRecord(r, index)) << "no body COR record " << index;
    return r;
  }
  // The points of that name in the file as written (a damaged one included).
  int RecordCount() const
  {
    const std::string text = Bytes(), name = "<Name>body COR</Name>";
    int count = 0;
    for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1))
      ++count;
    return count;
  }
};

TEST_F(DozerCORBodyPageTest, ANewFileShowsZeroesWhichNextAcceptsAndStores)
{
  auto& page = Make<CDozerCORBodyDlg>();
  Open(true);
  EXPECT_EQ(ItemText(CDozerCORBodyDlg::kRight), L"0.000m");
  EXPECT_EQ(ItemText(CDozerCORBodyDlg::kAhead), L"0.000m");
  EXPECT_EQ(ItemText(CDozerCORBodyDlg::kRightLabel), L"Right (2)");
  EXPECT_EQ(ItemText(CDozerCORBodyDlg::kAheadLabel), L"Blade Sensor Alignment");
  EXPECT_EQ(Text(SheetHwnd()), L"Body Centre of Rotation");
  EXPECT_TRUE(page.Picture().Loaded()) << "the picture is loaded on activation";

  Next();
  EXPECT_EQ(Active(), 2) << Lines();
  EXPECT_TRUE(boxes.empty()) << Lines();
  const XMLOffset3D r = Stored();
  EXPECT_EQ(r.Ahead, 0.0);
  EXPECT_EQ(r.Right, 0.0);
  EXPECT_FALSE(page.Picture().Loaded()) << "leaving frees the picture";
  EXPECT_FALSE(page.GeometryChanged()) << "the base's answer";
}

TEST_F(DozerCORBodyPageTest, TypedDistancesAreStoredAndTheRecordsOtherFieldsKept)
{
  XMLOffset3D r;
  r.Name = CDozerCORBodyDlg::kRecordName;
  r.StringID = 13910;
  r.Above = 0.7;
  r.Ahead = 2.5;
  r.Right = -0.25;
  ASSERT_TRUE(file->CreateRecord(r));
  Make<CDozerCORBodyDlg>();
  Open();
  EXPECT_EQ(ItemText(CDozerCORBodyDlg::kAhead), L"2.500m");
  EXPECT_EQ(ItemText(CDozerCORBodyDlg::kRight), L"-0.250m");

  Type(CDozerCORBodyDlg::kRight, L"1.25");
  Type(CDozerCORBodyDlg::kAhead, L"-0.5");
  Next();
  ASSERT_EQ(Active(), 2) << Lines();
  const XMLOffset3D stored = Stored();
  EXPECT_DOUBLE_EQ(stored.Right, 1.25);
  EXPECT_DOUBLE_EQ(stored.Ahead, -0.5);
  EXPECT_EQ(stored.Above, 0.7);
  EXPECT_EQ(stored.StringID, 13910);
  EXPECT_EQ(RecordCount(), 1);
}

TEST_F(DozerCORBodyPageTest, AnEmptiedDistanceIsRefusedByNextAndStoredUnsetByBack)
{
  for (UINT emptied : {CDozerCORBodyDlg::kRight, CDozerCORBodyDlg::kAhead}) {
    SCOPED_TRACE(testing::Message() << "emptied " << emptied);
    NewFile();
    Make<CDozerCORBodyDlg>();
    Open();
    Empty(emptied);
    Next();
    EXPECT_EQ(Active(), 1) << "the page stays";
    ASSERT_EQ(boxes.size(), 1u) << Lines();
    EXPECT_EQ(boxes[0].text, L"Measurement information is not complete !");
    EXPECT_EQ(boxes[0].type & 0xF0, static_cast<UINT>(MB_ICONERROR));

    Back();
    EXPECT_EQ(Active(), 0) << "Back checks nothing";
    const XMLOffset3D r = Stored();
    EXPECT_EQ(emptied == CDozerCORBodyDlg::kRight ? r.Right : r.Ahead, kUnset);
    EXPECT_EQ(emptied == CDozerCORBodyDlg::kRight ? r.Ahead : r.Right, 0.0);
    Close();
  }
}

TEST_F(DozerCORBodyPageTest, WithoutARecordThePageShowsWhatItStoredLast)
{
  auto& page = Make<CDozerCORBodyDlg>();
  Open();
  Type(CDozerCORBodyDlg::kAhead, L"3.5");
  NextAndBack();
  // The file loses the record behind the page's back: the page keeps its own values.
  XMLOffset3D r;
  r.Name = CDozerCORBodyDlg::kRecordName;
  ASSERT_TRUE(file->RemoveRecord(r, 0));
  Back();
  Next();
  ASSERT_EQ(Active(), 1);
  EXPECT_EQ(ItemText(CDozerCORBodyDlg::kAhead), L"3.500m");
  EXPECT_DOUBLE_EQ(page.Record().Ahead, 3.5);
}

} // namespace
