// The custom-draw list base: custom-draw stages routed to their operations with the item and
// sub-item rules, display texts copied into the list's buffer, clicks, keys and header changes
// routed to their operations, and the owner-data style at creation; and the file attachment
// mix-in over it: the open-file dialog and the recent-file commands.
#include "velmora/site/CustomDrawListCtrlBase.h"
#include "velmora/site/VeskSelectFileAttachment.h"
#include "velmora/tests/site/SiteListTestSupport.h"
#include "platform/gui/Input.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using sitetest::Notify;

// Records which operation ran; the hooks answer as told.
class RecordingList : public CustomDrawListCtrlBase {
public:
  // Operations are logged in the order they run, and each stage override logs itself before
  // calling the base. The operation a stage was routed to is therefore the first entry, with any
  // hooks the base asks after it.
  std::vector<std::string> calls;
  bool wantsSub = false, ownerData = false;
  // Keyed by the hook's method name. A hook looks itself up with operator[], so a name not set
  // here answers false.
  std::map<std::string, bool> hookAnswers;
  CString cellText;
  // All bits set stands for "no filter": FilterStyle then hands the style back unchanged. Any
  // other value replaces the style completely.
  DWORD styleOut = 0xFFFFFFFF;
  // A point of (-1, -1), like the -1 columns and widths below, means that the operation has not
  // run.
  CPoint headerPoint{-1, -1}, listPoint{-1, -1};
  int movedColumn = -1, movedOrder = -1, trackedColumn = -1, trackedWidth = -1;
  int itemPrePaints = 0;
  // Starts at a value different from the 0 expected of a plain draw, so a paint that never reached
  // OnItemPrePaint cannot pass for one.
  LRESULT lastItemResult = -1;

// Logs the method's own name and returns the base's answer, so the results the tests compare come
// from CustomDrawListCtrlBase and not from this recorder.
#define RECORD_STAGE(name)                                                                             \
  LRESULT name(NMLVCUSTOMDRAW* cd) override                                                            \
  {                                                                                                    \
    calls.push_back(#name);                                                                            \
    return CustomDrawListCtrlBase::name(cd);                                                           \
  }
  RECORD_STAGE(OnPostErase)
  RECORD_STAGE(OnPostPaint)
  RECORD_STAGE(OnPreErase)
  RECORD_STAGE(OnPrePaint)
  RECORD_STAGE(OnItemStage)
  RECORD_STAGE(OnItemPostErase)
  RECORD_STAGE(OnItemPostPaint)
  RECORD_STAGE(OnItemPreErase)
  RECORD_STAGE(OnSubItemPrePaint)
  RECORD_STAGE(OnSubItemPostPaint)
#undef RECORD_STAGE
  LRESULT OnItemPrePaint(NMLVCUSTOMDRAW* cd) override
  {
    calls.push_back("OnItemPrePaint");
    ++itemPrePaints;
    lastItemResult = CustomDrawListCtrlBase::OnItemPrePaint(cd);
    return lastItemResult;
  }
  bool WantsSubItemDraw(NMLVCUSTOMDRAW*) override { return wantsSub; }
// Unlike the stages, a hook does not call the base: its answer comes from hookAnswers alone, which
// lets a test choose exactly one hook to say true.
#define RECORD_HOOK(name)                                                                              \
  bool name(NMLVCUSTOMDRAW*) override                                                                  \
  {                                                                                                    \
    calls.push_back(#name);                                                                            \
    return hookAnswers[#name];                                                                         \
  }
  RECORD_HOOK(ItemHookA)
  RECORD_HOOK(ItemHookB)
  RECORD_HOOK(ItemHookC)
  RECORD_HOOK(SubItemHookA)
  RECORD_HOOK(SubItemHookB)
  RECORD_HOOK(SubItemHookC)
#undef RECORD_HOOK
  LRESULT OnColumnClick(int column) override { return 100 + column; }
  CString GetCellText(int, int) override { return cellText; }
  bool IsOwnerData() override { return ownerData; }
  bool OnListRightClick(CPoint p) override
  {
    listPoint = p;
    return true;
  }
  bool OnHeaderRightClick(CPoint p) override
  {
    headerPoint = p;
    return true;
  }
  void OnColumnWidthChanged(int column, int width) override
  {
    trackedColumn = column;
    trackedWidth = width;
  }
  void OnColumnMoved(int column, int order) override
  {
    movedColumn = column;
    movedOrder = order;
  }
  DWORD FilterStyle(DWORD style) override { return styleOut == 0xFFFFFFFF ? style : styleOut; }
};

class CustomDrawListTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    platform::gui::UseHeadlessDisplay(1000, 700);
    ASSERT_TRUE(sitetest::CreateParent(parent));
  }
  void TearDown() override
  {
    // A test may end without a list window, so the handle is checked. The list goes before its
    // parent, while its C++ object still exists; the unique_ptr frees that object only later, with
    // the fixture.
    if (list && list->m_hWnd)
      list->DestroyWindow();
    parent.DestroyWindow();
    sitetest::Pump();
  }
  void MakeList(DWORD style = WS_CHILD | WS_VISIBLE | LVS_REPORT)
  {
    // The id 578 must match the one given to Notify for the list's own notifications.
    ASSERT_TRUE(list->Create(style, CRect(0, 0, 600, 300), &parent, 578));
    // Three columns of 100 in a list 600 wide leave the header empty from about 300 on, which the
    // header right-click test uses as a place on no column.
    for (int c = 0; c < 3; ++c)
      list->InsertColumn(c, L"Column", LVCFMT_LEFT, 100);
  }
  LRESULT Draw(DWORD stage)
  {
    // Everything but the stage is zero, so a draw is for item 0 and sub-item 0. The return value
    // is the notification's result, which is what the control would act on.
    NMLVCUSTOMDRAW cd{};
    cd.nmcd.dwDrawStage = stage;
    return Notify(parent.m_hWnd, list->m_hWnd, 578, NM_CUSTOMDRAW, cd);
  }
  HWND Header() { return list->GetHeaderCtrl()->m_hWnd; }

  CWnd parent;
  std::unique_ptr<RecordingList> list = std::make_unique<RecordingList>();
};

TEST_F(CustomDrawListTest, EveryDrawStageReachesItsOperation)
{
  MakeList();
  // Stages are combined bits: CDDS_ITEMPREPAINT is 0x10001, and with CDDS_SUBITEM (0x20000) it
  // becomes 0x30001. The sub-item rows thus contain the item bits too and must still reach their
  // own operation, not the item's.
  const struct {
    DWORD stage;
    const char* operation;
    LRESULT result;
  } cases[] = {
      {CDDS_PREPAINT, "OnPrePaint", CDRF_NOTIFYITEMDRAW},
      {CDDS_POSTPAINT, "OnPostPaint", 0},
      {CDDS_PREERASE, "OnPreErase", 0},
      {CDDS_POSTERASE, "OnPostErase", 0},
      {CDDS_ITEM, "OnItemStage", 0},
      {CDDS_ITEMPREPAINT, "OnItemPrePaint", 0},
      {CDDS_ITEMPOSTPAINT, "OnItemPostPaint", 0},
      {CDDS_ITEMPREERASE, "OnItemPreErase", 0},
      {CDDS_ITEMPOSTERASE, "OnItemPostErase", 0},
      {CDDS_SUBITEM | CDDS_ITEMPREPAINT, "OnSubItemPrePaint", 0},
      {CDDS_SUBITEM | CDDS_ITEMPOSTPAINT, "OnSubItemPostPaint", 0},
  };
  for (const auto& c : cases) {
    list->calls.clear();
    EXPECT_EQ(Draw(c.stage), c.result) << c.operation;
    // Stops the test before front() is called on an empty log.
    ASSERT_FALSE(list->calls.empty()) << c.operation;
    // Only the first entry is compared, because the item and sub-item pre-paint operations go on
    // to log their hooks.
    EXPECT_EQ(list->calls.front(), c.operation);
  }
  list->calls.clear();
  EXPECT_EQ(Draw(CDDS_SUBITEM), 0); // a stage of no operation
  EXPECT_TRUE(list->calls.empty());
}

TEST_F(CustomDrawListTest, ItemAndSubItemPrePaintFollowTheirHooks)
{
  MakeList();
  // Sub-item drawing wins over the hooks, which are then not asked.
  list->wantsSub = true;
  // Asked, this hook would turn the result into CDRF_NEWFONT, so the result below shows that
  // sub-item drawing was decided first.
  list->hookAnswers["ItemHookB"] = true;
  EXPECT_EQ(Draw(CDDS_ITEMPREPAINT), CDRF_NOTIFYSUBITEMDRAW);
  // The log was not cleared after MakeList, so this also requires that creating the list and its
  // columns drew nothing.
  EXPECT_EQ(list->calls, std::vector<std::string>{"OnItemPrePaint"});

  // An item hook changes only the item result and a sub-item hook only the sub-item result. With
  // "SubItemHookB", for example, the item draw gives 0 and the sub-item draw gives CDRF_NEWFONT.
  const struct {
    const char* hook; // the one hook answering true, or none
    LRESULT item, sub;
  } cases[] = {{"", 0, 0},          {"ItemHookA", CDRF_NEWFONT, 0}, {"ItemHookC", CDRF_NEWFONT, 0},
               {"SubItemHookB", 0, CDRF_NEWFONT}, {"SubItemHookC", 0, CDRF_NEWFONT}};
  list->wantsSub = false;
  for (const auto& c : cases) {
    list->hookAnswers.clear();
    if (*c.hook)
      list->hookAnswers[c.hook] = true;
    list->calls.clear();
    EXPECT_EQ(Draw(CDDS_ITEMPREPAINT), c.item) << c.hook;
    EXPECT_EQ(Draw(CDDS_SUBITEM | CDDS_ITEMPREPAINT), c.sub) << c.hook;
    // All three hooks of each kind are asked, whatever the first answered.
    const std::vector<std::string> asked = {"OnItemPrePaint", "ItemHookA",    "ItemHookB",    "ItemHookC",
                                            "OnSubItemPrePaint", "SubItemHookA", "SubItemHookB", "SubItemHookC"};
    // The two draws together leave eight entries, so both the number of hook calls and their order
    // are fixed here.
    EXPECT_EQ(list->calls, asked) << c.hook;
  }
}

TEST_F(CustomDrawListTest, PaintingWithoutOverridesAsksForItemsAndDrawsThemPlainly)
{
  list = std::make_unique<RecordingList>();
  MakeList();
  for (int i = 0; i < 3; ++i)
    list->InsertItem(i, L"row");
  list->itemPrePaints = 0;
  list->Invalidate();
  // Sends the paint at once, so the count can be read without pumping messages.
  list->UpdateWindow();
  // A lower bound, since the control may draw a row more than once; three rows need at least three
  // calls.
  EXPECT_GE(list->itemPrePaints, 3);
  EXPECT_EQ(list->lastItemResult, 0);
}

TEST_F(CustomDrawListTest, DisplayTextIsCopiedWholeOrCutInsideTheBuffer)
{
  MakeList();
  // The capacity counts the terminator. For "abcdefgh" and 8, seven characters are copied, the
  // terminator goes to index 7, and index 8 must still hold the '#' filler.
  const struct {
    const wchar_t* text;
    int capacity;
    const wchar_t* shown;
  } cases[] = {
      {L"abc", 8, L"abc"},       // shorter: whole, with its terminator
      {L"abcdefgh", 8, L"abcdefg"}, // exactly as long as the buffer: cut by one
      {L"abcdefghijk", 8, L"abcdefg"},
      {L"", 4, L""},
  };
  for (const auto& c : cases) {
    // Larger than any capacity in the table, so the element just past the stated capacity exists
    // and can be checked.
    wchar_t buffer[16];
    std::fill(std::begin(buffer), std::end(buffer), L'#');
    list->cellText = c.text;
    NMLVDISPINFOW info{};
    info.item.mask = LVIF_TEXT;
    info.item.iItem = 0;
    info.item.iSubItem = 1;
    info.item.pszText = buffer;
    info.item.cchTextMax = c.capacity;
    EXPECT_EQ(Notify(parent.m_hWnd, list->m_hWnd, 578, LVN_GETDISPINFOW, info), 0);
    EXPECT_EQ(std::wstring(buffer), c.shown) << c.text;
    EXPECT_EQ(buffer[c.capacity], L'#') << "written beyond the buffer for " << c.text;
  }
  // A request without text leaves the buffer alone.
  wchar_t untouched[4] = {L'x', L'y', L'z', 0};
  NMLVDISPINFOW info{};
  info.item.mask = LVIF_IMAGE;
  info.item.pszText = untouched;
  info.item.cchTextMax = 4;
  Notify(parent.m_hWnd, list->m_hWnd, 578, LVN_GETDISPINFOW, info);
  EXPECT_EQ(std::wstring(untouched), L"xyz");
}

TEST_F(CustomDrawListTest, ClicksKeysAndHeaderChangesReachTheirOperations)
{
  MakeList();
  NMLISTVIEW click{};
  click.iSubItem = 2;
  // 102 is 100 + column 2 from OnColumnClick, so this checks both the column passed in and that
  // the operation's result becomes the notification's result.
  EXPECT_EQ(Notify(parent.m_hWnd, list->m_hWnd, 578, LVN_COLUMNCLICK, click), 102);

  NMLVKEYDOWN key{};
  key.wVKey = VK_CONTROL;
  Notify(parent.m_hWnd, list->m_hWnd, 578, LVN_KEYDOWN, key);
  // The press arrives as a notification through the parent, the release as WM_KEYUP on the list
  // itself; the held key is kept between the two and returns to 0.
  EXPECT_EQ(list->HeldKey(), static_cast<UINT>(VK_CONTROL));
  list->SendMessage(WM_KEYUP, VK_CONTROL, 0);
  EXPECT_EQ(list->HeldKey(), 0u);

  HDITEMW item{};
  CustomDrawHeaderNotify header{};
  header.iItem = 1;
  // The header notification only points at item, so the later changes to item are seen by the next
  // Notify without setting header again. These notifications go to the list, which is the header's
  // parent.
  header.pitem = &item;
  item.mask = HDI_WIDTH; // a drag that did not change the order
  Notify(list->m_hWnd, Header(), 0, HDN_ENDDRAG, header);
  EXPECT_EQ(list->movedColumn, -1);
  item.mask = HDI_ORDER;
  item.iOrder = 2;
  Notify(list->m_hWnd, Header(), 0, HDN_ENDDRAG, header);
  EXPECT_EQ(list->movedColumn, 1);
  EXPECT_EQ(list->movedOrder, 2);

  for (UINT code : {HDN_ENDTRACKW, HDN_ENDTRACKA}) {
    // Reset for each code, so the ANSI form cannot pass on the width left by the wide form.
    list->trackedWidth = -1;
    item.mask = HDI_WIDTH;
    item.cxy = 77;
    Notify(list->m_hWnd, Header(), 0, code, header);
    EXPECT_EQ(list->trackedColumn, 1);
    EXPECT_EQ(list->trackedWidth, 77);
  }

  // A real right click on the list: its point comes from the click's message.
  for (int i = 0; i < 3; ++i)
    list->InsertItem(i, L"row");
  CPoint client(250, 60);
  // The click is injected in screen coordinates, while OnListRightClick is expected to receive the
  // client point, so both are kept.
  CPoint screen = client;
  list->ClientToScreen(&screen);
  platform::gui::InjectClick(screen.x, screen.y, platform::gui::MouseEvent::RightDown);
  sitetest::Pump();
  EXPECT_EQ(list->listPoint, client);
}

TEST_F(CustomDrawListTest, HeaderRightClickRemembersTheColumnAndSkipsTheFirst)
{
  MakeList();
  RECT first{}, third{};
  ::SendMessageW(Header(), HDM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
  ::SendMessageW(Header(), HDM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&third));
  // The notification is a bare NMHDR without a point, so the cursor is placed first for the list
  // to find the column from. The screen point is returned for comparison with what the hook
  // received.
  auto clickAt = [&](int x, int y) {
    POINT p{x, y};
    ::ClientToScreen(Header(), &p);
    ::SetCursorPos(p.x, p.y);
    list->headerPoint = CPoint(-1, -1);
    NMHDR nm{};
    Notify(list->m_hWnd, Header(), 0, NM_RCLICK, *reinterpret_cast<NMITEMACTIVATE*>(&nm));
    return CPoint(p);
  };
  clickAt(first.left + 5, first.top + 3);
  // The first column is remembered although its hook is not called, so the remembered column alone
  // does not tell that the hook ran.
  EXPECT_EQ(list->RightClickedHeaderColumn(), 0);
  EXPECT_EQ(list->headerPoint, CPoint(-1, -1));
  // With columns ending near 300 this is about 340, on the header but past its last column: -1
  // replaces the 0 remembered before.
  clickAt(third.right + 40, third.top + 3);
  EXPECT_EQ(list->RightClickedHeaderColumn(), -1);
  EXPECT_EQ(list->headerPoint, CPoint(-1, -1));
  const CPoint screen = clickAt(third.left + 5, third.top + 3);
  EXPECT_EQ(list->RightClickedHeaderColumn(), 2);
  // The header hook gets screen coordinates, unlike the list hook, which gets client ones.
  EXPECT_EQ(list->headerPoint, screen);
}

TEST_F(CustomDrawListTest, OwnerDataListIsCreatedOwnerDataWhateverItsStyleFilterGives)
{
  // Both answers must be set before MakeList, because they are used while the window is created.
  list->ownerData = true;
  list->styleOut = WS_CHILD | WS_VISIBLE | LVS_REPORT; // the filter drops everything else
  MakeList(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS);
  const DWORD style = list->GetStyle();
  // The filter's style lacks LVS_OWNERDATA, so the bit has to be added after filtering; the
  // missing LVS_SHOWSELALWAYS below proves that the filter did apply.
  EXPECT_TRUE(style & LVS_OWNERDATA);
  EXPECT_FALSE(style & LVS_SHOWSELALWAYS);
  RecordingList plain;
  ASSERT_TRUE(plain.Create(WS_CHILD | LVS_REPORT, CRect(0, 0, 10, 10), &parent, 579));
  EXPECT_FALSE(plain.GetStyle() & LVS_OWNERDATA);
  plain.DestroyWindow();
}

// ----- File attachment mix-in ---------------------------------------------------------------------

class AttachingList : public VeskSelectFileAttachment<CustomDrawListCtrlBase> {
public:
  bool AttachmentChosen() override
  {
    // Adds an entry on every call, even when the path is unchanged, so the tests can tell a
    // repeated attachment from none.
    chosen.push_back(std::wstring(attachmentPath.GetString()));
    return true;
  }
  // Takes the place of the modal dialog: it notes how the dialog was set up, then answers from the
  // answer field, where an empty one means Cancel.
  INT_PTR RunAttachmentDialog(CFileDialog& dialog) override
  {
    flags = dialog.m_ofn.Flags;
    defaultExtension = dialog.m_ofn.lpstrDefExt ? dialog.m_ofn.lpstrDefExt : L"";
    owner = dialog.m_ofn.hwndOwner;
    // The filter is a run of null-terminated strings closed by an empty one, so each step skips a
    // string and its terminator.
    for (const wchar_t* f = dialog.m_ofn.lpstrFilter; f && *f; f += wcslen(f) + 1)
      filter.push_back(f);
    if (answer.empty())
      return IDCANCEL;
    wcscpy(dialog.m_ofn.lpstrFile, answer.c_str());
    return IDOK;
  }
  std::vector<std::wstring> chosen, filter;
  std::wstring answer, defaultExtension;
  DWORD flags = 0;
  // Starts non-null so that the later check for a null owner can only pass once the dialog has
  // been run.
  HWND owner = reinterpret_cast<HWND>(1);
};

class FileAttachmentTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    platform::gui::UseHeadlessDisplay(800, 600);
    ASSERT_TRUE(sitetest::CreateParent(parent));
    ASSERT_TRUE(list.Create(WS_CHILD | LVS_REPORT, CRect(0, 0, 100, 100), &parent, 578));
    app.m_pRecentFileList = &recent;
  }
  void TearDown() override
  {
    // CWinApp deletes its recent-file list when destroyed, but this one is a member of the
    // fixture, so the pointer must be cleared before app goes away.
    app.m_pRecentFileList = nullptr;
    list.DestroyWindow();
    parent.DestroyWindow();
    sitetest::Pump();
  }
  // Sent as a menu would send it: the id in the low word, with no notification code and no
  // control.
  void Command(UINT id) { list.SendMessage(WM_COMMAND, id, 0); }

  CWinApp app{L"SiteAttachmentTest"};
  // Holds four entries, numbered from 0.
  CRecentFileList recent{0, L"Recent File List", L"File%d", 4};
  CWnd parent;
  AttachingList list;
};

