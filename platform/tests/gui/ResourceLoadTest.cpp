// Resources compiled from data/test.rc into this test program, read back through the module
// table and the resource readers.
#include "platform/gui/ResourceAccelerator.h"
#include "platform/gui/ResourceDialog.h"
#include "platform/gui/ResourceImage.h"
#include "platform/gui/ResourceMenu.h"
#include "platform/gui/ResourceWave.h"

#include "data/resource.h"
#include "platform/base/VersionInfo.h"
#include "platform/base/WinError.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Reads the resources built into this test program and compares them with fixed values. Most
// lookups pass a null module and a resource id or name; the Load functions return a parsed
// template, table or image, while FindResourceBytes gives the raw bytes for checks of the stored
// layout. Dialog tests may also pass a callback that supplies the font's base units, from which
// the pixel rectangles follow. The expected values mirror data/test.rc and data/resource.h, so a
// change there needs a matching change here. Tests that check the last error set it to 0 first.
constexpr DWORD kWsChild = 0x40000000, kWsVisible = 0x10000000, kWsTabStop = 0x00010000,
                kWsCaption = 0x00C00000, kWsPopup = 0x80000000, kDsSetFont = 0x40, kBsOwnerDraw = 0xB;

// The last two numbers are the right and bottom edges, not a width and height.
bool SameRect(const RECT& r, int left, int top, int right, int bottom)
{
  return r.left == left && r.top == top && r.right == right && r.bottom == bottom;
}

// Prints the edges in the order SameRect takes them, so a failure message can be compared with the
// expected numbers directly.
std::string Describe(const RECT& r)
{
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

// Returns the first match, or null. The pointer refers into d.items, so the template must outlive
// it. Static controls may share the id -1; those are reached by position instead.
const platform::gui::DialogItemTemplate* ItemWithId(const platform::gui::DialogTemplate& d, DWORD id)
{
  for (const auto& item : d.items)
    if (item.id == id)
      return &item;
  return nullptr;
}

} // namespace

using platform::gui::DialogItemTemplate;

TEST(ResourceStrings, LoadStringFindsTheCompiledTable)
{
  struct Case {
    UINT id;
    std::wstring text;
  };
  const Case cases[] = {
      {IDS_GREETING, L"Hello, site"},
      {IDS_ESCAPES, L"Tab\there \"quoted\" \\ end\nnext"},
      {IDS_ACCENTED, L"Gr\u00FC\u00DFe \u20AC"},
      {IDS_LAST_OF_BLOCK, L"last"},
  };
  for (const Case& c : cases) {
    wchar_t buffer[64] = {};
    // The result counts characters without the terminator. The buffer of 64 is longer than each
    // text in the table, so nothing is cut off.
    EXPECT_EQ(LoadStringW(nullptr, c.id, buffer, 64), static_cast<int>(c.text.size())) << c.id;
    EXPECT_EQ(std::wstring(buffer), c.text) << c.id;
    std::wstring found;
    // The same text must come from the platform's own lookup, which fills a std::wstring and needs
    // no buffer size.
    EXPECT_TRUE(platform::FindString(c.id, found));
    EXPECT_EQ(found, c.text);
  }
  wchar_t buffer[8] = {L'x'};
  // An id without a string gives 0; what the buffer holds afterwards is not checked.
  EXPECT_EQ(LoadStringW(nullptr, IDS_GREETING + 1000, buffer, 8), 0);
}

TEST(ResourceStrings, StringBlocksHoldSixteenCountedStrings)
{
  // Ids 96..111 share block 7; id 100 is its fifth string.
  auto block = platform::gui::FindResourceBytes(nullptr, MAKEINTRESOURCE(IDS_GREETING / 16 + 1), RT_STRING);
  ASSERT_TRUE(block);
  platform::gui::ResourceReader r(block->data, block->size);
  std::vector<std::wstring> strings;
  // A block has 16 slots whether or not they are used; an unused id is stored as a length of 0, so
  // the position in the block gives the id.
  for (int i = 0; i < 16; ++i) {
    // The length counts 16-bit units and no terminator follows, so exactly that many must be read
    // to reach the next string.
    const WORD length = r.U16();
    std::wstring s;
    for (WORD k = 0; k < length; ++k)
      s += static_cast<wchar_t>(r.U16());
    strings.push_back(s);
  }
  ASSERT_TRUE(r.ok());
  // Nothing may be left after the sixteenth string; a wrong length earlier would leave bytes over
  // or run past the end.
  EXPECT_EQ(r.remaining(), 0u);
  // Id 100 gives 100 / 16 + 1 = 7 for the block and 100 % 16 = 4 for the index, the fifth string.
  EXPECT_EQ(strings[IDS_GREETING % 16], L"Hello, site");
  EXPECT_EQ(strings[0], L"");
  // Seven units: five letters, a space and the euro sign. The index is valid only because this id
  // lies in the same block as IDS_GREETING.
  EXPECT_EQ(strings[IDS_ACCENTED % 16].size(), 7u);
}

