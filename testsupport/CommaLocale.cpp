/*
 * Tries the installed locales first and compiles one only as a fallback, then repeats the same
 * check; on success LC_ALL stays switched for the whole process.
 */
#include "testsupport/CommaLocale.h"

#include <clocale>
#include <cstdlib>
#include <string>

namespace testsupport {

bool UseCommaLocale(const std::filesystem::path& scratch)
{
  const auto choose = [] {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"})
      if (std::setlocale(LC_ALL, name) != nullptr && std::localeconv()->decimal_point[0] == ',')
        return true;
    return false;
  };
  if (choose())
    return true;
  if (!std::filesystem::exists("/usr/share/i18n/locales/de_DE"))
    return false;
  std::filesystem::create_directories(scratch);
  const std::string command = "localedef -i de_DE -f UTF-8 '" + (scratch / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0)
    return false;
  // glibc's setlocale searches the folder LOCPATH names, so de_DE.UTF-8 now resolves to what
  // localedef just wrote.
  setenv("LOCPATH", scratch.c_str(), 1);
  const bool chosen = choose();
  unsetenv("LOCPATH");
  return chosen;
}

} // namespace testsupport
