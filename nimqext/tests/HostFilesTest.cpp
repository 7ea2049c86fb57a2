// The host's files: the configuration and saved queries written and read back, the bounded
// reader's refusals, a bad configuration kept as it is, and a failed save leaving the earlier
// file whole.
#include "nimqext/HostFiles.h"
#include "nimqext/MXML.h"
#include "nimqext/Plugin.h"
#include "nimqext/QueryController.h"
#include "nimqext/QueryObject.h"
#include "testsupport/FuzzSeeds.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace {

using namespace nimq_ext;
namespace fs = std::filesystem;

constexpr const char* kFuzzTarget = "nimqconfig";

// Reads in binary so that comparisons see the exact bytes. A file that cannot be opened gives an
// empty string.
std::string FileBytes(const fs::path& path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The stream is a temporary, so the file is closed and complete when the statement ends. An
// existing file is replaced.
void WriteBytes(const fs::path& path, const std::string& bytes)
{
  std::ofstream(path, std::ios::binary) << bytes;
}

// The accented letter, the ampersand and the angle brackets make the round trip prove encoding and
// escaping. The path added last is expected first in the list.
HostConfig SampleConfig()
{
  HostConfig config;
  config.options.lastQueryGuid = L"{49FBE08F-5272-446E-9CB2-3B1DD4B34115}";
  config.options.serverAddress = L"/run/site \u00e9";
  config.options.authType = 1;
  config.options.userName = L"surveyor";
  config.options.databaseName = L"SiteData";
  config.AddRecentSavedQuery(L"/home/u/old.nqx");
  config.AddRecentSavedQuery(L"/home/u/new & <odd>.nqx");
  return config;
}

// Saves the configuration to memory instead of a file. Other tests edit this text by exact
// fragments such as "<AuthType>1<", so a change in how values are laid out breaks them.
std::string ConfigText(const HostConfig& config)
{
  MXMLDocument doc;
  WriteHostConfig(config, doc);
  struct Sink : MXMLStream {
    // Takes every write whole and reports success, so a failed Save can only come from the
    // document itself.
    bool Write(const void* d, std::size_t n) override
    {
      s.append(static_cast<const char*>(d), n);
      return true;
    }
    std::size_t Read(void*, std::size_t) override { return 0; }
    std::string s;
  } sink;
  doc.SetFormatting(2, 0);
  EXPECT_TRUE(doc.Save(sink, false));
  return sink.s;
}

TEST(HostConfig, RoundTripKeepsOptionsAndRecentQueriesInOrder)
{
  const HostConfig config = SampleConfig();
  const std::string text = ConfigText(config);
  testsupport::LeaveFuzzSeed(kFuzzTarget, "config.xml", text);
  HostConfig back;
  std::string error;
  // An assertion rather than an expectation, as the comparisons below mean nothing after a failed
  // parse.
  ASSERT_TRUE(ParseHostConfig(text.data(), text.size(), back, error)) << error << "\n" << text;
  EXPECT_EQ(back.options.lastQueryGuid, config.options.lastQueryGuid);
  EXPECT_EQ(back.options.serverAddress, config.options.serverAddress);
  EXPECT_EQ(back.options.authType, 1);
  EXPECT_EQ(back.options.userName, L"surveyor");
  EXPECT_EQ(back.options.databaseName, L"SiteData");
  EXPECT_EQ(back.recentSavedQueries,
            (std::vector<std::wstring>{L"/home/u/new & <odd>.nqx", L"/home/u/old.nqx"}));
}

TEST(HostConfig, RecentQueriesMoveToTheFrontAndKeepTheirLimit)
{
  HostConfig config;
  // Twelve paths go in, 0 to 11. With 11 in front and 2 at the back ten remain, so 0 and 1, the
  // oldest, were dropped.
  for (int i = 0; i < 12; ++i)
    config.AddRecentSavedQuery(L"/q/" + std::to_wstring(i));
  ASSERT_EQ(config.recentSavedQueries.size(), HostConfig::kMaxRecent);
  EXPECT_EQ(config.recentSavedQueries.front(), L"/q/11");
  EXPECT_EQ(config.recentSavedQueries.back(), L"/q/2");
  // This path is already listed, so it moves to the front without a second entry and without
  // pushing another one out.
  config.AddRecentSavedQuery(L"/q/5");
  EXPECT_EQ(config.recentSavedQueries.front(), L"/q/5");
  EXPECT_EQ(std::count(config.recentSavedQueries.begin(), config.recentSavedQueries.end(), L"/q/5"), 1);
  EXPECT_EQ(config.recentSavedQueries.size(), HostConfig::kMaxRecent);
  config.AddRecentSavedQuery(L"");
  EXPECT_EQ(config.recentSavedQueries.front(), L"/q/5") << "an empty path is not listed";
}

TEST(HostConfig, MalformedOrOversizedConfigurationsAreRefusedWithAReason)
{
  const std::string good = ConfigText(SampleConfig());
  // Returns the good text with one fragment changed. The check on the position matters: without a
  // match the text would stay valid and the case would fail for a misleading reason.
  const auto replaced = [&good](const std::string& from, const std::string& to) {
    std::string text = good;
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
      text.replace(at, from.size(), to);
    return text;
  };
  // Twenty nested elements under the root, well-formed so that only the depth can be the reason
  // for refusal.
  std::string deep = "<NimqextConfig version=\"1\">";
  for (int i = 0; i < 20; ++i)
    deep += "<a>";
  for (int i = 0; i < 20; ++i)
    deep += "</a>";
  deep += "</NimqextConfig>";
  // These entries are valid one by one and lie flat under one parent, so it is their number that
  // is refused, not depth or content.
  std::string many = "<NimqextConfig version=\"1\"><RecentQueries>";
  for (int i = 0; i < 10001; ++i)
    many += "<File>/q</File>";
  many += "</RecentQueries></NimqextConfig>";
  // Each reason is a fragment the error must contain, which shows that the input was refused for
  // the intended cause and not by an earlier check.
  const struct {
    const char* what;
    std::string text;
    const char* reason;
  } cases[] = {
      {"not XML", "not xml at all", "well-formed"},
      {"cut short", good.substr(0, good.size() / 2), "well-formed"},
      {"another root", "<OtherConfig version=\"1\"/>", "root element"},
      {"no version", "<NimqextConfig/>", "version"},
      {"a later version", replaced("version=\"1\"", "version=\"2\""), "version"},
      {"unknown authentication", replaced("<AuthType>1<", "<AuthType>2<"), "authentication"},
      {"empty recent path", replaced("<File>/home/u/old.nqx</File>", "<File/>"), "recent"},
      {"overlong value", replaced("<UserName>surveyor<", "<UserName>" + std::string(5000, 'u') + "<"),
       "too long"},
      {"nested too deep", deep, "deeper"},
      {"too many elements", many, "elements"},
      {"beyond the size bound",
       "<NimqextConfig version=\"1\"><Options><Server>" + std::string(1u << 20, 's') +
           "</Server></Options></NimqextConfig>",
       "bytes"},
  };
  for (const auto& c : cases) {
    // Starts from filled values, not defaults, so that a parse which cleared or partly overwrote
    // the target before failing would show in the checks below.
    HostConfig config = SampleConfig();
    std::string error;
    EXPECT_FALSE(ParseHostConfig(c.text.data(), c.text.size(), config, error)) << c.what;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    EXPECT_EQ(config.options.userName, L"surveyor") << c.what << ": left as it was";
    EXPECT_EQ(config.recentSavedQueries.size(), 2u) << c.what;
    // Large inputs are not left as seeds. The pointer difference is the row's index, so the first
    // row becomes "bad-0.xml".
    if (c.text.size() < 4096)
      testsupport::LeaveFuzzSeed(kFuzzTarget, std::string("bad-") + std::to_string(&c - cases) + ".xml",
                                 c.text);
  }
}

TEST(HostFiles, TheBoundedReaderTellsAMissingFileFromAnUnreadableOne)
{
  testsupport::TempFolder folder("nimqext-files");
  ASSERT_TRUE(folder.Made());
  MXMLDocument doc;
  std::string error;
  bool missing = false;
  // The file does not exist, which counts as a failure but also sets the flag, so a caller can
  // treat a first start differently from a damaged file.
  EXPECT_FALSE(ReadBoundedXml((folder.Path() / "none.xml").wstring(), kConfigBounds, doc, error, &missing));
  EXPECT_TRUE(missing);
  // A folder exists but is no regular file. The flag is still true from the call above, so this
  // also proves that the reader resets it.
  EXPECT_FALSE(ReadBoundedXml(folder.Path().wstring(), kConfigBounds, doc, error, &missing));
  EXPECT_FALSE(missing);
  EXPECT_NE(error.find("regular"), std::string::npos) << error;
  const fs::path large = folder.Path() / "large.xml";
  // The tags add 7 bytes to a filling of maxBytes, so the file is just over the bound while its
  // XML is well-formed.
  WriteBytes(large, "<a>" + std::string(kConfigBounds.maxBytes, ' ') + "</a>");
  EXPECT_FALSE(ReadBoundedXml(large.wstring(), kConfigBounds, doc, error, &missing));
  EXPECT_NE(error.find("bytes"), std::string::npos) << error;
  // After a refusal the document has no root, so no part of the large file was taken over.
  EXPECT_EQ(doc.GetRootElement(), nullptr);
  const fs::path fine = folder.Path() / "fine.xml";
  WriteBytes(fine, "<a><b/></a>");
  // The same document object is used again after three refusals and must still load normally.
  EXPECT_TRUE(ReadBoundedXml(fine.wstring(), kConfigBounds, doc, error, &missing)) << error;
  EXPECT_STREQ(doc.GetRootElement()->GetName(), "a");
}

// The controller reads the configuration at Init and writes it at Done; an unreadable one is
// kept as it is.
class ControllerConfig : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(plugins.Made() && files.Made()); }
  // Every test shares the one controller that Get returns, so it is shut down here even when a
  // test stops early. Tests that call Done themselves reach it twice, which it has to bear.
  void TearDown() override { QueryController::Get().Done(); }
  bool Init() { return QueryController::Get().Init(plugins.Path().wstring(), config.wstring()); }

  testsupport::TempFolder plugins{"nimqext-noplugins"};
  // Must be declared before config, whose initialiser uses this folder's path, as members are
  // built in order of declaration.
  testsupport::TempFolder files{"nimqext-config"};
  fs::path config = files.Path() / "nimqext_config.xml";
};

