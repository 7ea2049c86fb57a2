// The light truck's setup pages in a wizard sheet on the headless screen: what the reference-point
// and dimensions pages show for a new file and write when left, the antenna model's vertical
// offset between the shown Below and the stored Above, the refusal of Next while an edit is empty,
// and the options page's starting choices and tilt-sensor list, with a hub on loopback.
#include "rigvane/haul/LightTruckPages.h"

#include "rigvane/haul/LightTruck.h"
#include "rigvane/setup/TiltSensorList.h"

#include "dovrel/gnss/AntennaFactory.h"
#include "dovrel/gnss/GNSSAntenna.h"
#include "dovrel/gnss/GPS.h"
#include "dovrel/gnss/GenericNMEAGPS.h"
#include "dovrel/gnss/ReceiverVariants.h"
#include "dovrel/tests/laser/SorvikTxDialogsTestSupport.h"
#include "dovrel/tests/support/hub/TestHub.h"
#include "dovrel/vendrak/ControlMessages.h"
#include "dovrel/vendrak/DataMessages.h"
#include "dovrel/vendrak/SensorFactory.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/machinefile/XMLControllerSettings.h"
#include "pemrin/machinefile/XMLGeometryRecords.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "pemrin/tests/DialogTestSupport.h"
#include "rigvane/tests/setup/GnssPagesTestSupport.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace lighttruck_pages_test {

using namespace std::chrono_literals;

// Half the last digit the length edits show in metres.
constexpr double kShownPrecision = 5e-4 + 1e-9;

double VOffsetOf(const std::wstring& identifier)
{
  std::unique_ptr<CGNSSAntenna> antenna(CAntennaFactory::Instance()->CreateAntenna(identifier));
  return antenna->VOffset();
}

std::wstring DefaultAntenna()
{
  std::unique_ptr<CGNSSAntenna> antenna(CAntennaFactory::Instance()->CreateAntenna(std::wstring()));
  return antenna->Identifier();
}

template <class Page> class LightTruckPage : public gnsspagetest::GnssPageFixture<Page> {
protected:
  using Base = gnsspagetest::GnssPageFixture<Page>;
  void SetUp() override
  {
    Base::SetUp();
    CQuantityUnits::Instance()->SetLength(length_Meters);
  }
  XMLOffset3D Stored(const wchar_t* name)
  {
    XMLOffset3D record;
    record.Name = name;
    EXPECT_TRUE(this->file->ExtractRecord(record, 0)) << CStringA(name).GetString();
    return record;
  }
  void Store(const wchar_t* name, double above, double ahead, double right)
  {
    XMLOffset3D record;
    record.Name = name;
    record.Above = above;
    record.Ahead = ahead;
    record.Right = right;
    ASSERT_TRUE(this->file->CreateRecord(record));
  }
  // On a fresh page for each edit in turn, that edit emptied: Next is refused with the message,
  // then `after` runs.
  void EachEmptyEditRefusesNext(std::initializer_list<CLengthEdit& (Page::*)()> edits,
                                const std::function<void()>& after = {})
  {
    for (auto edit : edits) {
      this->Fresh();
      this->Open();
      CLengthEdit& cleared = ((*this->page).*edit)();
      cleared.m_value = GEO_UNSET;
      ::SetWindowTextW(cleared.m_hWnd, L"");
      EXPECT_EQ(this->page->OnWizardNext(), -1);
      ASSERT_EQ(this->boxes.size(), 1u);
      EXPECT_EQ(this->boxes[0].text, L"Measurement information is not complete !");
      if (after)
        after();
    }
  }
};

// The page's picture as painted: a pixel of the cab's side at (90, 75) of the picture, its corner
// (pure blue, left out) and the page just above the picture.
struct PaintedPicture {
  COLORREF cab = CLR_INVALID, corner = CLR_INVALID, beside = CLR_INVALID;
};

