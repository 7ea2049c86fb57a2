// The pitch rod length dialog run modally on the headless screen, its OK and Cancel clicked and
// its length typed by keys: the preset length shown (an empty edit for none), OK refused while the
// edit is empty, the picture chosen by the selector, and the dozer's ends of the dialog over a
// receiver on the receiver simulator: the preset from the stored length or the controller's
// default, and OK sending the length and saving the file.
#include "rigvane/dozers/PitchingRodLengthDlg.h"
#include "rigvane/tests/dozers/VodozoriPagesTestSupport.h"

#include "dovrel/tests/dialogs/DialogsTestSupport.h"
#include "dovrel/tests/dialogs/WizardSheetDriver.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/machinefile/XMLControllerSettings.h"
#include "testsupport/ModalScript.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pitching_rod_length_dlg_test {

using Dlg = CPitchingRodLengthDlg;
constexpr double kUnset = 2e-308;
constexpr const wchar_t* kNullValue = L"Null value not allowed";

class PitchingRodLengthDlgTest : public dialogtest::DialogsFixture {
protected:
  void SetUp() override
  {
    DialogsFixture::SetUp();
    m_before = CQuantityUnits::Instance()->HorizontalDistance();
    CQuantityUnits::Instance()->SetHorizontalDistance(hdist_Meters);
  }
  void TearDown() override
  {
    CQuantityUnits::Instance()->SetHorizontalDistance(m_before);
    DialogsFixture::TearDown();
  }
  struct Seen {
    std::wstring length, text, label, title;
    bool okFocused = false;
  };
  // Runs the dialog modally; the steps run while it is up, after what it shows is read.
  INT_PTR Run(Dlg& dlg, Seen& seen, std::vector<std::function<void()>> steps)
  {
    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    std::vector<std::function<void()>> all{[&] {
      seen.length = Text(Item(dlg, Dlg::kLength));
      seen.text = Text(Item(dlg, Dlg::kText));
      seen.label = Text(Item(dlg, Dlg::kLengthLabel));
      CString title;
      dlg.GetWindowText(title);
      seen.title = title.GetString();
      seen.okFocused = ::GetFocus() == Item(dlg, Dlg::kOk);
    }};
    all.insert(all.end(), steps.begin(), steps.end());
    script.Run(all);
    const INT_PTR result = dlg.DoModal();
    EXPECT_FALSE(script.GaveUp());
    return result;
  }
  void TypeLength(Dlg& dlg, const wchar_t* text)
  {
    HWND edit = Item(dlg, Dlg::kLength);
    ::SetFocus(edit);
    dlgtest::Pump();
    ::SendMessageW(edit, EM_SETSEL, 0, -1);
    dlgtest::Key(VK_DELETE);
    Type(text);
    ::SetFocus(Item(dlg, Dlg::kOk));
    dlgtest::Pump();
  }
  void Click(Dlg& dlg, UINT id) { dialogtest::ClickCentre(Item(dlg, id)); }

private:
  units_HorizontalDistance m_before = hdist_Meters;
};

// The texts and the preset: 1.25 comes back unchanged on OK; an empty preset shows an empty edit
// and OK is refused until a length is typed.
TEST_F(PitchingRodLengthDlgTest, OkTakesThePresetOrRefusesAnEmptyLength)
{
  Dlg preset;
  preset.m_length = 1.25;
  Seen seen;
  EXPECT_EQ(Run(preset, seen, {[&] { Click(preset, Dlg::kOk); }}), IDOK);
  EXPECT_EQ(seen.text, L"Please enter the Pitch Rod Length");
  EXPECT_EQ(seen.label, L"Pitch Rod Length:");
  EXPECT_EQ(seen.title, L"Blade Pitch Rod Calibration");
  EXPECT_TRUE(seen.okFocused);
  EXPECT_EQ(seen.length.rfind(L"1.25", 0), 0u) << seen.length;
  EXPECT_DOUBLE_EQ(preset.m_length, 1.25);
  EXPECT_TRUE(boxes.empty());

  Dlg empty;
  bool stayed = false;
  EXPECT_EQ(Run(empty, seen,
                {[&] { Click(empty, Dlg::kOk); },
                 [&] {
                   stayed = ::IsWindowVisible(empty.m_hWnd) != FALSE;
                   TypeLength(empty, L"1.6");
                   Click(empty, Dlg::kOk);
                 }}),
            IDOK);
  EXPECT_EQ(seen.length, L"");
  EXPECT_TRUE(stayed) << "the refused OK keeps the dialog open";
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, kNullValue);
  EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_OK | MB_ICONERROR));
  EXPECT_DOUBLE_EQ(empty.m_length, 1.6);
}