TEST_F(ControllerConfig, DoneSavesWhatTheNextInitReads)
{
  QueryController& controller = QueryController::Get();
  ASSERT_TRUE(Init());
  // A missing configuration is no error: Init succeeds and the lists and options start empty.
  EXPECT_TRUE(controller.RecentSavedQueries().empty()) << "no file yet: defaults";
  EXPECT_TRUE(controller.Config().options.serverAddress.empty());
  controller.Config().options.serverAddress = L"/run/site";
  controller.Config().options.userName = L"surveyor";
  controller.AddRecentSavedQuery(L"/q/a.nqx");
  controller.AddRecentSavedQuery(L"/q/b.nqx");
  // Done writes the file, so the existence check and the second Init depend on this call.
  controller.Done();
  ASSERT_TRUE(fs::exists(config));
  EXPECT_EQ(FileBytes(config).find("password"), std::string::npos);

  // The same controller is started again, so the values below show what went through the file.
  ASSERT_TRUE(Init());
  EXPECT_EQ(controller.Config().options.serverAddress, L"/run/site");
  EXPECT_EQ(controller.Config().options.userName, L"surveyor");
  EXPECT_EQ(controller.RecentSavedQueries(), (std::vector<std::wstring>{L"/q/b.nqx", L"/q/a.nqx"}));
}

