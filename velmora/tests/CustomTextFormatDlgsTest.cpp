// The custom text format editor and its line-item and rule dialogs, run modally from the program's
// own templates on a headless screen and driven by real keys and clicks: what they show, what
// they refuse, and the bytes they leave in the format object and its file.
#include "velmora/dialogs/EditCustomFormatLineItemDlg.h"
#include "velmora/dialogs/EditCustomFormatRuleDlgs.h"
#include "velmora/dialogs/EditCustomTextFormatDlg.h"

#include "platform/gui/Input.h"
#include "testsupport/FuzzSeeds.h"
#include "velmora/SettingsRecords.h"
#include "velmora/resources/TextFormatsResource.h"
#include "velmora/tests/PolylineDialogsFixture.h"
#include "velmora/tests/TestSupport.h"
#include "wendlo/3rdPartyFormat.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

// Named rather than anonymous: the unity build joins this file with others that have helpers of
// the same names.
namespace custom_format_test {

using velmora::test::ActiveItem;

// The message texts the dialogs raise when they refuse an OK. The tests compare them with the
// captured messages character for character, so a reworded message, even a changed space before an
// exclamation mark, has to be changed here too.
constexpr const wchar_t* kNullValue = L"Null value not allowed";
constexpr const wchar_t* kExtensionInvalid = L"File extension invalid !";
constexpr const wchar_t* kPrecisionInvalid = L"Field precision value is invalid !";
constexpr const wchar_t* kWidthInvalid = L"Field width value is invalid !";
constexpr const wchar_t* kLinesInvalid = L"Number of lines skipped invalid !";
constexpr const wchar_t* kPrefixInvalid = L"Line prefix is invalid !";
constexpr const wchar_t* kNumberInvalid = L"Point number invalid !";
constexpr const wchar_t* kTypeFixed = L"The type of an existing rule cannot be changed !";

// Reads one line of a list box or a combo box, which differ just in the message numbers: the
// caller passes the matching pair, LB_GETTEXTLEN with LB_GETTEXT or CB_GETLBTEXTLEN with
// CB_GETLBTEXT. The length is asked first because the text message takes no buffer size and would
// write past a buffer that is too small.
std::wstring ItemText(HWND box, int item, UINT lenMsg, UINT textMsg)
{
  const LRESULT length = ::SendMessageW(box, lenMsg, static_cast<WPARAM>(item), 0);
  // Both length messages answer -1 for an index that is not in the list. Without this return, -1 +
  // 1 would make an empty buffer for the text message to write into.
  if (length < 0)
    return L"<none>";
  // One unit more than the length, since the control also writes a terminating zero; the resize
  // below takes that zero off again so that the result compares equal to a plain literal.
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  ::SendMessageW(box, textMsg, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(length));
  return text;
}

// All lines of a list box or a drop-down list.
std::vector<std::wstring> ListLines(int id)
{
  HWND box = ActiveItem(id);
  wchar_t cls[32] = {};
  ::GetClassNameW(box, cls, 32);
  // The two kinds of control use different message numbers for the same questions, so the window
  // class decides which set to send. The dialogs' type lists are combo boxes and the editor's
  // three lists are list boxes, and both are read through this one helper.
  const bool combo = std::wstring(cls) == L"ComboBox";
  // An error answer of -1 leaves the loop without a pass, so a failed read and an empty list both
  // come back as an empty vector. A test that expects an empty list therefore starts its variable
  // with a marker text.
  const int count = static_cast<int>(::SendMessageW(box, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0));
  std::vector<std::wstring> lines;
  for (int i = 0; i < count; ++i)
    lines.push_back(combo ? ItemText(box, i, CB_GETLBTEXTLEN, CB_GETLBTEXT) : ItemText(box, i, LB_GETTEXTLEN, LB_GETTEXT));
  return lines;
}

// Sends LB_GETCURSEL or CB_GETCURSEL, whichever fits the control, and returns its answer: a
// zero-based index, or -1 when nothing is selected. Callers turn the result into a size_t and pass
// it to at(), where -1 becomes a huge index and throws instead of reading a wrong line.
int Selection(int id, UINT msg)
{
  return static_cast<int>(::SendMessageW(ActiveItem(id), msg, 0, 0));
}

// True when the control and all its parent windows are shown, so it has to be asked while the
// dialog is open, from within a step.
bool Visible(int id)
{
  return ::IsWindowVisible(ActiveItem(id)) != FALSE;
}

// Tells whether the control accepts input, which is independent of visibility: the width field is
// disabled while an item is free, whereas the precision field is hidden for types that do not use
// it.
bool Enabled(int id)
{
  return ::IsWindowEnabled(ActiveItem(id)) != FALSE;
}

// Chooses an entry of a drop-down list with the keyboard: Home, then Down `item` times.
void Choose(int id, int item)
{
  ::SetFocus(ActiveItem(id));
  // Home makes the result independent of what was selected before: for item 2 the selection goes
  // to 0, then 1, then 2. Key presses also make the list notify its dialog of the change, which
  // CB_SETCURSEL does not, so the fields that depend on the type follow the choice.
  platform::gui::InjectKeyPress(VK_HOME);
  for (int i = 0; i < item; ++i)
    platform::gui::InjectKeyPress(VK_DOWN);
}

// A click in the middle of a line of a list box (twice: a double click).
void ClickLine(int id, int line, bool twice = false)
{
  // The click goes through the real input path, so it selects the line and reaches the dialog as a
  // user's click would. The line must be in the scrolled-in part of the list, because the item
  // rectangle is relative to the client area and may lie outside it otherwise.
  HWND box = ActiveItem(id);
  RECT r{};
  ::SendMessageW(box, LB_GETITEMRECT, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(&r));
  // The middle of the item rectangle, still in the list box's client coordinates; the injected
  // click takes screen coordinates, hence the conversion that follows.
  POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  ::ClientToScreen(box, &p);
  platform::gui::InjectClick(p.x, p.y);
  // Both clicks land on the same point, since a pair that is too far apart would count as two
  // single clicks.
  if (twice)
    platform::gui::InjectClick(p.x, p.y);
}

// A click on a tab of the editor's tab control.
void ClickTab(int tab)
{
  // Tabs are counted from zero in the order line items, import rules, export rules. The rectangle
  // comes in the tab control's client coordinates and is converted to the screen as for a list
  // line. A click is used because TCM_SETCURSEL sends no change notification, and the editor would
  // not swap its lists.
  HWND tabs = ActiveItem(IDC_TF_TABS);
  RECT r{};
  ::SendMessageW(tabs, TCM_GETITEMRECT, static_cast<WPARAM>(tab), reinterpret_cast<LPARAM>(&r));
  POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  ::ClientToScreen(tabs, &p);
  platform::gui::InjectClick(p.x, p.y);
}

// The title of the active window, which tells the modal dialogs apart: with an item or rule dialog
// open over the editor it gives that dialog's title, and the editor's own again after it closes.
// The buffer is zeroed, so a window without a title yields an empty string.
std::wstring Caption()
{
  wchar_t text[128] = {};
  ::GetWindowTextW(::GetActiveWindow(), text, 128);
  return text;
}

// A line item's block as written: width, justification, delimiter, precision (little-endian).
std::string ItemBlock(std::int32_t width, std::int32_t justification, char delimiter, std::int32_t precision)
{
  // The block is built byte by byte, 4 + 4 + 1 + 4 = 13 bytes with no padding after the delimiter,
  // so the expectation does not depend on how a compiler lays out a struct. A width of 12 gives 0C
  // 00 00 00 and a justification of -1 gives four FF bytes.
  std::string b;
  for (std::int32_t v : {width, justification}) {
    // The lowest byte goes first. The cast to unsigned before the shift keeps negative values,
    // such as a left justification of -1, from depending on how signed shifts behave.
    for (int i = 0; i < 4; ++i)
      b.push_back(static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF));
  }
  b.push_back(delimiter);
  for (int i = 0; i < 4; ++i)
    b.push_back(static_cast<char>((static_cast<std::uint32_t>(precision) >> (8 * i)) & 0xFF));
  return b;
}

// Copies the first `size` bytes of an entry's block, zeros included, so that blocks compare as
// strings and a mismatch is printed. The size has to stay within the block: 13 covers a line
// item's common fields, 4, 8, 33 and 1000 are used for the rules.
std::string BlockOf(const void* block, int size)
{
  return std::string(static_cast<const char*>(block), static_cast<std::size_t>(size));
}

