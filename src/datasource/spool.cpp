#include "datasource/spool.h"

#include "platform/fileio.h"

#include <cerrno>
#include <cstring>
#include <utility>

// Each object is its values in order, each as its length (native 32 bits) and its bytes; the tags
// are every object's the same and are kept once, in memory.
namespace datasource {

namespace {

constexpr qsizetype kBlock = 1024 * 1024;

} // namespace

ObjectSpool::ObjectSpool(const QString& folder) {
    const platform::Result<int> opened = platform::OpenScratchFile(folder);
    if (opened)
        fd_ = *opened;
}

ObjectSpool::~ObjectSpool() {
    giveUp();
}

void ObjectSpool::giveUp() {
    if (fd_ >= 0)
        static_cast<void>(platform::CloseFile(std::exchange(fd_, -1))); // nothing of it is kept
    buffer_ = QByteArray();
}

bool ObjectSpool::flush() {
    if (fd_ < 0)
        return false;
    if (!platform::WriteAll(fd_, buffer_.constData(), buffer_.size())) {
        giveUp();
        return false;
    }
    buffer_.resize(0);
    return true;
}

void ObjectSpool::keep(const DataSource& source) {
    if (fd_ < 0 || ended_)
        return;
    const std::span<const Variable> variables = source.variables();
    if (objects_ == 0) {
        objectName_ = source.objectName();
        for (const Variable& v : variables)
            tags_.push_back(v.tag);
        buffer_.reserve(kBlock + 4096);
    } else {
        // Only a source whose tags never change can be kept this way.
        bool same = variables.size() == tags_.size();
        for (size_t i = 0; same && i < tags_.size(); ++i)
            same = variables[i].tag == tags_[i];
        if (!same) {
            giveUp();
            return;
        }
    }
    for (const Variable& v : variables) {
        const quint32 size = quint32(v.value.size());
        if (qsizetype(size) != v.value.size()) {
            giveUp();
            return;
        }
        buffer_.append(reinterpret_cast<const char*>(&size), sizeof size);
        buffer_.append(v.value);
        if (buffer_.size() >= kBlock && !flush())
            return;
    }
    ++objects_;
}

void ObjectSpool::end(const DataSource& source) {
    if (fd_ < 0 || ended_)
        return;
    ended_ = true;
    failure_ = source.failure();
    if (!flush())
        return;
    if (platform::FileSystem().get().lseek(fd_, 0, SEEK_SET) != 0)
        giveUp();
}

// Reads the kept objects back a block at a time; a value's slot keeps its memory from one object
// to the next.
class SpoolReplay final : public DataSource {
public:
    SpoolReplay(std::unique_ptr<ObjectSpool> spool, const QString& shownName)
        : spool_(std::move(spool)), shownName_(shownName), left_(spool_->objects_) {
        for (const QByteArray& tag : spool_->tags_)
            variables_.push_back({tag, {}});
    }

    bool nextObject() override {
        if (failed())
            return false;
        if (left_ == 0) {
            if (!spool_->failure_.isEmpty())
                fail(spool_->failure_);
            return false;
        }
        for (Variable& v : variables_) {
            quint32 size = 0;
            if (!take(reinterpret_cast<char*>(&size), sizeof size))
                return false;
            v.value.resize(qsizetype(size));
            if (!take(v.value.data(), qsizetype(size)))
                return false;
        }
        --left_;
        return true;
    }
    QString objectName() const override { return spool_->objectName_; }
    std::span<const Variable> variables() const override { return variables_; }

private:
    // The next `size` bytes of the file; a failed or short read fails the reading.
    bool take(char* to, qsizetype size) {
        while (size > 0) {
            if (at_ == block_.size()) {
                block_.resize(kBlock);
                const ssize_t n = platform::ReadSome(spool_->fd_, block_.data(), kBlock);
                const int error = n < 0 ? errno : EIO; // the file ended early
                if (n <= 0) {
                    block_.clear();
                    at_ = 0;
                    fail(QStringLiteral("Feil under lesing av ") + shownName_ +
                         QStringLiteral(" (den midlertidige kopien av dataene): ") +
                         platform::ErrorText(error));
                    return false;
                }
                block_.resize(n);
                at_ = 0;
            }
            const qsizetype part = std::min(size, block_.size() - at_);
            std::memcpy(to, block_.constData() + at_, size_t(part));
            to += part;
            at_ += part;
            size -= part;
        }
        return true;
    }

    std::unique_ptr<ObjectSpool> spool_;
    QString shownName_;
    qint64 left_;
    std::vector<Variable> variables_;
    QByteArray block_;
    qsizetype at_ = 0;
};

std::unique_ptr<DataSource> ObjectSpool::replay(std::unique_ptr<ObjectSpool> spool,
                                                const QString& shownName) {
    if (!spool || spool->fd_ < 0 || !spool->ended_)
        return nullptr;
    return std::make_unique<SpoolReplay>(std::move(spool), shownName);
}

} // namespace datasource
