/*
 * Turns the chosen render mode into the JSON text that the render cache draws from. The
 * constructor lays down a document for each mode that can be drawn; ApplyRenderMode then writes
 * the project's layer names, cell sizes and colours into it and hands the text over. SetProject
 * takes over the stored mode without drawing, so a caller follows it with Refresh, which works out
 * the available modes and applies or drops the current one. The settings live in the project's
 * "RenderCache" object and are read anew at each apply.
 */
#include "AsBuiltClientViewOrvan/RenderCacheConfigureorvan.h"

#include "AsBuiltClientView/RenderCache.h"
#include "AsBuiltCore/Json.h"
#include "MultiStream/Log.h"

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>
#include <json/writer.h>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <strings.h>

namespace asbuilt_client_view_orvan {

namespace {

constexpr char kSource[] = "RenderCacheConfigureorvan";
// Each value holds the four ASCII letters of a function name, the first in the high byte:
// 0x68676874 is "hght", the text the documents use for the same function.
constexpr std::uint32_t kHght = 0x68676874, kPass = 0x70617373, kDsty = 0x64737479, kTemp = 0x74656D70;
// Indexed by RenderMode. The names are also the keys under "RenderModeConfigs" and the stored
// "RenderMode" value, so renaming one would make a project saved with it fail to parse.
constexpr const char* kNames[] = {"None", "CutFill", "PassCount", "Height", "Stiffness", "Temperature"};
constexpr char kRampColours[] = "0000FFFF,008CFFFF,00FFFFFF,40FF00FF,FFFF00FF,FF8C00FF,FF0000FF";
constexpr char kPassColours[] = "000000FF,FFFFFFFF,FFFF80FF,FFFF00FF,80FF80FF,00FF40FF,008000FF";

Poco::Logger& ConfigureLogger()
{
  static Poco::Logger& logger = Poco::Logger::get("AsBuilClientViewOrvan.RenderCacheConfigureorvan");
  return logger;
}

// ApplyRenderMode calls this for pass count, stiffness and temperature; for cut/fill it names the
// height function itself.
std::uint32_t FunctionOf(int mode)
{
  switch (mode) {
  case kPassCount:
    return kPass;
  case kStiffness:
    return kDsty;
  case kTemperature:
    return kTemp;
  default:
    return kHght;
  }
}

// The document of a mode that reads one as-built function through a colour map.
Json::Value ColouredSource(const char* colorize, const char* function, const char* componentType)
{
  // Layer name and cell size are left out here because they depend on the project; ApplyRenderMode
  // adds them.
  Json::Value source;
  source["type"] = "asbuilt";
  source["functionFourCC"] = function;
  source["componentType"] = componentType;
  Json::Value expr;
  expr["type"] = colorize;
  expr["sample"] = "last";
  expr["clamp"] = true;
  expr["expr"] = source;
  Json::Value document;
  document["expr"] = expr;
  return document;
}

} // namespace

RenderCacheConfigureorvan::RenderCacheConfigureorvan(asbuilt_client_view::RenderCache& renderCache, int bytesPerPixel)
    : RenderCacheConfigure(renderCache), bytesPerPixel(bytesPerPixel)
{
  if (bytesPerPixel != 2 && bytesPerPixel != 4)
    throw std::runtime_error("unsupported diplay depth");
  UpdateAvailableRenderModes();
  const char* colorize = bytesPerPixel == 2 ? "colorize16" : "colorize32";
  Json::Value cutFill = ColouredSource(colorize, "hght", "real32");
  Json::Value design;
  design["type"] = "tin";
  design["functionFourCC"] = "hght";
  design["componentType"] = "real32";
  Json::Value difference;
  difference["type"] = "arithmetic";
  difference["operator"] = "-";
  // The as-built source is copied into expr1 before the difference takes its place, which gives
  // as-built minus design: 10.4 over a design of 10.0 yields 0.4.
  difference["expr1"] = cutFill["expr"]["expr"];
  difference["expr2"] = design;
  cutFill["expr"]["expr"] = difference;
  // The slots of None and Height stay null; ApplyRenderMode returns before it would use them.
  modeDocuments[kCutFill] = cutFill;
  modeDocuments[kPassCount] = ColouredSource(colorize, "pass", "uint16");
  modeDocuments[kStiffness] = ColouredSource(colorize, "dsty", "uint16");
  modeDocuments[kTemperature] = ColouredSource(colorize, "temp", "uint16");
}

std::string RenderCacheConfigureorvan::RenderModeName(int mode)
{
  if (mode < 0 || mode > 5)
    throw std::runtime_error("Invalid render mode");
  return kNames[mode];
}

int RenderCacheConfigureorvan::ParseRenderMode(const std::string& name)
{
  // strcasecmp stops at the first null byte, so the length test turns away a name with more bytes
  // behind an embedded one.
  for (int mode = 0; mode < 6; ++mode)
    if (strcasecmp(name.c_str(), kNames[mode]) == 0 && name.size() == std::strlen(kNames[mode]))
      return mode;
  throw std::runtime_error("Invalid render mode");
}

std::wstring RenderCacheConfigureorvan::RenderModeDisplayName(int mode)
{
  if (mode < 0 || mode > 3)
    throw std::runtime_error("Invalid render mode specified");
  // The program's string table already gives the ids these texts were meant to have (1752 onwards)
  // to other messages, so the texts live here.
  static const wchar_t* const texts[] = {L"None", L"Cut/Fill to Design", L"Number of Passes", L"Absolute Height"};
  return texts[mode];
}

void RenderCacheConfigureorvan::SetRenderModeConfigDefaults(bool force, int mode, Json::Value& renderSettings)
{
  // The lookup creates the entry even for None, where it stays null. A mode outside 0 to 5 already
  // throws here.
  Json::Value& settings = renderSettings["RenderModeConfigs"][RenderModeName(mode)];
  if (mode < 1 || mode > 5)
    return;
  if (force || !settings.isMember("Colors"))
    settings["Colors"] = mode == kPassCount ? kPassColours : kRampColours;
  if (mode == kPassCount)
    return;
  if (force || !settings.isMember("Offset"))
    settings["Offset"] = 0.0;
  if (force || !settings.isMember("Interval"))
    settings["Interval"] = 0.2;
}

void RenderCacheConfigureorvan::SetProject(const std::shared_ptr<asbuilt_client_view::ClientView::Project>& next,
                                           std::function<void()> onProjectChanged)
{
  // The base class goes first because the code below reads the project it takes over.
  RenderCacheConfigure::SetProject(next, std::move(onProjectChanged));
  if (!project)
    return;
  Json::Value& settings = project->GetConfig()["RenderCache"];
  // Assigned directly, since SetRenderMode would also apply the mode and write it back. Whether
  // the layer can show it is not checked until Refresh.
  renderMode = ParseRenderMode(asbuilt_core::JsonGetStringOr(settings, "RenderMode", "None"));
  VELMORA_LOG(ConfigureLogger(), Poco::Message::PRIO_INFORMATION, kSource, "Asbuilt render mode: %s",
              RenderModeName(renderMode));
}

void RenderCacheConfigureorvan::SetRenderMode(int mode)
{
  if (mode == renderMode)
    return;
  // Looked up before anything changes, so a number that names no mode throws with the old mode
  // still in place.
  const std::string name = RenderModeName(mode);
  RenderCacheConfigure::SetRenderMode(mode);
  VELMORA_LOG(ConfigureLogger(), Poco::Message::PRIO_INFORMATION, kSource, "Asbuilt render mode: %s", name);
  // Reads renderMode, so the base call has to come before it. The name is stored last, and so not
  // at all if the apply throws.
  ApplyRenderMode();
  if (project)
    project->GetConfig()["RenderCache"]["RenderMode"] = name;
}

void RenderCacheConfigureorvan::Refresh()
{
  UpdateAvailableRenderModes();
  // ApplyRenderMode is called directly because SetRenderMode returns early for an unchanged mode,
  // and new layers or colours would not reach the cache. Height is never in the list, so a refresh
  // turns it into None.
  if (std::find(availableModes.begin(), availableModes.end(), renderMode) != availableModes.end())
    ApplyRenderMode();
  else
    SetRenderMode(kNone);
}

void RenderCacheConfigureorvan::SetColorKey(const std::string& colorKey)
{
  // Only stored here; the image takes the new key at the next apply, through Refresh or a change
  // of mode.
  if (project)
    project->GetConfig()["RenderCache"]["ColorKey"] = colorKey;
}

bool RenderCacheConfigureorvan::Supported(int mode) const
{
  return std::find(supportedModes.begin(), supportedModes.end(), mode) != supportedModes.end();
}

void RenderCacheConfigureorvan::UpdateAvailableRenderModes()
{
  availableModes.assign(1, kNone);
  if (!project)
    return;
  const bool design = !project->GetDefaultLayerName().empty();
  std::map<asbuilt_client_view::LayerKey, asbuilt_client_view::RenderLayerInfo> layers;
  project->GetRenderLayers(layers);
  std::vector<std::uint32_t> functions;
  auto row = layers.find(project->GetCurrentAsBuiltLayer());
  // A current layer that is not among the render layers leaves the functions empty, and None as
  // the only mode.
  if (row != layers.end())
    functions = row->second.functions;
  auto holds = [&](std::uint32_t function) {
    return std::find(functions.begin(), functions.end(), function) != functions.end();
  };
  // Cut/fill needs a design surface as well as heights. A layer with hght, pass and temp gives
  // modes 0, 2, 5 without a design and 0, 1, 2, 5 with one.
  if (holds(kHght) && Supported(kCutFill) && design)
    availableModes.push_back(kCutFill);
  if (Supported(kPassCount) && holds(kPass))
    availableModes.push_back(kPassCount);
  if (Supported(kStiffness) && holds(kDsty))
    availableModes.push_back(kStiffness);
  if (Supported(kTemperature) && holds(kTemp))
    availableModes.push_back(kTemperature);
}

void RenderCacheConfigureorvan::ApplyRenderMode()
{
  if (renderMode < 1 || renderMode > 5 || !project || project->GetName().empty()) {
    renderCache.Configure(std::string());
    return;
  }
  // A reference into the project's configuration, so the defaults filled in below stay with the
  // project.
  Json::Value& stored = project->GetConfig()["RenderCache"];
  const std::string colorKey = asbuilt_core::JsonGetStringOr(stored, "ColorKey", "000000FF");
  SetRenderModeConfigDefaults(false, renderMode, stored);
  // Height has a name, settings and dialog support but no expression: it shows nothing.
  if (renderMode == kHeight) {
    renderCache.Configure(std::string());
    return;
  }
  const Json::Value& settings = stored["RenderModeConfigs"][RenderModeName(renderMode)];
  double offset = 0, interval = 0;
  if (renderMode != kPassCount) {
    offset = asbuilt_core::JsonGetReal(settings, "Offset");
    interval = asbuilt_core::JsonGetReal(settings, "Interval");
  }
  const std::string colours = asbuilt_core::JsonGetString(settings, "Colors");
  std::vector<std::string> pieces;
  // Adjacent commas are not merged and an empty text still gives one empty piece, so there is
  // always at least one entry.
  boost::algorithm::split(pieces, colours, boost::algorithm::is_any_of(","));

  Json::Value& document = modeDocuments[std::size_t(renderMode)];
  Json::Value& expr = document["expr"];
  expr["color_key"] = colorKey;
  Json::Value map(Json::arrayValue);
  const double n = double(pieces.size());
  // Centres the ramp on the offset. Seven colours, offset 0 and interval 0.2 start at 0 - 7 * 0.5
  // * 0.2 = -0.7 and end at 0.5, with the fourth colour's band, -0.1 to 0.1, around the offset.
  double key = offset - n * 0.5 * interval;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    Json::Value point;
    if (renderMode == kPassCount) {
      // Pass counts are their own keys: seven colours give 0 to 6, whatever the offset.
      point["key"] = Json::UInt(i);
    } else {
      point["key"] = key;
      key += interval;
    }
    point["color"] = pieces[i];
    map.append(point);
  }
  // The array is replaced whole, so a shorter colour list leaves no old points behind in the
  // reused document.
  expr["color_map"] = map;
  if (renderMode == kCutFill) {
    expr["expr"]["expr1"]["layerName"] = project->GetAsBuiltLayerName(kHght);
    expr["expr"]["expr1"]["metersPerCell"] = project->GetAsBuiltMetersPerCell();
    expr["expr"]["expr2"]["layerName"] = project->GetDefaultLayerName();
    expr["expr"]["expr2"]["metersPerCell"] = project->GetGlobalMetersPerCell();
  } else {
    expr["expr"]["layerName"] = project->GetAsBuiltLayerName(FunctionOf(renderMode));
    expr["expr"]["metersPerCell"] = project->GetAsBuiltMetersPerCell();
  }
  document["minGlobalMetersPerCell"] = project->GetGlobalMetersPerCell();
  Json::StreamWriterBuilder writer; // indented
  renderCache.Configure(Json::writeString(writer, document));
}

} // namespace asbuilt_client_view_orvan
