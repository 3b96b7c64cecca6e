#pragma once
// Scene links by interface.
//
// What "interface" means here: a class with at least one pure virtual function
// (std::is_abstract) that is not itself a Component. By convention an interface
// holds no data and has a virtual destructor, but C++ cannot check the first,
// so the test is the one it can: an abstract non-component class. A concrete
// class, a component (even an abstract base of components), an enum or a plain
// value type is not an interface.
//
// RequireInterfaceAttribute is the annotation: it names the interface that a
// linked component must implement and checks nothing at run time.
// InterfaceLink<I> is the typed scene link that carries it: the scene builder
// points it at any component, and the owner resolves it once at wake-up to
// that component as I, or to nothing when the component does not implement I.
#include <stdexcept>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>

#include "engine/core/Component.h"

template <class T>
concept Interface = std::is_class_v<T> && std::is_abstract_v<T> && !std::is_base_of_v<engine::Component, T>;

// A C++ type as the annotation sees it.
struct TypeDescriptor {
    std::type_index index;
    std::string_view name;  // the compiler's name for it, for messages
    bool isInterface;

    template <class T>
    static TypeDescriptor Of() {
        return {std::type_index(typeid(T)), typeid(T).name(), Interface<T>};
    }
    bool operator==(const TypeDescriptor& other) const { return index == other.index; }
};

class RequireInterfaceAttribute {
public:
    // Throws std::invalid_argument("Type must be an interface!") for any other type.
    explicit RequireInterfaceAttribute(const TypeDescriptor& interfaceType) : type(Checked(interfaceType)) {}
    template <class T>
    static RequireInterfaceAttribute For() {
        return RequireInterfaceAttribute(TypeDescriptor::Of<T>());
    }

    const TypeDescriptor type;

private:
    static const TypeDescriptor& Checked(const TypeDescriptor& t) {
        if (!t.isInterface) throw std::invalid_argument("Type must be an interface!");
        return t;
    }
};

template <class I>
class InterfaceLink {
    // The same rule as the attribute's, caught when the scene code is compiled.
    static_assert(Interface<I>, "Type must be an interface!");

public:
    InterfaceLink() = default;
    InterfaceLink(engine::Component* target) : m_Target(target) {}

    static RequireInterfaceAttribute attribute() { return RequireInterfaceAttribute::For<I>(); }

    // The scene's side: which component the field links. Empties the resolved value
    // until the next Resolve.
    void Set(engine::Component* target) {
        m_Target = target;
        m_Resolved = nullptr;
    }
    engine::Component* target() const { return m_Target; }

    // The owner's wake-up: the linked component as I, or nullptr when nothing is
    // linked or the component does not implement I.
    I* Resolve() {
        m_Resolved = dynamic_cast<I*>(m_Target);
        return m_Resolved;
    }

    I* get() const { return m_Resolved; }
    I* operator->() const { return m_Resolved; }
    explicit operator bool() const { return m_Resolved != nullptr; }

private:
    engine::Component* m_Target = nullptr;
    I* m_Resolved = nullptr;
};
