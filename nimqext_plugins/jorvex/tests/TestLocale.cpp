// The report's times come in the user's date and time formats and local zone, which the
// environment gives: the test program takes the C locale's formats and a fixed zone three hours
// west of UTC without daylight saving, whatever the machine it runs on has set.
#include <cstdlib>
#include <ctime>

namespace {

const bool g_testLocale = [] {
  const bool set = ::setenv("LC_ALL", "C", 1) == 0 && ::setenv("TZ", "<-03>3", 1) == 0;
  ::tzset();
  return set;
}();

} // namespace
