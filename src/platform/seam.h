#pragma once

#include <utility>

namespace platform {

// A replaceable piece of the operating system: the real thing unless a test (or main, for the
// way the program runs) has put something else in its place. Each seam lives in a function-local
// static of its concern, so nothing is built before main.
template <typename F> class Seam {
public:
    explicit Seam(F real = F()) : current_(std::move(real)) {}
    Seam(const Seam&) = delete;
    Seam& operator=(const Seam&) = delete;

    const F& get() const { return current_; }
    explicit operator bool() const { return bool(current_); }

    template <typename... Args> decltype(auto) operator()(Args&&... args) const {
        return current_(std::forward<Args>(args)...);
    }

    // Puts the previous value back when it goes out of scope, however the scope ends.
    class [[nodiscard]] Scoped {
    public:
        Scoped(Seam& seam, F replacement)
            : seam_(seam), previous_(std::exchange(seam.current_, std::move(replacement))) {}
        ~Scoped() { seam_.current_ = std::move(previous_); }
        Scoped(const Scoped&) = delete;
        Scoped& operator=(const Scoped&) = delete;

        // What was in place before, for a double that wraps the real thing.
        const F& previous() const { return previous_; }

    private:
        Seam& seam_;
        F previous_;
    };

    Scoped replace(F replacement) { return Scoped(*this, std::move(replacement)); }

    // For main(): set once for the whole run.
    void set(F replacement) { current_ = std::move(replacement); }

private:
    F current_;
};

} // namespace platform
