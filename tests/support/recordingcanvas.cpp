/*
 * Turns drawing calls into entries of a list that tests search in drawing order, and plays a
 * printer whose job draws into such a list. The fake job hands out its canvas only between a
 * successful beginJob and the endJob or abortJob that follows; flags let a test make the start,
 * the canvas or the end fail.
 */
#include "recordingcanvas.h"

// Five characters at font size 10 measure 50 by 20. An empty text has no width but keeps its
// height.
QSize RecordingCanvas::textExtent(const QString& text) {
    return QSize(int(text.size()) * font.size, 2 * font.size);
}

// Font, pen and brush are copied into the entry, so changing them later leaves earlier calls as
// they were.
void RecordingCanvas::record(DrawCall::Kind kind, QList<QPoint> points, const QString& text,
                             QSize corner) {
    calls.append({kind, std::move(points), text, corner, font, pen, brush});
}

void RecordingCanvas::textOut(QPoint at, const QString& text) {
    record(DrawCall::Kind::Text, {at}, text);
}
void RecordingCanvas::polyline(const QList<QPoint>& points) {
    record(DrawCall::Kind::Polyline, points);
}
void RecordingCanvas::rectangle(QPoint corner1, QPoint corner2) {
    record(DrawCall::Kind::Rectangle, {corner1, corner2});
}
void RecordingCanvas::roundRect(QPoint corner1, QPoint corner2, QSize cornerEllipse) {
    record(DrawCall::Kind::RoundRect, {corner1, corner2}, {}, cornerEllipse);
}
void RecordingCanvas::ellipse(QPoint corner1, QPoint corner2) {
    record(DrawCall::Kind::Ellipse, {corner1, corner2});
}
void RecordingCanvas::arc(QPoint corner1, QPoint corner2, QPoint from, QPoint to) {
    record(DrawCall::Kind::Arc, {corner1, corner2, from, to});
}

QList<DrawCall> RecordingCanvas::of(DrawCall::Kind kind) const {
    QList<DrawCall> out;
    for (const DrawCall& call : calls) {
        if (call.kind == kind)
            out.append(call);
    }
    return out;
}

QStringList RecordingCanvas::texts() const {
    QStringList out;
    for (const DrawCall& call : of(DrawCall::Kind::Text))
        out.append(call.text);
    return out;
}

// Matches the whole text, case included, and gives null when it was not drawn. The pointer leads
// into calls, so recording another call may invalidate it.
const DrawCall* RecordingCanvas::text(const QString& text) const {
    for (const DrawCall& call : calls) {
        if (call.kind == DrawCall::Kind::Text && call.text == text)
            return &call;
    }
    return nullptr;
}

void FakePrinter::setLandscape(bool landscape) {
    landscape_ = landscape;
    journal.append(QStringLiteral("landscape %1").arg(int(landscape)));
}

// The dialog gets this printer, so a page it turns is journalled after "dialog".
bool FakePrinter::runSetupDialog() {
    journal.append(QStringLiteral("dialog"));
    return dialog(*this);
}

// In landscape, 4960 by 7016 becomes 7016 by 4960.
QSize FakePrinter::pageSize() const {
    return landscape_ ? portrait_.transposed() : portrait_;
}

void FakePrinter::setTitle(const QString& title) {
    journal.append(QStringLiteral("title ") + title);
}

// The journal notes the attempt even when beginFails makes it fail; canvas() then stays null.
bool FakePrinter::beginJob() {
    journal.append(QStringLiteral("begin"));
    running_ = !beginFails;
    return running_;
}

printing::Canvas* FakePrinter::canvas() {
    return running_ && !noCanvas ? &jobCanvas : nullptr;
}

// The job is over even when endFails reports an error, so canvas() gives null from here on.
bool FakePrinter::endJob() {
    journal.append(QStringLiteral("end"));
    running_ = false;
    return !endFails;
}

void FakePrinter::abortJob() {
    journal.append(QStringLiteral("abort"));
    running_ = false;
}
