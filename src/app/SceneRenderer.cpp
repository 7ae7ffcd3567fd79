#include "app/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "app/Gl.h"
#include "arena/Barrel.h"
#include "fighters/Player.h"
#include "fighters/UnltimateIndicator.h"
#include "platform/core/Log.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/particles/ParticleSystemRunner.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshBuilder.h"
#include "platform/scene/Engine.h"

namespace ps::app {

namespace {

// Meshes are drawn instanced: the model matrix, normal matrix and colour come per instance.
constexpr const char* kLitVertex = R"(layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in mat4 aModel;         // locations 2-5
layout(location = 6) in mat3 aNormalMatrix;  // locations 6-8
layout(location = 9) in vec4 aColor;
uniform mat4 uViewProjection;
uniform mat4 uLightViewProjection;
out vec3 vNormal;
out vec3 vWorld;
out vec4 vLightSpace;
flat out vec4 vColor;
void main() {
    vec4 world = aModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = aNormalMatrix * aNormal;
    vLightSpace = uLightViewProjection * world;
    vColor = aColor;
    gl_Position = uViewProjection * world;
}
)";

constexpr const char* kLitFragment = R"(in vec3 vNormal;
in vec3 vWorld;
in vec4 vLightSpace;
flat in vec4 vColor;
uniform vec3 uLightDirection;   // the way light travels
uniform vec3 uLightColor;       // colour * intensity
uniform vec3 uAmbient;
uniform int uGrid;
uniform int uShadows;
uniform sampler2DShadow uShadowMap;
uniform float uTexel;
out vec4 fragColor;

float Lit(float ndl) {
    if (uShadows == 0) return 1.0;
    vec3 p = vLightSpace.xyz / vLightSpace.w * 0.5 + 0.5;
    if (p.z >= 1.0 || p.x <= 0.0 || p.y <= 0.0 || p.x >= 1.0 || p.y >= 1.0) return 1.0;
    float bias = mix(0.0025, 0.0006, ndl);
    float sum = 0.0;
    for (int x = -1; x <= 1; x += 2)
        for (int y = -1; y <= 1; y += 2)
            sum += texture(uShadowMap, vec3(p.xy + vec2(x, y) * 0.5 * uTexel, p.z - bias));
    return sum * 0.25;
}

void main() {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    float ndl = max(dot(n, -uLightDirection), 0.0);
    vec3 base = vColor.rgb;
    if (uGrid == 1) {
        vec2 cell = abs(fract(vWorld.xz) - 0.5);
        vec2 width = fwidth(vWorld.xz);
        vec2 line = smoothstep(vec2(0.5) - width * 1.5, vec2(0.5) - width * 0.5, cell);  // 1 on a line
        float on = max(line.x, line.y);
        base *= mix(1.0, 0.82, on);
    }
    float light = ndl > 0.0 ? Lit(ndl) : 1.0;
    vec3 colour = base * (uAmbient + uLightColor * ndl * light);
    fragColor = vec4(min(colour, vec3(1.0)), vColor.a);
}
)";

constexpr const char* kDepthVertex = R"(layout(location = 0) in vec3 aPosition;
layout(location = 2) in mat4 aModel;
uniform mat4 uLightViewProjection;
void main() { gl_Position = uLightViewProjection * aModel * vec4(aPosition, 1.0); }
)";

constexpr const char* kDepthFragment = R"(void main() {}
)";

// Particles: unlit quads in the particle's colour, faded to a round soft edge from the UVs.
constexpr const char* kParticleVertex = R"(layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

constexpr const char* kParticleFragment = R"(in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() {
    float r = length(vUv * 2.0 - 1.0);          // 0 at the centre, 1 on the inscribed circle
    float falloff = 1.0 - smoothstep(0.3, 1.0, r);
    float alpha = vColor.a * falloff;
    if (alpha < 1.0 / 255.0) discard;
    fragColor = vec4(vColor.rgb, alpha);
}
)";

GLuint Compile(GLenum type, const char* body) {
    const std::string text = ShaderSource(body);
    const char* source = text.c_str();
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char info[1024];
        glGetShaderInfoLog(shader, sizeof info, nullptr, info);
        log::Error("renderer: shader does not compile: {}", info);
    }
    return shader;
}