// Cancel keeps the length the dialog was opened with, whatever was typed.
TEST_F(PitchingRodLengthDlgTest, CancelKeepsTheOpeningLength)
{
  Dlg dlg;
  dlg.m_length = 0.9;
  Seen seen;
  EXPECT_EQ(Run(dlg, seen, {[&] {
                  TypeLength(dlg, L"2.5");
                  Click(dlg, Dlg::kCancel);
                }}),
            IDCANCEL);
  EXPECT_DOUBLE_EQ(dlg.m_length, 0.9);
}

// Selector 1 shows bitmap 13128; 0 and 2 show 13127.
TEST_F(PitchingRodLengthDlgTest, ThePictureFollowsTheSelector)
{
  struct Case {
    int selector;
    UINT picture;
  };
  for (const Case& c : {Case{1, 13128}, Case{0, 13127}, Case{2, 13127}}) {
    SCOPED_TRACE(c.selector);
    Dlg dlg;
    dlg.m_pictureSelector = c.selector;
    dlg.m_length = 1.0;
    bool loaded = false;
    Seen seen;
    Run(dlg, seen, {[&] {
          loaded = dlg.PictureLoaded();
          Click(dlg, Dlg::kCancel);
        }});
    EXPECT_EQ(dlg.PictureId(), c.picture);
    EXPECT_TRUE(loaded);
  }
}

// The dozer's ends over the controller: the stored length presets the dialog, or without one the
// receiver's default (unset while the controller reports none); OK sends the length entered and
// saves, Cancel neither.
TEST_F(PitchingRodLengthDlgTest, PresetFromTheStoredLengthOrTheDefaultAndOkSendsAndSaves)
{
  vodozoripagestest::ControllerLink link;
  ASSERT_TRUE(link.Connected());
  gnsstest::TestGPS* gps = link.gps.get();
  gnsstest::ReceiverSimulator* sim = link.sim.get();

  XMLVodozori record;
  EXPECT_EQ(Dlg::PresetLength(record, nullptr), kUnset) << "no receiver, nothing stored";
  EXPECT_EQ(Dlg::PresetLength(record, gps), kUnset) << "the controller reported no default yet";

  // The controller's information carries no pitch rod: even after a report the receiver's
  // default stays unset, and so does the preset.
  gnsstest::SimMachineInfo info;
  info.CuttingEdgeLength = 0.375;
  ASSERT_TRUE(link.Report(info, 0.375));
  EXPECT_EQ(Dlg::PresetLength(record, gps), kUnset);
  EXPECT_EQ(record.PitchingRodLength, kUnset);
  record.PitchingRodLength = 1.5;
  EXPECT_DOUBLE_EQ(Dlg::PresetLength(record, gps), 1.5) << "a stored length wins";

  for (bool ok : {false, true}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    Dlg dlg;
    dlg.m_length = Dlg::PresetLength(record, gps);
    Seen seen;
    const INT_PTR result = Run(dlg, seen, {[&] {
                                 TypeLength(dlg, ok ? L"1.62" : L"1.7");
                                 Click(dlg, ok ? Dlg::kOk : Dlg::kCancel);
                               }});
    EXPECT_EQ(seen.length.rfind(L"1.5", 0), 0u) << seen.length;
    int saves = 0;
    EXPECT_EQ(dlg.Apply(result, record, gps, [&] { return ++saves, true; }), ok);
    EXPECT_EQ(saves, ok ? 1 : 0);
    if (ok) {
      EXPECT_DOUBLE_EQ(record.PitchingRodLength, 1.62);
      EXPECT_TRUE(testsupport::WaitFor([&] { return sim->PitchRodLength() == 1.62; }, gnsstest::kPatience));
    } else {
      EXPECT_DOUBLE_EQ(record.PitchingRodLength, 1.5);
    }
  }
  EXPECT_DOUBLE_EQ(sim->PitchRodLength(), 1.62) << "the cancelled length was never sent";
  (void)sim;
}

} // namespace pitching_rod_length_dlg_test