TEST_F(ControllerConfig, AnUnreadableConfigurationIsKeptAndTheDefaultsUsed)
{
  // The closing root tag is left off. The first round therefore meets text that is not
  // well-formed, the second a complete document with an authentication type that is refused.
  const std::string bad = "<NimqextConfig version=\"1\"><Options><AuthType>9</AuthType></Options>";
  for (const std::string& bytes : {bad, bad + "</NimqextConfig>"}) {
    WriteBytes(config, bytes);
    QueryController& controller = QueryController::Get();
    ASSERT_TRUE(Init());
    EXPECT_EQ(controller.Config().options.authType, 0);
    // Changes are made on purpose, so that Done has something to save and would overwrite the file
    // if it did not hold back.
    controller.Config().options.serverAddress = L"/run/other";
    controller.AddRecentSavedQuery(L"/q/c.nqx");
    controller.Done();
    EXPECT_EQ(FileBytes(config), bytes) << "the file is left as it was";
  }
}

TEST_F(ControllerConfig, ARelativeConfigurationPathIsNeitherReadNorWritten)
{
  WriteBytes(config, ConfigText(SampleConfig()));
  const std::string before = FileBytes(config);
  const fs::path previous = fs::current_path();
  // The current folder is the one with the valid file, so the relative name would find it if it
  // were accepted.
  fs::current_path(files.Path());
  QueryController& controller = QueryController::Get();
  const bool initialised = controller.Init(plugins.Path().wstring(), L"nimqext_config.xml");
  // Copied before the option is changed below, so the later check sees what Init left there.
  const std::wstring read = controller.Config().options.userName;
  controller.Config().options.userName = L"changed";
  controller.Done();
  // The current folder belongs to the whole process, so it is put back before the checks and
  // before the temporary folders go away.
  fs::current_path(previous);
  EXPECT_TRUE(initialised);
  EXPECT_TRUE(read.empty()) << "the defaults, not the file the current folder holds";
  EXPECT_EQ(FileBytes(config), before);
}

