// The milling machine: made by the factory, its cutting head set up by the controller, the
// milling-machine controllers and their layouts on its options page (also as a running wizard
// writes them), the dual paver's setup pages with its tracks, sides and pictures, the "Quolvern"
// sensor buttons, and what a network steering controller is told of its sensors.
#include "rigvane/pavers/MillingMachine.h"

#include "dovrel/can/SNet.h"
#include "dovrel/gnss/GPS.h"
#include "dovrel/implement/CuttingHead.h"
#include "dovrel/machine_controllers/Roadtec.h"
#include "dovrel/propulsion/4Track.h"
#include "dovrel/tests/propulsion/SteeringRoads.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "rigvane/machine/MachineFactory.h"
#include "rigvane/pavers/PaverOptionsDlg.h"
#include "rigvane/pavers/PaverQuolvernDlgs.h"
#include "rigvane/pavers/PaverTrackDlg.h"
#include "rigvane/setup/GPSImplementDlg.h"
#include "rigvane/setup/RigvanePage.h"
#include "rigvane/tests/pavers/DualPaverTestSupport.h"
#include "rigvane/tests/pavers/PavingPicturesTestSupport.h"
#include "rigvane/tests/setup/SetupTestSupport.h"
#include "rigvane/tests/support/MachineFactoryTestSupport.h"
#include "rigvane/views/SensorButtonList.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <vector>

