// The trencher dimensions page in the running setup wizard on the headless screen: what it shows
// from the propulsion and first implement records, what typed values write back (the two legs
// only, their Ahead values untouched, the track width for a trencher without a model, the
// implement made when the file has none), and a missing value keeping the page.
#include "rigvane/trenchers/TrencherPagesDimensions.h"

#include "pemrin/QuantityUnits.h"
#include "rigvane/tests/excavators/ExcavatorPagesTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace trencher_dimensions_page_test {

using Page = CTrencherDimensionsDlg;
// The figure a leg's Ahead or a track width holds while nobody has given it one. It is an ordinary
// tiny double and not NaN, so the tests can compare it exactly with EXPECT_EQ.
constexpr double kUnset = 2e-308;

// A test first writes the records it needs through File(), then opens the page on them, retypes
// edits, presses Next and reads the records back. Records written after Open() would come too late
// for the values the edits show. Metres are chosen so that typed figures and stored figures are
// the same numbers.
class TrencherDimensionsPageTest : public excavatorpagetest::ExcavatorPagesFixture {
protected:
  void SetUp() override
  {
    ExcavatorPagesFixture::SetUp();
    UseMetres();
  }
  Page* Open() { return OpenOn<Page>(); }
  // ASSERT_TRUE returns from this helper only; a failed write marks the test failed, but the
  // caller goes on.
  void WritePropulsion(const XMLPropulsion& propulsion) { ASSERT_TRUE(File().CreateRecord(propulsion)); }
  void WriteModel(const CString& model)
  {
    XMLTrencher trencher;
    trencher.Model = model;
    ASSERT_TRUE(File().ModifyRecord(trencher, true));
  }
  // EXPECT_TRUE rather than ASSERT_TRUE, which cannot be used in a function returning a value.
  // After a failed read the caller gets the record as constructed.
  XMLPropulsion ReadPropulsion()
  {
    XMLPropulsion propulsion;
    EXPECT_TRUE(File().ExtractRecord(propulsion));
    return propulsion;
  }
  // Reads the implements by position, 0, 1, 2 and so on, until one cannot be extracted; that
  // failure is the loop's only end. The record is made anew each round with a blank name, so
  // nothing read for one implement carries over to the next.
  std::vector<XMLImplement> Implements()
  {
    std::vector<XMLImplement> found;
    for (int i = 0;; ++i) {
      XMLImplement implement;
      implement.Name = L"";
      if (!File().ExtractRecord(implement, i))
        return found;
      found.push_back(implement);
    }
  }
  static XMLImplement Implement(const wchar_t* name, const wchar_t* type, double width)
  {
    XMLImplement implement;
    implement.Name = name;
    implement.Type = type;
    implement.Width = width;
    return implement;
  }
};

