#pragma once
// The drive input a kart reads, whoever produces it: the voice, a gamepad, a
// script. Pressed flags are one-shot: raised when a button goes down, they stay
// raised until the first frame after a fixed physics step, so that every fixed
// step in between sees the press.

namespace KartGame::KartSystems {

class IInput {
public:
    virtual ~IInput() = default;
    // -1 (reverse) .. 1 (full throttle).
    virtual float Acceleration() const = 0;
    // -1 (full left) .. 1 (full right).
    virtual float Steering() const = 0;
    virtual bool BoostPressed() const = 0;
    virtual bool FirePressed() const = 0;
    virtual bool HopPressed() const = 0;
    virtual bool HopHeld() const = 0;
};

}  // namespace KartGame::KartSystems
