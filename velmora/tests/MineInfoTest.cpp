// The mine settings in the profile and the project document's "Edit Mine Parameters" on a
// headless screen: defaults of an empty profile, the number texts, the read-only time interval,
// the time lapse shown and stored, and the refusal of an empty name.
#include "velmora/dialogs/MineInfo.h"

#include "platform/mfc/Afx.h"
#include "testsupport/ModalScript.h"
#include "velmora/resources/ProductionQueryResource.h"
#include "velmora/tests/QJ3DocTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::gui {
// Checks CMineInfo directly against the profile and then through the dialog that the project's
// command opens. The fixture supplies the application object through which the profile is read and
// written, and a hook that collects message boxes. EditMineParameters runs the command while
// scripted steps act on the open dialog, so a test first stores values, then lets the steps read
// or type, and last reads the profile again. The steps work on the active window and are
// meaningful only while the dialog is up.
void UseHeadlessDisplay(int width, int height);
} // namespace platform::gui

namespace mine_info_test {

// One message box as the hook received it, with null texts turned into empty ones.
struct MineBox {
  std::wstring text;
  std::wstring caption;
  UINT type;
};

// Reads at most 255 characters, as the buffer also holds the terminating zero; a longer text is
// cut.
std::wstring MineTextOf(HWND window)
{
  wchar_t text[256] = {};
  ::GetWindowTextW(window, text, 256);
  return text;
}

class MineInfoTest : public velmora::test::DocFixture {
protected:
  void SetUp() override
  {
    DocFixture::SetUp();
    app = std::make_unique<CWinAppEx>(TRUE);
    // With a registry key set, the profile calls go to the registry under this name instead of an
    // INI file.
    app->SetRegistryKey(L"Halvex");
    platform::gui::UseHeadlessDisplay(800, 600);
    // The hook records the box and answers OK at once, so a refused entry does not leave the test
    // waiting for a user.
    platform::mfc::SetMessageBoxHook([this](HWND, LPCWSTR text, LPCWSTR caption, UINT type) {
      boxes.push_back({text ? text : L"", caption ? caption : L"", type});
      return IDOK;
    });
  }
  void TearDown() override
  {
    app.reset();
    DocFixture::TearDown();
  }
  // The default tells a value that was never written from one stored as an empty text.
  CString Text(const wchar_t* key) { return app->GetProfileString(L"Mine Info", key, L"<missing>"); }
  // The default of -7 marks a missing number, as 0 would look like a stored one.
  int Number(const wchar_t* key) { return static_cast<int>(app->GetProfileInt(L"Mine Info", key, -7)); }
  // "Edit Mine Parameters" from the mine project's command routing, with `steps` while the
  // dialog is up.
  void EditMineParameters(const std::vector<std::function<void()>>& steps)
  {
    auto doc = NewDocument(L".ms3");
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(doc->Enabled(ID_PRODUCTION_MINE_PARAMETERS));
    // The script has to be set up before the command, because the command returns only after the
    // dialog has closed.
    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    script.Run(steps);
    // The steps run inside this call, so whatever they captured by reference is filled in when it
    // returns.
    EXPECT_TRUE(doc->Command(ID_PRODUCTION_MINE_PARAMETERS));
    EXPECT_FALSE(script.GaveUp());
    EXPECT_FALSE(doc->IsModified()) << "the mine settings are no part of the project";
  }
  static HWND Item(int id) { return ::GetDlgItem(::GetActiveWindow(), id); }
  // The message is sent and not posted: the dialog has checked its fields and shown any message
  // box by the time this returns.
  static void Ok() { ::SendMessageW(::GetActiveWindow(), WM_COMMAND, IDOK, 0); }

  std::unique_ptr<CWinAppEx> app;
  std::vector<MineBox> boxes;
};

} // namespace mine_info_test

using mine_info_test::MineInfoTest;
using mine_info_test::MineTextOf;

TEST_F(MineInfoTest, AnEmptyProfileGivesZerosAnEmptyNameAndATimeIntervalOf300)
{
  CMineInfo mine;
  // A value set beforehand shows that reading an empty profile resets the member and does not
  // merely leave it alone.
  mine.m_offsetEast = 4.0;
  mine.ReadSettings();
  EXPECT_EQ(mine.m_mineId, 0);
  EXPECT_TRUE(mine.MineName().IsEmpty());
  for (double value : {mine.m_offsetEast, mine.m_offsetNorth, mine.m_offsetHeight, mine.m_ceiling, mine.m_floor})
    EXPECT_DOUBLE_EQ(value, 0.0);
  EXPECT_EQ(mine.m_offsetUtc, 0);
  EXPECT_EQ(mine.m_timeLapse, 0);
  EXPECT_EQ(mine.m_slopeFactor, 0);
  EXPECT_EQ(mine.m_dbUser, 0);
  // The interval is the one setting here whose default is not 0.
  EXPECT_EQ(mine.m_timeInterval, 300);
}

