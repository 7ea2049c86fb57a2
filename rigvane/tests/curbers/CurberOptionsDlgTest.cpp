// The curber's options page in a wizard sheet, driven with clicks and keys on the headless screen:
// the configuration found from the file, the spin that steps and wraps, the controller change
// that keeps the mounting side and track count, the cross-track box that "Wirtgen SP" hides yet
// writes, the propulsion record a file without one gains, and the G+ CAN settings that make the
// wizard reload the pages behind.
#include "rigvane/curbers/Curber.h"
#include "rigvane/curbers/CurberOptionsDlg.h"

#include "dovrel/implement/Mold.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLBodyRecords.h"
#include "pemrin/machinefile/XMLControllerRecords.h"
#include "pemrin/machinefile/XMLImplementRecords.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "rigvane/pavers/PaverOptionsAdvancedDlg.h"
#include "rigvane/tests/setup/GnssPagesTestSupport.h"
#include "rigvane/tests/setup/LightBarTestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace curber_options_test {

using Page = CCurberOptionsDlg;

class BareCurber : public CCurber {
public:
  BareCurber() = default;
};

class CurberOptionsPage : public gnsspagetest::GnssPageFixture<Page> {
protected:
  void Fresh() override
  {
    GnssPageFixture::Fresh();
    BareCurber prototype;
    page.reset(static_cast<Page*>(prototype.GetOptionsPage(L"pzGPS", SMP_MOLD)));
  }
  // The file's controller, the mold's mounting side and, when given, the propulsion record.
  void Prepare(const wchar_t* control, int side, std::optional<CString> propulsion, bool crossTrackOnly = false)
  {
    XMLMachine parameters;
    ASSERT_TRUE(file->ExtractMachineParameters(parameters));
    parameters.CurrentPositionInput = L"Generic";
    parameters.CurrentControlType = control;
    parameters.CurrentSensorInput = L"None";
    ASSERT_TRUE(file->ModifyMachineParameters(parameters));
    CRigvanePage::m_controlType = control;
    XMLImplement mold;
    mold.Name = CMold::StaticIdentifier();
    mold.Mounted = side;
    ASSERT_TRUE(file->CreateRecord(mold));
    if (propulsion) {
      XMLPropulsion record;
      record.Type = *propulsion;
      record.CrossTrackOnly = crossTrackOnly;
      ASSERT_TRUE(file->CreateRecord(record));
    }
  }
  XMLPropulsion Propulsion()
  {
    XMLPropulsion record;
    EXPECT_TRUE(file->ExtractRecord(record, 0)) << "the file has a propulsion record";
    return record;
  }
  int MoldSide()
  {
    XMLImplement mold;
    mold.Name = CMold::StaticIdentifier();
    EXPECT_TRUE(file->ExtractRecord(mold, 0));
    return mold.Mounted;
  }
  void ChooseControl(const wchar_t* name) { lightbartest::Choose(page->m_hWnd, CMachineOptionsDlg::kControlInterface, name); }
  // The spin's right arrow steps to the next configuration, its left arrow to the previous one.
  void Next() { lightbartest::ClickSpin(page->m_hWnd, Page::kSpin, true); }
  void Previous() { lightbartest::ClickSpin(page->m_hWnd, Page::kSpin, false); }
  UINT Picture() { return page->GetCurrentConfiguration().picture; }
};

