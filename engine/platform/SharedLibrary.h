#pragma once
// A shared library opened when first needed. The web board's HTTP client
// (libcurl) and the board server's PostgreSQL client (libpq) are used by few
// runs of the game, yet linked they would have every start map and relocate
// them and the 25 libraries under them: 8 ms of a headless race's 250 here.
#include <string>
#include <vector>

namespace engine {

class SharedLibrary {
public:
    // The first of `names` (sonames, as "libcurl.so.4") that opens; none is
    // tried before Open.
    explicit SharedLibrary(std::vector<std::string> names) : m_Names(std::move(names)) {}
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // Opens it (once; later calls give the first answer). False with error()
    // naming every name tried and the loader's reason.
    bool Open();
    const std::string& error() const { return m_Error; }

    // The address of `name` as a T (a function pointer), or nullptr with
    // error() saying which symbol is missing. Open first.
    template <class T>
    T Symbol(const char* name) {
        return reinterpret_cast<T>(Address(name));
    }
    // Sets `to` to the function `name`; false when it is missing.
    template <class T>
    bool Bind(const char* name, T& to) {
        to = Symbol<T>(name);
        return to != nullptr;
    }

private:
    void* Address(const char* name);

    std::vector<std::string> m_Names;
    // Never closed: a library's own threads and exit handlers (curl's,
    // OpenSSL's) may still run after its last user goes.
    void* m_Handle = nullptr;
    bool m_Tried = false;
    std::string m_Error;
};

}  // namespace engine
