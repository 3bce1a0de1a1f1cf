// Qt's own dialogs speak Bokmål like the rest of the program. The dialogs are made and looked at,
// never shown: a modal dialog would wait for a user.
#include "ui/qttranslation.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Each test installs a translation first and then builds dialogs, since the texts are looked up
// while a dialog is being made. The helpers return plain texts, so that the same reading serves
// both the Bokmål and the English expectations.
class QtTranslation : public ::testing::Test {
protected:
    // The translation applies to the whole application; left installed, it would decide the
    // language of the tests that follow.
    ~QtTranslation() override { ui::RemoveQtTranslation(); }

    // The file dialog as the main form's "..." buttons make it, Qt's own.
    struct FileDialogTexts {
        QString open, cancel, lookIn, fileName, fileType, filter;
    };
    // Finds the labels by the object names Qt gives them inside its dialog. That works only with
    // the native dialog switched off, for otherwise the widgets may not be there. A name that is
    // not found gives "<mangler>", which fails the comparison instead of dereferencing null.
    static FileDialogTexts fileDialogTexts() {
        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::AnyFile);
        const auto* buttons = dialog.findChild<QDialogButtonBox*>(u"buttonBox"_s);
        const auto label = [&](const char* name) {
            const auto* l = dialog.findChild<QLabel*>(QLatin1String(name));
            return l ? l->text() : u"<mangler>"_s;
        };
        const auto* types = dialog.findChild<QComboBox*>(u"fileTypeCombo"_s);
        return {buttons ? buttons->button(QDialogButtonBox::Open)->text() : u"<mangler>"_s,
                buttons ? buttons->button(QDialogButtonBox::Cancel)->text() : u"<mangler>"_s,
                label("lookInLabel"),
                label("fileNameLabel"),
                label("fileTypeLabel"),
                types ? types->currentText() : u"<mangler>"_s};
    }

    // The buttons of a message box, in the order asked for.
    static QStringList messageBoxButtons() {
        const QList<QMessageBox::StandardButton> asked = {QMessageBox::Ok,    QMessageBox::Cancel,
                                                          QMessageBox::Yes,   QMessageBox::No,
                                                          QMessageBox::Close, QMessageBox::Save};
        QMessageBox::StandardButtons all;
        for (QMessageBox::StandardButton b : asked)
            all |= b;
        QMessageBox box(QMessageBox::NoIcon, u"FEIL"_s, u"tekst"_s, all);
        // Looked up by role, because a message box lays its buttons out by the platform's
        // convention and not in the order they were asked for.
        QStringList texts;
        for (QMessageBox::StandardButton b : asked)
            texts.append(box.button(b)->text());
        return texts;
    }
};

} // namespace

TEST_F(QtTranslation, TheFileDialogSpeaksBokmal) {
    ASSERT_TRUE(ui::InstallQtTranslation(ui::QtTranslationQm()));
    const FileDialogTexts t = fileDialogTexts();
    EXPECT_EQ(t.open, u"&Åpne"_s);
    EXPECT_EQ(t.cancel, u"Avbryt"_s);
    EXPECT_EQ(t.lookIn, u"Se i:"_s);
    EXPECT_EQ(t.fileName, u"Fil&navn:"_s);
    EXPECT_EQ(t.fileType, u"Filtype:"_s);
    EXPECT_EQ(t.filter, u"Alle filer (*)"_s);
}

TEST_F(QtTranslation, MessageBoxButtonsSpeakBokmal) {
    ASSERT_TRUE(ui::InstallQtTranslation(ui::QtTranslationQm()));
    EXPECT_EQ(messageBoxButtons(),
              (QStringList{u"OK"_s, u"Avbryt"_s, u"&Ja"_s, u"&Nei"_s, u"Lukk"_s, u"Lagre"_s}));
    QMessageBox box(QMessageBox::NoIcon, u"FEIL"_s, u"tekst"_s, QMessageBox::Ok);
    // Detailed text makes the box add a button of its own, which has no standard role to ask for;
    // hence the search through all child buttons.
    box.setDetailedText(u"mer"_s);
    QStringList texts;
    for (const QAbstractButton* b : box.findChildren<QAbstractButton*>())
        texts.append(b->text());
    EXPECT_TRUE(texts.contains(u"Vis detaljer …"_s)) << texts.join(u'|').toStdString();
}

