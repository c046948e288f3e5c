#pragma once
// The kitchen's sounds: the bell for new tickets and the done chime on one player, the overdue alarm on its own.
// Mute silences the bell and the chime for the whole program, never the alarm. Playing never fails; this
// computer has no haptics, so the haptic fallbacks do nothing.
#include <qcoro/qcorotask.h>

namespace app::bep {

class KitchenSoundService {
public:
    static inline const char *kBell = "sounds/kitchen_bell.wav";
    static inline const char *kAlarm = "sounds/kitchen_alarm.m4a";

    static QCoro::Task<> playBell();
    static QCoro::Task<> playDone();
    static QCoro::Task<> playAlarm();

    static bool muted();
    static void setMuted(bool muted);
    // The pause between the two chimes of playDone (350 ms).
    static int &chimeGapMs();
};

} // namespace app::bep
