/*
 * Opens a nonblocking ALSA sequencer client with one input port, subscribes it to the readable
 * ports of other clients, and turns note and controller events back into raw MIDI bytes. Opening
 * subscribes to the system's announcements before scanning the ports already there, so a port
 * appearing in between is not missed. After that Read drains one queue carrying both music and
 * announcements, while Connect and Forget keep m_Sources in step with them.
 */
#include "engine/midi/AlsaSequencerPort.h"

#include <alsa/asoundlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "engine/core/Log.h"

namespace engine {

namespace {

// Both bits are needed: one lets a port be read, the other lets clients subscribe to it.
constexpr unsigned kWantedCaps = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ;
// Enough for any channel message the decoder can hand back.
constexpr long kDecodeBufferBytes = 16;

struct Source {
    int client = 0;
    int port = 0;
    std::string name;  // the client's name: what a player calls the keyboard
};

// Owns the sequencer handle and the decoder from construction on; the destructor releases both.
class AlsaSequencerPort : public IMidiPort {
public:
    AlsaSequencerPort(snd_seq_t* seq, int port, snd_midi_event_t* decoder)
        : m_Seq(seq), m_Port(port), m_Decoder(decoder) {}
    ~AlsaSequencerPort() override {
        snd_midi_event_free(m_Decoder);
        snd_seq_close(m_Seq);
    }

    void ConnectExisting() {
        snd_seq_client_info_t* client;
        snd_seq_port_info_t* port;
        snd_seq_client_info_alloca(&client);
        snd_seq_port_info_alloca(&port);
        // Each query moves to the next id above the one held, so -1 starts before client 0; the
        // port goes back to -1 for every client for the same reason.
        snd_seq_client_info_set_client(client, -1);
        while (snd_seq_query_next_client(m_Seq, client) >= 0) {
            const int c = snd_seq_client_info_get_client(client);
            snd_seq_port_info_set_client(port, c);
            snd_seq_port_info_set_port(port, -1);
            while (snd_seq_query_next_port(m_Seq, port) >= 0) Connect(c, snd_seq_port_info_get_port(port));
        }
    }

    bool Read(double, std::vector<std::uint8_t>& bytes) override {
        // Taken before the loop, so false comes only from the call in which the list goes from
        // filled to empty; later calls without a keyboard return true.
        const bool hadSources = !m_Sources.empty();
        snd_seq_event_t* ev = nullptr;
        for (;;) {
            const int got = snd_seq_event_input(m_Seq, &ev);
            if (got == -ENOSPC) continue;  // the queue overran: events were lost, read on
            if (got < 0 || !ev) break;      // -EAGAIN: nothing more this frame
            switch (ev->type) {
                case SND_SEQ_EVENT_PORT_START: Connect(ev->data.addr.client, ev->data.addr.port); break;
                case SND_SEQ_EVENT_PORT_EXIT: Forget(ev->data.addr.client, ev->data.addr.port); break;
                case SND_SEQ_EVENT_CLIENT_EXIT: Forget(ev->data.addr.client, -1); break;
                case SND_SEQ_EVENT_NOTEON:
                case SND_SEQ_EVENT_NOTEOFF:
                case SND_SEQ_EVENT_CONTROLLER: {
                    unsigned char buffer[kDecodeBufferBytes];
                    // A note-on for key 60 at velocity 100 on the first channel becomes the three
                    // bytes 90 3C 64 hex; a failed decode gives a negative count and adds nothing.
                    const long n = snd_midi_event_decode(m_Decoder, buffer, kDecodeBufferBytes, ev);
                    if (n > 0) bytes.insert(bytes.end(), buffer, buffer + n);
                    break;
                }
                default: break;
            }
        }
        // The last keyboard went: what it held must not go on sounding.
        return !(hadSources && m_Sources.empty());
    }

