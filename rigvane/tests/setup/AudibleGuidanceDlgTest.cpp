// The audible guidance page under a running wizard sheet with real clicks and keys: the record's
// defaults without a record, the record written on every exit (created when missing), times in
// whole milliseconds from seconds, band limits by their sign rules, the empty-field check on Next
// and the test buttons, which play the band's tone on the recording sound sinks.
#include "rigvane/setup/AudibleGuidanceDlg.h"

#include "pemrin/AudibleGuidance.h"
#include "pemrin/AudioReporter.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/QuantityUnits.h"
#include "platform/audio/AudioSink.h"
#include "platform/audio/StreamSink.h"
#include "rigvane/tests/setup/AudibleGuidanceTestAccess.h"
#include "rigvane/tests/setup/SetupTestSupport.h"

#include <chrono>
#include <optional>

namespace audibleguidancetest {

using namespace setuptest;
using sorviktxtest::ClickCentre;
using sorviktxtest::Pick;
using sorviktxtest::Press;
using Page = CAudibleGuidanceDlg;

// Runs the page in a wizard between the wizard's own first page and a plain one, types and picks
// as a user would, and compares the stored record with what was entered. The fields hold seconds
// and the record whole milliseconds, so 0.5 on the page is 500 in the file. The file is written
// when the page is left, by Next or by Back, so tests look at Stored after one of these. The
// derived fixture adds recording sound sinks and a recorded wait for the test buttons, which must
// be in place before a button is pressed.
class AudibleGuidancePage : public SetupWizardFixture {
protected:
  void SetUp() override
  {
    SetupWizardFixture::SetUp();
    // With metres a typed band limit is stored as the same number, so -0.3 can be compared with
    // 0.3 without a conversion.
    CQuantityUnits::Instance()->SetLength(length_Meters);
    file = MachineFile(CSetupTestMachine::kType, L"Rig 1");
  }
  // The wizard with the page and a plain page after it, moved on to the page.
  void Open()
  {
    RegisterTestType();
    TestPages().setupPages = [this](std::vector<CRigvanePage*>& pages, const CString&, SensorMountPoint,
                                    CMachineOptionsDlg*) {
      page = new Page();
      after = new TestSetupPage(L"after");
      pages.push_back(page);
      pages.push_back(after);
    };
    StartWizard(L"Rig 1", false); // editing a machine: its records stay
    OpenModeless();
    PressNext();
    ASSERT_EQ(ActivePage(), page);
  }
  HWND Item(UINT id) const { return ::GetDlgItem(page->m_hWnd, static_cast<int>(id)); }
  // The user clicks the edit, its text selected, and types `text` (nothing: deletes it).
  void TypeInto(UINT id, const wchar_t* text)
  {
    HWND edit = Item(id);
    ASSERT_NE(edit, nullptr) << id;
    // The click gives the edit the keyboard focus. The selection has to follow it, since a click
    // sets the caret and drops any selection made before.
    ClickCentre(edit);
    ::SendMessageW(edit, EM_SETSEL, 0, -1);
    if (*text)
      Type(text);
    else
      dlgtest::Key(VK_DELETE);
  }
  // The tone is the position in the list, which starts with "None" and goes on with 1 to 8, so
  // position and stored tone number agree: 2 picks "2" and stores 2.
  void ChooseTone(Page::Band band, int tone) { Pick(page->m_hWnd, Page::kToneCombo[band], tone); }
  // Extracts from the file on each call, so the result is the state at that moment and not what
  // the page holds.
  std::optional<XMLAudibleGuidance> Stored() const
  {
    XMLAudibleGuidance r;
    if (!file->ExtractRecord(r))
      return std::nullopt;
    return r;
  }

