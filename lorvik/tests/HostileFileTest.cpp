#include "lorvik/ChatLog.h"
#include "LorvikTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace Lorvik;

namespace {

const std::string kValid =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "<ChatLog xmlns:xs=\"http://www.w3.org/2001/XMLSchema-instance\" Status=\"Open\">\r\n"
    "\t<Version Id=\"\" Major=\"1\" Minor=\"0\"/>\r\n"
    "\t<Project Name=\"p\" Path=\"*\">\r\n"
    "\t\t<Client Name=\"c\" ClientId=\"7\"/>\r\n"
    "\t</Project>\r\n"
    "\t<Start Time=\"2024-03-15T14:25:07Z\"/>\r\n"
    "</ChatLog>\r\n";

std::string Replace(std::string text, const std::string& from, const std::string& to)
{
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos)
    text.replace(at, from.size(), to);
  return text;
}

std::string Nested(int depth)
{
  std::string s = "<ChatLog Status=\"Open\">";
  for (int k = 0; k < depth; ++k)
    s += "<Project Name=\"x\">";
  for (int k = 0; k < depth; ++k)
    s += "</Project>";
  return s + "</ChatLog>";
}

std::string EntityBomb()
{
  std::string s = "<?xml version=\"1.0\"?>\n<!DOCTYPE ChatLog [\n<!ENTITY a0 \"lollollollollollollollollollol\">\n";
  for (int k = 1; k < 10; ++k)
    s += "<!ENTITY a" + std::to_string(k) + " \"" + std::string("&a") + std::to_string(k - 1) + ";&a" +
         std::to_string(k - 1) + ";&a" + std::to_string(k - 1) + ";&a" + std::to_string(k - 1) + ";&a" +
         std::to_string(k - 1) + ";&a" + std::to_string(k - 1) + ";&a" + std::to_string(k - 1) + ";&a" +
         std::to_string(k - 1) + ";&a" + std::to_string(k - 1) + ";&a" + std::to_string(k - 1) + ";\">\n";
  return s + "]>\n<ChatLog Status=\"Open\"><Version Id=\"&a9;\" Major=\"1\" Minor=\"0\"/><Start/></ChatLog>";
}

struct Hostile {
  const char* name;
  std::string bytes;
  bool readable; // read by the factory without an exception
  bool synced;   // what SyncToLog answers for a readable log
};

std::vector<Hostile> HostileFiles(const std::string& secretPath)
{
  return {
      {"valid", kValid, true, true},
      {"truncated", kValid.substr(0, kValid.size() / 2), false, false},
      {"empty", "", false, false},
      {"undeclared attribute", Replace(kValid, "Status=\"Open\"", "Status=\"Open\" Colour=\"red\""), false, false},
      {"missing mandatory element", Replace(kValid, "\t<Start Time=\"2024-03-15T14:25:07Z\"/>\r\n", ""), false, false},
      {"missing required attribute", Replace(kValid, " Minor=\"0\"", ""), false, false},
      {"unexpected element", Replace(kValid, "<Start", "<Surprise/><Start"), false, false},
      {"text in an element-only type", Replace(kValid, "</Project>", "stray text</Project>"), false, false},
      {"empty state list",
       Replace(kValid, "\t</Project>",
               "<Session ProjectName=\"\"><VeskSession><Connection Id=\"\" PortId=\"0\" Timeout=\"0\"/><StartTime/>"
               "</VeskSession><Start/><End/></Session></Project>"),
       false, false},
      {"lower-case status", Replace(kValid, "Status=\"Open\"", "Status=\"closed\""), false, false},
      {"huge integer", Replace(kValid, "ClientId=\"7\"", "ClientId=\"" + std::string(10000, '9') + "\""), true, false},
      {"integer past 32 bits", Replace(kValid, "ClientId=\"7\"", "ClientId=\"2147483648\""), true, false},
      {"not an integer", Replace(kValid, "ClientId=\"7\"", "ClientId=\"7x\""), false, false},
      {"month 13", Replace(kValid, "2024-03-15", "2024-13-15"), false, false},
      {"30 February", Replace(kValid, "2024-03-15", "2024-02-30"), false, false},
      {"hour 24", Replace(kValid, "T14:25", "T24:25"), false, false},
      {"version 1.1", Replace(kValid, "Minor=\"0\"", "Minor=\"1\""), true, false},
      {"deep nesting", Nested(100000), false, false},
      {"entity bomb", EntityBomb(), false, false},
      {"external entity",
       "<?xml version=\"1.0\"?><!DOCTYPE ChatLog [<!ENTITY x SYSTEM \"file://" + secretPath +
           "\">]><ChatLog Status=\"Open\"><Version Id=\"&x;\" Major=\"1\" Minor=\"0\"/><Start/></ChatLog>",
       false, false},
      {"foreign root", "<Other/>", false, false},
      {"not UTF-8", Replace(kValid, "Name=\"p\"", "Name=\"\xFF\xFE\""), false, false},
  };
}

} // namespace

TEST(HostileFiles, EveryDamagedLogRaisesTheRuntimesExceptionOrReadsSafely)
{
  lorvik_test::ScratchFolder scratch;
  lorvik_test::WriteFile(scratch.Path() / "secret.txt", "SECRET");
  for (const Hostile& h : HostileFiles((scratch.Path() / "secret.txt").string())) {
    const std::wstring file = scratch.File("hostile.chatlog");
    lorvik_test::WriteFile(file, h.bytes);
    SCOPED_TRACE(h.name);

    CSmartPtr<CXmlObjectBase> object;
    bool readable = true;
    try {
      object = CClassFactory::FromXmlFile(file.c_str());
    } catch (const CLtException& e) {
      readable = false;
      EXPECT_FALSE(e.Message().empty());
    }
    EXPECT_EQ(readable, h.readable);
    EXPECT_EQ(CChatLog::IsLogFileOpen(file), h.readable);

    if (readable) {
      CSmartPtr<CChatLog> log = SmartCast<CChatLog>(object.get());
      ASSERT_TRUE(log);
      bool synced = false;
      try {
        synced = log->SyncToLog();
      } catch (const CLtException&) {
        synced = false; // ids beyond 32 bits are refused, never wrapped
      }
      EXPECT_EQ(synced, h.synced);
      EXPECT_EQ(log->ToXmlStream().find("SECRET"), std::string::npos);
    }
  }
}

TEST(HostileFiles, TextReadersRefuseDocumentTypeDeclarations)
{
  CSmartPtr<CChatLog> log = CChatLog::CreateInstance(L"ChatLog");
  EXPECT_THROW(log->FromXml(L"<!DOCTYPE ChatLog><ChatLog Status=\"Open\"><Version Id=\"\" Major=\"1\" Minor=\"0\"/>"
                            L"<Start/></ChatLog>"),
               CLtException);
  EXPECT_THROW(log->FromXmlStream(std::string_view("\0\0\0", 3)), CLtException);
}
