// The asphalt screed dimensions dialog run modally on the headless screen with real clicks and
// keys: an empty name or width refused with its message, an empty second dimension made half the
// width, a second dimension that holds a value following the typed width, Cancel keeping the
// values, the label texts, and the picture painted with its blue ground left out.
#include "rigvane/pavers/AsphaltScreedDimensionsDlg.h"

#include "rigvane/tests/pavers/AsphaltDialogsTestSupport.h"

#include <string>

namespace asphaltdimensionstest {

using Dlg = CAsphaltScreedDimensionsDlg;
using dialogtest::kUnset;

constexpr int kPicture = 13336;

class AsphaltScreedDimensionsDlgTest : public asphaltdlgtest::AsphaltDialogsFixture {};

TEST_F(AsphaltScreedDimensionsDlgTest, AnEmptyNameOrWidthIsRefusedAndCancelKeepsTheValues)
{
  const struct {
    const wchar_t* name;
    const wchar_t* width;
  } cases[] = {{L"", L"4"}, {L"8", L""}, {L"", L""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::wstring(c.name) << "|" << std::wstring(c.width));
    boxes.clear();
    Dlg dlg(nullptr, 0, L"", L"", L"", L"", kPicture);
    dlg.m_name = L"Old";
    dlg.m_dWidth = 3.0;
    dlg.m_dSecond = 1.0;
    bool stillUp = false;
    const INT_PTR result = RunModal(dlg, [&] {
      TypeInto(dlg, Dlg::kName, c.name);
      TypeInto(dlg, Dlg::kWidth, c.width);
      ClickOk(dlg);
      stillUp = ::IsWindowVisible(dlg.m_hWnd) != FALSE;
      ClickCancel(dlg);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(stillUp);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"Measurement information is not complete !");
    EXPECT_EQ(boxes[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONSTOP));
    EXPECT_EQ(dlg.m_name, L"Old");
    EXPECT_EQ(dlg.m_dWidth, 3.0);
    EXPECT_EQ(dlg.m_dSecond, 1.0);
  }
}

// The second dimension while the width is typed, and what OK stores.
TEST_F(AsphaltScreedDimensionsDlgTest, TheSecondDimensionFollowsTheWidthOnlyWhenItHoldsAValue)
{
  const struct {
    double width, second;       // handed in
    const wchar_t* typedWidth;  // typed over the width
    const wchar_t* typedSecond; // null: the second edit is left alone
    const wchar_t* secondShown; // while the width is being typed
    double storedSecond;
  } cases[] = {
      // A new screed: the second stays empty while the width is typed, and is half of it on OK.
      {kUnset, kUnset, L"5", nullptr, L"", 2.5},
      // A second that holds a value follows the typed width at half of it.
      {3.0, 1.0, L"5", nullptr, L"2.500", 2.5},
      // Typed after the width, the second is the one typed.
      {3.0, 1.0, L"5", L"1.2", L"2.500", 1.2},
      // Emptied, it becomes half the width on OK.
      {3.0, 1.0, L"6", L"", L"3.000", 3.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " " << c.second << " " << std::wstring(c.typedWidth));
    boxes.clear();
    Dlg dlg(nullptr, 0, L"", L"", L"", L"", kPicture);
    dlg.m_name = L"Main";
    dlg.m_dWidth = c.width;
    dlg.m_dSecond = c.second;
    std::wstring shown, before;
    const INT_PTR result = RunModal(dlg, [&] {
      before = Text(Item(dlg, Dlg::kSecond));
      TypeInto(dlg, Dlg::kWidth, c.typedWidth);
      shown = Text(Item(dlg, Dlg::kSecond));
      if (c.typedSecond)
        TypeInto(dlg, Dlg::kSecond, c.typedSecond);
      ClickOk(dlg);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(boxes.empty());
    if (c.secondShown[0] == L'\0') {
      EXPECT_EQ(shown, L"");
    } else {
      EXPECT_TRUE(Shows(shown, c.secondShown)) << shown;
    }
    // Opening the dialog moves nothing.
    EXPECT_EQ(before.empty(), c.second == kUnset) << before;
    EXPECT_EQ(dlg.m_name, L"Main");
    EXPECT_DOUBLE_EQ(dlg.m_dWidth, std::wcstod(c.typedWidth, nullptr));
    EXPECT_DOUBLE_EQ(dlg.m_dSecond, c.storedSecond);
  }
}

TEST_F(AsphaltScreedDimensionsDlgTest, ATypedNameIsTakenOnOk)
{
  Dlg dlg(nullptr, 0, L"", L"", L"", L"", kPicture);
  const INT_PTR result = RunModal(dlg, [&] {
    TypeInto(dlg, Dlg::kName, L"7");
    TypeInto(dlg, Dlg::kWidth, L"4.5");
    ClickOk(dlg);
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(dlg.m_name, L"7");
  EXPECT_DOUBLE_EQ(dlg.m_dWidth, 4.5);
  EXPECT_DOUBLE_EQ(dlg.m_dSecond, 2.25);
}

TEST_F(AsphaltScreedDimensionsDlgTest, TheLabelsAreTheCallersOrTheDefaults)
{
  const struct {
    const wchar_t* title;
    const wchar_t* labels[3]; // name, width, second as given
    const wchar_t* shown[4];  // title, name, width, second as shown
  } cases[] = {
      {L"",
       {L"ignored", L"ignored", L"ignored"},
       {L"Asphalt Paver Screeds", L"Screed Name:", L"Width:", L"Left"}},
      {L"Extensions", {L"Extension", L"Span", L"Right"}, {L"Extensions", L"Extension", L"Span:", L"Right"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::wstring(c.title));
    Dlg dlg(nullptr, 0, c.title, c.labels[0], c.labels[1], c.labels[2], kPicture);
    std::wstring title, name, width, second;
    RunModal(dlg, [&] {
      title = Text(dlg.m_hWnd);
      name = Text(Item(dlg, Dlg::kNameLabel));
      width = Text(Item(dlg, Dlg::kWidthLabel));
      second = Text(Item(dlg, Dlg::kSecondLabel));
      ClickCancel(dlg);
    });
    EXPECT_EQ(title, c.shown[0]);
    EXPECT_EQ(name, c.shown[1]);
    EXPECT_EQ(width, c.shown[2]);
    EXPECT_EQ(second, c.shown[3]);
  }
}

// The picture stands at the frame's corner; its blue ground shows the dialog behind it.
TEST_F(AsphaltScreedDimensionsDlgTest, ThePictureIsPaintedWithItsBlueGroundLeftOut)
{
  Dlg dlg(nullptr, 0, L"", L"", L"", L"", kPicture);
  bool loaded = false;
  CPoint at, frame;
  COLORREF ground = 0, screed = 0;
  RunModal(dlg, [&] {
    loaded = dlg.HasPicture();
    at = dlg.PicturePosition();
    CRect place;
    ::GetWindowRect(Item(dlg, Dlg::kPicture), &place);
    dlg.ScreenToClient(&place);
    frame = place.TopLeft();
    dlg.Invalidate();
    dlg.UpdateWindow();
    dlgtest::Pump();
    CPoint corner = at + CPoint(2, 2), body = at + CPoint(30, 58); // blue ground; the screed
    dlg.ClientToScreen(&corner);
    dlg.ClientToScreen(&body);
    ground = dlgtest::ScreenPixel(corner.x, corner.y);
    screed = dlgtest::ScreenPixel(body.x, body.y);
    ClickCancel(dlg);
  });
  EXPECT_TRUE(loaded);
  EXPECT_EQ(at, frame);
  EXPECT_EQ(screed, RGB(90, 70, 50));
  EXPECT_EQ(ground, VU21GenericDlg::GetBkColor());
}

TEST_F(AsphaltScreedDimensionsDlgTest, AMissingPictureLeavesTheDialogWorking)
{
  Dlg dlg(nullptr, 0, L"", L"", L"", L"", 1);
  bool loaded = true;
  const INT_PTR result = RunModal(dlg, [&] {
    loaded = dlg.HasPicture();
    TypeInto(dlg, Dlg::kName, L"1");
    TypeInto(dlg, Dlg::kWidth, L"2");
    ClickOk(dlg);
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_FALSE(loaded);
  EXPECT_DOUBLE_EQ(dlg.m_dSecond, 1.0);
}

} // namespace asphaltdimensionstest
