// Area, volume, real, percent and integer edits on the quantity edit base.
//
//   edit          m_value                         display
//   CAreaEdit     square metres (GEO_UNSET empty)  the user's area unit, 2 decimals
//   CVolumeEdit   cubic metres                     the user's volume unit, 2 decimals
//   CRealEdit     a plain number                   the set number of decimals (3)
//   CPercentEdit  the percentage itself (12 = 12%) whole units and "%"
//   CIntegerEdit  int (INT_MAX empty)              "%i"
//
// The typing form and keypad text are the leading number of what is shown (the integer edit's
// text is left as it is), so the user edits the displayed number. Every data-exchange save
// re-reads the shown text: a value the dialog set is stored to the display's decimals.
// The integer edit reads the leading whole number, clamped to the 32-bit range; a number at or
// beyond 2147483647 is INT_MAX, which reads as empty.
#pragma once

#include "pemrin/QuantityEdit.h"

// The shared part of the edits whose value is a double read from the leading number.
class CNumberEditBase : public CQuantityEdit {
public:
  double Value() const { return m_value; }
  void SetValue(double value) { m_value = value; }
  void SetValue(const double* value)
  {
    if (value)
      m_value = *value;
  }

  double m_value;

protected:
  CNumberEditBase();
  bool TypingForm(CString& text) override;
  CString KeypadText() override;
  bool ReadBack(const wchar_t* text) override;
  // The value of a typed number.
  virtual double FromNumber(double number) const { return number; }
};

class CAreaEdit : public CNumberEditBase {
public:
  CAreaEdit();
  ~CAreaEdit() override;

protected:
  bool FormatDisplay() override;
  double FromNumber(double number) const override;
};

class CVolumeEdit : public CNumberEditBase {
public:
  CVolumeEdit();
  ~CVolumeEdit() override;

protected:
  bool FormatDisplay() override;
  double FromNumber(double number) const override;
};

class CRealEdit : public CNumberEditBase {
public:
  CRealEdit();
  ~CRealEdit() override;
  // Decimals of the display, from the next Refresh.
  void SetPrecision(int decimals) { m_precision = decimals; }

protected:
  bool FormatDisplay() override;
  int m_precision = 3;
};

class CPercentEdit : public CNumberEditBase {
public:
  CPercentEdit();
  ~CPercentEdit() override;

protected:
  bool FormatDisplay() override;
};

class CIntegerEdit : public CQuantityEdit {
public:
  CIntegerEdit();
  ~CIntegerEdit() override;

  int Value() const { return m_value; }
  void SetValue(int value) { m_value = value; }
  void SetValue(const int* value)
  {
    if (value)
      m_value = *value;
  }
  // Whether the keypad offers its decimal point; typed text is not filtered.
  void SetIntegersOnly(bool integersOnly) { m_decimalPointAllowed = !integersOnly; }

  // INT_MAX is the unset value.
  int m_value;

protected:
  bool FormatDisplay() override;
  CString KeypadText() override;
  KeypadKeys Keys() const override;
  bool ReadBack(const wchar_t* text) override;
  bool m_decimalPointAllowed = true;
};

void DDX_AreaControl(CDataExchange* pDX, int nIDC, CAreaEdit& rControl);
void DDX_VolumeControl(CDataExchange* pDX, int nIDC, CVolumeEdit& rControl);
void DDX_RealControl(CDataExchange* pDX, int nIDC, CRealEdit& rControl);
void DDX_PercentControl(CDataExchange* pDX, int nIDC, CPercentEdit& rControl);
void DDX_IntegerControl(CDataExchange* pDX, int nIDC, CIntegerEdit& rControl);
