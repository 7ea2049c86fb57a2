// CWheelLoader: the control menu (edge point and bucket) and the context menu (focus of the plan
// and profile views, the bucket's name in the section's text areas).
#include "rigvane/smallmachines/WheelLoader.h"

#include "dovrel/implement/LoaderBucket.h"
#include "dovrel/sensor/ControlInterface.h"
#include "dovrel/sensor/MenuTree.h"
#include "dovrel/sensor/PositionSensor.h"
#include "pemrin/NumericKeypad.h"
#include "pemrin/QuantityUnits.h"
#include "project/QJ3File.h"
#include "project/SiteParameters.h"
#include "rigvane/machine/MachineMenuTypes.h"

#include <cwchar>

namespace wheelloader_menus {

constexpr UINT kSteerIndicationText = 14029;
constexpr UINT kSteerIndicationIcon = 13292;
constexpr UINT kLightBarsText = 14486;
constexpr UINT kLightBarsIcon = 13429;
constexpr UINT kElevReferenceText = 13392;
constexpr UINT kElevReferenceIcon = 13165;
constexpr UINT kLeftEdgeText = 13185;
constexpr UINT kMiddleText = 13187;
constexpr UINT kRightEdgeText = 13189;
constexpr UINT kAttachmentText = 13183;
constexpr UINT kAttachmentIcon = 13033;
constexpr UINT kFocusBodyText = 13437;
constexpr UINT kFocusAttachmentText = 13424;
constexpr UINT kAttachmentNameText = 13961;

// Context items from g.
constexpr unsigned kFocusBody = 0;
constexpr unsigned kFocusAttachment = 1;
constexpr unsigned kAttachmentName = 2;

// A plan source outside the run 6 to 8, so PlanSource tests for it separately.
constexpr int kPlanViewSource = 12;
constexpr int kHDistanceBuffer = 65;
constexpr int kKeypadOk = 1;

// The three source tests do not overlap: 0 to 2 is a section, 3 to 5 a profile, 6 to 8 and 12 a
// plan. Other numbers, 9 for instance, match none of them, and the context menu then gets no item
// from the loader itself.
bool ProfileSource(int source) { return source >= 3 && source <= 5; }
bool PlanSource(int source) { return (source >= 6 && source <= 8) || source == kPlanViewSource; }
bool SectionSource(int source) { return source >= 0 && source <= 2; }

CString Text(UINT id)
{
  CString text;
  text.LoadString(id);
  return text;
}

CString FormatHDistance(double metres, int decimals)
{
  // Zeroed, so that without a units instance the result is an empty text and not whatever the
  // stack held.
  wchar_t buffer[kHDistanceBuffer] = {};
  if (CQuantityUnits* units = CQuantityUnits::Instance())
    units->FormatHDistance(metres, decimals, buffer, kHDistanceBuffer);
  return buffer;
}

bool HasCurrentAlignment()
{
  CSiteParameters* site = CSiteParameters::Instance();
  return site && site->m_pProject && site->m_pProject->CurrentAlignment();
}

} // namespace wheelloader_menus

using namespace wheelloader_menus;

// Points into m_record, so callers read or write through it only while they hold m_machineLock.
// Null means that the source has no focus distance, which is how the menu code tells plan and
// profile views from the rest. A stored XML_NULL_DOUBLE means that the view is focused on the
// attachment instead of on a point of the body.
double* CWheelLoader::FocusDistance(int source)
{
  if (ProfileSource(source))
    return &m_record.ProfileViewFocusDistFromBoomPivot;
  if (PlanSource(source))
    return &m_record.PlanViewFocusDistFromBoomPivot;
  return nullptr;
}

