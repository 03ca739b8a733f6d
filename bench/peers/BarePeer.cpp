// The two bare GLES2 loops: as little as a renderer can do for the scene. One program, one vertex
// upload a frame, premultiplied pictures, then either a draw for each run of one picture in scene
// order (what any renderer that keeps the drawing order must do without an atlas), or a draw for
// each picture with every quad that uses it, ignoring the order (the floor: it changes what overlaps
// what, so no real renderer may do it, but nothing draws this scene with fewer GL calls).
#include <GLES2/gl2.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Peer.hpp"
#include "engine/render/GlContext.hpp"

namespace peers {
namespace {

// Scene units become clip coordinates with y up: x 0 goes to -1, 480 to 0 and 960 to 1. The half
// sizes are written into the source, so a change of scene size must be made here too.
const char* kVertexShader = R"(
attribute vec2 a_position;
attribute vec2 a_uv;
attribute vec4 a_color;
varying vec2 v_uv;
varying vec4 v_color;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = vec4(a_position.x / 480.0 - 1.0, a_position.y / 320.0 - 1.0, 0.0, 1.0);
})";
// Texture and vertex colour are both premultiplied, so their plain product is premultiplied too
// and needs no further multiplication by alpha.
const char* kFragmentShader = R"(
precision mediump float;
uniform sampler2D u_texture;
varying vec2 v_uv;
varying vec4 v_color;
void main() { gl_FragColor = texture2D(u_texture, v_uv) * v_color; })";

// 20 bytes without padding: position at 0, texture coordinates at 8, colour at 16. The attribute
// offsets in init depend on this order.
struct Vertex {
    float x, y, u, v;
    std::uint8_t r, g, b, a;
};

// The compile status is not read here: a shader that does not compile makes the link fail, which
// init reports.
GLuint compile(GLenum kind, const char* source) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    return s;
}

// init leaves the program, both buffers and the attribute pointers bound, and drawFrame relies on
// that: it only sets the framebuffer, blending and texture again. Other code that changes these
// bindings in this context would break the drawing.
class BarePeer : public Peer {
public:
    explicit BarePeer(bool batched) : batched_(batched) {}

