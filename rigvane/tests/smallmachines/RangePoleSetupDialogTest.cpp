// The prism dialog of a running range pole, run modally with real clicks and keys, against the
// instrument peers on pseudo-terminals: the +/-0.099 m limit of the prism constant (the refusal
// naming it in the user's unit), what the instrument is sent, the reflectorless case, and the
// pole keeping one dialog at a time.
#include "dovrel/tests/dialogs/DialogsTestSupport.h"
#include "dovrel/tests/laser/SorvikTxDialogsTestSupport.h"
#include "dovrel/tests/support/totalstation/MireloRig.h"
#include "dovrel/tests/support/totalstation/StationRig.h"
#include "dovrel/implement/Implement.h"
#include "dovrel/totalstation/HalvexRoboticTS.h"
#include "dovrel/totalstation/MireloRoboticTS.h"
#include "pemrin/QuantityUnits.h"
#include "rigvane/machine/NoPositionSensor.h"
#include "rigvane/smallmachines/SetupTotalStationRangepoleDlg.h"
#include "rigvane/tests/smallmachines/RangePoleTestSupport.h"
#include "testsupport/ModalScript.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <functional>
#include <iterator>
#include <memory>

namespace rangepolesetupdialogtest {

using namespace rangepoletest;
using sorviktxtest::ClickCentre;
using sorviktxtest::Press;
using Dlg = CSetupTotalStationRangepoleDlg;

// A pole whose primary sensor is the test's station (not the pole's: the rig owns it).
class PrismPole : public CRangePole {
public:
  PrismPole(CXMLMachineFile& file, CPositionSensor* station) : CRangePole(kPoleName, file)
  {
    m_primarySensor = station;
    m_totalStation = station;
  }
  ~PrismPole() override
  {
    m_primarySensor = m_noPositionSensor;
    m_totalStation = nullptr;
  }
};

// The clock outlives the sister-brand station, whose threads use it until the rig closes it.
struct SisterClock {
  tstest::TrackingStepClock clock;
};
struct SisterRig : SisterClock, tstest::MireloRig<CMireloRoboticTS> {
  SisterRig() : tstest::MireloRig<CMireloRoboticTS>(L"Serial Cable", &clock) {}
};

class RangePoleSetupDialog : public dialogtest::DialogsFixture {
protected:
  void SetUp() override
  {
    DialogsFixture::SetUp();
    units = CQuantityUnits::Instance();
    units->SetLength(length_Meters);
    units->SetDimension(dimension_3D);
    poleFile = PoleFile({});
  }
  void TearDown() override
  {
    pole.reset();
    DialogsFixture::TearDown();
  }
  void MakePole(CPositionSensor* station)
  {
    pole = std::make_unique<PrismPole>(*poleFile, station);
    pole->Implement()->ChangeSensorOffset(1.8, 0.0, 0.0);
    pole->SetPoleHeight(1.8);
  }
  // Runs the pole's dialog: types `constant` (millimetres) into the constant field and clicks OK;
  // a dialog still open afterwards is cancelled. The dialog's result.
  INT_PTR Run(const wchar_t* constant, bool& stayedOpen)
  {
    Dlg* dlg = pole->GetSetupTotalStationRangePoleDialog();
    stayedOpen = false;
    script.Run({[&] {
                  if (constant) {
                    HWND edit = Item(*dlg, Dlg::kConstant);
                    ClickCentre(edit);
                    ::SendMessageW(edit, EM_SETSEL, 0, -1);
                    Type(constant);
                  }
                  Press(dlg->m_hWnd, Dlg::kOk);
                },
                [&] {
                  stayedOpen = ::IsWindow(dlg->m_hWnd) && ::IsWindowVisible(dlg->m_hWnd);
                  if (stayedOpen)
                    Press(dlg->m_hWnd, Dlg::kCancel);
                }});
    return dlg->DoModal();
  }