namespace milling_machine_test {

using namespace pavertest;

// Opens up the setup pages, button list, steering interface and primary receiver slot that the
// milling machine inherits, so that a test can look at what setup built or put an object of its
// own in place. `ButtonList()` and `PrimaryGPSSlot()` return references to the pointers
// themselves, so assigning through them changes the machine. A test that lends an object this way
// puts back the former pointer or null before that object goes out of scope.
class TestMillingMachine : public CMillingMachine {
public:
  using CMillingMachine::CMillingMachine;
  using CDualPaver::m_firstSensorPage;
  using CDualPaver::m_quolvernSonicPage;
  using CDualPaver::m_secondSensorPage;
  using CDualPaver::m_trackPage;
  unsigned DefaultMode() const { return m_defaultCombination; }
  CSensorButtonList*& ButtonList() { return m_sensorButtonList; }
  // A network controller of the test's as the steering interface (the machine's own stays owned
  // by the machine; the test's is the test's).
  void SteerWith(CSteeringControlInterface* controller) { m_steeringControl = controller; }
  CGPS*& PrimaryGPSSlot() { return m_primaryGPS; }
};

// A network steering controller that keeps the machine configurations it is given.
class RecordingSNet : public CSNet {
public:
  explicit RecordingSNet(CXMLMachineFile& file) : CSNet(file) {}
  // Replaces the base's method without calling it, so a call leaves nothing but a new entry. The
  // five values go in as machine, left, mounting, tracks, right, the order in which the network
  // controller test lists what it expects. There is one entry for each call, so the list's size
  // also shows a configuration told twice or not at all.
  void SetMachineConfiguration(TSDMachineType machine, TSDSensorType left, TSDMounting mounting,
                               TSDTrackConfiguration tracks, TSDSensorType right) override
  {
    configurations.push_back({machine, left, mounting, tracks, right});
  }
  std::vector<std::array<int, 5>> configurations;
};

// A receiver that reports a second antenna's receiver beside it.
class ReceiverWithAuxiliary : public CGPS {
public:
  // The auxiliary receiver is borrowed: nothing here deletes it, and the test passes in the
  // receiver the machine made for itself.
  ReceiverWithAuxiliary(CXMLMachineFile& file, CGPS* auxiliary) : CGPS(L"Left GPS", file, nullptr), aux(auxiliary) {}
  CGPS* GetAuxiliaryGPS() override { return aux; }
  CGPS* aux;
};

// Describes a four-track mill with a head 2 m wide. It returns only the description, not the file,
// so a test can still change a field such as `sensorFamily` before MakeMill writes it out; a
// change made after that would not reach the machine.
PaverFileSpec MillFile(const CString& controlType, SensorMountPoint mount = SMP_DUAL_SENSORS)
{
  PaverFileSpec setup;
  setup.controlType = controlType;
  setup.propulsion = L"4Track";
  setup.mount = mount;
  setup.screedWidth = 2.0;
  // Two receivers go by fixed names, while a single one is named after its mount point. With
  // SMP_IMPLEMENT_LEFT, for example, the list holds one entry whose name is the identifier of that
  // mount.
  if (mount == SMP_DUAL_SENSORS)
    setup.receivers = {{L"Left GPS"}, {L"Right GPS"}};
  else
    setup.receivers = {{IdentifierFromSensorMountPoint(mount)}};
  return setup;
}

// The order of the members matters: they are destroyed in reverse, so the mill goes before the
// file it was built from.
struct MadeMill {
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<TestMillingMachine> mill;
};

// Builds the file first, then the machine on it, then loads the machine's settings from it. Both
// objects sit behind pointers, so their addresses stay the same when the pair is returned or
// moved, and references to the file remain good.
MadeMill MakeMill(const PaverFileSpec& setup)
{
  MadeMill made;
  made.file = PaverFile(setup);
  made.mill = std::make_unique<TestMillingMachine>(L"Paver 3", *made.file);
  made.mill->UpdateParametersFromXML(*made.file);
  return made;
}

TEST(MillingMachine, TheFactoryMakesItWithItsIdentityAndCapabilities)
{
  // The factory is one shared instance. Dropping it before and after keeps this test independent
  // of those run around it, and the machine is released before the factory that made it.
  CMachineFactory::DestroyInstance();
  auto file = rigvanetest::TypedMachineFile(L"MillingMachine", L"Mill 7");
  std::unique_ptr<CMachine> machine(CMachineFactory::Instance()->CreateMachine(L"Mill 7", file.get()));
  auto* mill = dynamic_cast<CMillingMachine*>(machine.get());
  ASSERT_NE(mill, nullptr);
  EXPECT_EQ(mill->Identifier(), CString(L"MillingMachine"));
  EXPECT_EQ(mill->StringID(), 13669u);
  EXPECT_EQ(mill->MenuIconID(), 13293u);
  EXPECT_EQ(mill->SlopeControlBitmapID(), 13244u);
  EXPECT_EQ(mill->GetImplementName(), CString(L"Cutting Head"));
  ASSERT_NE(mill->CuttingHead(), nullptr);
  // The head and the screed are one object reached through two accessors, so paver code that works
  // on the screed works on the cutting head. Whoever replaces the head must keep these pointers
  // equal, as `UseSteeringHead` does.
  EXPECT_EQ(mill->Screed(), mill->CuttingHead());
  EXPECT_TRUE(mill->CanUseQuolvern());
  EXPECT_TRUE(mill->CanDoSteeringSetpoints());
  EXPECT_TRUE(mill->ThicknessIsDepth());
  // Only "Quolvern" goes on both sides; a GNSS receiver may come in pairs besides the paver's.
  EXPECT_TRUE(mill->SensorLeftAndRightMountOK(L"Quolvern"));
  EXPECT_FALSE(mill->SensorLeftAndRightMountOK(L"GPS"));
  for (const wchar_t* dual : {L"GPS", L"TotalStation", L"pzGPS"})
    EXPECT_TRUE(mill->SensorDualOK(dual)) << CStringA(dual).GetString();
  EXPECT_FALSE(mill->SensorDualOK(L"Quolvern"));
  machine.reset();
  CMachineFactory::DestroyInstance();
}

TEST(MillingMachine, TheHeadsCheckBoxStartsClearedAndOnlyTheWirtgenLevelsOnItsMeasuredSlope)
{
  // "WirtgenR" is the telling case: it begins with the same letters as "Wirtgen" and has the same
  // layout on the options page, yet its main slope must not come from the sensor. Choosing by the
  // start of the name would fail here.
  for (const auto& [control, fromSensor] :
       {std::pair{L"Wirtgen", true}, std::pair{L"WirtgenR", false}, std::pair{L"Roadtec", false}}) {
    SCOPED_TRACE(CStringA(control).GetString());
    MadeMill made = MakeMill(MillFile(control));
    CCuttingHead* head = made.mill->CuttingHead();
    ASSERT_NE(head, nullptr);
    EXPECT_FALSE(head->OptionFlag());
    EXPECT_EQ(head->MainSlopeFromSensor(), fromSensor);
  }
}

TEST(MillingMachine, ThePlanTextsGoToTheTopUnlessTheSonicSensorsAreUsed)
{
  // The two cases share controller and mount and differ in sensor family alone, so nothing else
  // can account for the different text position.
  for (const auto& [family, top] : {std::pair{L"GPS", true}, std::pair{L"Quolvern", false}}) {
    PaverFileSpec setup = MillFile(L"Kordel", SMP_IMPLEMENT_LEFT);
    setup.sensorFamily = family;
    MadeMill made = MakeMill(setup);
    EXPECT_EQ(made.mill->PlanLeftTextAtTop(), top) << CStringA(family).GetString();
  }
}

TEST(MillingMachine, TheOptionsPageOffersTheMillingControllersWithTheirLayouts)
{
  MadeMill made = MakeMill(MillFile(L"Roadtec"));
  // The page comes back as a plain pointer that the caller has to delete, hence the immediate
  // wrapping.
  std::unique_ptr<CPaverOptionsDlg> page(
      dynamic_cast<CPaverOptionsDlg*>(made.mill->GetOptionsPage(L"GPS", SMP_DUAL_SENSORS)));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->m_implementName, CString(L"Cutting Head"));
  // `text` is what the list displays and `name` is the identifier under which both the entry and
  // its layouts are looked up. They differ in one row: the entry identified as "Kordel" is
  // displayed as "Hublen".
  struct Case {
    const wchar_t* text;
    const wchar_t* name;
    std::array<bool, 3> flags;
    PaverConfiguration layout;
  };
  const Case cases[] = {
      {L"Wirtgen", L"Wirtgen", {false, false, true}, {13244, true, 1}},
      {L"WirtgenR", L"WirtgenR", {true, false, false}, {13244, true, 1}},
      {L"Hublen", L"Kordel", {true, false, false}, {13244, true, 1}},
      {L"Roadtec", L"Roadtec", {false, false, false}, {13244, true, 1}},
      {L"CMI", L"CMI", {false, false, false}, {13055, true, 2}},
  };
  const auto& interfaces = page->ControlInterfaces();
  for (const Case& c : cases) {
    SCOPED_TRACE(CStringA(c.name).GetString());
    // Counting the matches catches both a missing entry and a duplicate. Without the count, a
    // controller absent from the list would skip the checks inside the loop and go unnoticed.
    int listed = 0;
    for (const ControlInterfaceOption& entry : interfaces) {
      if (entry.identifier != c.name)
        continue;
      ++listed;
      EXPECT_EQ(entry.text, CString(c.text));
      EXPECT_EQ(entry.flags[0], c.flags[0]);
      EXPECT_EQ(entry.flags[1], c.flags[1]);
      EXPECT_EQ(entry.flags[2], c.flags[2]);
    }
    EXPECT_EQ(listed, 1);
    // One layout each: the page shows no "<" and ">" for any of them.
    const auto found = page->Configurations().find(c.name);
    // This and the size check after it must stop the test, because the lines that follow read
    // through `found` and take the first layout, which is undefined for a missing key or an empty
    // list.
    ASSERT_NE(found, page->Configurations().end());
    ASSERT_EQ(found->second.size(), 1u);
    EXPECT_EQ(found->second.front(), c.layout);
  }
}

