/*
 * Checks image expressions from JSON text to evaluated cells. The grammar tests parse documents
 * through the factory and compare exception messages, while the evaluation tests build nodes
 * directly over one-row in-memory leaves. A node is used in a fixed order: SetResolution, then
 * Prepare, which refuses operand types or operators it cannot handle, then Evaluate, which draws
 * on the scratch buffer of an evaluation context. The last tests follow that buffer's fill mark
 * through failure, rounding and overflow. The fixture publishes the type and codec registrations
 * that the factory and codec checks rely on.
 */
#include "AsBuiltClientView/CodecTable.h"
#include "AsBuiltClientView/ImageExprArithmetic.h"
#include "AsBuiltClientView/ImageExprColorize.h"
#include "AsBuiltClientView/Initialize.h"
#include "AsBuiltClientView/tests/support/ClientViewFixtures.h"
#include "AsBuiltClientView/tests/support/ExprFixtures.h"

#include "testsupport/FuzzSeeds.h"

#include <gtest/gtest.h>

#include <bit>

using namespace asbuilt_core::image_expr;
using asbuilt_core::Ptr;
using asbuilt_view_test::Element;
using asbuilt_view_test::MemoryLeaf;
using asbuilt_view_test::ParseJson;

namespace {

// A complete layer leaf to splice in wherever a document needs an operand. The fuzz seeds below
// search for its type member as exact text, so spacing added inside that member would stop the
// replacement from matching.
const std::string kTin = R"({"type":"tin","layerName":"l","functionFourCC":"hght","componentType":"real32","metersPerCell":1})";

// The members are pasted between a comma and the closing brace, so they must be a non-empty list
// without a comma at either end.
std::string Colorize(const std::string& members)
{
  return R"({"type":"colorize32",)" + members + "}";
}

// Turns the outcome of parsing into text that a table can hold: the exception's message, or an
// empty string when the document was accepted. The JSON parser runs inside the try block too, so
// an exception it throws is also returned as a message.
std::string ParseError(const std::string& text)
{
  try {
    ClientViewExprFactory().Create(ParseJson(text));
  } catch (const std::exception& error) {
    return error.what();
  }
  return "";
}

// The test framework constructs a fixture for each test, so the registrations are published before
// every test body, whichever tests are selected. Publishing therefore has to bear repetition: the
// start-up test still expects exactly two codecs.
class ImageExprs : public ::testing::Test {
protected:
  ImageExprs() { asbuilt_view_test::PublishStartUpRegistrations(); }
};

// A leaf of one row whose cell is a single element at offset 0. The stride is the component's own
// size, so cells are packed: four real32 cells take 16 bytes.
Ptr<MemoryLeaf> Leaf(std::uint32_t type, std::uint32_t fourcc, int width = 4)
{
  const std::uint32_t size = asbuilt_core::ComponentTypeSize(type);
  return Ptr<MemoryLeaf>(new MemoryLeaf({Element(type, fourcc)}, size, width, 1));
}

} // namespace

