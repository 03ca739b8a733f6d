// Uniform values and their upload.
#include "engine/render/ProgramState.hpp"

#include <GLES2/gl2.h>

#include "engine/render/TextureStore.hpp"

namespace engine {

// Keeps named uniform values on the CPU and sends them to GL at draw time. The setters go through
// one find-or-add lookup and make no GL calls; apply() later resolves each name to a location in
// the program being drawn and uploads by type.
ProgramState* ProgramState::create(ShaderProgram* program) { return make<ProgramState>(program); }

ProgramState::ProgramState(ShaderProgram* program) : program_(program ? program : ShaderProgram::standard()) {}

// A linear search keeps one entry per name, so setting a name again overwrites it and may change
// its type. The reference holds only until the next new name, which can reallocate the vector.
ProgramState::Uniform& ProgramState::slot(std::string_view name, Type type) {
    for (Uniform& u : uniforms_) {
        if (u.name == name) {
            u.type = type;
            return u;
        }
    }
    Uniform& u = uniforms_.emplace_back();
    u.name = name;
    u.type = type;
    return u;
}

void ProgramState::setUniformFloat(std::string_view name, float v) { slot(name, Type::Float).values = {v, 0, 0, 0}; }
void ProgramState::setUniformVec2(std::string_view name, Vec2 v) { slot(name, Type::Vec2).values = {v.x, v.y, 0, 0}; }
void ProgramState::setUniformVec4(std::string_view name, float x, float y, float z, float w) {
    slot(name, Type::Vec4).values = {x, y, z, w};
}
void ProgramState::setUniformInt(std::string_view name, int v) { slot(name, Type::Int).integer = v; }
void ProgramState::setUniformSampler(std::string_view name, int unit, Texture* texture) {
    Uniform& u = slot(name, Type::Sampler);
    u.integer = unit;
    u.texture = texture;
}

// The pointer goes stale once a setter adds another name.
const ProgramState::Uniform* ProgramState::uniform(std::string_view name) const {
    for (const Uniform& u : uniforms_)
        if (u.name == name) return &u;
    return nullptr;
}

// glUniform calls write to the current program, so `drawn` must already be in use.
void ProgramState::apply(ShaderProgram& drawn) {
    for (Uniform& u : uniforms_) {
        // The cached location serves only our own program at the same link stamp. Any other
        // program is looked up on each call and leaves stamp 0, so its locations are not reused as
        // ours.
        if (u.locationStamp != drawn.linkStamp() || &drawn != program_.get()) {
            u.location = drawn.uniformLocation(u.name);
            u.locationStamp = &drawn == program_.get() ? drawn.linkStamp() : 0;
        }
        if (u.location < 0) continue;
        switch (u.type) {
            case Type::Float:
                glUniform1f(u.location, u.values[0]);
                break;
            case Type::Vec2:
                glUniform2f(u.location, u.values[0], u.values[1]);
                break;
            case Type::Vec4:
                glUniform4f(u.location, u.values[0], u.values[1], u.values[2], u.values[3]);
                break;
            case Type::Int:
                glUniform1i(u.location, u.integer);
                break;
            case Type::Sampler:
                glUniform1i(u.location, u.integer);
                // With unit 2, the sampler gets 2 and the texture is bound on GL_TEXTURE2; unit 0
                // or a null texture binds nothing.
                if (u.texture && u.integer > 0) {
                    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(u.integer));
                    glBindTexture(GL_TEXTURE_2D, TextureStore::instance().nameFor(*u.texture, true));
                    // Later binds that assume unit 0 would otherwise replace this texture.
                    glActiveTexture(GL_TEXTURE0);
                }
                break;
        }
    }
}

}  // namespace engine
