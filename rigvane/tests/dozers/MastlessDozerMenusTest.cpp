// The mastless dozer's cab on the headless screen: the control menu with its grade-control
// settings and the calibration entry only when the file asks for one; every setting's choice
// with its requested value, button picture (greyed without the tractor's grade control) and
// report message; the four shortcut buttons and their menus; the "Display text" entries, which
// save the file and put their texts in the text areas; the blade-wear wizard and the applied
// flags; the calibration dialog from the menu and at start-up with the blade-wear question
// answered by real clicks; and the two machine texts.
#include "rigvane/dozers/MastlessDozerMenus.h"
#include "rigvane/tests/dozers/MastlessCabTestSupport.h"

#include "dovrel/gnss/GPS.h"
#include "dovrel/sensor/MenuTree.h"
#include "dovrel/slope/NoSlopeSensor.h"
#include "dovrel/tests/dialogs/DialogsTestSupport.h"
#include "pemrin/AppShortcutMgr.h"
#include "pemrin/MessageBoxIds.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/V21MessageBox.h"
#include "platform/gui/PropSheet.h"
#include "rigvane/dozers/MastlessCalibrationWizard.h"
#include "rigvane/machine/MachineMenuTypes.h"
#include "rigvane/setup/YalbrinBladeWearPages.h"
#include "rigvane/setup/YalbrinCalibrationDlg.h"
#include "tessam/GeoLine.h"
#include "testsupport/ModalScript.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace mastless_menus_test {

using namespace mastless_menus;
using namespace mastlesscabtest;
using State = CMastlessDozer::DuvirAzaroState;

// Loads a string resource. The result of LoadString is not checked, so an id without a resource
// gives an empty string and the failure shows up in the comparison that uses it.
std::wstring Str(UINT id)
{
  CString text;
  text.LoadString(id);
  return text.GetString();
}

// Turns a CString into a std::wstring, so that comparing it with a literal compares characters and
// not pointers, and gtest can print both sides.
std::wstring W(const CString& text) { return text.GetString(); }

// Reads a window's text into a zeroed buffer of 512 characters, terminator included: a longer text
// is cut at 511, and a call that writes nothing yields an empty string.
std::wstring WindowText(HWND window)
{
  wchar_t text[512] = {};
  ::GetWindowTextW(window, text, 512);
  return text;
}

// Clicks the centre of a window's client area, in its own client coordinates: a button of 80 x 30
// is hit at (40, 15).
void ClickMiddle(HWND window)
{
  RECT r{};
  ::GetClientRect(window, &r);
  dlgtest::Click(window, (r.right - r.left) / 2, (r.bottom - r.top) / 2);
}

// A receiver whose position the test calls valid or not.
class ValidReceiver : public CGPS {
public:
  ValidReceiver(CXMLMachineFile& file, bool valid) : CGPS(L"Body", file, nullptr), m_valid(valid) {}
  // Overriding one overload hides the base's others of the same name, so the using-declaration
  // below brings them back. The text argument is left untouched.
  bool PositionDataValid(CString&, bool) override { return m_valid; }
  using CPositionSensor::PositionDataValid;

private:
  // Fixed at construction; a test that wants the other answer puts a new receiver on the dozer.
  bool m_valid;
};

// A position sensor that is no receiver, with a valid position.
class PlainSensor : public CNoPositionSensor {
public:
  // The position is valid on purpose: when the dozer then withholds something, the reason can only
  // be the kind of sensor, not a missing position.
  bool PositionDataValid(CString&, bool) override { return true; }
  using CPositionSensor::PositionDataValid;
};

// The common ground of the tests: a dozer on a valid receiver, its machine file in a temporary
// folder, a clock the test sets by hand and the buttons of a shortcut bar. SetUp builds a dozer
// whose file asks for no calibration; tests that need another one call Make again.
class MastlessMenusTest : public dialogtest::DialogsFixture {
protected:
  void SetUp() override
  {
    DialogsFixture::SetUp();
    // The units object is shared by the whole process, so both distances are set for each test.
    // The wear wizard test types "0.0126" and expects 0.0126 back, which holds only while lengths
    // are shown in metres.
    CQuantityUnits::Instance()->SetVerticalDistance(vdist_Meters);
    CQuantityUnits::Instance()->SetHorizontalDistance(hdist_Meters);
    // Without the folder Make has nowhere to save, so the set-up stops here and the dozer stays
    // null; TearDown allows for that.
    ASSERT_TRUE(m_temp.Made());
    Make(false);
  }
  void TearDown() override
  {
    // A test may lend the blade a slope sensor that lives on the test's own stack. It is gone by
    // the time TearDown runs, so the blade has to let go of the pointer before the dozer is
    // destroyed.
    if (dozer && dozer->Blade())
      dozer->Blade()->SetCrossSlopeSensor(nullptr);
    // Destroyed explicitly, because as a fixture member the dozer would otherwise outlive the base
    // fixture's TearDown.
    dozer.reset();
    DialogsFixture::TearDown();
  }
  // The dozer of a file that does (or does not) ask for a calibration, on a receiver, saved once
  // to MachineFile() so that its saves write there from now on.
  void Make(bool calibrate)
  {
    XMLMastlessDozer record;
    record.CalibrateRequested = calibrate;
    file = MastlessFile(L"Body", &record);
    dozer = MakeCabDozer(*file);
    dozer->UseReceiver(new ValidReceiver(*file, true));
    // The lambda reads the member when it is called, so a test can change `clock` after Make and
    // the next recorded time follows.
    dozer->m_cabTickCount = [this] { return clock; };
    // A failed assertion in a helper only leaves the helper: the calling test goes on, so look at
    // the first failure reported.
    ASSERT_TRUE(dozer->SaveXML(CString(MachineFile().wstring().c_str()), false));
  }
  // The same path for every dozer of a test. A second Make overwrites what the first one saved,
  // and both readers below see the latest save.
  std::filesystem::path MachineFile() const { return m_temp.Path() / "Dozer 7.mx3"; }
  // What the saved file holds, read by a dozer of its own.
  std::unique_ptr<CabDozer> Saved()
  {
    // Kept in the fixture because the returned dozer is built on this file and must not outlive
    // it. Another call replaces the file, so finish with one returned dozer before asking for the
    // next.
    saved = std::make_unique<CXMLMachineFile>();
    EXPECT_TRUE(saved->ReadFromFile(CString(MachineFile().wstring().c_str())));
    XMLMachine header;
    EXPECT_TRUE(saved->ExtractHeader(header, 0));
    return MakeCabDozer(*saved);
  }
  // Copies the dozer record out of the file on disk. The record is a plain value, so the file
  // object can be local here, unlike in Saved().
  XMLMastlessDozer SavedRecord()
  {
    CXMLMachineFile disk;
    XMLMastlessDozer record;
    // Read from the disk and not from `file`: a change that reached only the dozer in memory then
    // fails the test.
    EXPECT_TRUE(disk.ReadFromFile(CString(MachineFile().wstring().c_str())));
    XMLMachine header;
    EXPECT_TRUE(disk.ExtractHeader(header, 0));
    EXPECT_TRUE(disk.ExtractRecord(record, 0));
    return record;
  }
  // Builds the control menu only for its side effect: it fixes the base the dozer uses to decode
  // command ids. Call it before any MenuRequest and again after Make. The result may lie above
  // 1000, since the machine's other entries take their ids first.
  int Base()
  {
    std::vector<MenuTree> menus;
    dozer->GetControlMenuIDs(1000, menus);
    return dozer->ControlMenuBase();
  }
  // Four picture buttons given to the dozer's shortcut bar after the machine's own.
  void GiveButtons(int count = 6)
  {
    // Destroys the previous buttons while the dozer still points to them, so nothing may touch the
    // dozer's buttons until GetShortcutButtons below has handed over the new ones.
    owned.clear();
    buttons.clear();
    for (int i = 0; i < count; ++i) {
      owned.push_back(std::make_unique<PictureButton>());
      buttons.push_back(owned.back().get());
    }
    // The dozer appends to the bar and advances `next` from where it stands, so both start again
    // from nothing; otherwise the bar's entries would no longer match the indices in `buttons`.
    bar.clear();
    next = 0;
    dozer->GetShortcutButtons(bar, buttons, next);
  }
  // The button the dozer keeps for a setting, or null if the bar had no room for it.
  PictureButton* Button(Setting setting) const
  {
    // Indexed by the value of Setting, so this order has to match the enumeration: LoadLevel, for
    // one, must pick the third element. Reordering the enumeration without this array would hand
    // back the wrong button without any error.
    VU21BitmapButton* b[] = {dozer->ActivityButton(), dozer->SurfaceButton(), dozer->LoadLevelButton(),
                             dozer->GradualStartButton()};
    // The cast is sound only because GiveButtons hands out nothing but PictureButton objects.
    return static_cast<PictureButton*>(b[static_cast<int>(setting)]);
  }
  // Runs `request` while a script answers the blade-wear question with its "Blade Wear" button
  // (or its "OK" button); what the question showed goes into `seen`.
  void AnswerWearQuestion(bool bladeWear, const std::function<void()>& request, std::vector<std::wstring>& seen)
  {
    // The request blocks inside the modal box until it is answered, so the script has to be
    // running before the request is made; its step is carried out while the box is up.
    testsupport::ModalScript script(100, testsupport::ModalScript::Start::Dialog);
    script.Run({[&] {
      // If another window is active the step does nothing: `seen` then stays empty and the
      // comparison in the test reports it.
      auto* box = dynamic_cast<VU21MessageBox*>(CWnd::FromHandle(::GetActiveWindow()));
      if (!box)
        return;
      // Joined as title, message, first button, second button. It has to be read before the click,
      // which closes the box and takes its windows away.
      seen.push_back(WindowText(box->m_hWnd) + L"|" + WindowText(::GetDlgItem(box->m_hWnd, IDC_MESSAGE_TEXT)) +
                     L"|" + WindowText(box->YesOkButton()->m_hWnd) + L"|" +
                     WindowText(box->CancelButtonOfBox()->m_hWnd));
      ClickMiddle(bladeWear ? box->YesOkButton()->m_hWnd : box->CancelButtonOfBox()->m_hWnd);
    }});
    request();
    script.Stop();
    EXPECT_FALSE(script.GaveUp());
  }
  // The expected entry in `seen`. The bar at the front stands for an empty title.
  std::wstring Question() const
  {
    return L"|" + Str(kWearQuestionText) + L"|Blade Wear|OK";
  }