TEST_F(MineInfoTest, NumbersAreWrittenAsTextsAndTheTimeIntervalIsNeverWritten)
{
  // SaveSettings does not write this value, so the test puts it into the profile itself.
  app->WriteProfileInt(L"Mine Info", L"TimeInterval", 120);
  CMineInfo mine;
  mine.ReadSettings();
  EXPECT_EQ(mine.m_timeInterval, 120);
  mine.m_mineId = 7;
  ASSERT_TRUE(mine.SetMineName(L"North Pit"));
  mine.m_offsetEast = 12.5;
  mine.m_offsetNorth = -3.25;
  mine.m_offsetHeight = 100.0;
  mine.m_ceiling = 250.0;
  mine.m_floor = -40.5;
  mine.m_offsetUtc = -5;
  mine.m_timeLapse = 15;
  mine.m_slopeFactor = 3;
  mine.m_dbUser = 2;
  // Differs from the stored 120, so a save that wrote the interval would show up in the checks
  // below.
  mine.m_timeInterval = 999;
  mine.SaveSettings();
  // Offsets and heights are stored with six decimals, so 12.5 becomes "12.500000".
  EXPECT_EQ(Text(L"Offset East"), CString(L"12.500000"));
  EXPECT_EQ(Text(L"Floor"), CString(L"-40.500000"));
  EXPECT_EQ(Text(L"Offset UTC"), CString(L"-5"));
  EXPECT_EQ(Text(L"Description"), CString(L"North Pit"));
  EXPECT_EQ(Number(L"Mine ID"), 7);
  EXPECT_EQ(Number(L"TimeLapse"), 15);
  EXPECT_EQ(Number(L"TimeInterval"), 120) << "only ever read";

  // A second object starts without the values set above, so what it holds after reading came from
  // the profile.
  CMineInfo again;
  again.ReadSettings();
  EXPECT_EQ(again.m_mineId, 7);
  EXPECT_EQ(again.MineName(), CString(L"North Pit"));
  EXPECT_DOUBLE_EQ(again.m_offsetEast, 12.5);
  EXPECT_DOUBLE_EQ(again.m_offsetNorth, -3.25);
  EXPECT_DOUBLE_EQ(again.m_offsetHeight, 100.0);
  EXPECT_DOUBLE_EQ(again.m_ceiling, 250.0);
  EXPECT_DOUBLE_EQ(again.m_floor, -40.5);
  EXPECT_EQ(again.m_offsetUtc, -5);
  EXPECT_EQ(again.m_timeLapse, 15);
  EXPECT_EQ(again.m_slopeFactor, 3);
  EXPECT_EQ(again.m_dbUser, 2);
  EXPECT_EQ(again.m_timeInterval, 120);

  app->WriteProfileString(L"Mine Info", L"Ceiling", L"not a number");
  again.ReadSettings();
  EXPECT_DOUBLE_EQ(again.m_ceiling, 0.0) << "a text that does not convert gives 0";
}

TEST_F(MineInfoTest, AStoredNumberThatIsNoFiniteNumberReadsAsOneWithoutANumber)
{
  // A text without a number reads as 0; so do those the C library reads as no finite number.
  const wchar_t* keys[] = {L"Offset East", L"Offset North", L"Offset Height", L"Ceiling", L"Floor"};
  // The last text is a well-formed number, but 1e400 is beyond the range of a double and converts
  // to infinity.
  for (const wchar_t* text : {L"abc", L"nan", L"-NaN", L"inf", L"-Infinity", L"1e400"}) {
    SCOPED_TRACE(CStringA(text).GetString());
    for (const wchar_t* key : keys)
      app->WriteProfileString(L"Mine Info", key, text);
    CMineInfo mine;
    mine.ReadSettings();
    for (double value :
         {mine.m_offsetEast, mine.m_offsetNorth, mine.m_offsetHeight, mine.m_ceiling, mine.m_floor})
      EXPECT_EQ(value, 0.0);
  }
}

TEST_F(MineInfoTest, ANameOverSixtyFourCharactersIsRefusedAndTheNameStays)
{
  CMineInfo mine;
  ASSERT_TRUE(mine.SetMineName(L"Pit"));
  // 64 characters is the longest name accepted; one more is refused.
  EXPECT_TRUE(mine.SetMineName(CString(L'a', 64)));
  EXPECT_FALSE(mine.SetMineName(CString(L'b', 65)));
  // The refused name leaves the last accepted one in place, which is the 64 letters and no longer
  // "Pit".
  EXPECT_EQ(mine.MineName(), CString(L'a', 64));
}

