#include "resultnames.h"

#include "merge/everyobject.h"
#include "merge/tokenrule.h"
#include "platform/ansi.h"
#include "platform/names.h"
#include "textfiles/programlog.h"

#include <QRegularExpression>

namespace merge {
namespace {

// Anything shaped like a token: "[" + object + "." + tag + "]".
bool holdsTokenShape(const QString& text) {
    static const QRegularExpression shape(QStringLiteral("\\[[^\\[\\]]*\\.[^\\[\\]]*\\]"));
    return text.contains(shape);
}

// A token of the object left in the name: its start, then a "]" before any other "[". One of
// another object is caught by its shape.
bool holdsToken(QByteArrayView name, QByteArrayView tokenStart) {
    for (qsizetype at = name.indexOf(tokenStart); at >= 0; at = name.indexOf(tokenStart, at + 1)) {
        const QByteArrayView rest = name.sliced(at + tokenStart.size());
        const qsizetype close = rest.indexOf(kTokenClose);
        const qsizetype open = rest.indexOf(kTokenOpen);
        if (close >= 0 && (open < 0 || close < open))
            return true;
    }
    return false;
}

// From the last dot that is not the first character; empty when there is none, or when what
// follows is too long to be an extension.
qsizetype extensionStart(const QString& name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot <= 0 || name.size() - dot > 32)
        return name.size();
    return dot;
}

qsizetype bytesOf(QStringView text) {
    return platform::EncodeName(text).size();
}

} // namespace

QString FitFileName(const QString& name, qsizetype reserve) {
    if (bytesOf(name) + reserve <= kMaxNameBytes)
        return name;
    const qsizetype dot = extensionStart(name);
    const QString extension = name.mid(dot);
    QString stem = name.left(dot);
    const qsizetype room = std::max<qsizetype>(0, kMaxNameBytes - reserve - bytesOf(extension));
    qsizetype bytes = bytesOf(stem);
    while (!stem.isEmpty() && bytes > room) {
        qsizetype cut = 1;
        if (stem.size() >= 2 && stem.back().isLowSurrogate() &&
            stem.at(stem.size() - 2).isHighSurrogate())
            cut = 2;
        bytes -= bytesOf(QStringView(stem).last(cut));
        stem.chop(cut);
    }
    return stem + extension;
}

QString SafeFileName(const QString& name) {
    QString safe = name;
    for (QChar& c : safe) {
        if (c == u'/' || c.category() == QChar::Other_Control)
            c = u'_';
    }
    qsizetype dots = 0;
    while (dots < safe.size() && safe.at(dots) == u'.')
        ++dots;
    safe.remove(0, dots);
    return FitFileName(safe);
}

ResultNames::ResultNames(const QString& resultName, qint64 total)
    : resultName_(resultName), total_(total) {
    const qsizetype slash = resultName.lastIndexOf(u'/') + 1;
    folder_ = resultName.left(slash);
    filePart_ = resultName.mid(slash);
    fromData_ = holdsTokenShape(filePart_);
    if (fromData_) {
        const qsizetype dot = extensionStart(filePart_);
        const QString extension = filePart_.mid(dot);
        if (!extension.contains(u'[') && !extension.contains(u']'))
            extension_ = extension;
    }
}

QString ResultNames::nameFor(qint64 k, QByteArrayView tokenStart, const QByteArray* tokens,
                             const QByteArray* values, int count) {
    if (!fromData_)
        return NumberedName(resultName_, k, total_);
    QString name = filled(tokenStart, tokens, values, count);
    if (name.isEmpty()) {
        const int width = int(QString::number(total_).size());
        name = QStringLiteral("%1").arg(k, width, 10, QLatin1Char('0')) + extension_;
    }
    return folder_ + unique(name, k);
}

// The file part with the variables applied in table order, each to the first occurrence of its
// token, as a template line is filled; empty when the result is no name to use.
QString ResultNames::filled(QByteArrayView tokenStart, const QByteArray* tokens,
                            const QByteArray* values, int count) const {
    QString name;
    const QByteArray bytes = platform::toAnsi(filePart_);
    if (platform::fromAnsi(bytes) == filePart_) {
        QByteArray text = bytes;
        for (int i = 0; i < count; ++i)
            ReplaceFirstInPlace(text, tokens[i], values[i]);
        name = platform::fromAnsi(text);
        if (holdsToken(text, tokenStart) || holdsTokenShape(name))
            return {};
    } else { // a name the code page cannot hold: filled as text
        name = filePart_;
        for (int i = 0; i < count; ++i) {
            if (tokens[i].isEmpty())
                continue;
            const QString token = platform::fromAnsi(tokens[i]);
            if (const qsizetype at = name.indexOf(token); at >= 0)
                name.replace(at, token.size(), platform::fromAnsi(values[i]));
        }
        if (holdsToken(platform::toAnsi(name), tokenStart) || holdsTokenShape(name))
            return {};
    }
    // Nothing but the extension, or dots: no name of its own.
    qsizetype dots = 0;
    while (dots < name.size() && name.at(dots) == u'.')
        ++dots;
    if (dots > 0 && name.mid(dots - 1) == extension_)
        return {};
    return SafeFileName(name);
}

// A name an earlier object of the run took gets the object's number before its extension.
QString ResultNames::unique(const QString& name, qint64 k) {
    QString chosen = name;
    const int width = int(QString::number(total_).size());
    for (int round = 1; used_.contains(chosen); ++round) {
        const QString number = QStringLiteral("-%1").arg(k, width, 10, QLatin1Char('0')) +
                               (round > 1 ? u'-' + QString::number(round) : QString());
        const QString fitted = FitFileName(name, bytesOf(number));
        const qsizetype dot = extensionStart(fitted);
        chosen = fitted.left(dot) + number + fitted.mid(dot);
    }
    if (chosen != name && !told_.contains(name)) {
        told_.insert(name);
        textfiles::LogMessage(QStringLiteral("ADVARSEL: Flere objekter gir resultatnavnet ") +
                              folder_ + name + QStringLiteral("; objekt nr. ") +
                              QString::number(k) +
                              QStringLiteral(" og de neste med samme navn får "
                                             "objektets nummer foran "
                                             "filtypen (") +
                              folder_ + chosen + QStringLiteral(")."));
    }
    used_.insert(chosen);
    return chosen;
}

} // namespace merge
