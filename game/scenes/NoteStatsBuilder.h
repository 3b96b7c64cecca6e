#pragma once
// The note statistics' recorder of "SampleScene", linked to the voice, the
// staff as a player reads it, the race and the player's racer; the staff's
// mark, the results screen and the progress page that show what it records.
#include "engine/core/Scene.h"
#include "game/stats/NoteStatsRecorder.h"

namespace game {

struct SampleSceneObjects;

class ResultsScreen;

struct BuiltNoteStats {
    KartGame::Stats::NoteStatsRecorder* recorder = nullptr;
    ResultsScreen* results = nullptr;
};

BuiltNoteStats BuildNoteStats(engine::Scene& scene, const SampleSceneObjects& s);

}  // namespace game
