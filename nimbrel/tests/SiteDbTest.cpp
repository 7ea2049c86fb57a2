/*
 * Implements what the site-database tests lean on: text decoding, machine-file bytes and the
 * fixture's set-up and tear-down. SetUp redirects the trace hook into traces before it creates the
 * database, and TearDown hands the hook back. Open connects a server in two steps, then empties
 * the recorded calls and traces, so that Traced counts what follows the opening.
 */
#include "nimbrel/tests/SiteDbTest.h"

#include "pemrin/XMLMachineFile.h"

namespace nimbreltest {

std::wstring FromUtf8(const std::string& s)
{
  std::wstring out;
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    // The lead byte tells how many bytes follow, and each of those adds six bits: C3 A5 starts
    // with 3 and gives 3 * 64 + 37 = 0xE5.
    const int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
    char32_t code = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
    // The second condition keeps a sequence cut off at the end of the text from being read past
    // it.
    for (int k = 1; k <= extra && i + k < s.size(); ++k)
      code = (code << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out += static_cast<wchar_t>(code);
    i += 1 + extra;
  }
  return out;
}

std::string MachineFileBytes(const wchar_t* name)
{
  CXMLMachineFile file;
  EXPECT_TRUE(file.NewDocument());
  XMLMachine header;
  header.Name = name;
  EXPECT_TRUE(file.CreateHeader(header));
  return std::string(file.WriteToStringUtf8(false).GetString());
}

void SiteDbTest::SetUp()
{
  ASSERT_TRUE(Cluster().Running());
  // The sink captures this fixture, so it must be taken out again before the fixture is destroyed.
  m_previous = Nimbrel::SetTraceSink([this](const std::wstring& where, HRESULT hr, const std::wstring& text,
                                            const std::wstring& description) {
    traces.push_back({where, hr, text, description});
  });
  db = std::make_unique<testsupport::sitedb::SiteDatabase>(Cluster());
  ASSERT_TRUE(db->Ready());
}

void SiteDbTest::TearDown()
{
  Nimbrel::SetTraceSink(m_previous);
}

void SiteDbTest::Open(Nimbrel::cTarvelloServer& on, const testsupport::sitedb::SiteDatabase& site)
{
  ASSERT_EQ(on.OpenServer(Folder().c_str(), Nimbrel::TV_AuthIntegrated, L"", L""), 0);
  ASSERT_EQ(on.OpenDatabase(Wide(site.Name()).c_str()), 0);
  ASSERT_TRUE(site.ClearCalls());
  traces.clear();
}

int SiteDbTest::Traced(const wchar_t* where) const
{
  int n = 0;
  for (const TraceCall& t : traces)
    n += t.where == where;
  return n;
}

} // namespace nimbreltest
