/*
 * Checks the classes of the log from outside: enumeration texts, log times in a fixed zone,
 * creation by class id or from an XML root, access to properties by index, and lists of children.
 * Failures are compared by their exact message, which the helper below takes out of the exception,
 * so a changed wording breaks these tests. Where the type of the exception counts as well, the
 * call is checked for it separately. Objects are built in memory or read from short XML texts, and
 * no log file is touched.
 */
#include "lorvik/ChatLog.h"
#include "LorvikTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Lorvik;

namespace {

// The message of the runtime exception `f` raises ("" when it raises none).
std::wstring Raised(const std::function<void()>& f)
{
  // Only the runtime's own exception is caught; one of another kind passes through and fails the
  // test. The messages compared here are never empty, so a call that raises nothing cannot match
  // one by accident.
  try {
    f();
  } catch (const CLtException& e) {
    return e.Message();
  }
  return L"";
}

} // namespace

// White space around a text is dropped before the lookup, yet the message quotes the text as it
// came in: L" nope " stands in the brackets with both its blanks. Upper and lower case count, so
// L"open" is refused.
TEST(Enumerations, TextsConvertBothWaysWithCollapsedWhiteSpace)
{
  using E = CEnumerations;
  // Both enumerations know the text Open, and each conversion must give the value of its own
  // enumeration.
  EXPECT_EQ(E::ChatLogStatusFromString(L"Open"), E::ChatLogStatus::Open);
  EXPECT_EQ(E::VPNConnectionStateTypeFromString(L"Open"), E::VPNConnectionStateType::Open);
  EXPECT_EQ(E::ChatLogStatusFromString(L"\tClosed  "), E::ChatLogStatus::Closed);
  EXPECT_EQ(E::VPNConnectionStateTypeFromString(L"Unknown"), E::VPNConnectionStateType::Unknown);
  EXPECT_EQ(E::VeskConnectionStateTypeFromString(L"VeskUnknown"), E::VeskConnectionStateType::VeskUnknown);
  EXPECT_EQ(E::SessionErrorTypeFromString(L"Other"), E::SessionErrorType::Other);
  EXPECT_EQ(E::SessionErrorSeverityFromString(L"severityDebug"), E::SessionErrorSeverity::severityDebug);
  EXPECT_STREQ(E::VeskConnectionStateTypeToString(E::VeskConnectionStateType::VeskClose), L"VeskClose");

  // A call that must fail, and the whole message it must raise.
  struct Case {
    std::function<void()> call;
    const wchar_t* message;
  };
  // Refused are texts of the wrong case, texts that belong to another enumeration, empty texts,
  // and numbers outside an enumeration. In the last case the brackets hold the number itself, as
  // in [2] or [-1].
  const Case cases[] = {
      {[] { E::ChatLogStatusFromString(L"open"); }, L"Unknown enumeration value for Lorvik::CEnumerations::ChatLogStatus [open]"},
      {[] { E::ChatLogStatusFromString(L" nope "); }, L"Unknown enumeration value for Lorvik::CEnumerations::ChatLogStatus [ nope ]"},
      {[] { E::VPNConnectionStateTypeFromString(L"Invalid UserPassword"); }, L"Unknown enumeration value for Lorvik::CEnumerations::VPNConnectionStateType [Invalid UserPassword]"},
      {[] { E::VeskConnectionStateTypeFromString(L"Unknown"); }, L"Unknown enumeration value for Lorvik::CEnumerations::VeskConnectionStateType [Unknown]"},
      {[] { E::SessionErrorTypeFromString(L""); }, L"Unknown enumeration value for Lorvik::CEnumerations::SessionErrorType []"},
      {[] { E::SessionErrorSeverityFromString(L""); }, L"Unknown enumeration value for Lorvik::CEnumerations::SessionErrorSeverity []"},
      {[] { E::ChatLogStatusToString(static_cast<E::ChatLogStatus>(2)); }, L"Unknown enumeration value for Lorvik::CEnumerations::ChatLogStatus [2]"},
      {[] { E::ChatLogStatusToString(static_cast<E::ChatLogStatus>(-1)); }, L"Unknown enumeration value for Lorvik::CEnumerations::ChatLogStatus [-1]"},
      {[] { E::SessionErrorTypeToString(static_cast<E::SessionErrorType>(6)); }, L"Unknown enumeration value for Lorvik::CEnumerations::SessionErrorType [6]"},
  };
  // Each call is made twice because the helper catches the base class and keeps only the message;
  // the second call checks the derived type.
  for (const Case& c : cases) {
    EXPECT_EQ(Raised(c.call), c.message);
    EXPECT_THROW(c.call(), xmlbind::CLtInvalidValueException);
  }
}

