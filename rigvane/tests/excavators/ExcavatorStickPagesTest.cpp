// The excavator's stick page and frame-sensors page in the running setup wizard: the stick
// sensor list against the test hub (free nodes and the stick's own, the roles of each node) and
// without the hub (only the stored node, in the forms of its id), the chosen node filling the
// stick inclinometer from the hub, CONFIGURE following the choice, an empty stick length keeping
// the page; the frame-sensors page recording every stored node's place and the chosen body node,
// and writing the record back as it was.
#include "rigvane/excavators/ExcavatorStickPages.h"

#include "dovrel/tests/support/hub/HubFactory.h"
#include "dovrel/tests/support/hub/TestHub.h"
#include "dovrel/vendrak/DataMessages.h"
#include "rigvane/excavators/ExcavatorBoomAndSensorsDlg.h"
#include "rigvane/tests/excavators/ExcavatorPagesTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace excavator_stick_pages_test {

using namespace std::chrono_literals;
using Stick = CExcavatorStickDlg;
using Frame = CExcavatorKomatsuDO1BodyDlg;

std::vector<std::wstring> Entries(VU21ComboBox& combo)
{
  std::vector<std::wstring> texts;
  for (int i = 0; i < combo.GetCount(); ++i) {
    CString text;
    combo.GetLBText(i, text);
    texts.emplace_back(text.GetString());
  }
  return texts;
}

std::wstring Selection(VU21ComboBox& combo)
{
  CString text;
  if (combo.GetCurSel() >= 0)
    combo.GetLBText(combo.GetCurSel(), text);
  return text.GetString();
}

class ExcavatorStickPagesTest : public excavatorpagetest::ExcavatorPagesFixture {
protected:
  void SetUp() override
  {
    ExcavatorPagesFixture::SetUp();
    UseMetres();
  }
  void TearDown() override
  {
    CloseWizard();
    factory.reset();
    ExcavatorPagesFixture::TearDown();
  }
  // The test hub with node 12 free and node 13 taken.
  void StartHub()
  {
    hub.SetSensor(vendrak::SensorInfo(2, true, vendrak::kCapAttitude, "frame", "acs80", true, 12));
    hub.SetSensor(vendrak::SensorInfo(3, false, vendrak::kCapAttitude, "arm", "acs80", true, 13));
    factory = vendraktest::ConnectedFactory(hub, vendraktest::FreeUdpPort(), now, 20s);
    ASSERT_NE(factory, nullptr);
    ASSERT_TRUE(vendraktest::RefreshSensorList(*factory, 20s));
  }
  Stick* OpenStick(const wchar_t* sensorInput)
  {
    return OpenOnMade<Stick>([this, sensorInput] {
      CRigvanePage::m_sensorInput = sensorInput;
      auto* page = new Stick();
      page->SetSensorFactory(factory.get());
      return page;
    });
  }
  static void Choose(CWnd& page, UINT comboId, int index)
  {
    HWND combo = ::GetDlgItem(page.m_hWnd, static_cast<int>(comboId));
    ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    ::SendMessageW(page.m_hWnd, WM_COMMAND, MAKEWPARAM(comboId, CBN_SELENDOK),
                   reinterpret_cast<LPARAM>(combo));
    dlgtest::Pump();
  }
  static bool Shown(CWnd& page, UINT id)
  {
    return ::IsWindowVisible(::GetDlgItem(page.m_hWnd, static_cast<int>(id)));
  }

  vendraktest::TestHub hub;
  std::atomic<std::int64_t> now{1000};
  std::unique_ptr<vendrak::CSensorFactory> factory;
};

TEST_F(ExcavatorStickPagesTest, WithTheHubTheListOffersFreeNodesAndTheSticksOwn)
{
  StartHub();
  XMLExcavator stored;
  stored.StickSensor.NodeID = 13;
  stored.StickLength = 2.75;
  WriteExcavator(stored);
  Stick* page = OpenStick(L"Vendrak");
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(Text(SheetWindow()), L"Excavator Stick");
  EXPECT_DOUBLE_EQ(page->LengthEdit().m_value, 2.75);
  EXPECT_EQ(Entries(page->SensorCombo()), (std::vector<std::wstring>{L"?", L"12 ", L"13 "}));
  // Opening the drop-down rebuilds the list with the placements known now, keeping the choice.
  CRigvanePage::SetSensorPlacement(excavator_sensors::kStick, 13);
  HWND combo = ::GetDlgItem(page->m_hWnd, Stick::kSensor);
  ::SendMessageW(page->m_hWnd, WM_COMMAND, MAKEWPARAM(Stick::kSensor, CBN_DROPDOWN),
                 reinterpret_cast<LPARAM>(combo));
  dlgtest::Pump();
  EXPECT_EQ(Entries(page->SensorCombo()), (std::vector<std::wstring>{L"?", L"12 ", L"13 Stick"}));
  EXPECT_EQ(Selection(page->SensorCombo()), L"13 Stick");
  EXPECT_TRUE(Shown(*page, Stick::kConfigure));

  // Choosing node 12 moves the stick's placement; leaving fills the record from the hub.
  Choose(*page, Stick::kSensor, 1);
  EXPECT_EQ(CRigvanePage::SensorPlacements(12, false), L"Stick");
  Retype(*page, Stick::kLength, L"3.1");
  PressNext();
  ASSERT_EQ(ActivePage(), after);
  const XMLExcavator read = ReadExcavator();
  EXPECT_DOUBLE_EQ(read.StickLength, 3.1);
  EXPECT_EQ(read.StickSensor.NodeID, 12u);
  EXPECT_EQ(read.StickSensor.Name, L"frame");
  EXPECT_EQ(read.StickSensor.Type, L"acs80");
  EXPECT_EQ(read.StickSensor.Termination, 0);
}

