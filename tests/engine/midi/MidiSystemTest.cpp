// The real MIDI backend where there is no sequencer (as on the test
// machines): one line saying so, and a port that plays nothing.
#include <gtest/gtest.h>

#include "engine/core/Core.h"
#include "engine/midi/AlsaSequencerPort.h"
#include "tests/support/TempFolder.h"

namespace {

TEST(MidiSystem, WithoutTheSequencerThereIsNoMidiSystemAndTheGameGoesOn) {
    testing_support::TempFolder folder;
    engine::LogCapture log;
    const std::string missing = (folder.path() / "snd" / "seq").string();
    auto alsa = engine::OpenAlsaSequencer(missing);
    ASSERT_FALSE(alsa.ok());
    EXPECT_EQ(alsa.error(), "no MIDI system: " + missing + " is missing");

    std::unique_ptr<engine::IMidiPort> port = engine::OpenMidiSystem(missing);
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(port->Describe(), "no MIDI system");
    ASSERT_EQ(log.texts().size(), 1u);
    EXPECT_EQ(log.texts()[0], "no MIDI system: " + missing + " is missing");
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(port->Read(1.0, bytes));
    EXPECT_TRUE(bytes.empty());

    engine::Engine engine;
    auto& midi = engine.AddSystem<engine::MidiInput>(engine, std::move(port));
    engine.Step(0.02);
    EXPECT_EQ(midi.notes().Latest(), std::nullopt);
    EXPECT_EQ(midi.statusLine(), "no MIDI system");
}

}  // namespace
