#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>

// The names of the results of a run over every object. Numbered, as the run always named them,
// unless the file-name part of the result name holds a token: then each object fills it by the
// merge's own rule, and the name is made safe.
namespace merge {

// A filled name as a file may be called: "/", control characters and NUL become "_", leading
// dots are dropped (no result is hidden, none is "." or ".."), and it is cut to kMaxNameBytes
// bytes of the file system, its extension kept. Empty when nothing is left.
QString SafeFileName(const QString& name);
// name cut so that it and `reserve` more bytes fit kMaxNameBytes, its extension kept.
QString FitFileName(const QString& name, qsizetype reserve = 0);

inline constexpr qsizetype kMaxNameBytes = 255;

class ResultNames {
public:
    // resultName is the "-r" name; total the number of objects in the data file.
    ResultNames(const QString& resultName, qint64 total);

    // True when the file-name part holds a token, so names come from the data.
    bool fromData() const { return fromData_; }

    // The result of object k, whose variables are tokens[0..count) and values[0..count). Never
    // outside the folder of the "-r" name, never the name of an earlier result of the run.
    QString nameFor(qint64 k, QByteArrayView tokenStart, const QByteArray* tokens,
                    const QByteArray* values, int count);

private:
    QString filled(QByteArrayView tokenStart, const QByteArray* tokens, const QByteArray* values,
                   int count) const;
    QString unique(const QString& name, qint64 k);

    QString resultName_;
    QString folder_;    // the "-r" name up to its last "/", that one included
    QString filePart_;  // after it
    QString extension_; // of the file part, when no token is in it: the fallback's
    qint64 total_;
    bool fromData_;
    QSet<QString> used_;
    QSet<QString> told_; // names whose repetition the log has been told of
};

} // namespace merge
