#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace merge {

// Why a step of a run stopped. The step only says so; the run's public function, where the user
// meets the merge, alone writes the log and shows or closes anything.
struct RunFailure {
    enum class Kind {
        Missing,  // files to read are not there: each logged and the main form closed (bryt)
        Stopped,  // the merge could not go on: logged as an error and shown in a box
        Logged,   // the log lines only: whatever else there was to show has been shown
        Reported, // the text-file operation that failed has told the user itself
    };
    Kind kind = Kind::Reported;
    QStringList lines; // the messages (Stopped: one), or the log lines, in their order
    bool told = true;  // Logged: something else has shown the user what went wrong

    static RunFailure missing(QStringList messages) { return {Kind::Missing, std::move(messages)}; }
    static RunFailure stopped(const QString& message) { return {Kind::Stopped, {message}}; }
    static RunFailure logged(QStringList lines) { return {Kind::Logged, std::move(lines)}; }
    // Log lines that nothing has shown the user.
    static RunFailure untold(QStringList lines) { return {Kind::Logged, std::move(lines), false}; }
    static RunFailure reported() { return {Kind::Reported, {}}; }
};

// A step that went well, or why it did not.
class [[nodiscard]] StepResult {
public:
    StepResult() = default;
    StepResult(RunFailure failure) : failure_(std::move(failure)) {}

    bool ok() const { return !failure_; }
    explicit operator bool() const { return ok(); }
    const RunFailure& failure() const { return *failure_; }

private:
    std::optional<RunFailure> failure_;
};

} // namespace merge
