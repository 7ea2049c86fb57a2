// The result codes the site client's operations return besides 0 and its own 0xE054 family.
#pragma once

namespace qelv_vesk::result {

constexpr long Unexpected = static_cast<long>(0x8000FFFFu);  // E_UNEXPECTED
constexpr long InvalidArg = static_cast<long>(0x80070057u);  // E_INVALIDARG
constexpr long OutOfMemory = static_cast<long>(0x8007000Eu); // E_OUTOFMEMORY
constexpr long Fail = static_cast<long>(0x80004005u);        // E_FAIL
constexpr long TaskInProgress = static_cast<long>(0xE0540001u);
constexpr long NoTaskInProgress = static_cast<long>(0xE0540002u);
constexpr long UnknownTask = static_cast<long>(0xE0540003u);
constexpr long TaskIdZero = static_cast<long>(0xE0540004u);
constexpr long ClientIdZero = static_cast<long>(0xE0540005u);
constexpr long NotConnected = static_cast<long>(0xE0540006u);

} // namespace qelv_vesk::result
