#include "ravenda/Importers/XMLCodeLibraryImporter.h"

#include "orbisk/ieObjects/IECodes.h"
#include "orbisk/ieObjects/IEData.h"
#include "orbisk/ieObjects/IEDataDictionary.h"
#include "orbisk/ieObjects/IEDrawProperties.h"
#include "orbisk/ieObjects/IELayer.h"
#include "orbisk/ieObjects/IEUtils.h"
#include "orbisk/ieObjects/IEXMLParser.h"
#include "platform/base/CFile.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using Text = qelv_text::CQelvStringT<wchar_t>;

// The draw type of a type word, or -1 for a word that names none.
int DrawTypeOf(const Text& word)
{
  if (word == L"Point")
    return IIEDrawProperties::DRAW_POINT;
  if (word == L"Line")
    return IIEDrawProperties::DRAW_LINE;
  if (word == L"Area")
    return IIEDrawProperties::DRAW_AREA;
  return -1;
}

DWORD Rgb(int red, int green, int blue)
{
  return static_cast<DWORD>(red & 0xFF) | static_cast<DWORD>(green & 0xFF) << 8 |
         static_cast<DWORD>(blue & 0xFF) << 16;
}

// A text read as a whole integer; false for anything else.
bool WholeInteger(Text text, int& value)
{
  text.Trim();
  if (text.IsEmpty())
    return false;
  const std::wstring digits(text.GetString());
  std::size_t used = 0;
  try {
    value = std::stoi(digits, &used);
  } catch (...) {
    return false;
  }
  return used == digits.size();
}

// Draw properties of the type word, filled from a "DrawParams" element's attributes (an absent
// attribute sets nothing); null for a word that names no draw type.
IIEDrawProperties* DrawParams(const CIEXMLParser& parser, const Text& attributes, const Text& type)
{
  IIEDrawProperties* properties = CIECodeDescription::CreateDrawPropertiesFromString(type);
  if (!properties)
    return nullptr;
  const Text red = parser.ReadAttrib(attributes, L"colorRValue"),
             green = parser.ReadAttrib(attributes, L"colorGValue"),
             blue = parser.ReadAttrib(attributes, L"colorBValue");
  if (!red.IsEmpty() && !green.IsEmpty() && !blue.IsEmpty())
    properties->SetColor(
        Rgb(IEUtils::StringToInt(red), IEUtils::StringToInt(green), IEUtils::StringToInt(blue)));
  const auto integer = [&](const wchar_t* name, int& value) {
    const Text text = parser.ReadAttrib(attributes, name);
    if (text.IsEmpty())
      return false;
    value = IEUtils::StringToInt(text);
    return true;
  };
  int value = 0;
  switch (DrawTypeOf(type)) {
  case IIEDrawProperties::DRAW_POINT:
    if (integer(L"markStyle", value))
      static_cast<CIEDrawPointProperties*>(properties)
          ->SetMarkStyle(static_cast<CIEDrawPointProperties::EMarkStyleType>(value));
    break;
  case IIEDrawProperties::DRAW_LINE:
    if (integer(L"dashStyle", value))
      static_cast<CIEDrawLineProperties*>(properties)
          ->SetDashStyle(static_cast<CIEDrawLineProperties::EDashStyleType>(value));
    if (integer(L"width", value))
      static_cast<CIEDrawLineProperties*>(properties)->SetWidth(value);
    break;
  default:
    if (integer(L"flooded", value))
      static_cast<CIEDrawAreaProperties*>(properties)->SetFloodStatus(value == 1);
    break;
  }
  return properties;
}

void SetDrawProperties(CIECodeDescription& code, IIEDrawProperties* properties, const Text& type)
{
  if (properties)
    code.SetDrawProperties(static_cast<IIEDrawProperties::EIEDrawType>(DrawTypeOf(type)), properties);
}

