// The angle edits: each holds radians in m_value (GEO_UNSET: empty) and shows them in the user's
// angle or bearing unit. Angles typed in degrees, minutes and seconds are one number D.MMSS (45.3015
// is 45 degrees 30 minutes 15 seconds); minutes or seconds of 60 and more add up.
//
//   edit                      setting    typing form / keypad text           read back
//   CBearingEdit              Bearings   D.MMSS; quadrant QDD.MMSS; "%.4f"    into one turn (not gons
//                                                                              or decimal degrees)
//   CHorizontalAngleEdit      Angles     D.MMSS or "%.4f" (keypad: carried)   into one turn
//   CVerticalAngleEdit        Angles     D.MMSS or "%.4f"                     signed, as typed
//   CCoarseAngleEdit          Angles     whole units                          D.MMSS into one turn
//   CSignedAngleDegreesEdit   degrees    "%0.*f"                              into (-180, 180]
//
// Quadrant form: the hundreds digit names the quadrant (1 north-east, 2 south-east, 3 south-west,
// 4 north-west) and the rest is the angle from the meridian: S 45 30 15 E is 245.3015.
// Grade, percent grade, latitude and longitude edits are in GradeEdit.h and LatitudeEdit.h.
#pragma once

#include "pemrin/QuantityEdit.h"

class CAngleEdit : public CQuantityEdit {
public:
  CAngleEdit();
  ~CAngleEdit() override;

  // Radians; GEO_UNSET (2e-308) shows as an empty text.
  double m_value;

protected:
  bool ReadBack(const wchar_t* text) override;
  // The angle of a typed text; an empty text is GEO_UNSET.
  virtual double ParseText(const wchar_t* text);
};

class CBearingEdit : public CAngleEdit {
public:
  CBearingEdit();
  ~CBearingEdit() override;

protected:
  double ParseBearing(const wchar_t* text);
  const wchar_t* FormatForEdit(wchar_t* dest, int size);

  bool FormatDisplay() override;
  bool TypingForm(CString& text) override;
  CString KeypadText() override;
  double ParseText(const wchar_t* text) override { return ParseBearing(text); }
  bool TracksEditing() const override { return true; }
};

class CHorizontalAngleEdit : public CAngleEdit {
public:
  CHorizontalAngleEdit();
  ~CHorizontalAngleEdit() override;

protected:
  double ParseHAngle(const wchar_t* text);
  // Brings a value in the current angle unit into one turn (gons: [0, 400), degrees: [0, 360)).
  void Normalise(double& value);

  bool FormatDisplay() override;
  bool TypingForm(CString& text) override;
  CString KeypadText() override;
  double ParseText(const wchar_t* text) override { return ParseHAngle(text); }
};

// The value shows as D°MM'SS" with the seconds cut (not rounded), or with four decimals.
class CVerticalAngleEdit : public CAngleEdit {
public:
  CVerticalAngleEdit();
  ~CVerticalAngleEdit() override;

protected:
  double ParseVAngle(const wchar_t* text);

  bool FormatDisplay() override;
  bool TypingForm(CString& text) override;
  CString KeypadText() override;
  double ParseText(const wchar_t* text) override { return ParseVAngle(text); }
};

// Whole units of the angle unit: "13°", or a bare whole number in gons and decimal degrees.
class CCoarseAngleEdit : public CAngleEdit {
public:
  CCoarseAngleEdit();
  ~CCoarseAngleEdit() override;

protected:
  double ParseAngle(const wchar_t* text);

  bool FormatDisplay() override;
  bool TypingForm(CString& text) override;
  CString KeypadText() override;
  double ParseText(const wchar_t* text) override { return ParseAngle(text); }
};

// Always decimal degrees, whole by default; typed values come into (-180, 180]. Its keypad always
// offers the minus key.
class CSignedAngleDegreesEdit : public CAngleEdit {
public:
  CSignedAngleDegreesEdit();
  ~CSignedAngleDegreesEdit() override;

protected:
  double ParseBearing(const wchar_t* text);

  bool FormatDisplay() override;
  bool TypingForm(CString& text) override;
  CString KeypadText() override;
  KeypadKeys Keys() const override { return KeypadKeys{false, true, true}; }
  double ParseText(const wchar_t* text) override { return ParseBearing(text); }
  int m_precision = 0;
};

void DDX_BearingControl(CDataExchange* pDX, int nIDC, CBearingEdit& rControl);
void DDX_HorizontalAngleControl(CDataExchange* pDX, int nIDC, CHorizontalAngleEdit& rControl);
void DDX_VerticalAngleControl(CDataExchange* pDX, int nIDC, CVerticalAngleEdit& rControl);
void DDX_CoarseAngleControl(CDataExchange* pDX, int nIDC, CCoarseAngleEdit& rControl);
void DDX_SignedDegreesControl(CDataExchange* pDX, int nIDC, CSignedAngleDegreesEdit& rControl);
