#include "placement.h"

#include "settings/group.h"
#include "settings/keys.h"
#include "settings/settingsfile.h"

#include <algorithm>

namespace settings {
namespace {

// The nth name of a recent-file list.
QString nth(int n) {
    return QString::number(n);
}

// Only an edge beyond the screen is pulled back; one at the edge or negative stays.
int onScreen(int stored, int screen, int size) {
    return stored > screen ? screen - size : stored;
}

} // namespace

void SaveFormPlacement(const FormWindow& form, const QString& name, const QString& extra) {
    OpenUserSettings();
    const Group window = Group::of(section::Window, name);
    window.writeBool(key::WindowMaximized, form.isMaximized());
    window.writeInteger(key::WindowLeft, form.left());
    window.writeInteger(key::WindowTop, form.top());
    window.writeInteger(key::WindowHeight, form.height());
    window.writeInteger(key::WindowWidth, form.width());
    window.writeText(key::WindowExtra, extra);
    CloseUserSettings();
}

void RestoreFormPlacement(FormWindow& form, const QString& name, QString& extra) {
    OpenUserSettings();
    const Group window = Group::of(section::Window, name);
    const QSize screen = form.screenSize();
    form.setLeft(onScreen(window.readInteger(key::WindowLeft), screen.width(), form.width()));
    form.setTop(onScreen(window.readInteger(key::WindowTop), screen.height(), form.height()));
    if (extra != QLatin1String("OnlyPos")) {
        if (const int height = window.readInteger(key::WindowHeight); height > 0)
            form.setHeight(height);
        if (const int width = window.readInteger(key::WindowWidth); width > 0)
            form.setWidth(width);
    }
    if (window.readBool(key::WindowMaximized))
        form.setMaximized();
    extra = window.readText(key::WindowExtra);
    CloseUserSettings();
}

void AddRecentFile(const QString& extension, const QString& fileName) {
    // The list is rewritten from what it holds: a name a sibling added since the file was read
    // must be among it, or this run's flush would push it out.
    RefreshSettings();
    const Group list = Group::of(section::RecentFiles, extension);
    // Keys 0 to 8 are read and 1 to 9 written: a name from "SISTEFIL0" moves down, the one
    // from "SISTEFIL8" falls off, and "SISTEFIL9" is never written.
    QString names[9];
    for (int i = 0; i < 9; ++i) {
        names[i] = list.readText(key::RecentFile, nth(i));
        if (names[i] == fileName)
            names[i].clear();
    }
    list.writeText(key::RecentFile, fileName, nth(1));
    int next = 2;
    for (int i = 0; i < 8; ++i) {
        if (!names[i].isEmpty())
            list.writeText(key::RecentFile, names[i], nth(next++));
    }
}

QString GetRecentFile(const QString& extension, int position) {
    return Group::of(section::RecentFiles, extension)
        .readText(key::RecentFile, nth(std::clamp(position, 1, 9)));
}

} // namespace settings
