// Feature codes: the definition of a code (its attributes, geometry kind, layer and drawing) and
// its use on one object (the attribute values, code strings and control codes), with the list
// of codes every interchange object and raw record carries. Descriptions are shared, never
// copied: code values refer to the descriptions their dictionary owns.
#pragma once

#include "orbisk/ieObjects/IEDrawProperties.h"
#include "platform/brastel/QelvArray.h"

class CIELayer;
struct TIECodeStyle;

// One attribute of a code: its name, its type and, for a list, the values it allows.
class CIEAttrDescription {
public:
  IE_DECLARE_ALLOCATION
  using Text = qelv_text::CQelvStringT<wchar_t>;
  enum EAttributeType : int {
    ATTR_STRING = 0,
    ATTR_INTEGER = 1,
    ATTR_FLOAT = 2,
    ATTR_LIST = 3,
    ATTR_DATE_TIME = 4,
  };

  CIEAttrDescription();
  explicit CIEAttrDescription(const Text& name);
  CIEAttrDescription(const CIEAttrDescription&) = default;
  CIEAttrDescription& operator=(const CIEAttrDescription&) = default;
  virtual ~CIEAttrDescription() = default;

  void SetName(const Text& name) { m_sName = name; }
  const Text& GetName() const { return m_sName; }
  EAttributeType GetType() const { return m_eType; }
  void SetType(EAttributeType type);
  // "String", "Integer", "Float", "List", "Date-Time" (exact case); any other text is a string.
  void SetTypeFromString(const Text& type);
  // "NotSupported" for a value outside the five types.
  Text GetTypeAsString() const;
  // Bytes of a value of fixed size (4 integer, 8 float), -1 for the others.
  int GetAttrSize() const;
  int GetMaxLength() const;
  int GetMaxFracLength() const;
  // Stores the type's maximum lengths into the description.
  void Update();
  // Update, and the plug-ins' flag and texts back to their first values; name, type and list
  // values stay.
  void resetAll();

  // The fields importers write for the format plug-ins: the maximum length a value may have, the
  // flag (false for an attribute that must be given) and the default, minimum and maximum values.
  void SetMaxLength(int length) { m_nMaxLength = length; }
  int GetStoredMaxLength() const { return m_nMaxLength; }
  void SetFlag(bool flag) { m_bFlag = flag; }
  bool GetFlag() const { return m_bFlag; }
  enum ETextField : int { TEXT_DEFAULT = 0, TEXT_MINIMUM = 1, TEXT_MAXIMUM = 2 };
  void SetText(ETextField field, const Text& text) { m_sTexts[field] = text; }
  const Text& GetText(ETextField field) const { return m_sTexts[field]; }

  // The values a list attribute allows, in order.
  void AddListValue(const Text& value) { m_ListValues.Add(value); }
  const qelv_templ::CQelvArray<Text>& GetListValues() const { return m_ListValues; }

private:
  EAttributeType m_eType = ATTR_STRING;
  Text m_sName;
  qelv_templ::CQelvArray<Text> m_ListValues;
  int m_nMaxLength = 0;
  int m_nMaxFracLength = 0;
  // Kept and copied for the format plug-ins; nothing in the library reads them.
  bool m_bFlag = true;
  Text m_sTexts[3];
};

// The definition of one code, held once in the data dictionary under its name.
class CIECodeDescription : public IIENameInterface {
public:
  IE_DECLARE_ALLOCATION
  using Text = qelv_text::CQelvStringT<wchar_t>;
  enum EIECodeType : int {
    CODE_POINT = 0,
    CODE_LINE = 1,
    CODE_AREA = 2,
    CODE_NOT_STATED = 3,
  };

  explicit CIECodeDescription(const Text& name);
  CIECodeDescription(const CIECodeDescription&) = delete;
  CIECodeDescription& operator=(const CIECodeDescription&) = delete;
  // Destroys the attribute descriptions and draw properties, never the layer.
  ~CIECodeDescription() override;

  // Renaming a description already in a dictionary does not change its key there.
  void SetName(const Text& name) override { m_sName = name; }
  const Text& GetName() const override { return m_sName; }
  void SetDescCodeName(const Text& name) { m_sDescCodeName = name; }
  const Text& GetDescCodeName() const { return m_sDescCodeName; }
  void SetCodeType(EIECodeType type) { m_eCodeType = type; }
  EIECodeType GetCodeType() const { return m_eCodeType; }
  // The layer belongs to the draw dictionary.
  void SetLayer(CIELayer* layer) { m_pLayer = layer; }
  const CIELayer* GetLayer() const { return m_pLayer; }