PaintedPicture Paint(CLightTruckMeasurePage& page)
{
  ::InvalidateRect(page.m_hWnd, nullptr, TRUE);
  ::UpdateWindow(page.m_hWnd);
  dlgtest::Pump();
  const RECT& frame = page.PictureRect();
  PaintedPicture painted;
  HDC dc = ::GetDC(page.m_hWnd);
  painted.cab = ::GetPixel(dc, frame.left + 90, frame.top + 75);
  painted.corner = ::GetPixel(dc, frame.left, frame.top);
  painted.beside = ::GetPixel(dc, frame.left, frame.top - 1);
  ::ReleaseDC(page.m_hWnd, dc);
  return painted;
}

void ExpectThePictureAtItsFrame(CLightTruckMeasurePage& page)
{
  ASSERT_TRUE(page.PictureLoaded());
  RECT place{};
  ::GetWindowRect(::GetDlgItem(page.m_hWnd, CLightTruckMeasurePage::kPicture), &place);
  ::MapWindowPoints(nullptr, page.m_hWnd, reinterpret_cast<POINT*>(&place), 2);
  EXPECT_EQ(page.PictureRect().left, place.left);
  EXPECT_EQ(page.PictureRect().top, place.top);
  const PaintedPicture painted = Paint(page);
  EXPECT_EQ(painted.cab, CLightTruck::kBodyColor);
  EXPECT_NE(painted.corner, RGB(0, 0, 255));
  EXPECT_EQ(painted.corner, painted.beside);
}

// ---- Dimensions ----

using LightTruckDimensionsPage = LightTruckPage<CLightTruckDimsDlg>;

TEST_F(LightTruckDimensionsPage, ANewFileShowsTheReferencePickUpAndWritesItOnLeaving)
{
  Open();
  EXPECT_DOUBLE_EQ(page->Below().m_value, 1.79);
  EXPECT_DOUBLE_EQ(page->Ahead().m_value, 1.8);
  EXPECT_DOUBLE_EQ(page->Right().m_value, 0.822);
  EXPECT_DOUBLE_EQ(page->Length().m_value, 5.044);
  EXPECT_DOUBLE_EQ(page->Width().m_value, 1.644);
  EXPECT_DOUBLE_EQ(page->Height().m_value, 1.69);
  EXPECT_EQ(TextOf(CLightTruckMeasurePage::kBelowLabel), L"Below (1)");
  EXPECT_EQ(TextOf(CLightTruckDimsDlg::kLengthLabel), L"Length (6)");
  EXPECT_EQ(TextOfSheet(), L"Light Truck Dimensions");
  Leave();
  const XMLOffset3D bumper = Stored(L"FrontRightBumper");
  EXPECT_DOUBLE_EQ(bumper.Above, 1.79);
  EXPECT_DOUBLE_EQ(bumper.Ahead, 1.8);
  EXPECT_DOUBLE_EQ(bumper.Right, 0.822);
  EXPECT_EQ(bumper.StringID, 0);
  XMLVehicleDimensions dimensions;
  ASSERT_TRUE(file->ExtractRecord(dimensions, 0));
  EXPECT_DOUBLE_EQ(dimensions.Length, 5.044);
  EXPECT_DOUBLE_EQ(dimensions.Width, 1.644);
  EXPECT_DOUBLE_EQ(dimensions.Height, 1.69);
}

// The truck from the side and in plan with the numbered marks, at the hidden frame's place.
TEST_F(LightTruckDimensionsPage, ThePictureIsPaintedAtItsFrameWithBlueLeftOut)
{
  Open();
  ExpectThePictureAtItsFrame(*page);
}

