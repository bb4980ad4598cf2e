// OpenGL 3.3 core adapter: GPU caches for meshes and textures; per frame the sun's shadow map,
// instanced batches of the visible meshes (one draw per mesh, texture and surface), the terrain's
// layers, plants around the eye, the sky, snow, camera-facing line ribbons and the UI pass.
#include "platform/render/FrameRenderer.h"

// Has to stand before glcorearb.h: that header declares the GL entry points as callable functions
// when this macro is defined, and otherwise gives just the constants and function pointer types.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <unordered_map>

#include "platform/render/Vegetation.h"

#include "platform/ui/UiTessellator.h"

namespace kx {
namespace {

CameraMath::Vec3 ToVec(const Vector3& v) { return {v.x, v.y, v.z}; }
// Copies the elements in their stored order with no transpose. The model matrices of the draws are
// written into the instance buffer in that same order, and the vertex shader takes four floats at
// a time as a column, so culling and drawing agree on the layout.
CameraMath::Matrix ToMatrix(const Matrix4x4& m) {
    CameraMath::Matrix r;
    std::copy(std::begin(m.m), std::end(m.m), r.begin());
    return r;
}

// Every shader starts with the same version line; a GLSL ES 3.00 build swaps only that line (and
// adds precision statements), so the bodies keep to what both languages share.
const char* const kVersion = "#version 330 core\n";

// Haze, worked out per vertex (it changes slowly across a triangle) and blended per pixel.
// Uniforms both stages read are highp in both, as GLSL ES requires of a shared uniform.
const char* const kFogVertex = R"(
uniform highp vec3 uLightDir;
uniform highp vec3 uLightColor;
uniform highp vec3 uCameraPos;
uniform highp int uFogOn;
uniform highp vec3 uFogColor;
uniform highp vec4 uFog;  // density (0: linear), linear start, linear end, far plane
vec4 FogOf(vec3 world) {
    if (uFogOn == 0) return vec4(0.0);
    vec3 toward = world - uCameraPos;
    float d = length(toward);
    if (uFog.x > 0.0) {
        float f = max(1.0 - exp(-d * uFog.x), smoothstep(uFog.w * 0.55, uFog.w * 0.98, d));
        float g = max(dot(toward / max(d, 0.001), -uLightDir), 0.0);
        g *= g;
        g *= g;
        return vec4(uFogColor + uLightColor * (g * g * 0.3), f);
    }
    return vec4(uFogColor, 1.0 - clamp((uFog.z - d) / max(uFog.z - uFog.y, 0.0001), 0.0, 1.0));
}
)";

// Lighting shared by the lit passes: hemisphere ambient from sky and ground, the sun with its
// shadow map (hardware-filtered taps), and haze that thickens with distance and glows toward the sun.
const char* const kLighting = R"(
uniform highp vec3 uLightDir;
uniform highp vec3 uLightColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform highp vec3 uFogColor;
uniform highp vec3 uCameraPos;
uniform highp sampler2DShadow uShadowMap;
uniform vec4 uShadow;  // taps (0: off), texel, -, -
uniform sampler2D uDetail;

// The haze's colour looking along dir: brighter toward the sun (its glow to the eighth power).
vec3 FogColorToward(vec3 dir) {
    float g = max(dot(dir, -uLightDir), 0.0);
    g *= g;
    g *= g;
    return uFogColor + uLightColor * (g * g * 0.3);
}
float ShadowFactor(vec4 sc) {
    if (uShadow.x < 0.5) return 1.0;
    vec3 p = sc.xyz;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float s;
    if (uShadow.x < 1.5) {
        s = texture(uShadowMap, p);
    } else {
        // Two hardware-filtered taps a texel and a half apart: a softer edge for half the cost of four.
        float t = uShadow.y;
        s = 0.5 * (texture(uShadowMap, p + vec3(-0.75 * t, -0.35 * t, 0.0)) +
                   texture(uShadowMap, p + vec3(0.75 * t, 0.35 * t, 0.0)));
    }
    vec2 e = abs(p.xy - 0.5) * 2.0;
    return mix(s, 1.0, smoothstep(0.8, 1.0, max(e.x, e.y)));
}
vec3 Shade(vec3 albedo, vec3 n, float shadow, float wrap) {
    float diffuse = clamp((dot(n, -uLightDir) + wrap) / (1.0 + wrap), 0.0, 1.0) * shadow;
    vec3 ambient = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
    return albedo * (ambient + uLightColor * diffuse);
}
)";

// Meshes: one instance per object, its model matrix and colour as per-instance attributes. A
// skinned variant (SKINNED) blends up to four joint matrices per vertex before the model matrix.
const char* const kMeshVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
layout(location = 7) in vec4 aColor;
#ifdef SKINNED
layout(location = 8) in vec4 aJoints;
layout(location = 9) in vec4 aWeights;
uniform mat4 uJoints[MAX_JOINTS];
#endif
uniform mat4 uViewProj;
uniform mat4 uShadowMatrix;
uniform float uShadowOffset;
out vec3 vNormal;
out vec3 vWorld;
out vec2 vUv;
out vec4 vColor;
out vec4 vShadow;
out vec4 vFog;
#ifdef TERRAIN
// The broad patches change over tens of metres: sampled per vertex, not per pixel.
uniform sampler2D uDetail;
out vec4 vBroad;
#endif
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    vec4 local = vec4(aPos, 1.0);
    vec3 normal = aNormal;
#ifdef SKINNED
    mat4 skin = uJoints[int(aJoints.x)] * aWeights.x + uJoints[int(aJoints.y)] * aWeights.y +
                uJoints[int(aJoints.z)] * aWeights.z + uJoints[int(aJoints.w)] * aWeights.w;
    local = skin * local;
    normal = mat3(skin) * normal;
#endif
    vec4 world = model * local;
    // The cofactor matrix is the inverse transpose up to a scale; the sign keeps mirrored
    // transforms' normals pointing out.
    mat3 m = mat3(model);
    mat3 cof = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1]));
    vec3 n = normalize(cof * normal) * sign(dot(m[0], cof[0]));
    vWorld = world.xyz;
    vNormal = n;
    vUv = aUv;
    vColor = aColor;
#ifndef DEPTH_ONLY
    vShadow = uShadowMatrix * vec4(world.xyz + n * uShadowOffset, 1.0);
    vFog = FogOf(world.xyz);
#ifdef TERRAIN
    vBroad = textureLod(uDetail, world.xz * 0.0061, 0.0);
#endif
#else
    vShadow = vec4(0.0);
    vFog = vec4(0.0);
#endif
    gl_Position = uViewProj * world;
}
)";

// Nothing to compute: the rasteriser writes depth by itself and the shadow framebuffer has no
// colour attachment. A stage is still linked in so the depth program is built through the same
// Link as the others.
const char* const kDepthFragment = R"(
void main() {}
)";

// The normal is flipped on back faces, so the winding set with glFrontFace must match the mesh or
// the light falls on the wrong side. For leaves the detail is projected along the dominant axis of
// the normal, using world coordinates, so the mesh's own UVs do not matter there. Their wrap of
// 0.45 lets light reach past the edge: at a dot product of -0.45 the diffuse term is (-0.45 +
// 0.45) / 1.45 = 0. Unlit surfaces skip Shade but still get the haze.
const char* const kMeshFragment = R"(
in vec3 vNormal;
in vec3 vWorld;
in vec2 vUv;
in vec4 vColor;
in vec4 vShadow;
in vec4 vFog;
uniform sampler2D uTexture;
uniform int uUseTexture;
uniform vec2 uTextureScale;
uniform int uLit;
uniform int uSurface;  // 0 plain, 1 bark, 2 leaves
out vec4 fragColor;
void main() {
    vec4 base = vColor;
    // Mesh UVs have v = 0 at the bottom; texture rows run from the top.
    if (uUseTexture != 0) base *= texture(uTexture, vec2(vUv.x, 1.0 - vUv.y) * uTextureScale);
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    float wrap = 0.0;
    if (uSurface == 1) {
        vec4 d = texture(uDetail, vec2((vWorld.x + vWorld.z) * 0.8, vWorld.y * 0.22));
        base.rgb *= (0.5 + 0.85 * d.b) * (0.8 + 0.3 * d.r);
    } else if (uSurface == 2) {
        vec2 uv = abs(n.y) > 0.55 ? vWorld.xz : (abs(n.x) > abs(n.z) ? vWorld.zy : vWorld.xy);
        vec4 d = texture(uDetail, uv * 0.35);
        base.rgb *= (0.5 + 0.8 * d.g) * (0.8 + 0.35 * d.r);
        wrap = 0.45;
    }
    vec3 c = base.rgb;
    if (uLit != 0) c = Shade(base.rgb, n, ShadowFactor(vShadow), wrap);
    fragColor = vec4(mix(c, vFog.rgb, vFog.a), base.a);
}
)";

// Terrain: layers chosen by height and slope with the generated detail at two scales.
const char* const kTerrainFragment = R"(
in vec3 vNormal;
in vec3 vWorld;
in vec2 vUv;
in vec4 vColor;
in vec4 vShadow;
in vec4 vFog;
in vec4 vBroad;
uniform vec3 uLayers[4];  // ground, patches, rock (steep), hollows (low)
uniform vec4 uTerrain;    // base height, top height, rock slope from, rock slope to
out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    vec4 fine = texture(uDetail, vWorld.xz * 0.37);
    vec4 broad = vBroad;
    // Near the eye: grain, patches and hollows; far off they would repeat, so they fade into the
    // ground's own colour and only the broadest variation stays.
    float near = 1.0 - smoothstep(120.0, 480.0, length(vWorld.xz - uCameraPos.xz));
    fine = mix(vec4(0.5), fine, near);
    float slope = 1.0 - n.y;
    float h = clamp((vWorld.y - uTerrain.x) / max(uTerrain.y - uTerrain.x, 0.001), 0.0, 1.0);
    vec3 c = uLayers[0] * (0.84 + 0.3 * fine.r) * (0.9 + 0.2 * fine.g);
    float patches = smoothstep(0.6, 0.8, broad.a + (fine.g - 0.5) * 0.25) * (0.35 + 0.65 * near);
    c = mix(c, uLayers[1] * (0.8 + 0.4 * fine.r), patches);
    float hollow = smoothstep(0.3, 0.05, h + (broad.g - 0.5) * 0.15) * near;
    c = mix(c, uLayers[3] * (0.82 + 0.36 * fine.g), hollow * 0.8);
    float rock = smoothstep(uTerrain.z, uTerrain.w, slope + (fine.b - 0.5) * 0.12);
    c = mix(c, uLayers[2] * (0.62 + 0.6 * fine.b) * (0.85 + 0.3 * fine.r), rock);
    c *= 0.88 + 0.24 * broad.r;
    c = Shade(c * vColor.rgb, n, ShadowFactor(vShadow), 0.0);
    fragColor = vec4(mix(c, vFog.rgb, vFog.a), 1.0);
}
)";

