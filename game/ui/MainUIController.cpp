/*
 * Keeps at most one menu page active, reading the current page from the objects themselves.
 */
#include "game/ui/MainUIController.h"

namespace KartGame::UI {

void MainUIController::SetActivePanel(int index) {
    for (std::size_t i = 0; i < panels.size(); ++i) {
        engine::GameObject* page = panels[i];
        if (!page) continue;
        // The sign is tested before the cast, which would turn -1 into a huge index.
        const bool wanted = index >= 0 && static_cast<std::size_t>(index) == i;
        if (page->activeSelf() != wanted) page->SetActive(wanted);
    }
}

bool MainUIController::BackToFirstPanel() {
    for (std::size_t i = 1; i < panels.size(); ++i)
        if (panels[i] && panels[i]->activeSelf()) {
            SetActivePanel(0);
            return true;
        }
    return false;
}

}  // namespace KartGame::UI
