/*
 * Tests how window placements and recent-file lists are saved in the settings and read back.
 * Placements go through a fake window with plain fields: a save writes its bounds to a VINDU-
 * section of the personal file, and a restore sets them on another fake window. Recent lists live
 * in the shared file, in a section named by the extension, under keys SISTEFIL0 to SISTEFIL9.
 * Expected values are checked through the settings functions or through a separate IniFile loaded
 * from disk, which shows what was really written.
 */
#include "support/testenv.h"

#include "settings/inifile.h"
#include "settings/placement.h"
#include "settings/settingsfile.h"

#include <QPoint>
#include <QRect>

using namespace Qt::StringLiterals;
using namespace settings;

namespace {

// The setters change the same fields the getters return, so a bound that a restore leaves alone
// still shows its default here: 50, 60, 300 or 200. The maximized state can only be switched on.
struct FakeWindow : FormWindow {
    int x = 50, y = 60, w = 300, h = 200;
    bool maximized = false;
    QSize screen{1024, 768};
    int left() const override { return x; }
    int top() const override { return y; }
    int width() const override { return w; }
    int height() const override { return h; }
    bool isMaximized() const override { return maximized; }
    void setLeft(int v) override { x = v; }
    void setTop(int v) override { y = v; }
    void setWidth(int v) override { w = v; }
    void setHeight(int v) override { h = v; }
    void setMaximized() override { maximized = true; }
    QSize screenSize() const override { return screen; }
};

class Placement : public UnitTest {
protected:
    Placement() {
        // The user name is changed between stop and start so that the new run begins with it.
        // personal() relies on this, since it opens KARI.INI, the name in upper case.
        env.stop();
        env.setEnv("USERNAME", "kari");
        env.start();
    }
    IniFile personal() const {
        IniFile ini;
        ini.load(env.path(u"appdata/Morvikan/etc/KARI.INI"_s));
        return ini;
    }
    // Takes the full section name, VINDU- included, while SaveFormPlacement and
    // RestoreFormPlacement take the bare form name. Closing at the end makes the shared file the
    // current one again.
    void store(const QString& section, const QList<std::pair<QString, QString>>& keys) {
        OpenUserSettings();
        const Group window(SettingsFile::Personal, section);
        for (const auto& [key, value] : keys)
            window.writeString(key, value);
        CloseUserSettings();
    }
};

// The index in the result equals the number in the key, and "-" marks a missing or empty one.
// Reading the keys directly avoids the clamping in GetRecentFile, so places 0 and 9 can be checked
// too.
QStringList recentList(const QString& ext) {
    QStringList out;
    const Group list(SettingsFile::Shared, ext);
    for (int i = 0; i <= 9; ++i) {
        const QString v = list.readString(u"SISTEFIL"_s + QString::number(i));
        out.append(v.isEmpty() ? u"-"_s : v);
    }
    return out;
}

} // namespace

TEST_F(Placement, SavedToThePersonalFileInKeyOrder) {
    FakeWindow form;
    form.maximized = true;
    SaveFormPlacement(form, u"Fletteform"_s, u"ekstra"_s);
    const IniFile ini = personal();
    // The comparison covers order as well as names: Height comes before Width.
    EXPECT_EQ(
        ini.keys(u"VINDU-Fletteform"_s),
        (QStringList{u"Maximized"_s, u"Left"_s, u"Top"_s, u"Height"_s, u"Width"_s, u"Diverse"_s}));
    EXPECT_EQ(ini.value(u"VINDU-Fletteform"_s, u"Maximized"_s), u"1"_s);
    EXPECT_EQ(ini.value(u"VINDU-Fletteform"_s, u"Left"_s), u"50"_s);
    EXPECT_EQ(ini.value(u"VINDU-Fletteform"_s, u"Height"_s), u"200"_s);
    EXPECT_EQ(ini.value(u"VINDU-Fletteform"_s, u"Diverse"_s), u"ekstra"_s);
    EXPECT_EQ(CurrentSection(), u"STANDARD"_s);
    // The shared file is open again afterwards and holds no placement.
    EXPECT_TRUE(IniReadString(u"Left"_s).isEmpty());
}