// Grass tufts and shrubs: one instance per plant, turned, scaled and swayed by the wind here.
const char* const kPlantVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aPlace;  // x, y, z, scale
layout(location = 4) in vec4 aLook;   // angle, tint, phase, kind
uniform mat4 uViewProj;
uniform mat4 uShadowMatrix;
uniform float uShadowOffset;
uniform vec4 uWind;  // direction x, z, strength, time
uniform float uReach;
out vec3 vNormal;
out vec3 vWorld;
out vec2 vUv;
out vec4 vColor;
out vec4 vShadow;
out vec4 vFog;
void main() {
    float c = cos(aLook.x), s = sin(aLook.x);
    float fade = 1.0 - smoothstep(uReach * 0.7, uReach, length(aPlace.xz - uCameraPos.xz));
    vec3 p = aPos * (aPlace.w * fade);
    p = vec3(c * p.x - s * p.z, p.y, s * p.x + c * p.z);
    float h = aUv.y;
    float gust = sin(uWind.w * 1.6 + aLook.z + aPlace.x * 0.23 + aPlace.z * 0.19) * 0.6 +
                 sin(uWind.w * 3.3 + aLook.z * 2.0) * 0.25 + 0.5;
    p.xz += uWind.xy * (gust * uWind.z * h * h * 0.16 * aPlace.w);
    vec3 world = aPlace.xyz + p;
    vec3 n = vec3(c * aNormal.x - s * aNormal.z, aNormal.y, s * aNormal.x + c * aNormal.z);
    vWorld = world;
    vNormal = n;
    vUv = vec2(aLook.w, h);
    vColor = vec4(aLook.y, aLook.y, aLook.y, 1.0);
    vShadow = uShadowMatrix * vec4(world + vec3(0.0, uShadowOffset, 0.0), 1.0);
    vFog = FogOf(world);
    gl_Position = uViewProj * vec4(world, 1.0);
}
)";

// vUv does not hold texture coordinates here: the vertex shader packs the plant's kind in x (0
// tuft, 1 shrub) and the height along the plant in y. Kind picks between the two colour pairs and
// height blends root to tip. Bending the normal 55% towards straight up gives thin blades a light
// close to that of the ground under them.
const char* const kPlantFragment = R"(
in vec3 vNormal;
in vec3 vWorld;
in vec2 vUv;
in vec4 vColor;
in vec4 vShadow;
in vec4 vFog;
uniform vec3 uGrass[2];  // root, tip
uniform vec3 uShrub[2];
out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    n = normalize(mix(n, vec3(0.0, 1.0, 0.0), 0.55));
    float kind = vUv.x;
    vec3 albedo = mix(mix(uGrass[0], uGrass[1], vUv.y), mix(uShrub[0], uShrub[1], vUv.y), kind) * vColor.rgb;
    vec3 c = Shade(albedo, n, ShadowFactor(vShadow), 0.6);
    fragColor = vec4(mix(c, vFog.rgb, vFog.a), 1.0);
}
)";

// The sky on a screen-covering triangle at the far plane: horizon to zenith, the sun's disc and
// glow, and clouds drifting on a plane overhead.
const char* const kSkyVertex = R"(
uniform mat3 uCamBasis;  // right, up, forward
uniform vec2 uTanHalf;   // horizontal, vertical
out vec3 vDir;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vDir = uCamBasis * vec3(p.x * uTanHalf.x, p.y * uTanHalf.y, 1.0);
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The direction is normalised per pixel because interpolation across the large triangle changes
// its length. Cover shifts the cloud threshold: at 0 it runs from 1.0 to 1.25, which noise of at
// most 1 cannot pass, so the sky is clear; at 0.5 it runs from 0.5 to 0.95. The 0.15 added to the
// height keeps the division finite at the horizon, where the second smoothstep has already faded
// the clouds out. Clouds hide the disc through (1 - cover), while the wider glow is the angle term
// to the 40th power.
const char* const kSkyFragment = R"(
in vec3 vDir;
uniform vec3 uZenith;
uniform vec3 uCloudColor;
uniform vec4 uClouds;  // cover, detail (0/1), time, wind
out vec4 fragColor;
void main() {
    vec3 d = normalize(vDir);
    float up = d.y;
    vec3 horizon = FogColorToward(d);
    vec3 sky = mix(horizon, uZenith, sqrt(clamp(up, 0.0, 1.0)));
    // Powers of the angle to the sun by multiplication: the software renderer pays dearly for pow.
    float toSun = max(dot(d, -uLightDir), 0.0);
    float s2 = toSun * toSun, s4 = s2 * s2, s8 = s4 * s4, s16 = s8 * s8, s32 = s16 * s16;
    if (up > 0.0) {
        vec2 uv = d.xz / (up + 0.15) * 0.06 + vec2(uClouds.z * uClouds.w * 0.004, uClouds.z * uClouds.w * 0.0015);
        float n = texture(uDetail, uv).a;
        if (uClouds.y > 0.5) n = n * 0.7 + texture(uDetail, uv * 3.7).g * 0.3;
        float cover = smoothstep(1.0 - uClouds.x, 1.25 - uClouds.x * 0.6, n) * smoothstep(0.0, 0.2, up);
        vec3 cloud = uCloudColor * (0.78 + 0.3 * n + 0.25 * s4 * s2);
        sky = mix(sky, cloud, cover * 0.92);
        sky += uLightColor * (smoothstep(0.99955, 0.99988, toSun) * 3.0) * (1.0 - cover);
    }
    sky += uLightColor * (s32 * s8 * 0.18);
    fragColor = vec4(sky, 1.0);
}
)";

// Falling snow: flakes in a box that wraps around the eye, each a small round billboard.
const char* const kSnowVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 3) in vec4 aSeed;  // box position 0..1, size
uniform mat4 uViewProj;
uniform vec3 uCamRight;
uniform vec3 uCamUp;
uniform vec4 uFall;  // drift x, fall speed, drift z, time
uniform vec3 uBox;
out vec2 vCorner;
out vec4 vFog;
out float vAlpha;
void main() {
    float t = uFall.w;
    vec3 p = aSeed.xyz * uBox + vec3(uFall.x, -uFall.y, uFall.z) * t;
    p.x += sin(t * 0.9 + aSeed.w * 40.0) * 0.4;
    p.z += cos(t * 0.7 + aSeed.w * 23.0) * 0.4;
    vec3 local = mod(p - uCameraPos, uBox) - uBox * 0.5;
    float size = 0.018 + 0.02 * aSeed.w;
    vec3 world = uCameraPos + local + (uCamRight * aPos.x + uCamUp * aPos.y) * size;
    vCorner = aPos.xy;
    vFog = FogOf(world);
    vAlpha = smoothstep(0.6, 2.0, length(local)) * 0.9;
    gl_Position = uViewProj * vec4(world, 1.0);
}
)";

// Makes a disc out of the square quad: the alpha reaches 0 at radius 1, so the corners, at about
// 1.41, vanish. Flakes take sky ambient and part of the sunlight but read no shadow map, and
// vAlpha fades those close to the eye.
const char* const kSnowFragment = R"(
in vec2 vCorner;
in vec4 vFog;
in float vAlpha;
out vec4 fragColor;
void main() {
    float a = (1.0 - smoothstep(0.35, 1.0, length(vCorner))) * vAlpha;
    vec3 c = mix(vec3(0.96, 0.97, 1.0) * (uSkyAmbient + uLightColor * 0.6), vFog.rgb, vFog.a);
    fragColor = vec4(c, a);
}
)";

// Takes positions in pixels with the origin at the top left and y downwards, hence the flipped y.
// On an 800 pixel wide screen x = 200 becomes 200 / 800 * 2 - 1 = -0.5, and y = 0 becomes 1, the
// top edge.
const char* const kUiVertex = R"(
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

// One formula serves pictures, text and plain shapes: single-channel coverage textures are
// swizzled in Upload to white with alpha, and a batch without a texture gets the 1x1 white one,
// which leaves the vertex colour as it is.
const char* const kUiFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = texture(uTexture, vUv) * vColor; }
)";