// A "Layer" element and its children up to "/Layer"; null for a layer without a name.
std::unique_ptr<CIELayer> ReadLayer(CIEXMLParser& parser, const CIEData& data, const Text& attributes)
{
  const Text name = parser.ReadAttrib(attributes, L"name");
  std::unique_ptr<CIELayer> layer;
  if (!name.IsEmpty()) {
    layer = std::make_unique<CIELayer>();
    layer->SetName(name);
    layer->SetActiveStatus(parser.ReadAttrib(attributes, L"active") == L"1");
    layer->SetPlotStatus(parser.ReadAttrib(attributes, L"plot") == L"1");
    layer->SetNotes(parser.ReadAttrib(attributes, L"notes"));
  }
  Text type, tag, childAttributes, text;
  while (!data.IsStopRequested() && parser.ReadToken(tag, childAttributes, text) && !tag.IsEmpty() &&
         tag != L"/Layer") {
    if (tag == L"Params") {
      type = parser.ReadAttrib(childAttributes, L"type");
    } else if (tag == L"DrawParams" && layer) {
      const Text kind = type.IsEmpty() ? Text(L"Line") : type;
      if (IIEDrawProperties* properties = DrawParams(parser, childAttributes, kind))
        layer->SetDrawProperties(static_cast<IIEDrawProperties::EIEDrawType>(DrawTypeOf(kind)), properties);
    }
  }
  return layer;
}

// The code type of a "codeType" word.
CIECodeDescription::EIECodeType CodeTypeOf(const Text& word)
{
  if (word == L"point")
    return CIECodeDescription::CODE_POINT;
  if (word == L"line")
    return CIECodeDescription::CODE_LINE;
  if (word == L"area")
    return CIECodeDescription::CODE_AREA;
  return CIECodeDescription::CODE_NOT_STATED;
}

// The "Attribute" and "Value" elements of a code up to "/Attributes"; false for an attribute
// whose name is no valid code name.
bool ReadAttributes(CIEXMLParser& parser, const CIEData& data, CIECodeDescription* code)
{
  CIEAttrDescription* current = nullptr;
  Text tag, attributes, text;
  while (!data.IsStopRequested() && parser.ReadToken(tag, attributes, text) && !tag.IsEmpty() &&
         tag != L"/Attributes") {
    if (tag == L"Attribute") {
      const Text name = parser.ReadAttrib(attributes, L"name");
      if (!IEUtils::IsValidCodeName(name))
        return false;
      auto attribute = std::make_unique<CIEAttrDescription>(name);
      attribute->SetTypeFromString(parser.ReadAttrib(attributes, L"type"));
      attribute->SetFlag(IEUtils::StringToInt(parser.ReadAttrib(attributes, L"importance")) != 1);
      const CIEAttrDescription::EAttributeType type = attribute->GetType();
      if (type == CIEAttrDescription::ATTR_STRING || type == CIEAttrDescription::ATTR_DATE_TIME)
        attribute->SetMaxLength(IEUtils::StringToInt(parser.ReadAttrib(attributes, L"maxLength")));
      if (type == CIEAttrDescription::ATTR_INTEGER || type == CIEAttrDescription::ATTR_FLOAT) {
        attribute->SetText(CIEAttrDescription::TEXT_MINIMUM, parser.ReadAttrib(attributes, L"minValue"));
        attribute->SetText(CIEAttrDescription::TEXT_MAXIMUM, parser.ReadAttrib(attributes, L"maxValue"));
      }
      attribute->SetText(CIEAttrDescription::TEXT_DEFAULT, parser.ReadAttrib(attributes, L"defaultValue"));
      current = attribute.get();
      if (code)
        code->AddAttrDescription(attribute.release());
      else
        current = nullptr; // no code to hold it: the attribute is dropped
    } else if (tag == L"Value" && current && current->GetType() == CIEAttrDescription::ATTR_LIST) {
      Text value = text;
      value.Trim();
      if (!value.IsEmpty())
        current->AddListValue(value);
    }
  }
  return true;
}

// The data dictionary form's byte reader: tags between '<' and '>', element texts up to the
// next '<', one character per byte.
class ByteTags {
public:
  explicit ByteTags(CFile& file) : m_file(file) {}

