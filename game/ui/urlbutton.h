#pragma once
// Opens the app's page in the store (or the browser) when its button is clicked.
#include <string>

#include "engine/core/Component.h"

class urlbutton : public engine::Component {
public:
    // The address to open; empty: services.json's storeURL. Only http and
    // https addresses are opened.
    std::string url;

    // Bound in the scene to a button.
    void OpenURL();
};
