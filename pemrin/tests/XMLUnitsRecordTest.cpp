/*
 * Exercises how an XMLUnits record travels between memory and the <Units> element of a site file,
 * and how its supervisor password is protected on the way. Most tests either create a record in a
 * fresh document or parse hand-written XML, then extract, modify or remove it and look at the
 * result, the serialized text or LastError(). The later tests also call CUserDataProtection
 * directly, whose key file is shared state: once the key is deleted or its mode loosened, values
 * protected earlier can no longer be opened. A document has to be opened by NewDocument,
 * ReadFromString or ReadFromFile before a record call can succeed.
 */
#include "pemrin/UserDataProtection.h"
#include "pemrin/XMLSiteFile.h"

#include "TempUserFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <thread>
#include <vector>

using pemrin_test::TempUserFolder;

namespace {

// Fixture that builds the two kinds of input used below: FileWith wraps raw XML in the root
// element for reading tests, and Sample fills a record in memory for writing tests. GoogleTest
// constructs a new fixture for each test, so folder_ is not carried over from one to the next.
class UnitsRecord : public testing::Test {
protected:
  // A site file whose root holds the given text.
  CXMLSiteFile FileWith(const std::wstring& body)
  {
    CXMLSiteFile file;
    EXPECT_TRUE(file.ReadFromString((L"<HalvexSiteParameters>" + body + L"</HalvexSiteParameters>").c_str()));
    return file;
  }
  // Picks values that a faulty conversion would be likely to damage, so that comparing whole
  // records means something. Dimension is 0 because its default is 1; a lost element would
  // otherwise go unnoticed.
  static XMLUnits Sample()
  {
    XMLUnits u;
    u.HorizontalDistance = 1;
    u.DistancePrecision = 2;
    u.VerticalDistance = 3;
    u.Length = 4;
    u.Angles = 2;
    u.Bearings = 3;
    u.VerticalCircle = 1;
    u.Grade = 2;
    u.GradePrecision = 4;
    u.Stationing = 3;
    u.Area = 2;
    u.Volume = 1;
    u.Coords = 3;
    u.Dimension = 0;
    // 4294967295 is the largest DWORD and would come back wrong through a signed 32-bit
    // conversion. The order is deliberately unsorted, as the list has to keep it.
    u.LockedMenuItems = {32771, 5, 4294967295u};
    // Covers a dialog without any control ids and 65535, the largest WORD key. The map sorts by
    // dialog id whatever order is given here.
    u.LockedDialogCtrls = {{200, {1001, 1002}}, {17, {}}, {65535, {7}}};
    // Holds a non-ASCII letter and the characters XML has to escape, which must survive both
    // encryption and serialization.
    u.SupervisorPassword = L"s\u00e9cret \"&<pass>";
    u.UseBearings = true;
    // Below the smallest normal double (about 2.2e-308), so it only survives if the text form
    // keeps full precision and parsing accepts subnormal numbers.
    u.BearingOffset = 2.0e-308;
    return u;
  }
  // Builds the twelve required code elements, each with the value 1, leaving out the one named by
  // skip. Dimension and GradePrecision are absent on purpose: they are optional, and the tests for
  // missing children depend on that.
  static std::wstring Codes(const std::wstring& skip = L"")
  {
    std::wstring out;
    for (const wchar_t* name :
         {L"HorizontalDistance", L"DistancePrecision", L"VerticalDistance", L"Length", L"Angles", L"Bearings",
          L"VerticalCircle", L"Grade", L"Stationing", L"Area", L"Volume", L"Coords"})
      if (skip != name)
        out += std::wstring(L"<") + name + L">1</" + name + L">";
    return out;
  }

  TempUserFolder folder_;
};

} // namespace

