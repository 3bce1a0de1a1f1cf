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

// The merge reports a line that could not be read in its own four lines; this only marks it.
bool XmlData::readFailed(Stop stop) {
    return stopWith(stop, QStringLiteral("Feil på innlesing av variabler"));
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
            return readFailed(Stop::FailedBetween);
        return true;
    }
    const platform::Result<bool> next = xmlreader::XmlNextObject();
    if (!next) {
        if (reading_ == Reading::Count)
            return true;
        return readFailed(Stop::FailedBetween);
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
            return readFailed(Stop::ReadFailed);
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
    // The object's variables end where the single merge ends them, at the first end tag; an
    // element of the object's own name inside it still needs its own end before the next object.
    if (end == End::EndTag && depth_ > 0) {
        bool nested = false;
        end = skipRest(&nested);
    }
    if (end == End::EndTag)
        return true;
    if (end == End::ReadFailed)
        return readFailed(Stop::ReadFailed);
    const QString name = objectName();
    return stopWith(Stop::NoEndTag,
                    QStringLiteral(" (") + name + QStringLiteral(") slutter ikke med ") +
                        QStringLiteral("</") + name + QStringLiteral("> før filen er slutt."));
}

void XmlData::follow(QByteArrayView line) {
    if (line.startsWith(opening_))
        ++depth_;
    if (xmlreader::XmlObjectEnd())
        --depth_;
}

// The variables of the object the reader stands on, read as the single merge reads them: up to
// the first end tag of the object's name, a line that opens an element of that name a variable
// like any other. Read for a run over every object, an object also ends where the file does, and
// the elements of its name opened inside it are counted, so that the object ends at its own
// end tag. Without keep, the lines are only counted.
XmlData::End XmlData::readLines(bool everyObject, bool keep) {
    opening_ = "<" + platform::toAnsi(objectName()) + ">";
    depth_ = 1;
    while (lines_ < datasource::kMaxVariables) {
        if (everyObject && xmlreader::XmlAtEnd())
            return End::NoEndTag;
        // Only the line's first characters are taken: it is never made UTF-16 text as a whole.
        const platform::Result<QByteArrayView> read = xmlreader::XmlReadLineAnsi();
        if (!read)
            return End::ReadFailed;
        const QByteArrayView line = *read;
        if (everyObject)
            follow(line);
        if (xmlreader::XmlObjectEnd())
            return End::EndTag;
        if (keep) {
            if (size_t(count_) == vars_.size()) // the slots are kept from object to object
                vars_.emplace_back();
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

// On to the object's own end tag: past the variables the table has no room for (more says
// whether there were any), or past the rest of an object that holds elements of its own name.
XmlData::End XmlData::skipRest(bool* more) {
    for (;;) {
        if (xmlreader::XmlAtEnd())
            return End::NoEndTag;
        const platform::Result<QByteArrayView> line = xmlreader::XmlReadLineAnsi();
        if (!line)
            return End::ReadFailed;
        follow(*line);
        if (depth_ == 0)
            return End::EndTag;
        *more = true;
    }
}

} // namespace merge
