// OpenGL 3.3 core adapter: GPU caches for meshes and textures, the lit mesh pass with fog and
// culling, camera-facing line ribbons and the UI pass.
#include "platform/render/FrameRenderer.h"

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>  // WebGL 2
#else
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#endif

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/ui/UiTessellator.h"

namespace kx {
namespace {

CameraMath::Vec3 ToVec(const Vector3& v) { return {v.x, v.y, v.z}; }
CameraMath::Matrix ToMatrix(const Matrix4x4& m) {
    CameraMath::Matrix r;
    std::copy(std::begin(m.m), std::end(m.m), r.begin());
    return r;
}

const char* kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMatrix;
out vec3 vNormal;
out vec3 vWorld;
out vec2 vUv;
void main() {
    vec4 world = uModel * vec4(aPos, 1.0);
    vWorld = world.xyz;
    vNormal = uNormalMatrix * aNormal;
    vUv = aUv;
    gl_Position = uViewProj * world;
}
)";

const char* kMeshFragment = R"(#version 330 core
in vec3 vNormal;
in vec3 vWorld;
in vec2 vUv;
uniform vec4 uColor;
uniform sampler2D uTexture;
uniform int uUseTexture;
uniform vec2 uTextureScale;
uniform int uLit;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCameraPos;
uniform int uFogOn;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
out vec4 fragColor;
void main() {
    vec4 base = uColor;
    // Mesh UVs have v = 0 at the bottom; texture rows run from the top.
    if (uUseTexture != 0) base *= texture(uTexture, vec2(vUv.x, 1.0 - vUv.y) * uTextureScale);
    vec3 c = base.rgb;
    if (uLit != 0) {
        vec3 n = normalize(vNormal);
        if (!gl_FrontFacing) n = -n;
        float diffuse = max(dot(n, -uLightDir), 0.0);
        c = base.rgb * (uAmbient + uLightColor * diffuse);
    }
    if (uFogOn != 0) {
        float d = length(vWorld - uCameraPos);
        float keep = clamp((uFogRange.y - d) / max(uFogRange.y - uFogRange.x, 1e-4), 0.0, 1.0);
        c = mix(uFogColor, c, keep);
    }
    fragColor = vec4(c, base.a);
}
)";

const char* kUiVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

const char* kUiFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = texture(uTexture, vUv) * vColor; }
)";

#ifdef __EMSCRIPTEN__
// The shaders are written for GLSL 3.30 core; WebGL 2 takes the same text as GLSL ES 3.00 once the
// version line says so and the fragment stage names its float precision.
std::string ForThisContext(GLenum type, const char* source) {
    std::string text = source;
    const std::string desktop = "#version 330 core";
    std::string head = "#version 300 es\nprecision highp float;\nprecision highp int;\n";
    if (type == GL_FRAGMENT_SHADER) head += "precision mediump sampler2D;\n";
    if (text.compare(0, desktop.size(), desktop) == 0) {
        size_t eol = text.find('\n');
        text = head + (eol == std::string::npos ? std::string() : text.substr(eol + 1));
    }
    return text;
}
#else
std::string ForThisContext(GLenum, const char* source) { return source; }
#endif

