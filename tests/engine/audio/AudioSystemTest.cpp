/*
 * Checks the sound path from capture to speakers on an offline device: a synthesized singer or a
 * recording feeds the microphone, the microphone fills a clip, a source plays it, and the tests
 * compare what the source reports with what the device got. Time moves only as the tests step the
 * engine, so sample counts can be worked out exactly: one step of 0.02 s at 48 kHz is 960 frames.
 * Tests that need the engine share a fixture, while the mixer, the offline device's ring and the
 * singer's waveform are also tested alone. The last test opens a real SDL device, which keeps its
 * own time.
 */
#include "engine/audio/Audio.h"
#include "engine/audio/SdlAudioDevice.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <numbers>

#include "tests/support/SceneFixture.h"

namespace {

using namespace engine;

// A capture source has to be set before the microphone can start, and the tests set it themselves,
// so that some can begin without one.
class AudioTest : public testing_support::SceneFixture {
protected:
    // Not owned: the audio system holds the device, and this pointer only lets the tests read what
    // was rendered.
    OfflineAudioDevice* device = nullptr;
    AudioSystem* audio = nullptr;
    // The fixed seed lets a second singer built the same way produce the same samples for
    // comparison.
    std::shared_ptr<SynthSinger> singer = std::make_shared<SynthSinger>(SingerVoice::Voice(), 7);
    AudioSource* source = nullptr;

