// The excavator's measurement pages in a running setup wizard on the headless screen, with real
// typing: the inertial unit's offsets stored with the opposite sign and the boom pivot's as
// typed, a missing record created on leaving, an empty value keeping the page; the precisions in
// the total-station record "Body", created when the file has none; the dogbone lengths, with the
// angle allowed empty and nothing written without an excavator record; and the dogbone
// calibration's angle, 90 degrees to start, refused when emptied.
#include "rigvane/excavators/ExcavatorMeasurePages.h"

#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "rigvane/excavators/ExcavatorBucketSensorMountingDlg.h"
#include "rigvane/tests/excavators/ExcavatorPagesTestSupport.h"
#include "testsupport/ModalScript.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <numbers>
#include <string>

namespace excavator_measure_pages_test {

// Stored in DogboneA2 so that the angle field starts empty; the dogbone test expects exactly this
// value back after Next, so it is compared with EXPECT_EQ and not with a tolerance.
constexpr double kUnset = 2e-308;

// The shown child of `parent` with control id `id` (a touch button stands over a hidden
// placeholder of the same id).
HWND ShownItem(HWND parent, int id)
{
  // Walks the direct children one by one because GetDlgItem returns the first child with the id,
  // which may be the hidden placeholder. IsWindowVisible also depends on the parents, so a hidden
  // dialog gives null even when the control itself is marked visible.
  for (HWND child = ::GetWindow(parent, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
    if (::GetDlgCtrlID(child) == id && ::IsWindowVisible(child))
      return child;
  return nullptr;
}

using Imu = CExcavatorIMUMounts;
using Centre = CExcavatorLPSAntennaOffsets;
using Precision = CExcavatorLPSPrecision;
using Dogbone = CExcavatorDogboneDlg;
using Calibration = CExcavatorDogboneCalDlg;

class ExcavatorMeasurePagesTest : public excavatorpagetest::ExcavatorPagesFixture {
protected:
  void SetUp() override
  {
    ExcavatorPagesFixture::SetUp();
    // The tests compare typed text such as "0.3" directly with the stored 0.3, which holds only
    // while the display unit is the metre.
    UseMetres();
  }
  bool HasExcavator()
  {
    // The extracted content is thrown away; only the success of the lookup counts.
    XMLExcavator excavator;
    return File().ExtractRecord(excavator);
  }
  bool ReadStation(XMLTotalStation& station)
  {
    // Clears the caller's record first, since the precision test passes the same variable before
    // and after the page runs and old values must not pass for newly read ones. The name is then
    // set again, as it selects the station to read.
    station = XMLTotalStation();
    station.Name = L"Body";
    return File().ExtractRecord(station);
  }
  static bool Shown(CWnd& page, UINT id)
  {
    // False means hidden or absent: GetDlgItem gives null for an unknown id, and IsWindowVisible
    // of null is FALSE.
    return ::IsWindowVisible(::GetDlgItem(page.m_hWnd, static_cast<int>(id)));
  }
};

// Which record fields a two-offset page edits and whether it shows them negated.
struct OffsetsCase {
  const char* name;
  std::function<CExcavatorTwoOffsetsPage*()> make;
  // Pointers to members let one test body serve both pages: `stored.*c.ahead` is IMUOffsetAhead in
  // the first case and BoomPivotAheadOfCenterOfRotation in the second.
  double XMLExcavator::*ahead;
  double XMLExcavator::*right;
  // Either -1.0 or 1.0, so the same factor converts both ways. With -1.0 a stored 0.25 shows as
  // -0.25, and a typed 0.3 is stored as -0.3.
  double sign;
  const wchar_t* title;
};

const OffsetsCase kOffsetPages[] = {
    {"inertial unit", [] { return new Imu(); }, &XMLExcavator::IMUOffsetAhead, &XMLExcavator::IMUOffsetRight,
     -1.0, L"Excavator IMU Mounting"},
    {"centre of rotation", [] { return new Centre(); }, &XMLExcavator::BoomPivotAheadOfCenterOfRotation,
     &XMLExcavator::BoomPivotRightOfCenterOfRotation, 1.0, L"Center of Rotation"},
};

TEST_F(ExcavatorMeasurePagesTest, TheOffsetPagesShowAndStoreTheRecordWithTheirSign)
{
  for (const OffsetsCase& c : kOffsetPages) {
    SCOPED_TRACE(c.name);
    CloseWizard();
    XMLExcavator stored;
    // The two values differ in size and in sign, so swapped fields or a wrong sign on either one
    // fails the checks below.
    stored.*c.ahead = 0.25;
    stored.*c.right = -0.5;
    WriteExcavator(stored);
    auto* page = OpenOnMade<CExcavatorTwoOffsetsPage>(c.make);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Text(SheetWindow()), c.title);
    EXPECT_DOUBLE_EQ(page->Ahead().m_value, c.sign * 0.25);
    EXPECT_DOUBLE_EQ(page->Right().m_value, c.sign * -0.5);
    // The ids are taken from Imu for both pages, so this loop relies on the two pages using the
    // same control ids.
    for (UINT id : {Imu::kHiddenAhead, Imu::kHiddenRight, Imu::kStepLabels[2], Imu::kStepLabels[3]})
      EXPECT_FALSE(Shown(*page, id)) << id;
    EXPECT_TRUE(Shown(*page, Imu::kStepLabels[0]));
    Retype(*page, Imu::kAhead, L"0.3");
    Retype(*page, Imu::kRight, L"1.25");
    PressNext();
    ASSERT_EQ(ActivePage(), after);
    const XMLExcavator excavator = ReadExcavator();
    EXPECT_DOUBLE_EQ(excavator.*c.ahead, c.sign * 0.3);
    EXPECT_DOUBLE_EQ(excavator.*c.right, c.sign * 1.25);
    // StickLength is not on the page; it must come back as written, which shows that leaving the
    // page updates the record and does not replace it with a new one.
    EXPECT_EQ(excavator.StickLength, stored.StickLength) << "the rest of the record stays";
  }
}

TEST_F(ExcavatorMeasurePagesTest, TheOffsetPagesCreateAMissingExcavatorRecord)
{
  for (const OffsetsCase& c : kOffsetPages) {
    SCOPED_TRACE(c.name);
    CloseWizard();
    // Drops the file left by the previous case, which by then holds an excavator record; the
    // assertion below confirms the clean start.
    file.reset();
    ASSERT_FALSE(HasExcavator()) << "a fresh file has no excavator record";
    auto* page = OpenOnMade<CExcavatorTwoOffsetsPage>(c.make);
    ASSERT_NE(page, nullptr);
    Retype(*page, Imu::kAhead, L"0.4");
    Retype(*page, Imu::kRight, L"0.1");
    PressNext();
    ASSERT_EQ(ActivePage(), after);
    ASSERT_TRUE(HasExcavator());
    EXPECT_DOUBLE_EQ(ReadExcavator().*c.ahead, c.sign * 0.4);
    EXPECT_DOUBLE_EQ(ReadExcavator().*c.right, c.sign * 0.1);
  }
}

TEST_F(ExcavatorMeasurePagesTest, AnEmptyValueKeepsThePageAndWritesNothing)
{
  const struct {
    const char* name;
    // Returns the common base page because the cases mix the two-offset pages with the precision
    // page.
    std::function<CRigvanePage*()> make;
    UINT emptied;
  } cases[] = {
      {"imu ahead", [] { return new Imu(); }, Imu::kAhead},
      {"imu right", [] { return new Imu(); }, Imu::kRight},
      {"centre right", [] { return new Centre(); }, Centre::kRight},
      {"horizontal precision", [] { return new Precision(); }, Precision::kHorizontal},
      {"vertical precision", [] { return new Precision(); }, Precision::kVertical},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CloseWizard();
    // Each case expects exactly one message box, so those of the case before must not be counted.
    boxes.clear();
    WriteExcavator(XMLExcavator{});
    CRigvanePage* page = OpenOnMade<CRigvanePage>(c.make);
    ASSERT_NE(page, nullptr);
    // Taken after the page has opened, so the comparison covers just the emptied field and the
    // refused Next. Comparing the whole text catches a write to any record.
    const std::wstring before = FileText();
    Retype(*page, c.emptied, L"");
    PressNext();
    EXPECT_EQ(ActivePage(), page);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"Measurement information is not complete !");
    EXPECT_EQ(FileText(), before);
  }
}

TEST_F(ExcavatorMeasurePagesTest, PrecisionsGoIntoTheBodyStationCreatedWhenMissing)
{
  for (const bool present : {false, true}) {
    SCOPED_TRACE(present);
    CloseWizard();
    file.reset();
    if (present) {
      XMLTotalStation station;
      station.Name = L"Body";
      station.Type = L"TotalStation";
      station.MaxRovingHRMS = 0.02;
      station.MaxRovingVRMS = 0.03;
      station.Channel = 4;
      ASSERT_TRUE(File().CreateRecord(station));
    }
    XMLTotalStation read;
    // Checks the starting state and fills `read` at the same time: the station must be found
    // exactly when this case created it.
    ASSERT_EQ(ReadStation(read), present);
    Precision* page = OpenOn<Precision>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Text(SheetWindow()), L"LPS Precisions");
    // Without a station the page starts at 0.05; with one it shows the stored 0.02.
    EXPECT_DOUBLE_EQ(page->Horizontal().m_value, present ? 0.02 : 0.05);
    for (UINT id : {13953u, 13954u})
      EXPECT_FALSE(Shown(*page, id)) << id;
    EXPECT_EQ(Text(::GetDlgItem(page->m_hWnd, 14598)), L"");
    Retype(*page, Precision::kHorizontal, L"0.07");
    Retype(*page, Precision::kVertical, L"0.09");
    PressNext();
    ASSERT_EQ(ActivePage(), after);
    ASSERT_TRUE(ReadStation(read));
    EXPECT_DOUBLE_EQ(read.MaxRovingHRMS, 0.07);
    EXPECT_DOUBLE_EQ(read.MaxRovingVRMS, 0.09);
    // Channel is not edited here: an existing station keeps its 4, and a newly created one has the
    // default of XMLTotalStation.
    EXPECT_EQ(read.Channel, present ? 4 : XMLTotalStation{}.Channel) << "the rest of the record stays";
  }
}

