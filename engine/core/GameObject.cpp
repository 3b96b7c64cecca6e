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

void GameObject::RefreshActiveInHierarchy() {
    const Transform* parent = m_Transform.parent();
    const bool active = m_ActiveSelf && (!parent || parent->gameObject().m_ActiveInHierarchy);
    // The children's values follow from this one alone: unchanged here, unchanged below.
    if (active == m_ActiveInHierarchy) return;
    m_ActiveInHierarchy = active;
    for (Transform* child : m_Transform.children()) child->gameObject().RefreshActiveInHierarchy();
}

void GameObject::SetActive(bool active) {
    if (m_ActiveSelf == active) return;
    m_ActiveSelf = active;
    // The whole subtree is up to date before any OnEnable/OnDisable runs.
    RefreshActiveInHierarchy();
    m_Scene->OnActiveChanged(*this);
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    component->m_GameObject = this;
    Component& ref = *component;
    m_Components.push_back(std::move(component));
    m_Scene->OnComponentAttached(ref);
}

}  // namespace engine
