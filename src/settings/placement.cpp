#include "placement.h"

#include "settings/keys.h"
#include "settings/settingsfile.h"

#include <algorithm>

namespace settings {
namespace {

QString windowSection(const QString& name) {
    return QStringLiteral("VINDU-") + name;
}
QString recentKey(int n) {
    return QStringLiteral("SISTEFIL") + QString::number(n);
}

// Only an edge beyond the screen is pulled back; one at the edge or negative stays.
int onScreen(int stored, int screen, int size) {
    return stored > screen ? screen - size : stored;
}

} // namespace

void SaveFormPlacement(const FormWindow& form, const QString& name, const QString& extra) {
    OpenUserSettings();
    {
        SectionScope window(windowSection(name));
        WriteBool(key::WindowMaximized, form.isMaximized());
        WriteInteger(key::WindowLeft, form.left());
        WriteInteger(key::WindowTop, form.top());
        WriteInteger(key::WindowHeight, form.height());
        WriteInteger(key::WindowWidth, form.width());
        WriteText(key::WindowExtra, extra);
    }
    CloseUserSettings();
}

void RestoreFormPlacement(FormWindow& form, const QString& name, QString& extra) {
    OpenUserSettings();
    {
        SectionScope window(windowSection(name));
        const QSize screen = form.screenSize();
        form.setLeft(onScreen(ReadInteger(key::WindowLeft), screen.width(), form.width()));
        form.setTop(onScreen(ReadInteger(key::WindowTop), screen.height(), form.height()));
        if (extra != QLatin1String("OnlyPos")) {
            if (const int height = ReadInteger(key::WindowHeight); height > 0)
                form.setHeight(height);
            if (const int width = ReadInteger(key::WindowWidth); width > 0)
                form.setWidth(width);
        }
        if (ReadBool(key::WindowMaximized))
            form.setMaximized();
        extra = ReadText(key::WindowExtra);
    }
    CloseUserSettings();
}

void AddRecentFile(const QString& extension, const QString& fileName) {
    // The list is rewritten from what it holds: a name a sibling added since the file was read
    // must be among it, or this run's flush would push it out.
    RefreshSettings();
    SectionScope list(extension);
    // Keys 0 to 8 are read and 1 to 9 written: a name from "SISTEFIL0" moves down, the one
    // from "SISTEFIL8" falls off, and "SISTEFIL9" is never written.
    QString names[9];
    for (int i = 0; i < 9; ++i) {
        names[i] = IniReadString(recentKey(i));
        if (names[i] == fileName)
            names[i].clear();
    }
    IniWriteString(recentKey(1), fileName);
    int next = 2;
    for (int i = 0; i < 8; ++i) {
        if (!names[i].isEmpty())
            IniWriteString(recentKey(next++), names[i]);
    }
}

QString GetRecentFile(const QString& extension, int position) {
    SectionScope list(extension);
    return IniReadString(recentKey(std::clamp(position, 1, 9)));
}

} // namespace settings
