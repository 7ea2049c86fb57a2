/*
 * Maps four chat records to XML through tables, and holds the rules for building, matching and
 * time-stamping them. The numbers in a class's element and attribute tables are the indexes its
 * AccessProperty switches on, where the member is handed to a helper for its kind. Init puts an
 * object into its starting state, while the static Create functions fill in a new one from
 * clients, text and times. A file transfer is a chat entry with an attachment, whose remaining
 * times the SetFileTransfer methods stamp as the transfer proceeds.
 */
#include "lorvik/ChatEntry.h"

#include "lorvik/GeneratedImpl.h"
#include "platform/base/WinTime.h"

namespace Lorvik {
namespace {

using namespace detail;

constexpr CParentElementInfo kChatAttachmentInfo = Element(L"ChatAttachment");
// The numbers must agree with the cases of CChatAttachment::AccessProperty: a changed number here
// would tie the element to another member. The three optional times are the ones Init leaves null.
constexpr CElementInfo kChatAttachmentElements[] = {
    TextChild(L"Attachment", 1), ClassChild(L"ToServerStartTime", 2, ClassLogTime),
    OptionalChild(L"ToServerEndTime", 3, ClassLogTime), OptionalChild(L"ToClientStartTime", 4, ClassLogTime),
    OptionalChild(L"ToClientEndTime", 5, ClassLogTime), kEndOfElements};
constexpr CAttributeInfo kChatAttachmentAttributes[] = {kEndOfAttributes};

// Attributes and child elements share one run of numbers: the attributes take 1 to 5, so the
// elements go on from 6. A new property needs a number that neither table uses, and a case in
// AccessProperty.
constexpr CParentElementInfo kChatEntryInfo = Element(L"ChatEntry");
constexpr CElementInfo kChatEntryElements[] = {TextChild(L"Message", 6),
                                               OptionalChild(L"Attachment", 7, ClassChatAttachment),
                                               ClassChild(L"Time", 8, ClassLogTime), kEndOfElements};
constexpr CAttributeInfo kChatEntryAttributes[] = {
    StringAttribute(L"Id", 1), IntegerAttribute(L"ClientFromId", 2), IntegerAttribute(L"ClientToId", 3),
    StringAttribute(L"Operator", 4, true), StringAttribute(L"Delay", 5, true), kEndOfAttributes};

constexpr CParentElementInfo kChatClientInfo = Element(L"ChatClient");
// A class without child elements still has a table, holding just the end marker.
constexpr CElementInfo kChatClientElements[] = {kEndOfElements};
constexpr CAttributeInfo kChatClientAttributes[] = {StringAttribute(L"Name", 1), IntegerAttribute(L"ClientId", 2),
                                                    StringAttribute(L"IP", 3, true), kEndOfAttributes};

constexpr CParentElementInfo kChatSessionStatsInfo = Element(L"ChatSessionStats");
constexpr CElementInfo kChatSessionStatsElements[] = {kEndOfElements};
constexpr CAttributeInfo kChatSessionStatsAttributes[] = {IntegerAttribute(L"Updates", 1),
                                                          IntegerAttribute(L"Errors", 2), kEndOfAttributes};

} // namespace

// ---- CChatAttachment ----

LORVIK_DEFINE_CLASS(CChatAttachment, ChatAttachment)

void CChatAttachment::Cleanup()
{
  // This drops the required start time too, so the object has none until Init makes a new one.
  m_ToServerStartTime = nullptr;
  m_ToServerEndTime = nullptr;
  m_ToClientStartTime = nullptr;
  m_ToClientEndTime = nullptr;
}

void CChatAttachment::Init()
{
  Cleanup();
  m_Attachment.clear();
  // The one required child is created at once; the other three times stay null until their
  // transfer step is reached.
  m_ToServerStartTime = Make<CLogTime>(ClassLogTime, L"ToServerStartTime");
}

void CChatAttachment::AccessProperty(int index, bool read, LtVariant& value)
{
  switch (index) {
  case 1:
    return PropString(read, value, m_Attachment);
  case 2:
    return PropChild(read, value, m_ToServerStartTime, this, &CChatAttachment::SetToServerStartTime);
  case 3:
    return PropChild(read, value, m_ToServerEndTime, this, &CChatAttachment::SetToServerEndTime);
  case 4:
    return PropChild(read, value, m_ToClientStartTime, this, &CChatAttachment::SetToClientStartTime);
  case 5:
    return PropChild(read, value, m_ToClientEndTime, this, &CChatAttachment::SetToClientEndTime);
  default:
    ThrowUnknownPropertyIndex();
  }
}

// ---- CChatEntry ----

LORVIK_DEFINE_CLASS(CChatEntry, ChatEntry)

void CChatEntry::Cleanup()
{
  m_Attachment = nullptr;
  m_Time = nullptr;
}

void CChatEntry::Init()
{
  Cleanup();
  m_Id.clear();
  m_ClientFromId = CBigInteger(0);
  m_ClientToId = CBigInteger(0);
  m_Operator.clear();
  // Text and flag are reset together, since AccessProperty passes both to PropOptString: the flag
  // tells an absent attribute from one that is present but empty.
  m_OperatorValid = false;
  m_Delay.clear();
  m_DelayValid = false;
  m_Message.clear();
  // The time is a required child, so a new one replaces what Cleanup dropped. The attachment stays
  // null, which leaves a plain message.
  m_Time = Make<CLogTime>(ClassLogTime, L"Time");
}

void CChatEntry::AccessProperty(int index, bool read, LtVariant& value)
{
  // Strings and integers are passed as the members themselves, but children go with their setter.
  // The optional attributes, 4 and 5, also carry their valid flag. An index outside 1 to 8, such
  // as 9, ends in the default case.
  switch (index) {
  case 1:
    return PropString(read, value, m_Id);
  case 2:
    return PropInteger(read, value, m_ClientFromId);
  case 3:
    return PropInteger(read, value, m_ClientToId);
  case 4:
    return PropOptString(read, value, m_Operator, m_OperatorValid);
  case 5:
    return PropOptString(read, value, m_Delay, m_DelayValid);
  case 6:
    return PropString(read, value, m_Message);
  case 7:
    return PropChild(read, value, m_Attachment, this, &CChatEntry::SetAttachment);
  case 8:
    return PropChild(read, value, m_Time, this, &CChatEntry::SetTime);
  default:
    ThrowUnknownPropertyIndex();
  }
}

CSmartPtr<CChatEntry> CChatEntry::CreateChatEntry(const CSmartPtr<CChatClient>& from, const CSmartPtr<CChatClient>& to,
                                                  const std::wstring& message, const CDateTime& time)
{
  // Both clients are dereferenced unchecked, so they must not be null;
  // CChatClient::CreateChatClient can return null, and its result needs a test first. Just the ids
  // are taken from them, so a later change of a client's name does not touch the entry.
  CSmartPtr<CChatEntry> entry = CreateInstance(L"ChatEntry");
  entry->SetClientFromId(from->GetClientId());
  entry->SetClientToId(to->GetClientId());
  entry->SetTime(CLogTime::CreateLogTime(time));
  entry->SetMessageW(message);
  return entry;
}

CSmartPtr<CChatEntry> CChatEntry::CreateChatEntry(const CSmartPtr<CChatClient>& from, const CSmartPtr<CChatClient>& to,
                                                  const std::wstring& message)
{
  return CreateChatEntry(from, to, message, CurrentUTCDateTime());
}

CSmartPtr<CChatEntry> CChatEntry::CreateChatEntry(const CSmartPtr<CChatClient>& from, const CSmartPtr<CChatClient>& to,
                                                  const std::wstring& fileName, const std::wstring& message)
{
  CSmartPtr<CChatEntry> entry = CreateChatEntry(from, to, message);
  CSmartPtr<CChatAttachment> attachment = CChatAttachment::CreateInstance(L"ChatAttachment");
  attachment->SetAttachment(fileName);
  // The upload start is taken from the entry's own time instead of a second clock reading, so the
  // two agree exactly. It gets its own CLogTime object.
  attachment->SetToServerStartTime(CLogTime::CreateLogTime(entry->GetTime()->GetTime()));
  entry->SetAttachment(attachment);
  return entry;
}

CSmartPtr<CChatEntry> CChatEntry::Clone() const
{
  CSmartPtr<CChatEntry> copy = CreateInstance(L"ChatEntry");
  copy->m_ClientFromId = m_ClientFromId;
  copy->m_ClientToId = m_ClientToId;
  copy->m_Message = m_Message;
  copy->m_Time = m_Time;
  copy->m_Attachment = m_Attachment;
  return copy;
}

bool CChatEntry::IsChatWith(const CSmartPtr<CChatClient>& client) const
{
  const CBigInteger id = client->GetClientId();
  // Either end counts: an entry from 7 to 9 matches client 7 and client 9, but not 8.
  return m_ClientFromId == id || m_ClientToId == id;
}

bool CChatEntry::IsChatBetween(const CSmartPtr<CChatClient>& a, const CSmartPtr<CChatClient>& b) const
{
  const CBigInteger idA = a->GetClientId(), idB = b->GetClientId();
  // Direction does not matter, but both ends must match: an entry from 7 to 9 matches the pairs
  // (7, 9) and (9, 7), not (7, 8). If both arguments are client 7, it takes an entry from 7 to 7.
  return (m_ClientFromId == idA && m_ClientToId == idB) || (m_ClientToId == idA && m_ClientFromId == idB);
}

bool CChatEntry::SetFileTransferToClientStart()
{
  // The test guards the use of m_Attachment below. For a plain message the result is false and
  // nothing is stamped.
  if (!IsFileTransfer())
    return false;
  m_Attachment->SetToClientStartTime(CLogTime::CreateCurrentTime());
  return true;
}

bool CChatEntry::SetFileTransferToClientComplete()
{
  if (!IsFileTransfer())
    return false;
  m_Attachment->SetToClientEndTime(CLogTime::CreateCurrentTime());
  return true;
}

// Ends the upload whose start CreateChatEntry stamped when it made the attachment, which is why no
// method sets that start separately.
bool CChatEntry::SetFileTransferToServerComplete()
{
  if (!IsFileTransfer())
    return false;
  m_Attachment->SetToServerEndTime(CLogTime::CreateCurrentTime());
  return true;
}

SYSTEMTIME CChatEntry::GetEntryTimeLocal() const
{
  return m_Time->GetLocalTime().ToSystemTime();
}

bool ChatEntryNewerFirst(const CSmartPtr<CChatEntry>& a, const CSmartPtr<CChatEntry>& b)
{
  // The comparison is strict: two entries of equal time give false both ways round, as a sort
  // predicate must. Both entries need a time.
  return *a->GetTime() > *b->GetTime();
}

// ---- CChatClient ----

LORVIK_DEFINE_CLASS(CChatClient, ChatClient)

void CChatClient::Cleanup() {}

void CChatClient::Init()
{
  Cleanup();
  m_Name.clear();
  m_ClientId = CBigInteger(0);
  m_IP.clear();
  m_IPValid = false;
}

void CChatClient::AccessProperty(int index, bool read, LtVariant& value)
{
  switch (index) {
  case 1:
    return PropString(read, value, m_Name);
  case 2:
    return PropInteger(read, value, m_ClientId);
  case 3:
    return PropOptString(read, value, m_IP, m_IPValid);
  default:
    ThrowUnknownPropertyIndex();
  }
}

CSmartPtr<CChatClient> CChatClient::CreateChatClient(const ClientDetails& details)
{
  // Ids start at 1, and 0 is what Init leaves in a client without an id. Details with 0 or a
  // negative id give null, which the caller has to test for.
  if (details.clientId <= 0)
    return nullptr;
  CSmartPtr<CChatClient> client = CreateInstance(L"ChatClient");
  client->SetIP(details.ipAddress);
  client->SetClientId(CBigInteger(details.clientId));
  client->SetName(details.name);
  return client;
}

bool CChatClient::Update(const ClientDetails& details)
{
  // Details of another client change nothing: client 12 given details for 13 returns false and
  // keeps its name and address. True means that the ids agreed, not that a value differed.
  if (!(CBigInteger(details.clientId) == m_ClientId))
    return false;
  SetIP(details.ipAddress);
  SetName(details.name);
  return true;
}

// ---- CChatSessionStats ----

LORVIK_DEFINE_CLASS(CChatSessionStats, ChatSessionStats)

void CChatSessionStats::Cleanup() {}

void CChatSessionStats::Init()
{
  Cleanup();
  // Both counts are required attributes, so there is no valid flag to reset as there is for a
  // client's address.
  m_Updates = CBigInteger(0);
  m_Errors = CBigInteger(0);
}

void CChatSessionStats::AccessProperty(int index, bool read, LtVariant& value)
{
  switch (index) {
  case 1:
    return PropInteger(read, value, m_Updates);
  case 2:
    return PropInteger(read, value, m_Errors);
  default:
    ThrowUnknownPropertyIndex();
  }
}

} // namespace Lorvik