TEST_F(UnitsRecord, RoundTripsEveryField)
{
  CXMLSiteFile file;
  ASSERT_TRUE(file.NewDocument());
  XMLUnits written = Sample();
  ASSERT_TRUE(file.CreateRecord(written));
  XMLUnits read;
  // Neither the default 1 nor the written 0. An optional child that is not found leaves the
  // caller's value, so a 9 here would reveal that Dimension was not read.
  read.Dimension = 9;
  ASSERT_TRUE(file.ExtractRecord(read)) << CStringA(file.LastError()).GetString();
  EXPECT_EQ(read, written);

  // Through a file and back, the same again.
  CString path = folder_.File("_params.xml");
  ASSERT_TRUE(file.WriteToFile(path, true));
  CXMLSiteFile back;
  ASSERT_TRUE(back.ReadFromFile(path));
  XMLUnits fromDisk;
  ASSERT_TRUE(back.ExtractRecord(fromDisk));
  EXPECT_EQ(fromDisk, written);
}

// Pins the exact text, element order and indentation of a default record. GradePrecision comes
// after Dimension rather than beside Grade, an unset BearingOffset is written as NULL, and empty
// lock lists leave no element at all.
TEST_F(UnitsRecord, DefaultsAreWrittenInCreateOrder)
{
  CXMLSiteFile file;
  ASSERT_TRUE(file.NewDocument());
  ASSERT_TRUE(file.CreateRecord(XMLUnits()));
  EXPECT_EQ(file.WriteToStringW(true).ToStdString(), L"<?xml version=\"1.0\" standalone=\"no\"?>\r\n"
                                                     L"<HalvexSiteParameters>\r\n"
                                                     L"    <Units>\r\n"
                                                     L"        <HorizontalDistance>0</HorizontalDistance>\r\n"
                                                     L"        <DistancePrecision>0</DistancePrecision>\r\n"
                                                     L"        <VerticalDistance>0</VerticalDistance>\r\n"
                                                     L"        <Length>0</Length>\r\n"
                                                     L"        <Angles>0</Angles>\r\n"
                                                     L"        <Bearings>0</Bearings>\r\n"
                                                     L"        <VerticalCircle>0</VerticalCircle>\r\n"
                                                     L"        <Grade>0</Grade>\r\n"
                                                     L"        <Stationing>0</Stationing>\r\n"
                                                     L"        <Area>0</Area>\r\n"
                                                     L"        <Volume>0</Volume>\r\n"
                                                     L"        <Coords>0</Coords>\r\n"
                                                     L"        <Dimension>1</Dimension>\r\n"
                                                     L"        <GradePrecision>0</GradePrecision>\r\n"
                                                     L"        <SupervisorPassword/>\r\n"
                                                     L"        <UseBearings>no</UseBearings>\r\n"
                                                     L"        <BearingOffset>NULL</BearingOffset>\r\n"
                                                     L"    </Units>\r\n"
                                                     L"</HalvexSiteParameters>\r\n");
}

TEST_F(UnitsRecord, LocksAreWrittenBetweenCodesAndPassword)
{
  CXMLSiteFile file;
  ASSERT_TRUE(file.NewDocument());
  XMLUnits u;
  // Menu items must keep this order, 9 before 3, while the dialogs given as 300 then 100 must come
  // out as 100 then 300.
  u.LockedMenuItems = {9, 3};
  u.LockedDialogCtrls = {{300, {2}}, {100, {5, 6}}};
  ASSERT_TRUE(file.CreateRecord(u));
  CString text = file.WriteToStringW(true);
  int menu = text.Find(L"<LockedMenuItem>9</LockedMenuItem>\r\n        <LockedMenuItem>3</LockedMenuItem>");
  int first = text.Find(L"<IDD>100</IDD>\r\n            <ID>5</ID>\r\n            <ID>6</ID>");
  int second = text.Find(L"<IDD>300</IDD>");
  int password = text.Find(L"<SupervisorPassword");
  // Find gives -1 for text that is absent, and each position must be greater than the one before
  // it. The chain therefore also fails when a lock entry or the password is missing, not only when
  // the order is wrong.
  EXPECT_GT(menu, text.Find(L"<GradePrecision>"));
  EXPECT_GT(first, menu);
  EXPECT_GT(second, first) << "dialogs in ascending id";
  EXPECT_GT(password, second);
}

