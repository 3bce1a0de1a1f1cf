#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

// A data file's bytes, read through the platform's seam: in order for delimited text, at any
// place for a ZIP container. Failures become sentences that name the file.
namespace datasource::detail {

class FileBytes {
public:
    FileBytes() = default;
    ~FileBytes();
    FileBytes(FileBytes&& other) noexcept;
    FileBytes& operator=(FileBytes&& other) noexcept;
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;

    // Only a plain file opens: a FIFO or a device could hang the program or never end.
    bool open(const QString& name);
    // The next bytes, at most max of them; none at the end.
    bool read(QByteArray& bytes, qsizetype max);
    bool atEnd() const { return atEnd_; }
    // size bytes from offset on into buffer; the number read (fewer only at the end), or -1.
    qint64 readAt(qint64 offset, char* buffer, qint64 size);
    qint64 size() const { return size_; }
    const QString& name() const { return name_; }
    const QString& failure() const { return failure_; }
    void close();

private:
    void failWith(int err);

    QString name_;
    int fd_ = -1;
    qint64 size_ = 0;
    qint64 position_ = 0;
    bool atEnd_ = false;
    QString failure_;
};

} // namespace datasource::detail