// Deleting the shaders after the link only marks them: GL keeps them while they are attached, and
// they go when the program is deleted.
GLuint Link(const char* vertex, const char* fragment) {
    GLuint program = glCreateProgram();
    GLuint vs = Compile(GL_VERTEX_SHADER, vertex), fs = Compile(GL_FRAGMENT_SHADER, fragment);
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char info[1024];
        glGetProgramInfoLog(program, sizeof info, nullptr, info);
        log::Error("renderer: shader program does not link: {}", info);
    }
    return program;
}

// Gives -1 for a name the program does not use, and GL ignores uniform writes to -1.
GLint At(GLuint program, const char* name) { return glGetUniformLocation(program, name); }

// Read from right to left: scale first, then rotate, then move. Another order would shear the mesh
// or scale its position.
Mat4 ModelMatrix(const SceneObject& o) {
    return glm::translate(Mat4(1.0f), o.position()) * glm::mat4_cast(o.rotation()) *
           glm::scale(Mat4(1.0f), o.lossyScale());
}

// Radius of the primitive's bounding sphere at scale 1 (see MeshRenderer.h).
float UnitRadius(MeshKind kind) {
    // These radii size the light's view, so a value too small for its mesh could cut that mesh out
    // of the shadow map.
    switch (kind) {
        case MeshKind::Plane: return 7.08f;
        case MeshKind::Cylinder:
        case MeshKind::Capsule: return 1.12f;
        default: return 0.87f;
    }
}

}  // namespace

// What one mesh instance gives the shaders (attributes 2-9): tightly packed floats.
struct Instance {
    Mat4 model;
    glm::mat3 normal;
    Color color;
};
static_assert(sizeof(Instance) == 29 * sizeof(float), "instances are packed floats");

struct SceneRenderer::Item {
    Instance instance;
    float distance;      // from the eye
    std::uint32_t order;  // place in the enabled list: ties in distance keep a fixed order
    MeshKind kind;
    bool translucent;
    bool castsShadow;
};

// One instanced draw: `count` instances of `kind` from `first` in the frame's instance buffer.
struct SceneRenderer::Batch {
    MeshKind kind;
    std::uint32_t first;
    std::uint32_t count;
};

// This layout is repeated in the attribute setup of the constructor and in the locations of the
// particle vertex shader; change all three together.
struct ParticleVertex {
    Vec3 position;
    glm::vec2 uv;
    Color color;
};

struct ParticleSprite {
    Vec3 position;  // world
    float size;     // [m] side of the quad
    Color color;
    float depth;  // along the camera's forward
};

// Kept between frames, so a warm frame allocates nothing.
struct SceneRenderer::Frame {
    std::vector<Item> opaque;
    std::vector<Item> translucent;
    std::vector<Instance> instances;  // shadow casters, then opaque, then translucent
    std::vector<Batch> shadowBatches, opaqueBatches, translucentBatches;
    std::vector<ParticleSprite> sprites;
    std::vector<ParticleVertex> vertices;
    Mat4 viewProjection{1.0f};
    // Keeps its last value when a frame has no shadows. It is still uploaded then, but uShadows =
    // 0 stops the shader from reading the map.
    Mat4 lightViewProjection{1.0f};
};

namespace {

// Points a mesh's instance attributes (2-9) at instance `first` of the bound instance buffer:
// ES 3.0 has no base instance, so a batch that starts later moves the pointers instead.
void PointInstances(std::size_t first) {
    const std::size_t base = first * sizeof(Instance);
    for (GLuint column = 0; column < 4; ++column)
        glVertexAttribPointer(2 + column, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<void*>(base + offsetof(Instance, model) + column * sizeof(Vec4)));
    for (GLuint column = 0; column < 3; ++column)
        glVertexAttribPointer(6 + column, 3, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<void*>(base + offsetof(Instance, normal) + column * sizeof(Vec3)));
    glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<void*>(base + offsetof(Instance, color)));
}

// Appends an instance, extending the last batch when it is of the same mesh and ends here.
void Append(std::vector<Instance>& instances, std::vector<SceneRenderer::Batch>& batches, MeshKind kind,
            const Instance& instance) {
    if (batches.empty() || batches.back().kind != kind ||
        batches.back().first + batches.back().count != instances.size())
        batches.push_back({kind, static_cast<std::uint32_t>(instances.size()), 0});
    ++batches.back().count;
    instances.push_back(instance);
}

}  // namespace

