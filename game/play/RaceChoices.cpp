/*
 * Applies preset menu choices to a race scene's controls and closes its menu; a choice that is
 * unset, or whose control is null, is skipped.
 */
#include "game/play/RaceChoices.h"

#include <string>

#include "game/GameRules.h"
#include "game/ui/MetaGameController.h"

namespace game {

void ApplyChoices(const RaceParts& p, const RaceChoices& c) {
    if (c.level && p.level) p.level->SetValue(*c.level);
    if (c.clef && p.clef) p.clef->SetValue(*c.clef);
    if (c.transposition && p.transposition) p.transposition->SetValue(*c.transposition);
    if (c.tuning && p.tuning) {
        p.tuning->SetText(std::to_string(*c.tuning));
        p.tuning->EndEdit();
    }
    if (c.notes)
        for (std::size_t i = 0; i < p.notes.size(); ++i)
            if (p.notes[i]) p.notes[i]->SetIsOn((*c.notes)[i]);
    // The dropdown holds an option index, not a lap count, hence the conversion.
    if (c.laps && p.laps) p.laps->SetValue(KartGame::KartSystems::OptionOfLaps(*c.laps));
    if (c.noteInput && p.noteInput) p.noteInput->SetValue(*c.noteInput);
    if (c.exactOctave && p.octave) p.octave->SetValue(*c.exactOctave ? 1 : 0);
}

// The shown check matters because a click toggles: on a closed menu it could open it again.
void CloseMenu(const RaceParts& p) {
    if (!p.menu || !p.menu->menuShown()) return;
    if (p.menu->menutoggler)
        p.menu->menutoggler->Click();
    else
        p.menu->HandleMenuButton();
}

}  // namespace game
