/*
 * Draws a scene with OpenGL and keeps the GPU copies of its meshes and fonts. Draw clears the
 * window, lets Collect sort the scene's components into lists, then has each camera run opaque,
 * particle and blended passes over those same lists. Unit shapes are uploaded once and scaled by
 * matrix; ribbons and free triangles are uploaded per component and freed when a frame no longer
 * uses them. Uniform calls go to whichever program is bound, so the passes rely on m_Program being
 * in use, and DrawTexts puts it back. ReadPixels copies the back buffer into a picture.
 */
#include "engine/render/Renderer.h"

#include <algorithm>
#include <cstdio>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/Gl.h"

namespace engine::render {
namespace {

// Both programs use this stage. Locations 0, 1 and 2 have to agree with the attribute setup in
// Upload and in the constructor.
const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uMvp;
uniform mat3 uNormal;
out vec3 vNormal;
out vec2 vUv;
void main() {
    vNormal = uNormal * aNormal;
    vUv = aUv;
    gl_Position = uMvp * vec4(aPosition, 1.0);
}
)";

// uMode 0: lit mesh, 1: unlit (particles). No discard here: a shader that
// can discard costs the software rasteriser its early depth test on every mesh.
const char* kFragmentShader = R"(#version 330 core
in vec3 vNormal;
in vec2 vUv;
uniform vec4 uColor;
uniform int uMode;
uniform vec3 uToSun;
uniform float uAmbient;
out vec4 fragColor;
void main() {
    if (uMode == 1) {
        fragColor = uColor;
    } else {
        float lambert = max(dot(normalize(vNormal), uToSun), 0.0);
        fragColor = vec4(uColor.rgb * (uAmbient + (1.0 - uAmbient) * lambert), uColor.a);
    }
}
)";

// Glyph coverage from the atlas as alpha.
const char* kGlyphFragmentShader = R"(#version 330 core
in vec3 vNormal;
in vec2 vUv;
uniform vec4 uColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
    float coverage = texture(uTex, vUv).r;
    if (coverage <= 0.0) discard;
    fragColor = vec4(uColor.rgb, uColor.a * coverage);
}
)";

const char* kFontPaths[2] = {"/usr/share/fonts/truetype/freefont/FreeSerif.ttf",
                             "/usr/share/fonts/truetype/freefont/FreeSans.ttf"};

unsigned Compile(GLenum type, const char* source);

unsigned Link(const char* vertex, const char* fragment) {
    unsigned vs = Compile(GL_VERTEX_SHADER, vertex), fs = Compile(GL_FRAGMENT_SHADER, fragment);
    unsigned program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Deleting a shader that is still attached only marks it; GL frees it together with the
    // program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    int ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) Log::Error("renderer: shader program did not link");
    return program;
}

unsigned Compile(GLenum type, const char* source) {
    unsigned s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    int ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        Log::Error(std::string("renderer: shader did not compile: ") + log);
    }
    return s;
}

// Has to match the scaling in BuildMesh, or a mesh measured on the CPU would differ from the one
// drawn.
glm::vec3 UnitScale(const MeshDesc& desc) {
    glm::vec3 s = desc.size;
    if (desc.kind == MeshDesc::Kind::Plane) s.y = 1;  // a plane has no thickness to scale
    return s;
}

}  // namespace

// The fragment shader's light formula on the CPU; the two have to change together. A face turned
// away from the sun gets kAmbient, one facing it squarely gets 1.
float ShadeFactor(glm::vec3 worldNormal) {
    float lambert = std::max(glm::dot(glm::normalize(worldNormal), glm::normalize(kToSun)), 0.0f);
    return kAmbient + (1 - kAmbient) * lambert;
}

