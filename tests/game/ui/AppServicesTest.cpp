// The app services on the desktop: the push registration, the store link and
// the screen resolution.
#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/platform/PushService.h"
#include "engine/platform/Screen.h"
#include "engine/platform/ServicesSettings.h"
#include "engine/platform/UrlOpener.h"
#include "game/ui/PushStartup.h"
#include "game/ui/SixteenToNineScript.h"
#include "game/ui/urlbutton.h"
#include "tests/support/SceneFixture.h"
#include "tests/support/TempFolder.h"

namespace {

using testing_support::SceneFixture;

class PushStartupTest : public SceneFixture {};

TEST_F(PushStartupTest, RegistersInOrderAndLogsTheAnswer) {
    for (bool grant : {false, true}) {
        SCOPED_TRACE(grant);
        // Each turn has its own engine, because the answer is fixed when the push service is made
        // and the calls of one turn must not mix with those of the other.
        engine::Engine local;
        engine::LogCapture capture;
        auto& push = local.AddSystem<engine::DesktopPushService>(grant);
        local.RegisterScene("Test", [](engine::Scene& s) {
            s.CreateObject("push").AddComponent<PushStartup>().applicationId = "8d3f6c2a-1b4e-4f7a-9c5d-2e6b7a8f9c01";
        });
        ASSERT_TRUE(local.LoadSceneNow("Test").ok());
        // The first step runs the whole registration up to the prompt; the answer is delivered
        // only in the second, so the log is still empty in between.
        local.Step(0.02);
        EXPECT_EQ(push.calls(),
                  (std::vector<std::string>{"BeginInit(set)", "SetNotificationOpenedHandler",
                                            "Settings(kOSSettingsAutoPrompt=false, kOSSettingsInAppLaunchURL=false)",
                                            "EndInit", "SetInFocusDisplaying(2)",
                                            "PromptForPushNotificationsWithUserResponse"}));
        // The answer comes later, as the player's would.
        EXPECT_TRUE(capture.texts().empty());
        local.Step(0.02);
        ASSERT_EQ(capture.texts().size(), 1u);
        const std::string line = capture.texts()[0];
        // Only the end of the line is pinned down, leaving the wording before it free.
        const std::string end = grant ? "True" : "False";
        EXPECT_EQ(line.substr(line.size() - end.size()), end) << line;
        // The application id must not get into the log; its first eight characters are enough to
        // notice it.
        EXPECT_EQ(line.find("8d3f6c2a"), std::string::npos) << line;
        local.UnloadScene();
    }
}

TEST_F(PushStartupTest, WithoutAPushServiceNothingHappens) {
    // The engine has no push service here, so the component has to cope with finding none, and
    // without a warning.
    Load([](engine::Scene& s) { s.CreateObject("push").AddComponent<PushStartup>(); });
    Step(3);
    EXPECT_TRUE(log.texts().empty());
}

// Keeps the addresses that get as far as Open and starts nothing. It answers Ok, so a warning in
// the log means a refused address and not a failed start.
class RecordingOpener : public engine::UrlOpener {
public:
    std::vector<std::string> opened;

protected:
    engine::Status Open(const std::string& url) override {
        opened.push_back(url);
        return engine::Ok{};
    }
};

class UrlButtonTest : public SceneFixture {
protected:
    urlbutton* button = nullptr;
    // May be called again within a test: each call loads a new scene and points button at the new
    // component, so a pointer kept from before is no longer good.
    void Build(const std::string& url) {
        Load([this, url](engine::Scene& s) {
            button = &s.CreateObject("store").AddComponent<urlbutton>();
            button->url = url;
        });
    }
};

TEST_F(UrlButtonTest, OpensOnlyHttpAddresses) {
    auto& opener = engine.AddSystem<RecordingOpener>();
    const std::pair<std::string, bool> cases[] = {
        {"https://example.org/app?id=1", true},
        {"http://example.org", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"xdg-open", false},
        {"https://example.org/a b", false},
        {"https://example.org/\n--help", false},
        {"https://", false},
    };
    // Refused are other schemes, a word with no scheme, addresses with a space or line break, and
    // a scheme with no host. Each refusal logs one warning and opens nothing, so the log and the
    // list are emptied for every case.
    for (const auto& [url, opens] : cases) {
        SCOPED_TRACE(url);
        opener.opened.clear();
        log.Clear();
        Build(url);
        button->OpenURL();
        EXPECT_EQ(opener.opened.size(), opens ? 1u : 0u);
        EXPECT_EQ(log.texts(engine::LogLevel::Warning).size(), opens ? 0u : 1u);
    }
}

TEST_F(UrlButtonTest, WithoutItsOwnAddressTheStoreOfTheSettingsOpens) {
    auto& opener = engine.AddSystem<RecordingOpener>();
    engine::ServicesSettings services;
    services.storeURL = "https://example.org/store";
    // The settings are in the engine before the scene loads, so the button can find them whenever
    // it looks.
    engine.AddSystem<engine::ServicesConfig>(services);
    Build("");
    button->OpenURL();
    EXPECT_EQ(opener.opened, (std::vector<std::string>{"https://example.org/store"}));
}

// The real opener starts the desktop's xdg-open with the address as its one
// argument, no shell between: a stand-in xdg-open first on PATH writes down what it got.
TEST_F(UrlButtonTest, TheDesktopOpenerPassesTheAddressAsOneArgument) {
    testing_support::TempFolder folder;
    const auto script = folder / "xdg-open";
    // Writes the number of arguments and the first of them to got.tmp, then renames that to got.
    // The wait below looks for got, so it cannot meet a half-written file.
    testing_support::TempFolder::Write(script, "#!/bin/sh\nd=\"$(dirname \"$0\")\"\nprintf '%s\\n' \"$#\" \"$1\" > \"$d/got.tmp\" && mv \"$d/got.tmp\" \"$d/got\"\n");
    // Without the execute permission the search along PATH would pass this file over.
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    // Copied into a string because a later setenv may invalidate what getenv returned. The old
    // path also stays behind the new folder, as the script needs dirname and mv.
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (folder.path().string() + ":" + oldPath).c_str(), 1);
    engine.AddSystem<engine::SdlUrlOpener>();
    // Full of characters that mean something to a shell: ; would end the command, and ${IFS} and
    // $(id) would be expanded. Arriving unchanged, it shows that no shell read it.
    const std::string url = "https://example.org/app?id=1;touch${IFS}pwned&x=$(id)";
    Build(url);
    button->OpenURL();
    ::setenv("PATH", oldPath.c_str(), 1);
    // The opener is started detached: wait for it (in real time) to write.
    for (int i = 0; i < 500 && !std::filesystem::exists(folder / "got"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // First the argument count, then the address. The wait above gives up after 500 rounds of 10
    // ms, about 5 seconds, so a script that never ran fails here instead of hanging the test.
    EXPECT_EQ(testing_support::TempFolder::Read(folder / "got"), "1\n" + url + "\n");
    EXPECT_FALSE(std::filesystem::exists(folder / "pwned"));
}

// Notes each requested size and mode as text and leaves the real display alone.
class RecordingScreen : public engine::Screen {
public:
    std::vector<std::string> calls;

protected:
    void Apply(int width, int height, bool fullscreen) override {
        calls.push_back(std::to_string(width) + "x" + std::to_string(height) + (fullscreen ? " full" : " window"));
    }
};

class SixteenToNineTest : public SceneFixture {
protected:
    void Build() {
        Load([](engine::Scene& s) { s.CreateObject("screen").AddComponent<SixteenToNineScript>(); });
    }
};

TEST_F(SixteenToNineTest, FullScreenAtTheFirstStartOnly) {
    // Added to the engine and not to the scene, so the same screen and its list are there after
    // the second Build.
    auto& screen = engine.AddSystem<RecordingScreen>();
    Build();
    Step(1);
    EXPECT_EQ(screen.calls, (std::vector<std::string>{"1920x1080 full"}));
    // A restart reloads the scene: the player's F11 since then stays.
    Build();
    // The component is a new one after the reload, so the fact that full screen was already set
    // has to be kept outside it.
    Step(1);
    EXPECT_EQ(screen.calls.size(), 1u);
}

TEST_F(SixteenToNineTest, WithoutAScreenNothingHappens) {
    // No screen was added to the engine; the script has to get through its steps without one and
    // log nothing.
    Build();
    Step(2);
    EXPECT_TRUE(log.texts().empty());
}

}  // namespace
