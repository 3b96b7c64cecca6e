#pragma once
// Code-level events with typed arguments, and scene-bound events without.
//
// Raising copies the listener list first, so a listener may add or remove
// listeners (itself included) while the event is being raised: removed ones
// are not called again, added ones are called from the next raise on.
// Raising with no listener does nothing.
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

namespace detail {
struct ListenerSlot {
    bool alive = true;
};
}  // namespace detail

// Identifies one listener; Disconnect() removes it. Safe after the event is gone.
class Connection {
public:
    Connection() = default;
    explicit Connection(std::weak_ptr<detail::ListenerSlot> slot) : m_Slot(std::move(slot)) {}
    void Disconnect() {
        if (auto slot = m_Slot.lock()) slot->alive = false;
        m_Slot.reset();
    }
    bool connected() const {
        auto slot = m_Slot.lock();
        return slot && slot->alive;
    }

private:
    std::weak_ptr<detail::ListenerSlot> m_Slot;
};

// Disconnects on destruction: for a listener whose lifetime is shorter than the event's.
class ScopedConnection {
public:
    ScopedConnection() = default;
    ScopedConnection(Connection c) : m_Connection(std::move(c)) {}
    ScopedConnection(ScopedConnection&& other) noexcept : m_Connection(std::exchange(other.m_Connection, {})) {}
    ScopedConnection& operator=(ScopedConnection&& other) noexcept {
        if (this != &other) {
            m_Connection.Disconnect();
            m_Connection = std::exchange(other.m_Connection, {});
        }
        return *this;
    }
    ~ScopedConnection() { m_Connection.Disconnect(); }
    void Disconnect() { m_Connection.Disconnect(); }
    bool connected() const { return m_Connection.connected(); }

private:
    Connection m_Connection;
};

template <class... Args>
class Event {
public:
    using Listener = std::function<void(Args...)>;

    Connection AddListener(Listener listener) {
        auto entry = std::make_shared<Entry>();
        entry->listener = std::move(listener);
        Compact();
        m_Entries.push_back(entry);
        return Connection(std::shared_ptr<detail::ListenerSlot>(entry, &entry->slot));
    }
    void RemoveListener(Connection& connection) { connection.Disconnect(); }
    void RemoveAllListeners() {
        for (auto& e : m_Entries) e->slot.alive = false;
        m_Entries.clear();
    }

    void Invoke(Args... args) const {
        const std::size_t count = m_Entries.size();
        if (count == 0) return;
        // The snapshot of a few listeners lives on the stack: some events are
        // raised in every fixed step of every kart, and a step allocates nothing.
        if (count <= kStackSnapshot) {
            std::array<std::shared_ptr<Entry>, kStackSnapshot> snapshot;
            std::copy(m_Entries.begin(), m_Entries.end(), snapshot.begin());
            for (std::size_t i = 0; i < count; ++i)
                if (snapshot[i]->slot.alive) snapshot[i]->listener(args...);
            return;
        }
        auto snapshot = m_Entries;
        for (auto& entry : snapshot)
            if (entry->slot.alive) entry->listener(args...);
    }

    std::size_t listenerCount() const {
        std::size_t n = 0;
        for (auto& e : m_Entries) n += e->slot.alive ? 1 : 0;
        return n;
    }

private:
    static constexpr std::size_t kStackSnapshot = 8;
    struct Entry {
        detail::ListenerSlot slot;
        Listener listener;
    };
    void Compact() {
        std::erase_if(m_Entries, [](const auto& e) { return !e->slot.alive; });
    }
    std::vector<std::shared_ptr<Entry>> m_Entries;
};

// A scene-bound event: no arguments, listeners wired by whoever builds the
// scene (the editor's persistent listeners, in an engine with an editor).
class SceneEvent {
public:
    void AddListener(std::function<void()> listener) { m_Event.AddListener(std::move(listener)); }
    void RemoveAllListeners() { m_Event.RemoveAllListeners(); }
    void Invoke() const { m_Event.Invoke(); }
    std::size_t listenerCount() const { return m_Event.listenerCount(); }

private:
    Event<> m_Event;
};

}  // namespace engine
