#include "platform/messages.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // The printing layer draws on images and PDF files; it never needs a screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Listing the tests at build time says nothing either.
    platform::QuietQtNotices();
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
