// Value-or-error results. Failures travel up as values to the one place that
// reports them and picks the exit code; nothing below that place exits.
#pragma once

#include <cassert>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace tov {

// The program's general failure: a message with optional causes, written
// "message: cause: cause" when reported.
struct Error {
    std::string message;
    std::vector<std::string> causes;

    Error() = default;
    explicit Error(std::string msg) : message(std::move(msg)) {}
    Error(std::string msg, std::vector<std::string> why) : message(std::move(msg)), causes(std::move(why)) {}

    // Causes are shown in the order they were added; returning the object lets calls be chained.
    Error& caused_by(std::string cause) {
        causes.push_back(std::move(cause));
        return *this;
    }
    std::string display() const {
        std::string out = message;
        for (const auto& c : causes) {
            out += ": ";
            out += c;
        }
        return out;
    }
};

template <class E>
struct Failure {
    E error;
};
// Wraps an error so that a return statement can fail without naming the Result's value type. A
// named error is copied, a temporary moved.
template <class E>
Failure<std::decay_t<E>> fail(E&& e) {
    return {std::forward<E>(e)};
}
inline Failure<Error> fail(std::string message) { return {Error(std::move(message))}; }
inline Failure<Error> fail(const char* message) { return {Error(message)}; }

template <class T, class E = Error>
class [[nodiscard]] Result {
public:
    // Implicit, so that a function can simply return its value. Choosing the alternative by index
    // keeps success and failure apart even when T and E are the same type.
    Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
    // Accepts a failure of another type when E can be constructed from it, explicit constructors
    // included.
    template <class F, class = std::enable_if_t<std::is_constructible_v<E, F&&>>>
    Result(Failure<F> f) : v_(std::in_place_index<1>, E(std::move(f.error))) {}

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }

    // Check ok() first. Where NDEBUG removes the assert, std::get throws on a Result that holds an
    // error.
    T& value() & { assert(ok()); return std::get<0>(v_); }
    const T& value() const& { assert(ok()); return std::get<0>(v_); }
    // Lets the value be moved out of a Result that is no longer needed; the reference is valid
    // only as long as that Result.
    T&& value() && { assert(ok()); return std::get<0>(std::move(v_)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    E& error() & { assert(!ok()); return std::get<1>(v_); }
    const E& error() const& { assert(!ok()); return std::get<1>(v_); }
    E&& error() && { assert(!ok()); return std::get<1>(std::move(v_)); }

private:
    std::variant<T, E> v_;
};

// With no value to store, a flag marks failure. err_ exists on success too, so E must be
// default-constructible, and it means something only when ok() is false.
template <class E>
class [[nodiscard]] Result<void, E> {
public:
    Result() = default;
    template <class F, class = std::enable_if_t<std::is_constructible_v<E, F&&>>>
    Result(Failure<F> f) : err_(E(std::move(f.error))), failed_(true) {}

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    E& error() & { assert(failed_); return err_; }
    const E& error() const& { assert(failed_); return err_; }
    E&& error() && { assert(failed_); return std::move(err_); }

private:
    E err_{};
    bool failed_ = false;
};

}  // namespace tov
