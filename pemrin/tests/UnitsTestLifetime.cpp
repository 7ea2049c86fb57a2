/*
 * Checks what a units object holds over its life: its starting choices, the process-wide and local
 * instances, the supervisor password and locks, and the trip through the site file. Choices are
 * set on one object and compared field by field with another that was copied from it or read back
 * from a file. The process-wide instance and the default passwords outlive a single test, so tests
 * that change them must put them back. Stored data is judged at three levels: an unusable record
 * leaves the defaults, a missing newer choice keeps its own default, and a value outside its table
 * gets a fixed fallback.
 */
#include "pemrin/PemrinStrings.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/XMLSiteFile.h"

#include "TempUserFolder.h"
#include "UnitsTestSupport.h"

#include <gtest/gtest.h>

using units_test::TestUnits;

namespace {

// Leaves no process-wide instance behind, whatever the test did.
class UnitsInstance : public testing::Test {
protected:
  // Destroying before the test as well covers an instance that a test without this fixture may
  // have left behind. A leftover would make Instance() return old choices and never read the file
  // a test passes in.
  void SetUp() override { CQuantityUnits::DestroyInstance(); }
  void TearDown() override { CQuantityUnits::DestroyInstance(); }
};

// A choice set unlike the defaults in every field that operator= copies.
void SetEveryChoice(CQuantityUnits& u)
{
  // The values have to differ from the defaults, or a field that was not copied would go
  // unnoticed: with square feet here in place of hectares, an untouched area would compare equal.
  u.SetHorizontalDistance(hdist_Meters);
  u.SetDistancePrecision(prec_1dp);
  u.SetVerticalDistance(vdist_IntFeet);
  u.SetAngles(angles_Gons);
  u.SetBearings(bearings_Quadrant);
  u.SetLength(length_Centimeters);
  u.SetGrade(grade_RiseRun);
  u.SetGradePrecision(prec_4dp);
  u.SetStationing(stationing_1000);
  u.SetArea(area_Hectares);
  u.SetVolume(volume_CubicMeters);
  u.SetCoords(coords_XYZ);
  u.SetDimension(dimension_2D);
  u.EnablePopUps(0);
  u.SetUnitRestriction(true);
  // Must be exactly 1, since other numbers switch the option off.
  u.SetUseBearings(1);
  // A quarter is exact in binary, so the offset can be compared with plain equality after being
  // stored as text and read back.
  u.SetBearingOffset(0.25);
}

// sessionFlags: also the pop-ups flag and the unit restriction, which the site file does not keep.
void ExpectSameChoices(const CQuantityUnits& a, const CQuantityUnits& b, bool sessionFlags = true)
{
  EXPECT_EQ(a.HorizontalDistance(), b.HorizontalDistance());
  EXPECT_EQ(a.DistancePrecision(), b.DistancePrecision());
  EXPECT_EQ(a.VerticalDistance(), b.VerticalDistance());
  EXPECT_EQ(a.Angles(), b.Angles());
  EXPECT_EQ(a.Bearings(), b.Bearings());
  EXPECT_EQ(a.Length(), b.Length());
  EXPECT_EQ(a.VerticalCircle(), b.VerticalCircle());
  EXPECT_EQ(a.Grade(), b.Grade());
  EXPECT_EQ(a.GradePrecision(), b.GradePrecision());
  EXPECT_EQ(a.Stationing(), b.Stationing());
  EXPECT_EQ(a.Area(), b.Area());
  EXPECT_EQ(a.Volume(), b.Volume());
  EXPECT_EQ(a.Coords(), b.Coords());
  EXPECT_EQ(a.Dimension(), b.Dimension());
  if (sessionFlags) {
    EXPECT_EQ(a.PopUpsEnabled(), b.PopUpsEnabled());
    EXPECT_EQ(a.UnitRestriction(), b.UnitRestriction());
  }
  EXPECT_EQ(a.UseBearing(), b.UseBearing());
  // Exact comparison is intended: an offset that was never set holds GEO_UNSET, and that marker
  // has to arrive unchanged.
  EXPECT_EQ(a.BearingOffset(), b.BearingOffset());
}

} // namespace

