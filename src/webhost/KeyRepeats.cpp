// Repeats of a held key; see KeyRepeats.h.
#include "webhost/KeyRepeats.h"

#include <QKeyEvent>

namespace qb::webhost {

bool KeyRepeats::repeats(const QEvent& event) {
    if (event.type() != QEvent::KeyPress && event.type() != QEvent::KeyRelease) return false;
    const auto& key = static_cast<const QKeyEvent&>(event);
    // Keys made up by Qt itself (a test's, an input method's) have no scan code or time to go by.
    const bool fromServer = key.nativeScanCode() != 0 && key.timestamp() != 0;
    if (event.type() == QEvent::KeyRelease) {
        if (fromServer) {
            releasedKey_ = key.nativeScanCode();
            releasedAt_ = key.timestamp();
        }
        return false;
    }
    return key.isAutoRepeat() ||
           (fromServer && key.nativeScanCode() == releasedKey_ && key.timestamp() == releasedAt_);
}

}  // namespace qb::webhost
