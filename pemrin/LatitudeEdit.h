// The latitude and longitude edits: radians in m_value, shown as the user's angle unit with the
// hemisphere ("N/A" when unset). Typed in degrees, minutes and seconds they read DD.MMSSsssss
// (45.301550000 is 45 degrees 30 minutes 15.5 seconds); a latitude beyond 90 degrees or a
// longitude beyond 180, in any unit, reads as unset and shows "N/A".
#pragma once

#include "pemrin/AngleEdit.h"

class CLatitudeEdit : public CAngleEdit {
public:
  CLatitudeEdit();
  ~CLatitudeEdit() override;

  // Parses with the edit's unit system; callable on an edit without a window.
  double ParseLatitude(const wchar_t* text);

protected:
  const wchar_t* FormatForEditing(double value, CString& out);

  bool FormatDisplay() override;
  bool TypingForm(CString& text) override;
  CString KeypadText() override;
  double ParseText(const wchar_t* text) override { return ParseLatitude(text); }
};

class CLongitudeEdit : public CAngleEdit {
public:
  CLongitudeEdit();
  ~CLongitudeEdit() override;

  double ParseLongitude(const wchar_t* text);

protected:
  const wchar_t* FormatForEditing(double value, CString& out);

  bool FormatDisplay() override;
  bool TypingForm(CString& text) override;
  CString KeypadText() override;
  double ParseText(const wchar_t* text) override { return ParseLongitude(text); }
};

void DDX_LatitudeControl(CDataExchange* pDX, int nIDC, CLatitudeEdit& rControl);
void DDX_LongitudeControl(CDataExchange* pDX, int nIDC, CLongitudeEdit& rControl);
