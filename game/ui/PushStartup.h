#pragma once
// Registers the app with the push-notification service at every start-up and
// asks the player for permission to send notifications.
#include <string>

#include "engine/core/Component.h"

class PushStartup : public engine::Component {
public:
    // The push service's application identifier (UUID form); empty: the one
    // of services.json. Never logged.
    std::string applicationId;

    // Given to the service for an opened notification; the game does nothing with it.
    static void HandleNotificationOpened(const std::string& result);

protected:
    void Start() override;
};
