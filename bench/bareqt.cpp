// The least a Qt Core program costs: start, make the application object, end. The one-line merge
// is measured against it.
#include <QCoreApplication>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    return 0;
}
