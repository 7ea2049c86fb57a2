/*
 * Computes positions and sizes for dialogs that ask for automatic layout. The controls are split
 * into body and bottom row, the body is grouped into rows, and Layout first settles the label
 * column and content width, then walks down the rows with a running y. Finished controls,
 * including generated labels and group frames, collect in one output list in their final order.
 * Run has to come before TakeControls, and a Layout serves for one pass, since Run advances the
 * shared position and TakeControls moves the list out.
 */
#include "platform/rc/RcLayout.h"

#include <algorithm>
#include <cctype>

namespace velmora_rc {

namespace {

constexpr int kMargin = 7;
constexpr int kGap = 4;
constexpr int kGroupIndent = 6;
constexpr int kGroupTop = 11;
constexpr int kMinContentWidth = 186;
constexpr int kFillMinimum = 60;

enum class Kind { Text, Field, Combo, Tall, Button, Check, Group, Icon, Bar, Track, Spin, VScroll };

std::string Upper(std::string s)
{
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
  return s;
}

// Sorts a control by class and style bits into the kind that sets its natural size. Class names
// compare without regard to case, and an unknown class counts as a one-line field that fills its
// row.
Kind KindOf(const Control& c)
{
  const std::string cls = Upper(c.className);
  if (cls == "STATIC") {
    // The low five bits hold the static type; 0x3 is an icon and 0xE a bitmap, and both are sized
    // as icons.
    const std::uint32_t type = c.style & 0x1F;
    return (type == 0x3 || type == 0xE) ? Kind::Icon : Kind::Text;
  }
  if (cls == "BUTTON") {
    // The low four bits hold the button type: 0x7 is a group box, and the listed values are the
    // check box, three-state and radio types. Push buttons fall to the default.
    switch (c.style & 0xF) {
    case 0x7:
      return Kind::Group;
    case 0x2:
    case 0x3:
    case 0x4:
    case 0x5:
    case 0x6:
    case 0x9:
      return Kind::Check;
    default:
      return Kind::Button;
    }
  }
  if (cls == "EDIT" || cls == "RICHEDIT20W" || cls == "RICHEDIT20A")
    return (c.style & 0x4) ? Kind::Tall : Kind::Field;
  // Type 0x1 is the simple combo box, whose list is always visible, so it needs the room of a
  // list.
  if (cls == "COMBOBOX")
    return (c.style & 0x3) == 0x1 ? Kind::Tall : Kind::Combo;
  if (cls == "LISTBOX" || cls == "SYSLISTVIEW32" || cls == "SYSTREEVIEW32" || cls == "SYSTABCONTROL32" ||
      cls == "SYSMONTHCAL32")
    return Kind::Tall;
  if (cls == "SCROLLBAR")
    return (c.style & 0x1) ? Kind::VScroll : Kind::Bar;
  if (cls == "MSCTLS_PROGRESS32")
    return Kind::Bar;
  if (cls == "MSCTLS_TRACKBAR32")
    return Kind::Track;
  if (cls == "MSCTLS_UPDOWN32")
    return Kind::Spin;
  return Kind::Field;
}

int Lines(const std::string& text)
{
  return 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// Row height and template height are separate because a combo box's template also covers its
// dropped list, which must not push the next row down.
struct Size {
  int width = 0;     // 0: fills
  int minWidth = 0;  // least width of a filling control
  int rowHeight = 0; // room taken in the row
  int templateHeight = 0;
};

// Result depends on the neighbours for texts only: "Name" is 16 units wide beside another control
// but fills when alone, with 16 as its least width. The placement's own width and height are
// applied last, so they override the natural ones.
Size NaturalSize(const Control& c, Kind kind, bool aloneInRow)
{
  Size s;
  const int textWidth = TextWidthDlu(c.text);
  switch (kind) {
  case Kind::Text:
    s.width = aloneInRow ? 0 : std::max(textWidth, 8);
    s.minWidth = std::max(textWidth, 8);
    s.rowHeight = 8 * Lines(c.text);
    break;
  case Kind::Field:
    s.rowHeight = 14;
    break;
  case Kind::Combo:
    s.rowHeight = 14;
    break;
  case Kind::Tall:
    s.rowHeight = 60;
    break;
  case Kind::Button:
    s.width = std::max(50, textWidth + 12);
    s.rowHeight = 14;
    break;
  case Kind::Check:
    s.width = textWidth + 16;
    s.rowHeight = 10;
    break;
  case Kind::Group:
    s.rowHeight = 0;
    break;
  case Kind::Icon:
    s.width = 20;
    s.rowHeight = 20;
    break;
  case Kind::Bar:
    s.rowHeight = 10;
    break;
  case Kind::Track:
    s.rowHeight = 15;
    break;
  case Kind::Spin:
    s.width = 11;
    s.rowHeight = 14;
    break;
  case Kind::VScroll:
    s.width = 10;
    s.rowHeight = 60;
    break;
  }
  if (s.width == 0 && s.minWidth == 0)
    s.minWidth = kFillMinimum;
  // An explicit width also turns a filling control into a fixed one, so it no longer takes part in
  // sharing the room.
  if (c.placement.width > 0)
    s.width = c.placement.width;
  // For a combo box the given height is that of the template with its list: a height of 100 leaves
  // the row at 14.
  if (c.placement.height > 0 && kind != Kind::Combo)
    s.rowHeight = c.placement.height;
  s.templateHeight = s.rowHeight;
  if (kind == Kind::Combo)
    s.templateHeight = c.placement.height > 0 ? c.placement.height : 14 + 70;
  return s;
}

struct Row {
  std::vector<Control> cells;
  std::string label;
  bool labelAbove = false;
  bool group = false;
};

Control Label(const std::string& text, int x, int y, int width)
{
  Control l;
  l.className = "Static";
  l.text = text;
  l.id = 0xFFFFFFFF;
  l.style = 0x40000000 | 0x10000000 | 0x00020000; // WS_CHILD | WS_VISIBLE | WS_GROUP, SS_LEFT
  l.x = x;
  l.y = y;
  l.cx = width;
  l.cy = 8 * Lines(text);
  return l;
}

// Groups controls into rows that hold at least one cell, which later code relies on when it
// computes size() - 1. A group box gets a row of its own that nothing can join, so a same-row
// control right after it starts a new row. The label comes from the control that starts the row.
std::vector<Row> Rows(const std::vector<Control>& body)
{
  std::vector<Row> rows;
  for (const Control& c : body) {
    if (KindOf(c) == Kind::Group) {
      Row r;
      r.group = true;
      r.cells.push_back(c);
      rows.push_back(std::move(r));
      continue;
    }
    if (c.placement.sameRow && !rows.empty() && !rows.back().group) {
      rows.back().cells.push_back(c);
      continue;
    }
    Row r;
    r.label = c.placement.label;
    r.labelAbove = c.placement.labelAbove;
    r.cells.push_back(c);
    rows.push_back(std::move(r));
  }
  return rows;
}

// A row with a left label is charged the whole label column, not just its own label: with a column
// of 40 and one edit control it needs 40 + 4 + 60 = 104. Unlabelled rows start at the left edge
// and skip the column.
int RowMinWidth(const Row& row, int labelColumn)
{
  int cells = kGap * static_cast<int>(row.cells.size() - 1);
  for (const Control& c : row.cells) {
    const Size s = NaturalSize(c, KindOf(c), row.cells.size() == 1);
    cells += (s.width > 0 ? s.width : s.minWidth);
  }
  if (row.label.empty())
    return cells;
  if (row.labelAbove)
    return std::max(cells, TextWidthDlu(row.label));
  return labelColumn + kGap + cells;
}

// Lays the cells of a row out from x over `room` units; returns the row's height.
int PlaceCells(Row& row, int x, int y, int room)
{
  const bool alone = row.cells.size() == 1;
  int fixed = 0, fills = 0, height = 0;
  // The fixed widths must be summed before any cell is placed, because the share of the filling
  // cells depends on all of them.
  for (const Control& c : row.cells) {
    const Size s = NaturalSize(c, KindOf(c), alone);
    if (s.width > 0)
      fixed += s.width;
    else
      ++fills;
    height = std::max(height, s.rowHeight);
  }
  const int gaps = kGap * static_cast<int>(row.cells.size() - 1);
  // With room 186, a button of 50 and two fields, the gaps take 8 and each field gets (186 - 50 -
  // 8) / 2 = 64. The floor of 20 keeps a share positive when the fixed cells use up the room.
  const int share = fills ? std::max(20, (room - fixed - gaps) / fills) : 0;
  for (Control& c : row.cells) {
    const Size s = NaturalSize(c, KindOf(c), alone);
    c.x = x;
    c.y = y;
    c.cx = s.width > 0 ? s.width : share;
    c.cy = s.templateHeight;
    x += c.cx + kGap;
  }
  return height;
}

} // namespace

// Returns the width of the widest line. Characters are counted by their leading UTF-8 byte, so an
// accented letter counts once.
int TextWidthDlu(const std::string& text)
{
  int widest = 0, current = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char ch = static_cast<unsigned char>(text[i]);
    if (ch == '\n') {
      widest = std::max(widest, current);
      current = 0;
      continue;
    }
    if ((ch & 0xC0) == 0x80) // continuation byte of a UTF-8 sequence
      continue;
    if (ch == '&') {
      // A doubled ampersand shows as one character: "R&&D" measures 12, while "&OK" measures 8.
      if (i + 1 < text.size() && text[i + 1] == '&') {
        ++i;
        current += 4;
      }
      continue;
    }
    current += 4;
  }
  return std::max(widest, current);
}

namespace {

// Places the rows of a dialog from top to bottom, then its bottom row.
class Layout {
public:
  Layout(std::vector<Row> rows, std::vector<Control> bottom, int autoWidth)
      : rows_(std::move(rows)), bottom_(std::move(bottom))
  {
    // The label column has to be known before LeastWidth runs, which adds it to labelled rows.
    for (const Row& r : rows_)
      if (!r.label.empty() && !r.labelAbove)
        labelColumn_ = std::max(labelColumn_, TextWidthDlu(r.label));
    // The given width is that of the whole dialog: 200 leaves 186 for the content.
    width_ = autoWidth > 0 ? std::max(autoWidth - 2 * kMargin, 20) : LeastWidth();
  }