SceneRenderer::SceneRenderer() : frame_(std::make_unique<Frame>()) {
    glGenBuffers(1, &instanceVbo_);
    for (std::size_t k = 0; k < meshes_.size(); ++k) {
        const MeshData data = BuildMesh(static_cast<MeshKind>(k), 24);
        GpuMesh& mesh = meshes_[k];
        glGenVertexArrays(1, &mesh.vao);
        glGenBuffers(1, &mesh.vbo);
        glGenBuffers(1, &mesh.ebo);
        glBindVertexArray(mesh.vao);
        glBindBuffer(GL_ARRAY_BUFFER, mesh.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                     data.vertices.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.ebo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)),
                     data.indices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
        // Per instance: model matrix, normal matrix, colour, from the frame's instance buffer.
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
        for (GLuint location = 2; location <= 9; ++location) {
            glEnableVertexAttribArray(location);
            glVertexAttribDivisor(location, 1);
        }
        PointInstances(0);
        mesh.indexCount = static_cast<int>(data.indices.size());
    }
    glBindVertexArray(0);

    litProgram_ = Link(kLitVertex, kLitFragment);
    depthProgram_ = Link(kDepthVertex, kDepthFragment);
    particleProgram_ = Link(kParticleVertex, kParticleFragment);
    lit_ = {At(litProgram_, "uViewProjection"), At(litProgram_, "uLightViewProjection"),
            At(litProgram_, "uLightDirection"),  At(litProgram_, "uLightColor"),
            At(litProgram_, "uAmbient"),         At(litProgram_, "uGrid"),
            At(litProgram_, "uShadows"),         At(litProgram_, "uShadowMap"),
            At(litProgram_, "uTexel")};
    depthLightViewProjection_ = At(depthProgram_, "uLightViewProjection");
    particleViewProjection_ = At(particleProgram_, "uViewProjection");

    glGenVertexArrays(1, &particleVao_);
    glGenBuffers(1, &particleVbo_);
    glBindVertexArray(particleVao_);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex),
                          reinterpret_cast<void*>(offsetof(ParticleVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex),
                          reinterpret_cast<void*>(offsetof(ParticleVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex),
                          reinterpret_cast<void*>(offsetof(ParticleVertex, color)));
    glBindVertexArray(0);

    glGenTextures(1, &shadowTexture_);
    glBindTexture(GL_TEXTURE_2D, shadowTexture_);
    // 24-bit integer depth: WebGL2 refuses float data for a DEPTH_COMPONENT24 texture.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowMapSize, kShadowMapSize, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture_, 0);
    const GLenum noColour = GL_NONE;  // depth only (glDrawBuffer is not in ES 3.0)
    glDrawBuffers(1, &noColour);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        log::Error("renderer: the shadow map framebuffer is incomplete; shadows are off");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

SceneRenderer::~SceneRenderer() {
    log::Debug("renderer: at most {} draw calls and {} uniform uploads in a frame; the last frame {} draw calls "
               "for {} mesh instances (shadow and lit passes), {} meshes lit",
               maxDrawCalls_, maxUniformCalls_, drawCalls_, frame_->instances.size(), drawn_);
    for (GpuMesh& mesh : meshes_) {
        glDeleteVertexArrays(1, &mesh.vao);
        glDeleteBuffers(1, &mesh.vbo);
        glDeleteBuffers(1, &mesh.ebo);
    }
    glDeleteBuffers(1, &instanceVbo_);
    glDeleteProgram(litProgram_);
    glDeleteProgram(depthProgram_);
    glDeleteProgram(particleProgram_);
    glDeleteVertexArrays(1, &particleVao_);
    glDeleteBuffers(1, &particleVbo_);
    glDeleteFramebuffers(1, &shadowFbo_);
    glDeleteTextures(1, &shadowTexture_);
}

void SceneRenderer::DrawBatches(const std::vector<Batch>& batches, bool lit) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    int grid = -1;
    for (const Batch& batch : batches) {
        const GpuMesh& mesh = meshes_[static_cast<std::size_t>(batch.kind)];
        glBindVertexArray(mesh.vao);
        PointInstances(batch.first);
        if (lit && grid != (batch.kind == MeshKind::Plane ? 1 : 0)) {
            grid = batch.kind == MeshKind::Plane ? 1 : 0;
            glUniform1i(lit_.grid, grid);
            ++uniformCalls_;
        }
        glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(batch.count));
        ++drawCalls_;
    }
    glBindVertexArray(0);
}