TEST_F(TrencherDimensionsPageTest, AFileWithoutPropulsionShowsTheDefaultsAndLeavingCreatesBothLegs)
{
  Page* page = Open();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(Text(SheetWindow()), L"Trencher Body");
  EXPECT_EQ(Text(::GetDlgItem(page->m_hWnd, Page::kTrackToTrackLabel)), L"Track to Track (2)");
  EXPECT_EQ(Text(::GetDlgItem(page->m_hWnd, Page::kCuttingWidthLabel)), L"Cutting Width (4)");
  ASSERT_EQ(page->Tabs().GetItemCount(), 2);
  EXPECT_EQ(page->Tabs().GetCurSel(), 0);
  EXPECT_DOUBLE_EQ(page->Edit(Page::kTrackLength).m_value, 1.5);
  EXPECT_DOUBLE_EQ(page->Edit(Page::kTrackToTrack).m_value, 1.5);
  EXPECT_DOUBLE_EQ(page->Edit(Page::kBoomOffset).m_value, 1.0);
  EXPECT_EQ(page->LeftAhead(), kUnset);
  EXPECT_EQ(page->RightAhead(), kUnset);
  EXPECT_EQ(page->BitmapId(), Page::kTrencherBitmap);
  EXPECT_TRUE(page->PictureLoaded());
  // The only value typed here, so the track length, track width and legs checked below all come
  // from the defaults.
  Retype(*page, Page::kCuttingWidth, L"0.45");

  PressNext();
  ASSERT_EQ(ActivePage(), after);
  const XMLPropulsion propulsion = ReadPropulsion();
  EXPECT_DOUBLE_EQ(propulsion.TrackLength, 1.5);
  EXPECT_DOUBLE_EQ(propulsion.TrackWidth, 0.5);
  // The legs follow from the two shown distances: left is the boom offset negated, -1.0, and right
  // is track to track less the boom offset, 1.5 - 1.0 = 0.5. Ahead stays unset, as this page only
  // carries it through.
  const std::vector<XMLOffset2D> legs = {{L"Left Leg", kUnset, -1.0}, {L"Right Leg", kUnset, 0.5}};
  EXPECT_EQ(propulsion.Offsets, legs);
  // No implement: one is made holding only the cutting width.
  const std::vector<XMLImplement> implements = Implements();
  ASSERT_EQ(implements.size(), 1u);
  EXPECT_EQ(implements[0].Name, CString(L""));
  EXPECT_EQ(implements[0].Type, CString(L""));
  EXPECT_DOUBLE_EQ(implements[0].Width, 0.45);
  EXPECT_DOUBLE_EQ(implements[0].Length, XMLImplement{}.Length);
}

TEST_F(TrencherDimensionsPageTest, TypedValuesBecomeTheTwoLegsAndTheFirstImplementsWidth)
{
  XMLPropulsion stored;
  stored.TrackLength = 3.0;
  // Two left legs with different offsets show which one counts. With the later one, track to track
  // is 0.8 + 0.9 = 1.7 and the boom offset 0.9; the earlier one would give 2.0 and 1.2.
  stored.Offsets = {{L"Rear Leg", -2.0, 0.0}, {L"Left Leg", 1.0, -1.2}, {L"Right Leg", 1.1, 0.8},
                    {L"Left Leg", 1.3, -0.9}};
  WritePropulsion(stored);
  ASSERT_TRUE(File().CreateRecord(Implement(L"Trench Chain", L"CuttingWheel", 0.6)));
  // A second implement of another type and width, to show that the page reads and writes the first
  // one alone.
  ASSERT_TRUE(File().CreateRecord(Implement(L"Spare", L"StandardTrencher", 0.3)));

  Page* page = Open();
  ASSERT_NE(page, nullptr);
  // The later "Left Leg" overrides the earlier one; other legs are not read.
  EXPECT_DOUBLE_EQ(page->Edit(Page::kTrackLength).m_value, 3.0);
  EXPECT_DOUBLE_EQ(page->Edit(Page::kTrackToTrack).m_value, 1.7);
  EXPECT_DOUBLE_EQ(page->Edit(Page::kBoomOffset).m_value, 0.9);
  EXPECT_DOUBLE_EQ(page->Edit(Page::kCuttingWidth).m_value, 0.6);
  EXPECT_EQ(page->BitmapId(), Page::kCuttingWheelBitmap);
  EXPECT_TRUE(page->PictureLoaded());

  Retype(*page, Page::kTrackLength, L"2.55");
  Retype(*page, Page::kTrackToTrack, L"2.0");
  // Zero is a value like any other; only an empty edit counts as missing.
  Retype(*page, Page::kBoomOffset, L"0");
  Retype(*page, Page::kCuttingWidth, L"0.8");
  PressNext();
  ASSERT_EQ(ActivePage(), after);
  const XMLPropulsion propulsion = ReadPropulsion();
  EXPECT_DOUBLE_EQ(propulsion.TrackLength, 2.55);
  // With a boom offset of 0 the left leg lies at 0.0 and the right one at 2.0 - 0 = 2.0. The list
  // is replaced as a whole: the rear leg and the earlier left leg are gone, and 1.3 is the Ahead
  // of the left leg that was read last.
  const std::vector<XMLOffset2D> legs = {{L"Left Leg", 1.3, 0.0}, {L"Right Leg", 1.1, 2.0}};
  EXPECT_EQ(propulsion.Offsets, legs);
  const std::vector<XMLImplement> implements = Implements();
  ASSERT_EQ(implements.size(), 2u);
  EXPECT_EQ(implements[0].Name, CString(L"Trench Chain"));
  EXPECT_EQ(implements[0].Type, CString(L"CuttingWheel"));
  EXPECT_DOUBLE_EQ(implements[0].Width, 0.8);
  EXPECT_DOUBLE_EQ(implements[1].Width, 0.3);

  // Back shows what was written; the legs' Ahead values went through unchanged.
  PressBack();
  ASSERT_EQ(ActivePage(), page);
  EXPECT_DOUBLE_EQ(page->Edit(Page::kTrackToTrack).m_value, 2.0);
  EXPECT_DOUBLE_EQ(page->Edit(Page::kBoomOffset).m_value, 0.0);
  EXPECT_DOUBLE_EQ(page->LeftAhead(), 1.3);
  EXPECT_DOUBLE_EQ(page->RightAhead(), 1.1);
}

