#pragma once

#include "datasource/datasource.h"

#include <QByteArray>
#include <QString>

#include <span>
#include <vector>

// The family's XML data file as a data source: the process-wide line reader, read object by
// object by the rules the merge has always read it with.
namespace merge {

class XmlData final : public datasource::DataSource {
public:
    // A data line is cut to this many characters before its tag and value are taken.
    static constexpr int kDataLineLength = 255;

    enum class Reading {
        FirstObject, // the single merge: the first object, to its end tag or the table's size
        EveryObject, // "--alle": each object, which must have a name and an end
        Count,       // the first reading of "--alle": only how many objects, nothing kept
    };
    // Why the current object's reading stopped short.
    enum class Stop {
        None,
        ReadFailed,    // a line of the object could not be read (failedVariable() says which)
        FailedBetween, // the line after the object before could not be read
        NoName,        // no object begins where one must
        NoEndTag,      // the file ends inside the object
    };

    explicit XmlData(Reading reading) : reading_(reading) {}
    ~XmlData() override { close(); }
    XmlData(const XmlData&) = delete;
    XmlData& operator=(const XmlData&) = delete;

    // False when the file cannot be opened (the reader has said so in its own way).
    bool open(const QString& fileName);
    void close();

    // The next object. With FirstObject, a failed read still leaves the variables read before it,
    // which the single merge merges.
    bool nextObject() override;
    // The reader's current object, also after a failure, for the report.
    QString objectName() const override;
    std::span<const datasource::Variable> variables() const override {
        return {vars_.data(), count_};
    }

    Stop stop() const { return stop_; }
    // The number of the variable whose line failed (after the table's size: kMaxVariables + 1).
    int failedVariable() const { return failedVariable_; }
    // The object had more variables than the table holds; the first of them are kept.
    bool capped() const { return capped_; }
    // The line the reader read last, for a report.
    static QString line();

private:
    enum class End { EndTag, Full, ReadFailed, NoEndTag };
    bool begin();
    End readLines(bool everyObject, bool keep);
    End skipRest(bool* more);
    // Counts a line into depth_: one deeper where it opens an element of the object's name, one
    // less where it holds the object's end tag.
    void follow(QByteArrayView line);
    bool stopWith(Stop stop, const QString& why);
    bool readFailed(Stop stop);

    Reading reading_;
    bool open_ = false;
    bool started_ = false;
    bool atEnd_ = false;
    Stop stop_ = Stop::None;
    int failedVariable_ = 0;
    bool capped_ = false;
    QString encoding_;   // Count: the encoding in force before
    QByteArray opening_; // "<name>" of the current object
    int depth_ = 0;      // elements of the object's name open, the object's own included
    // Slots keep their memory from one object to the next: an object costs no allocation.
    std::vector<datasource::Variable> vars_;
    size_t count_ = 0; // the variables kept
    int lines_ = 0;    // the variable lines read, kept or only counted
};

} // namespace merge