void SceneRenderer::BuildBatches() {
    Frame& f = *frame_;
    // Opaque by mesh, each front to back (early depth rejects most of what is behind); the
    // picture does not depend on their order. Translucent ones keep back to front, and only
    // neighbours of the same mesh share a draw, so blending stays in that order.
    std::sort(f.opaque.begin(), f.opaque.end(), [](const Item& a, const Item& b) {
        if (a.kind != b.kind) return a.kind < b.kind;
        if (a.distance != b.distance) return a.distance < b.distance;
        return a.order < b.order;
    });
    std::sort(f.translucent.begin(), f.translucent.end(), [](const Item& a, const Item& b) {
        if (a.distance != b.distance) return a.distance > b.distance;
        return a.order < b.order;
    });
    f.instances.clear();
    f.shadowBatches.clear();
    f.opaqueBatches.clear();
    f.translucentBatches.clear();
    for (std::size_t k = 0; k < meshes_.size(); ++k) {
        const auto kind = static_cast<MeshKind>(k);
        for (const std::vector<Item>* items : {&f.opaque, &f.translucent})
            for (const Item& item : *items)
                if (item.kind == kind && item.castsShadow)
                    Append(f.instances, f.shadowBatches, kind, item.instance);
    }
    for (const Item& item : f.opaque) Append(f.instances, f.opaqueBatches, item.kind, item.instance);
    for (const Item& item : f.translucent) Append(f.instances, f.translucentBatches, item.kind, item.instance);

    // One upload for the frame: orphaned when it fits, regrown when it does not.
    const std::size_t bytes = f.instances.size() * sizeof(Instance);
    if (bytes == 0) return;
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    if (bytes > instanceVboBytes_) instanceVboBytes_ = std::max(bytes, instanceVboBytes_ * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceVboBytes_), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), f.instances.data());
}

void SceneRenderer::DrawParticles(Engine& engine, const Camera& camera) {
    Frame& f = *frame_;
    f.sprites.clear();
    const Mat4 view = camera.ViewMatrix();
    const Vec3 right(view[0][0], view[1][0], view[2][0]);
    const Vec3 up(view[0][1], view[1][1], view[2][1]);
    const Vec3 forward(-view[0][2], -view[1][2], -view[2][2]);
    const Vec3 eye = camera.object().position();
    for (const ParticleSystem* system : ParticleSystemRunner::Of(engine).Systems()) {
        if (!system->IsActiveAndEnabled()) continue;
        const ParticleSimulation* sim = system->simulation();
        if (!sim) continue;
        const auto sizes = sim->Sizes();
        const auto colors = sim->Colors();
        for (std::size_t i = 0; i < sim->Count(); ++i) {
            const Vec3 p = sim->WorldPosition(i);
            const float size = sizes[i];
            const Color& c = colors[i];
            if (!IsFinite(p) || !std::isfinite(size) || size <= 0.0f || !(c.a > 0.0f)) continue;
            f.sprites.push_back({p, size, c, glm::dot(p - eye, forward)});
        }
    }
    particlesDrawn_ = static_cast<int>(f.sprites.size());
    if (f.sprites.empty()) return;

    // Back to front across all systems, so overlapping effects blend in the right order.
    std::sort(f.sprites.begin(), f.sprites.end(),
              [](const ParticleSprite& a, const ParticleSprite& b) { return a.depth > b.depth; });
    f.vertices.clear();
    for (const ParticleSprite& s : f.sprites) {
        const Vec3 r = right * (s.size * 0.5f), u = up * (s.size * 0.5f);
        const ParticleVertex a{s.position - r - u, {0, 0}, s.color}, b{s.position + r - u, {1, 0}, s.color};
        const ParticleVertex c{s.position + r + u, {1, 1}, s.color}, d{s.position - r + u, {0, 1}, s.color};
        f.vertices.insert(f.vertices.end(), {a, b, c, a, c, d});
    }

    StreamAndDraw();
}