// A plug-in's query object: the host's values and one value of its own, whose absence fails the
// load.
class PluginObject : public QueryObject {
public:
  bool Serialise(MXMLElement* element, bool load) override
  {
    // The host's values go first in both directions, and a failure there ends the call before the
    // plug-in's own value is touched.
    if (!QueryObject::Serialise(element, load))
      return false;
    if (!load) {
      // Fails after the host's values are already in the element, so the save breaks off with a
      // half-built document.
      if (failSave)
        return false;
      MXMLElement* params = element->AppendElement("ExportParams");
      return params && params->AppendElement("FileName")->AppendText(fileName.c_str());
    }
    MXMLElement* params = element->FindChild("ExportParams");
    MXMLElement* name = params ? params->FindChild("FileName") : nullptr;
    // An absent ExportParams, an absent FileName and a FileName without text all fail the load,
    // and fileName keeps its value.
    if (!name || !name->GetText())
      return false;
    fileName = name->GetText();
    return true;
  }
  std::string fileName;
  bool failSave = false;
};

// The smallest query that can be saved: no object and no pages, just an identity. Its GUID is the
// same as the text form the tests search for and write by hand.
struct NamedQuery : Query {
  NamedQuery() : Query(GUID{0x49FBE08F, 0x5272, 0x446E, {0x9C, 0xB2, 0x3B, 0x1D, 0xD4, 0xB3, 0x41, 0x15}}) {}
  CString GetName() override { return L"named"; }
  CString GetDescription() override { return L""; }
  int GetVersion() override { return 65536; }
  void ReleaseObjects() override {}
  QueryObject* GetQueryObject() override { return nullptr; }
  std::vector<CWizardPage*>& GetWizardPages() override { return pages; }
  std::vector<CWizardPage*> pages;
};

