/*
 * Each step of a tick runs only if the one before it succeeded, and once ConnectReader has
 * succeeded every return leaves the closing to End.
 */
#include "reader/module_source.h"

#include "reader/command_frames.h"
#include "reader/link_io.h"
#include "reader/reader_connection.h"
#include "reader/tag_inventory.h"

namespace lk {

ModuleTick ModuleSource::Begin() {
    if (ConnectReader() != CONNECT_OK) {
        return {ModuleTick::Kind::kNoReader, ""};
    }
    if (ReadTagId() == 0) {
        return {ModuleTick::Kind::kNoTag, ""};
    }
    SendPostReadCommand();
    return {ModuleTick::Kind::kRead, g_strTagId};
}

void ModuleSource::End() {
    CloseReader();
}

}  // namespace lk
