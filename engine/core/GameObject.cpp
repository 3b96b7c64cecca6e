#include "engine/core/GameObject.h"

#include "engine/core/Assert.h"
#include "engine/core/Scene.h"

namespace engine {

GameObject::GameObject(Scene& scene, std::string name)
    : m_Scene(&scene), m_Name(std::move(name)), m_Transform(*this) {}

GameObject::~GameObject() {
    // Children are destroyed with their parent by the scene; a lone object just leaves its parent.
    m_Transform.SetParent(nullptr, false);
    for (Transform* child : std::vector<Transform*>(m_Transform.children())) child->SetParent(nullptr, false);
}

void GameObject::SetLayer(int layer) {
    NK_ASSERT(layer >= 0 && layer < 32, "layers are 0-31");
    m_Layer = layer;
}

bool GameObject::activeInHierarchy() const {
    for (const Transform* t = &m_Transform; t; t = t->parent())
        if (!t->gameObject().m_ActiveSelf) return false;
    return true;
}

void GameObject::SetActive(bool active) {
    if (m_ActiveSelf == active) return;
    m_ActiveSelf = active;
    m_Scene->OnActiveChanged(*this);
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    component->m_GameObject = this;
    Component& ref = *component;
    m_Components.push_back(std::move(component));
    m_Scene->OnComponentAttached(ref);
}

}  // namespace engine
