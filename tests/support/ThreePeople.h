#pragma once
// Three accounts on the test back end: Lan and Hoa without a store, Minh owning "Quán Minh". Each test program
// passes its own phone prefix (the last digit is 1, 2, 3) and store code, so programs sharing one database differ.
#include <QByteArray>
#include <QString>

namespace testsupport {

struct ThreePeople {
    QString lan, minh, hoa;
    QString minhStore;
    QByteArray lanToken, minhToken, hoaToken;

    static ThreePeople create(const QString &phonePrefix, const QString &storeCode);
};

} // namespace testsupport
