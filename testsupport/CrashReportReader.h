// Reads the text crash report back for tests: the failing thread, the other threads, the
// modules; and resolves a frame (module + offset) to its function with binutils' addr2line.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace testsupport {

// What a shell command writes to its standard output (the header stands alone, for test
// programs that do not link the test-support library).
inline std::string CrashReportToolOutput(const std::string& command)
{
  std::string out;
  if (FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe))
      out += buffer;
    ::pclose(pipe);
  }
  return out;
}

struct ReportFrame {
  std::string module;
  std::uint64_t offset = 0;
  bool resolved = false; // false: the address is in no module ("?")
};

struct ReportThread {
  long tid = 0;
  std::string name;
  bool failing = false;
  bool answered = false;
  bool blocksSignal = false; // listed as blocking the dump signal (so not asked)
  int registers = 0;
  std::vector<ReportFrame> frames;
  std::size_t stackBytes = 0;     // as the section header says
  std::size_t stackBytesRead = 0; // as its hex lines hold
};

struct CrashReportText {
  std::string headline;
  long pid = 0;
  ReportThread failing;
  std::vector<ReportThread> others;
  std::map<std::string, std::string> buildIds; // module path -> build id ("none" without one)
  bool hasMemoryMap = false;

  const ReportThread* Other(long tid) const
  {
    for (const ReportThread& t : others)
      if (t.tid == tid)
        return &t;
    return nullptr;
  }
  const ReportThread* OtherNamed(const std::string& name) const
  {
    for (const ReportThread& t : others)
      if (t.name == name)
        return &t;
    return nullptr;
  }
};

inline CrashReportText ReadCrashReport(const std::string& text)
{
  CrashReportText report;
  std::istringstream in(text);
  std::string line;
  std::getline(in, report.headline);
  enum { Head, Failing, Threads, Modules, Map } section = Head;
  ReportThread* thread = nullptr;
  while (std::getline(in, line)) {
    if (line.rfind("Process: ", 0) == 0) {
      report.pid = std::stol(line.substr(9));
      continue;
    }
    if (line == "Stack of the thread:") {
      section = Failing;
      continue;
    }
    if (line == "Threads:") {
      section = Threads;
      continue;
    }
    if (line == "Modules:") {
      section = Modules;
      continue;
    }
    if (line == "Memory map:") {
      section = Map;
      report.hasMemoryMap = true;
      continue;
    }
    if ((section == Failing || section == Threads) && line.rfind("Thread ", 0) == 0) {
      ReportThread t;
      std::size_t end = 0;
      t.tid = std::stol(line.substr(7), &end);
      const std::size_t open = line.find('"');
      const std::size_t close = line.rfind('"');
      if (open != std::string::npos && close > open)
        t.name = line.substr(open + 1, close - open - 1);
      t.failing = line.find(", failing") != std::string::npos;
      t.blocksSignal = line.find("blocks the dump signal") != std::string::npos;
      t.answered = line.find(": no answer") == std::string::npos && line.find(": not asked") == std::string::npos;
      if (section == Failing) {
        report.failing = t;
        thread = &report.failing;
      } else {
        report.others.push_back(t);
        thread = &report.others.back();
      }
      continue;
    }
    if (section == Modules && line.rfind("  0x", 0) == 0) {
      const std::size_t pathAt = line.find(' ', 4) + 1;
      const std::size_t idAt = line.rfind(" build id ");
      if (pathAt > 0 && idAt != std::string::npos && idAt > pathAt)
        report.buildIds[line.substr(pathAt, idAt - pathAt)] = line.substr(idAt + 10);
      continue;
    }
    if (!thread || (section != Failing && section != Threads))
      continue;
    if (line.rfind("  #", 0) == 0) {
      // "  #n 0x<ip> <module>+0x<offset>" or "... ?"
      const std::size_t last = line.rfind(' ');
      const std::string where = line.substr(last + 1);
      ReportFrame frame;
      const std::size_t plus = where.rfind("+0x");
      if (plus != std::string::npos) {
        frame.module = where.substr(0, plus);
        frame.offset = std::stoull(where.substr(plus + 3), nullptr, 16);
        frame.resolved = true;
      }
      thread->frames.push_back(frame);
    } else if (line.rfind("Stack memory from ", 0) == 0) {
      const std::size_t comma = line.find(", ");
      thread->stackBytes = std::stoul(line.substr(comma + 2));
    } else if (line.rfind("  ", 0) == 0 && line.size() > 2 && line[2] != '#' && thread->frames.empty() &&
               line.find(" 0x") != std::string::npos) {
      // a register line: "  rax 0x... rbx 0x..."
      std::istringstream words(line);
      std::string name, value;
      while (words >> name >> value)
        ++thread->registers;
    } else if (line.rfind("  ", 0) == 0 && !thread->frames.empty()) {
      // a stack line: "  <address> xx xx ..."
      std::istringstream words(line);
      std::string address, byte;
      words >> address;
      while (words >> byte)
        ++thread->stackBytesRead;
    }
  }
  return report;
}

// The function binutils' addr2line finds at a module's offset (demangled), or "" without it.
inline std::string FunctionAt(const ReportFrame& frame)
{
  if (!frame.resolved)
    return {};
  char offset[32];
  std::snprintf(offset, sizeof offset, "0x%llx", static_cast<unsigned long long>(frame.offset));
  const std::string out = CrashReportToolOutput("addr2line -f -C -e '" + frame.module + "' " + offset);
  return out.substr(0, out.find('\n'));
}

// A thread's state letter from /proc/self/task/<tid>/stat ('R', 'S', 'D', ...; '?' when gone).
inline char ThreadStateOf(long tid)
{
  std::FILE* stat = std::fopen(("/proc/self/task/" + std::to_string(tid) + "/stat").c_str(), "r");
  if (!stat)
    return '?';
  char line[512] = "";
  const bool read = std::fgets(line, sizeof line, stat) != nullptr;
  std::fclose(stat);
  const char* close = read ? std::strrchr(line, ')') : nullptr;
  return close && close[1] == ' ' ? close[2] : '?';
}

// The build id readelf reads from a file's notes, or "".
inline std::string BuildIdOfFile(const std::filesystem::path& file)
{
  const std::string out = CrashReportToolOutput("readelf -n '" + file.string() + "'");
  const std::size_t at = out.find("Build ID: ");
  if (at == std::string::npos)
    return {};
  const std::size_t start = at + 10;
  return out.substr(start, out.find('\n', start) - start);
}

} // namespace testsupport
