#pragma once
// The drive input of a kart, whoever produces it (the voice, a gamepad).
// A "pressed" flag raised when a button goes down stays raised until the first
// frame after a fixed physics step, so that every fixed step in between sees it.

namespace KartGame::KartSystems {

class IInput {
public:
    virtual ~IInput() = default;
    // -1 (brake/reverse) .. 1 (full throttle); the voice gives -1, 0, 0.5 or 1.
    virtual float Acceleration() const = 0;
    // -1 (left) .. 1 (right); the voice gives -0.75, 0 or 0.75.
    virtual float Steering() const = 0;
    virtual bool BoostPressed() const = 0;
    virtual bool FirePressed() const = 0;
    virtual bool HopPressed() const = 0;
    virtual bool HopHeld() const = 0;
};

}  // namespace KartGame::KartSystems