  Page* page = nullptr;
  TestSetupPage* after = nullptr;
};

TEST_F(AudibleGuidancePage, WithoutARecordTheDefaultsShowAndLeavingCreatesTheRecord)
{
  Open();
  EXPECT_NE(Text(SheetWindow()).find(L"Audible Guidance"), std::wstring::npos);
  for (int b = 0; b < Page::kBands; ++b) {
    EXPECT_EQ(sorviktxtest::Chosen(page->m_hWnd, Page::kToneCombo[b]), L"None");
    EXPECT_EQ(Text(Item(Page::kOnEdit[b])), L"0.5");
    EXPECT_EQ(Text(Item(Page::kOffEdit[b])), L"0.5");
  }
  EXPECT_EQ(dlgtest::ComboItems(*static_cast<CComboBox*>(CWnd::FromHandle(Item(Page::kToneCombo[0])))),
            (std::vector<std::wstring>{L"None", L"1", L"2", L"3", L"4", L"5", L"6", L"7", L"8"}));
  EXPECT_FALSE(::IsWindowVisible(Item(Page::kVolume))) << "the volume is hidden";
  EXPECT_FALSE(Stored()) << "showing the page writes nothing";
  PressNext();
  EXPECT_EQ(ActivePage(), after);
  ASSERT_TRUE(Stored());
  EXPECT_EQ(*Stored(), XMLAudibleGuidance()) << "the record is created with the defaults";
}

TEST_F(AudibleGuidancePage, LeavingWritesTheHiddenOnGradeBandAsTheFixedLimitsAndKeepsTheRest)
{
  XMLAudibleGuidance stored;
  stored.Enabled = true;
  stored.OnGradeFrom = 0.05;
  stored.OnGradeTo = 0.2;
  stored.MasterVolume = 0.35;
  stored.AboveGradeTone = 7;
  stored.BelowGradeToneOn = 250; // shown as "0.2" or "0.3": a pass must not change it
  // Times are shown with one decimal, so this one would come back from its text as 1.2 s, or 1200.
  // It survives because a time the user has not changed is not taken from the text.
  stored.AboveGradeToneOff = 1234;
  ASSERT_TRUE(file->CreateRecord(stored));
  Open();
  EXPECT_EQ(sorviktxtest::Chosen(page->m_hWnd, Page::kToneCombo[Page::Above]), L"7");
  PressBack(); // Back writes too
  ASSERT_TRUE(Stored());
  // Comparing the whole record catches a change to any field it compares. The hidden band's limits
  // are the two that may differ: 0.05 and 0.2 both become 0.1.
  XMLAudibleGuidance expected = stored;
  expected.OnGradeFrom = 0.1;
  expected.OnGradeTo = 0.1;
  EXPECT_EQ(*Stored(), expected);
}

TEST_F(AudibleGuidancePage, EveryActivationReadsTheRecordAgain)
{
  Open();
  PressNext();
  ASSERT_EQ(ActivePage(), after);
  XMLAudibleGuidance changed = *Stored();
  changed.BelowGradeTone = 4;
  changed.AboveGradeToneOn = 1500;
  // The file is changed while the other page is active, so the new values can show up only if the
  // page reads the record again when it is entered.
  ASSERT_TRUE(file->ModifyRecord(changed, false));
  PressBack();
  ASSERT_EQ(ActivePage(), page);
  EXPECT_EQ(sorviktxtest::Chosen(page->m_hWnd, Page::kToneCombo[Page::Below]), L"4");
  EXPECT_EQ(Text(Item(Page::kOnEdit[Page::Above])), L"1.5");
}

TEST_F(AudibleGuidancePage, AToneBeyondTheListIsKeptUntilTheUserChoosesOne)
{
  XMLAudibleGuidance stored;
  // The list ends at 8, so 9 selects no entry. The helper reports that as "(none)", which is not
  // the list's own entry "None", stored as 0.
  stored.AboveGradeTone = 9;
  stored.BelowGradeTone = 9;
  ASSERT_TRUE(file->CreateRecord(stored));
  Open();
  EXPECT_EQ(sorviktxtest::Chosen(page->m_hWnd, Page::kToneCombo[Page::Above]), L"(none)");
  ChooseTone(Page::Below, 2);
  PressNext();
  ASSERT_TRUE(Stored());
  EXPECT_EQ(Stored()->AboveGradeTone, 9u);
  EXPECT_EQ(Stored()->BelowGradeTone, 2u);
}

TEST_F(AudibleGuidancePage, TypedTimesAreStoredAsWholeMillisecondsOfTheirSize)
{
  Open();
  // 0.25 s becomes 250 ms, -0.3 s loses its sign and becomes 300, and 1.0009 s is 1000.9 ms, cut
  // to 1000. The field left alone at the end keeps its default of 500.
  TypeInto(Page::kOnEdit[Page::Above], L"0.25");
  TypeInto(Page::kOffEdit[Page::OnGrade], L"-0.3");
  TypeInto(Page::kOnEdit[Page::Below], L"1.0009");
  PressNext();
  ASSERT_EQ(ActivePage(), after);
  ASSERT_TRUE(Stored());
  EXPECT_EQ(Stored()->AboveGradeToneOn, 250u);
  EXPECT_EQ(Stored()->OnGradeToneOff, 300u);
  EXPECT_EQ(Stored()->BelowGradeToneOn, 1000u) << "truncated to whole milliseconds";
  EXPECT_EQ(Stored()->AboveGradeToneOff, 500u);
}

TEST_F(AudibleGuidancePage, BandLimitsTakeTheirSizeExceptTheAboveBandsUpperLimit)
{
  Open();
  // All four limits are typed negative, so a kept sign can be told from a dropped one: -2 stays -2
  // as the above band's upper limit but becomes 2 as the below band's.
  TypeInto(Page::kAboveFrom, L"-0.2");
  TypeInto(Page::kAboveTo, L"-2");
  TypeInto(Page::kBelowFrom, L"-0.3");
  TypeInto(Page::kBelowTo, L"-2");
  PressNext();
  ASSERT_TRUE(Stored());
  EXPECT_DOUBLE_EQ(Stored()->AboveGradeFrom, 0.2);
  EXPECT_DOUBLE_EQ(Stored()->AboveGradeTo, -2.0);
  EXPECT_DOUBLE_EQ(Stored()->BelowGradeFrom, 0.3);
  EXPECT_DOUBLE_EQ(Stored()->BelowGradeTo, 2.0);
}

TEST_F(AudibleGuidancePage, NextRefusesAnEmptyFieldOnlyForABandWithATone)
{
  // The check goes band by band: with tone 0 an empty time or limit passes, and with any tone from
  // the list the same kind of field is refused. The bands a row does not touch stand at "None".
  const struct {
    Page::Band band;
    UINT emptied;
    int tone;
    bool refused;
  } cases[] = {
      {Page::OnGrade, Page::kOnEdit[Page::OnGrade], 0, false},
      {Page::OnGrade, Page::kOffEdit[Page::OnGrade], 3, true},
      {Page::Above, Page::kAboveTo, 1, true},
      {Page::Above, Page::kAboveFrom, 0, false},
      {Page::Below, Page::kBelowFrom, 8, true},
      {Page::Below, Page::kOnEdit[Page::Below], 2, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "band " << c.band << " field " << c.emptied << " tone " << c.tone);
    CloseWizard();
    // A row that gets through stores its record, so the next one starts from a new file with
    // default tones and times.
    file = MachineFile(CSetupTestMachine::kType, L"Rig 1");
    // The message boxes collect over the whole test, while each refused row expects exactly one.
    boxes.clear();
    Open();
    ChooseTone(c.band, c.tone);
    TypeInto(c.emptied, L"");
    PressNext();
    if (c.refused) {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text, L"Null value not allowed");
      // The mask keeps the icon bits of the message box type, so its buttons do not matter to the
      // comparison.
      EXPECT_EQ(boxes[0].type & 0xF0, static_cast<UINT>(MB_ICONERROR));
      EXPECT_EQ(ActivePage(), page) << "the page stays";
    } else {
      EXPECT_TRUE(boxes.empty());
      EXPECT_EQ(ActivePage(), after);
    }
  }
}

