// Keypad mode (pop-ups on): a tap opens the numeric keypad on the edit's keypad text with the
// keys the edit allows; OK reads the keypad's text back, Cancel changes nothing.
#include "pemrin/tests/EditTestSupport.h"

#include <cmath>

using namespace edittest;

namespace {

class EditKeypad : public EditFixture {
protected:
  void SetUp() override
  {
    EditFixture::SetUp();
    // The base SetUp turns pop-ups off through BaselineUnits, so they are switched on after it.
    Units().EnablePopUps(1);
  }
};

// One tap on one edit. The units are applied before the dialog exists, prepare and then value
// before its window is created. keypadText is what the keypad must open with, and the three flags
// tell which of its divide, minus and point keys must be visible.
struct KeypadCase {
  const char* what;
  std::function<void(CQuantityUnits&)> units;
  std::function<void(CEditsDlg&)> prepare;
  int id;
  double value;
  const wchar_t* keypadText;
  bool divide, minus, point;
};

void NoChange(CQuantityUnits&) {}
void Nothing(CEditsDlg&) {}

} // namespace

TEST_F(EditKeypad, KeypadShowsTheEditsTextAndKeys)
{
  // Some rows worked through: 1 m is 39.37 inches, or 3 feet 3.37 inches, which to the nearest
  // eighth is 3.3.3/8. An angle of 359 degrees 59 minutes 59.7 seconds rounds up to a full turn
  // and opens as 0.0000. A slope of atan(0.5) opens as 1 / 0.5 = 2.000 in rise to run.
  // SetPrecision(3) leaves the percent grade at one decimal, so 12.345 opens as 12.3. An unset
  // value opens an empty keypad.
  const KeypadCase cases[] = {
      {"distance", NoChange, Nothing, IDC_HDIST, 12.3456, L"12.3456", false, true, true},
      {"feet and inches offer /", [](CQuantityUnits& u) { u.SetHorizontalDistance(hdist_FeetInches); },
       Nothing, IDC_HDIST, 1.0, L"3.3.3/8", true, true, true},
      {"positive only: no minus", NoChange, [](CEditsDlg& d) { d.hdist.SetPositiveOnly(true); }, IDC_HDIST,
       1.0, L"1.0000", false, false, true},
      {"vertical in feet and inches", [](CQuantityUnits& u) { u.SetVerticalDistance(vdist_FeetInches); },
       Nothing, IDC_VDIST, GEO_UNSET, L"", true, true, true},
      {"length unit 4 offers /", [](CQuantityUnits& u) { u.SetLength(length_FeetInches); }, Nothing,
       IDC_LENGTH, GEO_UNSET, L"", true, true, true},
      {"millimetres never offer /", [](CQuantityUnits& u) { u.SetLength(length_FeetInches); }, Nothing,
       IDC_LENGTHMM, 0.25, L"250.0000", false, true, true},
      {"stations always offer minus", NoChange, [](CEditsDlg& d) { d.station.SetPositiveOnly(true); },
       IDC_STATION, 10.0, L"10.000", false, true, true},
      {"area: the displayed number", NoChange, Nothing, IDC_AREA, 1234.5678, L"1234.57", false, true, true},
      {"integer without point", NoChange, [](CEditsDlg& d) { d.integer.SetIntegersOnly(true); }, IDC_INTEGER,
       42, L"42", false, true, false},
      {"bearing quadrant", [](CQuantityUnits& u) { u.SetBearings(bearings_Quadrant); }, Nothing, IDC_BEARING,
       Dms(270), L"490.0000", false, true, true},
      {"horizontal angle carries", NoChange, Nothing, IDC_HANGLE, Dms(359, 59, 59.7), L"0.0000", false, true,
       true},
      {"vertical angle rounds", NoChange, Nothing, IDC_VANGLE, Dms(95, 30, 15.9), L"95.3016", false, true,
       true},
      {"signed degrees always offer minus", NoChange,
       [](CEditsDlg& d) { d.signedDegrees.SetPositiveOnly(true); }, IDC_SIGNED, Dms(-12), L"-12", false, true,
       true},
      {"other angles follow the flag", NoChange, [](CEditsDlg& d) { d.coarse.SetPositiveOnly(true); },
       IDC_COARSE, Dms(12.5), L"13", false, false, true},
      {"latitude", NoChange, Nothing, IDC_LATITUDE, Dms(45, 30, 15.5), L"45.301550000", false, true, true},
      {"rise to run keypad inverts", [](CQuantityUnits& u) { u.SetGrade(grade_RiseRun); }, Nothing, IDC_GRADE,
       std::atan(0.5), L"2.000", false, true, true},
      {"percent grade one decimal", NoChange, [](CEditsDlg& d) { d.percentGrade.SetPrecision(3); },
       IDC_PGRADE, std::atan(0.12345), L"12.3", false, true, true},
  };
  for (const KeypadCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The baseline clears the previous case's units but also turns pop-ups off, so the order is
    // baseline, pop-ups, then the case's own units.
    BaselineUnits(Units());
    Units().EnablePopUps(1);
    c.units(Units());
    CEditsDlg* d = OpenEdits([&](CEditsDlg& dlg) {
      c.prepare(dlg);
      SetValueOf(dlg, c.id, c.value);
    });
    CWnd* edit = d->GetDlgItem(c.id);
    const std::wstring shown = Text(*edit);
    std::wstring keypadText;
    // focused starts as true so that the check after the tap also fails if the step never runs.
    bool divide = false, minus = false, point = false, focused = true;
    // ClickOn does not return until the keypad closes, so the step is set up first. It copies what
    // it sees into locals, which are checked once the modal loop has ended.
    m_script.Run({[&] {
      HWND keypad = Active();
      keypadText = Text(Item(keypad, IDC_KEYPAD_EDIT));
      divide = ::IsWindowVisible(Item(keypad, IDC_KEY_DIVIDE));
      minus = ::IsWindowVisible(Item(keypad, IDC_KEY_MINUS));
      point = ::IsWindowVisible(Item(keypad, IDC_KEY_POINT));
      focused = ::GetFocus() == edit->m_hWnd;
      PressKey(IDC_KEYPAD_CANCEL);
    }});
    ClickOn(*edit);
    EXPECT_TRUE(m_script.Done());
    EXPECT_FALSE(m_script.GaveUp());
    EXPECT_EQ(keypadText, c.keypadText);
    EXPECT_EQ(divide, c.divide);
    EXPECT_EQ(minus, c.minus);
    EXPECT_EQ(point, c.point);
    EXPECT_FALSE(focused) << "a tap does not give the edit the focus";
    EXPECT_EQ(ValueOf(*d, c.id), c.value) << "cancelled: the value stays";
    EXPECT_EQ(Text(*edit), shown) << "cancelled: the text stays";
    // The step refers to this pass's locals, so the script is stopped before they go out of scope.
    m_script.Stop();
    d->DestroyWindow();
  }
}

