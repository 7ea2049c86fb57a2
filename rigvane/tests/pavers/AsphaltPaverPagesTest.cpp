// The asphalt paver's options page and setup pages: the control outputs it offers by the sensors
// and the mount point, their layouts, the control-box system as a sensor input and its two rules;
// the track and screed-sensor pages' titles, pictures (the Navitronic family's only once an
// options page is given), side codes and layout; and when the slope page comes for the
// control-box system.
#include "rigvane/pavers/PaverOptionsDlg.h"
#include "rigvane/pavers/PaverSlopeOptionsDlg.h"
#include "rigvane/pavers/PaverTrackDlg.h"
#include "rigvane/setup/GPSImplementDlg.h"
#include "rigvane/setup/RigvanePage.h"
#include "rigvane/setup/GnssPageSupport.h"
#include "rigvane/tests/pavers/AsphaltPaverViewsSupport.h"
#include "rigvane/tests/setup/GnssPagesTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

using namespace asphaltviewtest;

namespace asphaltpagestest {

// Turns a CString into a std::wstring, which compares by value inside tuples and which the test
// library can print when an expectation fails.
std::wstring Wide(const CString& text) { return std::wstring(text.GetString()); }

// The options page's rules, read through a member pointer.
struct OptionsPeek : CMachineOptionsDlg {
  using CMachineOptionsDlg::m_rules;
};
using Triple = std::tuple<std::wstring, std::wstring, std::wstring>;
// Copies the page's rules in their own order, which matters because the outputs test looks at the
// last two by position. Each rule becomes position input, control output and sensor input; an
// empty text stands where a rule leaves one of the three unnamed.
std::vector<Triple> Rules(CMachineOptionsDlg& page)
{
  std::vector<Triple> out;
  // The using-declaration makes the member's name public in OptionsPeek, but the pointer formed
  // from it still has the type of a CMachineOptionsDlg member. It can therefore be applied to any
  // such page without casting the page to OptionsPeek, which it is not.
  for (const OptionRule& r : page.*(&OptionsPeek::m_rules))
    out.emplace_back(Wide(r.positionInput), Wide(r.controlInterface), Wide(r.auxiliarySystem));
  return out;
}

// Holds one paver for a whole test, so a test that loops over cases asks the same paver for pages
// again and again. The fixture owns every setup page that Pages() returns; the paver's own page
// pointers only refer to them.
class AsphaltPaverPages : public ::testing::Test {
protected:
  void SetUp() override
  {
    // The choices a wizard makes are static members of CRigvanePage, so they outlive a test. They
    // are reset before the paver is made and again at the end, so that no test depends on the one
    // that ran before it.
    CRigvanePage::ResetSharedState();
    made = MakeAsphaltPaver({}, TwoTrackLegs(4.75, -1.25, 1.25));
  }
  void TearDown() override
  {
    // The pages go before the paver that made them, so no page outlives its paver. The members are
    // declared in the order that gives the same sequence if they are left to the destructor.
    owned.clear();
    made.paver.reset();
    CRigvanePage::ResetSharedState();
  }
  // Passes ownership of the options page to the caller. A page that is missing or of another type
  // is recorded as a failure but does not end the test; the result is then empty, so a caller that
  // reads the page has to check it first.
  std::unique_ptr<CPaverOptionsDlg> Options(const CString& sensor, SensorMountPoint mount)
  {
    auto* page = dynamic_cast<CPaverOptionsDlg*>(made.paver->GetOptionsPage(sensor, mount));
    EXPECT_NE(page, nullptr);
    return std::unique_ptr<CPaverOptionsDlg>(page);
  }
  // The pages for these choices (the test keeps them).
  std::vector<CRigvanePage*> Pages(const CString& sensor, SensorMountPoint mount, const CString& controlType,
                                   bool withOptions, const CString& sensorInput = L"None")
  {
    // The choices are set before any page is made, because the paver takes them from these statics
    // and not from arguments: the slope page's cases for one receiver differ only in the sensor
    // input, "None" or "DO1", and expect different answers.
    CRigvanePage::m_positionInput = L"Generic";
    CRigvanePage::m_controlType = controlType;
    CRigvanePage::m_sensorInput = sensorInput;
    std::unique_ptr<CPaverOptionsDlg> options;
    // Without options the paver is handed a null options page, which is a case of its own: the
    // tests then expect no track page and no slope page.
    if (withOptions)
      options = Options(sensor, mount);
    std::vector<CRigvanePage*> pages;
    made.paver->GetSetupPages(pages, sensor, mount, options.get());
    // The pages of earlier cases stay in the list until TearDown. The options page is destroyed on
    // return, while the setup pages live on and are read by the tests afterwards; the returned
    // vector holds plain pointers that own nothing.
    for (CRigvanePage* page : pages)
      owned.emplace_back(page);
    return pages;
  }
  MadeAsphalt made;
  std::vector<std::unique_ptr<CRigvanePage>> owned;
};

// A screed-sensor page of the paver's shown on a headless wizard sheet, the wizard's file an
// empty one (so the page shows its defaults).
class AsphaltSensorPage : public gnsspagetest::GnssPageFixture<CGPSImplementDlg> {
protected:
  // The page the paver made for the first (or second) sensor, taken over by the fixture.
  bool Take(const CString& sensor, SensorMountPoint mount, bool first)
  {
    // The statics are set after the fixture's fresh start and before the paver makes its pages, so
    // the pages are built with these choices.
    Fresh();
    CRigvanePage::m_newMachine = true;
    CRigvanePage::m_controlType = L"Volvo";
    // The paver and the options page are local and end with this call, while the chosen page is
    // kept by the fixture and opened later. Anything the test reads from that page must therefore
    // not need either of them.
    MadeAsphalt made = MakeAsphaltPaver({}, TwoTrackLegs(4.75, -1.25, 1.25));
    std::unique_ptr<CMachineOptionsDlg> options(made.paver->GetOptionsPage(sensor, mount));
    std::vector<CRigvanePage*> pages;
    made.paver->GetSetupPages(pages, sensor, mount, options.get());
    // Both pointers are taken as the base class so that they can be compared with the entries of
    // the page list. A sensor without a page gives null, which matches no entry, so the loop below
    // then deletes the whole list and the call returns false.
    CRigvanePage* wanted = first ? static_cast<CRigvanePage*>(made.paver->m_firstSensorPage)
                                 : static_cast<CRigvanePage*>(made.paver->m_secondSensorPage);
    for (CRigvanePage* page : pages)
      if (page != wanted)
        delete page;
    if (!wanted)
      return false;
    // Outside the loop the name means the fixture's page again, not the loop's variable. The cast
    // down is valid because both candidates were CGPSImplementDlg pointers before they were
    // widened.
    page.reset(static_cast<CGPSImplementDlg*>(wanted));
    return true;
  }
};

} // namespace asphaltpagestest

