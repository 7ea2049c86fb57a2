// The project object's life, layers, points, names and code dictionaries.
#include "QJ3FileBytes.h"

#include "platform/base/Registry.h"
#include "project/QJ3File.h"
#include "project/tests/ProjectTestSupport.h"
#include "project/tests/QJ3TestSupport.h"
#include "tessam/GeoPoint.h"

#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <string>
#include <utility>

using namespace qj3_test;
using project_test::TempFolder;

namespace {

// ReadLastUsed opens this path under HKEY_LOCAL_MACHINE. The value written there outlives the
// project object, so a test can read it back after the object's scope has closed.
const CString kKey(L"Software\\Halvex\\Orvan\\Test\\Project");

// Returns the stored text up to its first null and puts the byte count of the whole value in size.
// The bracketed texts tell a missing key and a missing or wrongly typed value apart from a stored
// empty text, which returns as u"". When the key does not open, size keeps what the caller put in
// it.
std::u16string ReadLastUsed(const CString& key, DWORD& size)
{
  HKEY k = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.GetString(), 0, KEY_READ, &k) != ERROR_SUCCESS)
    return u"<no key>";
  // Larger than the 522 bytes the tests expect. A value that outgrew this buffer would make the
  // query fail and read as "<no value>", not as a cut text.
  BYTE value[600] = {};
  DWORD type = 0;
  size = sizeof value;
  const LONG status = RegQueryValueExW(k, L"Last used", nullptr, &type, value, &size);
  RegCloseKey(k);
  if (status != ERROR_SUCCESS || type != REG_BINARY)
    return u"<no value>";
  std::u16string text;
  // Joins two bytes into one UTF-16 unit, low byte first: 0x41 0x00 gives 'A'. The test i + 1 <
  // size keeps an odd last byte from being paired with one beyond the value.
  for (DWORD i = 0; i + 1 < size; i += 2) {
    const char16_t c = static_cast<char16_t>(value[i] | (value[i + 1] << 8));
    // The value can be longer than its text, so the text ends at the first null and not at size.
    if (!c)
      break;
    text.push_back(c);
  }
  return text;
}

} // namespace

TEST(QJ3File, ANewProjectIsEmptyWithItsDefaults)
{
  CQJ3File f;
  EXPECT_STREQ(f.Signature(), "Halvex QJ3");
  EXPECT_EQ(f.NumberOfLayers(), 0);
  EXPECT_EQ(f.DefaultLayer(), 0);
  EXPECT_EQ(f.IsModified(), 0);
  EXPECT_EQ(f.MajorVersion(), 2u);
  EXPECT_EQ(f.MinorVersion(), 31u);
  // 0xFFFF is the 16-bit number for none, so a new project has no current object of these kinds. 0
  // would name the first one.
  for (std::uint16_t id : {f.CurrentTinId(), f.CurrentAlignmentId(), f.CurrentPlaneId(), f.CurrentSurfaceId(),
                           f.CurrentGridId(), f.CurrentGroundId(), f.CurrentPatternId()})
    EXPECT_EQ(id, 0xFFFF);
  for (int r = 0; r < 4; ++r) {
    EXPECT_EQ(f.TarvelloConnection(r).port, 21211);
    EXPECT_EQ(f.TarvelloConnection(r).interval, 30);
  }
  // Table 0, the one for point descriptions, exists from the start. Tables for extended codes are
  // added when a code first needs them.
  EXPECT_EQ(f.NumberOfStringTables(), 1);
}

TEST(QJ3File, ANewLayerHasTheDotSymbolAndItsDefaults)
{
  CQJ3File f;
  // Without a start name the layer begins its point names at "1" and does not get the named flag.
  // The descriptor passed here is already the layer's last one before any point exists.
  const std::uint16_t l = f.CreateNewLayer(CString(L"Kerbs"), 3, nullptr, L"desc");
  EXPECT_EQ(l, 0);
  EXPECT_EQ(f.LayerState(l), qjfile_LayerVisible);
  EXPECT_DOUBLE_EQ(f.LayerAvoidanceProximity(l), 1.0);
  EXPECT_STREQ(f.NextPtName(l), L"1");
  EXPECT_STREQ(f.LastPtDescriptor(l), L"desc");
  // The expected picture is a 3 by 3 dot in rows and columns 7 to 9. Comparing every pixel with
  // the condition also proves that the other 247 are clear.
  for (int r = 0; r < 16; ++r)
    for (int c = 0; c < 16; ++c)
      EXPECT_EQ(f.SymbolPixel(l, r, c) != 0, r >= 7 && r <= 9 && c >= 7 && c <= 9) << r << "," << c;
  // A start name does two things: it becomes the next point name as it stands, without being
  // advanced, and it sets the named flag beside the visible one.
  const std::uint16_t named = f.CreateNewLayer(CString(L"Named"), 1, L"P100", nullptr);
  EXPECT_EQ(f.LayerState(named), qjfile_LayerVisible | qjfile_LayerNamed);
  EXPECT_STREQ(f.NextPtName(named), L"P100");
  // Out of range: empty texts and a null name.
  EXPECT_STREQ(f.LastPtName(9), L"");
  EXPECT_STREQ(f.NextPtName(9), L"");
  EXPECT_EQ(f.LayerName(9), nullptr);
}

TEST(QJ3File, LayerTextsAreCutToTheirFields)
{
  CQJ3File f;
  const std::uint16_t l = f.CreateNewLayer(CString(L"L"), 7, nullptr, nullptr);
  // Six characters more than the 64 that the name and descriptor fields hold, so both have to be
  // cut.
  const CString seventy(std::wstring(70, L'x').c_str());
  f.SetLayerName(l, seventy);
  f.SetPtDescriptor(l, seventy);
  EXPECT_EQ(std::wcslen(f.LayerName(l)), 64u);
  EXPECT_EQ(std::wcslen(f.LastPtDescriptor(l)), 64u);
  EXPECT_STREQ(f.LayerSecondText(l), L"");
  EXPECT_EQ(f.LayerColorIdx(l), 7);
  // The call reports through this variable as well: it receives the number of the layer that has
  // the name, here 0, or the layer count, here 1, when the name is free.
  std::uint16_t found = 0;
  EXPECT_TRUE(f.IsLayerNameUnique(CString(std::wstring(64, L'X').c_str()), found)); // names compare by case
  EXPECT_EQ(found, 1);
  // Matches because the stored name is the cut one, 64 characters long, and not the 70 that were
  // passed in.
  EXPECT_FALSE(f.IsLayerNameUnique(CString(std::wstring(64, L'x').c_str()), found));
  EXPECT_EQ(found, 0);
}