// Hands out ids upwards from firstId and returns the first one left free. With firstId 100, no
// bucket, a current alignment, and sensors and controllers that take no ids, the steer indication
// gets 100, the light bars 101, and c is 102.
int CWheelLoader::GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus)
{
  // A base other than zero tells MenuRequest and EndMenuRequest which menu their id belongs to.
  // Clearing both here, and again in GetContextMenuIDs, keeps an id of the new menu from being
  // read against the base of the previous one.
  m_elevationBase = m_contextBase = 0;
  ForgetMenuIds();
  int r = firstId;
  if (m_bucket) {
    // The bucket keeps the id it is given as its own dialog's command: the loader's items start
    // after it, so that no item of the menu opens the bucket's dialog.
    r = m_bucket->GetControlMenuIDs(r, menus) + 1;
  }
  m_steerIndicationId = 0;
  if (HasCurrentAlignment()) {
    m_steerIndicationId = r;
    menus.push_back(MenuEntry(r++, Text(kSteerIndicationText), kSteerIndicationIcon));
  }
  m_lightBarsId = r;
  menus.push_back(MenuEntry(r++, Text(kLightBarsText), kLightBarsIcon));
  for (CPositionSensor* sensor : m_positionSensors)
    r = sensor->GetControlMenuIDs(r, menus);
  menus.push_back(MenuTree{});
  for (CControlInterface* controller : m_controlInterfaces)
    r = controller->GetControlMenuIDs(r, menus);

  // Fixed only after the sensors and controllers have taken their ids. The request methods work
  // with offsets from it: 0, 1 and 2 are the left, middle and right edge, and the buckets start at
  // kFirstBucketItem.
  const int c = r;
  m_elevationBase = static_cast<unsigned>(c);
  menus.push_back(MenuTree{});
  MenuTree reference = MenuEntry(0, Text(kElevReferenceText), kElevReferenceIcon);
  // Without a bucket the three edge items are left out, but their ids stay reserved, so the
  // offsets of the buckets do not depend on it.
  if (m_bucket) {
    reference.children.push_back(MenuEntry(c, Text(kLeftEdgeText), 0, m_bucket->LeftIsPrimaryPOI()));
    reference.children.push_back(MenuEntry(c + 1, Text(kMiddleText), 0, m_bucket->MiddleIsPrimaryPOI()));
    reference.children.push_back(MenuEntry(c + 2, Text(kRightEdgeText), 0, m_bucket->RightIsPrimaryPOI()));
  }
  menus.push_back(std::move(reference));

  // Held to the end of the method, because both the bucket list and the current bucket's name are
  // read from the record below.
  CSingleLock hold(&m_machineLock, TRUE);
  const std::vector<XMLWheelLoaderBucket>& buckets = m_record.Buckets;
  if (buckets.empty())
    return c + 3;
  MenuTree attachments = MenuEntry(0, Text(kAttachmentText), kAttachmentIcon);
  // The ids follow the order of the record's list, since MenuRequest turns an id back into an
  // index of that list.
  int id = c + static_cast<int>(kFirstBucketItem);
  for (const XMLWheelLoaderBucket& bucket : buckets)
    attachments.children.push_back(MenuEntry(id++, bucket.Name, 0, bucket.Name == m_record.CurrentBucket));
  menus.push_back(std::move(attachments));
  return id;
}

// The base class takes its ids first and g is the first one after them. With g = 200 a plan or
// profile view uses 200 and 201 and returns 202; a section view uses 202 for the name item and
// returns 203.
int CWheelLoader::GetContextMenuIDs(ContextSource source, int firstId, std::vector<MenuTree>& menus)
{
  m_elevationBase = m_contextBase = 0;
  // Kept because a later request brings only an id, and the same offset from g has to be matched
  // to the kind of view.
  m_contextSource = source;
  const int area = static_cast<int>(source);
  const int g = CMachine::GetContextMenuIDs(source, firstId, menus);
  m_contextBase = static_cast<unsigned>(g);
  if (const double* focus = FocusDistance(area)) {
    double distance = 0.0;
    {
      CSingleLock hold(&m_machineLock, TRUE);
      distance = *focus;
    }
    // Exactly one of the two focus items is ticked: the body when a distance is stored, the
    // attachment when it is null. The label shows zero in the second case, not the null value.
    const bool set = distance != XML_NULL_DOUBLE;
    CString label;
    // The loaded text is itself the format. The distance is cast because Format takes variable
    // arguments, where a CString is not converted by itself; the temporaries live until the call
    // has ended.
    label.Format(static_cast<const wchar_t*>(Text(kFocusBodyText)),
                 static_cast<const wchar_t*>(FormatHDistance(set ? distance : 0.0, 1)));
    menus.push_back(MenuEntry(g + kFocusBody, label, 0, set));
    menus.push_back(MenuEntry(g + kFocusAttachment, Text(kFocusAttachmentText), 0, !set));
    return g + 2;
  }
  if (SectionSource(area)) {
    const DWORD* flags = GetContextMenuFlags(source);
    menus.push_back(
        MenuEntry(g + kAttachmentName, Text(kAttachmentNameText), 0, flags && (*flags & kAttachmentNameBit)));
    return g + 3;
  }
  return g + 1;
}