TEST_F(ExcavatorMeasurePagesTest, TheDogbonePageWritesItsFiveValuesIntoAnExistingRecordOnly)
{
  XMLExcavator stored;
  stored.DogboneLen1 = 0.5;
  stored.DogboneLen2 = 0.6;
  stored.DogboneLen3 = 0.7;
  stored.DogboneLen4 = 0.8;
  stored.DogboneA2 = kUnset; // an empty "Diff:" moves on
  WriteExcavator(stored);
  Dogbone* page = OpenOn<Dogbone>();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(Text(SheetWindow()), L"Excavator DogBone");
  // The index counts from zero, so Length(2) is the third length, DogboneLen3.
  EXPECT_DOUBLE_EQ(page->Length(2).m_value, 0.7);
  EXPECT_FALSE(Shown(*page, Dogbone::kCalibrate)) << "the calibration's button is never shown";
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(page->m_hWnd, Dogbone::kDifference)));
  // Only the first length is retyped; the fourth is later expected at 0.8, so untouched fields
  // must survive the trip through the page.
  Retype(*page, Dogbone::kLengths[0], L"0.55");
  PressNext();
  ASSERT_EQ(ActivePage(), after);
  EXPECT_TRUE(boxes.empty());
  XMLExcavator read = ReadExcavator();
  EXPECT_DOUBLE_EQ(read.DogboneLen1, 0.55);
  EXPECT_DOUBLE_EQ(read.DogboneLen4, 0.8);
  EXPECT_EQ(read.DogboneA2, kUnset);

  // An emptied length keeps the page.
  PressBack();
  // Going back returns to the same page object, so `page` stays usable for the next step.
  ASSERT_EQ(ActivePage(), page);
  Retype(*page, Dogbone::kLengths[3], L"");
  PressNext();
  EXPECT_EQ(ActivePage(), page);
  // The count of one belongs to this refusal, because `boxes` was checked to be empty after the
  // first Next.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"Measurement information is not complete !");

  // Without an excavator record the page writes nothing.
  CloseWizard();
  file.reset();
  ASSERT_FALSE(HasExcavator());
  page = OpenOn<Dogbone>();
  ASSERT_NE(page, nullptr);
  // Fills all the lengths, since an empty one would hold the page as shown above; Next then
  // succeeds and the missing record is the one condition under test.
  for (UINT id : Dogbone::kLengths)
    Retype(*page, id, L"1");
  const std::wstring before = FileText();
  PressNext();
  ASSERT_EQ(ActivePage(), after);
  EXPECT_EQ(FileText(), before);
  EXPECT_FALSE(HasExcavator());
}

