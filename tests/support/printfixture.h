#pragma once

#include "recordingcanvas.h"
#include "testenv.h"

// The printing layer started fresh on a recording canvas, the preview's 5 dots per millimetre
// until a test says otherwise, and the program log on so that reported errors can be read.
class PrintTest : public UnitTest {
protected:
    PrintTest();
    ~PrintTest() override;

    // The four margins in the settings file, then SetupPage.
    void setupWithMargins(int left, int top, int right, int bottom);
    // A fake printer for the layer, which owns it; the pointer stays valid for the test.
    FakePrinter* installFakePrinter(QSize portraitPage = QSize(4960, 7016));
    // The "FEIL:" lines of the log.
    static QStringList loggedErrors();

    RecordingCanvas canvas;
};
