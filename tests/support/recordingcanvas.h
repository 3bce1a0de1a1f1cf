#pragma once

#include "printing/canvas.h"
#include "printing/printer.h"

#include <QList>
#include <QStringList>

// One drawing call as the canvas received it, with the font, pen and brush of that moment.
struct DrawCall {
    enum class Kind { Text, Polyline, Rectangle, RoundRect, Ellipse, Arc };
    Kind kind;
    QList<QPoint> points; // the text's point, the line's points, the box corners, the rays
    QString text;
    QSize corner; // the rounded rectangle's corner ellipse
    printing::FontSpec font;
    printing::PenSpec pen;
    printing::BrushSpec brush;
};

// A canvas that draws nothing and remembers every call. Its font is a simple model, so that
// tests can work the numbers out by hand: every character is as wide as the font's size in
// device units, and a line twice as high.
class RecordingCanvas : public printing::Canvas {
public:
    QSize textExtent(const QString& text) override;
    void textOut(QPoint at, const QString& text) override;
    void polyline(const QList<QPoint>& points) override;
    void rectangle(QPoint corner1, QPoint corner2) override;
    void roundRect(QPoint corner1, QPoint corner2, QSize cornerEllipse) override;
    void ellipse(QPoint corner1, QPoint corner2) override;
    void arc(QPoint corner1, QPoint corner2, QPoint from, QPoint to) override;

    QList<DrawCall> of(DrawCall::Kind kind) const;
    QStringList texts() const;
    const DrawCall* text(const QString& text) const; // the first call that drew it

    QList<DrawCall> calls;

private:
    void record(DrawCall::Kind kind, QList<QPoint> points, const QString& text = {},
                QSize corner = {});
};

// A printer that prints on a recording canvas and keeps a journal of what the job asked of
// it ("landscape 1", "dialog", "title utskrift", "begin", "end", "abort").
class FakePrinter : public printing::Printer {
public:
    explicit FakePrinter(QSize portraitPage = QSize(4960, 7016)) : portrait_(portraitPage) {}

    void setLandscape(bool landscape) override;
    bool landscape() const override { return landscape_; }
    bool runSetupDialog() override;
    QSize pageSize() const override;
    void setTitle(const QString& title) override;
    bool beginJob() override;
    printing::Canvas* canvas() override;
    bool endJob() override;
    void abortJob() override;
    QString destination() const override { return QStringLiteral("testskriver"); }

    // What the set-up dialog does: true confirms; it may turn the page first.
    std::function<bool(FakePrinter&)> dialog = [](FakePrinter&) { return true; };
    bool beginFails = false;
    bool noCanvas = false;
    bool endFails = false;

    QStringList journal;
    RecordingCanvas jobCanvas;

private:
    QSize portrait_;
    bool landscape_ = false;
    bool running_ = false;
};