TEST_F(UnitsRecord, OptionalChildrenKeepTheCallersValues)
{
  CXMLSiteFile file = FileWith(L"<Units>" + Codes() + L"<SupervisorPassword/></Units>");
  XMLUnits u;
  // All four values differ from the defaults, so finding them unchanged shows that extraction
  // neither overwrites nor resets a field whose element is missing.
  u.Dimension = 7;
  u.GradePrecision = 8;
  u.UseBearings = true;
  u.BearingOffset = 0.5;
  EXPECT_TRUE(file.ExtractRecord(u));
  EXPECT_EQ(u.HorizontalDistance, 1u);
  EXPECT_EQ(u.Coords, 1u);
  EXPECT_EQ(u.Dimension, 7u);
  EXPECT_EQ(u.GradePrecision, 8u);
  EXPECT_TRUE(u.UseBearings);
  EXPECT_EQ(u.BearingOffset, 0.5);
  EXPECT_EQ(u.SupervisorPassword, L"");
}

// A missing required child makes ExtractRecord return false but does not stop it: the remaining
// fields are still filled. Callers can thus hold a partly updated record after a failure.
TEST_F(UnitsRecord, RequiredChildrenDecideTheResult)
{
  const wchar_t* required[] = {L"HorizontalDistance", L"Grade", L"Coords"};
  for (const wchar_t* name : required) {
    SCOPED_TRACE(CStringA(name).GetString());
    CXMLSiteFile file = FileWith(L"<Units>" + Codes(name) + L"<SupervisorPassword/></Units>");
    XMLUnits u;
    EXPECT_FALSE(file.ExtractRecord(u));
    EXPECT_EQ(u.Area, 1u) << "the other fields are still read";
  }
  // UseBearings follows the place where the password would stand, so reading it shows that
  // extraction goes on past the missing password.
  CXMLSiteFile noPassword = FileWith(L"<Units>" + Codes() + L"<UseBearings>yes</UseBearings></Units>");
  XMLUnits u;
  EXPECT_FALSE(noPassword.ExtractRecord(u));
  EXPECT_EQ(u.Volume, 1u);
  EXPECT_TRUE(u.UseBearings);
}

// Unreadable lock entries shorten the lists without making the extraction fail. Menu items stop at
// "x", so 9 is never taken. A dialog without an IDD is skipped and the next one is still read.
// 65541 is 65536 + 5 and becomes the WORD 5; its ids stop at -1, leaving {4}. Of the two entries
// for dialog 8 the later one wins, giving {2, 3}.
TEST_F(UnitsRecord, LockListsAreReadUntilTheFirstUnreadableEntry)
{
  CXMLSiteFile file =
      FileWith(L"<Units>" + Codes() +
               L"<LockedMenuItem>5</LockedMenuItem><LockedMenuItem>7</LockedMenuItem>"
               L"<LockedMenuItem>x</LockedMenuItem><LockedMenuItem>9</LockedMenuItem>"
               L"<LockedDialogCtrl><ID>1</ID></LockedDialogCtrl>"
               L"<LockedDialogCtrl><IDD>65541</IDD><ID>4</ID><ID>-1</ID><ID>6</ID></LockedDialogCtrl>"
               L"<LockedDialogCtrl><IDD>8</IDD><ID>1</ID></LockedDialogCtrl>"
               L"<LockedDialogCtrl><IDD>8</IDD><ID>2</ID><ID>3</ID></LockedDialogCtrl>"
               L"<SupervisorPassword/></Units>");
  XMLUnits u;
  // Entries the caller already holds must be replaced by those of the file, not added to.
  u.LockedMenuItems = {99};
  u.LockedDialogCtrls = {{1, {1}}};
  EXPECT_TRUE(file.ExtractRecord(u));
  EXPECT_EQ(u.LockedMenuItems, (std::vector<DWORD>{5, 7}));
  std::map<WORD, std::vector<DWORD>> expected = {{5, {4}}, {8, {2, 3}}};
  EXPECT_EQ(u.LockedDialogCtrls, expected);
}

