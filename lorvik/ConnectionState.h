// The time-stamped state change of a connection log, its interface and the site-service and
// VPN connection records and logs.
#pragma once

#include "lorvik/LogTime.h"

#include <string>

// How the office program hands its site-server connection to the log.
struct VeskDetails {
  // The only text that decides whether there is a site connection; portId and timeout have no "not
  // set" value of their own and start at 0.
  std::wstring id; // server address; empty: no site connection
  int portId = 0;
  int timeout = 0; // seconds
};

// How the office program hands its VPN connection to the log (never its password).
struct VPNDetails {
  std::wstring name; // empty: no VPN
  std::wstring userName;
};

namespace Lorvik {

// CXmlCommonBase is a virtual base because the state classes below inherit it both directly and
// through this interface. Sharing one base object gives a state a single element name and keeps
// its conversion to CXmlObjectBase unambiguous.
class IConnectionStateChange : public virtual CXmlCommonBase {
public:
  virtual CSmartPtr<CLogTime> GetTime() const = 0;
  // The implementations below refuse null and rename the caller's own object to "Time", whatever
  // element name it had before.
  virtual void SetTime(CLogTime* time) = 0;
  virtual std::wstring GetDescription() const = 0;
  virtual void SetDescription(const std::wstring& description) = 0;

protected:
  // Construction and copying are protected, so a state is made through a concrete class, and that
  // class also initialises the virtual base with the element name.
  IConnectionStateChange() = default;
  IConnectionStateChange(const IConnectionStateChange&) = default;
  IConnectionStateChange& operator=(const IConnectionStateChange&) = default;
};

// The connection-state members every state class shares (Time, Description) as the interface's
// overrides.
#define LORVIK_STATE_CHANGE_MEMBERS                                                                \
public:                                                                                            \
  CSmartPtr<CLogTime> GetTime() const override { return m_Time; }                                  \
  void SetTime(CLogTime* value) override                                                           \
  {                                                                                                \
    CXmlObjectBase::Throw_IfPropertyIsNull(value, L"Time");                                        \
    value->SetElementName(L"Time");                                                                \
    m_Time = value;                                                                                \
  }                                                                                                \
  std::wstring GetDescription() const override { return m_Description; }                           \
  void SetDescription(const std::wstring& value) override                                          \
  {                                                                                                \
    m_Description = CWhitespaceUtils::Preserve(value);                                             \
  }                                                                                                \
                                                                                                   \
protected:                                                                                         \
  CSmartPtr<CLogTime> m_Time;                                                                      \
  std::wstring m_Description;

class CConnectionStateChange : public CInstanceMonitor, public virtual CXmlCommonBase, public IConnectionStateChange {
  // The pattern only declares the constructor, destructor, property access and metadata members,
  // so each class using it needs their bodies in a source file. The constructor is protected;
  // CreateInstance is the public way in.
  LORVIK_CLASS_PATTERN(CConnectionStateChange)
  LORVIK_STATE_CHANGE_MEMBERS
};

// ---- site service ----

class CVeskConnectionState : public CInstanceMonitor, public virtual CXmlCommonBase, public IConnectionStateChange {
  // State is optional here: GetState throws until SetState or SetValidState(true) has run. Test
  // IsValidState first on an object that may lack it.
  LORVIK_CLASS_PATTERN(CVeskConnectionState)
  LORVIK_STATE_CHANGE_MEMBERS
  LORVIK_OPT_ENUM(State, VeskConnectionStateType)
};

// The item class and the id must belong together, because the collection creates its items by id
// and then casts them to the item class.
LORVIK_COLLECTION_CLASS(CVeskConnectionStateCol, CVeskConnectionState, ClassVeskConnectionState)

class CVeskConnection : public CInstanceMonitor, public virtual CXmlCommonBase {
  LORVIK_CLASS_PATTERN(CVeskConnection)
  LORVIK_STRING(Id)
  LORVIK_INTEGER(PortId)
  LORVIK_INTEGER(Timeout)
public:
  std::wstring GetText() const { return m_Text; }
  // Null is stored as empty text, since building a std::wstring from a null pointer is undefined.
  void SetText(const wchar_t* text) { m_Text = text ? text : L""; }