Renderer::Renderer(Window& window) : m_Window(window) {
    SDL_GL_MakeCurrent(window.handle(), window.glContext());
    m_Program = Link(kVertexShader, kFragmentShader);
    m_GlyphProgram = Link(kVertexShader, kGlyphFragmentShader);
    m_gMvp = glGetUniformLocation(m_GlyphProgram, "uMvp");
    m_gColor = glGetUniformLocation(m_GlyphProgram, "uColor");
    m_gTex = glGetUniformLocation(m_GlyphProgram, "uTex");
    m_uMvp = glGetUniformLocation(m_Program, "uMvp");
    m_uNormal = glGetUniformLocation(m_Program, "uNormal");
    m_uColor = glGetUniformLocation(m_Program, "uColor");
    m_uMode = glGetUniformLocation(m_Program, "uMode");
    m_uToSun = glGetUniformLocation(m_Program, "uToSun");
    m_uAmbient = glGetUniformLocation(m_Program, "uAmbient");

    using K = MeshDesc::Kind;
    // MeshFor indexes m_Unit by the number of the kind, so this order has to follow the enum's.
    // Entry 0, the box, also serves as the particle cube.
    const K kinds[4] = {K::Box, K::Cylinder, K::Sphere, K::Plane};
    for (int i = 0; i < 4; ++i) m_Unit[i] = Upload(BuildUnitMesh(kinds[i], kDetailedSegments));
    // Only the cylinder and the sphere have a coarse version; a box or a plane has no segments to
    // save.
    for (int i : {1, 2}) m_Coarse[i] = Upload(BuildUnitMesh(kinds[i], kCoarseSegments));

    glGenVertexArrays(1, &m_TextVao);
    glGenBuffers(1, &m_TextVbo);
    glBindVertexArray(m_TextVao);
    glBindBuffer(GL_ARRAY_BUFFER, m_TextVbo);
    glEnableVertexAttribArray(0);
    // Five floats a vertex, x y z u v: a stride of 20 bytes with the texture coordinates at byte
    // 12.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 5 * sizeof(float), nullptr);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 5 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
    // With no array enabled for attribute 1, text vertices take this constant instead.
    glVertexAttrib3f(1, 0, 0, -1);
    glBindVertexArray(0);
}

Renderer::~Renderer() {
    SDL_GL_MakeCurrent(m_Window.handle(), m_Window.glContext());
    for (auto& m : m_Unit) Free(m);
    for (auto& m : m_Coarse) Free(m);
    for (auto& [key, entry] : m_Ribbons) Free(entry.mesh);
    // The atlases delete their textures when destroyed, so they go now, while the context is
    // current, rather than with the members afterwards.
    for (auto& f : m_Fonts) f.reset();
    if (m_TextVbo) glDeleteBuffers(1, &m_TextVbo);
    if (m_TextVao) glDeleteVertexArrays(1, &m_TextVao);
    if (m_Program) glDeleteProgram(m_Program);
    if (m_GlyphProgram) glDeleteProgram(m_GlyphProgram);
}

Renderer::GpuMesh Renderer::Upload(const CpuMesh& mesh) {
    GpuMesh g;
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(Vertex)),
                 mesh.vertices.data(), GL_STATIC_DRAW);
    // The index buffer's binding is stored in the bound vertex array, so it has to come after
    // glBindVertexArray; drawing then needs the array alone.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)),
                 mesh.indices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, normal)));
    glVertexAttrib2f(2, 0, 0);
    glBindVertexArray(0);
    g.indexCount = static_cast<int>(mesh.indices.size());
    return g;
}

void Renderer::Free(GpuMesh& m) {
    if (m.ibo) glDeleteBuffers(1, &m.ibo);
    if (m.vbo) glDeleteBuffers(1, &m.vbo);
    if (m.vao) glDeleteVertexArrays(1, &m.vao);
    // Zeroed names make a second Free do nothing, and tell MeshFor that there is no upload.
    m = {};
}

// The pointer refers to storage this renderer owns: a shared unit mesh, or the component's own
// entry in m_Ribbons, which lasts until the component goes undrawn for a frame or the scene
// unloads.
const Renderer::GpuMesh* Renderer::MeshFor(const MeshRenderer& r) {
    const MeshDesc& d = r.mesh;
    if (d.kind != MeshDesc::Kind::Ribbon && d.kind != MeshDesc::Kind::Triangles) return &m_Unit[static_cast<int>(d.kind)];
    // Keyed by the component, checked against the shape: an edited path, a
    // new triangle mesh, or a new component at a freed address, gets a fresh upload.
    RibbonEntry& e = m_Ribbons[&r];
    // Triangle meshes are compared by pointer and ribbons by their values, so a changed triangle
    // shape has to arrive as a new object to be uploaded.
    const bool same = d.kind == MeshDesc::Kind::Triangles
                          ? e.triangles == d.triangles && e.path.empty()
                          : !e.triangles && e.path == d.path && e.width == d.width && e.height == d.height;
    if (!e.mesh.vao || !same) {
        // Frees the old buffers before their names are overwritten; on a new entry this does
        // nothing.
        Free(e.mesh);
        e.path = d.kind == MeshDesc::Kind::Ribbon ? d.path : std::vector<glm::vec3>{};
        e.width = d.width;
        e.height = d.height;
        e.triangles = d.kind == MeshDesc::Kind::Triangles ? d.triangles : nullptr;
        e.mesh = Upload(BuildMesh(d));
    }
    e.used = true;
    return &e.mesh;
}