TEST(Units, FreshInstanceHasTheDocumentedDefaults)
{
  // Built without a site file, so nothing but the built-in defaults can show. Other tests compare
  // against an object made like this one, so a changed default has to be changed here too.
  TestUnits u;
  EXPECT_EQ(u.HorizontalDistance(), hdist_USSurveyFeet);
  EXPECT_EQ(u.VerticalDistance(), vdist_USSurveyFeet);
  EXPECT_EQ(u.DistancePrecision(), prec_3dp);
  EXPECT_EQ(u.Length(), length_Feet);
  EXPECT_EQ(u.Angles(), angles_DMS);
  EXPECT_EQ(u.Bearings(), bearings_DMS);
  EXPECT_EQ(u.VerticalCircle(), vcircle_ZeroAtZenith);
  EXPECT_EQ(u.Grade(), grade_Percent);
  EXPECT_EQ(u.GradePrecision(), prec_3dp);
  EXPECT_EQ(u.Stationing(), stationing_100);
  EXPECT_EQ(u.Area(), area_SquareFeet);
  EXPECT_EQ(u.Volume(), volume_CubicYards);
  EXPECT_EQ(u.Coords(), coords_NEE);
  EXPECT_EQ(u.Dimension(), dimension_3D);
  EXPECT_EQ(u.PopUpsEnabled(), 1);
  EXPECT_EQ(u.UnitRestriction(), 0);
  EXPECT_EQ(u.UseBearing(), 0);
  // No offset is GEO_UNSET and not 0, which would be a real angle.
  EXPECT_EQ(u.BearingOffset(), GEO_UNSET);
  EXPECT_FALSE(u.SupervisorModeActive());
  EXPECT_FALSE(u.SupervisorDialogLockdownActive());
  EXPECT_FALSE(u.SupervisorButtonLockdownActive());
  EXPECT_FALSE(u.SupervisorMenuLockdownActive());
  EXPECT_EQ(u.SupervisorPassword(), CQuantityUnits::DefaultSupervisorPassword(nullptr));
  EXPECT_NE(u.GetEnglishLocale(), nullptr);
  EXPECT_EQ(u.GetEnglishLocaleId(), 3081u);

  // The displays these choices give.
  wchar_t b[66];
  // A display check ties several defaults together: 150 survey feet at a step of 100 and three
  // decimals read 1+50.000'.
  EXPECT_EQ(units_test::Str(u.FormatHDistance(units_test::kUsFoot, 3, b, -1)), L"1.000'");
  EXPECT_EQ(units_test::Str(u.FormatStationing(150 * units_test::kUsFoot, 3, b, -1)), L"1+50.000'");
  EXPECT_EQ(units_test::Str(u.FormatGrade(0, 3, b, -1)), L"0.000%");
}

TEST(Units, UseBearingsIsSetOnlyByOne)
{
  TestUnits u;
  const struct {
    int argument;
    int stored;
  } cases[] = {{1, 1}, {2, 0}, {-1, 0}, {0, 0}};
  for (const auto& c : cases) {
    // Switching the option on first shows that 2, -1 and 0 really clear it and do not merely leave
    // it as it was.
    u.SetUseBearings(1);
    u.SetUseBearings(c.argument);
    EXPECT_EQ(u.UseBearing(), c.stored) << c.argument;
  }
}