TEST_F(Placement, RestoreBringsBackBoundsAndState) {
    FakeWindow saved;
    saved.x = 10;
    saved.y = 20;
    saved.w = 640;
    saved.h = 480;
    saved.maximized = true;
    SaveFormPlacement(saved, u"Viewer"_s, u"d"_s);

    FakeWindow form;
    // The text works both ways: it goes in as a default or a mode and comes back as the stored
    // Diverse value, here "d".
    QString extra = u"alt"_s;
    RestoreFormPlacement(form, u"Viewer"_s, extra);
    EXPECT_EQ(QRect(form.x, form.y, form.w, form.h), QRect(10, 20, 640, 480));
    EXPECT_TRUE(form.maximized);
    EXPECT_EQ(extra, u"d"_s);

    FakeWindow fixedSize;
    // "OnlyPos" restores the position and the maximized state but leaves the size, so 300 by 200
    // stays although 640 by 480 is stored.
    extra = u"OnlyPos"_s;
    RestoreFormPlacement(fixedSize, u"Viewer"_s, extra);
    EXPECT_EQ(QRect(fixedSize.x, fixedSize.y, fixedSize.w, fixedSize.h), QRect(10, 20, 300, 200));
    EXPECT_TRUE(fixedSize.maximized);
}

TEST_F(Placement, EdgesBeyondTheScreenArePulledBack) {
    struct Case {
        const char* left;
        const char* top;
        QPoint expected;
    };
    // Only an edge greater than the screen size is moved: 1025 is over 1024, so left becomes 1024
    // - 300 = 724, and 769 is over 768, so top becomes 568. Negative values pass unchanged, and
    // text that is no number reads as 0.
    const std::vector<Case> cases = {
        {"1025", "769", {1024 - 300, 768 - 200}},
        {"1024", "768", {1024, 768}}, // exactly at the edge: used as it is
        {"-40", "-5", {-40, -5}},
        {"", "", {0, 0}}, // nothing stored: the top-left corner
        {"x", "7", {0, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left);
        // The same four keys are written in each round, so no value from the case before remains.
        store(u"VINDU-F"_s, {{u"Left"_s, QLatin1String(c.left)},
                             {u"Top"_s, QLatin1String(c.top)},
                             {u"Width"_s, u"0"_s},
                             {u"Height"_s, u"-3"_s}});
        FakeWindow form;
        QString extra;
        RestoreFormPlacement(form, u"F"_s, extra);
        EXPECT_EQ(QPoint(form.x, form.y), c.expected);
        EXPECT_EQ(QSize(form.w, form.h), QSize(300, 200)); // sizes of 0 or less are ignored
        EXPECT_FALSE(form.maximized);
    }
}

TEST_F(Placement, ARecentListKeepsTheNewestFirstWithoutRepeats) {
    const QString ext = u".flettemal"_s;
    for (const char* name : {"A", "B", "C"})
        AddRecentFile(ext, QLatin1String(name));
    EXPECT_EQ(recentList(ext), (QStringList{u"-"_s, u"C"_s, u"B"_s, u"A"_s, u"-"_s, u"-"_s, u"-"_s,
                                            u"-"_s, u"-"_s, u"-"_s}));
    // A moves from place 3 to place 1, while C and B each go down one, so the list still holds
    // three names.
    AddRecentFile(ext, u"A"_s);
    EXPECT_EQ(recentList(ext).mid(1, 3), (QStringList{u"A"_s, u"C"_s, u"B"_s}));
    AddRecentFile(ext, u"a"_s); // another letter case is another name
    EXPECT_EQ(recentList(ext).mid(1, 4), (QStringList{u"a"_s, u"A"_s, u"C"_s, u"B"_s}));
    // Letter case of the list's name does not matter.
    EXPECT_EQ(GetRecentFile(u".FLETTEMAL"_s, 1), u"a"_s);
}

TEST_F(Placement, ARecentListHoldsEightNamesAndNeverWritesTheNinth) {
    // Nine names go into eight places, so f1, the oldest, drops out instead of reaching SISTEFIL9.
    for (int i = 1; i <= 9; ++i)
        AddRecentFile(u".xml"_s, u"f"_s + QString::number(i));
    const QStringList list = recentList(u".xml"_s);
    EXPECT_EQ(list, (QStringList{u"-"_s, u"f9"_s, u"f8"_s, u"f7"_s, u"f6"_s, u"f5"_s, u"f4"_s,
                                 u"f3"_s, u"f2"_s, u"-"_s}));
    // Reading clamps the position to 1..9: 0 and 1 both give the newest.
    EXPECT_EQ(GetRecentFile(u".xml"_s, 0), u"f9"_s);
    EXPECT_EQ(GetRecentFile(u".xml"_s, -7), u"f9"_s);
    EXPECT_EQ(GetRecentFile(u".xml"_s, 8), u"f2"_s);
    // 12 is clamped to 9, a place that is empty here, so the result is empty.
    EXPECT_EQ(GetRecentFile(u".xml"_s, 12), QString());
    EXPECT_EQ(GetRecentFile(u".ingen"_s, 1), QString());
}

TEST_F(Placement, ANameUnderKeyZeroMovesDown) {
    const Group list(SettingsFile::Shared, u".xml"_s);
    list.writeString(u"SISTEFIL0"_s, u"null"_s);
    list.writeString(u"SISTEFIL1"_s, u"en"_s);
    list.writeString(u"SISTEFIL8"_s, u"otte"_s);
    list.writeString(u"SISTEFIL9"_s, u"ni"_s);
    // The new name takes place 1, "null" is copied from 0 to 2 and "en" goes from 1 to 3. Key 0
    // keeps its value, and the names beyond the gap stay in 8 and 9.
    AddRecentFile(u".xml"_s, u"ny"_s);
    EXPECT_EQ(recentList(u".xml"_s), (QStringList{u"null"_s, u"ny"_s, u"null"_s, u"en"_s, u"-"_s,
                                                  u"-"_s, u"-"_s, u"-"_s, u"otte"_s, u"ni"_s}));
}

// A sibling program adds to the same list while this one runs: its name stays in the list when
// this run adds the next one.
TEST_F(Placement, ASiblingsRecentFileStaysInTheList) {
    AddRecentFile(u".xml"_s, u"A"_s);
    // The flush puts A on disk before the sibling loads the file.
    EXPECT_TRUE(FlushSettings());
    IniFile sibling;
    ASSERT_TRUE(sibling.load(SettingsFileName()));
    sibling.setValue(u".XML"_s, u"SISTEFIL1"_s, u"B"_s);
    sibling.setValue(u".XML"_s, u"SISTEFIL2"_s, u"A"_s);
    ASSERT_TRUE(sibling.save(SettingsFileName()));
    // This run last wrote A in place 1, but the sibling has since put B there. C, B, A can only
    // come out if the add builds on the list as it is on disk.
    AddRecentFile(u".xml"_s, u"C"_s);
    EXPECT_TRUE(FlushSettings());
    IniFile onDisk;
    ASSERT_TRUE(onDisk.load(SettingsFileName()));
    QStringList list;
    // The fourth place is read as well, to show that A was not entered twice.
    for (int i = 1; i <= 4; ++i)
        list.append(onDisk.value(u".xml"_s, u"SISTEFIL"_s + QString::number(i)));
    EXPECT_EQ(list, (QStringList{u"C"_s, u"B"_s, u"A"_s, QString()}));
}