TEST(QJ3File, TarvelloTextsAreCutToTheirFields)
{
  CQJ3File f;
  const std::wstring longText(400, L'a');
  // The same 400 characters go to three fields of different room, which keep 20, 256 and 260 of
  // them. Port 9, interval 5 and record 2 are all unlike the defaults, so a value that was not
  // stored would show.
  ASSERT_TRUE(f.SetTarvelloConnectionParams(L"site", longText.c_str(), longText.c_str(), longText.c_str(), 9, 5, 2));
  const qj3def_TarvelloConnection& c = f.TarvelloConnection(2);
  EXPECT_EQ(std::wcslen(c.firstText), 20u);
  EXPECT_EQ(std::wcslen(c.secondText), 256u);
  EXPECT_EQ(std::wcslen(c.serverAddress), 260u);
  EXPECT_EQ(c.port, 9);
  EXPECT_EQ(f.TarvelloConnection(3).port, 21211); // the neighbouring record is untouched
  CString site, first, second, server;
  std::int32_t port = 0, interval = 0;
  EXPECT_TRUE(f.GetTarvelloConnectionParams(site, first, second, server, port, interval, 2));
  EXPECT_EQ(site, CString(L"site"));
  EXPECT_EQ(interval, 5);
  // Records run from 0 to 3. 4 is the first number past the end and -1 the first before the start,
  // and both the getter and the setter refuse them.
  for (int bad : {4, -1}) {
    EXPECT_FALSE(f.GetTarvelloConnectionParams(site, first, second, server, port, interval, bad));
    EXPECT_FALSE(f.SetTarvelloConnectionParams(L"x", L"", L"", L"", 1, 1, bad));
  }
  // The copy takes the connection records and the site text together, without assigning the whole
  // project.
  CQJ3File other;
  other.CopyTarvelloConnectionParams(&f);
  EXPECT_EQ(std::wcslen(other.TarvelloConnection(2).serverAddress), 260u);
  EXPECT_EQ(other.TarvelloId(), CString(L"site"));
}

TEST(QJ3File, ResetKeepsTheObjectWideState)
{
  CQJ3File f;
  f.SetName(CString(L"N"));
  f.SetDescription(CString(L"D"));
  f.SetComment(CString(L"C"));
  const std::uint16_t l = f.CreateNewLayer(CString(L"L"), 1, nullptr, nullptr);
  // Puts an entry in the sorted list, so the size of 0 after Reset shows that the list was emptied
  // along with the layers.
  AddGridPoint(f, l, 1, 2, 3, L"A");
  f.Reset();
  EXPECT_EQ(f.Name(), CString(L"N"));
  EXPECT_EQ(f.Description(), CString(L"D"));
  EXPECT_EQ(f.GetComment(), CString(L"C"));
  EXPECT_EQ(f.NumberOfLayers(), 0);
  EXPECT_EQ(f.SortedList()->GetSize(), 0);
  EXPECT_EQ(f.IsModified(), 0);
}

// Fills the source with points, a polyline, a label and a selection on two layers, so that the
// comparison has something of each kind to find missing. The changes made to the source afterwards
// then show whether the copy still shares data with it.
TEST(QJ3File, AssignmentMakesAnEqualIndependentCopy)
{
  CQJ3File source;
  const std::uint16_t a = source.CreateNewLayer(CString(L"A"), 1, nullptr, nullptr);
  const std::uint16_t b = source.CreateNewLayer(CString(L"B"), 2, nullptr, nullptr);
  AddGridPoint(source, a, 10, 20, 1, L"P1", L"KERB");
  AddGridPoint(source, b, 11, 21, 2, L"P2");
  AddPolyline(source, a, {{0, 0, 0, 0.5}, {10, 0, 1, 0}, {10, 10, 2, 0}}, true);
  source.AddLabel(L"TEXT", b, geo_nee{5, 5, 0}, 1.0, 0.0, 0, 0);
  source.SelectPoint(a, 0, qjfile_MainSelection);
  CQJ3File copy;
  copy = source;
  // The comparing and checking helpers return a text about what is wrong, so an empty text is the
  // passing result and a failure prints its own reason.
  EXPECT_EQ(CompareModels(source, copy), "");
  EXPECT_EQ(CheckInvariants(copy), "");
  EXPECT_EQ(copy.IsModified(), 0); // no surfaces were added
  // Self-assignment changes nothing.
  copy = copy;
  EXPECT_EQ(CompareModels(source, copy), "");
  // The copy's segment index reads the copy: moving the source leaves the copy's queries intact.
  source.MovePolyline(a, 0, 5000, 5000, 0);
  // Both sides are checked because they can fail in different ways: the copy by having its
  // segments looked up in the moved source, the source by keeping index entries from before the
  // move.
  EXPECT_EQ(CheckPolylineIndex(copy), "");
  EXPECT_EQ(CheckPolylineIndex(source), "");
  CGeoPoint moved(1, 1, 1);
  source.SetPoint(a, 0, L"Changed", L"", moved, qjfile_PtGrid, 0, 6, nullptr, nullptr);
  EXPECT_STREQ(copy.PointName(a, 0), L"P1");
}

