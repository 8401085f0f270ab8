// Pauses the leak checker of a sanitizer build while Qt WebEngine starts.
//
// Building the QApplication starts the engine, which makes its shared GL context: the system's
// GL driver keeps what it allocates then for the life of the process. The driver is built
// without frame pointers, so on some machines the checker's fast unwinder stops a frame or two
// into it, in no module it can name, and no suppression file can match the report. Nothing of
// ours runs in that span; whatever is allocated before or after it is still checked.
#pragma once

namespace qb::webhost {

class LeakCheckPause {
public:
    LeakCheckPause();
    ~LeakCheckPause();

    LeakCheckPause(const LeakCheckPause&) = delete;
    LeakCheckPause& operator=(const LeakCheckPause&) = delete;
};

}  // namespace qb::webhost
