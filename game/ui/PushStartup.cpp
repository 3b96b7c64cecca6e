#include "game/ui/PushStartup.h"

#include "engine/core/Log.h"
#include "engine/platform/PushService.h"
#include "engine/platform/ServicesSettings.h"

namespace {
// The service's display option under which a notification arriving while the
// game is in front is shown as a notification.
constexpr int kShowAsNotification = 2;
}  // namespace

void PushStartup::HandleNotificationOpened(const std::string&) {}

void PushStartup::Start() {
    engine::PushService* push = engine::PushServiceOf(*this);
    if (!push) return;
    push->BeginInit(applicationId.empty() ? engine::ServicesOf(*this).pushAppId : applicationId);
    push->SetNotificationOpenedHandler(&PushStartup::HandleNotificationOpened);
    push->Settings({{"kOSSettingsAutoPrompt", false}, {"kOSSettingsInAppLaunchURL", false}});
    push->EndInit();
    push->SetInFocusDisplaying(kShowAsNotification);
    // The answer may come after this scene is gone: it holds nothing of it.
    push->PromptForPushNotificationsWithUserResponse([](bool accepted) {
        engine::Log::Info(std::string("Push notification permission prompt response: ") + (accepted ? "True" : "False"));
    });
}