TEST_F(ImageExprs, GrammarFaultsReportTheFirstFaultInReadingOrder)
{
  // The two prefixes let a case be right up to a chosen member. Everything in the good prefix is
  // valid, so the cases that add to it can fail only at the expression.
  const std::string map = R"("color_map":[{"key":0,"color":"000000FF"},{"key":1,"color":"FFFFFFFF"}])";
  const std::string good = R"("color_key":"000000FF",)" + map + R"(,"clamp":true,"sample":"last")";
  struct Case {
    std::string text, message;
  };
  // Several cases hold more than one fault, which is what pins the order. A six-digit color_key is
  // reported although color_map is absent as well, and a point with no key and a seven-digit color
  // is reported for its key. For arithmetic the order is expr1, operator, expr2. Type names and
  // sample names are matched with their case, so "Colorize16" and "Last" are refused.
  const Case cases[] = {
      {"{}", "Json parse error: Expected value as type string for key: type"},
      {R"({"type":"Colorize16"})", "No Image Expression type registered for id: Colorize16"},
      {Colorize(map), "Json parse error: Expected value as type string for key: color_key"},
      {Colorize(R"("color_key":"FF00FF")"), "8 characters expected for hex RRGGBBAA color"},
      {Colorize(R"("color_key":"000000FF")"), "Expecting \"color_map\" array"},
      {Colorize(R"("color_key":"000000FF","color_map":null)"), "Expecting \"color_map\" array"},
      {Colorize(R"("color_key":"000000FF","color_map":[{"color":"1234567"}])"),
       "Json parse error: Expected value as type real for key: key"},
      {Colorize(R"("color_key":"000000FF","color_map":[{"key":"1"}])"),
       "Json parse error: Expected value as type real for key: key"},
      {Colorize(R"("color_key":"000000FF","color_map":[{"key":1}])"),
       "Json parse error: Expected value as type string for key: color"},
      {Colorize(R"("color_key":"000000FF","color_map":[{"key":1,"color":"1234567"}])"),
       "8 characters expected for hex RRGGBBAA color"},
      {Colorize(R"("color_key":"000000FF","color_map":[{"key":1,"color":"12345678"}])"),
       "\"color_map\" requires at least 2 control points"},
      {Colorize(R"("color_key":"000000FF","color_map":[{"key":1,"color":"12345678"},{"key":1,"color":"FFFFFFFF"}])"),
       "\"color_map\" requires at least 2 control points with different map values"},
      {Colorize(R"("color_key":"000000FF",)" + map), "Json parse error: Expected value as type boolean for key: clamp"},
      {Colorize(R"("color_key":"000000FF",)" + map + R"(,"clamp":1)"),
       "Json parse error: Expected value as type boolean for key: clamp"},
      {Colorize(R"("color_key":"000000FF",)" + map + R"(,"clamp":true,"sample":"Last")"),
       "unexpected sample type, must be (last|nearest|linear)"},
      {Colorize(good), "Json parse error: Expected value as type object for key: expr"},
      {Colorize(good + R"(,"expr":null)"), "Json parse error: Expected value as type object for key: expr"},
      {R"({"type":"arithmetic","operator":"+"})", "Json parse error: Expected value as type object for key: expr1"},
      {R"({"type":"arithmetic","expr1":)" + kTin + "}", "Json parse error: Expected value as type string for key: operator"},
      {R"({"type":"arithmetic","expr1":)" + kTin + R"(,"operator":"*"})",
       "Json parse error: Expected value as type object for key: expr2"},
      {R"({"type":"tin"})", "Json parse error: Expected value as type string for key: layerName"},
      {R"({"type":"asbuilt","layerName":"l","functionFourCC":"hgt"})",
       "Json parse error: Expected string with four characters for key: functionFourCC"},
      {R"({"type":"asbuilt","layerName":"l","functionFourCC":"hght","componentType":"float"})",
       "function must be one of uint8, uint16, uint32, uint64, real32, real64"},
      {R"({"type":"tin","layerName":"l","functionFourCC":"hght","componentType":"real32","metersPerCell":"1"})",
       "Json parse error: Expected value as type real for key: metersPerCell"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseError(c.text), c.message);
  }
}

TEST_F(ImageExprs, ValidDocumentsBuildTheirNodes)
{
  // These mark how lenient parsing is. Keys may descend or repeat as long as two of them differ,
  // and hex digits may be lower case. The operator "modulo" is accepted here because operators are
  // judged only in Prepare, which refuses it in a later test.
  const std::string valid[] = {
      kTin,
      Colorize(R"("color_key":"000000FF","color_map":[{"key":-0.3,"color":"0000FFFF"},{"key":-0.1,"color":"00FF00FF"},)"
               R"({"key":0.1,"color":"FF0000FF"}],"clamp":true,"sample":"last","expr":{"type":"arithmetic","expr1":)" +
               kTin + R"(,"operator":"-","expr2":)" + kTin + "}"),
      R"({"type":"arithmetic","expr1":)" + kTin + R"(,"operator":"modulo","expr2":)" + kTin + "}",
      Colorize(R"("color_key":"000000ff","color_map":[{"key":1,"color":"FFFFFFFF"},{"key":0.5,"color":"00000000"},)"
               R"({"key":0,"color":"FF0000FF"}],"clamp":false,"sample":"linear","expr":)" + kTin),
      Colorize(R"("color_key":"000000FF","color_map":[{"key":0,"color":"00000000"},{"key":0,"color":"00000000"},)"
               R"({"key":1,"color":"FF0000FF"}],"clamp":false,"sample":"nearest","expr":)" + kTin),
  };
  int seed = 0;
  for (const auto& text : valid) {
    SCOPED_TRACE(text);
    EXPECT_EQ(ParseError(text), "");
    // The configuration fuzzer's leaf "constant" stands for the layer leaves, which need a layer.
    std::string constant = text;
    // The text searched for is 12 characters long, which is the length given to replace. Its
    // replacement does not contain the searched text, so each pass removes one match and the loop
    // ends, also for documents with two leaves.
    for (std::size_t at; (at = constant.find(R"("type":"tin")")) != std::string::npos;)
      constant.replace(at, 12, R"("type":"constant")");
    // The counter runs on across both forms of a document, so no two seeds share a name: five
    // documents give valid-0 to valid-9.
    for (const auto& expr : {text, constant})
      testsupport::LeaveFuzzSeed("rendercache-configure", "valid-" + std::to_string(seed++),
                                 R"({"minGlobalMetersPerCell":0.5,"expr":)" + expr + "}");
  }
}

