#pragma once

#include "platform/result.h"

#include <QByteArray>
#include <QString>

#include <sys/stat.h>
#include <sys/types.h>

// Writing a new version of a file so that readers, and other copies of the program writing the
// same file, only ever see a whole version: the bytes go to a temporary beside the file, which
// takes the file's place when it is committed.
namespace platform {

// A name with every link on the way resolved, each link followed only where the rule of
// platform/trust.h allows: one that belongs to another user is not (a link refusal). Where the
// name lies in the program's own tree, or below `guarded` when that is given, every folder from
// there down must pass the rule as well, those a link leads to included (a folder refusal). Names
// below /proc are left to the kernel: their links are no files.
struct ResolvedPath {
    QByteArray path;       // no link in any part; the last part may not exist
    bool byKernel = false; // below /proc: path is the name as given
};
Result<ResolvedPath> ResolveForWriting(const QByteArray& path);
Result<ResolvedPath> ResolveForWriting(const QByteArray& path, const QByteArray& guarded);

// Temporaries are hidden and carry the program's name, the process id of their writer and a
// random part of fixed length: ".morvikan.ini.samflyt-4711-0123456789abcdef" beside
// "morvikan.ini". Earlier versions left ".morvikan.ini.samflyt-0123456789abcdef". Only names of
// exactly these forms are ever removed as left over: today's once their writer is gone, the
// earlier ones once they are old.
QByteArray RunTemporaryNameFor(const QByteArray& fileName, pid_t pid, quint64 random);
bool IsRunTemporaryNameFor(const QByteArray& fileName, const QByteArray& candidate,
                           pid_t* pid = nullptr);
QByteArray TemporaryNameFor(const QByteArray& fileName, quint64 random); // earlier versions'
bool IsTemporaryNameFor(const QByteArray& fileName, const QByteArray& candidate);

// While one lives, a folder is looked through for left-over temporaries once, at the first file
// written there, and what it held then serves every later file: a run that writes thousands of
// files into one folder would otherwise read the whole folder again for each of them. A temporary
// that turns stale meanwhile is swept by the next save of its file.
class SweepEachFolderOnce {
public:
    SweepEachFolderOnce();
    ~SweepEachFolderOnce();
    SweepEachFolderOnce(const SweepEachFolderOnce&) = delete;
    SweepEachFolderOnce& operator=(const SweepEachFolderOnce&) = delete;

    struct Folders;

private:
    Folders* previous_;
};

class NewFile {
public:
    enum class Kind {
        // A stream of lines: a file written in place is emptied at once, and a file that could
        // not be written in place (no permission, a program running from it) is refused with
        // the errno that says why, as it always was.
        Stream,
        // A whole file such as the settings: a file written in place is emptied only at the
        // commit, down to what was written, so that it never stands empty; a file the user may
        // not write but may replace (in a folder of their own) is replaced, as it always was.
        Whole,
    };

    // Opens a new version of name for writing. It goes to a temporary beside the final file (links
    // followed as ResolveForWriting says), with the old file's mode, owner and group. It is written
    // in place where no temporary can be made beside it (a folder the user cannot write), where
    // the file has other hard links or where its owner or group could not be kept; a character
    // device such as /dev/null is written as it is. A read-only file, a folder, a FIFO or another
    // special file is refused (EACCES, or the open's own errno), and so is another user's file in
    // a shared folder (a refusal of platform/trust.h): it would either be written for them to read
    // and change, or replaced by one they own.
    static Result<NewFile> create(const QString& name, Kind kind);

    NewFile() = default;
    ~NewFile(); // abandons what was not committed
    NewFile(NewFile&& other) noexcept;
    NewFile& operator=(NewFile&& other) noexcept;
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    bool inPlace() const { return inPlace_; }

    // Closes the file and puts the new version in place; when a step fails, the old version stays
    // untouched. A file written in place that no longer stands at its name (its folder removed or
    // unmounted meanwhile) fails with ENOENT.
    Result<void> commit();
    // Closes; a temporary goes away, nothing is replaced.
    void abandon();

private:
    void fail(Failure failure);
    void fail(int error, const char* operation);
    void open(bool byKernel);
    void openNew();
    void openExisting(const struct stat& old);
    Result<void> makeTemporary(mode_t mode, const struct stat* owner, bool ownerRequired = true);
    Result<void> nameTemporary();
    void writeInPlace(int fd, const struct stat& info);

    int fd_ = -1;
    Failure failure_; // why create failed
    Kind kind_ = Kind::Stream;
    QByteArray target_;    // the final file, without links
    QByteArray temporary_; // the temporary's name once it has one
    bool unnamed_ = false; // the temporary has no name yet
    bool replaces_ = true; // a file had the name when the temporary was made
    bool inPlace_ = false;
    bool regular_ = false; // in place: a plain file, not a device
    dev_t device_ = 0;     // in place: the file that must still stand at target_
    ino_t inode_ = 0;
    mode_t mode_ = 0; // a temporary's mode once it takes the file's place
};

} // namespace platform
