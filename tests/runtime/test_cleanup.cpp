#include "platform/cursor.h"
#include "platform/fileio.h"
#include "platform/filesystem.h"
#include "platform/registry.h"
#include "runtime/cleanup.h"
#include "settings/folders.h"
#include "settings/inifile.h"
#include "support/failingcall.h"
#include "support/memoryregistry.h"
#include "support/normaluser.h"
#include "support/ownmounts.h"
#include "support/seams.h"
#include "support/testenv.h"
#include "textfiles/programlog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <functional>
#include <optional>
#include <random>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;
using namespace settings;
using namespace runtime;
using platform::RegistryRoot;

namespace {

const QString kFamilyLine = u"Sletter midlertidige filer opprettet av Morvikan programmer"_s;
const QString kWindowsLine = u"Sletter midlertidige filer i Windows"_s;
const QString kSpoolLine = u"Sletter skriverkøer"_s;
const QString kPrinters = u"System\\CurrentControlSet\\Control\\Print\\Printers"_s;

// Every entry below root, relative and sorted; a link is listed but never entered, so a link that
// was followed shows up as missing entries in its target, not here.
QStringList treeOf(const QString& root) {
    QStringList out;
    const QDir dir(root);
    const auto filter = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    for (const QFileInfo& info : dir.entryInfoList(filter)) {
        out.append(info.fileName());
        if (info.isDir() && !info.isSymLink()) {
            for (const QString& below : treeOf(info.filePath()))
                out.append(info.fileName() + u'/' + below);
        }
    }
    out.sort();
    return out;
}

bool ownerCanWrite(const QString& path) {
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && (st.st_mode & S_IWUSR) != 0;
}

void makeReadOnly(const QString& path) {
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
}

void makeLink(const QString& target, const QString& link) {
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()),
              0);
}

// Entries of a folder as the system lists them, whatever bytes their names hold.
int rawEntryCount(const QByteArray& folder) {
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return -1;
    int count = 0;
    while (const dirent* e = ::readdir(dir))
        count += std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0;
    ::closedir(dir);
    return count;
}

// The log lines written after the first `from`, without their time.
QStringList logSince(qsizetype from) {
    return LogMessagesOnly().mid(from);
}

class AtEnd {
public:
    explicit AtEnd(std::function<void()> run) : run_(std::move(run)) {}
    ~AtEnd() { run_(); }
    AtEnd(const AtEnd&) = delete;
    AtEnd& operator=(const AtEnd&) = delete;

private:
    std::function<void()> run_;
};

// Sandboxes outside the system's temporary folder: every path below /tmp holds "TMP", and the
// guards judge the real path of a folder.
class NeutralSandbox : public ::testing::Test {
protected:
    void SetUp() override {
        if (root_.isEmpty())
            GTEST_SKIP() << "no folder whose path is free of TMP, TEMP and SPOOL";
    }

private:
    QString root_ = NeutralRoot();

protected:
    TestEnv env{root_};
};

class CleanupFolder : public NeutralSandbox {
protected:
    CleanupFolder() { textfiles::SetLogEnabled(true); }
    QString put(const QString& relative) const {
        return env.write(relative, "innhold av " + relative.toUtf8());
    }
};

// The system folders all lie inside the sandbox: WINDIR and the spool folder are set here, TEMP
// by the test environment.
class CleanupTemporaryFiles : public NeutralSandbox {
protected:
    CleanupTemporaryFiles() {
        textfiles::SetLogEnabled(true);
        env.setEnv("WINDIR", QFile::encodeName(env.path(u"windows"_s)));
    }
    QString put(const QString& relative) const { return env.write(relative, "x"); }
    QString familyTmp() const { return env.path(u"appdata/Morvikan/tmp/"_s); }
    void setSpool(MemoryRegistry& registry, const QString& folder) {
        registry.setString(RegistryRoot::LocalMachine, kPrinters, u"DefaultSpoolDirectory"_s,
                           folder);
    }
    // One file in each system folder, for tests that show they are left alone or emptied.
    void fillSystemFolders() {
        put(u"temp/t.txt"_s);
        put(u"windows/temp/w.txt"_s);
        put(u"spool/PRINTERS/job.spl"_s);
        setSpool(*registry, env.path(u"spool/PRINTERS"_s));
    }
    void expectSystemFolders(bool emptied) {
        EXPECT_EQ(treeOf(env.path(u"temp"_s)), emptied ? QStringList() : QStringList{u"t.txt"_s});
        EXPECT_EQ(treeOf(env.path(u"windows/temp"_s)),
                  emptied ? QStringList() : QStringList{u"w.txt"_s});
        EXPECT_EQ(treeOf(env.path(u"spool/PRINTERS"_s)),
                  emptied ? QStringList() : QStringList{u"job.spl"_s});
    }