TEST_F(ImageExprs, HexColoursConvertEachPairAlone)
{
  // The text is ordered RRGGBBAA but the number holds alpha in its top byte: 11, 22, 33 and alpha
  // 44 become 0x44112233.
  EXPECT_EQ(HexColor("11223344"), 0x44112233u);
  EXPECT_EQ(HexColor("aabbccdd"), HexColor("AABBCCDD"));
  EXPECT_EQ(HexColor("1G2233ZZ"), 0x00012233u); // "1G" reads as 1, "ZZ" as 0
  EXPECT_THROW(HexColor("1234567"), std::exception);
}

TEST_F(ImageExprs, StartUpRegistersTheFiveTypesAndBothCodecs)
{
  // Type names are checked one by one, so a missing one is named in the failure. The codec list is
  // checked for its order as well as its size.
  for (const char* type : {"colorize16", "colorize32", "arithmetic", "asbuilt", "tin"})
    EXPECT_TRUE(ClientViewExprFactory().Has(type)) << type;
  const auto& codecs = surface_cache::SurfaceCacheL2::RegisteredCodecs();
  ASSERT_EQ(codecs.size(), 2u);
  EXPECT_EQ(codecs[0]->GetFourCC(), 0x534C5A34u);
  EXPECT_EQ(codecs[1]->GetFourCC(), 0x534C5A46u);
  // A codec is chosen by element count and component type together. One uint16 or one real32
  // element has a codec; a single uint8, or two uint16 elements, gives 0.
  EXPECT_EQ(asbuilt_client_view::CodecForElements(1, asbuilt_core::kUInt16), 0x534C5A34u);
  EXPECT_EQ(asbuilt_client_view::CodecForElements(1, asbuilt_core::kReal32), 0x534C5A46u);
  EXPECT_EQ(asbuilt_client_view::CodecForElements(1, asbuilt_core::kUInt8), 0u);
  EXPECT_EQ(asbuilt_client_view::CodecForElements(2, asbuilt_core::kUInt16), 0u);
  asbuilt_client_view::Initialize(); // later calls add nothing
  EXPECT_EQ(codecs.size(), 2u);
}

TEST_F(ImageExprs, ResolutionMustBePositiveAtMost2048AndAMultipleOf8)
{
  asbuilt_client_view::RCExprContext context;
  auto leaf = Leaf(asbuilt_core::kUInt8, asbuilt_view_test::kPassId);
  int sources = 0;
  // Preparing before any resolution has been set is an error, so the order of the two calls
  // matters.
  EXPECT_THROW(leaf->Prepare(context, sources), std::exception);
  // 0 is not positive, 4 and 12 are not multiples of 8, and 2056 is 8 * 257 but above the limit.
  // The limit of 2048 itself is accepted below.
  for (int bad : {0, 4, 12, 2056}) {
    try {
      leaf->SetResolution(context, bad);
      ADD_FAILURE() << bad;
    } catch (const std::exception& error) {
      EXPECT_STREQ(error.what(), "invalid resolution");
    }
  }
  for (int good : {256, 2048})
    EXPECT_NO_THROW(leaf->SetResolution(context, good));
}

