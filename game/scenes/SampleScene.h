#pragma once
// "SampleScene", the game: the track from its file, the staff, the player's
// kart with the voice input and the chase camera, the race with its
// countdown, the race's read-outs, the menus and the app services.
//
// The scene is built from the builders beside this file; what each made is
// kept in SampleSceneObjects, so the app, the tests and the headless singer
// reach the scene's objects through one struct instead of finding them by name.
#include "engine/core/Engine.h"
#include "game/scenes/GhostBuilder.h"
#include "game/scenes/MenuPages.h"
#include "game/scenes/NoteStatsBuilder.h"
#include "game/scenes/PlayerKartBuilder.h"
#include "game/scenes/RaceBuilder.h"
#include "game/scenes/RaceDashboard.h"
#include "game/scenes/RaceHudBuilder.h"
#include "game/scenes/StaffBuilder.h"
#include "game/scenes/TrackBuilder.h"

namespace KartGame::KartSystems {
class PianoStrip;
}

namespace game {

inline constexpr const char* kSampleScene = "SampleScene";

struct SampleSceneObjects {
    BuiltTrack track;  // empty (no centre line, no checkpoints) when the track file could not be read
    BuiltStaff staff;
    PlayerKart kart;
    RaceObjects race;
    Countdown countdown;
    RaceHud hud;
    BuiltDashboard dashboard;  // lap of the race, lap times, speed bar
    MenuControls menu;
    HighscoreBoard highscores;
    BuiltGhost ghost;
    KartGame::KartSystems::PianoStrip* pianoStrip = nullptr;
    BuiltNoteStats noteStats;  // the recorder, the results screen
};

// Builds the whole scene into `scene` and links its parts. Called by the
// scene loader through RegisterScenes; tests may call it on a scene of their own.
SampleSceneObjects BuildSampleScene(engine::Scene& scene);

// What the SampleScene now loaded in `engine` made; nullptr when the active
// scene is not one (none loaded, or another). Valid until the scene unloads
// (a restart makes a new one).
const SampleSceneObjects* SampleSceneOf(const engine::Engine& engine);
const SampleSceneObjects* SampleSceneOf(const engine::Scene& scene);

// Registers every scene of the game with the engine.
void RegisterScenes(engine::Engine& engine);

}  // namespace game
