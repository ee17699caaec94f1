#pragma once
// What one read puts into the template's placeholders: the ID, and for a template that asks for
// them the tag's Text and URI records, each checked before anything is typed. A read that lacks
// a record the template asks for, or whose record may not be typed, types nothing at all: half a
// template is worse than none.

#include <string>

#include "app/output/output_policy.h"
#include "reader/ndef_records.h"

namespace lk {

struct TagFill {
    TagValues values;
    // Empty: the values are to be typed. Otherwise what the read log records, "no-record" or
    // "refused", and why, in words for the user.
    std::string outcome;
    std::string reason;
};

// `ndef`: what the tag's NDEF message holds; nullptr from a source that reads no NDEF.
TagFill FillTemplate(const OutputPolicy& policy, const std::string& id, const NdefContent* ndef);

}  // namespace lk