TEST(Units, ChoiceNamesComeFromTheStringTable)
{
  TestUnits u;
  // The lookups return a string id and PemrinString() turns it into text. The argument is the
  // number of the choice, so these rows also fix the order of the names: reordering a table would
  // give stored numbers another meaning.
  const struct {
    UINT id;
    const wchar_t* text;
  } cases[] = {
      {u.HorizontalDistanceString(0), L"Meters"},
      {u.HorizontalDistanceString(1), L"US Survey feet"},
      {u.VerticalDistanceString(2), L"Int. feet"},
      {u.VerticalDistanceString(3), L"Feet + Inches"},
      {u.DistancePrecisionString(0), L"0 d.p."},
      {u.GradePrecisionString(4), L"4 d.p."},
      {u.LengthString(2), L"Inches"},
      {u.LengthString(3), L"Centimeters"},
      {u.AngleString(1), L"Gons"},
      {u.BearingsString(1), L"NDD\u00b0MM'SS\"E"},
      {u.BearingsString(3), L"DD.DDDD\u00b0"},
      {u.GradeString(1), L"Run : Rise"},
      {u.GradeString(3), L"Per mille (\u2030)"},
      {u.StationingString(3), L"1+000.000"},
      {u.AreaString(2), L"Acres"},
      {u.VolumeString(1), L"Cubic yards"},
      {u.CoordString(3), L"X-Y-Z (South Azimuth)"},
      {u.DimensionString(0), L"2D"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PemrinString(c.id), CString(c.text)) << c.id;
  // Id 0 means there is no such choice. Area has the numbers 0 to 3, so 4 is the first one
  // outside, and -1 covers the lower end.
  EXPECT_EQ(u.AreaString(4), 0u);
  EXPECT_EQ(u.CoordString(-1), 0u);
  // An id missing from the string table gives an empty string.
  EXPECT_EQ(PemrinString(9999), CString());
}

TEST(Units, DerivedPrecisionsAndDirections)
{
  TestUnits u;
  // From precision 1 on the denominator is 2 to that power, so 3 means eighths. Precision 0 gives
  // 0, meaning no fraction, so callers must not divide by it unchecked.
  const int denominators[] = {0, 2, 4, 8, 16};
  for (int p = 0; p <= 4; ++p) {
    u.SetDistancePrecision(static_cast<units_Precision>(p));
    EXPECT_EQ(u.DistancePrecisionDenominator(), denominators[p]) << p;
    EXPECT_EQ(u.HDistPrecision(), p);
    EXPECT_EQ(u.VDistPrecision(), p);
    EXPECT_EQ(u.QuantityPrecision(type_HorizontalDistance), p);
    EXPECT_EQ(u.QuantityPrecision(type_VerticalDistance), p);
    // An unknown type gets 3 whatever the distance precision is; the loop proves it by running
    // from 0 to 4.
    EXPECT_EQ(u.QuantityPrecision(static_cast<units_Type>(2)), 3);
  }
  u.SetGradePrecision(prec_1dp);
  EXPECT_EQ(u.GradientPrecision(), 1);

  // Indexed by the number of the length unit: metres, feet, inches, centimetres, feet with inches.
  // The distance precision is still 4 from the loop above, so these decimals do not come from it.
  const int lengthDecimals[] = {3, 2, 1, 1, 3};
  for (int l = 0; l <= 4; ++l) {
    u.SetLength(static_cast<units_Length>(l));
    EXPECT_EQ(u.LengthPrecision(), lengthDecimals[l]) << l;
  }

  // The two answers are independent: east-first and X-Y-Z put the northing second but keep
  // direction 0. South azimuth puts it first and turns the direction by half a circle. The
  // comparison with pi is exact, so the result has to be that very double.
  const struct {
    units_Coords order;
    bool northFirst;
    double direction;
  } orders[] = {{coords_NEE, true, 0.0},
                {coords_ENE, false, 0.0},
                {coords_XYZ, false, 0.0},
                {coords_XYZSouthAzimuth, true, units_test::kPi}};
  for (const auto& o : orders) {
    u.SetCoords(o.order);
    EXPECT_EQ(u.NortherlyOrdinateFirst(), o.northFirst) << o.order;
    EXPECT_EQ(u.NortherlyDirection(), o.direction) << o.order;
  }
}

TEST_F(UnitsInstance, ProcessWideInstanceIsCreatedOnceAndDestroyedOnce)
{
  CQuantityUnits* first = CQuantityUnits::Instance();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(CQuantityUnits::Instance(), first);
  CQuantityUnits::DestroyInstance();
  CQuantityUnits::DestroyInstance(); // a second call does nothing
  // The pointer is not compared with the first one, because a new object may be given the same
  // address. The default unit is checked instead.
  CQuantityUnits* second = CQuantityUnits::Instance();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->HorizontalDistance(), hdist_USSurveyFeet);
}

