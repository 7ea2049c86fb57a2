// The paver track page and the paver slope options page between two plain pages of a running
// setup wizard on the headless screen: what each shows from the machine file on activation, what
// it writes when it is left (Next or Back), and what keeps it from being left. Values are typed
// with real keys; message boxes are answered by the fixture.
#include "rigvane/pavers/PaverSlopeOptionsDlg.h"
#include "rigvane/pavers/PaverTrackDlg.h"
#include "rigvane/pavers/Trimmer.h"

#include "pemrin/QuantityUnits.h"
#include "pemrin/machinefile/XMLBodyRecords.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "rigvane/tests/setup/SitePagesTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace pavertrackslopetest {

using Track = CPaverTrackDlg;
using Slope = CPaverSlopeOptionsDlg;

// One leg in the file's terms: a is the distance ahead and b the distance to the right, negative
// for behind and left. The comparison is exact, so expected values must be ones that survive the
// file's rounding.
struct Leg {
  std::wstring name;
  double a, b;
  bool operator==(const Leg&) const = default;
};

// Lets a failed comparison print the legs as text instead of raw bytes. It has to stay in the
// namespace of Leg, where googletest finds it by argument-dependent lookup.
std::ostream& operator<<(std::ostream& out, const Leg& leg)
{
  return out << CStringA(leg.name.c_str()).GetString() << " (" << leg.a << ", " << leg.b << ")";
}

class PaverPageFixture : public sitepagestest::SitePageFixture {
protected:
  // Both the length and the horizontal distance unit are set to metres, so that typed and shown
  // numbers can be compared with the file's without conversion.
  void SetUp() override
  {
    SitePageFixture::SetUp();
    CQuantityUnits::Instance()->SetLength(length_Meters);
    CQuantityUnits::Instance()->SetHorizontalDistance(hdist_Meters);
  }
  // Replaces an edit's text with `text`, typed.
  void Enter(UINT id, const wchar_t* text)
  {
    HWND edit = ::GetDlgItem(Page(), static_cast<int>(id));
    ASSERT_NE(edit, nullptr);
    ClickWindow(edit);
    ::SendMessageW(edit, EM_SETSEL, 0, -1);
    // The old text is removed by a key of its own, so an empty text leaves an empty edit.
    dlgtest::Key(VK_DELETE);
    Type(text);
  }
  // Writes a propulsion record as an earlier run of the wizard could have left it. The type is
  // stored as given and need not agree with the number of legs.
  void StoreLegs(const wchar_t* type, const std::vector<Leg>& legs)
  {
    XMLPropulsion propulsion;
    propulsion.Type = type;
    // A marker: the page does not edit the width, so it must still be 0.75 after the legs are
    // rewritten.
    propulsion.TrackWidth = 0.75;
    for (const Leg& leg : legs)
      propulsion.Offsets.push_back({leg.name.c_str(), leg.a, leg.b});
    ASSERT_TRUE(file->CreateRecord(propulsion));
  }
  // A failed read is reported but does not stop the test; the caller then compares against a
  // default record.
  XMLPropulsion Propulsion() const
  {
    XMLPropulsion propulsion;
    EXPECT_TRUE(file->ExtractRecord(propulsion, 0));
    return propulsion;
  }
  std::vector<Leg> StoredLegs() const
  {
    std::vector<Leg> legs;
    for (const XMLOffset2D& o : Propulsion().Offsets)
      legs.push_back({o.Name.GetString(), o.Ahead, o.Right});
    return legs;
  }
  // An empty text would make std::stod throw, so it becomes -999, a number that no case uses as a
  // distance.
  static double Number(const std::wstring& text) { return text.empty() ? -999.0 : std::stod(text); }
};

// ======================================================================================
// Track page
// ======================================================================================

