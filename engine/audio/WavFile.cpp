#include "engine/audio/WavFile.h"

#include <sndfile.h>

#include <limits>

namespace engine {

std::vector<float> SoundData::Channel(int channel) const {
    std::vector<float> out;
    if (channel < 0 || channel >= channels) return out;
    const int n = frames();
    out.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        out[static_cast<std::size_t>(i)] = samples[static_cast<std::size_t>(i) * channels + channel];
    return out;
}

Result<SoundData> ReadSoundFile(const std::string& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) return Error{path + ": " + sf_strerror(nullptr)};
    // A header can claim anything; refuse what cannot be a real recording
    // before allocating for it.
    constexpr sf_count_t kMaxSamples = sf_count_t{1} << 31;  // 8 GiB of floats
    if (info.channels < 1 || info.samplerate < 1 || info.frames < 0 ||
        info.frames > kMaxSamples / info.channels) {
        sf_close(file);
        return Error{path + ": not a sound file this program can read (bad channel count, rate or length)"};
    }
    SoundData data;
    data.sampleRate = info.samplerate;
    data.channels = info.channels;
    data.samples.resize(static_cast<std::size_t>(info.frames) * static_cast<std::size_t>(info.channels));
    const sf_count_t got = sf_readf_float(file, data.samples.data(), info.frames);
    const int err = sf_error(file);
    std::string message = err ? sf_strerror(file) : "";
    sf_close(file);
    if (err) return Error{path + ": " + message};
    data.samples.resize(static_cast<std::size_t>(got) * static_cast<std::size_t>(info.channels));
    return data;
}

Result<std::unique_ptr<SoundFileReader>> SoundFileReader::Open(const std::string& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) return Error{path + ": " + sf_strerror(nullptr)};
    if (info.channels < 1 || info.samplerate < 1 || info.frames < 0) {
        sf_close(file);
        return Error{path + ": not a sound file this program can read (bad channel count, rate or length)"};
    }
    std::unique_ptr<SoundFileReader> reader(new SoundFileReader());
    reader->m_Path = path;
    reader->m_File = file;
    reader->m_Rate = info.samplerate;
    reader->m_Channels = info.channels;
    reader->m_Frames = info.frames;
    return reader;
}

SoundFileReader::~SoundFileReader() {
    if (m_File) sf_close(static_cast<SNDFILE*>(m_File));
}

Result<int> SoundFileReader::Read(std::span<float> interleaved) {
    auto* file = static_cast<SNDFILE*>(m_File);
    const sf_count_t want = static_cast<sf_count_t>(interleaved.size() / static_cast<std::size_t>(m_Channels));
    const sf_count_t got = sf_readf_float(file, interleaved.data(), want);
    if (sf_error(file)) return Error{m_Path + ": " + sf_strerror(file)};
    return static_cast<int>(got);
}

Status WriteWav(const std::string& path, std::span<const float> interleaved, int channels, int sampleRate) {
    if (channels < 1 || sampleRate < 1) return Error{path + ": a WAV needs at least one channel and a rate"};
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = sampleRate;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) return Error{path + ": " + sf_strerror(nullptr)};
    const sf_count_t frames = static_cast<sf_count_t>(interleaved.size() / static_cast<std::size_t>(channels));
    const sf_count_t wrote = sf_writef_float(file, interleaved.data(), frames);
    const bool ok = wrote == frames;
    std::string message = ok ? "" : sf_strerror(file);
    if (sf_close(file) != 0 && ok) return Error{path + ": could not finish writing"};
    if (!ok) return Error{path + ": " + message};
    return Ok{};
}

Result<std::shared_ptr<AudioClip>> LoadAudioClip(const std::string& path) {
    auto data = ReadSoundFile(path);
    if (!data) return Error{data.error()};
    if (data->frames() < 1) return Error{path + ": holds no sound"};
    auto clip = AudioClip::Create(path, data->frames(), data->channels, data->sampleRate);
    clip->SetData(data->samples, 0);
    return clip;
}

}  // namespace engine