class ExcavatorDogboneCalibrationTest : public excavatorpagetest::ExcavatorPagesFixture {
protected:
  void SetUp() override
  {
    ExcavatorPagesFixture::SetUp();
    UseMetres();
  }
  // Carries the steps that operate a modal dialog, because DoModal does not return to the test
  // until the dialog closes.
  testsupport::ModalScript script{500, testsupport::ModalScript::Start::Dialog};
};

TEST_F(ExcavatorDogboneCalibrationTest, ItOpensAtNinetyDegreesAndRefusesAnEmptyAngle)
{
  Calibration dialog;
  std::wstring title;
  double opening = 0.0;
  bool upAfterEmptyOk = false;
  // Handed over before DoModal, which then blocks. The steps capture locals by reference; these
  // stay alive because DoModal returns within this test, and the expectations on them are made
  // afterwards.
  script.Run({[&] {
                title = Text(dialog.m_hWnd);
                opening = dialog.AngleEdit().m_value;
                Retype(dialog, Calibration::kAngle, L"");
                sorviktxtest::ClickCentre(ShownItem(dialog.m_hWnd, Calibration::kOk));
                // Lets the click's messages be handled before visibility is sampled; otherwise the
                // dialog could look open merely because OK had not been processed yet.
                dlgtest::Pump();
                upAfterEmptyOk = ::IsWindowVisible(dialog.m_hWnd) != FALSE;
                Retype(dialog, Calibration::kAngle, L"45");
              },
              [&] { sorviktxtest::ClickCentre(ShownItem(dialog.m_hWnd, Calibration::kOk)); }});
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_FALSE(script.GaveUp());
  EXPECT_EQ(title, L"Dogbone Calibration");
  // The edit holds radians although degrees are typed: 90 degrees is about 1.5708, and the 45
  // typed later comes back as about 0.7854.
  EXPECT_DOUBLE_EQ(opening, std::numbers::pi / 2.0);
  EXPECT_TRUE(upAfterEmptyOk) << "OK with no angle leaves the dialog up";
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"Null value not allowed");
  // The mask removes the button flags, so only the icon is compared.
  EXPECT_EQ(boxes[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONSTOP));
  EXPECT_NEAR(dialog.m_angle, std::numbers::pi / 4.0, 1e-9);
}