// The kind a combo box statement gives takes the place of the statement's default kind (a simple
// box): a drop-down keeps its edit field, and a style without a kind leaves the box simple.
TEST(ResourceDialog, AComboBoxKindReplacesTheDefaultKind)
{
  auto d = platform::gui::LoadDialogTemplate(nullptr, MAKEINTRESOURCE(IDD_COMBOS));
  ASSERT_TRUE(d);
  const struct {
    int id;
    DWORD kind;
  } cases[] = {{IDC_COMBO_PLAIN, 0x1}, {IDC_COMBO_DROPDOWN, 0x2}, {IDC_COMBO_LIST, 0x3}};
  for (const auto& c : cases) {
    const DialogItemTemplate* combo = ItemWithId(*d, c.id);
    ASSERT_TRUE(combo) << c.id;
    // The two low bits hold one value, not two flags. Adding the drop-down kind 2 to the default 1
    // would give 3, the list without an edit field, so the default has to be replaced.
    EXPECT_EQ(combo->style & 0x3, c.kind) << c.id;
    EXPECT_NE(combo->style & kWsTabStop, 0u) << c.id;
  }
  // The loop has already asserted that this control exists, so the pointer is used without a
  // check. Bit 0x40 lies outside the kind's mask.
  EXPECT_NE(ItemWithId(*d, IDC_COMBO_DROPDOWN)->style & 0x40, 0u) << "its other styles kept";
}

TEST(ResourceDialog, ExactTemplateKeepsDialogUnitsStylesAndFont)
{
  auto d = platform::gui::LoadDialogTemplate(nullptr, MAKEINTRESOURCE(IDD_KEYPAD));
  ASSERT_TRUE(d);
  EXPECT_TRUE(d->extended);
  EXPECT_EQ(d->cx, 161);
  EXPECT_EQ(d->cy, 181);
  // Only these four bits are compared; other style bits may be set without failing the test.
  EXPECT_EQ(d->style & (kWsPopup | kWsVisible | kWsCaption | kDsSetFont),
            kWsPopup | kWsVisible | kWsCaption | kDsSetFont);
  ASSERT_TRUE(d->font);
  EXPECT_EQ(d->font->pointSize, 8);
  EXPECT_EQ(d->font->weight, 400);
  EXPECT_EQ(d->font->face, L"MS Sans Serif");
  EXPECT_EQ(d->caption, L"");
  // Asserted so that items.back() below has an element to refer to.
  ASSERT_EQ(d->items.size(), 7u);

  const DialogItemTemplate* edit = ItemWithId(*d, IDC_VALUE);
  ASSERT_TRUE(edit);
  EXPECT_EQ(edit->className, L"Edit");
  // A predefined class is stored as a number, 0x81 for Edit; the reader fills in the class name as
  // well.
  EXPECT_EQ(edit->classOrdinal, WORD{0x81});
  // These are dialog units as written in the script. Pixels are kept apart in rect, which the
  // conversion test checks.
  EXPECT_EQ((std::vector<int>{edit->x, edit->y, edit->cx, edit->cy}), (std::vector<int>{1, 2, 158, 16}));
  EXPECT_EQ(edit->style & (kWsChild | kWsVisible | kWsTabStop | 0x80),
            kWsChild | kWsVisible | kWsTabStop | 0x80);

  const DialogItemTemplate* spin = ItemWithId(*d, IDC_SPIN);
  ASSERT_TRUE(spin);
  EXPECT_EQ(spin->className, L"msctls_updown32");
  // The up-down control's class is stored by name, so there is no ordinal.
  EXPECT_FALSE(spin->classOrdinal);
  // The whole style is compared here, so a tab stop or another default added to this control would
  // fail.
  EXPECT_EQ(spin->style, kWsChild | kWsVisible | 0x20u);

  // NOT removes bits from the statement's defaults.
  const DialogItemTemplate* ok = ItemWithId(*d, 10050);
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->text, L"Ok");
  // The low four bits are the button's type, one number rather than separate flags, hence the mask
  // before comparing.
  EXPECT_EQ(ok->style & 0xF, kBsOwnerDraw);
  // Only visibility has been removed from this button; its default tab stop remains, whereas the
  // Cancel button below has lost both.
  EXPECT_EQ(ok->style & kWsVisible, 0u);
  EXPECT_NE(ok->style & kWsTabStop, 0u);
  const DialogItemTemplate* cancel = ItemWithId(*d, 10040);
  ASSERT_TRUE(cancel);
  EXPECT_EQ(cancel->style & (kWsVisible | kWsTabStop), 0u);

  // IDC_STATIC is -1; the icon control names its icon by ordinal.
  const DialogItemTemplate* icon = &d->items.back();
  EXPECT_EQ(icon->id, 0xFFFFFFFFu);
  EXPECT_EQ(icon->className, L"Static");
  EXPECT_EQ(icon->style & 0x1F, 0x3u);
  // The control's text is a resource number here, not a string, so it is held in textOrdinal.
  EXPECT_EQ(icon->textOrdinal, WORD{IDI_TINY});
}

