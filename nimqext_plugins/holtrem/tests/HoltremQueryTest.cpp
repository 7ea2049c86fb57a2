// The generic export's plug-in, query and query object: entry points, ownership and pages, saved
// parameters and their load rules, the run codes, and runs driven through the hooks, their files
// compared with what the driven records give.
#include "nimqext_plugins/holtrem/HoltremPlugin.h"
#include "nimqext_plugins/holtrem/HoltremQueryObject.h"

#include "HoltremTestSupport.h"
#include "nimqext/HostPages.h"
#include "nimqext/MXML.h"
#include "nimqext_plugins/common/ExportFormat.h"
#include "nimqext_plugins/holtrem/ExportSettingsDlg.h"
#include "nimqext_plugins/holtrem/HoltremResultsDlg.h"
#include "testsupport/FuzzSeeds.h"
#include "testsupport/TempFolder.h"
#include "testsupport/ZoneGuard.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace gen_exp;
using namespace holtremtest;

// The entry points are declared here and called directly. C linkage keeps their names plain, so
// the declarations must match the definitions in this too.
extern "C" nimq_ext::Plugin* CreatePlugin();
extern "C" void DestroyPlugin(nimq_ext::Plugin*);

namespace fs = std::filesystem;

TEST(HoltremPlugin, EntryPointsOwnershipAndPages)
{
  // A null plug-in must be accepted and ignored.
  DestroyPlugin(nullptr);
  nimq_ext::Plugin* plugin = CreatePlugin();
  ASSERT_NE(plugin, nullptr);
  const GUID guid = plugin->GetGUID();
  EXPECT_EQ(guid.Data1, 0xEB84833Cu);
  EXPECT_EQ(guid.Data2, 0xD41C);
  EXPECT_EQ(guid.Data3, 0x4A93);
  // The last eight bytes of a GUID are an array, so they are compared byte by byte, while the
  // first three parts are compared as numbers above.
  const BYTE tail[8] = {0xA1, 0x2C, 0xBE, 0x45, 0xC9, 0x94, 0x13, 0xAA};
  EXPECT_TRUE(std::equal(std::begin(tail), std::end(tail), guid.Data4));

  nimq_ext::Query* query = plugin->GetQuery();
  ASSERT_NE(query, nullptr);
  // The plug-in keeps its query: asking again gives the same pointer and not a second query.
  EXPECT_EQ(plugin->GetQuery(), query);
  EXPECT_EQ(query->GetQueryGuid().Data1, 0xEB84833Cu);
  EXPECT_STREQ(query->GetName().GetString(), L"Generic export");
  EXPECT_STREQ(query->GetDescription().GetString(),
               L"Export data from the database to supported file types based on specified filter criteria");
  EXPECT_EQ(query->GetVersion(), 65536);
  CString reason;
  EXPECT_TRUE(query->ValidateExecuteConditions(reason)) << "no project needed";

  // The cast checks the real type behind the host's base pointer, and the second call shows that
  // the object is made once and kept.
  nimq_ext::QueryObject* object = query->GetQueryObject();
  ASSERT_NE(dynamic_cast<HoltremQueryObject*>(object), nullptr);
  EXPECT_EQ(query->GetQueryObject(), object);

  std::vector<nimq_ext::CWizardPage*>& pages = query->GetWizardPages();
  EXPECT_EQ(&query->GetWizardPages(), &pages);
  ASSERT_EQ(pages.size(), 10u);
  // The casts fix the type of page at each position. Inserting or moving a page shifts the indexes
  // used below, including those of the two pages whose titles are checked.
  EXPECT_NE(dynamic_cast<nimq_ext::CWPDatabaseConnDlg*>(pages[0]), nullptr);
  EXPECT_NE(dynamic_cast<nimq_ext::CWPMachineOperatorSelectDlg*>(pages[1]), nullptr);
  EXPECT_NE(dynamic_cast<nimq_ext::CWPActivityDelaySelectDlg*>(pages[2]), nullptr);
  EXPECT_NE(dynamic_cast<nimq_ext::CWPMaterialSelectDlg*>(pages[3]), nullptr);
  EXPECT_NE(dynamic_cast<nimq_ext::CWPDateTimeSelectDlg*>(pages[4]), nullptr);
  const auto* flags = dynamic_cast<nimq_ext::CWPFilterFlagsSelectDlg*>(pages[5]);
  ASSERT_NE(flags, nullptr);
  EXPECT_EQ(flags->RequiredMask(), 0xFFFFFFFFu);
  EXPECT_EQ(flags->ExcludedMask(), 0xFFFFFFFFu);
  EXPECT_NE(dynamic_cast<nimq_ext::CWPAreaSelectDlg*>(pages[6]), nullptr);
  EXPECT_NE(dynamic_cast<CWPExportSettingsDlg*>(pages[7]), nullptr);
  EXPECT_STREQ(pages[7]->GetTitle().GetString(), L"Export Settings");
  EXPECT_NE(dynamic_cast<nimq_ext::CWPExecuteStatusDlg*>(pages[8]), nullptr);
  EXPECT_NE(dynamic_cast<CWPResultsSummaryDlg*>(pages[9]), nullptr);
  EXPECT_STREQ(pages[9]->GetTitle().GetString(), L"Results Summary");

  // Releasing does not make the query unusable, as the getters give ten pages and an object again.
  // The earlier object pointer and pages reference are not used past this point, since what they
  // refer to may be gone.
  query->ReleaseObjects();
  EXPECT_TRUE(query->GetWizardPages().size() == 10u);
  EXPECT_NE(query->GetQueryObject(), nullptr);
  // Comes last, because the query belongs to the plug-in and must not be touched afterwards.
  DestroyPlugin(plugin);
}

