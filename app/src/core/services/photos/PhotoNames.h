#pragma once
// Names of proof photos. People's text in a file or object name is reduced to safe characters: accents
// dropped ("Bà Tư" → "Ba Tu"), every space "_", and anything but ASCII letters, digits, "-", "_" (and, in
// whole file names, single dots) replaced by "_", so a name can never add a folder, climb out of one or
// carry control characters.
#include <QDate>
#include <QDateTime>
#include <QString>

namespace app::PhotoNames {

// A person's text as one safe name part (no dots at all); "_" when nothing is left.
QString safePart(const QString &text);
// A whole file name given by a caller: as safePart, but single dots stay ("a..b" → "a.b", leading dots go).
QString safeFileName(const QString &name);

// The time clock's photo: "yyyy-MM-dd_HH-mm" + "_" + the member's name + "_" + the first 8 characters of the
// member's user id + ".jpg" (namesakes clocking in within one minute keep their own photos).
QString attendancePhoto(const QDateTime &local, const QString &userName, const QString &userId);
// The month folder "yyyy-MM" of a local moment.
QString monthFolder(const QDateTime &local);
// A checklist task's proof photo: "ops_proof_" + "yyyy-MM-dd" + "_" + log id + ".jpg", and its folder
// "ops_proofs/" + "yyyy-MM".
QString opsProofPhoto(const QDate &date, const QString &logId);
QString opsProofFolder(const QDate &date);

} // namespace app::PhotoNames
