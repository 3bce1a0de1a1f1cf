// Run by the build once the window module is linked: writes the source that tells the program
// which module is its own. Usage: samflyt-moduledigest MODULE OUTPUT.cpp
#include "platform/modulefile.h"

#include <QFile>

#include <cstdio>

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fputs("usage: samflyt-moduledigest MODULE OUTPUT.cpp\n", stderr);
        return 2;
    }
    const platform::ModuleDigest digest =
        platform::ModuleFile::open(QFile::decodeName(argv[1])).digest();
    if (digest.fault != platform::ModuleFault::None) {
        std::fprintf(stderr, "samflyt-moduledigest: %s is no loadable library\n", argv[1]);
        return 1;
    }
    const QByteArray source = "// Written by the build from the window module just linked; the "
                              "program loads no other.\n"
                              "#include \"app/moduledigest.h\"\n\n"
                              "const char app::kWindowModuleDigest[] = \"" +
                              digest.sha256.toHex() + "\";\n";
    QFile out(QFile::decodeName(argv[2]));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(source) != source.size())
        return 1;
    return out.flush() ? 0 : 1;
}
