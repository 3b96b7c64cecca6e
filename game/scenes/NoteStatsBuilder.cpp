#include "game/scenes/NoteStatsBuilder.h"

#include "game/scenes/ReadableStaff.h"
#include "game/scenes/SampleScene.h"
#include "game/track/Racer.h"

namespace game {

KartGame::Stats::NoteStatsRecorder* BuildNoteStats(engine::Scene& scene, const SampleSceneObjects& s) {
    auto& recorder = scene.CreateObject("Note Statistics").AddComponent<KartGame::Stats::NoteStatsRecorder>();
    recorder.voice = s.kart.voice;
    recorder.staff = ReadableStaff(s.staff, s.menu.transposition);
    recorder.track = s.race.trackManager;
    recorder.racer = s.kart.racer;
    return &recorder;
}

}  // namespace game
