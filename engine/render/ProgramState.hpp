// What a node draws with: a shader program and the values of its named uniforms. A sprite holds one
// (Sprite::setProgramState); the renderer applies it before each batch that uses it, so a value set
// between two draws (by a custom command, say) takes effect for the draws after it.
// Values are kept without a GL context too, so game logic can set and read them in tests.
// Main thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Geometry.hpp"
#include "engine/base/Ref.hpp"
#include "engine/render/ShaderProgram.hpp"
#include "engine/render/Texture.hpp"

namespace engine {

class ProgramState : public Ref {
public:
    enum class Type : std::uint8_t { Float, Vec2, Vec4, Int, Sampler };
    struct Uniform {
        std::string name;
        Type type = Type::Float;
        std::array<float, 4> values{};
        int integer = 0;          // Int value, or the texture unit of a Sampler
        RefPtr<Texture> texture;  // Sampler on a unit other than 0 (unit 0 is the sprite's picture)
        int location = -1;
        std::uint32_t locationStamp = 0;
    };

    // Owned by the release pool; a null program means the standard one.
    static ProgramState* create(ShaderProgram* program);
    explicit ProgramState(ShaderProgram* program);

    ShaderProgram* program() const { return program_.get(); }

    void setUniformFloat(std::string_view name, float v);
    void setUniformVec2(std::string_view name, Vec2 v);
    void setUniformVec4(std::string_view name, float x, float y, float z, float w);
    void setUniformInt(std::string_view name, int v);
    void setUniformSampler(std::string_view name, int unit, Texture* texture = nullptr);
    // Null when never set.
    const Uniform* uniform(std::string_view name) const;
    const std::vector<Uniform>& uniforms() const { return uniforms_; }

    // Renderer side: sends every value to `drawn` (the program in use, maybe the fallback).
    void apply(ShaderProgram& drawn);

private:
    Uniform& slot(std::string_view name, Type type);

    RefPtr<ShaderProgram> program_;
    std::vector<Uniform> uniforms_;
};

}  // namespace engine
