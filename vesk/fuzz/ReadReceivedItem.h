// Reads every getter of a received work item, for the fuzz targets and the factory tests: run
// over payloads of every length under the address sanitizer, it shows that no getter reads
// past the received bytes. Returns a sum of what it read so nothing is optimised away.
#pragma once

#include "vesk/data/VeskMachinePosition.h"
#include "vesk/protocol/ConnectionItems.h"
#include "vesk/protocol/ListItems.h"
#include "vesk/protocol/PositionItems.h"
#include "vesk/protocol/TaskItems.h"
#include "vesk/protocol/TextItems.h"
#include "vesk/protocol/TransferItems.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace qelv_vesk::fuzz {

// The text must not be null and must end in a NUL. The loop has no other bound, so a text whose
// NUL is missing from the payload is read on past its end, which is what the sanitizer reports.
inline std::uint32_t SumText(const char* text)
{
  std::uint32_t sum = 0;
  // The cast keeps the sum the same whether plain char is signed or not: byte 0xE9 adds 233, not
  // -23.
  for (; *text; ++text)
    sum += static_cast<std::uint8_t>(*text);
  return sum;
}

// For getters that may return null, as the texts of CWIQueryParameters are treated below; null
// counts as 0, like an empty text.
inline std::uint32_t SumNullable(const char* text)
{
  return text ? SumText(text) : 0;
}

// Touches each byte of the range an item claims, so a count larger than the data behind it shows
// up as a bad read. The sum simply wraps on overflow.
inline std::uint32_t SumBytes(const std::uint8_t* bytes, std::uint32_t count)
{
  std::uint32_t sum = 0;
  // Null is tested together with the count, so a null pointer gives 0 even when the claimed count
  // is not 0.
  for (std::uint32_t i = 0; bytes && i < count; ++i)
    sum += bytes[i];
  return sum;
}

// The pointer form of dynamic_cast yields null for another class instead of throwing. An item that
// is not a T therefore adds 0, and a caller can sum over several classes without first asking for
// the type.
template <class T> std::uint32_t ReadIdMessage(const CProtoWorkItem& item)
{
  if (auto* m = dynamic_cast<const T*>(&item))
    return m->GetId();
  return 0;
}

// Works like ReadIdMessage, for the messages that end a list and carry a success flag.
template <class T> std::uint32_t ReadComplete(const CProtoWorkItem& item)
{
  if (auto* m = dynamic_cast<const T*>(&item))
    return m->IsSuccess();
  return 0;
}

// One entry of a list operation's body: a name, a second text, two values and a digest blob
// of at most 16 bytes.
struct ListEntry {
  std::wstring name, second;
  // The zero defaults matter when a read fails part way through an entry: a field that was never
  // written still has a defined value when it is summed.
  std::uint32_t first = 0, next = 0;
  std::uint8_t digest[16] = {};
  std::uint16_t digestLength = 0;
};

// Reads the entry at the cursor as the site client does; the cursor reports a failed read.
inline ListEntry ReadListEntry(CWIListOperation& op)
{
  ListEntry entry;
  // The calls share one cursor, so their order is the layout of the entry; swapping two of them
  // would read one field's bytes as another's.
  op.GetText(entry.name);
  op.GetText(entry.second);
  op.GetUInt32(entry.first);
  op.GetUInt32(entry.next);
  // The array's size is passed as the room available, and the stored length comes back separately
  // in digestLength.
  op.GetBlob(entry.digest, sizeof(entry.digest), entry.digestLength);
  return entry;
}

// The body of a received list operation, read entry by entry.
inline std::uint32_t ReadListOperation(CWIListOperation& op)
{
  // These three getters need no cursor, so they can run before BeginReading. The item is not const
  // because reading the entries moves its cursor.
  std::uint32_t sum = op.GetOperation() + op.GetListKind() + op.GetBodyLength();
  op.BeginReading();
  // Failure is only seen after an entry was tried, so the last entry may be incomplete and is
  // still summed. The limit of 200 ends the loop even if the cursor never reports a failure.
  for (int i = 0; i < 200 && !op.CursorFailed(); ++i) {
    const ListEntry entry = ReadListEntry(op);
    // The sizes are enough here: the strings own their characters, so walking them would touch no
    // received byte.
    sum += static_cast<std::uint32_t>(entry.name.size() + entry.second.size()) + entry.first + entry.next +
           entry.digestLength;
  }
  return sum;
}

