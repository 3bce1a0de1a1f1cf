#pragma once

#include "merge/audit.h"
#include "merge/runfailure.h"
#include "merge/switches.h"
#include "merge/tokenindex.h"
#include "merge/tokenrule.h"
#include "samflyt/core_export.h"
#include "textfiles/textfile.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>

namespace platform {
class PlaceGuard;
}
namespace datasource {
class DataSource;
}

namespace merge {

class EveryObjectProgress;
struct EveryObjectOutcome;
class XmlData;

// What the merge needs of the main form besides the file names, which each run is handed: a way
// to close the form when a run breaks off.
class MergeHost {
public:
    virtual ~MergeHost() = default;
    virtual void closeMainForm(const QString& reason) = 0;
    // A hint of the merge audit, already logged; a headless batch also tells its caller.
    virtual void hint(QByteArrayView /*utf8*/) {}
    // The last hint of a run has been given.
    virtual void hintsDone() {}
    // The closing line of a run over every object (how many results were written), already
    // logged; a headless batch also tells its caller.
    virtual void summary(const QString& /*line*/) {}
    // A run failed. messages are what the log was given; told says whether a box has already
    // shown them to the user. A window shows the untold ones, a batch leaves them to the log.
    virtual void failed(const QStringList& /*messages*/, bool /*told*/) {}
    // True while the host itself shows what stops a run (a window's summary of many results):
    // the merge then only logs it and hands it over, untold.
    virtual bool showsStops() const { return false; }
    // A warning or error of the run already logged that a headless batch also tells its caller:
    // a result refused by a strict run, a choice of objects past the file's end.
    virtual void notice(const QString& /*line*/) {}
};

// The variable viewer's three updates.
class VariableView {
public:
    virtual ~VariableView() = default;
    virtual void clearVariables() = 0;
    virtual void setObjectCaption(const QString& objectName) = 0;
    virtual void setVariableRow(int row, const QString& name, const QString& value) = 0;
};

// The variable table and the merge run, without any widget. Private members end in "_"; those
// that stand for the form's own fields keep the names the form gives them.
class MergeEngine {
public:
    SAMFLYT_CORE_EXPORT explicit MergeEngine(MergeHost& host, VariableView* view = nullptr);
    void setView(VariableView* view) { view_ = view; }

    // The run the command line asks for: the first object, or every object (of those chosen),
    // strictly or not. True when it ran to its end with nothing failed or refused on the way.
    SAMFLYT_CORE_EXPORT bool run(const MergeFiles& files, const RunChoice& choice);

    // The whole run: checks, reads the data file, copies the template into the result.
    // True when it ran to its end with nothing failed on the way. These public runs are the
    // merge's edge: they alone tell the user what went wrong; the steps below hand it back.
    SAMFLYT_CORE_EXPORT bool LesFlettefiler(const MergeFiles& files);

    // Only the data file: fills the variable table (and the viewer) from it. The options say how
    // a delimited text file or a spreadsheet is read.
    SAMFLYT_CORE_EXPORT void lesflettefil(const QString& fletteData,
                                          const DataOptions& options = {});

    // The switch "--alle": every object of the data file, each read as lesflettefil reads the
    // first and merged into a result of its own (everyobject.h names them). True when every
    // object was merged.
    // progress, when given, hears of every result written and may stop the run; outcome, when
    // given, is told how it ended. Without them, those set by watchEveryObject.
    SAMFLYT_CORE_EXPORT bool mergeEveryObject(const MergeFiles& files,
                                              EveryObjectProgress* progress = nullptr,
                                              EveryObjectOutcome* outcome = nullptr);
    // What the runs over every object started by run() report to, until set again; null: none.
    void watchEveryObject(EveryObjectProgress* progress, EveryObjectOutcome* outcome) {
        watcher_ = progress;
        outcome_ = outcome;
    }

    int AntallVariabler() const { return AntallVariabler_; }
    // n = 1..kMaxVariables
    const QByteArray& Variabel(int n) const { return Variabel_[size_t(n - 1)]; }
    const QByteArray& Verdi(int n) const { return Verdi_[size_t(n - 1)]; }

private:
    friend class EveryObjectRun;
    friend class PreviewReader;

    RunFailure readFailure(const QString& fletteData, int n, const XmlData& xml);
    // The table from the object a data source stands on; lineBreaks: its values may hold line
    // breaks, which become CR LF.
    void fillObject(const datasource::DataSource& source, VariableView* view, bool lineBreaks);
    static StepResult findInputs(const MergeFiles& files);
    static QStringList protectedFiles(const MergeFiles& files);
    static QStringList besidesTemplate(const MergeFiles& files);
    StepResult mergeInto(const MergeFiles& files, const QString& resultName,
                         const QString& auditHeader = QString(),
                         const platform::PlaceGuard* guard = nullptr);
    QString flettfilen(const QString& resultName);
    QByteArrayView flettlinjen(QByteArrayView InnLinje, qint64 number);
    void reportAudit(const QString& header);
    void report(const RunFailure& failure);
    // Logs the message and closes the main form.
    void bryt(const QString& message);

    MergeHost& host_;
    VariableView* view_;
    EveryObjectProgress* watcher_ = nullptr;
    EveryObjectOutcome* outcome_ = nullptr;

    textfiles::TextFileHandle FraFil_;
    textfiles::TextFileHandle TilFil_;
    QByteArray UtLinje_;

    // Slots above AntallVariabler keep what an earlier read left there; nothing uses them.
    std::array<QByteArray, kMaxVariables> Variabel_;
    std::array<QByteArray, kMaxVariables> Verdi_;
    int AntallVariabler_ = 0;
    bool dataReadFailed_ = false;
    bool dataUnread_ = false;       // the data file could not be opened, or was refused
    bool keepTemplateOpen_ = false; // a run of many results reads the one template again
    TokenIndex index_;
    QByteArray tokenStart_;           // "[" + object name + "." of the last read
    std::optional<MergeAudit> audit_; // during a run with the option "LogUnresolvedTokens"
    RunChoice choice_;                // of the run in hand
    // A strict run: the tokens of the object a result would still hold, each once, and whether
    // the last result was refused for them.
    void noteUnfilled(QByteArrayView line);
    void refuseUnfilled(const QString& resultName);
    QList<QByteArray> unfilled_;
    bool refused_ = false;
    qint64 objectNumber_ = 0; // of a run over every object, for its messages
};

} // namespace merge
