#pragma once

// The window module's C interface: the two entry points the program looks up by name when it
// loads the module, declared once here for both sides, so the compiler holds the module's
// definitions to the types the program calls them by. Plain C names, so that looking them up
// needs no knowledge of how C++ spells them.
namespace runtime {
struct StartOptions;
}

extern "C" {

// What the module was built to fit (samflyt::kWindowModuleInterface); the program refuses a
// module that answers anything else.
const char* samflyt_window_interface();
inline constexpr char kWindowInterfaceSymbol[] = "samflyt_window_interface";

// Runs the program with its windows: the shared units, the main form and the message loop, as
// the command line the program read says. Returns the exit status.
int samflyt_window_main(int argc, char** argv, const runtime::StartOptions* options);
inline constexpr char kWindowMainSymbol[] = "samflyt_window_main";
}

using SamflytWindowInterfaceFunction = decltype(&samflyt_window_interface);
using SamflytWindowMainFunction = decltype(&samflyt_window_main);
