#include "pemrin/enrolment/TarvelloClientBootStrap.h"

#include "pemrin/enrolment/BootstrapErrors.h"
#include "pemrin/enrolment/EnrolmentText.h"
#include "pemrin/enrolment/OpenVPN.h"
#include "platform/net/HttpClient.h"

#include <json/json.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cwchar>
#include <memory>
#include <sstream>

namespace {

constexpr const char* kClientTypes[] = {"velmora", "control_box", "frellon", "modem"};
constexpr int kClientTypeCount = static_cast<int>(std::size(kClientTypes));

// The word behind the first `option` in the command line: leading blanks skipped, cut at the
// next blank.
std::wstring OptionValue(const std::wstring& line, const wchar_t* option)
{
  const std::size_t at = line.find(option);
  if (at == std::wstring::npos)
    return {};
  std::size_t start = line.find_first_not_of(L' ', at + 2);
  if (start == std::wstring::npos)
    return {};
  const std::size_t end = line.find(L' ', start);
  return line.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
}

// A decimal number as the C run time's wide "atoi" reads it: leading white space, a sign, the
// digits up to the first other character; 0 when there are none.
int LeadingInteger(const std::wstring& text)
{
  const long long value = std::wcstoll(text.c_str(), nullptr, 10);
  return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

std::string Trimmed(const std::string& text)
{
  const char* white = " \t\r\n\v\f";
  const std::size_t first = text.find_first_not_of(white);
  if (first == std::string::npos)
    return {};
  return text.substr(first, text.find_last_not_of(white) - first + 1);
}

platform::net::HttpLimits Limits()
{
  const TarvelloBootstrapSettings& s = TarvelloClientBootStrap::Settings();
  platform::net::HttpLimits limits;
  limits.scheme = s.scheme;
  limits.connectTimeoutMs = s.connectTimeoutMs;
  limits.connectAttempts = s.connectAttempts;
  limits.connectBackoffMs = s.connectBackoffMs;
  limits.receiveTimeoutMs = s.receiveTimeoutMs;
  return limits;
}

int Exchange(platform::net::HttpRequest request, std::string& response, int& status)
{
  status = 0;
  request.headers.insert(request.headers.begin(), "Cache-Control: no-cache");
  request.headers.push_back("Accept: application/json");
  platform::net::HttpResponse answer;
  if (!platform::net::SendHttpRequest(request, Limits(), answer))
    return ClientEnrolmentHttpFailed;
  status = answer.status;
  if (status >= 200 && status <= 299)
    response = Trimmed(answer.body);
  return ClientEnrolmentOk;
}

std::string Member(const TarvelloClientBootStrap::StringMap& values, const char* key)
{
  const auto found = values.find(key);
  return found == values.end() ? std::string() : found->second;
}

// Step 6 of the enrolment and of the kind query: a "success" of "false" is the service's refusal.
bool IsFailure(const TarvelloClientBootStrap::StringMap& values, std::string& message)
{
  if (Member(values, "success") != "false")
    return false;
  const auto found = values.find("message");
  if (found != values.end())
    message = found->second;
  return true;
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to)
{
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

} // namespace

Properties::Properties() : host(TarvelloClientBootStrap::Settings().defaultHost), port(80) {}

BOOL Properties::Load(const wchar_t*)
{
  return TRUE;
}

BOOL Properties::Save(const wchar_t*)
{
  return TRUE;
}

TarvelloBootstrapSettings& TarvelloClientBootStrap::Settings()
{
  static TarvelloBootstrapSettings settings;
  return settings;
}

TarvelloClientBootStrap::TarvelloClientBootStrap(const wchar_t* commandLine)
{
  const std::wstring line = commandLine ? commandLine : L"";
  const std::wstring host = OptionValue(line, L"-s");
  if (!host.empty())
    m_properties.host = enrolment::WideToUtf8(host);
  const std::wstring port = OptionValue(line, L"-p");
  if (!port.empty())
    m_properties.port = LeadingInteger(port);
}

std::wstring TarvelloClientBootStrap::GetServerErrorString() const
{
  return enrolment::Utf8ToWide(m_serverError);
}

int TarvelloClientBootStrap::HttpPost(const std::wstring& host, const std::wstring& path, int port,
                                      const std::string& request, std::string& response, int& status)
{
  platform::net::HttpRequest r;
  r.method = "POST";
  r.host = enrolment::WideToUtf8(host);
  r.port = port;
  r.path = enrolment::WideToUtf8(path);
  r.headers = {"Content-Type: application/json"};
  r.body = request;
  return Exchange(std::move(r), response, status);
}

int TarvelloClientBootStrap::HttpGet(const std::wstring& host, int port, const std::wstring& path,
                                     const StringMap& parameters, std::string& response, int& status)
{
  platform::net::HttpRequest r;
  r.method = "GET";
  r.host = enrolment::WideToUtf8(host);
  r.port = port;
  r.path = enrolment::WideToUtf8(path);
  if (!parameters.empty()) {
    std::string query;
    for (const auto& [key, value] : parameters)
      query += (query.empty() ? "" : "&") + UriEncode(key) + "=" + UriEncode(value);
    r.path += (r.path.find('?') == std::string::npos ? "?" : "&") + query;
  }
  return Exchange(std::move(r), response, status);
}

std::string TarvelloClientBootStrap::Format_Json(const StringMap& values)
{
  if (values.empty())
    return {};
  Json::Value object(Json::objectValue);
  for (const auto& [key, value] : values)
    object[key] = value;
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  builder["emitUTF8"] = true;
  return Json::writeString(builder, object);
}

void TarvelloClientBootStrap::Unformat_Json(const std::string& text, StringMap& values)
{
  Json::CharReaderBuilder builder;
  builder["collectComments"] = false;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value root;
  std::string errors;
  try {
    if (!reader->parse(text.data(), text.data() + text.size(), &root, &errors) || !root.isObject())
      return;
  } catch (const Json::Exception&) {
    return; // nesting beyond the reader's depth limit: not a reply this client takes
  }
  for (const std::string& key : root.getMemberNames()) {
    const Json::Value& v = root[key];
    if (key.empty())
      continue;
    if (v.isString())
      values[key] = v.asString();
    else if (v.isBool() || v.isNumeric())
      values[key] = v.asString(); // "false", "12": the texts a flat string object would carry
  }
}

std::string TarvelloClientBootStrap::UriEncode(const std::string& text)
{
  static const char* const hex = "0123456789ABCDEF";
  std::string out;
  for (const unsigned char c : text) {
    if (std::isalnum(c) && c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

bool TarvelloClientBootStrap::FileNameCharacter(wchar_t c)
{
  return std::wcschr(L"\\/:?\"<>|", c) == nullptr || c == L'\0';
}

std::string TarvelloClientBootStrap::FindCommandDirective(const std::string& config)
{
  // Directives that run a program, name the program to run, or load code into the client.
  static const char* const kCommands[] = {"up", "down", "ipchange", "route-up", "route-pre-down", "tls-verify",
                                          "auth-user-pass-verify", "client-connect", "client-disconnect",
                                          "learn-address", "tls-crypt-v2-verify", "iproute", "plugin",
                                          "script-security"};
  std::istringstream lines(config);
  std::string line;
  std::string block; // the inline file being skipped ("<ca>" ... "</ca>")
  while (std::getline(lines, line)) {
    const std::string text = Trimmed(line);
    if (!block.empty()) {
      if (text == "</" + block + ">")
        block.clear();
      continue;
    }
    if (text.size() > 2 && text.front() == '<' && text.back() == '>' && text[1] != '/') {
      block = text.substr(1, text.size() - 2);
      continue;
    }
    std::string word = text.substr(0, text.find_first_of(" \t"));
    if (word.rfind("--", 0) == 0)
      word.erase(0, 2);
    std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const char* command : kCommands) {
      if (word == command)
        return word;
    }
  }
  return {};
}

int TarvelloClientBootStrap::Run(const std::wstring& code, const std::wstring& deviceId, int clientType)
{
  m_lastStatus = 0;
  m_serverError.clear();
  StringMap values;
  values["token"] = enrolment::WideToAnsi(code);
  values["device_id"] = enrolment::WideToAnsi(deviceId);
  if (clientType >= 0 && clientType < kClientTypeCount)
    values["client_type"] = kClientTypes[clientType];
  const std::wstring host = enrolment::Utf8ToWide(m_properties.host);
  std::string response;
  if (HttpPost(host, L"/register_client", m_properties.port, Format_Json(values), response, m_lastStatus) !=
      ClientEnrolmentOk)
    return ClientEnrolmentHttpFailed;
  if (m_lastStatus == 404)
    return ClientEnrolmentNoRegistration;
  if (m_lastStatus == 410)
    return ClientEnrolmentRegistrationGone;
  if (m_lastStatus != 200 && m_lastStatus != 201)
    return ClientEnrolmentUnexpectedStatus;
  if (response.empty())
    return ClientEnrolmentEmptyResponse;
  values.clear();
  Unformat_Json(response, values);
  if (IsFailure(values, m_serverError))
    return ClientEnrolmentServerFailure;
  m_orgName = enrolment::Utf8ToWide(Member(values, "organisation_name"));
  m_clientName = enrolment::Utf8ToWide(Member(values, "client_full_name"));
  m_clientType = enrolment::Utf8ToWide(Member(values, "client_type"));
  std::string config = Member(values, "vpn_config");
  ReplaceAll(config, "\\n", "\n");
  std::wstring client = m_clientName;
  std::wstring organisation = m_orgName;
  for (std::wstring* name : {&client, &organisation})
    std::replace_if(name->begin(), name->end(), [](wchar_t c) { return !FileNameCharacter(c); }, L' ');
  m_vpnConfigFileName = client + L" (" + organisation + L").ovpn";
  const std::wstring folder =
      Settings().vpnConfigFolder.empty() ? m_programFiles + L"\\OpenVPN\\config" : Settings().vpnConfigFolder;
  if (!Settings().allowConfigCommands && !FindCommandDirective(config).empty())
    return ClientEnrolmentVpnConfigNotInstalled;
  if (!OpenVPN::InstallConfig(folder, m_vpnConfigFileName, config))
    return ClientEnrolmentVpnConfigNotInstalled;
  values.clear();
  values["token"] = enrolment::WideToAnsi(code);
  int ackStatus = 0;
  HttpPost(host, L"/acknowledge_bootstrap", m_properties.port, Format_Json(values), response, ackStatus);
  m_lastStatus = ackStatus;
  return ClientEnrolmentOk;
}

int TarvelloClientBootStrap::QueryClientType(const std::wstring& code, int& clientType)
{
  m_lastStatus = 0;
  m_serverError.clear();
  const StringMap parameters{{"token", enrolment::WideToAnsi(code)}};
  std::string response;
  if (HttpGet(enrolment::Utf8ToWide(m_properties.host), m_properties.port, L"/bootstrap_client_type", parameters,
              response, m_lastStatus) != ClientEnrolmentOk)
    return ClientEnrolmentHttpFailed;
  if (m_lastStatus == 200) {
    if (response.empty())
      return ClientEnrolmentEmptyResponse;
    StringMap values;
    Unformat_Json(response, values);
    if (IsFailure(values, m_serverError))
      return ClientEnrolmentServerFailure;
    const auto kind = values.find("client_type");
    if (kind == values.end())
      return ClientEnrolmentEmptyResponse;
    m_clientType = enrolment::Utf8ToWide(kind->second);
    clientType = -1;
    for (int i = 0; i < kClientTypeCount; ++i) {
      if (kind->second == kClientTypes[i])
        clientType = i;
    }
    return ClientEnrolmentOk;
  }
  if (m_lastStatus == 404)
    return ClientEnrolmentNoRegistration;
  if (m_lastStatus == 410)
    return ClientEnrolmentRegistrationGone;
  return ClientEnrolmentUnexpectedStatus;
}
