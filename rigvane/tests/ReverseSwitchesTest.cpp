// The reverse switches the factory makes for a machine file, the two switch classes defined
// beside it, the switch a machine takes when it reads its file, and the radio page's defaults
// and radio list.
#include "rigvane/machine/ReverseSwitches.h"
#include "dovrel/gnss/AntennaFactory.h"
#include "dovrel/gnss/GNSSAntenna.h"
#include "dovrel/propulsion/DSRReverseSwitch.h"
#include "dovrel/radio/GNSSRadio.h"
#include "dovrel/radio/RadioFactory.h"
#include "pemrin/ComboBox.h"
#include "pemrin/XMLMachineFile.h"
#include "platform/mfc/Wnd.h"
#include "rigvane/machine/MachineFactory.h"
#include "rigvane/machine/NoReverseSwitch.h"
#include "rigvane/tests/support/MachineFactoryTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace rigvanetest;

namespace {

using ReverseSwitchFactory = MachineFactoryFixture;

// A machine file whose "ReverseSwitch" record has that type (no record when none is given).
std::unique_ptr<CXMLMachineFile> SwitchFile(std::optional<CString> type, int comPort = 0)
{
  auto file = PlainMachineFile();
  if (type) {
    XMLReverseSwitch record;
    record.Type = *type;
    record.ComPort = comPort;
    file->CreateRecord(record);
  }
  return file;
}

std::vector<CString> Items(VU21ComboBox& combo)
{
  std::vector<CString> texts;
  for (int i = 0; i < combo.GetCount(); ++i) {
    CString text;
    combo.GetLBText(i, text);
    texts.push_back(text);
  }
  return texts;
}

} // namespace

TEST_F(ReverseSwitchFactory, TheFilesRecordNamesTheSwitchAndAnyOtherNameGivesNone)
{
  struct Case {
    std::optional<CString> type;
    bool withFile;
    const wchar_t* identifier;
  };
  const Case cases[] = {
      {std::nullopt, true, L"None"},
      {CString(L""), true, L"None"},
      {CString(L"I2C"), true, L"None"},
      {std::nullopt, false, L"None"},
      {CString(L"None"), true, L"None"},
      {CString(L"Kordel"), true, L"Kordel"},
      {CString(L"OrvanSquared"), true, L"None"}, // only code that names it makes one
  };
  for (const Case& c : cases) {
    auto file = SwitchFile(c.type);
    std::unique_ptr<CReverseSwitch> reverse(Factory().CreateReverseSwitch(c.withFile ? file.get() : nullptr));
    ASSERT_NE(reverse, nullptr);
    EXPECT_EQ(reverse->Identifier(), CString(c.identifier))
        << CStringA(c.type.value_or(L"(no record)")).GetString();
    EXPECT_FALSE(reverse->ReverseSwitchInstalled());
    EXPECT_FALSE(reverse->PositionSensorReversing());
  }
}

TEST_F(ReverseSwitchFactory, ADSRSwitchIsBuiltFromTheFile)
{
  auto file = SwitchFile(CString(L"DSR"), 7);
  std::unique_ptr<CReverseSwitch> reverse(Factory().CreateReverseSwitch(file.get()));
  auto* dsr = dynamic_cast<CDSRReverseSwitch*>(reverse.get());
  ASSERT_NE(dsr, nullptr);
  EXPECT_EQ(dsr->ComPort(), 7);
}

TEST(ReverseSwitches, TheTwoSwitchClassesAnswerAsTheirKind)
{
  auto file = PlainMachineFile();
  CI2CReverseSwitch i2c(*file);
  COrvanSquaredReverseSwitch squared(*file);
  EXPECT_EQ(i2c.Identifier(), CString(L"Kordel"));
  EXPECT_FALSE(i2c.ReverseSwitchInstalled());
  EXPECT_FALSE(i2c.PositionSensorReversing());
  EXPECT_EQ(squared.Identifier(), CString(L"OrvanSquared"));
  EXPECT_TRUE(squared.ReverseSwitchInstalled());
  EXPECT_TRUE(squared.PositionSensorReversing());
  // Copies keep the kind.
  COrvanSquaredReverseSwitch copy(squared);
  EXPECT_EQ(copy.Identifier(), CString(L"OrvanSquared"));
}