TEST_F(CurberOptionsPage, TheFilesMountingSideAndTracksChooseTheConfigurationShown)
{
  const struct {
    const wchar_t* control;
    int side;
    std::optional<CString> propulsion;
    UINT picture;
    bool spinShown;
  } cases[] = {
      {L"VAra", 1, CString(L"4Track"), 13107, true},
      {L"VAra", 2, CString(L"3Track"), 13083, true},
      {L"Wirtgen", 2, CString(L"4Track"), 13094, true},
      // One configuration: the spin and its label are hidden.
      {L"Power Curber 7700", 1, CString(L"4Track"), 13056, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(CStringA(c.control).GetString());
    Fresh();
    Prepare(c.control, c.side, c.propulsion);
    Open();
    EXPECT_EQ(Picture(), c.picture);
    EXPECT_EQ(page->ShownPicture(), c.picture);
    EXPECT_TRUE(page->PictureLoaded());
    EXPECT_EQ(Shown(Page::kSpin), c.spinShown);
    EXPECT_EQ(Shown(Page::kSpinLabel), c.spinShown);
    EXPECT_EQ(TextOf(Page::kPositionInputLabel), L"Position Input :");
    EXPECT_EQ(TextOf(Page::kControlOutputLabel), L"Control Output :");
    EXPECT_EQ(TextOfSheet(), L"Curber");
    EXPECT_FALSE(page->ReloadRequired());
  }
}

TEST_F(CurberOptionsPage, TheSpinStepsThroughTheControllersConfigurationsAndWraps)
{
  Prepare(L"VAra", 0, CString(L"3Track"));
  Open();
  ASSERT_EQ(Picture(), 13082u) << "the first configuration";
  // The left arrow (a rising spin) steps back: from the first to the last.
  Previous();
  EXPECT_EQ(Picture(), 13109u);
  EXPECT_EQ(page->ShownPicture(), 13109u);
  // The right arrow steps on: from the last to the first, then to the second.
  Next();
  EXPECT_EQ(Picture(), 13082u);
  Next();
  EXPECT_EQ(Picture(), 13083u);
  EXPECT_EQ(page->ShownPicture(), 13083u);
}

TEST_F(CurberOptionsPage, EveryControllersConfigurationsShowTheirPictures)
{
  Prepare(L"VAra", 0, CString(L"3Track"));
  Open();
  for (const ControlInterfaceOption& controller : page->ControlInterfaces()) {
    SCOPED_TRACE(CStringA(controller.identifier).GetString());
    ChooseControl(controller.identifier.GetString());
    const std::vector<CurberConfiguration>& list = page->Configurations().at(controller.identifier);
    for (size_t step = 0; step < list.size(); ++step) {
      const UINT shown = page->ShownPicture();
      EXPECT_EQ(shown, Picture());
      EXPECT_TRUE(page->PictureLoaded()) << "no picture " << shown;
      if (list.size() > 1)
        Next();
    }
  }
}

TEST_F(CurberOptionsPage, ASingleConfigurationStaysPutWhateverTheSpinSays)
{
  Prepare(L"Power Curber 7700", 1, CString(L"4Track"));
  Open();
  ASSERT_FALSE(Shown(Page::kSpin));
  for (int delta : {-1, 1, 0}) {
    NMUPDOWN notice{};
    notice.hdr.hwndFrom = Control(Page::kSpin);
    notice.hdr.idFrom = Page::kSpin;
    notice.hdr.code = UDN_DELTAPOS;
    notice.iDelta = delta;
    ::SendMessageW(page->m_hWnd, WM_NOTIFY, Page::kSpin, reinterpret_cast<LPARAM>(&notice));
    dlgtest::Pump();
    EXPECT_EQ(Picture(), 13056u);
  }
}

TEST_F(CurberOptionsPage, ChangingTheControllerKeepsSideAndTracksAndFindsTheEntryAgain)
{
  Prepare(L"VAra", 1, CString(L"4Track"));
  Open();
  ASSERT_EQ(Picture(), 13107u);
  ChooseControl(L"Power Curber 7700");
  EXPECT_EQ(Picture(), 13056u) << "its only configuration";
  EXPECT_FALSE(Shown(Page::kSpin));
  ChooseControl(L"VAra");
  EXPECT_EQ(Picture(), 13107u) << "the VAra entry of the same side and tracks";
  EXPECT_TRUE(Shown(Page::kSpin));
  EXPECT_TRUE(Shown(Page::kSpinLabel));
  // Side 2 on three tracks has its entry among the Power Curber's; side 1 on four has none, and
  // the list's first entry is taken.
  Previous();
  Previous();
  ASSERT_EQ(Picture(), 13083u);
  ChooseControl(L"Power Curber");
  EXPECT_EQ(Picture(), 13277u);
  ChooseControl(L"VAra");
  Previous();
  ASSERT_EQ(Picture(), 13082u);
  Previous();
  ASSERT_EQ(Picture(), 13109u);
  Previous();
  ASSERT_EQ(Picture(), 13107u);
  ChooseControl(L"Power Curber");
  EXPECT_EQ(Picture(), 13276u);
}

TEST_F(CurberOptionsPage, LeavingWritesTheConfigurationsTrackCountWithOrWithoutARecord)
{
  // From VAra's first configuration (mold left, three tracks), stepping on: 13083, then 13108.
  const struct {
    std::optional<CString> propulsion;
    int spins;
    const wchar_t* type;
    UINT picture;
  } cases[] = {
      {std::nullopt, 0, L"3Track", 13082},
      {std::nullopt, 2, L"4Track", 13108},
      // A record found keeps its other values; its type follows the configuration chosen, which
      // the next activation finds again.
      {CString(L"3Track"), 2, L"4Track", 13108},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.propulsion ? "a record, " : "no record, ") << c.spins);
    Fresh();
    Prepare(L"VAra", 0, c.propulsion);
    Open();
    ASSERT_EQ(Picture(), 13082u);
    for (int i = 0; i < c.spins; ++i)
      Next();
    ASSERT_EQ(Picture(), c.picture);
    Leave();
    EXPECT_EQ(Propulsion().Type, CString(c.type));
    EXPECT_EQ(MoldSide(), 0);
    XMLPropulsion second;
    EXPECT_FALSE(file->ExtractRecord(second, 1)) << "one record";
    Enter();
    EXPECT_EQ(Picture(), c.picture) << "read back from the file";
  }
}

