// A GLSL ES program: vertex and fragment source, compiled and linked in the engine's GL context.
//
// A program keeps its sources, so it can be built before any context exists (game logic without a
// renderer) and is rebuilt by itself when a new context replaces the old one. Every program binds the
// standard attributes a_position, a_color and a_texCoord to slots 0, 1 and 2, and the standard
// fragment interface is `varying vec4 v_color; varying vec2 v_texCoord; uniform sampler2D u_texture;`.
// A program that declares `uniform mat4 u_MVPMatrix` gets design-space vertices and the projection;
// one without it gets vertices already in clip space (the renderer projects them).
//
// A program that fails to compile or link logs its info log once with a `warn`, and draws as the
// standard program instead. Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/Ref.hpp"

namespace engine {

class ShaderProgram : public Ref {
public:
    enum class Standard : std::uint8_t { PositionTextureColor, PositionTextureColorNoMvp };
    static constexpr unsigned kPositionSlot = 0, kColorSlot = 1, kTexCoordSlot = 2;

    // The built-in programs; they live as long as the process.
    static ShaderProgram* standard(Standard kind = Standard::PositionTextureColor);
    static const char* standardVertexSource(bool withMvp);
    static const char* standardFragmentSource();

    // Owned by the release pool, like nodes. Built now when a context is current, else on first use.
    static ShaderProgram* create(std::string vertexSource, std::string fragmentSource, std::string name);
    // From two asset files, found through the file utilities' search paths. A file that cannot be
    // read gives the standard program (with a `warn`).
    static ShaderProgram* createFromFiles(const std::string& vertexAsset, const std::string& fragmentAsset);
    // The standard vertex shader (with or without the projection) and a fragment shader file.
    static ShaderProgram* createWithStandardVertex(const std::string& fragmentAsset, bool withMvp);

    ShaderProgram(std::string vertexSource, std::string fragmentSource, std::string name);
    ~ShaderProgram() override;

    const std::string& name() const { return name_; }
    // Ready to draw in the current context: links if needed. False when the program is broken.
    bool prepare();
    // Prepared and usable, else the standard program (itself prepared).
    ShaderProgram* usable();
    bool isBroken() const { return brokenGeneration_ == currentGeneration(); }
    unsigned glName() const { return glName_; }
    // Counts successful links, so cached uniform locations know when to look again.
    std::uint32_t linkStamp() const { return linkStamp_; }
    // -1 when the program has no such active uniform.
    int uniformLocation(std::string_view uniform);
    bool usesMvp() const { return mvpLocation_ >= 0; }
    int mvpLocation() const { return mvpLocation_; }
    int textureLocation() const { return textureLocation_; }

private:
    static std::uint32_t currentGeneration();
    bool link();
    void deleteProgram();

    std::string vertexSource_, fragmentSource_, name_;
    unsigned glName_ = 0;
    std::uint32_t generation_ = 0;        // context generation of glName_
    std::uint32_t brokenGeneration_ = 0;  // context generation in which it failed
    std::uint32_t linkStamp_ = 0;
    int mvpLocation_ = -1, textureLocation_ = -1;
    std::vector<std::pair<std::string, int>> locations_;
};

}  // namespace engine