TEST_F(MineInfoTest, TheDialogShowsTenForAStoredLapseOutsideOneToSixtyAndStoresTheTypedOne)
{
  // A stored 75 is outside 1 to 60, so the dialog shows 10, and OK without typing stores that 10
  // in its place. The limits 1 and 60 themselves are shown as stored.
  const struct {
    int stored;
    const wchar_t* shown;
    const wchar_t* typed; // null: left as shown
    int saved;
  } cases[] = {{0, L"10", L"25", 25}, {75, L"10", nullptr, 10}, {1, L"1", nullptr, 1}, {60, L"60", L"59", 59},
               {-3, L"10", L"60", 60}};
  for (const auto& c : cases) {
    app->WriteProfileInt(L"Mine Info", L"TimeLapse", c.stored);
    // A name must be present, since OK with an empty one would keep the dialog open and the lapse
    // would not be saved.
    app->WriteProfileString(L"Mine Info", L"Description", L"North Pit");
    std::wstring caption, shown, name;
    EditMineParameters({[&] {
      caption = MineTextOf(::GetActiveWindow());
      shown = MineTextOf(Item(IDC_MINE_TIME_LAPSE));
      name = MineTextOf(Item(IDC_MINE_NAME));
      if (c.typed)
        ::SetWindowTextW(Item(IDC_MINE_TIME_LAPSE), c.typed);
      // OK comes last because it closes the dialog, after which its fields can no longer be read.
      Ok();
    }});
    EXPECT_EQ(caption, L"Mine Information");
    EXPECT_EQ(shown, c.shown) << c.stored;
    EXPECT_EQ(name, L"North Pit");
    EXPECT_EQ(Number(L"TimeLapse"), c.saved) << c.stored;
    EXPECT_TRUE(boxes.empty()) << c.stored;
  }
}

TEST_F(MineInfoTest, AnEmptyNameOrALapseOutsideTheRangeKeepsTheDialogOpenAndCancelWritesNothing)
{
  app->WriteProfileInt(L"Mine Info", L"TimeLapse", 20);
  app->WriteProfileString(L"Mine Info", L"Description", L"North Pit");
  bool openAfterEmpty = false, openAfterRange = false;
  HWND focusAfterEmpty = nullptr, nameEdit = nullptr;
  // The three steps act on one and the same dialog: the first two are refused, the third cancels
  // it.
  EditMineParameters({[&] {
                        ::SetWindowTextW(Item(IDC_MINE_NAME), L"");
                        ::SetFocus(Item(IDC_MINE_TIME_LAPSE));
                        // The focus was moved to the lapse first, so finding it on the name
                        // afterwards proves that the refusal put it there.
                        Ok();
                      },
                      [&] {
                        // The caption of the active window tells whether the dialog survived the
                        // refused OK of the step before.
                        openAfterEmpty = MineTextOf(::GetActiveWindow()) == L"Mine Information";
                        focusAfterEmpty = ::GetFocus();
                        nameEdit = Item(IDC_MINE_NAME);
                        ::SetWindowTextW(Item(IDC_MINE_NAME), L"South Pit");
                        ::SetWindowTextW(Item(IDC_MINE_TIME_LAPSE), L"61");
                        // The name is valid again, so only the lapse of 61, one above the limit,
                        // can cause this refusal.
                        Ok();
                      },
                      [&] {
                        openAfterRange = MineTextOf(::GetActiveWindow()) == L"Mine Information";
                        ::SendMessageW(::GetActiveWindow(), WM_COMMAND, IDCANCEL, 0);
                      }});
  // One box for each refused OK; the test stops here otherwise, as the first box is read next.
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, L"Mine name cannot be empty.");
  EXPECT_EQ(boxes[0].caption, L"Error");
  // The mask leaves only the icon bits, so the kind of buttons plays no part in the comparison.
  EXPECT_EQ(boxes[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONEXCLAMATION));
  EXPECT_TRUE(openAfterEmpty);
  EXPECT_EQ(focusAfterEmpty, nameEdit) << "the focus goes to the name";
  EXPECT_TRUE(openAfterRange) << "the standard range message keeps it open";
  EXPECT_EQ(Text(L"Description"), CString(L"North Pit")) << "Cancel writes nothing";
  EXPECT_EQ(Number(L"TimeLapse"), 20);
  // A save would have created this key, so its absence shows that nothing was written, not even
  // unchanged values.
  EXPECT_EQ(Text(L"Offset East"), CString(L"<missing>"));
}