    ScopedMemoryRegistry registry;
};

class CleanupAtStart : public CleanupTemporaryFiles {
protected:
    CleanupAtStart() : original_(env.read(u"appdata/Morvikan/etc/morvikan.ini"_s)) {
        EXPECT_NE(original_, "<missing>");
    }

    // Starts the program again with these options in section STANDARD of the shared settings
    // file, and no others, as the user would have written them while it was not running.
    void startWith(const std::vector<std::pair<QString, QString>>& options,
                   const QStringList& arguments = {}) {
        env.stop();
        IniFile ini;
        ini.parse(original_);
        for (const auto& [key, value] : options)
            ini.setValue(u"STANDARD"_s, key, value);
        ASSERT_TRUE(ini.save(env.path(u"appdata/Morvikan/etc/morvikan.ini"_s)));
        ASSERT_TRUE(env.start(arguments));
    }

private:
    QByteArray original_;
};

} // namespace

TEST_F(CleanupFolder, EmptiesTheWholeTreeAndKeepsTheFolder) {
    const std::vector<std::pair<const char*, QString>> cases = {
        {"without a separator", QString()},
        {"with a separator", u"/"_s},
    };
    for (const auto& [what, suffix] : cases) {
        SCOPED_TRACE(what);
        put(u"rydd/a.txt"_s);
        put(u"rydd/.skjult"_s);
        makeReadOnly(put(u"rydd/skrivebeskyttet.txt"_s));
        put(u"rydd/under/b.txt"_s);
        makeReadOnly(put(u"rydd/under/dypere/c.txt"_s));
        env.mkdir(u"rydd/under/tom"_s);
        put(u"rydd/.skjult-mappe/d.txt"_s);
        put(u"rydd-ikke/e.txt"_s); // a neighbour whose name begins the same
        const int errors = textfiles::ErrorCount();
        const qsizetype logged = LogMessagesOnly().size();

        ClearFolder(env.path(u"rydd"_s) + suffix);

        EXPECT_TRUE(platform::FolderExists(env.path(u"rydd"_s)));
        EXPECT_EQ(treeOf(env.path(u"rydd"_s)), QStringList());
        EXPECT_EQ(treeOf(env.path(u"rydd-ikke"_s)), QStringList{u"e.txt"_s});
        EXPECT_EQ(logSince(logged), QStringList()) << "quiet without VerboseLog";
        EXPECT_EQ(textfiles::ErrorCount(), errors);
    }
}

TEST_F(CleanupFolder, AMissingFolderOrAFileIsLeftAloneSilently) {
    textfiles::SetVerboseLog(true);
    std::vector<bool> pointer;
    const auto sink = platform::Cursor().replace([&](bool busy) { pointer.push_back(busy); });
    put(u"work/fil.txt"_s);
    const qsizetype logged = LogMessagesOnly().size();

    ClearFolder(env.path(u"work/finnes-ikke"_s));
    ClearFolder(env.path(u"work/fil.txt"_s));

    EXPECT_EQ(logSince(logged), QStringList());
    EXPECT_EQ(pointer, std::vector<bool>());
    EXPECT_FALSE(QFileInfo::exists(env.path(u"work/finnes-ikke"_s)));
    EXPECT_TRUE(platform::FileExists(env.path(u"work/fil.txt"_s)));
}

// A path is judged as the folder it really is: a short text that names a deep folder is emptied,
// and a short real path (a root, say) never is, however it was spelled.
TEST_F(CleanupFolder, TheLengthGuardJudgesTheRealPath) {
    const std::vector<std::pair<QString, bool>> cases = {
        {u"/"_s, false},      {u"/srv/"_s, false},     {u"/abcd/"_s, false},
        {u"/abcde/"_s, true}, {u"/home/ola/"_s, true},
    };
    for (const auto& [real, allowed] : cases)
        EXPECT_EQ(MayClearFolder(real), allowed) << real.toStdString();

    textfiles::SetVerboseLog(true);
    put(u"work/ab/f.txt"_s);
    const qsizetype logged = LogMessagesOnly().size();
    ClearFolder(u"ab"_s); // relative to the current folder, the sandbox's work folder
    const QString real = env.path(u"work/ab/"_s);
    EXPECT_EQ(logSince(logged),
              (QStringList{u"Sletter mappen "_s + real, u"Sletter "_s + real + u"f.txt"_s}));
    EXPECT_EQ(treeOf(real), QStringList());
}

