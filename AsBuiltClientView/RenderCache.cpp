/*
 * Takes requests and turns them into jobs on the worker: views and layer changes are stored under
 * requestLock and lead to an evaluation pass, while configurations are posted as jobs of their
 * own. MarkDirty decides whether a request has to post a pass, so a burst of requests shares one.
 * DoConfigure builds and prepares an expression, then installs it with its context for later
 * passes to use.
 */
#include "AsBuiltClientView/RenderCache.h"

#include "AsBuiltClientView/Log.h"
#include "AsBuiltClientView/RenderCacheImageExpr.h"
#include "AsBuiltClientView/SurfaceManager.h"
#include "AsBuiltCore/Json.h"

#include <boost/asio/post.hpp>
#include <json/reader.h>
#include <json/value.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace asbuilt_client_view {

namespace {

int WindowEdge(int edge)
{
  return std::clamp(edge, RenderCache::kMinEdge, RenderCache::kMaxEdge);
}

bool PositiveFinite(double value)
{
  return std::isfinite(value) && value > 0;
}

} // namespace

// In the initializer list edge is the unclamped parameter, which hides the member, so the buffers
// clamp it again.
RenderCache::RenderCache(SurfaceManager& surfaces, boost::asio::io_context& worker, int edge, int bytesPerPixel,
                         std::function<void()> onUpdated)
    : surfaces(surfaces), worker(worker), edge(WindowEdge(edge)), bytesPerPixel(bytesPerPixel),
      onUpdated(std::move(onUpdated)),
      buffers{Buffer(WindowEdge(edge), bytesPerPixel), Buffer(WindowEdge(edge), bytesPerPixel)}
{
}

RenderCache::~RenderCache() = default;

// True only on the step from idle to busy, so requests made during a pass do not post a second
// one. They just set dirty, which the pass reads at its end to post itself again.
bool RenderCache::MarkDirty()
{
  dirty = true;
  if (!idle)
    return false;
  idle = false;
  return true;
}

void RenderCache::PostPass()
{
  // The job holds a shared pointer, so the cache must be owned by one and outlives its queued
  // jobs.
  boost::asio::post(worker, [self = shared_from_this()] { self->EvaluatePass(); });
}

void RenderCache::SetViewport(double motionX, double motionY, double centreX, double centreY, double rotation,
                              double width, double height)
{
  bool start;
  {
    std::lock_guard lock(requestLock);
    *pendingView = View{centreX, centreY, rotation, width, height, motionX, motionY};
    viewChanged = true;
    start = MarkDirty();
  }
  if (start)
    PostPass();
}

void RenderCache::OnSurfaceChanged(const RectSet& region)
{
  bool start;
  {
    std::lock_guard lock(requestLock);
    incomingChanges->AddAll(region);
    start = MarkDirty();
  }
  if (start)
    PostPass();
}

void RenderCache::Configure(const std::string& json)
{
  {
    std::lock_guard lock(requestLock);
    // Counted before posting, so a pass already in the queue can see that a configuration follows
    // it.
    ++configuresQueued;
  }
  boost::asio::post(worker, [self = shared_from_this(), json] { self->DoConfigure(json); });
}

void RenderCache::Shutdown()
{
  {
    // A pass calls onUpdated with this lock held, so this waits for a running callback; the
    // callback itself must not call Shutdown.
    std::lock_guard lock(callbackLock);
    onUpdated = nullptr;
  }
  Configure(std::string());
}

void RenderCache::DoConfigure(const std::string& json)
{
  {
    std::lock_guard lock(requestLock);
    // Tests call this job directly, without a Configure before it.
    configuresQueued = std::max(configuresQueued - 1, 0);
  }
  // Dropped first, so that the old leaves post their observer removals before new ones register,
  // perhaps for the same layer. A failure below leaves the cache without an expression.
  context.reset();
  expression.reset();
  if (json.empty())
    return;

  Json::Value root;
  Json::CharReaderBuilder builder;
  std::string errors;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  if (!reader->parse(json.data(), json.data() + json.size(), &root, &errors))
    throw std::runtime_error(errors);
  // A root that is not an object has no members, as if they were missing.
  const Json::Value& document = root.isObject() ? root : Json::Value::nullSingleton();

  auto next = std::make_shared<RCExprContext>();
  next->observerFlag = observerFlag;
  next->surfaceManager = &surfaces;
  next->renderCache = shared_from_this();
  ExprPtr tree = asbuilt_core::image_expr::ClientViewExprFactory().Create(asbuilt_core::JsonGetObject(document, "expr"));

  bool cellSizesValid = true;
  ForEachSourceLeaf(*tree, [&](RenderCacheImageExpr& leaf) {
    const double size = leaf.GetMetersPerCell();
    cellSizesValid = cellSizesValid && PositiveFinite(size);
    next->minMetersPerCell = std::min(next->minMetersPerCell, size);
    next->maxMetersPerCell = std::max(next->maxMetersPerCell, size);
  });
  const double minGlobal = asbuilt_core::JsonGetReal(document, "minGlobalMetersPerCell");
  // Cell sizes that are not positive and finite would make the level searches endless; such a
  // configuration is refused like one whose preparation fails.
  if (!cellSizesValid || !PositiveFinite(minGlobal) || !PositiveFinite(next->maxMetersPerCell))
    return;
  next->levelOffset = 0;
  // Counts the doublings from the global grid's cell to the coarsest leaf's: 1.0 over 0.25 gives
  // 4, then 2, then 1, so the offset is 2. The 1.99 lets a ratio rounded slightly below 2 still
  // count.
  for (double e = next->maxMetersPerCell / minGlobal; e > 1.99; e /= 2)
    ++next->levelOffset;

  try {
    tree->SetResolution(*next, kBlockEdge);
    int sourceCount = 0;
    tree->Prepare(*next, sourceCount);
  } catch (const std::exception&) {
    return;
  }
  // The root writes the image's pixels: any other cell size would overrun the ring's rows.
  if (tree->Layout().stride != std::uint32_t(bytesPerPixel))
    return;
  context = std::move(next);
  expression = std::move(tree);
  // No view selects level -1, so the next one evaluates the whole window; until then a pass only
  // empties the front extent.
  level = -1;
}

} // namespace asbuilt_client_view
