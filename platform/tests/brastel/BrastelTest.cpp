/*
 * Checks the string, array, allocation, diagnostics, text detection and library loading helpers.
 * The free-memory query and the diagnostic sink are settings that outlive a call, so the tests
 * that replace them put them back with nullptr before they end. The loading test needs the library
 * named by BRASTEL_FIXTURE, whose one entry returns 42.
 */
#include "platform/brastel/Brastel.h"
#include "platform/base/Module.h"
#include "platform/brastel/QelvArray.h"
#include "platform/brastel/QelvString.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using qelv_text::CQelvStringT;
using Text = CQelvStringT<wchar_t>;

TEST(QelvString, KeepsValueSemanticsAndTheFrameworkOperations)
{
  Text a(L"abc");
  Text b = a;
  b += L"def";
  EXPECT_EQ(a, L"abc");
  EXPECT_EQ(b, L"abcdef");
  EXPECT_EQ(Text("8-bit"), L"8-bit");
  EXPECT_EQ(Text(L'x', 3), L"xxx");
  EXPECT_EQ(a.Compare(L"abc"), 0);
  EXPECT_EQ(a.CompareNoCase(L"ABC"), 0);
  EXPECT_NE(a.Compare(L"ABC"), 0);
  Text t(L"  a,b;c  ");
  t.Trim();
  EXPECT_EQ(t.FindOneOf(L";"), 3);
  EXPECT_EQ(t.Find(L',', 0), 1);
  EXPECT_EQ(t.ReverseFind(L'c'), 4);
  EXPECT_EQ(t.Left(1), L"a");
  EXPECT_EQ(t.Mid(2, 1), L"b");
  t.Remove(L',');
  EXPECT_EQ(t, L"ab;c");
  Text f;
  // As a double, 1.005 is slightly less than 1.005, so two decimals give 1.00 and not 1.01.
  f.Format(L"%d|%s|%.2f", 7, L"w", 1.005);
  EXPECT_EQ(f, L"7|w|1.00");
}

TEST(QelvArray, AppendsIndexesRemovesAndEmpties)
{
  qelv_templ::CQelvArray<int> values;
  EXPECT_TRUE(values.IsEmpty());
  EXPECT_EQ(values.Add(5), 0);
  EXPECT_EQ(values.Add(6), 1);
  values.Add(7);
  // Later elements move down: 5, 6, 7 becomes 5, 7, so index 1 now holds 7.
  values.RemoveAt(1);
  ASSERT_EQ(values.GetSize(), 2);
  EXPECT_EQ(values[1], 7);
  values.RemoveAt(5); // outside: nothing happens
  values.RemoveAt(-1);
  EXPECT_EQ(values.GetCount(), 2);
  values.InsertAt(0, 1);
  EXPECT_EQ(values[0], 1);
  values.RemoveAll();
  EXPECT_TRUE(values.IsEmpty());
}

namespace {

struct Allocated {
  QELV_DECLARE_ALLOCATION
  double values[4] = {};
};

struct Captured {
  std::vector<std::string> lines;
};

// Copies the line into a string, so the captured text does not depend on the caller's buffer
// afterwards.
void Capture(const char* line, void* context) { static_cast<Captured*>(context)->lines.emplace_back(line); }

} // namespace

TEST(QelvAllocation, MemoryOfTheClassOperatorsIsReleasedByFree)
{
  void* raw = qelv_mem::Allocate(16);
  ASSERT_NE(raw, nullptr);
  // Plain free is used on purpose: memory from Allocate must stay compatible with the C heap.
  std::free(raw);
  Allocated* object = new Allocated;
  object->values[3] = 1.0;
  delete object;
  Allocated* many = new Allocated[3];
  delete[] many;
  void* empty = qelv_mem::Allocate(0);
  EXPECT_NE(empty, nullptr) << "a zero size still gives releasable memory";
  std::free(empty);
}