TEST_F(LightTruckDimensionsPage, TheFilesValuesAreShownAndWhatIsTypedIsWritten)
{
  Store(L"FrontRightBumper", 1.5, 2.25, 0.9);
  XMLVehicleDimensions dimensions;
  dimensions.Length = 6.0;
  dimensions.Width = 2.0;
  dimensions.Height = 1.9;
  ASSERT_TRUE(file->CreateRecord(dimensions));
  Open();
  EXPECT_DOUBLE_EQ(page->Below().m_value, 1.5);
  EXPECT_DOUBLE_EQ(page->Ahead().m_value, 2.25);
  EXPECT_DOUBLE_EQ(page->Right().m_value, 0.9);
  EXPECT_DOUBLE_EQ(page->Length().m_value, 6.0);
  page->Ahead().m_value = 2.5;
  page->Width().m_value = 2.2;
  Leave();
  const XMLOffset3D bumper = Stored(L"FrontRightBumper");
  EXPECT_DOUBLE_EQ(bumper.Ahead, 2.5);
  EXPECT_DOUBLE_EQ(bumper.Above, 1.5);
  XMLVehicleDimensions written;
  ASSERT_TRUE(file->ExtractRecord(written, 0));
  EXPECT_DOUBLE_EQ(written.Width, 2.2);
  EXPECT_DOUBLE_EQ(written.Length, 6.0);
}

TEST_F(LightTruckDimensionsPage, AnEmptyEditRefusesNextAndWritesNothing)
{
  EachEmptyEditRefusesNext({&CLightTruckDimsDlg::Below, &CLightTruckDimsDlg::Right, &CLightTruckDimsDlg::Ahead,
                            &CLightTruckDimsDlg::Width, &CLightTruckDimsDlg::Height, &CLightTruckDimsDlg::Length},
                           [this] {
                             Leave();
                             XMLOffset3D bumper;
                             bumper.Name = L"FrontRightBumper";
                             EXPECT_FALSE(file->ExtractRecord(bumper, 0)) << "no measurement from an empty edit";
                           });
  Fresh();
  Open();
  EXPECT_EQ(page->OnWizardNext(), 1);
  EXPECT_TRUE(boxes.empty());
}

// ---- Reference point ----

using LightTruckReferencePage = LightTruckPage<CLightTruckDlg>;

TEST_F(LightTruckReferencePage, ANewFileShowsThePointFromTheAntennaAndWritesThePrimaryRecordBack)
{
  Open();
  const double vOffset = VOffsetOf(DefaultAntenna());
  EXPECT_DOUBLE_EQ(page->Ahead().m_value, -0.305);
  EXPECT_DOUBLE_EQ(page->Right().m_value, -0.61);
  EXPECT_DOUBLE_EQ(page->Below().m_value, -vOffset);
  EXPECT_EQ(TextOf(CLightTruckDlg::kAntennaLabel), L"Antenna");
  EXPECT_EQ(TextOfSheet(), L"Light Truck Reference Point");
  Leave();
  const XMLOffset3D primary = Stored(L"Primary");
  // Within the edit's millimetre display, which the focused edit reads back.
  EXPECT_NEAR(primary.Above, 0.0, kShownPrecision);
  EXPECT_DOUBLE_EQ(primary.Ahead, 0.305);
  EXPECT_DOUBLE_EQ(primary.Right, 0.61);
  XMLGPS cab;
  ASSERT_TRUE(Read(cab, L"Cab", CGPS::StaticIdentifier()));
  EXPECT_EQ(cab.MountedOn, CString(L"Cab"));
  EXPECT_EQ(cab.Antenna.Name, CString(L"Cab"));
  EXPECT_EQ(std::wstring(cab.Antenna.Type.GetString()), DefaultAntenna());
  EXPECT_TRUE(cab.SecondAntenna.Name.IsEmpty());
}

TEST_F(LightTruckReferencePage, ThePictureIsPaintedAtItsFrameWithBlueLeftOut)
{
  Open();
  ExpectThePictureAtItsFrame(*page);
}