TEST(LogTimes, LocalTimeIsTheSameInstantInTheMachinesZone)
{
  // A zone text of this form counts hours west of Greenwich, so -1 means one hour ahead of UTC.
  // 23:30 on 31 December then becomes 00:30 on 1 January, which a conversion that moved only the
  // hour would get wrong.
  lorvik_test::ZoneGuard zone("<+01>-1");
  lorvik_test::SteppingClock clock(2024, 12, 31, 23, 30, 0);
  CSmartPtr<CLogTime> t = CLogTime::CreateCurrentTime();
  EXPECT_EQ(t->GetTime().ToString(), L"2024-12-31T23:30:00Z");
  EXPECT_EQ(t->GetLocalTime().ToString(), L"2025-01-01T00:30:00");
  CSmartPtr<CLogTime> same = CLogTime::CreateLogTime(t->GetTime());
  // The local time is set 24 years off on purpose: the comparison must look at the UTC time alone,
  // so the two still count as equal.
  same->SetLocalTime(CDateTime::Parse(L"2000-01-01T00:00:00"));
  EXPECT_TRUE(*t == *same);
  EXPECT_TRUE(*t == t->GetTime());
  // This holds only because the clock has moved on since the first time was taken; the same
  // instant would make both strict comparisons false.
  CSmartPtr<CLogTime> later = CLogTime::CreateCurrentTime();
  EXPECT_TRUE(*later > *t);
  EXPECT_TRUE(*t < *later);
}

// An optional value has a flag beside it, and the flag decides whether the getter may be called.
// The exact message names both the getter and the setter.
TEST(LogTimes, OptionalTimesThrowUntilSetAndVersionsCompareMajorThenMinor)
{
  CSmartPtr<CLogTime> t = CLogTime::CreateInstance(L"LogTime");
  EXPECT_EQ(Raised([&] { t->GetLocalTime(); }), L"The Property GetLocalTime is not valid. SetLocalTime must be called first");
  EXPECT_EQ(Raised([&] { t->GetTime(); }), L"The Property GetTime is not valid. SetTime must be called first");
  t->SetLocalTime(CDateTime::Parse(L"2011-03-04T05:06:07"));
  EXPECT_EQ(t->GetLocalTime().ToString(), L"2011-03-04T05:06:07");
  t->SetTime(CDateTime::Parse(L"2011-03-04T05:06:07.250Z"));
  // Taking the flag back after a set makes the getter throw again, although a time had been
  // stored.
  t->SetValidTime(false);
  EXPECT_THROW(t->GetTime(), CLtInvalidStateException);

  CSmartPtr<CSchemaVersion> v = CSchemaVersion::CreateCurrentSchemaVersion();
  // The id plays no part in the check. From the current version 1.0 the test goes to 1.1 and then
  // to 2.0, so that each number is wrong once while the other is right.
  v->SetId(L"anything");
  EXPECT_TRUE(v->IsCurrentVersion());
  v->SetMinor(CBigInteger(1));
  EXPECT_FALSE(v->IsCurrentVersion());
  v->SetMajor(CBigInteger(2));
  v->SetMinor(CBigInteger(0));
  EXPECT_FALSE(v->IsCurrentVersion());
}

