// The application settings in the registry: versioned records, the move from the older
// layout, dozers, site servers, grid legends and the single values.
#include "velmora/AppSettings.h"
#include "velmora/RegistryHelpers.h"
#include "velmora/tests/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using velmora::test::OpenKey;
using velmora::test::PrivateUserFiles;
using namespace velmora::bytes;

constexpr const wchar_t* kMain = L"Software\\Halvex\\Orvan\\Velmora";

std::vector<BYTE> Header(uint32_t version, uint32_t size, size_t total)
{
  std::vector<BYTE> out;
  PutU32(out, version);
  PutU32(out, size);
  out.resize(total, 0);
  return out;
}

bool ValueOf(HKEY key, const wchar_t* name, DWORD& type, std::vector<BYTE>& data)
{
  DWORD size = 0;
  if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
    return false;
  data.assign(size, 0);
  return size == 0 || RegQueryValueExW(key, name, nullptr, &type, data.data(), &size) == ERROR_SUCCESS;
}

class AppSettingsTest : public ::testing::Test {
protected:
  // A main key that already went through the move, so that Read reads everything.
  void MarkUpdated(HKEY key) { RegWriteDword(key, L"UsingUpdatedRegistryFormat", 1); }
  PrivateUserFiles m_files;
};

TEST_F(AppSettingsTest, FreshProfileMovesOnceWritesEveryDefaultAndReadsNormallyNextTime)
{
  OpenKey key(kMain);
  CAppSettings first;
  EXPECT_TRUE(first.Read(key));
  DWORD type = 0;
  std::vector<BYTE> data;
  ASSERT_TRUE(ValueOf(key, L"UsingUpdatedRegistryFormat", type, data));
  EXPECT_EQ(type, REG_DWORD);
  EXPECT_EQ(GetU32(data.data()), 1u);
  const struct {
    const wchar_t* name;
    size_t size;
  } records[] = {{L"PointViewSettings", 64}, {L"AlignmentTableSettings", 48}, {L"ProfileTableSettings", 36},
                 {L"TextPreferenceSettings", 25}, {L"VeskConnectionsListSettings", 626},
                 {L"Max grade change for continuity", 8}};
  for (const auto& r : records) {
    ASSERT_TRUE(ValueOf(key, r.name, type, data)) << r.name;
    EXPECT_EQ(type, REG_BINARY) << r.name;
    EXPECT_EQ(data.size(), r.size) << r.name;
  }
  // The run that moves reads no version information; the next one does.
  EXPECT_TRUE(first.versionInfo.productName.IsEmpty());
  CAppSettings second;
  second.Read(key);
  EXPECT_EQ(second.versionInfo.productName, L"Velmora");
}

TEST_F(AppSettingsTest, RecordsAreTakenOnlyWithTheirVersionAndExactSize)
{
  struct Case {
    const char* what;
    const wchar_t* value;
    uint32_t version;
    uint32_t size;
    std::function<int(CAppSettings&)> probe; // a field the stored record sets to 7
    int defaultValue;
  };
  const Case cases[] = {
      {"point list", L"PointViewSettings", 6, 64, [](CAppSettings& s) { return s.pointList.GetColumnWidth(2); }, 200},
      {"alignment table", L"AlignmentTableSettings", 6, 48,
       [](CAppSettings& s) { return s.alignmentTable.GetColumnWidth(2); }, 100},
      {"profile table", L"ProfileTableSettings", 6, 36,
       [](CAppSettings& s) { return s.profileTable.GetColumnWidth(2); }, 100},
      {"text format", L"TextPreferenceSettings", 6, 25, [](CAppSettings& s) { return s.textFileFormat.precision; },
       10},
  };
  for (const Case& c : cases) {
    // What a variation of the stored value gives: 7 when taken, the default when refused.
    const struct {
      const char* variation;
      uint32_t version, sizeField;
      size_t length;
      DWORD type;
      bool taken;
    } variations[] = {
        {"exact", c.version, c.size, c.size, REG_BINARY, true},
        {"other version", c.version + 1, c.size, c.size, REG_BINARY, false},
        {"version 5", 5, c.size, c.size, REG_BINARY, false},
        {"size field off", c.version, c.size + 4, c.size, REG_BINARY, false},
        {"shorter value", c.version, c.size, c.size - 1, REG_BINARY, false},
        {"longer value", c.version, c.size, c.size + 4, REG_BINARY, false},
        {"not binary", c.version, c.size, c.size, REG_SZ, false},
    };
    for (const auto& v : variations) {
      OpenKey key(kMain);
      MarkUpdated(key);
      std::vector<BYTE> bytes = Header(v.version, v.sizeField, v.length);
      if (c.value == std::wstring(L"TextPreferenceSettings")) {
        bytes[16] = 7; // precision
      } else {
        for (size_t at = 8; at + 4 <= v.length; at += 4)
          bytes[at] = 7; // every width
      }
      RegSetValueExW(key, c.value, 0, v.type, bytes.data(), static_cast<DWORD>(bytes.size()));
      CAppSettings settings;
      settings.Read(key);
      EXPECT_EQ(c.probe(settings), v.taken ? 7 : c.defaultValue) << c.what << ", " << v.variation;
    }
  }
}

