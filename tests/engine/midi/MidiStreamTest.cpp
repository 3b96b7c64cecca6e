// The MIDI byte stream on real bytes, and the notes it leaves sounding.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Engine.h"
#include "engine/midi/MidiInput.h"
#include "engine/midi/MidiStream.h"

namespace {

using engine::MidiEvent;
using Kind = MidiEvent::Kind;

std::vector<MidiEvent> Parse(const std::vector<std::uint8_t>& bytes) {
    engine::MidiStreamParser parser;
    std::vector<MidiEvent> out;
    for (std::uint8_t b : bytes)
        if (auto e = parser.Feed(b)) out.push_back(*e);
    return out;
}

TEST(MidiStreamParser, MessagesAsAKeyboardSendsThem) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::vector<MidiEvent> expected;
    };
    const Case cases[] = {
        {"note on and off", {0x90, 60, 100, 0x80, 60, 64},
         {{Kind::NoteOn, 0, 60, 100}, {Kind::NoteOff, 0, 60, 0}}},
        {"running status: three notes under one status", {0x93, 60, 90, 64, 80, 67, 70},
         {{Kind::NoteOn, 3, 60, 90}, {Kind::NoteOn, 3, 64, 80}, {Kind::NoteOn, 3, 67, 70}}},
        {"velocity 0 is a note-off, under running status too", {0x90, 60, 100, 60, 0},
         {{Kind::NoteOn, 0, 60, 100}, {Kind::NoteOff, 0, 60, 0}}},
        {"every channel", {0x9F, 1, 1, 0x8F, 1, 0}, {{Kind::NoteOn, 15, 1, 1}, {Kind::NoteOff, 15, 1, 0}}},
        {"sustain pedal down and up; other controllers ignored", {0xB2, 64, 127, 0xB2, 7, 100, 0xB2, 64, 0},
         {{Kind::Sustain, 2, 0, 127}, {Kind::Sustain, 2, 0, 0}}},
        {"clock and active sensing inside a message change nothing", {0x90, 0xF8, 60, 0xFE, 100},
         {{Kind::NoteOn, 0, 60, 100}}},
        {"data bytes before any status are dropped", {60, 100, 0x90, 62, 100}, {{Kind::NoteOn, 0, 62, 100}}},
        {"a running status begun at the start of a stream has nothing to run on", {62, 100, 64, 100}, {}},
        {"system exclusive is skipped, and cancels running status", {0x90, 60, 1, 0xF0, 0x43, 60, 1, 0xF7, 62, 1},
         {{Kind::NoteOn, 0, 60, 1}}},
        {"program change takes one data byte", {0xC0, 5, 0x90, 60, 1}, {{Kind::NoteOn, 0, 60, 1}}},
        {"a status cuts a half message short", {0x90, 60, 0x90, 61, 1}, {{Kind::NoteOn, 0, 61, 1}}},
    };
    for (const Case& c : cases) EXPECT_EQ(Parse(c.bytes), c.expected) << c.what;
}

TEST(SoundingNotes, TheLatestStrikeAndThePedal) {
    engine::SoundingNotes notes;
    notes.Apply({Kind::NoteOn, 0, 60, 100});
    notes.Apply({Kind::NoteOn, 1, 64, 100});
    EXPECT_EQ(notes.Latest(), 64);
    notes.Apply({Kind::NoteOff, 1, 64, 0});
    EXPECT_EQ(notes.Latest(), 60);
    // The pedal of channel 0 holds C after its key is up; channel 1's key is not held by it.
    notes.Apply({Kind::Sustain, 0, 0, 127});
    notes.Apply({Kind::NoteOff, 0, 60, 0});
    notes.Apply({Kind::NoteOn, 1, 67, 100});
    notes.Apply({Kind::NoteOff, 1, 67, 0});
    EXPECT_EQ(notes.Latest(), 60);
    EXPECT_EQ(notes.Sounding(), (std::vector<int>{60}));
    // Struck again under the pedal and released: still held, and the latest.
    notes.Apply({Kind::NoteOn, 0, 62, 100});
    notes.Apply({Kind::NoteOff, 0, 62, 0});
    notes.Apply({Kind::NoteOn, 0, 60, 100});
    notes.Apply({Kind::NoteOff, 0, 60, 0});
    EXPECT_EQ(notes.Latest(), 60);
    EXPECT_EQ(notes.Sounding(), (std::vector<int>{60, 62}));
    // A key still down when the pedal comes up keeps sounding; the others stop.
    notes.Apply({Kind::NoteOn, 0, 65, 100});
    notes.Apply({Kind::Sustain, 0, 0, 0});
    EXPECT_EQ(notes.Sounding(), (std::vector<int>{65}));
    notes.Apply({Kind::NoteOff, 0, 65, 0});
    EXPECT_EQ(notes.Latest(), std::nullopt);
    // A note-off for a note never struck changes nothing.
    notes.Apply({Kind::NoteOff, 5, 70, 0});
    EXPECT_TRUE(notes.Sounding().empty());
}

// A port that hands over what the test puts in, and says when it lost its device.
class TestPort : public engine::IMidiPort {
public:
    std::vector<std::uint8_t> pending;
    bool lost = false;
    bool Read(double, std::vector<std::uint8_t>& bytes) override {
        bytes.insert(bytes.end(), pending.begin(), pending.end());
        pending.clear();
        return !std::exchange(lost, false);
    }
    std::string Describe() const override { return "test"; }
};

TEST(MidiInput, ALostDeviceSilencesItsNotesAndItsHalfMessage) {
    engine::Engine engine;
    auto owned = std::make_unique<TestPort>();
    TestPort& port = *owned;
    auto& midi = engine.AddSystem<engine::MidiInput>(engine, std::move(owned));
    port.pending = {0x90, 60, 100, 0x90, 62};  // the second message never completes
    engine.Step(0.02);
    EXPECT_EQ(midi.notes().Latest(), 60);
    port.lost = true;
    port.pending = {100};  // the half message's last byte, from a new device: a stray
    engine.Step(0.02);
    EXPECT_EQ(midi.notes().Latest(), std::nullopt);
}

TEST(MidiFilePort, HandsOverEachMessageWhenItsTimeHasCome) {
    engine::MidiTake take;
    take.messages = {{0.0, {0x90, 60, 100}, 3}, {0.5, {0x80, 60, 0}, 3}, {0.5, {0x90, 62, 100}, 3}};
    take.lengthSeconds = 1;
    engine::Engine engine;
    auto& midi = engine.AddSystem<engine::MidiInput>(engine, std::make_unique<engine::MidiFilePort>(take, "t.mid"));
    engine.Step(0.25);
    EXPECT_EQ(midi.notes().Latest(), 60);
    EXPECT_DOUBLE_EQ(midi.clockSeconds(), 0.25);
    engine.Step(0.25);
    EXPECT_EQ(midi.notes().Sounding(), (std::vector<int>{62}));
    EXPECT_EQ(midi.statusLine(), "MIDI file: t.mid");
}

}  // namespace