TEST(HoltremQueryObject, ConstructionValuesFormatsAndErrorTexts)
{
  HoltremQueryObject fresh;
  // The value -1 means that no format is chosen, and ChosenFormat then gives null, so a caller has
  // to check before using it.
  EXPECT_EQ(fresh.m_formatIndex, -1);
  EXPECT_EQ(fresh.ChosenFormat(), nullptr);
  EXPECT_TRUE(fresh.m_fileName.IsEmpty());
  EXPECT_FALSE(fresh.m_exportHeadings);
  EXPECT_FALSE(fresh.m_exportUtc);
  EXPECT_TRUE(fresh.m_selectedFields.empty());
  EXPECT_FALSE(fresh.WriterOpen());
  ASSERT_EQ(fresh.m_formats.size(), 3u);
  const wchar_t* extensions[3] = {L"csv", L"txt", L"xml"};
  const wchar_t* names[3] = {L"Comma-Separated Values", L"Tab-Separated Values",
                             L"Extensible Markup Language"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_STREQ(fresh.m_formats[i]->Extensions().GetString(), extensions[i]);
    EXPECT_STREQ(fresh.m_formats[i]->Name().GetString(), names[i]);
    EXPECT_FALSE(fresh.m_formats[i]->Description().IsEmpty());
  }
  const ExportStatistics& s = fresh.Statistics();
  // One sum checks five counters at zero, which holds as long as none of them is negative.
  EXPECT_EQ(s.totalMachines + s.exportedMachines + s.totalRecords + s.exportedRecords + s.droppedRecords, 0);
  // Machine numbers start at 0 in the runs below, so 0 could not stand for "no machine yet"; -1
  // can.
  EXPECT_EQ(s.lastMachine, -1);
  EXPECT_EQ(s.lastExportedMachine, -1);
  EXPECT_EQ(fresh.Fields().Count(), 32u);

  EXPECT_STREQ(fresh.TranslateErrorCode(17).GetString(), L"Failed to write to target file.");
  // Code 17 has a text of the export's own. For these others the qualified call goes straight to
  // the base class, past the override, and both must give the same text.
  for (unsigned code : {0u, 2u, 13u, 14u, 18u, 108u})
    EXPECT_STREQ(fresh.TranslateErrorCode(code).GetString(),
                 fresh.nimq_ext::QueryObject::TranslateErrorCode(code).GetString())
        << code;
}