// Horizontal units are multiplied by the average width and divided by 4, vertical ones by the
// height and divided by 8. Position and size are rounded separately and then added: at width 7, x
// = 1 gives 1.75 -> 2 and cx = 158 gives 276.5 -> 277, so the right edge is 279. Converting the
// edge 159 in one step would give 278.25 -> 278.
TEST(ResourceDialog, DialogUnitsConvertWithTheFontsBaseUnits)
{
  struct Case {
    int averageWidth, height;
    DWORD id;
    RECT expected;
  };
  const Case cases[] = {
      {6, 13, IDC_VALUE, {2, 3, 239, 29}}, // 1.5 -> 2, 3.25 -> 3, 237, 26
      {6, 13, IDC_SEVEN, {5, 36, 56, 85}}, // 4.5 -> 5, 35.75 -> 36, 51, 48.75 -> 49
      {7, 16, IDC_VALUE, {2, 4, 279, 36}}, // 1.75 -> 2, 4, 276.5 -> 277, 32
      {8, 16, IDC_SPIN, {246, 182, 268, 306}},
  };
  for (const Case& c : cases) {
    const platform::gui::DialogFont* seen = nullptr;
    // The callback stands in for measuring a real font, so the results do not depend on the fonts
    // installed.
    auto d = platform::gui::LoadDialogTemplate(
        nullptr, MAKEINTRESOURCE(IDD_KEYPAD), [&](const platform::gui::DialogFont* font) {
          seen = font;
          return platform::gui::DialogBaseUnits{c.averageWidth, c.height};
        });
    ASSERT_TRUE(d);
    // IDD_KEYPAD names a font, so the callback must receive it; a dialog without a FONT statement
    // passes null.
    ASSERT_NE(seen, nullptr);
    const DialogItemTemplate* item = ItemWithId(*d, c.id);
    ASSERT_TRUE(item);
    EXPECT_TRUE(SameRect(item->rect, c.expected.left, c.expected.top, c.expected.right, c.expected.bottom))
        << c.averageWidth << "x" << c.height << " id " << c.id << ": " << Describe(item->rect);
  }
  // Without a measure the standard dialog font's 6 x 13 applies; the dialog's own size too.
  auto d = platform::gui::LoadDialogTemplate(nullptr, MAKEINTRESOURCE(IDD_KEYPAD));
  ASSERT_TRUE(d);
  // 161 * 6 / 4 = 241.5 -> 242 and 181 * 13 / 8 = 294.125 -> 294.
  EXPECT_TRUE(SameRect(d->rect, 0, 0, 242, 294)) << Describe(d->rect);
}