  // Null when the details name no server.
  static CSmartPtr<CVeskConnection> CreateVeskConnection(const VeskDetails& details);
  static CSmartPtr<CVeskConnection> CreateNoConnectionVeskConnection();
  static const std::wstring& GetNoConnectionName();

protected:
  std::wstring m_Text;
};

// A forward declaration is enough for the reference parameters below; code that uses the session's
// members needs the full class.
class CChatSession;

// Start time and connection refuse null, while a null end time is accepted and removes the value.
// GetEndTime returns the held pointer without a check, so test it before use.
class CVeskSession : public CInstanceMonitor, public virtual CXmlCommonBase {
  LORVIK_CLASS_PATTERN(CVeskSession)
  LORVIK_COLLECTION(ConnectionState, CVeskConnectionStateCol)
  LORVIK_CHILD(Connection, CVeskConnection)
  LORVIK_CHILD(StartTime, CLogTime)
  LORVIK_OPT_CHILD(EndTime, CLogTime)
public:
  static bool InitialiseSession(const CSmartPtr<CChatSession>& session, const CSmartPtr<CVeskConnection>& connection);
  bool Initialise();
  bool Open();
  bool Connect();
  bool Close(const std::wstring& description);
  CEnumerations::VeskConnectionStateType GetCurrentState() const;
  bool IsEmptySession() const;

private:
  // Private, so callers record states through the public operations. GetConnectionState still
  // hands out the collection itself, and a change made there bypasses them.
  void AddState(CEnumerations::VeskConnectionStateType state, const std::wstring& description);
  // The const covers the session only; the returned state can still be modified.
  CSmartPtr<CVeskConnectionState> GetLatestState() const;
};

// ---- VPN ----

class CVPNConnectionState : public CInstanceMonitor, public virtual CXmlCommonBase, public IConnectionStateChange {
  // State is mandatory here and has no validity flag: before SetState it reads as Open, the
  // enumerator with value 0, and GetState does not throw.
  LORVIK_CLASS_PATTERN(CVPNConnectionState)
  LORVIK_STATE_CHANGE_MEMBERS
  LORVIK_ENUM(State, VPNConnectionStateType)
};

LORVIK_COLLECTION_CLASS(CVPNConnectionStateCol, CVPNConnectionState, ClassVPNConnectionState)

class CVPNConnection : public CInstanceMonitor, public virtual CXmlCommonBase {
  LORVIK_CLASS_PATTERN(CVPNConnection)
  LORVIK_STRING(Name)
  LORVIK_STRING(UserName)
public:
  std::wstring GetText() const { return m_Text; }
  void SetText(const wchar_t* text) { m_Text = text ? text : L""; }

  // Null when the details name no VPN connection.
  static CSmartPtr<CVPNConnection> CreateVPNConnection(const VPNDetails& details);
  static CSmartPtr<CVPNConnection> CreateNoConnectionVPNConnection();
  static const std::wstring& GetNoConnectionName();

protected:
  std::wstring m_Text;
};

// The session has a Name of its own beside the one in its connection, and setting one does not
// change the other. It holds no start or end time, so times are found in its states.
class CVPNSession : public CInstanceMonitor, public virtual CXmlCommonBase {
  LORVIK_CLASS_PATTERN(CVPNSession)
  LORVIK_STRING(Name)
  LORVIK_COLLECTION(State, CVPNConnectionStateCol)
  LORVIK_CHILD(Connection, CVPNConnection)
public:
  static bool InitialiseSession(const CSmartPtr<CChatSession>& session, const CSmartPtr<CVPNConnection>& connection);
  bool Initialise();
  bool Open();
  bool Connected();
  bool Disconnected(const std::wstring& text);
  bool InvalidUserPassword(const std::wstring& text);
  bool Unavailable(const std::wstring& text);
  bool IsEmptySession() const;

private:
  void AddState(CEnumerations::VPNConnectionStateType state, const std::wstring& description);
  CSmartPtr<CVPNConnectionState> GetLatestState() const;
};

} // namespace Lorvik
