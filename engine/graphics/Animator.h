#pragma once
// Named animation parameters of a character, as an animation controller has
// them: float, bool and int values that game code sets by name or by hash and
// a pose driver reads each frame. The parameters are declared by whoever
// builds the character (the pose it drives decides which exist); setting or
// reading one that was never declared, or with the wrong type, changes
// nothing and logs one warning per name and kind of mistake, never a crash.
//
// Hashes are FNV-1a of the name, computed at compile time, so a component can
// hold `static constexpr int k_HashSteering = Animator::StringToHash("Steering")`.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"

namespace engine {

class Animator : public Component {
public:
    enum class ParameterType { Float, Bool, Int };

    static constexpr int StringToHash(std::string_view name) {
        std::uint32_t h = 2166136261u;
        for (char c : name) {
            h ^= static_cast<unsigned char>(c);
            h *= 16777619u;
        }
        return static_cast<int>(h);
    }

    // Declares a parameter with its starting value; declaring a name again
    // replaces its type and value.
    void AddParameter(std::string_view name, ParameterType type, float defaultValue = 0);
    bool HasParameter(int hash) const { return Find(hash) != nullptr; }

    void SetFloat(int hash, float value);
    void SetBool(int hash, bool value);
    void SetInteger(int hash, int value);
    void SetFloat(std::string_view name, float value);
    void SetBool(std::string_view name, bool value);
    void SetInteger(std::string_view name, int value);

    // 0 / false for a parameter that does not exist or has another type (with one warning).
    float GetFloat(int hash) const;
    bool GetBool(int hash) const;
    int GetInteger(int hash) const;
    float GetFloat(std::string_view name) const;
    bool GetBool(std::string_view name) const;
    int GetInteger(std::string_view name) const;

private:
    struct Parameter {
        int hash;
        std::string name;
        ParameterType type;
        float value;      // floats; bools as 0 / 1
        int integer = 0;  // ints
    };
    const Parameter* Find(int hash) const;
    // The parameter when it exists with this type; else one warning, naming
    // `name` when the caller knows it.
    Parameter* Checked(int hash, ParameterType type, std::string_view name = {}) const;
    void WarnOnce(int hash, ParameterType wanted, bool exists, std::string_view name) const;

    std::vector<Parameter> m_Parameters;
    mutable std::vector<std::uint64_t> m_Warned;  // (hash, mistake) pairs already reported
};

}  // namespace engine
