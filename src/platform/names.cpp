#include "names.h"

#include "platform/fileio.h"

#include <QDir>
#include <QStringDecoder>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr char16_t kEscapeBase = 0xDC00;

// Length of the valid UTF-8 sequence starting at p, or 0 when there is none. Overlong forms,
// surrogates and values above U+10FFFF are not valid.
int validSequence(const unsigned char* p, const unsigned char* end) {
    const unsigned char b = p[0];
    int length;
    char32_t min;
    if (b < 0x80)
        return 1;
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
        min = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        min = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        min = 0x10000;
    } else {
        return 0;
    }
    if (end - p < length)
        return 0;
    char32_t c = b & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (p[i] & 0x3F);
    }
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    return length;
}

// The lone surrogate that carries a raw byte, not the second half of a pair.
bool isEscape(QStringView text, qsizetype i) {
    const char16_t c = text[i].unicode();
    return c >= kEscapeBase + 0x80 && c <= kEscapeBase + 0xFF &&
           (i == 0 || !text[i - 1].isHighSurrogate());
}

} // namespace

QString DecodeName(QByteArrayView bytes) {
    QString out;
    out.reserve(bytes.size());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    const auto* run = p; // start of the valid bytes not yet converted
    // QString::fromUtf8 drops a byte-order mark at the start of what it is given, and a run may
    // start anywhere: the mark is kept as the character it is, or its bytes would be lost.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless |
                                                    QStringConverter::Flag::ConvertInitialBom);
    auto flush = [&out, &run, &utf8](const unsigned char* upTo) {
        if (upTo > run)
            out.append(utf8.decode(QByteArrayView(run, upTo - run)));
    };
    while (p < end) {
        const int n = validSequence(p, end);
        if (n > 0) {
            p += n;
            continue;
        }
        flush(p);
        out.append(QChar(char16_t(kEscapeBase + *p)));
        run = ++p;
    }
    flush(p);
    return out;
}

QByteArray EncodeName(QStringView name) {
    QByteArray out;
    out.reserve(name.size());
    qsizetype start = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (!isEscape(name, i))
            continue;
        out.append(name.sliced(start, i - start).toUtf8());
        out.append(char(name[i].unicode() - kEscapeBase));
        start = i + 1;
    }
    out.append(name.sliced(start).toUtf8());
    return out;
}

bool HoldsRawBytes(QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isEscape(text, i))
            return true;
    }
    return false;
}

QString CurrentFolder() {
    QByteArray buffer(PATH_MAX, Qt::Uninitialized);
    while (::getcwd(buffer.data(), size_t(buffer.size())) == nullptr) {
        if (errno != ERANGE)
            return QDir::currentPath();
        buffer.resize(buffer.size() * 2);
    }
    return DecodeName(QByteArrayView(buffer.constData()));
}

namespace {

constexpr int kMaxLinks = 40; // as the kernel allows on one path

// A last part that names the folder itself rather than an entry in it.
bool namesAFolder(QByteArrayView last) {
    return last.isEmpty() || last == "." || last == "..";
}

// Where a file of that name is, or would be, made: the links of the name followed, then the real
// path of its folder and the last part. Every part is taken as the kernel takes it: ".." after a
// link leads above the link's target, not back to the link's folder. Empty when there is no
// telling.
QByteArray placeOf(const QString& name) {
    const FileCalls& sys = FileSystem().get();
    QByteArray path = AbsoluteNameBytes(name);
    for (int hop = 0;; ++hop) {
        struct stat info;
        if (sys.lstat(path.constData(), &info) != 0 || !S_ISLNK(info.st_mode))
            break;
        if (hop == kMaxLinks)
            return {};
        QByteArray target(PATH_MAX, Qt::Uninitialized);
        const ssize_t n = sys.readlink(path.constData(), target.data(), size_t(target.size()));
        if (n <= 0 || n >= target.size())
            return {};
        target.truncate(n);
        path = target.startsWith('/') ? target : path.left(path.lastIndexOf('/') + 1) + target;
    }
    char real[PATH_MAX];
    const qsizetype slash = path.lastIndexOf('/');
    if (namesAFolder(QByteArrayView(path).sliced(slash + 1)))
        return sys.realpath(path.constData(), real) ? QByteArray(real) : path;
    const QByteArray folder = slash <= 0 ? QByteArray("/") : path.left(slash);
    if (sys.realpath(folder.constData(), real) == nullptr)
        return path;
    const QByteArray base = QByteArrayView(real) == "/" ? QByteArray() : QByteArray(real);
    return base + path.mid(slash);
}

} // namespace

QByteArray PlaceOf(const QString& name) {
    return placeOf(name);
}

bool SamePlace(const QString& a, const QString& b) {
    if (a.isEmpty() || b.isEmpty())
        return false;
    if (SameFile(a, b))
        return true;
    const QByteArray first = placeOf(a);
    return !first.isEmpty() && first == placeOf(b);
}

QByteArray AbsoluteNameBytes(const QString& name) {
    const QByteArray path = EncodeName(name);
    if (path.startsWith('/'))
        return path;
    return EncodeName(CurrentFolder()) + '/' + path;
}

QString FolderPart(const QString& name) {
    const qsizetype slash = name.lastIndexOf(u'/');
    if (slash < 0)
        return name.isEmpty() ? QString() : QStringLiteral(".");
    return slash == 0 ? QStringLiteral("/") : name.left(slash);
}

QString LastPart(const QString& name) {
    return name.sliced(name.lastIndexOf(u'/') + 1);
}

QString AbsolutePath(const QString& name) {
    if (name.startsWith(u'/'))
        return QDir::cleanPath(name);
    return QDir::cleanPath(CurrentFolder() + u'/' + name);
}

} // namespace platform
