#pragma once
// The push-notification service, with the operations the game uses in the
// order it uses them. The permission answer comes later, on the main thread.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/System.h"

namespace engine {

class PushService : public EngineSystem {
public:
    virtual void BeginInit(const std::string& applicationId) = 0;
    virtual void SetNotificationOpenedHandler(std::function<void(const std::string& result)> handler) = 0;
    virtual void Settings(const std::vector<std::pair<std::string, bool>>& settings) = 0;
    virtual void EndInit() = 0;
    // The service's option for a notification arriving while the app is in
    // front (2: shown as a notification).
    virtual void SetInFocusDisplaying(int option) = 0;
    virtual void PromptForPushNotificationsWithUserResponse(std::function<void(bool accepted)> response) = 0;
};

// The desktop has no push service. This stand-in keeps the calls in their
// order (for tests and for a look in the debugger), shows no prompt and gives
// the answer it was made with in the next frame. The application identifier
// is kept only as "set" or "empty": it is a setting, not something to show.
class DesktopPushService : public PushService {
public:
    explicit DesktopPushService(bool grantPermission = false) : m_Grant(grantPermission) {}

    const std::vector<std::string>& calls() const { return m_Calls; }

    void BeginInit(const std::string& applicationId) override {
        m_Calls.push_back(applicationId.empty() ? "BeginInit(empty)" : "BeginInit(set)");
    }
    void SetNotificationOpenedHandler(std::function<void(const std::string&)> handler) override {
        m_Calls.push_back("SetNotificationOpenedHandler");
        m_Opened = std::move(handler);
    }
    void Settings(const std::vector<std::pair<std::string, bool>>& settings) override {
        std::string text = "Settings(";
        for (std::size_t i = 0; i < settings.size(); ++i)
            text += (i ? ", " : "") + settings[i].first + "=" + (settings[i].second ? "true" : "false");
        m_Calls.push_back(text + ")");
    }
    void EndInit() override { m_Calls.push_back("EndInit"); }
    void SetInFocusDisplaying(int option) override {
        m_Calls.push_back("SetInFocusDisplaying(" + std::to_string(option) + ")");
    }
    void PromptForPushNotificationsWithUserResponse(std::function<void(bool)> response) override {
        m_Calls.push_back("PromptForPushNotificationsWithUserResponse");
        m_Due.push_back([response, grant = m_Grant] { response(grant); });
    }

    void BeginFrame() override {
        std::vector<std::function<void()>> due;
        due.swap(m_Due);
        for (auto& f : due) f();
    }

private:
    bool m_Grant;
    std::vector<std::string> m_Calls;
    std::function<void(const std::string&)> m_Opened;
    std::vector<std::function<void()>> m_Due;
};

// The installed push service, or nullptr in a run without one.
PushService* PushServiceOf(const Component& component);

}  // namespace engine