void Renderer::BeginFrame() { m_Window.PumpEvents(); }

// The keys are addresses of the scene's components, which mean nothing once it is gone.
void Renderer::OnSceneUnloading(Scene&) {
    SDL_GL_MakeCurrent(m_Window.handle(), m_Window.glContext());
    for (auto& [key, entry] : m_Ribbons) Free(entry.mesh);
    m_Ribbons.clear();
}

void Renderer::OnSceneLoaded(Scene&) { m_SaidNoCamera = false; }

// Rebuilds the frame's lists. MeshFor may upload, so the context has to be current; Draw sees to
// that.
void Renderer::Collect(Scene& scene) {
    m_Cameras.clear();
    m_Opaque.clear();
    m_Transparent.clear();
    m_Bursts.clear();
    m_Texts.clear();
    // Cleared here, set again by MeshFor, and read in the sweep below: an entry still unset
    // belongs to nothing drawn this frame.
    for (auto& [key, entry] : m_Ribbons) entry.used = false;
    for (const auto& object : scene.objects()) {
        if (object->destroying() || !object->activeInHierarchy()) continue;
        for (const auto& c : object->components()) {
            if (!c->enabled()) continue;
            Component* comp = c.get();
            if (auto* mr = dynamic_cast<MeshRenderer*>(comp)) {
                const GpuMesh* mesh = MeshFor(*mr);
                // Checked after MeshFor, so an empty ribbon still counts as used and is not
                // uploaded afresh the next frame.
                if (!mesh->indexCount) continue;
                glm::mat4 model = object->transform().localToWorldMatrix();
                if (mr->mesh.kind != MeshDesc::Kind::Ribbon && mr->mesh.kind != MeshDesc::Kind::Triangles)
                    model = glm::scale(model, UnitScale(mr->mesh));
                // The inverse transpose keeps normals at right angles to the surface under uneven
                // scale, which the model matrix itself would not.
                glm::mat3 m3(model);
                // A zero scale has no inverse; such an object is flat and lit like its unscaled self.
                glm::mat3 normal = std::abs(glm::determinant(m3)) > 1e-12f ? glm::inverseTranspose(m3)
                                                                           : glm::mat3(object->transform().rotation());
                const MeshDesc::Kind kind = mr->mesh.kind;
                const bool rounded = kind == MeshDesc::Kind::Cylinder || kind == MeshDesc::Kind::Sphere;
                // Half the longest axis, as the unit shapes span 1: scales of 2, 1 and 1 give a
                // radius of 1.
                const float radius = 0.5f * std::max({glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])),
                                                      glm::length(glm::vec3(model[2]))});
                // Shapes without a coarse version store the same mesh twice, which is how
                // DetailFor knows to leave them alone.
                Drawable d{mr, model, normal, mesh, rounded ? &m_Coarse[static_cast<int>(kind)] : mesh, radius};
                (mr->material.color().a < 1 ? m_Transparent : m_Opaque).push_back(d);
            } else if (auto* cam = dynamic_cast<Camera*>(comp)) {
                m_Cameras.push_back(cam);
            } else if (auto* pb = dynamic_cast<ParticleBurst*>(comp)) {
                if (pb->isPlaying()) m_Bursts.push_back(pb);
            } else if (auto* text = dynamic_cast<WorldText*>(comp)) {
                if (!text->text.empty()) m_Texts.push_back(text);
            }
        }
    }
    // Ribbons whose component went away (or stopped drawing) give their buffers back.
    for (auto it = m_Ribbons.begin(); it != m_Ribbons.end();) {
        if (!it->second.used) {
            Free(it->second.mesh);
            it = m_Ribbons.erase(it);
        } else {
            ++it;
        }
    }
    // Lower depth first; equal depths keep their order in the scene. The
    // vector holds scene order, so a stable sort keeps it without a buffer
    // for the usual handful of cameras (insertion sort).
    for (std::size_t i = 1; i < m_Cameras.size(); ++i)
        for (std::size_t j = i; j > 0 && m_Cameras[j - 1]->depth > m_Cameras[j]->depth; --j)
            std::swap(m_Cameras[j - 1], m_Cameras[j]);
}