TEST(QelvAllocation, FreeMemoryIsTheSystemsFigureUnlessReplaced)
{
  EXPECT_GT(qelv_mem::FreeMemory(), 6291456u) << "a test machine has more than 6 MiB free";
  qelv_mem::SetFreeMemoryQuery([] { return std::uint64_t{4096}; });
  EXPECT_EQ(qelv_mem::FreeMemory(), 4096u);
  qelv_mem::SetFreeMemoryQuery(nullptr);
  EXPECT_GT(qelv_mem::FreeMemory(), 4096u);
}

TEST(QelvDiagnostics, ErrorLogAndTraceWriteOneLineEach)
{
  Captured captured;
  qelv_diag::SetSink(&Capture, &captured);
  qelv_err_log("Position.cpp", 120, "bad index");
  qelv_err_log(nullptr, 0, nullptr);
  qelv_trace("trace text");
  // The sink holds a pointer to the local captured, so it is detached before that object dies, and
  // before the ASSERT, which would leave the function early on failure.
  qelv_diag::SetSink(nullptr, nullptr);
  ASSERT_EQ(captured.lines.size(), 3u);
  EXPECT_EQ(captured.lines[0], "Position.cpp(120): bad index");
  EXPECT_EQ(captured.lines[1], "(0): ");
  EXPECT_EQ(captured.lines[2], "trace text");
}

TEST(QelvTextTest, TellsUtf16WithoutByteOrderMark)
{
  struct Case {
    std::vector<unsigned char> bytes;
    int expected;
  };
  // The third row is plain 8-bit text, with no zero bytes between the letters, and is reported as
  // unknown, as are inputs of one byte or none.
  const Case cases[] = {
      {{'N', 0, 'a', 0, 'm', 0, 'e', 0, ',', 0}, qelv_text::TEXT_UTF16},
      {{0xFF, 0xFE, 'N', 0, 'a', 0}, qelv_text::TEXT_UTF16_BOM},
      {{'N', 'a', 'm', 'e', ',', 'N', 'o', 'r', 't', 'h'}, qelv_text::TEXT_UNKNOWN},
      {{0, 'N', 0, 'a', 0, 'm'}, qelv_text::TEXT_UNKNOWN}, // big-endian is not this test's kind
      {{'N'}, qelv_text::TEXT_UNKNOWN},
      {{}, qelv_text::TEXT_UNKNOWN},
      {{'N', 0, 'a', 0, 'm'}, qelv_text::TEXT_UTF16}, // odd count: the last byte is not judged
  };
  for (const Case& c : cases) {
    int result = -1;
    EXPECT_EQ(qelv_text::TestText(c.bytes.data(), static_cast<int>(c.bytes.size()), &result), c.expected);
    EXPECT_EQ(result, c.expected);
  }
  EXPECT_EQ(qelv_text::TestText(nullptr, 10, nullptr), qelv_text::TEXT_UNKNOWN);
}

TEST(QelvLoading, LoadsALibraryAndResolvesItsEntryOrLeavesBothNull)
{
  // Both outputs start as a non-null dummy, so finding null afterwards proves that the failed call
  // wrote them.
  HMODULE module = reinterpret_cast<HMODULE>(1);
  FARPROC address = reinterpret_cast<FARPROC>(1);
  EXPECT_FALSE(qelv_load::LoadAndResolve(L"no_such_plugin_library", "MakeImporter", &module, &address));
  EXPECT_EQ(module, nullptr);
  EXPECT_EQ(address, nullptr);

  // Here the library exists but the entry does not, and the module handle must still come back
  // null.
  EXPECT_FALSE(qelv_load::LoadAndResolve(BRASTEL_FIXTURE, "MakeImporter", &module, &address));
  EXPECT_EQ(module, nullptr);
  EXPECT_EQ(address, nullptr);

  ASSERT_TRUE(qelv_load::LoadAndResolve(BRASTEL_FIXTURE, "BrastelFixtureAnswer", &module, &address));
  ASSERT_NE(module, nullptr);
  auto answer = platform::FunctionAs<int (*)()>(address);
  // The function lives in the loaded library, so it has to be called before Release.
  EXPECT_EQ(answer(), 42);
  qelv_load::Release(&module);
  EXPECT_EQ(module, nullptr);
  qelv_load::Release(&module); // a released handle is ignored
}