TEST_F(LightTruckReferencePage, AnotherAntennaKeepsBelowAndMovesTheStoredAboveByTheOffsetsDifference)
{
  Store(L"Primary", 1.2, 0.4, -0.3);
  Open();
  const std::wstring first = DefaultAntenna();
  const double shownBelow = page->Below().m_value;
  EXPECT_DOUBLE_EQ(shownBelow, -1.2 - VOffsetOf(first));
  EXPECT_DOUBLE_EQ(page->Ahead().m_value, -0.4);
  EXPECT_DOUBLE_EQ(page->Right().m_value, 0.3);
  // The model whose vertical offset differs most from the first one's.
  VU21ComboBox& combo = page->AntennaCombo();
  int other = -1;
  std::wstring otherId;
  double widest = 0.0;
  for (int i = 0; i < combo.GetCount(); ++i) {
    const std::wstring id = CAntennaFactory::Instance()->Identifier(static_cast<UINT>(combo.GetItemData(i)));
    if (std::abs(VOffsetOf(id) - VOffsetOf(first)) > widest) {
      widest = std::abs(VOffsetOf(id) - VOffsetOf(first));
      other = i;
      otherId = id;
    }
  }
  ASSERT_GT(widest, 10 * kShownPrecision) << "the catalogue lists antennas of clearly different offsets";
  ChooseItem(CLightTruckDlg::kAntenna, other);
  EXPECT_DOUBLE_EQ(page->Below().m_value, shownBelow) << "Below stays on screen";
  Leave();
  const XMLOffset3D primary = Stored(L"Primary");
  EXPECT_NEAR(primary.Above, 1.2 + VOffsetOf(first) - VOffsetOf(otherId), kShownPrecision);
  EXPECT_DOUBLE_EQ(primary.Ahead, 0.4);
  EXPECT_DOUBLE_EQ(primary.Right, -0.3);
  XMLGPS cab;
  ASSERT_TRUE(Read(cab, L"Cab", CGPS::StaticIdentifier()));
  EXPECT_EQ(std::wstring(cab.Antenna.Type.GetString()), otherId);

  // Back on the page, the stored antenna is shown and Below is what it was.
  Enter();
  EXPECT_EQ(CAntennaFactory::Instance()->Identifier(static_cast<UINT>(combo.GetCurSelItemData())), otherId);
  EXPECT_NEAR(page->Below().m_value, shownBelow, kShownPrecision);
}

