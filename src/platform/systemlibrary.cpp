/*
 * Loads a shared library through the exchangeable file-system calls and turns a loader error into
 * a Failure.
 */
#include "platform/systemlibrary.h"

#include "platform/fileio.h"

#include <cerrno>
#include <dlfcn.h>

namespace platform {

Result<void*> LoadSystemLibrary(const char* soname) {
    void* library = FileSystem().get().dlopen(soname, RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE);
    if (library)
        return library;
    // dlerror returns null when no loader error is pending; the soname then stands as the reason.
    const char* why = ::dlerror();
    return Failure{ELIBACC, "dlopen", QString::fromLocal8Bit(why ? why : soname)};
}

} // namespace platform