// The value the header keeps is the project's own: a copy of a project, as the project sent whole
// to the site is, writes the value the project was read with.
TEST(QJ3File, ACopyWritesTheHeaderValueItsSourceWasReadWith)
{
  // The value is a double held in the eight bytes 184 to 191 of the written file.
  constexpr std::size_t kKeptValueAt = 184;
  // 12.625 is 12 + 5/8, which binary holds exactly, so the tests can compare with plain equality
  // after the round trips.
  constexpr double kKept = 12.625;
  auto keptValue = [](const Bytes& file) { return designfile::Decoder(file.data() + kKeptValueAt, 8).F64(); };
  CQJ3File made;
  made.SetName(L"Site");
  AddGridPoint(made, made.CreateNewLayer(CString(L"A"), 1, nullptr, nullptr), 10, 20, 1, L"P1");
  // The value gets into a project by way of a file: write one, overwrite the eight bytes, then
  // read it back. The check for 0.0 before the change makes sure that the later 12.625 can only
  // come from those bytes.
  Bytes file = WriteBytes(made);
  ASSERT_EQ(keptValue(file), 0.0);
  designfile::Encoder value(8);
  value.F64(kKept);
  std::copy(value.Bytes().begin(), value.Bytes().end(), file.begin() + kKeptValueAt);
  CQJ3File source;
  qjfile_Error error = qjfile_NoError;
  ASSERT_EQ(source.ReadFromMemory(file.data(), file.size(), &error), 1);
  // Asserted first, because without a source that writes back what it read, the result for the
  // copy would prove nothing about assignment.
  ASSERT_EQ(keptValue(WriteBytes(source)), kKept) << "a project writes the value it read";

  CQJ3File copy;
  // The target already has a layer and a label of its own, so the assignment has to replace
  // existing content and not just fill an empty project.
  copy.AddLabel(L"Old", copy.CreateNewLayer(CString(L"B"), 2, nullptr, nullptr), geo_nee{1, 1, 0}, 1.0, 0.0,
                0, 0);
  copy = source;
  EXPECT_EQ(copy.Name(), CString(L"Site"));
  EXPECT_EQ(keptValue(WriteBytes(copy)), kKept);
}

TEST(QJ3File, RemembersItsFileUnderTheRegistryKey)
{
  TempFolder folder;
  {
    // The inner scope matters: the path reaches the registry when the project is destroyed, so the
    // value is read only after the closing brace.
    CQJ3File f(kKey);
    EXPECT_EQ(f.NumberOfLayers(), 0);
    f.SetFilePath(folder.File("site.qj3"));
  }
  DWORD size = 0;
  EXPECT_EQ(ReadLastUsed(kKey, size), platform::ToUtf16(folder.File("site.qj3")));
  // The value has one fixed size whatever the length of the path: room for 260 characters and a
  // terminating null, 261 units of 2 bytes, makes 522.
  EXPECT_EQ(size, 522u);
  {
    // The remembered file does not read (it does not exist): the project stays empty.
    CQJ3File again(kKey);
    EXPECT_EQ(again.NumberOfLayers(), 0);
    EXPECT_EQ(again.IsModified(), 0);
    // 300 characters are more than the value has room for. 260 are kept, which leaves the last
    // unit for the null.
    again.SetFilePath(CString(std::wstring(300, L'p').c_str()));
  }
  EXPECT_EQ(ReadLastUsed(kKey, size).size(), 260u); // cut to the value's room
  {
    CQJ3File noKey;
    noKey.SetFilePath(CString(L"elsewhere.qj3"));
  }
  EXPECT_EQ(ReadLastUsed(kKey, size).size(), 260u); // an object without a key writes nothing
}

// Setting a key on an existing project and constructing a project with one differ: only the second
// creates the key. The first check needs the key to be absent when the test starts.
TEST(QJ3File, TheDestructorDoesNotCreateAMissingKey)
{
  TempFolder folder;
  const CString key(L"Software\\Halvex\\Orvan\\Test\\Later");
  {
    CQJ3File f;
    // SetRegKey only names the key. At destruction the key is not there, so the path "x.qj3" is
    // dropped instead of creating it.
    f.SetRegKey(key);
    f.SetFilePath(CString(L"x.qj3"));
  }
  DWORD size = 0;
  EXPECT_EQ(ReadLastUsed(key, size), u"<no key>");
  {
    CQJ3File f(key); // this one creates it
  }
  EXPECT_EQ(ReadLastUsed(key, size), u""); // an empty path is written as an empty text
}

// --- Points ---

TEST(QJ3Points, AddingAPointNamesTheNextAndFillsTheViews)
{
  CQJ3File f;
  const std::uint16_t l = f.CreateNewLayer(CString(L"L"), 1, nullptr, nullptr);
  // Layers are numbered from 0, so with one layer the number 1 is the first invalid one.
  // AddPoint-style calls return 0 when they add nothing and 1 on success.
  EXPECT_EQ(AddGridPoint(f, 1, 0, 0, 0, L"X"), 0) << "a layer equal to the count does not exist";
  EXPECT_EQ(f.NumberOfPoints(qjfile_AllLayers, 1), 0u);
  CGeoPoint p(100, 200, 3);
  // One code more than the format "%02s %06f" has columns. All three are stored and come back, but
  // the depth is read from column 1, which is empty here, so the 2.75 in column 2 does not count
  // towards it.
  std::vector<CString> codes{CString(L"A"), CString(L""), CString(L"2.75")};
  // One call updates several views at once: the last and next names, the last descriptor, the
  // flags, the selection, the sorted list and the index for closest points. The checks below take
  // them one by one.
  ASSERT_EQ(f.AddPoint(L"A17", L"KERB", p, l, qjfile_PtGrid | qjfile_PtSelected, 1000, 4, L"%02s %06f", &codes), 1);
  EXPECT_STREQ(f.LastPtName(l), L"A17");
  EXPECT_STREQ(f.NextPtName(l), L"A18");
  EXPECT_STREQ(f.LastPtDescriptor(l), L"KERB");
  const std::uint32_t flags = f.PointFlags(l, 0);
  // Three of these flags are derived and were not passed in: a name or description sets the
  // attribute flag, the codes and the format set the two extended ones. Selected was passed and is
  // kept.
  EXPECT_EQ(flags & (qjfile_PtAttribute | qjfile_PtExtendedCodes | qjfile_PtExtendedFormat | qjfile_PtSelected),
            qjfile_PtAttribute | qjfile_PtExtendedCodes | qjfile_PtExtendedFormat | qjfile_PtSelected);
  EXPECT_EQ(f.PointExtendedCode(l, 0, 0), CString(L"A"));
  EXPECT_EQ(f.PointExtendedCode(l, 0, 1), CString(L""));
  EXPECT_EQ(f.PointExtendedCode(l, 0, 7), CString(L""));
  EXPECT_DOUBLE_EQ(f.TotalDrilledDepth(l), 0.0); // column 1 ("%06") holds the empty code
  EXPECT_EQ(f.TotalNumberSelectedPoints(), 1u);
  EXPECT_EQ(f.SortedList()->GetSize(), 1);
  // The query is 0.4 north of the point and 3 below it. It lies within the radius of 1 because the
  // height does not enter the distance.
  EXPECT_EQ(f.FindClosestPoint(l, geo_nee{100.4, 200, 0}, 1.0, nullptr, nullptr, 0), 0u);

  CString name, description;
  CGeoPoint out;
  std::uint32_t outFlags = 0;
  std::uint64_t time = 0;
  std::uint8_t colour = 0;
  // Starts with a text of its own, so a call that failed to write the format would be noticed.
  wchar_t format[68] = L"untouched";
  std::vector<CString> outCodes;
  ASSERT_EQ(f.GetPoint(l, 0, name, description, out, outFlags, time, &colour, format, &outCodes), 1);
  EXPECT_EQ(name, CString(L"A17"));
  EXPECT_EQ(time, 1000u);
  EXPECT_EQ(colour, 4);
  EXPECT_STREQ(format, L"%02s %06f");
  ASSERT_EQ(outCodes.size(), 3u);
  EXPECT_EQ(outCodes[2], CString(L"2.75"));
  EXPECT_DOUBLE_EQ(out.Easting(), 200);
  // A small format buffer receives a cut text, never more than it holds.
  wchar_t small[5];
  // The last argument is the buffer's size in characters. With 5, four characters and the null
  // fit, which gives "%02s".
  f.GetPoint(l, 0, name, description, out, outFlags, time, nullptr, small, nullptr, 5);
  EXPECT_STREQ(small, L"%02s");

  // An unnamed point without description carries no attribute and leaves the names alone.
  AddGridPoint(f, l, 1, 1, 1);
  EXPECT_EQ(f.PointFlags(l, 1) & qjfile_PtAttribute, 0u);
  EXPECT_STREQ(f.NextPtName(l), L"A18");
  // AddNEZ does not enter the selection.
  f.AddNEZ(geo_nee{2, 2, 2}, l, qjfile_PtSelected | qjfile_PtHVD, 0, 6);
  EXPECT_EQ(f.PointFlags(l, 2), qjfile_PtSelected | qjfile_PtGrid);
  EXPECT_EQ(f.TotalNumberSelectedPoints(), 1u);
  EXPECT_EQ(CheckInvariants(f), "");
}

