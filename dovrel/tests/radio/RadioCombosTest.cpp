// The catalogue's combos on headless windows: the radio types the fitted antenna allows, the
// selection that follows the record, and the dependent port, baud-rate and format combos with
// the values a restriction fixes.
#include "dovrel/radio/RadioFactory.h"

#include "dovrel/gnss/AntennaCatalogue.h"
#include "pemrin/ComboBox.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "testsupport/FuzzSeeds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Four drop-down lists on one owner window that is never shown. combos_[0] takes the radio or
// network types, the other three the port, the baud rate and the format.
class RadioCombos : public ::testing::Test {
protected:
  void SetUp() override
  {
    // ASSERT stops the set-up here, because the combos cannot be created without their parent.
    ASSERT_TRUE(parent_.CreateEx(0, AfxRegisterWndClass(0), L"owner", WS_POPUP, CRect(0, 0, 300, 300), nullptr, 0));
    for (int i = 0; i < 4; ++i)
      ASSERT_TRUE(combos_[i].Create(WS_CHILD | CBS_DROPDOWNLIST | WS_VSCROLL, CRect(0, 0, 200, 200), &parent_,
                                    100 + static_cast<UINT>(i)));
  }
  // Destroying the owner destroys its child windows too, so the combos need no call of their own.
  void TearDown() override { parent_.DestroyWindow(); }

  static std::vector<std::wstring> Items(VU21ComboBox& combo)
  {
    std::vector<std::wstring> texts;
    for (int i = 0; i < combo.GetCount(); ++i) {
      CString text;
      combo.GetLBText(i, text);
      texts.emplace_back(text.GetString());
    }
    return texts;
  }
  // An unselected combo gives an empty text, which keeps GetLBText from being called with CB_ERR
  // and makes a missing selection fail the comparison.
  static std::wstring Selected(VU21ComboBox& combo)
  {
    const int index = combo.GetCurSel();
    if (index == CB_ERR)
      return L"";
    CString text;
    combo.GetLBText(index, text);
    return text.GetString();
  }

  CWnd parent_;
  VU21ComboBox combos_[4];
};

} // namespace

// The antenna limits what is offered but does not correct the record: Satel 3AS is missing from
// the list, yet the record still names it afterwards.
TEST_F(RadioCombos, AntennaLeavesOnlyTheRadiosItAllows)
{
  CAntennaHalvexWanbrel antenna;
  XMLGNSSRadio record;
  record.RadioType = L"Satel 3AS";
  CRadioFactory::Instance()->PopulateCombo(combos_[0], &antenna, nullptr, record);
  EXPECT_EQ(Items(combos_[0]),
            (std::vector<std::wstring>{L"Unknown external", L"Halvex Digital 2 (CDMA)", L"Halvex Digital 2 (GSM)",
                                       L"Halvex Bolvarn", L"Direct Network Connection", L"Drelvin UHF", L"Drelvin SS"}));
  // Neither the record's radio nor the default is offered: the first is selected.
  EXPECT_EQ(combos_[0].GetCurSel(), 0);
  // The item data must stay with its text; index 4 is "Direct Network Connection".
  EXPECT_EQ(combos_[0].GetItemData(4), 15256u);
  EXPECT_EQ(record.RadioType, L"Satel 3AS");
}

// A record is matched by the radio's identifier, not by the text shown, and the case of the
// letters counts: "Tarvello serial" finds the entry displayed as "Tarvello Serial", while the
// displayed text itself finds nothing and falls back to the default.
TEST_F(RadioCombos, SelectionFollowsTheRecordElseTheDefault)
{
  XMLGNSSRadio record;
  record.RadioType = L"Tarvello serial";
  CRadioFactory::Instance()->PopulateCombo(combos_[0], nullptr, nullptr, record);
  // Without an antenna nothing is filtered out, so the whole catalogue is listed.
  EXPECT_EQ(combos_[0].GetCount(), 31);
  EXPECT_EQ(Selected(combos_[0]), L"Tarvello Serial");

  record.RadioType = L"Tarvello Serial"; // the combo text is no identifier
  CRadioFactory::Instance()->PopulateCombo(combos_[0], nullptr, nullptr, record);
  EXPECT_EQ(Selected(combos_[0]), L"Halvex Digital (UHF)");
}

