// The implement antenna page: the antenna's offset point read from and written to the implement
// record (its height entered as a slant to the rim), the receiver record's antenna entry and
// mounting, the total-station record, the models the catalogue is asked for, the checks of Next
// (a slant too short for any height refused), the confirmation of a model change once the
// implement is calibrated, the tabs, and what tells the wizard to rebuild the machine.
#include "rigvane/setup/GPSImplementDlg.h"

#include "dovrel/gnss/AntennaFactory.h"
#include "dovrel/gnss/GNSSAntenna.h"
#include "dovrel/tests/laser/SorvikTxDialogsTestSupport.h"
#include "dovrel/totalstation/TotalStation.h"
#include "pemrin/QuantityUnits.h"
#include "rigvane/tests/setup/GnssPagesTestSupport.h"
#include "zentha/GeoTypes.h"

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace implementtest {

using Value = CGPSImplementDlg::Value;

// The page with the measurement sets a calibrated implement would hold.
class CalibratedImplementDlg : public CGPSImplementDlg {
public:
  // Read again at each call of MeasurementSets, so a test can fill it after the page is made but
  // before the step that asks for it. Left empty, it stands for an implement that is not
  // calibrated.
  std::vector<CString> sets;

protected:
  // The record passed in is ignored: the sets come from the test, so no measurement data has to be
  // stored in the file.
  std::vector<CString> MeasurementSets(const XMLImplement&) const override { return sets; }
};

// The catalogue values the expectations are computed from, copied out so that they outlive the
// antenna object they were read from. Taking them from the catalogue keeps the tests valid when a
// model's dimensions change.
struct Model {
  std::wstring identifier;
  double radius = 0.0;
  // Added to the vertical height when the page stores the point and taken off again when it shows
  // it.
  double vOffset = 0.0;
  bool dual = false;
};

Model ModelOf(const std::wstring& identifier)
{
  // CreateAntenna hands over a new object, so the unique_ptr has to own it. It is gone when the
  // function returns, and the result therefore holds copies.
  const std::unique_ptr<CGNSSAntenna> antenna(CAntennaFactory::Instance()->CreateAntenna(identifier));
  return Model{antenna->Identifier(), antenna->Radius(), antenna->VOffset(), antenna->IsDualAntenna()};
}

Model DefaultModel() { return ModelOf(std::wstring()); }

// The arguments run above, ahead, right, which is not the order of EnterValues. Under the page's
// default settings its inside value is stored as Right and its behind value as Ahead.
XMLOffset3D Point(const wchar_t* name, double above, double ahead, double right)
{
  return XMLOffset3D{.Name = name, .Above = above, .Ahead = ahead, .Right = right};
}

class ImplementPage : public gnsspagetest::GnssPageFixture<CalibratedImplementDlg> {
protected:
  void SetUp() override
  {
    GnssPageFixture::SetUp();
    // The unit setting belongs to a singleton that outlives a test, so it is set for each one. In
    // metres the values entered and the values in the file are the same numbers.
    CQuantityUnits::Instance()->SetLength(length_Meters);
  }
  // The table tests call this at the start of each case. Message boxes are then counted from zero
  // again, and the settings and records have to be made anew before Open.
  void Fresh() override
  {
    GnssPageFixture::Fresh();
    // The wizard edits an existing machine unless a test says otherwise.
    CRigvanePage::m_newMachine = false;
  }
  // A failed ASSERT leaves just this helper, not the test that called it. The test goes on and
  // fails later, where it reads the record back.
  void StoreImplement(std::vector<XMLOffset3D> points, double width = 3.0)
  {
    XMLImplement implement;
    implement.Name = L"Blade";
    implement.Width = width;
    implement.PointsOfInterest = std::move(points);
    ASSERT_TRUE(file->CreateRecord(implement));
  }
  XMLImplement StoredImplement()
  {
    XMLImplement implement;
    // The name is set before extracting because the record is looked up by it.
    implement.Name = L"Blade";
    // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a value.
    // After a failure the returned implement has no points, and the callers stop at their check
    // for a null point.
    EXPECT_TRUE(file->ExtractRecord(implement, 0));
    return implement;
  }
  // The result points into the vector of the implement passed in, so that implement must be a
  // local that outlives the pointer, not a temporary. Null means that no point has this name.
  static const XMLOffset3D* PointNamed(const XMLImplement& implement, const wchar_t* name)
  {
    for (const XMLOffset3D& point : implement.PointsOfInterest)
      if (point.Name == name)
        return &point;
    return nullptr;
  }
  // Gives access to the number behind the edit and bypasses its text. Values go in and out without
  // rounding by the display, and a read-only edit can be filled as well.
  double& Entry(Value value) { return page->Edit(value).m_value; }
  void EnterValues(double height, double inside, double behind)
  {
    Entry(CGPSImplementDlg::kValueHeight) = height;
    Entry(CGPSImplementDlg::kValueInside) = inside;
    Entry(CGPSImplementDlg::kValueBehind) = behind;
  }
  // The model entry of that identifier in the page's combo (-1 when not listed).
  int ModelIndex(const std::wstring& identifier)
  {
    // The item data carries the catalogue's number of a model. Comparing identifiers through it
    // makes the search independent of the order and the captions of the list.
    VU21ComboBox& combo = page->ModelCombo();
    for (int i = 0; i < combo.GetCount(); ++i)
      if (CAntennaFactory::Instance()->Identifier(static_cast<UINT>(combo.GetItemData(i))) == identifier)
        return i;
    return -1;
  }
  // The user picks entry `index` of the model list.
  void ChooseModel(int index)
  {
    ::SendMessageW(Control(CGPSImplementDlg::kModel), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    ::SendMessageW(page->m_hWnd, WM_COMMAND, MAKEWPARAM(CGPSImplementDlg::kModel, CBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(Control(CGPSImplementDlg::kModel)));
    // CB_SETCURSEL does not raise CBN_SELCHANGE by itself, which is why the notification is sent
    // by hand. Pumping then lets messages posted by the handler run before the test looks at the
    // result.
    dlgtest::Pump();
  }
  std::wstring ChosenIdentifier()
  {
    return CAntennaFactory::Instance()->Identifier(static_cast<UINT>(page->ModelCombo().GetCurSelItemData()));
  }
};

TEST_F(ImplementPage, TheFirstExitReplacesTheDefaultAntennaPointByTheAntennasOwnAndFillsTheReceiverRecord)
{
  // There is a DefaultAntenna point but none called Antenna, the name the page writes. The exit
  // therefore has to remove one point and add another while leaving Tip alone.
  StoreImplement({Point(L"DefaultAntenna", 1.0, 0.2, 0.3), Point(L"Tip", 0.5, 0.5, 0.5)});
  Open();
  EXPECT_NE(TextOfSheet().find(L"Bulldozer w/GPS"), std::wstring::npos);
  const Model model = DefaultModel();
  EXPECT_EQ(ChosenIdentifier(), model.identifier) << "no antenna entry: the catalogue's default";
  EnterValues(1.5, 0.4, 0.1);
  Leave();
  const XMLImplement implement = StoredImplement();
  EXPECT_EQ(PointNamed(implement, L"DefaultAntenna"), nullptr);
  ASSERT_NE(PointNamed(implement, L"Tip"), nullptr) << "other points stay";
  const XMLOffset3D* antenna = PointNamed(implement, L"Antenna");
  ASSERT_NE(antenna, nullptr);
  EXPECT_DOUBLE_EQ(antenna->Ahead, 0.1);
  EXPECT_DOUBLE_EQ(antenna->Right, 0.4);
  // The slant is the hypotenuse from the point to the rim, and its horizontal leg is the ahead
  // distance plus the radius. With a radius of 0.1, for instance, the leg is 0.2 and the height
  // sqrt(2.25 - 0.04), about 1.487, before VOffset is added. The inside value of 0.4 plays no
  // part.
  const double expected = std::sqrt(1.5 * 1.5 - (0.1 + model.radius) * (0.1 + model.radius)) + model.vOffset;
  EXPECT_NEAR(antenna->Above, expected, 1e-6) << "the file keeps six decimals";
  // The stored implement had no type, so this one was filled in by the exit, whereas the width is
  // the one the file already had.
  EXPECT_EQ(implement.Type, CString(L"Fixed Blade"));
  EXPECT_DOUBLE_EQ(implement.Width, 3.0);

  XMLGPS gps;
  // No receiver record was created beforehand, so finding one shows that leaving the page makes
  // it.
  ASSERT_TRUE(Read(gps, L"Implement Middle"));
  EXPECT_EQ(gps.MountedOn, CString(L"Blade"));
  EXPECT_EQ(gps.Antenna.Name, CString(L"Antenna"));
  EXPECT_EQ(gps.Antenna.Type, CString(model.identifier.c_str()));
  EXPECT_EQ(gps.Comms.ConnectionType, CString(L"Serial Cable")) << "an undefined connection becomes a cable";
}

TEST_F(ImplementPage, ASlantReachingTheRimStraightAboveThePointIsStoredAsItsHeightAndShownAgain)
{
  const Model model = DefaultModel();
  // With a radius of zero the point would need no shift to get under the rim, and the second case
  // would enter a slant of zero.
  ASSERT_GT(model.radius, 0.0);
  struct Case {
    const char* name;
    double slant;
  };
  // The second case is the shortest slant that equals the radius: with no horizontal leg left, the
  // root of the slant squared is still the slant itself.
  const Case cases[] = {{"a slant above the rim", 1.2}, {"a slant of exactly the radius", model.radius}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    StoreImplement({Point(L"Antenna", 0.01, -model.radius, 0.0)});
    Open();
    // Behind is minus the radius, so the horizontal leg, behind plus radius, is 0 and the height
    // equals the slant. This is the edge where a check that compares the slant with the radius
    // alone would go wrong.
    EnterValues(c.slant, 0.0, -model.radius);
    Leave();
    const XMLImplement implement = StoredImplement();
    const XMLOffset3D* antenna = PointNamed(implement, L"Antenna");
    ASSERT_NE(antenna, nullptr);
    EXPECT_DOUBLE_EQ(antenna->Above - model.vOffset, c.slant);
    // Showing the page again runs the opposite conversion, from stored height to slant, so both
    // directions are held to the same number.
    Enter();
    EXPECT_DOUBLE_EQ(Entry(CGPSImplementDlg::kValueHeight), c.slant);
    EXPECT_DOUBLE_EQ(Entry(CGPSImplementDlg::kValueBehind), -model.radius);
  }
}

TEST_F(ImplementPage, ASlantShorterThanTheDistanceToTheRimIsRefusedAndNeverStoredAsNaN)
{
  struct Case {
    const char* name;
    bool point;
    double keptAbove;
  };
  // In the first case the file has a height to fall back on. In the second there is no implement
  // record at all, and the 1.0 given to SetDefaults is what remains.
  const Case cases[] = {{"the stored height stays", true, 0.8}, {"no point: the default height", false, 1.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    page->SetDefaults(1.0, 0.6, -0.1, false);
    if (c.point)
      StoreImplement({Point(L"Antenna", 0.8, 0.3, 0.2)});
    Open();
    // The horizontal leg is at least 2.0 and the slant 1.0, so the value under the root is 1 - 4 =
    // -3 or less, whatever the model's radius.
    EnterValues(1.0, 0.2, 2.0);
    // -1 keeps the wizard on the page, while 1 is this page's answer when its checks pass.
    EXPECT_EQ(page->OnWizardNext(), -1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"Invalid Measurement");
    // The page is left in spite of the refusal, because the write has to guard itself against the
    // impossible root and cannot rely on Next having been asked.
    Leave();
    const XMLImplement implement = StoredImplement();
    const XMLOffset3D* antenna = PointNamed(implement, L"Antenna");
    ASSERT_NE(antenna, nullptr);
    EXPECT_FALSE(std::isnan(antenna->Above));
    EXPECT_DOUBLE_EQ(antenna->Above, c.keptAbove);
    EXPECT_DOUBLE_EQ(antenna->Ahead, 2.0) << "the other values are written";
  }
}

TEST_F(ImplementPage, NextRefusesAnEmptyShownValueOnly)
{
  struct Case {
    const char* name;
    bool hideWidth;
    bool toRear;
    Value empty;
    LRESULT answer;
  };
  const Case cases[] = {
      {"an empty height", false, false, CGPSImplementDlg::kValueHeight, -1},
      {"an empty shown width", false, false, CGPSImplementDlg::kValueWidth, -1},
      {"an empty hidden width", true, false, CGPSImplementDlg::kValueWidth, 1},
      {"an empty to-rear value", false, true, CGPSImplementDlg::kValueToRearFront, -1},
      {"an empty hidden to-rear value", false, false, CGPSImplementDlg::kValueToRearFront, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    page->m_hideWidth = c.hideWidth;
    page->m_toRear = c.toRear;
    Open();
    EXPECT_EQ(Shown(CGPSImplementDlg::kWidth), !c.hideWidth);
    EXPECT_EQ(Shown(CGPSImplementDlg::kToRearFront), c.toRear);
    // Fills the three values that are shown in all cases, so that the one emptied next is the
    // reason for a refusal. At 1.5 the slant is long enough to pass the slant check.
    EnterValues(1.5, 0.2, 0.1);
    // Has to come after EnterValues, which would otherwise put a height back in the first case.
    Entry(c.empty) = GEO_UNSET;
    EXPECT_EQ(page->OnWizardNext(), c.answer);
    if (c.answer == -1) {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text, L"Measurement information is not complete !");
    } else {
      EXPECT_TRUE(boxes.empty());
    }
  }
}

TEST_F(ImplementPage, SignsAndLabelsFollowTheSettingsBothWays)
{
  struct Case {
    const char* name;
    int insideSign;
    bool behindNegated;
    const wchar_t* insideLabel;
    const wchar_t* behindLabel;
    double shownInside;
    double shownBehind;
  };
  const Case cases[] = {
      {"right and ahead as stored", 0, false, L"Right (2)", L"Ahead (3)", 0.3, 0.2},
      {"left and behind negated", 1, true, L"Left (2)", L"Behind (3)", -0.3, -0.2},
      {"inside as stored", 2, false, L"Inside (2)", L"Ahead (3)", 0.3, 0.2},
      {"inside negated", 3, false, L"Inside (2)", L"Ahead (3)", -0.3, 0.2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    page->m_insideSign = c.insideSign;
    page->m_behindNegated = c.behindNegated;
    // Without the slant, the height is shown as the plain vertical distance, so the signs can be
    // checked without the radius entering the numbers.
    page->m_slantAbove = false;
    StoreImplement({Point(L"Antenna", 1.0, 0.2, 0.3)});
    Open();
    EXPECT_EQ(TextOf(CGPSImplementDlg::kInsideLabel), c.insideLabel);
    EXPECT_EQ(TextOf(CGPSImplementDlg::kBehindLabel), c.behindLabel);
    EXPECT_DOUBLE_EQ(Entry(CGPSImplementDlg::kValueInside), c.shownInside);
    EXPECT_DOUBLE_EQ(Entry(CGPSImplementDlg::kValueBehind), c.shownBehind);
    // The stored 1.0 includes the model's VOffset, which the page takes off for display and adds
    // again on leaving.
    EXPECT_DOUBLE_EQ(Entry(CGPSImplementDlg::kValueHeight), 1.0 - DefaultModel().vOffset);
    Leave();
    const XMLImplement implement = StoredImplement();
    const XMLOffset3D* antenna = PointNamed(implement, L"Antenna");
    ASSERT_NE(antenna, nullptr);
    // A negated value has to be negated again on the way out: 0.3 is shown as -0.3 and stored as
    // 0.3. A sign applied in one direction alone would mirror the antenna with each visit.
    EXPECT_DOUBLE_EQ(antenna->Right, 0.3) << "written back as read";
    EXPECT_DOUBLE_EQ(antenna->Ahead, 0.2);
    EXPECT_DOUBLE_EQ(antenna->Above, 1.0);
  }
}

TEST_F(ImplementPage, TheCatalogueIsAskedForTheModelsOfTheReceiverAndTheMachine)
{
  struct Case {
    const char* name;
    CString gpsType;
    bool mastless;
    bool listSecondAntennas;
    bool secondAntennaEntry;
    WORD required;
    WORD excluded;
    const wchar_t* listed;
    const wchar_t* unlisted;
  };
  const Case cases[] = {
      {"a plain receiver", L"GPS", false, true, false, 1, 128, L"Halvex Ebrisk InLine", L"Halvex MC Sorvik 1"},
      {"no second-antenna models", L"GPS", false, false, false, 1, 128 | 16, L"Halvex Lembrisk",
       L"Halvex Ebrisk InLine"},
      {"a receiver with a second antenna", L"GPS", false, true, true, 1, 128 | 16, L"Halvex Lembrisk",
       L"Halvex Ebrisk InLine"},
      {"a precision receiver", L"pzGPS", false, true, false, 9, 256, L"Halvex MC Sorvik 1", L"Halvex Lembrisk"},
      {"a mastless dozer", L"GPS", true, true, false, 1024, 256, L"Halvex Obvenko", L"Halvex Ebrisk InLine"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    page->m_gpsType = c.gpsType;
    page->m_mastless = c.mastless;
    page->m_listSecondAntennas = c.listSecondAntennas;
    // The record with a second antenna must exist before Open, which fills the list. It has the
    // same effect as switching m_listSecondAntennas off: both cases expect the excluded mask 128 |
    // 16.
    if (c.secondAntennaEntry)
      Create(page->m_gpsName, [](XMLGPS& gps) {
        gps.Antenna = XMLGNSSAntenna{L"Halvex Lembrisk", L"Antenna"};
        gps.SecondAntenna = XMLGNSSAntenna{L"Halvex Lembrisk", L"Rear"};
      }, c.gpsType);
    Open();
    VU21ComboBox& combo = page->ModelCombo();
    // An empty list would let the loop below pass without checking anything.
    ASSERT_GT(combo.GetCount(), 0);
    for (int i = 0; i < combo.GetCount(); ++i) {
      const std::unique_ptr<CGNSSAntenna> antenna(
          CAntennaFactory::Instance()->CreateAntenna(static_cast<UINT>(combo.GetItemData(i))));
      const WORD suits = antenna->Suitability();
      // All the required bits must be set, not just one of them: for 9, which is 8 + 1, a model
      // with bit 1 alone fails.
      EXPECT_EQ(suits & c.required, c.required) << i;
      // None of the excluded bits may be set, so 128 | 16 rejects a model that has either of them.
      EXPECT_EQ(suits & c.excluded, 0) << i;
    }
    // The masks alone would also accept a list that is too short or filtered too loosely, so one
    // model that must appear and one that must not are looked up by name.
    EXPECT_GE(ModelIndex(c.listed), 0) << CStringA(c.listed).GetString();
    EXPECT_EQ(ModelIndex(c.unlisted), -1) << CStringA(c.unlisted).GetString();
    EXPECT_GE(combo.GetCurSel(), 0) << "an entry is selected";
  }
}

TEST_F(ImplementPage, AModelChangeOnACalibratedImplementAsksAndCancelWritesNothing)
{
  // One measurement set is enough to make the implement count as calibrated, which is what brings
  // up the question.
  page->sets = {L"Antenna"};
  Open();
  const int before = page->ModelCombo().GetCurSel();
  const int other = ModelIndex(L"Halvex Ebrisk InLine");
  ASSERT_GE(other, 0);
  // Choosing the entry that is already selected would be no change of model, and the test would
  // show nothing.
  ASSERT_NE(other, before);
  // Set before the choice, because the box opens and is answered while ChooseModel is still
  // running.
  answer = IDCANCEL;
  ChooseModel(other);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"Confirm blade wear mesurements");
  EXPECT_EQ(page->ModelCombo().GetCurSel(), before) << "the model confirmed last is back";
  XMLGPS gps;
  EXPECT_FALSE(Read(gps, L"Implement Middle")) << "nothing written";
  XMLImplement implement;
  implement.Name = L"Blade";
  // The implement record is checked as well as the receiver's, since a confirmed change writes the
  // page's values and a cancelled one must leave both out of the file.
  EXPECT_FALSE(file->ExtractRecord(implement, 0));

  answer = IDOK;
  ChooseModel(other);
  // The count includes the box of the cancelled attempt: choosing the same model again asks again.
  ASSERT_EQ(boxes.size(), 2u);
  // There is no Leave before this read, so the record was written by the confirmation itself.
  ASSERT_TRUE(Read(gps, L"Implement Middle")) << "written and read back at once";
  EXPECT_EQ(gps.Antenna.Type, CString(L"Halvex Ebrisk InLine"));
  EXPECT_EQ(ChosenIdentifier(), L"Halvex Ebrisk InLine");
  EXPECT_TRUE(::IsWindowVisible(page->m_hWnd));
}

TEST_F(ImplementPage, WithoutMeasurementSetsAModelChangeWaitsForTheExit)
{
  // No sets were given, so there is no calibration to lose: the change goes through without a box
  // and stays on the page until Leave.
  Open();
  ChooseModel(ModelIndex(L"Halvex Ebrisk InLine"));
  EXPECT_TRUE(boxes.empty());
  XMLGPS gps;
  EXPECT_FALSE(Read(gps, L"Implement Middle"));
  Leave();
  ASSERT_TRUE(Read(gps, L"Implement Middle"));
  EXPECT_EQ(gps.Antenna.Type, CString(L"Halvex Ebrisk InLine"));
}

TEST_F(ImplementPage, TheMachineIsRebuiltWhenTheModelTurnsDualAndGeometryChangesAreSeen)
{
  // The first visit, left without an edit, fixes the values that later visits are compared with.
  Open();
  Leave();
  EXPECT_FALSE(page->ReloadRequired());
  EXPECT_FALSE(page->GeometryChanged()) << "written as first shown";
  Enter();
  ChooseModel(ModelIndex(L"Halvex Ebrisk InLine"));
  Entry(CGPSImplementDlg::kValueInside) = 0.75;
  Leave();
  // Guards the premise of the next check: if the catalogue listed this model as single, a missing
  // rebuild would say nothing about the page.
  ASSERT_TRUE(ModelOf(L"Halvex Ebrisk InLine").dual);
  EXPECT_TRUE(page->ReloadRequired());
  EXPECT_TRUE(page->GeometryChanged());
  Enter();
  ChooseModel(ModelIndex(DefaultModel().identifier));
  // Zero is the value first shown. The visit before stored 0.75, so the expected "unchanged" holds
  // only if the comparison is with the first visit and not with the last one.
  Entry(CGPSImplementDlg::kValueInside) = 0.0;
  Leave();
  EXPECT_FALSE(page->ReloadRequired()) << "both models single again";
  EXPECT_FALSE(page->GeometryChanged()) << "back to the first values";
}

TEST_F(ImplementPage, AnEquallySlantedMastlessFrontAntennaStandsAtTheRightTriangleHeight)
{
  struct Case {
    double left, right, base, height;
  };
  const Case cases[] = {
      {2.0, 2.0, 1.0, std::sqrt(4.0 - 0.25)},
      {1.3, 1.3, 1.0, std::sqrt(1.69 - 0.25)},
      {3.0, 4.0, 5.0, 2.4}, // a 3-4-5 triangle: area 6 over the base 5
  };
  // The height is that of a triangle over its base. With equal sides the foot is in the middle,
  // giving sqrt(4 - 0.25), about 1.936. For 3, 4 and 5 it lies (9 + 25 - 16) / 10 = 1.8 from the
  // left, and sqrt(9 - 3.24) = 2.4.
  for (const Case& c : cases)
    EXPECT_NEAR(CGPSImplementDlg::HeightOverTrackLine(c.left, c.right, c.base), c.height, 1e-12)
        << c.left << " " << c.right << " " << c.base;
}

TEST_F(ImplementPage, TheRearAntennaOfAMastlessDozerIsCheckedAgainstTheMeasuredFrontAntenna)
{
  XMLMastlessDozer dozer;
  dozer.MeasureSlant = true;
  // Equal slants of 2.0 over a base of 1 put the front antenna at sqrt(4 - 0.25) above the
  // measuring points, the sqrt(3.75) used below.
  dozer.LeftSlantHeight = dozer.RightSlantHeight = 2.0;
  dozer.TrackToTrack = 1.184; // the base between the measuring points is 1 m
  dozer.TrackHeightLeft = dozer.TrackHeightRight = 0.8;
  dozer.LeftBladeOffset = dozer.RightBladeOffset = 4.0;
  struct Case {
    const char* name;
    double height;
    LRESULT answer;
  };
  // The front antenna stands sqrt(3.75) + 0.8 + 0.047 above ground: a rear height of -2.7
  // leaves about 0.08 m, -2.9 less than nothing.
  const Case cases[] = {{"in range", -2.7, 1}, {"below the ground", -2.9, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    // The front antenna's measurements have to be in the file before Open, since the rear page has
    // no edits for them.
    ASSERT_TRUE(file->CreateRecord(dozer));
    page->m_mastless = true;
    page->m_firstAntenna = false;
    page->m_slantAbove = false;
    Open();
    EnterValues(c.height, -0.5, 0.0);
    // The width is shown here, and Next would refuse an empty one before the result of the height
    // check could be seen.
    Entry(CGPSImplementDlg::kValueWidth) = 3.0;
    EXPECT_EQ(page->OnWizardNext(), c.answer);
    if (c.answer == -1) {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text, L"Invalid Measurement");
    }
    // Leaving writes the values after a refusal too, so the record is expected to hold -2.9 in the
    // second case.
    Leave();
    XMLMastlessDozer stored;
    ASSERT_TRUE(file->ExtractRecord(stored, 0));
    EXPECT_DOUBLE_EQ(stored.RearAbove, c.height) << "the rear antenna's values written";
    EXPECT_DOUBLE_EQ(stored.RearRight, -0.5);
    // Both antennas share one dozer record. The page for the rear one must read it, change its own
    // fields and write the rest back unchanged.
    EXPECT_DOUBLE_EQ(stored.Ahead, dozer.Ahead) << "the front antenna's kept";
  }
}

TEST_F(ImplementPage, InTotalStationModeThePrismsRecordIsWrittenAndNoModelIsOffered)
{
  page->m_totalStation = true;
  page->m_gpsName = L"Prism";
  page->m_mountedOn = L"Mast";
  Open();
  EXPECT_FALSE(Shown(CGPSImplementDlg::kModel));
  EXPECT_FALSE(Shown(CGPSImplementDlg::kModelLabel));
  EnterValues(1.0, 0.0, 0.0);
  Leave();
  XMLTotalStation station;
  // Type and name together select the record, so both are filled in before extracting.
  station.Type = CTotalStation::StaticIdentifier();
  station.Name = L"Prism";
  ASSERT_TRUE(file->ExtractRecord(station, 0));
  EXPECT_EQ(station.MountedOn, CString(L"Mast"));
  XMLGPS gps;
  // The same name must not turn up among the receivers: in this mode the prism's record takes the
  // place of the GNSS one.
  EXPECT_FALSE(Read(gps, L"Prism"));
  EXPECT_EQ(page->ExitModel(), nullptr);
}

TEST_F(ImplementPage, TheImageTabHidesTheMeasurementsAndTheDimensionsTabShowsThoseTheSettingsShow)
{
  page->m_hideWidth = true;
  Open();
  HWND tabs = Control(CGPSImplementDlg::kTabs);
  RECT item{};
  // The control is asked where the tab lies, so the click hits its middle whatever the font or the
  // caption widths.
  ASSERT_TRUE(::SendMessageW(tabs, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item)));
  dlgtest::Click(tabs, (item.left + item.right) / 2, (item.top + item.bottom) / 2);
  dlgtest::Pump();
  EXPECT_EQ(page->Tabs().GetCurSel(), 1);
  for (UINT id : {CGPSImplementDlg::kHeight, CGPSImplementDlg::kInside, CGPSImplementDlg::kBehind,
                  CGPSImplementDlg::kModel})
    EXPECT_FALSE(Shown(id)) << id;
  ASSERT_TRUE(::SendMessageW(tabs, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item)));
  dlgtest::Click(tabs, (item.left + item.right) / 2, (item.top + item.bottom) / 2);
  dlgtest::Pump();
  EXPECT_EQ(page->Tabs().GetCurSel(), 0);
  for (UINT id : {CGPSImplementDlg::kHeight, CGPSImplementDlg::kInside, CGPSImplementDlg::kBehind,
                  CGPSImplementDlg::kModel})
    EXPECT_TRUE(Shown(id)) << id;
  EXPECT_FALSE(Shown(CGPSImplementDlg::kWidth)) << "hidden by the settings";
}

} // namespace implementtest

namespace implementtest {

TEST_F(ImplementPage, TheMachinesOwnDimensionsHoldTheWidthAndTheFifthValue)
{
  struct Case {
    const char* name;
    std::function<void(CGPSImplementDlg&)> configure;
    std::function<void(CXMLMachineFile&)> prepare;
    Value value;
    double shown;
    double entered;
    std::function<void(CXMLMachineFile&)> check;
  };
  // Uses EXPECT because ASSERT cannot stand in a lambda that returns a value. The cases capture it
  // by reference, which is valid as they do not outlive the test.
  const auto dimensions = [](CXMLMachineFile& f) {
    XMLVehicleDimensions d;
    EXPECT_TRUE(f.ExtractRecord(d, 0));
    return d;
  };
  const Case cases[] = {
      {"to the rear: the rear point's distance, written as the length",
       [](CGPSImplementDlg& p) { p.m_toRear = true; },
       [](CXMLMachineFile& f) {
         XMLImplement implement;
         implement.Name = L"Blade";
         // The page takes its value from this point: 4.25 is shown although the file has no
         // vehicle dimensions at all.
         implement.AdditionalPointsOfInterest = {XMLOffset3D{.Name = L"Rear Right", .Ahead = 4.25}};
         ASSERT_TRUE(f.CreateRecord(implement));
       },
       CGPSImplementDlg::kValueToRearFront, 4.25, 6.0,
       [&](CXMLMachineFile& f) {
         EXPECT_DOUBLE_EQ(dimensions(f).Length, 6.0);
         XMLImplement implement;
         implement.Name = L"Blade";
         ASSERT_TRUE(f.ExtractRecord(implement, 0));
         // The distance now lives in the vehicle's length, and the old point is dropped. With it
         // gone, the next visit reads the length, as in the case below, and not the outdated 4.25.
         EXPECT_TRUE(implement.AdditionalPointsOfInterest.empty());
       }},
      {"to the rear without a rear point: the machine's length",
       [](CGPSImplementDlg& p) { p.m_toRear = true; },
       [](CXMLMachineFile& f) { ASSERT_TRUE(f.CreateRecord(XMLVehicleDimensions{5.5, 2.6, 3.1})); },
       CGPSImplementDlg::kValueToRearFront, 5.5, 5.75,
       [&](CXMLMachineFile& f) {
         const XMLVehicleDimensions d = dimensions(f);
         EXPECT_DOUBLE_EQ(d.Length, 5.75);
         EXPECT_DOUBLE_EQ(d.Width, 2.6) << "the rest kept";
       }},
      {"to the front: the named element, 3.3 without one",
       [](CGPSImplementDlg& p) {
         // The page is given the name of the element to read and write, so the same edit can serve
         // different values of the file. Here the element is absent at first and is created on
         // leaving.
         p.m_toFront = true;
         p.m_toFrontElement = L"FrontReach";
       },
       [](CXMLMachineFile&) {}, CGPSImplementDlg::kValueToRearFront, 3.3, 2.5,
       [](CXMLMachineFile& f) {
         double reach = 0.0;
         ASSERT_TRUE(f.ExtractDoubleElement(L"FrontReach", reach));
         EXPECT_DOUBLE_EQ(reach, 2.5);
       }},
      {"the machine's width",
       [](CGPSImplementDlg& p) { p.m_widthFromMachine = true; },
       [](CXMLMachineFile& f) { ASSERT_TRUE(f.CreateRecord(XMLVehicleDimensions{5.5, 2.6, 3.1})); },
       CGPSImplementDlg::kValueWidth, 2.6, 2.9,
       [&](CXMLMachineFile& f) {
         const XMLVehicleDimensions d = dimensions(f);
         EXPECT_DOUBLE_EQ(d.Width, 2.9);
         EXPECT_DOUBLE_EQ(d.Length, 5.5) << "the rest kept";
       }},
      {"the track-to-track distance of a dual-antenna machine",
       [](CGPSImplementDlg& p) {
         // With this picture the width edit stands for the dozer's TrackToTrack, although
         // m_widthFromMachine is set just as in the case above, where it means the vehicle's
         // width.
         p.m_widthFromMachine = true;
         p.m_bitmapID = CGPSImplementDlg::kDualAntennaPicture;
       },
       [](CXMLMachineFile& f) {
         XMLMastlessDozer dozer;
         dozer.TrackToTrack = 2.2;
         ASSERT_TRUE(f.CreateRecord(dozer));
       },
       CGPSImplementDlg::kValueWidth, 2.2, 2.4,
       [](CXMLMachineFile& f) {
         XMLMastlessDozer dozer;
         ASSERT_TRUE(f.ExtractRecord(dozer, 0));
         EXPECT_DOUBLE_EQ(dozer.TrackToTrack, 2.4);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    // Settings and records come before Open, which decides from them which edits are shown and
    // what they hold.
    c.configure(*page);
    c.prepare(*file);
    Open();
    EXPECT_TRUE(Shown(c.value == CGPSImplementDlg::kValueWidth ? CGPSImplementDlg::kWidth
                                                                 : CGPSImplementDlg::kToRearFront));
    EXPECT_DOUBLE_EQ(Entry(c.value), c.shown);
    Entry(c.value) = c.entered;
    Leave();
    c.check(*file);
  }
}

TEST_F(ImplementPage, TheReceiverRecordKeepsItsConnectionTakesTheSourcesRadioAndTheSecondEntry)
{
  Create(L"Cab", [](XMLGPS& gps) { gps.Radio.RadioType = L"Source Radio"; }, L"");
  Create(L"Implement Middle", [](XMLGPS& gps) {
    gps.Comms.ConnectionType = L"TCP/IP";
    gps.Antenna = XMLGNSSAntenna{L"Halvex Lembrisk", L"Front"};
  });
  // This sensor's type is what sets RazorivMode in the receiver record. Neither of the receiver
  // records created above sets it.
  XMLSlopeSensor cross;
  cross.Name = L"CrossSlope";
  cross.Type = L"Razoriv";
  ASSERT_TRUE(file->CreateRecord(cross));
  page->m_radioSourceName = L"Cab";
  page->m_antennaName = L"Rear";
  // The page now stands for the second antenna, so its name and model go to SecondAntenna, and the
  // entry called Front must survive the write.
  page->m_firstAntenna = false;
  Open();
  Leave();
  XMLGPS gps;
  ASSERT_TRUE(Read(gps, L"Implement Middle"));
  EXPECT_EQ(gps.Comms.ConnectionType, CString(L"TCP/IP")) << "a known connection stays";
  EXPECT_EQ(gps.Radio.RadioType, CString(L"Source Radio"));
  EXPECT_EQ(gps.Antenna.Name, CString(L"Front")) << "the first antenna's entry stays";
  EXPECT_EQ(gps.SecondAntenna.Name, CString(L"Rear"));
  EXPECT_EQ(gps.SecondAntenna.Type, CString(DefaultModel().identifier.c_str()));
  EXPECT_TRUE(gps.RazorivMode);
}

TEST_F(ImplementPage, TheLongRangeNameAndTheKordelControlComeWithTheirSettings)
{
  XMLTervascLPS lps;
  lps.PrimaryLPSName = L"Station A";
  lps.SecondaryLPSName = L"Station B";
  ASSERT_TRUE(file->CreateRecord(lps));
  // The receiver's name comes from the LPS record, and m_secondaryComms picks the secondary one of
  // the two.
  page->m_nameFromLPS = true;
  page->m_secondaryComms = true;
  page->m_setKordelControl = true;
  Open();
  // The name is replaced during Open, so it already applies when the exit writes the receiver
  // record.
  EXPECT_EQ(page->m_gpsName, CString(L"Station B"));
  Leave();
  XMLGPS gps;
  EXPECT_TRUE(Read(gps, L"Station B"));
  XMLMachine parameters;
  ASSERT_TRUE(file->ExtractMachineParameters(parameters));
  EXPECT_EQ(parameters.CurrentControlType, CString(L"Kordel"));
}

TEST_F(ImplementPage, OnceCalibratedTheMeasurementLockHoldsTheHeightAndBehindValues)
{
  struct Case {
    const char* name;
    bool firstAntenna;
    std::vector<CString> sets;
    bool locked;
    LRESULT next;
  };
  // A set for the page's own antenna, called Antenna here, locks the values but lets Next pass. A
  // set for another antenna matters on the second page alone, where it locks the values and also
  // stops Next.
  const Case cases[] = {
      {"no measurement set", true, {}, false, 1},
      {"this antenna's set", true, {L"Antenna"}, true, 1},
      {"another antenna's set on the second page", false, {L"Front"}, true, -1},
      {"another antenna's set on the first page", true, {L"Rear"}, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    page->m_measurementLock = true;
    page->m_firstAntenna = c.firstAntenna;
    page->sets = c.sets;
    Open();
    const auto readOnly = [&](UINT id) { return (::GetWindowLongW(Control(id), GWL_STYLE) & ES_READONLY) != 0; };
    EXPECT_EQ(readOnly(CGPSImplementDlg::kHeight), c.locked);
    EXPECT_EQ(readOnly(CGPSImplementDlg::kBehind), c.locked);
    // Inside stays open to changes even when the lock holds the other two.
    EXPECT_FALSE(readOnly(CGPSImplementDlg::kInside));
    // Writes behind the edits, so it works on the locked ones too. With complete values that pass
    // the slant check, the refusal in the third case comes from the measurement sets.
    EnterValues(1.5, 0.2, 0.1);
    EXPECT_EQ(page->OnWizardNext(), c.next);
  }
}

} // namespace implementtest