TEST_F(TrencherDimensionsPageTest, TheTrackWidthIsResetWithoutAModelOrAStoredWidth)
{
  // The stored width survives only when there is both a model and a width: 0.9 without a model
  // becomes 0.5, and so does an unset width with a model.
  const struct {
    const wchar_t* model;
    double stored;
    double expected;
  } cases[] = {
      {L"", 0.9, 0.5},
      {L"TRS 885 CS", 0.9, 0.9},
      {L"TRS 885 CS", kUnset, 0.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << CT2A(c.model) << " " << c.stored);
    // The wizard is closed before its file is dropped, and each case then starts from a new file
    // without the previous case's records.
    CloseWizard();
    file.reset();
    XMLPropulsion stored;
    stored.TrackWidth = c.stored;
    WritePropulsion(stored);
    WriteModel(c.model);
    ASSERT_NE(Open(), nullptr);
    // Nothing is typed: the values the page shows for a file without legs or implement already
    // count as complete.
    PressNext();
    ASSERT_EQ(ActivePage(), after);
    EXPECT_EQ(ReadPropulsion().TrackWidth, c.expected);
  }
}

TEST_F(TrencherDimensionsPageTest, AMissingValueKeepsThePageAndWritesNothing)
{
  for (UINT emptied : {Page::kTrackLength, Page::kTrackToTrack, Page::kBoomOffset, Page::kCuttingWidth}) {
    SCOPED_TRACE(emptied);
    CloseWizard();
    // Emptied each round so that the count below covers this round's message only.
    boxes.clear();
    Page* page = Open();
    ASSERT_NE(page, nullptr);
    // Taken after the page has opened, so the comparison covers just what Next does.
    const std::wstring before = FileText();
    Retype(*page, emptied, L"");
    PressNext();
    EXPECT_EQ(ActivePage(), page);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"Measurement information is not complete !");
    // The type also holds the button flags; the mask leaves the icon bits alone.
    EXPECT_EQ(boxes[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONSTOP));
    EXPECT_EQ(FileText(), before);
  }
}

TEST(TrencherDimensionsPage, IsARuntimeClassMadeByNameThatNamesItsSettings)
{
  CRuntimeClass* runtime = CRuntimeClass::FromName("CTrencherDimensionsDlg");
  ASSERT_NE(runtime, nullptr);
  // CreateObject hands over a new object that the caller must delete.
  std::unique_ptr<CObject> made(runtime->CreateObject());
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CRigvanePage)));

  trencher_pages::SettingIds ids, expected;
  // Different mount points on purpose: the dimensions page edits the same settings wherever the
  // antennas are mounted.
  Page::GetSettingIds(SMP_BOOM, ids);
  trencher_pages::DimensionsSettingIds(SMP_BODY, expected);
  EXPECT_EQ(ids, expected);
}

} // namespace trencher_dimensions_page_test