  // The next tag's text; empty at the end of the stream.
  Text NextTag()
  {
    int c;
    while ((c = Next()) >= 0 && c != '<') {
    }
    Text tag;
    while ((c = Next()) >= 0 && c != '>')
      tag += static_cast<wchar_t>(static_cast<unsigned char>(c));
    return tag;
  }
  // The text up to the next '<' (left for the next tag), without blanks at both ends.
  Text ElementText()
  {
    Text text;
    int c;
    while ((c = Peek()) >= 0 && c != '<') {
      text += static_cast<wchar_t>(static_cast<unsigned char>(c));
      ++m_pos;
    }
    text.Trim(L" ");
    return text;
  }

private:
  int Peek()
  {
    if (m_pos == m_end) {
      m_end = m_file.Read(m_buffer, sizeof m_buffer);
      m_pos = 0;
      if (m_end == 0)
        return -1;
    }
    return static_cast<unsigned char>(m_buffer[m_pos]);
  }
  int Next()
  {
    const int c = Peek();
    if (c >= 0)
      ++m_pos;
    return c;
  }

  CFile& m_file;
  char m_buffer[16384];
  UINT m_pos = 0;
  UINT m_end = 0;
};

bool EndsAttribute(const Text& tag)
{
  return tag == L"/ATTRIBUTE" || tag == L"/DATADICTIONARY";
}

// One "FIELD" of an "ATTRIBUTE", written onto the code description text.
void ReadField(ByteTags& tags, Text& description, Text& last)
{
  bool named = false;
  for (;;) {
    last = tags.NextTag();
    if (last.IsEmpty() || last == L"/FIELD" || EndsAttribute(last))
      break;
    if (last == L"NAME") {
      if (named)
        description += L"), ";
      description += tags.ElementText();
      description += L"(";
      named = true;
    } else if (last == L"TYPE") {
      Text type = tags.ElementText();
      if (type == L"Real")
        type = L"Float";
      else if (type == L"ValueList")
        type = L"List";
      description += type;
      if (type == L"List") {
        description += L"(";
        bool first = true;
        for (;;) {
          last = tags.NextTag();
          if (last.IsEmpty() || last == L"/TYPE" || last == L"/FIELD" || EndsAttribute(last))
            break;
          if (last == L"VALUE") {
            if (!first)
              description += L",";
            description += tags.ElementText();
            first = false;
          }
        }
        description += L")";
        if (last.IsEmpty() || last == L"/FIELD" || EndsAttribute(last))
          break;
      }
    }
  }
  description += L")";
}

} // namespace

CXMLCodeLibraryImporter::~CXMLCodeLibraryImporter()
{
  delete m_pParser;
}

EIEResult CXMLCodeLibraryImporter::Import()
{
  if (!m_pData)
    return IER_INCORRECT_FORMAT;
  auto dictionary = std::make_unique<CIEDataDictionary>();
  const EIEResult result = Read(*dictionary);
  delete m_pParser;
  m_pParser = nullptr;
  if (result != IER_OK)
    return IER_INCORRECT_FORMAT;
  if (dictionary->GetSize() == 0)
    return IER_NO_OBJECTS;
  m_pData->AttachIEDataDictionary(dictionary.release());
  return IER_OK;
}

EIEResult CXMLCodeLibraryImporter::Read(CIEDataDictionary& dictionary)
{
  if (CIEXMLParser::Initialize(m_strFileName.GetString(), m_pParser) != IER_OK || !m_pParser)
    return IER_INCORRECT_FORMAT;
  bool read = false;
  Text tag, attributes, text;
  while (!m_pData->IsStopRequested() && m_pParser->ReadToken(tag, attributes, text)) {
    if (tag.IsEmpty()) {
      // A byte-order mark or stray text before the root; anything else ends the scan.
      if (!read && (m_pParser->IsUTF8() || m_pParser->IsUTF16()))
        continue;
      break;
    }
    if (tag == L"CodeDictionary" && !m_pParser->ReadAttrib(attributes, L"version").IsEmpty()) {
      if (ReadCodeDictionary(dictionary)) {
        read = true;
        break;
      }
    } else if (tag == L"DATADICTIONARY") {
      if (!ReadDataDictionary(dictionary))
        return IER_FILE_OPEN_FAILED;
      read = true;
    }
  }
  return read ? IER_OK : IER_INCORRECT_FORMAT;
}

