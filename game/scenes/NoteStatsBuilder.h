#pragma once
// The note statistics' recorder of "SampleScene", linked to the voice, the
// staff as a player reads it, the race and the player's racer.
#include "engine/core/Scene.h"
#include "game/stats/NoteStatsRecorder.h"

namespace game {

struct SampleSceneObjects;

KartGame::Stats::NoteStatsRecorder* BuildNoteStats(engine::Scene& scene, const SampleSceneObjects& s);

}  // namespace game