TEST(HoltremQueryObject, SavedParametersLoadBack)
{
  HoltremQueryObject object;
  ReadyToExecute(object);
  object.m_fileName = L"/home/op/Export \u00e9t\u00e9.csv";
  object.m_formatIndex = kFormatXml;
  object.m_exportHeadings = true;
  // Deliberately not in ascending order: the saved list keeps the order of the selection, and the
  // file's columns follow it.
  object.m_selectedFields = {0, 2, 31, 5};
  const std::string xml = SavedQuery(object);
  testsupport::LeaveFuzzSeed("holtremsavedquery", "saved.xml", xml);
  EXPECT_NE(
      xml.find("<ExportParams><FileName>/home/op/Export \xC3\xA9t\xC3\xA9.csv</FileName><Format>2</Format>"
               "<ExportHeadings>1</ExportHeadings><ExportUTC>0</ExportUTC>"
               "<SelExportFields>0,2,31,5</SelExportFields></ExportParams>"),
      std::string::npos)
      << xml;

  HoltremQueryObject loaded;
  // Starts as the opposite of the saved 0, so a false after loading shows that the value was read
  // and not just left alone.
  loaded.m_exportUtc = true;
  ASSERT_TRUE(LoadQuery(loaded, xml));
  EXPECT_STREQ(loaded.m_fileName.GetString(), object.m_fileName.GetString());
  EXPECT_EQ(loaded.m_formatIndex, kFormatXml);
  EXPECT_TRUE(loaded.m_exportHeadings);
  EXPECT_FALSE(loaded.m_exportUtc);
  EXPECT_EQ(loaded.m_selectedFields, object.m_selectedFields);
  EXPECT_EQ(loaded.m_startTime, object.m_startTime);
  const std::string again = SavedQuery(loaded);
  // Compared from the export parameters onwards, which is the part this class adds; what comes
  // before is not looked at.
  EXPECT_EQ(again.substr(again.find("<ExportParams>")), xml.substr(xml.find("<ExportParams>")));
}

TEST(HoltremQueryObject, LoadFailsOnAMissingOrUnreadableValueAndKeepsWhatItRead)
{
  HoltremQueryObject source;
  ReadyToExecute(source);
  source.m_fileName = L"/data/export.txt";
  source.m_formatIndex = kFormatTxt;
  source.m_selectedFields = {3, 1, 4};
  const std::string xml = SavedQuery(source);
  // Describes one edit of the saved text and what the target holds afterwards, as a failed load
  // can still have changed it.
  struct LoadCase {
    const char* what;
    std::string from, to;
    bool loads;
    bool fileAndFormatTaken;
    std::vector<int> fields;
  };
  const std::string list = "<SelExportFields>3,1,4</SelExportFields>";
  // The file name and the format are taken together: if either is missing or unreadable, both keep
  // their old values and the fields are not touched. After that the old field list is dropped, and
  // numbers are added until a piece fails, so "3,x,4" leaves just 3. The value 4294967296 is 2 to
  // the power of 32, one more than 32 bits can hold, and must fail instead of wrapping to 0. A
  // number such as -1 loads, as its range is not checked here.
  const LoadCase cases[] = {
      {"as saved", "", "", true, true, {3, 1, 4}},
      {"export parameters missing", "<ExportParams>", "<Other>", false, false, {9, 9}},
      {"file name missing", "<FileName>/data/export.txt</FileName>", "", false, false, {9, 9}},
      {"format unreadable", "<Format>1</Format>", "<Format>one</Format>", false, false, {9, 9}},
      {"field list missing", list, "", false, true, {}},
      {"field list empty", list, "<SelExportFields></SelExportFields>", false, true, {}},
      {"field list blank", list, "<SelExportFields/>", false, true, {}},
      {"a piece no number", list, "<SelExportFields>3,x,4</SelExportFields>", false, true, {3}},
      {"an empty piece", list, "<SelExportFields>3,,4</SelExportFields>", false, true, {3}},
      {"a trailing comma", list, "<SelExportFields>3,1,</SelExportFields>", false, true, {3, 1}},
      {"a number beyond an int", list, "<SelExportFields>7,4294967296</SelExportFields>", false, true, {7}},
      {"blanks and signs", list, "<SelExportFields> 4 ,+5,-1</SelExportFields>", true, true, {4, 5, -1}},
  };
  for (const LoadCase& c : cases) {
    std::string edited = xml;
    // The first case changes nothing and has no text to look for, so the replacement is skipped.
    if (!c.from.empty())
      ReplaceOnce(edited, c.from, c.to);
    HoltremQueryObject target;
    // None of these values occurs in the saved text, so a member the load left alone can be told
    // from one it read.
    target.m_fileName = L"before";
    target.m_formatIndex = 7;
    target.m_selectedFields = {9, 9};
    testsupport::LeaveFuzzSeed("holtremsavedquery",
                               std::string("load-") + std::to_string(&c - cases) + ".xml", edited);
    EXPECT_EQ(LoadQuery(target, edited), c.loads) << c.what;
    // Both sides are booleans: where nothing should be taken, the check is that the saved name did
    // not arrive.
    EXPECT_EQ(target.m_fileName == L"/data/export.txt", c.fileAndFormatTaken) << c.what;
    EXPECT_EQ(target.m_formatIndex == kFormatTxt, c.fileAndFormatTaken) << c.what;
    EXPECT_EQ(target.m_selectedFields, c.fields) << c.what;
  }
  // More numbers than any field list holds are refused.
  std::string many = "<SelExportFields>0";
  // The list starts with one number and the loop adds kMaxSavedFields more, so it is exactly one
  // too long.
  for (std::size_t i = 0; i < kMaxSavedFields; ++i)
    many += ",1";
  std::string edited = xml;
  ReplaceOnce(edited, list, many + "</SelExportFields>");
  HoltremQueryObject target;
  EXPECT_FALSE(LoadQuery(target, edited));
  // The load fails at the number too many, and those that fitted are kept, as with a bad piece.
  EXPECT_EQ(target.m_selectedFields.size(), kMaxSavedFields);
}