  // The tick count the dozer sees. It starts above zero so that a recorded choice differs from
  // LastGravenorChange() still being 0, which means that nothing was chosen.
  unsigned clock = 4242;
  // Declared before the dozer built on it: members are destroyed in reverse order, so the dozer
  // always goes first.
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<CXMLMachineFile> saved;
  std::unique_ptr<CabDozer> dozer;
  // Owns the buttons; `buttons` holds the same objects as the plain pointers the dozer's interface
  // takes.
  std::vector<std::unique_ptr<PictureButton>> owned;
  std::vector<VU21BitmapButton*> buttons;
  CAppShortcutMgr bar{nullptr, 0, 0, 10, 10, 10, 10, true, true, true};
  // Index of the first button not yet taken, and after GiveButtons the number of buttons in use.
  int next = 0;

private:
  testsupport::TempFolder m_temp{"mastless-cab"};
};

// ---- Control menu ----

TEST_F(MastlessMenusTest, TheControlMenuHasTheSettingsTheWearWizardAndTheCalibrationOnlyWhenTheFileAsks)
{
  // Both forms of the file are run through the same checks, which shows that the ids of the other
  // entries do not shift when the calibration entry is absent.
  for (bool calibrate : {false, true}) {
    SCOPED_TRACE(calibrate);
    Make(calibrate);
    EXPECT_EQ(dozer->CalibrateRequested(), calibrate);
    std::vector<MenuTree> menus;
    const int end = dozer->GetControlMenuIDs(1000, menus);
    const int base = dozer->ControlMenuBase();
    EXPECT_GE(base, 1000);
    // Eighteen ids are reserved either way: 0 for the calibration, 1 to 15 for the settings, 16
    // for their parent entry and 17 for the wear wizard.
    EXPECT_EQ(end, base + 18);
    // Only a lower bound, as the machine's own entries may come before these.
    ASSERT_GE(menus.size(), calibrate ? 3u : 2u);
    // The dozer's entries are the last ones: the settings, the calibration, the wear wizard.
    const MenuTree& wear = menus.back();
    EXPECT_EQ(wear.commandId, static_cast<UINT>(base + 17));
    EXPECT_EQ(W(wear.text), L"Blade wear...");
    EXPECT_EQ(wear.bitmapId, 13027u);
    // Counted from the end: with the calibration entry between them the settings are third from
    // last, without it second from last.
    const MenuTree& gravenor = menus[menus.size() - (calibrate ? 3 : 2)];
    EXPECT_EQ(gravenor.commandId, static_cast<UINT>(base + 16));
    EXPECT_EQ(W(gravenor.text), L"Gravenor™");
    EXPECT_EQ(gravenor.bitmapId, 15513u);
    // The whole menu is searched, not just the expected place, so that an entry offered anywhere
    // is noticed when the file does not ask for it.
    bool offered = false;
    for (const MenuTree& item : menus)
      offered |= item.commandId == static_cast<UINT>(base) && W(item.text) == L"Ebrisk+ Calibration...";
    EXPECT_EQ(offered, calibrate);
    if (calibrate) {
      EXPECT_EQ(menus[menus.size() - 2].bitmapId, 13198u);
    }

    // Activity, material type, load level, gradual start; the first entry of each and
    // "Disabled" ticked (nothing sets the shown state).
    struct Sub {
      // Offsets are relative to the control menu base, both here and in the first half of each
      // pair in `entries`.
      int offset;
      const wchar_t* text;
      std::vector<std::pair<int, const wchar_t*>> entries;
      // An index into `entries`, not a command id.
      int ticked;
    };
    // Listed as shown on the screen. That is not the order of the ids: Activity comes first with
    // offset 9, Material Type second with offset 1.
    const Sub subs[] = {
        {9, L"Activity", {{10, L"Grading Only"}, {11, L"Cutting"}, {12, L"Spreading"}}, 0},
        {1, L"Material Type", {{2, L"Hard"}, {3, L"Packed"}, {4, L"Loose"}}, 0},
        {5, L"Load Level", {{6, L"Small"}, {7, L"Moderate"}, {8, L"Large"}}, 0},
        {13, L"Gradual Start", {{14, L"Enabled"}, {15, L"Disabled"}}, 1},
    };
    ASSERT_EQ(gravenor.children.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
      const MenuTree& node = gravenor.children[i];
      EXPECT_EQ(node.commandId, static_cast<UINT>(base + subs[i].offset));
      EXPECT_EQ(W(node.text), subs[i].text);
      EXPECT_FALSE(node.ticked);
      ASSERT_EQ(node.children.size(), subs[i].entries.size());
      for (size_t e = 0; e < node.children.size(); ++e) {
        EXPECT_EQ(node.children[e].commandId, static_cast<UINT>(base + subs[i].entries[e].first));
        EXPECT_EQ(W(node.children[e].text), subs[i].entries[e].second);
        EXPECT_EQ(node.children[e].ticked, static_cast<int>(e) == subs[i].ticked) << W(node.children[e].text);
      }
    }
    // The start-up calibration follows the same flag.
    CWnd* shown = nullptr;
    EXPECT_EQ(dozer->InitialDialogRequest(&shown, nullptr), calibrate);
    EXPECT_EQ(shown != nullptr, calibrate);
    // Also meaningful when nothing was asked for: the cast of a null pointer is null, so the dozer
    // must not have created a dialog either.
    EXPECT_EQ(dynamic_cast<CYalbrinCalibrationDlg*>(shown), dozer->CalibrationDlg());
  }
}

