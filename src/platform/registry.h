#pragma once

#include "platform/seam.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// A small facade over the Windows registry. On Linux the backend answers only what the machine
// knows (computer name, domain, network interfaces); every other key reads as missing. Tests put
// an in-memory registry in its place.
namespace platform {

enum class RegistryRoot { CurrentUser, LocalMachine };

class RegistryBackend {
public:
    virtual ~RegistryBackend() = default;
    virtual bool keyExists(RegistryRoot root, const QString& key) const = 0;
    // std::nullopt when the value exists but is not a single text (the read fails); an empty
    // text when it is missing.
    virtual std::optional<QString> readString(RegistryRoot root, const QString& key,
                                              const QString& name) const = 0;
    virtual QStringList subkeys(RegistryRoot root, const QString& key) const = 0;
};

const RegistryBackend& Registry();
// The backend Registry() answers from: the machine's own unless a test has put another in place.
Seam<std::shared_ptr<const RegistryBackend>>& InstalledRegistry();

} // namespace platform
