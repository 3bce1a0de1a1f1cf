// What the exit summary's error count says about a merge: each failed open, create, write or close
// of a text file once, and each logged line that begins "FEIL:" or "ERROR:". One failure is one
// error, never two.
#include "support/faultyfile.h"
#include "support/testenv.h"

#include "merge/mergeengine.h"
#include "textfiles/programlog.h"
#include "textfiles/textfile.h"

#include <QFile>
#include <QFileInfo>

#include <functional>
#include <memory>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

struct Host : merge::MergeHost {
    QString mal, data, resultat;
    merge::MergeFiles files() const { return {mal, data, resultat}; }
    void closeMainForm(const QString&) override {}
};

class ErrorCount : public UnitTest {
protected:
    ErrorCount() {
        textfiles::SetLogEnabled(true);
        writeInputs();
        host.resultat = env.path(u"work/ut.fletteresultat"_s);
    }

    void writeInputs() {
        host.mal = env.write(u"work/mal.flettemal"_s, "Hei [k.a]\n");
        host.data =
            env.write(u"work/data.xml"_s,
                      "<?xml version=\"1.0\" ?>\n<r>\n<k>\n<a>1</a>\n<b>2</b>\n</k>\n</r>\n");
    }

    Host host;
};

// A template longer than the write buffer: its result is written out inside the line loop.
QByteArray longTemplate() {
    QByteArray mal;
    while (mal.size() < 2 * textfiles::kTextBufferSize)
        mal += QByteArray(40, 'x') + "\n";
    return mal;
}

} // namespace

TEST_F(ErrorCount, EachFailureOfAMergeCountsOnce) {
    using Faults = std::unique_ptr<FaultyFile>;
    struct Case {
        const char* what;
        std::function<Faults(TestEnv&, Host&)> arrange;
        int errors;
        bool needsFullDevice = false;
    };
    const auto fifo = [](const QString& path) {
        QFile::remove(path);
        return ::mkfifo(QFile::encodeName(path).constData(), 0644) == 0;
    };
    const Case cases[] = {
        {"a run without failures", [](auto&, Host&) { return Faults(); }, 0},
        // "FEIL: Finner ikke kildefil for samflyt!"
        {"the template is missing",
         [](auto&, Host& h) {
             h.mal = h.mal + u".ingen"_s;
             return Faults();
         },
         1},
        {"template and data file are missing",
         [](auto&, Host& h) {
             h.mal += u".ingen"_s;
             h.data += u".ingen"_s;
             return Faults();
         },
         2},
        // The open's own message; "Feil under åpning av ..." is no error line.
        {"the data file cannot be opened",
         [&](auto&, Host& h) {
             EXPECT_TRUE(fifo(h.data));
             return Faults();
         },
         1},
        // Four lines, none of them beginning "FEIL:"; reading is no counted operation.
        {"the data file fails while it is read",
         [](auto&, Host& h) {
             return std::make_unique<FaultyFile>(h.data, FaultyFile::Faults{.readFailsAfter = 50});
         },
         0},
        {"the template cannot be opened",
         [&](auto&, Host& h) {
             EXPECT_TRUE(fifo(h.mal));
             return Faults();
         },
         1},
        {"the result cannot be created",
         [](auto&, Host& h) {
             h.resultat = QFileInfo(h.resultat).path() + u"/ingen/ut.txt"_s;
             return Faults();
         },
         1},
        // "FEIL: Feil under lesing av ..."
        {"the template fails while it is read",
         [](auto&, Host& h) {
             return std::make_unique<FaultyFile>(h.mal, FaultyFile::Faults{.readFailsAfter = 4});
         },
         1},
        // "FEIL: Feil under skriving til ..."
        {"the result fails while it is written",
         [](TestEnv& files, Host& h) {
             files.write(u"work/mal.flettemal"_s, longTemplate());
             h.resultat = u"/dev/full"_s;
             return Faults();
         },
         1, true},
        // "Feil under lukking av fil"
        {"the result cannot be closed",
         [](auto&, Host& h) {
             h.resultat = u"/dev/full"_s;
             return Faults();
         },
         1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsFullDevice && !QFileInfo::exists(u"/dev/full"_s))
            continue;
        Host host = this->host;
        merge::MergeEngine engine(host);
        const int before = textfiles::ErrorCount();
        {
            const Faults faults = c.arrange(env, host);
            engine.LesFlettefiler(host.files());
        }
        EXPECT_EQ(textfiles::ErrorCount() - before, c.errors)
            << LogMessagesOnly().join(u'\n').toStdString();
        // The files as they were, a pipe made in place of one taken away first.
        for (const QString& name : {this->host.mal, this->host.data})
            QFile::remove(name);
        writeInputs();
    }
}