GLuint Compile(GLenum type, const char* sourceText, std::string* log) {
    const std::string translated = ForThisContext(type, sourceText);
    const char* source = translated.c_str();
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char buf[2048];
        glGetShaderInfoLog(s, sizeof buf, nullptr, buf);
        *log += buf;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

GLuint Link(const char* vs, const char* fs, std::string* log) {
    GLuint v = Compile(GL_VERTEX_SHADER, vs, log);
    GLuint f = Compile(GL_FRAGMENT_SHADER, fs, log);
    if (!v || !f) return 0;
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char buf[2048];
        glGetProgramInfoLog(p, sizeof buf, nullptr, buf);
        *log += buf;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

struct GpuMesh {
    std::weak_ptr<const MeshData> source;
    uint32_t version = 0;
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
};

struct GpuTexture {
    std::weak_ptr<const TextureData> source;
    uint32_t version = 0;
    GLuint name = 0;
};

struct MeshUniforms {
    GLint model, viewProj, normalMatrix, color, texture, useTexture, textureScale, lit, lightDir, lightColor,
        ambient, cameraPos, fogOn, fogColor, fogRange;
};

// Interleaved position, normal, uv.
constexpr int kMeshStride = 8;

void SetMeshLayout() {
    const GLsizei stride = kMeshStride * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
}

}  // namespace

struct FrameRenderer::Impl {
    GLuint meshProgram = 0, uiProgram = 0;
    MeshUniforms mu{};
    GLint uiScreen = -1, uiTexture = -1;
    GLuint uiVao = 0, uiVbo = 0;
    GLuint lineVao = 0, lineVbo = 0;
    GLuint whiteTexture = 0;
    std::unordered_map<uint64_t, GpuMesh> meshes;
    std::unordered_map<uint64_t, GpuTexture> textures;
    std::vector<UiVertex> uiVertices;
    std::vector<UiBatch> uiBatches;
    std::vector<float> lineVertices;

    ~Impl() {
        for (auto& [id, m] : meshes) Free(m);
        for (auto& [id, t] : textures) glDeleteTextures(1, &t.name);
        glDeleteTextures(1, &whiteTexture);
        glDeleteBuffers(1, &uiVbo);
        glDeleteVertexArrays(1, &uiVao);
        glDeleteBuffers(1, &lineVbo);
        glDeleteVertexArrays(1, &lineVao);
        glDeleteProgram(meshProgram);
        glDeleteProgram(uiProgram);
    }

    static void Free(GpuMesh& m) {
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
        glDeleteVertexArrays(1, &m.vao);
        m = GpuMesh{};
    }

    // Drops GPU copies whose source is gone.
    void CollectGarbage() {
        for (auto it = meshes.begin(); it != meshes.end();) {
            if (it->second.source.expired()) {
                Free(it->second);
                it = meshes.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = textures.begin(); it != textures.end();) {
            if (it->second.source.expired()) {
                glDeleteTextures(1, &it->second.name);
                it = textures.erase(it);
            } else {
                ++it;
            }
        }
    }

    const GpuMesh* Upload(const std::shared_ptr<const MeshData>& mesh) {
        GpuMesh& g = meshes[mesh->id()];
        // A different object under a reused id (a moved-from mesh) is uploaded afresh too.
        bool same = !g.source.owner_before(mesh) && !mesh.owner_before(g.source) && g.vao;
        if (same && g.version == mesh->version()) return &g;
        if (!g.vao) {
            glGenVertexArrays(1, &g.vao);
            glGenBuffers(1, &g.vbo);
            glGenBuffers(1, &g.ibo);
        }
        g.source = mesh;
        g.version = mesh->version();
        std::vector<float> data;
        data.reserve(mesh->positions.size() * kMeshStride);
        for (size_t i = 0; i < mesh->positions.size(); ++i) {
            const auto& p = mesh->positions[i];
            MeshData::Float3 n = i < mesh->normals.size() ? mesh->normals[i] : MeshData::Float3{0, 1, 0};
            MeshData::Float2 uv = i < mesh->uvs.size() ? mesh->uvs[i] : MeshData::Float2{0, 0};
            data.insert(data.end(), {p[0], p[1], p[2], n[0], n[1], n[2], uv[0], uv[1]});
        }
        // Indices past the vertex array would read out of bounds on the GPU; drop such triangles.
        std::vector<uint32_t> indices;
        indices.reserve(mesh->indices.size());
        for (size_t i = 0; i + 2 < mesh->indices.size(); i += 3) {
            uint32_t a = mesh->indices[i], b = mesh->indices[i + 1], c = mesh->indices[i + 2];
            if (a < mesh->positions.size() && b < mesh->positions.size() && c < mesh->positions.size())
                indices.insert(indices.end(), {a, b, c});
        }
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
                     GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
                     indices.data(), GL_STATIC_DRAW);
        SetMeshLayout();
        glBindVertexArray(0);
        g.indexCount = static_cast<GLsizei>(indices.size());
        return &g;
    }

    GLuint Upload(const std::shared_ptr<const TextureData>& texture) {
        if (!texture || texture->width() <= 0 || texture->height() <= 0) return whiteTexture;
        GpuTexture& g = textures[texture->id()];
        if (g.name && g.version == texture->version() && !g.source.expired()) return g.name;
        if (!g.name) glGenTextures(1, &g.name);
        g.source = texture;
        g.version = texture->version();
        glBindTexture(GL_TEXTURE_2D, g.name);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        bool rgba = texture->format() == TextureData::Format::Rgba8;
#ifdef __EMSCRIPTEN__
        // WebGL has no texture swizzle: a coverage atlas goes up as white with the coverage in alpha.
        std::vector<uint8_t> expanded;
        if (!rgba) {
            const auto& coverage = texture->pixels();
            expanded.resize(coverage.size() * 4, 255);
            for (size_t i = 0; i < coverage.size(); ++i) expanded[i * 4 + 3] = coverage[i];
        }
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->width(), texture->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     rgba ? texture->pixels().data() : expanded.data());
#else
        glTexImage2D(GL_TEXTURE_2D, 0, rgba ? GL_RGBA8 : GL_R8, texture->width(), texture->height(), 0,
                     rgba ? GL_RGBA : GL_RED, GL_UNSIGNED_BYTE, texture->pixels().data());
        if (!rgba) {
            // Coverage atlases read as white with the coverage in alpha, so one shader tints both.
            const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
            glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
        }
#endif
        GLint wrap = texture->repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        bool mip = rgba && texture->linearFilter;
        if (mip) glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                        mip ? GL_LINEAR_MIPMAP_LINEAR : (texture->linearFilter ? GL_LINEAR : GL_NEAREST));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, texture->linearFilter ? GL_LINEAR : GL_NEAREST);
        return g.name;
    }
};

