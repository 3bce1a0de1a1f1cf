#pragma once

// The window module's two entry points, looked up by name when the program loads it. Plain C
// names, so that looking them up needs no knowledge of how C++ spells them.
namespace runtime {
struct StartOptions;
}

extern "C" {

// What the module was built to fit (samflyt::kWindowModuleInterface); the program refuses a
// module that answers anything else.
using SamflytWindowInterfaceFunction = const char* (*)();
inline constexpr char kWindowInterfaceSymbol[] = "samflyt_window_interface";

// Runs the program with its windows: the shared units, the main form and the message loop, as
// the command line the program read says. Returns the exit status.
using SamflytWindowMainFunction = int (*)(int argc, char** argv,
                                          const runtime::StartOptions* options);
inline constexpr char kWindowMainSymbol[] = "samflyt_window_main";
}