TEST_F(CurberOptionsPage, WirtgenSPHidesTheCrossTrackBoxYetWritesItsState)
{
  Prepare(L"Wirtgen", 0, CString(L"4Track"), false);
  Open();
  ASSERT_TRUE(Shown(Page::kCrossTrackOnly));
  EXPECT_FALSE(lightbartest::Checked(page->m_hWnd, Page::kCrossTrackOnly));
  lightbartest::ClickItem(page->m_hWnd, Page::kCrossTrackOnly);
  ASSERT_TRUE(lightbartest::Checked(page->m_hWnd, Page::kCrossTrackOnly));
  ChooseControl(L"Wirtgen SP");
  EXPECT_FALSE(Shown(Page::kCrossTrackOnly));
  Leave();
  EXPECT_TRUE(Propulsion().CrossTrackOnly) << "the hidden box's state is written";
  XMLMachine parameters;
  ASSERT_TRUE(file->ExtractMachineParameters(parameters));
  EXPECT_EQ(parameters.CurrentControlType, CString(L"Wirtgen SP"));
  // Back on the page with another controller, the box is there again with the file's state.
  Enter();
  ChooseControl(L"VAra");
  EXPECT_TRUE(Shown(Page::kCrossTrackOnly));
  EXPECT_TRUE(lightbartest::Checked(page->m_hWnd, Page::kCrossTrackOnly));
}

TEST_F(CurberOptionsPage, ConfirmedCANSettingsAreWrittenAndReloadThePagesBehind)
{
  const struct {
    bool confirm;
    bool reload;
    bool use125k;
  } cases[] = {{true, true, true}, {false, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.confirm);
    Fresh();
    Prepare(L"Gomaco G+", 0, CString(L"3Track"));
    XMLGomacoGPlus gplus;
    gplus.Use125k = false;
    gplus.Use11bit = true;
    ASSERT_TRUE(file->CreateRecord(gplus));
    Open();
    ASSERT_TRUE(Shown(Page::kAdvanced));
    ASSERT_FALSE(page->ReloadRequired());
    // The advanced dialog in its CAN form: 125 kbps chosen, then OK or Cancel.
    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    script.Run({[&] {
      HWND dialog = ::GetActiveWindow();
      lightbartest::ClickItem(dialog, CPaverOptionsAdvancedDlg::k125k);
      sorviktxtest::ClickCentre(::GetDlgItem(dialog, c.confirm ? CPaverOptionsAdvancedDlg::kOk
                                                                 : CPaverOptionsAdvancedDlg::kCancel));
    }});
    lightbartest::ClickItem(page->m_hWnd, Page::kAdvanced);
    EXPECT_FALSE(script.GaveUp());
    EXPECT_EQ(page->ReloadRequired(), c.reload);
    XMLGomacoGPlus read;
    ASSERT_TRUE(file->ExtractRecord(read, 0));
    EXPECT_EQ(read.Use125k, c.use125k);
    EXPECT_TRUE(read.Use11bit);
    EXPECT_EQ(TextOfSheet(), L"Curber");
  }
}

TEST_F(CurberOptionsPage, AnotherMountingSideAsksForAReloadUntilItIsBack)
{
  Prepare(L"VAra", 0, CString(L"3Track"));
  Open();
  Next();
  ASSERT_EQ(page->GetCurrentConfiguration().side, 2);
  Leave();
  EXPECT_TRUE(page->ReloadRequired());
  EXPECT_EQ(MoldSide(), 2);
  Enter();
  ASSERT_EQ(page->GetCurrentConfiguration().side, 2) << "read back from the file";
  Previous();
  ASSERT_EQ(page->GetCurrentConfiguration().side, 0);
  EXPECT_FALSE(page->ReloadRequired());
}

} // namespace curber_options_test
