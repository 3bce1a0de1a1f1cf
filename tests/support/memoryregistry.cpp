/*
 * Keeps two trees of named nodes, one for each registry root, and answers registry reads from
 * them. Writes go through create, which walks a backslash-separated path and adds the nodes it
 * lacks; reads walk the same path through find, which gives up at the first missing part and adds
 * nothing. ScopedMemoryRegistry shares one such registry with the platform's seam, so a test can
 * go on writing to it while it is installed.
 */
#include "memoryregistry.h"

#include <variant>

using platform::RegistryRoot;

struct MemoryRegistry::Node {
    struct Value {
        QString name;
        std::variant<QString, QStringList> data;
    };

    QString name;
    // Held by pointer, so a Node& from create stays valid when more keys make this vector grow.
    std::vector<std::unique_ptr<Node>> children;
    std::vector<Value> values;

    static bool same(const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) == 0;
    }

    Node* child(const QString& childName) const {
        for (const auto& c : children) {
            if (same(c->name, childName))
                return c.get();
        }
        return nullptr;
    }

    const Value* value(const QString& valueName) const {
        for (const Value& v : values) {
            if (same(v.name, valueName))
                return &v;
        }
        return nullptr;
    }

    // Overwrites a value whose name matches without regard to case, so names stay unique and
    // value() may stop at its first match. The first spelling of the name is kept, while the data
    // may change between text and list.
    void set(const QString& valueName, std::variant<QString, QStringList> data) {
        for (Value& v : values) {
            if (same(v.name, valueName)) {
                v.data = std::move(data);
                return;
            }
        }
        values.push_back({valueName, std::move(data)});
    }
};

namespace {
QStringList keyParts(const QString& key) {
    return key.split(u'\\', Qt::SkipEmptyParts);
}
} // namespace

MemoryRegistry::MemoryRegistry()
    : currentUser_(std::make_unique<Node>()), localMachine_(std::make_unique<Node>()) {}

// Defined here because destroying the unique_ptr members needs the complete Node, which the header
// only declares.
MemoryRegistry::~MemoryRegistry() = default;

MemoryRegistry::Node& MemoryRegistry::create(RegistryRoot root, const QString& key) {
    Node* node = root == RegistryRoot::CurrentUser ? currentUser_.get() : localMachine_.get();
    for (const QString& part : keyParts(key)) {
        Node* next = node->child(part);
        if (!next) {
            node->children.push_back(std::make_unique<Node>());
            next = node->children.back().get();
            next->name = part;
        }
        node = next;
    }
    return *node;
}

const MemoryRegistry::Node* MemoryRegistry::find(RegistryRoot root, const QString& key) const {
    const Node* node = root == RegistryRoot::CurrentUser ? currentUser_.get() : localMachine_.get();
    for (const QString& part : keyParts(key)) {
        node = node->child(part);
        if (!node)
            return nullptr;
    }
    return node;
}

void MemoryRegistry::addKey(RegistryRoot root, const QString& key) {
    create(root, key);
}

void MemoryRegistry::setString(RegistryRoot root, const QString& key, const QString& name,
                               const QString& value) {
    create(root, key).set(name, value);
}

void MemoryRegistry::setMultiString(RegistryRoot root, const QString& key, const QString& name,
                                    const QStringList& values) {
    create(root, key).set(name, values);
}

bool MemoryRegistry::keyExists(RegistryRoot root, const QString& key) const {
    return find(root, key) != nullptr;
}

// A missing key or value reads as an empty text, the same as a value that holds one; nullopt is
// kept for a value that exists but is a list.
std::optional<QString> MemoryRegistry::readString(RegistryRoot root, const QString& key,
                                                  const QString& name) const {
    const Node* node = find(root, key);
    if (!node)
        return QString();
    const Node::Value* v = node->value(name);
    if (!v)
        return QString();
    if (const QString* text = std::get_if<QString>(&v->data))
        return *text;
    return std::nullopt;
}

QStringList MemoryRegistry::subkeys(RegistryRoot root, const QString& key) const {
    QStringList names;
    if (const Node* node = find(root, key)) {
        for (const auto& c : node->children)
            names.append(c->name);
    }
    return names;
}

// registry_ is declared before installed_, so it is ready when replace takes it, and the old
// backend is put back before this object lets go of its registry.
ScopedMemoryRegistry::ScopedMemoryRegistry()
    : registry_(std::make_shared<MemoryRegistry>()),
      installed_(platform::InstalledRegistry().replace(registry_)) {}