TEST(HoltremQueryObject, OptionsAbsentOrUnreadableKeepTheirValues)
{
  HoltremQueryObject source;
  ReadyToExecute(source);
  source.m_formatIndex = kFormatCsv;
  const std::string xml = SavedQuery(source); // both options 0
  struct OptionCase {
    const char* from;
    const char* to;
    bool before, after;
  };
  // An absent option or one that is no number keeps the value from before. A number is read as
  // true for 1 alone, so 2 turns a true into false. The starting value is mostly the opposite of
  // the expected one, to make a change visible.
  const OptionCase cases[] = {
      {"<ExportHeadings>0</ExportHeadings>", "", true, true},
      {"<ExportHeadings>0</ExportHeadings>", "<ExportHeadings>1</ExportHeadings>", false, true},
      {"<ExportHeadings>0</ExportHeadings>", "<ExportHeadings>2</ExportHeadings>", true, false},
      {"<ExportHeadings>0</ExportHeadings>", "<ExportHeadings>on</ExportHeadings>", true, true},
      {"<ExportUTC>0</ExportUTC>", "", true, true},
      {"<ExportUTC>0</ExportUTC>", "<ExportUTC>1</ExportUTC>", false, true},
      {"<ExportUTC>0</ExportUTC>", "<ExportUTC>0</ExportUTC>", true, false},
  };
  for (const OptionCase& c : cases) {
    std::string edited = xml;
    ReplaceOnce(edited, c.from, c.to);
    HoltremQueryObject target;
    const bool headings = std::string(c.from).find("Headings") != std::string::npos;
    // A reference to the member under test lets one loop serve both options.
    bool& option = headings ? target.m_exportHeadings : target.m_exportUtc;
    option = c.before;
    // Options never make the load fail in these cases, unlike the file name, the format and the
    // field list.
    EXPECT_TRUE(LoadQuery(target, edited)) << c.to;
    EXPECT_EQ(option, c.after) << c.from << " -> " << c.to;
  }
}

