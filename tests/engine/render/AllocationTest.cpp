// Drawing a frame must not allocate per object: once the buffers have grown,
// the renderer and the UI pass allocate nothing at all. Counted with a
// replaced global operator new (so this is its own test program); GL drivers
// and ImGui allocate through malloc and are not counted.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/graphics/Camera.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/ParticleBurst.h"
#include "engine/graphics/WorldText.h"
#include "engine/ui/Controls.h"
#include "tests/engine/render/WindowFixture.h"

namespace {
std::atomic<long> g_News{0};
}

// Every plain form is replaced, so that whatever news through one form and
// deletes through another (LLVM inside Mesa does) meets malloc and free.
namespace {
void* Counted(std::size_t n) {
    g_News.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n ? n : 1);
}
}  // namespace
void* operator new(std::size_t n) {
    if (void* p = Counted(n)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    if (void* p = Counted(n)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return Counted(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return Counted(n); }
// GCC cannot see that the operator new above is malloc's, and warns.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

class AllocationTest : public testing_support::WindowFixture {};

TEST_F(AllocationTest, AWarmFrameAllocatesNothingHoweverManyObjects) {
    for (int objects : {10, 200}) {
        SCOPED_TRACE(objects);
        const std::string name = "Scene" + std::to_string(objects);
        engine->RegisterScene(name, [objects](engine::Scene& s) {
            auto& cam = s.CreateObject("Camera");
            cam.transform().SetPosition({0, 5, -30});
            cam.AddComponent<engine::Camera>();
            for (int i = 0; i < objects; ++i) {
                auto& o = s.CreateObject("Prop");
                o.transform().SetPosition({static_cast<float>(i % 20) - 10, 0, static_cast<float>(i / 20)});
                auto& r = o.AddComponent<engine::MeshRenderer>();
                r.mesh = i % 10 == 0 ? engine::MeshDesc::Ribbon({{0, 0, 0}, {1, 0, 0}, {1, 0, 1}}, 0.2f, 0.3f)
                                     : engine::MeshDesc::Box({0.5f, 0.5f, 0.5f});
            }
            s.CreateObject("Label").AddComponent<engine::WorldText>().text = "Lap 1";
            s.CreateObject("Sparks").AddComponent<engine::ParticleBurst>().lifetime = 1e9f;
            auto& canvas = s.CreateObject("Menu");
            canvas.AddComponent<engine::Canvas>();
            auto& title = s.CreateObject("Title", &canvas).AddComponent<engine::Text>();
            title.text = "<color=#ffcc00>Paused</color> <size=30>!</size>";
            title.richText = true;
            s.CreateObject("Resume", &canvas).AddComponent<engine::Button>().label = "Resume";
            s.CreateObject("Tuner", &canvas).AddComponent<engine::Toggle>().label = "Tuner";
            s.CreateObject("Clef", &canvas).AddComponent<engine::Dropdown>().options = {"Treble", "Bass"};
            s.CreateObject("Pitch", &canvas).AddComponent<engine::InputField>().SetTextWithoutNotify("440");
        });
        ASSERT_TRUE(engine->LoadSceneNow(name).ok());
        engine::Scene& scene = *engine->activeScene();
        scene.Find("Sparks")->GetComponent<engine::ParticleBurst>()->Play();
        ui->SetOverlayVisible(true);
        Step(3);  // first frames grow the buffers, upload ribbons, rasterise glyphs

        // The draw hooks alone: the engine's own frame work is not this test's business.
        const long before = g_News.load();
        ASSERT_GT(before, 0) << "the counter sees allocations at all";
        for (int i = 0; i < 5; ++i) {
            renderer->Draw(scene);
            ui->Draw(scene);
        }
        EXPECT_EQ(g_News.load() - before, 0);
        EXPECT_EQ(renderer->stats().meshes, objects);
        engine->UnloadScene();
    }
}

}  // namespace