TEST(ClassFactory, CreatesEveryClassByIdAndRefusesTheOthers)
{
  CSmartPtr<CChatLog> log = SmartCast<CChatLog>(CClassFactory::CreateClass(ClassChatLog, L"ChatLog").get());
  ASSERT_TRUE(log);
  // A new log starts as Open, has no end, and holds an empty list of projects rather than a null
  // one.
  EXPECT_EQ(log->GetStatus(), CEnumerations::ChatLogStatus::Open);
  EXPECT_FALSE(log->GetEnd());
  EXPECT_EQ(log->GetProject()->GetCount(), 0);
  // Version and Start are required and are written even when nothing was filled in. The missing
  // end and the empty lists leave no element behind.
  EXPECT_EQ(log->ToXml(false), L"<ChatLog xmlns:xs=\"http://www.w3.org/2001/XMLSchema-instance\" Status=\"Open\">\r\n"
                               L"\t<Version Id=\"\" Major=\"0\" Minor=\"0\"/>\r\n"
                               L"\t<Start/>\r\n"
                               L"</ChatLog>\r\n");
  // Ids 1 to 19 are single classes and 20 to 27 are collections, so a new class that shifts the
  // numbers has to change both loops. The one id left out has no object to create and is checked
  // for its refusal below.
  for (int id = 1; id <= 19; ++id)
    if (id != ClassIConnectionStateChange) {
      EXPECT_TRUE(CClassFactory::CreateClass(static_cast<Lorvik_Classes>(id), L"x")) << id;
    }
  for (int id = 20; id <= 27; ++id)
    EXPECT_TRUE(CClassFactory::CreateClassCollection(static_cast<Lorvik_Classes>(id), L"x", L"", 0, -1)) << id;

  // The id for no class has a message of its own in all three functions. A real id given to the
  // wrong function is reported as unknown instead.
  EXPECT_EQ(Raised([] { CClassFactory::CreateClass(ClassNone, L"x"); }), L"Invalid Class (NONE)");
  EXPECT_EQ(Raised([] { CClassFactory::CreateClassCollection(ClassNone, L"x", L"", 0, -1); }), L"Invalid Class (NONE)");
  EXPECT_EQ(Raised([] { CClassFactory::CreateEnumCollection(ClassNone, L"x", L"", 0, -1); }), L"Invalid Class (NONE)");
  EXPECT_EQ(Raised([] { CClassFactory::CreateClass(ClassIConnectionStateChange, L"x"); }), L"Unknown Class id");
  EXPECT_EQ(Raised([] { CClassFactory::CreateClass(ClassChatClientCol, L"x"); }), L"Unknown Class id");
  EXPECT_EQ(Raised([] { CClassFactory::CreateClassCollection(ClassChatProject, L"x", L"", 0, -1); }),
            L"Unknown Collection Class id");
  EXPECT_EQ(Raised([] { CClassFactory::CreateEnumCollection(ClassChatClientCol, L"x", L"", 0, -1); }),
            L"Unknown Collection Class id");
}

