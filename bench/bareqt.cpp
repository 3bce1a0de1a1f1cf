// The least a Qt Core program costs for the one-line merge's job: start, make the application
// object, copy the template to the result. The one-line merge is measured against it.
//   bench_bareqt FROM TO
#include <QCoreApplication>
#include <QFile>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    QFile from(QFile::decodeName(argv[1]));
    QFile to(QFile::decodeName(argv[2]));
    if (!from.open(QIODevice::ReadOnly) || !to.open(QIODevice::WriteOnly))
        return 1;
    const QByteArray bytes = from.readAll();
    return to.write(bytes) == bytes.size() && to.flush() ? 0 : 1;
}