TEST_F(AppSettingsTest, WidthsThatAreAllZeroGiveTheDefaultsBack)
{
  OpenKey key(kMain);
  MarkUpdated(key);
  const std::vector<BYTE> zero = Header(6, 64, 64);
  RegWriteBinary(key, L"PointViewSettings", zero.data(), 64);
  CAppSettings settings;
  settings.Read(key);
  EXPECT_EQ(settings.pointList.GetColumnWidth(0), 50);
  EXPECT_EQ(settings.pointList.GetColumnWidth(7), 150);
  // A column outside the record answers with the first width.
  EXPECT_EQ(&settings.pointList.GetColumnWidth(20), &settings.pointList.GetColumnWidth(0));
  EXPECT_EQ(&settings.connectionsLayout.GetColumn(23), &settings.connectionsLayout.GetColumn(0));
}

TEST_F(AppSettingsTest, TextFormatIsPackedWithTheFixedWidthFlagAtByte21)
{
  TextFileFormat format;
  format.justification = -1;
  format.fieldWidth = 12;
  format.precision = 3;
  format.delimiter = ';';
  format.fixedWidth = 0x01020304;
  const std::vector<BYTE> bytes = format.Bytes();
  ASSERT_EQ(bytes.size(), 25u);
  EXPECT_EQ(GetU32(bytes.data()), 6u);
  EXPECT_EQ(GetU32(bytes.data() + 4), 25u);
  EXPECT_EQ(GetI32(bytes.data() + 8), -1);
  EXPECT_EQ(bytes[20], ';');
  EXPECT_EQ(GetI32(bytes.data() + 21), 0x01020304);
  TextFileFormat back;
  ASSERT_TRUE(back.Validate(bytes.data(), 25));
  EXPECT_EQ(back.fieldWidth, 12);
  EXPECT_EQ(back.fixedWidth, 0x01020304);
}

TEST_F(AppSettingsTest, ConnectionsLayoutUpgradesVersionsOneAndTwo)
{
  VeskConnectionsLayout defaults;
  const std::vector<BYTE> image = defaults.Bytes();
  ASSERT_EQ(image.size(), 626u);
  // The tail: pane top, left, width, height, then visibility and the three client switches.
  EXPECT_EQ(GetI32(image.data() + 606), -1);
  EXPECT_EQ(GetI32(image.data() + 610), -1);
  EXPECT_EQ(GetI32(image.data() + 614), 0);
  EXPECT_EQ(GetI32(image.data() + 618), 0);
  EXPECT_EQ(std::vector<BYTE>(image.begin() + 622, image.end()), (std::vector<BYTE>{1, 1, 1, 1}));
  EXPECT_EQ(defaults.GetColumn(0).width, 0);
  EXPECT_EQ(defaults.GetColumn(5).order, 5);

  // Version 1: entries 11 and 12 come back with their defaults, the rest as stored.
  std::vector<BYTE> v1 = image;
  v1[0] = 1;
  for (int entry : {3, 11, 12})
    v1[8 + 26 * entry + 8] = 7; // width
  v1[622] = 0;                  // pane hidden
  VeskConnectionsLayout one;
  ASSERT_TRUE(one.Validate(v1.data(), static_cast<DWORD>(v1.size())));
  EXPECT_EQ(one.GetColumn(3).width, 7);
  EXPECT_EQ(one.GetColumn(11).width, 100);
  EXPECT_EQ(one.GetColumn(12).width, 100);
  EXPECT_EQ(one.GetColumn(12).columnIndex, 12);
  EXPECT_EQ(one.paneVisible, 0);
  const std::vector<BYTE> upgraded = one.Bytes();
  EXPECT_EQ(GetU32(upgraded.data()), 8u);
  EXPECT_EQ(GetU32(upgraded.data() + 4), 626u);

  // Version 2: the tail comes back with its defaults; a short value fills from the defaults.
  std::vector<BYTE> v2(image.begin(), image.begin() + 400);
  v2[0] = 2;
  v2[8 + 26 * 3 + 8] = 9;
  VeskConnectionsLayout two;
  two.paneVisible = 0;
  ASSERT_TRUE(two.Validate(v2.data(), static_cast<DWORD>(v2.size())));
  EXPECT_EQ(two.GetColumn(3).width, 9);
  EXPECT_EQ(two.GetColumn(20).width, 100);
  EXPECT_EQ(two.paneVisible, 1);

  // Other versions and sizes are refused.
  std::vector<BYTE> v3 = image;
  v3[0] = 3;
  EXPECT_FALSE(VeskConnectionsLayout().Validate(v3.data(), 626));
  EXPECT_FALSE(VeskConnectionsLayout().Validate(image.data(), 625));
  EXPECT_FALSE(VeskConnectionsLayout().Validate(image.data(), 4));
}

