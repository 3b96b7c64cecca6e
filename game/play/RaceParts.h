#pragma once
// The parts of a loaded race scene that a run without a person works with:
// the voice component, the menu, the controls a player sets before the start,
// the staff objects a reader looks at, the kart and its racer: the objects
// the builders of "SampleScene" made (SampleSceneOf), linked as they are
// there. In any other scene, and for anything the scene lacks, they are null.
#include <array>

#include "engine/core/Scene.h"
#include "engine/ui/Controls.h"
#include "game/kart/IKartInfo.h"
#include "game/track/IRacer.h"
#include "game/voice/StaffReader.h"

namespace KartGame::KartSystems {
class KeyboardInput;
}
namespace KartGame::UI {
class MetaGameController;
}
namespace KartGame::Track {
class TrackManager;
}

namespace game {

struct RaceParts {
    KartGame::KartSystems::KeyboardInput* voice = nullptr;
    KartGame::UI::MetaGameController* menu = nullptr;

    // What a player sets in the menu.
    engine::Dropdown* level = nullptr;
    engine::Dropdown* clef = nullptr;
    engine::Dropdown* transposition = nullptr;
    engine::Dropdown* laps = nullptr;  // KartSystems::LapsOfOption
    engine::InputField* tuning = nullptr;
    std::array<engine::Toggle*, 12> notes{};  // C .. B
    engine::Dropdown* noteInput = nullptr;    // KartSystems::NoteInputMode
    engine::Dropdown* octave = nullptr;       // 0 any octave, 1 exact

    // What a player reads.
    KartGame::KartSystems::StaffObjects staff;

    // The player's kart.
    engine::Transform* kartTransform = nullptr;
    const KartGame::KartSystems::IKartInfo* kart = nullptr;
    KartGame::Track::IRacer* racer = nullptr;
    // The race: laps, checkpoints, records.
    KartGame::Track::TrackManager* track = nullptr;
};

RaceParts FindRaceParts(const engine::Scene& scene);

}  // namespace game
