// A window module from another build of the program: the program must refuse it.
extern "C" __attribute__((visibility("default"))) const char* samflyt_window_interface() {
    return "0.1/0";
}

extern "C" __attribute__((visibility("default"))) int samflyt_window_main(int, char**, bool) {
    return 0;
}
