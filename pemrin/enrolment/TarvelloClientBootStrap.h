// Enrols this office program as a client of the Tarvello site-connectivity service: posts the
// user's one-time registration code and the device id to the enrolment web service, installs
// the VPN client configuration the service answers with (through OpenVPN::InstallConfig) and
// acknowledges the enrolment. Synchronous, on the caller's thread; the result is one of the
// codes of ClientEnrolmentResult (pemrin/enrolment/BootstrapErrors.h).
//
// Bodies are flat JSON objects of string members, written and read with jsoncpp: the writer
// gives {"key":"value",...} in byte-wise key order without blanks (escaping quotes, backslashes
// and control characters), the reader decodes escapes and UTF-8 and keeps every character of a
// value.
//
// The configuration arrives over a channel that the service does not sign, and VPN client
// directives can run programs: a configuration holding any of them is refused (code 10) unless
// the installation allows them.
#pragma once

#include "platform/base/WinTypes.h"

#include <cstddef>
#include <map>
#include <string>

// The connection settings of the enrolment service.
class Properties {
public:
  Properties();
  // Nothing is persisted: both return TRUE.
  BOOL Load(const wchar_t* path);
  BOOL Save(const wchar_t* path);

  std::string host;
  int port;
};

// Settings of the installation for every enrolment.
struct TarvelloBootstrapSettings {
  std::string defaultHost = "tarvello-bootstrap";
  std::string scheme = "http";    // "https" checks the service's certificate
  int connectTimeoutMs = 20000;
  int connectAttempts = 1;
  int connectBackoffMs = 1000;
  int receiveTimeoutMs = 60000;   // no answer for this long fails the request (code 4)
  // A longer reply fails the request (code 4): an answer holds a few names and one VPN client
  // configuration of some kilobytes.
  std::size_t maxReplyBytes = 1 << 20;
  bool allowConfigCommands = false; // accept configurations with script or plug-in directives
  std::wstring vpnConfigFolder;     // empty: the program-files folder + "\OpenVPN\config"
};

class TarvelloClientBootStrap {
public:
  using StringMap = std::map<std::string, std::string>;

  // Defaults, then "-s <host>" and "-p <port>" from the command line.
  explicit TarvelloClientBootStrap(const wchar_t* commandLine);

  static TarvelloBootstrapSettings& Settings();

  Properties& GetProperties() { return m_properties; }
  void SetProgramFilesPath(const std::wstring& folder) { m_programFiles = folder; }

  // The enrolment with the client kind of index `clientType` (0 "velmora", 1 "control_box",
  // 2 "frellon", 3 "modem"; any other index sends no kind).
  int Run(const std::wstring& code, const std::wstring& deviceId, int clientType);
  // Asks which client kind the code was issued for; its index (or -1) in `clientType`.
  int QueryClientType(const std::wstring& code, int& clientType);

  const std::wstring& GetRegisteredOrgName() const { return m_orgName; }
  const std::wstring& GetRegisteredClientName() const { return m_clientName; }
  const std::wstring& GetRegisteredClientType() const { return m_clientType; }
  const std::wstring& GetVPNConfigFileName() const { return m_vpnConfigFileName; }
  std::wstring GetServerErrorString() const;
  int GetLastHTTPResponseCode() const { return m_lastStatus; }

  // 0 when the exchange completed (the status tells how), 4 when it failed.
  static int HttpPost(const std::wstring& host, const std::wstring& path, int port, const std::string& request,
                      std::string& response, int& status);
  static int HttpGet(const std::wstring& host, int port, const std::wstring& path, const StringMap& parameters,
                     std::string& response, int& status);
  static std::string Format_Json(const StringMap& values);
  static void Unformat_Json(const std::string& text, StringMap& values);
  static std::string UriEncode(const std::string& text);
  // Whether the character may stand in a file name (not one of \ / : ? " < > |).
  static bool FileNameCharacter(wchar_t c);
  // What in a VPN client configuration may run or load code, read as the client reads it
  // (quoted or escaped names, a leading "--", comments, inline files, "setenv opt"): the first
  // such directive ("up", "plugin", "script-security" above level 1 ...), an inline file that
  // does not end ("<ca> without its end"), or a line too long for the client to read whole.
  // Empty when there is none of these.
  static std::string FindCommandDirective(const std::string& config);

private:
  Properties m_properties;
  std::wstring m_programFiles;
  std::wstring m_orgName;
  std::wstring m_clientName;
  std::wstring m_clientType;
  std::wstring m_vpnConfigFileName;
  int m_lastStatus = 0;
  std::string m_serverError;
};