TEST(ResourceDialog, MulDivRoundsHalfAwayFromZero)
{
  struct Case {
    int a, b, c, expected;
  };
  // 3 * 6 / 4 = 4.5 becomes 5 and -4.5 becomes -5, so halves move away from zero on both sides. A
  // zero divisor and a result too large for int both give -1.
  const Case cases[] = {{1, 6, 4, 2},   {3, 6, 4, 5}, {-3, 6, 4, -5}, {2, 13, 8, 3},      {5, 3, 2, 8},
                        {-5, 3, -2, 8}, {7, 0, 4, 0}, {1, 1, 0, -1},  {INT_MAX, 4, 1, -1}};
  for (const Case& c : cases)
    EXPECT_EQ(platform::gui::DialogMulDiv(c.a, c.b, c.c), c.expected) << c.a << "*" << c.b << "/" << c.c;
}

TEST(ResourceDialog, ClassicTemplateGetsCaptionAndFontStyles)
{
  auto d = platform::gui::LoadDialogTemplate(nullptr, MAKEINTRESOURCE(IDD_CLASSIC));
  ASSERT_TRUE(d);
  EXPECT_FALSE(d->extended);
  EXPECT_EQ((std::vector<int>{d->x, d->y, d->cx, d->cy}), (std::vector<int>{10, 20, 100, 50}));
  EXPECT_EQ(d->caption, L"Classic");
  // The caption and font bits must agree with the caption and font that were read, as they tell a
  // reader of the template that those parts are present.
  EXPECT_NE(d->style & kWsCaption, 0u);
  EXPECT_NE(d->style & kDsSetFont, 0u);
  EXPECT_NE(d->style & kWsPopup, 0u);
  ASSERT_TRUE(d->font);
  EXPECT_EQ(d->font->pointSize, 10);
  EXPECT_EQ(d->font->face, L"Arial");
  ASSERT_EQ(d->items.size(), 2u);
  EXPECT_EQ(d->items[0].id, 0xFFFFu); // a classic template's ids are 16-bit
  EXPECT_EQ(d->items[0].style & 0x3, 0x1u);
  EXPECT_EQ(d->items[1].id, static_cast<DWORD>(IDC_FAST));
  EXPECT_EQ(d->items[1].style & 0xF, 0x3u);
}

// The numbers show the layout's spacing. Rows start 7 units from the edge, a label is 56 wide with
// a gap of 4 before its field, and an 8-high label is centred on a 14-high field: 7 + (14 - 8) / 2
// = 10. The next row starts at 7 + 14 + 4 = 25. Bottom buttons end at 200 - 7 = 193 and are laid
// leftwards, 50 wide and 4 apart.
TEST(ResourceDialog, AutomaticLayoutPlacesLabelsRowsGroupAndBottomButtons)
{
  auto d = platform::gui::LoadDialogTemplate(nullptr, MAKEINTRESOURCE(IDD_AUTO),
                                             [](const platform::gui::DialogFont*) {
                                               return platform::gui::DialogBaseUnits{4, 8};
                                             });
  ASSERT_TRUE(d);
  // Base units 4 x 8 make pixels equal to dialog units.
  EXPECT_TRUE(SameRect(d->rect, 0, 0, 200, 156)) << Describe(d->rect);
  struct Expected {
    const wchar_t* text;
    DWORD id;
    RECT rect;
  };
  // The drop-down list reaches down to 109, but only its 14-high field takes up row space, so the
  // group box starts at 25 + 14 + 4 = 43. Inside the group the contents are inset by 6, from 13 to
  // 187. Its last row ends at 122, the box at 122 + 6 = 128, the bottom buttons start at 128 + 7 =
  // 135, and the dialog ends at 149 + 7 = 156.
  const Expected expected[] = {
      {L"&Host:", 0xFFFFFFFF, {7, 10, 63, 18}},
      {L"", IDC_HOST, {67, 7, 193, 21}},
      {L"Transfer mode:", 0xFFFFFFFF, {7, 28, 63, 36}},
      {L"", IDC_MODE, {67, 25, 193, 109}}, // the drop-down list's room below the field
      {L"Log", 0xFFFFFFFF, {7, 43, 193, 128}},
      {L"Data 1", 0xFFFFFFFF, {13, 54, 187, 62}},
      {L"", IDC_LOG, {13, 64, 187, 104}},
      {L"Scroll", IDC_FOLLOW, {13, 108, 53, 118}},
      {L"Clear", IDC_CLEAR, {57, 108, 107, 122}},
      {L"Save", IDC_SAVE, {111, 108, 161, 122}},
      {L"OK", 10050, {35, 135, 85, 149}},
      {L"Cancel", 10040, {89, 135, 139, 149}},
      {L"Apply now", IDC_APPLY, {143, 135, 193, 149}},
  };
  // The counts must agree before the loop indexes both lists, and the order is checked too: a
  // label comes before its field, and the group box before its contents.
  ASSERT_EQ(d->items.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    const auto& item = d->items[i];
    EXPECT_EQ(item.text, expected[i].text) << i;
    EXPECT_EQ(item.id, expected[i].id) << i;
    const RECT& e = expected[i].rect;
    EXPECT_TRUE(SameRect(item.rect, e.left, e.top, e.right, e.bottom)) << i << ": " << Describe(item.rect);
  }
  EXPECT_EQ(d->items[0].className, L"Static");
  EXPECT_EQ(d->items[4].style & 0xF, 0x7u); // the group box
}