TEST_F(UnitsInstance, LocalInstanceWithoutProcessWideInstanceHasDefaults)
{
  // The caller owns a local instance and has to hand it back to DestroyLocalInstance(), which also
  // accepts null.
  CQuantityUnits* local = CQuantityUnits::LocalInstance();
  ASSERT_NE(local, nullptr);
  TestUnits defaults;
  ExpectSameChoices(*local, defaults);
  CQuantityUnits::DestroyLocalInstance(local);
  CQuantityUnits::DestroyLocalInstance(nullptr);

  // The process-wide instance is not a private one and stays.
  CQuantityUnits* shared = CQuantityUnits::Instance();
  // A choice unlike the default marks this object, so the checks below can tell it from one that
  // was destroyed and created anew.
  shared->SetArea(area_Acres);
  CQuantityUnits::DestroyLocalInstance(shared);
  EXPECT_EQ(CQuantityUnits::Instance(), shared);
  EXPECT_EQ(shared->Area(), area_Acres);
}

TEST_F(UnitsInstance, LocalInstanceCopiesChoicesButNotPasswordOrLocks)
{
  CQuantityUnits* shared = CQuantityUnits::Instance();
  // Every kind of state is changed on the shared instance first, so that what the copy leaves out
  // stands apart from what it takes over.
  SetEveryChoice(*shared);
  shared->SetSupervisorPassword(L"changed");
  shared->SetSupervisorModeActive(true);
  shared->LockMenuItem(100);
  shared->LockDialogCtrlById(200, 1001);

  CQuantityUnits* local = CQuantityUnits::LocalInstance();
  ASSERT_NE(local, nullptr);
  ASSERT_NE(local, shared);
  // The session flags are included here: a local copy takes the pop-ups flag and the unit
  // restriction, unlike the site file.
  ExpectSameChoices(*local, *shared);
  EXPECT_EQ(local->SupervisorPassword(), CQuantityUnits::DefaultSupervisorPassword(nullptr));
  EXPECT_FALSE(local->SupervisorModeActive());
  EXPECT_FALSE(local->IsMenuItemLocked(100));
  EXPECT_FALSE(local->IsDialogCtrlLockedById(200, 1001));

  // The copy changes alone.
  local->SetHorizontalDistance(hdist_IntFeet);
  // The shared unit is still the metres set at the start, so the two objects do not share their
  // choices.
  EXPECT_EQ(shared->HorizontalDistance(), hdist_Meters);
  CQuantityUnits::DestroyLocalInstance(local);
}

TEST(Units, DefaultPasswordIsAnInstallationSettingChosenByApplication)
{
  // A null or unlisted application name gets the general default. A listed name is matched without
  // regard to case but as a whole, so one more character at the end makes it unlisted.
  EXPECT_EQ(CQuantityUnits::DefaultSupervisorPassword(nullptr), CString(L"wemrip"));
  EXPECT_EQ(CQuantityUnits::DefaultSupervisorPassword(L"Velmora"), CString(L"wemrip"));
  EXPECT_EQ(CQuantityUnits::DefaultSupervisorPassword(L"Trelvask"), CString(L"vqz"));
  EXPECT_EQ(CQuantityUnits::DefaultSupervisorPassword(L"tRELVASK"), CString(L"vqz"));
  EXPECT_EQ(CQuantityUnits::DefaultSupervisorPassword(L"Trelvask2"), CString(L"wemrip"));

  // A null argument leaves that default as it is: the general one changes and the application's
  // own stays.
  CQuantityUnits::SetDefaultSupervisorPasswords(L"site-a", nullptr);
  EXPECT_EQ(CQuantityUnits::DefaultSupervisorPassword(nullptr), CString(L"site-a"));
  EXPECT_EQ(CQuantityUnits::DefaultSupervisorPassword(L"Trelvask"), CString(L"vqz"));
  {
    // The default is taken when an object is built, so the new value shows in an object created
    // after the change.
    TestUnits u;
    EXPECT_EQ(u.SupervisorPassword(), CString(L"site-a"));
  }
  // The defaults are shared by the whole process. Left changed, they would break tests that run
  // later and expect the usual values.
  CQuantityUnits::SetDefaultSupervisorPasswords(L"wemrip", L"vqz");
}