// A point's extended codes belong to it alone: a copy, an assignment and a move each leave one
// list per point, and a point without codes copies as one without.
TEST(QJ3Points, APointsExtendedCodesAreItsOwn)
{
  qjfile_Point p;
  p.codes.push_back(3);
  p.codes.push_back(7);
  qjfile_Point copy(p);
  copy.codes.push_back(9);
  EXPECT_EQ(p.codes.size(), 2u);
  ASSERT_EQ(copy.codes.size(), 3u);
  EXPECT_EQ(copy.codes[1], 7);
  qjfile_Point assigned;
  assigned = p;
  // Emptying the original's list must leave the assigned point with its two codes. If both shared
  // one list, the assigned point would lose them here.
  p.codes.clear();
  EXPECT_TRUE(p.codes.empty());
  const qjfile_Point& same = assigned;
  // Self-assignment: an operator that released its own list before reading the source would lose
  // both codes here.
  assigned = same;
  ASSERT_EQ(assigned.codes.size(), 2u);
  EXPECT_EQ(assigned.codes[0], 3);
  const qjfile_Point moved(std::move(assigned));
  EXPECT_EQ(moved.codes.size(), 2u);
  // The source was emptied above, so this covers copying a point that has no codes.
  EXPECT_TRUE(qjfile_Point(p).codes.empty());
}

TEST(QJ3Points, TheThousandthPointGrowsTheTableOnce)
{
  CQJ3File f;
  const std::uint16_t l = f.CreateNewLayer(CString(L"L"), 1, nullptr, nullptr);
  // Stops one short of the first block of 1000, so the next point fills the block exactly and the
  // one after it has to grow the table.
  for (int i = 0; i < 999; ++i)
    f.AddNEZ(geo_nee{double(i), 0, 0}, l, 0, 0, 6);
  // An unchanged address proves that the 1000th point did not move the table. Growth to 2000 may
  // move it, so a pointer to a point must not be kept across an add.
  const qjfile_Point* before = &f.LayerRecord(l).points[0];
  EXPECT_EQ(f.LayerRecord(l).points.capacity(), 1000u);
  f.AddNEZ(geo_nee{999, 0, 0}, l, 0, 0, 6);
  EXPECT_EQ(&f.LayerRecord(l).points[0], before);
  f.AddNEZ(geo_nee{1000, 0, 0}, l, 0, 0, 6);
  EXPECT_EQ(f.LayerRecord(l).points.capacity(), 2000u);
}

// Deletion has two stages. DeletePoint takes the point out of the selection and the sorted list
// but leaves its record in place, so the other points keep their numbers. The purge removes the
// record and renumbers those behind it.
TEST(QJ3Points, DeletionMarksThenPurgeRemoves)
{
  CQJ3File f;
  const std::uint16_t l = f.CreateNewLayer(CString(L"L"), 1, nullptr, nullptr);
  for (int i = 0; i < 4; ++i)
    AddGridPoint(f, l, i, i, 0, (L"P" + std::to_wstring(i)).c_str());
  f.SelectPoint(l, 1, qjfile_MainSelection);
  f.DeletePoint(l, 1);
  EXPECT_EQ(f.TotalNumberSelectedPoints(), 0u);
  // The second argument chooses what is counted: 0 leaves out the points marked as deleted, 1
  // counts them too. Hence 3 and 4 after one deletion.
  EXPECT_EQ(f.NumberOfPoints(l, 0), 3u);
  EXPECT_EQ(f.NumberOfPoints(l, 1), 4u);
  EXPECT_EQ(f.SortedList()->GetSize(), 3);
  EXPECT_EQ(CheckInvariants(f), "");
  f.SetModifiedFlag(0);
  f.PurgeDeletedPoints(nullptr);
  EXPECT_EQ(f.NumberOfPoints(l, 1), 3u);
  // P2 moved from number 2 to number 1, so point numbers held from before a purge are no longer
  // valid.
  EXPECT_STREQ(f.PointName(l, 1), L"P2");
  EXPECT_EQ(CheckInvariants(f), "");
  // Cleared again so that the flag found below can only come from the second purge, which has
  // nothing to remove.
  f.SetModifiedFlag(0);
  f.PurgeDeletedPoints(nullptr);
  EXPECT_EQ(f.IsModified(), 1) << "set even when nothing was purged";
  // With true the records go at once, without a purge: even the count that includes deleted points
  // is 0, and the layer has no point index left.
  f.DeletePoints(qjfile_AllLayers, true);
  EXPECT_EQ(f.NumberOfPoints(l, 1), 0u);
  EXPECT_EQ(f.PointIndex(l), nullptr);
  EXPECT_EQ(CheckInvariants(f), "");
}