TEST_F(MastlessMenusTest, TheTicksFollowTheShownStateNotTheRequestedOne)
{
  // The members are load level, activity, material type and gradual start, in that order: here
  // Large, Cutting, Loose and Enabled.
  dozer->Shown() = State{2, 1, 2, true};
  unsigned message = 0;
  const int base = Base();
  // Requests the load level Small while Large is the shown one. If ticks followed requests, the
  // first load entry would be ticked instead of the third.
  ASSERT_TRUE(dozer->MenuRequest(static_cast<unsigned>(base + 6), nullptr, nullptr, 0, message));
  std::vector<MenuTree> menus;
  dozer->GetControlMenuIDs(1000, menus);
  const MenuTree& gravenor = menus[menus.size() - 2];
  // In the menu's order, which differs from the order of the members in State. For gradual start
  // index 0 is "Enabled".
  const int tickedOf[] = {1, 2, 2, 0}; // activity 1, surface 2, load 2, gradual start on
  for (size_t i = 0; i < 4; ++i)
    for (size_t e = 0; e < gravenor.children[i].children.size(); ++e)
      EXPECT_EQ(gravenor.children[i].children[e].ticked, static_cast<int>(e) == tickedOf[i]) << i << "/" << e;
}

// One menu entry and everything choosing it must do. `k` is the offset from the control menu base,
// `requested` the complete requested state afterwards, and `bitmap` the picture's name without the
// "_G" of its greyed form.
struct ChoiceCase {
  int k;
  Setting setting;
  State requested;
  const wchar_t* bitmap;
  unsigned message;
};

TEST_F(MastlessMenusTest, EveryChoiceSetsItsRequestedValueShowsItsPictureAndReportsItsMessage)
{
  // Offsets 2, 6, 10 and 15 request the values a new dozer already has. For these rows the
  // message, the picture and the time are what prove that the choice was taken.
  const ChoiceCase cases[] = {
      {2, Setting::MaterialType, State{0, 0, 0, false}, L"JDIDSURFACEHARD", 13453},
      {3, Setting::MaterialType, State{0, 0, 1, false}, L"JDIDSURFACEPACKED", 13463},
      {4, Setting::MaterialType, State{0, 0, 2, false}, L"JDIDSURFACELOOSE", 13549},
      {6, Setting::LoadLevel, State{0, 0, 0, false}, L"JDIDLOADSMALL", 13551},
      {7, Setting::LoadLevel, State{1, 0, 0, false}, L"JDIDLOADMODERATE", 13552},
      {8, Setting::LoadLevel, State{2, 0, 0, false}, L"JDIDLOADHEAVY", 13553},
      {10, Setting::Activity, State{0, 0, 0, false}, L"JDIDACTIVITYGRADING", 13555},
      {11, Setting::Activity, State{0, 1, 0, false}, L"JDIDACTIVITYCUTTING", 13556},
      {12, Setting::Activity, State{0, 2, 0, false}, L"JDIDACTIVITYSPREADING", 13557},
      {14, Setting::GradualStart, State{0, 0, 0, true}, L"JDIDGRADUALSTARTON", 13610},
      {15, Setting::GradualStart, State{0, 0, 0, false}, L"JDIDGRADUALSTARTOFF", 13740},
  };
  for (BYTE status : {BYTE{1}, BYTE{0}}) {
    for (const ChoiceCase& c : cases) {
      SCOPED_TRACE(std::to_string(c.k) + " status " + std::to_string(status));
      // A fresh dozer for each row, because requests add up: after Loose, choosing Moderate on the
      // same dozer would give {1, 0, 2, false} instead of the {1, 0, 0, false} expected here.
      Make(false);
      dozer->SetGravenorStatus(status);
      GiveButtons();
      const int base = Base();
      // Different from one row to the next, 1002 to 1015, so the time checked below must have been
      // read during this request.
      clock = 1000u + static_cast<unsigned>(c.k);
      unsigned message = 0;
      CWnd* shown = nullptr;
      ASSERT_TRUE(dozer->MenuRequest(static_cast<unsigned>(base + c.k), &shown, nullptr, 0, message));
      // A setting takes effect at once and opens no window.
      EXPECT_EQ(shown, nullptr);
      EXPECT_EQ(dozer->RequestedState(), c.requested);
      EXPECT_EQ(dozer->ShownState(), State{}) << "only the menu's requests change";
      EXPECT_EQ(message, c.message);
      // Recorded with the grade control silent as well: the status decides only how the button
      // looks, not whether the request is taken.
      EXPECT_EQ(dozer->LastGravenorChange(), clock);
      PictureButton* button = Button(c.setting);
      ASSERT_NE(button, nullptr);
      // The picture names the requested value, although the shown state has not changed; the
      // status adds only the suffix.
      const std::wstring picture = std::wstring(c.bitmap) + (status ? L"" : L"_G");
      EXPECT_EQ(button->Last(), picture);
      EXPECT_EQ(button->shownDown.back(), picture) << "both states";
      bool save = false;
      EXPECT_TRUE(dozer->EndMenuRequest(static_cast<unsigned>(base + c.k), 1, save));
    }
  }
  // The pictures and their greyed forms are resources.
  for (const SettingRow& row : kSettings)
    for (int i = 0; i < row.valueCount; ++i)
      for (BYTE status : {BYTE{0}, BYTE{1}}) {
        // A new object for each picture, since a CBitmap that already holds a handle cannot take
        // another.
        CBitmap bitmap;
        EXPECT_TRUE(bitmap.LoadBitmap(ButtonBitmap(row.values[static_cast<size_t>(i)].bitmap, status)))
            << W(ButtonBitmap(row.values[static_cast<size_t>(i)].bitmap, status));
      }
}

TEST_F(MastlessMenusTest, IdsOutsideTheDozersAreNotTaken)
{
  const int base = Base();
  unsigned message = 0;
  // 1, 5, 9 and 13 are the headings of the four settings and 16 their parent, none of which is a
  // choice. 18 is the first id past the block and 40 lies well beyond it. 0 and 17 are left out
  // because they open windows.
  for (int k : {1, 5, 9, 13, 16, 18, 40})
    EXPECT_FALSE(dozer->MenuRequest(static_cast<unsigned>(base + k), nullptr, nullptr, 0, message)) << k;
  EXPECT_EQ(dozer->RequestedState(), State{});
}

// ---- Shortcut buttons ----