  CQuantityUnits* units = nullptr;
  std::unique_ptr<CXMLMachineFile> poleFile;
  std::unique_ptr<PrismPole> pole;
  testsupport::ModalScript script{500, testsupport::ModalScript::Start::Dialog};
};

TEST_F(RangePoleSetupDialog, TheConstantIsTakenUpTo0099AndRefusedBeyondWithTheLimitInTheUsersUnit)
{
  const struct {
    const wchar_t* typed;
    units_Length unit;
    bool accepted;
  } cases[] = {{L"99", length_Meters, true},
               {L"-99", length_Meters, true},
               {L"100", length_Feet, false},
               {L"-100", length_Meters, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    boxes.clear();
    units->SetLength(c.unit);
    tstest::StationRig<CHalvexRoboticTS> rig;
    ASSERT_TRUE(rig.Connect());
    MakePole(rig.station.get());
    rig.peer.ClearHeard();
    bool stayedOpen = false;
    const INT_PTR result = Run(c.typed, stayedOpen);
    if (c.accepted) {
      EXPECT_EQ(result, IDOK);
      EXPECT_TRUE(boxes.empty());
      // The pole's sensor at once, then the instrument without a reflector choice again.
      EXPECT_EQ(rig.peer.Count("PMS"), 2u);
      EXPECT_NEAR(rig.station->PrismConstant(), c.typed[0] == L'-' ? -0.099 : 0.099, 1e-12);
    } else {
      EXPECT_TRUE(stayedOpen);
      EXPECT_EQ(result, IDCANCEL);
      ASSERT_EQ(boxes.size(), 1u);
      wchar_t limit[64] = {};
      units->FormatLength(0.099, units->LengthPrecision(), limit, 64);
      EXPECT_EQ(boxes[0].text, std::wstring(L"Offset value has to be between +") + limit + L" and -" + limit);
      EXPECT_EQ(boxes[0].type & 0xF0, static_cast<UINT>(MB_ICONERROR));
      EXPECT_EQ(rig.peer.Count("PMS"), 0u) << "nothing reaches the instrument";
      EXPECT_DOUBLE_EQ(rig.station->PrismConstant(), 0.0);
    }
    pole.reset();
  }
  // The feet case showed feet: the limit is not the metre text.
  wchar_t metres[64] = {}, feet[64] = {};
  units->SetLength(length_Meters);
  units->FormatLength(0.099, units->LengthPrecision(), metres, 64);
  units->SetLength(length_Feet);
  units->FormatLength(0.099, units->LengthPrecision(), feet, 64);
  EXPECT_NE(std::wstring(metres), std::wstring(feet));
}

// The limit the refusal shows in the length unit, rounded toward zero, taken when typed back as
// shown (in millimetres, as the field takes it): the instrument refuses beyond 0.099 m, which
// rounded to the nearest step showed as 3.9" or 0'4"; the units that showed it within keep it.
TEST_F(RangePoleSetupDialog, TheLimitAsTheRefusalShowsItIsTaken)
{
  const struct {
    units_Length unit;
    units_Precision precision; // the inch fraction of feet and inches
    const wchar_t* shown;      // the limit in the refusal
    const wchar_t* typed;      // the shown limit in the unit's typing form
  } cases[] = {
      {length_Inches, prec_3dp, L"3.8\"", L"3.8"},
      {length_FeetInches, prec_0dp, L"0'3\"", L"0.3"},
      {length_FeetInches, prec_1dp, L"0'3\u00bd\"", L"0.3.1/2"},
      {length_FeetInches, prec_2dp, L"0'3\u00be\"", L"0.3.3/4"},
      {length_FeetInches, prec_3dp, L"0'3\u215e\"", L"0.3.7/8"},
      {length_Meters, prec_3dp, L"0.099m", L"0.099"},
      {length_Feet, prec_3dp, L"0.32'", L"0.32"},
      {length_Centimeters, prec_3dp, L"9.9cm", L"9.9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.unit << " " << c.precision);
    boxes.clear();
    units->SetLength(c.unit);
    units->SetDistancePrecision(c.precision);
    tstest::StationRig<CHalvexRoboticTS> rig;
    ASSERT_TRUE(rig.Connect());
    MakePole(rig.station.get());
    bool stayedOpen = false;
    EXPECT_EQ(Run(L"-100", stayedOpen), IDCANCEL);
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"Offset value has to be between +" + std::wstring(c.shown) + L" and -" +
                                 std::wstring(c.shown));
    boxes.clear();
    const double limit = units->ParseLength(c.typed);
    wchar_t typedShown[64] = {};
    units->FormatLength(limit, units->LengthPrecision(), typedShown, 64);
    ASSERT_EQ(std::wstring(typedShown), std::wstring(c.shown)) << "the typing form is the shown limit";
    wchar_t millimetres[32] = {};
    std::swprintf(millimetres, std::size(millimetres), L"-%.4f", limit * 1000.0);
    rig.peer.ClearHeard();
    EXPECT_EQ(Run(millimetres, stayedOpen), IDOK);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(rig.peer.Count("PMS"), 2u);
    EXPECT_NEAR(rig.station->PrismConstant(), -limit, 1e-7);
    pole.reset();
  }
}

TEST_F(RangePoleSetupDialog, AnEmptyValueIsRefusedAndTheDialogStays)
{
  tstest::StationRig<CHalvexRoboticTS> rig;
  ASSERT_TRUE(rig.Connect());
  MakePole(rig.station.get());
  rig.peer.ClearHeard();
  Dlg* dlg = pole->GetSetupTotalStationRangePoleDialog();
  bool stayedOpen = false;
  script.Run({[&] {
                HWND edit = Item(*dlg, Dlg::kConstant);
                ClickCentre(edit);
                ::SendMessageW(edit, EM_SETSEL, 0, -1);
                dlgtest::Key(VK_DELETE);
                Press(dlg->m_hWnd, Dlg::kOk);
              },
              [&] {
                stayedOpen = ::IsWindow(dlg->m_hWnd) && ::IsWindowVisible(dlg->m_hWnd);
                if (stayedOpen)
                  Press(dlg->m_hWnd, Dlg::kCancel);
              }});
  EXPECT_EQ(dlg->DoModal(), IDCANCEL);
  EXPECT_TRUE(stayedOpen);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"Null value not allowed");
  EXPECT_EQ(rig.peer.Count("PMS"), 0u);
}

TEST_F(RangePoleSetupDialog, ReflectorlessOkClosesAndChangesNothing)
{
  tstest::StationRig<CHalvexRoboticTS> rig;
  ASSERT_TRUE(rig.Connect());
  ASSERT_TRUE(rig.station->SetReflectorlessMode(true));
  ASSERT_TRUE(rig.station->ReflectorlessMode());
  MakePole(rig.station.get());
  rig.peer.ClearHeard();
  Dlg* dlg = pole->GetSetupTotalStationRangePoleDialog();
  bool constantEnabled = true, heightEnabled = true;
  script.Run({[&] {
    constantEnabled = ::IsWindowEnabled(Item(*dlg, Dlg::kConstant)) != FALSE;
    heightEnabled = ::IsWindowEnabled(Item(*dlg, Dlg::kHeight)) != FALSE;
    dlg->HeightEdit().m_value = 1.2;
    dlg->ConstantEdit().m_value = 0.03;
    Press(dlg->m_hWnd, Dlg::kOk);
  }});
  EXPECT_EQ(dlg->DoModal(), IDOK);
  EXPECT_FALSE(constantEnabled);
  EXPECT_FALSE(heightEnabled);
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(rig.peer.Heard().empty()) << "the instrument is sent nothing";
  EXPECT_DOUBLE_EQ(pole->PoleHeight(), 1.8);
  EXPECT_DOUBLE_EQ(pole->Implement()->SensorOffsetAbove(), 1.8);
}

TEST_F(RangePoleSetupDialog, ASisterBrandStationGetsNoFirstCallAndNothingWhenNothingChanged)
{
  const struct {
    const char* name;
    const wchar_t* typed; // nullptr: the constant stays
    int reflector;        // the entry chosen
    size_t constantCommands, reflectorCommands;
  } cases[] = {{"the same reflector and constant", nullptr, 0, 0, 0},
               {"a new constant", L"25", 0, 1, 0},
               {"a new reflector type", nullptr, 2, 0, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SisterRig rig;
    ASSERT_TRUE(rig.Connect());
    MakePole(rig.station.get());
    rig.peer.ClearHeard();
    const int type = rig.station->ReflectorType();
    Dlg* dlg = pole->GetSetupTotalStationRangePoleDialog();
    bool reflectorShown = false;
    script.Run({[&] {
      reflectorShown = ::IsWindowVisible(Item(*dlg, Dlg::kReflector)) != FALSE;
      if (c.typed) {
        HWND edit = Item(*dlg, Dlg::kConstant);
        ClickCentre(edit);
        ::SendMessageW(edit, EM_SETSEL, 0, -1);
        Type(c.typed);
      }
      // The entry of the instrument's own type, or the one the case asks.
      dlg->ReflectorCombo().SetCurSel(c.reflector == 0 ? (type == 0 || type == 1 ? type : 2) : c.reflector);
      Press(dlg->m_hWnd, Dlg::kOk);
    }});
    EXPECT_EQ(dlg->DoModal(), IDOK);
    EXPECT_TRUE(reflectorShown) << "the sister brand changes its reflector type";
    EXPECT_EQ(rig.peer.Count("/B"), c.constantCommands);
    EXPECT_EQ(rig.peer.Count("*/PG"), c.reflectorCommands);
    pole.reset();
  }
}

TEST_F(RangePoleSetupDialog, ThePoleKeepsOnlyItsLastDialog)
{
  auto file = PoleFile(Station(kStation));
  auto made = rangepoletest::MakePole(*file);
  ASSERT_NE(made->TotalStation(), nullptr);
  CSetupTotalStationRangepoleDlg* first = made->GetSetupTotalStationRangePoleDialog();
  ASSERT_TRUE(first->Create());
  const HWND firstWindow = first->m_hWnd;
  CSetupTotalStationRangepoleDlg* second = made->GetSetupTotalStationRangePoleDialog();
  EXPECT_FALSE(::IsWindow(firstWindow)) << "the previous dialog went with the new request";
  ASSERT_TRUE(second->Create());
  const HWND secondWindow = second->m_hWnd;
  made.reset();
  EXPECT_FALSE(::IsWindow(secondWindow)) << "the pole's end takes its last dialog";
}

} // namespace rangepolesetupdialogtest