TEST_F(ReverseSwitchFactory, AMachineReadingItsFileTakesTheSwitchTheFileNames)
{
  struct Case {
    std::optional<CString> type;
    const wchar_t* written;
  };
  const Case cases[] = {{CString(L"Kordel"), L"Kordel"}, {std::nullopt, L"None"}, {CString(L"I2C"), L"None"}};
  for (const Case& c : cases) {
    auto file = SwitchFile(c.type);
    RecordingMachine machine(L"Test", *file);
    machine.UpdateParametersFromXML(*file);
    auto out = PlainMachineFile();
    machine.BuildXML(*out);
    XMLReverseSwitch record;
    ASSERT_TRUE(out->ExtractRecord(record, 0));
    EXPECT_EQ(record.Type, CString(c.written));
    XMLReverseSwitch second;
    EXPECT_FALSE(out->ExtractRecord(second, 1)) << "one record";
  }
}

TEST_F(ReverseSwitchFactory, RadioDefaultsTakeTheRadiosDefaultsAndKeepTypeAndModem)
{
  for (const wchar_t* type : {L"Halvex Digital UHF 2", L"Satel 2AS", L"Arwest Digital GPRS"}) {
    SCOPED_TRACE(CStringA(type).GetString());
    XMLGNSSRadio radio;
    radio.RadioType = type;
    radio.GSMModemNumber = L"0123 456";
    radio.GSMModemPIN = L"4321";
    radio.ComPortNum = 9;
    radio.BaudRate = 1200;
    radio.CorrectionType = L"Nothing";
    radio.BaseStationIndex = 12;
    radio.MultiBaseTransition = 3.5;
    radio.UDPPort = 5000;
    radio.UDPComPortNum = 4;
    Factory().RadioDefaults(radio);

    const std::unique_ptr<CGNSSRadio> reference(CRadioFactory::Instance()->CreateRadio(CString(type)));
    EXPECT_EQ(radio.RadioType, CString(type));
    EXPECT_EQ(radio.GSMModemNumber, CString(L"0123 456"));
    EXPECT_EQ(radio.GSMModemPIN, CString(L"4321"));
    EXPECT_EQ(radio.ComPortNum, reference->GNSSPort());
    EXPECT_EQ(radio.BaudRate, reference->GNSSBaudRate());
    EXPECT_EQ(radio.CorrectionType, reference->CorrectionTypeIdentifier());
    EXPECT_EQ(radio.BaseStationIndex, reference->BaseStationIndex());
    EXPECT_EQ(radio.MultiBaseTransition, 0.0);
    EXPECT_EQ(radio.UDPPort, 0);
    EXPECT_EQ(radio.UDPComPortNum, 0);
  }
}

TEST_F(ReverseSwitchFactory, TheRadioListIsThatOfTheFirstTwoAntennas)
{
  CWnd parent;
  ASSERT_TRUE(
      parent.CreateEx(0, AfxRegisterWndClass(0), L"owner", WS_POPUP, CRect(0, 0, 300, 300), nullptr, 0));
  VU21ComboBox combo, expected;
  ASSERT_TRUE(combo.Create(WS_CHILD | CBS_DROPDOWNLIST | WS_VSCROLL, CRect(0, 0, 200, 200), &parent, 100));
  ASSERT_TRUE(expected.Create(WS_CHILD | CBS_DROPDOWNLIST | WS_VSCROLL, CRect(0, 0, 200, 200), &parent, 101));
  const std::vector<CString> all = {L"Halvex Lembrisk", L"Halvex Subrel", L"Halvex Velgrast"};
  for (size_t count : {0u, 1u, 3u}) {
    SCOPED_TRACE(testing::Message() << count << " antennas");
    const std::vector<CString> antennas(all.begin(), all.begin() + count);
    XMLGNSSRadio radio, reference;
    Factory().PopulateRadioCombo(combo, antennas, radio);

    // The same list as the radio factory's for the first two antennas, null where none is given.
    std::unique_ptr<CGNSSAntenna> first, second;
    if (count > 0)
      first.reset(CAntennaFactory::Instance()->CreateAntenna(std::wstring(all[0].GetString())));
    if (count > 1)
      second.reset(CAntennaFactory::Instance()->CreateAntenna(std::wstring(all[1].GetString())));
    CRadioFactory::Instance()->PopulateCombo(expected, first.get(), second.get(), reference);
    EXPECT_FALSE(Items(combo).empty());
    EXPECT_EQ(Items(combo), Items(expected));
    EXPECT_EQ(combo.GetCurSel(), expected.GetCurSel());
    EXPECT_EQ(radio, reference);
  }
  parent.DestroyWindow();
  CAntennaFactory::DestroyInstance();
  CRadioFactory::DestroyInstance();
}
