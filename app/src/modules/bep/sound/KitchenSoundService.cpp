/*
 * Plays the kitchen's bell, done chime and alarm as coroutines that catch their own errors and log
 * a line instead of throwing. The bell and the chime share one player and the mute flag, while the
 * alarm has a second player, so the stop() that opens a bell does not cut it off.
 */
#include "modules/bep/sound/KitchenSoundService.h"

#include "platform/async/Delay.h"
#include "platform/facades/Audio.h"

#include <QDebug>
#include <memory>

namespace app::bep {

namespace {

bool g_muted = false;

platform::Audio &player() {
    static auto *audio = new platform::Audio; // lives for the program
    return *audio;
}

platform::Audio &alarmPlayer() {
    static auto *audio = new platform::Audio;
    return *audio;
}

QString source(const char *name) { return QString::fromLatin1(name); }

} // namespace

bool KitchenSoundService::muted() { return g_muted; }
void KitchenSoundService::setMuted(bool muted) { g_muted = muted; }

// Returned by reference, so a caller can change the pause; playDone reads it on each run.
int &KitchenSoundService::chimeGapMs() {
    static int gap = 350;
    return gap;
}

QCoro::Task<> KitchenSoundService::playBell() {
    if (g_muted) co_return;
    try {
        co_await player().stop();
        co_await player().play(source(kBell), 0.85);
    } catch (...) {
        qInfo().noquote() << "[Kitchen] bell not played";
    }
}

QCoro::Task<> KitchenSoundService::playDone() {
    // Mute is read once, here: muting during the pause does not hold back the second chime.
    if (g_muted) co_return;
    try {
        co_await player().play(source(kBell), 0.6);
        co_await platform::delay(chimeGapMs());
        co_await player().play(source(kBell), 0.6);
    } catch (...) {
        qInfo().noquote() << "[Kitchen] done chime not played";
    }
}

QCoro::Task<> KitchenSoundService::playAlarm() {
    try {
        co_await alarmPlayer().play(source(kAlarm), 1.0);
    } catch (...) {
        qInfo().noquote() << "[Kitchen] alarm not played";
    }
}

} // namespace app::bep
