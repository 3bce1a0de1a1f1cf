#pragma once

#include "merge/switches.h"
#include "samflyt/core_export.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <vector>

// The letters a merge would write, made in memory and written nowhere: object k of the data
// file merged into the template by the merge's own rule, line by line.
namespace merge {

struct PreviewLine {
    // The result line without its line end, each byte as the letter it stands for (one letter a
    // byte, so that a byte's place is its letter's place).
    QString text;
    // Where a token of the object is still unfilled: [start, start + length) in text.
    QList<std::pair<qsizetype, qsizetype>> unfilled;
};

class MergePreview {
public:
    // Reads the template and every object of the data file afresh (each object's variables as a
    // run over every object reads them). Empty when both could be read; otherwise what stopped it.
    SAMFLYT_CORE_EXPORT QString open(const MergeFiles& files);
    qint64 count() const { return qint64(objects_.size()); }
    // Object k, 1 to count(), merged into the template.
    SAMFLYT_CORE_EXPORT QList<PreviewLine> page(qint64 k) const;
    // The name of object k, as its tokens begin.
    SAMFLYT_CORE_EXPORT QString objectName(qint64 k) const;

    // One object's variables, as the table holds them.
    struct Object {
        QByteArray tokenStart; // "[" + object name + "."
        std::vector<QByteArray> tokens;
        std::vector<QByteArray> values;
    };

private:
    friend class PreviewReader;
    std::vector<QByteArray> template_; // the template's lines, without their line ends
    std::vector<Object> objects_;
};

} // namespace merge
