#pragma once
// The Outfit typeface that many screens ask for. scripts/setup fetches its OFL-licensed files (with the licence
// beside them) into app/resources/fonts/outfit; the build bundles what it finds there, and start-up registers it.
// Without the files the screens get the platform's fallback, which is named once in the log.
#include <QString>
#include <QStringList>

namespace app::AppFonts {

inline constexpr const char *kOutfit = "Outfit";

// Registers the bundled Outfit files once per run; true when the family is available afterwards.
bool registerOutfit();
// The family a text asking for Outfit is drawn with ("Outfit", or the fallback).
QString outfitFamilyShown();
// The bundled font files (resource paths).
QStringList bundledOutfitFiles();

} // namespace app::AppFonts