// The file, data and host-object transfer messages.
inline std::uint32_t ReadTransferItem(const CProtoWorkItem& item)
{
  std::uint32_t sum = 0;
  // Shared by the branches that carry a digest; each must call GetDigest before using it, as the
  // array starts uninitialised. Reading digest[15] needs kDigestSize to be at least 16.
  std::uint8_t digest[kDigestSize];
  if (auto* h = dynamic_cast<const CWIHostObjectInfo*>(&item)) {
    h->GetDigest(digest);
    sum += h->GetClientId() + h->GetSize() + digest[15];
  } else if (auto* d = dynamic_cast<const CWIFileTransferData*>(&item)) {
    d->GetDigest(digest);
    std::uint8_t chunk[CWIFileTransferData::kMaxChunk];
    // Only the returned number of bytes may be summed, since the rest of the array stays
    // uninitialised.
    const std::uint16_t length = d->GetChunk(chunk, sizeof(chunk));
    // GetChunk is called a second time with no buffer and no room, to run that case too.
    // IsNextChunk is given the item's own size, digest and offset, so it compares the message with
    // itself.
    sum += d->GetFileSize() + d->GetChunkOffset() + d->GetChunkLength() + d->GetChunk(nullptr, 0) +
           SumBytes(chunk, length) + d->IsNextChunk(d->GetFileSize(), digest, d->GetChunkOffset());
  } else if (auto* a = dynamic_cast<const CWIFileTransferAdvice*>(&item)) {
    a->GetDigest(digest);
    sum += a->GetTransferId() + a->GetSecondValue() + a->GetFileSize() + a->GetSendOptions() + digest[15] +
           SumText(a->GetFileName()) + SumText(a->GetDescription());
  } else if (auto* p = dynamic_cast<const CWIFileTransferProgress*>(&item)) {
    sum += p->GetRequestId() + p->GetTransferId() + p->GetPercent();
  } else if (auto* r = dynamic_cast<const CWIFileTransferRequestListAddUpdate*>(&item)) {
    std::vector<std::uint32_t> ids;
    // The ids are summed from the vector, while the stored destination count is read separately
    // below.
    r->GetDestinations(ids);
    for (std::uint32_t id : ids)
      sum += id;
    sum += r->GetRequestId() + r->GetFirstValue() + static_cast<std::uint32_t>(r->GetSecondValue()) +
           r->GetDestinationCount() + r->GetThirdValue() + SumText(r->GetFileName()) + SumText(r->GetSecondText());
  } else if (auto* c = dynamic_cast<const CWIDataTransferComplete*>(&item)) {
    sum += c->GetStatus() + c->GetTransferNumber();
  } else if (auto* f = dynamic_cast<const CWIFileOperation*>(&item)) {
    sum += SumText(f->GetText());
  }
  return sum;
}

// The task messages, read into a detail of their own task as the site client does.
inline std::uint32_t ReadTaskItem(const CProtoWorkItem& item)
{
  std::uint32_t sum = 0;
  if (auto* d = dynamic_cast<const CWITaskDetail*>(&item)) {
    // This detail starts without an id, unlike the ones below, which are built with the id their
    // message names.
    CVeskTaskDetail detail;
    d->Read(detail);
    // Data4[7] is the last byte of the GUID.
    sum += d->GetTaskId() + detail.GetId() + static_cast<std::uint32_t>(detail.GetDescription().size()) +
           static_cast<std::uint32_t>(detail.GetDesignSurface().size()) + detail.GetBlob().Size() +
           static_cast<std::uint32_t>(detail.Areas().capacity()) + detail.GetTypeUuid().Data4[7];
  } else if (auto* l = dynamic_cast<const CWITaskLists*>(&item)) {
    CVeskTaskDetail detail(l->GetTaskId());
    sum += l->Read(detail) + l->GetListKind() + l->GetEntryCount();
    // All three lists are walked whatever kind the message states; one that stayed empty adds
    // nothing.
    for (const VeskAllocation& a : detail.Allocations())
      sum += a.resourceId;
    for (const VeskReservation& r : detail.Reservations())
      sum += r.id;
    for (const VeskDependency& dep : detail.Dependencies())
      sum += dep.taskId + dep.value;
  } else if (auto* a = dynamic_cast<const CWITaskArea*>(&item)) {
    CVeskTaskDetail detail(a->GetTaskId());
    CVeskArea area;
    // The assembler is new for each item, so it sees one part only; parts from different items are
    // never joined here.
    CTaskAreaAssembler assembler;
    sum += a->GetNumberOfParts() + a->GetPartIndex() + SumBytes(a->GetPartData(), a->GetPartLength()) +
           a->ReadArea(detail) + assembler.Add(*a, area) + static_cast<std::uint32_t>(area.GetSizeOfPolygon());
  } else if (auto* b = dynamic_cast<const CWITaskBlob*>(&item)) {
    CVeskTaskDetail detail(b->GetTaskId());
    sum += b->GetTotalSize() + b->GetChunkOffset() + SumBytes(b->GetChunkData(), b->GetChunkLength()) +
           b->Read(detail) + detail.GetBlob().IsComplete();
  } else if (auto* c = dynamic_cast<const CWITaskComplete*>(&item)) {
    sum += c->GetSuccess() + c->GetTaskId() + c->GetMessageCount();
  } else if (auto* s = dynamic_cast<const CWITaskAssign*>(&item)) {
    sum += s->GetTaskId() + s->GetAssigneeId();
  } else if (auto* h = dynamic_cast<const CWITaskAssignmentHistory*>(&item)) {
    // The history is built with the message's own id but a fixed kind, whatever kind the message
    // carries.
    CVeskAssignmentHistory history(h->GetId(), VeskHistory_EntryFirst);
    sum += h->GetHistoryKind() + h->GetTotalEntries() + h->GetEntryCount() + h->GetFirstIndex() +
           static_cast<std::uint32_t>(h->ReadEntries(history)) + history.IsComplete();
    for (std::size_t i = 0; i < history.Size(); ++i)
      sum += static_cast<std::uint32_t>(history[i].firstText.size() + history[i].secondText.size());
  }
  return sum;
}