  // Lays everything out; returns the height of the dialog.
  int Run()
  {
    for (Row& row : rows_) {
      if (row.group)
        OpenGroup(row.cells.front());
      else
        PlaceRow(row);
    }
    // The last group has no following group box to close it, and its frame height must be final
    // before y_ is read.
    CloseGroup();
    // After a row or a closed group, y_ already includes the gap to the next one; taking it off
    // gives the true bottom edge.
    const int lastBottom = rows_.empty() ? 0 : y_ - kGap;
    if (bottom_.empty())
      return rows_.empty() ? 2 * kMargin : lastBottom + kMargin;
    return PlaceBottomRow(rows_.empty() ? kMargin : lastBottom + kMargin) + kMargin;
  }

  int Width() const { return width_; }
  std::vector<Control> TakeControls() { return std::move(out_); }

private:
  // Used both for measuring and for placing the bottom row, so that the right alignment comes out
  // exactly.
  static int ButtonWidth(const Control& c)
  {
    return c.placement.width > 0 ? c.placement.width : std::max(50, TextWidthDlu(c.text) + 12);
  }

  int BottomRowWidth() const
  {
    int width = 0;
    for (const Control& c : bottom_)
      width += ButtonWidth(c) + kGap;
    return bottom_.empty() ? 0 : width - kGap;
  }

