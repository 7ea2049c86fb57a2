// The site lines of the program's log: the status text, the list of mirrored machines and the cameras
// offered are told only when they change, and VELMORA_SITE_LOG sets the lines' level when it names one.
#include "velmora/SiteReport.h"

#include "rigvane/tests/support/KeptLogChannel.h"

#include <Poco/AutoPtr.h>
#include <Poco/Logger.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Keeps what the site logger tells while it lives; the logger's channel and level come back after.
class KeptSiteLog {
public:
  KeptSiteLog()
      : m_log(Poco::Logger::get("Velmora.Site")), m_previous(m_log.getChannel(), true),
        m_level(m_log.getLevel())
  {
    m_log.setChannel(m_kept);
  }
  ~KeptSiteLog()
  {
    m_log.setChannel(m_previous);
    m_log.setLevel(m_level);
    ::unsetenv("VELMORA_SITE_LOG");
  }
  std::vector<std::string> Texts() { return m_kept->Texts(); }
  Poco::Logger& Log() { return m_log; }

private:
  Poco::Logger& m_log;
  Poco::AutoPtr<rigvanetest::KeptLogChannel> m_kept{new rigvanetest::KeptLogChannel};
  Poco::AutoPtr<Poco::Channel> m_previous;
  int m_level;
};

TEST(SiteReport, TheStatusAndTheMachineListAreToldOnlyWhenTheyChange)
{
  KeptSiteLog kept;
  kept.Log().setLevel(Poco::Message::PRIO_NOTICE);
  // Each sequence starts with a value of this test's own: the last one told may be another
  // test's, or this test's in an earlier run in the process.
  for (const wchar_t* text : {L"unit starting", L"unit connected", L"unit connected", L"unit gone", L"unit connected"})
    site_report::Status(text);
  const std::map<std::uint32_t, CString> start{{3, L"Roller"}}, dozer{{7, L"Dozer"}},
      both{{7, L"Dozer"}, {9, L"Grader 7"}}, none;
  for (const auto* machines : {&start, &dozer, &dozer, &both, &none, &none})
    site_report::Machines(*machines);
  EXPECT_EQ(kept.Texts(),
            (std::vector<std::string>{"status: unit starting", "status: unit connected", "status: unit gone",
                                      "status: unit connected", "machines: 3 \"Roller\"", "machines: 7 \"Dozer\"",
                                      "machines: 7 \"Dozer\"; 9 \"Grader 7\"", "machines: none"}));
}

// The cameras the program offers are told in key order, each list once until it changes; a site
// without cameras is "none".
TEST(SiteReport, TheCameraListIsToldOnlyWhenItChanges)
{
  KeptSiteLog kept;
  kept.Log().setLevel(Poco::Message::PRIO_NOTICE);
  // The first list is this test's own: the last list told may be another test's.
  const std::map<std::uint32_t, CString> haul{{41, L"Haul road"}}, gate{{5, L"Gate north"}},
      both{{12, L"Pit"}, {5, L"Gate north"}}, none;
  for (const auto* cameras : {&haul, &gate, &gate, &both, &none, &none, &gate})
    site_report::Cameras(*cameras);
  EXPECT_EQ(kept.Texts(), (std::vector<std::string>{"cameras: 41 \"Haul road\"", "cameras: 5 \"Gate north\"",
                                                    "cameras: 5 \"Gate north\"; 12 \"Pit\"", "cameras: none",
                                                    "cameras: 5 \"Gate north\""}));
}

// A property sheet's request and a remote view's texts are events: each is told, repeated or not.
TEST(SiteReport, SheetsAndRemoteViewsAreToldEveryTime)
{
  KeptSiteLog kept;
  kept.Log().setLevel(Poco::Message::PRIO_NOTICE);
  site_report::Sheet(L"Dozer 4", true);
  site_report::Sheet(L"Dozer 4", false);
  site_report::Sheet(L"Dozer 4", false);
  site_report::RemoteView(L"VNC connection failed: refused");
  site_report::RemoteView(L"VNC connection failed: refused");
  EXPECT_EQ(kept.Texts(), (std::vector<std::string>{"sheet: \"Dozer 4\" opened", "sheet: \"Dozer 4\" already open",
                                                    "sheet: \"Dozer 4\" already open",
                                                    "remote view: VNC connection failed: refused",
                                                    "remote view: VNC connection failed: refused"}));
}

TEST(SiteReport, TheEnvironmentSetsTheLevelOnlyWhenItNamesOne)
{
  KeptSiteLog kept;
  struct Case {
    const char* value; // null: unset
    int before, after;
  };
  const Case cases[] = {
      {nullptr, Poco::Message::PRIO_NOTICE, Poco::Message::PRIO_NOTICE},
      {"", Poco::Message::PRIO_NOTICE, Poco::Message::PRIO_NOTICE},
      {"loudest", Poco::Message::PRIO_NOTICE, Poco::Message::PRIO_NOTICE},
      {"information", Poco::Message::PRIO_NOTICE, Poco::Message::PRIO_INFORMATION},
      {"warning", Poco::Message::PRIO_INFORMATION, Poco::Message::PRIO_WARNING},
  };
  for (const Case& c : cases) {
    kept.Log().setLevel(c.before);
    if (c.value)
      ::setenv("VELMORA_SITE_LOG", c.value, 1);
    else
      ::unsetenv("VELMORA_SITE_LOG");
    site_report::Configure();
    EXPECT_EQ(kept.Log().getLevel(), c.after) << (c.value ? c.value : "(unset)");
  }
}

} // namespace