// "..", a link on the way and a link as the folder itself all lead to the folder they resolve to:
// that folder is the one emptied and the one whose name is judged.
TEST_F(CleanupTemporaryFiles, TheTmpGuardsJudgeTheFolderThatWouldBeEmptied) {
    put(u"data/viktig.txt"_s);
    put(u"data/xTMPx/kladd.txt"_s);
    put(u"ekte-tmp/gammel.txt"_s);
    env.mkdir(u"lenker"_s);
    makeLink(env.path(u"data"_s), env.path(u"lenker/tmp-lenke"_s));
    makeLink(env.path(u"lenker"_s), env.path(u"TMP-forelder"_s));
    makeLink(env.path(u"ekte-tmp"_s), env.path(u"til-ekte"_s));
    struct Case {
        const char* what;
        QString key;
        QStringList dataAfter;
        QStringList realTmpAfter;
    };
    const QStringList data = {u"viktig.txt"_s, u"xTMPx"_s, u"xTMPx/kladd.txt"_s};
    const QStringList realTmp = {u"gammel.txt"_s};
    const std::vector<Case> cases = {
        {"'..' out of a folder named TMP", env.path(u"data/xTMPx/../"_s), data, realTmp},
        {"a link named tmp to a folder that is not", env.path(u"lenker/tmp-lenke/"_s), data,
         realTmp},
        {"a parent folder named TMP that is a link", env.path(u"TMP-forelder/tmp-lenke"_s), data,
         realTmp},
        {"a link without the word to a real tmp folder", env.path(u"til-ekte"_s), data, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetFolder(u"tmp"_s, c.key);
        CleanTemporaryFiles(false);
        EXPECT_EQ(treeOf(env.path(u"data"_s)), c.dataAfter);
        EXPECT_EQ(treeOf(env.path(u"ekte-tmp"_s)), c.realTmpAfter);
        EXPECT_TRUE(QFileInfo(env.path(u"til-ekte"_s)).isSymLink());
    }
}

TEST_F(CleanupFolder, RemovesLinksAsLinksAndLeavesWhatTheyPointToAlone) {
    put(u"ute/mappe/f1.txt"_s);
    put(u"ute/mappe/under/f2.txt"_s);
    makeReadOnly(put(u"ute/fil.txt"_s));
    const QStringList outside = treeOf(env.path(u"ute"_s));
    env.mkdir(u"rydd/under"_s);
    makeLink(env.path(u"ute/mappe"_s), env.path(u"rydd/til-mappe"_s));
    makeLink(u"../../ute/mappe"_s, env.path(u"rydd/under/relativ-til-mappe"_s));
    makeLink(env.path(u"ute/fil.txt"_s), env.path(u"rydd/under/til-fil"_s));
    makeLink(env.path(u"ute"_s), env.path(u"rydd/til-forelder"_s));
    makeLink(env.path(u"ute/finnes-ikke"_s), env.path(u"rydd/brutt"_s));
    // Names with a line break in them, as a clean-up that reads a list of names would split.
    makeLink(env.path(u"ute/mappe"_s), env.path(u"rydd/til\nmappe"_s));
    put(u"rydd/fil\nmed linjeskift"_s);
    env.mkdir(u"rydd/mappe\n"_s);
    ASSERT_EQ(treeOf(env.path(u"rydd"_s)).size(), 9);
    const int errors = textfiles::ErrorCount();

    ClearFolder(env.path(u"rydd"_s));

    EXPECT_EQ(treeOf(env.path(u"rydd"_s)), QStringList());
    EXPECT_EQ(treeOf(env.path(u"ute"_s)), outside);
    EXPECT_EQ(env.read(u"ute/mappe/under/f2.txt"_s), "innhold av ute/mappe/under/f2.txt");
    // The linked file was not made writable on the way either.
    EXPECT_FALSE(ownerCanWrite(env.path(u"ute/fil.txt"_s)));
    EXPECT_EQ(textfiles::ErrorCount(), errors);
}

TEST_F(CleanupFolder, EmptiesEntriesWhoseNamesAreNotUtf8) {
    // A Windows-1252 name, as an unpacked archive or a copy from a Windows share leaves it: the
    // name must reach the system in the bytes it was listed in.
    env.mkdir(u"rydd"_s);
    const QByteArray root = QFile::encodeName(env.path(u"rydd"_s));
    const QByteArray folder = root + "/m\xe5ppe";
    const QByteArray files[] = {root + "/bl\xe5.txt", folder + "/f.txt"};
    // Qt cannot remove these names either: take them away by their bytes whatever happens.
    const AtEnd removeThem([&] {
        for (const QByteArray& file : files)
            ::unlink(file.constData());
        ::rmdir(folder.constData());
    });
    ASSERT_EQ(::mkdir(folder.constData(), 0777), 0);
    for (const QByteArray& name : files) {
        FILE* file = std::fopen(name.constData(), "w");
        ASSERT_NE(file, nullptr);
        std::fclose(file);
    }
    const qsizetype logged = LogMessagesOnly().size();

    ClearFolder(env.path(u"rydd"_s));

    EXPECT_EQ(logSince(logged), QStringList());
    EXPECT_EQ(rawEntryCount(root), 0) << "Qt's own listing hides these names, so count by readdir";
}

TEST_F(CleanupFolder, AFileInUseIsReportedWithItsFolderAndTheRestIsDeleted) {
    put(u"rydd/a.txt"_s);
    const QString busy = put(u"rydd/sub/opptatt.txt"_s);
    makeReadOnly(busy);
    put(u"rydd/sub/fri.txt"_s);
    put(u"rydd/sub/dypere/g.txt"_s);
    put(u"rydd/annen/h.txt"_s);
    const auto refusal =
        platform::RemovalRefusals().replace([&](const QString& path) { return path == busy; });
    std::vector<bool> pointer;
    const auto sink = platform::Cursor().replace([&](bool on) { pointer.push_back(on); });
    const int errors = textfiles::ErrorCount();
    const qsizetype logged = LogMessagesOnly().size();

    ClearFolder(env.path(u"rydd"_s));

    EXPECT_EQ(treeOf(env.path(u"rydd"_s)), (QStringList{u"sub"_s, u"sub/opptatt.txt"_s}));
    EXPECT_EQ(logSince(logged),
              (QStringList{u"FEIL: kan ikke slette filen "_s + busy,
                           u"FEIL: kan ikke slette mappen "_s + env.path(u"rydd/sub/"_s)}));
    EXPECT_EQ(textfiles::ErrorCount() - errors, 2);
    EXPECT_FALSE(ownerCanWrite(busy)) << "a file's mode is never changed";
    // One busy and one default pointer per folder, the default last.
    EXPECT_EQ(std::count(pointer.begin(), pointer.end(), true), 4);
    EXPECT_EQ(std::count(pointer.begin(), pointer.end(), false), 4);
    ASSERT_FALSE(pointer.empty());
    EXPECT_FALSE(pointer.back());
}

// A read-only folder keeps nothing from being emptied, for any user: its files go, a subfolder
// goes with them, and the folder that stays gets its own mode back.
TEST_F(CleanupFolder, AReadOnlyFolderIsEmptiedAllTheSame) {
    EXPECT_TRUE(AsEveryUser(env.path(QString()), [&] {
        const QString root = env.path(u"rydd-"_s + QString::number(::geteuid()));
        put(root.mid(env.path(QString()).size() + 1) + u"/laast/a.txt"_s);
        put(root.mid(env.path(QString()).size() + 1) + u"/b.txt"_s);
        const QByteArray native = QFile::encodeName(root);
        ::chmod((native + "/laast").constData(), 0555);
        ::chmod(native.constData(), 0555);
        const int errors = textfiles::ErrorCount();

        ClearFolder(root);

        struct stat st {};
        ::stat(native.constData(), &st);
        return Check(treeOf(root).isEmpty(), "emptied") &&
               Check(textfiles::ErrorCount() == errors, "no error lines") &&
               Check((st.st_mode & 07777) == 0555, "the kept folder keeps its mode");
    }));
}

// A read-only file goes with its writable folder as it is. A hard link shares its mode with its
// other names, so the file outside keeps exactly the mode it had, for any user.
TEST_F(CleanupFolder, AHardLinkToAReadOnlyFileOutsideKeepsItsMode) {
    EXPECT_TRUE(AsEveryUser(env.path(QString()), [&] {
        const QString root = env.path(u"lenket-"_s + QString::number(::geteuid()));
        const QByteArray native = QFile::encodeName(root);
        ::mkdir(native.constData(), 0755);
        ::mkdir((native + "/ute").constData(), 0755);
        ::mkdir((native + "/rydd").constData(), 0755);
        bool ok = true;
        const std::vector<mode_t> modes = {0444, 0400, 0000, 0555, 0640, 01444};
        for (mode_t mode : modes) {
            const QByteArray name = "/f" + QByteArray::number(mode, 8);
            const QByteArray outside = native + "/ute" + name;
            FILE* file = std::fopen(outside.constData(), "w");
            ok = Check(file && std::fputs("innhold", file) >= 0, "file outside written") && ok;
            if (file)
                std::fclose(file);
            ok = Check(::chmod(outside.constData(), mode) == 0, "mode set") &&
                 Check(::link(outside.constData(), (native + "/rydd" + name).constData()) == 0,
                       "hard link made") &&
                 ok;
        }
        const int errors = textfiles::ErrorCount();

        ClearFolder(root + u"/rydd"_s);

        ok = Check(treeOf(root + u"/rydd"_s).isEmpty(), "emptied") &&
             Check(textfiles::ErrorCount() == errors, "no error lines") && ok;
        for (mode_t mode : modes) {
            struct stat st {};
            const QByteArray outside = native + "/ute/f" + QByteArray::number(mode, 8);
            ok = Check(::lstat(outside.constData(), &st) == 0, "the file outside is there") &&
                 Check((st.st_mode & 07777) == mode, "the file outside keeps its mode") &&
                 Check(st.st_nlink == 1, "only the name in the cleaned folder went") && ok;
        }
        return ok;
    }));
}

// Whatever is mounted inside a cleaned folder (a folder or a file shown there a second time, or
// another file system) is neither entered nor removed: it is reported as a folder or file that
// could not be deleted, and so is every folder that holds it. Everything else goes.
TEST_F(CleanupFolder, LeavesMountPointsAsTheyAreAndReportsThem) {
    put(u"ute/a.txt"_s);
    put(u"ute/under/b.txt"_s);
    const QString outsideFile = put(u"ute-fil.txt"_s);
    const QStringList outside = treeOf(env.path(u"ute"_s));
    env.mkdir(u"rydd/montert"_s);
    put(u"rydd/fil-montert"_s);
    env.mkdir(u"rydd/sub/eget-filsystem"_s);
    put(u"rydd/sub/c.txt"_s);
    put(u"rydd/d.txt"_s);
    put(u"rydd/under/e.txt"_s);
    const QString rydd = env.path(u"rydd/"_s);

    const std::optional<bool> ran = WithOwnMounts([&] {
        if (!BindMount(env.path(u"ute"_s), rydd + u"montert"_s) ||
            !BindMount(outsideFile, rydd + u"fil-montert"_s) ||
            !MountScratchFileSystem(rydd + u"sub/eget-filsystem"_s))
            return false;
        QFile inside(rydd + u"sub/eget-filsystem/f.txt"_s);
        if (!inside.open(QIODevice::WriteOnly))
            return false;
        inside.close();
        const qsizetype logged = LogMessagesOnly().size();
        const int errors = textfiles::ErrorCount();

        ClearFolder(rydd);

        QStringList lines = logSince(logged);
        lines.sort();
        const QStringList left = {
            u"fil-montert"_s,         u"montert"_s,
            u"montert/a.txt"_s,       u"montert/under"_s,
            u"montert/under/b.txt"_s, u"sub"_s,
            u"sub/eget-filsystem"_s,  u"sub/eget-filsystem/f.txt"_s,
        };
        return Check(treeOf(rydd) == left, "the mounts and what holds them are left") &&
               Check(lines ==
                         QStringList{u"FEIL: kan ikke slette filen "_s + rydd + u"fil-montert"_s,
                                     u"FEIL: kan ikke slette mappen "_s + rydd + u"montert/"_s,
                                     u"FEIL: kan ikke slette mappen "_s + rydd + u"sub/"_s,
                                     u"FEIL: kan ikke slette mappen "_s + rydd +
                                         u"sub/eget-filsystem/"_s},
                     "one line for each mount point and for the folder that holds one") &&
               Check(textfiles::ErrorCount() - errors == 4, "counted as errors");
    });
    if (!ran)
        GTEST_SKIP() << "no mount namespace of our own on this machine";
    EXPECT_TRUE(*ran);
    EXPECT_EQ(treeOf(env.path(u"ute"_s)), outside);
    EXPECT_EQ(env.read(u"ute-fil.txt"_s), "innhold av ute-fil.txt");
    EXPECT_EQ(treeOf(rydd),
              (QStringList{u"fil-montert"_s, u"montert"_s, u"sub"_s, u"sub/eget-filsystem"_s}));
}

// While the clean-up runs, another program swaps subfolders for links to a folder outside. What
// was checked is never looked up by its name again, so the folder outside keeps everything.
TEST_F(CleanupFolder, SubfoldersSwappedForLinksWhileItRunsLeadNowhere) {
    put(u"ute/viktig.txt"_s);
    put(u"ute/mappe/dypere.txt"_s);
    const QStringList outside = treeOf(env.path(u"ute"_s));
    const QByteArray ute = QFile::encodeName(env.path(u"ute"_s));
    const QByteArray rydd = QFile::encodeName(env.path(u"rydd"_s));
    std::mt19937 seeds(20261217);
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        std::vector<int> order;
        for (int i = 0; i < 300; ++i) {
            put(u"rydd/s"_s + QString::number(i) + u"/f.txt"_s);
            order.push_back(i);
        }
        std::mt19937 random(seeds());
        std::shuffle(order.begin(), order.end(), random);
        std::atomic<bool> done{false};
        std::thread swapper([&] {
            for (int i : order) {
                if (done)
                    return;
                const QByteArray folder = rydd + "/s" + QByteArray::number(i);
                const QByteArray moved = rydd + "/flyttet" + QByteArray::number(i);
                if (::rename(folder.constData(), moved.constData()) == 0)
                    ::symlink(ute.constData(), folder.constData());
            }
        });
        ClearFolder(env.path(u"rydd"_s));
        done = true;
        swapper.join();
        ASSERT_EQ(treeOf(env.path(u"ute"_s)), outside);
        ClearFolder(env.path(u"rydd"_s)); // the links made after the listing
    }
}