    std::string Describe() const override {
        if (m_Sources.empty()) return "no MIDI keyboard connected";
        std::vector<std::string> names;
        // A keyboard with several ports is several sources under one client name, so sources A, A,
        // B read as "MIDI keyboards: A, B".
        for (const Source& s : m_Sources)
            if (std::find(names.begin(), names.end(), s.name) == names.end()) names.push_back(s.name);
        std::string line = names.size() == 1 ? "MIDI keyboard: " : "MIDI keyboards: ";
        for (std::size_t i = 0; i < names.size(); ++i) line += (i ? ", " : "") + names[i];
        return line;
    }

private:
    void Connect(int client, int port) {
        // The system client has readable ports too, and counting one as a source would keep the
        // list from emptying when the last keyboard goes.
        if (client == snd_seq_client_id(m_Seq) || client == SND_SEQ_CLIENT_SYSTEM) return;
        snd_seq_port_info_t* info;
        snd_seq_port_info_alloca(&info);
        if (snd_seq_get_any_port_info(m_Seq, client, port, info) < 0) return;
        if ((snd_seq_port_info_get_capability(info) & kWantedCaps) != kWantedCaps) return;
        if (snd_seq_port_info_get_capability(info) & SND_SEQ_PORT_CAP_NO_EXPORT) return;
        // ALSA refuses a subscription that already exists, so a port met by both the scan and an
        // announcement is listed once.
        if (snd_seq_connect_from(m_Seq, m_Port, client, port) < 0) return;
        snd_seq_client_info_t* c;
        snd_seq_client_info_alloca(&c);
        std::string name = snd_seq_get_any_client_info(m_Seq, client, c) >= 0 ? snd_seq_client_info_get_name(c)
                                                                            : snd_seq_port_info_get_name(info);
        Log::Info("MIDI: listening to " + name);
        m_Sources.push_back({client, port, std::move(name)});
    }
    void Forget(int client, int port) {
        // A negative port matches all ports of the client, as a client exit needs. ALSA drops the
        // subscription itself, so only the list changes here.
        std::erase_if(m_Sources, [&](const Source& s) { return s.client == client && (port < 0 || s.port == port); });
    }

    snd_seq_t* m_Seq;
    int m_Port;
    snd_midi_event_t* m_Decoder;
    std::vector<Source> m_Sources;
};

}  // namespace

Result<std::unique_ptr<IMidiPort>> OpenAlsaSequencer(const std::string& device) {
    // Without the node ALSA would fail too, but it also prints to stderr on its own.
    if (::access(device.c_str(), R_OK | W_OK) != 0)
        return Error{"no MIDI system: " + device + (errno == ENOENT ? " is missing" : ": " + std::string(std::strerror(errno)))};
    snd_seq_t* seq = nullptr;
    if (int e = snd_seq_open(&seq, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK); e < 0)
        return Error{std::string("no MIDI system: the ALSA sequencer: ") + snd_strerror(e)};
    snd_seq_set_client_name(seq, "notekart");
    const int port = snd_seq_create_simple_port(seq, "notes in", SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
                                                SND_SEQ_PORT_TYPE_APPLICATION);
    snd_midi_event_t* decoder = nullptr;
    // A failed port skips creating the decoder, and a failed decoder leaves none to free, so
    // closing the handle is enough.
    if (port < 0 || snd_midi_event_new(kDecodeBufferBytes, &decoder) < 0) {
        snd_seq_close(seq);
        return Error{"no MIDI system: the ALSA sequencer gave no port"};
    }
    // Every message whole, with its status: several keyboards interleave.
    snd_midi_event_no_status(decoder, 1);
    auto alsa = std::make_unique<AlsaSequencerPort>(seq, port, decoder);
    // Ports that appear and go are announced here.
    snd_seq_connect_from(seq, port, SND_SEQ_CLIENT_SYSTEM, SND_SEQ_PORT_SYSTEM_ANNOUNCE);
    alsa->ConnectExisting();
    return std::unique_ptr<IMidiPort>(std::move(alsa));
}

std::unique_ptr<IMidiPort> OpenMidiSystem(const std::string& device) {
    auto port = OpenAlsaSequencer(device);
    if (port) return std::move(port.value());
    Log::Info(port.error());
    return std::make_unique<NoMidiPort>("no MIDI system");
}

}  // namespace engine
