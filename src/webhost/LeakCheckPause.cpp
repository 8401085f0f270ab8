// Builds without the sanitizer get empty functions.
#include "webhost/LeakCheckPause.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define QB_LEAK_CHECKED 1
#endif

namespace qb::webhost {

LeakCheckPause::LeakCheckPause() {
#if defined(QB_LEAK_CHECKED)
    __lsan_disable();
#endif
}

LeakCheckPause::~LeakCheckPause() {
#if defined(QB_LEAK_CHECKED)
    __lsan_enable();
#endif
}

}  // namespace qb::webhost