TEST_F(ImageExprs, ArithmeticKeepsUnsignedAtZeroWrapsSumsAndKeepsRealSigns)
{
  struct Case {
    std::uint32_t type;
    const char* operation;
    double left, right, expected;
  };
  // Unsigned differences stop at zero, so 3 - 5 gives 0, but unsigned sums wrap: 200 + 100 = 300
  // leaves 44 in a byte, and 4294967295 + 2 leaves 1 in 32 bits. Reals keep their sign. The word
  // forms "add" and "subtract" must act like the symbols.
  const Case cases[] = {
      {asbuilt_core::kUInt8, "-", 3, 5, 0},          {asbuilt_core::kUInt8, "+", 200, 100, 44},
      {asbuilt_core::kUInt8, "add", 200, 100, 44},   {asbuilt_core::kUInt16, "subtract", 500, 200, 300},
      {asbuilt_core::kReal32, "-", 3.0, 5.0, -2.0},  {asbuilt_core::kReal64, "+", 1.5, 2.25, 3.75},
      {asbuilt_core::kUInt64, "-", 7, 7, 0},         {asbuilt_core::kUInt32, "+", 4294967295.0, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(asbuilt_core::ComponentTypeName(c.type)) + c.operation);
    auto left = Leaf(c.type, asbuilt_view_test::kHghtId, 1), right = Leaf(c.type, asbuilt_view_test::kHghtId, 1);
    // The cast decides how the value is stored, so it has to match the leaf's component type. The
    // default branch is real64, which needs no cast.
    auto put = [&](MemoryLeaf& leaf, double value) {
      switch (c.type) {
      case asbuilt_core::kUInt8: leaf.Set(0, 0, 0, std::uint8_t(value)); break;
      case asbuilt_core::kUInt16: leaf.Set(0, 0, 0, std::uint16_t(value)); break;
      case asbuilt_core::kUInt32: leaf.Set(0, 0, 0, std::uint32_t(value)); break;
      case asbuilt_core::kUInt64: leaf.Set(0, 0, 0, std::uint64_t(value)); break;
      case asbuilt_core::kReal32: leaf.Set(0, 0, 0, float(value)); break;
      default: leaf.Set(0, 0, 0, value);
      }
    };
    put(*left, c.left);
    put(*right, c.right);
    ImageExprArithmetic node(left, c.operation, right);
    const auto out = asbuilt_view_test::EvaluateTree(node, 1, 1);
    // The result bytes are read back in the case's own type and widened to double. Every value in
    // the table is exact in its type and in a double, so the comparison needs no tolerance.
    double got = 0;
    switch (c.type) {
    case asbuilt_core::kUInt8: got = out[0]; break;
    case asbuilt_core::kUInt16: got = *reinterpret_cast<const std::uint16_t*>(out.data()); break;
    case asbuilt_core::kUInt32: got = *reinterpret_cast<const std::uint32_t*>(out.data()); break;
    case asbuilt_core::kUInt64: got = double(*reinterpret_cast<const std::uint64_t*>(out.data())); break;
    case asbuilt_core::kReal32: got = *reinterpret_cast<const float*>(out.data()); break;
    default: got = *reinterpret_cast<const double*>(out.data());
    }
    EXPECT_EQ(got, c.expected);
  }
}