bool CXMLCodeLibraryImporter::ReadCodeDictionary(CIEDataDictionary& dictionary)
{
  CIEDrawDictionary* layers = m_pData->GetIEDrawDictionary();
  CIECodeDescription* current = nullptr;
  bool madeCode = false;
  Text tag, attributes, text;
  while (!m_pData->IsStopRequested() && m_pParser->ReadToken(tag, attributes, text) &&
         tag != L"/CodeDictionary") {
    if (tag.IsEmpty())
      return madeCode;
    if (tag == L"Layers") {
      Text inner, innerAttributes, innerText;
      while (!m_pData->IsStopRequested() && m_pParser->ReadToken(inner, innerAttributes, innerText) &&
             !inner.IsEmpty() && inner != L"/Layers")
        if (inner == L"Layer")
          if (std::unique_ptr<CIELayer> layer = ReadLayer(*m_pParser, *m_pData, innerAttributes);
              layer && layers)
            layers->AddLayer(layer.release());
    } else if (tag == L"Code") {
      const Text name = m_pParser->ReadAttrib(attributes, L"name");
      if (!IEUtils::IsValidCodeName(name))
        return false;
      auto code = std::make_unique<CIECodeDescription>(name);
      code->SetDescCodeName(m_pParser->ReadAttrib(attributes, L"descName"));
      const Text codeType = m_pParser->ReadAttrib(attributes, L"codeType");
      if (!codeType.IsEmpty())
        code->SetCodeType(CodeTypeOf(codeType));
      const Text layerName = m_pParser->ReadAttrib(attributes, L"layer");
      if (!layerName.IsEmpty() && layers) {
        CIELayer* layer = layers->FindLayer(layerName);
        if (!layer) {
          auto made = std::make_unique<CIELayer>();
          made->SetName(layerName);
          layer = made.get();
          layers->AddLayer(made.release());
        }
        code->SetLayer(layer);
      }
      current = code.get();
      dictionary.AddCodeDescription(code.release());
      madeCode = true;
    } else if (tag == L"Params") {
      const Text type = m_pParser->ReadAttrib(attributes, L"type");
      Text inner, innerAttributes, innerText;
      while (!m_pData->IsStopRequested() && m_pParser->ReadToken(inner, innerAttributes, innerText) &&
             !inner.IsEmpty() && inner != L"/DrawParams" && inner != L"/Params")
        if (inner == L"DrawParams" && current)
          SetDrawProperties(*current, DrawParams(*m_pParser, innerAttributes, type), type);
    } else if (tag == L"Attributes") {
      if (!ReadAttributes(*m_pParser, *m_pData, current))
        return false;
    }
  }
  return true;
}

bool CXMLCodeLibraryImporter::ReadDataDictionary(CIEDataDictionary& dictionary)
{
  CFile file;
  if (!file.Open(m_strFileName.GetString(), CFile::modeRead | CFile::shareDenyWrite))
    return false;
  ByteTags tags(file);
  Text tag;
  while (!m_pData->IsStopRequested() && !(tag = tags.NextTag()).IsEmpty() && tag != L"/DATADICTIONARY") {
    if (tag != L"ATTRIBUTE")
      continue;
    Text description;
    bool fields = false;
    while (!m_pData->IsStopRequested()) {
      tag = tags.NextTag();
      if (tag.IsEmpty() || EndsAttribute(tag))
        break;
      if (tag == L"ATTNAME") {
        const Text name = tags.ElementText();
        description = description.IsEmpty() ? name + L"(" : name + description;
      } else if (tag == L"ATTTYPE") {
        if (!description.IsEmpty())
          description.Delete(description.GetLength() - 1);
        description += L"<";
        description += tags.ElementText();
        description += L">(";
      } else if (tag == L"FIELD") {
        if (fields)
          description += L", ";
        fields = true;
        Text last;
        ReadField(tags, description, last);
        if (EndsAttribute(last)) {
          tag = last;
          break;
        }
      }
    }
    description += L")";
    // A code met again takes the place of the first under its name (the dictionary keeps both).
    if (CIECodeDescription* code = ParseCodeDescription(description))
      dictionary.AddCodeDescription(code);
    if (tag.IsEmpty() || tag == L"/DATADICTIONARY")
      break;
  }
  file.Close();
  return true;
}

