/*
 * Starts the printing layer inside the sandbox that UnitTest has already built and points it at
 * the recording canvas. The layer is stopped in the destructor body, while canvas and the sandbox
 * still exist.
 */
#include "printfixture.h"

#include "printing/page.h"
#include "settings/settingsfile.h"
#include "textfiles/programlog.h"

#include <QRegularExpression>

PrintTest::PrintTest() {
    textfiles::SetLogEnabled(true);
    printing::StartUnit();
    printing::SetCurrentCanvas(&canvas);
}

PrintTest::~PrintTest() {
    printing::StopUnit();
}

void PrintTest::setupWithMargins(int left, int top, int right, int bottom) {
    settings::IniWriteInteger(QStringLiteral("Skriver_VenstreMarg"), left);
    settings::IniWriteInteger(QStringLiteral("Skriver_ToppMarg"), top);
    settings::IniWriteInteger(QStringLiteral("Skriver_HoyreMarg"), right);
    settings::IniWriteInteger(QStringLiteral("Skriver_BunnMarg"), bottom);
    printing::SetupPage();
}

// The raw pointer is taken before the move, which leaves printer null.
FakePrinter* PrintTest::installFakePrinter(QSize portraitPage) {
    auto printer = std::make_unique<FakePrinter>(portraitPage);
    FakePrinter* raw = printer.get();
    printing::SetPrinter(std::move(printer));
    return raw;
}

// The pattern can be anchored at the line's start because LogMessagesOnly has already cut off the
// time stamp.
QStringList PrintTest::loggedErrors() {
    return LogMessagesOnly().filter(QRegularExpression(QStringLiteral("^FEIL: ")));
}
