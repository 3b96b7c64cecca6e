/*
 * Stores an animator's parameters in a list keyed by name hash, each with a fixed type. Getters
 * and setters, by hash or by name, go through Checked(), which yields the parameter only when both
 * hash and type match. On a mismatch a setter does nothing and a getter returns 0 or false, with
 * one warning per distinct mistake, so a bad call repeated every frame does not flood the log.
 */
#include "engine/graphics/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

const char* TypeName(Animator::ParameterType t) {
    switch (t) {
        case Animator::ParameterType::Float: return "float";
        case Animator::ParameterType::Bool: return "bool";
        case Animator::ParameterType::Int: return "int";
    }
    return "?";
}

}  // namespace

// Adding a name whose hash is already present replaces that entry, type and current value
// included, so no hash occurs twice.
void Animator::AddParameter(std::string_view name, ParameterType type, float defaultValue) {
    const int hash = StringToHash(name);
    if (type == ParameterType::Bool) defaultValue = defaultValue != 0 ? 1.0f : 0.0f;
    // Rounds to the nearest integer, halves away from zero: 2.5 becomes 3 and -2.5 becomes -3.
    const int integer = type == ParameterType::Int ? static_cast<int>(std::lround(defaultValue)) : 0;
    for (Parameter& p : m_Parameters) {
        if (p.hash == hash) {
            p = {hash, std::string(name), type, defaultValue, integer};
            return;
        }
    }
    m_Parameters.push_back({hash, std::string(name), type, defaultValue, integer});
}

const Animator::Parameter* Animator::Find(int hash) const {
    for (const Parameter& p : m_Parameters)
        if (p.hash == hash) return &p;
    return nullptr;
}

// Const so that getters can share it with the setters; the cast gives the setters back write
// access. The name serves only the warning text and is empty for calls by hash.
Animator::Parameter* Animator::Checked(int hash, ParameterType type, std::string_view name) const {
    const Parameter* p = Find(hash);
    if (p && p->type == type) return const_cast<Parameter*>(p);
    WarnOnce(hash, type, p != nullptr, name);
    return nullptr;
}

void Animator::WarnOnce(int hash, ParameterType wanted, bool exists, std::string_view name) const {
    // One key per name and mistake: "no such parameter" or "not a <type>".
    const std::uint64_t key = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(hash)) << 8) |
                              (exists ? 1u + static_cast<unsigned>(wanted) : 0u);
    if (std::find(m_Warned.begin(), m_Warned.end(), key) != m_Warned.end()) return;
    m_Warned.push_back(key);
    const std::string owner = "Animator on \"" + gameObject().name() + "\": ";
    if (exists)
        Log::Warning(owner + "parameter \"" + Find(hash)->name + "\" is not a " + TypeName(wanted));
    else if (!name.empty())
        Log::Warning(owner + "no parameter \"" + std::string(name) + "\"");
    else
        Log::Warning(owner + "no parameter with hash " + std::to_string(hash));
}

void Animator::SetFloat(int hash, float value) {
    if (Parameter* p = Checked(hash, ParameterType::Float)) p->value = value;
}
void Animator::SetBool(int hash, bool value) {
    if (Parameter* p = Checked(hash, ParameterType::Bool)) p->value = value ? 1.0f : 0.0f;
}
void Animator::SetInteger(int hash, int value) {
    // Integers have their own field because a float cannot hold every int exactly: 16777217 would
    // become 16777216.
    if (Parameter* p = Checked(hash, ParameterType::Int)) p->integer = value;
}
float Animator::GetFloat(int hash) const {
    const Parameter* p = Checked(hash, ParameterType::Float);
    return p ? p->value : 0.0f;
}
bool Animator::GetBool(int hash) const {
    const Parameter* p = Checked(hash, ParameterType::Bool);
    return p && p->value != 0;
}
int Animator::GetInteger(int hash) const {
    const Parameter* p = Checked(hash, ParameterType::Int);
    return p ? p->integer : 0;
}

// The overloads by name hash the string on each call and pass the name along, so that a warning
// can show it instead of a bare number.
void Animator::SetFloat(std::string_view name, float value) {
    if (Parameter* p = Checked(StringToHash(name), ParameterType::Float, name)) p->value = value;
}
void Animator::SetBool(std::string_view name, bool value) {
    if (Parameter* p = Checked(StringToHash(name), ParameterType::Bool, name)) p->value = value ? 1.0f : 0.0f;
}
void Animator::SetInteger(std::string_view name, int value) {
    if (Parameter* p = Checked(StringToHash(name), ParameterType::Int, name)) p->integer = value;
}
float Animator::GetFloat(std::string_view name) const {
    const Parameter* p = Checked(StringToHash(name), ParameterType::Float, name);
    return p ? p->value : 0.0f;
}
bool Animator::GetBool(std::string_view name) const {
    const Parameter* p = Checked(StringToHash(name), ParameterType::Bool, name);
    return p && p->value != 0;
}
int Animator::GetInteger(std::string_view name) const {
    const Parameter* p = Checked(StringToHash(name), ParameterType::Int, name);
    return p ? p->integer : 0;
}

}  // namespace engine