TEST_F(MastlessMenusTest, TheFourShortcutButtonsShowTheRequestedValuesAndAreListed)
{
  // Set before the buttons are handed over, because the first pictures are chosen at that moment.
  dozer->SetGravenorStatus(0);
  GiveButtons();
  // The dozer's four come after the machine's own, so they are the last four taken: with 6 in use
  // they start at index 2.
  const int first = next - 4;
  ASSERT_GE(first, 0);
  const struct {
    Setting setting;
    const wchar_t* description;
    const wchar_t* name;
    const wchar_t* picture;
  } expected[] = {
      {Setting::Activity, L"Gravenor™ Activity", L"Gravenor Activity", L"JDIDACTIVITYGRADING_G"},
      {Setting::MaterialType, L"Gravenor™ Material Type", L"Gravenor Surface", L"JDIDSURFACEHARD_G"},
      {Setting::LoadLevel, L"Gravenor™ Load Level", L"Gravenor Load Level", L"JDIDLOADSMALL_G"},
      {Setting::GradualStart, L"Gravenor™ Gradual Start", L"Gravenor Gradual Start", L"JDIDGRADUALSTARTOFF_G"},
  };
  // One shortcut entry for each button taken, which is what allows the same index to be used for
  // `bar` and `buttons` below.
  ASSERT_EQ(bar.size(), static_cast<size_t>(next));
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Button(expected[i].setting), buttons[static_cast<size_t>(first + i)]);
    const CAppShortcut& shortcut = bar[static_cast<size_t>(first + i)];
    EXPECT_EQ(shortcut.m_pButton, buttons[static_cast<size_t>(first + i)]);
    EXPECT_EQ(W(shortcut.m_strDescription), expected[i].description);
    EXPECT_EQ(W(shortcut.m_strKey), expected[i].name);
    EXPECT_TRUE(shortcut.m_bVisible);
    EXPECT_TRUE(shortcut.m_bListed);
    EXPECT_EQ(Button(expected[i].setting)->Last(), expected[i].picture);
  }
  EXPECT_EQ(dozer->LastGravenorChange(), 0u) << "showing the bar records no choice";

  // With the grade control answering the same buttons show the plain pictures of the values.
  dozer->SetGravenorStatus(1);
  unsigned message = 0;
  const int base = Base();
  // Offset 8 is the load level Large. Only this picture should differ from the first value of its
  // setting when the bar is built again.
  ASSERT_TRUE(dozer->MenuRequest(static_cast<unsigned>(base + 8), nullptr, nullptr, 0, message));
  GiveButtons();
  EXPECT_EQ(Button(Setting::LoadLevel)->Last(), L"JDIDLOADHEAVY");
  EXPECT_EQ(Button(Setting::Activity)->Last(), L"JDIDACTIVITYGRADING");

  // A bar with room for two more takes two.
  const int before = next - 4;
  // Room for two means Activity and Material Type, in the order of the bar. The other two had
  // buttons a moment ago, so finding null below also proves that the dozer drops its old pointers
  // when a new bar does not reach that far.
  GiveButtons(before + 2);
  EXPECT_EQ(next, before + 2);
  EXPECT_NE(Button(Setting::MaterialType), nullptr);
  EXPECT_EQ(Button(Setting::LoadLevel), nullptr);
  EXPECT_EQ(Button(Setting::GradualStart), nullptr);
}