TEST(SavedQueryFile, SavesTheGuidAndEveryValueButThePassword)
{
  testsupport::TempFolder folder("nimqext-saved");
  ASSERT_TRUE(folder.Made());
  const fs::path path = folder.Path() / "morning.nqx";
  NamedQuery query;
  PluginObject saved;
  saved.m_serverAddress = L"/run/site";
  // A distinctive word, so that a search through the raw bytes finds it wherever in the file it
  // might have been written.
  saved.m_password = L"secret-word";
  saved.m_databaseName = L"SiteData";
  saved.m_siteId = 3;
  saved.m_startTime = 1714550400;
  saved.m_endTime = 1714554000;
  saved.m_selectedOperatorIds = {4, 5};
  // The two escaped bytes are one accented letter in UTF-8, and the value must come back byte for
  // byte.
  saved.fileName = "/out/report \xC3\xA9.csv";
  std::string error;
  ASSERT_TRUE(SaveQueryFile(path.wstring(), query, saved, error)) << error;
  const std::string bytes = FileBytes(path);
  testsupport::LeaveFuzzSeed(kFuzzTarget, "saved-query.xml", bytes);
  EXPECT_EQ(bytes.find("secret-word"), std::string::npos);
  EXPECT_NE(bytes.find("{49FBE08F-5272-446E-9CB2-3B1DD4B34115}"), std::string::npos) << bytes;

  SavedQuery file;
  // Read takes in the file and its GUID, LoadInto then fills an object. The GUID is thus known
  // before an object has to exist.
  ASSERT_TRUE(file.Read(path.wstring(), error)) << error;
  EXPECT_TRUE(file.Guid() == query.GetQueryGuid());
  // A fresh object, so its values can only come from the file and the empty password shows that
  // none was stored.
  PluginObject loaded;
  ASSERT_TRUE(file.LoadInto(loaded));
  EXPECT_EQ(loaded.m_serverAddress, L"/run/site");
  EXPECT_TRUE(loaded.m_password.empty());
  EXPECT_EQ(loaded.m_siteId, 3u);
  EXPECT_EQ(loaded.m_startTime, 1714550400);
  EXPECT_EQ(loaded.m_selectedOperatorIds, (std::vector<std::uint32_t>{4, 5}));
  EXPECT_EQ(loaded.fileName, "/out/report \xC3\xA9.csv");

  // A save that fails leaves the earlier file whole.
  saved.failSave = true;
  // Here the object's own Serialise fails while the earlier file is at the same path. The next
  // save fails because its folder does not exist.
  EXPECT_FALSE(SaveQueryFile(path.wstring(), query, saved, error));
  saved.failSave = false;
  EXPECT_FALSE(SaveQueryFile((folder.Path() / "missing-folder" / "q.nqx").wstring(), query, saved, error));
  EXPECT_EQ(FileBytes(path), bytes);
}

TEST(SavedQueryFile, RefusesFilesWithoutTheQuerysIdentityOrValues)
{
  // A complete set of values, so each refused row below differs from the whole one only in its
  // root, version or GUID.
  const std::string values =
      "<QueryHostValues><Server>s</Server><AuthType>0</AuthType><Database>d</Database>"
      "<SiteId>1</SiteId><StartTime>1</StartTime><EndTime>2</EndTime></QueryHostValues>"
      "<ExportParams><FileName>f</FileName></ExportParams>";
  const std::string guid = "{49FBE08F-5272-446E-9CB2-3B1DD4B34115}";
  // The last column is about Parse alone. The row without values has a valid identity and parses,
  // but LoadInto must still fail on it.
  const struct {
    const char* what;
    std::string text;
    bool parses;
  } cases[] = {
      {"whole", "<NimqextQuery version=\"1\" guid=\"" + guid + "\">" + values + "</NimqextQuery>", true},
      {"another root", "<Query version=\"1\" guid=\"" + guid + "\">" + values + "</Query>", false},
      {"no version", "<NimqextQuery guid=\"" + guid + "\">" + values + "</NimqextQuery>", false},
      {"no GUID", "<NimqextQuery version=\"1\">" + values + "</NimqextQuery>", false},
      {"a GUID cut short",
       "<NimqextQuery version=\"1\" guid=\"{49FBE08F-5272}\">" + values + "</NimqextQuery>", false},
      {"no values", "<NimqextQuery version=\"1\" guid=\"" + guid + "\"/>", true},
  };
  for (const auto& c : cases) {
    SavedQuery file;
    std::string error;
    EXPECT_EQ(file.Parse(c.text.data(), c.text.size(), error), c.parses) << c.what << ": " << error;
    PluginObject object;
    // Only the whole file loads. LoadInto is also called after a failed Parse, where it has to
    // return false.
    EXPECT_EQ(file.LoadInto(object), c.parses && std::strcmp(c.what, "whole") == 0) << c.what;
    testsupport::LeaveFuzzSeed(kFuzzTarget, std::string("query-") + std::to_string(&c - cases) + ".xml",
                               c.text);
  }
}

} // namespace
