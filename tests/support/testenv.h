#pragma once

#include "platform/clock.h"
#include "platform/messages.h"
#include "platform/platform.h"
#include "runtime/startoptions.h"

#include <QByteArray>
#include <QDateTime>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>

// A private world for one test: a temporary folder holding APPDATA, HOME, TEMP and the current
// folder, the shared units started fresh, and message boxes recorded instead of shown.
class TestEnv {
public:
    // The sandbox lies in the system's temporary folder, or below base when one is given.
    explicit TestEnv(const QString& base = {});
    ~TestEnv();
    TestEnv(const TestEnv&) = delete;
    TestEnv& operator=(const TestEnv&) = delete;

    // Full path of a name below the temporary folder.
    QString path(const QString& relative) const;
    QString appData() const { return path(QStringLiteral("appdata")); }
    QString work() const { return path(QStringLiteral("work")); }

    QString write(const QString& relative, const QByteArray& bytes) const; // returns the path
    QByteArray read(const QString& relative) const;
    void mkdir(const QString& relative) const;

    // Stops the shared units and starts them again, as a second run of the program would.
    // Returns what the start-up returned.
    bool restart(const QStringList& arguments = {}, QString* error = nullptr);
    // The two halves of restart, for tests that change files while the program is not running.
    void stop();
    bool start(const QStringList& arguments = {}, QString* error = nullptr);

    void setEnv(const char* name, const QByteArray& value);
    void unsetEnv(const char* name);

    QStringList messages; // texts of the message boxes shown, oldest first
    QStringList errors;   // lines written to standard error, oldest first

private:
    void remember(const char* name);

    QTemporaryDir dir_;
    platform::Seam<platform::MessageSink>::Scoped messageBox_;
    platform::Seam<platform::MessageSink>::Scoped errorOutput_;
    platform::Seam<std::function<QDateTime()>>::Scoped clock_;
    platform::Seam<QStringList>::Scoped arguments_;
    QString oldCwd_;
    std::map<std::string, std::pair<bool, QByteArray>> savedEnv_;
};

// The switches of the command line a test has set, read as the program reads its own at start.
runtime::StartOptions CommandLineOptions();

// A folder for sandboxes whose path holds none of the words the clean-up looks for ("TMP",
// "TEMP", "SPOOL"), or empty when this machine has none.
QString NeutralRoot();

// Test fixture giving each test its own TestEnv.
class UnitTest : public ::testing::Test {
protected:
    TestEnv env;
};

// Readable failure messages for Qt's texts.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& list, std::ostream* os) {
    *os << '{';
    for (const QString& text : list)
        *os << " \"" << text.toStdString() << '"';
    *os << " }";
}
inline void PrintTo(const QByteArray& bytes, std::ostream* os) {
    *os << '"' << bytes.toStdString() << '"';
}

// UTF-16 written byte by byte, so an expectation does not share the code's converter.
QByteArray Utf16Bytes(const QString& text, bool bigEndian);

// The fixed time every test runs at, and the log messages without it.
QDateTime TestTime();
QStringList LogMessagesOnly();