FrameRenderer::FrameRenderer() : impl_(std::make_unique<Impl>()) {}
FrameRenderer::~FrameRenderer() = default;

std::unique_ptr<FrameRenderer> FrameRenderer::Create(std::string* error) {
    const GLubyte* version = glGetString(GL_VERSION);
    if (!version) {
        if (error) *error = "no current OpenGL context";
        return nullptr;
    }
    std::unique_ptr<FrameRenderer> r(new FrameRenderer());
    Impl& d = *r->impl_;
    std::string log;
    d.meshProgram = Link(kMeshVertex, kMeshFragment, &log);
    d.uiProgram = Link(kUiVertex, kUiFragment, &log);
    if (!d.meshProgram || !d.uiProgram) {
        if (error) *error = "shader build failed: " + log;
        return nullptr;
    }
    GLuint p = d.meshProgram;
    d.mu = {glGetUniformLocation(p, "uModel"),      glGetUniformLocation(p, "uViewProj"),
            glGetUniformLocation(p, "uNormalMatrix"), glGetUniformLocation(p, "uColor"),
            glGetUniformLocation(p, "uTexture"),    glGetUniformLocation(p, "uUseTexture"),
            glGetUniformLocation(p, "uTextureScale"), glGetUniformLocation(p, "uLit"),
            glGetUniformLocation(p, "uLightDir"),   glGetUniformLocation(p, "uLightColor"),
            glGetUniformLocation(p, "uAmbient"),    glGetUniformLocation(p, "uCameraPos"),
            glGetUniformLocation(p, "uFogOn"),      glGetUniformLocation(p, "uFogColor"),
            glGetUniformLocation(p, "uFogRange")};
    d.uiScreen = glGetUniformLocation(d.uiProgram, "uScreen");
    d.uiTexture = glGetUniformLocation(d.uiProgram, "uTexture");

    glGenVertexArrays(1, &d.uiVao);
    glGenBuffers(1, &d.uiVbo);
    glBindVertexArray(d.uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, d.uiVbo);
    const GLsizei uiStride = sizeof(UiVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, uiStride, reinterpret_cast<void*>(offsetof(UiVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, uiStride, reinterpret_cast<void*>(offsetof(UiVertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, uiStride, reinterpret_cast<void*>(offsetof(UiVertex, r)));

    glGenVertexArrays(1, &d.lineVao);
    glGenBuffers(1, &d.lineVbo);
    glBindVertexArray(d.lineVao);
    glBindBuffer(GL_ARRAY_BUFFER, d.lineVbo);
    SetMeshLayout();
    glBindVertexArray(0);

    glGenTextures(1, &d.whiteTexture);
    glBindTexture(GL_TEXTURE_2D, d.whiteTexture);
    const uint8_t white[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return r;
}

void FrameRenderer::Render(const RenderFrame& frame, int width, int height) {
    Impl& d = *impl_;
    stats_ = RenderStats{};
    width = std::max(width, 1);
    height = std::max(height, 1);
    d.CollectGarbage();
#ifndef __EMSCRIPTEN__
    // (In a browser glGetError waits for the GPU process to finish all that is queued, twice a
    // frame; the page's console reports WebGL errors instead.)
    while (glGetError() != GL_NO_ERROR) {
    }  // errors from before this frame are not ours
#endif

    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(frame.clearColor.r, frame.clearColor.g, frame.clearColor.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    if (frame.drawScene) {
        const RenderCamera& cam = frame.camera;
        float aspect = cam.aspect > 0 ? cam.aspect : static_cast<float>(width) / static_cast<float>(height);
        CameraMath::Matrix view =
            CameraMath::View(ToVec(cam.position), {cam.rotation.x, cam.rotation.y, cam.rotation.z, cam.rotation.w});
        CameraMath::Matrix proj = CameraMath::Perspective(cam.fieldOfView, aspect, cam.nearClip, cam.farClip);
        CameraMath::Matrix viewProj = CameraMath::Multiply(proj, view);
        CameraMath::Frustum frustum = CameraMath::FrustumOf(viewProj);

        glUseProgram(d.meshProgram);
        glUniformMatrix4fv(d.mu.viewProj, 1, GL_FALSE, viewProj.data());
        const auto& l = frame.light;
        float dir[3] = {l.direction.x, l.direction.y, l.direction.z};
        float len = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
        if (len > 1e-6f) {
            for (float& v : dir) v /= len;
        } else {
            dir[0] = 0, dir[1] = -1, dir[2] = 0;
        }
        glUniform3fv(d.mu.lightDir, 1, dir);
        glUniform3f(d.mu.lightColor, l.color.r * l.intensity, l.color.g * l.intensity, l.color.b * l.intensity);
        glUniform3f(d.mu.ambient, l.ambient.r, l.ambient.g, l.ambient.b);
        glUniform3f(d.mu.cameraPos, cam.position.x, cam.position.y, cam.position.z);
        glUniform1i(d.mu.fogOn, frame.fog.enabled ? 1 : 0);
        glUniform3f(d.mu.fogColor, frame.fog.color.r, frame.fog.color.g, frame.fog.color.b);
        glUniform2f(d.mu.fogRange, frame.fog.start, frame.fog.end);
        glUniform1i(d.mu.texture, 0);
        glActiveTexture(GL_TEXTURE0);

        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);

        // Opaque first, then see-through meshes far to near without depth writes.
        struct Pending {
            const MeshDraw* draw;
            float distance2;
        };
        std::vector<Pending> opaque, transparent;
        for (const MeshDraw& m : frame.meshes) {
            if (!m.mesh || m.mesh->indices.empty() || m.color.a <= 0.0f) continue;
            CameraMath::Vec3 c;
            float r;
            CameraMath::TransformSphere(ToMatrix(m.model), m.mesh->sphereCenter, m.mesh->sphereRadius, &c, &r);
            if (!frustum.Intersects(c, r)) {
                ++stats_.meshesCulled;
                continue;
            }
            float dx = c[0] - cam.position.x, dy = c[1] - cam.position.y, dz = c[2] - cam.position.z;
            (m.color.a < 0.999f ? transparent : opaque).push_back({&m, dx * dx + dy * dy + dz * dz});
        }
        std::stable_sort(transparent.begin(), transparent.end(),
                         [](const Pending& a, const Pending& b) { return a.distance2 > b.distance2; });

        auto drawMesh = [&](const MeshDraw& m) {
            const GpuMesh* g = d.Upload(m.mesh);
            CameraMath::Matrix model = ToMatrix(m.model);
            glUniformMatrix4fv(d.mu.model, 1, GL_FALSE, model.data());
            auto normal = CameraMath::NormalMatrix(model);
            glUniformMatrix3fv(d.mu.normalMatrix, 1, GL_FALSE, normal.data());
            glUniform4f(d.mu.color, m.color.r, m.color.g, m.color.b, m.color.a);
            glUniform1i(d.mu.lit, m.lit ? 1 : 0);
            glUniform1i(d.mu.useTexture, m.texture ? 1 : 0);
            glUniform2f(d.mu.textureScale, m.textureScale[0], m.textureScale[1]);
            glBindTexture(GL_TEXTURE_2D, d.Upload(m.texture));
            // Our meshes wind clockwise seen from the front; a mirrored model matrix flips that.
            glFrontFace(CameraMath::Determinant3(model) < 0 ? GL_CCW : GL_CW);
            glBindVertexArray(g->vao);
            glDrawElements(GL_TRIANGLES, g->indexCount, GL_UNSIGNED_INT, nullptr);
            ++stats_.meshesDrawn;
            stats_.triangles += static_cast<size_t>(g->indexCount / 3);
        };
        glDisable(GL_BLEND);
        for (const Pending& p : opaque) drawMesh(*p.draw);

        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        for (const Pending& p : transparent) drawMesh(*p.draw);

        // Lines: ribbons in world space, turned towards the camera segment by segment.
        d.lineVertices.clear();
        struct LineRun {
            size_t first, count;
            Color color;
        };
        std::vector<LineRun> runs;
        for (const LineDraw& line : frame.lines) {
            size_t first = d.lineVertices.size() / kMeshStride;
            for (size_t i = 0; i + 1 < line.points.size(); ++i) {
                const CameraMath::Vec3 a = ToVec(line.points[i]);
                const CameraMath::Vec3 b = ToVec(line.points[i + 1]);
                float seg[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
                float mid[3] = {(a[0] + b[0]) * 0.5f - cam.position.x, (a[1] + b[1]) * 0.5f - cam.position.y,
                                (a[2] + b[2]) * 0.5f - cam.position.z};
                float side[3] = {seg[1] * mid[2] - seg[2] * mid[1], seg[2] * mid[0] - seg[0] * mid[2],
                                 seg[0] * mid[1] - seg[1] * mid[0]};
                float sl = std::sqrt(side[0] * side[0] + side[1] * side[1] + side[2] * side[2]);
                if (sl < 1e-9f) continue;  // zero-length segment or one pointing at the camera
                float h = 0.5f * line.width / sl;
                for (float& v : side) v *= h;
                const float corners[6][3] = {
                    {a[0] - side[0], a[1] - side[1], a[2] - side[2]}, {a[0] + side[0], a[1] + side[1], a[2] + side[2]},
                    {b[0] + side[0], b[1] + side[1], b[2] + side[2]}, {a[0] - side[0], a[1] - side[1], a[2] - side[2]},
                    {b[0] + side[0], b[1] + side[1], b[2] + side[2]}, {b[0] - side[0], b[1] - side[1], b[2] - side[2]}};
                for (const auto& p : corners) d.lineVertices.insert(d.lineVertices.end(), {p[0], p[1], p[2], 0, 1, 0, 0, 0});
            }
            size_t count = d.lineVertices.size() / kMeshStride - first;
            if (count) runs.push_back({first, count, line.color});
        }
        if (!runs.empty()) {
            glDisable(GL_CULL_FACE);
            glDepthMask(GL_TRUE);
            glBindVertexArray(d.lineVao);
            glBindBuffer(GL_ARRAY_BUFFER, d.lineVbo);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.lineVertices.size() * sizeof(float)),
                         d.lineVertices.data(), GL_STREAM_DRAW);
            CameraMath::Matrix identity = CameraMath::Identity();
            glUniformMatrix4fv(d.mu.model, 1, GL_FALSE, identity.data());
            glUniform1i(d.mu.lit, 0);
            glUniform1i(d.mu.useTexture, 0);
            glBindTexture(GL_TEXTURE_2D, d.whiteTexture);
            for (const LineRun& run : runs) {
                glUniform4f(d.mu.color, run.color.r, run.color.g, run.color.b, run.color.a);
                glDrawArrays(GL_TRIANGLES, static_cast<GLint>(run.first), static_cast<GLsizei>(run.count));
            }
        }
        glDepthMask(GL_TRUE);
    }

    // UI pass.
    d.uiVertices.clear();
    d.uiBatches.clear();
    UiTessellator::Build(frame.ui, &d.uiVertices, &d.uiBatches);
    if (!d.uiVertices.empty()) {
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(d.uiProgram);
        glUniform2f(d.uiScreen, static_cast<float>(width), static_cast<float>(height));
        glUniform1i(d.uiTexture, 0);
        glActiveTexture(GL_TEXTURE0);
        glBindVertexArray(d.uiVao);
        glBindBuffer(GL_ARRAY_BUFFER, d.uiVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.uiVertices.size() * sizeof(UiVertex)),
                     d.uiVertices.data(), GL_STREAM_DRAW);
        for (const UiBatch& b : d.uiBatches) {
            glBindTexture(GL_TEXTURE_2D, d.Upload(b.texture));
            glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.firstVertex), static_cast<GLsizei>(b.vertexCount));
            ++stats_.uiBatches;
        }
    }
    glBindVertexArray(0);
    glUseProgram(0);
#ifndef __EMSCRIPTEN__
    for (GLenum e = glGetError(); e != GL_NO_ERROR && stats_.glErrors < 16; e = glGetError()) ++stats_.glErrors;
#endif
}

}  // namespace kx
