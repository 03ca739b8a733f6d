// Shader compilation, linking, the built-in programs and uniform look-up.
#include "engine/render/ShaderProgram.hpp"

#include <GLES2/gl2.h>

#include "engine/base/Trace.hpp"
#include "engine/render/GlContext.hpp"
#include "engine/storage/FileUtils.hpp"

namespace engine {
namespace {

// Builds GL programs from kept sources and gives the renderer one that can draw. The create
// functions gather the sources, prepare() links when there is no name for the current context
// generation, and link() compiles, fixes the attribute slots and looks up the two standard
// uniforms. A failure is remembered for its generation, and usable() then offers the standard
// program. GL names and locations mean nothing outside the context that made them, so prepare()
// must succeed before glName() is used.
constexpr const char* kVertexMvp = R"(attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform mat4 u_MVPMatrix;
varying vec4 v_color;
varying vec2 v_texCoord;
void main() {
    gl_Position = u_MVPMatrix * a_position;
    v_color = a_color;
    v_texCoord = a_texCoord;
}
)";

// Without u_MVPMatrix the look-up in link() gives -1, so usesMvp() is false and the position
// passes through as clip space.
constexpr const char* kVertexNoMvp = R"(attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
varying vec4 v_color;
varying vec2 v_texCoord;
void main() {
    gl_Position = a_position;
    v_color = a_color;
    v_texCoord = a_texCoord;
}
)";

// GLSL ES gives fragment shaders no default float precision, so the varyings would not compile
// without the precision line.
constexpr const char* kFragment = R"(precision mediump float;
varying vec4 v_color;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord) * v_color;
}
)";

// The text of a shader asset through the search paths; false (logged, with a `warn`) when missing.
bool readShaderFile(const std::string& assetName, std::string& out) {
    std::optional<std::string> text = FileUtils::instance().readFile(assetName);
    if (!text || text->empty()) {
        logf("shader file %s is missing or empty", assetName.c_str());
        warn("shader", assetName);
        return false;
    }
    out = std::move(*text);
    return true;
}

std::string infoLog(GLuint object, bool isProgram) {
    GLint length = 0;
    if (isProgram)
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // The length counts the closing null: 1 means an empty log, 0 none at all.
    if (length <= 1) return "(no info log)";
    std::string log(static_cast<std::size_t>(length), '\0');
    if (isProgram)
        glGetProgramInfoLog(object, length, nullptr, log.data());
    else
        glGetShaderInfoLog(object, length, nullptr, log.data());
    while (!log.empty() && (log.back() == '\0' || log.back() == '\n')) log.pop_back();
    return log;
}

// Returns a shader the caller must delete, or 0 once the failure is logged and the shader already
// deleted.
GLuint compile(GLenum stage, const std::string& source, const std::string& name) {
    GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return shader;
    logf("shader %s: the %s stage does not compile: %s", name.c_str(),
         stage == GL_VERTEX_SHADER ? "vertex" : "fragment", infoLog(shader, false).c_str());
    glDeleteShader(shader);
    return 0;
}

}  // namespace

std::uint32_t ShaderProgram::currentGeneration() { return GlContext::generation(); }

const char* ShaderProgram::standardVertexSource(bool withMvp) { return withMvp ? kVertexMvp : kVertexNoMvp; }
const char* ShaderProgram::standardFragmentSource() { return kFragment; }

// The constructor only stores the sources, so this works without a context; the first prepare()
// links.
ShaderProgram* ShaderProgram::standard(Standard kind) {
    // Never destroyed: a process-lifetime program must not touch GL after the context has gone.
    static ShaderProgram* withMvp = new ShaderProgram(kVertexMvp, kFragment, "standard");
    static ShaderProgram* noMvp = new ShaderProgram(kVertexNoMvp, kFragment, "standard (no MVP)");
    return kind == Standard::PositionTextureColor ? withMvp : noMvp;
}

ShaderProgram::ShaderProgram(std::string vertexSource, std::string fragmentSource, std::string name)
    : vertexSource_(std::move(vertexSource)), fragmentSource_(std::move(fragmentSource)), name_(std::move(name)) {}

ShaderProgram::~ShaderProgram() { deleteProgram(); }

ShaderProgram* ShaderProgram::create(std::string vertexSource, std::string fragmentSource, std::string name) {
    ShaderProgram* program = make<ShaderProgram>(std::move(vertexSource), std::move(fragmentSource), std::move(name));
    // The result can be ignored: a failure stays recorded in the program, and usable() acts on it
    // later.
    if (GlContext::current()) program->prepare();
    return program;
}

