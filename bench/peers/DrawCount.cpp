// Counts draw calls at the GL entry points, whoever issues them: a small shared library linked into
// the peer benchmark ahead of the GL libraries, so its glDrawArrays and glDrawElements stand in for
// theirs (SFML, Allegro and our engine call them by name), and its eglGetProcAddress hands out the
// same counting versions (SDL looks its GL functions up through EGL: the benchmark points
// SDL_VIDEO_EGL_DRIVER at this library, which finds the rest of EGL in the real one it depends on).
#include <EGL/egl.h>
#include <GLES2/gl2.h>
#include <dlfcn.h>

#include <cstring>

namespace {

long counted = 0;

template <typename F>
F next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) long peersDrawCalls() { return counted; }

__attribute__((visibility("default"))) void glDrawArrays(GLenum mode, GLint first, GLsizei count) {
    static auto real = next<void (*)(GLenum, GLint, GLsizei)>("glDrawArrays");
    ++counted;
    real(mode, first, count);
}

__attribute__((visibility("default"))) void glDrawElements(GLenum mode, GLsizei count, GLenum type,
                                                           const void* indices) {
    static auto real = next<void (*)(GLenum, GLsizei, GLenum, const void*)>("glDrawElements");
    ++counted;
    real(mode, count, type, indices);
}

__attribute__((visibility("default"))) __eglMustCastToProperFunctionPointerType eglGetProcAddress(const char* name) {
    if (std::strcmp(name, "glDrawArrays") == 0)
        return reinterpret_cast<__eglMustCastToProperFunctionPointerType>(&glDrawArrays);
    if (std::strcmp(name, "glDrawElements") == 0)
        return reinterpret_cast<__eglMustCastToProperFunctionPointerType>(&glDrawElements);
    static auto real = next<__eglMustCastToProperFunctionPointerType (*)(const char*)>("eglGetProcAddress");
    return real(name);
}

}  // extern "C"