// Returns 0 on failure after appending the driver's message to log, which must not be null.
// Messages longer than the buffer are cut at 2047 characters.
GLuint Compile(GLenum type, const std::string& source, std::string* log) {
    GLuint s = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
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

// The version line, the variant's defines, then the body (fragment shaders get the lighting).
GLuint Link(const std::string& defines, const char* vs, const char* fs, bool lighting, std::string* log) {
    // The version directive has to come first in GLSL, so the defines follow it and the shared
    // block and body come last. With lighting set, the vertex stage gets FogOf and the fragment
    // stage gets Shade and its helpers. The depth variant can do without them because DEPTH_ONLY
    // removes the one call to FogOf from the mesh vertex shader.
    const std::string head = std::string(kVersion) + defines;
    GLuint v = Compile(GL_VERTEX_SHADER, head + (lighting ? kFogVertex : "") + vs, log);
    GLuint f = Compile(GL_FRAGMENT_SHADER, head + (lighting ? kLighting : "") + fs, log);
    // Both stages are compiled before this test, so the log carries the errors of both. Deleting
    // name 0 is ignored by GL, so the stage that failed needs no separate case.
    if (!v || !f) {
        glDeleteShader(v);
        glDeleteShader(f);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // The shaders are still attached, so GL merely marks them and frees them together with the
    // program. Nothing needs to remember their names after this.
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

// A cached copy of a mesh on the GPU. The weak pointer lets the cache notice that the mesh is gone
// without keeping it alive, and version tells Upload when the contents have changed. vao == 0
// means no GL objects exist yet; indexCount counts the indices left after bad triangles were
// dropped, so it can be smaller than the mesh's own list.
struct GpuMesh {
    std::weak_ptr<const MeshData> source;
    uint32_t version = 0;
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
};

// The same scheme for textures: the weak source marks the entry for removal once the owner lets
// go, and a differing version makes Upload send the pixels again under the same GL name.
struct GpuTexture {
    std::weak_ptr<const TextureData> source;
    uint32_t version = 0;
    GLuint name = 0;
};

// A linked program and the uniforms the passes set (-1 where a program has none).
struct Program {
    GLuint id = 0;
    // GL silently ignores a uniform set at location -1. Render relies on this: its setCommon
    // writes the shared set to whichever program it is given without asking which uniforms that
    // program has.
    GLint viewProj = -1, shadowMatrix = -1, shadowOffset = -1, lightDir = -1, lightColor = -1, skyAmbient = -1,
          groundAmbient = -1, cameraPos = -1, fogOn = -1, fogColor = -1, fog = -1, shadowMap = -1, shadow = -1,
          detail = -1, texture = -1, useTexture = -1, textureScale = -1, lit = -1, surface = -1, layers = -1,
          terrain = -1, wind = -1, reach = -1, grass = -1, shrub = -1, camBasis = -1, tanHalf = -1, zenith = -1,
          cloudColor = -1, clouds = -1, camRight = -1, camUp = -1, fall = -1, box = -1, screen = -1;
    // Needs id to be a linked program, since GL assigns locations at link time. For the arrays
    // (uLayers, uGrass, uShrub) the plain name yields the location of element 0, from which
    // glUniform3fv fills the following ones. A new uniform needs a field above and a lookup here,
    // or it stays at -1 and its value is dropped.
    void Locate() {
        auto at = [this](const char* name) { return glGetUniformLocation(id, name); };
        viewProj = at("uViewProj"), shadowMatrix = at("uShadowMatrix"), shadowOffset = at("uShadowOffset");
        lightDir = at("uLightDir"), lightColor = at("uLightColor"), skyAmbient = at("uSkyAmbient");
        groundAmbient = at("uGroundAmbient"), cameraPos = at("uCameraPos"), fogOn = at("uFogOn");
        fogColor = at("uFogColor"), fog = at("uFog"), shadowMap = at("uShadowMap"), shadow = at("uShadow");
        detail = at("uDetail"), texture = at("uTexture"), useTexture = at("uUseTexture");
        textureScale = at("uTextureScale"), lit = at("uLit"), surface = at("uSurface"), layers = at("uLayers");
        terrain = at("uTerrain"), wind = at("uWind"), reach = at("uReach"), grass = at("uGrass");
        shrub = at("uShrub"), camBasis = at("uCamBasis"), tanHalf = at("uTanHalf"), zenith = at("uZenith");
        cloudColor = at("uCloudColor"), clouds = at("uClouds"), camRight = at("uCamRight"), camUp = at("uCamUp");
        fall = at("uFall"), box = at("uBox"), screen = at("uScreen");
    }
};

// Interleaved position, normal, uv.
constexpr int kMeshStride = 8;
// Per mesh instance: the model matrix's four columns and the colour.
constexpr int kInstanceFloats = 20;
// Texture units: 0 the mesh's own texture, 1 the shadow map, 2 the detail texture.
constexpr int kShadowUnit = 1, kDetailUnit = 2;
// Scales depth along the light into clip space: a point 250 m past the centre lands at 1 and one
// 250 m towards the light at -1. Receivers beyond the far end count as lit, because ShadowFactor
// returns 1 for a depth of 1 or more.
constexpr float kShadowDepthRange = 250;  // metres either side of the shadow box's centre

// Needs the target VAO and the vertex buffer bound, because glVertexAttribPointer records the
// buffer bound at that moment. A vertex takes 32 bytes: position at byte 0, normal at 12, uv at
// 24. Mesh buffers and the line buffer both use this layout and must be filled to match.
void SetMeshLayout() {
    const GLsizei stride = kMeshStride * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
}

// Points the instance attributes (locations 3..7) of the bound VAO at `offset` floats into the
// bound instance buffer.
void SetInstanceLayout(size_t offsetFloats) {
    // GL 3.3 has no base instance for draws, so a batch's start is chosen by moving the attribute
    // pointers. For a batch beginning at float 40, the third instance, the first matrix column is
    // read at byte 160 and the colour at byte 224, with 80 bytes between instances.
    const GLsizei stride = kInstanceFloats * sizeof(float);
    for (int i = 0; i < 5; ++i) {
        glEnableVertexAttribArray(3 + i);
        glVertexAttribPointer(3 + i, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>((offsetFloats + static_cast<size_t>(i) * 4) * sizeof(float)));
        // Advances the attribute once per instance; with the default divisor of 0 the matrix
        // columns would change from vertex to vertex.
        glVertexAttribDivisor(3 + i, 1);
    }
}

// Constant instance attributes for draws without an instance buffer (lines): identity and white.
void SetConstantInstance(const Color& color) {
    // These values reach the shader only where arrays 3 to 7 are disabled in the bound VAO, as
    // they are in lineVao. They belong to the context and not to the VAO, so they are set again
    // before a run of lines is drawn.
    glVertexAttrib4f(3, 1, 0, 0, 0);
    glVertexAttrib4f(4, 0, 1, 0, 0);
    glVertexAttrib4f(5, 0, 0, 1, 0);
    glVertexAttrib4f(6, 0, 0, 0, 1);
    glVertexAttrib4f(7, color.r, color.g, color.b, color.a);
}

float Dot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
// A vector shorter than 1e-9 is left as it is, so there is no division by zero; a caller that
// needs unit length has to rule that case out first, as Render does for the light direction.
void Normalize(float* v) {
    const float l = std::sqrt(Dot(v, v));
    if (l > 1e-9f)
        for (int i = 0; i < 3; ++i) v[i] /= l;
}
// out must be a different array from a and b, since its elements are written while the inputs are
// still being read.
void Cross(const float* a, const float* b, float* out) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// Layer colours of each ground style: ground, patches, rock, hollows; and its plants.
struct GroundLook {
    // Passed to GL as one run of 12 floats for uLayers[4], so the order of the rows is the order
    // of the indices in the terrain shader.
    float layers[4][3];
    // Compared with 1 - n.y, not with an angle. The pair 0.3 to 0.5 means the normal's y falls
    // from 0.7 to 0.5, so rock begins on slopes of about 46 degrees and is complete at 60, give or
    // take the noise the shader adds.
    float rockSlope[2];
    // Two colours per plant, root first and then tip, matching uGrass[2] and uShrub[2].
    float grass[2][3], shrub[2][3];
};
GroundLook LookOf(GroundStyle style) {
    switch (style) {
        case GroundStyle::Snow:
            return {{{0.8f, 0.83f, 0.9f}, {0.7f, 0.75f, 0.84f}, {0.36f, 0.36f, 0.38f}, {0.74f, 0.79f, 0.88f}},
                    {0.3f, 0.5f},
                    {{0.3f, 0.28f, 0.22f}, {0.55f, 0.5f, 0.4f}},
                    {{0.22f, 0.17f, 0.13f}, {0.38f, 0.3f, 0.24f}}};
        case GroundStyle::Desert:
            return {{{0.78f, 0.66f, 0.49f}, {0.68f, 0.54f, 0.4f}, {0.56f, 0.43f, 0.33f}, {0.84f, 0.74f, 0.58f}},
                    {0.25f, 0.45f},
                    {{0.5f, 0.42f, 0.24f}, {0.82f, 0.74f, 0.48f}},
                    {{0.32f, 0.34f, 0.2f}, {0.52f, 0.55f, 0.32f}}};
        // Leaves the switch for the return below, which also serves a value outside the listed
        // styles, so the function has a result for whatever comes in.
        case GroundStyle::Meadow: break;
    }
    return {{{0.36f, 0.55f, 0.24f}, {0.46f, 0.4f, 0.26f}, {0.45f, 0.44f, 0.42f}, {0.27f, 0.46f, 0.2f}},
            {0.3f, 0.5f},
            {{0.16f, 0.3f, 0.08f}, {0.5f, 0.68f, 0.28f}},
            {{0.1f, 0.22f, 0.07f}, {0.26f, 0.44f, 0.16f}}};
}

}  // namespace

// Trades sharpness for speed. A render scale of 0.6 turns a 1920x1080 window into an 1152x648
// world, 36% of the pixels. The shadow box has a radius of 45 * 0.6 = 27 m, so a shadow texel
// covers 54 / 512, about 0.105 m.
RenderQuality RenderQuality::Low() {
    RenderQuality q;
    q.shadowMapSize = 512;
    q.shadowTaps = 1;
    q.shadowDistance = 45;
    q.grassDistance = 16;
    q.grassDensity = 0.7f;
    q.minPixels = 1.2f;
    q.snowFlakes = 900;
    q.cloudDetail = false;
    q.renderScale = 0.6f;
    return q;
}
// Shadow texels come out finer than in Low although they span a larger area: the radius is 70 *
// 0.6 = 42 m, giving 84 / 1024, about 0.082 m. The world is drawn with 64% of the window's pixels.
RenderQuality RenderQuality::Medium() {
    RenderQuality q;
    q.shadowMapSize = 1024;
    q.shadowTaps = 1;
    q.shadowDistance = 70;
    q.grassDistance = 24;
    q.grassDensity = 0.9f;
    q.minPixels = 0.8f;
    q.snowFlakes = 1600;
    q.cloudDetail = true;
    q.renderScale = 0.8f;
    return q;
}
// High is whatever the defaults of RenderQuality are, so changing a default changes this preset,
// along with fields that Low and Medium leave unset.
RenderQuality RenderQuality::High() { return RenderQuality{}; }

// Holds the GL names and the buffers that live from frame to frame. A name of 0 means not created,
// which the glDelete calls ignore, so an Impl abandoned halfway through Create can be destroyed in
// the same way as a complete one.
struct FrameRenderer::Impl {
    Program mesh, terrain, plants, sky, snow, depth, ui, skinned;
    GLuint uiVao = 0, uiVbo = 0;
    GLuint lineVao = 0, lineVbo = 0;
    GLuint emptyVao = 0;
    GLuint instanceVbo = 0, plantVbo = 0, snowVbo = 0, snowQuadVbo = 0, snowVao = 0;
    GLuint whiteTexture = 0;
    // EnsureShadowMap makes the first two on demand. noShadowTexture is bound in their place when
    // a frame has no shadows, because the shadow sampler needs a depth texture with comparison
    // turned on behind it.
    GLuint shadowFbo = 0, shadowTexture = 0, noShadowTexture = 0;
    // The size the map really has, or 0 when there is none or the last attempt failed. Render
    // takes the viewport and the texel size for the shader from it.
    int shadowSize = 0;
    GLuint sceneFbo = 0, sceneColor = 0, sceneDepth = 0;  // the world below full size
    int sceneWidth = 0, sceneHeight = 0;
    std::shared_ptr<TextureData> detail;
    std::shared_ptr<const MeshData> tuft, shrub;
    // Keyed by the mesh's id. Upload hands out pointers to the values; they survive later
    // insertions because unordered_map does not move its elements when it grows. Erasing does
    // invalidate them, so CollectGarbage runs at the start of Render, before pointers are taken.
    std::unordered_map<uint64_t, GpuMesh> meshes;
    std::unordered_map<uint64_t, GpuTexture> textures;
    std::vector<UiVertex> uiVertices;
    std::vector<UiBatch> uiBatches;
    std::vector<float> lineVertices;

    // Per frame, kept to reuse their memory.
    struct Pending {
        // Points into the frame's own list of meshes and is therefore good just for the Render
        // call that filled it. The lists are cleared before they are used again.
        const MeshDraw* draw;
        const GpuMesh* gpu;
        GLuint texture;
        bool mirrored;
        // Squared distance from the eye to the centre of the bounding sphere. Squares order the
        // same way as distances, so the sorts need no root.
        float distance2;
    };
    struct Batch {
        const MeshDraw* draw;  // the first of the run: texture, surface and flags
        const GpuMesh* gpu;
        GLuint texture;
        bool mirrored;
        // Where the batch starts in instances, counted in floats and not in instances: the second
        // instance is at 20.
        size_t firstFloat;
        int count;
        float nearest;  // squared distance of its nearest instance
    };
    std::vector<Pending> opaque, transparent, casters;
    std::vector<Batch> opaqueBatches, casterBatches;
    // Indices into opaqueBatches in drawing order, so that sorting moves small numbers and leaves
    // the batches in place.
    std::vector<size_t> order;
    // Instance data of the whole frame in one array: opaque batches first, then shadow casters,
    // then the transparent meshes. It goes to the GPU once, and the draws pick their part by
    // offset.
    std::vector<float> instances;

    // Plants: scattered again when the eye has moved far enough or the ground or quality changed.
    std::vector<Vegetation::Instance> plantsScattered;
    // Eight floats per plant, the tufts before the shrubs, in the order the plant shader reads
    // them as aPlace and aLook.
    std::vector<float> plantData;
    int tuftCount = 0, shrubCount = 0;
    // Far outside a usable position, so the first comparison with the eye exceeds the limit and
    // causes a scatter.
    float plantX = 1e30f, plantZ = 1e30f;
    uint64_t plantRevision = ~0ull;
    // Kept to compare identity and not dereferenced; it holds no ownership of the height data.
    const void* plantHeights = nullptr;
    float plantDistance = -1, plantDensity = -1;
    GroundStyle plantStyle = GroundStyle::Meadow;
    // How many flakes have seeds in snowVbo. It grows to the largest number asked for and does not
    // shrink, so lighter snow draws a part of the same buffer.
    int snowCount = 0;

    // The GL context that created these objects must be current here. Members that were not
    // created are 0 and pass through the delete calls without effect.
    ~Impl() {
        for (auto& [id, m] : meshes) Free(m);
        for (auto& [id, t] : textures) glDeleteTextures(1, &t.name);
        glDeleteTextures(1, &whiteTexture);
        glDeleteTextures(1, &shadowTexture);
        glDeleteTextures(1, &noShadowTexture);
        glDeleteFramebuffers(1, &shadowFbo);
        glDeleteFramebuffers(1, &sceneFbo);
        GLuint renderbuffers[] = {sceneColor, sceneDepth};
        glDeleteRenderbuffers(2, renderbuffers);
        GLuint buffers[] = {uiVbo, lineVbo, instanceVbo, plantVbo, snowVbo, snowQuadVbo};
        glDeleteBuffers(6, buffers);
        GLuint arrays[] = {uiVao, lineVao, emptyVao, snowVao};
        glDeleteVertexArrays(4, arrays);
        for (Program* p : {&mesh, &terrain, &plants, &sky, &snow, &depth, &ui, &skinned}) glDeleteProgram(p->id);
    }

    // Resetting the struct clears vao, which Upload reads as a sign to create the objects again.
    static void Free(GpuMesh& m) {
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
        glDeleteVertexArrays(1, &m.vao);
        m = GpuMesh{};
    }

    // Drops GPU copies whose source is gone.
    void CollectGarbage() {
        // The iterator comes from erase when an entry goes and is advanced by hand otherwise;
        // incrementing an erased iterator would be undefined behaviour.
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
        // Creates an empty entry on first sight. A reference is kept because the function returns
        // the entry's address, which the pending draws hold for the rest of the frame.
        GpuMesh& g = meshes[mesh->id()];
        // A different object under a reused id (a moved-from mesh) is uploaded afresh too.
        bool same = !g.source.owner_before(mesh) && !mesh.owner_before(g.source) && g.vao;
        // The early way out for the usual frame: same owner, same version, nothing to send.
        // Ownership is compared rather than the address, which also works when the old source has
        // already expired.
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
            // Missing normals become straight up and missing uvs zero, so a mesh with just
            // positions still fills the full 8 floats per vertex that the layout demands.
            MeshData::Float3 n = i < mesh->normals.size() ? mesh->normals[i] : MeshData::Float3{0, 1, 0};
            MeshData::Float2 uv = i < mesh->uvs.size() ? mesh->uvs[i] : MeshData::Float2{0, 0};
            data.insert(data.end(), {p[0], p[1], p[2], n[0], n[1], n[2], uv[0], uv[1]});
        }
        // Indices past the vertex array would read out of bounds on the GPU; drop such triangles.
        std::vector<uint32_t> indices;
        indices.reserve(mesh->indices.size());
        // Steps by whole triangles, so one or two indices left at the end are ignored: 7 indices
        // give 2 triangles. An index equal to the vertex count is already out of range, hence the
        // strict comparison.
        for (size_t i = 0; i + 2 < mesh->indices.size(); i += 3) {
            uint32_t a = mesh->indices[i], b = mesh->indices[i + 1], c = mesh->indices[i + 2];
            if (a < mesh->positions.size() && b < mesh->positions.size() && c < mesh->positions.size())
                indices.insert(indices.end(), {a, b, c});
        }
        // The VAO has to be bound before the index buffer, because the element buffer binding is
        // stored in the VAO. Unbinding it at the end keeps a later index buffer bind from changing
        // this mesh.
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

    // Returns the GL name without promising that the texture is bound: a cached one comes back at
    // once, and a null or empty one gives the white texture. Callers bind the result themselves.
    // When pixels are sent, the binding of the active texture unit is replaced.
    GLuint Upload(const std::shared_ptr<const TextureData>& texture) {
        if (!texture || texture->width() <= 0 || texture->height() <= 0) return whiteTexture;
        GpuTexture& g = textures[texture->id()];
        if (g.name && g.version == texture->version() && !g.source.expired()) return g.name;
        if (!g.name) glGenTextures(1, &g.name);
        g.source = texture;
        g.version = texture->version();
        glBindTexture(GL_TEXTURE_2D, g.name);
        // Rows are tightly packed. With GL's default alignment of 4, a one-channel image 5 pixels
        // wide would be read as 8 bytes per row and come out sheared.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        bool rgba = texture->format() == TextureData::Format::Rgba8;
        glTexImage2D(GL_TEXTURE_2D, 0, rgba ? GL_RGBA8 : GL_R8, texture->width(), texture->height(), 0,
                     rgba ? GL_RGBA : GL_RED, GL_UNSIGNED_BYTE, texture->pixels().data());
        if (!rgba) {
            // Coverage atlases read as white with the coverage in alpha, so one shader tints both.
            const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
            glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
        }
        GLint wrap = texture->repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        // Mipmaps are made for filtered colour images and not for coverage atlases or
        // nearest-filtered textures. The minification filter below must follow the same choice: a
        // mipmap filter on a texture with a single level makes it incomplete, and it would sample
        // as black.
        bool mip = rgba && texture->linearFilter;
        if (mip) glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                        mip ? GL_LINEAR_MIPMAP_LINEAR : (texture->linearFilter ? GL_LINEAR : GL_NEAREST));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, texture->linearFilter ? GL_LINEAR : GL_NEAREST);
        if (texture->releaseAfterUpload) texture->ReleasePixels();  // uploaded once per TextureData
        return g.name;
    }

    static GLuint MakeDepthTexture(int size) {
        GLuint t = 0;
        glGenTextures(1, &t);
        glBindTexture(GL_TEXTURE_2D, t);
        // Storage with no initial pixels, to be filled by rendering when used as a shadow map.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                     nullptr);
        // Linear filtering together with comparison makes the hardware compare neighbouring texels
        // and blend the results, which is the soft edge a single tap gets in ShadowFactor.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Required for a sampler2DShadow. With LEQUAL a lookup yields 1, lit, where the point is
        // no farther from the light than the stored depth, and 0 where something nearer was drawn.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        return t;
    }

    // The shadow map's texture and framebuffer at `size` (made again when the size changes).
    bool EnsureShadowMap(int size) {
        // Returns without touching GL while the size holds. Otherwise the old pair is deleted and
        // rebuilt, and the framebuffer binding ends up at 0, so the caller has to bind its own
        // target again before drawing.
        if (size == shadowSize && shadowFbo) return true;
        glDeleteTextures(1, &shadowTexture);
        glDeleteFramebuffers(1, &shadowFbo);
        shadowTexture = MakeDepthTexture(size);
        glGenFramebuffers(1, &shadowFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture, 0);
        // A depth-only framebuffer: with no colour attachment, the draw and read buffers are set
        // to none so that the completeness check does not expect one.
        const GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // After a failure the size stays 0, so the next call with a real size tries again instead
        // of trusting an unusable framebuffer.
        shadowSize = ok ? size : 0;
        return ok;
    }

    // A framebuffer of width x height for the world drawn below the window's size.
    bool EnsureSceneTarget(int width, int height) {
        // The objects are created once; a new size just gives the two renderbuffers new storage
        // and attaches them again.
        if (sceneFbo && width == sceneWidth && height == sceneHeight) return true;
        if (!sceneFbo) {
            glGenFramebuffers(1, &sceneFbo);
            glGenRenderbuffers(1, &sceneColor);
            glGenRenderbuffers(1, &sceneDepth);
        }
        glBindRenderbuffer(GL_RENDERBUFFER, sceneColor);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, sceneColor);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth);
        const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // Zero cannot match a requested size, which is at least 1 x 1, so an incomplete target is
        // not taken for a usable one on the next call.
        sceneWidth = ok ? width : 0;
        sceneHeight = ok ? height : 0;
        return ok;
    }

    // Sorts pending draws into runs that one instanced call draws, writing their instance data.
    void MakeBatches(std::vector<Pending>& list, std::vector<Batch>& out, bool depthOnly) {
        // Two draws can share one call if nothing but matrix and colour differs, so the key lists
        // the rest of the state drawMeshBatch sets. The depth pass uses neither textures nor
        // lighting and draws both sides of triangles, so those parts are made equal and more
        // casters fall into a run. State added to drawMeshBatch per draw belongs in this key too,
        // or it would be taken from the first mesh of a run.
        auto key = [depthOnly](const Pending& p) {
            const int program = p.draw->surface == MeshDraw::Surface::Terrain ? 1 : 0;
            return std::make_tuple(program, p.gpu, depthOnly ? 0u : p.texture, depthOnly ? false : p.mirrored,
                                   depthOnly ? 0 : static_cast<int>(p.draw->surface), depthOnly ? true : p.draw->lit,
                                   depthOnly ? 0.0f : p.draw->textureScale[0], depthOnly ? 0.0f : p.draw->textureScale[1]);
        };
        // Brings equal keys next to each other, which the single pass below depends on. Three
        // trees with the same mesh and look become one batch with a count of 3 and 60 floats of
        // instance data.
        std::sort(list.begin(), list.end(), [&](const Pending& a, const Pending& b) { return key(a) < key(b); });
        for (size_t i = 0; i < list.size(); ++i) {
            const Pending& p = list[i];
            if (i == 0 || key(list[i - 1]) != key(p))
                out.push_back({p.draw, p.gpu, p.texture, p.mirrored, instances.size(), 0, p.distance2});
            // The new batch above starts with a count of 0 and is counted here like the others.
            // Its offset was taken from instances before AppendInstance below adds to it, so the
            // two must stay in this order.
            ++out.back().count;
            out.back().nearest = std::min(out.back().nearest, p.distance2);
            AppendInstance(*p.draw);
        }
    }

    // Adds 16 floats of matrix and 4 of colour. The sum has to equal kInstanceFloats, which sets
    // the stride of the attributes and the step used for transparent meshes.
    void AppendInstance(const MeshDraw& m) {
        instances.insert(instances.end(), std::begin(m.model.m), std::end(m.model.m));
        instances.insert(instances.end(), {m.color.r, m.color.g, m.color.b, m.color.a});
    }
};

