// Runs the independent chain checker (qj3_chain_check.py, Python 3) over written files.
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <sys/wait.h>

namespace qj3_test {

struct ChainCheckResult {
  bool ran = false;
  int status = -1; // the checker's exit status: 0 every file passed
  std::map<std::string, std::vector<std::string>> findings; // by file; empty for a file that passed
};

// One run of the checker over all the files (the interpreter starts once).
inline ChainCheckResult RunChainCheck(const std::vector<std::string>& paths, const char* signature = "Halvex QJ3")
{
  ChainCheckResult result;
  std::string command = std::string("'") + QJ3_PYTHON3 + "' '" + QJ3_CHAIN_CHECK + "' '--signature=" + signature + "'";
  for (const std::string& path : paths)
    command += " '" + path + "'";
  FILE* out = ::popen(command.c_str(), "r");
  if (!out)
    return result;
  char line[1024];
  while (std::fgets(line, sizeof line, out)) {
    std::string text(line);
    while (!text.empty() && text.back() == '\n')
      text.pop_back();
    for (const std::string& path : paths) {
      if (text == "ok " + path)
        result.findings[path];
      else if (text.rfind("fault " + path + ": ", 0) == 0)
        result.findings[path].push_back(text.substr(8 + path.size()));
    }
  }
  const int status = ::pclose(out);
  result.ran = status != -1 && WIFEXITED(status);
  result.status = result.ran ? WEXITSTATUS(status) : -1;
  return result;
}

} // namespace qj3_test