TEST(ClassFactory, PropertiesByIndexOptionalAttributesAndChildren)
{
  CSmartPtr<CChatClient> client = CChatClient::CreateInstance(L"ChatClient");
  LtVariant v;
  // The second argument chooses the direction: true reads into the variant, false sets from it.
  // For this class 0 and 4 both lie outside the valid indexes.
  EXPECT_EQ(Raised([&] { client->AccessProperty(0, true, v); }), L"Unknown Property Index");
  EXPECT_EQ(Raised([&] { client->AccessProperty(4, false, v); }), L"Unknown Property Index");
  // Reading an optional property by index gives an invalid variant when it is unset, where the
  // named getter throws.
  client->AccessProperty(3, true, v);
  EXPECT_FALSE(v.IsValid());
  EXPECT_EQ(Raised([&] { client->GetIP(); }), L"The Property GetIP is not valid. SetIP must be called first");
  // Raising the flag without setting a value makes the getter return an empty text.
  client->SetValidIP(true);
  EXPECT_EQ(client->GetIP(), L"");
  client->SetIP(L"10.0.0.1");
  EXPECT_TRUE(client->IsValidIP());
  // Lowering the flag also drops the value: after it is raised again the address is empty, not the
  // earlier 10.0.0.1.
  client->SetValidIP(false);
  EXPECT_FALSE(client->IsValidIP());
  client->SetValidIP(true);
  EXPECT_EQ(client->GetIP(), L"");

  CSmartPtr<CVPNConnection> vpn = CVPNConnection::CreateInstance(L"VPNConnection");
  // Index 0 is the element's own text here, and the trailing carriage return must come through
  // unchanged.
  vpn->SetText(L"inner\r");
  vpn->AccessProperty(0, true, v);
  EXPECT_EQ(v.GetString(), L"inner\r");

  CSmartPtr<CChatLog> log = CChatLog::CreateInstance(L"ChatLog");
  log->AccessProperty(3, true, v);
  // A list can be read by index but not replaced as a whole; its items are changed through the
  // list itself.
  EXPECT_EQ(Raised([&] { log->AccessProperty(3, false, v); }), L"Collections can not be set");

  CSmartPtr<CChatEntry> entry = CChatEntry::CreateInstance(L"ChatEntry");
  CSmartPtr<CLogTime> time = entry->GetTime();
  // A required child refuses null and the old one stays in place. The optional attachment below
  // takes null, which removes it.
  EXPECT_THROW(entry->SetTime(nullptr), CLtException);
  EXPECT_EQ(entry->GetTime(), time);
  entry->SetAttachment(CChatAttachment::CreateInstance(L"ChatAttachment"));
  // The object was created as ChatAttachment; on being set it takes the element name of the place
  // it now fills.
  EXPECT_EQ(entry->GetAttachment()->GetElementName(), L"Attachment");
  entry->SetAttachment(nullptr);
  EXPECT_FALSE(entry->GetAttachment());
  EXPECT_EQ(Raised([&] { entry->GetOperator(); }), L"The Property GetOperator is not valid. SetOperator must be called first");
  EXPECT_EQ(Raised([&] { entry->GetDelay(); }), L"The Property GetDelay is not valid. SetDelay must be called first");

  CSmartPtr<CSessionError> error = CSessionError::CreateInstance(L"SessionError");
  EXPECT_EQ(Raised([&] { error->GetType(); }), L"GetType is not valid. Call SetValidType(true), or SetType(..) first");
  EXPECT_EQ(Raised([&] { error->GetSeverity(); }), L"GetSeverity is not valid. Call SetValidSeverity(true), or SetSeverity(..) first");
  error->SetType(CEnumerations::SessionErrorType::VPNError);
  // The value is already valid after the set, so raising the flag once more must not reset it.
  // Only lowering it first brings back the default, InternalError.
  error->SetValidType(true);
  EXPECT_EQ(error->GetType(), CEnumerations::SessionErrorType::VPNError);
  error->SetValidType(false);
  error->SetValidType(true);
  EXPECT_EQ(error->GetType(), CEnumerations::SessionErrorType::InternalError);
  CSmartPtr<CVeskConnectionState> state = CVeskConnectionState::CreateInstance(L"VeskConnectionState");
  EXPECT_EQ(Raised([&] { state->GetState(); }), L"GetState is not valid. Call SetValidState(true), or SetState(..) first");
  CSmartPtr<CChatProject> project = CChatProject::CreateInstance(L"ChatProject");
  EXPECT_EQ(Raised([&] { project->GetPath(); }), L"The Property GetPath is not valid. SetPath must be called first");
}

TEST(ClassFactory, CollectionsRenameTheirItemsAndCheckPositions)
{
  CSmartPtr<CChatSession> session = CChatSession::CreateInstance(L"ChatSession");
  CSmartPtr<CChatClientCol> clients = session->GetClient();
  CSmartPtr<CChatClient> a = CChatClient::CreateInstance(L"ChatClient");
  clients->Add(a);
  // An item takes the element name its list uses, so the name given at creation is lost on adding.
  EXPECT_EQ(a->GetElementName(), L"Client");
  CSmartPtr<CChatClient> b = CChatClient::CreateInstance(L"ChatClient");
  // Position 1 in a list of one item is the end, and adding there is allowed. With two items,
  // position 3 would leave a gap and Item(2) is one past the last, so both throw.
  clients->AddAt(1, b);
  EXPECT_EQ(clients->Item(1), b);
  EXPECT_THROW(clients->AddAt(3, CChatClient::CreateInstance(L"ChatClient")), CLtException);
  EXPECT_THROW(clients->Item(2), CLtException);
  clients->Remove(a);
  // Removing an item that is no longer in the list is an error, not a call without effect.
  EXPECT_THROW(clients->Remove(a), CLtException);
  int n = 0;
  for (CSmartPtr<CChatClient> c : *clients) {
    EXPECT_EQ(c, b);
    ++n;
  }
  EXPECT_EQ(n, 1);
}

