#pragma once

#include "platform/registry.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// A registry held in memory, for tests that need the registry to say something particular. Key
// and value names compare without regard to letter case, as in Windows; subkeys are listed in
// the order they were first written.
class MemoryRegistry : public platform::RegistryBackend {
public:
    MemoryRegistry();
    ~MemoryRegistry() override;

    // Each creates the key and its missing parents.
    void addKey(platform::RegistryRoot root, const QString& key);
    void setString(platform::RegistryRoot root, const QString& key, const QString& name,
                   const QString& value);
    // A list of texts (REG_MULTI_SZ): reading it as a text fails.
    void setMultiString(platform::RegistryRoot root, const QString& key, const QString& name,
                        const QStringList& values);

    bool keyExists(platform::RegistryRoot root, const QString& key) const override;
    std::optional<QString> readString(platform::RegistryRoot root, const QString& key,
                                      const QString& name) const override;
    QStringList subkeys(platform::RegistryRoot root, const QString& key) const override;

private:
    struct Node;
    Node& create(platform::RegistryRoot root, const QString& key);
    const Node* find(platform::RegistryRoot root, const QString& key) const;

    std::unique_ptr<Node> currentUser_;
    std::unique_ptr<Node> localMachine_;
};

// Puts a fresh MemoryRegistry in place of the machine's for the life of the object, then puts
// back whatever was there before.
class ScopedMemoryRegistry {
public:
    ScopedMemoryRegistry();

    MemoryRegistry& operator*() { return *registry_; }
    MemoryRegistry* operator->() { return registry_.get(); }

private:
    std::shared_ptr<MemoryRegistry> registry_;
    platform::Seam<std::shared_ptr<const platform::RegistryBackend>>::Scoped installed_;
};