TEST(ResourceDialog, AutomaticLayoutWithoutButtonsGetsOkAndCancel)
{
  auto d = platform::gui::LoadDialogTemplate(nullptr, MAKEINTRESOURCE(IDD_AUTO_PLAIN),
                                             [](const platform::gui::DialogFont* font) {
                                               // The check runs only if the loader calls this
                                               // function, but the exact rectangles below rely on
                                               // the units it returns.
                                               EXPECT_EQ(font, nullptr); // no FONT statement
                                               return platform::gui::DialogBaseUnits{4, 8};
                                             });
  ASSERT_TRUE(d);
  EXPECT_FALSE(d->extended);
  // The label ends at 15, the buttons start 7 below at 22 and end at 36, and a margin of 7 gives
  // 43.
  EXPECT_TRUE(SameRect(d->rect, 0, 0, 200, 43)) << Describe(d->rect);
  // The full style is compared, so the dialog must be neither marked visible nor have the font
  // bit, as it has no font.
  EXPECT_EQ(d->style, kWsPopup | kWsCaption | 0x00080000u | 0x80u | 0x800u); // a centred modal dialog
  // One control comes from the script; OK and Cancel are added after it with ids 1 and 2.
  ASSERT_EQ(d->items.size(), 3u);
  EXPECT_TRUE(SameRect(d->items[0].rect, 7, 7, 193, 15)) << Describe(d->items[0].rect);
  EXPECT_EQ(d->items[1].id, 1u);
  EXPECT_EQ(d->items[1].text, L"OK");
  EXPECT_EQ(d->items[1].style & 0xF, 0x1u); // the default button
  // Cancel takes the right-hand place, 143 to 193, and OK ends 4 units before it at 139.
  EXPECT_TRUE(SameRect(d->items[1].rect, 89, 22, 139, 36)) << Describe(d->items[1].rect);
  EXPECT_EQ(d->items[2].id, 2u);
  EXPECT_EQ(d->items[2].text, L"Cancel");
  EXPECT_TRUE(SameRect(d->items[2].rect, 143, 22, 193, 36)) << Describe(d->items[2].rect);
}

TEST(ResourceDialog, MissingTemplateSetsLastError)
{
  // Clears the thread's error, so a code left by an earlier call cannot satisfy the check below.
  SetLastError(0);
  EXPECT_FALSE(platform::gui::LoadDialogTemplate(nullptr, MAKEINTRESOURCE(9999)));
  // Dialogs do exist in this program, so the missing part is the name; an unknown type gives a
  // different error.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
}

TEST(ResourceMenu, ClassicMenuKeepsTreeIdsAndFlags)
{
  auto m = platform::gui::LoadMenuTemplate(nullptr, MAKEINTRESOURCE(IDR_MAIN_MENU));
  ASSERT_TRUE(m);
  EXPECT_FALSE(m->extended);
  ASSERT_EQ(m->items.size(), 3u);
  const auto& file = m->items[0];
  EXPECT_TRUE(file.IsPopup());
  EXPECT_EQ(file.text, L"&File");
  ASSERT_EQ(file.children.size(), 3u);
  // The shortcut text stays in the same string, after a tab; the reader does not split it off.
  EXPECT_EQ(file.children[0].text, L"&Open...\tCtrl+O");
  EXPECT_EQ(file.children[0].id, static_cast<UINT>(ID_FILE_OPEN));
  EXPECT_EQ(file.children[0].flags, 0u);
  EXPECT_TRUE(file.children[1].IsSeparator());
  EXPECT_EQ(file.children[2].id, static_cast<UINT>(ID_FILE_EXIT));
  const auto& view = m->items[1];
  ASSERT_EQ(view.children.size(), 2u);
  EXPECT_EQ(view.children[0].flags, platform::gui::kMenuChecked);
  // This is the last item of its pop-up, which the binary form marks with an end flag. The exact
  // comparison shows that the mark is not passed on in flags.
  EXPECT_EQ(view.children[1].flags, platform::gui::kMenuGrayed);
  // An item directly on the menu bar may be a plain command with its own id and no children.
  EXPECT_FALSE(m->items[2].IsPopup());
  EXPECT_EQ(m->items[2].flags, platform::gui::kMenuRightJustify);
  EXPECT_EQ(m->items[2].id, static_cast<UINT>(ID_HELP_ABOUT));
}

