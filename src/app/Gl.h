// The one place the front end gets its OpenGL from. The desktop build loads OpenGL 3.3 core
// through libepoxy; the browser build talks to WebGL2, which is OpenGL ES 3.0. The renderer uses
// only what both offer, and every shader is written once in GLSL 3.30/ES 3.00 common ground:
// ShaderSource() puts the version line (and, on ES, the precision lines) in front.
#pragma once

#include <string>

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

namespace ps::app {

#ifdef __EMSCRIPTEN__
inline constexpr const char* kGlslVersion = "#version 300 es";
inline constexpr bool kOpenGlEs = true;
#else
inline constexpr const char* kGlslVersion = "#version 330 core";
inline constexpr bool kOpenGlEs = false;
#endif

// `body` is a shader without its #version line.
inline std::string ShaderSource(const char* body) {
    std::string source = kGlslVersion;
    source += '\n';
    if (kOpenGlEs) source += "precision highp float;\nprecision highp int;\nprecision highp sampler2DShadow;\n";
    source += body;
    return source;
}

}  // namespace ps::app
