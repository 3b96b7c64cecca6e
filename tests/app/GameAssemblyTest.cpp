// The order of the engine's systems is the order of their hooks in every
// frame (events before input, the UI over the 3D picture, the instruments
// after the microphone they replace): each kind of run gets the one order.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <typeindex>
#include <vector>

#include "app/CommandLine.h"
#include "app/GameAssembly.h"
#include "engine/audio/AudioSystem.h"
#include "engine/input/Input.h"
#include "engine/platform/CurlHttpClient.h"
#include "engine/platform/Folders.h"
#include "engine/platform/GamesService.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/platform/PushService.h"
#include "engine/platform/ServicesSettings.h"
#include "engine/platform/UrlOpener.h"
#include "engine/render/Renderer.h"
#include "engine/render/UiRenderer.h"
#include "engine/render/Window.h"
#include "engine/render/WindowScreen.h"
#include "game/play/SceneAttachments.h"
#include "game/scenes/SampleScene.h"
#include "game/stats/NoteStats.h"
#include "game/voice/StaffSinger.h"
#include "tests/support/TempFolder.h"

#include "engine/midi/MidiInput.h"
#include "game/voice/NoteInputs.h"
#include "tests/support/MidiFileBytes.h"

namespace {

// Lists the engine's systems in the order it holds them, under short names that the tests can
// compare as a whole vector. The lookup goes by the exact dynamic type, so a class derived from a
// listed one is not found under its base's name. A type not in the map appears under its raw type
// name, which makes an unexpected system show up as a difference instead of being dropped.
std::vector<std::string> SystemNames(const engine::Engine& engine) {
    static const std::map<std::type_index, std::string> kNames = {
        {typeid(engine::render::Renderer), "Renderer"},
        {typeid(engine::Input), "Input"},
        {typeid(KartGame::KartSystems::NoteInputs), "NoteInputs"},
        {typeid(engine::MidiInput), "Midi"},
        {typeid(engine::render::UiRenderer), "UiRenderer"},
        {typeid(engine::PersistentDataFolder), "DataFolder"},
        {typeid(engine::PreferenceStore), "Preferences"},
        {typeid(KartGame::Stats::NoteStats), "NoteStats"},
        {typeid(engine::ServicesConfig), "ServicesConfig"},
        {typeid(engine::DesktopGamesService), "GamesService"},
        {typeid(engine::DesktopPushService), "PushService"},
        {typeid(engine::CurlHttpClient), "HttpClient"},
        {typeid(engine::SdlUrlOpener), "UrlOpener"},
        {typeid(engine::AudioSystem), "Audio"},
        {typeid(KartGame::KartSystems::SingerSetup), "Singer"},
        {typeid(game::SceneAttachments), "Attachments"},
        {typeid(engine::render::WindowScreen), "WindowScreen"},
    };
    std::vector<std::string> names;
    for (const engine::EngineSystem* s : engine.systems()) {
        auto it = kNames.find(typeid(*s));
        names.push_back(it != kNames.end() ? it->second : typeid(*s).name());
    }
    return names;
}

struct AssemblyCase {
    const char* arguments;  // besides --data-dir
    std::vector<std::string> systems;
};

// Turns a case's argument string into options, with the data folder put in front so that a run
// keeps its files in the test's own folder. That folder is passed as one word, but the rest is cut
// at spaces, so a path put into `arguments` must not contain one.
app::Options Parse(const std::string& arguments, const std::filesystem::path& dataDir) {
    std::vector<std::string> args{"--data-dir", dataDir.string()};
    for (std::size_t at = 0; at < arguments.size();) {
        // The last word has no space after it, so the end is clamped to the text's size. For
        // "--headless --singer" the words are 0 to 10 and 11 to 19; `at` then becomes 20, past the
        // size of 19, and the loop ends.
        const std::size_t end = std::min(arguments.find(' ', at), arguments.size());
        // Two spaces in a row give an empty word, which is skipped.
        if (end > at) args.push_back(arguments.substr(at, end - at));
        at = end + 1;
    }
    auto parsed = app::ParseCommandLine(args);
    EXPECT_TRUE(parsed.ok()) << arguments << ": " << (parsed ? "" : parsed.error());
    // A failed parse has already been recorded as a test failure, so default options are returned
    // just to let the caller continue.
    return parsed ? *parsed : app::Options{};
}

TEST(GameAssembly, AHeadlessRunGetsTheSystemsInTheOneOrder) {
    // The systems every headless case shares; what a case adds is expected after Audio.
    const std::vector<std::string> common = {"Input",          "NoteInputs",   "DataFolder",  "Preferences", "NoteStats",
                                             "ServicesConfig", "GamesService", "PushService", "Audio"};
    auto with = [&](std::vector<std::string> tail) {
        std::vector<std::string> all = common;
        all.insert(all.end(), tail.begin(), tail.end());
        return all;
    };
    const AssemblyCase cases[] = {
        {"--headless --frames 10", with({"Attachments"})},
        {"--headless --singer", with({"Singer", "Attachments"})},
        {"--headless --singer --trace TRACE", with({"Singer", "Attachments"})},
        {"--headless --midi-file TAKE", with({"Midi", "Attachments"})},
    };
    for (const AssemblyCase& c : cases) {
        // Each case gets a new folder, so preferences or statistics saved by one cannot affect the
        // next. It is declared before the engine and therefore outlives it.
        testing_support::TempFolder folder;
        std::string arguments = c.arguments;
        // The search is case-sensitive, so it finds the placeholder TRACE and not the flag
        // `--trace` before it.
        if (auto at = arguments.find("TRACE"); at != std::string::npos)
            arguments.replace(at, 5, (folder.path() / "trace.csv").string());
        if (auto at = arguments.find("TAKE"); at != std::string::npos) {
            // The file is written before the game is assembled, so that it exists when its path is
            // used. Its one track holds nothing but its end, which is enough here because only the
            // list of systems is checked.
            testing_support::WriteBytes(folder.path() / "take.mid",
                                        testing_support::MidiFile(0, 96, {testing_support::MidiTrackBytes{}.End()}));
            arguments.replace(at, 4, (folder.path() / "take.mid").string());
        }
        const app::Options options = Parse(arguments, folder.path());
        engine::Engine engine;
        auto assembled = app::AssembleGame(engine, options);
        ASSERT_TRUE(assembled.ok()) << c.arguments << ": " << assembled.error();
        EXPECT_EQ(SystemNames(engine), c.systems) << c.arguments;
        // No window was passed to `AssembleGame`, so there is nothing to draw on and no keys to
        // read.
        EXPECT_EQ(assembled->renderer, nullptr);
        EXPECT_EQ(assembled->keys, nullptr);
        // Checked in both directions: the trace exists when the options ask for one and is null in
        // the other cases.
        EXPECT_EQ(assembled->instruments.trace != nullptr, options.race.trace.has_value()) << c.arguments;
        EXPECT_TRUE(engine.HasScene(game::kSampleScene));
    }
}

TEST(GameAssembly, AWindowedRunPutsTheWindowsSystemsAroundTheSameOrder) {
    if (!engine::render::Window::DisplayAvailable()) GTEST_SKIP() << "no display; run under xvfb-run";
    // Without Renderer, UiRenderer, HttpClient and UrlOpener this is the headless list in the same
    // order. A system added to both kinds of run has to go into both lists at the matching place.
    const std::vector<std::string> head = {"Renderer",     "Input",          "NoteInputs",   "UiRenderer",
                                           "DataFolder",   "Preferences",    "NoteStats",    "ServicesConfig",
                                           "GamesService", "PushService",    "HttpClient",   "UrlOpener",
                                           "Audio"};
    auto with = [&](std::vector<std::string> tail) {
        std::vector<std::string> all = head;
        all.insert(all.end(), tail.begin(), tail.end());
        return all;
    };
    // Midi is expected after Attachments in these runs, while the headless run with a MIDI file
    // has it before. WindowScreen appears only in the plain run, the one that may change the
    // screen.
    const AssemblyCase cases[] = {
        // The screenshot and --windowed leave the screen as it is.
        {"--screenshot SHOT", with({"Attachments"})},
        {"--windowed --demo", with({"Singer", "Attachments", "Midi"})},
        {"", with({"Attachments", "Midi", "WindowScreen"})},
    };
    for (const AssemblyCase& c : cases) {
        testing_support::TempFolder folder;
        std::string arguments = c.arguments;
        // As with TRACE, the capitals keep the search from matching inside `--screenshot`.
        if (auto at = arguments.find("SHOT"); at != std::string::npos)
            arguments.replace(at, 4, (folder.path() / "shot.png").string());
        const app::Options options = Parse(arguments, folder.path());
        engine::render::WindowSettings settings;
        settings.width = 320;
        settings.height = 240;
        settings.vsync = false;
        auto window = engine::render::Window::Open(settings);
        ASSERT_TRUE(window.ok()) << window.error();
        {
            // The inner block destroys the engine and the assembled game before the window.
            // `AssembleGame` receives only a raw pointer and `window` stays the owner, so the
            // systems must be gone before the window closes.
            engine::Engine engine;
            auto assembled = app::AssembleGame(engine, options, window->get());
            ASSERT_TRUE(assembled.ok()) << c.arguments << ": " << assembled.error();
            EXPECT_EQ(SystemNames(engine), c.systems) << '"' << c.arguments << '"';
            EXPECT_NE(assembled->renderer, nullptr);
            EXPECT_NE(assembled->keys, nullptr);
        }
    }
}

}  // namespace