TEST_F(QtTranslation, ThePrinterAndPageSetUpDialogsSpeakBokmal) {
    ASSERT_TRUE(ui::InstallQtTranslation(ui::QtTranslationQm()));
    // Declared before the two dialogs, which keep a pointer to it, and so destroyed after them.
    QPrinter printer;
    QPrintDialog print(&printer);
    EXPECT_EQ(print.windowTitle(), u"Skriv ut"_s);
    QStringList buttons;
    for (const QPushButton* b : print.findChildren<QPushButton*>())
        buttons.append(b->text());
    EXPECT_TRUE(buttons.contains(u"&Skriv ut"_s)) << buttons.join(u'|').toStdString();
    EXPECT_TRUE(buttons.contains(u"&Valg >>"_s)) << buttons.join(u'|').toStdString();
    EXPECT_TRUE(buttons.contains(u"Avbryt"_s)) << buttons.join(u'|').toStdString();

    QPageSetupDialog setup(&printer);
    QStringList groups;
    for (const QGroupBox* g : setup.findChildren<QGroupBox*>())
        groups.append(g->title());
    for (const QString& title : {u"Papir"_s, u"Retning"_s, u"Marger"_s})
        EXPECT_TRUE(groups.contains(title)) << groups.join(u'|').toStdString();
}

// Without a translation Qt can read, its dialogs speak English and nothing else changes; a
// readable one installed later works as ever.
TEST_F(QtTranslation, AMissingOrBrokenTranslationLeavesQtsEnglish) {
    const QByteArray good = ui::QtTranslationQm().toByteArray();
    // Guards the cases below: a tiny translation would make the shortened copies meaningless. With
    // 1001 bytes the loop further down tries 11 lengths, 1 to 971.
    ASSERT_GT(good.size(), 1000);
    QByteArray wrongMagic = good;
    // Inverting every bit gives a different byte whatever the first one was, so the copy is wrong
    // in just that place.
    wrongMagic[0] = char(~wrongMagic[0]);
    const std::pair<const char*, QByteArray> cases[] = {
        {"missing", QByteArray()},
        {"not a translation", QByteArray("ingen oversettelse her")},
        {"wrong magic number", wrongMagic},
        {"only the magic number", good.left(16)},
        {"zeros", QByteArray(good.size(), '\0')},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        // A readable translation goes in before each bad one. The English texts afterwards show
        // that a refused installation also takes away what was installed before it.
        ASSERT_TRUE(ui::InstallQtTranslation(good));
        EXPECT_FALSE(ui::InstallQtTranslation(bytes));
        EXPECT_EQ(messageBoxButtons(),
                  (QStringList{u"OK"_s, u"Cancel"_s, u"&Yes"_s, u"&No"_s, u"Close"_s, u"Save"_s}));
        EXPECT_EQ(fileDialogTexts().lookIn, u"Look in:"_s);
    }
    // Cut short anywhere, it is refused or read as far as it goes; either way nothing breaks.
    for (qsizetype length = 1; length < good.size(); length += 97) {
        ui::InstallQtTranslation(good.left(length));
        EXPECT_EQ(messageBoxButtons().size(), 6);
    }
    EXPECT_TRUE(ui::InstallQtTranslation(good));
    // Entry 1 is Cancel, the second button in the helper's list; it shows the language before and
    // after the removal.
    EXPECT_EQ(messageBoxButtons().value(1), u"Avbryt"_s);
    ui::RemoveQtTranslation();
    EXPECT_EQ(messageBoxButtons().value(1), u"Cancel"_s);
}