TEST(ResourceMenu, ExtendedMenuKeepsWideIdsTypesStatesAndHelpIds)
{
  auto m = platform::gui::LoadMenuTemplate(nullptr, MAKEINTRESOURCE(IDR_EXT_MENU));
  ASSERT_TRUE(m);
  EXPECT_TRUE(m->extended);
  ASSERT_EQ(m->items.size(), 1u);
  const auto& tools = m->items[0];
  EXPECT_TRUE(tools.IsPopup());
  // The help id belongs to the pop-up itself, not to one of its items.
  EXPECT_EQ(tools.helpId, 77u);
  ASSERT_EQ(tools.children.size(), 3u);
  EXPECT_EQ(tools.children[0].id, static_cast<UINT>(ID_EXT_WIDE));
  EXPECT_EQ(tools.children[0].type, platform::gui::kMenuRadioCheck);
  // An extended item keeps type and state apart: the radio mark is in type, while checked and
  // default are in state.
  EXPECT_EQ(tools.children[0].state, platform::gui::kMenuChecked | platform::gui::kMenuDefault);
  EXPECT_TRUE(tools.children[1].IsSeparator());
  EXPECT_EQ(tools.children[2].state, 3u); // grayed: both the grayed and the disabled bit
  // flags repeats the state bits, so code that looks only at flags sees a grayed item in either
  // kind of menu.
  EXPECT_EQ(tools.children[2].flags & (platform::gui::kMenuGrayed | platform::gui::kMenuDisabled), 3u);
}

TEST(ResourceAccelerator, TableIsReadInOrder)
{
  auto t = platform::gui::LoadAcceleratorTable(nullptr, MAKEINTRESOURCE(IDR_KEYS));
  ASSERT_TRUE(t);
  ASSERT_EQ(t->size(), 5u);
  using namespace platform::gui;
  // Compared whole, so a missing modifier and a stray bit both fail.
  EXPECT_EQ((*t)[0].fVirt, kAccelVirtKey | kAccelControl | kAccelNoInvert);
  EXPECT_EQ((*t)[0].key, 'O');
  EXPECT_EQ((*t)[1].key, 'G'); // a VIRTKEY letter is its capital
  EXPECT_EQ((*t)[2].key, 0x73);
  // A control character is the letter's code less 64: 'Z' is 90, and 90 - 64 = 26.
  EXPECT_EQ((*t)[3].key, 26); // "^Z"
  // Without the virtual-key bit the entry stands for a character, and no modifier is stored for ^Z
  // because the code 26 already implies CTRL.
  EXPECT_EQ((*t)[3].fVirt, 0);
  // The last entry carries an end mark in the resource data; only the ALT bit may remain here.
  EXPECT_EQ((*t)[4].fVirt, kAccelAlt);
}

