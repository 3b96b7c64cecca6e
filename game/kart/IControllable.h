#pragma once
// Something whose driver can be given or refused the controls: a kart's
// movement, and the racer that holds it for the race.

namespace KartGame::KartSystems {

class IControllable {
public:
    virtual ~IControllable() = default;
    virtual void EnableControl() = 0;
    virtual void DisableControl() = 0;
    virtual bool IsControlled() const = 0;
};

}  // namespace KartGame::KartSystems