TEST(Units, MenuLocksStayAscendingWithoutDuplicates)
{
  TestUnits u;
  // Locked out of order and with 300 twice, the list has to read 100, 300. As the repeat adds
  // nothing, a single unlock is enough to free 300.
  u.LockMenuItem(300);
  u.LockMenuItem(100);
  u.LockMenuItem(300);
  EXPECT_EQ(u.LockedMenuItems(), (std::vector<UINT>{100, 300}));
  EXPECT_TRUE(u.IsMenuItemLocked(300));
  u.UnlockMenuItem(300);
  EXPECT_FALSE(u.IsMenuItemLocked(300));
  EXPECT_TRUE(u.IsMenuItemLocked(100));
  u.UnlockAllMenuItems();
  EXPECT_TRUE(u.LockedMenuItems().empty());
}

TEST(Units, DialogLocksAreKeptPerDialogId)
{
  TestUnits u;
  // Locked twice on purpose, so that the single unlock below has a repeat to deal with.
  u.LockDialogCtrlById(200, 1001);
  u.LockDialogCtrlById(200, 1001);
  u.LockDialogCtrlById(300, 1002);
  EXPECT_TRUE(u.IsDialogCtrlLockedById(200, 1001));
  EXPECT_FALSE(u.IsDialogCtrlLockedById(300, 1001)) << "same control id in another dialog";
  EXPECT_FALSE(u.IsDialogCtrlLockedById(200, 1002));

  // Unlocking removes every occurrence and then the dialog's entry.
  u.UnlockDialogCtrlById(200, 1001);
  EXPECT_FALSE(u.IsDialogCtrlLockedById(200, 1001));
  // The key itself has to go, not just its controls: an entry left empty would still be seen by
  // code that walks the dialogs or compares two sets of locks.
  EXPECT_EQ(u.LockedDialogCtrls().count(200), 0u);

  u.LockMenuItem(5);
  u.UnlockAllDialogCtrls();
  EXPECT_FALSE(u.IsDialogCtrlLockedById(300, 1002));
  EXPECT_TRUE(u.LockedDialogCtrls().empty());
  EXPECT_TRUE(u.IsMenuItemLocked(5)) << "menu locks are kept";
}

// --- Settings in the site-parameters file ---

namespace {

class UnitsSiteFile : public UnitsInstance {
protected:
  // The test framework builds a new fixture object for each test, so this member is new each time
  // and files are not shared between tests.
  pemrin_test::TempUserFolder folder_;
};

} // namespace

