#include "pemrin/enrolment/TarvelloClientBootStrap.h"

#include "pemrin/enrolment/BootstrapErrors.h"
#include "pemrin/enrolment/EnrolmentText.h"
#include "pemrin/enrolment/OpenVPN.h"
#include "platform/net/HttpClient.h"

#include <json/json.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cwchar>
#include <memory>
#include <sstream>
#include <vector>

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

// How the VPN client reads its configuration, for the check of received configurations. Where
// client versions differ, the check reads the text each way and stops at what any of them finds.

// Directives that run a program, name the program to run, or load a plug-in into the client.
// "script-security" counts only above level 1, as level 1 lets the client run nothing but the
// system's own network programs.
const char* const kScriptDirectives[] = {"up",
                                         "down",
                                         "ipchange",
                                         "route-up",
                                         "route-pre-down",
                                         "tls-verify",
                                         "auth-user-pass-verify",
                                         "client-connect",
                                         "client-disconnect",
                                         "learn-address",
                                         "tls-crypt-v2-verify",
                                         "iproute",
                                         "plugin",
                                         "script-security"};
// Directives that load code or directives the check cannot see: "engine" loads an OpenSSL
// engine (a library path is taken), "providers" and "pkcs11-providers" load libraries,
// "dns-updown" names a program, and "config" reads directives from another file.
const char* const kLoadingDirectives[] = {"engine", "providers", "pkcs11-providers", "dns-updown", "config"};

// The client reads a line into a 256-byte buffer: the rest of a longer line is read as a line
// of its own, which may start a directive or end an inline file where the whole line does not.
constexpr std::size_t kLongestClientLine = 255;

bool ClientBlank(char c)
{
  return c == '\0' || std::isspace(static_cast<unsigned char>(c));
}

std::string Lowered(std::string text)
{
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// The client drops a leading "--" from a directive's name, as on its command line.
std::string WithoutDashes(std::string word)
{
  if (word.size() > 2 && word.rfind("--", 0) == 0)
    word.erase(0, 2);
  return word;
}

// The configuration's lines as the client reads them: split at line feeds, a byte-order mark
// before the first one skipped, each ending at a NUL (the client's lines are C strings). False
// when a line is longer than the client reads whole.
bool ClientLines(const std::string& config, std::vector<std::string>& lines)
{
  std::istringstream text(config);
  for (std::string line; std::getline(text, line);) {
    const std::size_t length = line.size() - (!line.empty() && line.back() == '\r' ? 1 : 0);
    if (length > kLongestClientLine)
      return false;
    if (lines.empty() && line.rfind("\xEF\xBB\xBF", 0) == 0)
      line.erase(0, 3);
    line.resize(std::min(line.size(), line.find('\0')));
    lines.push_back(std::move(line));
  }
  return true;
}

// The words of one line as the client splits them: blanks separate words, and a word that
// starts with '#' or ';' starts a comment. Double quotes group with backslash escapes, single
// quotes group without; outside single quotes a backslash takes the next character as it is.
// An unclosed quote, which the client refuses, still gives the word read so far.
std::vector<std::string> ClientWords(const std::string& line)
{
  enum class State { Between, Plain, Double, Single } state = State::Between;
  std::vector<std::string> words;
  std::string word;
  bool escaped = false;
  for (const char c : line) {
    if (!escaped && c == '\\' && state != State::Single) {
      escaped = true;
      continue;
    }
    const bool literal = escaped;
    escaped = false;
    if (state == State::Between) {
      if (ClientBlank(c))
        continue;
      if (c == '#' || c == ';')
        break;
      if (!literal && (c == '"' || c == '\'')) {
        state = c == '"' ? State::Double : State::Single;
        continue;
      }
      state = State::Plain;
    } else if (state == State::Plain ? !literal && ClientBlank(c)
                                     : c == (state == State::Double ? '"' : '\'') && !literal) {
      words.push_back(std::move(word));
      word.clear();
      state = State::Between;
      continue;
    }
    word += c;
  }
  if (state != State::Between)
    words.push_back(std::move(word));
  return words;
}

bool IsCommandName(const std::string& name)
{
  const auto same = [&name](const char* command) { return name == command; };
  return std::any_of(std::begin(kScriptDirectives), std::end(kScriptDirectives), same) ||
         std::any_of(std::begin(kLoadingDirectives), std::end(kLoadingDirectives), same);
}

// The directive of a line's words (from `first` on) that runs or loads code; empty when there is
// none. "setenv opt" makes the rest of the line a directive, one the client may skip when it does
// not know it.
std::string CommandOf(const std::vector<std::string>& words, std::size_t first = 0)
{
  const std::string name = Lowered(WithoutDashes(words[first]));
  if (name == "setenv" && words.size() > first + 2 && Lowered(words[first + 1]) == "opt")
    return CommandOf(words, first + 2);
  if (name == "script-security")
    return words.size() > first + 1 && std::strtoll(words[first + 1].c_str(), nullptr, 10) > 1 ? name : "";
  return IsCommandName(name) ? name : "";
}

// The line that ends the inline file opened at line `open`: the first later one before `end`
// that starts with the closing tag, after blanks when `afterBlanks` (newer clients skip them,
// older ones do not); `end` when there is none.
std::size_t InlineEnd(const std::vector<std::string>& lines, std::size_t open, std::size_t end,
                      const std::string& closing, bool afterBlanks)
{
  for (std::size_t i = open + 1; i < end; ++i) {
    const std::string& line = lines[i];
    std::size_t from = 0;
    while (afterBlanks && from < line.size() && ClientBlank(line[from]))
      ++from;
    if (line.compare(from, closing.size(), closing) == 0)
      return i;
  }
  return end;
}

// The first directive of lines [begin, end) that runs or loads code, or an inline file without
// its end; empty when there is neither. A line of one word "<name>" opens an inline file: its
// lines are data, the argument of directive "name", except in "<connection>", whose lines are
// directives again. Newer clients refuse an inline file without its end; to older ones (which
// do not skip blanks before the end) everything after it is data, which runs nothing.
std::string FirstCommand(const std::vector<std::string>& lines, std::size_t begin, std::size_t end,
                         bool afterBlanks)
{
  for (std::size_t i = begin; i < end; ++i) {
    const std::vector<std::string> words = ClientWords(lines[i]);
    if (words.empty())
      continue;
    const std::string first = WithoutDashes(words[0]);
    if (words.size() > 1 || first.size() < 2 || first.front() != '<' || first.back() != '>') {
      const std::string command = CommandOf(words);
      if (!command.empty())
        return command;
      continue;
    }
    const std::string tag = first.substr(1, first.size() - 2);
    const std::size_t close = InlineEnd(lines, i, end, "</" + tag + ">", afterBlanks);
    if (close == end)
      return afterBlanks ? "<" + tag + "> without its end" : "";
    const std::string name = Lowered(WithoutDashes(tag));
    if (IsCommandName(name))
      return name;
    if (name == "connection") {
      const std::string inside = FirstCommand(lines, i + 1, close, afterBlanks);
      if (!inside.empty())
        return inside;
    }
    i = close;
  }
  return {};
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
  limits.maxBodyBytes = s.maxReplyBytes;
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
  std::vector<std::string> lines;
  if (!ClientLines(config, lines))
    return "a line of more than " + std::to_string(kLongestClientLine) + " characters";
  const std::string found = FirstCommand(lines, 0, lines.size(), true);
  return found.empty() ? FirstCommand(lines, 0, lines.size(), false) : found;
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