std::string FileBytes(const std::filesystem::path& path)
{
  // Binary mode, so that no byte is translated as a line ending on the way in. A file that cannot
  // be opened gives an empty string, which the comparisons with the written bytes would then show.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The fixture adds to the base dialog fixture a set of line-item defaults and a private folder for
// files. The defaults are one object shared by the item dialogs a test opens, so an OK in one
// dialog changes what the next new item starts with.
class CustomTextFormatDlgs : public velmora::test::PolylineDialogFixture {
protected:
  // The defaults of new line items: a tab after the field, right-justified, 3 decimals, free.
  void SetUp() override
  {
    // The base is set up first, before this class puts its own values in place. The tab, 1 and 3
    // below are what a new item shows as "Trailing tab", "Right" and "3".
    PolylineDialogFixture::SetUp();
    defaults.delimiter = '\t';
    defaults.justification = 1;
    defaults.precision = 3;
    defaults.fixedWidth = 0;
  }

  int Count(const wchar_t* message) const
  {
    int n = 0;
    for (const std::wstring& m : messages)
      n += m == message ? 1 : 0;
    return n;
  }

  // Opens the line-item dialog by itself, without the editor, and returns the button that closed
  // it. An index of -1 makes a new item that is added on OK; an index from 0 edits that entry. The
  // steps must end with a button that closes the dialog, so a refused OK needs a Cancel after it.
  INT_PTR RunItem(C3rdPartyFormat& format, int index, const std::vector<std::function<void()>>& steps)
  {
    CEditCustomFormatLineItemDlg dialog(&format, index);
    // The dialog gets a pointer, not a copy: OK writes the item's settings back into the fixture's
    // defaults, where the tests can read them afterwards.
    dialog.m_pDefaults = &defaults;
    return RunModal(dialog, steps);
  }

  // The file's full name in the private folder, as the CString that Read and Write take. FileBytes
  // takes a filesystem path instead, which is why the tests build the same name a second time from
  // files.Folder().
  CString Path(const char* name) const { return CString((files.Folder() / name).wstring().c_str()); }

  // One numbered, comma-separated point line: name, northing, easting, elevation.
  static void AddNez(C3rdPartyFormat& format)
  {
    // Adding an entry gives it just its type, so its fields are set in a second call on the last
    // index. The result is name 0, northing 1, easting 2 and elevation 3, all free, with a comma
    // and 3 decimals; tests that delete or edit by line number count on this order.
    for (WORD kind : {party3_ItemName, party3_ItemNorthing, party3_ItemEasting, party3_ItemElevation}) {
      format.AddEmptyNEZLineItem(kind);
      format.SetNthNEZLineItem(format.NumberOfNEZLineItems() - 1, C3rdPartyFormat::kDelimited, 0, ',', 3);
    }
  }

  TextFileFormat defaults;
  velmora::test::PrivateUserFiles files;
};

// ----- The editor -------------------------------------------------------------------------------------

TEST_F(CustomTextFormatDlgs, TheEditorAcceptsOnlyAShortExtensionWithoutSeparators)
{
  // One to three characters are accepted, with their case kept, as "CSV" shows. "TEXT" fails for
  // its four characters; the rest of the refused ones fail for a dot, a slash, a backslash, a
  // semicolon, a comma or a colon, and the empty text for having nothing.
  const struct {
    const wchar_t* typed;
    bool accepted;
  } cases[] = {
      {L"txt", true},  {L"CSV", true},  {L"X", true},    {L"", false},    {L"TEXT", false}, {L"t.x", false},
      {L"a/b", false}, {L"a;b", false}, {L"a\\b", false}, {L"a,b", false}, {L"a:b", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    messages.clear();
    // A new format for each case, with a name and extension that differ from what is typed, so
    // that a value left alone can be told from a value stored.
    C3rdPartyFormat format;
    format.SetName(L"Old");
    format.SetExtension(L"old");
    CEditCustomTextFormatDlg dialog(&format);
    std::vector<std::function<void()>> steps = {[] { Type(IDC_TF_FORMAT_NAME, L"Survey"); },
                                                [&] { Type(IDC_TF_EXTENSION, c.typed); }, [] { Press(IDOK); }};
    // A refused OK keeps the dialog open, so the run needs a Cancel to end. An accepted one has
    // closed it already, and a further press would have no dialog to go to.
    if (!c.accepted)
      steps.push_back([] { Press(IDCANCEL); });
    const INT_PTR result = RunModal(dialog, steps);
    if (c.accepted) {
      EXPECT_EQ(result, IDOK);
      EXPECT_TRUE(messages.empty());
      EXPECT_EQ(format.Extension(), c.typed);
      EXPECT_EQ(format.Name(), L"Survey");
    } else {
      // The whole vectors are compared, so a second message box, or one with another icon, fails
      // as much as a missing one.
      EXPECT_EQ(result, IDCANCEL);
      EXPECT_EQ(messages, std::vector<std::wstring>{kExtensionInvalid});
      EXPECT_EQ(icons, std::vector<UINT>{MB_ICONSTOP});
      // A refused OK and the Cancel after it leave name and extension as they were.
      EXPECT_EQ(format.Extension(), L"old");
      EXPECT_EQ(format.Name(), L"Old");
    }
    // The messages are cleared at the top of the loop, the icons here at its end. Without this a
    // second refused case would find two stop icons where it expects one.
    icons.clear();
    // The static check must give the same answer as the dialog's OK for the same text.
    EXPECT_EQ(CEditCustomTextFormatDlg::IsValidExtension(c.typed), c.accepted);
  }
}

// The name and the extension are both unacceptable at the first OK, so the one message that
// appears tells which is checked first. With the order turned round, "a;b" would bring the
// extension message instead.
TEST_F(CustomTextFormatDlgs, AnEmptyNameIsRefusedBeforeTheExtension)
{
  C3rdPartyFormat format;
  CEditCustomTextFormatDlg dialog(&format);
  std::wstring caption;
  // Starts at -1, which a message count cannot be, so a step that never ran is not mistaken for an
  // OK without a message.
  int refusedWithoutName = -1;
  const INT_PTR result = RunModal(dialog, {[&] {
                                             caption = Caption();
                                             Type(IDC_TF_EXTENSION, L"a;b");
                                           },
                                           [] { Press(IDOK); }, [&] { refusedWithoutName = int(messages.size()); },
                                           [] { Type(IDC_TF_FORMAT_NAME, L"Stakeout"); },
                                           [] { Type(IDC_TF_EXTENSION, L"stk"); }, [] { Press(IDOK); }});
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(caption, L"Custom format definition");
  EXPECT_EQ(refusedWithoutName, 1);
  EXPECT_EQ(messages, std::vector<std::wstring>{kNullValue});
  EXPECT_EQ(format.Name(), L"Stakeout");
  EXPECT_EQ(format.Extension(), L"stk");
}

// Walks through all three tabs in one run: the lists are read while the first tab is shown, then
// one snapshot of the lists' visibility is taken on opening and one after each click on a tab.
TEST_F(CustomTextFormatDlgs, TheEditorListsEveryEntryOnItsTabAndShowsOneListAtATime)
{
  C3rdPartyFormat format;
  format.SetName(L"Every kind");
  format.SetExtension(L"evk");
  // Types 2 to 19 make 18 entries, with index = type - 2. Type 8, the literal text, is thus at
  // index 6, and type 17 at index 15.
  for (WORD kind = 2; kind <= 19; ++kind)
    format.AddEmptyNEZLineItem(kind);
  // The literal's text sits in the item's own block behind the common fields and is written there
  // directly. The list still shows "Literal text string" for it, since a line names the entry's
  // type and not its content.
  std::memcpy(static_cast<char*>(format.NthNEZLineItem(6)) + CustomFormatEntry::kLiteralOffset, "END", 3);
  // The casts give the braces one element type, which the loop needs because 23 is a plain int
  // beside the enumerators. Type 23 is there as a rule the editor has no name for.
  for (WORD kind : {WORD(party3_RuleSkipHeaderLines), WORD(party3_RuleSkipPrefixedLines), WORD(23)})
    format.AddEmptyImportRule(kind);
  for (WORD kind : {party3_RuleRenumberNullNames, party3_RuleHeaderLine, party3_RuleFooterLine})
    format.AddEmptyExportRule(kind);
  CEditCustomTextFormatDlg dialog(&format);
  std::wstring name, extension;
  std::vector<std::wstring> tabs, items, importRules, exportRules;
  std::vector<int> selections;
  std::vector<std::vector<bool>> shown;
  // Used both as a step of its own and as a call inside the first step. Each call adds one triple
  // in tab order: line items, import rules, export rules.
  const auto visibleLists = [&] {
    shown.push_back({Visible(IDC_TF_LINE_ITEMS), Visible(IDC_TF_IMPORT_RULES), Visible(IDC_TF_EXPORT_RULES)});
  };
  const INT_PTR result = RunModal(
      dialog, {[&] {
                 name = velmora::test::PolylineDialogFixture::Text(IDC_TF_FORMAT_NAME);
                 extension = velmora::test::PolylineDialogFixture::Text(IDC_TF_EXTENSION);
                 HWND tabControl = ActiveItem(IDC_TF_TABS);
                 // TCM_GETITEM fills in what the mask names, copying the tab's text into the
                 // buffer given with its length.
                 for (int t = 0; t < 3; ++t) {
                   wchar_t text[64] = {};
                   TCITEMW item{};
                   item.mask = TCIF_TEXT;
                   item.pszText = text;
                   item.cchTextMax = 64;
                   ::SendMessageW(tabControl, TCM_GETITEMW, static_cast<WPARAM>(t), reinterpret_cast<LPARAM>(&item));
                   tabs.push_back(text);
                 }
                 // The lists answer their messages while hidden, so all three can be read here
                 // although one is on show. This also proves that the editor fills them on opening
                 // and not when their tab is first chosen.
                 items = ListLines(IDC_TF_LINE_ITEMS);
                 importRules = ListLines(IDC_TF_IMPORT_RULES);
                 exportRules = ListLines(IDC_TF_EXPORT_RULES);
                 for (int id : {IDC_TF_LINE_ITEMS, IDC_TF_IMPORT_RULES, IDC_TF_EXPORT_RULES})
                   selections.push_back(Selection(id, LB_GETCURSEL));
                 // The snapshot is taken before the click on the export tab. What that click
                 // changes is read in the next step, after the dialog has had its turn to handle
                 // it.
                 visibleLists();
                 ClickTab(2);
               },
               visibleLists, [] { ClickTab(1); }, visibleLists, [] { ClickTab(0); }, visibleLists,
               [] { Press(IDCANCEL); }});
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(name, L"Every kind");
  EXPECT_EQ(extension, L"evk");
  EXPECT_EQ(tabs, (std::vector<std::wstring>{L"Line items", L"Import rules", L"Export rules"}));
  // One line per entry, so that a line's position is the entry's index; the surface elevation
  // (17) and rule 23 are not made here but still have their line.
  EXPECT_EQ(items, (std::vector<std::wstring>{
                       L"Point name", L"Point description", L"Point northing", L"Point easting", L"Point elevation",
                       L"Point layer name", L"Literal text string", L"Point WGS84 latitude", L"Point WGS84 longitude",
                       L"Point WGS84 height", L"Date/Time", L"Attribute 1", L"Attribute 2", L"Attribute 3",
                       L"Attribute 4", L"Other item (type 17)", L"Attribute 5", L"Attribute 6"}));
  EXPECT_EQ(importRules, (std::vector<std::wstring>{L"Skip header lines", L"Skip prefixed lines", L"Other rule (type 23)"}));
  // The editor names the numbering rule "Point naming rules", while the rule dialog's own type
  // list calls it "Reassign null pt numbers"; the two texts are separate and are checked
  // separately.
  EXPECT_EQ(exportRules, (std::vector<std::wstring>{L"Point naming rules", L"Add line as header", L"Add line as footer"}));
  // Each list opens with its first line selected, so Edit and Delete have something to act on
  // before any click.
  EXPECT_EQ(selections, (std::vector<int>{0, 0, 0}));
  // Four snapshots: on opening, then after tab 2 (export), tab 1 (import) and tab 0 (items). Each
  // has one true value, so no two lists are ever shown over each other here.
  EXPECT_EQ(shown, (std::vector<std::vector<bool>>{
                       {true, false, false}, {false, false, true}, {false, true, false}, {true, false, false}}));
}

TEST_F(CustomTextFormatDlgs, DeleteActsOnTheSelectedLineOfTheVisibleTabOnly)
{
  C3rdPartyFormat format;
  format.SetName(L"Nez");
  format.SetExtension(L"txt");
  AddNez(format);
  format.AddEmptyImportRule(party3_RuleSkipHeaderLines);
  format.AddEmptyExportRule(party3_RuleHeaderLine);
  format.AddEmptyExportRule(party3_RuleFooterLine);
  CEditCustomTextFormatDlg dialog(&format);
  std::vector<std::wstring> itemsAfter, exportAfter, importAfter;
  const INT_PTR result = RunModal(dialog, {[] { ClickLine(IDC_TF_LINE_ITEMS, 2); }, [] { Press(IDC_TF_DELETE); },
                                           [&] { itemsAfter = ListLines(IDC_TF_LINE_ITEMS); },
                                           [] { ClickTab(2); }, [] { ClickLine(IDC_TF_EXPORT_RULES, 0); },
                                           [] { Press(IDC_TF_DELETE); },
                                           [&] {
                                             // The hidden import list is read together with the
                                             // export list to show that it kept its rule through a
                                             // Delete on another tab.
                                             exportAfter = ListLines(IDC_TF_EXPORT_RULES);
                                             importAfter = ListLines(IDC_TF_IMPORT_RULES);
                                           },
                                           // No line selected after the refill: Delete does nothing.
                                           [] { Press(IDC_TF_DELETE); }, [] { Press(IDOK); }});
  EXPECT_EQ(result, IDOK);
  EXPECT_TRUE(messages.empty()); // no confirmation
  EXPECT_EQ(itemsAfter, (std::vector<std::wstring>{L"Point name", L"Point northing", L"Point elevation"}));
  EXPECT_EQ(exportAfter, (std::vector<std::wstring>{L"Add line as footer"}));
  EXPECT_EQ(importAfter, (std::vector<std::wstring>{L"Skip header lines"}));
  ASSERT_EQ(format.NumberOfNEZLineItems(), 3);
  EXPECT_EQ(format.NthNEZLineItemType(1), party3_ItemNorthing);
  // One export rule is left after two further presses of Delete on that tab. Had the refill
  // selected the remaining line, the second press would have removed the footer and this count
  // would be 0.
  ASSERT_EQ(format.NumberOfExportRules(), 1);
  EXPECT_EQ(format.NthExportRuleType(0), party3_RuleFooterLine);
  EXPECT_EQ(format.NumberOfImportRules(), 1);
}

// No click comes before Delete: the first line is selected when the editor opens. The OK that
// follows shows that a name and a valid extension are enough, and that a format may have no line
// items.
TEST_F(CustomTextFormatDlgs, DeletingTheOnlyItemLeavesAFormatWithoutItemsThatOkStillAccepts)
{
  C3rdPartyFormat format;
  format.SetName(L"One");
  format.SetExtension(L"one");
  format.AddEmptyNEZLineItem(party3_ItemName);
  CEditCustomTextFormatDlg dialog(&format);
  // An empty list reads as an empty vector, the same as a variable that was never set. The marker
  // makes a skipped step fail the check below.
  std::vector<std::wstring> after{L"<not read>"};
  const INT_PTR result = RunModal(dialog, {[] { Press(IDC_TF_DELETE); }, [&] { after = ListLines(IDC_TF_LINE_ITEMS); },
                                           [] { Press(IDOK); }});
  EXPECT_EQ(result, IDOK);
  EXPECT_TRUE(after.empty());
  EXPECT_EQ(format.NumberOfNEZLineItems(), 0);
  EXPECT_TRUE(messages.empty());
}

// The name and extension are written to the format on the editor's OK, but the item dialog's OK
// adds its item to the format at once. Cancelling the editor therefore drops the typed name while
// the new item stays.
TEST_F(CustomTextFormatDlgs, CancelKeepsNameAndExtensionButNotTheItemDialogsWork)
{
  C3rdPartyFormat format;
  format.SetName(L"Before");
  format.SetExtension(L"bef");
  CEditCustomTextFormatDlg dialog(&format);
  // The editor hands these defaults on to the line-item dialogs it opens, as RunItem does when it
  // opens that dialog directly.
  dialog.m_pItemDefaults = &defaults;
  std::wstring itemCaption;
  std::vector<std::wstring> after;
  // The two closing presses go to different dialogs: the OK ends the item dialog and adds the
  // layer name, the Cancel then ends the editor. The list is read between them, when the editor
  // has refilled it with the new item.
  const INT_PTR result =
      RunModal(dialog, {[] { Type(IDC_TF_FORMAT_NAME, L"After"); }, [] { Press(IDC_TF_ADD); },
                        [&] {
                          itemCaption = Caption();
                          Choose(IDC_TF_ITEM_TYPE, 5); // Point layer name
                        },
                        [] { Press(IDOK); }, [&] { after = ListLines(IDC_TF_LINE_ITEMS); }, [] { Press(IDCANCEL); }});
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(itemCaption, L"Line item");
  EXPECT_EQ(after, std::vector<std::wstring>{L"Point layer name"});
  EXPECT_EQ(format.Name(), L"Before");
  EXPECT_EQ(format.Extension(), L"bef");
  // The item stays in the object, which the opener discards after Cancel.
  ASSERT_EQ(format.NumberOfNEZLineItems(), 1);
  EXPECT_EQ(format.NthNEZLineItemType(0), party3_ItemLayer);
}

// Covers both ways into the dialogs, a double click on an item and the Edit button on a rule, and
// checks by the window titles that the dialog opened belongs to the tab on show.
TEST_F(CustomTextFormatDlgs, EditAndADoubleClickOpenTheTabsDialogOnTheSelectedLine)
{
  C3rdPartyFormat format;
  format.SetName(L"Nez");
  format.SetExtension(L"txt");
  AddNez(format);
  // The block of a "skip header lines" rule is its line count as four bytes, lowest first, so this
  // is 4, and the rule dialog shows "4".
  const unsigned char count[4] = {4, 0, 0, 0};
  format.AddImportRule(party3_RuleSkipHeaderLines, count);
  CEditCustomTextFormatDlg dialog(&format);
  dialog.m_pItemDefaults = &defaults;
  std::vector<std::wstring> captions;
  std::wstring itemType, precision, lines;
  bool editedWithoutSelection = false;
  const INT_PTR result = RunModal(
      dialog, {[] { ClickLine(IDC_TF_LINE_ITEMS, 2, true); },
               [&] {
                 captions.push_back(Caption());
                 itemType = ListLines(IDC_TF_ITEM_TYPE).at(std::size_t(Selection(IDC_TF_ITEM_TYPE, CB_GETCURSEL)));
                 precision = Text(IDC_TF_PRECISION);
                 // The precision was 3 from AddNez, so the 1 typed here can be found again in
                 // entry 2 while its neighbour, entry 1, must still have 3.
                 Type(IDC_TF_PRECISION, L"1");
               },
               [] { Press(IDOK); },
               // The refilled list has no selection: Edit opens nothing.
               [] { Press(IDC_TF_EDIT); },
               [&] { editedWithoutSelection = Caption() != L"Custom format definition"; },
               [] { ClickTab(1); }, [] { ClickLine(IDC_TF_IMPORT_RULES, 0); }, [] { Press(IDC_TF_EDIT); },
               [&] {
                 captions.push_back(Caption());
                 lines = Text(IDC_TF_LINES);
               },
               [] { Press(IDCANCEL); }, [] { Press(IDOK); }});
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(captions, (std::vector<std::wstring>{L"Line item", L"Import rule"}));
  EXPECT_EQ(itemType, L"Point easting");
  EXPECT_EQ(precision, L"3");
  EXPECT_FALSE(editedWithoutSelection);
  EXPECT_EQ(lines, L"4");
  // Still four items: an OK on an existing item changes it where it stands and neither adds a copy
  // nor moves it.
  ASSERT_EQ(format.NumberOfNEZLineItems(), 4);
  EXPECT_EQ(format.NthNEZLineItemType(2), party3_ItemEasting);
  EXPECT_EQ(format.NthNEZLineItemPrecision(2), 1);
  EXPECT_EQ(format.NthNEZLineItemPrecision(1), 3);
  EXPECT_TRUE(messages.empty());
}

// A format made from nothing through the editor (its buttons, the item and rule dialogs and
// their keys) is written, read back, passed through the editor's OK untouched, and written
// again to the same bytes.
TEST_F(CustomTextFormatDlgs, ANewFormatIsWrittenReadAndWrittenAgainByteForByte)
{
  C3rdPartyFormat format;
  {
    CEditCustomTextFormatDlg dialog(&format);
    dialog.m_pItemDefaults = &defaults;
    std::vector<std::function<void()>> steps = {[] { Type(IDC_TF_FORMAT_NAME, L"Stakeout CSV"); },
                                                [] { Type(IDC_TF_EXTENSION, L"csv"); }};
    // Queues the steps for one entry: the editor's Add button, the fields to fill in, and the
    // entry dialog's OK. Add opens the dialog of the tab on show at that time, so the ClickTab
    // steps pushed between calls decide whether an item, an import rule or an export rule is made.
    const auto add = [&](std::vector<std::function<void()>> inner) {
      steps.push_back([] { Press(IDC_TF_ADD); });
      steps.insert(steps.end(), inner.begin(), inner.end());
      steps.push_back([] { Press(IDOK); });
    };
    // Name, comma; northing and easting fixed 12 wide, right, 3 decimals; elevation 2 decimals,
    // nothing after; a literal.
    add({[] { Choose(IDC_TF_APPEND, 0); }});
    // The first fixed item makes "fixed" the default of the next new one, which starts ticked.
    add({[] { Choose(IDC_TF_ITEM_TYPE, 2); }, [] { Choose(IDC_TF_APPEND, 1); }, [] { Press(IDC_TF_FIXED_WIDTH); },
         [] { Choose(IDC_TF_JUSTIFIED, 1); }, [] { Type(IDC_TF_WIDTH, L"12"); }, [] { Type(IDC_TF_PRECISION, L"3"); }});
    // Neither the tick box nor the delimiter is touched here: fixed width and the trailing space
    // come from the defaults that the northing's OK left. Pressing the box again would untick it.
    // The width is typed, as it is not among those carried over.
    add({[] { Choose(IDC_TF_ITEM_TYPE, 3); }, [] { Type(IDC_TF_WIDTH, L"12"); }, [] { Type(IDC_TF_PRECISION, L"3"); }});
    // Here the press takes the tick away, since the easting left fixed width as the default. Entry
    // 3 of the delimiter list is "Nothing", stored as a zero byte.
    add({[] { Choose(IDC_TF_ITEM_TYPE, 4); }, [] { Choose(IDC_TF_APPEND, 3); }, [] { Press(IDC_TF_FIXED_WIDTH); },
         [] { Type(IDC_TF_PRECISION, L"2"); }});
    // The literal starts free and with no delimiter, both taken over from the elevation before it.
    add({[] { Choose(IDC_TF_ITEM_TYPE, 6); }, [] { Type(IDC_TF_TEXT, L";end"); }});
    steps.push_back([] { ClickTab(1); });
    // A new import rule starts as "Skip header lines", so its type need not be chosen. The export
    // tab works likewise: its first type is the numbering rule, given 500 below.
    add({[] { Type(IDC_TF_LINES, L"2"); }});
    add({[] { Choose(IDC_TF_RULE_TYPE, 1); }, [] { Type(IDC_TF_PREFIX, L"#"); }});
    steps.push_back([] { ClickTab(2); });
    add({[] { Type(IDC_TF_START_NUMBER, L"500"); }});
    add({[] { Choose(IDC_TF_RULE_TYPE, 1); }, [] { Type(IDC_TF_LINE, L"Name,North,East,Elev"); }});
    add({[] { Choose(IDC_TF_RULE_TYPE, 2); }, [] { Type(IDC_TF_LINE, L"End of points"); }});
    // This OK closes the editor itself and stores the name and extension; the ones before it each
    // closed an item or rule dialog.
    steps.push_back([] { Press(IDOK); });
    ASSERT_EQ(RunModal(dialog, steps), IDOK);
  }
  EXPECT_TRUE(messages.empty());
  ASSERT_EQ(format.NumberOfNEZLineItems(), 5);
  // The name shows no precision field, yet its block holds the 3 from the defaults, and right
  // justification although it is free. The comma was the one setting chosen for it.
  EXPECT_EQ(BlockOf(format.NthNEZLineItem(0), 13), ItemBlock(C3rdPartyFormat::kDelimited, 1, ',', 3));
  EXPECT_EQ(BlockOf(format.NthNEZLineItem(1), 13), ItemBlock(12, 1, ' ', 3));
  EXPECT_EQ(BlockOf(format.NthNEZLineItem(2), 13), ItemBlock(12, 1, ' ', 3));
  EXPECT_EQ(BlockOf(format.NthNEZLineItem(3), 13), ItemBlock(C3rdPartyFormat::kDelimited, 1, '\0', 2));
  EXPECT_EQ(format.NthNEZLineItemType(4), party3_ItemText);
  EXPECT_STREQ(static_cast<const char*>(format.NthNEZLineItem(4)) + CustomFormatEntry::kLiteralOffset, ";end");
  ASSERT_EQ(format.NumberOfImportRules(), 2);
  ASSERT_EQ(format.NumberOfExportRules(), 3);
  EXPECT_EQ(format.NthExportRuleType(1), party3_RuleHeaderLine);

  const CString first = Path("first.fd3");
  party3_Error error = party3_NoError;
  ASSERT_TRUE(format.Write(first, &error));
  const std::string written = FileBytes(files.Folder() / "first.fd3");
  // The written file also serves as a starting input for fuzzing the reader of this format.
  testsupport::LeaveFuzzSeed("wendlo-fd3", "editor_stakeout.fd3", written);

  // The second half works on a separate object, so what the editor shows and what is written next
  // can come from the file alone.
  C3rdPartyFormat reread;
  ASSERT_TRUE(reread.Read(first, &error));
  {
    CEditCustomTextFormatDlg dialog(&reread);
    std::vector<std::wstring> items;
    ASSERT_EQ(RunModal(dialog, {[&] { items = ListLines(IDC_TF_LINE_ITEMS); }, [] { Press(IDOK); }}), IDOK);
    EXPECT_EQ(items, (std::vector<std::wstring>{L"Point name", L"Point northing", L"Point easting", L"Point elevation",
                                                L"Literal text string"}));
  }
  const CString second = Path("second.fd3");
  ASSERT_TRUE(reread.Write(second, &error));
  // Identical bytes mean that neither Read nor an OK on an untouched editor loses or reorders
  // anything the file holds, the rules included.
  EXPECT_EQ(FileBytes(files.Folder() / "second.fd3"), written);

  // The format reads and writes point lines as built.
  std::string line;
  const geo_nee nee{1234.5, 678.25, 12.345};
  ASSERT_TRUE(reread.FormatNEZLine(line, L"P1", L"", L"", &nee, nullptr, 0, nullptr));
  // After "P1" and its comma, 1234.500 has 8 characters and gets 4 spaces in front for a width of
  // 12; 678.250 has 7 and gets 5. The fixed items write no delimiter though their blocks hold a
  // space, so the elevation, rounded to 12.35, follows the easting directly, and then the literal.
  EXPECT_EQ(line, "P1,    1234.500     678.25012.35;end");
}

// ----- The line-item dialog ---------------------------------------------------------------------------

TEST_F(CustomTextFormatDlgs, PrecisionIsRequiredOnlyForCoordinatesAndHeight)
{
  // The first column counts lines of the type list, not type numbers: 2, 3 and 4 are northing,
  // easting and elevation, 9 is the WGS84 height, 0 the name and 7 the latitude. For the first
  // four an empty or negative precision is refused and 0 is valid; for the name and the latitude
  // the empty field does not matter.
  const struct {
    int typeItem; // entry of the type list
    const wchar_t* precision;
    bool accepted;
  } cases[] = {
      {2, L"", false}, {2, L"-1", false}, {2, L"0", true},  {3, L"", false}, {4, L"", false},
      {9, L"", false}, {9, L"0", true},   {9, L"7", true},  {0, L"", true},  {7, L"", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_wstring(c.typeItem) + L" " + c.precision);
    messages.clear();
    C3rdPartyFormat format;
    // The type is chosen first, because it decides whether OK looks at the precision at all.
    std::vector<std::function<void()>> steps = {[&] { Choose(IDC_TF_ITEM_TYPE, c.typeItem); },
                                                [&] { Type(IDC_TF_PRECISION, c.precision); }, [] { Press(IDOK); }};
    if (!c.accepted)
      steps.push_back([] { Press(IDCANCEL); });
    const INT_PTR result = RunItem(format, -1, steps);
    if (c.accepted) {
      EXPECT_EQ(result, IDOK);
      EXPECT_TRUE(messages.empty());
      ASSERT_EQ(format.NumberOfNEZLineItems(), 1);
    } else {
      EXPECT_EQ(result, IDCANCEL);
      EXPECT_EQ(messages, std::vector<std::wstring>{kPrecisionInvalid});
      // A refused OK must not leave a half-made item behind; the format is still empty after the
      // Cancel.
      EXPECT_EQ(format.NumberOfNEZLineItems(), 0);
    }
  }
}

TEST_F(CustomTextFormatDlgs, AFixedWidthMustBeAtLeastOneAndAFreeItemIsStoredAsDelimited)
{
  // The last column is the width expected in the block, and is not read for refused cases. Fixed
  // items need 1 or more; free ones ignore the width field and store the kDelimited marker
  // instead, even when the field holds nothing or 0.
  const struct {
    bool fixed;
    const wchar_t* width;
    bool accepted;
    std::int32_t stored;
  } cases[] = {
      {true, L"", false, 0},   {true, L"0", false, 0}, {true, L"-4", false, 0},
      {true, L"1", true, 1},   {true, L"40", true, 40},
      {false, L"", true, C3rdPartyFormat::kDelimited}, {false, L"0", true, C3rdPartyFormat::kDelimited},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::wstring(c.fixed ? L"fixed " : L"free ") + c.width);
    messages.clear();
    // An accepted fixed item sets this default to 1. Without the reset the next new item would
    // open ticked, and the press meant to tick the box would untick it.
    defaults.fixedWidth = 0; // each new item starts free
    C3rdPartyFormat format;
    std::vector<std::function<void()>> steps;
    if (c.fixed)
      steps.push_back([] { Press(IDC_TF_FIXED_WIDTH); });
    else
      // The width typed while fixed stays in the (then disabled) field.
      steps.insert(steps.end(), {[] { Press(IDC_TF_FIXED_WIDTH); }, [&] { Type(IDC_TF_WIDTH, L"25"); },
                                 [] { Press(IDC_TF_FIXED_WIDTH); }});
    steps.push_back([&] { Type(IDC_TF_WIDTH, c.width); });
    steps.push_back([] { Press(IDOK); });
    if (!c.accepted)
      steps.push_back([] { Press(IDCANCEL); });
    const INT_PTR result = RunItem(format, -1, steps);
    if (!c.accepted) {
      EXPECT_EQ(result, IDCANCEL);
      EXPECT_EQ(messages, std::vector<std::wstring>{kWidthInvalid});
      EXPECT_EQ(format.NumberOfNEZLineItems(), 0);
      continue;
    }
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(messages.empty());
    ASSERT_EQ(format.NumberOfNEZLineItems(), 1);
    EXPECT_EQ(format.NthNEZLineItemWidth(0), c.stored);
  }
}

// Reads the opening state in the first step, then changes delimiter, justification, tick and
// width, and finally compares the new item's block and the shared defaults with those choices.
TEST_F(CustomTextFormatDlgs, ANewItemStartsFromTheDefaultsAndOkUpdatesAllButThePrecision)
{
  C3rdPartyFormat format;
  std::wstring type, append, justified, width, precision;
  // These flags start with the opposite of the value expected later, so that a step that does not
  // run makes its check fail.
  bool fixed = true, widthEnabled = true, justifiedEnabled = true, precisionShown = true, textShown = true;
  bool widthEnabledAfterTick = false;
  std::vector<std::wstring> types, appends, justifications;
  const INT_PTR result = RunItem(
      format, -1,
      {[&] {
         types = ListLines(IDC_TF_ITEM_TYPE);
         appends = ListLines(IDC_TF_APPEND);
         justifications = ListLines(IDC_TF_JUSTIFIED);
         type = types.at(std::size_t(Selection(IDC_TF_ITEM_TYPE, CB_GETCURSEL)));
         append = appends.at(std::size_t(Selection(IDC_TF_APPEND, CB_GETCURSEL)));
         justified = justifications.at(std::size_t(Selection(IDC_TF_JUSTIFIED, CB_GETCURSEL)));
         fixed = ::SendMessageW(ActiveItem(IDC_TF_FIXED_WIDTH), BM_GETCHECK, 0, 0) == BST_CHECKED;
         width = Text(IDC_TF_WIDTH);
         precision = Text(IDC_TF_PRECISION);
         // Joined with "or" because the expected answer is false: one enabled control of the pair
         // is enough to fail. Where true is expected, as after the tick, the pair is joined with
         // "and".
         widthEnabled = Enabled(IDC_TF_WIDTH) || Enabled(IDC_TF_WIDTH_LABEL);
         justifiedEnabled = Enabled(IDC_TF_JUSTIFIED) || Enabled(IDC_TF_JUSTIFIED_LABEL);
         precisionShown = Visible(IDC_TF_PRECISION) || Visible(IDC_TF_PRECISION_LABEL);
         textShown = Visible(IDC_TF_TEXT) || Visible(IDC_TF_TEXT_LABEL);
         // The tick comes last in this step, after the initial states have been read; the controls
         // it enables are looked at in the next step.
         Press(IDC_TF_FIXED_WIDTH);
       },
       [&] {
         widthEnabledAfterTick = Enabled(IDC_TF_WIDTH) && Enabled(IDC_TF_JUSTIFIED_LABEL);
         Choose(IDC_TF_APPEND, 0); // comma
       },
       [] { Choose(IDC_TF_JUSTIFIED, 0); }, // left
       [] { Type(IDC_TF_WIDTH, L"8"); }, [] { Press(IDOK); }});
  EXPECT_EQ(result, IDOK);
  // There are 17 entries, without the type 17 that the editor lists for a format that has one. Up
  // to "Attribute 4" an entry's position is its type - 2; from there it is type - 3, as "Attribute
  // 5" is type 18 at position 15.
  EXPECT_EQ(types, (std::vector<std::wstring>{L"Point name", L"Point description", L"Point northing", L"Point easting",
                                              L"Point elevation", L"Point layer name", L"Literal text string",
                                              L"Point WGS84 latitude", L"Point WGS84 longitude", L"Point WGS84 height",
                                              L"Date/Time", L"Attribute 1", L"Attribute 2", L"Attribute 3",
                                              L"Attribute 4", L"Attribute 5", L"Attribute 6"}));
  EXPECT_EQ(appends, (std::vector<std::wstring>{L"Trailing comma", L"Trailing space", L"Trailing tab", L"Nothing"}));
  EXPECT_EQ(justifications, (std::vector<std::wstring>{L"Left", L"Right", L"None"}));
  EXPECT_EQ(type, L"Point name");
  EXPECT_EQ(append, L"Trailing tab");
  EXPECT_EQ(justified, L"Right");
  EXPECT_FALSE(fixed);
  EXPECT_EQ(width, L"");
  EXPECT_EQ(precision, L"3");
  EXPECT_FALSE(widthEnabled);
  EXPECT_FALSE(justifiedEnabled);
  EXPECT_FALSE(precisionShown);
  EXPECT_FALSE(textShown);
  EXPECT_TRUE(widthEnabledAfterTick);
  ASSERT_EQ(format.NumberOfNEZLineItems(), 1);
  // Width 8, "Left" stored as -1, the comma, and the 3 decimals from the defaults, which stay in
  // the block although a name does not show them.
  EXPECT_EQ(BlockOf(format.NthNEZLineItem(0), 13), ItemBlock(8, -1, ',', 3));
  // The delimiter, the justification and the fixed-width tick of the accepted item become the
  // defaults for the next one. The tick is kept as 1, without the width of 8.
  EXPECT_EQ(defaults.delimiter, ',');
  EXPECT_EQ(defaults.justification, -1);
  EXPECT_EQ(defaults.fixedWidth, 1);
  EXPECT_EQ(defaults.precision, 3);
}

TEST_F(CustomTextFormatDlgs, TheTypeShowsPrecisionOrText)
{
  // One line per type tried: the entry of the type list, then whether the precision and the text
  // are expected to show. No type shows both, and the name, the layer and the latitude are among
  // those that show neither.
  const struct {
    int typeItem;
    bool precision;
    bool text;
  } cases[] = {{0, false, false}, {1, false, false}, {2, true, false}, {3, true, false},  {4, true, false},
               {5, false, false}, {6, false, true},  {7, false, false}, {9, true, false}, {10, false, false},
               {16, false, false}};
  C3rdPartyFormat format;
  std::vector<std::function<void()>> steps;
  std::vector<std::vector<bool>> shown;
  for (const auto& c : cases) {
    // The steps run after this loop has ended. Capturing by reference still works because `c`
    // refers to an element of `cases`, which lives until the end of the test.
    steps.push_back([&] { Choose(IDC_TF_ITEM_TYPE, c.typeItem); });
    // The visibility is read in a step of its own, after the dialog has dealt with the selection
    // change made by the keys.
    steps.push_back([&] {
      shown.push_back({Visible(IDC_TF_PRECISION_LABEL), Visible(IDC_TF_PRECISION), Visible(IDC_TF_TEXT_LABEL),
                       Visible(IDC_TF_TEXT)});
    });
  }
  steps.push_back([] { Press(IDCANCEL); });
  EXPECT_EQ(RunItem(format, -1, steps), IDCANCEL);
  // Has to stop the test when it fails, since the loop below uses the same index for both arrays.
  ASSERT_EQ(shown.size(), std::size(cases));
  for (std::size_t i = 0; i < shown.size(); ++i) {
    SCOPED_TRACE(cases[i].typeItem);
    // Each field is expected to appear and disappear together with its label.
    EXPECT_EQ(shown[i], (std::vector<bool>{cases[i].precision, cases[i].precision, cases[i].text, cases[i].text}));
  }
  EXPECT_EQ(format.NumberOfNEZLineItems(), 0); // Cancel adds nothing
}

TEST_F(CustomTextFormatDlgs, ALiteralKeepsAtMostThirtyTwoCharacters)
{
  // The text has 40 characters: three groups of ten and "++" make the 32 that are kept, and
  // "overflow" is the part to be cut.
  const std::wstring longText = L"0123456789abcdefghijABCDEFGHIJ++overflow";
  C3rdPartyFormat format;
  ASSERT_EQ(RunItem(format, -1, {[] { Choose(IDC_TF_ITEM_TYPE, 6); }, [&] { Type(IDC_TF_TEXT, longText.c_str()); },
                                 [] { Press(IDOK); }}),
            IDOK);
  ASSERT_EQ(format.NumberOfNEZLineItems(), 1);
  EXPECT_EQ(format.NthNEZLineItemType(0), party3_ItemText);
  const char* literal = static_cast<const char*>(format.NthNEZLineItem(0)) + CustomFormatEntry::kLiteralOffset;
  // Reading 33 bytes takes in the one after the text, which must be zero: the limit of 32 leaves
  // room for a terminator.
  EXPECT_EQ(std::string(literal, 33), std::string("0123456789abcdefghijABCDEFGHIJ++") + '\0');

  // Opened again, the literal shows and a shorter text leaves no rest of the longer one.
  std::wstring shown;
  ASSERT_EQ(RunItem(format, 0, {[&] {
                                  shown = Text(IDC_TF_TEXT);
                                  Type(IDC_TF_TEXT, L"ab");
                                },
                                [] { Press(IDOK); }}),
            IDOK);
  EXPECT_EQ(shown, L"0123456789abcdefghijABCDEFGHIJ++");
  // The pointer is fetched again because the second OK may have replaced the item's block, which
  // would leave the old pointer dangling. The "ab" and 31 zeros fill the same 33 bytes, so no
  // character of the longer text is left behind.
  EXPECT_EQ(std::string(literal = static_cast<const char*>(format.NthNEZLineItem(0)) + CustomFormatEntry::kLiteralOffset, 33),
            std::string("ab") + std::string(31, '\0'));
}

// Two items are set up so that a mix-up of indexes shows: the second is opened first and
// cancelled, then the first is opened, read and given another type.
TEST_F(CustomTextFormatDlgs, AnExistingItemShowsItsFieldsAndATypeChangeReplacesItsBlock)
{
  C3rdPartyFormat format;
  format.AddEmptyNEZLineItem(party3_ItemText);
  format.SetNthNEZLineItem(0, 6, 1, ' ', 4);
  std::memcpy(static_cast<char*>(format.NthNEZLineItem(0)) + CustomFormatEntry::kLiteralOffset, "XYZ", 3);
  format.AddEmptyNEZLineItem(party3_ItemHeight);
  format.SetNthNEZLineItem(1, C3rdPartyFormat::kDelimited, 0, '\t', 5);
  std::wstring type, append, justified, width, text, heightWidth, heightPrecision;
  bool fixed = false, heightFixed = true;
  ASSERT_EQ(RunItem(format, 1, {[&] {
                                  heightWidth = Text(IDC_TF_WIDTH);
                                  heightPrecision = Text(IDC_TF_PRECISION);
                                  heightFixed = ::SendMessageW(ActiveItem(IDC_TF_FIXED_WIDTH), BM_GETCHECK, 0, 0) == BST_CHECKED;
                                  Press(IDCANCEL);
                                }}),
            IDCANCEL);
  // A free item holds the kDelimited marker as its width; the dialog shows an empty field for it
  // and not the marker's number.
  EXPECT_EQ(heightWidth, L"");
  EXPECT_EQ(heightPrecision, L"5");
  EXPECT_FALSE(heightFixed);

  ASSERT_EQ(RunItem(format, 0, {[&] {
                                  type = ListLines(IDC_TF_ITEM_TYPE).at(std::size_t(Selection(IDC_TF_ITEM_TYPE, CB_GETCURSEL)));
                                  append = ListLines(IDC_TF_APPEND).at(std::size_t(Selection(IDC_TF_APPEND, CB_GETCURSEL)));
                                  justified = ListLines(IDC_TF_JUSTIFIED).at(std::size_t(Selection(IDC_TF_JUSTIFIED, CB_GETCURSEL)));
                                  width = Text(IDC_TF_WIDTH);
                                  text = Text(IDC_TF_TEXT);
                                  fixed = ::SendMessageW(ActiveItem(IDC_TF_FIXED_WIDTH), BM_GETCHECK, 0, 0) == BST_CHECKED;
                                  // Chosen last, after the fields have been read, as the type
                                  // change hides the text field.
                                  Choose(IDC_TF_ITEM_TYPE, 5); // the layer name
                                },
                                [] { Press(IDOK); }}),
            IDOK);
  EXPECT_EQ(type, L"Literal text string");
  EXPECT_EQ(append, L"Trailing space");
  EXPECT_EQ(justified, L"Right");
  EXPECT_EQ(width, L"6");
  EXPECT_EQ(text, L"XYZ");
  EXPECT_TRUE(fixed);
  ASSERT_EQ(format.NumberOfNEZLineItems(), 2);
  EXPECT_EQ(format.NthNEZLineItemType(0), party3_ItemLayer);
  // The layer's block: the fields as shown, no room left for the old text.
  EXPECT_EQ(format.ToBytes().find("XYZ"), std::string::npos);
  // The new block takes the width, justification, delimiter and precision from the dialog's
  // fields. The precision of 4 survives although neither the literal nor the layer shows it.
  EXPECT_EQ(BlockOf(format.NthNEZLineItem(0), 13), ItemBlock(6, 1, ' ', 4));
  EXPECT_EQ(format.NthNEZLineItemType(1), party3_ItemHeight);
}

// The dialog's list does not offer surface elevation for new items, but an existing one gets an
// entry with its type number. OK can then store the item without turning it into another type.
TEST_F(CustomTextFormatDlgs, AnItemOfATypeThisDialogDoesNotMakeKeepsItsType)
{
  C3rdPartyFormat format;
  format.AddEmptyNEZLineItem(party3_ItemSurfaceElevation);
  format.SetNthNEZLineItem(0, C3rdPartyFormat::kDelimited, 0, ';', 2);
  std::wstring type, append;
  ASSERT_EQ(RunItem(format, 0, {[&] {
                                  type = ListLines(IDC_TF_ITEM_TYPE).at(std::size_t(Selection(IDC_TF_ITEM_TYPE, CB_GETCURSEL)));
                                  // A delimiter the list does not offer selects its first entry.
                                  append = ListLines(IDC_TF_APPEND).at(std::size_t(Selection(IDC_TF_APPEND, CB_GETCURSEL)));
                                  Press(IDOK);
                                }}),
            IDOK);
  EXPECT_EQ(type, L"Other item (type 17)");
  EXPECT_EQ(append, L"Trailing comma");
  EXPECT_EQ(format.NthNEZLineItemType(0), party3_ItemSurfaceElevation);
  // The block was set with ';', which the delimiter list does not have. The list falls back to its
  // first entry, and OK stores what the list shows, so the byte is now a comma; the other fields
  // are as before.
  EXPECT_EQ(BlockOf(format.NthNEZLineItem(0), 13), ItemBlock(C3rdPartyFormat::kDelimited, 0, ',', 2));
}

// ----- The rule dialogs ---------------------------------------------------------------------------------

TEST_F(CustomTextFormatDlgs, ImportRulesRefuseNoLinesAndAnEmptyPrefix)
{
  C3rdPartyFormat format;
  std::wstring caption, lines;
  std::vector<std::wstring> rules;
  bool linesShown = false, prefixShown = true, typeEnabled = false;
  // The number of messages after each refused OK. The values 1 and 2 show that each attempt
  // brought one message, which the final list alone would not tell.
  std::vector<std::size_t> refusals;
  {
    CEditCustomFormatImportRuleDlg dialog(&format, -1);
    ASSERT_EQ(RunModal(dialog, {[&] {
                                  caption = Caption();
                                  rules = ListLines(IDC_TF_RULE_TYPE);
                                  lines = Text(IDC_TF_LINES);
                                  linesShown = Visible(IDC_TF_LINES) && Visible(IDC_TF_LINES_LABEL);
                                  prefixShown = Visible(IDC_TF_PREFIX) || Visible(IDC_TF_PREFIX_LABEL);
                                  typeEnabled = Enabled(IDC_TF_RULE_TYPE);
                                  // A new rule opens with "0" in the field, so an OK without
                                  // typing anything is refused, and so is the emptied field tried
                                  // next.
                                  Press(IDOK); // 0 lines
                                },
                                [&] { refusals.push_back(messages.size()); }, [] { Type(IDC_TF_LINES, L""); },
                                [] { Press(IDOK); }, [&] { refusals.push_back(messages.size()); },
                                [] { Type(IDC_TF_LINES, L"3"); }, [] { Press(IDOK); }}),
              IDOK);
  }
  EXPECT_EQ(caption, L"Import rule");
  EXPECT_EQ(rules, (std::vector<std::wstring>{L"Skip header lines", L"Skip prefixed lines"}));
  EXPECT_EQ(lines, L"0");
  EXPECT_TRUE(linesShown);
  EXPECT_FALSE(prefixShown);
  EXPECT_TRUE(typeEnabled);
  EXPECT_EQ(refusals, (std::vector<std::size_t>{1, 2}));
  EXPECT_EQ(messages, (std::vector<std::wstring>{kLinesInvalid, kLinesInvalid}));
  ASSERT_EQ(format.NumberOfImportRules(), 1);
  // The length is given because the expected bytes contain zeros, at which a string made from the
  // bare literal would end. The count is four bytes, lowest first.
  EXPECT_EQ(BlockOf(format.NthImportRule(0), 4), std::string("\3\0\0\0", 4));

  messages.clear();
  {
    CEditCustomFormatImportRuleDlg dialog(&format, -1);
    // The second new rule is switched to the prefix type, which swaps the visible field. The flags
    // still hold the first dialog's values, the opposite of what is expected here, so they prove
    // that this step ran.
    ASSERT_EQ(RunModal(dialog, {[] { Choose(IDC_TF_RULE_TYPE, 1); },
                                [&] {
                                  prefixShown = Visible(IDC_TF_PREFIX) && Visible(IDC_TF_PREFIX_LABEL);
                                  linesShown = Visible(IDC_TF_LINES) || Visible(IDC_TF_LINES_LABEL);
                                  Press(IDOK);
                                },
                                [] { Type(IDC_TF_PREFIX, L"0123456789abcdefghijABCDEFGHIJ++more"); },
                                [] { Press(IDOK); }}),
              IDOK);
  }
  EXPECT_TRUE(prefixShown);
  EXPECT_FALSE(linesShown);
  EXPECT_EQ(messages, std::vector<std::wstring>{kPrefixInvalid});
  ASSERT_EQ(format.NumberOfImportRules(), 2);
  EXPECT_EQ(format.NthImportRuleType(1), party3_RuleSkipPrefixedLines);
  // The typed prefix is 36 characters long; 32 are kept and the 33rd byte of the block is the
  // terminating zero, as with a literal.
  EXPECT_EQ(BlockOf(format.NthImportRule(1), 33), std::string("0123456789abcdefghijABCDEFGHIJ++") + '\0');
}

// The type list of an existing rule is disabled, and OK checks the type once more for a selection
// changed in another way. The first half edits a count, the second tries the type change on an
// import rule and then on an export rule.
TEST_F(CustomTextFormatDlgs, AnExistingRuleIsEditedInPlaceAndKeepsItsType)
{
  C3rdPartyFormat format;
  const unsigned char count[4] = {7, 0, 0, 0};
  format.AddImportRule(party3_RuleSkipHeaderLines, count);
  const char skipped[33] = "//"; // the rule's whole 33-byte block
  format.AddImportRule(party3_RuleSkipPrefixedLines, skipped);
  std::wstring lines, prefix;
  bool typeEnabled = true;
  {
    CEditCustomFormatImportRuleDlg dialog(&format, 0);
    ASSERT_EQ(RunModal(dialog, {[&] {
                                  lines = Text(IDC_TF_LINES);
                                  typeEnabled = Enabled(IDC_TF_RULE_TYPE);
                                  Type(IDC_TF_LINES, L"12");
                                },
                                [] { Press(IDOK); }}),
              IDOK);
  }
  {
    CEditCustomFormatImportRuleDlg dialog(&format, 1);
    // Entry 0 is the header-line type while the rule is a prefix rule, so OK is refused and the
    // dialog needs the Cancel to close. CB_SETCURSEL works on a disabled list and sends no
    // notification, so the prefix field stays on show for the typing that follows.
    ASSERT_EQ(RunModal(dialog, {[&] {
                                  prefix = Text(IDC_TF_PREFIX);
                                  // The locked list chosen by other means still does not change the type.
                                  ::SendMessageW(ActiveItem(IDC_TF_RULE_TYPE), CB_SETCURSEL, 0, 0);
                                  Type(IDC_TF_PREFIX, L"!");
                                },
                                [] { Press(IDOK); }, [] { Press(IDCANCEL); }}),
              IDCANCEL);
  }
  EXPECT_EQ(lines, L"7");
  EXPECT_FALSE(typeEnabled);
  EXPECT_EQ(prefix, L"//");
  EXPECT_EQ(messages, std::vector<std::wstring>{kTypeFixed});
  ASSERT_EQ(format.NumberOfImportRules(), 2);
  // The 12 typed in the first dialog is 0x0c in the lowest byte; it replaced the 7 without adding
  // a rule.
  EXPECT_EQ(BlockOf(format.NthImportRule(0), 4), std::string("\x0c\0\0\0", 4));
  EXPECT_EQ(format.NthImportRuleType(1), party3_RuleSkipPrefixedLines);
  // Still "//" and not "!": the refusal over the type stops the prefix from being stored as well.
  EXPECT_EQ(BlockOf(format.NthImportRule(1), 3), std::string("//\0", 3));

  // The same for an export rule: a header stays a header.
  messages.clear();
  format.AddEmptyExportRule(party3_RuleHeaderLine);
  CEditCustomFormatExportRuleDlg dialog(&format, 0);
  ASSERT_EQ(RunModal(dialog, {[] { ::SendMessageW(ActiveItem(IDC_TF_RULE_TYPE), CB_SETCURSEL, 0, 0); },
                              [] { Press(IDOK); }, [] { Press(IDCANCEL); }}),
            IDCANCEL);
  EXPECT_EQ(messages, std::vector<std::wstring>{kTypeFixed});
  EXPECT_EQ(format.NthExportRuleType(0), party3_RuleHeaderLine);
  // The first 8 bytes of the header's block are still empty. A numbering rule would have its
  // number within them, so a rule rewritten as that type would show up here.
  EXPECT_EQ(BlockOf(format.NthExportRule(0), 8), std::string(8, '\0'));
}

// Three attempts in one dialog: -5 and an empty field are refused with the same message, then 250
// is accepted through the Enter key. The saved rule is opened again to check that it shows its own
// number and not the starting 1000.
TEST_F(CustomTextFormatDlgs, ANumberingRuleStartsAtAThousandAndRefusesANegativeNumber)
{
  C3rdPartyFormat format;
  std::wstring caption, number, label;
  std::vector<std::wstring> rules;
  bool numberShown = false, lineShown = true;
  {
    CEditCustomFormatExportRuleDlg dialog(&format, -1);
    ASSERT_EQ(RunModal(dialog, {[&] {
                                  caption = Caption();
                                  rules = ListLines(IDC_TF_RULE_TYPE);
                                  number = Text(IDC_TF_START_NUMBER);
                                  label = Text(IDC_TF_VALUE_LABEL);
                                  numberShown = Visible(IDC_TF_START_NUMBER);
                                  lineShown = Visible(IDC_TF_LINE);
                                  Type(IDC_TF_START_NUMBER, L"-5");
                                },
                                [] { Press(IDOK); }, [] { Type(IDC_TF_START_NUMBER, L""); }, [] { Press(IDOK); },
                                // Enter with the focus still in the edit stores what was typed.
                                [] { Type(IDC_TF_START_NUMBER, L"250"); },
                                [] { platform::gui::InjectKeyPress(VK_RETURN); }}),
              IDOK);
  }
  EXPECT_EQ(caption, L"Export rule");
  EXPECT_EQ(rules, (std::vector<std::wstring>{L"Reassign null pt numbers", L"Add line as header", L"Add line as footer"}));
  EXPECT_EQ(number, L"1000");
  EXPECT_EQ(label, L"Assign pts with NO number starting at");
  EXPECT_TRUE(numberShown);
  EXPECT_FALSE(lineShown);
  EXPECT_EQ(messages, (std::vector<std::wstring>{kNumberInvalid, kNumberInvalid}));
  ASSERT_EQ(format.NumberOfExportRules(), 1);
  EXPECT_EQ(format.NthExportRuleType(0), party3_RuleRenumberNullNames);
  // The number is in the second four bytes of the block, lowest byte first: 250 is 0xFA. The first
  // four bytes stay zero.
  EXPECT_EQ(BlockOf(format.NthExportRule(0), 8), std::string("\0\0\0\0\xfa\0\0\0", 8));

  // Opened again, it shows its number; 0 is a number.
  CEditCustomFormatExportRuleDlg dialog(&format, 0);
  ASSERT_EQ(RunModal(dialog, {[&] {
                                number = Text(IDC_TF_START_NUMBER);
                                Type(IDC_TF_START_NUMBER, L"0");
                              },
                              [] { Press(IDOK); }}),
            IDOK);
  EXPECT_EQ(number, L"250");
  // With the number 0 the block is all zeros, and OK accepts it; the lower limit is zero and not
  // one.
  EXPECT_EQ(BlockOf(format.NthExportRule(0), 8), std::string(8, '\0'));
}

TEST_F(CustomTextFormatDlgs, HeaderAndFooterLinesAreSixteenBitTextOfAtMost499Characters)
{
  C3rdPartyFormat format;
  std::wstring label;
  bool numberShown = true, lineShown = false;
  // 520 characters, 21 more than a line may have, so the block shows where the text is cut.
  const std::wstring longLine(520, L'x');
  {
    CEditCustomFormatExportRuleDlg dialog(&format, -1);
    ASSERT_EQ(RunModal(dialog, {[] { Choose(IDC_TF_RULE_TYPE, 2); },
                                [&] {
                                  label = Text(IDC_TF_VALUE_LABEL);
                                  numberShown = Visible(IDC_TF_START_NUMBER);
                                  lineShown = Visible(IDC_TF_LINE);
                                  Type(IDC_TF_LINE, longLine.c_str());
                                },
                                [] { Press(IDOK); }}),
              IDOK);
  }
  EXPECT_EQ(label, L"Description");
  EXPECT_FALSE(numberShown);
  EXPECT_TRUE(lineShown);
  ASSERT_EQ(format.NumberOfExportRules(), 1);
  EXPECT_EQ(format.NthExportRuleType(0), party3_RuleFooterLine);
  // The block has 1000 bytes: 499 characters of two bytes each are 998, and a two-byte zero ends
  // the line.
  std::string expected;
  for (int i = 0; i < 499; ++i)
    expected += std::string("x\0", 2);
  expected += std::string(2, '\0');
  EXPECT_EQ(BlockOf(format.NthExportRule(0), 1000), expected);

  // An existing header shows its line and takes a shorter one without a rest of the old.
  format.AddEmptyExportRule(party3_RuleHeaderLine);
  // char16_t, because the block holds 16-bit units whatever the size of wchar_t is. The array has
  // seven characters and a zero, so sizeof copies 16 bytes into the block.
  const char16_t header[] = u"Nr\u00e9;N;E";
  std::memcpy(format.NthExportRule(1), header, sizeof header);
  std::wstring shown;
  CEditCustomFormatExportRuleDlg dialog(&format, 1);
  ASSERT_EQ(RunModal(dialog, {[&] {
                                shown = Text(IDC_TF_LINE);
                                label = Text(IDC_TF_VALUE_LABEL);
                                Type(IDC_TF_LINE, L"ab");
                              },
                              [] { Press(IDOK); }}),
            IDOK);
  EXPECT_EQ(shown, L"Nr\u00e9;N;E");
  EXPECT_EQ(label, L"Description");
  // "ab" takes 4 bytes and the other 996 must be zero, so nothing of the longer header remains
  // behind the new text.
  EXPECT_EQ(BlockOf(format.NthExportRule(1), 1000), std::string("a\0b\0", 4) + std::string(996, '\0'));
  party3_Error error = party3_NoError;
  ASSERT_TRUE(format.Write(Path("rules.fd3"), &error));
  // The file holds a cut footer and a shortened header, and is kept as a further starting input
  // for fuzzing the reader.
  testsupport::LeaveFuzzSeed("wendlo-fd3", "editor_header_footer.fd3", FileBytes(files.Folder() / "rules.fd3"));
}

// A header or footer line is UTF-16 in its block: a character beyond the basic plane is kept as
// its surrogate pair and shown again as itself; at the line's 499 units a pair that does not fit
// whole is left out.
TEST_F(CustomTextFormatDlgs, ALineWithACharacterBeyondTheBasicPlaneIsKeptAndShownWhole)
{
  // The line's units as its block holds them, zero-filled to the block's 1000 bytes.
  const auto block = [](const std::u16string& units) {
    std::string b;
    for (char16_t u : units) {
      b.push_back(static_cast<char>(u & 0xFF));
      b.push_back(static_cast<char>(u >> 8));
    }
    // Takes at most 500 units; with more, the subtraction would wrap round to a huge count.
    return b + std::string(1000 - b.size(), '\0');
  };
  // The character takes two units. After 497 letters it ends exactly at unit 499 and is kept;
  // after 498 it would need a 500th, so both halves are left out and 498 letters remain. Storing
  // the first half alone would leave a lone surrogate, which is not valid UTF-16.
  const struct {
    // The typed text is in wchar_t and the kept text in UTF-16, given apart so that the expected
    // bytes do not depend on the size of wchar_t.
    std::wstring typed;
    std::u16string kept;
    const char* what;
  } cases[] = {
      {L"Site \U0001F6A7 north", u"Site \U0001F6A7 north", "inside the line"},
      {std::wstring(497, L'x') + L"\U0001F6A7", std::u16string(497, u'x') + u"\U0001F6A7",
       "filling the line"},
      {std::wstring(498, L'x') + L"\U0001F6A7", std::u16string(498, u'x'), "cut in half by the line's end"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    C3rdPartyFormat format;
    {
      CEditCustomFormatExportRuleDlg dialog(&format, -1);
      ASSERT_EQ(RunModal(dialog, {[] { Choose(IDC_TF_RULE_TYPE, 1); },
                                  [&] { Type(IDC_TF_LINE, c.typed.c_str()); }, [] { Press(IDOK); }}),
                IDOK);
    }
    ASSERT_EQ(format.NumberOfExportRules(), 1);
    EXPECT_EQ(format.NthExportRuleType(0), party3_RuleHeaderLine);
    // All 1000 bytes are compared, so the place of a character that was left out must be zero too.
    EXPECT_EQ(BlockOf(format.NthExportRule(0), 1000), block(c.kept));
  }

  // A header whose block holds a pair (as another program wrote it) shows one character.
  C3rdPartyFormat format;
  format.AddEmptyExportRule(party3_RuleFooterLine);
  // Built with the same helper as the expectations: 7 units, two of them the pair, and zeros up to
  // the full 1000 bytes. The block is filled directly, so the dialog reads a pair it did not store
  // itself.
  const std::string written = block(u"Nr \U0001F6A7;N");
  std::memcpy(format.NthExportRule(0), written.data(), written.size());
  std::wstring shown;
  CEditCustomFormatExportRuleDlg dialog(&format, 0);
  ASSERT_EQ(RunModal(dialog, {[&] { shown = Text(IDC_TF_LINE); }, [] { Press(IDOK); }}), IDOK);
  EXPECT_EQ(shown, L"Nr \U0001F6A7;N");
  // An OK without typing turns the shown text back into units, and the result must equal the
  // original block byte for byte.
  EXPECT_EQ(BlockOf(format.NthExportRule(0), 1000), written);
}

} // namespace custom_format_test