// The options page as the options page of a running setup wizard on the headless screen (the
// test machine type hands out the milling machine's page), left with Next.
class MillingOptionsPage : public setuptest::SetupWizardFixture {
protected:
  void SetUp() override
  {
    SetupWizardFixture::SetUp();
    RegisterTestType();
    // The mill has to exist before the wizard asks for its pages, since the hook below calls into
    // it through the fixture.
    made = MakeMill(MillFile(L"Roadtec"));
    setuptest::TestPages().optionsPage = [this](const CString& sensor, SensorMountPoint mount) {
      return made.mill->GetOptionsPage(sensor, mount);
    };
    setuptest::TestPages().setupPages = [](std::vector<CRigvanePage*>& pages, const CString&, SensorMountPoint,
                                           CMachineOptionsDlg*) {
      // Gives Next a page to go to, so that leaving the options page shows as a change of the
      // active page.
      pages.push_back(new setuptest::TestSetupPage(L"after"));
    };
  }
  // The wizard is closed first, while the mill that made its options page is still alive as a
  // member of the fixture.
  void TearDown() override
  {
    CloseWizard();
    SetupWizardFixture::TearDown();
  }
  // Writes a machine file for the given controller, then starts the wizard on it and steps to the
  // options page. The machine is of the wizard tests' own type, which takes its pages from the
  // hooks set in SetUp.
  void OpenOn(const wchar_t* controlType)
  {
    file = MachineFile(setuptest::CSetupTestMachine::kType, L"Mill 1");
    XMLMachine h;
    // The header is read, changed and written back, so fields not named here keep what the new
    // file gave them.
    ASSERT_TRUE(file->ExtractHeader(h, 0));
    h.CurrentSensorType = CGPS::StaticIdentifier();
    h.CurrentMountPoint = L"Dual Sensors";
    h.CurrentPositionInput = L"Generic";
    h.CurrentControlType = controlType;
    h.CurrentSensorInput = L"None";
    ASSERT_TRUE(file->ModifyHeader(h, 0));
    // The file held a two-track layout with the control point at the front.
    XMLPropulsion propulsion;
    // Two tracks and a control point at the front are the opposite of what the mill's page must
    // store. If the page wrote nothing, the old values would still be there and the test would
    // fail.
    propulsion.Type = L"2Track";
    ASSERT_TRUE(file->CreateRecord(propulsion));
    XMLImplement head;
    head.Name = L"Cutting Head";
    head.ControlAtFront = true;
    ASSERT_TRUE(file->CreateRecord(head));
    // The pages share static state, which would otherwise carry the choices of an earlier pass,
    // such as its controller, into this wizard.
    CRigvanePage::ResetSharedState();
    StartWizard(L"Mill 1", false);
    OpenModeless();
    PressNext();
    page = dynamic_cast<CPaverOptionsDlg*>(ActivePage());
    ASSERT_NE(page, nullptr) << "the second page is the milling machine's options page";
  }
  bool Visible(UINT id) const { return sorviktxtest::VisibleItem(page->m_hWnd, id) != nullptr; }
  // Takes the record by value, so the caller can fill in what identifies it, such as the head's
  // name, and get back a filled copy. A failed read is reported but does not end the test.
  template <class Record> Record Stored(Record record) const
  {
    EXPECT_TRUE(file->ExtractRecord(record, 0));
    return record;
  }