TEST_F(AudibleGuidancePage, BackLeavesWithoutTheCheck)
{
  Open();
  // A tone with an empty time is what Next refuses in the test above; Back lets it through and
  // stores it.
  ChooseTone(Page::OnGrade, 3);
  TypeInto(Page::kOnEdit[Page::OnGrade], L"");
  PressBack();
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(ActiveIndex(), 0);
  ASSERT_TRUE(Stored());
  EXPECT_EQ(Stored()->OnGradeTone, 3u);
  EXPECT_EQ(Stored()->OnGradeToneOn, 0u) << "an empty time is stored as none";
}

// The process's voice on recording sinks, the test tone's wait recorded instead of waited.
class AudibleGuidanceTestButtons : public AudibleGuidancePage {
protected:
  void SetUp() override
  {
    AudibleGuidancePage::SetUp();
    auto stream = std::make_unique<platform::audio::RecordingStreamSink>(8.0);
    // The sink is about to be moved away, so a plain pointer is kept for the tests. It is valid
    // until TearDown puts the old sink back.
    m_stream = stream.get();
    m_oldStream = platform::audio::UseStreamSink(std::move(stream));
    m_oldSounds = platform::audio::UseSink(std::make_unique<platform::audio::RecordingSink>());
    // A reporter made earlier would hold on to the sinks it started with. Destroying it after the
    // exchange makes Instance build one on the recording sinks.
    CAudioReporter::DestroyInstance();
    CAudioReporter* reporter = CAudioReporter::Instance();
    ASSERT_NE(reporter, nullptr);
    m_guidance = reporter->AudibleGuidance();
    ASSERT_NE(m_guidance, nullptr);
    // The hook captures the fixture, so the reporter that owns the guidance must not outlive it;
    // TearDown destroys it.
    AudibleGuidanceTestAccess::SetWait(*m_guidance, [this](unsigned ms) { waits.push_back(ms); });
  }
  void TearDown() override
  {
    // The order is the reverse of the setup: the wizard closes first, then the reporter goes while
    // its recording sinks still exist, and then the old sinks return.
    CloseWizard();
    CAudioReporter::DestroyInstance();
    platform::audio::UseStreamSink(std::move(m_oldStream));
    platform::audio::UseSink(std::move(m_oldSounds));
    AudibleGuidancePage::TearDown();
  }
  void PressTest(Page::Band band)
  {
    ASSERT_NE(page->TestButton(band), nullptr);
    ClickCentre(page->TestButton(band)->m_hWnd);
  }