    void SetUp() override {
        auto owned = std::make_unique<OfflineAudioDevice>(48000, 2);
        // The address has to be taken before the move below, which leaves `owned` empty.
        device = owned.get();
        audio = &engine.AddSystem<AudioSystem>(engine, std::move(owned));
        Load([this](Scene& s) { source = &s.CreateObject("Speaker").AddComponent<AudioSource>(); });
    }
};

TEST_F(AudioTest, TheOfflineDeviceRendersInStepWithTheUnscaledClock) {
    // 50 steps of 0.02 s are one second, so 48000 frames.
    Step(50, 0.02);
    EXPECT_EQ(device->framesRendered(), 48000);
    // A paused game still hears: the clock it follows is not scaled.
    engine.time().SetTimeScale(0);
    // Half a second more at time scale 0 still adds 24000 frames.
    Step(25, 0.02);
    EXPECT_EQ(device->framesRendered(), 72000);
    engine.time().SetTimeScale(1);
    // 3/60 s is 2400 frames, 800 a step, so a step length other than 0.02 s must not lose or add
    // frames either.
    Step(3, 1.0 / 60.0);
    EXPECT_EQ(device->framesRendered(), 74400);
}

TEST_F(AudioTest, TheMicrophoneCapturesIntoALoopingClipAtTheAskedRate) {
    EXPECT_FALSE(audio->microphone().HasUserAuthorization());  // nothing to record from yet
    EXPECT_FALSE(audio->microphone().Start("", true, 10, 48000).ok());

    audio->microphone().UseCaptureSource(singer);
    EXPECT_TRUE(audio->microphone().HasUserAuthorization());
    EXPECT_EQ(audio->microphone().devices(), std::vector<std::string>{"Synthesized singer"});
    EXPECT_FALSE(audio->microphone().Start("Another microphone", true, 10, 48000).ok());
    // A one-second clip at 16 kHz, a third of the device's rate: positions and captured frames
    // below count in the clip's rate, not the device's.
    auto clip = audio->microphone().Start("", true, 1, 16000);
    ASSERT_TRUE(clip.ok()) << clip.error();
    EXPECT_EQ((*clip)->frames(), 16000);
    EXPECT_EQ((*clip)->frequency(), 16000);
    EXPECT_EQ(audio->microphone().GetPosition(), 0);
    Step(30, 0.02);  // 0.6 s
    // 0.6 s at 16000 frames a second.
    EXPECT_EQ(audio->microphone().GetPosition(), 9600);
    EXPECT_TRUE(audio->microphone().IsRecording());
    Step(30, 0.02);  // 1.2 s: wrapped once
    // 1.2 s is 19200 frames, and 19200 - 16000 = 3200. The position wraps with the clip while
    // framesCaptured keeps the whole count.
    EXPECT_EQ(audio->microphone().GetPosition(), 3200);
    EXPECT_EQ(audio->microphone().framesCaptured(), 19200);
}

TEST_F(AudioTest, ACaptureWithoutLoopStopsWhenTheClipIsFull) {
    audio->microphone().UseCaptureSource(singer);
    ASSERT_TRUE(audio->microphone().Start("Synthesized singer", false, 1, 48000).ok());
    // 1.2 s of stepping against a clip of 1 s: the capture must stop at exactly 48000 frames and
    // not write the 9600 that follow.
    Step(60, 0.02);
    EXPECT_FALSE(audio->microphone().IsRecording());
    EXPECT_EQ(audio->microphone().framesCaptured(), 48000);
}

TEST_F(AudioTest, ASourcePlayingTheCaptureReportsExactlyWhatWasSung) {
    // The note is set before the capture starts, so that the very first captured sample already
    // belongs to it, as in the reference below.
    singer->Hold(330, 0.4f);
    audio->microphone().UseCaptureSource(singer);
    auto clip = audio->microphone().Start("", true, 10, 48000);
    ASSERT_TRUE(clip.ok());
    source->SetClip(*clip);
    source->SetLoop(true);
    // One step of capture comes first, so the source starts behind the microphone and reads
    // samples already written.
    Step(1, 0.02);
    ASSERT_GT(audio->microphone().GetPosition(), 0);
    const auto before = device->framesRendered();
    source->Play();
    Step(10, 0.02);
    // The source began at the clip's first frame, so the number of frames rendered since Play is
    // also how far into the song it has come: 10 steps, 9600 frames.
    const auto played = static_cast<std::size_t>(device->framesRendered() - before);

    // Same voice, seed and note as the fixture's singer, generated in one go; the result must not
    // depend on the blocks the engine asked for.
    SynthSinger reference(SingerVoice::Voice(), 7);
    reference.Hold(330, 0.4f);
    std::vector<float> expected(played);
    reference.Generate(expected, 48000);

    std::vector<float> latest(1024);
    ASSERT_TRUE(source->GetOutputData(latest, 0));
    // The last 1024 of 9600 played samples are expected[8576] to expected[9599].
    for (std::size_t i = 0; i < latest.size(); ++i) ASSERT_FLOAT_EQ(latest[i], expected[played - 1024 + i]) << i;
    std::vector<float> right(1024);
    ASSERT_TRUE(source->GetOutputData(right, 1));  // a mono clip reaches both channels
    EXPECT_EQ(right, latest);
    std::vector<float> none(16);
    // The device has two channels, 0 and 1, so channel 2 is refused.
    EXPECT_FALSE(source->GetOutputData(none, 2));
}

TEST_F(AudioTest, MasterVolumeMutesTheSpeakersButNotTheAnalysis) {
    singer->Hold(440, 0.5f);
    audio->microphone().UseCaptureSource(singer);
    auto clip = audio->microphone().Start("", true, 10, 48000);
    ASSERT_TRUE(clip.ok());
    source->SetClip(*clip);
    source->SetLoop(true);
    // Routing through the mixer is what puts the source under masterVolume.
    source->SetOutputMixer(&audio->mixer());
    Step(1, 0.02);
    source->Play();
    Step(10, 0.02);

    std::vector<float> heard = device->LatestOutput(1024);
    std::vector<float> reported(1024);
    source->GetOutputData(reported, 0);
    EXPECT_EQ(heard, reported);  // 0 dB: what the source reports is what the speakers get

    ASSERT_TRUE(audio->mixer().SetFloat("masterVolume", -80));
    float db = 0;
    ASSERT_TRUE(audio->mixer().GetFloat("masterVolume", db));
    EXPECT_EQ(db, -80);
    Step(10, 0.02);
    // Exactly zero is asked for. A plain conversion of -80 dB would give a gain of 0.0001 and
    // leave a faint signal, so the lowest setting has to be a true mute.
    for (float s : device->LatestOutput(1024)) ASSERT_EQ(s, 0.0f);
    source->GetOutputData(reported, 0);
    float peak = 0;
    for (float s : reported) peak = std::max(peak, std::fabs(s));
    // The source's own history is taken before the master gain, so a muted game can still analyse
    // the voice.
    EXPECT_GT(peak, 0.3f);

    // 10^(-6.0206 / 20) is 0.5, hence the halving checked below.
    ASSERT_TRUE(audio->mixer().SetFloat("masterVolume", -6.0206f));
    Step(10, 0.02);
    heard = device->LatestOutput(1024);
    source->GetOutputData(reported, 0);
    for (std::size_t i = 0; i < heard.size(); ++i) ASSERT_NEAR(heard[i], reported[i] * 0.5f, 1e-5f);
}

TEST(AudioMixer, RefusesUnknownParametersAndNonNumbers) {
    AudioMixer mixer;
    EXPECT_FALSE(mixer.SetFloat("volume", -80));
    EXPECT_FALSE(mixer.SetFloat("masterVolume", std::nanf("")));
    // Both refused calls must leave the gain at its start, 0 dB or a factor of 1.
    EXPECT_EQ(mixer.gain(), 1.0f);
    // Out of range is not refused as a NaN is: the call succeeds and the value is clamped.
    EXPECT_TRUE(mixer.SetFloat("masterVolume", -200));
    float db = 0;
    mixer.GetFloat("masterVolume", db);
    EXPECT_EQ(db, -80);  // kept within -80 .. +20 dB
    EXPECT_EQ(mixer.gain(), 0.0f);
    EXPECT_TRUE(mixer.SetFloat("masterVolume", 100));
    mixer.GetFloat("masterVolume", db);
    EXPECT_EQ(db, 20);
    // 10^(20 / 20) = 10, the largest gain the master volume can reach.
    EXPECT_NEAR(mixer.gain(), 10.0f, 1e-4f);
    // A name becomes settable once it is exposed; "volume" above was refused because it never was.
    mixer.ExposeParameter("echo", 0.5f);
    EXPECT_TRUE(mixer.SetFloat("echo", 0.25f));
    mixer.GetFloat("echo", db);
    EXPECT_EQ(db, 0.25f);
}

// Makes a sound of its own, as an engine sound does, and counts its calls.
class Hum : public IAudioFilter {
public:
    // Atomic, so that the count may be read by the test even where a device calls the filter from
    // another thread.
    std::atomic<int> calls{0};
    void OnAudioFilterRead(std::span<float> data, int channels) override {
        ++calls;
        // The data is interleaved, so i / channels is the frame: with two channels, samples 0 and
        // 1 both get -0.1 and samples 2 and 3 both get +0.1. Adding instead of assigning keeps
        // whatever the source had already put there.
        for (std::size_t i = 0; i < data.size(); ++i) data[i] += (i / static_cast<std::size_t>(channels)) % 2 ? 0.1f : -0.1f;
    }
};

TEST_F(AudioTest, FilterCallbacksShapeAPlayingSourceOnly) {
    Hum hum;
    source->AddFilter(&hum);
    Step(5, 0.02);
    EXPECT_EQ(hum.calls, 0);  // not playing
    source->Play();           // no clip: the filter makes all the sound
    Step(5, 0.02);
    EXPECT_GT(hum.calls, 0);
    std::vector<float> latest(4);
    source->GetOutputData(latest, 0);
    // Only the size and the alternation from frame to frame are checked, not which sign the window
    // happens to begin with.
    EXPECT_FLOAT_EQ(std::fabs(latest[0]), 0.1f);
    EXPECT_FLOAT_EQ(latest[0], -latest[1]);
    EXPECT_EQ(device->LatestOutput(4), latest);
    // The source was handed the address of a local, so it is taken out before `hum` goes out of
    // scope.
    source->RemoveFilter(&hum);
    const int calls = hum.calls;
    Step(5, 0.02);
    EXPECT_EQ(hum.calls, calls);
}

// Unheard speakers: nothing reaches the device, a source for the speakers
// only is not made (its filter never runs) yet plays on through its clip in
// time, and any other source reports exactly what it did with the speakers heard.
TEST_F(AudioTest, UnheardSpeakersSkipOnlyWhatNothingReadsBack) {
    struct Counter : IAudioFilter {
        int calls = 0;
        void OnAudioFilterRead(std::span<float>, int) override { ++calls; }
    };
    Counter counter;
    AudioSource* beep = nullptr;
    // Loading again replaces the fixture's scene, so `source` is pointed at the new speaker before
    // anything uses it.
    Load([&](Scene& s) {
        source = &s.CreateObject("Speaker").AddComponent<AudioSource>();
        beep = &s.CreateObject("Beep").AddComponent<AudioSource>();
    });
    auto ramp = AudioClip::Create("ramp", 4800, 1, 48000);  // 0.1 s
    // Each sample names its own place in the clip, and none is zero, so silence can't be mistaken
    // for the clip's first sample.
    for (int i = 0; i < 4800; ++i) ramp->SetSample(i, 0, static_cast<float>(i + 1) / 4800.0f);
    source->SetClip(ramp);
    source->SetLoop(true);
    beep->SetClip(ramp);
    beep->SetForSpeakersOnly(true);
    beep->AddFilter(&counter);
    source->Play();
    beep->Play();
    Step(1, 0.02);
    const int callsWhileHeard = counter.calls;
    EXPECT_GT(callsWhileHeard, 0);

    audio->SetSpeakersHeard(false);
    Step(3, 0.02);  // 0.08 s in: the beep is near its end
    EXPECT_EQ(counter.calls, callsWhileHeard) << "a sound for the speakers only is not made";
    EXPECT_TRUE(beep->isPlaying());
    // One heard step and three unheard ones are 4 * 960 = 3840 frames: the position advances
    // although no sound is made.
    EXPECT_EQ(beep->timeSamples(), 3840);
    for (float s : device->LatestOutput(960)) ASSERT_EQ(s, 0.0f) << "nothing is mixed";
    std::vector<float> reported(960);
    source->GetOutputData(reported, 0);
    // The last 960 of 3840 frames start at clip index 2880, whose value is 2881 / 4800.
    for (std::size_t i = 0; i < reported.size(); ++i)
        ASSERT_EQ(reported[i], static_cast<float>(2880 + i + 1) / 4800.0f) << "the history is kept, sample for sample";
    // The fifth step reaches frame 4800, the clip's exact end.
    Step(1, 0.02);
    EXPECT_FALSE(beep->isPlaying()) << "the unheard beep still ends on time";

    audio->SetSpeakersHeard(true);
    Step(1, 0.02);
    const std::vector<float> heard = device->LatestOutput(960);
    source->GetOutputData(reported, 0);
    EXPECT_EQ(heard, reported) << "heard again, the speakers get the source";
}

// What a source reports back does not depend on whether the speakers are
// heard (unheard, a plain one-channel source goes straight into its history):
// every channel, a clip that loops or ends within a block, a stereo clip, a
// source at half volume.
TEST_F(AudioTest, ASourceReportsTheSameOnEveryChannelWhetherOrNotTheSpeakersAreHeard) {
    struct Case {
        const char* name;
        int clipChannels;
        bool loop;
        float volume;
    };
    for (const Case& c : {Case{"mono, looping", 1, true, 1.0f}, Case{"mono, ending", 1, false, 1.0f},
                          Case{"stereo, looping", 2, true, 1.0f}, Case{"mono, half volume", 1, true, 0.5f}}) {
        auto clip = AudioClip::Create("ramp", 2900, c.clipChannels, 48000);  // ends inside the third 0.02 s block
        for (int i = 0; i < 2900; ++i)
            for (int ch = 0; ch < c.clipChannels; ++ch)
                clip->SetSample(i, ch, static_cast<float>(i + 1) / 2900.0f * (ch == 0 ? 1.0f : -0.5f));
        // Indexed by whether the speakers were heard, then by channel.
        std::vector<float> reported[2][2];
        for (bool heard : {true, false}) {
            // A fresh scene for each pass gives a new source with an empty history, so neither
            // pass can see the other's samples.
            Load([this](Scene& s) { source = &s.CreateObject("Speaker").AddComponent<AudioSource>(); });
            audio->SetSpeakersHeard(heard);
            source->SetClip(clip);
            source->SetLoop(c.loop);
            source->SetVolume(c.volume);
            source->Play();
            // 4800 frames are rendered and the last 4096 read back. That window starts at frame
            // 704 and takes in frame 2900, where the clip loops or ends.
            Step(5, 0.02);
            for (int ch = 0; ch < 2; ++ch) {
                reported[heard][ch].resize(4096);
                EXPECT_TRUE(source->GetOutputData(reported[heard][ch], ch)) << c.name;
            }
        }
        audio->SetSpeakersHeard(true);
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_EQ(reported[false][ch], reported[true][ch]) << c.name << ", channel " << ch;
        if (!c.loop) {
            // The clip ends at 2900 of 4800 frames, so the last 1900 must be silence and not old
            // samples.
            EXPECT_EQ(reported[false][0].back(), 0.0f) << c.name << ": silence after the clip's end";
        }
    }
}

TEST_F(AudioTest, AClipPlaysOnceOrLoopsAndStopsAtItsEnd) {
    auto clip = AudioClip::Create("ramp", 4800, 1, 48000);  // 0.1 s
    for (int i = 0; i < 4800; ++i) clip->SetSample(i, 0, static_cast<float>(i) / 4800.0f);
    source->SetClip(clip);
    source->Play();
    Step(1, 0.05);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(source->timeSamples(), 2400);
    // Two more steps would reach frame 7200, past the clip's 4800, so the source stops by itself.
    Step(2, 0.05);
    EXPECT_FALSE(source->isPlaying());
    source->SetLoop(true);
    // Playing again starts from the beginning: 3 * 2400 = 7200 frames, less one loop of 4800,
    // leaves 2400.
    source->Play();
    Step(3, 0.05);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(source->timeSamples(), 2400);
}

TEST_F(AudioTest, ASpectrumOfAnUnacceptedSizeIsRefused) {
    // Filled with 5 so that the zeros below prove the refused call still clears the bins; a caller
    // that ignores the result reads silence, not stale values.
    std::vector<float> bins(1000, 5.0f);
    EXPECT_FALSE(source->GetSpectrumData(bins, 0, FFTWindow::BlackmanHarris));
    for (float b : bins) ASSERT_EQ(b, 0.0f);
    std::vector<float> ok(1024, 5.0f);
    EXPECT_TRUE(source->GetSpectrumData(ok, 0, FFTWindow::BlackmanHarris));
    for (float b : ok) ASSERT_EQ(b, 0.0f);  // silence so far
}

TEST_F(AudioTest, ARecordingInGameTimeStopsWhileTheGameIsPaused) {
    SoundData recording;
    recording.sampleRate = 48000;
    recording.channels = 1;
    // One second of sound at a constant level; only the playing position matters here.
    recording.samples.assign(48000, 0.5f);
    auto game = std::make_shared<WavCapture>(recording, WavCapture::Clock::Game, false);
    audio->microphone().UseCaptureSource(game);
    ASSERT_TRUE(audio->microphone().Start("", true, 10, 48000).ok());
    Step(10, 0.02);
    // 10 steps of 0.02 s.
    EXPECT_NEAR(game->position(), 0.2, 1e-3);
    engine.time().SetTimeScale(0);
    Step(10, 0.02);
    EXPECT_NEAR(game->position(), 0.2, 1e-3);  // the recording waits for the game
    // 20 steps at 960 frames, ten of them paused. The clip keeps filling while the recording
    // stands still.
    EXPECT_EQ(audio->microphone().framesCaptured(), 19200);  // the microphone itself runs on
    engine.time().SetTimeScale(1);
    // A full second on top of the 0.2 s already played runs past the recording's end.
    Step(50, 0.02);
    EXPECT_TRUE(game->finished());

    auto real = std::make_shared<WavCapture>(recording, WavCapture::Clock::Real, true);
    audio->microphone().UseCaptureSource(real);
    ASSERT_TRUE(audio->microphone().Start("", true, 10, 48000).ok());
    // The counterpart of the game clock: at time scale 0 this recording must still move on by 0.2
    // s.
    engine.time().SetTimeScale(0);
    Step(10, 0.02);
    EXPECT_NEAR(real->position(), 0.2, 1e-3);
}

TEST_F(AudioTest, ARecordingAtAnotherRateIsResampled) {
    SoundData recording;
    recording.sampleRate = 24000;
    recording.channels = 1;
    // A straight ramp, so that a value between two samples shows how it was interpolated.
    for (int i = 0; i < 24000; ++i) recording.samples.push_back(static_cast<float>(i) / 24000.0f);
    auto wav = std::make_shared<WavCapture>(recording, WavCapture::Clock::Real, false);
    std::vector<float> out(5);
    wav->Generate(out, 48000);
    // The rise from one recorded sample to the next. At twice the rate each output sample moves
    // half a recorded one, so out[1] lies midway between the first two and out[4] is the third.
    const float step = 1.0f / 24000.0f;
    EXPECT_FLOAT_EQ(out[0], 0);
    EXPECT_FLOAT_EQ(out[1], step * 0.5f);
    EXPECT_FLOAT_EQ(out[2], step);
    EXPECT_FLOAT_EQ(out[4], step * 2);
}

// Writes each sample's frame number plus a tenth per channel.
class Counting : public IAudioRenderer {
public:
    int channels = 2;
    // Runs on across calls, so a frame lost or rendered twice would break the sequence the test
    // expects.
    float frame = 0;
    void Render(std::span<float> interleaved, int frames) override {
        for (int f = 0; f < frames; ++f, ++frame)
            for (int c = 0; c < channels; ++c) interleaved[static_cast<std::size_t>(f * channels + c)] = frame + 0.1f * c;
    }
};

TEST(OfflineAudioDevice, KeepsTheLatestSecondOfOutputAcrossTheRingsEnd) {
    // Kept small so that the runs pass its end often: the totals are 130, 200, 245, 2345, 2346 and
    // 2445 frames, and only 200 falls on a multiple of 100.
    OfflineAudioDevice device(100, 2);  // a ring of 100 frames
    Counting renderer;
    ASSERT_TRUE(device.Open(renderer).ok());
    // Runs that end short of the ring's end, on it, and across it (and longer than the chunk).
    for (std::int64_t frames : {130, 70, 45, 2100, 1, 99}) {
        device.RenderFrames(frames);
        // The counter already stands at the next frame to write.
        const float last = renderer.frame - 1;
        for (int channel : {0, 1}) {
            const std::vector<float> out = device.LatestOutput(100, channel);
            ASSERT_EQ(out.size(), 100u);
            // The oldest frame comes first. After the first 130 frames `last` is 129, so out[0] is
            // frame 30 and out[99] is frame 129, plus 0.1 on channel 1.
            for (std::size_t i = 0; i < out.size(); ++i)
                ASSERT_FLOAT_EQ(out[i], last - static_cast<float>(99 - i) + 0.1f * channel)
                    << "after " << frames << " frames, channel " << channel << ", sample " << i;
        }
    }
}

TEST(SynthSinger, SingsItsSequenceOnTimeAndThenFallsSilent) {
    SingerVoice pure = SingerVoice::Pure();
    // With no attack the full peak is reached within the first cycles, which makes the peak checks
    // below exact enough.
    pure.attackSeconds = 0;
    SynthSinger singer(pure);
    // Each entry is a frequency, an amplitude and a length: 0.01 s is 480 samples, so the notes
    // begin at samples 0 and 960 with a rest between.
    singer.Sing({{1000, 0.5f, 0.01f}, {0, 0, 0.01f}, {2000, 0.25f, 0.01f}});
    std::vector<float> out(4800);  // 0.1 s at 48 kHz
    singer.Generate(out, 48000);
    auto peakIn = [&](int from, int to) {
        float p = 0;
        for (int i = from; i < to; ++i) p = std::max(p, std::fabs(out[static_cast<std::size_t>(i)]));
        return p;
    };
    auto crossingsIn = [&](int from, int to) {
        int n = 0;
        // Counts changes of sign, of which a sine has two a cycle.
        for (int i = from + 1; i < to; ++i)
            n += (out[static_cast<std::size_t>(i - 1)] < 0) != (out[static_cast<std::size_t>(i)] < 0);
        return n;
    };
    EXPECT_NEAR(peakIn(0, 480), 0.5f, 1e-3f);
    EXPECT_NEAR(crossingsIn(0, 480), 20, 1);  // 10 cycles of 1 kHz in 10 ms
    // Starts one sample after the note's end, leaving room for rounding of the note's length.
    EXPECT_EQ(peakIn(481, 960), 0.0f);
    EXPECT_NEAR(peakIn(960, 1440), 0.25f, 1e-3f);
    EXPECT_NEAR(crossingsIn(960, 1440), 40, 1);
    EXPECT_EQ(peakIn(1441, 4800), 0.0f);
    // Silence after the sequence counts as sung too, so the count stays a clock.
    EXPECT_EQ(singer.samplesSung(), 4800);
}

TEST(SynthSinger, HarmonicsStayInTuneAndInPhaseOverMinutes) {
    // The waveform written out by its definition: the fundamental and its
    // harmonics, scaled by their sum. A singer that steps its phase instead
    // of taking sines must still agree with it after three minutes of one
    // note, when a drifting phase or pitch would long have shown.
    SingerVoice voice = SingerVoice::Voice();
    // Vibrato, breath and attack would each move the samples away from the plain formula below.
    voice.vibratoCents = 0;
    voice.breath = 0;
    voice.attackSeconds = 0;
    SynthSinger singer(voice);
    constexpr double kHz = 261.63;
    constexpr float kAmp = 0.5f;
    singer.Hold(static_cast<float>(kHz), kAmp);
    float sum = 0;
    for (float h : voice.harmonics) sum += h;
    auto expected = [&](std::int64_t n) {
        // The frequency goes through float because Hold was given a float. Near 261.63 floats lie
        // about 3e-5 Hz apart, and an error of half that can grow to some 0.017 radians in 180 s,
        // far beyond the tolerance of 2e-4.
        const double phase = 2.0 * std::numbers::pi * static_cast<double>(static_cast<float>(kHz)) *
                             static_cast<double>(n) / 48000.0;
        double w = 0;
        for (std::size_t k = 0; k < voice.harmonics.size(); ++k)
            w += voice.harmonics[k] * std::sin(static_cast<double>(k + 1) * phase);
        return kAmp * w / sum;
    };
    std::vector<float> block(48000);
    for (int second = 0; second < 180; ++second) {
        // Every second has to be generated to bring the singer's phase forward, though only the
        // first and the last are compared.
        singer.Generate(block, 48000);
        if (second != 0 && second != 179) continue;
        const std::int64_t first = static_cast<std::int64_t>(second) * 48000;
        // Every 97th sample gives 495 comparisons a second, spread over the phases of the wave.
        for (std::size_t i = 1; i < block.size(); i += 97)
            ASSERT_NEAR(block[i], expected(first + static_cast<std::int64_t>(i)), 2e-4) << "second " << second;
    }
}

TEST(SynthSinger, TheSameSeedSingsTheSameVoice) {
    SynthSinger a(SingerVoice::Voice(), 3), b(SingerVoice::Voice(), 3), c(SingerVoice::Voice(), 4);
    for (auto* s : {&a, &b, &c}) s->Hold(220, 0.8f);
    std::vector<float> x(2000), y(2000), z(2000);
    a.Generate(x, 48000);
    b.Generate(y, 48000);
    c.Generate(z, 48000);
    EXPECT_EQ(x, y);
    // Seeds 3 and 4 share all the voice's settings, so the seed alone must make the difference.
    EXPECT_NE(x, z);  // only the breath differs
    for (float s : x) ASSERT_LE(std::fabs(s), 1.0f);
}

// The voice analyses the singer's samples, so a seeded race repeats only while
// they stay exactly what they are: pinned here bit for bit (a sequence with a
// rest and a note held over full scale, a held note, silence), however the
// samples are asked for. The figure was taken before the singer's loop was
// made cheaper; a deliberate change of the voice changes it.
TEST(SynthSinger, SingsTheSameSamplesBitForBitInBlocksOfAnySize) {
    auto songHash = [](std::vector<std::size_t> blocks) {
        SynthSinger singer(SingerVoice::Voice(), 11);
        singer.Sing({{220, 0.5f, 0.05f}, {0, 0, 0.02f}, {329.63f, 0.8f, 0.07f}, {196, 1.5f, 0.03f}});
        std::vector<float> all;
        std::size_t next = 0;
        auto sing = [&](std::size_t total) {
            while (total > 0) {
                // Walks the block sizes in a circle, carrying on from one call to the next, but
                // cuts the block at the end of each stage. The changes of note below thus fall on
                // the same sample whatever the sizes.
                const std::size_t n = std::min(total, blocks[next++ % blocks.size()]);
                std::vector<float> block(n);
                singer.Generate(block, 48000);
                all.insert(all.end(), block.begin(), block.end());
                total -= n;
            }
        };
        // The sequence lasts 0.17 s, or 8160 samples, so this stage also covers 1440 samples of
        // silence after its end.
        sing(9600);
        singer.Hold(440, 0.6f);
        sing(4800);
        singer.Hold(0, 0);
        sing(2400);
        EXPECT_EQ(singer.samplesSung(), 16800);
        std::uint64_t h = 14695981039346656037ull;  // FNV-1a over the samples' bits
        for (float s : all) {
            std::uint32_t bits;
            // Copies the bits without breaking the aliasing rules. Hashing bits rather than
            // comparing values also tells -0.0 from 0.0.
            std::memcpy(&bits, &s, sizeof bits);
            // Bytes are taken lowest first by shifting, so the hash does not depend on the
            // machine's byte order.
            for (int b = 0; b < 4; ++b) h = (h ^ ((bits >> (8 * b)) & 0xFF)) * 1099511628211ull;
        }
        return h;
    };
    // One block per stage, single samples, and a mix of uneven sizes must all give one hash.
    for (const auto& blocks : std::vector<std::vector<std::size_t>>{{16800}, {1}, {31, 33, 480, 7}})
        EXPECT_EQ(songHash(blocks), 0x93bc65ca14e7d9bbull) << "in blocks of " << blocks.front() << "...";
}

TEST_F(AudioTest, AChooserPicksTheNoteOnTheMainThreadEveryFrame) {
    int calls = 0;
    singer->SetChooser([&](const Time& t) {
        ++calls;
        // No note for the first 0.1 s, then 500 Hz. Unscaled time is used, the clock the audio
        // follows.
        return SungNote{t.unscaledTime() < 0.1f ? 0.0f : 500.0f, 0.5f, 0};
    });
    audio->microphone().UseCaptureSource(singer);
    auto clip = audio->microphone().Start("", true, 10, 48000);
    ASSERT_TRUE(clip.ok());
    Step(4, 0.02);
    // Once per step, not once per sample or block asked for.
    EXPECT_EQ(calls, 4);
    float early = 0;
    // 4 steps are 3840 samples, all before the chooser's switch at 0.1 s.
    for (int i = 0; i < 3840; ++i) early = std::max(early, std::fabs((*clip)->Sample(i, 0)));
    EXPECT_LT(early, 0.01f);  // breath only
    Step(10, 0.02);
    float late = 0;
    // Samples 9600 to 13439 cover 0.2 s to 0.28 s, the end of the 14 steps and well clear of the
    // switch.
    for (int i = 9600; i < 13440; ++i) late = std::max(late, std::fabs((*clip)->Sample(i, 0)));
    EXPECT_GT(late, 0.2f);
}

TEST_F(AudioTest, WithoutAnAudioSystemASourceIsSilent) {
    Engine bare;
    AudioSource* lonely = nullptr;
    bare.RegisterScene("Bare", [&](Scene& s) { lonely = &s.CreateObject("x").AddComponent<AudioSource>(); });
    ASSERT_TRUE(bare.LoadSceneNow("Bare").ok());
    lonely->Play();
    bare.Run(5, 0.02);
    // Filled with ones, so the zeros show that the call wrote silence and did not just leave the
    // buffer alone.
    std::vector<float> out(8, 1.0f);
    EXPECT_TRUE(lonely->GetOutputData(out, 0));
    for (float s : out) EXPECT_EQ(s, 0.0f);
}

// The real SDL path, on SDL's dummy driver (a playback device into nothing
// and a capture device that hears nothing): open, list, capture, close.
TEST(SdlAudioDevice, OpensPlaybackAndCaptureOnTheDummyDriver) {
    // Must come before the device is created, since SDL reads the variable when it opens its audio
    // driver.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto device = SdlAudioDevice::Create(48000);
    ASSERT_TRUE(device.ok()) << device.error();
    // Read now, because the device is moved into the audio system on the next lines.
    const auto names = device.value()->captureDeviceNames();
    Engine engine;
    auto& audio = engine.AddSystem<AudioSystem>(engine, std::move(device.value()));
    EXPECT_GT(audio.outputSampleRate(), 0);
    // SDL asks for sound at its own pace, so this test steps no engine and checks no sample
    // counts.
    EXPECT_FALSE(audio.device().pacedByEngine());
    EXPECT_EQ(audio.microphone().devices(), names);
    EXPECT_EQ(audio.microphone().HasUserAuthorization(), !names.empty());
    // Playback has been checked by now; without a capture device the rest has nothing to record
    // from.
    if (names.empty()) GTEST_SKIP() << "this SDL has no dummy capture device";
    auto clip = audio.microphone().Start("", true, 10, audio.outputSampleRate());
    ASSERT_TRUE(clip.ok()) << clip.error();
    EXPECT_TRUE(audio.microphone().IsRecording());
    audio.microphone().End();
    EXPECT_FALSE(audio.microphone().IsRecording());
}

}  // namespace
