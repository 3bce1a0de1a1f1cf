#pragma once

#include <QString>

#include <utility>
#include <variant>

// The one way a function below the forms reports a failure: a value, or the errno of the call that
// failed together with what was being done and to which name. Messages for people are made from it
// at a unit's edge, never inside the helper that failed.
namespace platform {

struct Failure {
    int error = 0;              // errno
    const char* operation = ""; // the call or step that failed: "open", "rename", ...
    QString path;               // the name it was done to, empty when there is none
};

template <typename T> class [[nodiscard]] Result {
public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(Failure failure) : state_(std::in_place_index<1>, std::move(failure)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(state_); }
    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    const Failure& failure() const { return std::get<1>(state_); }
    int error() const { return ok() ? 0 : failure().error; }

private:
    std::variant<T, Failure> state_;
};

template <> class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Failure failure) : failure_(std::move(failure)), ok_(false) {}

    bool ok() const { return ok_; }
    explicit operator bool() const { return ok_; }
    const Failure& failure() const { return failure_; }
    int error() const { return ok_ ? 0 : failure_.error; }

private:
    Failure failure_;
    bool ok_ = true;
};

} // namespace platform