TEST(HoltremQueryObject, ExecuteRefusesWithTheFrameCodes)
{
  struct ExecuteCase {
    const char* what;
    std::function<void(HoltremQueryObject&)> change;
    unsigned code;
  };
  // Code 2 stands for a run state other than idle, 13 for the connection and 14 for a missing
  // parameter. The connection is checked before the parameters: the last case breaks both and gets
  // 13. Being connected as far as kConnectedToDatabase is not enough either.
  const ExecuteCase cases[] = {
      {"a cancelled run not cleared", [](HoltremQueryObject& o) { o.m_runState = nimq_ext::kRunCancelled; },
       2},
      {"a run going", [](HoltremQueryObject& o) { o.m_runState = nimq_ext::kRunRunning; }, 2},
      {"not connected", [](HoltremQueryObject& o) { o.m_connectionState = nimq_ext::kConnectedToDatabase; },
       13},
      {"no machine", [](HoltremQueryObject& o) { o.m_selectedMachines.clear(); }, 14},
      {"no period start", [](HoltremQueryObject& o) { o.m_startTime = 0; }, 14},
      {"no period end", [](HoltremQueryObject& o) { o.m_endTime = 0; }, 14},
      {"no file", [](HoltremQueryObject& o) { o.m_fileName.Empty(); }, 14},
      {"no field", [](HoltremQueryObject& o) { o.m_selectedFields.clear(); }, 14},
      {"not connected and no field",
       [](HoltremQueryObject& o) {
         o.m_connectionState = nimq_ext::kNotConnected;
         o.m_selectedFields.clear();
       },
       13},
  };
  for (const ExecuteCase& c : cases) {
    HoltremQueryObject o;
    // Each case starts from an object that meets the conditions and then breaks what it names, so
    // the code can be traced to that change.
    ReadyToExecute(o);
    c.change(o);
    EXPECT_FALSE(o.Execute()) << c.what;
    EXPECT_EQ(o.m_errorCode.load(), c.code) << c.what;
    // A refusal must not leave the object looking as if a run had started.
    EXPECT_FALSE(o.IsRunning()) << c.what;
  }
  // Two machines are fine; with everything met the host's Execute decides (here: no server).
  HoltremQueryObject o;
  ReadyToExecute(o);
  // Names and machines are resized together, so that both lists keep the same length.
  o.m_selectedMachines.resize(2);
  o.m_machineNames.resize(2);
  EXPECT_FALSE(o.Execute());
  EXPECT_EQ(o.m_errorCode.load(), 13u);
}

TEST(HoltremQueryObject, ConfigureRebuildsTheFieldsOnlyWhenItSucceeds)
{
  HoltremQueryObject o;
  // 0xFC00 has six bits set, 10 to 15. Each takes one field from the list, so 32 fields become 26.
  o.m_excludedFlags[0] = 0xFC00;
  // The flags are already changed, but a failed Configure must leave the old list in place, or the
  // field numbers would shift under a selection made with it.
  EXPECT_FALSE(o.Configure()) << "no server";
  EXPECT_EQ(o.Fields().Count(), 32u) << "the list of before";
  // The start of a run builds the list from the current flags, without a successful Configure
  // before it.
  o.OnExecute_Init();
  EXPECT_EQ(o.Fields().Count(), 26u) << "a run rebuilds it";
  o.OnExecute_Done();
}

// ---- runs through the hooks ----

class HoltremHooks : public ::testing::Test {
protected:
  void SetUp() override
  {
    object.m_fileName = WidePath(folder.Path() / "export.csv");
    object.m_formatIndex = kFormatCsv;
    object.m_exportUtc = true;
    // The fields are numbers in the current list. RTK fixed is written as 31, its place when
    // nothing is excluded; a test that excludes flags must adjust it.
    object.m_selectedFields = {kFieldDate, kFieldTime, kFieldTimeDelta, kFieldRoll, 31, kFieldRawSensorX};
    // Two entries, because the runs feed records for machines 0 and 1.
    object.m_selectedMachines.resize(2);
  }
  // Calls the hook directly with a record made here, so no run thread or database takes part.
  void Feed(int machine, const Nimbrel::cQueryResult& r) { object.OnExecute_ProcessResult(machine, {}, r); }
  // Three records of machine 0 and one of machine 1, the third reversing.
  void RunFour()
  {
    // The hooks must be called in this order: Init prepares the fields and the counters, each
    // record is then processed, and Done finishes the file and closes the writer.
    object.OnExecute_Init();
    Feed(0, Sample(kT0, 0.05, 0, 0x80000, 1000.5));
    Feed(0, Sample(kT0 + 1250, 0.10, 0, 0, 1001.5));
    // 0x8000 in the first flag word is reversing, which a test can exclude; 0x80000 in the second
    // word is RTK fixed, which the second record lacks.
    Feed(0, Sample(kT0 + 2000, 0.0, 0x8000, 0x80000, 1002.0));
    // Comes 500 ms after the record before it but from another machine, so its time difference
    // starts again at 0.
    Feed(1, Sample(kT0 + 2500, -0.02, 0, 0x80001, 500.0));
    object.OnExecute_Done();
  }