ShaderProgram* ShaderProgram::createFromFiles(const std::string& vertexAsset, const std::string& fragmentAsset) {
    std::string vertex, fragment;
    // The second file is not read when the first fails, so one call gives at most one warn.
    if (!readShaderFile(vertexAsset, vertex) || !readShaderFile(fragmentAsset, fragment)) return standard();
    return create(std::move(vertex), std::move(fragment), vertexAsset + " + " + fragmentAsset);
}

ShaderProgram* ShaderProgram::createWithStandardVertex(const std::string& fragmentAsset, bool withMvp) {
    std::string fragment;
    // The fallback keeps the requested kind, so callers still supply vertices in the space they
    // asked for.
    if (!readShaderFile(fragmentAsset, fragment))
        return standard(withMvp ? Standard::PositionTextureColor : Standard::PositionTextureColorNoMvp);
    return create(standardVertexSource(withMvp), std::move(fragment), fragmentAsset);
}

void ShaderProgram::deleteProgram() {
    // A name from an older generation may by now belong to another object in the new context, so
    // it is forgotten without a GL call.
    if (glName_ && generation_ == currentGeneration() && GlContext::current()) glDeleteProgram(glName_);
    glName_ = 0;
}

bool ShaderProgram::link() {
    deleteProgram();
    // Locations can change with every link, so none may outlive the old program.
    locations_.clear();
    mvpLocation_ = textureLocation_ = -1;
    // Set before compiling, because the failure branch below copies it into brokenGeneration_.
    generation_ = currentGeneration();
    GLuint vs = compile(GL_VERTEX_SHADER, vertexSource_, name_);
    // A vertex failure skips the fragment stage and the program, leaving zeros that lead to the
    // common failure branch.
    GLuint fs = vs ? compile(GL_FRAGMENT_SHADER, fragmentSource_, name_) : 0;
    GLuint program = fs ? glCreateProgram() : 0;
    if (program) {
        glAttachShader(program, vs);
        glAttachShader(program, fs);
        // Bindings take effect only at the next link, so these calls must come before
        // glLinkProgram.
        glBindAttribLocation(program, kPositionSlot, "a_position");
        glBindAttribLocation(program, kColorSlot, "a_color");
        glBindAttribLocation(program, kTexCoordSlot, "a_texCoord");
        glLinkProgram(program);
        GLint ok = GL_FALSE;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (!ok) {
            logf("shader %s does not link: %s", name_.c_str(), infoLog(program, true).c_str());
            glDeleteProgram(program);
            program = 0;
        }
    }
    // Attached shaders are only marked for deletion here; GL frees them together with the program.
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    if (!program) {
        // Marks this generation as failed, so prepare() neither compiles nor logs again until the
        // generation changes.
        brokenGeneration_ = generation_;
        logf("shader %s falls back to the standard program", name_.c_str());
        warn("shader", name_);
        return false;
    }
    glName_ = program;
    // Raised only on success, once the new name is in place, so holders of cached locations see
    // that theirs are stale.
    ++linkStamp_;
    mvpLocation_ = glGetUniformLocation(program, "u_MVPMatrix");
    textureLocation_ = glGetUniformLocation(program, "u_texture");
    return true;
}

bool ShaderProgram::prepare() {
    if (!GlContext::current()) return false;
    if (isBroken()) return false;
    if (glName_ && generation_ == currentGeneration()) return true;
    glName_ = 0;  // a name from an older context is gone with it
    return link();
}

ShaderProgram* ShaderProgram::usable() {
    if (prepare()) return this;
    ShaderProgram* fallback = standard();
    // The standard program cannot stand in for itself; when it fails, or there is no context, the
    // caller gets null and must not draw.
    return fallback != this && fallback->prepare() ? fallback : nullptr;
}

int ShaderProgram::uniformLocation(std::string_view uniform) {
    // A cached -1 is returned as well, so an absent uniform costs one GL query per link.
    for (const auto& [name, location] : locations_)
        if (name == uniform) return location;
    // Not cached: the uniform may exist once the program has linked.
    if (!glName_) return -1;
    int location = glGetUniformLocation(glName_, std::string(uniform).c_str());
    locations_.emplace_back(std::string(uniform), location);
    return location;
}

}  // namespace engine
