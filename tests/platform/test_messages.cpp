#include "support/testenv.h"

#include "platform/messages.h"
#include "platform/visibletext.h"

#include <QFile>
#include <QTemporaryFile>

#include <unistd.h>

#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Control characters of data, names and file names, and how people see them.
struct Shown {
    const char* label;
    QString text;
    QString visible;
};

const std::vector<Shown>& shownCases() {
    static const std::vector<Shown> cases = {
        {"plain", u"Feil under åpning av brev.xml  (2)"_s, u"Feil under åpning av brev.xml  (2)"_s},
        {"ESC sequences", u"objekt k\x1b[2J og \x1b]0;tittel\x07"_s,
         u"objekt k\\x1b[2J og \\x1b]0;tittel\\x07"_s},
        {"line breaks", u"a\r\nb\nc\rd"_s, u"a\\r\\nb\\nc\\rd"_s},
        {"NUL, DEL, a C1 CSI", QString(u"x\0y\x7f\u009b2J"_s), u"x\\x00y\\x7f\\x9b2J"_s},
        {"the edges", u"\x01\x1f\x20\x7e\u0080\u009f\u00a0"_s,
         u"\\x01\\x1f\x20\x7e\\x80\\x9f\u00a0"_s},
        {"a tab and backslashes stay", u"data\\maler\tkolonne"_s, u"data\\maler\tkolonne"_s},
        {"letters beyond ASCII stay", u"Bjørg € Ω 😀"_s, u"Bjørg € Ω 😀"_s},
    };
    return cases;
}

// What the process writes on its real standard error while `write` runs.
template <typename Write> QByteArray standardError(Write write) {
    QTemporaryFile file;
    if (!file.open())
        return "<no file>";
    std::fflush(stderr);
    const int saved = ::dup(2);
    ::dup2(file.handle(), 2);
    write();
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    QFile back(file.fileName());
    return back.open(QIODevice::ReadOnly) ? back.readAll() : QByteArray("<unread>");
}

} // namespace

class Messages : public UnitTest {};

// Every way a text reaches people escapes the same characters the same way: the message box, a
// line on standard error, and the merge audit's lines that go to standard error in blocks.
TEST_F(Messages, ControlCharactersAreShownEscapedEverywhere) {
    for (const Shown& c : shownCases()) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(platform::VisibleText(c.text), c.visible);
        const QByteArray bytes = c.text.toUtf8();
        QByteArray utf8(4 * bytes.size(), '\0');
        utf8.truncate(platform::WriteVisibleUtf8(utf8.data(), bytes) - utf8.constData());
        EXPECT_EQ(QString::fromUtf8(utf8), c.visible);

        env.messages.clear();
        platform::ShowMessage(c.text);
        EXPECT_EQ(env.messages, QStringList{c.visible});

        env.errors.clear();
        platform::WriteError(c.text);
        {
            platform::ErrorLines lines;
            lines.add(c.text.toUtf8());
        }
        EXPECT_EQ(env.errors, (QStringList{c.visible, c.visible}));

        // The real stream, without the test's recorder in place.
        const auto real = platform::ErrorOutput().replace({});
        const auto noBox = platform::MessageBox().replace({});
        const QByteArray written = standardError([&] {
            platform::WriteError(c.text);
            platform::ShowMessage(c.text);
            platform::ErrorLines lines;
            lines.add(c.text.toUtf8());
            lines.flush();
        });
        const QByteArray line = c.visible.toUtf8() + '\n';
        EXPECT_EQ(written, line + "FEIL: " + line + line);
    }
}

// The audit's lines come in blocks of a megabyte: a line with many controls may grow fourfold,
// and the block edges cut no escape.
TEST_F(Messages, EscapedLinesCrossTheEdgesOfTheBlocksWhole) {
    const auto real = platform::ErrorOutput().replace({});
    QByteArray expected;
    const QByteArray written = standardError([&] {
        platform::ErrorLines lines;
        for (int n = 0; n < 3000; ++n) {
            const QByteArray line = "HINT: " + QByteArray(n % 700, '\x1b') + "slutt";
            lines.add(line);
            expected += "HINT: " + QByteArray(n % 700, ' ') + "slutt\n";
        }
    });
    ASSERT_GT(written.size(), 2 << 20);
    EXPECT_EQ(QByteArray(written).replace("\\x1b", " "), expected);
}
