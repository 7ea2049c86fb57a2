/*
 * Turns text files written by a program into results for a test: one function polls until a wanted
 * line appears, the other parses what is there once.
 */
#include "testsupport/WaitFor.h"

#include "testsupport/ChildProcess.h"

#include <sstream>

namespace testsupport {

std::string WaitForLine(const std::filesystem::path& path, const std::string& prefix,
                        std::chrono::milliseconds timeout, std::chrono::milliseconds poll)
{
  std::string found;
  WaitFor(
      [&] {
        // Read afresh at each look, so that lines added since the last one are seen.
        std::istringstream lines(ReadAll(path));
        for (std::string line; std::getline(lines, line);)
          if (line.rfind(prefix, 0) == 0) {
            found = line;
            return true;
          }
        return false;
      },
      timeout, poll);
  return found;
}

std::map<std::string, std::string> ReadReport(const std::filesystem::path& path)
{
  std::map<std::string, std::string> report;
  std::istringstream lines(ReadAll(path));
  // Only the first '=' splits: "a=b=c" gives "a" the value "b=c".
  for (std::string line; std::getline(lines, line);)
    if (const size_t eq = line.find('='); eq != std::string::npos)
      report[line.substr(0, eq)] = line.substr(eq + 1);
  return report;
}

} // namespace testsupport