// Allocates the empty Impl and makes no GL calls; Create does the GL work, where it can report a
// failure.
FrameRenderer::FrameRenderer() : impl_(std::make_unique<Impl>()) {}
// Defaulted here rather than in the header because destroying a unique_ptr needs the complete
// type, and Impl is defined in this source file.
FrameRenderer::~FrameRenderer() = default;

// Returns a ready renderer or null, with the reason in error if the caller passed one. A context
// must be current on the calling thread; glGetString returning null is taken as the sign that
// there is none.
std::unique_ptr<FrameRenderer> FrameRenderer::Create(std::string* error) {
    const GLubyte* version = glGetString(GL_VERSION);
    if (!version) {
        if (error) *error = "no current OpenGL context";
        return nullptr;
    }
    std::unique_ptr<FrameRenderer> r(new FrameRenderer());
    Impl& d = *r->impl_;
    std::string log;
    struct Build {
        Program* program;
        const char* defines;
        const char* vs;
        const char* fs;
        bool lighting;
    };
    // The define column turns one mesh vertex shader into several programs, so a change to
    // kMeshVertex affects the mesh, terrain, depth and skinned entries at once. The defines end in
    // a line break because the shader text follows them directly.
    const Build builds[] = {
        {&d.mesh, "", kMeshVertex, kMeshFragment, true},
        {&d.terrain, "#define TERRAIN\n", kMeshVertex, kTerrainFragment, true},
        {&d.depth, "#define DEPTH_ONLY\n", kMeshVertex, kDepthFragment, false},
        {&d.plants, "", kPlantVertex, kPlantFragment, true},
        {&d.sky, "", kSkyVertex, kSkyFragment, true},
        {&d.snow, "", kSnowVertex, kSnowFragment, true},
        {&d.ui, "", kUiVertex, kUiFragment, false},
        // Built now so a mistake in it shows at start-up; skinned meshes draw with it.
        {&d.skinned, "#define SKINNED\n#define MAX_JOINTS 48\n", kMeshVertex, kMeshFragment, true},
    };
    // Stops at the first program that fails. Returning destroys r, whose Impl deletes the programs
    // linked so far. Locations are looked up here, once per program, so drawing needs no lookups
    // by name.
    for (const Build& b : builds) {
        b.program->id = Link(b.defines, b.vs, b.fs, b.lighting, &log);
        if (!b.program->id) {
            if (error) *error = "shader build failed: " + log;
            return nullptr;
        }
        b.program->Locate();
    }

    // The VAO remembers both the attribute layout and the buffer it reads from, so the UI pass
    // just refills uiVbo. The pointers require x and y, u and v, and the four colour components to
    // be consecutive floats in UiVertex.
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

    // Holds no attributes. The sky builds its triangle from gl_VertexID, but a core profile still
    // refuses to draw without a bound VAO.
    glGenVertexArrays(1, &d.emptyVao);
    glGenBuffers(1, &d.instanceVbo);
    glGenBuffers(1, &d.plantVbo);

    // Snow: one quad, instanced per flake.
    glGenVertexArrays(1, &d.snowVao);
    glGenBuffers(1, &d.snowQuadVbo);
    glGenBuffers(1, &d.snowVbo);
    glBindVertexArray(d.snowVao);
    glBindBuffer(GL_ARRAY_BUFFER, d.snowQuadVbo);
    const float quad[] = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, -1, 0, 1, 1, 0, -1, 1, 0};
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
    // The binding changes between the two pointer calls: attribute 0 stays tied to the quad's
    // buffer and attribute 3 reads the seeds, one set of four per flake.
    glBindBuffer(GL_ARRAY_BUFFER, d.snowVbo);
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
    glVertexAttribDivisor(3, 1);
    glBindVertexArray(0);

    glGenTextures(1, &d.whiteTexture);
    glBindTexture(GL_TEXTURE_2D, d.whiteTexture);
    const uint8_t white[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Bound in place of the shadow map when there is none, so the shadow sampler always reads a
    // depth texture (cleared to the far plane: nothing in shadow).
    d.noShadowTexture = Impl::MakeDepthTexture(1);

    d.detail = Vegetation::DetailTexture(256, 7);
    // Bilinear within the nearest mip level: most of the screen samples it, and the software
    // renderer pays for every fetch.
    glBindTexture(GL_TEXTURE_2D, d.Upload(d.detail));
    // Overrides the filter Upload has just set. Upload would set its own again on a re-upload, so
    // this lasts as long as the version of detail stays the same.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    // Owned by Impl, so the weak sources of their GPU copies do not expire and the copies stay
    // cached for the renderer's whole life.
    d.tuft = std::make_shared<const MeshData>(Vegetation::GrassTuft());
    d.shrub = std::make_shared<const MeshData>(Vegetation::Shrub());
    return r;
}

