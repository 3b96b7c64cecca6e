#include "game/ui/MainUIController.h"

namespace KartGame::UI {

void MainUIController::SetActivePanel(int index) {
    for (std::size_t i = 0; i < panels.size(); ++i) {
        engine::GameObject* page = panels[i];
        if (!page) continue;
        const bool wanted = index >= 0 && static_cast<std::size_t>(index) == i;
        if (page->activeSelf() != wanted) page->SetActive(wanted);
    }
}

}  // namespace KartGame::UI
