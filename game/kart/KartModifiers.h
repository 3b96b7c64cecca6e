#pragma once
// Stat modifiers: each maps the running value of one stat to a new one, with
// no side effects. Modifiers are shared and not owned by the karts that use
// them: the scene objects and data assets that define them own them.
#include "game/kart/KartStats.h"

namespace KartGame::KartSystems {

class IKartModifier {
public:
    virtual ~IKartModifier() = default;
    virtual float ModifyAcceleration(float acceleration) const = 0;
    virtual float ModifyBraking(float braking) const = 0;
    virtual float ModifyCoastingDrag(float coastingDrag) const = 0;
    virtual float ModifyGravity(float gravity) const = 0;
    virtual float ModifyGrip(float grip) const = 0;
    virtual float ModifyHopHeight(float hopHeight) const = 0;
    virtual float ModifyReverseAcceleration(float reverseAcceleration) const = 0;
    virtual float ModifyReverseSpeed(float reverseSpeed) const = 0;
    virtual float ModifyTopSpeed(float topSpeed) const = 0;
    virtual float ModifyTurnSpeed(float turnSpeed) const = 0;
    virtual float ModifyWeight(float weight) const = 0;
};

namespace detail {
// Adds the stats of Derived::values() to each argument.
template <class Derived>
class AddsStats : public IKartModifier {
public:
    float ModifyAcceleration(float x) const override { return v().acceleration + x; }
    float ModifyBraking(float x) const override { return v().braking + x; }
    float ModifyCoastingDrag(float x) const override { return v().coastingDrag + x; }
    float ModifyGravity(float x) const override { return v().gravity + x; }
    float ModifyGrip(float x) const override { return v().grip + x; }
    float ModifyHopHeight(float x) const override { return v().hopHeight + x; }
    float ModifyReverseAcceleration(float x) const override { return v().reverseAcceleration + x; }
    float ModifyReverseSpeed(float x) const override { return v().reverseSpeed + x; }
    float ModifyTopSpeed(float x) const override { return v().topSpeed + x; }
    float ModifyTurnSpeed(float x) const override { return v().turnSpeed + x; }
    float ModifyWeight(float x) const override { return v().weight + x; }

private:
    const KartStats& v() const { return static_cast<const Derived&>(*this).values(); }
};

// Multiplies each argument by the stats of Derived::values().
template <class Derived>
class MultipliesStats : public IKartModifier {
public:
    float ModifyAcceleration(float x) const override { return v().acceleration * x; }
    float ModifyBraking(float x) const override { return v().braking * x; }
    float ModifyCoastingDrag(float x) const override { return v().coastingDrag * x; }
    float ModifyGravity(float x) const override { return v().gravity * x; }
    float ModifyGrip(float x) const override { return v().grip * x; }
    float ModifyHopHeight(float x) const override { return v().hopHeight * x; }
    float ModifyReverseAcceleration(float x) const override { return v().reverseAcceleration * x; }
    float ModifyReverseSpeed(float x) const override { return v().reverseSpeed * x; }
    float ModifyTopSpeed(float x) const override { return v().topSpeed * x; }
    float ModifyTurnSpeed(float x) const override { return v().turnSpeed * x; }
    float ModifyWeight(float x) const override { return v().weight * x; }

private:
    const KartStats& v() const { return static_cast<const Derived&>(*this).values(); }
};
}  // namespace detail

// Stored inside whatever holds it (a speed pad, a kart). Adds 0 when fresh.
class AddativeKartModifier : public detail::AddsStats<AddativeKartModifier> {
public:
    KartStats modifiers{0.0f};
    const KartStats& values() const { return modifiers; }
};

// A stand-alone data asset, shared by reference. Adds 0 when fresh.
class AddativeKartModifierAsset : public detail::AddsStats<AddativeKartModifierAsset> {
public:
    KartStats statAdditions{0.0f};
    const KartStats& values() const { return statAdditions; }
};

// Stored inside whatever holds it. Multiplies by 1 when fresh.
class MultiplicativeKartModifier : public detail::MultipliesStats<MultiplicativeKartModifier> {
public:
    KartStats modifiers{1.0f};
    const KartStats& values() const { return modifiers; }
};

// A stand-alone data asset, shared by reference. Multiplies by 1 when fresh.
class MultiplicativeKartModifierAsset : public detail::MultipliesStats<MultiplicativeKartModifierAsset> {
public:
    KartStats statMultipliers{1.0f};
    const KartStats& values() const { return statMultipliers; }
};

// Changes nothing.
class DefaultKartModifier final : public IKartModifier {
public:
    float ModifyAcceleration(float x) const override { return x; }
    float ModifyBraking(float x) const override { return x; }
    float ModifyCoastingDrag(float x) const override { return x; }
    float ModifyGravity(float x) const override { return x; }
    float ModifyGrip(float x) const override { return x; }
    float ModifyHopHeight(float x) const override { return x; }
    float ModifyReverseAcceleration(float x) const override { return x; }
    float ModifyReverseSpeed(float x) const override { return x; }
    float ModifyTopSpeed(float x) const override { return x; }
    float ModifyTurnSpeed(float x) const override { return x; }
    float ModifyWeight(float x) const override { return x; }
};

}  // namespace KartGame::KartSystems