  // Kinds 0 to 2: destroys what was held (unless it is the same object) and takes the new
  // properties, null allowed; any other kind changes nothing and leaves them with the caller.
  void SetDrawProperties(IIEDrawProperties::EIEDrawType type, IIEDrawProperties* properties);
  const IIEDrawProperties* GetDrawProperties(IIEDrawProperties::EIEDrawType type) const;
  bool IsDrawPropertiesWasDefined() const;
  // "Point", "Line" or "Area" (exact case): a new empty object of that kind; else null.
  static IIEDrawProperties* CreateDrawPropertiesFromString(const Text& kind);

  // Appends and takes ownership; position i defines attribute value i of every code value.
  void AddAttrDescription(CIEAttrDescription* description);
  int GetSize() const { return m_AttrDescriptions.GetSize(); }
  CIEAttrDescription* GetAttrDescriptionAt(int index);
  const CIEAttrDescription* GetAttrDescriptionAt(int index) const;
  // The first attribute description of that name.
  CIEAttrDescription* FindAttrDescription(const Text& name);
  const CIEAttrDescription* FindAttrDescription(const Text& name) const;
  int FindAttrDescriptionIndex(const Text& name) const;

private:
  qelv_templ::CQelvArray<CIEAttrDescription*> m_AttrDescriptions;
  CIEDrawPropertiesSet m_DrawProperties;
  CIELayer* m_pLayer = nullptr;
  Text m_sDescCodeName;
  EIECodeType m_eCodeType = CODE_NOT_STATED;
  Text m_sName;
};

// One code on one object: the description it names and this object's values for it.
class CIECodeValues {
public:
  IE_DECLARE_ALLOCATION
  using Text = qelv_text::CQelvStringT<wchar_t>;
  enum ECodeControlCode : int {
    CONTROL_CODE_1 = 0,
    CONTROL_CODE_2 = 1,
  };

  // The description stays its dictionary's.
  explicit CIECodeValues(CIECodeDescription* description);
  CIECodeValues(const CIECodeValues&) = delete;
  // Takes the other's description, exactly one value per attribute description (empty where
  // the other has none, none beyond), its code strings and both control codes. Values and code
  // strings held before are replaced.
  CIECodeValues& operator=(const CIECodeValues& other);
  virtual ~CIECodeValues() = default;

  CIECodeDescription* GetDescription() const { return m_pDescription; }
  void AddAttr(const Text& value) { m_AttrValues.Add(value); }
  // Empty beyond the values held.
  Text GetAttrAt(int index) const;
  // The value at the position of the description's first attribute of that name; empty when
  // there is none.
  Text GetAttrByName(const Text& name) const;
  void AddCodeString(const Text& text) { m_CodeStrings.Add(text); }
  int GetNumberOfTheCodeStrings() const { return m_CodeStrings.GetSize(); }
  Text GetCodeStringAt(int index) const;
  void SetControlCode(ECodeControlCode which, const Text& code);
  const Text& GetControlCode(ECodeControlCode which) const;
  // Either control code equals the text (an empty text matches an empty control code).
  bool DoesCodeHasControlCode(const Text& code) const;

private:
  qelv_templ::CQelvArray<Text> m_AttrValues;
  CIECodeDescription* m_pDescription;
  qelv_templ::CQelvArray<Text> m_CodeStrings;
  Text m_sControlCodes[2];
};

// The codes of one object, in the order added; owned.
class CIECodesDataInterface {
public:
  IE_DECLARE_ALLOCATION
  using Text = qelv_text::CQelvStringT<wchar_t>;

  CIECodesDataInterface() = default;
  CIECodesDataInterface(const CIECodesDataInterface&) = delete;
  CIECodesDataInterface& operator=(const CIECodesDataInterface&) = delete;
  virtual ~CIECodesDataInterface();

  // Appends and takes ownership; a null code is not stored.
  void AddCode(CIECodeValues* code);
  int GetNumberOfCodes() const { return m_Codes.GetSize(); }
  CIECodeValues* GetCode(int index);
  const CIECodeValues* GetCode(int index) const;
  // The position of the first code of that name, -1 when none.
  int GetCodePos(const Text& name) const;
  // The first code whose name is the text; with code strings also the first whose name
  // followed directly by one of its code strings is the text (TREE with code string 12 is
  // found as TREE12).
  CIECodeValues* FindCode(const Text& name, bool withCodeStrings) const;
  // The attribute of that name on the code of that name; empty when either is missing.
  Text GetCodeAttrValue(const Text& codeName, const Text& attrName) const;
  // Destroys the first code of that name; false when there is none.
  bool RemoveCode(const Text& name);
  void RemoveAllCodes();
  // Appends copies of this object's codes (on the same descriptions) behind the target's own.
  void copyCodesData(CIECodesDataInterface* target) const;
  // The codes as one text in the style's layout; empty without a style or without codes.
  Text GetCodesAsCodeStyle(const TIECodeStyle* style, const Text& note) const;

private:
  qelv_templ::CQelvArray<CIECodeValues*> m_Codes;
};