TEST_F(ImageExprs, ArithmeticPreparationRefusesUnequalOperandsAndUnknownOperators)
{
  struct Case {
    Ptr<ImageExpr> left, right;
    const char* operation;
    const char* message;
  };
  // The second pair shares its four-character id and differs only in component type, so matching
  // ids are not enough. The third pair has equal operands, which leaves the operator as the only
  // reason to refuse.
  const Case cases[] = {
      {Leaf(asbuilt_core::kReal32, asbuilt_view_test::kHghtId), Leaf(asbuilt_core::kUInt16, asbuilt_view_test::kPassId), "-",
       "left and right types must be equal for arithmetic image expression"},
      {Leaf(asbuilt_core::kReal32, asbuilt_view_test::kHghtId), Leaf(asbuilt_core::kUInt16, asbuilt_view_test::kHghtId), "-",
       "left and right types must be equal for arithmetic image expression"},
      {Leaf(asbuilt_core::kReal32, asbuilt_view_test::kHghtId), Leaf(asbuilt_core::kReal32, asbuilt_view_test::kHghtId),
       "modulo", "unsupported operation for arithmetic image expression"},
  };
  for (const Case& c : cases) {
    ImageExprArithmetic node(c.left, c.operation, c.right);
    asbuilt_client_view::RCExprContext context;
    // The resolution is set first because Prepare would otherwise throw for that reason. The
    // constructor accepts all three cases; the refusal comes from Prepare.
    node.SetResolution(context, 256);
    int sources = 0;
    try {
      node.Prepare(context, sources);
      ADD_FAILURE() << c.message;
    } catch (const std::exception& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
  }
}

TEST_F(ImageExprs, ArithmeticAveragesTheSecondElementByte)
{
  // A four-byte cell: the uint16 value at offset 0, the uint8 at offset 2, and one byte that
  // belongs to no element.
  const std::vector<MemoryLeaf::CellElement> cells = {Element(asbuilt_core::kUInt16, asbuilt_view_test::kPassId, 0),
                                                      Element(asbuilt_core::kUInt8, asbuilt_view_test::kAlphId, 2)};
  Ptr<MemoryLeaf> left(new MemoryLeaf(cells, 4, 1, 1)), right(new MemoryLeaf(cells, 4, 1, 1));
  left->Set(0, 0, 0, std::uint16_t(9));
  left->Set(0, 0, 2, std::uint8_t(11));
  right->Set(0, 0, 0, std::uint16_t(4));
  right->Set(0, 0, 2, std::uint8_t(200));
  ImageExprArithmetic node(left, "-", right);
  const auto out = asbuilt_view_test::EvaluateTree(node, 1, 1);
  // The operator applies to the first element only: 9 - 4 = 5. The second is averaged whatever the
  // operator is, and the division drops the half: 211 / 2 = 105.
  EXPECT_EQ(*reinterpret_cast<const std::uint16_t*>(out.data()), 5);
  EXPECT_EQ(out[2], (11 + 200) / 2);
}

TEST_F(ImageExprs, AFailingEvaluationGivesTheScratchSpaceBack)
{
  auto left = Leaf(asbuilt_core::kReal32, asbuilt_view_test::kHghtId), right = Leaf(asbuilt_core::kReal32, asbuilt_view_test::kHghtId);
  right->failWith = "source failed";
  ImageExprArithmetic node(left, "+", right);
  asbuilt_client_view::RCExprContext context;
  node.SetResolution(context, 256);
  int sources = 0;
  node.Prepare(context, sources);
  asbuilt_client_view::RCEvalContext scratch;
  // Starting from a mark other than zero tells the two outcomes apart: the node has to restore the
  // mark it found, 24, and not simply reset the buffer, which would discard what a caller had
  // already taken.
  scratch.fillMark = 24;
  EvaluationInstance instance(scratch);
  std::vector<unsigned char> out(16);
  RasterRef result;
  EXPECT_THROW(node.Evaluate({}, instance, {0, 0, 4, 1}, {16, out.data()}, result), std::exception);
  EXPECT_EQ(scratch.fillMark, 24);
}

TEST_F(ImageExprs, IntermediateRastersRoundTo8BytesAndRefuseOverflow)
{
  asbuilt_client_view::RCEvalContext scratch;
  // The pitch stays the plain 3 * 3 = 9 bytes; only the total is rounded, from 27 up to 32, so
  // that the next raster starts on a multiple of 8.
  const auto first = AllocateIntermediateRaster(3, 3, 3, scratch); // 27 bytes
  EXPECT_EQ(first.pitch, 9);
  EXPECT_EQ(scratch.fillMark, 32);
  try {
    // This asks for 256 * 4 * 256 = 262144 bytes on top of the 32 in use. A refused request must
    // leave the mark where it was, or the space would stay lost to later rasters.
    AllocateIntermediateRaster(256, 4, 256, scratch);
    ADD_FAILURE();
  } catch (const std::exception& error) {
    EXPECT_STREQ(error.what(), "intermediate raster overflow");
  }
  EXPECT_EQ(scratch.fillMark, 32);
  // Only the raster is passed, yet the scratch mark falls, so a raster leads back to the buffer it
  // came from.
  ReleaseIntermediateRaster(first);
  EXPECT_EQ(scratch.fillMark, 0);
}