  // In this notation the sign is reversed: -3 means three hours ahead of UTC, so 08:00:00 UTC is
  // 11:00:00 local time. The zone and the folder are declared before the object and therefore
  // outlive it.
  testsupport::ZoneGuard zone{"<+03>-3"};
  testsupport::TempFolder folder{"holtrem-hooks"};
  MetricQueryObject object;
};

TEST_F(HoltremHooks, ACommaSeparatedRunWithHeadingsWritesTheSelectedFields)
{
  object.m_exportHeadings = true;
  // Excluding reversing drops the third record and takes its field from the list: RTK fixed
  // moves up to number 30.
  object.m_excludedFlags[0] = 0x8000;
  object.m_selectedFields[4] = 30;
  RunFour();
  EXPECT_EQ(object.m_errorCode.load(), 0u);
  EXPECT_FALSE(object.WriterOpen());
  // The roll of 0.05 is written as 5.000000. The second record is 1250 ms after the first, giving
  // 1.250. The reversing record is missing, and the last line is machine 1, with a difference of
  // 0.000.
  EXPECT_EQ(ReadAll(folder.Path() / "export.csv"), std::string(kBom) +
                                                       "Date,Time,TimeDelta,Roll,RTK fixed,RawSensorX\r\n"
                                                       "12/30/26,08:00:00,0.000,5.000000,1,1000.500\r\n"
                                                       "12/30/26,08:00:01,1.250,10.000000,0,1001.500\r\n"
                                                       "12/30/26,08:00:02,0.000,-2.000000,1,500.000\r\n");
  const ExportStatistics& s = object.Statistics();
  EXPECT_EQ(s.totalMachines, 2);
  EXPECT_EQ(s.exportedMachines, 2);
  // Dropped records count in the total as well: 4 are 3 exported and 1 dropped. Machine 0 still
  // counts as exported, since two of its records were written.
  EXPECT_EQ(s.totalRecords, 4);
  EXPECT_EQ(s.exportedRecords, 3);
  EXPECT_EQ(s.droppedRecords, 1);
  EXPECT_EQ(s.excludedFlags[0], 0x8000u);
}

TEST_F(HoltremHooks, TabSeparatedWithoutHeadingsAndLocalTimes)
{
  object.m_fileName = WidePath(folder.Path() / "export.txt");
  object.m_formatIndex = kFormatTxt;
  object.m_exportUtc = false;
  // Nothing is excluded here, so 30 is the heading from two antennas and not RTK fixed; it is 0 in
  // all four records.
  object.m_selectedFields = {kFieldTime, 30, kFieldOperatorName, kFieldTimeDelta};
  RunFour();
  EXPECT_EQ(object.m_errorCode.load(), 0u);
  // An empty operator name between two values stays a field of its own.
  EXPECT_EQ(ReadAll(folder.Path() / "export.txt"), std::string(kBom) + "11:00:00\t0\t\t0.000\r\n"
                                                                       "11:00:01\t0\t\t1.250\r\n"
                                                                       "11:00:02\t0\t\t0.750\r\n"
                                                                       "11:00:02\t0\t\t0.000\r\n");
}

