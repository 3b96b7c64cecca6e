#pragma once
// A scene object: name, layer, active flag, transform, and the components it owns.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace engine {

class Scene;

class GameObject {
public:
    GameObject(Scene& scene, std::string name);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    const std::string& name() const { return m_Name; }
    void SetName(std::string name) { m_Name = std::move(name); }
    // 0-31; layer masks test bit (1 << layer).
    int layer() const { return m_Layer; }
    void SetLayer(int layer);

    bool activeSelf() const { return m_ActiveSelf; }
    // Active itself and every parent active. Kept up to date by SetActive and
    // Transform::SetParent rather than walked: every phase of every frame asks.
    bool activeInHierarchy() const { return m_ActiveInHierarchy; }
    void SetActive(bool active);

    Transform& transform() { return m_Transform; }
    const Transform& transform() const { return m_Transform; }
    Scene& scene() const { return *m_Scene; }
    bool destroying() const { return m_Destroying; }

    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *owned;
        Attach(std::move(owned));
        return ref;
    }

    // The first component that is a T: by class or by interface.
    template <class T>
    T* GetComponent() const {
        for (auto& c : m_Components)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : m_Components)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // This object first, then each parent in turn.
    template <class T>
    T* GetComponentInParent() const {
        for (const Transform* t = &m_Transform; t; t = t->parent())
            if (T* found = t->gameObject().GetComponent<T>()) return found;
        return nullptr;
    }
    // This object first, then its descendants depth first.
    template <class T>
    T* GetComponentInChildren() const {
        if (T* found = GetComponent<T>()) return found;
        for (Transform* child : m_Transform.children())
            if (T* found = child->gameObject().GetComponentInChildren<T>()) return found;
        return nullptr;
    }

    const std::vector<std::unique_ptr<Component>>& components() const { return m_Components; }

private:
    friend class Scene;
    friend class Transform;
    void Attach(std::unique_ptr<Component> component);
    // Works out activeInHierarchy from the parent's and carries a change down.
    void RefreshActiveInHierarchy();

    Scene* m_Scene;
    std::string m_Name;
    int m_Layer = 0;
    bool m_ActiveSelf = true;
    bool m_ActiveInHierarchy = true;
    bool m_Destroying = false;
    Transform m_Transform;
    std::vector<std::unique_ptr<Component>> m_Components;
};

template <class T>
T* Component::GetComponent() const {
    return m_GameObject->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInParent() const {
    return m_GameObject->GetComponentInParent<T>();
}

}  // namespace engine
