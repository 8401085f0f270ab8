// The user's actions in a web app's windows; see UserActions.h.
#include "webhost/UserActions.h"

#include <QKeyEvent>

namespace qb::webhost {

bool UserActions::counts(const QEvent& event) {
    switch (event.type()) {
        // A widget gets the second press of a double click as the double click alone.
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::TouchBegin: return true;
        case QEvent::KeyPress:
            if (static_cast<const QKeyEvent&>(event).isAutoRepeat()) return false;
            // A modifier alone says nothing of what the user wants, nor does Escape (the
            // engine does not count them either).
            switch (static_cast<const QKeyEvent&>(event).key()) {
                case Qt::Key_Shift:
                case Qt::Key_Control:
                case Qt::Key_Meta:
                case Qt::Key_Alt:
                case Qt::Key_AltGr:
                case Qt::Key_Super_L:
                case Qt::Key_Super_R:
                case Qt::Key_Hyper_L:
                case Qt::Key_Hyper_R:
                case Qt::Key_CapsLock:
                case Qt::Key_NumLock:
                case Qt::Key_ScrollLock:
                case Qt::Key_Escape:
                case Qt::Key_unknown: return false;
                default: return true;
            }
        default: return false;
    }
}

}  // namespace qb::webhost
