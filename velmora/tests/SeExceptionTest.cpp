// The texts of processor faults and the message buffer's edge.
#include "velmora/SeException.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Builds a fault record by hand, so a CSeException can be made without raising a real fault; one
// test checks the formatted texts, the other the copy into a caller's buffer.
struct Fault {
  EXCEPTION_RECORD record{};
  // Points into this same object, so a copied Fault would still refer to the original's record.
  EXCEPTION_POINTERS pointers{&record, nullptr};
  Fault(DWORD code, std::uintptr_t address)
  {
    record.ExceptionCode = code;
    record.ExceptionAddress = reinterpret_cast<PVOID>(address);
  }
};

TEST(CSeException, MessagesNameTheCodeAndTheAddress)
{
  // Addresses are padded to at least eight hex digits: 0x10 gives 0x00000010, while 0x7f0012345678
  // keeps all twelve.
  const struct {
    DWORD code;
    std::uintptr_t address;
    const wchar_t* text;
    bool known;
  } cases[] = {
      {0xC0000005, 0x401a2b, L"Exception ACCESS_VIOLATION (0xc0000005) at address 0x00401a2b.", true},
      {0xC0000094, 0x10, L"Exception INT_DIVIDE_BY_ZERO (0xc0000094) at address 0x00000010.", true},
      {0x80000001, 0x7f0012345678, L"Exception GUARD_PAGE (0x80000001) at address 0x7f0012345678.", true},
      {0xC00000FD, 0, L"Exception STACK_OVERFLOW (0xc00000fd) at address 0x00000000.", true},
      {0xC000001D, 0xdeadbeef, L"Exception ILLEGAL_INSTRUCTION (0xc000001d) at address 0xdeadbeef.", true},
      {0xE06D7363, 0x1000, L"Unknown exception.", false},
      {0, 0x1000, L"Unknown exception.", false},
  };
  for (const auto& c : cases) {
    Fault fault(c.code, c.address);
    CSeException e(c.code, &fault.pointers);
    CString text;
    // An unlisted code returns false yet still fills in the text.
    EXPECT_EQ(e.FormatErrorMessage(text), c.known);
    EXPECT_EQ(text, c.text);
  }
  EXPECT_STREQ(SeExceptionCodeName(0xC0000090), "FLT_INVALID_OPERATION");
  EXPECT_EQ(SeExceptionCodeName(0xC0000001), nullptr);
}

TEST(CSeException, GetErrorMessageNeedsRoomForTheTerminator)
{
  Fault fault(0xC0000005, 0x401a2b);
  CSeException e(0xC0000005, &fault.pointers);
  const CString full = L"Exception ACCESS_VIOLATION (0xc0000005) at address 0x00401a2b.";
  const UINT length = static_cast<UINT>(full.GetLength());
  // The '#' filling shows that a leading terminator was really written.
  std::vector<wchar_t> buffer(length + 8, L'#');
  UINT help = 99;
  // The size counts the terminator, so exactly length characters is one short and yields an empty
  // string, not a cut text.
  EXPECT_FALSE(e.GetErrorMessage(buffer.data(), length, &help));
  EXPECT_EQ(buffer[0], L'\0');
  EXPECT_EQ(help, 0u);
  EXPECT_TRUE(e.GetErrorMessage(buffer.data(), length + 1, nullptr));
  EXPECT_EQ(CString(buffer.data()), full);
}

} // namespace