  // Neither pointer owns anything: the guidance belongs to the reporter and the stream to the
  // audio platform. The list gets one entry in milliseconds for each test tone played.
  CAudibleGuidance* m_guidance = nullptr;
  platform::audio::RecordingStreamSink* m_stream = nullptr;
  std::vector<unsigned> waits;

private:
  std::unique_ptr<platform::audio::StreamSink> m_oldStream;
  std::unique_ptr<platform::audio::AudioSink> m_oldSounds;
};

TEST_F(AudibleGuidanceTestButtons, ATestButtonPlaysItsBandsToneThreeTimes)
{
  Open();
  ChooseTone(Page::Below, 5);
  TypeInto(Page::kOnEdit[Page::Below], L"0.2");
  TypeInto(Page::kOffEdit[Page::Below], L"0.1");
  // Emptied just before the press, so the bytes waited for below come from the test tone.
  m_stream->Clear();
  PressTest(Page::Below);
  ASSERT_EQ(waits, (std::vector<unsigned>{900})) << "3 x (200 + 100) ms";
  EXPECT_EQ(AudibleGuidanceTestAccess::TestToneFrequency(*m_guidance), CAudibleGuidance::FrequencyOfIndex(5));
  // The sound may reach the sink after the click has returned, so the test waits for the first
  // byte, up to five seconds, instead of looking once.
  EXPECT_TRUE(m_stream->WaitForBytes(1, std::chrono::seconds(5))) << "the tone reaches the sound output";
  EXPECT_TRUE(Stored() == std::nullopt) << "the test writes nothing";
}

TEST_F(AudibleGuidanceTestButtons, ATestButtonIsSilentWithoutAToneOrATime)
{
  Open();
  PressTest(Page::Above); // tone "None"
  ChooseTone(Page::OnGrade, 2);
  TypeInto(Page::kOffEdit[Page::OnGrade], L"");
  // This band has a tone but no off time, while the press before it had both times but no tone.
  // Either gap is enough to keep the button silent.
  PressTest(Page::OnGrade);
  EXPECT_TRUE(waits.empty());
  ChooseTone(Page::Above, 1);
  PressTest(Page::Above);
  // The single entry also shows that the wait is recorded as soon as both tone and times are
  // there, so the silence before was not a dead hook.
  EXPECT_EQ(waits, (std::vector<unsigned>{3000})) << "the defaults: 3 x (500 + 500) ms";
}

} // namespace audibleguidancetest
