// The exported dates and times come in the user's date and time formats, which the environment's
// locale gives: the test program takes the C locale's, whatever the machine it runs on has set.
#include <cstdlib>

namespace {

const bool g_cLocale = [] { return ::setenv("LC_ALL", "C", 1) == 0; }();

} // namespace
