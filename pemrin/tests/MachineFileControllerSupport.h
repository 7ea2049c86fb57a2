// Helpers of the controller-record tests of the machine file.
#pragma once

#include "MachineFileTestSupport.h"

namespace machinefile_test {

// The last-error texts that the four operations of record kind R leave on a file with no document
// open (the modify with the create flag where it has one).
struct ClosedTexts {
  const wchar_t* create;
  const wchar_t* extract;
  const wchar_t* modify;
  const wchar_t* remove;
};

template <class R> void ExpectClosedTexts(const ClosedTexts& texts, const char* what)
{
  TestMachineFile file;
  R record;
  EXPECT_FALSE(file.CreateRecord(record)) << what;
  EXPECT_EQ(W(file.LastError()), texts.create) << what;
  EXPECT_FALSE(file.ExtractRecord(record)) << what;
  EXPECT_EQ(W(file.LastError()), texts.extract) << what;
  if constexpr (requires { file.ModifyRecord(record, true); })
    EXPECT_FALSE(file.ModifyRecord(record, true)) << what;
  else
    EXPECT_FALSE(file.ModifyRecord(record)) << what;
  EXPECT_EQ(W(file.LastError()), texts.modify) << what;
  EXPECT_FALSE(file.RemoveRecord(record)) << what;
  EXPECT_EQ(W(file.LastError()), texts.remove) << what;
}

} // namespace machinefile_test