TEST(ResourceAccelerator, KeyMessagesMatchAsTranslateAcceleratorDoes)
{
  auto t = platform::gui::LoadAcceleratorTable(nullptr, MAKEINTRESOURCE(IDR_KEYS));
  ASSERT_TRUE(t);
  constexpr UINT kKeyDown = 0x100, kKeyUp = 0x101, kChar = 0x102, kSysKeyDown = 0x104, kSysChar = 0x106;
  struct Case {
    UINT message;
    WPARAM key;
    bool shift, control, alt;
    int command; // -1: none
  };
  // A virtual-key entry needs exactly its own modifiers on a key-down message, so CTRL+SHIFT+O
  // does not match CTRL+O, and G, which needs both, fails with CTRL alone. A character entry
  // answers to character messages instead, and the one with ALT only to the system character
  // message.
  const Case cases[] = {
      {kKeyDown, 'O', false, true, false, ID_FILE_OPEN},
      {kKeyDown, 'O', true, true, false, -1}, // an extra SHIFT does not match
      {kKeyDown, 'O', false, false, false, -1},
      {kKeyUp, 'O', false, true, false, -1},
      {kKeyDown, 'G', true, true, false, ID_VIEW_GRID},
      {kKeyDown, 'G', false, true, false, -1},
      {kSysKeyDown, 0x73, false, false, true, ID_FILE_EXIT},
      {kKeyDown, 0x73, false, false, false, -1},
      {kChar, 26, false, true, false, ID_VIEW_ZOOM}, // control state is part of the character
      {kKeyDown, 26, false, true, false, -1},        // a character entry ignores key-down
      {kSysChar, 'a', false, false, true, ID_HELP_ABOUT},
      {kChar, 'a', false, false, false, -1},
  };
  for (const Case& c : cases) {
    const auto command = platform::gui::MatchAccelerator(*t, c.message, c.key, c.shift, c.control, c.alt);
    // An empty result is turned into -1 so that it can be compared with the command numbers. The
    // message and key are printed in hexadecimal.
    EXPECT_EQ(command ? static_cast<int>(*command) : -1, c.command) << std::hex << c.message << " " << c.key;
  }
}

TEST(ResourceImage, BitmapIsTheCheckedBmpFile)
{
  auto b = platform::gui::LoadBitmapResource(nullptr, MAKEINTRESOURCE(IDB_TINY));
  ASSERT_TRUE(b);
  EXPECT_EQ(b->width, 2);
  EXPECT_EQ(b->height, 2);
  EXPECT_EQ(b->bitCount, 24);
  // A row of two 3-byte pixels takes 6 bytes and is padded to 8; two rows make 16, and 54 bytes of
  // headers before them make 70.
  EXPECT_EQ(b->fileSize, 70u);
  EXPECT_EQ(b->bitsSize, 16u);
  // Both pointers refer to the same block of file bytes, so their difference is the offset of the
  // pixels.
  EXPECT_EQ(b->bits - b->file, 54);
  // Bottom row first: blue then white, stored as B, G, R.
  EXPECT_EQ((std::vector<int>{b->bits[0], b->bits[1], b->bits[2]}), (std::vector<int>{255, 0, 0}));
  // The resource keeps the file header with its leading 'B', unlike a Windows bitmap resource,
  // which starts at the information header.
  auto raw = platform::gui::FindResourceBytes(nullptr, MAKEINTRESOURCE(IDB_TINY), RT_BITMAP);
  ASSERT_TRUE(raw);
  EXPECT_EQ(raw->data[0], 'B');
}

TEST(ResourceImage, IconAndCursorDecodeWithMaskAndHotspot)
{
  auto cursor = platform::gui::LoadCursorResource(nullptr, MAKEINTRESOURCE(IDC_TINY));
  ASSERT_TRUE(cursor);
  ASSERT_EQ(cursor->images.size(), 1u);
  const platform::gui::IconImage& image = cursor->images[0];
  EXPECT_EQ(image.width, 2);
  EXPECT_EQ(image.height, 2);
  EXPECT_EQ(image.hotspot.x, 1);
  EXPECT_EQ(image.hotspot.y, 0);
  std::vector<std::uint32_t> pixels;
  // Decoding puts the top row first and gives each pixel as 0xAARRGGBB: 0xFFFF0000 is opaque red,
  // and a masked pixel has alpha 0 but keeps its colour.
  ASSERT_TRUE(platform::gui::DecodeIconImage(image, pixels));
  // Top row: blue, transparent white (alpha 0); bottom row: red, green.
  EXPECT_EQ(pixels, (std::vector<std::uint32_t>{0xFF0000FFu, 0x00FFFFFFu, 0xFFFF0000u, 0xFF00FF00u}));

  auto icon = platform::gui::LoadIconResource(nullptr, MAKEINTRESOURCE(IDI_TINY));
  ASSERT_TRUE(icon);
  // An icon has no hot spot of its own, so the field shared with cursors is 0.
  EXPECT_EQ(icon->images[0].hotspot.x, 0);
  // The addresses are compared: the result points into icon->images and lives only as long as the
  // icon.
  EXPECT_EQ(platform::gui::BestIconImage(*icon, 32, 32), &icon->images[0]);
  EXPECT_FALSE(platform::gui::LoadIconResource(nullptr, MAKEINTRESOURCE(IDC_TINY))); // a cursor is no icon
}