TEST_F(AppSettingsTest, DozersLiveInSubKeysAndLeaveAtTheNextWrite)
{
  OpenKey key(kMain);
  MarkUpdated(key);
  {
    CAppSettings settings;
    DozerDimensions a, b;
    settings.AddDozer(a);
    EXPECT_EQ(a.number, 1);
    DozerDimensions unknown;
    unknown.number = 40;
    settings.UpdateDozer(unknown); // an unknown number is added fresh, numbered next
    EXPECT_EQ(unknown.number, 2);
    a.number = 3;
    b.number = 9;
    b.description = L"D10 east pit";
    b.dimensions[2] = 4.25;
    settings.m_dozers = {a, b};
    settings.Write(key);
  }
  DWORD type = 0;
  std::vector<BYTE> data;
  OpenKey dozer9(L"Software\\Halvex\\Orvan\\Velmora\\Dozer_  9");
  ASSERT_TRUE(ValueOf(dozer9, L"DozerDimensions", type, data));
  EXPECT_EQ(type, REG_BINARY);
  EXPECT_EQ(data.size(), 61u);
  EXPECT_EQ(GetU32(data.data()), 6u);
  EXPECT_EQ(GetI32(data.data() + 9), 9);

  CAppSettings settings;
  settings.Read(key);
  ASSERT_EQ(settings.Dozers().size(), 2u);
  DozerDimensions found;
  ASSERT_TRUE(settings.FindDozerDimensions(9, found));
  EXPECT_EQ(found.description, L"D10 east pit");
  EXPECT_DOUBLE_EQ(found.dimensions[2], 4.25);
  EXPECT_EQ(found.dimensions[0], DozerDimensions::kUnset);

  // A removed dozer stays until the next write; numbers go on past removed ones.
  DozerDimensions twelve;
  twelve.number = 12;
  settings.m_removedDozers.push_back(twelve);
  EXPECT_EQ(settings.NextDozerNumber(), 13);
  EXPECT_TRUE(settings.RemoveDozer(found));
  EXPECT_FALSE(settings.RemoveDozer(found));
  HKEY probe = nullptr;
  EXPECT_EQ(RegOpenKeyExW(key, L"Dozer_  9", 0, KEY_READ, &probe), ERROR_SUCCESS);
  RegCloseKey(probe);
  settings.Write(key);
  EXPECT_NE(RegOpenKeyExW(key, L"Dozer_  9", 0, KEY_READ, &probe), ERROR_SUCCESS);

  // A dozer whose block has the wrong size is left out.
  OpenKey broken(L"Software\\Halvex\\Orvan\\Velmora\\Dozer_ 44");
  const std::vector<BYTE> sixty = Header(6, 61, 60);
  RegWriteBinary(broken, L"DozerDimensions", sixty.data(), 60);
  CAppSettings again;
  again.Read(key);
  DozerDimensions none;
  EXPECT_FALSE(again.FindDozerDimensions(44, none));
  EXPECT_TRUE(again.FindDozerDimensions(3, none));
}

TEST_F(AppSettingsTest, ADozerStoredAgainAfterItsRemovalIsKeptByTheNextWrite)
{
  OpenKey key(kMain);
  MarkUpdated(key);
  {
    CAppSettings settings;
    DozerDimensions d10;
    d10.number = 9;
    d10.description = L"D10 east pit";
    d10.dimensions[4] = 3.5;
    settings.StoreDozer(d10);
    settings.Write(key);
  }
  // The dozer dialog's Delete then OK: the record removed, then stored again as shown.
  CAppSettings settings;
  settings.Read(key);
  DozerDimensions found;
  ASSERT_TRUE(settings.FindDozerDimensions(9, found));
  ASSERT_TRUE(settings.RemoveDozer(found));
  settings.StoreDozer(found);
  settings.Write(key);

  CAppSettings back;
  back.Read(key);
  DozerDimensions again;
  ASSERT_TRUE(back.FindDozerDimensions(9, again)) << "the stored dozer's key was deleted by the same write";
  EXPECT_EQ(again.description, L"D10 east pit");
  EXPECT_DOUBLE_EQ(again.dimensions[4], 3.5);
}