TEST(QJ3Points, DeletingManyKeepsTheListOrderOfTheRest)
{
  CQJ3File f;
  const std::uint16_t a = f.CreateNewLayer(CString(L"A"), 1, nullptr, nullptr);
  const std::uint16_t b = f.CreateNewLayer(CString(L"B"), 1, nullptr, nullptr);
  // Adding in turn gives the list A0, B0, A1, B1, A2, B2. Removing B1 through the selection and
  // then the whole of layer A takes entries from between the others, and B0 must still come before
  // B2.
  for (int i = 0; i < 3; ++i) {
    AddGridPoint(f, a, i, 0, 0, (L"A" + std::to_wstring(i)).c_str());
    AddGridPoint(f, b, i, 1, 0, (L"B" + std::to_wstring(i)).c_str());
  }
  f.SelectPoint(b, 1, qjfile_MainSelection);
  f.DeleteSelectedPoints(qjfile_MainSelection);
  f.DeletePoints(a, false);
  CPointList& list = *f.SortedList();
  ASSERT_EQ(list.GetSize(), 2);
  EXPECT_EQ(list.Name(0), CString(L"B0"));
  EXPECT_EQ(list.Name(1), CString(L"B2"));
  EXPECT_EQ(CheckSortedList(f), "");
}

TEST(QJ3Points, ChangeLayerMovesTheSelectionAsNewPoints)
{
  CQJ3File f;
  const std::uint16_t a = f.CreateNewLayer(CString(L"A"), 1, nullptr, nullptr);
  const std::uint16_t b = f.CreateNewLayer(CString(L"B"), 1, nullptr, nullptr);
  CGeoPoint p(5, 6, 7);
  std::vector<CString> codes{CString(L"1")};
  // The old time of 1000, the colour 9, the code and the format are all set so that the test can
  // tell what the move keeps from what it replaces or drops.
  f.AddPoint(L"M1", L"D", p, a, qjfile_PtGrid, 1000, 9, L"%06", &codes);
  AddGridPoint(f, a, 1, 1, 1, L"Stay");
  f.SelectPoint(a, 0, qjfile_MainSelection);
  f.ChangeLayerSelectedPoints(b, nullptr);
  ASSERT_EQ(f.NumberOfPoints(b, 1), 1u);
  EXPECT_STREQ(f.PointName(b, 0), L"M1");
  EXPECT_EQ(f.PointDescription(b, 0), CString(L"D"));
  EXPECT_EQ(f.PointColorIdx(b, 0), 9);
  EXPECT_EQ(f.PointExtendedCodeFormat(b, 0), CString(L"")); // codes and format are dropped
  CString n, d;
  CGeoPoint at;
  std::uint32_t fl = 0;
  std::uint64_t time = 0;
  f.GetPoint(b, 0, n, d, at, fl, time, nullptr, nullptr, nullptr);
  EXPECT_GT(time, 1000u) << "the moved point is dated now";
  EXPECT_EQ(f.PointFlags(b, 0) & qjfile_PtSelected, 0u);
  // Counted with deleted points included, so the moved point has left its old layer altogether and
  // is not just marked there.
  EXPECT_EQ(f.NumberOfPoints(a, 1), 1u);
  EXPECT_EQ(f.TotalNumberSelectedPoints(), 0u);
  EXPECT_EQ(CheckInvariants(f), "");
}

TEST(QJ3Points, ClosestPointAtRadiusZeroIsAnExactMatch)
{
  CQJ3File f;
  const std::uint16_t l = f.CreateNewLayer(CString(L"L"), 1, nullptr, nullptr);
  EXPECT_EQ(f.FindClosestPoint(l, geo_nee{1, 1, 0}, 0, nullptr, nullptr, 0), qjfile_None32) << "no index yet";
  AddGridPoint(f, l, 1, 1, 0);
  AddGridPoint(f, l, 1.0001, 1, 0);
  // Heights are ignored, so a query at height 5 still matches exactly. With a radius the nearer
  // point wins: 1.00004 is 0.00004 from point 0 and 0.00006 from point 1, while 1.00009 is 0.00009
  // and 0.00001 away. At radius 0 the same 1.00004 finds nothing.
  const struct {
    geo_nee at;
    double radius;
    std::uint32_t found;
  } cases[] = {{{1, 1, 5}, 0, 0},          {{1.0001, 1, 0}, 0, 1}, {{1.00004, 1, 0}, 0, qjfile_None32},
               {{1.00004, 1, 0}, 1.0, 0}, {{1.00009, 1, 0}, 1.0, 1}, {{3, 3, 0}, 1.0, qjfile_None32}};
  for (const auto& c : cases)
    EXPECT_EQ(f.FindClosestPoint(l, c.at, c.radius, nullptr, nullptr, 0), c.found) << c.at.north << " " << c.radius;
}

TEST(QJ3Points, ColourFallsBackToTheLayer)
{
  CQJ3File f;
  const std::uint16_t l = f.CreateNewLayer(CString(L"L"), 12, nullptr, nullptr);
  AddGridPoint(f, l, 0, 0, 0);
  EXPECT_EQ(f.PointColor(l, 0), f.LayerColor(l));
  // A colour of the point's own goes before the layer's until it is cleared. Clearing does not
  // store the layer's present colour but makes the point follow the layer again.
  f.PointSetColorIdx(l, 0, 3);
  EXPECT_EQ(f.PointColor(l, 0), f.GetColorPalette()[3]);
  f.PointClearColor(l, 0);
  EXPECT_EQ(f.PointColor(l, 0), f.LayerColor(l));
}

