/*
 * Turns the engine's life-cycle and frame calls into text entries, so that a test can compare
 * their order, also between several components that share one journal.
 */
#pragma once
// A component that writes every engine call it gets into a shared journal.
#include <string>
#include <vector>

#include "engine/core/Core.h"

namespace testing_support {

struct Journal {
    std::vector<std::string> entries;
    void Add(std::string s) { entries.push_back(std::move(s)); }
    void Clear() { entries.clear(); }
};

class Recorder : public engine::Component {
public:
    // The journal is held by pointer and written to by each hook, so it must outlive the
    // component, OnDestroy included.
    Recorder(Journal& journal, std::string tag) : m_Journal(&journal), m_Tag(std::move(tag)) {}
    // Set to false, it drops the three per-frame entries and leaves the life-cycle ones.
    bool recordFrames = true;

protected:
    void Awake() override { Add("Awake"); }
    void OnEnable() override { Add("OnEnable"); }
    void Start() override { Add("Start"); }
    void FixedUpdate() override {
        if (recordFrames) Add("FixedUpdate");
    }
    void Update() override {
        if (recordFrames) Add("Update");
    }
    void LateUpdate() override {
        if (recordFrames) Add("LateUpdate");
    }
    void OnDisable() override { Add("OnDisable"); }
    void OnDestroy() override { Add("OnDestroy"); }

    // Entries read "tag.Hook": a recorder tagged "a" writes "a.Awake".
    void Add(const std::string& what) { m_Journal->Add(m_Tag + "." + what); }

private:
    Journal* m_Journal;
    std::string m_Tag;
};

}  // namespace testing_support