TEST_F(LightTruckReferencePage, TheGenericNMEAReceiverFiltersTheCatalogueItsOwnWay)
{
  struct Case {
    CString type;
    std::pair<WORD, WORD> filter;
  };
  const Case cases[] = {
      {CGenericNMEAGPS::StaticIdentifier(), {256, 144}},
      {CGPS::StaticIdentifier(), {0, 400}},
      {CHalvexSBASGPS::StaticIdentifier(), {0, 400}},
      {CHalvexCodeDifferentialGPS::StaticIdentifier(), {0, 400}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CLightTruckDlg::AntennaFilter(c.type), c.filter) << CStringA(c.type).GetString();

  // The page's list is the catalogue's for that pair.
  page->m_receiverType = CGenericNMEAGPS::StaticIdentifier();
  Open();
  VU21ComboBox expected;
  ASSERT_TRUE(expected.Create(WS_CHILD | CBS_DROPDOWNLIST, CRect(0, 0, 100, 100), page.get(), 4001));
  CAntennaFactory::Instance()->PopulateCombo(expected, std::wstring(), 256, 144);
  EXPECT_EQ(dlgtest::ComboItems(page->AntennaCombo()), dlgtest::ComboItems(expected));
}

TEST_F(LightTruckReferencePage, AnEmptyEditRefusesNext)
{
  EachEmptyEditRefusesNext({&CLightTruckDlg::Below, &CLightTruckDlg::Right, &CLightTruckDlg::Ahead});
}

// ---- Options ----

class LightTruckOptionsPage : public LightTruckPage<CLightTruckOptionsDlg> {
protected:
  void Fresh() override
  {
    LightTruckPage::Fresh();
    CLightTruckOptionsDlg::FillChoices(*page);
  }
  void TearDown() override
  {
    LightTruckPage::TearDown();
    if (vendrak::CSensorFactory::HasInstance())
      vendrak::CSensorFactory::DestroyInstance();
    vendrak::CSensorFactory::SetInstanceSettings({});
  }
  // The file names the test's hub (so the page reaches nothing beyond loopback), quickly retried.
  void HubRecord()
  {
    vendrak::CSensorFactory::Settings quick;
    quick.connectRetryMs = 5;
    quick.dataSelectMs = 5;
    vendrak::CSensorFactory::SetInstanceSettings(quick);
    XMLVendrak record;
    record.IpAddr = L"127.0.0.1";
    record.TcpPort = hub.ControlPort();
    record.UdpPort = vendraktest::FreeUdpPort();
    ASSERT_TRUE(file->CreateRecord(record));
  }
  void Parameters(const wchar_t* position, const wchar_t* sensor)
  {
    XMLMachine parameters;
    ASSERT_TRUE(file->ExtractMachineParameters(parameters));
    parameters.CurrentPositionInput = position;
    parameters.CurrentSensorInput = sensor;
    ASSERT_TRUE(file->ModifyMachineParameters(parameters));
  }
  void Node(DWORD node)
  {
    XMLInclinometer record;
    record.NodeID = node;
    ASSERT_TRUE(file->CreateRecord(record));
  }
  std::vector<std::wstring> TiltItems() { return dlgtest::ComboItems(page->TiltSensorList()); }
  bool ConfigureShown()
  {
    return page->ConfigureButton() && ::IsWindowVisible(page->ConfigureButton()->m_hWnd) != FALSE;
  }
  // The sensor input chosen again: the list is refilled from the hub as it is now.
  void ChooseSensorInputAgain() { ChooseItem(CMachineOptionsDlg::kAuxiliarySystem, page->AuxiliarySystemCombo().GetCurSel()); }

  vendraktest::TestHub hub;
};

TEST_F(LightTruckOptionsPage, ANewFileStartsFromTheGenericInputAndTheTiltSensorWithNoSensorListed)
{
  HubRecord();
  Open();
  EXPECT_EQ(page->m_storedPositionInput, CString(L"Generic"));
  EXPECT_EQ(page->m_storedSensorInput, CString(L"Brelnik"));
  EXPECT_EQ(sorviktxtest::Chosen(page->m_hWnd, CMachineOptionsDlg::kPositionInput), L"Custom");
  EXPECT_EQ(TiltItems(), (std::vector<std::wstring>{L"?"}));
  EXPECT_EQ(page->TiltSensorList().GetCurSel(), 0);
  EXPECT_FALSE(ConfigureShown());
  EXPECT_FALSE(Shown(CMachineOptionsDlg::kControlInterface));
  EXPECT_FALSE(Shown(CLightTruckOptionsDlg::kControlInterfaceLabel));
  EXPECT_EQ(TextOf(CLightTruckOptionsDlg::kPositionInputLabel), L"Position Input :");
  EXPECT_EQ(TextOf(CLightTruckOptionsDlg::kSensorInputLabel), L"Sensor Input :");
  EXPECT_EQ(TextOf(CLightTruckOptionsDlg::kTiltSensorLabel), L"Sensor ID (body)");
  EXPECT_EQ(TextOfSheet(), L"Light Truck Options");
}

TEST_F(LightTruckOptionsPage, ARecordNodeNoHubSensorCarriesIsListedAsItsNumberAndChosen)
{
  HubRecord();
  Node(7);
  Open();
  EXPECT_EQ(TiltItems(), (std::vector<std::wstring>{L"?", L"7"}));
  EXPECT_EQ(page->TiltSensorList().GetCurSel(), 1);
  EXPECT_TRUE(ConfigureShown());
  EXPECT_EQ(page->Inclinometer().NodeID, 7u);
}

TEST_F(LightTruckOptionsPage, TheHubsTiltSensorsAreListedByNameAndNode)
{
  struct Case {
    DWORD recordNode;
    std::vector<std::wstring> items;
    int chosen;
  };
  const Case cases[] = {
      // An absent sensor is listed only as the record's node; other types never.
      {0, {L"?", L"Body(03)", L"04"}, 0},
      // The hub knows no node of a sensor it does not report present: the record's node shows
      // as its number.
      {6, {L"?", L"Body(03)", L"04", L"6"}, 3},
      {3, {L"?", L"Body(03)", L"04"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.recordNode);
    Fresh();
    hub.ClearSensors();
    hub.SetSensor(vendrak::SensorInfo(21, true, vendrak::kCapAttitude, "Body", "acs360", true, 3));
    hub.SetSensor(vendrak::SensorInfo(22, true, vendrak::kCapAttitude, "", "acs80", true, 4));
    hub.SetSensor(vendrak::SensorInfo(23, true, vendrak::kCapAttitude, "Boom", "imu9", true, 5));
    hub.SetSensor(vendrak::SensorInfo(24, true, vendrak::kCapAttitude, "Rear", "acs360", false, 6));
    HubRecord();
    if (c.recordNode != 0)
      Node(c.recordNode);
    Parameters(L"Generic", L"Vendrak");
    Open();
    ASSERT_EQ(sorviktxtest::Chosen(page->m_hWnd, CMachineOptionsDlg::kAuxiliarySystem), L"Dostrel/Farnook");
    // The hub's list arrives after its connection: the list is refilled until it holds it.
    EXPECT_TRUE(testsupport::WaitFor(
        [&] {
          ChooseSensorInputAgain();
          return TiltItems() == c.items;
        },
        10s));
    EXPECT_EQ(TiltItems(), c.items);
    EXPECT_EQ(page->TiltSensorList().GetCurSel(), c.chosen);
    EXPECT_EQ(ConfigureShown(), c.chosen > 0);
  }
}

// The list's refill as the options pages share it, on the light truck page's list: a record node
// no hub sensor carries is listed as its number; with the sensor selected before wanted, the
// number takes the selection only where the page asks it to (the light truck's rule), else the
// selected sensor keeps it (the dozer's); with the record's node wanted, its sensor is chosen.
using TiltSensorListOnTheHub = LightTruckOptionsPage;

TEST_F(TiltSensorListOnTheHub, EachPagesRuleChoosesItsSelection)
{
  hub.SetSensor(vendrak::SensorInfo(21, true, vendrak::kCapAttitude, "Body", "acs360", true, 3));
  hub.SetSensor(vendrak::SensorInfo(22, true, vendrak::kCapAttitude, "", "acs80", true, 4));
  HubRecord();
  Parameters(L"Generic", L"Vendrak");
  Open();
  ASSERT_TRUE(testsupport::WaitFor(
      [&] {
        ChooseSensorInputAgain();
        return TiltItems().size() == 3;
      },
      10s));
  const auto noted = [](DWORD node, DWORD before, bool chosenYet) { return !chosenYet && node == before; };
  const auto record = [](DWORD wanted) {
    return [wanted](DWORD node, DWORD, bool chosenYet) { return !chosenYet && node == wanted; };
  };
  struct Case {
    const char* rule;
    DWORD recordNode;
    tilt_sensors::TakesSelection takes;
    bool plainNumberTakesSelection;
    std::vector<std::wstring> items;
    int chosen;
  };
  const Case cases[] = {
      {"noted sensor kept", 9, noted, false, {L"?", L"Body(03)", L"04", L"9"}, 1},
      {"number always chosen", 9, noted, true, {L"?", L"Body(03)", L"04", L"9"}, 3},
      {"record's sensor", 4, record(4), false, {L"?", L"Body(03)", L"04"}, 2},
      {"nothing wanted", 0, nullptr, true, {L"?", L"Body(03)", L"04"}, 0},
      {"null record node", tilt_sensors::kNullNode, nullptr, false, {L"?", L"Body(03)", L"04"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    page->TiltSensorList().SetCurSel(1); // Body(03) selected before the refill
    const int chosen =
        tilt_sensors::Fill(page->TiltSensorList(), true, c.recordNode, c.takes, c.plainNumberTakesSelection);
    EXPECT_EQ(chosen, c.chosen);
    EXPECT_EQ(page->TiltSensorList().GetCurSel(), c.chosen);
    EXPECT_EQ(TiltItems(), c.items);
    ChooseSensorInputAgain(); // the page's own list again: Body(03) and 04
  }
  // Without the hub as input only the record's node is listed.
  EXPECT_EQ(tilt_sensors::Fill(page->TiltSensorList(), false, 3, record(3), false), 1);
  EXPECT_EQ(TiltItems(), (std::vector<std::wstring>{L"?", L"3"}));
}

TEST_F(LightTruckOptionsPage, ConfigureTakesTheNodeWhichLeavingWritesAndTheChoicesGoToTheHeader)
{
  HubRecord();
  hub.SetSensor(vendrak::SensorInfo(21, true, vendrak::kCapAttitude, "Body", "acs360", true, 3));
  Parameters(L"Dostrel", L"Vendrak");
  XMLInclinometer record;
  record.Name = L"Body tilt";
  record.SerialNumber = 44;
  ASSERT_TRUE(file->CreateRecord(record));
  Open();
  ASSERT_TRUE(testsupport::WaitFor(
      [&] {
        ChooseSensorInputAgain();
        return TiltItems().size() == 2;
      },
      10s));
  ChooseItem(CLightTruckOptionsDlg::kTiltSensor, 1);
  EXPECT_TRUE(ConfigureShown());
  ClickButton(CLightTruckOptionsDlg::kConfigure);
  EXPECT_EQ(page->Inclinometer().NodeID, 3u);
  EXPECT_EQ(page->TiltSensorList().GetCurSel(), 1);
  Leave();
  XMLInclinometer written;
  ASSERT_TRUE(file->ExtractRecord(written, 0));
  EXPECT_EQ(written.NodeID, 3u) << "the chosen node reaches the file";
  EXPECT_EQ(written.Name, CString(L"Body tilt"));
  EXPECT_EQ(written.SerialNumber, 44u);
  XMLMachine parameters;
  ASSERT_TRUE(file->ExtractMachineParameters(parameters));
  EXPECT_EQ(parameters.CurrentPositionInput, CString(L"Dostrel"));
  EXPECT_EQ(parameters.CurrentSensorInput, CString(L"Vendrak"));

  // "None" has no tilt sensor: the list, its caption and CONFIGURE go.
  Enter();
  ChooseItem(CMachineOptionsDlg::kAuxiliarySystem, 1);
  EXPECT_FALSE(Shown(CLightTruckOptionsDlg::kTiltSensor));
  EXPECT_FALSE(Shown(CLightTruckOptionsDlg::kTiltSensorLabel));
  EXPECT_FALSE(ConfigureShown());
}

TEST_F(LightTruckOptionsPage, ConfigureOnTheQuestionMarkDoesNothing)
{
  HubRecord();
  Open();
  const XMLInclinometer before = page->Inclinometer();
  ClickButton(CLightTruckOptionsDlg::kConfigure);
  EXPECT_EQ(page->Inclinometer(), before);
  Leave();
  XMLInclinometer none;
  EXPECT_FALSE(file->ExtractRecord(none, 0)) << "an unchanged node writes no record";
}

} // namespace lighttruck_pages_test