TEST_F(UnitsSiteFile, SettingsRoundTripThroughTheUnitsRecord)
{
  CXMLSiteFile file;
  ASSERT_TRUE(file.NewDocument());
  TestUnits written;
  SetEveryChoice(written);
  // One letter is outside ASCII, and the ampersand and angle brackets have to be escaped in XML,
  // so the password tests encoding as well as storage.
  written.SetSupervisorPassword(L"p\u00e4ss & <word>");
  // The id is above 32767, so it would not survive being handled as a signed 16-bit number. Menu
  // items and dialogs are both locked out of ascending order.
  written.LockMenuItem(32771);
  written.LockMenuItem(5);
  written.LockDialogCtrlById(200, 1001);
  written.LockDialogCtrlById(200, 1002);
  written.LockDialogCtrlById(17, 9);
  written.BuildXML(file); // creates the record
  // A change between the two writes shows that the second one updates the stored record. Had it
  // been ignored, hectares would come back and the comparison at the end would fail.
  written.SetArea(area_Acres);
  written.BuildXML(file); // modifies it

  // Record numbers start at 0, so asking for 1 looks for a second record, which the second write
  // must not have added.
  XMLUnits second;
  EXPECT_FALSE(file.ExtractRecord(second, 1, nullptr)) << "one units record only";

  // Through the file on disk as well.
  const CString path = folder_.File("_params.xml");
  ASSERT_TRUE(file.WriteToFile(path, true));
  CXMLSiteFile back;
  ASSERT_TRUE(back.ReadFromFile(path));
  TestUnits read(back);
  // The session flags are left out because they differ by now: the written object has pop-ups off
  // and the restriction on, while the one read starts with its own defaults.
  ExpectSameChoices(read, written, false);
  EXPECT_EQ(read.PopUpsEnabled(), 1) << "the pop-ups flag is not stored";
  EXPECT_EQ(read.UnitRestriction(), 0) << "the restriction is not stored";
  EXPECT_EQ(read.SupervisorPassword(), written.SupervisorPassword());
  EXPECT_EQ(read.LockedMenuItems(), written.LockedMenuItems());
  EXPECT_EQ(read.LockedDialogCtrls(), written.LockedDialogCtrls());
}

TEST_F(UnitsSiteFile, ProcessWideInstanceReadsTheFileOnlyWhenCreated)
{
  CXMLSiteFile file;
  ASSERT_TRUE(file.NewDocument());
  XMLUnits record;
  record.HorizontalDistance = hdist_IntFeet;
  record.SupervisorPassword = L"from file";
  ASSERT_TRUE(file.CreateRecord(record));

  // Nothing exists yet, since the fixture destroyed it, so this call creates the instance and
  // reads the file.
  CQuantityUnits* u = CQuantityUnits::Instance(file);
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(u->HorizontalDistance(), hdist_IntFeet);
  EXPECT_EQ(u->SupervisorPassword(), CString(L"from file"));

  // The change is made in memory and not written. Another read of the file would bring back
  // international feet, which is how the check below would notice it.
  u->SetHorizontalDistance(hdist_Meters);
  EXPECT_EQ(CQuantityUnits::Instance(file), u);
  EXPECT_EQ(u->HorizontalDistance(), hdist_Meters) << "an existing instance does not read the file again";
}

TEST_F(UnitsSiteFile, StoredChoicesOutsideTheirTablesFallBack)
{
  CXMLSiteFile file;
  ASSERT_TRUE(file.NewDocument());
  XMLUnits record;
  // Each number lies outside its table, many by just one, as with area 4 where 3 is the last valid
  // number. That catches a range check that is off by one.
  record.HorizontalDistance = 7;
  record.DistancePrecision = 5;
  record.VerticalDistance = 0xFFFFFFFFu - 1; // a negative choice as stored
  record.Length = 5;
  record.Angles = 3;
  record.Bearings = 4;
  record.VerticalCircle = 2;
  record.Grade = 4;
  record.GradePrecision = 9;
  record.Stationing = 4;
  record.Area = 4;
  record.Volume = 2;
  record.Coords = 4;
  record.Dimension = 5;
  ASSERT_TRUE(file.CreateRecord(record));
  TestUnits u(file);
  // The fallbacks are not always the starting defaults. A new object uses survey feet, three
  // decimals, square feet and stations of 100, but a bad number gives metres, no decimals, square
  // metres and plain stations.
  EXPECT_EQ(u.HorizontalDistance(), hdist_Meters);
  EXPECT_EQ(u.DistancePrecision(), prec_0dp);
  EXPECT_EQ(u.VerticalDistance(), vdist_Meters);
  EXPECT_EQ(u.Length(), length_Meters);
  EXPECT_EQ(u.Angles(), angles_DMS);
  EXPECT_EQ(u.Bearings(), bearings_DMS);
  EXPECT_EQ(u.VerticalCircle(), vcircle_ZeroAtZenith);
  EXPECT_EQ(u.Grade(), grade_Percent);
  EXPECT_EQ(u.GradePrecision(), prec_0dp);
  EXPECT_EQ(u.Stationing(), stationing_Plain);
  EXPECT_EQ(u.Area(), area_SquareMeters);
  EXPECT_EQ(u.Volume(), volume_CubicMeters);
  EXPECT_EQ(u.Coords(), coords_NEE);
  EXPECT_EQ(u.Dimension(), dimension_3D);
  EXPECT_EQ(u.SupervisorPassword(), CString()) << "an empty stored password is taken too";
}

