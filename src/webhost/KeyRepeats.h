// Tells the repeats of a held key from fresh presses. The X server repeats a held key as a
// release and a press that carry the same time; Qt marks such a press a repeat only when it
// finds both already queued, which a busy host often does not, and then passes on a release
// and a press like the user's own.
#pragma once

#include <QtGlobal>

class QEvent;

namespace qb::webhost {

class KeyRepeats {
public:
    // Takes every key press and release the app's widgets receive (the same event again, as a
    // widget passes it on to its parent, changes nothing). True for a press that repeats a held
    // key: marked so by Qt, or of the key just released, with the release's time.
    bool repeats(const QEvent& event);

private:
    quint32 releasedKey_ = 0;  // the native scan code of the last release; 0 for none
    quint64 releasedAt_ = 0;
};

}  // namespace qb::webhost
