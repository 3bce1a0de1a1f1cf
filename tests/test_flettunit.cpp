/*
 * Drives the main form inside the test process. The fixture puts a one-line template and a
 * matching data file into the work folder; a test that needs switches sets the command line before
 * it builds the form, because the boxes and the batch flag are expected to be right as soon as the
 * constructor returns. After that, show() or a click starts the merge, and the result is read back
 * from disk.
 */
#include "support/testenv.h"

#include "merge/flettunit.h"
#include "platform/platform.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

class MainForm : public UnitTest {
protected:
    MainForm() {
        env.write(u"work/mal.flettemal"_s, "Hei [k.navn]\n");
        env.write(u"work/data.xml"_s, "<?xml version=\"1.0\" ?>\n<r>\n<k>\n<navn>Ola</navn>\n</k>\n");
    }
    void commandLine(const QStringList& args) {
        // The program name goes in front so that the switches begin at index 1, as in a real
        // argument list.
        platform::SetCommandLine(QStringList{u"samflyt"_s} + args);
    }
};

// Compares the whole caption, mnemonic mark included, so the exit button is found as "&Avslutt"
// and not as "Avslutt". A null result means that no button carries the caption.
QPushButton* buttonWithText(QWidget& form, const QString& text) {
    for (QPushButton* b : form.findChildren<QPushButton*>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

} // namespace

TEST_F(MainForm, SwitchesFillTheBoxesAndNothingRunsWithoutBatchMode) {
    commandLine({u"-m"_s, u"mal.flettemal"_s, u"-d"_s, u"data.xml"_s, u"-r"_s, u"ut.txt"_s});
    TFletteForm form;
    EXPECT_EQ(form.eFlettemal->currentText(), u"mal.flettemal"_s);
    EXPECT_EQ(form.eFletteData->currentText(), u"data.xml"_s);
    EXPECT_EQ(form.eResultatfil->currentText(), u"ut.txt"_s);
    EXPECT_FALSE(form.batmode());
    EXPECT_EQ(ProgramName(), u"Samflyt"_s);
    form.show();
    EXPECT_EQ(form.windowTitle(), u"Morvikan Samflyt 5.36 (30.10.2011)"_s);
    // Without -b, showing the form must not start the merge; the click further down does.
    EXPECT_FALSE(QFile::exists(env.path(u"work/ut.txt"_s)));

    // "Flett" runs the merge with what the boxes hold now.
    form.eResultatfil->setEditText(u"annet.txt"_s);
    QPushButton* flett = buttonWithText(form, u"Flett"_s);
    ASSERT_NE(flett, nullptr);
    EXPECT_TRUE(flett->isDefault());
    flett->click();
    // [k.navn] takes the text of <navn> inside <k>, and the template's LF comes out as CR LF.
    EXPECT_EQ(env.read(u"work/annet.txt"_s), QByteArray("Hei Ola\r\n"));
    form.close();
}

TEST_F(MainForm, ControlsStandWhereTheLayoutPutsThem) {
    TFletteForm form;
    EXPECT_EQ(form.centralWidget()->size(), QSize(497, 270));
    EXPECT_EQ(form.eFlettemal->geometry(), QRect(88, 24, 353, 21));
    EXPECT_EQ(form.eFletteData->geometry(), QRect(88, 89, 353, 21));
    EXPECT_EQ(form.eResultatfil->geometry(), QRect(88, 144, 353, 21));
    EXPECT_EQ(buttonWithText(form, u"Flett"_s)->geometry(), QRect(168, 225, 75, 25));
    EXPECT_EQ(buttonWithText(form, u"&Avslutt"_s)->geometry(), QRect(264, 225, 75, 25));
    QStringList labels;
    for (QLabel* l : form.findChildren<QLabel*>())
        labels.append(l->text());
    EXPECT_EQ(labels, (QStringList{u"Flettemal"_s, u"Flettedata"_s, u"Resultatfil"_s}));
}

TEST_F(MainForm, BatchModeMergesInTheFirstShowAndAsksToEnd) {
    commandLine({u"-m"_s, u"mal.flettemal"_s, u"-d"_s, u"data.xml"_s, u"-r"_s, u"ut.txt"_s, u"-b"_s});
    TFletteForm form;
    ASSERT_TRUE(form.batmode());
    bool quitAsked = false;
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [&] { quitAsked = true; });
    form.show();
    // The result is there as soon as show() returns, before any event loop runs, so the batch
    // merge is done within that call.
    EXPECT_EQ(env.read(u"work/ut.txt"_s), QByteArray("Hei Ola\r\n"));
    EXPECT_FALSE(form.batchFailed());
    // The request to end is queued, so it is carried out by the event loop.
    QMetaObject::invokeMethod(qApp, [] {}, Qt::QueuedConnection);
    QCoreApplication::exec();
    EXPECT_TRUE(quitAsked);
}

TEST_F(MainForm, BrytClosesTheForm) {
    // The fixture writes no file called "ingen", so the merge fails and the form has to close
    // itself during show().
    commandLine({u"-m"_s, u"ingen"_s, u"-d"_s, u"data.xml"_s, u"-b"_s});
    TFletteForm form;
    form.show();
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(form.batchFailed());
    QCoreApplication::exec(); // ends through the queued request
}
