#include "MachineFileTestSupport.h"

#include "pemrin/XMLAsphaltCompactorFile.h"
#include "platform/base/CodePage.h"

#include <functional>

using machinefile_test::ChildNames;
using machinefile_test::TestMachineFile;

namespace {

class CompactorRecords : public machinefile_test::MachineTest {
protected:
  // The machine's text after the default record was written below it.
  std::wstring WrittenDefault()
  {
    EXPECT_TRUE(AsphaltCompactorXMLHandler::Modify(&file_, XMLAsphaltCompactor()));
    return file_.Text();
  }
  int Count(const wchar_t* xpath) { return file_.Count(xpath); }
};

TEST_F(CompactorRecords, DefaultRecordLayout)
{
  const std::wstring text = WrittenDefault();
  machinefile_test::SaveFuzzSeed("compactor-default.xml", platform::ToUtf8(CString(text.c_str())));
  EXPECT_EQ(ChildNames(file_, L"Machine/AsphaltCompactor"),
            L"ButtonEntries,OverlayEntries,Stiffness,Temperature,Speed,Frequency,Amplitude");
  EXPECT_EQ(ChildNames(file_, L"Machine/AsphaltCompactor/ButtonEntries"), L"");
  EXPECT_EQ(ChildNames(file_, L"Machine/AsphaltCompactor/Stiffness"),
            L"LowerBoundEnabled,LowerBound,UpperBoundEnabled,UpperBound,DisplayRange,InputUnits,DisplayUnits");
  EXPECT_EQ(ChildNames(file_, L"Machine/AsphaltCompactor/Speed"),
            L"LowerBoundEnabled,LowerBound,UpperBoundEnabled,UpperBound,UseAbsoluteValue,InputUnits,DisplayUnits");
  EXPECT_EQ(ChildNames(file_, L"Machine/AsphaltCompactor/Amplitude"),
            L"LowerBoundEnabled,LowerBound,UpperBoundEnabled,UpperBound,InputUnits,DisplayUnits");
  EXPECT_EQ(Text(L"Machine/AsphaltCompactor/Stiffness/InputUnits/text()"), L"-1");
  EXPECT_EQ(Text(L"Machine/AsphaltCompactor/Stiffness/DisplayUnits/text()"), L"-1");
}

TEST_F(CompactorRecords, WrittenReadAndWrittenAgainIsIdentical)
{
  XMLAsphaltCompactor written;
  written.buttonEntries = {{L"Stiffness", true}, {L"Speed", false}};
  written.overlayEntries = {{L"Temperature", true}};
  XMLAsphaltCompactorQuantity& stiffness = written.quantities[ACQ_STIFFNESS];
  stiffness.lowerBoundEnabled = true;
  stiffness.lowerBound = 12.5;
  stiffness.displayRange = 40;
  stiffness.supportedUnits = {1, 2, 4};
  stiffness.inputUnits = 2;
  stiffness.displayUnits = 4;
  written.quantities[ACQ_SPEED].useAbsoluteValue = true;
  ASSERT_TRUE(AsphaltCompactorXMLHandler::Modify(&file_, written));
  const std::wstring first = file_.Text();
  machinefile_test::SaveFuzzSeed("compactor-filled.xml", platform::ToUtf8(CString(first.c_str())));

  XMLAsphaltCompactor read;
  ASSERT_TRUE(AsphaltCompactorXMLHandler::Extract(&file_, read));
  EXPECT_EQ(read, written);
  // A modify keeps the layout of the first writing: the entry lists before the quantities, each
  // quantity's units behind its supported list.
  ASSERT_TRUE(AsphaltCompactorXMLHandler::Modify(&file_, read));
  const std::wstring modified = file_.Text();
  EXPECT_EQ(modified, first);
  ASSERT_TRUE(AsphaltCompactorXMLHandler::Extract(&file_, read));
  EXPECT_EQ(read, written);
  ASSERT_TRUE(AsphaltCompactorXMLHandler::Modify(&file_, read));
  EXPECT_EQ(file_.Text(), modified);

  // And the default alike, through a fresh file.
  XMLAsphaltCompactor defaults;
  Machine(L"");
  ASSERT_TRUE(AsphaltCompactorXMLHandler::Modify(&file_, defaults));
  const std::wstring once = file_.Text();
  XMLAsphaltCompactor back;
  ASSERT_TRUE(AsphaltCompactorXMLHandler::Extract(&file_, back));
  EXPECT_EQ(back, defaults);
  Machine(L"");
  ASSERT_TRUE(AsphaltCompactorXMLHandler::Modify(&file_, back));
  EXPECT_EQ(file_.Text(), once);
}

TEST_F(CompactorRecords, MissingElementsMakeTheReadFalseAndKeepWhatWasRead)
{
  XMLAsphaltCompactor stored;
  stored.buttonEntries = {{L"Speed", true}};
  ASSERT_TRUE(AsphaltCompactorXMLHandler::Modify(&file_, stored));
  // Temperature without its input units.
  file_.Node(L"Machine/AsphaltCompactor/Temperature")
      ->removeChild(file_.Node(L"Machine/AsphaltCompactor/Temperature/InputUnits"));
  XMLAsphaltCompactor read;
  read.quantities[ACQ_TEMPERATURE].inputUnits = 7;
  read.quantities[ACQ_STIFFNESS].displayUnits = 9;
  EXPECT_FALSE(AsphaltCompactorXMLHandler::Extract(&file_, read));
  EXPECT_EQ(read.quantities[ACQ_TEMPERATURE].inputUnits, 7) << "keeps its previous value";
  EXPECT_EQ(read.quantities[ACQ_STIFFNESS].displayUnits, -1) << "the others are read";
  EXPECT_EQ(read.buttonEntries.size(), 1u);
}

TEST_F(CompactorRecords, EntryListsEndAtTheFirstBrokenEntry)
{
  Machine(L"<AsphaltCompactor><ButtonEntries>"
          L"<Entry><Name>Stiffness</Name><Enabled>yes</Enabled></Entry>"
          L"<Entry><Name>Speed</Name></Entry>"
          L"<Entry><Name>Amplitude</Name><Enabled>no</Enabled></Entry>"
          L"</ButtonEntries><OverlayEntries/></AsphaltCompactor>");
  XMLAsphaltCompactor read;
  EXPECT_FALSE(AsphaltCompactorXMLHandler::Extract(&file_, read));
  ASSERT_EQ(read.buttonEntries.size(), 1u);
  EXPECT_EQ(read.buttonEntries[0], (std::pair<CString, bool>(L"Stiffness", true)));

  // Without overlay entries the buttons are read, then nothing more.
  Machine(L"<AsphaltCompactor><ButtonEntries><Entry><Name>Speed</Name><Enabled>no</Enabled></Entry>"
          L"</ButtonEntries><Stiffness><InputUnits>2</InputUnits><DisplayUnits>2</DisplayUnits></Stiffness>"
          L"</AsphaltCompactor>");
  XMLAsphaltCompactor partial;
  EXPECT_FALSE(AsphaltCompactorXMLHandler::Extract(&file_, partial));
  EXPECT_EQ(partial.buttonEntries.size(), 1u);
  EXPECT_EQ(partial.quantities[ACQ_STIFFNESS].inputUnits, -1) << "no quantity was read";
}

TEST_F(CompactorRecords, ModifyAppendsReplacesAndRepairs)
{
  XMLAsphaltCompactor first;
  first.buttonEntries = {{L"Stiffness", true}, {L"Speed", true}};
  ASSERT_TRUE(AsphaltCompactorXMLHandler::Modify(&file_, first));
  EXPECT_EQ(Count(L"Machine/AsphaltCompactor"), 1);

  XMLAsphaltCompactor second;
  second.overlayEntries = {{L"Amplitude", false}};
  second.quantities[ACQ_FREQUENCY].upperBound = 55;
  ASSERT_TRUE(AsphaltCompactorXMLHandler::Modify(&file_, second));
  EXPECT_EQ(Count(L"Machine/AsphaltCompactor"), 1);
  EXPECT_EQ(Count(L"Machine/AsphaltCompactor/ButtonEntries/Entry"), 0);
  EXPECT_EQ(Count(L"Machine/AsphaltCompactor/OverlayEntries/Entry"), 1);
  EXPECT_EQ(Text(L"Machine/AsphaltCompactor/Frequency/UpperBound/text()"), L"55.000000");
  EXPECT_EQ(ChildNames(file_, L"Machine/AsphaltCompactor"),
            L"ButtonEntries,OverlayEntries,Stiffness,Temperature,Speed,Frequency,Amplitude")
      << "quantities updated, the lists written anew, in the layout of a new record";
  EXPECT_EQ(ChildNames(file_, L"Machine/AsphaltCompactor/Frequency"),
            L"LowerBoundEnabled,LowerBound,UpperBoundEnabled,UpperBound,InputUnits,DisplayUnits");

  // A unit element holding an element: the quantity is written anew in its parent, once.
  IXMLDOMNodePtr units = file_.Node(L"Machine/AsphaltCompactor/Speed/DisplayUnits");
  units->removeChild(units->GetfirstChild());
  units->appendChild(file_.Node(L"Machine/Type")->cloneNode(VARIANT_TRUE));
  CXMLAsphaltCompactorFile records(&file_);
  EXPECT_FALSE(records.ModifyRecord(second.quantities[ACQ_SPEED], false, 0,
                                    file_.Node(L"Machine/AsphaltCompactor")));
  ASSERT_TRUE(AsphaltCompactorXMLHandler::Modify(&file_, second));
  EXPECT_EQ(Count(L"Machine/AsphaltCompactor/Speed"), 1);
  EXPECT_EQ(ChildNames(file_, L"Machine/AsphaltCompactor/Speed/DisplayUnits"), L"");
  XMLAsphaltCompactor back;
  ASSERT_TRUE(AsphaltCompactorXMLHandler::Extract(&file_, back));
  EXPECT_EQ(back, second);
}

TEST_F(CompactorRecords, RemoveTakesEveryRecordAndNullFilesDoNothing)
{
  Machine(L"<AsphaltCompactor/><AsphaltCompactor/>");
  EXPECT_TRUE(AsphaltCompactorXMLHandler::Remove(&file_, XMLAsphaltCompactor()));
  EXPECT_EQ(Count(L"Machine/AsphaltCompactor"), 0);
  EXPECT_TRUE(AsphaltCompactorXMLHandler::Remove(&file_, XMLAsphaltCompactor())) << "also with none";
  XMLAsphaltCompactor c;
  EXPECT_FALSE(AsphaltCompactorXMLHandler::Extract(nullptr, c));
  EXPECT_FALSE(AsphaltCompactorXMLHandler::Modify(nullptr, c));
  EXPECT_FALSE(AsphaltCompactorXMLHandler::Remove(nullptr, c));
  EXPECT_FALSE(AsphaltCompactorXMLHandler::Extract(&file_, c)) << "nothing left to read";
}

TEST(CompactorRecordTexts, ClosedDocument)
{
  struct Case {
    const char* what;
    std::function<bool(CXMLAsphaltCompactorFile&)> call;
    const wchar_t* text;
  };
  XMLAsphaltCompactorQuantity q = XMLAsphaltCompactor().quantities[ACQ_SPEED];
  const Case cases[] = {
      {"create quantity", [&](CXMLAsphaltCompactorFile& f) { return f.CreateRecord(q); },
       L"CreateRecord (AsphaltCompactorQuantity): No DOM Document open"},
      {"extract quantity", [&](CXMLAsphaltCompactorFile& f) { return f.ExtractRecord(q); },
       L"AsphaltCompactorQuantity: No DOM Document open"},
      {"modify quantity", [&](CXMLAsphaltCompactorFile& f) { return f.ModifyRecord(q, true); },
       L"AsphaltCompactorQuantity: No DOM Document open"},
      {"remove quantity", [&](CXMLAsphaltCompactorFile& f) { return f.RemoveRecord(q); },
       L"Remove AsphaltCompactorQuantity Record: No DOM Document open"},
      {"create", [](CXMLAsphaltCompactorFile& f) { return f.CreateRecord(XMLAsphaltCompactor()); },
       L"CreateRecord (AsphaltCompactor): No DOM Document open"},
      {"extract",
       [](CXMLAsphaltCompactorFile& f) {
         XMLAsphaltCompactor c;
         return f.ExtractRecord(c);
       },
       L"AsphaltCompactor: No DOM Document open"},
      {"modify", [](CXMLAsphaltCompactorFile& f) { return f.ModifyRecord(XMLAsphaltCompactor(), true); },
       L"AsphaltCompactor: No DOM Document open"},
      {"remove", [](CXMLAsphaltCompactorFile& f) { return f.RemoveRecord(XMLAsphaltCompactor()); },
       L"Remove AsphaltCompactor Record: No DOM Document open"},
  };
  for (const Case& c : cases) {
    CXMLMachineFile closed;
    CXMLAsphaltCompactorFile file(&closed);
    EXPECT_FALSE(c.call(file)) << c.what;
    EXPECT_EQ(std::wstring(file.LastError().GetString()), std::wstring(c.text)) << c.what;
  }
}

TEST_F(CompactorRecords, HostileFilesGiveFalseNeverAFault)
{
  const wchar_t* bodies[] = {
      L"<AsphaltCompactor/>",
      L"<AsphaltCompactor><ButtonEntries><Entry><Name><x/></Name><Enabled>yes</Enabled></Entry></ButtonEntries>"
      L"<OverlayEntries/></AsphaltCompactor>",
      L"<AsphaltCompactor><ButtonEntries/><OverlayEntries/><Stiffness><LowerBound>1e999999</LowerBound>"
      L"<InputUnits>99999999999999999999</InputUnits><DisplayUnits><b/></DisplayUnits>"
      L"<SupportedUnits>-99999999999</SupportedUnits></Stiffness></AsphaltCompactor>",
      L"<AsphaltCompactor><ButtonEntries><Entry/><Entry/></ButtonEntries><OverlayEntries><Entry>"
      L"<Enabled>maybe</Enabled></Entry></OverlayEntries><Speed>text<Speed/></Speed></AsphaltCompactor>",
      L"<AsphaltCompactor><ButtonEntries>x</ButtonEntries><OverlayEntries/><Temperature/><Temperature/>"
      L"</AsphaltCompactor>",
  };
  for (const wchar_t* body : bodies) {
    Machine(body);
    machinefile_test::SaveFuzzSeed("compactor-hostile-" + std::to_string(&body - bodies) + ".xml",
                                   platform::ToUtf8(CString(file_.Text().c_str())));
    XMLAsphaltCompactor read;
    EXPECT_FALSE(AsphaltCompactorXMLHandler::Extract(&file_, read)) << platform::ToUtf8(CString(body));
    // Writing back repairs it into a record that reads.
    EXPECT_TRUE(AsphaltCompactorXMLHandler::Modify(&file_, read));
    XMLAsphaltCompactor again;
    EXPECT_TRUE(AsphaltCompactorXMLHandler::Extract(&file_, again)) << platform::ToUtf8(CString(body));
  }
}

} // namespace