  // A group stays open until the next one starts, so once a group row is seen, later rows are all
  // indented and need 6 more units on either side.
  int LeastWidth() const
  {
    int width = std::max(kMinContentWidth, BottomRowWidth());
    bool inGroup = false;
    for (const Row& r : rows_) {
      inGroup = inGroup || r.group;
      if (!r.group)
        width = std::max(width, RowMinWidth(r, labelColumn_) + (inGroup ? 2 * kGroupIndent : 0));
    }
    return width;
  }

  // The frame goes into the list ahead of its rows, with its height still open until CloseGroup.
  // It is remembered by index because the list grows meanwhile and a reference could dangle.
  void OpenGroup(Control g)
  {
    CloseGroup();
    g.x = kMargin;
    g.y = y_;
    g.cx = width_;
    group_ = static_cast<std::ptrdiff_t>(out_.size());
    out_.push_back(g);
    indent_ = kGroupIndent;
    y_ += kGroupTop;
  }

  // Does nothing when no group is open, so callers need not check. For a frame at y 7 with one row
  // of 14, the row spans 18 to 32, the frame gets height 31 and the next row starts at 42. The max
  // covers a group without rows, whose content ends where it would have started.
  void CloseGroup()
  {
    if (group_ < 0)
      return;
    Control& g = out_[static_cast<size_t>(group_)];
    const int contentBottom = std::max(y_ - kGap, g.y + kGroupTop);
    g.cy = contentBottom + 6 - g.y;
    y_ = g.y + g.cy + kGap;
    group_ = -1;
    indent_ = 0;
  }