TEST_F(AppSettingsTest, SiteServersAreNumberedFromOneAndReadWithoutDuplicates)
{
  OpenKey key(kMain);
  MarkUpdated(key);
  CAppSettings settings;
  settings.siteServerNames = {L"10.0.0.1", L"site.example", L"10.0.0.3"};
  settings.Write(key);
  CString text;
  for (const wchar_t* name : {L"TarvelloServerName01", L"TarvelloServerName02", L"TarvelloServerName03"})
    EXPECT_TRUE(RegReadString(key, name, text)) << name;
  EXPECT_EQ(text, L"10.0.0.3");
  RegWriteString(key, L"TarvelloServerName09", L"site.example"); // the same text twice
  RegWriteDword(key, L"TarvelloServerName10", 5);                  // not a text
  CAppSettings back;
  back.Read(key);
  EXPECT_EQ(back.siteServerNames, (std::vector<CString>{L"10.0.0.1", L"site.example", L"10.0.0.3"}));
  // Writing fewer servers removes the names of the rest.
  back.siteServerNames = {L"10.0.0.1"};
  back.Write(key);
  EXPECT_FALSE(RegReadString(key, L"TarvelloServerName02", text = L""));
}

TEST_F(AppSettingsTest, SingleValuesKeepTheirFieldWhenMissingOrOfAnotherSize)
{
  OpenKey key(kMain);
  MarkUpdated(key);
  RegWriteDword(key, L"Print font size", 20);
  RegDeleteValueW(key, L"Map font size");
  RegWriteDword(key, L"Map background color", 0x00FF00);
  const BYTE four[4] = {1, 2, 3, 4};
  RegWriteBinary(key, L"Max grade change for continuity", four, 4);
  CAppSettings settings;
  settings.maxGradeChange = 0.25;
  settings.Read(key);
  EXPECT_EQ(settings.printFontSize, 20);
  EXPECT_EQ(settings.mapFontSize, 8) << "a missing value keeps its field, not its neighbour's";
  EXPECT_EQ(settings.mapBackgroundColor, 0x00FF00u);
  EXPECT_EQ(settings.maxGradeChange, 0.25) << "only an 8-byte binary value is a grade change";
  std::vector<BYTE> grade;
  PutF64(grade, 0.0125);
  RegWriteBinary(key, L"Max grade change for continuity", grade.data(), 8);
  settings.Read(key);
  EXPECT_EQ(settings.maxGradeChange, 0.0125);
  // The editor flag is true only for the value 1.
  RegWriteDword(key, L"Text file editor active", 2);
  settings.Read(key);
  EXPECT_FALSE(settings.textFileEditorActive);
}

// A path or text is read back at the length it was written: a long one (a folder deep in the
// tree) is not taken for a missing one, which would leave the field at its default.
TEST_F(AppSettingsTest, LongPathsAndTextsComeBackWhole)
{
  OpenKey key(kMain);
  MarkUpdated(key);
  CString CAppSettings::*const fields[] = {&CAppSettings::textFileEditor, &CAppSettings::lastFD3Path,
                                           &CAppSettings::lastGeoidPath, &CAppSettings::textFileDir,
                                           &CAppSettings::localMachineName};
  for (const int length : {1, 1023, 1024, 1500, 4095}) {
    SCOPED_TRACE(length);
    CAppSettings written;
    int n = 0;
    for (CString CAppSettings::*field : fields) {
      std::wstring text = L"/home/site" + std::to_wstring(n++);
      while (static_cast<int>(text.size()) < length)
        text += L"/folder";
      text.resize(static_cast<size_t>(length));
      written.*field = text.c_str();
    }
    written.Write(key);
    CAppSettings back;
    back.Read(key);
    for (CString CAppSettings::*field : fields)
      EXPECT_EQ(std::wstring((back.*field).GetString()), std::wstring((written.*field).GetString()));
  }
}