TEST_F(ExcavatorDogboneCalibrationTest, TheHitchPagesCalibrationOpensItAndStoresNothing)
{
  WriteExcavator(XMLExcavator{});
  auto* page = OpenOn<CExcavatorBucketSensorMountingDlg>();
  ASSERT_NE(page, nullptr);
  const std::wstring before = FileText();
  std::wstring title;
  // The dialog is created inside CalibrateDogbone and the test has no object for it, so the steps
  // reach it through the active window.
  script.Run({[&] {
                title = Text(::GetActiveWindow());
                // The angle is changed from its opening 90 degrees, so a value written to the file
                // would be more likely to show in the text comparison. The CWnd from FromHandle
                // may be temporary and is used for this call alone.
                Retype(*CWnd::FromHandle(::GetActiveWindow()), Calibration::kAngle, L"30");
              },
              [&] { sorviktxtest::ClickCentre(ShownItem(::GetActiveWindow(), Calibration::kOk)); }});
  page->CalibrateDogbone();
  EXPECT_FALSE(script.GaveUp());
  EXPECT_EQ(title, L"Dogbone Calibration");
  EXPECT_EQ(FileText(), before);
}

TEST(ExcavatorMeasurePages, ThePagesAndTheCalibrationAreRuntimeClassesMadeByName)
{
  const struct {
    const char* name;
    CRuntimeClass* base;
  } cases[] = {
      {"CExcavatorIMUMounts", RUNTIME_CLASS(CRigvanePage)},
      {"CExcavatorLPSAntennaOffsets", RUNTIME_CLASS(CRigvanePage)},
      {"CExcavatorLPSPrecision", RUNTIME_CLASS(CRigvanePage)},
      {"CExcavatorDogboneDlg", RUNTIME_CLASS(CRigvanePage)},
      {"CExcavatorDogboneCalDlg", RUNTIME_CLASS(VU21GenericDlg)},
      {"CExcavatorStickDlg", RUNTIME_CLASS(CRigvanePage)},
      {"CExcavatorKomatsuDO1BodyDlg", RUNTIME_CLASS(CRigvanePage)},
      {"CExcavatorHobriskDlg", RUNTIME_CLASS(CRigvanePage)},
      {"CExcavatorOptionsDlg", RUNTIME_CLASS(CRigvanePage)},
      {"CExcavatorCompassDlg", RUNTIME_CLASS(CRigvanePage)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Looks the class up by its name string among the runtime classes registered in the program,
    // so a renamed or unregistered class gives null here.
    CRuntimeClass* runtime = CRuntimeClass::FromName(c.name);
    ASSERT_NE(runtime, nullptr);
    // CreateObject needs a class with dynamic creation and returns null otherwise. The caller owns
    // the result, and the virtual destructor of CObject lets unique_ptr delete it through the
    // base.
    std::unique_ptr<CObject> made(runtime->CreateObject());
    ASSERT_NE(made, nullptr);
    // IsKindOf accepts indirect descent too, so a page may have further classes between itself and
    // the listed base.
    EXPECT_TRUE(made->IsKindOf(c.base));
  }
}

} // namespace excavator_measure_pages_test