// Unlike the first test, the record is changed here. The expected type is taken from the antenna
// itself, so the test holds if the preference changes.
TEST_F(RadioCombos, EmptyRadioTypeTakesTheAntennasPreferences)
{
  CAntennaHalvexWanbrel antenna;
  XMLGNSSRadio record;
  record.RadioType = L"";
  CRadioFactory::Instance()->PopulateCombo(combos_[0], &antenna, nullptr, record);
  XMLGNSSRadio preferred;
  antenna.RadioPreferences(preferred);
  EXPECT_EQ(record.RadioType, preferred.RadioType);
  EXPECT_NE(combos_[0].GetCurSel(), CB_ERR);
}

// The record asks for 38400 and CMR, but the receiver type passed in fixes 115200 and RTCM 3.x,
// and the fixed values win. The UDP fields are reset too: port number 4 becomes -1.
TEST_F(RadioCombos, RestrictedValuesAreSelectedAndTheirCombosDisabled)
{
  XMLGNSSRadio record;
  record.RadioType = L"Halvex Direct Network";
  record.ComPortNum = 1;
  record.BaudRate = 38400;
  record.CorrectionType = L"CMR";
  record.UDPComPortNum = 4;
  XMLComms comms;
  CRadioFactory::Instance()->PopulateOtherCombos(record, comms, combos_[1], combos_[2], combos_[3],
                                                 {CString(L"Halvex Wanbrel")}, false);
  EXPECT_EQ(Selected(combos_[1]), L"Virtual Port A");
  EXPECT_EQ(Selected(combos_[2]), L"115200");
  EXPECT_EQ(Selected(combos_[3]), L"RTCM 3.x");
  EXPECT_FALSE(combos_[1].IsWindowEnabled());
  EXPECT_FALSE(combos_[2].IsWindowEnabled());
  EXPECT_FALSE(combos_[3].IsWindowEnabled());
  EXPECT_EQ(record.UDPComPortNum, -1);
  EXPECT_EQ(record.UDPPort, 0);

  // The same record without a receiver type: ComPortNum 1 now shows as "Serial Port B", and the
  // combos disabled by the first call must be enabled again.
  CRadioFactory::Instance()->PopulateOtherCombos(record, comms, combos_[1], combos_[2], combos_[3], {}, true);
  EXPECT_EQ(Items(combos_[2]), (std::vector<std::wstring>{L"38400", L"57600", L"115200"}));
  EXPECT_EQ(Selected(combos_[1]), L"Serial Port B");
  EXPECT_EQ(Items(combos_[3]).size(), 7u);
  EXPECT_TRUE(combos_[1].IsWindowEnabled());

  record.RadioType = L"UDP/IP To Serial";
  CRadioFactory::Instance()->PopulateOtherCombos(record, comms, combos_[1], combos_[2], combos_[3], {}, false);
  // This type does use the UDP fields, so the -1 and 0 left by the first call are replaced by
  // usable values.
  EXPECT_EQ(record.UDPComPortNum, 0);
  EXPECT_EQ(record.UDPPort, 2101);
  // The length is given because the seed contains a zero byte, at which the string would otherwise
  // end.
  testsupport::LeaveFuzzSeed("radiorecord", "network", std::string("\x1b\x00\x01\x01\x80\x06RTCM30", 12));
  testsupport::LeaveFuzzSeed("radiorecord", "unknown", std::string("\xff\x05Satel\x00\x02", 9));
}

// The combo's index is the modem's network type, so the order of the two entries matters: type 1
// must select MAC.
TEST_F(RadioCombos, NetworkTypeComboSelectsTheModemsType)
{
  XMLIPModem modem;
  modem.NetworkType = 1;
  CRadioFactory::PopulateVRSNetworkTypeCombo(modem, combos_[0]);
  EXPECT_EQ(Items(combos_[0]), (std::vector<std::wstring>{L"VRS", L"MAC"}));
  EXPECT_EQ(combos_[0].GetCurSel(), 1);
}