void Renderer::Draw(Scene& scene) {
    SDL_GL_MakeCurrent(m_Window.handle(), m_Window.glContext());
    m_Stats = {};
    m_DrawnTexts.clear();
    const glm::ivec2 screen = m_Window.drawableSize();
    glViewport(0, 0, screen.x, screen.y);
    // glClear obeys the scissor box and the depth mask, so both are reset before the first clear.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    const glm::ivec4 picture = m_Window.pictureRect();
    if (picture != glm::ivec4(0, 0, screen.x, screen.y)) {
        // The bars around a picture of another shape than the window.
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glScissor(picture.x, picture.y, picture.z, picture.w);
        glEnable(GL_SCISSOR_TEST);
    }
    glClearColor(emptyColor.r, emptyColor.g, emptyColor.b, emptyColor.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);

    Collect(scene);
    glUseProgram(m_Program);
    const glm::vec3 toSun = glm::normalize(kToSun);
    glUniform3fv(m_uToSun, 1, glm::value_ptr(toSun));
    glUniform1f(m_uAmbient, kAmbient);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Our meshes are seen from either side (walls, the road from below), so no culling.
    glDisable(GL_CULL_FACE);
    for (const Camera* camera : m_Cameras) DrawCamera(*camera, picture);
    if (m_Cameras.empty() && !m_SaidNoCamera) {
        // Once per scene: an empty picture is otherwise hard to tell from a broken renderer.
        Log::Info("renderer: scene \"" + scene.name() + "\" has no active camera; only the UI is drawn");
        m_SaidNoCamera = true;
    }

    // Leave the state as the UI pass expects it.
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, screen.x, screen.y);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
    glUseProgram(0);
}

// One camera's picture, in three passes: opaque meshes, particles, then what
// is blended over them (see-through meshes and text).
void Renderer::DrawCamera(const Camera& camera, glm::ivec4 picture) {
    // The camera works out its rectangle within the picture; adding the picture's corner places it
    // in the window.
    glm::ivec4 rect = camera.PixelRect({picture.z, picture.w});
    rect.x += picture.x;
    rect.y += picture.y;
    // An empty rectangle shows nothing, and its height would be a divisor in BeginCamera.
    if (rect.z <= 0 || rect.w <= 0) return;
    ++m_Stats.cameras;
    const CameraPass pass = BeginCamera(camera, rect);
    DrawOpaque(pass);
    DrawParticles(pass);
    DrawTransparent(pass);
}

