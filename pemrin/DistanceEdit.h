// The distance edits: horizontal and vertical distances, lengths (in the user's length unit or
// always in millimetres) and stations. Each holds metres in m_value (GEO_UNSET: empty) and shows
// them in the user's unit and precision.
//
//   edit                      unit setting          typing form and keypad text
//   CHorizontalDistanceEdit   HorizontalDistance    "%.4f" in the unit; feet and inches "5.3.1/2"
//   CVerticalDistanceEdit     VerticalDistance      the same
//   CLengthEdit               Length                the same (feet and inches is unit 4)
//   CLengthEditmm             none: millimetres     "%.4f" of the millimetres
//   CStationingEdit           HorizontalDistance    a plain distance with 3 decimals
//
// A data-exchange save reads the control's text only while the user is typing in it (the
// horizontal and vertical edits: since they took the focus in typing mode; the others: while
// they have the focus in typing mode), so a value the dialog set is kept exactly otherwise.
#pragma once

#include "pemrin/QuantityEdit.h"

class CDistanceEdit : public CQuantityEdit {
public:
  CDistanceEdit();
  ~CDistanceEdit() override;

  // Metres; GEO_UNSET (2e-308) shows as an empty text.
  double m_value;

protected:
  bool ReadBack(const wchar_t* text) override;
  // Metres of a non-empty typed text.
  virtual double ParseText(const wchar_t* text) = 0;
  // The typing form into dest, at most size characters with the terminator.
  virtual const wchar_t* EditForm(wchar_t* dest, int size) = 0;
  bool TypingForm(CString& text) override;
  CString KeypadText() override;

  // The display form written by one of the unit system's distance formatters.
  using Formatter = wchar_t* (CQuantityUnits::*)(double, int, wchar_t*, int) const;
  bool Display(Formatter format, int decimals);
  // The typing form in `unit` of a distance table: "%.4f" of the value converted by `toUnit` for
  // the decimal units up to lastDecimal, the feet-and-inches text for feetInches, else empty.
  using Converter = double (CQuantityUnits::*)(double) const;
  const wchar_t* UnitEditForm(wchar_t* dest, int size, int unit, int lastDecimal, int feetInches,
                              Converter toUnit);
};

class CHorizontalDistanceEdit : public CDistanceEdit {
public:
  CHorizontalDistanceEdit();
  ~CHorizontalDistanceEdit() override;

protected:
  const wchar_t* FormatForEdit(wchar_t* dest, int size);
  double ParseDistance(const wchar_t* text);

  bool FormatDisplay() override;
  const wchar_t* EditForm(wchar_t* dest, int size) override { return FormatForEdit(dest, size); }
  double ParseText(const wchar_t* text) override { return ParseDistance(text); }
  KeypadKeys Keys() const override;
  bool TracksEditing() const override { return true; }
};

class CVerticalDistanceEdit : public CDistanceEdit {
public:
  CVerticalDistanceEdit();
  ~CVerticalDistanceEdit() override;

protected:
  const wchar_t* FormatForEdit(wchar_t* dest, int size);
  double ParseVDistance(const wchar_t* text);

  bool FormatDisplay() override;
  const wchar_t* EditForm(wchar_t* dest, int size) override { return FormatForEdit(dest, size); }
  double ParseText(const wchar_t* text) override { return ParseVDistance(text); }
  KeypadKeys Keys() const override;
  bool TracksEditing() const override { return true; }
};

class CLengthEdit : public CDistanceEdit {
public:
  CLengthEdit();
  ~CLengthEdit() override;

protected:
  const wchar_t* FormatForEdit(wchar_t* dest, int size);
  double ParseLength(const wchar_t* text);

  bool FormatDisplay() override;
  const wchar_t* EditForm(wchar_t* dest, int size) override { return FormatForEdit(dest, size); }
  double ParseText(const wchar_t* text) override { return ParseLength(text); }
  KeypadKeys Keys() const override;
};

// Always millimetres with one decimal, whatever the length unit; the keypad never shows "/".
class CLengthEditmm : public CLengthEdit {
public:
  CLengthEditmm();
  ~CLengthEditmm() override;

protected:
  const wchar_t* FormatForEdit(wchar_t* dest, int size);
  double ParseLength(const wchar_t* text);

  bool FormatDisplay() override;
  const wchar_t* EditForm(wchar_t* dest, int size) override { return FormatForEdit(dest, size); }
  double ParseText(const wchar_t* text) override { return ParseLength(text); }
  KeypadKeys Keys() const override;
};

// Shows a station text; the typing form is the plain distance. Its keypad always has minus.
class CStationingEdit : public CDistanceEdit {
public:
  CStationingEdit();
  ~CStationingEdit() override;

protected:
  const wchar_t* FormatForEdit(wchar_t* dest, int size);

  bool FormatDisplay() override;
  const wchar_t* EditForm(wchar_t* dest, int size) override { return FormatForEdit(dest, size); }
  double ParseText(const wchar_t* text) override;
  KeypadKeys Keys() const override;
};

void DDX_HorizontalDistanceControl(CDataExchange* pDX, int nIDC, CHorizontalDistanceEdit& rControl);
void DDX_VerticalDistanceControl(CDataExchange* pDX, int nIDC, CVerticalDistanceEdit& rControl);
void DDX_LengthControl(CDataExchange* pDX, int nIDC, CLengthEdit& rControl);
void DDX_LengthControlmm(CDataExchange* pDX, int nIDC, CLengthEditmm& rControl);
void DDX_StationingControl(CDataExchange* pDX, int nIDC, CStationingEdit& rControl);