TEST_F(HoltremHooks, AnXmlFileNamesItsAttributesAfterTheFieldsWithOrWithoutHeadings)
{
  object.m_formatIndex = kFormatXml;
  // Both turns expect the same records, as XML carries the field names in each record whatever the
  // headings option says.
  for (bool headings : {false, true}) {
    const fs::path path = folder.Path() / (headings ? "with.xml" : "without.xml");
    object.m_fileName = WidePath(path);
    object.m_exportHeadings = headings;
    object.m_selectedFields = {kFieldTimeDelta, 31, kFieldRoll};
    RunFour();
    ASSERT_EQ(object.m_errorCode.load(), 0u) << headings;
    const XmlReadBack back = ReadXml(path);
    ASSERT_TRUE(back.loaded) << ReadAll(path);
    EXPECT_EQ(back.root, L"Holtrem");
    ASSERT_EQ(back.records.size(), 4u);
    // An XML attribute name cannot contain a blank, so "RTK fixed" becomes RTK_fixed.
    EXPECT_EQ(back.records[0],
              (XmlAttributes{{L"TimeDelta", L"0.000"}, {L"RTK_fixed", L"1"}, {L"Roll", L"5.000000"}}));
    EXPECT_EQ(back.records[2],
              (XmlAttributes{{L"TimeDelta", L"0.750"}, {L"RTK_fixed", L"1"}, {L"Roll", L"0.000000"}}));
  }
}

TEST_F(HoltremHooks, TheFileIsOpenedAtTheFirstExportedRecordOnly)
{
  object.m_requiredFlags[1] = 0x80000;
  object.m_filterByArea = true;
  // The area reaches from 0 to 800 in x. The last argument of Sample is the x position, so 1000
  // lies outside and 700 inside.
  object.m_areas = {{{{0, 0, 0}, {800, 0, 0}, {800, 3000, 0}, {0, 3000, 0}}}};
  object.OnExecute_Init();
  Feed(0, Sample(kT0, 0, 0, 0, 100));              // missing RTK fixed
  Feed(0, Sample(kT0 + 100, 0, 0, 0x80000, 1000)); // outside the area
  // Two records have been processed and both dropped, so nothing has been opened yet.
  EXPECT_FALSE(object.WriterOpen());
  Feed(0, Sample(kT0 + 200, 0, 0, 0x80000, 700));
  EXPECT_TRUE(object.WriterOpen());
  object.OnExecute_Done();
  EXPECT_FALSE(object.WriterOpen());
  const ExportStatistics& s = object.Statistics();
  // One record was dropped for its flag and one for its position; both add to the same counter.
  EXPECT_EQ(s.droppedRecords, 2);
  EXPECT_EQ(s.missingFlags[1], 0x80000u);
  EXPECT_TRUE(s.filteredByArea);
  // The time difference is 0.000 although records of the same machine came 100 and 200 ms earlier:
  // dropped records are not the predecessor of an exported one.
  EXPECT_EQ(ReadAll(folder.Path() / "export.csv"),
            std::string(kBom) + "12/30/26,08:00:00,0.000,0.000000,1,700.000\r\n");

  // A run in which every record is dropped makes no file.
  object.m_fileName = WidePath(folder.Path() / "none.csv");
  // The required flag is still set from above and this record lacks it, so the run ends without
  // having opened a file.
  object.OnExecute_Init();
  Feed(0, Sample(kT0, 0, 0, 0, 100));
  object.OnExecute_Done();
  EXPECT_EQ(object.m_errorCode.load(), 0u);
  EXPECT_FALSE(fs::exists(folder.Path() / "none.csv"));
  // The run before exported one record, so 0 also shows that the counters were started afresh.
  EXPECT_EQ(object.Statistics().exportedRecords, 0);
}