TEST_F(AppSettingsTest, GridLegendsTakeOnlyWholeColourLists)
{
  OpenKey gridKey(L"Software\\Halvex\\Orvan");
  GridSurfaceSettings defaults;
  EXPECT_EQ(defaults.CutFillColor(4), 0xff8c00u);
  EXPECT_EQ(defaults.PassColor(0), 0xffffffffu);
  EXPECT_EQ(&defaults.PassDeltaColor(13), &defaults.spare);
  EXPECT_DOUBLE_EQ(defaults.colorInterval, 0.03048);
  defaults.CutFillColor(0) = 0x123456;
  defaults.gridType = 3;
  defaults.colorOffset = -1.5;
  defaults.Write(gridKey);

  OpenKey legends(L"Software\\Halvex\\Orvan\\GridSurfaceSettings");
  std::vector<BYTE> passes;
  for (int i = 0; i < 12; ++i)
    PutU32(passes, 0x111111); // 48 bytes: not a whole list
  RegWriteBinary(legends, L"Pass colors", passes.data(), 48);
  GridSurfaceSettings back;
  back.Read(gridKey);
  EXPECT_EQ(back.CutFillColor(0), 0x123456u);
  EXPECT_EQ(back.gridType, 3);
  EXPECT_DOUBLE_EQ(back.colorOffset, -1.5);
  EXPECT_EQ(back.PassColor(1), 0xffffffu) << "a 48-byte list is ignored";
}

TEST_F(AppSettingsTest, OlderLayoutValuesAreMovedAndRemoved)
{
  OpenKey key(kMain);
  const BYTE width[4] = {77, 0, 0, 0};
  RegWriteBinary(key, L"Point list northing width", width, 4); // goes to width 3
  RegWriteBinary(key, L"Alignment table type width", width, 4); // width 1
  const BYTE delimiter = '\t';
  RegWriteBinary(key, L"Text file format field delimiter", &delimiter, 1);
  const char editor[] = "/usr/bin/gedit";
  RegWriteBinary(key, L"Text file editor", editor, sizeof editor);
  RegWriteString(key, L"Volbrek server name", L"old");
  CAppSettings settings;
  settings.Read(key);
  EXPECT_EQ(settings.pointList.GetColumnWidth(3), 77);
  EXPECT_EQ(settings.alignmentTable.GetColumnWidth(1), 77);
  EXPECT_EQ(settings.textFileFormat.delimiter, '\t');
  EXPECT_EQ(settings.textFileEditor, L"/usr/bin/gedit");
  DWORD type = 0;
  std::vector<BYTE> data;
  EXPECT_FALSE(ValueOf(key, L"Point list northing width", type, data));
  EXPECT_FALSE(ValueOf(key, L"Volbrek server name", type, data));
  ASSERT_TRUE(ValueOf(key, L"Text file editor", type, data));
  EXPECT_EQ(type, REG_SZ) << "moved values are written in the new layout";
}

TEST_F(AppSettingsTest, RemoteViewPasswordIsASettingStoredProtected)
{
  OpenKey key(kMain);
  MarkUpdated(key);
  CAppSettings settings;
  EXPECT_EQ(settings.RemoteViewPassword(), L"zqv");
  settings.Write(key);
  DWORD type = 0;
  std::vector<BYTE> data;
  EXPECT_FALSE(ValueOf(key, L"Remote view password", type, data)) << "the default is not stored";
  settings.SetRemoteViewPassword(L"s3cret-view");
  settings.Write(key);
  CString stored;
  ASSERT_TRUE(RegReadString(key, L"Remote view password", stored));
  EXPECT_EQ(stored.Find(L"s3cret"), -1) << "never kept as clear text";
  CAppSettings back;
  back.Read(key);
  EXPECT_EQ(back.RemoteViewPassword(), L"s3cret-view");
}

TEST_F(AppSettingsTest, CameraLoginIsReadAndWrittenWithTheSettingsStoredProtected)
{
  OpenKey key(kMain);
  MarkUpdated(key);
  CAppSettings settings;
  settings.Read(key);
  EXPECT_EQ(settings.cameraLogin, velmora::cameras::DefaultCameraLogin());
  settings.Write(key);
  DWORD type = 0;
  std::vector<BYTE> data;
  EXPECT_FALSE(ValueOf(key, velmora::cameras::kCameraPasswordValue, type, data)) << "the default is not stored";
  settings.cameraLogin = {L"yard-op", L"mast-pass-7"};
  settings.Write(key);
  CString stored;
  ASSERT_TRUE(RegReadString(key, velmora::cameras::kCameraPasswordValue, stored));
  EXPECT_EQ(stored.Find(L"mast-pass"), -1) << "never kept as clear text";
  CAppSettings back;
  back.Read(key);
  EXPECT_EQ(back.cameraLogin, (velmora::cameras::CameraLogin{L"yard-op", L"mast-pass-7"}));
}

} // namespace
