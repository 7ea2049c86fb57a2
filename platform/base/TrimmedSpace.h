// The white space of the string class's Trim, TrimLeft and TrimRight, for readers that trim
// stretches of a buffer in place and must agree with it.
#pragma once

namespace platform {

bool IsTrimmedSpace(wchar_t c);

} // namespace platform
