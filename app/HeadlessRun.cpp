/*
 * Assembles the game on a fresh engine, loads the sample scene, runs simulated frames and reports
 * how many ran; each step checked for failure ends the run with 1 and its reason on `err`.
 */
#include "app/HeadlessRun.h"

#include "app/GameAssembly.h"
#include "engine/core/Core.h"
#include "game/scenes/SampleScene.h"

namespace app {

int RunHeadlessFrames(const Options& options, std::FILE* out, std::FILE* err) {
    engine::Engine engine;
    auto assembled = AssembleGame(engine, options);
    if (!assembled) {
        std::fprintf(err, "notekart: %s\n", assembled.error().c_str());
        return 1;
    }
    if (auto loaded = engine.LoadSceneNow(game::kSampleScene); !loaded) {
        std::fprintf(err, "notekart: %s\n", loaded.error().c_str());
        return 1;
    }
    // A negative count means none was chosen; 0 is passed on as given.
    const int frames = options.frames >= 0 ? options.frames : 600;
    engine.Run(frames, options.frameSeconds);
    std::fprintf(out, "notekart: ran %d frames, %.3f s of game time\n", static_cast<int>(engine.time().frameCount()),
                 engine.time().timeAsDouble());
    engine.UnloadScene();
    // The summary is already printed here, so an error changes just the exit code.
    if (auto traced = assembled->instruments.Finish(); !traced) {
        std::fprintf(err, "notekart: %s\n", traced.error().c_str());
        return 1;
    }
    return 0;
}

}  // namespace app