TEST(QJ3Layers, DeletingALayerRenumbersWhatNamesLayers)
{
  CQJ3File f;
  for (int i = 0; i < 5; ++i)
    f.CreateNewLayer(CString((L"L" + std::to_wstring(i)).c_str()), 1, nullptr, nullptr);
  // The state of the layer to be deleted matters later: things that took their visibility from it
  // must stay hidden when it is gone.
  f.SetLayerState(2, 0); // hidden
  for (std::uint16_t l = 0; l < 5; ++l) {
    AddGridPoint(f, l, l, l, 0, L"P");
    AddPolyline(f, l, {{0, 0, 0, 0}, {double(l + 1), 0, 0, 0}});
  }
  f.SetDefaultLayer(2);
  // One selection on a layer behind the deleted one and one on the deleted layer itself: the first
  // has to be renumbered, the second removed.
  f.SelectPoint(4, 0, qjfile_MainSelection);
  f.SelectPoint(2, 0, qjfile_SelectionSet1);
  CDrillPattern pattern;
  pattern.SetName(CString(L"Holes"));
  f.AddPattern(&pattern, 4, qjfile_VisibleWithLayer, 0, 0);
  f.AddPattern(&pattern, 2, qjfile_VisibleWithLayer, 0, 0);
  std::vector<CQJ3Region> regions(2);
  regions[0].layer = 4;
  regions[1].layer = 2;
  regions[1].state = qjfile_VisibleWithLayer;
  f.SetRegions(regions);

  // Layers 3 and 4 become 2 and 3, and every stored layer number has to follow. What named layer 2
  // gets 0xFFFF, and where it was visible with its layer it takes over that layer's hidden state.
  // The default layer, which was the deleted one, falls back to 0.
  f.DeleteLayer(2);
  EXPECT_EQ(f.NumberOfLayers(), 4);
  EXPECT_STREQ(f.LayerName(2), L"L3");
  EXPECT_EQ(f.DefaultLayer(), 0);
  EXPECT_EQ(f.Pattern(0)->Layer(), 3);
  EXPECT_EQ(f.Pattern(1)->Layer(), 0xFFFF);
  EXPECT_EQ(f.Pattern(1)->Flags(), qjfile_Hidden); // the deleted layer was hidden
  EXPECT_EQ(f.GetRegions()[0].layer, 3);
  EXPECT_EQ(f.GetRegions()[1].layer, 0xFFFF);
  EXPECT_EQ(f.GetRegions()[1].state, qjfile_Hidden);
  // The selection entries follow their points.
  ASSERT_EQ(f.TotalNumberSelectedPoints(), 1u);
  EXPECT_EQ(f.Selection(qjfile_MainSelection)->pointLayers[0], 3);
  EXPECT_EQ(f.Selection(qjfile_SelectionSet1)->points.GetSize(), 0);
  EXPECT_EQ(CheckInvariants(f), "");
  // Deleting the layer before the default one leaves the number (it names the next layer).
  f.SetDefaultLayer(3);
  f.DeleteLayer(0);
  EXPECT_EQ(f.DefaultLayer(), 3);
  EXPECT_EQ(CheckInvariants(f), "");
}

// Layers are numbered in 16 bits, 0xFFFE naming all layers and 0xFFFF none: a project of 0xFFFE
// layers takes no more. The next layer was numbered 0xFFFE, and past 65535 the count wrapped.
TEST(QJ3Layers, NoLayerIsCreatedBeyondA16BitLayerNumber)
{
  CQJ3File built;
  built.CreateNewLayer(L"First", 1, L"1", L"");
  // Builds a file with 0xFFFE layer records from a project with one layer, which reaches the limit
  // without creating each layer by a call.
  const Bytes file = WithLayerRecords(WriteBytes(built), qjfile_AllLayers);
  CQJ3File f;
  ASSERT_EQ(f.ReadFromMemory(file.data(), file.size(), nullptr), 1);
  ASSERT_EQ(f.NumberOfLayers(), qjfile_AllLayers);
  EXPECT_EQ(f.CreateNewLayer(L"One more", 1, L"1", L""), qjfile_None16);
  EXPECT_EQ(f.NumberOfLayers(), qjfile_AllLayers);
  EXPECT_EQ(f.IsModified(), 0) << "a refused layer changes nothing";
  // A deleted layer makes room for one.
  f.DeleteLayer(1);
  // After the deletion 0xFFFD layers are left, numbered 0 to 0xFFFC, so the new one gets 0xFFFD,
  // the highest number a layer can have.
  EXPECT_EQ(f.CreateNewLayer(L"Last", 1, L"1", L""), qjfile_AllLayers - 1);
  EXPECT_STREQ(f.LayerName(qjfile_AllLayers - 1), L"Last");
}

TEST(QJ3Layers, HidingByTheSelection)
{
  CQJ3File f;
  for (int i = 0; i < 3; ++i) {
    f.CreateNewLayer(CString(L"L"), 1, nullptr, nullptr);
    AddGridPoint(f, static_cast<std::uint16_t>(i), i, i, 0);
  }
  f.SelectPoint(1, 0, qjfile_MainSelection);
  CQJ3File other;
  // Taken before anything is hidden, so both operations start from the same selection on layer 1.
  // Of three layers, hiding the selected one leaves two visible and isolating it leaves one.
  other = f;
  f.HideSelectedLayers();
  EXPECT_EQ(f.NumberOfVisibleLayers(), 2);
  EXPECT_FALSE(f.LayerIsVisible(1));
  // Hiding a layer also deselects what lies on it, so no later command on the selection can touch
  // points that are not shown.
  EXPECT_EQ(f.TotalNumberSelectedPoints(), 0u);
  EXPECT_EQ(CheckSortedList(f), "");
  other.HideDeselectedLayers();
  EXPECT_EQ(other.NumberOfVisibleLayers(), 1);
  EXPECT_TRUE(other.LayerIsVisible(1));
  EXPECT_EQ(other.TotalNumberSelectedPoints(), 1u);
  EXPECT_EQ(CheckSortedList(other), "");
}

