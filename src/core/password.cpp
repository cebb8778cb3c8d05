/*
 * Makes and checks password strings of four '$'-separated fields: scheme, iteration count, base64
 * salt and base64 derived key. verify reads the count and salt back from the stored string, so
 * values hashed with another iteration count still verify.
 */
#include "core/password.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QStringList>

namespace parlowen::password {

namespace {

const QString scheme = QStringLiteral("pbkdf2-sha256");
constexpr int defaultIterations = 60000;

// Single-block PBKDF2-HMAC-SHA256. The first U is the HMAC of the salt followed by the big-endian
// block number 1. Each further U is the HMAC of the previous one, and all Us are XORed together
// into 32 bytes. An iteration count of 1 or less returns the first U alone.
QByteArray pbkdf2(const QByteArray& secret, const QByteArray& salt, int iterations) {
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, secret);
    mac.addData(salt);
    mac.addData(QByteArray::fromHex("00000001"));
    QByteArray u = mac.result();
    QByteArray out = u;
    for (int i = 1; i < iterations; ++i) {
        // reset clears the data but keeps the key, so each round is keyed with the secret again.
        mac.reset();
        mac.addData(u);
        u = mac.result();
        for (int j = 0; j < out.size(); ++j)
            out[j] = static_cast<char>(out.at(j) ^ u.at(j));
    }
    return out;
}

bool sameBytes(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size())
        return false;
    char diff = 0;
    // Every byte is looked at even after a difference is found, so the time taken does not depend
    // on where the first difference lies.
    for (int i = 0; i < a.size(); ++i)
        diff = static_cast<char>(diff | (a.at(i) ^ b.at(i)));
    return diff == 0;
}

} // namespace

QString hash(const QString& typed) {
    QByteArray salt(16, Qt::Uninitialized);
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    const QByteArray derived = pbkdf2(typed.toUtf8(), salt, defaultIterations);
    return QStringList{scheme, QString::number(defaultIterations), QString::fromLatin1(salt.toBase64()),
                       QString::fromLatin1(derived.toBase64())}
        .join(QLatin1Char('$'));
}

bool isHash(const QString& stored) {
    const QStringList parts = stored.split(QLatin1Char('$'));
    // A count that is not a positive number ("0", "abc") makes the value count as not a hash.
    return parts.size() == 4 && parts.at(0) == scheme && parts.at(1).toInt() > 0;
}

bool verify(const QString& typed, const QString& stored) {
    if (!isHash(stored))
        return sameBytes(typed.toUtf8(), stored.toUtf8());
    const QStringList parts = stored.split(QLatin1Char('$'));
    const QByteArray salt = QByteArray::fromBase64(parts.at(2).toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts.at(3).toLatin1());
    return sameBytes(pbkdf2(typed.toUtf8(), salt, parts.at(1).toInt()), expected);
}

} // namespace parlowen::password