TEST_F(CleanupFolder, ShowsTheBusyPointerAroundEachFolder) {
    // One entry per folder keeps the order of the listing out of the way; the pointer is written
    // into the log so that its place among the folder lines shows.
    put(u"rydd/a/b/f.txt"_s);
    textfiles::SetVerboseLog(true);
    const auto sink = platform::Cursor().replace(
        [](bool busy) { textfiles::LogMessage(busy ? u"<opptatt>"_s : u"<vanlig>"_s); });
    const QString root = env.path(u"rydd/"_s);
    const qsizetype logged = LogMessagesOnly().size();

    ClearFolder(root);

    EXPECT_EQ(logSince(logged), (QStringList{
                                    u"<opptatt>"_s,
                                    u"Sletter mappen "_s + root,
                                    u"<opptatt>"_s,
                                    u"Sletter mappen "_s + root + u"a/"_s,
                                    u"<opptatt>"_s,
                                    u"Sletter mappen "_s + root + u"a/b/"_s,
                                    u"Sletter "_s + root + u"a/b/f.txt"_s,
                                    u"<vanlig>"_s,
                                    u"<vanlig>"_s,
                                    u"<vanlig>"_s,
                                }));
    EXPECT_EQ(treeOf(root), QStringList());
}

TEST_F(CleanupTemporaryFiles, WithoutTheSystemFoldersOnlyTheFamilysTmpIsEmptied) {
    fillSystemFolders();
    const QString tmp = familyTmp();
    const std::vector<std::pair<bool, QStringList>> cases = {
        {false, {kFamilyLine}},
        {true,
         {kFamilyLine, u"Sletter mappen "_s + tmp, u"Sletter mappen "_s + tmp + u"sub/"_s,
          u"Sletter "_s + tmp + u"sub/f.txt"_s}},
    };
    for (const auto& [verbose, expected] : cases) {
        SCOPED_TRACE(verbose ? "VerboseLog on" : "VerboseLog off");
        put(u"appdata/Morvikan/tmp/sub/f.txt"_s);
        textfiles::SetVerboseLog(verbose);
        const qsizetype logged = LogMessagesOnly().size();

        CleanTemporaryFiles(false);

        EXPECT_EQ(logSince(logged), expected);
        EXPECT_TRUE(platform::FolderExists(tmp));
        EXPECT_EQ(treeOf(tmp), QStringList());
        expectSystemFolders(false);
    }
}

