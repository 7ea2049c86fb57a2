// What the two profile views share: the exaggeration they read from the document and the turned
// label font sized for the device it draws on.
#include "velmora/views/ProfileViewSupport.h"

#include "velmora/tests/PrintPageSupport.h"
#include "velmora/tests/QJ3DocTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace profile_view_support_test {

class ProfileViewSupport : public velmora::test::DocFixture {};

// The document's exaggeration when it is above 0; 1 for none, 0 or below, and without a document.
TEST_F(ProfileViewSupport, ExaggerationIsTheDocumentsWhenPositive)
{
  auto doc = NewDocument(L".qj3");
  ASSERT_NE(doc, nullptr);
  const struct {
    double set, want;
  } cases[] = {{2.5, 2.5}, {1.0, 1.0}, {0.5, 0.5}, {0.0, 1.0}, {-3.0, 1.0}};
  for (const auto& c : cases) {
    doc->m_dProfileDrawScale = c.set;
    EXPECT_EQ(velmora::views::ProfileExaggeration(doc.get()), c.want) << c.set;
  }
  EXPECT_EQ(velmora::views::ProfileExaggeration(nullptr), 1.0);
}

// The label font is turned by the escapement asked for and is the map font size high in the
// device's pixels (a 100 dpi page here); the rest of the font is kept.
TEST_F(ProfileViewSupport, LabelFontIsTurnedAndSizedForTheDevice)
{
  velmora::test::ScratchPdfPage page(210, 297, 100);
  ASSERT_TRUE(page.Open());
  CDC& dc = page.Dc();
  ASSERT_EQ(dc.GetDeviceCaps(LOGPIXELSY), 100);
  LOGFONTW base = velmora::views::MessageBarLogFont();
  base.lfWeight = FW_BOLD;
  for (const LONG escapement : {450L, 900L}) {
    const LOGFONTW font = velmora::views::ProfileLabelFont(base, escapement, dc);
    EXPECT_EQ(font.lfEscapement, escapement);
    EXPECT_EQ(font.lfOrientation, escapement);
    EXPECT_EQ(font.lfHeight, -std::lround(velmora::views::ProfileMapFontSize() * 100 / 72.0));
    EXPECT_EQ(font.lfWeight, FW_BOLD);
    EXPECT_EQ(std::wstring(font.lfFaceName), std::wstring(base.lfFaceName));
  }
}

} // namespace profile_view_support_test