TEST_F(MastlessMenusTest, AShortcutButtonAsksForItsMenuWhichOnlyTheAnsweringGradeControlFills)
{
  GiveButtons();
  // A button the dozer was never given; it has to be turned down both here and when a menu is
  // asked for at the end.
  PictureButton stranger;
  unsigned dialogId = 7;
  bool flag = true;
  // Starts with a value other than the expected one, so that the check shows the dozer resetting
  // it even when it refuses the button.
  MachineShortcutAction action = MachineShortcutOpenDialog;
  EXPECT_FALSE(dozer->OnMachineShortcutButton(&stranger, dialogId, flag, action));
  EXPECT_EQ(action, MachineShortcutNothing);

  // The three blanks indent the values under their heading, since a shortcut menu is one flat list
  // without submenus.
  const struct {
    Setting setting;
    const wchar_t* heading;
    std::vector<const wchar_t*> entries;
  } cases[] = {
      {Setting::Activity, L"Activity", {L"   Grading Only", L"   Cutting", L"   Spreading"}},
      {Setting::MaterialType, L"Material Type", {L"   Hard", L"   Packed", L"   Loose"}},
      {Setting::LoadLevel, L"Load Level", {L"   Small", L"   Moderate", L"   Large"}},
      {Setting::GradualStart, L"Gradual Start", {L"   Enabled", L"   Disabled"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(W(CString(c.heading)));
    const SettingRow& row = Row(c.setting);
    PictureButton* button = Button(c.setting);
    ASSERT_NE(button, nullptr);
    action = MachineShortcutNothing;
    EXPECT_TRUE(dozer->OnMachineShortcutButton(button, dialogId, flag, action));
    EXPECT_EQ(action, MachineShortcutOpenMenu);

    // Greyed: no menu.
    dozer->SetGravenorStatus(0);
    std::vector<MenuTree> menus;
    // The start id comes back unchanged, so an empty menu uses up no ids.
    EXPECT_EQ(dozer->GetShortcutMenuIDs(button, 3000, menus), 3000);
    EXPECT_TRUE(menus.empty());

    dozer->SetGravenorStatus(1);
    const int end = dozer->GetShortcutMenuIDs(button, 3000, menus);
    // One id is skipped after the last value: for Activity the values are 3010 to 3012 and 3014 is
    // returned.
    EXPECT_EQ(end, 3000 + row.firstValueOffset + row.valueCount + 1);
    ASSERT_EQ(menus.size(), c.entries.size() + 1);
    // The heading carries the id of the setting's submenu, one that MenuRequest does not accept,
    // so clicking it chooses nothing.
    EXPECT_EQ(menus[0].commandId, static_cast<UINT>(3000 + row.menuOffset));
    EXPECT_EQ(W(menus[0].text), c.heading);
    EXPECT_FALSE(menus[0].ticked);
    for (size_t i = 0; i < c.entries.size(); ++i) {
      EXPECT_EQ(W(menus[i + 1].text), c.entries[i]);
      EXPECT_EQ(menus[i + 1].commandId, static_cast<UINT>(3000 + row.firstValueOffset) + i);
    }
    // The shortcut menu moves the dozer's base, so the offsets of the control menu also serve
    // here. Ids worked out from an earlier base are no longer valid.
    EXPECT_EQ(dozer->ControlMenuBase(), 3000);
    EXPECT_EQ(dozer->CabBullBase(), 0) << "the base dozer's ids of an older menu are forgotten";

    // The last entry chosen from the shortcut menu.
    unsigned message = 0;
    ASSERT_TRUE(dozer->MenuRequest(menus.back().commandId, nullptr, nullptr, 0, message));
    EXPECT_EQ(message, row.values[static_cast<size_t>(row.valueCount - 1)].message);
    EXPECT_EQ(button->Last(), row.values[static_cast<size_t>(row.valueCount - 1)].bitmap);
  }
  std::vector<MenuTree> menus;
  EXPECT_EQ(dozer->GetShortcutMenuIDs(&stranger, 3000, menus), 3000);
  EXPECT_TRUE(menus.empty());
  // Choices change the pictures on the buttons but not which buttons there are, so the bar need
  // not be built again.
  EXPECT_FALSE(dozer->ShortcutsChanged());
}

// ---- Display text ----

TEST_F(MastlessMenusTest, SlopeErrorAndBladeHeadingAreDisplayTextEntriesThatSaveAndShowTheirTexts)
{
  const ContextSource source = ContextSectionViewLeft;
  // One flag is set beforehand and the other is not, so that a ticked and an unticked entry are
  // both seen.
  dozer->ContextFlags(source) = kBladeHeadingBit;
  std::vector<MenuTree> menus;
  const int end = dozer->GetContextMenuIDs(source, 2000, menus);
  const int base = dozer->ContextMenuBase();
  EXPECT_GE(base, 2000);
  EXPECT_EQ(end, base + 2);
  EXPECT_EQ(dozer->ControlMenuBase(), 0);
  // Points into `menus`, as do the two references taken from it below, so the list must stay
  // unchanged until the last of them has been used.
  const MenuTree* display = nullptr;
  for (const MenuTree& item : menus)
    if (W(item.text) == L"Display text")
      display = &item;
  ASSERT_NE(display, nullptr);
  ASSERT_GE(display->children.size(), 2u);
  const MenuTree& slope = display->children[display->children.size() - 2];
  const MenuTree& heading = display->children.back();
  EXPECT_EQ(W(slope.text), L"Slope Error");
  EXPECT_EQ(slope.commandId, static_cast<UINT>(base));
  EXPECT_FALSE(slope.ticked);
  EXPECT_EQ(W(heading.text), L"Blade Heading");
  EXPECT_EQ(heading.commandId, static_cast<UINT>(base + 1));
  EXPECT_TRUE(heading.ticked);

  // Switching "Slope Error" on saves the file and puts the text in the area.
  dozer->ViewLayoutChanged();
  unsigned message = 0;
  ASSERT_TRUE(dozer->MenuRequest(static_cast<unsigned>(base), nullptr, nullptr, 0, message));
  EXPECT_EQ(dozer->ContextFlags(source), kBladeHeadingBit | kSlopeErrorBit);
  EXPECT_TRUE(dozer->ViewLayoutChanged());
  // Masked to the two bits of this dozer, because the same word may carry other display flags that
  // are none of this test's business.
  EXPECT_EQ(Saved()->ContextFlags(source) & (kSlopeErrorBit | kBladeHeadingBit), kSlopeErrorBit | kBladeHeadingBit);
  bool save = false;
  EXPECT_TRUE(dozer->EndMenuRequest(static_cast<unsigned>(base), 1, save));
  std::vector<CString*> texts;
  dozer->GetMachineText(texts, source);
  ASSERT_GE(texts.size(), 2u);
  // Addresses are compared, not contents: the list refers to the dozer's own strings, so a later
  // text update shows up without asking for the list again.
  EXPECT_EQ(texts[texts.size() - 2], &dozer->SlopeErrorText());
  EXPECT_EQ(texts.back(), &dozer->BladeAngleText());

  // "Blade Heading" off again: saved, and only the slope error is listed.
  ASSERT_TRUE(dozer->MenuRequest(static_cast<unsigned>(base + 1), nullptr, nullptr, 0, message));
  EXPECT_EQ(Saved()->ContextFlags(source) & (kSlopeErrorBit | kBladeHeadingBit), kSlopeErrorBit);
  dozer->GetMachineText(texts, source);
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.back(), &dozer->SlopeErrorText());
  EXPECT_TRUE(dozer->EndMenuRequest(static_cast<unsigned>(base + 1), 1, save));
  // The first id past the two entries must be refused.
  EXPECT_FALSE(dozer->EndMenuRequest(static_cast<unsigned>(base + 2), 1, save));

  // An area without flags gets no entries.
  menus.clear();
  EXPECT_EQ(dozer->GetContextMenuIDs(ContextNavigationText, 2000, menus), dozer->ContextMenuBase());
  for (const MenuTree& item : menus)
    for (const MenuTree& child : item.children)
      EXPECT_NE(W(child.text), L"Slope Error");
}

// ---- Blade wear ----

struct WearCase {
  const char* label;
  // Added to the slant, in metres, to give the value the operator enters: a negative one is a worn
  // edge, a positive one an edge longer than its slant.
  double leftDelta, rightDelta;
  bool leftApplied, rightApplied;
};

TEST_F(MastlessMenusTest, TheWearWizardsPagesSetTheAppliedFlagsBeyondHalfAMillimetre)
{
  // The limit counts in both directions and for each end by itself: 0.6 mm sets the flag whether
  // above or below the slant, 0.4 mm does not.
  const WearCase cases[] = {
      {"right 0.6 mm", 0.0, 0.0006, false, true},
      {"right 0.4 mm", 0.0, 0.0004, false, false},
      {"left 0.6 mm below", -0.0006, 0.0, true, false},
      {"both 0.4 mm", 0.0004, -0.0004, false, false},
  };
  for (const WearCase& c : cases) {
    SCOPED_TRACE(c.label);
    // A flag once set is not cleared again, so each row needs a new dozer; the flag from the first
    // row would otherwise fail the second.
    Make(false);
    dozer->SetBolts(0.3, 0.05);
    // In order: actual, slant, above, behind and the applied flag. Actual equals slant, so the
    // blade starts without wear.
    CMastlessDozer::BladeWear left{0.010, 0.010, 0.20, 0.10, false};
    CMastlessDozer::BladeWear right{0.012, 0.012, 0.20, 0.10, false};
    dozer->SetLeftWear(left);
    dozer->SetRightWear(right);
    const int base = Base();
    CWnd* shown = nullptr;
    unsigned message = 0;
    ASSERT_TRUE(dozer->MenuRequest(static_cast<unsigned>(base + 17), &shown, nullptr, 0, message));
    auto* sheet = dynamic_cast<CMastlessCalibrationWizard*>(shown);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet, dozer->WearWizard());
    EXPECT_EQ(sheet->m_nKind, 0);
    EXPECT_EQ(sheet->m_dReferenceHeadingOffset, 0.0);
    EXPECT_TRUE(sheet->m_psh.dwFlags & PSH_WIZARD);
    EXPECT_TRUE(sheet->m_psh.dwFlags & PSH_NOAPPLYNOW);
    EXPECT_FALSE(sheet->m_psh.dwFlags & PSH_HASHELP);
    // Bolts, right wear, left wear.
    ASSERT_EQ(sheet->GetPageCount(), 3);
    EXPECT_EQ(sheet->GetPage(0), dozer->BoltsPage());
    EXPECT_EQ(sheet->GetPage(1), dozer->RightWearPage());
    EXPECT_EQ(sheet->GetPage(2), dozer->LeftWearPage());
    EXPECT_EQ(dozer->BoltsPage()->m_dEdgeToBolt, 0.05);
    EXPECT_EQ(dozer->BoltsPage()->m_dBoltSpacing, 0.3);
    EXPECT_EQ(W(dozer->RightWearPage()->m_strTitle), L"Right Blade Wear");
    EXPECT_EQ(W(dozer->LeftWearPage()->m_strTitle), L"Left Blade Wear");
    EXPECT_EQ(dozer->RightWearPage()->m_dValue, 0.012);
    EXPECT_EQ(dozer->LeftWearPage()->m_dValue, 0.010);
    EXPECT_EQ(dozer->RightWearPage()->m_nPageIndex, 1);
    EXPECT_FALSE(dozer->RightWearPage()->m_bLastPage);
    EXPECT_EQ(dozer->LeftWearPage()->m_nPageIndex, 2);
    EXPECT_TRUE(dozer->LeftWearPage()->m_bLastPage);
    for (int i = 0; i < 3; ++i) {
      // Each page must know its wizard, and the help button has to be off on the page as well as
      // on the sheet.
      auto* page = dynamic_cast<CYalbrinWizardPage*>(sheet->GetPage(i));
      ASSERT_NE(page, nullptr);
      EXPECT_EQ(page->m_pWizard, sheet);
      EXPECT_FALSE(page->m_psp.dwFlags & PSP_HASHELP);
    }

    // The operator enters the worn edges and finishes.
    dozer->LeftWearPage()->m_dValue = left.slant + c.leftDelta;
    // Written straight into the page's member, as the sheet has no window here; the path through
    // the edit fields has a test of its own further down.
    dozer->RightWearPage()->m_dValue = right.slant + c.rightDelta;
    bool save = false;
    // Ends the wizard and discards it together with its wear pages, so `sheet` must not be used
    // after this.
    ASSERT_TRUE(dozer->EndMenuRequest(static_cast<unsigned>(base + 17), IDOK, save));
    EXPECT_EQ(dozer->WearWizard(), nullptr);
    EXPECT_EQ(dozer->LeftWearPage(), nullptr);
    EXPECT_EQ(dozer->RightWearPage(), nullptr);
    EXPECT_NE(dozer->BoltsPage(), nullptr) << "the bolts page stays until the next build";
    EXPECT_DOUBLE_EQ(dozer->LeftWear().actual, left.slant + c.leftDelta);
    EXPECT_DOUBLE_EQ(dozer->RightWear().actual, right.slant + c.rightDelta);
    EXPECT_EQ(dozer->LeftWear().applied, c.leftApplied);
    EXPECT_EQ(dozer->RightWear().applied, c.rightApplied);
    // The receiver's dozer works the new wear into the blade.
    double n = 0.0, z = 0.0;
    // Takes the expected offset from the same calculation. With 0.6 mm too much the difference is
    // -0.0006, its vertical share 0.10 / sqrt(0.20² + 0.10²) or about 0.447, and z comes to about
    // -0.00027.
    CMastlessDozer::EndWearOffsets(dozer->RightWear(), n, z);
    EXPECT_DOUBLE_EQ(dozer->Wear().rightZ, z);
    EXPECT_DOUBLE_EQ(dozer->Blade()->BladeWearRightZ(), z);
    // Also holds for the rows with 0.4 mm: the limit decides only about the flag, while the blade
    // takes any difference.
    if (c.rightDelta != 0.0) {
      EXPECT_NE(z, 0.0);
    }
    // Finishing the wizard saves without a further call, so the file must already hold the values
    // and the flags.
    const XMLMastlessDozer record = SavedRecord();
    EXPECT_EQ(record.LeftBladeWearApplied, c.leftApplied);
    EXPECT_EQ(record.RightBladeWearApplied, c.rightApplied);
    EXPECT_DOUBLE_EQ(record.RightBladeWearActual, right.slant + c.rightDelta);
  }
}