TEST_F(CleanupTemporaryFiles, ATmpFolderWithoutTmpInItsPathIsLeftAlone) {
    put(u"appdata/Morvikan/tmp/g.txt"_s);
    const std::vector<std::pair<QString, bool>> cases = {
        {u"kladdemappe"_s, false},
        {u"mine-Tmp-filer"_s, true},
    };
    for (const auto& [folder, emptied] : cases) {
        SCOPED_TRACE(folder.toStdString());
        put(u"work/"_s + folder + u"/f.txt"_s);
        SetFolder(u"tmp"_s, env.path(u"work/"_s + folder));
        const qsizetype logged = LogMessagesOnly().size();

        CleanTemporaryFiles(false);

        EXPECT_EQ(logSince(logged), QStringList{kFamilyLine});
        EXPECT_EQ(treeOf(env.path(u"work/"_s + folder)),
                  emptied ? QStringList() : QStringList{u"f.txt"_s});
        EXPECT_EQ(treeOf(familyTmp()), QStringList{u"g.txt"_s})
            << "the recorded folder replaces it";
    }
}

TEST_F(CleanupTemporaryFiles, TheTempFoldersAreEmptiedOnlyWhenTempHoldsTemp) {
    struct Case {
        const char* what;
        QString temp;   // the value of TEMP
        QString folder; // the same folder below work
        bool emptied;
    };
    const std::vector<Case> cases = {
        {"TEMP in capitals", env.path(u"work/TEMP-x"_s), u"TEMP-x"_s, true},
        {"temp in mixed letter case", u"mine-tEmP-filer"_s, u"mine-tEmP-filer"_s, true},
        {"no TEMP in it", u"annenmappe"_s, u"annenmappe"_s, false},
        {"TEMP only in the text, not in the folder", env.path(u"work/TEMP/../annen"_s), u"annen"_s,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put(u"work/"_s + c.folder + u"/f.txt"_s);
        put(u"windows/temp/w.txt"_s);
        env.setEnv("TEMP", QFile::encodeName(c.temp));
        const qsizetype logged = LogMessagesOnly().size();

        CleanTemporaryFiles(true);

        EXPECT_EQ(logSince(logged),
                  c.emptied ? (QStringList{kFamilyLine, kWindowsLine}) : QStringList{kFamilyLine});
        EXPECT_EQ(treeOf(env.path(u"work/"_s + c.folder)),
                  c.emptied ? QStringList() : QStringList{u"f.txt"_s});
        EXPECT_EQ(treeOf(env.path(u"windows/temp"_s)),
                  c.emptied ? QStringList() : QStringList{u"w.txt"_s});
        EXPECT_TRUE(platform::FolderExists(env.path(u"work/"_s + c.folder)));
    }
}

// The Windows temporary folder is judged like every other: by where it really is.
TEST_F(CleanupTemporaryFiles, TheWindowsTempFolderIsJudgedByItsRealPath) {
    put(u"data/viktig.txt"_s);
    put(u"annen-Temp/gammel.txt"_s);
    struct Case {
        const char* what;
        std::function<void()> make; // makes windows/temp
        QString folder;             // where windows/temp really is
        bool emptied;
    };
    const std::vector<Case> cases = {
        {"a folder", [&] { put(u"windows/temp/w.txt"_s); }, u"windows/temp"_s, true},
        {"a link to a folder without TEMP in its path",
         [&] { makeLink(env.path(u"data"_s), env.path(u"windows/temp"_s)); }, u"data"_s, false},
        {"a link to a folder with TEMP in its path",
         [&] { makeLink(env.path(u"annen-Temp"_s), env.path(u"windows/temp"_s)); }, u"annen-Temp"_s,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(env.path(u"windows"_s)).removeRecursively();
        env.mkdir(u"windows"_s);
        c.make();
        const QStringList before = treeOf(env.path(c.folder));
        ASSERT_FALSE(before.isEmpty());

        CleanTemporaryFiles(true);

        EXPECT_EQ(treeOf(env.path(c.folder)), c.emptied ? QStringList() : before);
        EXPECT_TRUE(platform::FolderExists(env.path(c.folder)));
        EXPECT_TRUE(QFileInfo::exists(env.path(u"windows/temp"_s)));
    }
}

TEST_F(CleanupTemporaryFiles, TheSpoolFolderIsEmptiedOnlyWhenItsPathHoldsSpool) {
    env.setEnv("TEMP", "annenmappe"); // keeps the temporary folders out of this test
    textfiles::SetVerboseLog(true);   // shows that the spool line comes before the work
    const QString work = env.path(u"work/"_s);
    const QString tmp = familyTmp();
    struct Case {
        const char* what;
        std::optional<QString> spool; // the registry value
        QString folder;               // the same folder below work
        bool emptied;
    };
    const std::vector<Case> cases = {
        {"SPOOL in capitals", env.path(u"work/SPOOL/PRINTERS"_s), u"SPOOL/PRINTERS"_s, true},
        {"spool in mixed letter case", work + u"skriver-SpOoL"_s, u"skriver-SpOoL"_s, true},
        {"no SPOOL in it", work + u"skriverko"_s, u"skriverko"_s, false},
        {"no value", std::nullopt, QString(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedMemoryRegistry rowRegistry;
        if (c.spool)
            setSpool(*rowRegistry, *c.spool);
        if (!c.folder.isEmpty())
            put(u"work/"_s + c.folder + u"/job.spl"_s);
        const qsizetype logged = LogMessagesOnly().size();

        CleanTemporaryFiles(true);

        QStringList expected{kFamilyLine, u"Sletter mappen "_s + tmp};
        if (c.emptied)
            expected << kSpoolLine << u"Sletter mappen "_s + *c.spool + u'/'
                     << u"Sletter "_s + *c.spool + u"/job.spl"_s;
        EXPECT_EQ(logSince(logged), expected);
        if (!c.folder.isEmpty()) {
            EXPECT_EQ(treeOf(env.path(u"work/"_s + c.folder)),
                      c.emptied ? QStringList() : QStringList{u"job.spl"_s});
        }
    }
}

TEST_F(CleanupAtStart, RunsOnlyWhenAskedAndTakesTheSystemFoldersOnlyOnRequest) {
    struct Case {
        const char* what;
        std::vector<std::pair<QString, QString>> options;
        bool tmpEmptied;
        bool systemEmptied;
    };
    const std::vector<Case> cases = {
        {"no option", {}, false, false},
        {"DeleteTemporaryFiles alone", {{u"DeleteTemporaryFiles"_s, u"1"_s}}, true, false},
        {"system folders without the clean-up",
         {{u"DeleteSystemTemporaryFiles"_s, u"1"_s}},
         false,
         false},
        {"both",
         {{u"DeleteTemporaryFiles"_s, u"1"_s}, {u"DeleteSystemTemporaryFiles"_s, u"1"_s}},
         true,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put(u"appdata/Morvikan/tmp/sub/f.txt"_s);
        fillSystemFolders();

        startWith(c.options);

        EXPECT_TRUE(platform::FolderExists(familyTmp()));
        EXPECT_EQ(treeOf(familyTmp()),
                  c.tmpEmptied ? QStringList() : (QStringList{u"sub"_s, u"sub/f.txt"_s}));
        expectSystemFolders(c.systemEmptied);
    }
}

TEST_F(CleanupAtStart, TheVerboseOptionComesTooLateForTheCleanUpButTheSwitchDoesNot) {
    const QString tmp = familyTmp();
    const std::vector<std::pair<QStringList, QStringList>> cases = {
        {{}, {kFamilyLine}},
        {{u"--debug"_s},
         {kFamilyLine, u"Sletter mappen "_s + tmp, u"Sletter "_s + tmp + u"f.txt"_s}},
    };
    for (const auto& [arguments, expected] : cases) {
        SCOPED_TRACE(arguments.isEmpty() ? "no switch" : "--debug");
        put(u"appdata/Morvikan/tmp/f.txt"_s);

        // The log file is cleared at each start so that the lines of the run before stay out.
        startWith({{u"LogToFile"_s, u"1"_s},
                   {u"ClearLogFileOnStartup"_s, u"1"_s},
                   {u"VerboseLogging"_s, u"1"_s},
                   {u"DeleteTemporaryFiles"_s, u"1"_s}},
                  arguments);

        EXPECT_EQ(LogMessagesOnly().filter(QRegularExpression(u"^Sletter "_s)), expected);
        EXPECT_TRUE(textfiles::VerboseLog())
            << "the option itself still applies after the clean-up";
        EXPECT_EQ(treeOf(tmp), QStringList());
    }
}

// One call of a clean-up fails, as on a bad disk or in a folder that changes meanwhile: whatever
// the clean-up could not do, nothing outside the folder is touched (what links lead to stays as
// it was), a file there is whole or gone, the folder itself stays, a read-only folder it made
// writable gets its mode back unless that very call failed, and no descriptor stays open.
TEST_F(CleanupFolder, AFailingCallTouchesNothingOutsideTheFolder) {
    put(u"ute/mappe/f1.txt"_s);
    makeReadOnly(put(u"ute/fil.txt"_s));
    put(u"rydd-ikke/e.txt"_s); // a neighbour whose name begins the same
    const QStringList outside = treeOf(env.path(u"ute"_s));
    const QString root = env.path(u"rydd"_s);
    const QString locked = root + u"/laast"_s;
    const QStringList files = {u"rydd/a.txt"_s, u"rydd/under/b.txt"_s, u"rydd/under/dypere/c.txt"_s,
                               u"rydd/laast/d.txt"_s};
    const auto prepare = [&] {
        if (QFileInfo::exists(locked)) {
            ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0755), 0);
        }
        QDir(root).removeRecursively();
        for (const QString& file : files)
            put(file);
        makeLink(env.path(u"ute/mappe"_s), root + u"/til-mappe"_s);
        makeLink(env.path(u"ute/fil.txt"_s), root + u"/under/til-fil"_s);
        ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0555), 0);
    };
    for (const int error : {EIO, EACCES, ENOENT}) {
        SCOPED_TRACE(error);
        int descriptors = 0;
        const qint64 runs = SweepCalls(
            {.error = error},
            [&] {
                prepare();
                descriptors = OpenDescriptors();
            },
            [&] { ClearFolder(root); },
            [&](const QString& failed) {
                EXPECT_EQ(OpenDescriptors(), descriptors) << "a descriptor left open";
                EXPECT_EQ(treeOf(env.path(u"ute"_s)), outside);
                EXPECT_EQ(env.read(u"ute/mappe/f1.txt"_s), "innhold av ute/mappe/f1.txt");
                EXPECT_FALSE(ownerCanWrite(env.path(u"ute/fil.txt"_s)));
                EXPECT_EQ(treeOf(env.path(u"rydd-ikke"_s)), QStringList{u"e.txt"_s});
                EXPECT_TRUE(platform::FolderExists(root));
                for (const QString& file : files) {
                    if (QFileInfo::exists(env.path(file))) {
                        EXPECT_EQ(env.read(file), "innhold av " + file.toUtf8());
                    }
                }
                if (QFileInfo::exists(locked) && failed != u"fchmod"_s) {
                    EXPECT_FALSE(ownerCanWrite(locked)) << "its mode is put back";
                }
            });
        // Every folder is opened, listed and emptied entry by entry.
        EXPECT_GE(runs, 20);
    }
    prepare();
    ClearFolder(root);
    EXPECT_EQ(treeOf(root), QStringList()) << "with nothing failing, everything goes";
}
