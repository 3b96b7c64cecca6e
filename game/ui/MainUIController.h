#pragma once
// Switches between the pages of the menu: one page shown, the others hidden.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace KartGame::UI {

class MainUIController : public engine::Component {
public:
    // The pages of the menu; page 0 is the one the menu opens on.
    std::vector<engine::GameObject*> panels;

    // Shows page `index` and hides every other; an index outside the pages
    // hides them all. A page already in its wanted state is left alone.
    void SetActivePanel(int index);
    // Escape's step back: from any other page to the first. False (and
    // nothing done) when the first page is already the one shown.
    bool BackToFirstPanel();

protected:
    // Every time the menu opens it opens on its first page.
    void OnEnable() override { SetActivePanel(0); }
};

}  // namespace KartGame::UI