// ModifyRecord drops the old lock elements, LockedDialogItem entries included, and appends the new
// ones behind BearingOffset. CreateRecord puts them before the password instead, so readers must
// not rely on where the locks stand.
TEST_F(UnitsRecord, ModifyRewritesLocksAtTheEnd)
{
  CXMLSiteFile file = FileWith(
      L"<Units>" + Codes() +
      L"<LockedMenuItem>5</LockedMenuItem>"
      L"<LockedDialogItem><IDD>1</IDD></LockedDialogItem>"
      L"<LockedDialogCtrl><IDD>2</IDD><ID>3</ID></LockedDialogCtrl>"
      L"<SupervisorPassword/><UseBearings>no</UseBearings><BearingOffset>NULL</BearingOffset></Units>");
  XMLUnits u;
  u.LockedMenuItems = {11};
  u.LockedDialogCtrls = {{4, {12}}};
  ASSERT_TRUE(file.ModifyRecord(u));
  // Written without indentation, so that the search for a whole LockedDialogCtrl below can match
  // its children directly side by side.
  CString text = file.WriteToStringW(false);
  EXPECT_EQ(text.Find(L"LockedDialogItem"), -1);
  EXPECT_EQ(text.Find(L"<LockedMenuItem>5<"), -1);
  EXPECT_EQ(text.Find(L"<IDD>2</IDD>"), -1);
  int offset = text.Find(L"<BearingOffset>NULL</BearingOffset>");
  EXPECT_GT(text.Find(L"<LockedMenuItem>11</LockedMenuItem>"), offset);
  EXPECT_GT(text.Find(L"<LockedDialogCtrl><IDD>4</IDD><ID>12</ID></LockedDialogCtrl>"), offset);
  XMLUnits back;
  ASSERT_TRUE(file.ExtractRecord(back));
  EXPECT_EQ(back.LockedMenuItems, u.LockedMenuItems);
  EXPECT_EQ(back.LockedDialogCtrls, u.LockedDialogCtrls);
  EXPECT_EQ(back.Dimension, 1u) << "a missing optional code is appended";
}

// Walks through the sequence a writer needs: ModifyRecord never creates the element, so its
// failure has to be followed by CreateRecord. The failed attempt must leave the document
// unchanged, and RemoveRecord reports a missing element with its own text.
TEST_F(UnitsRecord, UnitSystemWritePatternReplacesAMissingOrBrokenRecord)
{
  CXMLSiteFile file;
  ASSERT_TRUE(file.NewDocument());
  XMLUnits u = Sample();
  EXPECT_FALSE(file.ModifyRecord(u)) << "a missing element is not created";
  EXPECT_EQ(file.LastError(), L"Modify Record: Could not find DOM Node <Units>");
  EXPECT_FALSE(file.Changed());
  EXPECT_FALSE(file.RemoveRecord(u));
  EXPECT_EQ(file.LastError(), L"Remove Record: Could not find DOM Node <Units>");
  ASSERT_TRUE(file.CreateRecord(u));
  XMLUnits back;
  ASSERT_TRUE(file.ExtractRecord(back));
  EXPECT_EQ(back, u);
  EXPECT_TRUE(file.RemoveRecord(u));
  EXPECT_FALSE(file.ExtractRecord(back, 0));
}

TEST_F(UnitsRecord, ModifyWithTheSameValuesChangesNothing)
{
  CXMLSiteFile file;
  ASSERT_TRUE(file.NewDocument());
  XMLUnits u = Sample();
  // Locks are left out because ModifyRecord places them elsewhere than CreateRecord does, which
  // would alter the text even for equal values.
  u.LockedMenuItems.clear();
  u.LockedDialogCtrls.clear();
  ASSERT_TRUE(file.CreateRecord(u));
  CString path = folder_.File("_params.xml");
  ASSERT_TRUE(file.WriteToFile(path, true));
  // Reading into a new object keeps the changes made by CreateRecord above out of what Changed()
  // reports here.
  CXMLSiteFile back;
  ASSERT_TRUE(back.ReadFromFile(path));
  CString before = back.WriteToStringW(true);
  ASSERT_TRUE(back.ModifyRecord(u));
  EXPECT_FALSE(back.Changed());
  // Each encryption uses a fresh nonce, so writing the password again would change the text even
  // though the password is the same. Equal text shows that the stored form was kept.
  EXPECT_EQ(back.WriteToStringW(true), before) << "the protected password is not re-encrypted";
  u.SupervisorPassword = L"other";
  ASSERT_TRUE(back.ModifyRecord(u));
  EXPECT_TRUE(back.Changed());
}