    bool init(const PeerScene& scene, std::string* why) override {
        context_ = engine::GlContext::createHeadless(kWidth, kHeight, why);
        if (!context_) return false;
        program_ = glCreateProgram();
        glAttachShader(program_, compile(GL_VERTEX_SHADER, kVertexShader));
        glAttachShader(program_, compile(GL_FRAGMENT_SHADER, kFragmentShader));
        // Locations take effect at the next link, so they must be bound before glLinkProgram.
        // Slots 0, 1 and 2 are the ones the pointers below use.
        glBindAttribLocation(program_, 0, "a_position");
        glBindAttribLocation(program_, 1, "a_uv");
        glBindAttribLocation(program_, 2, "a_color");
        glLinkProgram(program_);
        GLint linked = 0;
        glGetProgramiv(program_, GL_LINK_STATUS, &linked);
        if (!linked) {
            *why = "the bare program does not link";
            return false;
        }
        for (const Picture& p : scene.pictures()) {
            GLuint name = 0;
            glGenTextures(1, &name);
            glBindTexture(GL_TEXTURE_2D, name);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, p.image.width, p.image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         p.premultiplied.rgba.data());
            // The default minifying filter expects mipmaps, and without them the texture would be
            // incomplete and sample as black. GLES2 also asks for clamping when a size is not a
            // power of two.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            // Kept in picture order, so Instance::picture indexes this list directly.
            textures_.push_back(name);
        }
        std::vector<std::uint16_t> indices;
        // Quad q uses vertices 4q to 4q + 3 as two triangles sharing the edge between its second
        // and third corner: quad 1 gives 4, 5, 6 and 6, 5, 7. The last of 10,000 quads ends at
        // vertex 39,999, which fits a 16-bit index.
        for (std::uint16_t q = 0; q < 10000; ++q) {
            auto v = static_cast<std::uint16_t>(q * 4);
            indices.insert(indices.end(), {v, static_cast<std::uint16_t>(v + 1), static_cast<std::uint16_t>(v + 2),
                                           static_cast<std::uint16_t>(v + 2), static_cast<std::uint16_t>(v + 1),
                                           static_cast<std::uint16_t>(v + 3)});
        }
        GLuint buffers[2];
        glGenBuffers(2, buffers);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        // Reserves room for 10,000 quads without filling it. drawFrame writes into this storage
        // and does not enlarge it, so a frame may hold at most 10,000 instances, the same limit as
        // the index list.
        glBufferData(GL_ARRAY_BUFFER, 10000 * 4 * sizeof(Vertex), nullptr, GL_DYNAMIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 2), indices.data(),
                     GL_STATIC_DRAW);
        glUseProgram(program_);
        glUniform1i(glGetUniformLocation(program_, "u_texture"), 0);
        for (GLuint slot : {0u, 1u, 2u}) glEnableVertexAttribArray(slot);
        // Each pointer records the array buffer bound at the time of the call, so the vertex
        // buffer has to be bound before these three lines.
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(8));
        // Normalised, so a byte of 255 reaches the shader as 1.0.
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(16));
        glEnable(GL_BLEND);
        return true;
    }

    void drawFrame(const PeerScene& scene) override {
        scene.instances(instances_);
        order_.resize(instances_.size());
        // Starts as scene order, which the ordered variant keeps; sorting indices leaves the
        // instances themselves in place.
        for (std::size_t i = 0; i < order_.size(); ++i) order_[i] = i;
        // The stable sort keeps scene order among quads with equal keys, so quads of one picture
        // and blend still overlap each other as in the scene.
        if (batched_)
            std::stable_sort(order_.begin(), order_.end(),
                             [this](std::size_t a, std::size_t b) { return key(instances_[a]) < key(instances_[b]); });
        vertices_.clear();
        for (std::size_t i : order_) append(instances_[i]);
        glBindFramebuffer(GL_FRAMEBUFFER, context_->screenFramebuffer());
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)),
                        vertices_.data());
        std::size_t first = 0;
        // Each pass draws the longest run of equal keys. Keys 0, 0, 2, 2, 2 give two draws: 12
        // indices from byte 0, then 18 from byte 24, since a quad takes six indices of two bytes
        // each.
        while (first < order_.size()) {
            const Instance& head = instances_[order_[first]];
            std::size_t end = first + 1;
            while (end < order_.size() && key(instances_[order_[end]]) == key(head)) ++end;
            if (head.blend == Blend::Additive)
                glBlendFunc(GL_ONE, GL_ONE);
            else
                glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            glBindTexture(GL_TEXTURE_2D, textures_[static_cast<std::size_t>(head.picture)]);
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>((end - first) * 6), GL_UNSIGNED_SHORT,
                           reinterpret_cast<void*>(first * 12));
            first = end;
        }
        glFinish();
    }

private:
    // Equal keys mean that quads can share a draw. Picture 3 gives 6 with alpha blending and 7
    // with additive, so a change of either ends a run.
    static int key(const Instance& in) { return in.picture * 2 + (in.blend == Blend::Additive ? 1 : 0); }

    // Premultiplied colour; additive quads carry the colour times alpha with (ONE, ONE) blending.
    void append(const Instance& in) {
        float xy[8];
        corners(in, xy);
        // The product is computed as int, so it cannot overflow the byte, and the division rounds
        // down: 200 at alpha 128 gives 100.
        auto mul = [&in](std::uint8_t c) { return static_cast<std::uint8_t>(c * in.a / 255); };
        // With (ONE, ONE) blending the source alpha does not scale the colour, so an additive quad
        // fades only through its multiplied colour.
        std::uint8_t alpha = in.blend == Blend::Additive ? 255 : in.a;
        // Matches the corner order of corners(): bottom left, bottom right, top left, top right.
        // The bottom corners get v = 1 because the first row uploaded is the top of the picture.
        const float uv[8] = {0, 1, 1, 1, 0, 0, 1, 0};
        for (int k = 0; k < 4; ++k)
            vertices_.push_back(
                {xy[k * 2], xy[k * 2 + 1], uv[k * 2], uv[k * 2 + 1], mul(in.r), mul(in.g), mul(in.b), alpha});
    }

    bool batched_;
    std::unique_ptr<engine::GlContext> context_;
    GLuint program_ = 0;
    std::vector<GLuint> textures_;
    // These three lists are refilled every frame but keep their capacity, so steady frames need
    // not grow them again.
    std::vector<Instance> instances_;
    std::vector<std::size_t> order_;
    std::vector<Vertex> vertices_;
};

}  // namespace

std::unique_ptr<Peer> makeBareBatched() { return std::make_unique<BarePeer>(true); }
std::unique_ptr<Peer> makeBareOrdered() { return std::make_unique<BarePeer>(false); }

}  // namespace peers
