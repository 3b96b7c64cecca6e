#pragma once
// A value or an error text, for what the world can do wrong: an unreadable
// file, a missing device, a failed request. (std::expected arrives with C++23.)
#include <string>
#include <utility>
#include <variant>

#include "engine/core/Assert.h"

namespace engine {

struct Error {
    std::string message;
};

template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : m_State(std::move(value)) {}
    Result(Error error) : m_State(std::move(error)) {}

    bool ok() const { return m_State.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & {
        NK_ASSERT(ok(), "Result::value() on an error");
        return std::get<0>(m_State);
    }
    const T& value() const& {
        NK_ASSERT(ok(), "Result::value() on an error");
        return std::get<0>(m_State);
    }
    T&& value() && {
        NK_ASSERT(ok(), "Result::value() on an error");
        return std::get<0>(std::move(m_State));
    }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() { return value(); }

    const std::string& error() const {
        NK_ASSERT(!ok(), "Result::error() on a value");
        return std::get<1>(m_State).message;
    }

private:
    std::variant<T, Error> m_State;
};

// For operations that give nothing back but can fail.
struct Ok {};
using Status = Result<Ok>;

}  // namespace engine