  MadeMill made;
  // Borrowed from the open wizard and set again by each `OpenOn`; the fixture never deletes it.
  CPaverOptionsDlg* page = nullptr;
};

TEST_F(MillingOptionsPage, ARoadtecOrCmiMillShowsItsOneLayoutAndWritesFourTracksControlledBehindTheFront)
{
  for (const auto& [control, picture] : {std::pair{L"Roadtec", 13244u}, std::pair{L"CMI", 13055u}}) {
    SCOPED_TRACE(CStringA(control).GetString());
    OpenOn(control);
    EXPECT_EQ(page->ShownBitmap(), picture);
    EXPECT_FALSE(Visible(CPaverOptionsDlg::kPrevious));
    EXPECT_FALSE(Visible(CPaverOptionsDlg::kNext));
    PressNext();
    // The stored records are read only once the page has really been left, so a Next that was
    // refused is reported as such and not as wrong file contents.
    ASSERT_NE(ActivePage(), page) << "the options page was left";
    EXPECT_EQ(Stored(XMLPropulsion{}).Type, CString(L"4Track"));
    XMLImplement head;
    head.Name = L"Cutting Head";
    EXPECT_FALSE(Stored(head).ControlAtFront);
    // Closes this pass's wizard before the next one opens. TearDown calls it once more after the
    // last pass, when no wizard is open.
    CloseWizard();
  }
}

