#pragma once

#include <QString>

#include <functional>

// Runs body as an ordinary user: when the tests run as root, in a child process that has given up
// root for the user "nobody"; otherwise right here. Root may read and write files that nobody
// else may, so a rule that must hold for every user is tested both ways. The folder tree below
// `open` is opened to every user first. True when body returned true; the child tells on
// standard error what went wrong.
bool AsNormalUser(const QString& open, const std::function<bool()>& body);

// The same test body, once as the user the tests run as and once as an ordinary user.
bool AsEveryUser(const QString& open, const std::function<bool()>& body);

// For such bodies, where a failed expectation in a child would be lost: says on standard error
// what did not hold, and passes ok on.
bool Check(bool ok, const char* what);