// A selected label's layer is a layer of the selection as a selected point's is: hiding the
// selected layers hides it too, and isolating them keeps it shown.
TEST(QJ3Layers, HidingByTheSelectionCountsSelectedLabels)
{
  // Layer 0 is selected through a point, layer 2 only through a label, and layer 1 not at all.
  // Code that looked at points alone would treat layer 2 like layer 1 and fail in both halves.
  auto project = [](CQJ3File& f) {
    for (int i = 0; i < 3; ++i)
      f.CreateNewLayer(CString(L"L"), 1, nullptr, nullptr);
    AddGridPoint(f, 0, 0, 0, 0);
    f.AddLabel(L"Kerb", 2, geo_nee{5, 5, 0}, 1, 0, 0, 0);
    f.SelectPoint(0, 0, qjfile_MainSelection);
    f.SelectLabel(2, 0);
  };
  CQJ3File hidden;
  project(hidden);
  hidden.HideSelectedLayers();
  EXPECT_FALSE(hidden.LayerIsVisible(0));
  EXPECT_TRUE(hidden.LayerIsVisible(1));
  EXPECT_FALSE(hidden.LayerIsVisible(2)) << "the selected label's layer";
  EXPECT_EQ(hidden.TotalNumberSelectedLabels(), 0u);

  CQJ3File isolated;
  project(isolated);
  isolated.HideDeselectedLayers();
  EXPECT_TRUE(isolated.LayerIsVisible(0));
  EXPECT_FALSE(isolated.LayerIsVisible(1));
  EXPECT_TRUE(isolated.LayerIsVisible(2)) << "the selected label's layer";
  EXPECT_EQ(isolated.TotalNumberSelectedLabels(), 1u);
}

// --- Names and dictionaries ---

TEST(QJ3Names, IncrementAdvancesTheFirstNumberOrTheLastLetter)
{
  // A number keeps its leading zeros and grows only when it has to: 0099 gives 0100, but 99 gives
  // 100. Only the first number advances, so A1B2 gives A2B2. Without digits the last letter moves
  // to the next character code with no carry, so Z becomes "[". A name with neither digit nor
  // letter stays as it is.
  const struct {
    const wchar_t* name;
    const wchar_t* next;
  } cases[] = {{L"P009", L"P010"}, {L"P099", L"P100"}, {L"0099", L"0100"}, {L"99", L"100"}, {L"7", L"8"},
               {L"12A", L"13A"},   {L"A1B2", L"A2B2"}, {L"AB", L"AC"},     {L"PtA", L"PtB"}, {L"Z", L"["},
               {L"--", L"--"},     {L"", L""}};
  for (const auto& c : cases) {
    CString name(c.name);
    EXPECT_STREQ(CQJ3File::IncrementPtName(name), c.next) << std::wstring(c.name).size();
  }
  // A name longer than any fixed buffer advances whole.
  CString longName((std::wstring(60, L'N') + L"0999").c_str());
  EXPECT_EQ(std::wstring(CQJ3File::IncrementPtName(longName)), std::wstring(60, L'N') + L"1000");
}

TEST(QJ3Codes, DictionariesKeepOneEntryPerText)
{
  CQJ3File f;
  const std::uint16_t kerb = f.AddPointDescription(L"KERB", 100);
  // Adding a text that is already there returns its number and can only move its time forward: 200
  // replaces 100, but 50 does not replace 200.
  EXPECT_EQ(f.AddPointDescription(L"KERB", 200), kerb);
  EXPECT_EQ(f.StringTableTime(0, CString(L"KERB")), 200u);
  EXPECT_EQ(f.AddPointDescription(L"KERB", 50), kerb);
  EXPECT_EQ(f.StringTableTime(0, CString(L"KERB")), 200u);
  EXPECT_NE(f.AddPointDescription(L"kerb", 0), kerb);
  EXPECT_EQ(f.GetPointDescriptions().size(), 2u);

  EXPECT_EQ(f.AddPointExtendedCode(5, L"V", 1), 0);
  // Using table 5 creates the ones before it as well, so tables 0 to 5 make six. Extended code
  // column 3 is read from table 5, an offset of two.
  EXPECT_EQ(f.NumberOfStringTables(), 6);
  EXPECT_EQ(f.GetExtendedPointCodes(3).size(), 1u);
  EXPECT_EQ(f.LastPtExtendedCode(3), CString(L"V"));
  // An empty code is not stored and gets the number for none, yet it still becomes the last code
  // of its column.
  EXPECT_EQ(f.AddPointExtendedCode(5, L"", 1), 0xFFFF);
  EXPECT_EQ(f.LastPtExtendedCode(3), CString(L""));
  EXPECT_TRUE(f.GetExtendedPointCodes(9).empty());
}

// A dictionary's entries are numbered in 16 bits, 0xFFFF naming none: a full dictionary takes no
// further text, so a point whose description finds no room has none, never another point's. The
// 65536th text was numbered 0xFFFF (no description) and the next 0 (the first point's), and the
// file saved them so.
TEST(QJ3Codes, AFullDictionaryGivesNoPointAnotherPointsText)
{
  CQJ3File f;
  const std::uint16_t layer = f.CreateNewLayer(CString(L"Stakes"), 1, nullptr, nullptr);
  // 65537 points, each with its own description. The dictionary takes 65535 of them, numbered 0 to
  // 65534, so exactly the last two points find no room.
  const std::uint32_t points = qjfile_None16 + 2;
  for (std::uint32_t i = 0; i < points; ++i) {
    const std::wstring description = L"Stake " + std::to_wstring(i);
    AddGridPoint(f, layer, 100.0 + i, 200.0, 10.0, L"", description.c_str());
  }
  ASSERT_EQ(f.NumberOfPoints(layer, 0), points);
  EXPECT_EQ(f.GetPointDescriptions().size(), qjfile_None16);
  EXPECT_EQ(f.AddPointDescription(L"One more", 0), qjfile_None16);
  // The search for an existing text still works when the dictionary is full. Only a new text is
  // refused.
  EXPECT_EQ(f.AddPointDescription(L"Stake 17", 0), 17) << "a text held keeps its number";

  std::vector<std::uint8_t> file;
  ASSERT_EQ(f.WriteToMemory(file, nullptr), 1);
  CQJ3File back;
  ASSERT_EQ(back.ReadFromMemory(file.data(), file.size(), nullptr), 1);
  // The same checks run on the project in memory and on the one read back, so a wrong number that
  // appeared only in saving or loading would be found too.
  for (const CQJ3File* p : {&f, &back}) {
    for (std::uint32_t i : {0u, 1u, 17u, std::uint32_t(qjfile_None16) - 1}) {
      SCOPED_TRACE(i);
      EXPECT_EQ(p->PointDescription(layer, i), CString((L"Stake " + std::to_wstring(i)).c_str()));
    }
    for (std::uint32_t i = qjfile_None16; i < points; ++i)
      EXPECT_EQ(p->PointDescription(layer, i), CString()) << i;
  }
}

