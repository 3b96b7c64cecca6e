/*
 * Loads a library by trying its names in order and remembers the outcome, so symbols can be looked
 * up only after an Open that succeeded.
 */
#include "engine/platform/SharedLibrary.h"

#include <dlfcn.h>

namespace engine {

bool SharedLibrary::Open() {
    if (m_Tried) return m_Handle != nullptr;
    m_Tried = true;
    std::string tried;
    for (const std::string& name : m_Names) {
        // RTLD_NOW: a missing symbol shows here, not as a crash mid-request.
        m_Handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (m_Handle) return true;
        // Called once per failure: dlerror clears the error it returns, so a second call would
        // give null.
        const char* why = dlerror();
        tried += (tried.empty() ? "" : "; ") + std::string(why ? why : name + ": cannot be opened");
    }
    m_Error = tried.empty() ? "no library name given" : tried;
    return false;
}

void* SharedLibrary::Address(const char* name) {
    if (!m_Handle) return nullptr;
    dlerror();
    void* address = dlsym(m_Handle, name);
    if (!address) m_Error = std::string(name) + " is missing from " + m_Names.front();
    return address;
}

}  // namespace engine