// The base class gets the first chance at the id. Bucket, edge, focus on attachment and name items
// are finished here, while the focus on the body only opens a keypad whose number EndMenuRequest
// stores.
bool CWheelLoader::MenuRequest(unsigned id, CWnd** dialogOut, CWnd* parent, unsigned dialogId, unsigned& result)
{
  if (CMachine::MenuRequest(id, dialogOut, parent, dialogId, result))
    return true;
  bool acted = false;
  const unsigned c = m_elevationBase, g = m_contextBase;
  const int area = static_cast<int>(m_contextSource);

  if (c != 0) {
    CString chosen;
    bool bucketChosen = false;
    {
      CSingleLock hold(&m_machineLock, TRUE);
      // Unsigned arithmetic makes one comparison enough: an id below the first bucket item wraps
      // to a huge index and fails the size test, and the id two above it gives index 2.
      const unsigned index = id - c - kFirstBucketItem;
      if (index < m_record.Buckets.size()) {
        chosen = m_record.Buckets[index].Name;
        bucketChosen = true;
      }
    }
    // The name was copied under the lock, which is released before the bucket is changed and the
    // file saved.
    if (bucketChosen) {
      SetCurrentBucket(chosen);
      SaveXML(true);
      acted = true;
    }
    // The same wrap applies: an id below c gives a large difference, so only c, c + 1 and c + 2
    // pass.
    if (m_bucket && id - c <= 2) {
      {
        CSingleLock hold(&m_machineLock, TRUE);
        if (id == c)
          m_bucket->SetLeftAsPrimaryPOI();
        else if (id == c + 1)
          m_bucket->SetMiddleAsPrimaryPOI();
        else
          m_bucket->SetRightAsPrimaryPOI();
      }
      SaveXML(true);
      acted = true;
    }
  }
  // With no context menu built, the offsets below would be compared with plain 0, 1 and 2.
  if (g == 0)
    return acted;

  if (id == g + kFocusBody && FocusDistance(area)) {
    double distance = 0.0;
    {
      CSingleLock hold(&m_machineLock, TRUE);
      distance = *FocusDistance(area);
    }
    // A second request before the first ended replaces the first keypad.
    delete m_focusKeypad;
    // Owned by m_focusKeypad; dialogOut only lends the pointer, and EndMenuRequest deletes the
    // keypad. It starts from the stored distance with three decimals, where the menu label shows
    // one.
    m_focusKeypad = new CNumericKeypad(nullptr, 0.0, 0, true, true, false);
    m_focusKeypad->m_text = FormatHDistance(distance != XML_NULL_DOUBLE ? distance : 0.0, 3);
    if (dialogOut)
      *dialogOut = m_focusKeypad;
    acted = true;
  }
  // Storing the null value is what moves the focus to the attachment; the distance entered before
  // is given up.
  if (id == g + kFocusAttachment) {
    {
      CSingleLock hold(&m_machineLock, TRUE);
      if (PlanSource(area))
        m_record.PlanViewFocusDistFromBoomPivot = XML_NULL_DOUBLE;
      else if (ProfileSource(area))
        m_record.ProfileViewFocusDistFromBoomPivot = XML_NULL_DOUBLE;
    }
    SaveXML(true);
    acted = true;
  }
  // The exclusive or turns the name on or off with each request, and the layout request follows
  // because the section's text areas change with it.
  if (id == g + kAttachmentName && SectionSource(area)) {
    if (DWORD* flags = GetContextMenuFlags(m_contextSource))
      *flags ^= kAttachmentNameBit;
    SaveXML(true);
    m_viewLayoutChangedRequest = true;
    acted = true;
  }
  return acted;
}

// Bucket and edge ids only need to be recognised here, as MenuRequest has already carried them out
// and saved. The work left is the keypad's.
bool CWheelLoader::EndMenuRequest(unsigned id, int result, bool& save)
{
  if (CMachine::EndMenuRequest(id, result, save))
    return true;
  const unsigned c = m_elevationBase, g = m_contextBase;
  if (c != 0) {
    std::size_t buckets = 0;
    {
      CSingleLock hold(&m_machineLock, TRUE);
      buckets = m_record.Buckets.size();
    }
    if (id - c - kFirstBucketItem < buckets || id - c <= 2)
      return true;
  }
  if (g == 0)
    return false;
  if (id == g + kFocusBody) {
    const int area = static_cast<int>(m_contextSource);
    // With another result than OK the stored distance stays as it was, though the keypad is still
    // deleted below.
    if (m_focusKeypad && result == kKeypadOk) {
      if (double* focus = FocusDistance(area)) {
        // The keypad's number, read as far as it reads, in the user's horizontal unit; a text
        // the reader takes as not a number or infinite holds no number, as one without digits.
        const double typed = m_focusKeypad->TypedNumber();
        // Without a units instance the typed number is taken as metres. The lock ends with this
        // block, before the file is saved.
        CQuantityUnits* units = CQuantityUnits::Instance();
        CSingleLock hold(&m_machineLock, TRUE);
        *focus = units ? units->HDistanceToMetres(typed) : typed;
      }
      SaveXML(true);
    }
    delete m_focusKeypad;
    m_focusKeypad = nullptr;
    return true;
  }
  return id == g + kFocusAttachment;
}
