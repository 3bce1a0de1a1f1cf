#include "platform/messages.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // Widget tests never need a screen, and must never wait on a window.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Listing the tests at build time says nothing either.
    platform::QuietQtNotices();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
