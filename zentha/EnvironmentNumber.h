// A whole number a test of the running program gives it through the environment (a pause, a
// count): the variable's text must be a decimal number and nothing else, within the caller's
// bounds; anything else is as if the variable were not set.
#pragma once

#include <optional>

namespace qelv_util {

std::optional<long> EnvironmentNumber(const char* name, long least, long most);

} // namespace qelv_util
