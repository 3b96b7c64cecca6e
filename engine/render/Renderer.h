#pragma once
// The GL renderer: an engine system whose Draw paints the active scene through
// every active camera, lowest depth first, each into its rectangle of the
// window: meshes (lit by one fixed sun), particles, then world text.
// The frame is not shown until the owner of the loop calls Window::Present,
// so a test or a screenshot can read it back first.
//
// Install it before the Input system: its BeginFrame reads the window's
// events, which the SDL input backend then reports in the same frame.
#include <glm/glm.hpp>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/System.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/ParticleBurst.h"
#include "engine/graphics/WorldText.h"
#include "engine/render/FontAtlas.h"
#include "engine/render/Image.h"
#include "engine/render/DrawnText.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/Window.h"

namespace engine::render {

// The light every mesh gets. A face turned towards the sun gets its full
// colour; a face turned away gets kAmbient of it. Chosen so the picture
// reads clearly from a chase camera looking along +Z.
inline constexpr glm::vec3 kToSun{0.3f, 0.85f, -0.45f};  // normalised in use
inline constexpr float kAmbient = 0.5f;
// How bright a face with this world normal is drawn, 0..1.
float ShadeFactor(glm::vec3 worldNormal);

struct FrameStats {
    int cameras = 0;
    int meshes = 0;     // mesh draws, summed over the cameras
    int particles = 0;  // particle draws, summed over the cameras
    int glyphs = 0;     // glyph quads, summed over the cameras
};

class Renderer : public EngineSystem {
public:
    explicit Renderer(Window& window);
    ~Renderer() override;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    void BeginFrame() override;
    void Draw(Scene& scene) override;
    void OnSceneUnloading(Scene& scene) override;
    void OnSceneLoaded(Scene& scene) override;

    Window& window() const { return m_Window; }
    const FrameStats& stats() const { return m_Stats; }
    // Painted where no camera draws (and everywhere when the scene has none).
    Color emptyColor{0.08f, 0.08f, 0.1f, 1};

    // The frame drawn so far, read back from the GPU (top row first).
    Image ReadPixels() const;
    // Every world text the last frame drew, once per camera that saw it, with
    // its place on the window.
    const std::vector<DrawnText>& drawnTexts() const { return m_DrawnTexts; }

private:
    struct GpuMesh {
        unsigned vao = 0, vbo = 0, ibo = 0;
        int indexCount = 0;
    };
    struct RibbonEntry {
        std::vector<glm::vec3> path;
        float width = 0, height = 0;
        std::shared_ptr<const TriangleMesh> triangles;
        GpuMesh mesh;
        bool used = false;
    };
    struct Drawable {
        const MeshRenderer* renderer;
        glm::mat4 model;
        glm::mat3 normalMatrix;
        const GpuMesh* mesh;
        const GpuMesh* coarse;  // for when it is small on screen; may be `mesh`
        float radius;           // world units, of a sphere around it
    };

    GpuMesh Upload(const CpuMesh& mesh);
    static void Free(GpuMesh& mesh);
    const GpuMesh* MeshFor(const MeshRenderer& r);
    void Collect(Scene& scene);
    // What every pass of one camera's picture needs.
    struct CameraPass {
        const Camera& camera;
        glm::mat4 view;
        glm::mat4 viewProj;
        bool ortho;
        float pixelsPerUnitAtDepth1;  // screen pixels one world unit covers at depth 1 (or anywhere, ortho)
        glm::ivec4 rect;              // the camera's viewport, drawable pixels from the bottom left
    };
    // `picture`: the frame the scene is drawn in (x, y, width, height; drawable pixels).
    void DrawCamera(const Camera& camera, glm::ivec4 picture);
    CameraPass BeginCamera(const Camera& camera, glm::ivec4 rect);
    const GpuMesh* DetailFor(const Drawable& d, const CameraPass& pass) const;
    void DrawMeshes(const std::vector<Drawable>& list, const CameraPass& pass);
    void DrawOpaque(const CameraPass& pass);
    void DrawParticles(const CameraPass& pass);
    void DrawTransparent(const CameraPass& pass);
    void DrawTexts(const glm::mat4& viewProj, const Camera& camera, glm::ivec4 viewport);
    FontAtlas* FontFor(WorldText::Font font);
    // `lo`, `hi`: the ink's bounds in the text's model space.
    void RecordDrawnText(const WorldText& text, const glm::mat4& mvp, glm::vec2 lo, glm::vec2 hi, glm::ivec4 viewport);

    Window& m_Window;
    unsigned m_Program = 0;       // meshes and particles
    unsigned m_GlyphProgram = 0;  // world text
    int m_uMvp = -1, m_uNormal = -1, m_uColor = -1, m_uMode = -1, m_uToSun = -1, m_uAmbient = -1;
    int m_gMvp = -1, m_gColor = -1, m_gTex = -1;
    GpuMesh m_Unit[4];    // Box, Cylinder, Sphere, Plane
    GpuMesh m_Coarse[4];  // the same with fewer segments (box and plane: unused)
    std::unordered_map<const MeshRenderer*, RibbonEntry> m_Ribbons;
    unsigned m_TextVao = 0, m_TextVbo = 0;
    std::unique_ptr<FontAtlas> m_Fonts[2];
    bool m_FontTried[2] = {false, false};

    // Reused every frame, so drawing allocates nothing once they have grown.
    std::vector<const Camera*> m_Cameras;
    std::vector<Drawable> m_Opaque;
    std::vector<Drawable> m_Transparent;
    std::vector<const ParticleBurst*> m_Bursts;
    std::vector<const WorldText*> m_Texts;
    std::vector<float> m_TextVertices;
    std::vector<DrawnText> m_DrawnTexts;
    FrameStats m_Stats;
    bool m_SaidNoCamera = false;
};

}  // namespace engine::render