// Builds the mill's setup pages directly, without a running wizard. The mill hands them over as
// plain pointers, and `owned` keeps them alive while the tests examine them through the mill's
// page members.
class MillingSetupPages : public ::testing::Test {
protected:
  void SetUp() override { CRigvanePage::ResetSharedState(); }
  void TearDown() override
  {
    // Pages go before the mill that made them, and the shared page state is cleared last so that
    // the next test does not inherit it.
    owned.clear();
    made.mill.reset();
    CRigvanePage::ResetSharedState();
  }
  // Can be called repeatedly within a test; each call drops the earlier pages and makes a new
  // mill. The options page exists only until Build returns, whereas the setup pages live on.
  // Without `withOptions` the mill receives a null options page, and the antenna page then shows
  // picture 13002 in place of the mill's own.
  void Build(const CString& sensor, SensorMountPoint mount, bool withOptions)
  {
    owned.clear();
    made = MakeMill(MillFile(L"Roadtec", mount));
    // In a wizard these shared values come from choices on earlier pages. None runs here, so they
    // are filled in by hand before the pages are made.
    CRigvanePage::m_positionInput = L"Generic";
    CRigvanePage::m_controlType = L"Roadtec";
    CRigvanePage::m_sensorInput = L"None";
    std::unique_ptr<CMachineOptionsDlg> options;
    if (withOptions)
      options.reset(made.mill->GetOptionsPage(sensor, mount));
    std::vector<CRigvanePage*> pages;
    made.mill->GetSetupPages(pages, sensor, mount, options.get());
    for (CRigvanePage* page : pages)
      owned.emplace_back(page);
  }
  MadeMill made;
  std::vector<std::unique_ptr<CRigvanePage>> owned;
};

TEST_F(MillingSetupPages, TheTrackPageHasFourTracksThreeMetresAheadAndBehindHalfAMetreInside)
{
  Build(L"GPS", SMP_DUAL_SENSORS, true);
  CPaverTrackDlg* track = made.mill->m_trackPage;
  ASSERT_NE(track, nullptr);
  EXPECT_EQ(track->m_titleId, 13669u);
  EXPECT_EQ(track->m_bitmapId, 13244u);
  EXPECT_EQ(track->TrackLayout(), (std::array<int, 4>{4, 3, 8, 7}));
  // Read these as four pairs of distance ahead and distance to the left: front left (3.0, 0.5),
  // front right (3.0, -0.5), rear left (-3.0, 0.5), rear right (-3.0, -0.5). The machine file of
  // the milling machine's run test holds the same four legs, so new defaults here need the same
  // change there.
  EXPECT_EQ(track->DefaultDimensions(), (std::array<double, 8>{3.0, 0.5, 3.0, -0.5, -3.0, 0.5, -3.0, -0.5}));
}

TEST_F(MillingSetupPages, TheSonicPageCarriesTheMillsTitleAndPictureAndTakesDistancesBehind)
{
  Build(L"Quolvern", SMP_IMPLEMENT_LEFT_AND_RIGHT, true);
  CQuolvernSonicDlg* sonic = made.mill->m_quolvernSonicPage;
  ASSERT_NE(sonic, nullptr);
  EXPECT_EQ(sonic->m_titleId, 13669u);
  EXPECT_EQ(sonic->m_pictureId, 13344u);
  EXPECT_TRUE(sonic->m_distancesBehind);
  // The mill with a sonic sensor beside the drum on each side.
  pavingpictures::LoadedPicture picture(sonic->m_pictureId);
  pavingpictures::ExpectPagePicture(picture);
  // Pixels are sampled only from a picture that loaded. The two x values lie on either side of the
  // drum, at the same height.
  if (picture.Loaded()) {
    for (const int x : {28, 132})
      EXPECT_EQ(pavingpictures::SensorAt(picture, x, 80), pavingpictures::Sensor::Sonic) << x;
  }
}

