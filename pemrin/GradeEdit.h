// The grade edits: each holds a slope angle in radians in m_value (GEO_UNSET: empty).
//
//   CGradeEdit          the user's grade unit (percent, run:rise, rise:run, per mille) with the
//                       grade precision. The typing form is cut from the shown text: its leading
//                       number, or in rise:run the run after "1:" (-1:2.500 is edited as -2.500).
//                       Typed rise:run texts are the run for a rise of one.
//   CPercentGradeEdit   always percent, one decimal unless set; the shown text is edited as it is.
#pragma once

#include "pemrin/AngleEdit.h"

class CGradeEdit : public CAngleEdit {
public:
  CGradeEdit();
  ~CGradeEdit() override;

protected:
  double ParseGrade(const wchar_t* text);

  bool FormatDisplay() override;
  bool TypingForm(CString& text) override;
  CString KeypadText() override;
  double ParseText(const wchar_t* text) override { return ParseGrade(text); }
};

class CPercentGradeEdit : public CAngleEdit {
public:
  CPercentGradeEdit();
  ~CPercentGradeEdit() override;
  // Decimals of the display, from the next Refresh.
  void SetPrecision(int decimals) { m_precision = decimals; }

protected:
  double ParseGrade(const wchar_t* text);

  bool FormatDisplay() override;
  CString KeypadText() override;
  double ParseText(const wchar_t* text) override { return ParseGrade(text); }
  int m_precision = 1;
};

void DDX_GradeControl(CDataExchange* pDX, int nIDC, CGradeEdit& rControl);
void DDX_PercentGradeControl(CDataExchange* pDX, int nIDC, CPercentGradeEdit& rControl);
