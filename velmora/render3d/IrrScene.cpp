#include "velmora/render3d/IrrScene.h"

namespace qelv_3d_render {

IrrScene::~IrrScene() = default;

} // namespace qelv_3d_render
