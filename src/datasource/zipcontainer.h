#pragma once

#include "datasource/filebytes.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <memory>

struct zip;
struct zip_file;

// A spreadsheet's ZIP container, read through the platform's seam, and its parts as streams.
namespace datasource::detail {

// A part, inflated as it is read. It stops with an error after `kMaxRun` bytes that made no
// progress (mark() not called): a parser never holds more than that of a part whatever it
// inflates to.
class ZipPart : public QIODevice {
public:
    static constexpr qint64 kMaxRun = 24 * 1024 * 1024;

    explicit ZipPart(zip_file* file);
    ~ZipPart() override;
    bool isSequential() const override { return true; }
    void mark() { sinceMark_ = 0; }
    bool overran() const { return overran_; }
    bool failedToInflate() const { return failed_; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    zip_file* file_;
    qint64 sinceMark_ = 0;
    bool overran_ = false;
    bool failed_ = false;
};

class ZipContainer {
public:
    ZipContainer();
    ~ZipContainer();
    ZipContainer(const ZipContainer&) = delete;
    ZipContainer& operator=(const ZipContainer&) = delete;

    // False with failure() when the file cannot be read or is no whole ZIP container.
    bool open(const QString& name);
    bool has(const char* part) const;
    // The part as a stream, or null with failure() set.
    std::unique_ptr<ZipPart> part(const char* name);
    // A small part whole (at most max bytes), for what is read at once; false with failure().
    bool readSmall(const char* name, QByteArray& bytes, qint64 max);
    const QString& failure() const { return failure_; }
    const QString& name() const { return file_.name(); }
    // Why a read of the file failed, empty when none did.
    const QString& readFailure() const { return file_.failure(); }

    // The callback libzip reads the file through.
    FileBytes& file() { return file_; }
    qint64 position = 0;

private:
    FileBytes file_;
    zip* archive_ = nullptr;
    QString failure_;
};

} // namespace datasource::detail
