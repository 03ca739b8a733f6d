// Quad corner helper of the render queue.
#include "engine/render/RenderQueue.hpp"

namespace engine {

void setQuad(RenderCommand& c, const Affine& world, const Rect& local, const Rect& uv, Color4B color) {
    // uv origin is the top-left of the picture; local origin the bottom-left of the node.
    c.vertices[0] = {world.apply(Vec2{local.minX(), local.minY()}), {uv.minX(), uv.maxY()}, color};
    c.vertices[1] = {world.apply(Vec2{local.maxX(), local.minY()}), {uv.maxX(), uv.maxY()}, color};
    c.vertices[2] = {world.apply(Vec2{local.minX(), local.maxY()}), {uv.minX(), uv.minY()}, color};
    c.vertices[3] = {world.apply(Vec2{local.maxX(), local.maxY()}), {uv.maxX(), uv.minY()}, color};
}

}  // namespace engine