CIECodeDescription* CXMLCodeLibraryImporter::ParseCodeDescription(const Text& description)
{
  const int open = description.Find(L'(');
  const Text head = open < 0 ? description : Text(description.Left(open));
  Text list = open < 0 ? Text() : Text(description.Mid(open + 1));
  const int angle = head.Find(L'<');
  const Text name = angle < 0 ? head : Text(head.Left(angle));
  if (!IEUtils::IsValidCodeName(name))
    return nullptr;
  auto code = std::make_unique<CIECodeDescription>(name);

  Text draw = angle < 0 ? Text() : Text(head.Mid(angle));
  draw.Trim();
  draw.Remove(L'<');
  draw.Remove(L'>');
  for (int from = 0; !draw.IsEmpty() && from <= draw.GetLength();) {
    int bar = draw.Find(L'|', from);
    if (bar < 0)
      bar = draw.GetLength();
    const Text item = draw.Mid(from, bar - from);
    from = bar + 1;
    std::vector<Text> fields;
    for (int at = 0; at <= item.GetLength();) {
      int mark = item.Find(L'?', at);
      if (mark < 0)
        mark = item.GetLength();
      fields.emplace_back(item.Mid(at, mark - at));
      at = mark + 1;
    }
    const int type = DrawTypeOf(fields[0]);
    if (type < 0)
      continue;
    IIEDrawProperties* properties = CIECodeDescription::CreateDrawPropertiesFromString(fields[0]);
    if (fields.size() > 1 && fields[1].Find(L'*') >= 0) {
      std::vector<int> rgb;
      bool whole = true;
      for (int at = 0; at <= fields[1].GetLength();) {
        int star = fields[1].Find(L'*', at);
        if (star < 0)
          star = fields[1].GetLength();
        int value = 0;
        whole = whole && WholeInteger(fields[1].Mid(at, star - at), value);
        rgb.push_back(value);
        at = star + 1;
      }
      if (whole && rgb.size() == 3)
        properties->SetColor(Rgb(rgb[0], rgb[1], rgb[2]));
    }
    if (fields.size() > 2) {
      const int third = IEUtils::StringToInt(fields[2]);
      if (type == IIEDrawProperties::DRAW_POINT)
        static_cast<CIEDrawPointProperties*>(properties)
            ->SetMarkStyle(static_cast<CIEDrawPointProperties::EMarkStyleType>(third));
      else if (type == IIEDrawProperties::DRAW_LINE)
        static_cast<CIEDrawLineProperties*>(properties)
            ->SetDashStyle(static_cast<CIEDrawLineProperties::EDashStyleType>(third));
      else
        static_cast<CIEDrawAreaProperties*>(properties)->SetFloodStatus(third != 0);
    }
    if (fields.size() > 3 && type == IIEDrawProperties::DRAW_LINE)
      static_cast<CIEDrawLineProperties*>(properties)->SetWidth(IEUtils::StringToInt(fields[3]));
    code->SetDrawProperties(static_cast<IIEDrawProperties::EIEDrawType>(type), properties);
  }

  // The attribute list: up to its last ")", each item a name with its type in parentheses.
  const int close = list.ReverseFind(L')');
  list = close < 0 ? Text() : Text(list.Left(close));
  while (!list.IsEmpty()) {
    const int end = list.Find(L')');
    if (end < 0)
      return nullptr; // an attribute that does not close drops the whole code
    const int comma = list.Find(L',', end);
    Text item = comma < 0 ? list : Text(list.Left(comma));
    list = comma < 0 ? Text() : Text(list.Mid(comma + 1));
    item.Trim();
    const int paren = item.Find(L'(');
    const Text attributeName = paren < 0 ? item : Text(item.Left(paren));
    const Text type = paren < 0 ? Text() : Text(item.Mid(paren + 1, item.GetLength() - paren - 2));
    auto attribute = std::make_unique<CIEAttrDescription>(attributeName);
    if (type.Find(L"List") >= 0) {
      attribute->SetType(CIEAttrDescription::ATTR_LIST);
      const Text values = type.GetLength() > 6 ? Text(type.Mid(5, type.GetLength() - 6)) : Text();
      for (int at = 0; !values.IsEmpty() && at <= values.GetLength();) {
        int comma2 = values.Find(L',', at);
        if (comma2 < 0)
          comma2 = values.GetLength();
        attribute->AddListValue(values.Mid(at, comma2 - at));
        at = comma2 + 1;
      }
    } else {
      attribute->SetTypeFromString(type);
    }
    code->AddAttrDescription(attribute.release());
  }
  return code.release();
}