TEST_F(MastlessMenusTest, AnAppliedFlagIsNeverClearedAndACancelledWizardChangesNothing)
{
  // 4 mm left of 10 mm, with the flag already set.
  CMastlessDozer::BladeWear worn{0.004, 0.010, 0.20, 0.10, true};
  dozer->SetLeftWear(worn);
  dozer->SetRightWear(worn);
  const int base = Base();
  unsigned message = 0;
  CWnd* shown = nullptr;
  ASSERT_TRUE(dozer->MenuRequest(static_cast<unsigned>(base + 17), &shown, nullptr, 0, message));
  dozer->LeftWearPage()->m_dValue = 0.007;
  bool save = false;
  ASSERT_TRUE(dozer->EndMenuRequest(static_cast<unsigned>(base + 17), IDCANCEL, save));
  // Compares the whole set of wear values, so neither the entry of 0.007 nor a changed flag could
  // slip through.
  EXPECT_EQ(dozer->LeftWear(), worn);
  EXPECT_EQ(dozer->WearWizard(), nullptr);
  EXPECT_EQ(dozer->LeftWearPage(), nullptr);

  // Back to the slant: the flag stays set.
  ASSERT_TRUE(dozer->MenuRequest(static_cast<unsigned>(base + 17), &shown, nullptr, 0, message));
  // The difference is now zero, well within half a millimetre, so only the flag's earlier state
  // can keep it set.
  dozer->LeftWearPage()->m_dValue = worn.slant;
  ASSERT_TRUE(dozer->EndMenuRequest(static_cast<unsigned>(base + 17), IDOK, save));
  EXPECT_DOUBLE_EQ(dozer->LeftWear().actual, worn.slant);
  EXPECT_TRUE(dozer->LeftWear().applied);
  EXPECT_DOUBLE_EQ(dozer->Wear().leftN, 0.0) << "no wear left";
}

// ---- The calibration dialog ----

TEST_F(MastlessMenusTest, TheMenusCalibrationDialogGetsTheDozersValuesAndGivesThemBack)
{
  Make(true);
  dozer->SetFrameMainfallOffset(0.0123);
  dozer->SetBolts(0.3, 0.05);
  dozer->SetLeftWear({0.004, 0.010, 0.20, 0.10, true});
  dozer->SetRightWear({0.006, 0.011, 0.21, 0.11, false});
  // Every slot gets its own number, and the two series start at different thousands, so an
  // exchanged slot or series is noticed.
  for (int i = 0; i < CMastlessDozer::kCalibrationTimeCount; ++i) {
    dozer->Times()[static_cast<size_t>(i)] = 1000 + i;
    dozer->Cleared()[static_cast<size_t>(i)] = 2000 + i;
  }
  const int base = Base();
  CWnd* shown = nullptr;
  unsigned message = 0;
  ASSERT_TRUE(dozer->MenuRequest(static_cast<unsigned>(base), &shown, nullptr, 0, message));
  auto* dialog = dynamic_cast<CYalbrinCalibrationDlg*>(shown);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog, dozer->CalibrationDlg());
  // The dialog takes the primary sensor only in its capacity as a receiver, hence the same cast
  // here.
  EXPECT_EQ(dialog->m_pGPS, dynamic_cast<CGPS*>(dozer->PositionSensor()));
  EXPECT_EQ(dialog->m_pFrameSensor, static_cast<CSlopeSensor*>(dozer->EmptySlopeSensor()));
  EXPECT_EQ(dialog->m_pBladeCrossSlopeSensor, dozer->Blade()->CrossSlopeSensor());
  EXPECT_EQ(dialog->m_pBladeMainfallSensor, dozer->Blade()->MainSlopeSensor());
  EXPECT_EQ(W(dialog->m_strMachineModel), W(dozer->JDModel()));
  EXPECT_TRUE(static_cast<bool>(dialog->m_sheetRunner)) << "its steps run the mastless sheets";
  EXPECT_EQ(dialog->m_dFrameCalibration, 0.0123);
  EXPECT_EQ(dialog->m_dBoltSpacing, 0.3);
  EXPECT_EQ(dialog->m_dEdgeToBolt, 0.05);
  EXPECT_EQ(dialog->m_dLeftSlant, 0.010);
  EXPECT_EQ(dialog->m_dLeftAbove, 0.20);
  EXPECT_EQ(dialog->m_dLeftHorizontal, 0.10);
  // The dialog's changed flags carry the applied flags: set for the left end, clear for the right.
  EXPECT_TRUE(dialog->m_bLeftChanged);
  EXPECT_EQ(dialog->m_dRightSlant, 0.011);
  EXPECT_FALSE(dialog->m_bRightChanged);
  EXPECT_EQ(dialog->m_calibrationTimes[5], 1005);
  EXPECT_EQ(dialog->m_clearedTimes[0], 2000);

  // A request again starts from a fresh dialog.
  ASSERT_TRUE(dozer->MenuRequest(static_cast<unsigned>(base), &shown, nullptr, 0, message));
  // Fetched again because the pointer from the first request must not be relied on once a second
  // dialog has been made.
  dialog = dynamic_cast<CYalbrinCalibrationDlg*>(shown);
  ASSERT_EQ(dialog, dozer->CalibrationDlg());

  // The steps measured a new blade geometry and calibrated the frame.
  dialog->m_dLeftSlant = dialog->m_dRightSlant = 0.3;
  // With the slant of 0.3 these make a right triangle: 0.25² + 0.1658² is about 0.09. All three
  // differ from the values handed in, which is what makes this a new geometry.
  dialog->m_dLeftAbove = dialog->m_dRightAbove = 0.25;
  dialog->m_dLeftHorizontal = dialog->m_dRightHorizontal = 0.1658;
  dialog->m_dFrameCalibration = -0.004;
  dialog->m_calibrationTimes[1] = 5555;
  dialog->m_dBoltSpacing = 0.31;
  std::vector<std::wstring> seen;
  bool save = false;
  // The question comes up inside EndMenuRequest, after the operator has finished the dialog, so
  // the whole call has to run under the script.
  AnswerWearQuestion(false, [&] { EXPECT_TRUE(dozer->EndMenuRequest(static_cast<unsigned>(base), 1, save)); },
                     seen);
  EXPECT_EQ(seen, std::vector<std::wstring>{Question()});
  EXPECT_EQ(dozer->CalibrationDlg(), nullptr);
  EXPECT_EQ(dozer->WearWizard(), nullptr) << "OK: no wizard";
  EXPECT_EQ(dozer->FrameMainfallOffset(), -0.004);
  EXPECT_EQ(dozer->CalibrationTimes()[1], 5555);
  EXPECT_EQ(dozer->BladeBoltDistance(), 0.31);
  // A new geometry: both edges count as unworn.
  EXPECT_EQ(dozer->LeftWear().actual, 0.3);
  // The worn values 0.004 and 0.006 belonged to the old measurements. Each is replaced by the new
  // slant, so slant less actual is 0 and the blade has no wear offset.
  EXPECT_EQ(dozer->RightWear().actual, 0.3);
  EXPECT_DOUBLE_EQ(dozer->Wear().leftZ, 0.0);
  const XMLMastlessDozer record = SavedRecord();
  EXPECT_EQ(record.FrameSensorMainfallOffset, -0.004);
  // Slot 1 of the times is the blade sensor's field in the record.
  EXPECT_EQ(record.BladeSensorCalibrationTime, 5555u);
  EXPECT_EQ(record.LeftBladeWearActual, 0.3);
  // Finishing the dialog answers the file's request, so the next start does not ask for the
  // calibration again.
  EXPECT_FALSE(record.CalibrateRequested);
}