void SceneRenderer::StreamAndDraw() {
    Frame& f = *frame_;
    // One stream buffer for the frame: orphaned when it fits, regrown when it does not.
    const std::size_t bytes = f.vertices.size() * sizeof(ParticleVertex);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    if (bytes > particleVboBytes_) particleVboBytes_ = std::max(bytes, particleVboBytes_ * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(particleVboBytes_), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), f.vertices.data());

    glUseProgram(particleProgram_);
    glUniformMatrix4fv(particleViewProjection_, 1, GL_FALSE, glm::value_ptr(f.viewProjection));
    ++uniformCalls_;
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glBindVertexArray(particleVao_);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(f.vertices.size()));
    ++drawCalls_;
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

namespace {

// A flat band on the floor between two radii, from angle 0 (the view's forward) clockwise as seen
// from above over `turn` of the circle. The quads' UVs sit at the particle shader's centre, where
// its soft edge leaves them opaque.
void AddBand(std::vector<ParticleVertex>& out, const Vec3& centre, const Vec3& forward, const Vec3& right,
             float inner, float outer, float turn, const Color& colour) {
    constexpr int kSegments = 56;
    if (!(turn > 0.0f) || !(outer > inner) || inner < 0.0f) return;
    const int segments = std::max(2, static_cast<int>(std::ceil(kSegments * std::min(turn, 1.0f))));
    const glm::vec2 uv(0.5f, 0.5f);
    auto at = [&](float angle, float radius) {
        return centre + (forward * std::cos(angle) + right * std::sin(angle)) * radius;
    };
    const float step = 6.2831853f * std::min(turn, 1.0f) / static_cast<float>(segments);
    for (int i = 0; i < segments; ++i) {
        const float a0 = step * static_cast<float>(i), a1 = step * static_cast<float>(i + 1);
        const ParticleVertex p0{at(a0, inner), uv, colour}, p1{at(a0, outer), uv, colour};
        const ParticleVertex p2{at(a1, outer), uv, colour}, p3{at(a1, inner), uv, colour};
        out.insert(out.end(), {p0, p1, p2, p0, p2, p3});
    }
}

constexpr float kFloorLift = 0.03f;  // [m] rings float this far over the floor they mark

}  // namespace

void SceneRenderer::DrawRings(Engine& engine, const Camera& camera) {
    Frame& f = *frame_;
    f.vertices.clear();
    ringsDrawn_ = 0;
    const Mat4 view = camera.ViewMatrix();
    Vec3 right(view[0][0], 0.0f, view[2][0]);
    Vec3 forward(-view[0][2], 0.0f, -view[2][2]);
    if (glm::length(right) < 1e-4f || glm::length(forward) < 1e-4f) return;  // looking straight down a pole
    right = glm::normalize(right);
    forward = glm::normalize(forward);

    const double now = engine.time().realTime();
    Lifecycle& lists = engine.lifecycle();
    const std::vector<Player*>& players = lists.Enabled<Player>();
    const Player* player = players.empty() ? nullptr : players.front();

    // Blast radius: a dark rim under a hot band, so it reads on pale ice and dark stone alike,
    // and a faint wash over the ground it covers. With the player's fighter within 1.5 m of
    // the blast it warns harder: a wider, redder band and a stronger wash (throbbing at 3 Hz
    // unless motion is reduced).
    const float r = Barrel::kRadius;
    const float throb = shake_.reducedMotion()
                            ? 1.0f
                            : 0.75f + 0.25f * static_cast<float>(std::sin(std::fmod(now * 3.0, 1.0) * 6.283185307179586));
    for (const Barrel* barrel : lists.Enabled<Barrel>()) {
        if (!barrel->ShowsBlastRing()) continue;
        Vec3 c = barrel->object().position();
        if (!IsFinite(c)) continue;
        c.y += kFloorLift;
        bool near = false;
        if (player) {
            const Vec3 d = player->object().position() - c;
            near = glm::length(glm::vec2(d.x, d.z)) < r + 1.5f;
        }
        const float wash = near ? 0.3f * throb : 0.12f;
        const float band = near ? 0.3f : 0.12f;
        AddBand(f.vertices, c, forward, right, 0.0f, r - 0.02f - band, 1.0f, Color(1.0f, 0.3f, 0.1f, wash));
        AddBand(f.vertices, c, forward, right, r - 0.08f - band, r + 0.05f, 1.0f, Color(0.08f, 0.02f, 0.02f, 0.6f));
        AddBand(f.vertices, c, forward, right, r - 0.02f - band, r - 0.02f, 1.0f,
                near ? Color(1.0f, 0.12f, 0.05f, 1.0f) : Color(1.0f, 0.42f, 0.12f, 0.95f));
        ++ringsDrawn_;
    }

    // The player's charge: a faint track, the charge clockwise from the front, gold and pulsing
    // once the tornado is ready.
    // Only the player's fighter wears one: found under it, not by a walk of the whole scene.
    const UnltimateIndicator* indicator =
        player ? player->object().GetComponentInChildren<UnltimateIndicator>() : nullptr;
    if (indicator && indicator->IsActiveAndEnabled() && IsFinite(player->object().position())) {
        const UnltimateIndicator::ChargeRing ring = indicator->Ring(now, shake_.reducedMotion());
        Vec3 c = player->object().position();
        c.y += kFloorLift;
        const float inner = 0.62f * ring.scale, outer = 0.8f * ring.scale;
        // The empty track: thin and see-through, so an uncharged ring is a hint, not a blot.
        AddBand(f.vertices, c, forward, right, inner, outer, 1.0f, Color(0.1f, 0.14f, 0.3f, 0.3f));
        AddBand(f.vertices, c, forward, right, outer, outer + 0.025f, 1.0f, Color(1.0f, 1.0f, 1.0f, 0.45f));
        Color fill = ring.startable ? Color(0.35f, 0.95f, 1.0f, 0.95f) : Color(0.55f, 0.75f, 1.0f, 0.85f);
        if (ring.ready) {
            fill = glm::mix(Color(1.0f, 0.78f, 0.15f, 1.0f), Color(1.0f, 1.0f, 0.75f, 1.0f), ring.glow);
            AddBand(f.vertices, c, forward, right, outer + 0.025f, outer + 0.025f + 0.14f * ring.glow, 1.0f,
                    Color(1.0f, 0.85f, 0.3f, 0.45f * ring.glow));
        }
        AddBand(f.vertices, c, forward, right, inner, outer, ring.ready ? 1.0f : ring.fill, fill);
        ++ringsDrawn_;
    }
    if (f.vertices.empty()) return;
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1.0f, -4.0f);  // over the floor's own depth, never through a fighter
    StreamAndDraw();
    glDisable(GL_POLYGON_OFFSET_FILL);
}

