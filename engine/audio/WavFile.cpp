/*
 * Reads sound files through libsndfile, by the block or whole, and writes float WAVs.
 * SoundFileReader::Open vets the file and its header, ReadSoundFile drains a reader into one
 * vector, and LoadAudioClip puts that vector into a clip. An error from a lower step is handed up
 * with its text unchanged. Lengths are counted in frames, buffers in samples, so the channel count
 * converts between them throughout.
 */
#include "engine/audio/WavFile.h"

#include <fcntl.h>
#include <sndfile.h>
#include <unistd.h>

#include "engine/platform/FileKind.h"
#include "engine/platform/SafeFile.h"

namespace engine {

// Picks every channels-th sample, starting at the channel's own index: for channel 1 of a stereo
// sound, samples 1, 3, 5 and so on. A channel that doesn't exist gives an empty vector.
std::vector<float> SoundData::Channel(int channel) const {
    std::vector<float> out;
    if (channel < 0 || channel >= channels) return out;
    const int n = frames();
    out.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        out[static_cast<std::size_t>(i)] = samples[static_cast<std::size_t>(i) * channels + channel];
    return out;
}

namespace {

}  // namespace

Result<SoundData> ReadSoundFile(const std::string& path) {
    auto opened = SoundFileReader::Open(path);
    if (!opened) return Error{opened.error()};
    SoundFileReader& reader = **opened;
    // Dividing the limit avoids the overflow that frames times channels could cause with a huge
    // claimed length. For stereo the limit is 67108864 / 2 = 33554432 frames.
    if (reader.frames() > kMaxHeldSamples / reader.channels())
        return Error{path + ": holds more than " + std::to_string(kMaxHeldSamples) +
                     " samples, more than a sound read whole may be"};
    SoundData data;
    data.sampleRate = reader.sampleRate();
    data.channels = reader.channels();
    // Grown as the samples come: a short file whose header claims a long
    // sound costs what it holds, not what it claims.
    const auto channels = static_cast<std::size_t>(reader.channels());
    std::vector<float> block(kReadBlockFrames * channels);
    while (true) {
        auto got = reader.Read(block);
        if (!got) return Error{got.error()};
        if (*got == 0) break;
        // Read counts frames while the vector holds samples: a final stereo block of 100 frames
        // adds 200 floats, and the stale rest of the block is not copied.
        const auto n = static_cast<std::size_t>(*got) * channels;
        if (data.samples.size() + n > static_cast<std::size_t>(kMaxHeldSamples)) break;  // the header said less
        data.samples.insert(data.samples.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(n));
    }
    return data;
}

Result<std::unique_ptr<SoundFileReader>> SoundFileReader::Open(const std::string& path) {
    // Said in one line before the sound library sees it: it names a folder
    // "No such file", and would wait on a named pipe for a writer.
    if (auto file = RequireRegularFile(path, "sound file"); !file) return Error{file.error()};
    auto opened = OpenRegularFile(path, O_RDONLY);
    if (!opened) return Error{opened.error()};
    // From here the descriptor belongs to this function, so each failure below has to close it
    // until the reader takes it over.
    const int fd = opened->Release();
    SF_INFO info{};
    // SF_FALSE tells libsndfile not to close the descriptor in sf_close, hence the separate
    // ::close calls.
    SNDFILE* file = sf_open_fd(fd, SFM_READ, &info, SF_FALSE);
    if (!file) {
        const std::string message = sf_strerror(nullptr);
        ::close(fd);
        return Error{path + ": " + message};
    }
    // The channel count is a divisor in Read and ReadSoundFile, so zero has to be refused before a
    // reader exists.
    if (info.channels < 1 || info.samplerate < 1 || info.frames < 0) {
        sf_close(file);
        ::close(fd);
        return Error{path + ": not a sound file this program can read (bad channel count, rate or length)"};
    }
    // The constructor is private, which std::make_unique could not call.
    std::unique_ptr<SoundFileReader> reader(new SoundFileReader());
    reader->m_Path = path;
    reader->m_File = file;
    reader->m_Fd = fd;
    reader->m_Rate = info.samplerate;
    reader->m_Channels = info.channels;
    reader->m_Frames = info.frames;
    return reader;
}

// The library handle goes first, while the descriptor it reads from is still open.
SoundFileReader::~SoundFileReader() {
    if (m_File) sf_close(static_cast<SNDFILE*>(m_File));
    if (m_Fd >= 0) ::close(m_Fd);
}

// Only whole frames are requested: a span of 5 floats on a stereo file asks for 2 frames. A span
// shorter than one frame asks for 0, and the result then looks like the end of the file.
Result<int> SoundFileReader::Read(std::span<float> interleaved) {
    auto* file = static_cast<SNDFILE*>(m_File);
    const sf_count_t want = static_cast<sf_count_t>(interleaved.size() / static_cast<std::size_t>(m_Channels));
    const sf_count_t got = sf_readf_float(file, interleaved.data(), want);
    // A short count alone can't tell the end of the file from a failure, so the library's error
    // state is asked as well.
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
    // The text has to be fetched before sf_close, which frees the handle it is read from.
    std::string message = ok ? "" : sf_strerror(file);
    // sf_close stands first in the condition so that it runs whether or not the write succeeded; a
    // write error takes precedence over a closing error.
    if (sf_close(file) != 0 && ok) return Error{path + ": could not finish writing"};
    if (!ok) return Error{path + ": " + message};
    return Ok{};
}

Result<std::shared_ptr<AudioClip>> LoadAudioClip(const std::string& path) {
    auto data = ReadSoundFile(path);
    if (!data) return Error{data.error()};
    // A file with a valid header but no frames reads without error, so emptiness is checked here,
    // before a clip is created.
    if (data->frames() < 1) return Error{path + ": holds no sound"};
    auto clip = AudioClip::Create(path, data->frames(), data->channels, data->sampleRate);
    clip->SetData(data->samples, 0);
    return clip;
}

}  // namespace engine
