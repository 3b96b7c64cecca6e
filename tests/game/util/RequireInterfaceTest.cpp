/*
 * Pins down what counts as an interface, then how a scene link becomes a usable interface pointer.
 * The sample types range from a purely abstract class to components that are abstract or implement
 * an interface, and the compile-time asserts and the runtime attribute must sort them the same
 * way. The link test then loads a scene in which targets are set before wake-up, because a link
 * keeps the outcome of its last resolve until it is resolved again.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "game/util/RequireInterface.h"
#include "tests/support/SceneFixture.h"

namespace {

class IRacerLike {
public:
    virtual ~IRacerLike() = default;
    virtual int GetCurrentLap() const = 0;
};
class IOther {
public:
    virtual ~IOther() = default;
    virtual void Nothing() = 0;
};
// Polymorphic but with nothing pure virtual: having virtual methods is not enough to be an
// interface.
class Concrete {
public:
    virtual ~Concrete() = default;
    virtual int f() const { return 0; }
};
// Abstract, but a component: a base of behaviours, not an interface.
class AbstractComponent : public engine::Component {
public:
    virtual void Must() = 0;
};

// Reaches the interface through its second base, so turning a component pointer into an IRacerLike
// needs a real cast, not a reuse of the same address.
class RacerLike : public engine::Component, public IRacerLike {
public:
    int GetCurrentLap() const override { return 2; }
};
class Plain : public engine::Component {};

// Resolves its link once, at wake-up, as the Parts' components do.
class LinkOwner : public engine::Component {
public:
    InterfaceLink<IRacerLike> racer;
    IRacerLike* atWake = nullptr;

protected:
    void Awake() override { atWake = racer.Resolve(); }
};

static_assert(Interface<IRacerLike>);
static_assert(!Interface<Concrete>);
static_assert(!Interface<AbstractComponent>);
static_assert(!Interface<RacerLike>);
static_assert(!Interface<int>);

TEST(RequireInterfaceAttributeTest, KeepsTheInterfaceType) {
    auto attribute = RequireInterfaceAttribute::For<IRacerLike>();
    EXPECT_EQ(attribute.type, TypeDescriptor::Of<IRacerLike>());
    EXPECT_FALSE(attribute.type == TypeDescriptor::Of<IOther>());
    EXPECT_TRUE(attribute.type.isInterface);
    EXPECT_EQ(InterfaceLink<IOther>::attribute().type, TypeDescriptor::Of<IOther>());
}

TEST(RequireInterfaceAttributeTest, RefusesATypeThatIsNotAnInterface) {
    const TypeDescriptor notInterfaces[] = {TypeDescriptor::Of<Concrete>(), TypeDescriptor::Of<AbstractComponent>(),
                                            TypeDescriptor::Of<RacerLike>(), TypeDescriptor::Of<int>()};
    for (const TypeDescriptor& type : notInterfaces) {
        try {
            RequireInterfaceAttribute attribute(type);
            // Reached only if the constructor did not throw. The failure is non-fatal, so the
            // remaining types are still tried.
            ADD_FAILURE() << type.name << " was accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "Type must be an interface!") << type.name;
        }
    }
}

class InterfaceLinkTest : public testing_support::SceneFixture {};

TEST_F(InterfaceLinkTest, ResolvesAtWakeUpToTheInterfaceOrToNothing) {
    LinkOwner* toRacer = nullptr;
    LinkOwner* toPlain = nullptr;
    LinkOwner* unset = nullptr;
    RacerLike* racer = nullptr;
    Load([&](engine::Scene& s) {
        racer = &s.CreateObject("kart").AddComponent<RacerLike>();
        auto& plain = s.CreateObject("wall").AddComponent<Plain>();
        toRacer = &s.CreateObject("a").AddComponent<LinkOwner>();
        // Set inside the load callback so that the link is filled when Awake resolves it; set
        // later, atWake would stay null.
        toRacer->racer.Set(racer);
        toPlain = &s.CreateObject("b").AddComponent<LinkOwner>();
        toPlain->racer.Set(&plain);
        unset = &s.CreateObject("c").AddComponent<LinkOwner>();
    });
    EXPECT_EQ(toRacer->atWake, static_cast<IRacerLike*>(racer));
    ASSERT_TRUE(toRacer->racer);
    EXPECT_EQ(toRacer->racer->GetCurrentLap(), 2);
    EXPECT_EQ(toPlain->atWake, nullptr);
    EXPECT_FALSE(toPlain->racer);
    EXPECT_NE(toPlain->racer.target(), nullptr);  // the link itself is kept, only not usable as the interface
    EXPECT_EQ(unset->atWake, nullptr);

    // Relinking after wake-up changes nothing until resolved again.
    toPlain->racer.Set(racer);
    // The bool test reads the outcome of the last resolve, here the failed one for Plain, not the
    // new target.
    EXPECT_FALSE(toPlain->racer);
    EXPECT_EQ(toPlain->racer.Resolve(), static_cast<IRacerLike*>(racer));
}

}  // namespace