TEST_F(ExcavatorStickPagesTest, WithoutTheHubTheListHoldsOnlyTheStoredNode)
{
  const struct {
    DWORD node;
    std::vector<std::wstring> entries;
    DWORD data; // of the stored node's entry
  } cases[] = {
      {0, {L"?"}, 0},
      {0xFFFFFFFFu, {L"?"}, 0}, // -1: no node
      {7, {L"?", L"07 "}, 7},
      {1234, {L"?", L"234 "}, 1234u | excavator_sensors::kNotOnHub},
      {0xFFFFFFFDu, {L"?", L"*93 "}, 0xFFFFFFFDu | excavator_sensors::kNotOnHub}, // -3
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.node);
    CloseWizard();
    XMLExcavator stored;
    stored.StickSensor.NodeID = c.node;
    WriteExcavator(stored);
    Stick* page = OpenStick(L"DO1");
    ASSERT_NE(page, nullptr);
    VU21ComboBox& combo = page->SensorCombo();
    EXPECT_EQ(Entries(combo), c.entries);
    EXPECT_EQ(combo.GetCurSel(), static_cast<int>(c.entries.size()) - 1) << "the stored node is selected";
    EXPECT_EQ(Shown(*page, Stick::kConfigure), c.entries.size() > 1);
    if (c.entries.size() < 2)
      continue;
    EXPECT_EQ(combo.GetItemData(1), c.data);
    // Choosing "?" hides CONFIGURE and clears the stick's node.
    Choose(*page, Stick::kSensor, 0);
    EXPECT_FALSE(Shown(*page, Stick::kConfigure));
    PressNext();
    ASSERT_EQ(ActivePage(), after);
    EXPECT_EQ(ReadExcavator().StickSensor.NodeID, 0u);
  }
}

TEST_F(ExcavatorStickPagesTest, LeavingThePageOfAnotherInputMakesNoHubFactory)
{
  vendrak::CSensorFactory::DestroyInstance();
  XMLExcavator stored;
  stored.StickSensor.NodeID = 7;
  WriteExcavator(stored);
  Stick* page = OpenStick(L"DO1"); // no factory of the test's: the page would take the process's
  ASSERT_NE(page, nullptr);
  Retype(*page, Stick::kLength, L"2.5");
  PressNext();
  ASSERT_EQ(ActivePage(), after);
  EXPECT_EQ(ReadExcavator().StickSensor.NodeID, 7u) << "the stored node is kept";
  EXPECT_FALSE(vendrak::CSensorFactory::HasInstance()) << "a factory was made for a non-hub input";
  vendrak::CSensorFactory::DestroyInstance();
}

TEST_F(ExcavatorStickPagesTest, AnEmptyStickLengthKeepsThePage)
{
  WriteExcavator(XMLExcavator{});
  Stick* page = OpenStick(L"DO1");
  ASSERT_NE(page, nullptr);
  const std::wstring before = FileText();
  Retype(*page, Stick::kLength, L"");
  PressNext();
  EXPECT_EQ(ActivePage(), page);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"Measurement information is not complete !");
  EXPECT_EQ(FileText(), before);
}

TEST_F(ExcavatorStickPagesTest, TheFrameSensorsPageRecordsEveryPlacementAndStoresNothing)
{
  XMLExcavator stored;
  stored.BodySensor.NodeID = 5;
  stored.BoomSensor.NodeID = 6;
  stored.SecondaryBoomSensor.NodeID = 7;
  stored.StickSensor.NodeID = 8;
  stored.BucketSensor.NodeID = 9;
  XMLExcavatorAttachment other, current;
  other.Name = L"Ditch";
  other.TiltSensor.NodeID = 11;
  current.Name = L"Grading";
  current.TiltSensor.NodeID = 10;
  stored.Attachments = {other, current};
  stored.CurrentBucket = L"Grading";
  WriteExcavator(stored);
  Frame* page = OpenOn<Frame>();
  ASSERT_NE(page, nullptr);
  const XMLExcavator before = ReadExcavator();
  EXPECT_EQ(Text(SheetWindow()), L"Excavator Frame/Sensors");
  const struct {
    DWORD node;
    const wchar_t* role;
  } placed[] = {{5, L"Body"},       {6, L"Boom"},         {7, L"Secondary"}, {8, L"Stick"},
                {9, L"Attachment"}, {10, L"Tilt bucket"}, {11, L""}};
  for (const auto& p : placed)
    EXPECT_EQ(CRigvanePage::SensorPlacements(p.node, false), p.role) << p.node;

  // A chosen body node is placed; CONFIGURE follows the choice.
  VU21ComboBox& combo = page->SensorCombo();
  combo.ResetContent();
  combo.AddString(L"?", 0, 0);
  combo.AddString(L"04 ", 0, 4u | excavator_sensors::kNotOnHub);
  Choose(*page, Frame::kSensor, 1);
  EXPECT_EQ(CRigvanePage::SensorPlacements(4, false), L"Body");
  EXPECT_TRUE(Shown(*page, Frame::kConfigure));
  Choose(*page, Frame::kSensor, 0);
  EXPECT_FALSE(Shown(*page, Frame::kConfigure));
  PressNext();
  ASSERT_EQ(ActivePage(), after);
  EXPECT_TRUE(ReadExcavator() == before) << "the record is written back as it was";

  // A file without an excavator record gets one.
  CloseWizard();
  file.reset();
  XMLExcavator none;
  ASSERT_FALSE(File().ExtractRecord(none));
  ASSERT_NE(OpenOn<Frame>(), nullptr);
  PressNext();
  ASSERT_EQ(ActivePage(), after);
  EXPECT_TRUE(File().ExtractRecord(none));
}

} // namespace excavator_stick_pages_test