void SceneRenderer::Draw(Engine& engine, Camera* camera, int width, int height) {
    drawn_ = 0;
    particlesDrawn_ = 0;
    ringsDrawn_ = 0;
    drawCalls_ = 0;
    uniformCalls_ = 0;
    DrawFrame(engine, camera, width, height);
    maxDrawCalls_ = std::max(maxDrawCalls_, drawCalls_);
    maxUniformCalls_ = std::max(maxUniformCalls_, uniformCalls_);
}

void SceneRenderer::DrawFrame(Engine& engine, Camera* camera, int width, int height) {
    // What the frame's strikes show: read after the frame, so nothing of it reaches the game.
    shake_.ReadPreference(engine.prefs());
    feedback_.Track(engine);
    const float realDelta = engine.time().unscaledDeltaTime();
    feedback_.Advance(realDelta);
    shake_.Advance(realDelta);
    for (int strikes = feedback_.TakePlayerStrikes(); strikes > 0; --strikes) shake_.Kick();
    const Color clear = camera ? camera->backgroundColor : Color(0.1f, 0.1f, 0.12f, 1.0f);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    glClearColor(clear.r, clear.g, clear.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!camera || width <= 0 || height <= 0) return;

    // Gather what is drawn this frame, and the sphere bounding it for the light's view.
    Frame& f = *frame_;
    f.opaque.clear();
    f.translucent.clear();
    const Vec3 eye = camera->object().position();
    Vec3 lo(1e30f), hi(-1e30f);
    const std::vector<MeshRenderer*>& renderers = engine.lifecycle().Enabled<MeshRenderer>();
    for (std::size_t i = 0; i < renderers.size(); ++i) {
        const MeshRenderer& r = *renderers[i];
        if (r.color.a <= 0.0f) continue;
        const SceneObject& o = r.object();
        Item item;
        item.instance.model = ModelMatrix(o);
        const Vec3 at(item.instance.model[3]);
        if (!IsFinite(at)) continue;
        item.instance.normal = glm::transpose(glm::inverse(glm::mat3(item.instance.model)));
        item.instance.color = r.color;
        item.distance = glm::length(at - eye);
        if (!std::isfinite(item.distance)) item.distance = 0.0f;  // a non-finite eye: keep the sorts strict
        item.order = static_cast<std::uint32_t>(i);
        item.kind = r.mesh;
        item.translucent = r.color.a < 0.999f;
        item.castsShadow = r.castShadows;
        (item.translucent ? f.translucent : f.opaque).push_back(item);
        const Vec3 s = glm::abs(o.lossyScale());
        const float radius = UnitRadius(r.mesh) * std::max({s.x, s.y, s.z});
        lo = glm::min(lo, at - radius);
        hi = glm::max(hi, at + radius);
    }
    drawn_ = static_cast<int>(f.opaque.size() + f.translucent.size());
    BuildBatches();
    // The shake moves only the eye drawn from; the camera object stays where the game put it.
    const Mat4 cameraView = camera->ViewMatrix();
    const Vec3 shake = shake_.Offset(Vec3(cameraView[0][0], cameraView[1][0], cameraView[2][0]),
                                     Vec3(cameraView[0][1], cameraView[1][1], cameraView[2][1]));
    f.viewProjection = camera->ProjectionMatrix() * cameraView * glm::translate(Mat4(1.0f), -shake);

    // Light::Main's rule (the first active, enabled light) without its walk: scenes hold one.
    const std::vector<Light*>& lights = engine.lifecycle().Enabled<Light>();
    const Light* light = lights.empty() ? nullptr : lights.front();
    const Vec3 lightDirection = light ? light->direction() : glm::normalize(Vec3(0.3f, -1.0f, 0.4f));
    const Vec3 lightColor = light ? Vec3(light->color) * std::max(0.0f, light->intensity) : Vec3(0.9f);
    const Vec3 ambient = light ? Vec3(light->ambientColor) : Vec3(0.35f);
    const bool shadows = (light == nullptr || light->shadows) && drawn_ > 0;

    // Pass 1: shadow map, an orthographic view along the light over the scene's bounds.
    if (shadows) {
        const Vec3 centre = (lo + hi) * 0.5f;
        const float radius = std::max(0.5f, glm::length(hi - lo) * 0.5f);
        const Vec3 up = std::abs(lightDirection.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
        const Mat4 view = glm::lookAt(centre - lightDirection * radius * 2.0f, centre, up);
        f.lightViewProjection = glm::ortho(-radius, radius, -radius, radius, radius * 0.5f, radius * 3.5f) * view;
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
        glViewport(0, 0, kShadowMapSize, kShadowMapSize);
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.5f, 3.0f);
        glUseProgram(depthProgram_);
        glUniformMatrix4fv(depthLightViewProjection_, 1, GL_FALSE, glm::value_ptr(f.lightViewProjection));
        ++uniformCalls_;
        DrawBatches(f.shadowBatches, false);
        glDisable(GL_POLYGON_OFFSET_FILL);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, width, height);
    }

    // Pass 2: lit, opaque (by mesh, front to back), then translucent back to front.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glUseProgram(litProgram_);
    glUniformMatrix4fv(lit_.viewProjection, 1, GL_FALSE, glm::value_ptr(f.viewProjection));
    glUniformMatrix4fv(lit_.lightViewProjection, 1, GL_FALSE, glm::value_ptr(f.lightViewProjection));
    glUniform3fv(lit_.lightDirection, 1, glm::value_ptr(lightDirection));
    glUniform3fv(lit_.lightColor, 1, glm::value_ptr(lightColor));
    glUniform3fv(lit_.ambient, 1, glm::value_ptr(ambient));
    glUniform1i(lit_.shadows, shadows ? 1 : 0);
    glUniform1f(lit_.texel, 1.0f / kShadowMapSize);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, shadowTexture_);
    glUniform1i(lit_.shadowMap, 0);
    uniformCalls_ += 8;
    DrawBatches(f.opaqueBatches, true);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    DrawBatches(f.translucentBatches, true);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);

    // Pass 3: floor rings, then particles (camera-facing quads in one batch); both blended,
    // depth tested but not written.
    DrawRings(engine, *camera);
    DrawParticles(engine, *camera);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glBindTexture(GL_TEXTURE_2D, 0);
    glUseProgram(0);
}

}  // namespace ps::app