TEST_F(MastlessMenusTest, WithoutAReceiverTheCalibrationDialogGetsNoneAndNoReceiverFlags)
{
  Make(true);
  dozer->UseReceiver(new PlainSensor());
  dozer->SetLeftWear({0.004, 0.010, 0.20, 0.10, false});
  const int base = Base();
  CWnd* shown = nullptr;
  unsigned message = 0;
  ASSERT_TRUE(dozer->MenuRequest(static_cast<unsigned>(base), &shown, nullptr, 0, message));
  auto* dialog = dynamic_cast<CYalbrinCalibrationDlg*>(shown);
  ASSERT_NE(dialog, nullptr);
  // The sensor reports a valid position, so the null pointer comes from its type alone.
  EXPECT_EQ(dialog->m_pGPS, nullptr);
  EXPECT_FALSE(dialog->m_bBladeType2);
  EXPECT_FALSE(dialog->m_bThreeIMU);
  // A new blade geometry without a receiver: the edges count as unworn.
  dialog->m_dLeftHorizontal = 0.12;
  std::vector<std::wstring> seen;
  bool save = false;
  AnswerWearQuestion(false, [&] { EXPECT_TRUE(dozer->EndMenuRequest(static_cast<unsigned>(base), 1, save)); },
                     seen);
  // Changing the horizontal measurement alone is enough: the slant is still 0.010, yet the actual
  // value goes from 0.004 back to it.
  EXPECT_EQ(dozer->LeftWear().actual, 0.010);
  EXPECT_EQ(dozer->LeftWear().behind, 0.12);
}

