/*
 * Turns the type id and raw payload of a received message into a heap-allocated work item, driven
 * by a constant table instead of a switch over classes. A call by type id finds its row by binary
 * search and passes it to the overload that does the checking, which a caller holding a row can
 * also call directly. That overload tests the cheap numeric limits first, then constructs the
 * item, gives it the bytes and finally asks the item whether its own length fits. Every refusal,
 * like an unknown type id, comes back as null, with no reason given. The only shared state is the
 * read-only table, whose rows must stay in ascending type-id order for the search to work.
 */
#include "vesk/protocol/WorkItemFactory.h"

#include "vesk/protocol/ConnectionItems.h"
#include "vesk/protocol/ListItems.h"
#include "vesk/protocol/PositionItems.h"
#include "vesk/protocol/TaskItems.h"
#include "vesk/protocol/TextItems.h"
#include "vesk/protocol/TransferItems.h"

#include <algorithm>
#include <memory>

namespace qelv_vesk {

namespace {

// Gives each class a plain function with one common signature, so that its address can sit in the
// constexpr table. The object is returned through its base class, which the checking code also
// uses to delete a refused item.
template <class T> CProtoWorkItem* Make()
{
  return new T();
}
// Fixes the constructor argument at compile time, so one class can serve several type ids whose
// layouts differ. Type ids 30 and 49 both build CWIFileTransferAdvice, with 0 and 1, and their
// rows ask for at least 30 and 34 bytes.
template <class T, std::uint16_t Version> CProtoWorkItem* MakeForVersion()
{
  return new T(Version);
}

using K = ReceiveFactoryKind;

// One row per type id the client accepts, ordered by type id. Columns: type id, kind, accept
// limit, fixed part, constructor, class. A family adds its rows here in type-id order (the
// table's order is checked by the tests).
constexpr ReceiveFactory kReceiveFactories[] = {
    {2, K::OwnLengthCheck, 0, 20, MakeForVersion<CWIConnectResponse, 0>, "CWIConnectResponse"},
    {5, K::CapacityCheck, 258, 2, Make<CWIListVersionsResponse>, "CWIListVersionsResponse"},
    {6, K::CapacityCheck, 100, 92, MakeForVersion<CWIOrvanPositionUpdate, 0>, "CWIOrvanPositionUpdate"},
    {8, K::Copy, 142, 10, MakeForVersion<CWIClientListAddUpdate, 0>, "CWIClientListAddUpdate"},
    {9, K::OwnLengthCheck, 0, 4, Make<CWIClientListDelete>, "CWIClientListDelete"},
    {10, K::OwnLengthCheck, 0, 1, Make<CWIClientListComplete>, "CWIClientListComplete"},
    {12, K::CapacityCheck, 72, 8, Make<CWIGenericListAddUpdate>, "CWIGenericListAddUpdate"},
    {13, K::OwnLengthCheck, 0, 6, Make<CWIGenericListDelete>, "CWIGenericListDelete"},
    {14, K::OwnLengthCheck, 0, 3, Make<CWIGenericListComplete>, "CWIGenericListComplete"},
    {16, K::CapacityCheck, 260, 5, Make<CWITextMessage>, "CWITextMessage"},
    {17, K::NoPayload, 0, 0, Make<CWIKeepAlive>, "CWIKeepAlive"},
    {20, K::NoPayload, 0, 0, Make<CWIHostObjectInfoRequest>, "CWIHostObjectInfoRequest"},
    {21, K::CapacityCheck, 24, 24, Make<CWIHostObjectInfo>, "CWIHostObjectInfo"},
    {22, K::CapacityCheck, 1226, 26, Make<CWIFileTransferData>, "CWIFileTransferData"},
    {30, K::CapacityCheck, 544, 30, MakeForVersion<CWIFileTransferAdvice, 0>, "CWIFileTransferAdvice"},
    {32, K::LengthMinusOne, 512, 1, Make<CWIGpsCorrection>, "CWIGpsCorrection"},
    {34, K::CapacityCheck, 4, 4, Make<CWIDataLogAck>, "CWIDataLogAck"},
    {35, K::CapacityCheck, 1554, 20, MakeForVersion<CWIFileTransferRequestListAddUpdate, 0>,
     "CWIFileTransferRequestListAddUpdate"},
    {37, K::CapacityCheck, 17, 17, Make<CWIFileTransferProgress>, "CWIFileTransferProgress"},
    {39, K::OwnLengthCheck, 0, 6, MakeForVersion<CWIGenericListSetSelected, 0>, "CWIGenericListSetSelected"},
    {42, K::OwnLengthCheck, 0, 2, Make<CWIVeskVersion>, "CWIVeskVersion"},
    {45, K::CapacityCheck, 21, 21, Make<CWIAsBuiltCellUpdate>, "CWIAsBuiltCellUpdate"},
    {46, K::CapacityCheck, 13, 13, Make<CWIIpProxyRequest>, "CWIIpProxyRequest"},
    {49, K::CapacityCheck, 544, 34, MakeForVersion<CWIFileTransferAdvice, 1>, "CWIFileTransferAdvice"},
    {50, K::CapacityCheck, 1554, 24, MakeForVersion<CWIFileTransferRequestListAddUpdate, 1>,
     "CWIFileTransferRequestListAddUpdate"},
    {51, K::CapacityCheck, 520, 8, MakeForVersion<CWIProjectSettings, 0>, "CWIProjectSettings"},
    {53, K::CapacityCheck, 66, 1, Make<CWISiteName>, "CWISiteName"},
    {54, K::CapacityCheck, 110, 14, Make<CWICameraListAddUpdate>, "CWICameraListAddUpdate"},
    {55, K::CapacityCheck, 520, 16, MakeForVersion<CWIProjectSettings, 1>, "CWIProjectSettings"},
    {56, K::CapacityCheck, 1, 1, Make<CWIClientAuthStatus>, "CWIClientAuthStatus"},
    {58, K::CapacityCheck, 1, 1, Make<CWISiteAuthResponse>, "CWISiteAuthResponse"},
    {61, K::CapacityCheck, 283, 7, MakeForVersion<CWIQueryParameters, 9>, "CWIQueryParameters"},
    {62, K::OwnLengthCheck, 0, 10, MakeForVersion<CWIGenericListSetSelected, 13>, "CWIGenericListSetSelected"},
    {63, K::CapacityCheck, 1202, 2, Make<CWIAsBuiltData>, "CWIAsBuiltData"},
    {66, K::CapacityCheck, 1515, 78, MakeForVersion<CWITaskDetail, 8>, "CWITaskDetail"},
    {67, K::CapacityCheck, 1035, 11, Make<CWITaskBlob>, "CWITaskBlob"},
    {69, K::CapacityCheck, 1226, 6, MakeForVersion<CWITaskArea, 11>, "CWITaskArea"},
    {70, K::CapacityCheck, 9, 9, Make<CWITaskComplete>, "CWITaskComplete"},
    {72, K::CapacityCheck, 8, 8, Make<CWITaskAssign>, "CWITaskAssign"},
    {75, K::NoLimit, 0, 0, Make<CWITaskAssignmentHistory>, "CWITaskAssignmentHistory"},
    {78, K::Copy, 169, 25, Make<CWIMachineListAddUpdate>, "CWIMachineListAddUpdate"},
    {79, K::OwnLengthCheck, 0, 4, Make<CWIMachineListDelete>, "CWIMachineListDelete"},
    {80, K::OwnLengthCheck, 0, 1, Make<CWIMachineListComplete>, "CWIMachineListComplete"},
    {81, K::Copy, 142, 14, MakeForVersion<CWIClientListAddUpdate, 13>, "CWIClientListAddUpdate"},
    {83, K::CapacityCheck, 5, 5, Make<CWIDataTransferComplete>, "CWIDataTransferComplete"},
    {86, K::CapacityCheck, 13, 13, Make<CWIMaterialFactorListAddUpdate>, "CWIMaterialFactorListAddUpdate"},
    {87, K::CapacityCheck, 4, 4, Make<CWIMaterialFactorListDelete>, "CWIMaterialFactorListDelete"},
    {88, K::CapacityCheck, 1, 1, Make<CWIMaterialFactorListComplete>, "CWIMaterialFactorListComplete"},
    {90, K::CapacityCheck, 267, 12, Make<CWIMachineSubTypeListAddUpdate>, "CWIMachineSubTypeListAddUpdate"},
    {91, K::CapacityCheck, 4, 4, Make<CWIMachineSubTypeListDelete>, "CWIMachineSubTypeListDelete"},
    {92, K::CapacityCheck, 1, 1, Make<CWIMachineSubTypeListComplete>, "CWIMachineSubTypeListComplete"},
    {94, K::CapacityCheck, 9, 9, Make<CWIMachineSTassocListAddUpdate>, "CWIMachineSTassocListAddUpdate"},
    {95, K::CapacityCheck, 4, 4, Make<CWIMachineSTassocListDelete>, "CWIMachineSTassocListDelete"},
    {96, K::CapacityCheck, 1, 1, Make<CWIMachineSTassocListComplete>, "CWIMachineSTassocListComplete"},
    {97, K::CapacityCheck, 277, 22, Make<CWIFileOperation>, "CWIFileOperation"},
    {98, K::CapacityCheck, 1524, 4, Make<CWIListOperation>, "CWIListOperation"},
    {100, K::CapacityCheck, 100, 100, MakeForVersion<CWIOrvanPositionUpdate, 8>, "CWIOrvanPositionUpdate"},
    {102, K::CapacityCheck, 283, 23, MakeForVersion<CWIQueryParameters, 13>, "CWIQueryParameters"},
    {103, K::CapacityCheck, 1508, 8, Make<CWITaskLists>, "CWITaskLists"},
    {105, K::CapacityCheck, 1515, 110, MakeForVersion<CWITaskDetail, 13>, "CWITaskDetail"},
    {106, K::CapacityCheck, 1226, 8, MakeForVersion<CWITaskArea, 13>, "CWITaskArea"},
    {108, K::OwnLengthCheck, 0, 22, MakeForVersion<CWIConnectResponse, 13>, "CWIConnectResponse"},
};

} // namespace

// The span refers to an array with static storage, so it and pointers to its rows stay valid for
// the whole run.
std::span<const ReceiveFactory> ReceiveFactories()
{
  return kReceiveFactories;
}

const ReceiveFactory* FindReceiveFactory(std::uint16_t typeId)
{
  // lower_bound stops at the first row whose id is not below the one sought, so a gap in the ids
  // lands on a neighbour: 7 stops at row 8 and the equality test below turns that into null. An id
  // of 109 stops at the end, which must be tested before the row is read.
  auto it = std::lower_bound(std::begin(kReceiveFactories), std::end(kReceiveFactories), typeId,
                             [](const ReceiveFactory& f, std::uint16_t id) { return f.typeId < id; });
  return it != std::end(kReceiveFactories) && it->typeId == typeId ? &*it : nullptr;
}

CProtoWorkItem* CreateReceivedWorkItem(const ReceiveFactory& factory, std::uint16_t length,
                                       const std::uint8_t* payload)
{
  // A null payload is accepted only with length 0. This comes before the kind is looked at, so it
  // holds for NoPayload rows too.
  if (length > 0 && !payload)
    return nullptr;
  // Returns before any length rule, and the item is never given the payload: bytes that came with
  // such a type id are ignored, not refused.
  if (factory.kind == K::NoPayload)
    return factory.create();
  // Done before an item exists, so the later GetLength call on the filled item runs only when at
  // least the fixed part has arrived.
  if (length < factory.fixedPart)
    return nullptr;
  switch (factory.kind) {
  case K::CapacityCheck:
  case K::Copy:
    if (length > factory.acceptLimit)
      return nullptr;
    break;
  case K::LengthMinusOne:
    // The subtraction is done in int, so length 0 would give -1 and pass the limit; the separate
    // zero test stops that even for a row whose fixed part is 0. With the limit 512 of type id 32,
    // a length of 513 passes and 514 is refused.
    if (length == 0 || length - 1 > factory.acceptLimit)
      return nullptr;
    break;
  // OwnLengthCheck needs a constructed item and is settled further down. NoPayload has already
  // returned, and its label only completes the list of kinds.
  case K::OwnLengthCheck:
  case K::NoLimit:
  case K::NoPayload:
    break;
  }
  // Holds the item so that each refusal below frees it.
  std::unique_ptr<CProtoWorkItem> item(factory.create());
  // Plain new throws on failure rather than returning null, so this covers a row whose create
  // function itself returns null.
  if (!item)
    return nullptr;
  // Must run before the payload is attached, because here GetLength answers for the newly
  // constructed item. Together with the last check this bounds the length from both sides: for a
  // class that answers 4 both times, 5 bytes fail here and 3 would fail there.
  if (factory.kind == K::OwnLengthCheck && length > item->GetLength())
    return nullptr;
  // Only this kind can fail while taking the bytes, and only its items hold a copy instead of
  // pointing into the caller's buffer.
  if (factory.kind == K::Copy) {
    if (!item->CopyReceived(payload, length))
      return nullptr;
  } else {
    item->AttachReceived(payload, length);
  }
  // The item's own length fields must stay within what arrived.
  if (item->GetLength() > length)
    return nullptr;
  // Ownership leaves the unique_ptr only after the last check has passed.
  return item.release();
}

CProtoWorkItem* CreateReceivedWorkItem(std::uint16_t typeId, std::uint16_t length,
                                       const std::uint8_t* payload)
{
  // Null here means either an unknown type id or a refused payload; a caller that must tell them
  // apart can look up the row first.
  const ReceiveFactory* factory = FindReceiveFactory(typeId);
  return factory ? CreateReceivedWorkItem(*factory, length, payload) : nullptr;
}

} // namespace qelv_vesk
