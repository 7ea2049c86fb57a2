// The custom machine's antennas page in a wizard sheet on the headless screen, with real clicks
// and keys: the in-line twin antenna forces "None" and hides the offsets; Next with an auxiliary
// antenna and an offset left empty shows "Null value not allowed" and stays; leaving writes the
// receiver "Custom GPS" (a new one with the wizard's comms defaults) and the custom record; and
// the page shows what the file holds when it comes back.
#include "rigvane/setup/CustomMachineSetupDlg.h"
#include "dovrel/gnss/AntennaFactory.h"
#include "dovrel/gnss/GPS.h"
#include "rigvane/tests/setup/CustomPagesTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace custompagestest;
using Page = CCustomMachineSetupDlg;

constexpr UINT kInLineTwinText = 15963; // the in-line twin antenna's display string

class CustomMachineSetupDlgTest : public CustomPagesFixture {
protected:
  void OpenPage() { Open(page); }
  // The index of the entry with item data `data` in the combo `id`, -1 when none has it.
  int IndexOf(UINT id, DWORD data)
  {
    auto* combo = static_cast<CComboBox*>(page.GetDlgItem(id));
    for (int i = 0; combo && i < combo->GetCount(); ++i)
      if (combo->GetItemData(i) == data)
        return i;
    return -1;
  }
  void Choose(UINT id, int index)
  {
    ASSERT_GE(index, 0);
    Pick(page.m_hWnd, id, index);
    dlgtest::Pump();
  }
  // The first primary antenna that is not an in-line twin.
  int OtherPrimary()
  {
    for (int i = 0; i < page.PrimaryAntenna().GetCount(); ++i) {
      const DWORD text = static_cast<DWORD>(page.PrimaryAntenna().GetItemData(i));
      if (CAntennaFactory::Instance()->Identifier(text).find(Page::kInLineTwin) == std::wstring::npos)
        return i;
    }
    return -1;
  }
  // The first auxiliary antenna after "None".
  void ChooseAux() { Choose(Page::kAuxAntenna, 1); }
  bool Shown(UINT id) { return ::IsWindowVisible(::GetDlgItem(page.m_hWnd, static_cast<int>(id))) != FALSE; }
  bool OffsetsShown()
  {
    bool any = false, all = true;
    for (UINT id : {Page::kOffsetGroup, Page::kOffsetRight, Page::kOffsetAhead, Page::kOffsetAbove,
                    Page::kRightLabel, Page::kAheadLabel, Page::kAboveLabel}) {
      any = any || Shown(id);
      all = all && Shown(id);
    }
    EXPECT_EQ(any, all) << "the offsets and their labels show together";
    return all;
  }
  // Empties the edit `id` as the user does: it takes the focus, then loses its text.
  void Empty(UINT id)
  {
    HWND edit = ::GetDlgItem(page.m_hWnd, static_cast<int>(id));
    ClickCentre(edit);
    ::SetWindowTextW(edit, L"");
  }
  XMLGPS Receiver()
  {
    XMLGPS gps;
    gps.Name = Page::kReceiverName;
    gps.Type = CGPS::StaticIdentifier();
    EXPECT_TRUE(file.ExtractRecord(gps, 0));
    return gps;
  }
  XMLCustomMachine Custom()
  {
    XMLCustomMachine custom;
    EXPECT_TRUE(file.ExtractRecord(custom, 0));
    return custom;
  }

  Page page;
};

TEST_F(CustomMachineSetupDlgTest, TheInLineTwinForcesNoneAndHidesTheOffsets)
{
  OpenPage();
  EXPECT_EQ(page.AuxAntenna().GetCurSel(), 0) << "a new machine has no auxiliary antenna";
  EXPECT_EQ(sorviktxtest::Chosen(page.m_hWnd, Page::kAuxAntenna), L"None");
  EXPECT_FALSE(OffsetsShown());
  ChooseAux();
  EXPECT_TRUE(OffsetsShown());
  EXPECT_EQ(page.OffsetRight().m_value, 1.0) << "the offsets start at 1 m right";
  EXPECT_EQ(page.OffsetAhead().m_value, 0.0);
  EXPECT_EQ(page.OffsetAbove().m_value, 0.0);

  Choose(Page::kPrimaryAntenna, IndexOf(Page::kPrimaryAntenna, kInLineTwinText));
  EXPECT_EQ(page.AuxAntenna().GetCurSel(), 0);
  EXPECT_FALSE(::IsWindowEnabled(page.AuxAntenna().m_hWnd));
  EXPECT_FALSE(OffsetsShown());
  Leave();
  EXPECT_FALSE(Custom().DualGPS);
  const XMLGPS gps = Receiver();
  EXPECT_EQ(gps.Antenna.Type, CString(Page::kInLineTwin));
  EXPECT_EQ(gps.Antenna.Name, CString(L"Primary Antenna"));
  EXPECT_TRUE(gps.SecondAntenna.Type.IsEmpty());
  EXPECT_TRUE(gps.SecondAntenna.Name.IsEmpty());

  Return();
  EXPECT_EQ(page.PrimaryAntenna().GetCurSelItemData(), kInLineTwinText);
  EXPECT_FALSE(::IsWindowEnabled(page.AuxAntenna().m_hWnd));
  Choose(Page::kPrimaryAntenna, OtherPrimary());
  EXPECT_TRUE(::IsWindowEnabled(page.AuxAntenna().m_hWnd)) << "another primary frees the auxiliary choice";
}