class PaverTrackPage : public PaverPageFixture {
protected:
  // The layout holds one code per track, 0 for a track that does not exist. The dimensions are
  // pairs of ahead and right in the file's signs, so the defaults put tracks 1 and 2 two metres
  // ahead and tracks 3 and 4 two metres behind.
  Track& MakeTrack(std::array<int, 4> layout, std::array<double, 8> dims = {2, 0, 2, 0, -2, 0, -2, 0})
  {
    Track& made = Make<Track>();
    made.SetTrackLayout(layout[0], layout[1], layout[2], layout[3]);
    made.SetDefaultDimensions(dims[0], dims[1], dims[2], dims[3], dims[4], dims[5], dims[6], dims[7]);
    made.m_titleId = 13265;
    return made;
  }
  // Gives the along label and then the side label of each track, the same order as Values, so that
  // the two lists can be read side by side.
  std::vector<std::wstring> Labels() const
  {
    std::vector<std::wstring> labels;
    for (int t = 0; t < Track::kTracks; ++t) {
      labels.push_back(ItemText(Track::kAlongLabels[static_cast<size_t>(t)]));
      labels.push_back(ItemText(Track::kSideLabels[static_cast<size_t>(t)]));
    }
    return labels;
  }
  // The eight edits as numbers (along, side per track); -999 for an empty one.
  std::vector<double> Values() const
  {
    std::vector<double> values;
    for (int t = 0; t < Track::kTracks; ++t) {
      values.push_back(Number(ItemText(Track::kAlongEdits[static_cast<size_t>(t)])));
      values.push_back(Number(ItemText(Track::kSideEdits[static_cast<size_t>(t)])));
    }
    return values;
  }
};

// The trimmer's track page shows its layout picture from the library on activation: the yellow
// body on the screen at the frame's corner, the blue ground left out.
TEST_F(PaverTrackPage, TheTrimmersLayoutPictureIsShownOnActivation)
{
  Track& track = MakeTrack({6, 5, 0, 0}, {-2, 0, -2, 0, 0, 0, 0, 0});
  // Set before Open, because the picture is loaded when the page is activated.
  track.m_bitmapId = CTrimmer::kLayoutPicture;
  Open();
  ASSERT_TRUE(track.PictureLoaded());
  CRect frame;
  ::GetWindowRect(::GetDlgItem(Page(), static_cast<int>(Track::kPictureFrame)), &frame);
  ::InvalidateRect(Page(), nullptr, TRUE);
  ::UpdateWindow(Page());
  dlgtest::Pump();
  // The point is measured from the frame's corner, so the colour is right only if the picture
  // starts there and is drawn unscaled or nearly so.
  EXPECT_EQ(dlgtest::ScreenPixel(frame.left + 80, frame.top + 60), RGB(240, 175, 0)) << "the body";
  EXPECT_NE(dlgtest::ScreenPixel(frame.left + 2, frame.top + 2), RGB(0, 0, 255)) << "the ground left out";
}

