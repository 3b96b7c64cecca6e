#pragma once
// A capture source that can be unplugged and plugged in again, as a headset
// can: while unplugged the microphone lists no device and a running capture
// ends. It passes on what the source inside it hears. Renamed, it is listed
// as another device from then on (the one chosen coming in where the default
// stood in for it).
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "engine/audio/CaptureSource.h"

namespace testing_support {

class PluggableCapture : public engine::ICaptureSource {
public:
    explicit PluggableCapture(std::shared_ptr<engine::ICaptureSource> inner, bool plugged = true)
        : m_Inner(std::move(inner)), m_Plugged(plugged) {}
    void Plug(bool plugged) { m_Plugged.store(plugged); }
    void Rename(std::string name) {
        std::lock_guard lock(m_NameMutex);
        m_Name = std::move(name);
    }

    std::string deviceName() const override {
        std::lock_guard lock(m_NameMutex);
        return m_Name ? *m_Name : m_Inner->deviceName();
    }
    void Generate(std::span<float> out, int sampleRate) override { m_Inner->Generate(out, sampleRate); }
    void OnFrame(const engine::Time& time) override { m_Inner->OnFrame(time); }
    bool connected() const override { return m_Plugged.load(); }

private:
    std::shared_ptr<engine::ICaptureSource> m_Inner;
    std::atomic<bool> m_Plugged;
    mutable std::mutex m_NameMutex;
    std::optional<std::string> m_Name;
};

}  // namespace testing_support
