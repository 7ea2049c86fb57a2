// The host's behaviour of a query object: its saved values, the connection steps, the site's
// catalogues, the start and end of a run (the run itself is RunThread's) and its error texts.
#include "nimqext/QueryObject.h"

#include "nimbrel/TarvelloServer.h"
#include "nimqext/HostErrors.h"
#include "nimqext/HostText.h"
#include "nimqext/MXML.h"
#include "nimqext/RunThread.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

namespace nimq_ext {

namespace {

// The element the host's values are saved under, and its children.
constexpr const char* kHostElement = "QueryHostValues";

bool AppendValue(MXMLElement& parent, const char* name, const std::string& text)
{
  MXMLElement* child = parent.AppendElement(name);
  return child != nullptr && child->AppendText(text.c_str());
}

bool AppendNumber(MXMLElement& parent, const char* name, long long value)
{
  MXMLElement* child = parent.AppendElement(name);
  return child != nullptr && child->AppendTextFormatted("%lld", value);
}

// A whole decimal number in [low, high], nothing else around it but blanks.
bool ParseInteger(const char* text, long long low, long long high, long long& value)
{
  if (text == nullptr)
    return false;
  errno = 0;
  char* end = nullptr;
  const long long parsed = std::strtoll(text, &end, 10);
  if (end == text || errno == ERANGE)
    return false;
  while (*end == ' ' || *end == '\t' || *end == '\r' || *end == '\n')
    ++end;
  if (*end != '\0' || parsed < low || parsed > high)
    return false;
  value = parsed;
  return true;
}

bool ParseDouble(const char* text, double& value)
{
  if (text == nullptr)
    return false;
  char* end = nullptr;
  const double parsed = std::strtod(text, &end);
  if (end == text || *end != '\0' || !std::isfinite(parsed) || std::fabs(parsed) > 1e9)
    return false;
  value = parsed;
  return true;
}

// A vertex's text: exactly three blank-separated numbers of ParseDouble's kind, however long each
// is written.
bool ParseVertex(const char* text, double (&values)[3])
{
  if (text == nullptr)
    return false;
  constexpr const char* kBlanks = " \t\r\n\v\f";
  std::string_view rest(text);
  for (double& value : values) {
    const std::size_t from = rest.find_first_not_of(kBlanks);
    if (from == std::string_view::npos)
      return false;
    rest.remove_prefix(from);
    const std::size_t length = std::min(rest.find_first_of(kBlanks), rest.size());
    if (!ParseDouble(std::string(rest.substr(0, length)).c_str(), value))
      return false;
    rest.remove_prefix(length);
  }
  return rest.find_first_not_of(kBlanks) == std::string_view::npos;
}

bool ReadInteger(const MXMLElement& parent, const char* name, long long low, long long high, long long& value)
{
  const MXMLElement* child = parent.FindChild(name);
  return child != nullptr && ParseInteger(child->GetText(), low, high, value);
}

// A required text element; no text is the empty text.
bool ReadText(const MXMLElement& parent, const char* name, std::wstring& value)
{
  const MXMLElement* child = parent.FindChild(name);
  if (child == nullptr)
    return false;
  value = FromUtf8(child->GetText());
  return true;
}

// A list of ids saved as <list><Id>n</Id>...</list>; an absent list is empty.
constexpr std::size_t kMaxListEntries = 100000;

bool AppendIdList(MXMLElement& parent, const char* name, const std::vector<std::uint32_t>& ids)
{
  MXMLElement* list = parent.AppendElement(name);
  if (!list)
    return false;
  for (std::uint32_t id : ids)
    if (!AppendNumber(*list, "Id", id))
      return false;
  return true;
}

bool ReadIdList(const MXMLElement& parent, const char* name, std::vector<std::uint32_t>& ids)
{
  ids.clear();
  const MXMLElement* list = parent.FindChild(name);
  if (list == nullptr)
    return true;
  for (const MXMLElement* id = list->FindChild("Id"); id; id = id->FindNextSibling("Id")) {
    long long value = 0;
    if (ids.size() >= kMaxListEntries || !ParseInteger(id->GetText(), 0, 0xFFFFFFFFLL, value))
      return false;
    ids.push_back(static_cast<std::uint32_t>(value));
  }
  return true;
}

} // namespace

QueryObject::QueryObject() = default;

QueryObject::~QueryObject()
{
  // The run reads m_server and calls this object's hooks: it ends before anything else goes.
  m_run.reset();
  if (m_server) {
    m_server->CloseServer();
    m_server.reset();
  }
}

bool QueryObject::Serialise(MXMLElement* element, bool load)
{
  if (element == nullptr || IsRunning())
    return false;
  if (!load) {
    MXMLElement* host = element->AppendElement(kHostElement);
    if (!host)
      return false;
    bool ok = AppendValue(*host, "Server", ToUtf8(m_serverAddress)) &&
              AppendNumber(*host, "AuthType", m_authType) &&
              AppendValue(*host, "UserName", ToUtf8(m_userName)) &&
              AppendValue(*host, "Database", ToUtf8(m_databaseName)) &&
              AppendNumber(*host, "SiteId", m_siteId) && AppendValue(*host, "SiteName", ToUtf8(m_siteName));
    MXMLElement* machines = ok ? host->AppendElement("Machines") : nullptr;
    ok = machines != nullptr;
    for (std::size_t i = 0; ok && i < m_selectedMachines.size(); ++i) {
      MXMLElement* machine = machines->AppendElement("Machine");
      ok = machine != nullptr &&
           machine->GetAttributes().SetNamedItem("id",
                                                 std::to_string(m_selectedMachines[i].GetId()).c_str()) &&
           machine->AppendText(ToUtf8(m_selectedMachines[i].GetName()).c_str());
    }
    ok = ok && AppendIdList(*host, "Operators", m_selectedOperatorIds) &&
         AppendIdList(*host, "Activities", m_selectedActivityIds) &&
         AppendIdList(*host, "Delays", m_selectedDelayIds) &&
         AppendIdList(*host, "Materials", m_selectedMaterialIds) &&
         AppendNumber(*host, "RequiredFlags1", m_requiredFlags[0]) &&
         AppendNumber(*host, "RequiredFlags2", m_requiredFlags[1]) &&
         AppendNumber(*host, "ExcludedFlags1", m_excludedFlags[0]) &&
         AppendNumber(*host, "ExcludedFlags2", m_excludedFlags[1]) &&
         AppendNumber(*host, "FilterByArea", m_filterByArea ? 1 : 0);
    MXMLElement* areas = ok ? host->AppendElement("Areas") : nullptr;
    ok = areas != nullptr;
    for (std::size_t a = 0; ok && a < m_areas.size(); ++a) {
      MXMLElement* area = areas->AppendElement("Area");
      ok = area != nullptr;
      for (std::size_t v = 0; ok && v < m_areas[a].vertices.size(); ++v) {
        const Nimbrel::cCoordinate& c = m_areas[a].vertices[v];
        MXMLElement* vertex = area->AppendElement("Vertex");
        ok = vertex != nullptr &&
             vertex->AppendTextFormatted("%.17g %.17g %.17g", c.easting, c.northing, c.elevation);
      }
    }
    return ok && AppendNumber(*host, "StartTime", m_startTime) && AppendNumber(*host, "EndTime", m_endTime);
  }

  // Loading: every value is read into locals first, so a file that fails leaves the object as
  // it was.
  const MXMLElement* host = element->FindChild(kHostElement);
  if (host == nullptr)
    return false;
  std::wstring server, user, database, siteName;
  long long authType = 0, siteId = 0, startTime = 0, endTime = 0, filterByArea = 0;
  long long flags[4] = {0, 0, 0, 0};
  const long long kMaxTime = 253402300799LL; // the last second of year 9999
  if (!ReadText(*host, "Server", server) || !ReadInteger(*host, "AuthType", 0, 1, authType) ||
      !ReadText(*host, "Database", database) || !ReadInteger(*host, "SiteId", 0, 0xFFFFFFFFLL, siteId) ||
      !ReadInteger(*host, "StartTime", 0, kMaxTime, startTime) ||
      !ReadInteger(*host, "EndTime", 0, kMaxTime, endTime))
    return false;
  // Optional values: absent means empty or off, present but unreadable fails the load.
  if (host->FindChild("UserName"))
    ReadText(*host, "UserName", user);
  if (host->FindChild("SiteName"))
    ReadText(*host, "SiteName", siteName);
  const char* flagNames[4] = {"RequiredFlags1", "RequiredFlags2", "ExcludedFlags1", "ExcludedFlags2"};
  for (int i = 0; i < 4; ++i)
    if (host->FindChild(flagNames[i]) && !ReadInteger(*host, flagNames[i], 0, 0xFFFFFFFFLL, flags[i]))
      return false;
  if (host->FindChild("FilterByArea") && !ReadInteger(*host, "FilterByArea", 0, 1, filterByArea))
    return false;
  std::vector<std::uint32_t> operators, activities, delays, materials, machineIds;
  if (!ReadIdList(*host, "Operators", operators) || !ReadIdList(*host, "Activities", activities) ||
      !ReadIdList(*host, "Delays", delays) || !ReadIdList(*host, "Materials", materials))
    return false;
  if (const MXMLElement* machines = host->FindChild("Machines")) {
    for (const MXMLElement* m = machines->FindChild("Machine"); m; m = m->FindNextSibling("Machine")) {
      long long id = 0;
      const char* idText = const_cast<MXMLElement*>(m)->GetAttributes().GetNamedItem("id");
      if (machineIds.size() >= kMaxListEntries || !ParseInteger(idText, 0, 0xFFFFFFFFLL, id))
        return false;
      machineIds.push_back(static_cast<std::uint32_t>(id));
    }
  }
  std::vector<AreaPolygon> areas;
  std::size_t vertexCount = 0;
  if (const MXMLElement* list = host->FindChild("Areas")) {
    for (const MXMLElement* a = list->FindChild("Area"); a; a = a->FindNextSibling("Area")) {
      AreaPolygon polygon;
      for (const MXMLElement* v = a->FindChild("Vertex"); v; v = v->FindNextSibling("Vertex")) {
        double enz[3] = {0, 0, 0};
        if (++vertexCount > kMaxListEntries || !ParseVertex(v->GetText(), enz))
          return false;
        polygon.vertices.emplace_back(enz[0], enz[1], enz[2]);
      }
      if (areas.size() >= kMaxListEntries)
        return false;
      areas.push_back(std::move(polygon));
    }
  }

  m_serverAddress = server;
  m_authType = static_cast<int>(authType);
  m_userName = user;
  m_databaseName = database;
  m_siteId = static_cast<std::uint32_t>(siteId);
  m_siteName = siteName;
  m_selectedOperatorIds = operators;
  m_selectedActivityIds = activities;
  m_selectedDelayIds = delays;
  m_selectedMaterialIds = materials;
  m_requiredFlags[0] = static_cast<std::uint32_t>(flags[0]);
  m_requiredFlags[1] = static_cast<std::uint32_t>(flags[1]);
  m_excludedFlags[0] = static_cast<std::uint32_t>(flags[2]);
  m_excludedFlags[1] = static_cast<std::uint32_t>(flags[3]);
  m_filterByArea = filterByArea != 0;
  m_areas = std::move(areas);
  m_startTime = startTime;
  m_endTime = endTime;
  // The machines are rows of the site's list: the saved ids select from it once it is read
  // (now, when it already is).
  m_pendingMachineIds = machineIds;
  m_hasPendingMachines = true;
  if (!m_machines.empty())
    ApplyPendingMachineSelection();
  return true;
}

void QueryObject::SelectMachines(const std::vector<std::uint32_t>& ids)
{
  m_selectedMachines.clear();
  m_machineNames.clear();
  for (std::uint32_t id : ids)
    for (const Nimbrel::cMachine& machine : m_machines)
      if (machine.GetId() == id) {
        m_selectedMachines.push_back(machine);
        m_machineNames.emplace_back(machine.GetName());
        break;
      }
}

void QueryObject::ApplyPendingMachineSelection()
{
  if (!m_hasPendingMachines)
    return;
  SelectMachines(m_pendingMachineIds);
  m_pendingMachineIds.clear();
  m_hasPendingMachines = false;
}

bool QueryObject::ConnectToServer()
{
  if (IsRunning()) {
    m_errorCode = kHostErrBusy;
    return false;
  }
  if (m_authType != Nimbrel::TV_AuthIntegrated && m_authType != Nimbrel::TV_AuthSqlLogin) {
    m_errorCode = kHostErrAuthType;
    return false;
  }
  if (m_server)
    m_server->CloseServer();
  else
    m_server = std::make_unique<Nimbrel::cTarvelloServer>();
  m_connectionState = kNotConnected;
  const long hr = m_server->OpenServer(m_serverAddress.c_str(), static_cast<Nimbrel::TV_AuthType>(m_authType),
                                       m_userName.c_str(), m_password.c_str());
  if (hr != 0) {
    // The address and the user name only: the password never reaches a log.
    HostLog().warning("query host: the database server " + ToUtf8(m_serverAddress) +
                      " did not open for user \"" + ToUtf8(m_userName) + "\" (" + std::to_string(hr) + ")");
    m_errorCode = kHostErrServer;
    return false;
  }
  m_connectionState = kConnectedToServer;
  m_errorCode = kHostErrNone;
  return true;
}

namespace {

// One connection step after the server: it needs the state before it, falls back to that state
// while it runs and reaches `reaches` when `open` returns 0.
template <class Open>
bool ConnectStep(QueryObject& q, int reaches, unsigned failure, Open open, const std::string& what)
{
  if (q.IsRunning()) {
    q.m_errorCode = kHostErrBusy;
    return false;
  }
  if (!q.m_server || q.m_connectionState < reaches - 1) {
    q.m_errorCode = kHostErrConnectOrder;
    return false;
  }
  q.m_connectionState = reaches - 1;
  if (open(*q.m_server) != 0) {
    HostLog().warning("query host: " + what);
    q.m_errorCode = failure;
    return false;
  }
  q.m_connectionState = reaches;
  q.m_errorCode = kHostErrNone;
  return true;
}

} // namespace

bool QueryObject::ConnectToDatabase()
{
  return ConnectStep(
      *this, kConnectedToDatabase, kHostErrDatabase,
      [this](Nimbrel::cTarvelloServer& server) { return server.OpenDatabase(m_databaseName.c_str()); },
      "the database " + ToUtf8(m_databaseName) + " did not open");
}

bool QueryObject::ConnectToSite()
{
  return ConnectStep(
      *this, kConnectedToSite, kHostErrSite,
      [this](Nimbrel::cTarvelloServer& server) { return server.SelectSite(m_siteId); },
      "site " + std::to_string(m_siteId) + " could not be selected");
}

bool QueryObject::Configure()
{
  if (IsRunning()) {
    m_errorCode = kHostErrBusy;
    return false;
  }
  if (!m_server || m_connectionState != kConnectedToSite) {
    m_errorCode = kHostErrNotConnected;
    return false;
  }
  // The selection holds rows of the lists being replaced: it is kept by id and chosen again.
  std::vector<std::uint32_t> selected;
  for (const Nimbrel::cMachine& machine : m_selectedMachines)
    selected.push_back(machine.GetId());
  m_machines.clear();
  m_operators.clear();
  m_activities.clear();
  m_delays.clear();
  m_materials.clear();
  const bool ok = m_server->GetMachines(m_machines, m_startTime, m_endTime) == 0 &&
                  m_server->GetOperators(m_operators, m_startTime, m_endTime) == 0 &&
                  m_server->GetActivities(m_activities, m_startTime, m_endTime) == 0 &&
                  m_server->GetDelays(m_delays, m_startTime, m_endTime) == 0 &&
                  m_server->GetMaterials(m_materials, m_startTime, m_endTime) == 0;
  if (m_hasPendingMachines)
    ApplyPendingMachineSelection();
  else
    SelectMachines(selected);
  if (!ok) {
    HostLog().warning("query host: the catalogues of site " + std::to_string(m_siteId) +
                      " could not be read");
    m_errorCode = kHostErrCatalogue;
    return false;
  }
  m_errorCode = kHostErrNone;
  return true;
}

bool QueryObject::Execute()
{
  if (m_runState.load() == kRunRunning || IsRunning()) {
    m_errorCode = kHostErrRunGoing;
    return false;
  }
  if (!m_server || m_connectionState != kConnectedToSite) {
    m_errorCode = kHostErrNotConnected;
    return false;
  }
  if (m_selectedMachines.empty() || m_machineNames.size() != m_selectedMachines.size() || m_startTime == 0 ||
      m_endTime == 0 || m_endTime < m_startTime) {
    m_errorCode = kHostErrSelection;
    return false;
  }
  if (!m_run)
    m_run = std::make_unique<RunThread>(*this);
  m_errorCode = kHostErrNone;
  if (!m_run->Start()) {
    m_errorCode = kHostErrThread;
    return false;
  }
  return true;
}

bool QueryObject::Abort()
{
  return m_run != nullptr && m_run->Abort();
}

bool QueryObject::Disconnect()
{
  if (IsRunning()) {
    m_errorCode = kHostErrBusy;
    return false;
  }
  if (m_server)
    m_server->CloseServer();
  m_connectionState = kNotConnected;
  return true;
}

CString QueryObject::TranslateErrorCode(unsigned code)
{
  switch (code) {
  case kHostErrNone:
    return L"No error.";
  case kHostErrRunGoing:
    return L"A query is already running.";
  case kHostErrNotConnected:
    return L"Not connected to a site database.";
  case kHostErrSelection:
    return L"The query needs the machines and the start and end of the period to be chosen.";
  case kHostErrServer:
    return L"Couldn't connect to the database server.";
  case kHostErrDatabase:
    return L"Couldn't open the site database.";
  case kHostErrSite:
    return L"Couldn't select the site.";
  case kHostErrCatalogue:
    return L"Couldn't read the site's machines, operators, activities, delays and materials.";
  case kHostErrConnectOrder:
    return L"Connect to the server and the database first.";
  case kHostErrBusy:
    return L"A query is running; wait for it to end.";
  case kHostErrThread:
    return L"The query couldn't be started.";
  case kHostErrCom:
    return L"The query's thread couldn't be prepared.";
  case kHostErrQuery:
    return L"The site database query failed.";
  case kHostErrRunFailed:
    return L"The query stopped on an unexpected failure.";
  case kHostErrAuthType:
    return L"The authentication type is unknown.";
  default: {
    CString text;
    text.Format(L"Unknown error (%u).", code);
    return text;
  }
  }
}

void QueryObject::OnExecute_Init() {}
void QueryObject::OnExecute_PreServerExecute(int) {}
void QueryObject::OnExecute_PreProcessResults(int) {}
void QueryObject::OnExecute_ProcessResult(int, const std::vector<Nimbrel::cPointOfInterest>&,
                                          const Nimbrel::cQueryResult&)
{
}
void QueryObject::OnExecute_PostProcessResults(int) {}
void QueryObject::OnExecute_Done() {}

void QueryObject::ClearCancelledState()
{
  if (!IsRunning() && m_runState.load() == kRunCancelled)
    m_runState = kRunIdle;
}

void QueryObject::EndRun()
{
  if (m_run)
    m_run->CancelAndJoin();
}

bool QueryObject::IsRunning() const
{
  return m_run != nullptr && m_run->Running();
}

bool QueryObject::WaitForRun(std::chrono::milliseconds limit)
{
  return m_run == nullptr || m_run->WaitIdle(limit);
}

} // namespace nimq_ext