Renderer::CameraPass Renderer::BeginCamera(const Camera& camera, glm::ivec4 rect) {
    glViewport(rect.x, rect.y, rect.z, rect.w);
    // The viewport does not confine glClear, the scissor box does: without it one camera's clear
    // would wipe the others' pictures.
    glScissor(rect.x, rect.y, rect.z, rect.w);
    glEnable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    // Besides these two settings nothing is cleared, and the camera draws into the colour and
    // depth left by those before it.
    if (camera.clear == Camera::Clear::ColorAndDepth) {
        const Color& b = camera.backgroundColor;
        glClearColor(b.r, b.g, b.b, b.a);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else if (camera.clear == Camera::Clear::DepthOnly) {
        glClear(GL_DEPTH_BUFFER_BIT);
    }
    CameraPass pass{camera, camera.ViewMatrix(), {}, camera.projection == Camera::Projection::Orthographic, 0, rect};
    pass.viewProj = camera.ProjectionMatrix(static_cast<float>(rect.z) / static_cast<float>(rect.w)) * pass.view;
    // How many pixels one world unit covers at distance 1. With a rectangle 600 high, a 90 degree
    // field of view gives 600 / (2 * 1) = 300; an orthographic size of 5 gives 60 at whatever
    // distance. The clamps keep the divisor above zero.
    pass.pixelsPerUnitAtDepth1 =
        pass.ortho ? static_cast<float>(rect.w) / (2 * std::max(camera.orthographicSize, 1e-6f))
                   : static_cast<float>(rect.w) /
                         (2 * std::tan(glm::radians(std::clamp(camera.fieldOfView, 1.0f, 179.0f)) / 2));
    return pass;
}

const Renderer::GpuMesh* Renderer::DetailFor(const Drawable& d, const CameraPass& pass) const {
    // Rounded shapes smaller than this on screen (diameter, pixels) get the
    // coarse mesh: the software rasteriser spends its time on triangles, and a
    // far-away sphere does not look any rounder with four times as many.
    constexpr float kDetailPixels = 64;
    if (d.coarse == d.mesh) return d.mesh;
    const float depth = (pass.view * d.model[3]).z;
    // A camera inside or close to the shape keeps the full mesh; this also keeps zero and negative
    // depths out of the division.
    if (!pass.ortho && depth <= d.radius) return d.mesh;
    // Radius 0.5 at 300 pixels a unit: at depth 10 it is 30 pixels across and coarse, at depth 4
    // it is 75 and detailed.
    const float pixels = 2 * d.radius * pass.pixelsPerUnitAtDepth1 / (pass.ortho ? 1 : depth);
    return pixels < kDetailPixels ? d.coarse : d.mesh;
}

// Shared by the opaque and blended passes; the caller has set uMode, blending and culling
// beforehand.
void Renderer::DrawMeshes(const std::vector<Drawable>& list, const CameraPass& pass) {
    for (const Drawable& d : list) {
        if (!pass.camera.Sees(d.renderer->gameObject())) continue;
        const GpuMesh* mesh = DetailFor(d, pass);
        const glm::mat4 mvp = pass.viewProj * d.model;
        const Color c = d.renderer->material.color();
        glUniformMatrix4fv(m_uMvp, 1, GL_FALSE, glm::value_ptr(mvp));
        glUniformMatrix3fv(m_uNormal, 1, GL_FALSE, glm::value_ptr(d.normalMatrix));
        glUniform4f(m_uColor, c.r, c.g, c.b, c.a);
        glBindVertexArray(mesh->vao);
        glDrawElements(GL_TRIANGLES, mesh->indexCount, GL_UNSIGNED_INT, nullptr);
        ++m_Stats.meshes;
    }
}

void Renderer::DrawOpaque(const CameraPass& pass) {
    glUniform1i(m_uMode, 0);
    glDisable(GL_BLEND);
    DrawMeshes(m_Opaque, pass);
}

// Small unlit cubes that shrink with age.
void Renderer::DrawParticles(const CameraPass& pass) {
    // Mode 1 skips the light, so the particle colour comes out as given; the mesh passes set the
    // mode back themselves.
    glUniform1i(m_uMode, 1);
    // One binding serves the whole loop, as nothing inside it binds another vertex array.
    glBindVertexArray(m_Unit[0].vao);
    const glm::mat3 identity(1.0f);
    glUniformMatrix3fv(m_uNormal, 1, GL_FALSE, glm::value_ptr(identity));
    for (const ParticleBurst* burst : m_Bursts) {
        if (!pass.camera.Sees(burst->gameObject())) continue;
        glUniform4f(m_uColor, burst->color.r, burst->color.g, burst->color.b, burst->color.a);
        for (const auto& p : burst->particles()) {
            const float s = burst->SizeAt(p.age);
            if (s <= 0) continue;
            const glm::mat4 mvp =
                pass.viewProj * glm::scale(glm::translate(glm::mat4(1.0f), p.position), glm::vec3(s));
            glUniformMatrix4fv(m_uMvp, 1, GL_FALSE, glm::value_ptr(mvp));
            glDrawElements(GL_TRIANGLES, m_Unit[0].indexCount, GL_UNSIGNED_INT, nullptr);
            ++m_Stats.particles;
        }
    }
}

// See-through meshes and text last, blended over what is there, without
// hiding each other in the depth buffer.
void Renderer::DrawTransparent(const CameraPass& pass) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Depth is still tested, so opaque meshes in front hide these, but it is not written.
    glDepthMask(GL_FALSE);
    glUniform1i(m_uMode, 0);
    // A see-through box shows its near side only, as glass does. Meshes wind
    // counter-clockwise seen from outside in world numbers; a left-handed
    // view shows that mirrored, hence clockwise on screen.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    DrawMeshes(m_Transparent, pass);
    glDisable(GL_CULL_FACE);
    DrawTexts(pass.viewProj, pass.camera, pass.rect);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

FontAtlas* Renderer::FontFor(WorldText::Font font) {
    const int i = font == WorldText::Font::Serif ? 0 : 1;
    // Set before loading, so a missing font costs one attempt and one warning rather than one a
    // frame; later calls return null.
    if (!m_FontTried[i]) {
        m_FontTried[i] = true;
        auto loaded = FontAtlas::Load(kFontPaths[i]);
        if (loaded) {
            m_Fonts[i] = std::move(loaded.value());
        } else {
            Log::Warning("renderer: " + loaded.error() + "; world text in that font is not drawn (install fonts-freefont-ttf)");
        }
    }
    return m_Fonts[i].get();
}

void Renderer::DrawTexts(const glm::mat4& viewProj, const Camera& camera, glm::ivec4 viewport) {
    if (m_Texts.empty()) return;
    glUseProgram(m_GlyphProgram);
    glUniform1i(m_gTex, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(m_TextVao);
    // The array buffer binding is not part of the vertex array, so glBufferData below needs it set
    // here.
    glBindBuffer(GL_ARRAY_BUFFER, m_TextVbo);
    for (const WorldText* text : m_Texts) {
        if (!camera.Sees(text->gameObject())) continue;
        FontAtlas* font = FontFor(text->font);
        if (!font) continue;
        // Lay the glyphs out in pixels along the baseline, then centre the ink
        // on the object and scale pixels to world units (one em = `size`).
        m_TextVertices.clear();
        float pen = 0;
        glm::vec2 lo(1e30f), hi(-1e30f);
        for (std::size_t i = 0; i < text->text.size();) {
            const FontAtlas::Glyph& g = font->Get(NextCodepoint(text->text, i));
            if (!g.present) continue;
            // y runs up from the baseline. With the pen at 100, bearing (2, 30) and size (20, 32),
            // the quad spans x 102 to 122 and y -2 to 30.
            const float x0 = pen + g.bearing.x, y1 = g.bearing.y, x1 = x0 + g.size.x, y0 = y1 - g.size.y;
            // Moves on before the ink test, so that a space widens the line although it adds no
            // quad.
            pen += g.advance;
            if (g.size.x <= 0 || g.size.y <= 0) continue;
            lo = glm::min(lo, glm::vec2(x0, y0));
            hi = glm::max(hi, glm::vec2(x1, y1));
            // Two triangles. The bitmap's top row was uploaded first, at uvMin.y, so the quad's
            // upper edge y1 takes uvMin.y.
            const float quad[6][5] = {{x0, y0, 0, g.uvMin.x, g.uvMax.y}, {x1, y0, 0, g.uvMax.x, g.uvMax.y},
                                      {x1, y1, 0, g.uvMax.x, g.uvMin.y}, {x0, y0, 0, g.uvMin.x, g.uvMax.y},
                                      {x1, y1, 0, g.uvMax.x, g.uvMin.y}, {x0, y1, 0, g.uvMin.x, g.uvMin.y}};
            for (const auto& v : quad) m_TextVertices.insert(m_TextVertices.end(), v, v + 5);
        }
        if (m_TextVertices.empty()) continue;
        const glm::vec2 centre = (lo + hi) * 0.5f;
        // With 64 pixels an em, a size of 2 makes a pixel 1/32 of a unit.
        const float scale = text->size / static_cast<float>(font->pixelsPerEm());
        // Read from the right: the ink's centre moves to the origin in pixels, then comes the
        // scale, then the object's own transform.
        const glm::mat4 model = glm::translate(glm::scale(text->transform().localToWorldMatrix(), glm::vec3(scale)),
                                               glm::vec3(-centre, 0));
        const glm::mat4 mvp = viewProj * model;
        glUniformMatrix4fv(m_gMvp, 1, GL_FALSE, glm::value_ptr(mvp));
        glUniform4f(m_gColor, text->color.r, text->color.g, text->color.b, text->color.a);
        // Bound after the layout, because Get binds an atlas texture itself when it adds a glyph.
        glBindTexture(GL_TEXTURE_2D, font->texture());
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_TextVertices.size() * sizeof(float)),
                     m_TextVertices.data(), GL_STREAM_DRAW);
        const int count = static_cast<int>(m_TextVertices.size() / 5);
        glDrawArrays(GL_TRIANGLES, 0, count);
        m_Stats.glyphs += count / 6;
        RecordDrawnText(*text, mvp, lo, hi, viewport);
    }
    // The next camera sets m_Program's uniforms without binding it again.
    glUseProgram(m_Program);
}