// Picks the getters by the item's C++ class, not by GetType. The first match wins, so a class
// derived from another one in the chain would have to be tested before it. The item is not const
// because a list operation is read through its cursor.
inline std::uint32_t ReadEveryGetter(CProtoWorkItem& item)
{
  std::uint32_t sum = item.GetType();
  if (auto* r = dynamic_cast<const CWIConnectResponse*>(&item)) {
    // In the long response the identifier fills payload bytes 6 to 21, so site[15] comes from the
    // last of its 22 bytes; in the short one it is byte 19 of 20.
    std::uint8_t site[16];
    r->GetSiteIdentifier(site);
    sum += r->GetClientId() + r->GetModeCode() + site[15];
  } else if (auto* v = dynamic_cast<const CWIVeskVersion*>(&item)) {
    sum += v->GetProtocolVersion();
  } else if (auto* c = dynamic_cast<const CWIClientAuthStatus*>(&item)) {
    sum += c->IsAuthenticated();
  } else if (auto* s = dynamic_cast<const CWISiteAuthResponse*>(&item)) {
    sum += s->IsAccepted();
  } else if (auto* p = dynamic_cast<const CWIOrvanPositionUpdate*>(&item)) {
    // Zeroed first, so a member that GetPosition leaves alone is still defined when summed.
    VeskMachinePosition position{};
    p->GetPosition(position);
    sum += position.clientId + static_cast<std::uint32_t>(position.timeStamp) + position.assignedTaskId +
           static_cast<std::uint32_t>(position.finalValue) + static_cast<std::uint32_t>(position.easting != 0);
  } else if (auto* g = dynamic_cast<const CWIGpsCorrection*>(&item)) {
    sum += g->GetCorrectionType() + SumBytes(g->GetCorrectionData(), g->GetDataLength());
  } else if (auto* a = dynamic_cast<const CWIAsBuiltCellUpdate*>(&item)) {
    // Comparing the measure with 0 uses the value without converting it; turning a NaN or an
    // out-of-range floating-point value into an integer would be undefined.
    sum += a->GetSurfaceHandle() + a->GetFirstValue() + static_cast<std::uint32_t>(a->GetSecondValue()) +
           a->GetFirstCellValue() + a->GetSecondCellValue() + static_cast<std::uint32_t>(a->GetCellMeasure() != 0);
  } else if (auto* d = dynamic_cast<const CWIAsBuiltData*>(&item)) {
    sum += SumBytes(d->GetAsBuiltData(), d->GetDataLength());
  } else if (auto* x = dynamic_cast<const CWIIpProxyRequest*>(&item)) {
    sum += x->GetProtocol() + x->GetTargetAddress() + x->GetTargetPort() + x->GetProxyAddress() + x->GetProxyPort();
  } else if (auto* cam = dynamic_cast<const CWICameraListAddUpdate*>(&item)) {
    sum += cam->GetCameraId() + cam->GetClientId() + SumText(cam->GetCameraName()) + SumText(cam->GetAddressText());
  } else if (auto* lv = dynamic_cast<const CWIListVersionsResponse*>(&item)) {
    // Pairs of list id and version; an empty vector adds nothing.
    std::vector<std::pair<std::uint16_t, std::uint32_t>> versions;
    lv->GetVersions(versions);
    for (const auto& [id, version] : versions)
      sum += id + version;
  } else if (auto* cl = dynamic_cast<const CWIClientListAddUpdate*>(&item)) {
    sum += cl->GetClientId() + cl->GetClientType() + cl->GetMachineId() + SumText(cl->GetName()) +
           SumText(cl->GetAddressText()) + SumText(cl->GetSubType());
  } else if (auto* ml = dynamic_cast<const CWIMachineListAddUpdate*>(&item)) {
    std::uint8_t uuid[16];
    ml->GetUuid(uuid);
    sum += ml->GetMachineId() + ml->GetEntryValue() + uuid[15] + SumText(ml->GetName()) + SumText(ml->GetSecondText());
  } else if (auto* mf = dynamic_cast<const CWIMaterialFactorListAddUpdate*>(&item)) {
    sum += mf->GetId() + static_cast<std::uint32_t>(mf->GetBulkingFactor() != 0) +
           static_cast<std::uint32_t>(mf->GetProductionRate() != 0);
  } else if (auto* st = dynamic_cast<const CWIMachineSubTypeListAddUpdate*>(&item)) {
    sum += st->GetId() + st->GetCapacityRateUnitId() + SumText(st->GetDescription()) +
           static_cast<std::uint32_t>(st->GetCapacityRate() != 0);
  } else if (auto* sa = dynamic_cast<const CWIMachineSTassocListAddUpdate*>(&item)) {
    sum += sa->GetMachineId() + sa->GetSubTypeId();
  } else if (auto* ga = dynamic_cast<const CWIGenericListAddUpdate*>(&item)) {
    sum += ga->GetListId() + ga->GetItemId() + SumText(ga->GetName());
  } else if (auto* gd = dynamic_cast<const CWIGenericListDelete*>(&item)) {
    sum += gd->GetListId() + gd->GetItemId();
  } else if (auto* gc = dynamic_cast<const CWIGenericListComplete*>(&item)) {
    sum += gc->GetListId() + gc->IsSuccess();
  } else if (auto* ss = dynamic_cast<const CWIGenericListSetSelected*>(&item)) {
    sum += ss->GetListId() + ss->GetItemId() + ss->GetClientId();
  } else if (auto* tm = dynamic_cast<const CWITextMessage*>(&item)) {
    sum += tm->GetSenderId() + SumText(tm->GetText());
  } else if (auto* ack = dynamic_cast<const CWIDataLogAck*>(&item)) {
    sum += ack->GetRecordId();
  } else if (auto* sn = dynamic_cast<const CWISiteName*>(&item)) {
    sum += SumText(sn->GetName());
  } else if (auto* ps = dynamic_cast<const CWIProjectSettings*>(&item)) {
    sum += ps->GetClientId() + SumText(ps->GetProjectName()) + SumText(ps->GetDesignSurface()) +
           SumText(ps->GetAsBuiltSurface()) + SumText(ps->GetAlignment()) +
           static_cast<std::uint32_t>(ps->GetDesignSurfaceOffset() != 0);
  } else if (auto* qp = dynamic_cast<const CWIQueryParameters*>(&item)) {
    std::uint8_t token[16];
    qp->GetAccessToken(token);
    sum += SumNullable(qp->GetText1()) + SumNullable(qp->GetText2()) + SumNullable(qp->GetText3()) +
           SumNullable(qp->GetDatabaseName()) + qp->GetQueryByte() + qp->GetSiteId() + token[15];
  } else if (auto* op = dynamic_cast<CWIListOperation*>(&item)) {
    sum += ReadListOperation(*op);
  } else {
    // Reached by classes not named above. Both helpers return 0 for a class they do not know, so
    // at most the matching one contributes.
    sum += ReadTransferItem(item) + ReadTaskItem(item);
  }
  // Done outside the chain, for every item: the delete messages have no branch of their own and
  // give their id here, while other classes add 0.
  sum += ReadIdMessage<CWIClientListDelete>(item) + ReadIdMessage<CWIMachineListDelete>(item) +
         ReadIdMessage<CWIMaterialFactorListDelete>(item) + ReadIdMessage<CWIMachineSubTypeListDelete>(item) +
         ReadIdMessage<CWIMachineSTassocListDelete>(item);
  // The generic list's completion is not among these, as its branch above reads a list id as well
  // as the flag.
  sum += ReadComplete<CWIClientListComplete>(item) + ReadComplete<CWIMachineListComplete>(item) +
         ReadComplete<CWIMaterialFactorListComplete>(item) + ReadComplete<CWIMachineSubTypeListComplete>(item) +
         ReadComplete<CWIMachineSTassocListComplete>(item);
  return sum;
}

} // namespace qelv_vesk::fuzz
