// Data exchange of the edits: loading shows the display form, saving reads the text back only
// under each kind's rule.
#include "pemrin/tests/EditTestSupport.h"

#include <cmath>

using namespace edittest;

namespace {

class EditExchange : public EditFixture {};

// One edit's control id, the value put in before the dialog opens and the value expected after a
// save. The two are equal for kinds that keep the stored number; they differ where a save reads
// the display, as with 2.345 cubic metres shown as 2.35.
struct Held {
  int id;
  double value;
  double saved; // what a save leaves
};

// Values that no display shows exactly.
const Held kHeld[] = {
    {IDC_HDIST, 12.345678, 12.345678},
    {IDC_VDIST, -1.234567, -1.234567},
    {IDC_LENGTH, 0.123456, 0.123456},
    {IDC_LENGTHMM, 0.0123456, 0.0123456},
    {IDC_STATION, 1234.56789, 1234.56789},
    {IDC_BEARING, Dms(45, 30, 15.25), Dms(45, 30, 15.25)},
    {IDC_HANGLE, Dms(10, 0, 0.3), Dms(10, 0, 0.3)},
    {IDC_VANGLE, Dms(95, 30, 15.9), Dms(95, 30, 15.9)},
    {IDC_COARSE, Dms(12.4), Dms(12.4)},
    {IDC_SIGNED, Dms(12.6), Dms(12.6)},
    {IDC_LATITUDE, Dms(45, 30, 15.123456), Dms(45, 30, 15.123456)},
    {IDC_LONGITUDE, -Dms(7, 1, 2.5), -Dms(7, 1, 2.5)},
    {IDC_GRADE, std::atan(0.0123456), std::atan(0.0123456)},
    {IDC_PGRADE, std::atan(0.0123456), std::atan(0.0123456)},
    // These re-read their display: two decimals of the area and volume units, the real edit's
    // precision, whole percent.
    {IDC_AREA, 1234.5678, 1234.57},
    {IDC_VOLUME, 2.345, 2.35},
    {IDC_REAL, 1.23456, 1.235},
    {IDC_PERCENT, 12.6, 13.0},
    {IDC_INTEGER, 42, 42},
};

} // namespace

TEST_F(EditExchange, SaveKeepsWhatTheDialogSetUnlessTheKindReReadsItsDisplay)
{
  for (int popUps : {0, 1}) {
    SCOPED_TRACE(popUps ? "keypad mode" : "typing mode");
    Units().EnablePopUps(popUps);
    // The values go in before the window is created, so the first load already displays them.
    CEditsDlg* d = OpenEdits([](CEditsDlg& dlg) {
      for (const Held& h : kHeld)
        SetValueOf(dlg, h.id, h.value);
    });
    EXPECT_TRUE(d->UpdateData(TRUE));
    // The tolerance is far finer than a display: for 1234.56789 it is about 1.2e-9, while a value
    // re-read from three decimals, 1234.568, would be off by 1.1e-4.
    for (const Held& h : kHeld)
      EXPECT_NEAR(ValueOf(*d, h.id), h.saved, 1e-12 * std::max(1.0, std::fabs(h.saved))) << h.id;
    d->DestroyWindow();
  }
}

TEST_F(EditExchange, LoadShowsTheDisplayFormAndUnsetShowsEmpty)
{
  CEditsDlg* d = OpenEdits();
  for (int id : {IDC_HDIST, IDC_AREA, IDC_INTEGER, IDC_BEARING, IDC_GRADE, IDC_SIGNED, IDC_NAMEEDIT})
    EXPECT_EQ(Text(*d->GetDlgItem(id)), L"") << id;
  EXPECT_EQ(Text(d->latitude), L"N/A");
  EXPECT_EQ(Text(d->longitude), L"N/A");

  d->hdist.m_value = 12.3456;
  d->integer.m_value = 7;
  d->bearing.m_value = Dms(45, 30);
  // Shown with 15 seconds here, although the keypad text of the same angle rounds to 16.
  d->vangle.m_value = Dms(95, 30, 15.9);
  d->coarse.m_value = Dms(12.5);
  d->signedDegrees.m_value = Dms(12.6);
  d->percent.m_value = 12.6;
  d->name.SetValue(L"Dozer 7");
  EXPECT_TRUE(d->UpdateData(FALSE));
  wchar_t expected[66] = {};
  // The expected text comes from the unit system's own formatter, so this checks that the edit
  // agrees with it at three decimals rather than checking a fixed string.
  Units().FormatHDistance(12.3456, 3, expected, -1);
  EXPECT_EQ(Text(d->hdist), expected);
  EXPECT_EQ(Text(d->integer), L"7");
  Units().FormatBearing(Dms(45, 30), expected, -1, 4);
  EXPECT_EQ(Text(d->bearing), expected);
  EXPECT_EQ(Text(d->vangle), L"95\u00B030'15\"") << "seconds cut, not rounded";
  EXPECT_EQ(Text(d->coarse), L"13\u00B0");
  EXPECT_EQ(Text(d->signedDegrees), L"13\u00B0");
  EXPECT_EQ(Text(d->percent), L"13%");
  EXPECT_EQ(Text(d->name), L"Dozer 7");
}

TEST_F(EditExchange, SaveWhileTypingReadsTheTypedText)
{
  struct Case {
    int id;
    const wchar_t* typed;
    double expected;
  };
  // Typed text is in the baseline units and converted on saving: 125 in the millimetre edit is
  // 0.125 m, 90.3 as a bearing is 90 degrees 30 minutes, and a grade of 50 percent is atan(0.5).
  const Case cases[] = {
      {IDC_HDIST, L"7.25", 7.25},       {IDC_VDIST, L"-3", -3.0},
      {IDC_LENGTH, L"0.5", 0.5},        {IDC_LENGTHMM, L"125", 0.125},
      {IDC_STATION, L"100", 100.0},     {IDC_BEARING, L"90.3", Dms(90, 30)},
      {IDC_HANGLE, L"10", Dms(10)},     {IDC_GRADE, L"50", std::atan(0.5)},
      {IDC_COARSE, L"33", Dms(33)},     {IDC_SIGNED, L"-45", -Dms(45)},
      {IDC_VANGLE, L"5.3", Dms(5, 30)}, {IDC_LATITUDE, L"1.3", Dms(1, 30)},
      {IDC_LONGITUDE, L"-2", -Dms(2)},  {IDC_PGRADE, L"10", std::atan(0.1)},
  };
  for (int popUps : {0, 1}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << c.id << (popUps ? " keypad mode" : " typing mode"));
      // With pop-ups on, the click would open the keypad instead of giving the edit the focus. The
      // text is therefore typed with them off, and the mode under test is set just before the
      // save.
      Units().EnablePopUps(0);
      CEditsDlg* d = OpenEdits([&](CEditsDlg& dlg) { SetValueOf(dlg, c.id, 1.0); });
      CWnd* edit = d->GetDlgItem(c.id);
      ClickOn(*edit);
      Type(c.typed);
      // Enter on the common base runs OK while the edit still has the focus; the save must
      // take what was typed (in keypad mode typed text is never read back).
      Units().EnablePopUps(popUps);
      ASSERT_TRUE(HasFocus(*edit));
      EXPECT_TRUE(d->UpdateData(TRUE));
      // In keypad mode the 1.0 set before opening must survive the typing.
      ExpectValue(ValueOf(*d, c.id), popUps ? 1.0 : c.expected);
      Units().EnablePopUps(0);
      d->DestroyWindow();
    }
  }
}
