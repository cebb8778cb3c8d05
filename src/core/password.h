#pragma once

#include <QString>

namespace parlowen {

// Passwords of accounts and counters are stored as salted PBKDF2-SHA256 hashes, never as typed.
namespace password {

// A new salted hash of the typed password, in the form "pbkdf2-sha256$iterations$salt$hash".
QString hash(const QString& typed);
// True when the stored value is one of our hashes (not a password stored as typed by an older tool).
bool isHash(const QString& stored);
// Checks a typed password against a stored value. A value that is not a hash is compared as typed, so a
// database filled by hand still signs on once; the caller then replaces it by its hash.
bool verify(const QString& typed, const QString& stored);

} // namespace password
} // namespace parlowen