TEST_F(MillingSetupPages, TheAntennaPagesTakeDistancesBehindOnTheirSidesWithTheInputsPictures)
{
  using pavingpictures::Sensor;
  struct Case {
    const wchar_t* sensor;
    SensorMountPoint mount;
    UINT first;
    UINT second; // 0: no second page expected to be checked
    Sensor shown; // the sensor the pages' pictures show beside the drum
  };
  const Case cases[] = {
      {L"GPS", SMP_DUAL_SENSORS, 13245, 13246, Sensor::Antenna},
      {L"pzGPS", SMP_DUAL_SENSORS, 13249, 13250, Sensor::PzAntenna},
      {L"TotalStation", SMP_DUAL_SENSORS, 13247, 13248, Sensor::Prism},
      // One sensor on the right shows the second picture on the first page.
      {L"GPS", SMP_IMPLEMENT_RIGHT, 13246, 0, Sensor::Antenna},
      {L"GPS", SMP_IMPLEMENT_LEFT, 13245, 0, Sensor::Antenna},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << CStringA(c.sensor).GetString() << " " << c.mount);
    Build(c.sensor, c.mount, true);
    CGPSImplementDlg* first = made.mill->m_firstSensorPage;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->m_titleID, 13669u);
    EXPECT_EQ(first->m_bitmapID, c.first);
    // The third argument is true for the left side. Only a single sensor on the right makes it
    // false, and that case expects 13246, the picture that the second page carries when there are
    // two GPS receivers.
    pavingpictures::ExpectSensorOnSide(first->m_bitmapID, c.shown, c.mount != SMP_IMPLEMENT_RIGHT, 28, 132, 80);
    EXPECT_TRUE(first->m_behindNegated);
    // "Left (2)" for a left or two-sided sensor, "Right (2)" for one on the right.
    EXPECT_EQ(first->m_insideSign, c.mount == SMP_IMPLEMENT_RIGHT ? 0 : 1);
    if (CGPSImplementDlg* second = made.mill->m_secondSensorPage) {
      EXPECT_EQ(second->m_titleID, 13669u);
      EXPECT_TRUE(second->m_behindNegated);
      EXPECT_EQ(second->m_insideSign, 0);
      // Zero leaves the picture of a second page unchecked, while its title and signs are still
      // compared whenever such a page exists.
      if (c.second) {
        EXPECT_EQ(second->m_bitmapID, c.second);
        pavingpictures::ExpectSensorOnSide(second->m_bitmapID, c.shown, false, 28, 132, 80);
      }
    }
  }
  // Without an options page the pictures stay the paver's.
  Build(L"GPS", SMP_IMPLEMENT_LEFT, false);
  ASSERT_NE(made.mill->m_firstSensorPage, nullptr);
  EXPECT_EQ(made.mill->m_firstSensorPage->m_bitmapID, 13002u);
}

TEST(MillingMachine, TheSonicInputOffersNoElevationAgainstThicknessAndStartsOnThicknessBothSides)
{
  PaverFileSpec setup = MillFile(L"Kordel", SMP_IMPLEMENT_LEFT);
  setup.sensorFamily = L"Quolvern";
  MadeMill made = MakeMill(setup);
  std::vector<unsigned> ids{501, 502};
  CSensorButtonList list(nullptr, ids);
  // The list belongs to the test and is lent to the mill, which has to have it before
  // `PopulateSensorButtonList` fills it.
  made.mill->ButtonList() = &list;
  made.mill->PopulateSensorButtonList();
  EXPECT_EQ(made.mill->DefaultMode(), 14065u);
  EXPECT_FALSE(list.IsCombinationValid(13014)) << "\"Elevation(2D) : Thickness\" is not offered";
  // 13014 is the gap among these ids: its neighbours 13013, 13015 and 13016 are all offered, so
  // dropping or admitting a whole run of ids would fail one check or the other.
  for (unsigned id : {13013u, 13020u, 13021u, 13023u, 13022u, 14524u, 14523u, 13015u, 13016u, 14064u, 14006u,
                      14065u, 14062u, 14522u, 14527u, 14525u, 14519u, 14526u, 14520u, 14521u})
    EXPECT_TRUE(list.IsCombinationValid(id)) << id;
  std::vector<SensorButtonID> buttons;
  // This is the default mode checked above, resolved into its buttons: a "2DSensor" on the left
  // and a second button on the right. Both have `is3D` set, although the identifier says 2D.
  unsigned id = 14065;
  list.GetButtonList(id, buttons);
  ASSERT_EQ(buttons.size(), 2u);
  EXPECT_EQ(buttons[0].identifier, CString(L"2DSensor"));
  EXPECT_EQ(buttons[0].mountPoint, SMP_IMPLEMENT_LEFT);
  EXPECT_TRUE(buttons[0].is3D);
  EXPECT_EQ(buttons[1].mountPoint, SMP_IMPLEMENT_RIGHT);
  EXPECT_TRUE(buttons[1].is3D);
  // The list is declared after the mill and so is destroyed before it; the mill must not be left
  // pointing to it.
  made.mill->ButtonList() = nullptr;
}