TEST_F(EditKeypad, OkReadsTheKeypadTextBack)
{
  struct Case {
    const char* what;
    std::function<void(CQuantityUnits&)> units;
    int id;
    // Control ids of the keys, pressed in turn; a digit's id is IDC_KEY_0 plus the digit.
    std::vector<int> keys;
    double expected;
  };
  // The edit starts at 1.0, so its keypad opens with text in it; the results hold because the
  // first key replaces that text and a single Back empties it. 100 US survey feet are 100 * 1200 /
  // 3937 = 30.48006 m. 5.3.1/2 is 5 feet 3 1/2 inches, or 63.5 inches of 100 / 3937 m. 190 signed
  // degrees come back as 190 - 360 = -170.
  const Case cases[] = {
      {"distance in US survey feet",
       [](CQuantityUnits& u) { u.SetHorizontalDistance(hdist_USSurveyFeet); },
       IDC_HDIST,
       {IDC_KEY_0 + 1, IDC_KEY_0, IDC_KEY_0},
       30.48006096012192},
      {"feet and inches",
       [](CQuantityUnits& u) { u.SetHorizontalDistance(hdist_FeetInches); },
       IDC_HDIST,
       {IDC_KEY_0 + 5, IDC_KEY_POINT, IDC_KEY_0 + 3, IDC_KEY_POINT, IDC_KEY_0 + 1, IDC_KEY_DIVIDE,
        IDC_KEY_0 + 2},
       63.5 * 100.0 / 3937.0},
      {"millimetres", NoChange, IDC_LENGTHMM, {IDC_KEY_0 + 2, IDC_KEY_0 + 5, IDC_KEY_0}, 0.25},
      {"integer", NoChange, IDC_INTEGER, {IDC_KEY_MINUS, IDC_KEY_0 + 7}, -7},
      {"bearing",
       NoChange,
       IDC_BEARING,
       {IDC_KEY_0 + 4, IDC_KEY_0 + 5, IDC_KEY_POINT, IDC_KEY_0 + 3},
       Dms(45, 30)},
      {"signed degrees", NoChange, IDC_SIGNED, {IDC_KEY_0 + 1, IDC_KEY_0 + 9, IDC_KEY_0}, -Dms(170)},
      {"empty is unset", NoChange, IDC_VDIST, {IDC_KEY_BACK}, GEO_UNSET},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BaselineUnits(Units());
    Units().EnablePopUps(1);
    c.units(Units());
    CEditsDlg* d = OpenEdits([&](CEditsDlg& dlg) { SetValueOf(dlg, c.id, 1.0); });
    CWnd* edit = d->GetDlgItem(c.id);
    std::vector<std::function<void()>> steps;
    // A step runs later, from the keypad's loop, so it holds its key by value.
    for (int key : c.keys)
      steps.push_back([key] { PressKey(key); });
    // OK goes last: it ends the modal loop and lets ClickOn return.
    steps.push_back([] { PressKey(IDC_KEYPAD_OK); });
    m_script.Run(steps);
    ClickOn(*edit);
    EXPECT_TRUE(m_script.Done());
    ExpectValue(ValueOf(*d, c.id), c.expected);
    m_script.Stop();
    d->DestroyWindow();
  }
}

TEST_F(EditKeypad, TextTypedWithoutTheKeypadIsNotReadBack)
{
  CEditsDlg* d = OpenEdits([](CEditsDlg& dlg) {
    dlg.hdist.m_value = 2.0;
    dlg.length.m_value = 3.0;
    dlg.real.m_value = 4.0;
  });
  // A hardware keyboard after tabbing in: only the edits that always re-read take it.
  for (CWnd* edit :
       {static_cast<CWnd*>(&d->hdist), static_cast<CWnd*>(&d->length), static_cast<CWnd*>(&d->real)}) {
    // The focus is set directly because a click would open the keypad.
    edit->SetFocus();
    // The old text is selected so that the 9 replaces it instead of being added to it.
    edit->SendMessage(EM_SETSEL, 0, -1);
    Type(L"9");
    Tab();
  }
  // Checked once after the focus has left the edits and again after a save, since typed text could
  // be taken at either moment.
  EXPECT_EQ(d->hdist.m_value, 2.0);
  EXPECT_EQ(d->length.m_value, 3.0);
  EXPECT_TRUE(d->UpdateData(TRUE));
  EXPECT_EQ(d->hdist.m_value, 2.0);
  EXPECT_EQ(d->length.m_value, 3.0);
  EXPECT_EQ(d->real.m_value, 9.0) << "the real edit re-reads its text at every save";
}
