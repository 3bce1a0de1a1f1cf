#include "keys.h"

#include "settings/settingsfile.h"

#include <optional>

namespace settings {
namespace {

// The key's own section for the length of one access; the current one when it names none.
class KeySection {
public:
    explicit KeySection(const Key& key) {
        if (*key.section)
            scope_.emplace(QLatin1String(key.section));
    }

private:
    std::optional<SectionScope> scope_;
};

} // namespace

QString KeyName(const Key& key) {
    return QLatin1String(key.name);
}

QString ReadText(const Key& key) {
    KeySection section(key);
    const QString value = IniReadString(KeyName(key));
    return value.isEmpty() ? QString::fromUtf8(key.fallback) : value;
}

int ReadInteger(const Key& key) {
    KeySection section(key);
    return IniReadInteger(KeyName(key));
}

bool ReadBool(const Key& key) {
    KeySection section(key);
    return IniReadBool(KeyName(key));
}

void WriteText(const Key& key, const QString& value) {
    KeySection section(key);
    IniWriteString(KeyName(key), value);
}

void WriteInteger(const Key& key, int value) {
    KeySection section(key);
    IniWriteInteger(KeyName(key), value);
}

void WriteBool(const Key& key, bool value) {
    KeySection section(key);
    IniWriteBool(KeyName(key), value);
}

} // namespace settings
