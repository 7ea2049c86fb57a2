/*
 * Keeps the history of a Vesk and a VPN connection as lists of timed states, together with the
 * objects that describe the connections. The last state in a list is the current one: an event
 * method looks at it and either appends a new state or returns false and leaves the list alone.
 * InitialiseSession has to come first, because it writes the Unknown state without which every
 * event is refused. The Vesk rules stand in the event methods themselves, while the VPN rules are
 * gathered in VpnAccepts. The tables at the top give each class its XML names and the property
 * indices that AccessProperty switches on.
 */
#include "lorvik/ConnectionState.h"

#include "lorvik/ChatSession.h"
#include "lorvik/GeneratedImpl.h"

namespace Lorvik {
namespace {

using namespace detail;
using VeskState = CEnumerations::VeskConnectionStateType;
using VPNState = CEnumerations::VPNConnectionStateType;

// Shared by the three state classes, so index 1 is Time and 2 is Description in all of them. That
// is why the State attribute of the two derived kinds starts at 3.
constexpr CElementInfo kStateChangeElements[] = {ClassChild(L"Time", 1, ClassLogTime), TextChild(L"Description", 2),
                                                 kEndOfElements};

constexpr CParentElementInfo kConnectionStateChangeInfo = Element(L"ConnectionStateChange", -1, true);
constexpr const CElementInfo* kConnectionStateChangeElements = kStateChangeElements;
constexpr CAttributeInfo kConnectionStateChangeAttributes[] = {kEndOfAttributes};

constexpr CParentElementInfo kVeskConnectionStateInfo = Element(L"VeskConnectionState", -1, true);
constexpr const CElementInfo* kVeskConnectionStateElements = kStateChangeElements;
// The flag is true here and false for the VPN state. This matches AccessProperty, where the Vesk
// state is handled as an optional enum with a validity flag and the VPN state as a plain one.
constexpr CAttributeInfo kVeskConnectionStateAttributes[] = {
    EnumAttribute(L"State", 3, true, LORVIK_ENUM_METADATA(VeskConnectionStateType)), kEndOfAttributes};

constexpr CParentElementInfo kVPNConnectionStateInfo = Element(L"VPNConnectionState", -1, true);
constexpr const CElementInfo* kVPNConnectionStateElements = kStateChangeElements;
constexpr CAttributeInfo kVPNConnectionStateAttributes[] = {
    EnumAttribute(L"State", 3, false, LORVIK_ENUM_METADATA(VPNConnectionStateType)), kEndOfAttributes};

// The index 0 leads to case 0 in AccessProperty, which serves the element's text. The state
// classes pass -1 instead and have no such case.
constexpr CParentElementInfo kVeskConnectionInfo = Element(L"VeskConnection", 0);
constexpr CElementInfo kVeskConnectionElements[] = {kEndOfElements};
constexpr CAttributeInfo kVeskConnectionAttributes[] = {StringAttribute(L"Id", 1), IntegerAttribute(L"PortId", 2),
                                                        IntegerAttribute(L"Timeout", 3), kEndOfAttributes};

constexpr CParentElementInfo kVPNConnectionInfo = Element(L"VPNConnection", 0);
constexpr CElementInfo kVPNConnectionElements[] = {kEndOfElements};
constexpr CAttributeInfo kVPNConnectionAttributes[] = {StringAttribute(L"Name", 1), StringAttribute(L"UserName", 2),
                                                       kEndOfAttributes};

constexpr CParentElementInfo kVeskSessionInfo = Element(L"VeskSession");
constexpr CElementInfo kVeskSessionElements[] = {
    CollectionChild(L"ConnectionState", 1), ClassChild(L"Connection", 2, ClassVeskConnection),
    ClassChild(L"StartTime", 3, ClassLogTime), OptionalChild(L"EndTime", 4, ClassLogTime), kEndOfElements};
constexpr CAttributeInfo kVeskSessionAttributes[] = {kEndOfAttributes};

constexpr CParentElementInfo kVPNSessionInfo = Element(L"VPNSession");
// The elements begin at 2 because the Name attribute below already uses 1 in the shared numbering.
constexpr CElementInfo kVPNSessionElements[] = {CollectionChild(L"State", 2),
                                                ClassChild(L"Connection", 3, ClassVPNConnection), kEndOfElements};
constexpr CAttributeInfo kVPNSessionAttributes[] = {StringAttribute(L"Name", 1), kEndOfAttributes};

// Time and Description of every state class.
template <class C> bool StateChangeProperty(C* self, int index, bool read, LtVariant& value, CSmartPtr<CLogTime>& time,
                                            std::wstring& description)
{
  // Handles the two properties common to the state classes and returns false for any other index,
  // which lets the caller go on to its own properties. Time and description come in as references
  // to the caller's members.
  if (index == 1) {
    // On a write, an object that is not a CLogTime turns into a null pointer in the cast before it
    // reaches SetTime.
    if (read)
      value.SetXmlObject(time.get());
    else
      self->SetTime(dynamic_cast<CLogTime*>(value.GetXmlObject()));
    return true;
  }
  if (index == 2) {
    PropString(read, value, description);
    return true;
  }
  return false;
}

} // namespace

// ---- CConnectionStateChange ----

LORVIK_DEFINE_CLASS(CConnectionStateChange, ConnectionStateChange)

void CConnectionStateChange::Cleanup()
{
  m_Time = nullptr;
}

void CConnectionStateChange::Init()
{
  Cleanup();
  m_Time = Make<CLogTime>(ClassLogTime, L"Time");
  m_Description.clear();
}

void CConnectionStateChange::AccessProperty(int index, bool read, LtVariant& value)
{
  // This class has no properties beyond the two shared ones, so an index the helper declines is an
  // error at once.
  if (!StateChangeProperty(this, index, read, value, m_Time, m_Description))
    ThrowUnknownPropertyIndex();
}

// ---- CVeskConnectionState ----

LORVIK_DEFINE_CLASS(CVeskConnectionState, VeskConnectionState)

void CVeskConnectionState::Cleanup()
{
  m_Time = nullptr;
}

void CVeskConnectionState::Init()
{
  Cleanup();
  m_Time = Make<CLogTime>(ClassLogTime, L"Time");
  m_Description.clear();
  // The cleared value alone does not mean "not set"; m_StateValid does, and has to be reset
  // together with it.
  m_State = {};
  m_StateValid = false;
}

void CVeskConnectionState::AccessProperty(int index, bool read, LtVariant& value)
{
  // The shared properties go first. Only an index the helper declined reaches the test for 3, so 1
  // and 2 are not reported as unknown.
  if (StateChangeProperty(this, index, read, value, m_Time, m_Description))
    return;
  if (index != 3)
    ThrowUnknownPropertyIndex();
  PropOptEnum(read, value, m_State, m_StateValid);
}

// ---- CVPNConnectionState ----

LORVIK_DEFINE_CLASS(CVPNConnectionState, VPNConnectionState)

void CVPNConnectionState::Cleanup()
{
  m_Time = nullptr;
}

void CVPNConnectionState::Init()
{
  Cleanup();
  m_Time = Make<CLogTime>(ClassLogTime, L"Time");
  m_Description.clear();
  // There is no validity flag here, so a state that was never set cannot be told from one set to
  // the enum's zero value.
  m_State = {};
}

void CVPNConnectionState::AccessProperty(int index, bool read, LtVariant& value)
{
  if (StateChangeProperty(this, index, read, value, m_Time, m_Description))
    return;
  if (index != 3)
    ThrowUnknownPropertyIndex();
  PropEnum(read, value, m_State);
}

// ---- CVeskConnection ----

LORVIK_DEFINE_CLASS(CVeskConnection, VeskConnection)

void CVeskConnection::Cleanup() {}

void CVeskConnection::Init()
{
  Cleanup();
  m_Text.clear();
  m_Id.clear();
  m_PortId = CBigInteger(0);
  m_Timeout = CBigInteger(0);
}

void CVeskConnection::AccessProperty(int index, bool read, LtVariant& value)
{
  switch (index) {
  case 0:
    return PropText(read, value, m_Text);
  case 1:
    return PropString(read, value, m_Id);
  case 2:
    return PropInteger(read, value, m_PortId);
  case 3:
    return PropInteger(read, value, m_Timeout);
  default:
    ThrowUnknownPropertyIndex();
  }
}

// An empty id gives null. InitialiseSession refuses a null connection in turn, so such details
// lead to a session whose Vesk log has no starting state.
CSmartPtr<CVeskConnection> CVeskConnection::CreateVeskConnection(const VeskDetails& details)
{
  if (details.id.empty())
    return nullptr;
  CSmartPtr<CVeskConnection> connection = CreateInstance(L"VeskConnection");
  connection->SetId(details.id);
  connection->SetPortId(CBigInteger(details.portId));
  connection->SetTimeout(CBigInteger(details.timeout));
  return connection;
}

const std::wstring& CVeskConnection::GetNoConnectionName()
{
  // Built once, on the first call, and kept until the program ends, so the returned reference
  // stays valid for callers.
  static const std::wstring name = L"**No Vesk Connection**";
  return name;
}

CSmartPtr<CVeskConnection> CVeskConnection::CreateNoConnectionVeskConnection()
{
  // The placeholder name is not empty, so it passes the empty-id test and a real object comes
  // back. A session can then have a working Vesk log without a connection.
  return CreateVeskConnection(VeskDetails{GetNoConnectionName(), -1, 0});
}

// ---- CVeskSession ----

LORVIK_DEFINE_CLASS(CVeskSession, VeskSession)

void CVeskSession::Cleanup()
{
  m_ConnectionState = nullptr;
  m_Connection = nullptr;
  m_StartTime = nullptr;
  m_EndTime = nullptr;
}

void CVeskSession::Init()
{
  // Cleanup drops m_EndTime and nothing below creates it again, so a null end time marks a log
  // whose end has not been recorded.
  Cleanup();
  m_ConnectionState = MakeCollection<CVeskConnectionStateCol>(ClassVeskConnectionStateCol, L"ConnectionState", 1);
  m_Connection = Make<CVeskConnection>(ClassVeskConnection, L"Connection");
  m_StartTime = Make<CLogTime>(ClassLogTime, L"StartTime");
}

void CVeskSession::AccessProperty(int index, bool read, LtVariant& value)
{
  switch (index) {
  case 1:
    return PropCollection(read, value, m_ConnectionState);
  case 2:
    return PropChild(read, value, m_Connection, this, &CVeskSession::SetConnection);
  case 3:
    return PropChild(read, value, m_StartTime, this, &CVeskSession::SetStartTime);
  case 4:
    return PropChild(read, value, m_EndTime, this, &CVeskSession::SetEndTime);
  default:
    ThrowUnknownPropertyIndex();
  }
}

// States are only ever appended by this class, so the last item is the newest: with three states
// it is Item(2). An empty or absent list gives null.
CSmartPtr<CVeskConnectionState> CVeskSession::GetLatestState() const
{
  const int count = m_ConnectionState ? m_ConnectionState->GetCount() : 0;
  return count > 0 ? m_ConnectionState->Item(count - 1) : nullptr;
}

// A log without states reports VeskUnknown, the same as one that was just initialised. Open,
// Connect and Close need that difference and therefore use GetLatestState.
CEnumerations::VeskConnectionStateType CVeskSession::GetCurrentState() const
{
  CSmartPtr<CVeskConnectionState> latest = GetLatestState();
  return latest ? latest->GetState() : VeskState::VeskUnknown;
}

// Appends without checking whether the state may follow the last one; that is up to the calling
// method. The time is read here, at the moment of recording.
void CVeskSession::AddState(CEnumerations::VeskConnectionStateType state, const std::wstring& description)
{
  CSmartPtr<CVeskConnectionState> entry = CVeskConnectionState::CreateInstance(L"VeskConnectionState");
  entry->SetState(state);
  IConnectionStateChange& change = *entry;
  change.SetTime(CLogTime::CreateCurrentTime());
  // An empty text leaves the description as Init cleared it.
  if (!description.empty())
    change.SetDescription(description);
  m_ConnectionState->Add(entry);
}

// Writes the starting state once. On a log that already has a state it returns false and adds
// nothing, so the history cannot be restarted by accident.
bool CVeskSession::Initialise()
{
  if (GetLatestState())
    return false;
  AddState(VeskState::VeskUnknown, L"");
  return true;
}

bool CVeskSession::Open()
{
  CSmartPtr<CVeskConnectionState> latest = GetLatestState();
  if (!latest)
    return false;
  const VeskState state = latest->GetState();
  // Opening is allowed from the starting state and after a close, so one log can hold several
  // rounds: Unknown, Open, Connect, Close, Open. An Open directly after Open or Connect is
  // refused.
  if (state != VeskState::VeskClose && state != VeskState::VeskUnknown)
    return false;
  AddState(VeskState::VeskOpen, L"");
  return true;
}

bool CVeskSession::Connect()
{
  // Only a log whose latest state is Open can connect, so a repeated Connect returns false.
  CSmartPtr<CVeskConnectionState> latest = GetLatestState();
  if (!latest || latest->GetState() != VeskState::VeskOpen)
    return false;
  AddState(VeskState::VeskConnect, L"");
  return true;
}

// Unlike Open and Connect, this accepts any latest state, including a close. A caller that wants a
// single closing state has to check first, as CChatSession::CloseSession does.
bool CVeskSession::Close(const std::wstring& description)
{
  if (!GetLatestState())
    return false;
  AddState(VeskState::VeskClose, description);
  return true;
}

bool CVeskSession::IsEmptySession() const
{
  const int count = m_ConnectionState ? m_ConnectionState->GetCount() : 0;
  if (count == 0)
    return true;
  // A single state still counts as empty if it is the Unknown one from Initialise; a second state
  // always makes the log non-empty.
  if (count == 1)
    return GetCurrentState() == VeskState::VeskUnknown;
  return false;
}

// Builds the log completely before attaching it, so the session never holds a half-filled one.
// With a null session or connection it returns false and changes nothing.
bool CVeskSession::InitialiseSession(const CSmartPtr<CChatSession>& session, const CSmartPtr<CVeskConnection>& connection)
{
  if (!session || !connection)
    return false;
  CSmartPtr<CVeskSession> record = CreateInstance(L"VeskSession");
  record->SetConnection(connection);
  record->SetStartTime(CLogTime::CreateCurrentTime());
  // The result needs no test: the record is new and has no states, the one condition Initialise
  // asks for.
  record->Initialise();
  // Takes the place of the log that CChatSession::Init created, which had no starting state.
  session->SetVeskSession(record);
  return true;
}

// ---- CVPNConnection ----

LORVIK_DEFINE_CLASS(CVPNConnection, VPNConnection)

void CVPNConnection::Cleanup() {}

void CVPNConnection::Init()
{
  Cleanup();
  m_Text.clear();
  m_Name.clear();
  m_UserName.clear();
}

void CVPNConnection::AccessProperty(int index, bool read, LtVariant& value)
{
  switch (index) {
  case 0:
    return PropText(read, value, m_Text);
  case 1:
    return PropString(read, value, m_Name);
  case 2:
    return PropString(read, value, m_UserName);
  default:
    ThrowUnknownPropertyIndex();
  }
}

// Only the name is required. An empty one gives null, while an empty user name is stored as it is.
CSmartPtr<CVPNConnection> CVPNConnection::CreateVPNConnection(const VPNDetails& details)
{
  if (details.name.empty())
    return nullptr;
  CSmartPtr<CVPNConnection> connection = CreateInstance(L"VPNConnection");
  connection->SetName(details.name);
  connection->SetUserName(details.userName);
  return connection;
}

const std::wstring& CVPNConnection::GetNoConnectionName()
{
  static const std::wstring name = L"**No VPN Connection**";
  return name;
}

CSmartPtr<CVPNConnection> CVPNConnection::CreateNoConnectionVPNConnection()
{
  // Both texts are placeholders. The name must not be empty, or CreateVPNConnection would return
  // null.
  return CreateVPNConnection(VPNDetails{GetNoConnectionName(), L"**No Name**"});
}

// ---- CVPNSession ----

LORVIK_DEFINE_CLASS(CVPNSession, VPNSession)

void CVPNSession::Cleanup()
{
  m_State = nullptr;
  m_Connection = nullptr;
}

void CVPNSession::Init()
{
  Cleanup();
  m_Name.clear();
  m_State = MakeCollection<CVPNConnectionStateCol>(ClassVPNConnectionStateCol, L"State", 1);
  // An empty connection object stands here until InitialiseSession sets the given one.
  m_Connection = Make<CVPNConnection>(ClassVPNConnection, L"Connection");
}

void CVPNSession::AccessProperty(int index, bool read, LtVariant& value)
{
  switch (index) {
  case 1:
    return PropString(read, value, m_Name);
  case 2:
    return PropCollection(read, value, m_State);
  case 3:
    return PropChild(read, value, m_Connection, this, &CVPNSession::SetConnection);
  default:
    ThrowUnknownPropertyIndex();
  }
}

CSmartPtr<CVPNConnectionState> CVPNSession::GetLatestState() const
{
  const int count = m_State ? m_State->GetCount() : 0;
  return count > 0 ? m_State->Item(count - 1) : nullptr;
}

// Records whatever it is given; the transition rules are applied before the call, in the event
// methods.
void CVPNSession::AddState(CEnumerations::VPNConnectionStateType state, const std::wstring& description)
{
  CSmartPtr<CVPNConnectionState> entry = CVPNConnectionState::CreateInstance(L"VPNConnectionState");
  entry->SetState(state);
  IConnectionStateChange& change = *entry;
  change.SetTime(CLogTime::CreateCurrentTime());
  if (!description.empty())
    change.SetDescription(description);
  m_State->Add(entry);
}

namespace {

// Whether an event may follow the latest recorded state (the VPN log's transition table).
bool VpnAccepts(VPNState event, VPNState latest)
{
  // Example: after Disconnected the log accepts Open but refuses Connected, because a connection
  // has to be opened again before it can be established.
  switch (event) {
  case VPNState::Open:
    // Stated as exclusions, so a new attempt is possible from Unknown and after Disconnected,
    // Unavailable or InvalidUserPassword.
    return latest != VPNState::Open && latest != VPNState::Connected;
  case VPNState::Connected:
  case VPNState::InvalidUserPassword:
    // Both are outcomes of an attempt in progress, so they fit only directly after Open. Once
    // connected, a password failure is refused.
    return latest == VPNState::Open;
  case VPNState::Disconnected:
    return latest == VPNState::Open || latest == VPNState::Connected;
  case VPNState::Unavailable:
    // May also follow Unknown, so a connection can be reported unavailable before any Open was
    // recorded.
    return latest == VPNState::Unknown || latest == VPNState::Open;
  // Unknown is never accepted as an event; Initialise alone writes it. Listing it instead of using
  // a default lets compilers that check switches point out a newly added enumerator.
  case VPNState::Unknown:
    break;
  }
  return false;
}

} // namespace

bool CVPNSession::Initialise()
{
  if (GetLatestState())
    return false;
  // Goes straight to AddState, since VpnAccepts refuses Unknown and there is no earlier state to
  // compare with.
  AddState(VPNState::Unknown, L"");
  return true;
}

// Expands to the whole body of an event method. A log without states refuses every event, just
// like a transition that VpnAccepts rejects, and a refused event leaves the history unchanged.
#define LORVIK_VPN_EVENT(Operation, State, Description)                                            \
  {                                                                                                \
    CSmartPtr<CVPNConnectionState> latest = GetLatestState();                                      \
    if (!latest || !VpnAccepts(State, latest->GetState()))                                         \
      return false;                                                                                \
    AddState(State, Description);                                                                  \
    return true;                                                                                   \
  }

// Right after Initialise, Connected returns false because the latest state is Unknown. Open
// followed by Connected succeeds and leaves three states in the log: Unknown, Open, Connected.
bool CVPNSession::Open() LORVIK_VPN_EVENT(Open, VPNState::Open, L"")
bool CVPNSession::Connected() LORVIK_VPN_EVENT(Connected, VPNState::Connected, L"")
bool CVPNSession::Disconnected(const std::wstring& text) LORVIK_VPN_EVENT(Disconnected, VPNState::Disconnected, text)
bool CVPNSession::InvalidUserPassword(const std::wstring& text)
    LORVIK_VPN_EVENT(InvalidUserPassword, VPNState::InvalidUserPassword, text)
bool CVPNSession::Unavailable(const std::wstring& text) LORVIK_VPN_EVENT(Unavailable, VPNState::Unavailable, text)

#undef LORVIK_VPN_EVENT

bool CVPNSession::IsEmptySession() const
{
  const int count = m_State ? m_State->GetCount() : 0;
  if (count == 0)
    return true;
  // With exactly one state GetLatestState cannot be null, so its result is used directly. A log
  // holding only Unknown still counts as empty.
  if (count == 1)
    return GetLatestState()->GetState() == VPNState::Unknown;
  return false;
}

// A null connection returns false and leaves the session's VPN log as it was. In a new session
// that is null, which CChatSession treats as having no VPN.
bool CVPNSession::InitialiseSession(const CSmartPtr<CChatSession>& session, const CSmartPtr<CVPNConnection>& connection)
{
  if (!session || !connection)
    return false;
  CSmartPtr<CVPNSession> record = CreateInstance(L"VPNSession");
  // The log carries the connection's name itself as well, in its Name attribute, besides the
  // connection object.
  record->SetName(connection->GetName());
  record->SetConnection(connection);
  // Must have run before the first event, since each event needs a latest state to compare with.
  record->Initialise();
  session->SetVPNSession(record);
  return true;
}

} // namespace Lorvik
