// CPrintTitleBlock: the layout of a printed page of the views that print. It divides the printable
// area of a device context in the low-metric mapping mode (tenths of a millimetre, y upwards) into
// the map rectangle, where the caller draws, and a title strip 23.6 mm high along the bottom, and
// draws the strip: title texts, comment, date and page numbering, and optionally a north arrow and
// scale bars. It owns no window and does not own the device context.
#pragma once

#include "platform/base/String.h"
#include "platform/base/WinTime.h"
#include "platform/base/WinTypes.h"
#include "platform/mfc/Rect.h"

class CDC;

// How the date line reads; based on int, so that any other value a caller stores is kept and
// shows no date.
enum titleblock_DateType : int {
  titleblock_LongDate = 0, // the unit system's long date inside "Date : %s"
  titleblock_MonthDayYear = 1,
  titleblock_MonthDayYearTime = 2,
};

class CPrintTitleBlock {
public:
  explicit CPrintTitleBlock(CDC* dc);
  CPrintTitleBlock(const CPrintTitleBlock&) = default;
  CPrintTitleBlock& operator=(const CPrintTitleBlock&) = default;
  virtual ~CPrintTitleBlock() = default;

  void SetMargins(unsigned short all);
  void SetMargins(unsigned short left, unsigned short right, unsigned short top, unsigned short bottom);
  double GetLeftMargin() const;
  double GetRightMargin() const;
  double GetTopMargin() const;
  double GetBottomMargin() const;

  // A null pointer leaves that text as it is.
  void SetStrings(const wchar_t* firstLine, const wchar_t* secondLine, const wchar_t* projectName,
                  const wchar_t* filePath);
  void SetCommentString(const wchar_t* comment);
  // Points; kept in tenths of a point.
  void SetFontSize(unsigned short points);
  void SetDateType(titleblock_DateType type) { m_dateType = type; }
  void SetCurrentPageNum(unsigned short page, int pageOfPage);
  void SetMaxPageNum(unsigned short count) { m_pageCount = count; }
  void SetPageOfPage(int flag) { m_pageOfPage = flag; }
  // Angle in radians, clockwise.
  void SetNorthArrow(int flag, double angle);
  // Length 0: no bar.
  void SetHScaleBar(const wchar_t* label, unsigned short length);
  void SetVScaleBar(const wchar_t* label, unsigned short length);

  void GetMapRect(CRect& rect) const { rect = m_mapRect; }
  void GetTitleRect(CRect& rect) const { rect = m_titleRect; }

  // Draws the title block (the argument is not used).
  void PrintTitleBlock(int unused);

  // The date text of the date type for the given local time; empty for an unknown type.
  CString DateText(const SYSTEMTIME& time) const;
  // The north arrow's outline for the centre and angle, as drawn.
  static void NorthArrowOutline(POINT centre, double angle, POINT out[7]);

protected:
  // The local time that the date shows (read when the block is printed).
  virtual SYSTEMTIME PrintTime() const;

private:
  void ComputeRects();

  CDC* m_dc = nullptr;
  int m_leftMargin = 20;
  int m_rightMargin = 20;
  int m_topMargin = -20;
  int m_bottomMargin = -20;
  CString m_firstLine;
  CString m_secondLine;
  CString m_projectName;
  CString m_filePath;
  CString m_comment;
  CString m_hScaleLabel;
  CString m_vScaleLabel;
  unsigned short m_currentPage = 0;
  unsigned short m_pageCount = 0;
  int m_pageOfPage = 0;
  int m_northArrow = 0;
  double m_northAngle = 0.0;
  POINT m_arrow[7] = {};
  unsigned short m_fontSize = 120;
  unsigned short m_hScaleLength = 0;
  unsigned short m_vScaleLength = 0;
  CRect m_mapRect;
  CRect m_titleRect;
  titleblock_DateType m_dateType = titleblock_LongDate;
};