TEST_F(CustomMachineSetupDlgTest, NextRefusesAnAuxiliaryAntennaWithAnEmptyOffset)
{
  const struct {
    bool aux;
    UINT emptied; // 0: none
    bool refused;
  } cases[] = {
      {true, Page::kOffsetAhead, true},
      {true, Page::kOffsetRight, true},
      {true, Page::kOffsetAbove, true},
      {true, 0, false},
      {false, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.aux << " " << c.emptied);
    boxes.clear();
    OpenPage();
    if (c.aux)
      ChooseAux();
    if (c.emptied)
      Empty(c.emptied);
    PressSheetButton(ID_WIZNEXT);
    if (c.refused) {
      EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{L"Null value not allowed"});
      EXPECT_EQ(boxes.empty() ? 0u : boxes[0].type & 0xF0, static_cast<UINT>(MB_ICONSTOP));
    } else {
      EXPECT_TRUE(boxes.empty());
    }
    EXPECT_EQ(page.OnWizardNext(), c.refused ? -1 : 1);
    Close();
    FreshFile();
  }
}

TEST_F(CustomMachineSetupDlgTest, LeavingWritesTheReceiverAndTheAuxiliaryOffset)
{
  CRigvanePage::m_primaryCommsDefault.ConnectionType = L"TCP";
  CRigvanePage::m_primaryCommsDefault.Port = 8002;
  OpenPage();
  ChooseAux();
  const DWORD auxText = page.AuxAntenna().GetCurSelItemData();
  const std::wstring auxIdentifier = CAntennaFactory::Instance()->Identifier(auxText);
  page.OffsetRight().m_value = 0.75;
  page.OffsetAhead().m_value = -1.25;
  page.OffsetAbove().m_value = 0.0;
  page.UpdateData(FALSE);
  Leave();

  const XMLGPS gps = Receiver();
  EXPECT_EQ(gps.Type, CString(L"GPS"));
  EXPECT_EQ(gps.Comms.ConnectionType, CString(L"TCP")) << "a new receiver takes the wizard's comms defaults";
  EXPECT_EQ(gps.Antenna.Name, CString(L"Primary Antenna"));
  EXPECT_FALSE(gps.Antenna.Type.IsEmpty());
  EXPECT_EQ(gps.SecondAntenna.Type, CString(auxIdentifier.c_str()));
  EXPECT_EQ(gps.SecondAntenna.Name, CString(L"Aux Antenna"));
  const XMLCustomMachine custom = Custom();
  EXPECT_TRUE(custom.DualGPS);
  EXPECT_EQ(custom.PointOfInterest, (XMLOffset3D{L"Aux Antenna from primary", 0, 0.0, -1.25, 0.75}));

  // An existing receiver keeps its own comms; coming back shows the file's choice and offsets.
  CRigvanePage::m_primaryCommsDefault.ConnectionType = L"UDP";
  Return();
  EXPECT_EQ(page.AuxAntenna().GetCurSelItemData(), auxText);
  EXPECT_EQ(page.OffsetAhead().m_value, -1.25);
  EXPECT_TRUE(OffsetsShown());
  Leave();
  EXPECT_EQ(Receiver().Comms.ConnectionType, CString(L"TCP"));
  int receivers = 0;
  for (;; ++receivers) {
    XMLGPS any;
    any.Name.Empty();
    if (receivers == 5 || !file.ExtractRecord(any, receivers))
      break;
  }
  EXPECT_EQ(receivers, 1) << "the record is rewritten, never doubled";
}

} // namespace