// Each of the four operations has its own wording when no document is open, and callers may
// compare or show these texts, so a change in any of them shows up here.
TEST_F(UnitsRecord, FailureTextsWithoutDocument)
{
  CXMLSiteFile file;
  XMLUnits u;
  EXPECT_FALSE(file.CreateRecord(u));
  EXPECT_EQ(file.LastError(), L"CreateRecord (Units): No DOM Document open");
  EXPECT_FALSE(file.ExtractRecord(u));
  EXPECT_EQ(file.LastError(), L"Units: No DOM Document open");
  EXPECT_FALSE(file.ModifyRecord(u));
  EXPECT_EQ(file.LastError(), L"Units: No DOM Document open");
  EXPECT_FALSE(file.RemoveRecord(u));
  EXPECT_EQ(file.LastError(), L"Remove Units Record: No DOM Document open");
}

TEST_F(UnitsRecord, PasswordIsStoredOnlyInProtectedForm)
{
  CXMLSiteFile file;
  ASSERT_TRUE(file.NewDocument());
  XMLUnits u;
  u.SupervisorPassword = L"letmein";
  ASSERT_TRUE(file.CreateRecord(u));
  CString text = file.WriteToStringW(true);
  EXPECT_EQ(text.Find(L"letmein"), -1);
  // 20 is the length of the opening tag: 18 letters and two brackets. The cut therefore runs from
  // the first stored character up to the closing tag.
  int start = text.Find(L"<SupervisorPassword>") + 20;
  CString stored = text.Mid(start, text.Find(L"</SupervisorPassword>") - start);
  EXPECT_GT(stored.GetLength(), 40);
  // SpanIncluding returns the leading run of the listed characters; when that equals the whole
  // string, nothing outside the Base64 alphabet occurs in it.
  EXPECT_EQ(stored.SpanIncluding(L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
            stored);

  // The key is private to the user.
  struct stat info {};
  // The key file has to exist by now, since CreateRecord has already protected a password. The
  // mask 0777 below drops the file type bits from the mode.
  ASSERT_EQ(stat(CStringA(CUserDataProtection::KeyFilePath()).GetString(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  // Two encryptions of one password differ (random nonce) and both decrypt.
  CXMLSiteFile second;
  ASSERT_TRUE(second.NewDocument());
  ASSERT_TRUE(second.CreateRecord(u));
  EXPECT_NE(second.WriteToStringW(true), text);
  XMLUnits back;
  ASSERT_TRUE(second.ExtractRecord(back));
  EXPECT_EQ(back.SupervisorPassword, L"letmein");
}

// A protected password that fails its check makes the extraction fail and leaves the caller's
// password alone, while the other fields are still read. The purpose given to Protect is part of
// the check: text made for GSMPin does not open as SupervisorPassword, although user and key are
// the same.
TEST_F(UnitsRecord, AlteredProtectedPasswordIsRefused)
{
  CString stored;
  ASSERT_TRUE(CUserDataProtection::Protect(L"letmein", L"SupervisorPassword", stored));
  CString flipped = stored;
  int at = stored.GetLength() / 2;
  // Choosing between A and B guarantees that the character really changes and stays within the
  // Base64 alphabet, so the refusal is not caused by an invalid character.
  flipped.SetAt(at, stored[at] == L'A' ? L'B' : L'A');
  CString otherPurpose;
  ASSERT_TRUE(CUserDataProtection::Protect(L"letmein", L"GSMPin", otherPurpose));
  const std::pair<const char*, CString> cases[] = {
      {"one character changed", flipped},
      {"moved from another element", otherPurpose},
      {"cut short", stored.Left(stored.GetLength() - 4)},
  };
  for (const auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    CXMLSiteFile file = FileWith(L"<Units>" + Codes() + L"<SupervisorPassword>" +
                                 std::wstring(text.GetString()) + L"</SupervisorPassword></Units>");
    XMLUnits u;
    u.SupervisorPassword = L"caller";
    EXPECT_FALSE(file.ExtractRecord(u));
    EXPECT_EQ(u.SupervisorPassword, L"caller");
    EXPECT_EQ(u.Grade, 1u);
  }
  // Another user's key (a new key file) does not open it either.
  std::remove(CStringA(CUserDataProtection::KeyFilePath()).GetString());
  // The key is deleted only after the cases above, because without it even the unaltered text is
  // refused and they would prove nothing.
  CString secret;
  EXPECT_EQ(CUserDataProtection::Unprotect(stored, L"SupervisorPassword", secret),
            CUserDataProtection::Result::Refused);
}

// Text that is not in protected form is accepted as the password itself. Modifying the record with
// that same value still counts as a change, since the stored form has to turn from clear text into
// protected text.
TEST_F(UnitsRecord, ClearTextPasswordOfAnOlderFileIsProtectedAtTheNextWrite)
{
  CXMLSiteFile file =
      FileWith(L"<Units>" + Codes() + L"<SupervisorPassword>old pass</SupervisorPassword></Units>");
  XMLUnits u;
  ASSERT_TRUE(file.ExtractRecord(u));
  EXPECT_EQ(u.SupervisorPassword, L"old pass");
  ASSERT_TRUE(file.ModifyRecord(u));
  EXPECT_TRUE(file.Changed());
  EXPECT_EQ(file.WriteToStringW(false).Find(L"old pass"), -1);
  XMLUnits back;
  ASSERT_TRUE(file.ExtractRecord(back));
  EXPECT_EQ(back.SupervisorPassword, L"old pass");
}

TEST_F(UnitsRecord, UnreadableKeyFileIsNotUsed)
{
  CString stored;
  ASSERT_TRUE(CUserDataProtection::Protect(L"pin", L"GSMPin", stored));
  CStringA key = CStringA(CUserDataProtection::KeyFilePath());
  // 0644 lets group and others read the key. Protect had to run first so that there is a key file
  // to change, and from here on both directions must fail.
  ASSERT_EQ(chmod(key.GetString(), 0644), 0);
  CString secret;
  EXPECT_EQ(CUserDataProtection::Unprotect(stored, L"GSMPin", secret), CUserDataProtection::Result::Refused);
  EXPECT_FALSE(CUserDataProtection::Protect(L"pin", L"GSMPin", stored))
      << "a key others can read is not used";
}

// Six threads may all find no key at first. If each kept a key of its own, texts made with a key
// that did not end up in the file would be refused in the final loop.
TEST_F(UnitsRecord, ThreadsStartingTogetherShareOneKey)
{
  // Sized before the threads start, so each one writes only its own element and the vector never
  // reallocates under them.
  std::vector<CString> stored(6);
  // One byte per thread: the bits of a std::vector<bool> share words, and setting two of them from
  // two threads at once can lose one.
  std::vector<char> made(stored.size(), 0);
  std::vector<std::thread> threads;
  // The index is captured by value because the loop goes on changing it while threads run; the
  // vectors are captured by reference and outlive the threads through the join below.
  for (std::size_t i = 0; i < stored.size(); ++i)
    threads.emplace_back([&, i] { made[i] = CUserDataProtection::Protect(L"same", L"GSMPin", stored[i]); });
  for (std::thread& t : threads)
    t.join();
  for (std::size_t i = 0; i < stored.size(); ++i) {
    ASSERT_TRUE(made[i]);
    CString secret;
    EXPECT_EQ(CUserDataProtection::Unprotect(stored[i], L"GSMPin", secret), CUserDataProtection::Result::Ok);
    EXPECT_EQ(secret, L"same");
  }
}