// A code decides both the words and the signs. Codes 1 to 4 read "Ahead" and keep the along value;
// 5 to 8 read "Behind" and negate it. The side value is negated for 1, 5, 3 and 7 and kept for 2,
// 6, 4 and 8. The milling machine's track 2 has code 3, so its stored -0.5 is shown as 0.5 inside.
TEST_F(PaverTrackPage, TheLayoutCodesGiveTheLabelsAndTheSignsOfTheShownValues)
{
  const struct {
    std::array<int, 4> layout;
    std::array<double, 8> dims;
    // Eight labels even for two tracks: the absent ones keep their texts and are merely hidden.
    std::vector<std::wstring> labels;
    // -999 stands for an empty edit, which is what an absent track has.
    std::vector<double> shown;
    const wchar_t* type;
    std::vector<Leg> written; // leaving without a change
  } cases[] = {
      {{1, 2, 5, 6},
       {2, 0, 2, 0, -2, 0, -2, 0},
       {L"1:Ahead", L"1:Left", L"2:Ahead", L"2:Right", L"3:Behind", L"3:Left", L"4:Behind", L"4:Right"},
       {2, 0, 2, 0, 2, 0, 2, 0},
       L"4Track",
       {{L"Front Left Leg", 2, 0}, {L"Front Right Leg", 2, 0}, {L"Rear Left Leg", -2, 0}, {L"Rear Right Leg", -2, 0}}},
      // The milling machine's tracks: 3.0 ahead or behind and 0.5 inside each.
      {{4, 3, 8, 7},
       {3.0, 0.5, 3.0, -0.5, -3.0, 0.5, -3.0, -0.5},
       {L"1:Ahead", L"1:Inside", L"2:Ahead", L"2:Inside", L"3:Behind", L"3:Inside", L"4:Behind", L"4:Inside"},
       {3, 0.5, 3, 0.5, 3, 0.5, 3, 0.5},
       L"4Track",
       {{L"Front Left Leg", 3, 0.5}, {L"Front Right Leg", 3, -0.5}, {L"Rear Left Leg", -3, 0.5},
        {L"Rear Right Leg", -3, -0.5}}},
      {{1, 2, 0, 0},
       {1, 0.5, 1, 0.5, 0, 0, 0, 0},
       {L"1:Ahead", L"1:Left", L"2:Ahead", L"2:Right", L"3:Behind", L"3:Left", L"4:Behind", L"4:Right"},
       {1, -0.5, 1, 0.5, -999, -999, -999, -999},
       L"2Track",
       {{L"Left Leg", 1, 0.5}, {L"Right Leg", 1, 0.5}}},
      // Three tracks, the single right one being track 4.
      {{1, 0, 5, 6},
       {2, -1, 0, 0, -2, -1, -2, 1},
       {L"1:Ahead", L"1:Left", L"2:Ahead", L"2:Right", L"3:Behind", L"3:Left", L"4:Behind", L"4:Right"},
       {2, 1, -999, -999, 2, 1, -999, -999},
       L"3Track",
       {{L"Front Left Leg", 2, -1}, {L"Rear Left Leg", -2, -1}, {L"Right Leg", 0, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(CStringA(c.type).GetString() + std::to_string(c.layout[0]) + std::to_string(c.layout[1]));
    Close();
    NewFile();
    // No legs are stored, so the values shown come from the default dimensions alone.
    MakeTrack(c.layout, c.dims);
    Open();
    EXPECT_EQ(Labels(), c.labels);
    EXPECT_EQ(Values(), c.shown);
    // Visibility depends on the code being other than 0, not on the edit having a value.
    for (int t = 0; t < Track::kTracks; ++t)
      EXPECT_EQ(Shown(Track::kAlongEdits[static_cast<size_t>(t)]), c.layout[static_cast<size_t>(t)] != 0) << t;
    // Leaving without typing still writes the record. The stored signs must match the dimensions
    // again after having been turned for display and back.
    Back();
    ASSERT_EQ(Active(), 0);
    EXPECT_EQ(Propulsion().Type, CString(c.type));
    EXPECT_EQ(StoredLegs(), c.written);
  }
}

// The user types distances without direction and the track's code supplies the sign: 1.5 on the
// left side is stored as -1.5, on the right as 1.5, and 3.25 behind as -3.25.
TEST_F(PaverTrackPage, TypedValuesAreStoredWithTheSignsOfTheirCodes)
{
  const struct {
    std::array<int, 4> layout;
    UINT edit;
    const wchar_t* typed;
    std::vector<Leg> written;
  } cases[] = {
      {{1, 2, 0, 0}, Track::kSideEdits[0], L"1.5", {{L"Left Leg", 2, -1.5}, {L"Right Leg", 2, 0}}},
      {{1, 2, 0, 0}, Track::kSideEdits[1], L"1.5", {{L"Left Leg", 2, 0}, {L"Right Leg", 2, 1.5}}},
      {{1, 2, 5, 6},
       Track::kAlongEdits[3],
       L"3.25",
       {{L"Front Left Leg", 2, 0}, {L"Front Right Leg", 2, 0}, {L"Rear Left Leg", -2, 0}, {L"Rear Right Leg", -3.25, 0}}},
      // An emptied along edit stores the track's default dimensions.
      {{1, 2, 0, 0}, Track::kAlongEdits[0], L"", {{L"Left Leg", 2, 0}, {L"Right Leg", 2, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.edit);
    Close();
    NewFile();
    // A single leg fits neither two nor four tracks, so the page starts from its defaults and the
    // nines must be gone afterwards. The record still matters, because its track width has to be
    // kept.
    StoreLegs(L"4Track", {{L"Front Left Leg", 9, 9}});
    MakeTrack(c.layout);
    Open();
    Enter(c.edit, c.typed);
    // Back is used since Next would refuse the emptied edit of the last case.
    Back();
    ASSERT_EQ(Active(), 0);
    EXPECT_EQ(StoredLegs(), c.written);
    EXPECT_DOUBLE_EQ(Propulsion().TrackWidth, 0.75) << "the record's other fields stay";
  }
}

// What counts is the number of stored legs, not whether their names cover the tracks. Four legs on
// four tracks are accepted even if one is a duplicate or unknown; the track left without a leg is
// shown empty.
TEST_F(PaverTrackPage, TheFilesLegsAreShownWhenTheirNumberFitsAndReplacedOtherwise)
{
  const struct {
    std::vector<Leg> stored;
    std::vector<double> shown;
    std::vector<Leg> written;
  } cases[] = {
      // Four legs on four tracks: shown; a later leg of the same track wins; an unknown leg is
      // ignored and dropped.
      {{{L"Front Left Leg", 1, -0.5},
        {L"Front Right Leg", 1.5, 0.7},
        {L"Rear Left Leg", -1.2, -0.5},
        {L"Left Leg", 1.1, -0.6}},
       {1.1, 0.6, 1.5, 0.7, 1.2, 0.5, -999, -999},
       {{L"Front Left Leg", 1.1, -0.6}, {L"Front Right Leg", 1.5, 0.7}, {L"Rear Left Leg", -1.2, -0.5},
        {L"Rear Right Leg", -2, 0}}},
      {{{L"Front Left Leg", 1, -0.5}, {L"Middle Leg", 7, 7}, {L"Rear Left Leg", -1.2, -0.5}, {L"Rear Right Leg", -1.3, 0.5}},
       {1, 0.5, -999, -999, 1.2, 0.5, 1.3, 0.5},
       {{L"Front Left Leg", 1, -0.5}, {L"Front Right Leg", 2, 0}, {L"Rear Left Leg", -1.2, -0.5},
        {L"Rear Right Leg", -1.3, 0.5}}},
      // Three legs on four tracks: the four default legs.
      {{{L"Front Left Leg", 1, -0.5}, {L"Front Right Leg", 1, 0.5}, {L"Rear Left Leg", -1, -0.5}},
       {2, 0, 2, 0, 2, 0, 2, 0},
       {{L"Front Left Leg", 2, 0}, {L"Front Right Leg", 2, 0}, {L"Rear Left Leg", -2, 0}, {L"Rear Right Leg", -2, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored.size());
    Close();
    NewFile();
    StoreLegs(L"4Track", c.stored);
    MakeTrack({1, 2, 5, 6});
    Open();
    EXPECT_EQ(Values(), c.shown);
    // Some cases leave a track empty, which Next would refuse. Back accepts it and stores that
    // track's default, such as (-2, 0) for the rear right leg.
    Back();
    ASSERT_EQ(Active(), 0);
    EXPECT_EQ(StoredLegs(), c.written);
  }
}

// Only tracks with a code other than 0 are checked, so two tracks pass although the edits of the
// other two are empty. One missing value on an existing track, along or side, is enough to stay.
TEST_F(PaverTrackPage, NextRefusesAnExistingTrackWithAnEmptyValueAndIgnoresAbsentTracks)
{
  const struct {
    std::array<int, 4> layout;
    UINT emptied; // 0 for none
    bool leaves;
  } cases[] = {
      {{1, 2, 0, 0}, 0, true},                 // tracks 3 and 4 are empty and not checked
      {{1, 2, 0, 0}, Track::kSideEdits[1], false},
      {{1, 2, 5, 6}, Track::kAlongEdits[2], false},
      {{1, 9, 0, 0}, 0, false}, // a code outside 1 to 8 shows its (empty) edits, which Next checks
  };
  // The third case empties the along edit of track 3, which shows that the rear tracks are checked
  // too once they have a code.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.layout[1]) + " " + std::to_string(c.emptied));
    Close();
    NewFile();
    MakeTrack(c.layout);
    Open();
    // An id of 0 means nothing is emptied; the outcome then depends on the layout alone.
    if (c.emptied)
      Enter(c.emptied, L"");
    Next();
    EXPECT_EQ(Active(), c.leaves ? 2 : 1);
    if (c.leaves) {
      EXPECT_TRUE(boxes.empty());
    } else {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text, L"Measurement information is not complete !");
      EXPECT_EQ(boxes[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONSTOP));
    }
  }
}

TEST_F(PaverTrackPage, EachActivationLoadsThePictureItIsGiven)
{
  // The second pass has no picture at all, which must neither count as loaded nor leave the
  // picture's rectangle without a width.
  for (const UINT bitmap : {13055u, 0u}) {
    SCOPED_TRACE(bitmap);
    Close();
    NewFile();
    Track& page = MakeTrack({1, 2, 0, 0});
    page.m_bitmapId = bitmap;
    Open();
    EXPECT_EQ(page.PictureLoaded(), bitmap != 0);
    const RECT& r = page.PictureRect();
    EXPECT_GT(r.right - r.left, 0) << "the picture sits in its frame";
  }
}

TEST_F(PaverTrackPage, FewerThanTwoTracksLeaveTheRecordAsItIs)
{
  // The last layout has two codes, but 9 lies outside 1 to 8 and does not count as a track, which
  // leaves one.
  for (const std::array<int, 4>& layout : {std::array<int, 4>{1, 0, 0, 0}, std::array<int, 4>{0, 0, 0, 0},
                                           std::array<int, 4>{9, 2, 0, 0}}) {
    SCOPED_TRACE(layout[0]);
    Close();
    NewFile();
    StoreLegs(L"4Track", {{L"Front Left Leg", 1, 1}, {L"Rear Right Leg", -1, 1}});
    // Taken before the page is opened, so that neither the activation nor leaving may change a
    // single byte, not just the legs.
    const std::string before = Bytes();
    MakeTrack(layout);
    Open();
    Back();
    ASSERT_EQ(Active(), 0);
    EXPECT_EQ(Bytes(), before);
  }
}

// ======================================================================================
// Slope options page
// ======================================================================================

class PaverSlopePage : public PaverPageFixture {
protected:
  // The lists the dual paver gives a page: every sensor input as cross-slope sensor, all but
  // "Dual Sensors" as main-slope sensors, and the 2D sources when `twoD`.
  Slope& MakeSlope(bool sensors = true, bool twoD = false)
  {
    Slope& made = Make<Slope>();
    if (sensors) {
      // Each pair is the text shown in the list and the name stored in the file; the tests choose
      // by the first and check the second. std::pair turns the literals into plain pointers, so
      // texts of different length still fit in one list.
      for (const auto& [text, name] : {std::pair{L"Design Slope", L"None"}, std::pair{L"DO1 Sensor", L"DO1"},
                                       std::pair{L"Dual Sensor(GPS)", L"Dual Sensors"}}) {
        made.AddCrossSlopeSensor(text, name);
        // The names are pointers here, so the comparison goes through CString to compare the text.
        if (CString(name) != L"Dual Sensors")
          made.AddMainSlopeSensor(text, name);
      }
      // Offered for the main slopes but not for the cross slope, and stored under a name unlike
      // its text, so a page that wrote the shown text would be caught.
      made.AddMainSlopeSensor(L"Hub", L"Vendrak");
    }
    if (twoD) {
      made.m_titleId = 14448;
      made.Add2DControl(L"Hublen", L"Kordel");
      made.Add2DControl(L"Gomaco G+", L"Gomaco G+");
    }
    return made;
  }
  // Reads the header before changing one field, so that the rest of it is written back as it was.
  void Header(const wchar_t* sensorInput)
  {
    XMLMachine header;
    ASSERT_TRUE(file->ExtractMachineParameters(header));
    header.CurrentSensorInput = sensorInput;
    ASSERT_TRUE(file->ModifyMachineParameters(header));
  }
  void StorePaver(const wchar_t* left, const wchar_t* right, const wchar_t* source2D = L"")
  {
    XMLPaver paver;
    paver.LeftMainSlopeSensor = left;
    paver.RightMainSlopeSensor = right;
    paver.Source2D = source2D;
    // A marker that the slope page does not edit, looked for again after the page is left.
    paver.LeftThicknessOffset = 0.04;
    ASSERT_TRUE(file->ModifyRecord(paver, true));
  }
  XMLPaver Paver() const
  {
    XMLPaver paver;
    EXPECT_TRUE(file->ExtractRecord(paver, 0));
    return paver;
  }
  std::wstring Chosen(UINT id) const { return sitepagestest::Chosen(Page(), id); }
  // Chooses a list entry by its whole text. A missing entry gives -1 and ends only this helper, so
  // the test goes on with the old choice and later checks may fail as well.
  void Choose(UINT id, const wchar_t* text)
  {
    auto* combo = static_cast<CComboBox*>(CWnd::FromHandle(::GetDlgItem(Page(), static_cast<int>(id))));
    const int item = combo->FindStringExact(-1, text);
    ASSERT_GE(item, 0) << "no entry " << CStringA(text).GetString();
    sitepagestest::Pick(Page(), id, item);
    // Handles the messages the choice has posted, so that controls shown or hidden by it are up to
    // date when the test looks.
    dlgtest::Pump();
  }
};

// An empty main sensor in the paver record falls back to the machine's sensor input: with DO1
// there, both sides show "DO1 Sensor". A sensor that is stored wins over it, as "Hub" does on the
// left.
TEST_F(PaverSlopePage, TheSensorsShownComeFromThePaverRecordOrTheSensorInput)
{
  const struct {
    const wchar_t* sensorInput;
    const wchar_t *left, *right;
    const wchar_t *cross, *leftShown, *rightShown;
  } cases[] = {
      {L"DO1", L"", L"", L"DO1 Sensor", L"DO1 Sensor", L"DO1 Sensor"},
      {L"None", L"Vendrak", L"", L"Design Slope", L"Hub", L"Design Slope"}, // no match: the first
      {L"Dual Sensors", L"Vendrak", L"DO1", L"Dual Sensor(GPS)", L"Hub", L"DO1 Sensor"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(CStringA(c.sensorInput).GetString());
    Close();
    NewFile();
    Header(c.sensorInput);
    StorePaver(c.left, c.right);
    MakeSlope();
    Open();
    EXPECT_EQ(Chosen(Slope::kCrossSlope), c.cross);
    EXPECT_EQ(Chosen(Slope::kLeftMain), c.leftShown);
    EXPECT_EQ(Chosen(Slope::kRightMain), c.rightShown);
    Next();
    ASSERT_EQ(Active(), 2);
    const XMLPaver paver = Paver();
    // StorePaver leaves the cross slope sensor unset, so this value can only have come from the
    // page, which took it from the header.
    EXPECT_EQ(paver.CrossSlopeSensor, CString(c.sensorInput));
    EXPECT_DOUBLE_EQ(paver.LeftThicknessOffset, 0.04) << "the record's other fields stay";
    XMLMachine header;
    ASSERT_TRUE(file->ExtractMachineParameters(header));
    EXPECT_EQ(header.CurrentSensorInput, paver.CrossSlopeSensor);
  }
}

// A choice ends up in two places: the cross slope goes to the paver record and also becomes the
// header's sensor input. The main slopes go to the paver record alone.
TEST_F(PaverSlopePage, ChangedSensorsAreWrittenAndTheCrossSlopeBecomesTheSensorInput)
{
  Header(L"None");
  MakeSlope();
  Open();
  Choose(Slope::kCrossSlope, L"DO1 Sensor");
  Choose(Slope::kRightMain, L"Hub");
  Back();
  ASSERT_EQ(Active(), 0);
  const XMLPaver paver = Paver();
  EXPECT_EQ(paver.CrossSlopeSensor, CString(L"DO1"));
  // The left list was not touched, yet its shown entry "Design Slope" is written under its stored
  // name.
  EXPECT_EQ(paver.LeftMainSlopeSensor, CString(L"None"));
  EXPECT_EQ(paver.RightMainSlopeSensor, CString(L"Vendrak"));
  EXPECT_EQ(paver.Source2D, CString(L"Kordel")) << "no 2D choice: the default source";
  XMLMachine header;
  ASSERT_TRUE(file->ExtractMachineParameters(header));
  EXPECT_EQ(header.CurrentSensorInput, CString(L"DO1"));
}

// A side shows its ID choice when its own main sensor or the cross slope sensor is something other
// than "Design Slope". A cross slope sensor therefore brings up both sides, a main sensor just its
// own.
TEST_F(PaverSlopePage, SensorsThatNeedAnIDShowTheIDChoiceOfTheirSide)
{
  const struct {
    const wchar_t *cross, *left, *right;
    bool leftID, rightID;
  } cases[] = {
      {L"Design Slope", L"Design Slope", L"Design Slope", false, false},
      {L"DO1 Sensor", L"Design Slope", L"Design Slope", true, true},
      {L"Design Slope", L"Hub", L"Design Slope", true, false},
      {L"Design Slope", L"Design Slope", L"DO1 Sensor", false, true},
  };
  Header(L"None");
  MakeSlope();
  Open();
  // One page serves all rows, so each row sets all three lists. Leaving one out would carry over
  // the sensor of the row before.
  for (const auto& c : cases) {
    SCOPED_TRACE(CStringA(c.cross).GetString() + std::string(CStringA(c.left).GetString()));
    Choose(Slope::kCrossSlope, c.cross);
    Choose(Slope::kLeftMain, c.left);
    Choose(Slope::kRightMain, c.right);
    EXPECT_EQ(Shown(Slope::kLeftID), c.leftID);
    EXPECT_EQ(Shown(Slope::kLeftIDLabel), c.leftID);
    EXPECT_EQ(Shown(Slope::kRightID), c.rightID);
    EXPECT_EQ(Shown(Slope::kRightIDLabel), c.rightID);
    // The ID choices offer no entries, so there is nothing to configure.
    EXPECT_EQ(sorviktxtest::VisibleItem(Page(), Slope::kLeftConfigure), nullptr);
    EXPECT_EQ(sorviktxtest::VisibleItem(Page(), Slope::kRightConfigure), nullptr);
  }
}

// With no sensors added, the lists, their labels and captions and the ID choices are all hidden,
// while the two 2D sources are enough to keep that choice.
TEST_F(PaverSlopePage, WithoutSensorListsOnlyThe2DChoiceRemains)
{
  MakeSlope(false, true);
  Open();
  for (UINT id : {Slope::kCrossSlope, Slope::kCrossSlopeLabel, Slope::kLeftMain, Slope::kRightMain,
                  Slope::kLeftCaption, Slope::kRightCaption, Slope::kLeftID, Slope::kRightID})
    EXPECT_FALSE(Shown(id)) << id;
  EXPECT_TRUE(Shown(Slope::k2D));
  EXPECT_EQ(ItemText(Slope::k2DLabel), L"2D Control");
  EXPECT_EQ(Text(SheetHwnd()), L"Paver Slope and 2D Options");
}

// A reload is needed when the source written differs from the one stored, with an empty stored
// source counting as the default: an empty one written as "Kordel" needs none, while "Gomaco G+"
// replaced by "Kordel" does.
TEST_F(PaverSlopePage, The2DSourceIsChosenOnlyFromTwoOrMoreAndItsChangeNeedsAReload)
{
  const struct {
    bool twoD;
    const wchar_t* stored;
    const wchar_t* choose; // null: unchanged
    const wchar_t* shown;
    const wchar_t* written;
    bool reload;
  } cases[] = {
      {false, L"Gomaco G+", nullptr, L"(none)", L"Kordel", true}, // hidden and empty: the default
      {true, L"Gomaco G+", nullptr, L"Gomaco G+", L"Gomaco G+", false},
      {true, L"", nullptr, L"Hublen", L"Kordel", false},
      {true, L"Kordel", L"Gomaco G+", L"Hublen", L"Gomaco G+", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.twoD) + CStringA(c.stored).GetString());
    Close();
    NewFile();
    Header(L"None");
    StorePaver(L"None", L"None", c.stored);
    Slope& page = MakeSlope(true, c.twoD);
    Open();
    EXPECT_EQ(Shown(Slope::k2D), c.twoD);
    EXPECT_EQ(Chosen(Slope::k2D), c.shown);
    // Without a choice the list stays as the activation left it. A stored name that matches no
    // entry then shows the first one, "Hublen", but is written as the default "Kordel".
    if (c.choose)
      Choose(Slope::k2D, c.choose);
    Next();
    ASSERT_EQ(Active(), 2);
    EXPECT_EQ(Paver().Source2D, CString(c.written));
    EXPECT_EQ(page.ReloadRequired(), c.reload);
  }
}

// The same node on both sides means one device, so the right side takes over the left's offsets:
// with node 5 twice, 0.03 and 0.04 become 0.01 and 0.02. With nodes 5 and 6 each side keeps its
// own.
TEST_F(PaverSlopePage, InclinometersOnOneNodeGetTheLeftTiltOffsetsOnBothSides)
{
  const struct {
    DWORD leftNode, rightNode;
    double rightPitch, rightRoll; // written for "Right"
  } cases[] = {
      {5, 5, 0.01, 0.02},
      {5, 6, 0.03, 0.04},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rightNode);
    Close();
    NewFile();
    Header(L"None");
    for (const auto& [side, node] : {std::pair{L"Left", c.leftNode}, std::pair{L"Right", c.rightNode}}) {
      XMLInclinometer inclinometer;
      inclinometer.MountedOn = side;
      inclinometer.Name = L"Screed";
      inclinometer.NodeID = node;
      // A number the page has no edit for, checked at the end to show that the inclinometer
      // survives being written back.
      inclinometer.SerialNumber = 77;
      ASSERT_TRUE(file->CreateRecord(inclinometer));
    }
    ASSERT_TRUE(file->CreateRecord(XMLTiltOffset{L"Left", 0.01, 0.02}));
    // The right offsets differ from the left ones in both pitch and roll, so a copied pair cannot
    // be mistaken for a kept one.
    ASSERT_TRUE(file->CreateRecord(XMLTiltOffset{L"Right", 0.03, 0.04}));
    Slope& page = MakeSlope();
    Open();
    EXPECT_EQ(page.LeftInclinometer().NodeID, c.leftNode);
    EXPECT_EQ(CRigvanePage::SensorPlacements(c.rightNode, true).IsEmpty(), false);
    Next();
    ASSERT_EQ(Active(), 2);
    // The side is filled in before reading because it selects the record: both reads use index 0
    // and still have to give different offsets.
    XMLTiltOffset left{L"Left"}, right{L"Right"};
    ASSERT_TRUE(file->ExtractRecord(left, 0));
    ASSERT_TRUE(file->ExtractRecord(right, 0));
    EXPECT_DOUBLE_EQ(left.Pitch, 0.01);
    EXPECT_DOUBLE_EQ(left.Roll, 0.02);
    EXPECT_DOUBLE_EQ(right.Pitch, c.rightPitch);
    EXPECT_DOUBLE_EQ(right.Roll, c.rightRoll);
    XMLInclinometer stored;
    // The side is set before the read here as well, to get the right inclinometer and not the left
    // one, which has the same name and serial number.
    stored.MountedOn = L"Right";
    ASSERT_TRUE(file->ExtractRecord(stored, 0));
    EXPECT_EQ(stored.SerialNumber, 77u) << "the inclinometer is written back unchanged";
  }
}

} // namespace pavertrackslopetest