void Renderer::RecordDrawnText(const WorldText& text, const glm::mat4& mvp, glm::vec2 lo, glm::vec2 hi,
                               glm::ivec4 viewport) {
    glm::vec2 min(1e30f), max(-1e30f);
    // All four corners are needed, since a turned text's extremes may lie at any of them.
    for (const glm::vec2 corner : {lo, glm::vec2(hi.x, lo.y), hi, glm::vec2(lo.x, hi.y)}) {
        const glm::vec4 clip = mvp * glm::vec4(corner, 0, 1);
        // A corner behind the camera has no place on the picture: the text is
        // not what the player reads there.
        if (clip.w <= 1e-6f) return;
        const glm::vec2 ndc = glm::vec2(clip) / clip.w;
        // Maps -1..1 to the viewport: ndc.x 0 in one 800 wide starting at 100 is pixel 500.
        const glm::vec2 px = glm::vec2(viewport.x, viewport.y) + (ndc * 0.5f + 0.5f) * glm::vec2(viewport.z, viewport.w);
        min = glm::min(min, px);
        max = glm::max(max, px);
    }
    const glm::vec2 vpLo(viewport.x, viewport.y), vpHi(viewport.x + viewport.z, viewport.y + viewport.w);
    // Wholly outside its camera's view: nothing of it was drawn.
    if (max.x <= vpLo.x || max.y <= vpLo.y || min.x >= vpHi.x || min.y >= vpHi.y) return;
    // The recorded rectangle keeps the part outside the view; this flag alone tells that it was
    // not shown.
    const bool cut = min.x < vpLo.x || min.y < vpLo.y || max.x > vpHi.x || max.y > vpHi.y;
    // Drawable pixels from the bottom left to window pixels from the top left.
    const glm::ivec2 drawable = m_Window.drawableSize(), win = m_Window.windowSize();
    // On a high-density display the two sizes differ: 800 window pixels over 1600 drawable pixels
    // give 0.5.
    const glm::vec2 toWindow = drawable.x > 0 && drawable.y > 0
                                   ? glm::vec2(win) / glm::vec2(drawable)
                                   : glm::vec2(1);
    // The highest pixel, max.y, becomes the top: with 1200 drawable rows, max.y 1100 and a factor
    // of 0.5 that is 50.
    const float top = (static_cast<float>(drawable.y) - max.y) * toWindow.y;
    m_DrawnTexts.push_back({text.text, {min.x * toWindow.x, top, (max.x - min.x) * toWindow.x, (max.y - min.y) * toWindow.y},
                            cut, &text});
}

// Has to run after drawing and before the buffers are swapped, as a swap leaves the back buffer
// undefined.
Image Renderer::ReadPixels() const {
    SDL_GL_MakeCurrent(m_Window.handle(), m_Window.glContext());
    Image image;
    const glm::ivec2 size = m_Window.drawableSize();
    image.width = size.x;
    image.height = size.y;
    image.rgba.resize(static_cast<std::size_t>(size.x) * size.y * 4);
    glFinish();
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
    // GL's rows run bottom up; pictures run top down.
    const std::size_t row = static_cast<std::size_t>(size.x) * 4;
    // Swaps pairs of rows from the outside in; with 5 rows, 0 and 4 then 1 and 3 change places and
    // the middle one stays.
    for (int y = 0; y < size.y / 2; ++y)
        std::swap_ranges(image.rgba.begin() + static_cast<std::ptrdiff_t>(y * row),
                         image.rgba.begin() + static_cast<std::ptrdiff_t>((y + 1) * row),
                         image.rgba.begin() + static_cast<std::ptrdiff_t>((size.y - 1 - y) * row));
    return image;
}

}  // namespace engine::render
