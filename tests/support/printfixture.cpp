#include "printfixture.h"

#include "printing/utskrift.h"
#include "settings/settingsfile.h"
#include "textfiles/textfil.h"

#include <QRegularExpression>

PrintTest::PrintTest() {
    textfil::SetLogEnabled(true);
    utskrift::StartUnit();
    utskrift::SetCurrentCanvas(&canvas);
}

PrintTest::~PrintTest() {
    utskrift::StopUnit();
}

void PrintTest::setupWithMargins(int left, int top, int right, int bottom) {
    kt_reg::IniWriteInteger(QStringLiteral("Skriver_VenstreMarg"), left);
    kt_reg::IniWriteInteger(QStringLiteral("Skriver_ToppMarg"), top);
    kt_reg::IniWriteInteger(QStringLiteral("Skriver_HoyreMarg"), right);
    kt_reg::IniWriteInteger(QStringLiteral("Skriver_BunnMarg"), bottom);
    utskrift::SetupPage();
}

FakePrinter* PrintTest::installFakePrinter(QSize portraitPage) {
    auto printer = std::make_unique<FakePrinter>(portraitPage);
    FakePrinter* raw = printer.get();
    utskrift::SetPrinter(std::move(printer));
    return raw;
}

QStringList PrintTest::loggedErrors() {
    return LogMessagesOnly().filter(QRegularExpression(QStringLiteral("^FEIL: ")));
}