TEST_F(HoltremHooks, AFileThatCannotBeWrittenEndsTheRunWithCode17)
{
  struct WriteCase {
    const char* what;
    std::function<void(MetricQueryObject&)> change;
    // Where the failure shows: at the first exported record (the file cannot be started), or when
    // the run is done (the finished file cannot be put in place).
    bool atOpen;
  };
  // The first three cases fail when the writer is to start. A folder's name is noticed only at the
  // end, when the finished file is to take that name, so its record is exported first and the code
  // follows later.
  const WriteCase cases[] = {
      {"folder missing",
       [&](MetricQueryObject& o) { o.m_fileName = WidePath(folder.Path() / "no" / "x.csv"); }, true},
      {"no format chosen", [](MetricQueryObject& o) { o.m_formatIndex = -1; }, true},
      {"no such format", [](MetricQueryObject& o) { o.m_formatIndex = 3; }, true},
      {"a folder's name", [&](MetricQueryObject& o) { o.m_fileName = WidePath(folder.Path()); }, false},
  };
  for (const WriteCase& c : cases) {
    // A new object for each case, so that no error code or run state carries over to the next.
    MetricQueryObject o;
    o.m_fileName = object.m_fileName;
    o.m_formatIndex = kFormatCsv;
    o.m_selectedFields = {kFieldDate};
    c.change(o);
    o.OnExecute_Init();
    o.OnExecute_ProcessResult(0, {}, Sample(kT0, 0, 0, 0, 1));
    // At this point the late case must still show 0, as nothing has gone wrong so far.
    EXPECT_EQ(o.m_errorCode.load(), c.atOpen ? kErrorWriteFailed : 0u) << c.what;
    EXPECT_EQ(o.Statistics().totalRecords, 1) << c.what;
    // A record counts as exported once it has been handed to the writer, even if the file cannot
    // be put in place afterwards.
    EXPECT_EQ(o.Statistics().exportedRecords, c.atOpen ? 0 : 1) << c.what;
    EXPECT_EQ(o.WriterOpen(), !c.atOpen) << c.what << ": a writer that did not start is gone at once";
    o.OnExecute_Done();
    // Done must keep a code set at the first record and set it itself when finishing the file
    // fails.
    EXPECT_EQ(o.m_errorCode.load(), kErrorWriteFailed) << c.what;
    EXPECT_EQ(o.m_runState.load(), nimq_ext::kRunIdle) << c.what << ": no user's cancel";
    EXPECT_FALSE(o.WriterOpen()) << c.what;
  }
  // The attempt to put a file in place of the folder must leave the folder standing, and the cases
  // that kept the fixture's file name must leave no file behind.
  EXPECT_TRUE(fs::is_directory(folder.Path()));
  EXPECT_FALSE(fs::exists(folder.Path() / "export.csv"));
}

// A second run of the same object writes the same file and counts itself alone.
TEST_F(HoltremHooks, ASecondRunReportsItselfAlone)
{
  // The second of the four records lacks RTK fixed, so each run drops exactly one.
  object.m_requiredFlags[1] = 0x80000;
  RunFour();
  const std::string first = ReadAll(folder.Path() / "export.csv");
  // Copied by value, because the object reuses its statistics and a reference would show the
  // second run's numbers on both sides.
  const ExportStatistics once = object.Statistics();
  ASSERT_EQ(once.droppedRecords, 1);
  RunFour();
  EXPECT_EQ(ReadAll(folder.Path() / "export.csv"), first);
  const ExportStatistics& twice = object.Statistics();
  // Counters that carried on from the first run would give 8 records here instead of 4.
  EXPECT_EQ(twice.totalRecords, once.totalRecords);
  EXPECT_EQ(twice.totalMachines, once.totalMachines);
  EXPECT_EQ(twice.exportedMachines, once.exportedMachines);
  EXPECT_EQ(twice.droppedRecords, once.droppedRecords);
  EXPECT_EQ(twice.missingFlags[1], once.missingFlags[1]);
}

TEST_F(HoltremHooks, ACancelledRunLeavesTheEarlierFileWhole)
{
  RunFour();
  const std::string first = ReadAll(folder.Path() / "export.csv");
  ASSERT_FALSE(first.empty());
  object.OnExecute_Init();
  // The record differs from those of the first run, so the file would change if the cancelled run
  // replaced it.
  Feed(0, Sample(kT0 + 60000, 0, 0, 0, 7));
  ASSERT_TRUE(object.WriterOpen());
  // Set before Done, which has to tell a cancelled run from a finished one: the writer is closed
  // either way, but the new content is not put in place.
  object.m_runState = nimq_ext::kRunCancelled;
  object.OnExecute_Done();
  EXPECT_FALSE(object.WriterOpen());
  EXPECT_EQ(ReadAll(folder.Path() / "export.csv"), first);
}