TEST(MillingMachine, TheNetworkControllerIsToldTheSensorKindsMountingAndFourTracks)
{
  struct Case {
    const char* what;
    SensorMountPoint mount;
    bool auxiliary;
    std::array<int, 5> told; // machine, left kind, mounting, tracks, right kind
  };
  const Case cases[] = {
      // The second receiver is the first's auxiliary: a receiver on the right.
      {"two receivers", SMP_DUAL_SENSORS, false, {4, 2, 1, 11, 2}},
      {"one receiver on the left", SMP_IMPLEMENT_LEFT, false, {4, 2, 5, 11, 0}},
      {"one receiver on the right", SMP_IMPLEMENT_RIGHT, false, {4, 2, 6, 11, 0}},
      // Its second antenna measures the right side: reported as a receiver there.
      {"one receiver with a second antenna", SMP_IMPLEMENT_LEFT, true, {4, 2, 5, 11, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MadeMill made = MakeMill(MillFile(L"Roadtec", c.mount));
    ASSERT_NE(made.mill->PrimaryGPS(), nullptr);
    RecordingSNet snet(*made.file);
    made.mill->SteerWith(&snet);
    std::unique_ptr<ReceiverWithAuxiliary> withAux;
    // Keeps the machine's own receiver so that it can serve as the auxiliary and be put back
    // afterwards. In the last case the test's receiver takes the primary slot with `own` behind
    // it, and compared with the plain left-hand case only the right kind changes, from 0 to 2.
    CGPS* own = made.mill->PrimaryGPSSlot();
    if (c.auxiliary) {
      withAux = std::make_unique<ReceiverWithAuxiliary>(*made.file, own);
      made.mill->PrimaryGPSSlot() = withAux.get();
    }
    made.mill->SetupMachineConfiguration();
    // Both loans end before the checks: the test's receiver and controller are destroyed ahead of
    // the mill, and a failed ASSERT leaves the loop body early.
    made.mill->PrimaryGPSSlot() = own;
    made.mill->SteerWith(nullptr);
    ASSERT_EQ(snet.configurations.size(), 1u);
    EXPECT_EQ(snet.configurations[0], c.told);
  }
  // Another steering controller is told nothing.
  MadeMill other = MakeMill(MillFile(L"Roadtec"));
  // The interface is null here, and no expectation follows the call: the check is that it returns.
  other.mill->SteerWith(nullptr);
  other.mill->SetupMachineConfiguration();
}

// A connected road-machine controller that keeps the cross-track errors and leg angles it is
// given, by steering position.
class RecordingRoadtec : public CRoadtec {
public:
  explicit RecordingRoadtec(CXMLMachineFile& file) : CRoadtec(file) { SetControlCommsState(COMMS_CONNECTED); }
  // Keyed by position, so a second value for the same position replaces the first, and the map's
  // size counts the different positions served. The base is not called, so the value goes no
  // further.
  void SetCrossTrackError(SteeringControlPosition position, double error) override { errors[position] = error; }
  void SetLegAngle(SteeringControlPosition position, double angle) override { angles[position] = angle; }
  std::map<int, double> errors, angles;
};

// A cutting head whose steering point (grid) the test sets; its frame is the grid's.
class SteeringHead : public CCuttingHead {
public:
  explicit SteeringHead(CXMLMachineFile& file) : CCuttingHead(L"Cutting Head", file) {}
  // Answers every request with the same point and reports success, whatever point is named and
  // whatever the flag says.
  bool GetPOI(CString, CGeoPoint& point, bool) override
  {
    point = steering;
    return true;
  }
  CGeoPoint steering{0.0, 0.0, 0.0};
};

// Puts both inputs of the steering calculation in the test's hands: the point, through the
// replaced head, and the heading, through `Bearing()`. The default of 0 points north, the
// direction in which the road's straight lead runs.
class SteeringMill : public TestMillingMachine {
public:
  using TestMillingMachine::TestMillingMachine;
  // Swaps the machine's head for one whose point the test sets. Screed, cutting head and implement
  // all refer to one object, so the old head is deleted once and all three pointers are moved to
  // the new one; a pointer left behind would dangle. `SetupScreed` runs again because the new head
  // has not been through the setup made for the old one. The machine owns the new head, and the
  // returned pointer is only for setting its point.
  SteeringHead* UseSteeringHead(CXMLMachineFile& file)
  {
    auto* head = new SteeringHead(file);
    delete m_screed;
    m_screed = m_cuttingHead = head;
    m_implement = head;
    SetupScreed();
    return head;
  }
  double bearing = 0.0;
  double Bearing() override { return bearing; }
};

TEST(MillingMachine, OnTheRoadtecItsFourTracksSendTheCrossTrackErrorsOfAStraightRoad)
{
  auto file = PaverFile(MillFile(L"Roadtec"));
  SteeringMill mill(L"Paver 3", *file);
  mill.UpdateParametersFromXML(*file);
  ASSERT_NE(mill.FourTrack(), nullptr) << "the file's propulsion is the four-track";
  ASSERT_FALSE(mill.FourTrack()->RadiusSteering());
  ASSERT_NE(dynamic_cast<CRoadtec*>(mill.SteeringControl()), nullptr);
  SteeringHead* head = mill.UseSteeringHead(*file);
  auto road = steeringtest::StraightRoad();
  ASSERT_NE(road, nullptr);
  mill.SetSteeringSurface(road.get(), false);
  // The four-track sends to a controller of the test's (the machine keeps its own).
  RecordingRoadtec roadtec(*file);
  mill.FourTrack()->SetControlInterface(&roadtec);

  // Heading along the road, the steering point 0.12 m right of the centre line: the same error
  // ahead and behind, no leg angle on a straight.
  std::vector<double> fronts;
  for (double offset : {0.12, -0.05}) {
    SCOPED_TRACE(offset);
    // Emptied for each offset, so the count of two below cannot be met by values left from the
    // pass before.
    roadtec.errors.clear();
    roadtec.angles.clear();
    head->steering = steeringtest::OnLead(60.0, offset);
    // `CalcSteering` takes its point by non-const reference; passing a copy keeps the head's own
    // point as the test set it.
    CGeoPoint point = head->steering;
    mill.CalcSteering(point);
    ASSERT_EQ(roadtec.errors.size(), 2u);
    for (const auto& [position, error] : roadtec.errors)
      EXPECT_NEAR(std::fabs(error), std::fabs(offset), 1e-6) << "position " << position;
    // The map is sorted by position, so with two entries the first and the last are the two ends
    // of the machine.
    EXPECT_NEAR(roadtec.errors.begin()->second, std::prev(roadtec.errors.end())->second, 1e-9);
    fronts.push_back(roadtec.errors.begin()->second);
    for (const auto& [position, angle] : roadtec.angles)
      EXPECT_NEAR(angle, 0.0, 1e-9) << "position " << position;
  }
  // The errors of the two sides of the line differ in sign.
  ASSERT_EQ(fronts.size(), 2u);
  // Only the magnitudes were compared above, so the sign is tested here without fixing which side
  // is positive. Errors of 0.12 and -0.05 give a product of -0.006, and so do -0.12 and 0.05; two
  // errors of the same sign would give a positive one.
  EXPECT_LT(fronts[0] * fronts[1], 0.0);
  // The recording controller and the road are declared after the mill and are destroyed before it,
  // so the tracks get the machine's own controller back and the mill lets go of the road first.
  mill.FourTrack()->SetControlInterface(mill.SteeringControl());
  mill.SetSteeringSurface(nullptr, false);
}

} // namespace milling_machine_test