TEST(QJ3Codes, DrilledDepthComesFromTheFirstVerticalColumn)
{
  CQJ3File f;
  const std::uint16_t l = f.CreateNewLayer(CString(L"L"), 1, nullptr, nullptr);
  CGeoPoint p(0, 0, 0);
  const std::wstring format = L"%02s %06f";
  std::vector<CString> two{CString(L"A"), CString(L"2.75")};
  std::vector<CString> one{CString(L"A")};
  f.AddPoint(L"1", L"", p, l, qjfile_PtGrid, 0, 6, format.c_str(), &two);
  EXPECT_DOUBLE_EQ(f.TotalDrilledDepth(l), 2.75);
  // This point has no code for the vertical column, so the total stays at 2.75.
  f.AddPoint(L"2", L"", p, l, qjfile_PtGrid, 0, 6, format.c_str(), &one);
  EXPECT_DOUBLE_EQ(f.TotalDrilledDepth(l), 2.75);
  // Changing the point takes its old depth off and the new one on.
  std::vector<CString> deeper{CString(L"A"), CString(L"4")};
  // The total is kept as a running sum: 2.75 - 2.75 + 4 = 4. It stays right only if the depth
  // taken off is worked out in the same way as the one once added.
  f.SetPoint(l, 0, L"1", L"", p, qjfile_PtGrid, 0, 6, format.c_str(), &deeper);
  EXPECT_DOUBLE_EQ(f.TotalDrilledDepth(l), 4.0);
  // A long format is read whole, without a fixed copy.
  std::wstring longFormat(200, L' ');
  // Each column takes five characters in such a format, so a code at position 150 belongs to
  // column 150 / 5 = 30. That is why the depth stands in many[30], and 4 + 1.5 gives 5.5.
  longFormat.replace(150, 3, L"%06");
  std::vector<CString> many(31, CString(L"x"));
  many[30] = CString(L"1.5");
  f.AddPoint(L"3", L"", p, l, qjfile_PtGrid, 0, 6, longFormat.c_str(), &many);
  EXPECT_DOUBLE_EQ(f.TotalDrilledDepth(l), 5.5);
}

TEST(QJ3Codes, ADrilledDepthThatIsNoFiniteNumberCountsAsNone)
{
  // A depth code without a number adds nothing to the layer's total; nor does one the C library
  // reads as no finite number, which would spoil the total for good.
  for (const wchar_t* text : {L"abc", L"nan", L"-NaN", L"inf", L"-Infinity", L"1e400"}) {
    SCOPED_TRACE(CStringA(text).GetString());
    CQJ3File f;
    const std::uint16_t l = f.CreateNewLayer(CString(L"L"), 1, nullptr, nullptr);
    CGeoPoint p(0, 0, 0);
    const wchar_t* format = L"%02s %06f";
    std::vector<CString> deep{CString(L"A"), CString(L"2")};
    std::vector<CString> odd{CString(L"A"), CString(text)};
    f.AddPoint(L"1", L"", p, l, qjfile_PtGrid, 0, 6, format, &deep);
    f.AddPoint(L"2", L"", p, l, qjfile_PtGrid, 0, 6, format, &odd);
    EXPECT_EQ(f.TotalDrilledDepth(l), 2.0);
    // Changing the point to a real depth takes nothing off and the new depth on.
    std::vector<CString> three{CString(L"A"), CString(L"3")};
    // The odd code added 0, so 0 has to come off again: 2 - 0 + 3 = 5. Subtracting a NaN or an
    // infinity here would ruin a total that had been right until then.
    f.SetPoint(l, 1, L"2", L"", p, qjfile_PtGrid, 0, 6, format, &three);
    EXPECT_EQ(f.TotalDrilledDepth(l), 5.0);
  }
}

TEST(QJ3Codes, ExportWritesACodeThatIsNoFiniteNumberAsOneWithoutANumber)
{
  // In the vertical and the angle columns a code without a number is written as 0; so is one the
  // C library reads as no finite number, rather than as its NaN or infinity.
  const wchar_t* format = L"%06f %07f %02s";
  for (int column : {0, 1}) {
    CString none;
    // The export of "abc" serves as the expected text for each column, so the test does not depend
    // on how a zero is laid out in the vertical or the angle column.
    CQJ3File::FormatExtendedCodeForExport(format, CString(L"abc"), column, none);
    for (const wchar_t* text : {L"nan", L"-NaN", L"inf", L"-Infinity", L"1e400"}) {
      SCOPED_TRACE(testing::Message() << CStringA(text).GetString() << " column " << column);
      CString out;
      CQJ3File::FormatExtendedCodeForExport(format, CString(text), column, out);
      EXPECT_EQ(out, none);
    }
  }
}

TEST(QJ3Codes, ExportFormatsVerticalAndAngleColumns)
{
  CString out;
  const wchar_t* format = L"%06f %07f %02s";
  // A column that is neither vertical nor angle passes its text through unchanged.
  EXPECT_STREQ(CQJ3File::FormatExtendedCodeForExport(format, CString(L"abc"), 2, out), L"abc");
  // An empty code stays empty even in the vertical column, unlike "abc", which is written there as
  // a zero.
  EXPECT_STREQ(CQJ3File::FormatExtendedCodeForExport(format, CString(L""), 0, out), L"");
  CQJ3File::FormatExtendedCodeForExport(format, CString(L"1.5"), 0, out);
  EXPECT_NE(out, CString(L""));
  // Only a value other than zero is required, since the digits depend on how lengths are
  // formatted.
  EXPECT_EQ(std::wcstod(out.GetString(), nullptr) != 0.0, true);
  CString angle;
  CQJ3File::FormatExtendedCodeForExport(format, CString(L"1.5"), 1, angle);
  // The angle is rewritten into another form on export, so the text that went in must not come out
  // again.
  EXPECT_NE(angle, CString(L"1.5"));
}