TEST_F(FileAttachmentTest, DialogChoiceIsAttachedAndCancelKeepsThePreviousPath)
{
  list.answer = L"/data/site/road.qj3";
  Command(ID_ATTACH_SELECT_FILE);
  ASSERT_EQ(list.chosen, std::vector<std::wstring>{L"/data/site/road.qj3"});
  EXPECT_TRUE(list.flags & OFN_FILEMUSTEXIST);
  EXPECT_FALSE(list.flags & (OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_ALLOWMULTISELECT));
  EXPECT_EQ(list.defaultExtension, L"qj3");
  EXPECT_EQ(list.owner, nullptr);
  const std::vector<std::wstring> filter = {L"QJ3 Files (*.qj3)", L"*.qj3", L"All files (*.*)", L"*.*"};
  EXPECT_EQ(list.filter, filter);

  list.answer.clear(); // Cancel
  EXPECT_FALSE(list.SelectFile());
  // Still the one entry from the first choice: after Cancel, AttachmentChosen is not called.
  EXPECT_EQ(list.chosen.size(), 1u);
  EXPECT_EQ(list.attachmentPath, L"/data/site/road.qj3");
}

TEST_F(FileAttachmentTest, RecentFileCommandsTakeTheirEntryOrKeepThePreviousPath)
{
  // Each added file goes to the front, so entry 0 is a.qj3 and entry 1 is b.qj3.
  recent.Add(L"/data/b.qj3");
  recent.Add(L"/data/a.qj3"); // first
  list.attachmentPath = L"/data/previous.qj3";
  // Command 33120 + n takes entry n, so 33121 gives b.qj3. The order of the rows matters: 33120
  // comes second and leaves a.qj3 as the previous path, which the two rows after it then fall back
  // to.
  const struct {
    UINT command;
    const wchar_t* attached;
  } cases[] = {
      {33121, L"/data/b.qj3"},
      {33120, L"/data/a.qj3"},
      {33122, L"/data/a.qj3"}, // beyond the list's entries: the previous path
      {33124, L"/data/a.qj3"}, // beyond the list's size
  };
  for (const auto& c : cases) {
    list.chosen.clear();
    Command(c.command);
    // A fallback still calls AttachmentChosen once, with the path kept from before.
    EXPECT_EQ(list.chosen, std::vector<std::wstring>{c.attached}) << c.command;
  }
  app.m_pRecentFileList = nullptr; // no list at all: the previous path
  list.chosen.clear();
  Command(33120);
  EXPECT_EQ(list.chosen, std::vector<std::wstring>{L"/data/a.qj3"});
}

} // namespace