  void PlaceRow(Row& row)
  {
    const int x0 = kMargin + indent_;
    const int room = width_ - 2 * indent_;
    if (!row.label.empty() && row.labelAbove) {
      out_.push_back(Label(row.label, x0, y_, room));
      y_ += 8 * Lines(row.label) + 2;
    }
    int cellsX = x0, cellsRoom = room;
    std::ptrdiff_t label = -1;
    if (!row.label.empty() && !row.labelAbove) {
      // The label must precede its control in the list, but its vertical position depends on the
      // row height, so it is added at the top and moved below.
      label = static_cast<std::ptrdiff_t>(out_.size());
      out_.push_back(Label(row.label, x0, y_, labelColumn_));
      cellsX += labelColumn_ + kGap;
      cellsRoom -= labelColumn_ + kGap;
    }
    // Sets the coordinates in the row's own cells, so it has to run before they are copied to the
    // output.
    const int height = PlaceCells(row, cellsX, y_, cellsRoom);
    // Beside a 14-unit edit the label moves down by 3, beside a check box of 10 by 1. Taller
    // controls count as 14, so the label stays near their top.
    if (label >= 0) // centre a one-line label on a control of up to one edit's height
      out_[static_cast<size_t>(label)].y += std::max(0, (std::min(height, 14) - 8) / 2);
    out_.insert(out_.end(), row.cells.begin(), row.cells.end());
    y_ += height + kGap;
  }

  // Right-aligned buttons at y; returns their bottom.
  int PlaceBottomRow(int y)
  {
    // Two buttons of 50 in a width of 186 take 104, so the first starts at 89 and the second ends
    // at 193, the right edge of the content.
    int x = kMargin + width_ - BottomRowWidth();
    int bottom = y;
    for (Control c : bottom_) {
      c.cx = ButtonWidth(c);
      c.cy = c.placement.height > 0 ? c.placement.height : 14;
      c.x = x;
      c.y = y;
      x += c.cx + kGap;
      bottom = std::max(bottom, y + c.cy);
      out_.push_back(c);
    }
    return bottom;
  }

  std::vector<Row> rows_;
  std::vector<Control> bottom_;
  std::vector<Control> out_;
  int labelColumn_ = 0;
  int width_ = 0;
  // Top of the next row to place.
  int y_ = kMargin;
  int indent_ = 0;
  // Index in out_ of the open group's frame, or -1 when none is open.
  std::ptrdiff_t group_ = -1;
};

} // namespace

// Replaces the control list, so the result holds the body rows first and the bottom row last, with
// labels added. Any position and size set on the dialog before are overwritten.
void LayOutDialog(Dialog& d)
{
  if (!d.autoLayout)
    return;
  std::vector<Control> body, bottom;
  // Both lists keep the script's order, on which same-row placement depends.
  for (const Control& c : d.controls)
    (c.placement.bottomRow ? bottom : body).push_back(c);
  Layout layout(Rows(body), std::move(bottom), d.autoWidth);
  d.cy = layout.Run();
  d.x = 0;
  d.y = 0;
  d.cx = layout.Width() + 2 * kMargin;
  d.controls = layout.TakeControls();
}

} // namespace velmora_rc
