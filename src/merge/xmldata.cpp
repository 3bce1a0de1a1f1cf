#include "xmldata.h"

#include "platform/ansi.h"
#include "xmlreader/linereader.h"

namespace merge {
namespace {

struct TagAndValue {
    QByteArrayView tag;
    QByteArrayView value;
};

// "<by>Bergen</by>" gives by and Bergen, as views into the line.
TagAndValue takeTagAndValue(QByteArrayView line) {
    QByteArrayView rest = line;
    if (const qsizetype lt = rest.indexOf('<'); lt >= 0)
        rest = rest.sliced(lt + 1);
    TagAndValue out;
    if (const qsizetype gt = rest.indexOf('>'); gt >= 0) {
        out.tag = rest.first(gt);
        rest = rest.sliced(gt + 1);
    }
    if (const qsizetype lt = rest.indexOf('<'); lt >= 0)
        out.value = rest.first(lt);
    return out;
}

// A slot filled anew in the memory it already has.
void refill(QByteArray& slot, QByteArrayView value) {
    slot.resize(0);
    slot.append(value);
}

} // namespace

bool XmlData::open(const QString& fileName) {
    close();
    // A reading that only counts leaves no trace: the encoding a declaration sets is put back.
    if (reading_ == Reading::Count)
        encoding_ = xmlreader::XmlEncoding();
    open_ = xmlreader::XmlOpen(fileName);
    return open_;
}

void XmlData::close() {
    if (open_)
        xmlreader::XmlClose();
    if (open_ && reading_ == Reading::Count)
        xmlreader::SetXmlEncoding(encoding_);
    open_ = false;
}

QString XmlData::objectName() const {
    return xmlreader::XmlObjectName();
}

QString XmlData::line() {
    return xmlreader::XmlLine();
}

bool XmlData::stopWith(Stop stop, const QString& why) {
    stop_ = stop;
    fail(why);
    return false;
}

// Steps to the object: the reader's start for the first, the line after the one before for the
// others. False when there is none; stop_ says whether that is a failure.
bool XmlData::begin() {
    if (!started_) {
        started_ = true;
        const bool failed = !xmlreader::XmlFindStart().ok();
        // A failed read counts as one more object: its read fails again and says why.
        if (reading_ == Reading::Count)
            return xmlreader::XmlObjectFound() || failed;
        if (failed)
            return stopWith(Stop::FailedBetween, QStringLiteral("Feil på innlesing av variabler"));
        return true;
    }
    const platform::Result<bool> next = xmlreader::XmlNextObject();
    if (!next) {
        if (reading_ == Reading::Count)
            return true;
        return stopWith(Stop::FailedBetween, QStringLiteral("Feil på innlesing av variabler"));
    }
    return *next;
}

bool XmlData::nextObject() {
    count_ = 0;
    lines_ = 0;
    capped_ = false;
    if (atEnd_ || stop_ != Stop::None)
        return false;
    if (reading_ == Reading::FirstObject) {
        atEnd_ = true; // one object only
        // A failed read here fails the object's first line again, which reports it.
        static_cast<void>(xmlreader::XmlFindStart());
        if (readLines(false, true) == End::ReadFailed) {
            failedVariable_ = lines_ + 1;
            return stopWith(Stop::ReadFailed, QStringLiteral("Feil på innlesing av variabler"));
        }
        return true;
    }
    if (!begin()) {
        atEnd_ = stop_ == Stop::None;
        return false;
    }
    // Counting takes a line that opens no object for one: the merge meets it in its turn.
    if (reading_ == Reading::EveryObject && !xmlreader::XmlObjectFound()) {
        return stopWith(Stop::NoName,
                        QStringLiteral(" har ikke noe navn: linjen der det skulle begynne er «") +
                            line() + QStringLiteral("»."));
    }
    const bool keep = reading_ == Reading::EveryObject;
    End end = readLines(true, keep);
    failedVariable_ = lines_ + 1;
    if (end == End::Full) {
        bool more = false;
        end = skipRest(&more);
        failedVariable_ = datasource::kMaxVariables + 1;
        capped_ = more && end == End::EndTag;
    }
    if (end == End::EndTag)
        return true;
    if (end == End::ReadFailed)
        return stopWith(Stop::ReadFailed, QStringLiteral("Feil på innlesing av variabler"));
    const QString name = objectName();
    const QString endTag = QStringLiteral("</") + name + u'>';
    if (end == End::NoEndTag) {
        return stopWith(Stop::NoEndTag, QStringLiteral(" (") + name +
                                            QStringLiteral(") slutter ikke med ") + endTag +
                                            QStringLiteral(" før filen er slutt."));
    }
    return stopWith(Stop::OpenedAgain, QStringLiteral(" (") + name + QStringLiteral(") mangler ") +
                                           endTag + QStringLiteral(": et nytt ") + name +
                                           QStringLiteral(" begynner før det er slutt."));
}

// The variables of the object the reader stands on. Read for a run over every object, an object
// also ends where the file does or where a line opens it again: its end tag is missing, and
// reading on would take the next object's lines for its variables. Without keep, the lines are
// only counted.
XmlData::End XmlData::readLines(bool everyObject, bool keep) {
    opening_ = "<" + platform::toAnsi(objectName()) + ">";
    if (keep && vars_.size() < size_t(datasource::kMaxVariables))
        vars_.resize(size_t(datasource::kMaxVariables));
    while (lines_ < datasource::kMaxVariables) {
        if (everyObject && xmlreader::XmlAtEnd())
            return End::NoEndTag;
        // Only the line's first characters are taken: it is never made UTF-16 text as a whole.
        const platform::Result<QByteArrayView> read = xmlreader::XmlReadLineAnsi();
        if (!read)
            return End::ReadFailed;
        const QByteArrayView line = *read;
        if (xmlreader::XmlObjectEnd())
            return End::EndTag;
        if (everyObject && line.startsWith(opening_))
            return End::OpenedAgain;
        if (keep) {
            const TagAndValue tv =
                takeTagAndValue(line.first(std::min(line.size(), qsizetype(kDataLineLength))));
            refill(vars_[count_].tag, tv.tag);
            refill(vars_[count_].value, tv.value);
            ++count_;
        }
        ++lines_;
    }
    return End::Full;
}

// Past the variables the table has no room for, to the object's end; more says whether there
// were any.
XmlData::End XmlData::skipRest(bool* more) {
    for (;;) {
        if (xmlreader::XmlAtEnd())
            return End::NoEndTag;
        const platform::Result<QByteArrayView> line = xmlreader::XmlReadLineAnsi();
        if (!line)
            return End::ReadFailed;
        if (xmlreader::XmlObjectEnd())
            return End::EndTag;
        if (line->startsWith(opening_))
            return End::OpenedAgain;
        *more = true;
    }
}

} // namespace merge
