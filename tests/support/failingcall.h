#pragma once

#include "platform/fileio.h"

#include <QString>

#include <cerrno>
#include <functional>
#include <memory>

// Counts every call the program makes on files through the platform's seam while it lives, and
// makes the nth of them fail the way a bad or a full disk would: an error such as EIO or ENOSPC,
// or a write that takes only half its bytes before the disk is full. Run the same work with n =
// 1, 2, ... until nothing fails any more, and every call of it has failed once.
class FailingCall {
public:
    struct Plan {
        qint64 nth = 0;          // the call that fails, counted from 1; 0: none, only counted
        int error = EIO;         // what the failing call reports
        bool writesOnly = false; // count only the writes
        // The nth write takes half its bytes and says so; the next write fails with `error`.
        bool shortWrite = false;
        bool lasting = false; // every counted call after the nth fails too, as a disk stays full
    };

    explicit FailingCall(const Plan& plan);

    qint64 count() const;   // the calls counted so far
    bool fired() const;     // the nth call came
    QString failed() const; // the name of the call that failed, such as "rename"

    struct State; // shared with the calls that stand in for the system's

private:
    std::shared_ptr<State> state_;
    platform::Seam<platform::FileCalls>::Scoped scoped_;
};

// Runs work again and again with its 1st, 2nd, ... counted call failing as plan says, until a run
// ends before its nth call. Before each run prepare sets the scene, and after it check judges
// what the run left, both with nothing failing, given the name of the call that failed (and
// under a gtest trace that names it). The number of runs that had a call fail.
qint64 SweepCalls(FailingCall::Plan plan, const std::function<void()>& prepare,
                  const std::function<void()>& work,
                  const std::function<void(const QString& failed)>& check);

// The descriptors open in this process, to tell that a run left none behind.
int OpenDescriptors();