using namespace asphaltpagestest;

TEST_F(AsphaltPaverPages, TheOptionsPageOffersTheOutputsTheSensorsAllow)
{
  struct Output {
    std::wstring identifier;
    std::array<bool, 3> flags;
  };
  // The order counts, since the page's outputs are compared with this list index by index.
  const std::vector<Output> all = {
      {L"Kordel", {true, true, false}},        {L"Navitronic", {true, false, false}},
      {L"NavitronicCAN", {true, false, true}}, {L"Niveltronic3D", {true, false, true}},
      {L"VAra", {false, false, false}},        {L"Volvo", {false, false, false}},
      {L"VAra J1939", {false, false, false}},  {L"Roadtec", {false, false, false}},
  };
  // Gives the full list less the dropped outputs, with Kordel's second flag set as asked. The loop
  // copies each entry, so the full list stays unchanged. Names must match exactly: "VAra" does not
  // drop "VAra J1939", so the thickness sensors name both and keep five of the eight. The
  // dual-sensor cases drop nothing and only turn Kordel's flags from true, true, false into true,
  // false, false.
  const auto without = [&](std::vector<std::wstring> dropped, bool kordelSecondFlag) {
    std::vector<Output> kept;
    for (Output o : all) {
      if (std::find(dropped.begin(), dropped.end(), o.identifier) != dropped.end())
        continue;
      if (o.identifier == L"Kordel")
        o.flags[1] = kordelSecondFlag;
      kept.push_back(o);
    }
    return kept;
  };
  struct Case {
    const char* label;
    const wchar_t* sensor;
    SensorMountPoint mount;
    std::vector<Output> outputs;
    bool kordelInput;
  };
  const Case cases[] = {
      {"one receiver", L"GPS", SMP_IMPLEMENT_LEFT, all, false},
      {"pz receiver", L"pzGPS", SMP_IMPLEMENT_LEFT, all, false},
      {"thickness sensors", L"Quolvern", SMP_IMPLEMENT_LEFT,
       without({L"Navitronic", L"VAra", L"VAra J1939"}, true), false},
      {"total station", L"TotalStation", SMP_IMPLEMENT_LEFT, all, true},
      {"receivers as dual sensors", L"GPS", SMP_DUAL_SENSORS, without({}, false), false},
      {"stations as dual sensors", L"TotalStation", SMP_DUAL_SENSORS, without({}, false), true},
      {"station and receiver", L"TotalStation+GPS", SMP_IMPLEMENT_RIGHT, all, true},
      {"pz and receiver on both sides", L"pzGPS+GPS", SMP_IMPLEMENT_LEFT_AND_RIGHT, all, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto page = Options(c.sensor, c.mount);
    ASSERT_TRUE(page);
    const std::vector<ControlInterfaceOption>& outputs = page->ControlInterfaces();
    // Equal lengths are required before the loop, which uses one index for both lists.
    ASSERT_EQ(outputs.size(), c.outputs.size());
    for (std::size_t i = 0; i < outputs.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(Wide(outputs[i].identifier), c.outputs[i].identifier);
      for (int f = 0; f < 3; ++f)
        EXPECT_EQ(outputs[i].flags[f], c.outputs[i].flags[f]) << "flag " << f + 1;
      // One layout each: the Navitronic family's picture, Roadtec on four tracks.
      const auto& configurations = page->Configurations();
      const auto found = configurations.find(outputs[i].identifier);
      ASSERT_NE(found, configurations.end());
      // "Nav" finds Navitronic and NavitronicCAN but not Niveltronic3D, which is named separately.
      // Niveltronic3D thus expects 13009, false, 2 and Roadtec 13001, true, 2.
      const bool navitronicFamily = outputs[i].identifier.Find(L"Nav") >= 0 || outputs[i].identifier == L"Niveltronic3D";
      const PaverConfiguration expected{navitronicFamily ? 13009u : 13001u, outputs[i].identifier == L"Roadtec", 2};
      EXPECT_EQ(found->second, std::vector<PaverConfiguration>{expected});
    }
    // No case drops Kordel, so it is first every time. Its shown text differs from its identifier,
    // and the lookups here go by the identifier.
    EXPECT_EQ(Wide(outputs[0].text), L"Hublen");

    const std::vector<MachineOption>& inputs = page->AuxiliarySystems();
    const auto kordel = std::find_if(inputs.begin(), inputs.end(),
                                     [](const MachineOption& o) { return o.identifier == L"Kordel"; });
    EXPECT_EQ(kordel != inputs.end(), c.kordelInput);
    if (kordel != inputs.end()) {
      EXPECT_EQ(Wide(kordel->text), L"Hublen");
      EXPECT_EQ(kordel, inputs.end() - 1) << "after the dual paver's inputs";
    }
    // The page offers only what a combination lets through: each position input with each
    // control output and each sensor input but the control box's; that one with the VAra output
    // and the Dostrel-SLR4 input only.
    const std::vector<Triple> rules = Rules(*page);
    const auto has = [&](const Triple& t) { return std::find(rules.begin(), rules.end(), t) != rules.end(); };
    // With no position inputs the loop below would pass without checking anything.
    ASSERT_FALSE(page->PositionInputs().empty());
    for (const MachineOption& position : page->PositionInputs()) {
      SCOPED_TRACE(Wide(position.identifier).c_str());
      for (const ControlInterfaceOption& output : outputs)
        EXPECT_TRUE(has({Wide(position.identifier), Wide(output.identifier), L""})) << Wide(output.identifier).c_str();
      for (const MachineOption& input : inputs)
        EXPECT_EQ(has({Wide(position.identifier), L"", Wide(input.identifier)}),
                  input.identifier != L"Kordel" || position.identifier == L"Dostrel-SLR4")
            << Wide(input.identifier).c_str();
    }
    // The size is unsigned, so with fewer than two rules the index below would wrap around to a
    // huge number. The two closing rules are expected in all cases, even where the Kordel input
    // itself is not offered.
    ASSERT_GE(rules.size(), 2u);
    EXPECT_EQ(rules[rules.size() - 2], Triple(L"", L"VAra", L"Kordel"));
    EXPECT_EQ(rules.back(), Triple(L"Dostrel-SLR4", L"", L"Kordel"));
  }
}

TEST_F(AsphaltPaverPages, TheScreedSensorPagesTakeTheirPicturesSidesAndTitle)
{
  struct Case {
    const char* label;
    const wchar_t* sensor;
    SensorMountPoint mount;
    const wchar_t* controlType;
    bool withOptions;
    UINT first, second; // 0: no second page
    int firstSide, secondSide;
    UINT track;
  };
  // The pictures go by sensor and side: with NavitronicCAN a station on the right takes 13316 and
  // a receiver on the left 13313, whichever is first. Niveltronic3D keeps the ordinary 13007,
  // 13008 and 13001 here, although its layout on the options page carries 13009.
  const Case cases[] = {
      {"receiver on the left", L"GPS", SMP_IMPLEMENT_LEFT, L"Volvo", true, 13002, 0, 1, 0, 13001},
      {"receiver on the right, CAN controller", L"GPS", SMP_IMPLEMENT_RIGHT, L"NavitronicCAN", true, 13314, 0, 0, 0,
       13009},
      {"receivers as dual sensors, serial controller", L"GPS", SMP_DUAL_SENSORS, L"Navitronic", true, 13313, 13314,
       1, 0, 13009},
      {"pz receivers", L"pzGPS", SMP_DUAL_SENSORS, L"Volvo", true, 13007, 13008, 1, 0, 13001},
      {"pz receivers, leveling controller", L"pzGPS", SMP_DUAL_SENSORS, L"Niveltronic3D", true, 13007, 13008, 1, 0,
       13001},
      {"stations, CAN controller", L"TotalStation", SMP_DUAL_SENSORS, L"NavitronicCAN", true, 13315, 13316, 1, 0,
       13009},
      {"station left, receiver right", L"TotalStation+GPS", SMP_IMPLEMENT_LEFT, L"Volvo", true, 13005, 13003, 1, 0,
       13001},
      {"station right, receiver left, CAN", L"TotalStation+GPS", SMP_IMPLEMENT_RIGHT, L"NavitronicCAN", true, 13316,
       13313, 0, 1, 13009},
      {"pz right, receiver left", L"pzGPS+GPS", SMP_IMPLEMENT_RIGHT, L"Roadtec", true, 13008, 13002, 0, 1, 13001},
      {"pz left, receiver right, serial", L"pzGPS+GPS", SMP_IMPLEMENT_LEFT, L"Navitronic", true, 13317, 13314, 1, 0,
       13009},
      // Without an options page the pictures stay the dual paver's.
      {"pz receivers, no options page", L"pzGPS", SMP_DUAL_SENSORS, L"Navitronic", false, 13007, 13008, 1, 0, 0},
      {"station and receiver, no options page", L"TotalStation+GPS", SMP_IMPLEMENT_RIGHT, L"Volvo", false, 13140,
       13140, 0, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::vector<CRigvanePage*> pages = Pages(c.sensor, c.mount, c.controlType, c.withOptions);
    CAsphaltPaver& paver = *made.paver;
    CGPSImplementDlg* first = paver.m_firstSensorPage;
    CGPSImplementDlg* second = paver.m_secondSensorPage;
    ASSERT_NE(first, nullptr);
    // The page the paver remembers must also be in the list handed out, so that the properties
    // checked below belong to a page of this case.
    ASSERT_NE(std::find(pages.begin(), pages.end(), first), pages.end());
    EXPECT_EQ(first->m_titleID, 13113u);
    EXPECT_EQ(first->m_bitmapID, c.first);
    // The side code is 1 for a sensor on the left and 0 for one on the right, so the right mount
    // reverses the pair from 1, 0 to 0, 1.
    EXPECT_EQ(first->m_insideSign, c.firstSide);
    if (c.second == 0) {
      EXPECT_EQ(second, nullptr);
    } else {
      ASSERT_NE(second, nullptr);
      EXPECT_EQ(second->m_titleID, 13113u);
      EXPECT_EQ(second->m_bitmapID, c.second);
      EXPECT_EQ(second->m_insideSign, c.secondSide);
    }
    CPaverTrackDlg* track = paver.m_trackPage;
    // The cases without an options page follow others that made a track page on the same paver, so
    // the pointer has to be null again and not left from the case before.
    if (c.track == 0) {
      EXPECT_EQ(track, nullptr) << "no track page without an options page";
      continue;
    }
    ASSERT_NE(track, nullptr);
    ASSERT_NE(std::find(pages.begin(), pages.end(), track), pages.end());
    EXPECT_EQ(track->m_titleId, 13113u);
    EXPECT_EQ(track->m_bitmapId, c.track);
    // The parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(track->TrackLayout(), (std::array<int, 4>{1, 2, 0, 0}));
    EXPECT_EQ(track->DefaultDimensions(), (std::array<double, 8>{4.0, -2.5, 4.0, 2.5, 0.0, 0.0, 0.0, 0.0}));
  }
}

TEST_F(AsphaltPaverPages, TheControlBoxSystemsSlopePageNeedsItsSlopeSensors)
{
  struct Case {
    const char* label;
    const wchar_t* sensor;
    SensorMountPoint mount;
    const wchar_t* controlType;
    const wchar_t* sensorInput;
    bool withOptions;
    bool slope;
  };
  // With an options page, the control box gets the slope page if there are two sensors or the
  // sensor input is "DO1"; a single sensor with "None" gets none. The Volvo output gets it even
  // with one receiver, yet not without an options page.
  const Case cases[] = {
      {"no options page", L"GPS", SMP_DUAL_SENSORS, L"Volvo", L"None", false, false},
      {"another control output", L"GPS", SMP_IMPLEMENT_LEFT, L"Volvo", L"None", true, true},
      {"control box, one receiver", L"GPS", SMP_IMPLEMENT_LEFT, L"Kordel", L"None", true, false},
      {"control box, one receiver on the right", L"GPS", SMP_IMPLEMENT_RIGHT, L"Kordel", L"None", true, false},
      {"control box, one receiver, its slope input", L"GPS", SMP_IMPLEMENT_LEFT, L"Kordel", L"DO1", true, true},
      {"control box, dual sensors", L"GPS", SMP_DUAL_SENSORS, L"Kordel", L"None", true, true},
      {"control box, two antennas", L"GPS", SMP_IMPLEMENT_LEFT_AND_RIGHT, L"Kordel", L"None", true, true},
      {"control box, station and receiver", L"TotalStation+GPS", SMP_IMPLEMENT_LEFT, L"Kordel", L"None", true, true},
      {"control box, pz and receiver", L"pzGPS+GPS", SMP_IMPLEMENT_RIGHT, L"Kordel", L"None", true, true},
      {"control box, one station", L"TotalStation", SMP_IMPLEMENT_LEFT, L"Kordel", L"None", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // ShowSlopeControlDlg is called directly here, before Pages() has set the choices for this
    // case, so the two it depends on are set first.
    CRigvanePage::m_controlType = c.controlType;
    CRigvanePage::m_sensorInput = c.sensorInput;
    std::unique_ptr<CPaverOptionsDlg> options;
    if (c.withOptions)
      options = Options(c.sensor, c.mount);
    // The answer is checked twice, from the method itself and from the page list, so the two
    // cannot drift apart.
    EXPECT_EQ(made.paver->ShowSlopeControlDlg(c.sensor, c.mount, options.get()), c.slope);
    // The page list: the slope page first when it comes (the control box's own output has no
    // 2D control page either).
    const std::vector<CRigvanePage*> pages = Pages(c.sensor, c.mount, c.controlType, c.withOptions, c.sensorInput);
    // Taking the front of an empty list would be undefined, so the test stops here instead.
    ASSERT_FALSE(pages.empty());
    EXPECT_EQ(dynamic_cast<CPaverSlopeOptionsDlg*>(pages.front()) != nullptr, c.slope);
  }
}

TEST_F(AsphaltSensorPage, TheDefaultOffsetsAreSwappedForTheRightMount)
{
  // The first sensor 1.25 left of the screed's middle and the second 1.25 right of it, each
  // shown as a distance to its own side; on "Implement Right" the first sensor is the right one.
  struct Case {
    const char* label;
    const wchar_t* sensor;
    SensorMountPoint mount;
    bool first;
    UINT insideText; // the label's text id: "Left (2)" 14412, "Right (2)" 14411
    double shown;
  };
  // Both sides expect a positive 1.25. On the right mount an unswapped first offset would still
  // lie 1.25 to the left, which is -1.25 as a distance to the right.
  const Case cases[] = {
      {"first of two, left", L"GPS", SMP_DUAL_SENSORS, true, 14412, 1.25},
      {"second of two, right", L"GPS", SMP_DUAL_SENSORS, false, 14411, 1.25},
      {"one on the left", L"GPS", SMP_IMPLEMENT_LEFT, true, 14412, 1.25},
      {"one on the right", L"GPS", SMP_IMPLEMENT_RIGHT, true, 14411, 1.25},
      {"station on the right", L"TotalStation+GPS", SMP_IMPLEMENT_RIGHT, true, 14411, 1.25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_TRUE(Take(c.sensor, c.mount, c.first));
    Open();
    EXPECT_EQ(TextOf(CGPSImplementDlg::kInsideLabel), std::wstring(gnss_page::Text(c.insideText).GetString()));
    EXPECT_NEAR(page->Edit(CGPSImplementDlg::kValueInside).m_value, c.shown, 1e-9);
    // The sheet is closed before the next case replaces the page it shows. Only non-fatal checks
    // stand between opening and closing, so a wrong value does not skip this step.
    CloseSheet();
  }
}