TEST(ResourceWave, SoundResourceGivesFormatAndSamples)
{
  // The name is given in lower case while other lookups here use "BEEP", so names must match
  // regardless of case.
  auto w = platform::gui::LoadWaveResource(nullptr, L"beep");
  ASSERT_TRUE(w);
  EXPECT_EQ(w->formatTag, 1);
  EXPECT_EQ(w->channels, 1);
  EXPECT_EQ(w->samplesPerSec, 8000u);
  EXPECT_EQ(w->bitsPerSample, 8);
  // Asserted because the next line reads four bytes through the raw pointer.
  ASSERT_EQ(w->samplesSize, 4u);
  // Samples of 8 bits are unsigned around 128, so 200 and 56 are swings of 72 up and down.
  EXPECT_EQ((std::vector<int>(w->samples, w->samples + 4)), (std::vector<int>{128, 200, 128, 56}));
}

TEST(ResourceData, RawDataBlockAndNamedTypes)
{
  auto data = platform::gui::FindResourceBytes(nullptr, L"config", RT_RCDATA);
  ASSERT_TRUE(data);
  // 1 as a word, 0x0203L as a double word, "ab" as bytes, L"c" as UTF-16.
  EXPECT_EQ((std::vector<int>(data->data, data->data + data->size)),
            (std::vector<int>{1, 0, 3, 2, 0, 0, 'a', 'b', 'c', 0}));
  // A tool bar: version 1, button size, count, then the ids (0 for a separator).
  auto toolbar =
      platform::gui::FindResourceBytes(nullptr, MAKEINTRESOURCE(IDR_MAIN_MENU), MAKEINTRESOURCE(241));
  // The tool bar has the same id as the main menu; the type number 241 tells them apart. Its words
  // are stored low byte first: 0x01, 0xE1 is 0xE101, and the count of 3 includes the separator.
  ASSERT_TRUE(toolbar);
  EXPECT_EQ((std::vector<int>(toolbar->data, toolbar->data + toolbar->size)),
            (std::vector<int>{1, 0, 16, 0, 15, 0, 3, 0, 0x01, 0xE1, 0, 0, 0x41, 0x9C}));
  // The type name is also matched regardless of case, and the module returned is the program
  // itself.
  EXPECT_EQ(AfxFindResourceHandle(L"BEEP", L"wave"), platform::ProgramModule());
  SetLastError(0);
  // BEEP exists, but not under this type, so the type is what the error must name.
  EXPECT_FALSE(platform::gui::FindResourceBytes(nullptr, L"BEEP", L"NOSUCHTYPE"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));
}

TEST(ResourceVersion, VersionInfoFeedsTheEmbeddedRecord)
{
  char exe[PATH_MAX] = {};
  const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  ASSERT_GT(n, 0);
  const std::wstring path(exe, exe + n);
  DWORD handle = 0;
  // The first call gives only the size; the block must be that large before the second call fills
  // it.
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
  ASSERT_GT(size, 0u);
  std::vector<BYTE> block(size);
  ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, block.data()));
  void* value = nullptr;
  UINT length = 0;
  // The root path gives the fixed record. The pointer refers into block, which must stay alive and
  // unchanged while it is used.
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", &value, &length));
  const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
  // Each number packs two 16-bit parts, the higher first: 0x00020005 is 2.5 and 0x00000011 is
  // 0.17, together version 2.5.0.17.
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00020005u);
  EXPECT_EQ(fixed->dwFileVersionLS, 0x00000011u);
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00020005u);
  // 0409 is the language, US English, and 04b0 is code page 1200, Unicode; both must match the
  // block written in the script.
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\StringFileInfo\\040904b0\\ProductName", &value, &length));
  EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(value)), L"Velmora");
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\StringFileInfo\\040904b0\\FileDescription", &value, &length));
  EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(value)), L"GUI layer tests");
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\StringFileInfo\\040904b0\\LegalCopyright", &value, &length));
  EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(value)), L"\u00A9 site team");
}