TEST_F(UnitsSiteFile, IncompleteUnitsRecordLeavesEveryDefault)
{
  CXMLSiteFile file;
  // The record holds a valid 0, which is metres, but lacks nearly all the rest. It is refused as a
  // whole, so the object shows survey feet and not the stored metres.
  ASSERT_TRUE(file.ReadFromString(L"<HalvexSiteParameters><Units><HorizontalDistance>0</HorizontalDistance>"
                                  L"</Units></HalvexSiteParameters>"));
  TestUnits u(file);
  TestUnits defaults;
  ExpectSameChoices(u, defaults);
  EXPECT_EQ(u.SupervisorPassword(), CQuantityUnits::DefaultSupervisorPassword(nullptr));

  // A file object with no document must be accepted by the constructor and count as having no
  // record.
  CXMLSiteFile closed; // no document at all
  TestUnits fromNothing(closed);
  ExpectSameChoices(fromNothing, defaults);
}

TEST_F(UnitsSiteFile, UnitsRecordOfAnOlderFileKeepsTheDefaultsOfItsMissingChoices)
{
  // A record as an older program wrote it lacks the choices added since; what it holds is taken,
  // what it lacks stays as the unit system starts.
  XMLUnits record;
  record.HorizontalDistance = hdist_Meters;
  record.DistancePrecision = prec_1dp;
  record.SupervisorPassword = L"older";
  TestUnits defaults;
  // The four removable choices are stored at their default values, so the same checks hold in each
  // round, for the one cut out and for the three still in the text.
  record.GradePrecision = static_cast<DWORD>(defaults.GradePrecision());
  record.Dimension = static_cast<DWORD>(defaults.Dimension());
  record.UseBearings = defaults.UseBearing() == 1;
  record.BearingOffset = defaults.BearingOffset();
  CXMLSiteFile written;
  ASSERT_TRUE(written.NewDocument());
  ASSERT_TRUE(written.CreateRecord(record));
  const CString full = written.WriteToStringW(false);

  // One element is removed per round from a fresh copy of the full text, so a failure points to a
  // single choice; the trace adds its name to the message.
  for (const wchar_t* missing : {L"GradePrecision", L"Dimension", L"UseBearings", L"BearingOffset"}) {
    SCOPED_TRACE(CStringA(missing).GetString());
    CString text = full;
    // The angle brackets keep the search from matching a longer name that merely contains this
    // one.
    const int from = text.Find(CString(L"<") + missing + L">");
    const CString close = CString(L"</") + missing + L">";
    const int to = text.Find(close);
    ASSERT_TRUE(from >= 0 && to > from);
    // Cuts from the opening tag through the end of the closing tag. With the opening tag at 10 and
    // a closing tag of 17 characters at 30, that is 30 + 17 - 10 = 37 characters.
    text.Delete(from, to + close.GetLength() - from);
    CXMLSiteFile older;
    ASSERT_TRUE(older.ReadFromString(text));
    TestUnits u(older);
    // These three differ from the defaults, so they prove that the record was accepted in spite of
    // the gap and not dropped as a whole.
    EXPECT_EQ(u.HorizontalDistance(), hdist_Meters);
    EXPECT_EQ(u.DistancePrecision(), prec_1dp);
    EXPECT_EQ(u.SupervisorPassword(), CString(L"older"));
    EXPECT_EQ(u.GradePrecision(), defaults.GradePrecision());
    EXPECT_EQ(u.Dimension(), defaults.Dimension());
    EXPECT_EQ(u.UseBearing(), defaults.UseBearing());
    EXPECT_EQ(u.BearingOffset(), defaults.BearingOffset());
  }
}