// Works in a fixed order: choose the target, sort the meshes into lists, send the instance data,
// draw the shadow map, then solid things, the sky, blended things, lines and finally the UI. Later
// steps rely on GL state left by earlier ones, such as depth testing and culling, so a step that
// changes state puts it back. The frame is read during the call; raw pointers into it are not used
// afterwards.
void FrameRenderer::Render(const RenderFrame& frame, int width, int height) {
    Impl& d = *impl_;
    stats_ = RenderStats{};
    // A minimised window can report 0; at least 1 keeps the aspect ratio and the UI scale from
    // dividing by zero.
    width = std::max(width, 1);
    height = std::max(height, 1);
    d.CollectGarbage();
    while (glGetError() != GL_NO_ERROR) {
    }  // errors from before this frame are not ours

    // The world's own framebuffer when it is drawn below full size.
    const float scale = frame.drawScene ? std::clamp(frame.quality.renderScale, 0.25f, 1.0f) : 1.0f;
    // At a scale of 0.6 a window of 1920x1080 gives 1152x648. Rounding can make a tiny window come
    // out at its own size, and then no separate target is used.
    const int sceneW = std::max(1, static_cast<int>(std::lround(static_cast<float>(width) * scale)));
    const int sceneH = std::max(1, static_cast<int>(std::lround(static_cast<float>(height) * scale)));
    // If the smaller target cannot be made, scaled is false and the world goes straight to the
    // window at full size.
    const bool scaled = (sceneW != width || sceneH != height) && d.EnsureSceneTarget(sceneW, sceneH);
    const GLuint sceneTarget = scaled ? d.sceneFbo : 0;
    const int viewW = scaled ? sceneW : width, viewH = scaled ? sceneH : height;

    glBindFramebuffer(GL_FRAMEBUFFER, sceneTarget);
    glViewport(0, 0, viewW, viewH);
    // glClear obeys both the scissor rectangle and the depth mask, so state left over from
    // elsewhere could otherwise leave parts of the picture or the depth uncleared.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(frame.clearColor.r, frame.clearColor.g, frame.clearColor.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    if (frame.drawScene) {
        const RenderCamera& cam = frame.camera;
        const RenderQuality& q = frame.quality;
        // A camera without an aspect of its own takes the window's. The full size is used even
        // when the world is drawn smaller, so rounding of the scaled size does not stretch the
        // picture.
        float aspect = cam.aspect > 0 ? cam.aspect : static_cast<float>(width) / static_cast<float>(height);
        CameraMath::Matrix view =
            CameraMath::View(ToVec(cam.position), {cam.rotation.x, cam.rotation.y, cam.rotation.z, cam.rotation.w});
        CameraMath::Matrix proj = CameraMath::Perspective(cam.fieldOfView, aspect, cam.nearClip, cam.farClip);
        CameraMath::Matrix viewProj = CameraMath::Multiply(proj, view);
        CameraMath::Frustum frustum = CameraMath::FrustumOf(viewProj);
        const Vector3 camRight = cam.rotation * Vector3(1, 0, 0);
        const Vector3 camUp = cam.rotation * Vector3(0, 1, 0);
        const Vector3 camForward = cam.rotation * Vector3(0, 0, 1);
        // The clamp keeps the angle off 0 and 180 degrees, where the tangent would be 0 or grow
        // without bound and the division below would fail. For 60 degrees the result is about
        // 0.577.
        const float tanHalf = std::tan(std::clamp(cam.fieldOfView, 1.0f, 179.0f) * 0.5f * 3.14159265f / 180.0f);
        // Uses the window's height and not the scaled one, so the choice of which small meshes to
        // drop does not depend on the render scale. At 1080 pixels and 60 degrees it is 540 /
        // 0.577, about 935.
        const float focal = static_cast<float>(height) * 0.5f / tanHalf;  // pixels per metre at 1 m

        const auto& l = frame.light;
        float dir[3] = {l.direction.x, l.direction.y, l.direction.z};
        // A direction of practically zero length cannot be normalised; the light then shines
        // straight down.
        if (Dot(dir, dir) > 1e-12f) {
            Normalize(dir);
        } else {
            dir[0] = 0, dir[1] = -1, dir[2] = 0;
        }
        const float lightColor[3] = {l.color.r * l.intensity, l.color.g * l.intensity, l.color.b * l.intensity};
        // Hemisphere ambient: a little more than the light's ambient from the sky, less (and warmer)
        // bounced up from the ground.
        const float skyLift = 1.08f;
        float groundTint[3] = {0.72f, 0.68f, 0.62f};
        if (frame.ground.heights) {
            // Snow and sand throw back more light than a meadow.
            const GroundLook ground = LookOf(frame.ground.style);
            // For the meadow's red this gives 0.45 + 0.5 * 0.36 = 0.63, for snow 0.45 + 0.5 * 0.8
            // = 0.85.
            for (int i = 0; i < 3; ++i) groundTint[i] = 0.45f + 0.5f * ground.layers[0][i];
        }

        // ---- what is seen, what casts shadows
        const bool shadows = q.shadowMapSize > 0 && dir[1] < -0.05f && d.EnsureShadowMap(q.shadowMapSize);
        // The shadow box: a square in the light's view around the part of the view near the eye,
        // moved in whole texels so shadow edges do not crawl as the eye turns.
        float lr[3], lu[3];
        {
            float up[3] = {0, 1, 0};
            // With the light almost vertical, its cross product with the y axis would be close to
            // zero and give no usable direction, so the x axis takes over as the reference.
            if (std::fabs(dir[1]) > 0.99f) up[0] = 1, up[1] = 0;
            Cross(up, dir, lr);
            Normalize(lr);
            Cross(dir, lr, lu);
        }
        // The centre lies 0.4 of the shadow distance ahead of the eye and the radius is 0.6 of it.
        // With a distance of 45 m and a light square to the view, the box reaches from 9 m behind
        // the eye to 45 m ahead.
        const float shadowRadius = q.shadowDistance * 0.6f;
        const float centre[3] = {cam.position.x + camForward.x * q.shadowDistance * 0.4f,
                                 cam.position.y + camForward.y * q.shadowDistance * 0.4f,
                                 cam.position.z + camForward.z * q.shadowDistance * 0.4f};
        const float texel = 2 * shadowRadius / static_cast<float>(std::max(q.shadowMapSize, 1));
        // Rounds down to a multiple of the texel size along the light's own axes. With texels of
        // 0.1 m, a centre at 3.27 and one at 3.21 both become 3.2, and the map does not shift
        // between them.
        const float sx = std::floor(Dot(centre, lr) / texel) * texel;
        const float sy = std::floor(Dot(centre, lu) / texel) * texel;
        const float sz = Dot(centre, dir);
        CameraMath::Matrix lightMatrix{};  // world to the light's clip space
        // Written by hand in column order, with element c * 4 + row: the rows are the light's
        // right, up and forward axes, scaled so the box fills -1 to 1. Depth grows along the
        // light's direction, so what is nearer the sun gets the smaller value that LEQUAL keeps.
        for (int c = 0; c < 3; ++c) {
            lightMatrix[c * 4 + 0] = lr[c] / shadowRadius;
            lightMatrix[c * 4 + 1] = lu[c] / shadowRadius;
            lightMatrix[c * 4 + 2] = dir[c] / kShadowDepthRange;
        }
        lightMatrix[12] = -sx / shadowRadius;
        lightMatrix[13] = -sy / shadowRadius;
        lightMatrix[14] = -sz / kShadowDepthRange;
        lightMatrix[15] = 1;
        CameraMath::Matrix shadowMatrix = lightMatrix;  // to shadow map coordinates 0..1
        // Computes 0.5 * value + 0.5 * w for x, y and z, which moves -1 to 0 and 1 to 1. Rendering
        // into the map needs clip space and reading it needs texture coordinates, hence two
        // matrices.
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 3; ++r) shadowMatrix[c * 4 + r] = 0.5f * lightMatrix[c * 4 + r] + 0.5f * lightMatrix[c * 4 + 3];

        d.opaque.clear();
        d.transparent.clear();
        d.casters.clear();
        for (const MeshDraw& m : frame.meshes) {
            // Drops meshes that would leave no mark before work is spent on them: nothing to draw,
            // no indices, or fully transparent.
            if (!m.mesh || m.mesh->indices.empty() || m.color.a <= 0.0f) continue;
            CameraMath::Vec3 c;
            float r;
            CameraMath::TransformSphere(ToMatrix(m.model), m.mesh->sphereCenter, m.mesh->sphereRadius, &c, &r);
            const float dx = c[0] - cam.position.x, dy = c[1] - cam.position.y, dz = c[2] - cam.position.z;
            const float distance2 = dx * dx + dy * dy + dz * dz;
            const bool opaque = m.color.a >= 0.999f;
            // Tests the sphere against the square of the shadow box in the light's view and not
            // against the camera, so a tree behind the eye can still throw its shadow into the
            // picture. Transparent meshes and the terrain cast none, though the terrain still
            // receives shadows.
            const bool caster = shadows && opaque && m.castShadows && m.surface != MeshDraw::Surface::Terrain &&
                                std::fabs(Dot(c.data(), lr) - sx) < shadowRadius + r &&
                                std::fabs(Dot(c.data(), lu) - sy) < shadowRadius + r;
            // Drops a mesh whose radius covers fewer than minPixels pixels. With a focal value of
            // 935, a radius of 0.1 m at 100 m is 0.94 pixels: below the 1.2 of Low, above the 0.8
            // of Medium. The first condition exempts a sphere that contains the eye.
            const bool tooSmall = distance2 > r * r && r * focal < q.minPixels * std::sqrt(distance2);
            const bool seen = !tooSmall && frustum.Intersects(c, r);
            if (!seen && !caster) {
                ++stats_.meshesCulled;
                continue;
            }
            // Runs after the culling test, so a mesh is not sent to the GPU until it is first seen
            // or casts a shadow.
            const GpuMesh* g = d.Upload(m.mesh);
            const GLuint texture = d.Upload(m.texture);
            // A negative determinant means the model matrix mirrors the mesh, which reverses the
            // winding of its triangles. The flag ends up in glFrontFace, so mirrored and plain
            // copies cannot share a batch.
            const bool mirrored = CameraMath::Determinant3(ToMatrix(m.model)) < 0;
            if (caster) d.casters.push_back({&m, g, texture, mirrored, distance2});
            // A mesh can be in both the caster list and a visible one. One that is here for its
            // shadow alone still counts as culled, since the statistic refers to the main view.
            if (!seen) {
                ++stats_.meshesCulled;
                continue;
            }
            (opaque ? d.opaque : d.transparent).push_back({&m, g, texture, mirrored, distance2});
        }
        // Blending gives the right result when far surfaces are drawn first. The stable sort keeps
        // meshes at equal distance in the frame's order, so they do not swap from one frame to the
        // next.
        std::stable_sort(d.transparent.begin(), d.transparent.end(),
                         [](const Impl::Pending& a, const Impl::Pending& b) { return a.distance2 > b.distance2; });
        // instances must be emptied together with the batch lists, because the batches hold
        // offsets into it.
        d.instances.clear();
        d.opaqueBatches.clear();
        d.casterBatches.clear();
        d.MakeBatches(d.opaque, d.opaqueBatches, false);
        d.MakeBatches(d.casters, d.casterBatches, true);
        const size_t transparentFirst = d.instances.size();
        // Appended in sorted order, one instance per mesh. The transparent pass walks the same
        // list and advances its offset in step, so the list must not be reordered in between.
        for (const Impl::Pending& p : d.transparent) d.AppendInstance(*p.draw);
        // One upload for the whole frame, made after the last instance has been appended. The
        // shadow pass and the main passes read different parts of this buffer.
        glBindBuffer(GL_ARRAY_BUFFER, d.instanceVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.instances.size() * sizeof(float)), d.instances.data(),
                     GL_STREAM_DRAW);

        // Points the mesh's VAO at its part of the instance buffer and draws. The pointers are set
        // for each batch because the same mesh can appear in several, for instance as caster and
        // as visible mesh. With main false, for the shadow pass, just the draw call is counted and
        // not the meshes and triangles.
        auto drawBatch = [&](const GpuMesh* g, size_t firstFloat, int count, bool main) {
            glBindVertexArray(g->vao);
            glBindBuffer(GL_ARRAY_BUFFER, d.instanceVbo);
            SetInstanceLayout(firstFloat);
            glDrawElementsInstanced(GL_TRIANGLES, g->indexCount, GL_UNSIGNED_INT, nullptr, count);
            ++stats_.drawCalls;
            if (main) {
                stats_.meshesDrawn += count;
                stats_.triangles += static_cast<size_t>(g->indexCount / 3) * static_cast<size_t>(count);
            }
        };

        // ---- the shadow map
        if (shadows) {
            glBindFramebuffer(GL_FRAMEBUFFER, d.shadowFbo);
            glViewport(0, 0, d.shadowSize, d.shadowSize);
            glClear(GL_DEPTH_BUFFER_BIT);
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GL_LEQUAL);
            glDisable(GL_CULL_FACE);  // thin parts (leaves, boards) cast from either side
            glEnable(GL_POLYGON_OFFSET_FILL);
            // Pushes the stored depth slightly away from the light, more on surfaces at a steep
            // angle to it, so that a surface does not shadow itself in stripes. The offset along
            // the normal in the vertex shaders works towards the same end.
            glPolygonOffset(1.5f, 3.0f);
            glUseProgram(d.depth.id);
            glUniformMatrix4fv(d.depth.viewProj, 1, GL_FALSE, lightMatrix.data());
            for (const Impl::Batch& b : d.casterBatches) drawBatch(b.gpu, b.firstFloat, b.count, false);
            stats_.shadowCasters = static_cast<int>(d.casters.size());
            glDisable(GL_POLYGON_OFFSET_FILL);
            // The target has to be bound again because the shadow pass, and a rebuild of the map
            // in EnsureShadowMap, both change the framebuffer. The viewport is that of the map
            // until the next line.
            glBindFramebuffer(GL_FRAMEBUFFER, sceneTarget);
            glViewport(0, 0, viewW, viewH);
        }

        // ---- uniforms every lit program shares
        glActiveTexture(GL_TEXTURE0 + kShadowUnit);
        glBindTexture(GL_TEXTURE_2D, shadows ? d.shadowTexture : d.noShadowTexture);
        glActiveTexture(GL_TEXTURE0 + kDetailUnit);
        // Upload can bind a texture on the active unit, so it is called with the detail unit
        // active and leaves the other two alone.
        glBindTexture(GL_TEXTURE_2D, d.Upload(d.detail));
        // The per-mesh textures go to unit 0, and the glBindTexture calls further down assume that
        // it is the active one.
        glActiveTexture(GL_TEXTURE0);
        const float fogFar = cam.farClip;
        // Writes the values that the lit programs have in common. glUseProgram has to come first
        // because glUniform acts on the program in use; uniforms that a program lacks are at -1
        // and are skipped by GL.
        auto setCommon = [&](const Program& p) {
            glUseProgram(p.id);
            glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, viewProj.data());
            glUniformMatrix4fv(p.shadowMatrix, 1, GL_FALSE, shadowMatrix.data());
            // The lookup point is moved by one and a half shadow texels, about 0.16 m with the Low
            // preset, so a larger or coarser map automatically gets a larger offset.
            glUniform1f(p.shadowOffset, texel * 1.5f);
            glUniform3fv(p.lightDir, 1, dir);
            glUniform3fv(p.lightColor, 1, lightColor);
            glUniform3f(p.skyAmbient, l.ambient.r * skyLift, l.ambient.g * skyLift, l.ambient.b * skyLift);
            glUniform3f(p.groundAmbient, l.ambient.r * groundTint[0], l.ambient.g * groundTint[1],
                        l.ambient.b * groundTint[2]);
            glUniform3f(p.cameraPos, cam.position.x, cam.position.y, cam.position.z);
            glUniform1i(p.fogOn, frame.fog.enabled ? 1 : 0);
            glUniform3f(p.fogColor, frame.fog.color.r, frame.fog.color.g, frame.fog.color.b);
            // Four values in one vector: density picks the formula in FogOf (above 0 exponential,
            // otherwise linear from start to end). The far plane lets the exponential haze close
            // completely at 98% of it, which hides where the world is cut off.
            glUniform4f(p.fog, frame.fog.density, frame.fog.start, frame.fog.end, fogFar);
            glUniform1i(p.shadowMap, kShadowUnit);
            // A tap count of 0 makes ShadowFactor return 1 before it reads the map, so the same
            // shaders run with and without shadows.
            glUniform4f(p.shadow, shadows ? static_cast<float>(q.shadowTaps) : 0.0f,
                        1.0f / static_cast<float>(std::max(d.shadowSize, 1)), 0, 0);
            glUniform1i(p.detail, kDetailUnit);
            glUniform1i(p.texture, 0);
        };

        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glDisable(GL_BLEND);

        // ---- opaque meshes and the terrain, in instanced batches
        const GroundLook look = LookOf(frame.ground.style);
        // The program whose shared uniforms were set last through this path, so they are not sent
        // again for each batch. A pass that switches programs must store its own here, as plants,
        // sky and snow do; otherwise the next mesh would set its uniforms while another program is
        // in use.
        const Program* current = nullptr;
        auto drawMeshBatch = [&](const MeshDraw& m, const GpuMesh* g, GLuint texture, bool mirrored, size_t first,
                                 int count) {
            const Program& p = m.surface == MeshDraw::Surface::Terrain ? d.terrain : d.mesh;
            if (current != &p) {
                current = &p;
                setCommon(p);
                if (&p == &d.terrain) {
                    // Set just when the terrain program takes over, because these values come from
                    // the frame's ground and are the same for its batches. The minimum height span
                    // of 0.1 keeps flat ground from collapsing the range the shader divides by.
                    glUniform3fv(p.layers, 4, &look.layers[0][0]);
                    const float base = frame.ground.origin.y;
                    glUniform4f(p.terrain, base, base + std::max(frame.ground.maxHeight, 0.1f), look.rockSlope[0],
                                look.rockSlope[1]);
                }
            }
            // These can differ from batch to batch within one program, so they are sent each time.
            // The numbers behind MeshDraw::Surface must match the shader's 1 for bark and 2 for
            // leaves.
            if (&p == &d.mesh) {
                glUniform1i(p.lit, m.lit ? 1 : 0);
                glUniform1i(p.useTexture, m.texture ? 1 : 0);
                glUniform2f(p.textureScale, m.textureScale[0], m.textureScale[1]);
                glUniform1i(p.surface, static_cast<int>(m.surface));
            }
            glBindTexture(GL_TEXTURE_2D, texture);
            // Our meshes wind clockwise seen from the front; a mirrored model matrix flips that.
            glFrontFace(mirrored ? GL_CCW : GL_CW);
            drawBatch(g, first, count, true);
        };
        // Near things first (the rifle, the hide), so the depth test spares the pixels behind them;
        // the terrain, which covers most of the screen and costs most per pixel, after the plants.
        d.order.clear();
        for (size_t i = 0; i < d.opaqueBatches.size(); ++i) d.order.push_back(i);
        // Where one of the two is terrain, the other goes first; otherwise the batch with the
        // nearest instance wins.
        std::stable_sort(d.order.begin(), d.order.end(), [&](size_t a, size_t b) {
            const Impl::Batch& x = d.opaqueBatches[a];
            const Impl::Batch& y = d.opaqueBatches[b];
            const bool tx = x.draw->surface == MeshDraw::Surface::Terrain, ty = y.draw->surface == MeshDraw::Surface::Terrain;
            return tx != ty ? ty : x.nearest < y.nearest;
        });
        // Goes through the sorted list twice in a frame, first for everything but the terrain and
        // later for the terrain, so the plants can be drawn in between.
        auto drawOpaque = [&](bool terrain) {
            for (size_t i : d.order) {
                const Impl::Batch& b = d.opaqueBatches[i];
                if ((b.draw->surface == MeshDraw::Surface::Terrain) == terrain)
                    drawMeshBatch(*b.draw, b.gpu, b.texture, b.mirrored, b.firstFloat, b.count);
            }
        };
        drawOpaque(false);

        // ---- grass and shrubs around the eye
        const RenderGround& ground = frame.ground;
        if (ground.heights && q.grassDistance > 0 && q.grassDensity > 0) {
            // The limit of 4 is a squared distance, so the plants are scattered anew after a move
            // of more than 2 m. That matches the 2 m added to the scatter radius below: until then
            // the plants still reach as far as the shader shows them.
            const float mx = cam.position.x - d.plantX, mz = cam.position.z - d.plantZ;
            const bool stale = mx * mx + mz * mz > 4.0f || d.plantRevision != ground.revision ||
                               d.plantHeights != ground.heights.get() || d.plantStyle != ground.style ||
                               d.plantDistance != q.grassDistance || d.plantDensity != q.grassDensity;
            if (stale) {
                d.plantX = cam.position.x;
                d.plantZ = cam.position.z;
                d.plantRevision = ground.revision;
                d.plantHeights = ground.heights.get();
                d.plantStyle = ground.style;
                d.plantDistance = q.grassDistance;
                d.plantDensity = q.grassDensity;
                // A little wider than drawn, so a few steps do not need a new scatter.
                d.plantsScattered = Vegetation::Scatter(ground, d.plantX, d.plantZ, q.grassDistance + 2, q.grassDensity);
                d.plantData.clear();
                d.tuftCount = d.shrubCount = 0;
                // Two passes over the scatter put the plants of one kind next to each other, so a
                // single instanced draw covers each kind. With 5 tufts and 3 shrubs, the shrubs
                // start at plant 5, byte 160 of the buffer.
                for (int kind = 0; kind < 2; ++kind)
                    for (const auto& p : d.plantsScattered) {
                        if (static_cast<int>(p.kind) != kind) continue;
                        d.plantData.insert(d.plantData.end(), {p.x, p.y, p.z, p.scale, p.angle, p.tint, p.phase, p.kind});
                        ++(kind == 0 ? d.tuftCount : d.shrubCount);
                    }
                glBindBuffer(GL_ARRAY_BUFFER, d.plantVbo);
                glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.plantData.size() * sizeof(float)),
                             d.plantData.data(), GL_STATIC_DRAW);
            }
            if (d.tuftCount + d.shrubCount > 0) {
                setCommon(d.plants);
                current = &d.plants;
                const float wind = frame.weather.wind;
                // Time is wrapped at an hour before it becomes a float: below 3600 a float still
                // resolves about a quarter of a millisecond, while a long uptime would make the
                // motion jerky. The direction (0.8, 0.6) has length 1, so the strength alone sets
                // the sway.
                glUniform4f(d.plants.wind, 0.8f, 0.6f, wind, static_cast<float>(std::fmod(frame.time, 3600.0)));
                // The shader shrinks plants to nothing between 70% of this distance and the full
                // distance, so they do not pop in or out at the edge.
                glUniform1f(d.plants.reach, q.grassDistance);
                glUniform3fv(d.plants.grass, 2, &look.grass[0][0]);
                glUniform3fv(d.plants.shrub, 2, &look.shrub[0][0]);
                // The sheets of the plants are to be seen from both sides, so culling is off for
                // them and turned on again after the loop.
                glDisable(GL_CULL_FACE);
                const std::pair<const MeshData*, int> kinds[2] = {{d.tuft.get(), d.tuftCount}, {d.shrub.get(), d.shrubCount}};
                size_t first = 0;
                for (int k = 0; k < 2; ++k) {
                    const int count = kinds[k].second;
                    if (count > 0) {
                        const GpuMesh* g = d.Upload(k == 0 ? d.tuft : d.shrub);
                        glBindVertexArray(g->vao);
                        glBindBuffer(GL_ARRAY_BUFFER, d.plantVbo);
                        // Uses locations 3 and 4 of the plant mesh's VAO with 8 floats per
                        // instance: aPlace in the first four, aLook in the rest. first counts
                        // plants, so it is multiplied by 8 to get floats.
                        for (int a = 0; a < 2; ++a) {
                            glEnableVertexAttribArray(3 + a);
                            glVertexAttribPointer(3 + a, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float),
                                                  reinterpret_cast<void*>((first * 8 + a * 4) * sizeof(float)));
                            glVertexAttribDivisor(3 + a, 1);
                        }
                        // Attributes 5..7 are the meshes' instance columns elsewhere; not read here.
                        for (int a = 5; a < 8; ++a) glDisableVertexAttribArray(a);
                        glDrawElementsInstanced(GL_TRIANGLES, g->indexCount, GL_UNSIGNED_INT, nullptr, count);
                        ++stats_.drawCalls;
                        stats_.triangles += static_cast<size_t>(g->indexCount / 3) * static_cast<size_t>(count);
                    }
                    // Advanced even when nothing was drawn; the second kind's offset is simply the
                    // number of plants before it.
                    first += static_cast<size_t>(count);
                }
                stats_.grassTufts = d.tuftCount + d.shrubCount;
                glEnable(GL_CULL_FACE);
            }
        }

        drawOpaque(true);

        // ---- the sky, where nothing was drawn
        if (frame.sky.enabled) {
            setCommon(d.sky);
            current = &d.sky;
            // The axes are written one after the other and so become the matrix columns, and the
            // shader's multiplication turns a screen position into right * x + up * y + forward.
            const float basis[9] = {camRight.x, camRight.y, camRight.z, camUp.x, camUp.y, camUp.z,
                                    camForward.x, camForward.y, camForward.z};
            glUniformMatrix3fv(d.sky.camBasis, 1, GL_FALSE, basis);
            // The camera's half extents at a distance of 1, horizontal first. They must agree with
            // the projection, or the sun and clouds would slide against the landscape as the eye
            // turns.
            glUniform2f(d.sky.tanHalf, tanHalf * aspect, tanHalf);
            glUniform3f(d.sky.zenith, frame.sky.zenith.r, frame.sky.zenith.g, frame.sky.zenith.b);
            glUniform3f(d.sky.cloudColor, frame.sky.clouds.r, frame.sky.clouds.g, frame.sky.clouds.b);
            // Half a unit is added to the wind so the clouds keep drifting in still air.
            glUniform4f(d.sky.clouds, frame.sky.cloudCover, q.cloudDetail ? 1.0f : 0.0f,
                        static_cast<float>(std::fmod(frame.time, 3600.0)), 0.5f + frame.weather.wind);
            // The triangle lies exactly at depth 1, so the LEQUAL test lets it through just where
            // the cleared depth is untouched. It needs no depth writes.
            glDepthMask(GL_FALSE);
            glDisable(GL_CULL_FACE);
            glBindVertexArray(d.emptyVao);
            glDrawArrays(GL_TRIANGLES, 0, 3);
            ++stats_.drawCalls;
            glDepthMask(GL_TRUE);
            glEnable(GL_CULL_FACE);
        }

        // ---- see-through meshes far to near without depth writes
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        size_t at = transparentFirst;
        for (const Impl::Pending& p : d.transparent) {
            drawMeshBatch(*p.draw, p.gpu, p.texture, p.mirrored, at, 1);
            // One instance further in the buffer, in the order in which the transparent meshes
            // were appended.
            at += kInstanceFloats;
        }

        // ---- falling snow
        const int flakes = static_cast<int>(static_cast<float>(q.snowFlakes) * std::clamp(frame.weather.snowfall, 0.0f, 1.0f));
        if (flakes > 0) {
            // Seeds are generated again just when more flakes are wanted than the buffer holds.
            // The generator starts from the same number each time, so existing flakes keep their
            // seeds and new ones are added behind them.
            if (flakes > d.snowCount) {
                std::vector<float> seeds;
                seeds.reserve(static_cast<size_t>(flakes) * 4);
                uint32_t h = 2166136261u;
                // A xorshift generator: its state must not be 0, or it would stay there. The low
                // 24 bits divided by 2^24 give a value from 0 up to but not including 1, which a
                // float represents exactly.
                auto next = [&h] {
                    h ^= h << 13;
                    h ^= h >> 17;
                    h ^= h << 5;
                    return static_cast<float>(h & 0xffffff) / static_cast<float>(0x1000000);
                };
                for (int i = 0; i < flakes * 4; ++i) seeds.push_back(next());
                glBindBuffer(GL_ARRAY_BUFFER, d.snowVbo);
                glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(seeds.size() * sizeof(float)), seeds.data(),
                             GL_STATIC_DRAW);
                d.snowCount = flakes;
            }
            setCommon(d.snow);
            current = &d.snow;
            glUniform3f(d.snow.camRight, camRight.x, camRight.y, camRight.z);
            glUniform3f(d.snow.camUp, camUp.x, camUp.y, camUp.z);
            const float w = frame.weather.wind;
            // Sideways drift grows with the wind while the fall speed stays at 1.1 m per second.
            // The shader multiplies these by the time and wraps the result into the box.
            glUniform4f(d.snow.fall, 0.9f * w, 1.1f, 0.6f * w, static_cast<float>(std::fmod(frame.time, 3600.0)));
            // Size of the box around the eye in metres: flakes reach 18 m to the sides and 9 m up
            // and down. Fewer flakes in the same box simply look sparser.
            glUniform3f(d.snow.box, 36, 18, 36);
            glDisable(GL_CULL_FACE);
            glBindVertexArray(d.snowVao);
            glDrawArraysInstanced(GL_TRIANGLES, 0, 6, flakes);
            ++stats_.drawCalls;
            glEnable(GL_CULL_FACE);
        }

        // Lines: ribbons in world space, turned towards the camera segment by segment.
        d.lineVertices.clear();
        // The part of lineVertices that belongs to one line, in vertices. The colour is not stored
        // per vertex but set as a constant attribute, hence one draw per line.
        struct LineRun {
            size_t first, count;
            Color color;
        };
        std::vector<LineRun> runs;
        for (const LineDraw& line : frame.lines) {
            size_t first = d.lineVertices.size() / kMeshStride;
            // Written as i + 1 < size so an empty line, or one with a single point, gives no
            // segments; size - 1 would wrap around for an empty list.
            for (size_t i = 0; i + 1 < line.points.size(); ++i) {
                const CameraMath::Vec3 a = ToVec(line.points[i]);
                const CameraMath::Vec3 b = ToVec(line.points[i + 1]);
                float seg[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
                float mid[3] = {(a[0] + b[0]) * 0.5f - cam.position.x, (a[1] + b[1]) * 0.5f - cam.position.y,
                                (a[2] + b[2]) * 0.5f - cam.position.z};
                // The cross product of the segment and the direction from the eye to its middle.
                // It is perpendicular to both, so widening the line along it turns the ribbon's
                // flat side to the camera.
                float side[3] = {seg[1] * mid[2] - seg[2] * mid[1], seg[2] * mid[0] - seg[0] * mid[2],
                                 seg[0] * mid[1] - seg[1] * mid[0]};
                float sl = std::sqrt(side[0] * side[0] + side[1] * side[1] + side[2] * side[2]);
                if (sl < 1e-9f) continue;  // zero-length segment or one pointing at the camera
                // Scales side to half the width. A 2 m segment crossing the view at 10 m gives a
                // product of length 20; for a width of 0.1 the factor is 0.05 / 20 = 0.0025, and
                // side becomes 0.05 m long.
                float h = 0.5f * line.width / sl;
                for (float& v : side) v *= h;
                const float corners[6][3] = {
                    {a[0] - side[0], a[1] - side[1], a[2] - side[2]}, {a[0] + side[0], a[1] + side[1], a[2] + side[2]},
                    {b[0] + side[0], b[1] + side[1], b[2] + side[2]}, {a[0] - side[0], a[1] - side[1], a[2] - side[2]},
                    {b[0] + side[0], b[1] + side[1], b[2] + side[2]}, {b[0] - side[0], b[1] - side[1], b[2] - side[2]}};
                // Normal and uv are fillers that complete the 8 floats of the mesh layout; they
                // have no effect because the lines are drawn unlit and untextured.
                for (const auto& p : corners) d.lineVertices.insert(d.lineVertices.end(), {p[0], p[1], p[2], 0, 1, 0, 0, 0});
            }
            size_t count = d.lineVertices.size() / kMeshStride - first;
            // A line whose segments were all skipped adds no vertices and gets no run.
            if (count) runs.push_back({first, count, line.color});
        }
        if (!runs.empty()) {
            glDisable(GL_CULL_FACE);
            // Turned back on after the transparent pass had switched it off, so lines hide one
            // another by depth. Blending is still enabled, and a line colour with alpha below 1
            // shows what is behind it.
            glDepthMask(GL_TRUE);
            // Goes to the mesh program directly and not through drawMeshBatch, since lines have
            // neither an index buffer nor instances. The shared uniforms include the haze, which
            // lines receive even though they are unlit.
            setCommon(d.mesh);
            glBindVertexArray(d.lineVao);
            glBindBuffer(GL_ARRAY_BUFFER, d.lineVbo);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.lineVertices.size() * sizeof(float)),
                         d.lineVertices.data(), GL_STREAM_DRAW);
            glUniform1i(d.mesh.lit, 0);
            glUniform1i(d.mesh.useTexture, 0);
            glUniform1i(d.mesh.surface, 0);
            glBindTexture(GL_TEXTURE_2D, d.whiteTexture);
            for (const LineRun& run : runs) {
                SetConstantInstance(run.color);
                glDrawArrays(GL_TRIANGLES, static_cast<GLint>(run.first), static_cast<GLsizei>(run.count));
                ++stats_.drawCalls;
            }
        }
        // Needed also when there were no lines, as the transparent pass leaves depth writes off.
        glDepthMask(GL_TRUE);
    }
    if (scaled) {
        // Stretch the world to the window; the UI goes on top at full size.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, d.sceneFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // Copies colour alone; the window's depth buffer gets nothing from the world, which does
        // not matter because the UI is drawn without a depth test. Linear filtering smooths the
        // enlargement.
        glBlitFramebuffer(0, 0, sceneW, sceneH, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, width, height);
    }

    // UI pass.
    d.uiVertices.clear();
    d.uiBatches.clear();
    UiTessellator::Build(frame.ui, &d.uiVertices, &d.uiBatches);
    if (!d.uiVertices.empty()) {
        // The UI is layered by drawing order, so depth plays no part. These states are set here in
        // full because a frame without a scene arrives with none of the scene passes' settings.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        // Alpha has factors of its own so that the target's coverage adds up properly. Drawing
        // alpha 0.5 over an opaque pixel gives 0.5 + 1 * 0.5 = 1, whereas the colour factors would
        // give 0.5 * 0.5 + 0.5 = 0.75 and leave the window partly see-through.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(d.ui.id);
        // The window's size and not the scaled one, since UI vertices are in window pixels.
        glUniform2f(d.ui.screen, static_cast<float>(width), static_cast<float>(height));
        glUniform1i(d.ui.texture, 0);
        glActiveTexture(GL_TEXTURE0);
        glBindVertexArray(d.uiVao);
        glBindBuffer(GL_ARRAY_BUFFER, d.uiVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.uiVertices.size() * sizeof(UiVertex)),
                     d.uiVertices.data(), GL_STREAM_DRAW);
        // Batches are drawn in the order the tessellator gave them, so later elements cover
        // earlier ones. Upload can send a new or changed texture in the middle of this loop, which
        // is fine because unit 0 is active and is bound right here.
        for (const UiBatch& b : d.uiBatches) {
            glBindTexture(GL_TEXTURE_2D, d.Upload(b.texture));
            glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.firstVertex), static_cast<GLsizei>(b.vertexCount));
            ++stats_.uiBatches;
            ++stats_.drawCalls;
        }
        stats_.triangles += d.uiVertices.size() / 3;
    }
    glBindVertexArray(0);
    glUseProgram(0);
    // Counts the errors this frame caused, up to 16. What is still queued then is thrown away at
    // the start of the next Render and does not count towards that frame.
    for (GLenum e = glGetError(); e != GL_NO_ERROR && stats_.glErrors < 16; e = glGetError()) ++stats_.glErrors;
}

}  // namespace kx