TEST(ClassFactory, RootsChooseTheirClassByTypeAttributeOrName)
{
  CSmartPtr<CXmlObjectBase> error = CClassFactory::FromXml(
      L"<SessionError><Time/><Error>e</Error></SessionError>");
  EXPECT_TRUE(SmartCast<CSessionError>(error.get()));

  // No class is chosen by the element name State alone; without a type attribute the root is
  // refused. In the message the name is followed by a colon and the namespace, which is empty
  // here.
  const wchar_t* stateWithoutType = L"<State State=\"Open\"><Time/><Description/></State>";
  EXPECT_EQ(Raised([&] { CClassFactory::FromXml(stateWithoutType); }),
            L"Failed load the element State:. No appropriate class exists to load the data into. Ensure that the "
            L"XML document complies with the schema.");
  CSmartPtr<CXmlObjectBase> state = CClassFactory::FromXml(
      L"<State xmlns:xs=\"http://www.w3.org/2001/XMLSchema-instance\" xs:type=\"VPNConnectionState\" "
      L"State=\"Connected\"><Time/><Description/></State>");
  CSmartPtr<CVPNConnectionState> vpnState = SmartCast<CVPNConnectionState>(state.get());
  ASSERT_TRUE(vpnState);
  // The type attribute picks the class only; the object keeps the name of the element it was read
  // from.
  EXPECT_EQ(vpnState->GetElementName(), L"State");
  EXPECT_EQ(vpnState->GetState(), CEnumerations::VPNConnectionStateType::Connected);

  EXPECT_EQ(Raised([] { CClassFactory::FromXml(L"<ChatLog xmlns=\"urn:other\" Status=\"Open\"/>"); }),
            L"Failed load the element ChatLog:urn:other. No appropriate class exists to load the data into. Ensure "
            L"that the XML document complies with the schema.");
  // The prefix is used before the attribute that declares it, which XML allows, so the reader may
  // not depend on the order. Blanks stay in the project name but are dropped around a number: " 12
  // " reads as 12.
  CSmartPtr<CXmlObjectBase> session = CClassFactory::FromXml(
      L"<ChatSession ProjectName=\" kept \"><VeskSession><ConnectionState xs:type=\"VeskConnectionState\" "
      L"xmlns:xs=\"http://www.w3.org/2001/XMLSchema-instance\"><Time/><Description/></ConnectionState>"
      L"<Connection Id=\"s\" PortId=\" 12 \" Timeout=\"0\">text</Connection><StartTime/></VeskSession>"
      L"<Start/><End/></ChatSession>");
  CSmartPtr<CChatSession> chatSession = SmartCast<CChatSession>(session.get());
  ASSERT_TRUE(chatSession);
  EXPECT_EQ(chatSession->GetProjectName(), L" kept ");
  EXPECT_EQ(chatSession->GetVeskSession()->GetConnection()->GetPortId().ToInt(), 12);
  EXPECT_EQ(chatSession->GetVeskSession()->GetConnection()->GetText(), L"text");

  xmlbind::CXmlDocument document;
  // Called directly, this function returns null for an unknown type name instead of throwing. With
  // no type attribute it creates the base class.
  document.LoadXml(L"<S xmlns:xs=\"http://www.w3.org/2001/XMLSchema-instance\" xs:type=\"Nope\"/>");
  EXPECT_FALSE(CClassFactory::IConnectionStateChangeCreateObject(document.GetDocumentElement()));
  document.LoadXml(L"<S/>");
  EXPECT_TRUE(SmartCast<CConnectionStateChange>(
      CClassFactory::IConnectionStateChangeCreateObject(document.GetDocumentElement()).get()));
}

TEST(ClassFactory, StatusAndNumbersReadWithCollapsedWhiteSpace)
{
  CSmartPtr<CChatLog> log = CChatLog::CreateInstance(L"ChatLog");
  log->FromXml(L"<ChatLog Status=\"  Closed \"><Version Id=\"\" Major=\"\n1 \" Minor=\"0\"/><Start/></ChatLog>");
  EXPECT_EQ(log->GetStatus(), CEnumerations::ChatLogStatus::Closed);
  EXPECT_TRUE(log->GetVersion()->IsCurrentVersion());
  // Collapsing white space does not loosen the match: a status in the wrong case still throws.
  EXPECT_THROW(log->FromXml(L"<ChatLog Status=\"closed\"><Version Id=\"\" Major=\"1\" Minor=\"0\"/><Start/></ChatLog>"),
               xmlbind::CLtInvalidValueException);
}
