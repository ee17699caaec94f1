#pragma once
// The reader module as a source of reads: one tick's look at it gives a read or a state. The
// tick is the reader link's own, step for step: connect and probe, the inventory passes, the
// post-read command after a capture; and the module stays open until the caller has handled
// the read, so that it is closed after the typing, as it always was.

#include <string>

namespace lk {

struct ModuleTick {
    enum class Kind {
        // No module, or it did not answer; the link has shown its text, and nothing is open.
        kNoReader,
        // The module answered and no tag is in its field.
        kNoTag,
        // A tag was captured: `id` is its stored ID.
        kRead,
    };

    Kind kind = Kind::kNoReader;
    std::string id;
};

class ModuleSource {
public:
    ModuleTick Begin();
    // After a tick that connected (kNoTag or kRead): closes the module.
    void End();
};

}  // namespace lk