TEST_F(MastlessMenusTest, ChoosingBladeWearAfterTheCalibrationRunsTheWearWizard)
{
  Make(true);
  const int base = Base();
  CWnd* shown = nullptr;
  unsigned message = 0;
  ASSERT_TRUE(dozer->MenuRequest(static_cast<unsigned>(base), &shown, nullptr, 0, message));
  std::vector<std::wstring> seen;
  std::vector<int> pages;
  bool save = false;
  // Two steps for two windows in turn: the question and then the wizard, both run inside the one
  // EndMenuRequest call, which returns only when the second has been closed.
  testsupport::ModalScript script(100, testsupport::ModalScript::Start::Dialog);
  script.Run({[&] {
                auto* box = dynamic_cast<VU21MessageBox*>(CWnd::FromHandle(::GetActiveWindow()));
                if (box)
                  ClickMiddle(box->YesOkButton()->m_hWnd);
              },
              [&] {
                // The wizard is up on its bolts page: the operator cancels it.
                CMastlessCalibrationWizard* wizard = dozer->WearWizard();
                // If the wizard is not up the step gives way and `pages` stays empty, which the
                // check after the call reports.
                if (!wizard || !wizard->GetSafeHwnd())
                  return;
                // The pages are counted while the sheet exists. Cancel is then posted, not sent,
                // so this step returns before the sheet begins to close.
                pages.push_back(wizard->GetPageCount());
                ::PostMessageW(wizard->m_hWnd, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
              }});
  EXPECT_TRUE(dozer->EndMenuRequest(static_cast<unsigned>(base), 1, save));
  script.Stop();
  EXPECT_EQ(pages, std::vector<int>{3});
  EXPECT_EQ(dozer->WearWizard(), nullptr);
  // No wear was ever set on this dozer, so a cancelled wizard must leave the default values.
  EXPECT_EQ(dozer->LeftWear(), CMastlessDozer::BladeWear{});
}

TEST_F(MastlessMenusTest, TheStartUpCalibrationIsTakenBackAndSavedEvenWhenCancelled)
{
  Make(true);
  dozer->SetFrameMainfallOffset(0.0123);
  CWnd* shown = nullptr;
  ASSERT_TRUE(dozer->InitialDialogRequest(&shown, nullptr));
  auto* dialog = dynamic_cast<CYalbrinCalibrationDlg*>(shown);
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(dozer->AfterStartup());
  // Unset although the dozer has 0.0123, which sets this form apart from the dialog of the menu.
  EXPECT_EQ(dialog->m_dFrameCalibration, kCabUnset) << "the start-up form has no frame value";
  dialog->m_calibrationTimes[3] = 7777;
  dialog->m_clearedTimes[3] = 8888;
  dialog->m_dFrameCalibration = 0.5;
  // No question at start-up: a box would be answered and counted here.
  std::vector<std::wstring> seen;
  testsupport::ModalScript script(5, testsupport::ModalScript::Start::Dialog);
  script.Run({[&] { seen.push_back(WindowText(::GetActiveWindow())); }});
  // Cancelling does not undo steps that were already carried out, so their times are taken over;
  // the 0.5 entered for the frame is dropped.
  EXPECT_TRUE(dozer->EndInitialDialogRequest(IDCANCEL));
  script.Stop();
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(dozer->CalibrationDlg(), nullptr);
  EXPECT_EQ(dozer->CalibrationTimes()[3], 7777);
  EXPECT_EQ(dozer->ClearedTimes()[3], 8888);
  EXPECT_EQ(dozer->FrameMainfallOffset(), 0.0123) << "the frame value is the menu's";
  const XMLMastlessDozer record = SavedRecord();
  // Slot 3 is the pitch compensation in both series, and both reach the file.
  EXPECT_EQ(record.PitchCompensationCalibrationTime, 7777u);
  EXPECT_EQ(record.PitchCompensationCalibrationClearedTime, 8888u);
}

TEST_F(MastlessMenusTest, AfterStartUpTheBladeWearQuestionOpensTheWizardOnlyOnBladeWear)
{
  std::vector<std::wstring> seen;
  CWnd* shown = nullptr;
  bool offered = true;
  AnswerWearQuestion(false, [&] { offered = dozer->AfterStartupDialogRequest(&shown, nullptr); }, seen);
  EXPECT_FALSE(offered);
  EXPECT_EQ(shown, nullptr);
  EXPECT_EQ(dozer->WearWizard(), nullptr);

  // Without wear to begin with, so that the entry below is the only source of a difference.
  dozer->SetRightWear({0.010, 0.010, 0.20, 0.10, false});
  AnswerWearQuestion(true, [&] { offered = dozer->AfterStartupDialogRequest(&shown, nullptr); }, seen);
  // The answers are collected over both calls: the question must read the same each time and come
  // up once for each.
  EXPECT_EQ(seen, (std::vector<std::wstring>{Question(), Question()}));
  EXPECT_TRUE(offered);
  ASSERT_NE(shown, nullptr);
  // The dozer only builds the wizard and hands it out; showing it is left to the caller.
  EXPECT_EQ(shown, dozer->WearWizard());
  EXPECT_TRUE(dozer->AfterStartup());
  // 0.7 mm less than the slant of 0.010, which is beyond the limit and sets the flag.
  dozer->RightWearPage()->m_dValue = 0.0093;
  // The start-up end of the wizard, through either end operation.
  EXPECT_TRUE(dozer->EndInitialDialogRequest(IDOK));
  EXPECT_EQ(dozer->WearWizard(), nullptr);
  EXPECT_DOUBLE_EQ(dozer->RightWear().actual, 0.0093);
  EXPECT_TRUE(dozer->RightWear().applied);
  EXPECT_NE(dozer->Wear().rightZ, 0.0) << "the primary sensor is a receiver";
  EXPECT_TRUE(SavedRecord().RightBladeWearApplied);
}

TEST_F(MastlessMenusTest, TheWearWizardRunsOnItsPagesAsTheHostShowsIt)
{
  dozer->SetLeftWear({0.010, 0.010, 0.20, 0.10, false});
  dozer->SetRightWear({0.012, 0.012, 0.20, 0.10, false});
  std::vector<std::wstring> seen;
  CWnd* shown = nullptr;
  // The assertion inside the lambda leaves only the lambda; the check on `wizard` below is what
  // stops the test.
  AnswerWearQuestion(true, [&] { ASSERT_TRUE(dozer->AfterStartupDialogRequest(&shown, nullptr)); }, seen);
  auto* wizard = dynamic_cast<CMastlessCalibrationWizard*>(shown);
  ASSERT_NE(wizard, nullptr);
  // Created without its own modal loop, so that the test can press the buttons itself and pump the
  // messages in between.
  ASSERT_TRUE(wizard->Create());
  wizard->ShowWindow(SW_SHOW);
  dlgtest::Pump();
  // Insists on a visible, enabled button, because a click sent to a hidden or disabled one would
  // do nothing and the failure would surface much later.
  const auto press = [&](int id) {
    HWND button = ::GetDlgItem(wizard->m_hWnd, id);
    ASSERT_TRUE(button && ::IsWindowVisible(button) && ::IsWindowEnabled(button)) << id;
    ClickMiddle(button);
    dlgtest::Pump();
  };
  // Gives the field the focus before its text changes, as when an operator types, and lets the
  // page handle the messages after each step.
  const auto enter = [&](CYalbrinBladeWearEntryDlg& page, const wchar_t* text) {
    HWND edit = Item(page, CYalbrinBladeWearEntryDlg::kValue);
    ::SetFocus(edit);
    dlgtest::Pump();
    ::SetWindowTextW(edit, text);
    dlgtest::Pump();
  };
  EXPECT_EQ(wizard->GetActiveIndex(), 0) << "the bolts first";
  press(ID_WIZNEXT);
  ASSERT_EQ(wizard->GetActiveIndex(), 1);
  EXPECT_EQ(WindowText(wizard->m_hWnd), L"Right Blade Wear");
  // 0.6 mm above the slant of 0.012, enough for the flag; the left entry of 0.0098 is only 0.2 mm
  // off its slant.
  enter(*dozer->RightWearPage(), L"0.0126");
  press(ID_WIZNEXT);
  ASSERT_EQ(wizard->GetActiveIndex(), 2);
  EXPECT_EQ(WindowText(wizard->m_hWnd), L"Left Blade Wear");
  enter(*dozer->LeftWearPage(), L"0.0098");
  press(ID_WIZFINISH);
  // Asked while the sheet's window still exists, as the end request below discards the wizard.
  EXPECT_EQ(::SendMessageW(wizard->m_hWnd, PSM_GETRESULT, 0, 0), 1) << "finished";

  EXPECT_TRUE(dozer->EndAfterStartupDialogRequest(IDOK));
  EXPECT_EQ(dozer->WearWizard(), nullptr);
  // Compared with a tolerance, since the value has gone through the text of an edit field.
  EXPECT_NEAR(dozer->RightWear().actual, 0.0126, 1e-9);
  EXPECT_NEAR(dozer->LeftWear().actual, 0.0098, 1e-9);
  EXPECT_TRUE(dozer->RightWear().applied);
  EXPECT_FALSE(dozer->LeftWear().applied) << "0.2 mm";
  EXPECT_TRUE(SavedRecord().RightBladeWearApplied);
}

// ---- Machine texts ----

TEST_F(MastlessMenusTest, TheTextsShowTheSlopeErrorAndTheBladeAngleOrWhyNot)
{
  // Lives on this test's stack; the fixture's TearDown takes it off the blade again.
  dialogtest::TestSlopeSensor cross(SLOPE_AXIS_CROSS, 0.01);
  // Not in use, so the validity of its slope is not what decides, but its 0.01 still serves as the
  // value the blade is compared with.
  cross.inUse = false;
  dozer->Blade()->SetCrossSlopeSensor(&cross);
  CGeoPoint at(1000.0, 2000.0, 30.0);
  dozer->UpdatePosition(at, 0.0, 0.0, 0.0, 0.0);
  CQuantityUnits* units = CQuantityUnits::Instance();
  wchar_t buffer[65];
  CGeoPoint left, right;
  dozer->Blade()->LeftEdge(left, true, false);
  dozer->Blade()->RightEdge(right, true, false);
  // The error is the grade from the left to the right edge less the sensor's slope: a level blade
  // against 0.01 gives -0.01. The result is copied into a string at once, so the next call can use
  // the same buffer.
  const std::wstring error = std::wstring(L"ER ") + units->FormatGrade(CGeoLine(left, right).GeoidGrade() - 0.01, 2, buffer, 65);
  const std::wstring angle = std::wstring(L"BA ") + units->FormatBearing(0.0, buffer, 65, 1);

  dozer->DoMachineTextUpdate(false);
  EXPECT_EQ(W(dozer->SlopeErrorText()), error);
  EXPECT_EQ(W(dozer->BladeAngleText()), angle);

  // A sensor without a slope.
  cross.NewSlope(kCabUnset);
  dozer->DoMachineTextUpdate(false);
  // The label stays and only the value is unknown, in contrast to the bare question mark used
  // below when the measurements themselves are not valid.
  EXPECT_EQ(W(dozer->SlopeErrorText()), L"ER ?");

  // A sensor in use whose slope is not valid: every text of the dozer is unknown.
  cross.NewSlope(0.01);
  cross.inUse = true;
  cross.SetSlopeValid(false);
  dozer->DoMachineTextUpdate(false);
  EXPECT_EQ(W(dozer->SlopeErrorText()), L" ?");
  EXPECT_EQ(W(dozer->BladeAngleText()), L" ?");
  EXPECT_EQ(W(dozer->BaseText(CMachine::TEXT_LEFT_TO_TX)), L" ?");
  EXPECT_EQ(W(dozer->BaseText(CMachine::TEXT_RIGHT_TO_TX)), L" ?");
  // Restored so that the remaining cases depend on the position sensor alone.
  cross.SetSlopeValid(true);

  // Cleared: empty.
  dozer->DoMachineTextUpdate(true);
  EXPECT_TRUE(dozer->SlopeErrorText().IsEmpty());
  EXPECT_TRUE(dozer->BladeAngleText().IsEmpty());

  // A primary sensor that is no receiver gives no blade angle.
  dozer->UseReceiver(new PlainSensor());
  dozer->DoMachineTextUpdate(false);
  EXPECT_EQ(W(dozer->BladeAngleText()), L"BA ?");
  // The slope error needs only a valid position and the blade's sensor, so it survives the change;
  // the angle needs a receiver.
  EXPECT_EQ(W(dozer->SlopeErrorText()), error);

  // A receiver without a valid position.
  dozer->UseReceiver(new ValidReceiver(*file, false));
  // An invalid position takes away both texts and their labels, just as the invalid slope did
  // above.
  dozer->DoMachineTextUpdate(false);
  EXPECT_EQ(W(dozer->SlopeErrorText()), L" ?");
  EXPECT_EQ(W(dozer->BladeAngleText()), L" ?");
}

} // namespace mastless_menus_test
