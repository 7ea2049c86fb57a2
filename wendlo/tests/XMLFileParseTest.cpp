// The LandXML reader's value parsers and curve routines.
#include "wendlo/XMLFile.h"

#include "zentha/GeoTypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

namespace {

// The angles expected of CalcGrade, DMS2RAD and the curve routines are in radians, so they are
// written as parts of pi.
constexpr double kPi = std::numbers::pi;

double Dms(double d, double m, double s)
{
  return (d + m / 60.0 + s / 3600.0) * kPi / 180.0;
}

struct PointCase {
  const wchar_t* text;
  // Both the value ParsePoint returns and the number of entries of v that are compared.
  int result;
  double v[3];
};

TEST(XMLFileParse, ParsePointReadsSingleBlankSeparatedValues)
{
  const PointCase cases[] = {
      {L"1000.5 2000.25 10", 3, {1000.5, 2000.25, 10.0}},
      {L"1000.5 2000.25", 2, {1000.5, 2000.25, 0.0}},
      {L"1  2 3", 3, {1.0, 0.0, 2.0}}, // two blanks shift the values
      {L"1000.5 N2000", 0, {}},
      {L"   ", 0, {}},
      {L"1.5D2 3e1", 2, {150.0, 30.0, 0.0}}, // "D" marks an exponent
      {L"\t5\n6\n7", 3, {5.0, 6.0, 7.0}},
      // Each value as the C library reads the leading number of its text.
      {L"+5 -2.5e1 7.", 3, {5.0, -25.0, 7.0}},
      {L".5 5. 1e-3", 3, {0.5, 5.0, 0.001}},
      {L"1e 1-2 2e+1", 3, {1.0, 1.0, 20.0}},
      {L"--1 1e400 3", 3, {0.0, HUGE_VAL, 3.0}},
  };
  CXMLFile reader;
  for (const PointCase& c : cases) {
    // No row expects -1, so a slot the parser counts but leaves unwritten fails the comparison.
    double out[3] = {-1, -1, -1};
    int n = static_cast<int>(std::wcslen(c.text));
    EXPECT_EQ(reader.ParsePoint(c.text, n, out), c.result) << std::wstring(c.text).size();
    for (int k = 0; k < c.result; ++k)
      EXPECT_DOUBLE_EQ(out[k], c.v[k]);
  }
  // One value of 517 digits is refused as a whole and gives 0.
  std::wstring longText(517, L'1');
  double out[3];
  EXPECT_EQ(reader.ParsePoint(longText.c_str(), 517, out), 0);
}

TEST(XMLFileParse, ParsePointScalesPlanByLinearAndElevationByHeightFactor)
{
  CXMLFile reader;
  reader.m_linearFactor = 0.3048;
  reader.m_heightFactor = 0.5;
  double out[3];
  ASSERT_EQ(reader.ParsePoint(L"10 20 30", 8, out), 3);
  EXPECT_DOUBLE_EQ(out[0], 3.048);
  EXPECT_DOUBLE_EQ(out[1], 6.096);
  EXPECT_DOUBLE_EQ(out[2], 15.0);
}

struct ListCase {
  const wchar_t* text;
  int result;
  DWORD count;
  // May hold more than count pairs: "0 10.5 5 " ends in a blank, which closes the 5 and gets a 0
  // written behind it, while count stays 1.
  std::vector<double> written;
};

TEST(XMLFileParse, ParsePntList2DStoresPairsAndReportsIncompleteLists)
{
  const ListCase cases[] = {
      {L"0 10.5 5 12", 1, 2, {0, 10.5, 5, 12}},
      {L"0 10.5 5", 0, 1, {0, 10.5}},
      {L"0 10.5 5 ", 0, 1, {0, 10.5, 5, 0}},
      {L"  0   10.5\n5\t12  ", 1, 2, {0, 10.5, 5, 12}},
      {L"0 1x", 0, 1, {0, 1}}, // a closing letter ends the value
      {L"   ", 0, 0, {}},
  };
  CXMLFile reader;
  for (const ListCase& c : cases) {
    int n = static_cast<int>(std::wcslen(c.text));
    // n characters hold at most (n + 1) / 2 values, so there is room behind the last one; -7 marks
    // slots not written.
    std::vector<double> out(static_cast<std::size_t>(n + 3) / 2 + 3, -7.0);
    DWORD count = 99;
    EXPECT_EQ(reader.ParsePntList2D(c.text, n, out.data(), count, 1), c.result);
    EXPECT_EQ(count, c.count);
    for (std::size_t k = 0; k < c.written.size(); ++k)
      EXPECT_DOUBLE_EQ(out[k], c.written[k]) << k;
    if (c.written.size() == 2 * c.count) {
      EXPECT_EQ(out[c.written.size()], -7.0); // nothing written behind the pairs
    }
  }
}

TEST(XMLFileParse, ParsePntList3DGroupsTriplesWithHeightFactorOnTheThird)
{
  CXMLFile reader;
  reader.m_heightFactor = 2.0;
  std::wstring text = L"1 2 3 4 5 6";
  std::vector<double> out(10, 0.0);
  DWORD count = 0;
  EXPECT_EQ(reader.ParsePntList3D(text.c_str(), static_cast<int>(text.size()), out.data(), count), 1);
  ASSERT_EQ(count, 2u);
  EXPECT_DOUBLE_EQ(out[2], 6.0);
  EXPECT_DOUBLE_EQ(out[5], 12.0);
}

TEST(XMLFileParse, CountsOfPointListsAsTheTinQueryUsesThem)
{
  CXMLFile reader;
  // The fifth value has no partner and is not counted. The 3D count is one more than the whole
  // triples: "1 2 3" gives 2 and an empty text 1.
  EXPECT_EQ(reader.CountPntList2D(L"1 2 3 4 5", 9), 2u);
  EXPECT_EQ(reader.CountPntList3D(L"1 2 3", 5), 2u);
  EXPECT_EQ(reader.CountPntList3D(L"", 0), 1u);
  EXPECT_EQ(reader.CountPntList2D(L"  ", 2), 0u);
}

TEST(XMLFileParse, CalcGradeIsVerticalForNoHorizontalDistance)
{
  CXMLFile reader;
  // A horizontal distance of 1e-5 counts as none. The sign of the height difference then picks the
  // direction, and a difference of 0 counts as down.
  EXPECT_DOUBLE_EQ(reader.CalcGrade(1e-5, 0.0), -kPi / 2);
  EXPECT_DOUBLE_EQ(reader.CalcGrade(1e-5, 1.0), kPi / 2);
  EXPECT_DOUBLE_EQ(reader.CalcGrade(2.0, 2.0), kPi / 4);
}

TEST(XMLFileParse, DMS2RADReadsDegreesMinutesAndSeconds)
{
  struct Case {
    const wchar_t* text;
    double expected;
  };
  // Two digits behind the point are minutes, the next two seconds: "45.301" has 1 second, not 10,
  // and a fifth digit is ignored. Fewer than two minute digits give GEO_UNSET. The last row keeps
  // its sign although its degrees are zero.
  const Case cases[] = {
      {L"45.3015", Dms(45, 30, 15)},
      {L"-12.3000", -12.5 * kPi / 180.0},
      {L"45.30155", Dms(45, 30, 15)},
      {L"45.301", Dms(45, 30, 1)},
      {L"45", GEO_UNSET},
      {L"45.3", GEO_UNSET},
      {L"1234567.3000", GEO_UNSET},
      {L"12.30x", GEO_UNSET},
      {L"-0.3000", -0.5 * kPi / 180.0},
  };
  CXMLFile reader;
  for (const Case& c : cases) {
    double v = reader.DMS2RAD(c.text, static_cast<int>(std::wcslen(c.text)));
    if (c.expected == GEO_UNSET)
      EXPECT_EQ(v, GEO_UNSET) << std::wstring(c.text).size();
    else
      EXPECT_NEAR(v, c.expected, 1e-12);
  }
}

TEST(XMLFileParse, CurveChecksFindUnequalRadiiAndClosedCurves)
{
  CXMLFile reader;
  CGeoPoint centre, start, end;
  centre.SetGrid(0, 0, 0);
  // The radii to start and end are 10 and 10.03 at first; that difference of 0.03 is enough for
  // result 1.
  start.SetGrid(10.0, 0, 0);
  end.SetGrid(0, 10.03, 0);
  EXPECT_EQ(reader.ValidateCurveCoordinates(start, centre, end), 1);
  end.SetGrid(0, 10.0, 0);
  EXPECT_EQ(reader.ValidateCurveCoordinates(start, centre, end), 0);
  // Closed: length must be the full circumference.
  reader.m_curveLength = 2 * kPi * 10.0;
  EXPECT_EQ(reader.ValidateCurveCoordinates(start, centre, start), 0);
  // The full circle is about 62.83 long, so a curve of length 50 that ends where it starts gives
  // 2.
  reader.m_curveLength = 50.0;
  EXPECT_EQ(reader.ValidateCurveCoordinates(start, centre, start), 2);

  reader.m_curveRot[0] = L'c';
  reader.m_curveRot[1] = L'w';
  reader.m_curveRot[2] = 0;
  // Clockwise from start to end is a quarter turn; the other way round would be three quarters.
  reader.CalcCurveDirAndRadius(start, centre, end);
  EXPECT_NEAR(reader.m_curveDelta, kPi / 2, 1e-12);
  EXPECT_NEAR(reader.m_curveRadius, 10.0, 1e-12);
}

} // namespace
